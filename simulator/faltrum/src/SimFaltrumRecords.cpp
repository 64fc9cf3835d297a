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
    for (std::uint32_t v = 0; v <= 7; ++v)
        if (recordSize (kind, v) != 0)
            versions.push_back (v);
    return versions;
}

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

void Writer::bytes (std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.at (at + i) = pattern (at + i);
}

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
        const auto b = static_cast<std::uint8_t> (value >> (8 * i));
        out.at (at + (order == Order::host ? i : 3 - i)) = b;
    }
}

void Writer::name (std::size_t at, const std::string& text)
{
    for (std::size_t i = 0; i < 16; ++i)
        out.at (at + i) = i < text.size() ? static_cast<std::uint8_t> (text[i]) : 0;
}

void Writer::modEntries (std::size_t at, int count)
{
    for (int e = 0; e < count; ++e)
    {
        words16 (at + 3 * static_cast<std::size_t> (e), 1);
        bytes (at + 3 * static_cast<std::size_t> (e) + 2, 1);
    }
}

void Writer::arpPattern (std::size_t at)
{
    bytes (at, 1);
    words16 (at + 1, 1);
    bytes (at + 3, 16);
}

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
    if (version == 0)
        return; // nothing from 1268 on is carried
    for (std::size_t t = 0; t < 4; ++t)
        midiTrack (c.midiAt + 172 * t);
    if (version <= 5)
        bytes (c.voiceAt + 5, 17); // the first five bytes of the voice block are not carried
    else
        bytes (c.voiceAt, 21);
    if (version >= 2)
        words16 (c.masksAt, 2);
    if (version >= 3 && version <= 5)
        bytes (c.macrosAt, 209);
    else if (version >= 6)
    {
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
            for (std::size_t e = 0; e < out.size() / 24; ++e)
                w.listingEntry (24 * e);
            break;
    }
    return out;
}

} // namespace SimFaltrum
