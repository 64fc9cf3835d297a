/*
 * Builds test images from one field table per kind, which lists the offset and width of every
 * field. The same table drives both filling an image and swapping its byte order, so a layout
 * change belongs there first. Filling comes first and the version words or markers are set over
 * it; readable images then overwrite chosen fields, and fault images alter a few fields of a
 * finished image. The result depends on the arguments alone, so the same kind, version, order and
 * seed give the same bytes.
 */
#include "sim_brenvik/SimBrenvikImages.h"

#include <cstring>
#include <random>
#include <stdexcept>

namespace SimBrenvik
{

namespace
{
// Adds one field per byte, since a byte has nothing to swap. A run of text or flags thus keeps its
// order in both images.
void bytes (std::vector<Field>& fields, std::size_t at, std::size_t count, bool written = true)
{
    for (std::size_t i = 0; i < count; ++i)
        fields.push_back ({ at + i, 1, written });
}

// Adds count fields lying directly behind each other. The width is the unit of swapping, so two
// words of 2 bytes are not the same as one of 4.
void words (std::vector<Field>& fields, std::size_t at, std::size_t count, int width)
{
    for (std::size_t i = 0; i < count; ++i)
        fields.push_back ({ at + i * static_cast<std::size_t> (width), width, true });
}

// The base offset lets the same list serve a single sound and the eight inside a kit. The parts
// must add up to 160 bytes, the distance between the sounds of a kit.
void soundFields (std::vector<Field>& f, std::size_t at)
{
    words (f, at, 3, 4);       // word, version, tags
    bytes (f, at + 12, 16);    // name
    words (f, at + 28, 48, 2); // parameters
    bytes (f, at + 124, 3);    // machine type, velocity mode, reset mask
    // The flag only travels with the field. makeImage fills these five bytes and reorder copies
    // them like other single bytes, so a comparison has to take the flag into account itself.
    bytes (f, at + 127, 5, false);
    words (f, at + 132, 4, 4); // sample slot info
    bytes (f, at + 148, 8);    // modulation pairs
    words (f, at + 156, 1, 4);
}

// Both variants are 108 bytes long: a version word, 48 parameters and 8 bytes at the end. They
// differ in bytes 100 and 101, which are one swapped word in a MIDI track and two plain bytes in
// an FX setup.
void paramBlockFields (std::vector<Field>& f, std::size_t at, bool midiTrack)
{
    words (f, at, 1, 4);
    words (f, at + 4, 48, 2);
    if (midiTrack)
    {
        words (f, at + 100, 1, 2);
        bytes (f, at + 102, 6);
    }
    else
        bytes (f, at + 100, 8);
}

// The parts meet without a gap: 36 bytes of head, 8 sounds of 160 up to 1316, the FX setup up to
// 1424, 8 MIDI tracks of 108 up to 2288 and a tail of 272 make 2560.
void kitFields (std::vector<Field>& f, std::uint32_t version)
{
    words (f, 0, 1, 4);
    bytes (f, 4, 16);
    words (f, 20, 8, 2);
    for (int t = 0; t < 8; ++t)
        soundFields (f, kitSoundAt (t));
    paramBlockFields (f, kitFxAt, false);
    for (int t = 0; t < 8; ++t)
        paramBlockFields (f, kitMidiTrackAt (t), true);
    // From version 3 the first 4 bytes of the tail are two words and get swapped. In versions up
    // to 2 they are plain bytes, so reordering with the wrong version would change them.
    if (version <= 2)
        bytes (f, kitTailAt, 272);
    else
    {
        words (f, kitTailAt, 2, 2);
        bytes (f, kitTailAt + 4, 268);
    }
}

void settingsFields (std::vector<Field>& f)
{
    words (f, 0, 1, 4);
    words (f, 4, 1, 2); // tempo
    bytes (f, 6, 6);
    words (f, 12, 2, 2); // mute mask, word 14
    bytes (f, 16, 54);
    // Four words of 4 bytes make up each slot, so slot 1 begins at 86. The area starts at 70,
    // which is no multiple of 4, so these words are not aligned.
    words (f, 70, 512, 4); // 128 sample slots
    bytes (f, 2118, 2);
    words (f, 2120, 2, 2); // masks
    bytes (f, 2124, 436);
}

// The factor is odd, so any 256 offsets in a row give 256 different bytes. Offsets 0 to 3 give 7,
// 158, 53 and 204.
std::uint8_t pattern (std::size_t offset) { return static_cast<std::uint8_t> (offset * 151 + 7); }

// Writes a value of `width` bytes, given most significant byte first, in the image's order.
void putBytes (Bytes& image, std::size_t at, const std::uint8_t* mostSignificantFirst, int width, Order order)
{
    // The value 0x1234 is stored as 12 34 in device order and as 34 12 in host order. The checked
    // access throws std::out_of_range when the field does not fit into the image.
    for (int b = 0; b < width; ++b)
        image.at (at + static_cast<std::size_t> (b)) = mostSignificantFirst[order == Order::device ? b : width - 1 - b];
}

// Has to run after the fields are filled, because the fill also covers the version words and
// markers.
void setVersions (Kind kind, std::uint32_t version, Bytes& image, Order order)
{
    switch (kind)
    {
        case Kind::kit:
            // A kit has 18 version words: its own, one in each sound, one in the FX setup and one
            // in each MIDI track. A sound keeps its version in the second word, the other blocks
            // in the first.
            put32 (image, 0, version, order);
            for (int t = 0; t < 8; ++t)
                put32 (image, kitSoundAt (t) + 4, 0, order);
            put32 (image, kitFxAt, fxVersionInKit (version), order);
            for (int t = 0; t < 8; ++t)
                put32 (image, kitMidiTrackAt (t), 0, order);
            break;
        case Kind::sound: put32 (image, 4, version, order); break;
        case Kind::fxSetup:
        case Kind::midiTrack:
        case Kind::projectSettings: put32 (image, 0, version, order); break;
        case Kind::privateData:
            put8 (image, 0, 0xE0);
            put8 (image, 79, 0xEF);
            break;
        // These kinds have neither a version nor markers, so the filled bytes stay as they are.
        case Kind::soundSetup:
        case Kind::kitSetup:
        case Kind::fxResend:
        case Kind::controller: break;
    }
}
} // namespace

const std::vector<Kind>& allKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Kind> kinds { Kind::kit,        Kind::sound,    Kind::fxSetup,  Kind::midiTrack,  Kind::projectSettings,
                                           Kind::soundSetup, Kind::kitSetup, Kind::fxResend, Kind::controller, Kind::privateData };
    return kinds;
}

const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::kit: return "kit";
        case Kind::sound: return "sound";
        case Kind::fxSetup: return "FX setup";
        case Kind::midiTrack: return "MIDI track";
        case Kind::projectSettings: return "project settings";
        case Kind::soundSetup: return "sound setup";
        case Kind::kitSetup: return "kit setup";
        case Kind::fxResend: return "FX resend";
        case Kind::controller: return "controller record";
        case Kind::privateData: return "private data";
    }
    return "?";
}

// The sizes must agree with the ends of the lists in fieldsOf. A field past the end would make
// makeImage throw, and a byte without a field would stay 0.
std::size_t recordSize (Kind kind)
{
    switch (kind)
    {
        case Kind::kit:
        case Kind::projectSettings: return 2560;
        case Kind::sound: return 160;
        case Kind::fxSetup:
        case Kind::midiTrack: return 108;
        case Kind::soundSetup: return 49;
        case Kind::kitSetup: return 16;
        case Kind::fxResend: return 8;
        case Kind::controller: return 162;
        case Kind::privateData: return 80;
    }
    // Reached only with a value outside the enumeration.
    return 0;
}

std::vector<std::uint32_t> versionsOf (Kind kind)
{
    switch (kind)
    {
        case Kind::kit: return { 0, 1, 2, 3, 4, 5 };
        case Kind::fxSetup: return { 0, 1, 2 };
        case Kind::projectSettings: return { 3 };
        default: return { 0 };
    }
}

int versionOffset (Kind kind)
{
    switch (kind)
    {
        case Kind::sound: return 4;
        case Kind::kit:
        case Kind::fxSetup:
        case Kind::midiTrack:
        case Kind::projectSettings: return 0;
        default: return -1;
    }
}

// Kits 0 and 1 hold the FX version of the same number, and kits 2 to 5 all hold 2.
std::uint32_t fxVersionInKit (std::uint32_t kitVersion) { return kitVersion < 2 ? kitVersion : 2; }

// The fields of each kind cover its record completely and without overlap. The version makes a
// difference for kits alone.
std::vector<Field> fieldsOf (Kind kind, std::uint32_t version)
{
    std::vector<Field> f;
    switch (kind)
    {
        case Kind::kit: kitFields (f, version); break;
        case Kind::sound: soundFields (f, 0); break;
        case Kind::fxSetup: paramBlockFields (f, 0, false); break;
        case Kind::midiTrack: paramBlockFields (f, 0, true); break;
        case Kind::projectSettings: settingsFields (f); break;
        // The parts are 2, 4, 19, 16 and 8 bytes, 49 together. The words from 25 on start at an
        // odd offset and must be handled byte by byte.
        case Kind::soundSetup:
            words (f, 0, 1, 2);
            words (f, 2, 1, 4);
            bytes (f, 6, 19);
            words (f, 25, 4, 4);
            bytes (f, 41, 8);
            break;
        case Kind::kitSetup: bytes (f, 0, 16); break;
        case Kind::fxResend: bytes (f, 0, 8); break;
        case Kind::controller: words (f, 0, 81, 2); break;
        // The parts end at 1, 5, 21, 53, 55 and 80. The first and last bytes hold the markers and
        // are single bytes, so they look alike in both orders.
        case Kind::privateData:
            bytes (f, 0, 1);
            words (f, 1, 1, 4);
            words (f, 5, 8, 2);
            bytes (f, 21, 32);
            words (f, 53, 1, 2);
            bytes (f, 55, 25);
            break;
    }
    return f;
}

// The value of a field is chosen before its order is applied. Device and host images made with the
// same seed therefore hold equal values, and reorder turns one into the other.
Bytes makeImage (Kind kind, std::uint32_t version, Order order, std::uint32_t seed)
{
    Bytes image (recordSize (kind));
    std::mt19937 random (seed);
    for (const auto& field : fieldsOf (kind, version))
    {
        std::uint8_t value[4];
        // The bytes are made from the most significant one down. With a seed, each takes the low 8
        // bits of one draw, so inserting a field shifts the random bytes of all fields after it.
        for (int b = 0; b < field.width; ++b)
            value[b] = seed == 0 ? pattern (field.offset + static_cast<std::size_t> (b)) : static_cast<std::uint8_t> (random());
        putBytes (image, field.offset, value, field.width, order);
    }
    setVersions (kind, version, image, order);
    return image;
}

Bytes reorder (Kind kind, std::uint32_t version, const Bytes& image)
{
    // The swap reads from the original and writes into the copy, so no byte is overwritten before
    // it is read. Applying it twice gives the first image back.
    Bytes other (image);
    for (const auto& field : fieldsOf (kind, version))
        for (int b = 0; b < field.width; ++b)
            other.at (field.offset + static_cast<std::size_t> (b)) =
                image.at (field.offset + static_cast<std::size_t> (field.width - 1 - b));
    return other;
}

void put8 (Bytes& image, std::size_t at, std::uint8_t value) { image.at (at) = value; }

void put16 (Bytes& image, std::size_t at, std::uint16_t value, Order order)
{
    // Split by shifts, so the result does not depend on the byte order of the machine running
    // this.
    const std::uint8_t be[2] = { static_cast<std::uint8_t> (value >> 8), static_cast<std::uint8_t> (value) };
    putBytes (image, at, be, 2, order);
}

void put32 (Bytes& image, std::size_t at, std::uint32_t value, Order order)
{
    const std::uint8_t be[4] = { static_cast<std::uint8_t> (value >> 24), static_cast<std::uint8_t> (value >> 16),
                                 static_cast<std::uint8_t> (value >> 8), static_cast<std::uint8_t> (value) };
    putBytes (image, at, be, 4, order);
}

std::uint16_t get16 (const Bytes& image, std::size_t at, Order order)
{
    // Bytes 12 34 read as 0x1234 in device order and as 0x3412 in host order.
    const std::uint16_t a = image.at (at), b = image.at (at + 1);
    return static_cast<std::uint16_t> (order == Order::device ? (a << 8) | b : (b << 8) | a);
}

std::uint32_t get32 (const Bytes& image, std::size_t at, Order order)
{
    std::uint32_t v = 0;
    // Collects the most significant byte first: it is at offset 0 in device order and at offset 3
    // in host order.
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | image.at (at + static_cast<std::size_t> (order == Order::device ? i : 3 - i));
    return v;
}

void putName (Bytes& image, std::size_t at, const std::string& text)
{
    // All 16 bytes are written, so nothing of an earlier name remains behind a shorter one. Text
    // after the sixteenth character is dropped.
    for (std::size_t i = 0; i < 16; ++i)
        image.at (at + i) = i < text.size() ? static_cast<std::uint8_t> (text[i]) : 0;
}

namespace
{
// The parameters start 28 bytes into the sound and are 2 bytes wide, so parameter 12 of a single
// sound is at 52.
constexpr std::size_t soundParamAt (std::size_t sound, int k) { return sound + 28 + 2 * static_cast<std::size_t> (k); }

// Replaces selected fields of an image already filled by makeImage. The index goes into the name
// and the Sample Slot, which tells the sounds of a kit apart.
void makeSoundReadable (Bytes& image, std::size_t at, int index, Order order)
{
    putName (image, at + 12, "SOUND " + std::to_string (index));
    put8 (image, at + 124, 0);                                                                // machine type
    put8 (image, at + 125, 0);                                                                // velocity-to-volume mode
    put8 (image, at + 126, 2);                                                                // filter envelope restart
    // The destination is in the high byte, so 10 is written as 0x0A00.
    put16 (image, soundParamAt (at, 4), 0x0A00, order);                                       // LFO destination 10
    // The high byte is 5 and the low byte is the index, so sound 1 gets 0x0501, which is never 0
    // for the indexes used here.
    put16 (image, soundParamAt (at, 12), static_cast<std::uint16_t> (0x0500 + index), order); // Sample Slot
    const std::int8_t amounts[4] = { 3, -2, 5, 1 };
    const std::int8_t destinations[4] = { 7, 18, 32, 0 };
    // In each pair the amount comes before the destination: pair 1 has -2, stored as 0xFE, at 150
    // and destination 18 at 151. The destinations 32 and 0 are the two ends of the accepted range.
    for (std::size_t i = 0; i < 4; ++i)
    {
        put8 (image, at + 148 + 2 * i, static_cast<std::uint8_t> (amounts[i]));
        put8 (image, at + 149 + 2 * i, static_cast<std::uint8_t> (destinations[i]));
    }
}

// The parameters of a track follow its 4-byte version, so this is parameter 4, with 5 in its high
// byte.
void makeMidiTrackReadable (Bytes& image, std::size_t at, Order order) { put16 (image, at + 4 + 8, 0x0500, order); }
} // namespace

const std::vector<SettingsByte>& readableSettingsBytes()
{
    static const std::vector<SettingsByte> bytes = []
    {
        std::vector<SettingsByte> b { { 6, 0 },  { 7, 5 },  { 8, 2 },  { 9, 1 },  { 10, 3 },   { 11, 17 }, { 16, 4 },  { 17, 1 },
                                      { 18, 1 }, { 19, 7 }, { 20, 3 }, { 21, 2 }, { 22, 100 }, { 23, 1 },  { 24, 90 }, { 25, 10 } };
        // Offsets 26 to 41 get 15 down to 0, so each channel has its own value and a mixed-up
        // index shows. Offset 29 holds 12.
        for (int i = 0; i < 16; ++i)
            b.push_back ({ 26 + static_cast<std::size_t> (i), static_cast<std::int8_t> (15 - i) });
        // Offsets 58, 59, 61 and 65 are not listed, so a readable image keeps the bytes of
        // makeImage there.
        const SettingsByte rest[] = { { 42, 14 }, { 43, 2 },  { 44, 3 }, { 45, 1 },      { 46, 2 },   { 47, 2 },  { 48, 0 },
                                      { 49, 1 },  { 50, 0 },  { 51, 1 }, { 52, 0 },      { 53, 1 },   { 54, 1 },  { 55, 1 },
                                      { 56, 0 },  { 57, 0 },  { 60, 2 }, { 62, 0 },      { 63, 2 },   { 64, 1 },  { 66, 1 },
                                      { 67, 5 },  { 68, 77 }, { 69, 1 }, { 2118, 0x12 }, { 2119, 2 }, { 2124, 1 } };
        b.insert (b.end(), std::begin (rest), std::end (rest));
        return b;
    }();
    return bytes;
}

Bytes makeReadableImage (Kind kind, std::uint32_t version, Order order, std::uint32_t seed)
{
    // Fields not overwritten below keep their pattern or seeded bytes, so the seed still varies a
    // readable image.
    auto image = makeImage (kind, version, order, seed);
    switch (kind)
    {
        case Kind::sound: makeSoundReadable (image, 0, 1, order); break;
        case Kind::kit:
            putName (image, 4, "KIT 7");
            for (int t = 0; t < 8; ++t)
            {
                // Each track gets a different number in the high byte, 100 to 107. The largest
                // word, 27392, still fits a signed 16-bit value.
                put16 (image, 20 + 2 * static_cast<std::size_t> (t), static_cast<std::uint16_t> ((100 + t) * 256), order);
                makeSoundReadable (image, kitSoundAt (t), t + 1, order);
                makeMidiTrackReadable (image, kitMidiTrackAt (t), order);
            }
            // Earlier versions have plain bytes at this place. Words written there would differ
            // between the two orders and no longer match what reorder gives.
            if (version >= 3)
            {
                put16 (image, kitTailAt, static_cast<std::uint16_t> (readableMainMask), order);
                put16 (image, kitTailAt + 2, static_cast<std::uint16_t> (readableFxMask), order);
            }
            break;
        case Kind::midiTrack: makeMidiTrackReadable (image, 0, order); break;
        case Kind::projectSettings:
            put16 (image, 4, readableTempo, order);
            // The table holds single bytes, so no order is needed for them. The tempo and the two
            // masks are words and are written separately.
            for (const auto& b : readableSettingsBytes())
                put8 (image, b.offset, static_cast<std::uint8_t> (b.value));
            put16 (image, 2120, static_cast<std::uint16_t> (readableMainMask), order);
            put16 (image, 2122, static_cast<std::uint16_t> (readableFxMask), order);
            break;
        default: break;
    }
    return image;
}

Kind faultKind (Fault fault)
{
    switch (fault)
    {
        case Fault::kitVersion6:
        case Fault::kitV1HoldingFxV0:
        case Fault::lowerCaseNames: return Kind::kit;
        case Fault::soundVersion1: return Kind::sound;
        case Fault::fxVersion3: return Kind::fxSetup;
        case Fault::settingsOutOfRange: return Kind::projectSettings;
        case Fault::kitV1ThirdSound:
        case Fault::kitMidiTrack5V2: return Kind::kit;
        case Fault::soundWithoutSlot:
        case Fault::soundModulationOut: return Kind::sound;
    }
    // Every named fault has returned by now, so only a value outside the enumeration gets here.
    throw std::invalid_argument ("fault");
}

Bytes makeFaultImage (Fault fault, Order order)
{
    switch (fault)
    {
        case Fault::kitVersion6:
        {
            // Starts from version 5 and changes the version word alone, so the rest remains a
            // regular version 5 kit, including the FX setup of version 2.
            auto image = makeImage (Kind::kit, 5, order);
            put32 (image, 0, 6, order);
            return image;
        }
        case Fault::soundVersion1:
        {
            auto image = makeImage (Kind::sound, 0, order);
            put32 (image, 4, 1, order);
            return image;
        }
        case Fault::fxVersion3:
        {
            auto image = makeImage (Kind::fxSetup, 2, order);
            put32 (image, 0, 3, order);
            return image;
        }
        case Fault::kitV1HoldingFxV0:
        {
            // A regular kit of version 1 holds an FX setup of version 1. Setting that word to 0
            // makes the two disagree while each number exists by itself.
            auto image = makeImage (Kind::kit, 1, order);
            put32 (image, kitFxAt, 0, order);
            return image;
        }
        case Fault::settingsOutOfRange:
        {
            auto image = makeImage (Kind::projectSettings, 3, order);
            // Four separate fields are out of range at once, and the other bytes keep their
            // pattern. The -2 is stored as 0xFE.
            put16 (image, 4, 36001, order);
            put8 (image, 26 + 3, 17);
            put8 (image, 42, static_cast<std::uint8_t> (-2));
            put8 (image, 2118, 0x25);
            return image;
        }
        case Fault::lowerCaseNames:
        {
            auto image = makeImage (Kind::kit, 5, order);
            // The text has 9 characters, so the remaining 7 bytes of each name become NUL.
            putName (image, 4, "Kick drum");
            for (int t = 0; t < 8; ++t)
                putName (image, kitSoundAt (t) + 12, "Kick drum");
            return image;
        }
        case Fault::kitV1ThirdSound:
        {
            // Everything else is readable, so the one altered version decides the outcome. Sounds
            // count from 0, and the word changed is at 36 + 2 * 160 + 4 = 360.
            auto image = makeReadableImage (Kind::kit, 5, order);
            put32 (image, kitSoundAt (2) + 4, 1, order);
            return image;
        }
        case Fault::kitMidiTrack5V2:
        {
            auto image = makeReadableImage (Kind::kit, 5, order);
            // Blocks count from 0, so this is the sixth, at 1424 + 5 * 108 = 1964, where its
            // version word comes first.
            put32 (image, kitMidiTrackAt (5), 2, order);
            return image;
        }
        case Fault::soundWithoutSlot:
        {
            auto image = makeReadableImage (Kind::sound, 0, order);
            // Clears the 0x0501 that makeSoundReadable stored, while the first two words of the
            // slot info still describe a sample.
            put16 (image, soundParamAt (0, 12), 0, order);
            put32 (image, 132, 3, order);
            put32 (image, 136, 0xDEADBEEF, order);
            return image;
        }
        case Fault::soundModulationOut:
        {
            auto image = makeReadableImage (Kind::sound, 0, order);
            // Pair 0 gets amount -5 and destination 40, above the limit of 32. Pair 1 gets
            // destination -3, below 0, and keeps its amount of -2 at 150.
            put8 (image, 148, static_cast<std::uint8_t> (-5));
            put8 (image, 149, 40);
            put8 (image, 151, static_cast<std::uint8_t> (-3));
            return image;
        }
    }
    throw std::invalid_argument ("fault");
}

} // namespace SimBrenvik
