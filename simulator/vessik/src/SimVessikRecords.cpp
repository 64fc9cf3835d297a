/*
 * Writes versioned binary records, filled either with bytes derived from their positions or with
 * default values. recordSize decides which versions exist and how long each is; makeRecord
 * allocates a zeroed buffer of that length and passes it to the Writer method for the kind, and
 * larger records call the methods of the records nested in them. Positions count from the start of
 * the one buffer, and the Writer's order decides how multi-byte fields are stored. The default
 * builders use the highest version recordSize knows, in device order. Sizes, kitContents and
 * Writer methods describe the same layouts and must change together.
 */
#include "sim_vessik/SimVessikRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace SimVessik
{

namespace
{
// These two words frame sound records from version 3 on. They pass through value32, so device
// order stores the first as BE EF BA BA and host order stores it reversed.
constexpr std::uint32_t magicBegin = 0xBEEFBABA;
constexpr std::uint32_t magicEnd = 0xBABEFACE;
} // namespace

// Returns string literals, so the pointer needs no owner. A kind without a case gives "?".
const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::kit: return "kit";
        case Kind::sound: return "sound";
        case Kind::fxSetup: return "effect setup";
        case Kind::cvSetup: return "CV setup";
        case Kind::projectSettings: return "project settings";
        case Kind::projectGlobals: return "global settings";
        case Kind::perfParam: return "performance block";
        case Kind::kitSetup: return "kit setup";
        case Kind::soundSetup: return "sound setup";
        case Kind::modSource: return "modulation source";
        case Kind::modulationBlock: return "modulation block";
        case Kind::realtimeController: return "realtime controllers";
    }
    return "?";
}

// Zero means that the version does not exist. versionsOf stops on it and makeRecord throws on it,
// so an unknown version must not get any other size.
std::size_t recordSize (Kind kind, std::uint32_t v)
{
    switch (kind)
    {
        case Kind::kit:
        {
            // Sizes do not simply grow. From version 5 to 6 the four sounds lose 16 bytes each,
            // while the effect setup gains 22 and the CV setup 14: 2355 - 64 + 22 + 14 = 2327.
            static const std::size_t sizes[] = { 2300, 2300, 2300, 2300, 2355, 2355, 2327, 2331, 2407, 2409, 2410 };
            return v < 11 ? sizes[v] : 0;
        }
        case Kind::sound: return v <= 2 ? 354 : v <= 4 ? 366 : v == 5 ? 350 : 0;
        case Kind::fxSetup: return v <= 2 ? 236 : v == 3 ? 258 : v == 4 ? 260 : 0;
        case Kind::cvSetup: return v <= 3 ? 236 : v == 4 ? 250 : v == 5 ? 252 : 0;
        case Kind::projectSettings:
        {
            static const std::size_t sizes[] = { 36, 32, 60, 61, 62, 62 };
            return v < 6 ? sizes[v] : 0;
        }
        case Kind::projectGlobals:
        {
            // The jump at version 7 comes from 5 single bytes and a 2048-byte block: 217 + 5 +
            // 2048 = 2270.
            static const std::size_t sizes[] = { 220, 220, 217, 217, 217, 217, 217, 2270, 2272, 2272, 2276, 2277 };
            return v < 12 ? sizes[v] : 0;
        }
        case Kind::perfParam: return v == 0 ? 38 : 0;
        case Kind::kitSetup: return v == 0 ? 23 : 0;
        case Kind::soundSetup: return v == 0 ? 129 : 0;
        case Kind::modSource: return v == 0 ? 22 : 0;
        case Kind::modulationBlock: return v == 0 ? 102 : 0;
        case Kind::realtimeController: return v == 0 ? 62 : 0;
    }
    return 0;
}

// Counts up to the first zero size, so versions must run from 0 without a gap; a gap would hide
// those behind it.
std::vector<std::uint32_t> versionsOf (Kind kind)
{
    std::vector<std::uint32_t> versions;
    for (std::uint32_t v = 0; recordSize (kind, v) != 0; ++v)
        versions.push_back (v);
    return versions;
}

// Each row holds the sound, effect and CV versions, the starts of the sounds, effect setup, CV
// setup and performance blocks, the number of those blocks, and the start and length of the tail.
// For version 7: 32 + 4 * 350 = 1432, + 260 = 1692, + 252 = 1944, + 10 * 38 = 2324, and a tail of
// 7 gives 2331. Unlike recordSize, an unknown version throws.
KitContents kitContents (std::uint32_t v)
{
    switch (v)
    {
        case 0: return { 0, 0, 0, 32, 1448, 1684, 1920, 10, 2300, 0 };
        case 1: return { 1, 1, 1, 32, 1448, 1684, 1920, 10, 2300, 0 };
        case 2: return { 2, 2, 2, 32, 1448, 1684, 1920, 10, 2300, 0 };
        case 3: return { 2, 2, 3, 32, 1448, 1684, 1920, 10, 2300, 0 };
        case 4: return { 3, 2, 3, 32, 1496, 1732, 1968, 10, 2348, 7 };
        case 5: return { 4, 2, 3, 32, 1496, 1732, 1968, 10, 2348, 7 };
        case 6: return { 5, 3, 4, 32, 1432, 1690, 1940, 10, 2320, 7 };
        case 7: return { 5, 4, 5, 32, 1432, 1692, 1944, 10, 2324, 7 };
        case 8: return { 5, 4, 5, 32, 1432, 1692, 1944, 12, 2400, 7 };
        case 9: return { 5, 4, 5, 32, 1432, 1692, 1944, 12, 2400, 9 };
        // The tail is back to 7 bytes because kit() writes the last three bytes itself for this
        // version: two of them form a 16-bit word that depends on the byte order.
        case 10: return { 5, 4, 5, 32, 1432, 1692, 1944, 12, 2400, 7 };
        default: throw std::out_of_range ("kit version");
    }
}

// Single bytes have no byte order, so both orders get the same content. The pattern follows the
// position in the whole buffer, so a nested record's bytes depend on where it is placed.
void Writer::bytes (std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        out.at (at + i) = pattern (at + i);
}

// Host order keeps the plain pattern and device order swaps each pair: a device word at 20 stores
// pattern (21), then pattern (20). Swapping every word of a device buffer therefore gives the host
// buffer, and a word treated as bytes shows up as a difference.
void Writer::words16 (std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, at += 2)
    {
        const bool host = order == Order::host;
        out.at (at) = pattern (host ? at : at + 1);
        out.at (at + 1) = pattern (host ? at + 1 : at);
    }
}

// As with 16-bit words, but all four bytes are reversed: a device word at 4 stores the pattern of
// 7, 6, 5 and 4.
void Writer::words32 (std::size_t at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, at += 4)
        for (std::size_t b = 0; b < 4; ++b)
            out.at (at + b) = pattern (order == Order::host ? at + b : at + 3 - b);
}

// Device order puts the most significant byte first: 14400 is 0x3840 and is stored as 38 40, or as
// 40 38 in host order.
void Writer::value16 (std::size_t at, std::uint16_t value)
{
    const std::uint8_t lo = value & 0xFF, hi = value >> 8;
    out.at (at) = order == Order::host ? lo : hi;
    out.at (at + 1) = order == Order::host ? hi : lo;
}

// Works with shifts, so the result does not depend on the byte order of the machine that runs it.
void Writer::value32 (std::size_t at, std::uint32_t value)
{
    for (std::size_t b = 0; b < 4; ++b)
    {
        const auto byte = static_cast<std::uint8_t> (value >> (8 * b)); // b-th least significant
        out.at (order == Order::host ? at + b : at + 3 - b) = byte;
    }
}

void Writer::modDestination (std::size_t at)
{
    words16 (at, 1);   // depth
    bytes (at + 2, 2); // track, paramId
}

// Five destinations of 4 bytes and two closing bytes make 22.
void Writer::modSource (std::size_t at)
{
    for (int d = 0; d < 5; ++d)
        modDestination (at + 4 * d);
    bytes (at + 20, 2); // value, bipolar
}

// Has no closing value and bipolar bytes, so a set takes 20 bytes where a source takes 22.
void Writer::modDestinationSet (std::size_t at)
{
    for (int d = 0; d < 5; ++d)
        modDestination (at + 4 * d);
}

// One source and four sets take 22 + 4 * 20 = 102 bytes.
void Writer::modulationBlock (std::size_t at)
{
    modSource (at);
    for (int s = 0; s < 4; ++s)
        modDestinationSet (at + 22 + 20 * s);
}

// Up to version 2 the version follows the parameter words at 224 and there are no magic words;
// from version 3 on it sits at 4, behind the opening magic. Code that reads a sound can't look for
// the version at one fixed place.
void Writer::sound (std::size_t at, std::uint32_t version)
{
    if (version <= 2)
    {
        words16 (at, 112);
        value32 (at + 224, version);
        bytes (at + 228, 8);
        modSource (at + 236);
        for (int s = 0; s < 4; ++s)
            modDestinationSet (at + 258 + 20 * s);
        bytes (at + 338, 16);
        return;
    }
    const std::size_t words = version == 5 ? 104 : 112;
    // The setup part starts at 252 with 112 words and at 236 with 104. All later positions are
    // relative to it, so version 5 ends at 236 + 110 + 4 = 350.
    const std::size_t setupAt = 28 + 2 * words;
    value32 (at, magicBegin);
    value32 (at + 4, version);
    words32 (at + 8, 1); // tags
    bytes (at + 12, 16); // name
    words16 (at + 28, words);
    bytes (at + setupAt, 8);
    modSource (at + setupAt + 8);
    for (int s = 0; s < 4; ++s)
        modDestinationSet (at + setupAt + 30 + 20 * s);
    value32 (at + setupAt + 110, magicEnd);
}

// Up to version 2 there are 112 words and 8 bytes. Later versions keep 76 words, which end at 156,
// and put a 102-byte modulation block behind them, up to 258; version 4 adds two bytes.
void Writer::fxSetup (std::size_t at, std::uint32_t version)
{
    value32 (at, version);
    if (version <= 2)
    {
        words16 (at + 4, 112);
        bytes (at + 228, 8);
        return;
    }
    words16 (at + 4, 76);
    modulationBlock (at + 156);
    if (version == 4)
        bytes (at + 258, 2);
}

// Follows the same scheme as fxSetup with 72 words: they end at 148, the modulation block ends at
// 250, and version 5 adds two bytes.
void Writer::cvSetup (std::size_t at, std::uint32_t version)
{
    value32 (at, version);
    if (version <= 3)
    {
        words16 (at + 4, 112);
        bytes (at + 228, 8);
        return;
    }
    words16 (at + 4, 72);
    modulationBlock (at + 148);
    if (version == 5)
        bytes (at + 250, 2);
}

// Carries no version field, and its size is 16 + 22 = 38, the step kit() uses between blocks.
void Writer::perfParam (std::size_t at)
{
    bytes (at, 16);
    modSource (at + 16);
}

// kitContents throws on an unknown version before the first byte is written.
void Writer::kit (std::size_t at, std::uint32_t version)
{
    const auto c = kitContents (version);
    value32 (at, version);
    bytes (at + 4, 16);
    words16 (at + 20, 6);
    const auto soundSize = recordSize (Kind::sound, c.soundVersion);
    // The sounds lie back to back; with version 10 they start at 32, 382, 732 and 1082.
    for (std::size_t t = 0; t < 4; ++t)
        sound (at + c.soundsAt + t * soundSize, c.soundVersion);
    fxSetup (at + c.fxAt, c.fxVersion);
    cvSetup (at + c.cvAt, c.cvVersion);
    for (int p = 0; p < c.perfBlocks; ++p)
        perfParam (at + c.perfAt + 38 * p);
    bytes (at + c.tailAt, c.tailBytes);
    if (version == 10)
    {
        words16 (at + 2407, 1); // quickPerfSelection
        bytes (at + 2409, 1);   // perfMuteMode
    }
}

// The first 14 bytes are the same for all versions. Version 0 then has three 16-bit words, which
// puts the 32-bit word at 20; from version 1 on there is one, and the 32-bit word moves to 16.
void Writer::projectSettings (std::size_t at, std::uint32_t version)
{
    value32 (at, version);
    words16 (at + 4, 1); // tempo
    bytes (at + 6, 8);
    switch (version)
    {
        case 0:
            words16 (at + 14, 3);
            words32 (at + 20, 1);
            words16 (at + 24, 1);
            bytes (at + 26, 10);
            break;
        case 1:
            words16 (at + 14, 1);
            words32 (at + 16, 1);
            words16 (at + 20, 1);
            bytes (at + 22, 10);
            break;
        case 2:
            words16 (at + 14, 1);
            words32 (at + 16, 1);
            words16 (at + 20, 1);
            bytes (at + 22, 6);
            bytes (at + 28, 32);
            break;
        // Versions 3 to 5 share this layout, and their 32-byte block starts at 29 instead of 28. A
        // higher version would land here too, because the check against recordSize is made in
        // makeRecord.
        default:
            words16 (at + 14, 1); // activeSong
            words32 (at + 16, 1); // songMode
            words16 (at + 20, 1); // transpose
            bytes (at + 22, 7);
            bytes (at + 29, 32); // extMidiControlSettings
            if (version >= 4)
                bytes (at + 61, 1); // patternTempoEnabled
            break;
    }
}

// The 40 words of 32 bits are common to all versions, but they start at 60, 41 or 43. The last two
// are odd positions, so these fields can't be reached as aligned words.
void Writer::projectGlobals (std::size_t at, std::uint32_t version)
{
    value32 (at, version);
    if (version <= 1)
    {
        words32 (at + 4, 7);
        bytes (at + 32, 26);
        words16 (at + 58, 1);
        words32 (at + 60, 40);
        return;
    }
    if (version <= 7)
    {
        bytes (at + 4, 35);
        words16 (at + 39, 1);
        words32 (at + 41, 40);
        if (version <= 6)
            bytes (at + 201, 16);
        else
        {
            bytes (at + 201, 5);
            bytes (at + 206, 2048);
            bytes (at + 2254, 16);
        }
        return;
    }
    // Two more leading bytes than in version 7 shift everything behind them, so the 2048-byte
    // block moves from 206 to 208.
    bytes (at + 4, 37);
    words16 (at + 41, 1);  // masterTune
    words32 (at + 43, 40); // cvSettings
    if (version <= 10)
    {
        bytes (at + 203, 5);
        bytes (at + 208, 2048);
        bytes (at + 2256, version == 10 ? 20 : 16);
        return;
    }
    // One more byte here moves the 2048-byte block on to 209; with four closing bytes the record
    // ends at 2277.
    bytes (at + 203, 6);
    bytes (at + 209, 2048); // multi-map entries
    bytes (at + 2257, 16);  // globalSlotName
    bytes (at + 2273, 4);
}

// Version check and allocation share one step: an unknown version has size 0, leaves the buffer
// empty and throws before anything is written.
Bytes makeRecord (Kind kind, std::uint32_t version, Order order)
{
    Bytes b (recordSize (kind, version), 0);
    if (b.empty())
        throw std::out_of_range ("record version");
    Writer w (b, order);
    switch (kind)
    {
        case Kind::kit: w.kit (0, version); break;
        case Kind::sound: w.sound (0, version); break;
        case Kind::fxSetup: w.fxSetup (0, version); break;
        case Kind::cvSetup: w.cvSetup (0, version); break;
        case Kind::projectSettings: w.projectSettings (0, version); break;
        case Kind::projectGlobals: w.projectGlobals (0, version); break;
        case Kind::perfParam: w.perfParam (0); break;
        case Kind::kitSetup: w.bytes (0, 23); break;
        case Kind::soundSetup:
            // Track, tags and 21 bytes take 2 + 4 + 21 = 27, so the modulation block starts at 27
            // and the record ends at 129.
            w.words16 (0, 1); // track
            w.words32 (2, 1); // tags
            w.bytes (6, 21);  // name, five setup bytes
            w.modulationBlock (27);
            break;
        case Kind::modSource: w.modSource (0); break;
        case Kind::modulationBlock: w.modulationBlock (0); break;
        case Kind::realtimeController: w.words16 (0, 31); break;
    }
    return b;
}

// ---- default records

namespace
{
// Parameter defaults by slot; -1 where a slot has no parameter.
const int soundDefaults[104] = {
    16384, 16384, 16384, 16384, 256,   256,   25600, 0,     0,     0,     0,     0,    16384, 16384, 2560, 9472, 0,     0,
    16384, 16384, 16384, 0,     16384, 0,     0,     0,     0,     32512, 16384, 8192, 0,     16384, 8192, 0,    32512, 5120,
    16384, 16384, 16384, 0,     3072,  1024,  16384, 16384, 16384, 0,     0,     0,    16384, 25600, 8192, 0,    0,     0,
    16384, 16384, 16384, 16384, 16384, 25600, 2048,  2048,  2048,  512,   512,   512,  0,     0,     3072, 3328, 5120,  19456,
    16384, 16384, 16384, 16384, 28672, 24576, 1024,  1024,  16384, 16384, 0,     0,    0,     0,     0,    0,    8704,  9984,
    12544, 12288, 16384, 16384, 16384, 16384, 0,     16384, 16384, 16384, 16384, -1,   -1,    -1,
};

// The index is the word number used in the effect parameter slots. Slot 38 has no parameter and is
// -1 here, but defaultFxSetup gives it a value of its own after the loop.
const int fxDefaults[76] = {
    0,     0,     0,     32512, 0,     0,     0,     0,     0,  0,                             // EXT
    -1,    -1,    -1,    -1,    -1,    -1,    -1,    -1,    -1, -1,    -1, -1, -1, -1, -1, -1, // 10 to 25
    29952, 13056, 23040, 32512, 24576, 0,     32512, 0,     0,  32512,                         // chorus
    5888,  0,     -1,    16384, 8192,  0,     32512, 0,     0,  11520,                         // delay
    2048,  8192,  16384, 16384, 0,     32512, 16384,                                           // reverb
    24576, 24576, 1024,  1024,  16384, 16384, 0,     0,     0,  0,     0,  0,                  // LFOs
    9216,  10240, 6912,  13312, 16384, 16384, 16384, 16384,                                    // LFO destinations and depths
    0,     -1,    -1,
};

const int cvDefaults[72] = {
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384, // tune, fine, value
    1792,  1792,  1792,  1792,  1280,  1280,  1280,  1280,                              // clock, source track
    0,     0,     16384, 16384, 16384, 16384, 2048,  2048,  0,     0,     0,     0,     // envelopes
    2048,  2304,  2560,  2816,  16384, 16384, 16384, 16384,                             // envelope destinations
    28672, 28672, 1024,  1024,  16384, 16384, 0,     0,     0,     0,     0,     0,     // LFOs
    2048,  2304,  2560,  2816,  16384, 16384, 16384, 16384,                             // LFO destinations
    16384, 16384, 16384, 16384, 8192,  8192,  8192,  8192,                              // bend, slide
    0,     -1,    -1,    -1,
};

// paramId is a word number from the parameter slots, not an object id; an object id such as 339
// would not fit the single byte it is stored in.
struct Dest
{
    int depth, paramId;
};

// Pass five entries each time. A shorter brace list would still compile and fill up with zeros,
// and paramId 0 is a real parameter, not "none".
void writeDestinations (Writer& w, std::size_t at, const Dest (&d)[5])
{
    for (int i = 0; i < 5; ++i)
    {
        w.value16 (at + 4 * i, static_cast<std::uint16_t> (d[i].depth));
        w.value8 (at + 4 * i + 2, 0);
        w.value8 (at + 4 * i + 3, static_cast<std::uint8_t> (d[i].paramId));
    }
}

// none is the word of the record's own "None" parameter: 73 for effects and 68 for CV. The sources
// differ in their preset depths. Bytes 20 and 21, value and bipolar, are skipped and stay zero
// from the buffer's creation.
void writeSetupModulation (Writer& w, std::size_t at, int none)
{
    writeDestinations (w, at, { { 0, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    writeDestinations (w, at + 22, { { 512, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    writeDestinations (w, at + 42, { { 1024, none }, { 8192, none }, { 0, none }, { 0, none }, { 0, none } });
    writeDestinations (w, at + 62, { { 16384, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
    writeDestinations (w, at + 82, { { 8192, none }, { 0, none }, { 0, none }, { 0, none }, { 0, none } });
}
} // namespace

// Writes version 5. Tags, name and bytes 241 to 243 are left out on purpose of the layout and stay
// zero.
Bytes defaultSound()
{
    Bytes b (350, 0);
    Writer w (b, Order::device);
    w.value32 (0, magicBegin);
    w.value32 (4, 5);
    // The words start at 28, so slot 103 ends at 236, where the setup bytes begin. Slots without a
    // parameter are stored as 0, since -1 would turn into 0xFFFF.
    for (int slot = 0; slot < 104; ++slot)
        w.value16 (28 + 2 * slot, static_cast<std::uint16_t> (soundDefaults[slot] < 0 ? 0 : soundDefaults[slot]));
    const std::uint8_t setup[5] = { 1, 2, 0, 2, 1 };
    for (int i = 0; i < 5; ++i)
        w.value8 (236 + i, setup[i]);
    // The source's destinations start 8 bytes into the setup part, 236 + 8 = 244. The sets follow
    // at 266, because the source takes 22 bytes, and then every 20 bytes.
    writeDestinations (w, 244, { { 0, 38 }, { 0, 43 }, { 0, 35 }, { 0, 40 }, { 0, 36 } });
    writeDestinations (w, 266, { { 512, 20 }, { 0, 34 }, { 0, 39 }, { 0, 12 }, { 0, 13 } });
    writeDestinations (w, 286, { { 1024, 32 }, { 8192, 33 }, { 0, 34 }, { 0, 92 }, { 0, 94 } });
    writeDestinations (w, 306, { { 16384, 92 }, { 0, 93 }, { 0, 94 }, { 0, 95 }, { 0, 33 } });
    writeDestinations (w, 326, { { 8192, 33 }, { 0, 34 }, { 0, 39 }, { 0, 93 }, { 0, 94 } });
    w.value32 (346, magicEnd);
    return b;
}

Bytes defaultFxSetup()
{
    Bytes b (260, 0);
    Writer w (b, Order::device);
    w.value32 (0, 4);
    for (int slot = 0; slot < 76; ++slot)
        w.value16 (4 + 2 * slot, static_cast<std::uint16_t> (fxDefaults[slot] < 0 ? 0 : fxDefaults[slot]));
    // Must come after the loop, which has just stored 0 in slot 38. The word lies at byte 80.
    w.value16 (4 + 2 * 38, 4096);
    writeSetupModulation (w, 156, 73);
    w.value8 (258, 2);
    w.value8 (259, 0);
    return b;
}

Bytes defaultCvSetup()
{
    Bytes b (252, 0);
    Writer w (b, Order::device);
    w.value32 (0, 5);
    for (int slot = 0; slot < 72; ++slot)
        w.value16 (4 + 2 * slot, static_cast<std::uint16_t> (cvDefaults[slot] < 0 ? 0 : cvDefaults[slot]));
    writeSetupModulation (w, 148, 68);
    w.value8 (250, 2);
    w.value8 (251, 0);
    return b;
}

// Indexes 0 to 9 give the names A to J; 10 and 11 give IN1 and IN2.
Bytes defaultPerfParam (int index)
{
    Bytes b (38, 0);
    char name[17] = {};
    if (index < 10)
        name[0] = static_cast<char> ('A' + index);
    else
        std::snprintf (name, sizeof name, "IN%d", index - 9);
    // The name array starts zeroed and has one byte more than is copied, so the 16-byte field is
    // padded with zeros.
    std::memcpy (b.data(), name, 16);
    // 96 is the word of Sound_None, so the five destinations point at no parameter. Their depths
    // stay 0.
    for (int d = 0; d < 5; ++d)
        b[16 + 4 * d + 3] = 96;
    return b;
}

// Puts the default sound, effect setup, CV setup and performance blocks at the offsets for version
// 10. The name field behind "NEW KIT" and the last three bytes, 2407 to 2409, stay zero.
Bytes defaultKit()
{
    Bytes b (2410, 0);
    Writer w (b, Order::device);
    const auto c = kitContents (10);
    w.value32 (0, 10);
    std::memcpy (b.data() + 4, "NEW KIT", 7);
    for (std::size_t t = 0; t < 6; ++t)
        w.value16 (20 + 2 * t, 25600);
    const auto sound = defaultSound();
    // The step is the size of the default sound, 350, which fits because version 10 kits hold
    // version 5 sounds. Changing one version without the other would make the sounds overlap or
    // leave gaps.
    for (std::size_t t = 0; t < 4; ++t)
        std::copy (sound.begin(), sound.end(), b.begin() + static_cast<long> (c.soundsAt + t * sound.size()));
    const auto fx = defaultFxSetup();
    std::copy (fx.begin(), fx.end(), b.begin() + static_cast<long> (c.fxAt));
    const auto cv = defaultCvSetup();
    std::copy (cv.begin(), cv.end(), b.begin() + static_cast<long> (c.cvAt));
    for (int p = 0; p < c.perfBlocks; ++p)
    {
        const auto block = defaultPerfParam (p);
        std::copy (block.begin(), block.end(), b.begin() + static_cast<long> (c.perfAt + 38 * static_cast<std::size_t> (p)));
    }
    // polyGroup, polyMode, polyLayeringEnabled, polyUnisonDetune, polyUnisonPanSpread, both voice masks
    const std::uint8_t poly[7] = { 0, 1, 0, 32, 32, 0xFF, 0xFF };
    // The seven bytes fill the tail exactly, from 2400 to 2406.
    std::copy (poly, poly + 7, b.begin() + static_cast<long> (c.tailAt));
    return b;
}

// Sets just the fields whose default is not zero; the rest keeps the zeros of the new buffer. The
// external MIDI block starts at 29, so the channel at 30 is its second byte.
Bytes defaultProjectSettings()
{
    Bytes b (62, 0);
    Writer w (b, Order::device);
    w.value32 (0, 5);
    w.value16 (4, 14400); // tempo
    w.value8 (30, 15);    // external MIDI control: channel
    w.value8 (31, 100);   // channel volume
    for (std::size_t i = 0; i < 10; ++i)
        w.value8 (41 + i, 0xFF); // controller numbers: none
    return b;
}

// Follows the version 11 layout, and fields not written here, such as the 2048-byte block at 209,
// keep their zeros.
Bytes defaultProjectGlobals()
{
    Bytes b (2277, 0);
    Writer w (b, Order::device);
    w.value32 (0, 11);
    // click numerator, denominator, volume and pitch; the automatic MIDI channel
    w.value8 (5, 3);
    w.value8 (6, 2);
    w.value8 (8, 64);
    w.value8 (10, 64);
    w.value8 (11, 8);
    for (std::size_t t = 0; t < 6; ++t)
        w.value8 (12 + t, static_cast<std::uint8_t> (t)); // track channels
    w.value8 (18, 0xFF);                                  // program change receive channel: none
    w.value8 (19, 0xFF);                                  // program change send channel: none
    w.value8 (20, 7);                                     // performance channel
    // input filter, output filter, encoder output type, sync in, transport in
    w.value8 (23, 3);
    w.value8 (24, 1);
    w.value8 (25, 1);
    w.value8 (26, 1);
    w.value8 (28, 1);
    // note and parameter input, joystick, keyboard and mute outputs
    w.value8 (32, 1);
    w.value8 (33, 1);
    w.value8 (34, 1);
    w.value8 (36, 1);
    w.value8 (38, 1);
    // Four CV outputs of ten 32-bit fields: type, note 0, volt 0, note 1, volt 1, trigger polarity,
    // level and length, value range.
    const std::uint32_t types[4] = { 5, 0, 1, 0 };
    for (std::size_t cv = 0; cv < 4; ++cv)
    {
        // The outputs start at 43, 83, 123 and 163, and the last one ends at 203, where the next
        // run of single bytes begins.
        const std::size_t at = 43 + 40 * cv;
        const std::uint32_t fields[10] = { types[cv], 60, 0, 72, 1000, 0, 5000, 32, 0, 5000 };
        for (std::size_t f = 0; f < 10; ++f)
            w.value32 (at + 4 * f, fields[f]);
    }
    w.value8 (208, 1); // track channels in live recording
    // Fills half of the 16-byte name field; the other half stays zero.
    std::memcpy (b.data() + 2257, "GLOBAL 1", 8);
    return b;
}

} // namespace SimVessik
