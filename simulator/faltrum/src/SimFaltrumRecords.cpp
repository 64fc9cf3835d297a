/*
 * Generates records in two ways: pattern records, whose bytes follow from their offsets, and
 * default records with the values of a new instrument. Both start from a zeroed buffer of the
 * record's full size and go through Writer, which is the one place that applies the byte order.
 * The size and layout tables decide which versions exist and where the blocks of a kit lie, and
 * the composite writers depend on them. Default records are written in device order only, so parts
 * of one can be copied into another without swapping.
 */
#include "sim_faltrum/SimFaltrumRecords.h"

#include <algorithm>
#include <cstring>

namespace SimFaltrum
{

const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::kit: return "kit";
        case Kind::sound: return "sound";
        case Kind::fxSetup: return "effect setup";
        case Kind::midiTrack: return "MIDI track";
        case Kind::voiceConfig: return "voice configuration";
        case Kind::projectSettings: return "project settings";
        case Kind::soundSetup: return "sound setup";
        case Kind::controllerRecord: return "controller record";
        case Kind::listingEntry: return "listing entry";
        case Kind::soundPoolListing: return "sound pool listing";
        case Kind::soundBankListing: return "sound bank listing";
    }
    return "?";
}

// A size of 0 marks a version as absent; versionsOf and makeRecord both rely on that, so a new
// version has to be entered here first.
std::size_t recordSize (Kind kind, std::uint32_t v)
{
    switch (kind)
    {
        case Kind::kit: return v <= 7 ? 2560 : 0;
        case Kind::sound: return v <= 1 ? 283 : v <= 3 ? 282 : v == 4 ? 302 : 0;
        case Kind::fxSetup: return v <= 1 ? 108 : 0;
        case Kind::midiTrack: return v == 0 ? 172 : 0;
        case Kind::voiceConfig: return v == 0 ? 21 : 0;
        case Kind::projectSettings: return v == 5 ? 11776 : 0;
        case Kind::soundSetup: return v == 0 ? 119 : 0;
        case Kind::controllerRecord: return v == 0 ? 82 : 0;
        case Kind::listingEntry: return v == 0 ? 24 : 0;
        case Kind::soundPoolListing: return v == 0 ? 128 * 24 : 0;
        case Kind::soundBankListing: return v == 0 ? 256 * 24 : 0;
    }
    return 0;
}

std::vector<std::uint32_t> versionsOf (Kind kind)
{
    std::vector<std::uint32_t> versions;
    // Probing stops at 7, the highest kit version; a higher one in recordSize needs this bound
    // raised too. Sounds yield 0 to 4, project settings only 5.
    for (std::uint32_t v = 0; v <= 7; ++v)
        if (recordSize (kind, v) != 0)
            versions.push_back (v);
    return versions;
}

// Blocks lie back to back, so a changed size moves every later offset. Versions 6 and 7: sounds 28
// + 4 * 302 = 1236, effect setup + 108 = 1344, MIDI tracks + 4 * 172 = 2032, voice block + 21 =
// 2053, masks + 4 = 2057, macros + 241 = 2298. An offset of 0 means the version has no such block,
// so a caller must check the version before using it.
KitContents kitContents (std::uint32_t v)
{
    // soundVersion, sounds, sound size, effect setup, MIDI tracks, voice block, masks, macros, used
    switch (v)
    {
        case 0: return { 0, 28, 283, 1160, 0, 0, 0, 0, 1268 };
        case 1: return { 1, 28, 283, 1160, 1268, 1956, 0, 0, 1978 };
        case 2: return { 1, 28, 283, 1160, 1268, 1956, 1978, 0, 1982 };
        case 3: return { 2, 28, 282, 1156, 1264, 1952, 1974, 1978, 2187 };
        case 4:
        case 5: return { 3, 28, 282, 1156, 1264, 1952, 1974, 1978, 2187 };
        default: return { 4, 28, 302, 1236, 1344, 2032, 2053, 2057, 2298 };
    }
}

// The pattern follows the offset in the whole buffer, so a sound inside a kit holds other bytes
// than the same sound made alone. Access through at() throws when a field runs past the record.
void Writer::bytes (std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.at (at + i) = pattern (at + i);
}

// In host order this gives the same bytes as bytes() over the range; device order reverses each
// pair. At offset 0 the pattern bytes 7 and 158 form 0x9E07, stored as 07 9E for the host and 9E
// 07 for the device.
void Writer::words16 (std::size_t at, std::size_t count)
{
    for (std::size_t w = 0; w < count; ++w)
    {
        const std::size_t p = at + 2 * w;
        value16 (p, static_cast<std::uint16_t> (pattern (p) | (pattern (p + 1) << 8)));
    }
}

void Writer::words32 (std::size_t at, std::size_t count)
{
    for (std::size_t w = 0; w < count; ++w)
    {
        const std::size_t p = at + 4 * w;
        // Widening to 32 bits before the shift matters for the top byte: a pattern byte of 128 or
        // more shifted by 24 does not fit a signed int.
        value32 (p, static_cast<std::uint32_t> (pattern (p)) | (static_cast<std::uint32_t> (pattern (p + 1)) << 8) |
                        (static_cast<std::uint32_t> (pattern (p + 2)) << 16) | (static_cast<std::uint32_t> (pattern (p + 3)) << 24));
    }
}

void Writer::value16 (std::size_t at, std::uint16_t value)
{
    const std::uint8_t lo = static_cast<std::uint8_t> (value), hi = static_cast<std::uint8_t> (value >> 8);
    out.at (at) = order == Order::host ? lo : hi;
    out.at (at + 1) = order == Order::host ? hi : lo;
}

void Writer::value32 (std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        // Takes the lowest byte first and, in device order, places it last: 0xBEEFBACE is stored
        // as BE EF BA CE, and as CE BA EF BE for the host.
        const auto b = static_cast<std::uint8_t> (value >> (8 * i));
        out.at (at + (order == Order::host ? i : 3 - i)) = b;
    }
}

// Text beyond 16 characters is dropped, and the padding overwrites whatever the field held before.
void Writer::name (std::size_t at, const std::string& text)
{
    for (std::size_t i = 0; i < 16; ++i)
        out.at (at + i) = i < text.size() ? static_cast<std::uint8_t> (text[i]) : 0;
}

// Entries are packed in three bytes, so the depth words fall on odd offsets as well as even ones;
// 20 entries take 60 bytes.
void Writer::modEntries (std::size_t at, int count)
{
    for (int e = 0; e < count; ++e)
    {
        words16 (at + 3 * static_cast<std::size_t> (e), 1);
        bytes (at + 3 * static_cast<std::size_t> (e) + 2, 1);
    }
}

// Takes 19 bytes in all, with the mask one byte in. A swap has to start at that second byte, not
// at the start of the block.
void Writer::arpPattern (std::size_t at)
{
    bytes (at, 1);
    words16 (at + 1, 1);
    bytes (at + 3, 16);
}

// The first 188 bytes are laid out alike in all versions: 28 of header and name, then 80 words.
// What follows differs, and each version ends with the end magic in its last four bytes.
void Writer::sound (std::size_t at, std::uint32_t version)
{
    value32 (at, soundMagic);
    value32 (at + 4, version);
    words32 (at + 8, 1); // tags
    bytes (at + 12, 16); // name
    words16 (at + 28, 80);
    switch (version)
    {
        case 0: // 188 to 191 and 260 to 278 are not carried
            bytes (at + 192, 45);
            arpPattern (at + 237);
            bytes (at + 256, 4);
            value32 (at + 279, soundEndMagic);
            break;
        case 1:
            bytes (at + 188, 49);
            arpPattern (at + 237);
            bytes (at + 256, 8);
            value32 (at + 279, soundEndMagic);
            break;
        case 2:
        case 3:
            bytes (at + 188, 46);
            arpPattern (at + 234);
            bytes (at + 253, 15);
            value32 (at + 278, soundEndMagic);
            break;
        // Version 4 layout: modulation at 190 to 249, arpeggiator pattern at 254 to 272, copied
        // bytes up to 287. Bytes 288 to 297 stay 0 before the end magic.
        default:
            bytes (at + 188, 2);
            modEntries (at + 190, 20);
            bytes (at + 250, 4);
            arpPattern (at + 254);
            bytes (at + 273, 15);
            value32 (at + 298, soundEndMagic);
            break;
    }
}

void Writer::fxSetup (std::size_t at, std::uint32_t version)
{
    value32 (at, version);
    words16 (at + 4, 48);
    bytes (at + 100, 8);
}

void Writer::midiTrack (std::size_t at)
{
    value32 (at, 0);
    words16 (at + 4, 80);
    words16 (at + 164, 1);
    bytes (at + 166, 6);
}

void Writer::kit (std::uint32_t version)
{
    const auto c = kitContents (version);
    value32 (0, version);
    bytes (4, 16);
    words16 (20, 4);
    for (std::size_t t = 0; t < 4; ++t)
        sound (c.soundsAt + t * c.soundSize, c.soundVersion);
    fxSetup (c.fxAt, version == 0 ? 0 : 1);
    // The return is also needed because the later offsets are 0 for this version: going on would
    // write the MIDI tracks over the kit's own header.
    if (version == 0)
        return; // nothing from 1268 on is carried
    for (std::size_t t = 0; t < 4; ++t)
        midiTrack (c.midiAt + 172 * t);
    if (version <= 5)
        bytes (c.voiceAt + 5, 17); // the first five bytes of the voice block are not carried
    else
        bytes (c.voiceAt, 21);
    // Version 1 has no masks and its offset is 0, so without this test the words would overwrite
    // the version word.
    if (version >= 2)
        words16 (c.masksAt, 2);
    if (version >= 3 && version <= 5)
        bytes (c.macrosAt, 209);
    else if (version >= 6)
    {
        // Nine leading bytes, then eight macros of 29 bytes each, 17 copied and 12 of modulation:
        // 9 + 8 * 29 = 241. Versions 3 to 5 have the whole 209-byte block copied instead.
        bytes (c.macrosAt, 9);
        for (std::size_t m = 0; m < 8; ++m)
        {
            bytes (c.macrosAt + 9 + 29 * m, 17);
            modEntries (c.macrosAt + 9 + 29 * m + 17, 4);
        }
    }
}

void Writer::projectSettings()
{
    value32 (0, 5);
    words16 (4, 1); // tempo
    bytes (6, 6);
    words16 (12, 2); // mute and solo masks
    bytes (16, 48);
    words16 (64, 2); // track mute masks
    // The copied range ends at 11650, right before the two 16-byte groups that contain swapped
    // words. Those end at 11682, and everything from 11687 on stays 0.
    bytes (68, 11651 - 68);
    for (std::size_t b = 0; b < 2; ++b)
    {
        modEntries (11651 + 16 * b, 4);
        bytes (11651 + 16 * b + 12, 4);
    }
    bytes (11683, 1);
    words16 (11684, 1); // master tune
    bytes (11686, 1);
}

// Must keep the same field positions as soundSetupOf, which fills this record from a real sound:
// the mask at 34 is the word after the pattern length at 33.
void Writer::soundSetup (std::size_t at)
{
    words16 (at, 1);      // track
    words32 (at + 2, 1);  // tags
    bytes (at + 6, 28);   // name and the single bytes
    words16 (at + 34, 1); // arp mask
    bytes (at + 36, 23);
    modEntries (at + 59, 20);
}

void Writer::listingEntry (std::size_t at)
{
    bytes (at, 2);
    words16 (at + 2, 1);
    words32 (at + 4, 1);
    bytes (at + 8, 16);
}

Bytes makeRecord (Kind kind, std::uint32_t version, Order order)
{
    Bytes out (recordSize (kind, version), 0);
    // A version that does not exist gives an empty result here, before any writer can index into
    // the empty buffer.
    if (out.empty())
        return out;
    Writer w (out, order);
    switch (kind)
    {
        case Kind::kit: w.kit (version); break;
        case Kind::sound: w.sound (0, version); break;
        case Kind::fxSetup: w.fxSetup (0, version); break;
        case Kind::midiTrack: w.midiTrack (0); break;
        case Kind::voiceConfig: w.bytes (0, 21); break;
        case Kind::projectSettings: w.projectSettings(); break;
        case Kind::soundSetup: w.soundSetup (0); break;
        case Kind::controllerRecord: w.words16 (0, 41); break;
        case Kind::listingEntry: w.listingEntry (0); break;
        case Kind::soundPoolListing:
        case Kind::soundBankListing:
            // The entry count comes from the record size, so one loop serves both listings: 3072 /
            // 24 = 128 and 6144 / 24 = 256.
            for (std::size_t e = 0; e < out.size() / 24; ++e)
                w.listingEntry (24 * e);
            break;
    }
    return out;
}

// ---- default records

namespace
{
// Parameter defaults of a new instrument, by record slot.
const std::uint16_t soundSlotDefaults[80] = {
    0,    24576, 24576, 1280,  1280,  16384, 16384, 0,     0,     0,     0,   0,     0,    0,     0,     16384, 16384, 0,     768, 768,
    120,  16128, 0,     0,     0,     256,   0,     0,     8192,  32512, 0,   0,     8192, 32512, 0,     0,     256,   256,   0,   256,
    256,  0,     16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 256, 32512, 0,    16384, 0,     16384, 0,     16384, 0,   32512,
    2048, 8192,  24576, 6144,  0,     16384, 28160, 0,     0,     0,     256, 16128, 9984, 16384, 16384, 16384, 16384, 0,     0,   0,
};
// Fewer values than slots are listed; the language sets the rest to zero. The same holds for the
// MIDI table.
const std::uint16_t fxSlotDefaults[48] = {
    0, 32512, 8192, 0,     32512, 0,     0,    25600, 0,     5888,  0, 16384, 8192, 8192,  24576,
    0, 28160, 4096, 12288, 16384, 15360, 8192, 24576, 28160, 25600, 0, 16384, 0,    16384,
};
const std::uint16_t midiSlotDefaults[80] = {
    0,    24576, 24576, 768, 768, 16384, 16384, 0, 0, 0, 0, 0, 0,     0,     0,     16384, 16384, 0,     0,     0,     0,
    8192, 0,     0,     0,   0,   0,     0,     0, 0, 0, 0, 0, 17920, 18176, 18432, 18688, 18944, 19200, 19456, 19712,
};

void putText (Bytes& b, std::size_t at, const std::string& text) { Writer (b, Order::device).name (at, text); }
} // namespace

// Only values other than zero need writing; the tags, the modulation entries and the pattern's 16
// note bytes keep the buffer's zeros.
Bytes defaultSound (const std::string& name)
{
    Bytes b (302, 0);
    Writer w (b, Order::device);
    w.value32 (0, soundMagic);
    w.value32 (4, 4);
    w.name (12, name);
    for (std::size_t slot = 0; slot < 80; ++slot)
        w.value16 (28 + 2 * slot, soundSlotDefaults[slot]);
    w.value8 (188, 2);       // velocity volume mode
    w.value8 (251, 9);       // arpeggiator speed
    w.value8 (253, 14);      // arpeggiator note length
    // Stored as the step count less one: 15 stands for the 16 steps whose bits are all set in the
    // mask.
    w.value8 (254, 15);      // pattern length
    w.value16 (255, 0xFFFF); // every step on
    w.value8 (279, 2);       // pitch bend depth
    w.value8 (283, 100);     // portamento amount
    w.value8 (286, 1);       // portamento slope
    w.value32 (298, soundEndMagic);
    return b;
}

Bytes defaultKit (const std::string& name)
{
    Bytes b (2560, 0);
    Writer w (b, Order::device);
    // Offsets come from the layout table, but the sizes of the copied sounds do not: defaultSound
    // has to stay at this layout's 302 bytes, or neighbouring sounds would overlap.
    const auto c = kitContents (7);
    w.value32 (0, 7);
    w.name (4, name);
    for (std::size_t t = 0; t < 4; ++t)
    {
        w.value16 (20 + 2 * t, 25600);
        const auto sound = defaultSound ("SOUND " + std::to_string (t + 1));
        // A plain copy is enough because both buffers are in device order. The sounds land at 28,
        // 330, 632 and 934.
        std::copy (sound.begin(), sound.end(), b.begin() + static_cast<long> (c.soundsAt + t * c.soundSize));
    }
    w.value32 (c.fxAt, 1);
    for (std::size_t slot = 0; slot < 48; ++slot)
        w.value16 (c.fxAt + 4 + 2 * slot, fxSlotDefaults[slot]);
    for (std::size_t t = 0; t < 4; ++t)
    {
        const std::size_t at = c.midiAt + 172 * t;
        w.value32 (at, 0);
        for (std::size_t slot = 0; slot < 80; ++slot)
            w.value16 (at + 4 + 2 * slot, midiSlotDefaults[slot]);
    }
    w.value16 (c.masksAt, 0xFFFF);     // tracks muted from the main out: none chosen
    w.value16 (c.masksAt + 2, 0xFFFF); // from the effects
    // A macro's name opens its 29 bytes; the first is at 2057 + 9 = 2066. The nine bytes before it
    // and the modulation entries stay 0.
    for (std::size_t m = 0; m < 8; ++m)
        putText (b, c.macrosAt + 9 + 29 * m, "MACRO " + std::to_string (m + 1));
    return b;
}

Bytes soundSetupOf (int track, const Bytes& sound)
{
    Bytes b (119, 0);
    // A sound of another size gives 119 zero bytes, without even the track number, since the
    // offsets below fit only the 302-byte layout.
    if (sound.size() != 302)
        return b;
    Writer w (b, Order::device);
    w.value16 (0, static_cast<std::uint16_t> (track));
    // Arguments run destination, source, count. Words inside a range keep their byte order, as
    // both records are in device order.
    auto copy = [&] (std::size_t to, std::size_t from, std::size_t count)
    {
        std::copy (sound.begin() + static_cast<long> (from), sound.begin() + static_cast<long> (from + count),
                   b.begin() + static_cast<long> (to));
    };
    copy (2, 8, 4);     // tags
    copy (6, 12, 16);   // name
    copy (22, 274, 3);  // key scaling
    copy (25, 188, 1);  // velocity volume mode
    copy (26, 277, 1);  // filter key tracking
    copy (27, 279, 2);  // pitch bend depth, transpose
    copy (29, 250, 4);  // arpeggiator mode, speed, range, note length
    // Ends at 33 + 19 = 52, where the next copy starts; the ranges from 2 on leave no gap up to
    // 119.
    copy (33, 254, 19); // pattern length, mask, notes
    copy (52, 281, 7);  // play mode to portamento gating
    // velocity, pitch bend, mod wheel, breath, aftertouch: four entries each
    copy (59, 190, 60);
    return b;
}

Bytes defaultProjectSettings()
{
    Bytes b (11776, 0);
    Writer w (b, Order::device);
    w.value32 (0, 5);
    w.value16 (4, 14400); // tempo
    w.value8 (6, 1);      // pattern tempo
    // click numerator, denominator, volume and pitch; effect and automatic channels
    w.value8 (19, 3);
    w.value8 (20, 2);
    w.value8 (22, 64);
    w.value8 (24, 64);
    w.value8 (25, 8);
    w.value8 (26, 9);
    for (std::size_t t = 0; t < 8; ++t)
        w.value8 (27 + t, static_cast<std::uint8_t> (t));
    // None has to be written out, since 0 is itself a channel, the one track 0 uses above.
    w.value8 (35, 0xFF); // program change receive channel: none
    w.value8 (36, 0xFF); // program change send channel: none
    w.value8 (37, 0xFF); // multi-map channel: none
    // input and output filter; sync and transport in; note and parameter input
    w.value8 (40, 3);
    w.value8 (41, 1);
    w.value8 (43, 1);
    w.value8 (45, 1);
    w.value8 (49, 1);
    w.value8 (50, 1);
    // note, encoder, mute and analog outputs
    w.value8 (53, 1);
    w.value8 (55, 1);
    w.value8 (56, 1);
    w.value8 (57, 1);
    w.value8 (63, 1); // internal output mode
    for (std::size_t slot = 0; slot < 8; ++slot)
    {
        // Eight slots of 39 bytes run from 11338 to 11649; the last one starts at 11611. Bytes of
        // a slot not set below stay 0.
        const std::size_t at = 11338 + 39 * slot;
        w.value8 (at, 15);    // channel
        w.value8 (at + 1, 4); // octave
        for (std::size_t i = 0; i < 16; ++i)
            w.value8 (at + 2 + i, 0xFF); // controller numbers: none
        w.value8 (at + 34, 2);           // keyboard
        w.value8 (at + 35, 2);           // user knobs
        w.value8 (at + 37, 2);           // mod wheel and pitch bend
    }
    w.value8 (11683, 1);     // external keyboard output
    w.value16 (11684, 4400); // master tune
    return b;
}

} // namespace SimFaltrum
