#include "sim_korrim/SimKorrimRecords.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace SimKorrim
{

namespace
{
// Appends fields most significant byte first, as the instrument stores them.
class BigEndianWriter
{
public:
    explicit BigEndianWriter (Bytes& target) : out (target) {}

    void u8 (std::uint32_t v) { out.push_back (static_cast<std::uint8_t> (v)); }
    void u16 (std::uint32_t v)
    {
        u8 (v >> 8);
        u8 (v);
    }
    void u32 (std::uint32_t v)
    {
        u16 (v >> 16);
        u16 (v);
    }
    void fill (std::size_t n, std::uint8_t v) { out.insert (out.end(), n, v); }
    void name (const char* text)
    {
        char field[16] {};
        std::strncpy (field, text, sizeof (field) - 1);
        out.insert (out.end(), field, field + sizeof (field));
    }
    void append (const Bytes& b) { out.insert (out.end(), b.begin(), b.end()); }

private:
    Bytes& out;
};

constexpr std::uint32_t soundMagic = 0xBEEFBACE;
constexpr std::uint32_t soundTrailer = 0xBACEF00C;
constexpr std::uint32_t noSampleHash = 0xFFFFFFFF;
constexpr std::uint16_t noDestination = 41;   // storage word 41 of a sound stands for no parameter
constexpr std::uint16_t noFxDestination = 37; // as does word 37 of the effect record

const char* const trackNames[numTracks] = { "BD 1", "SD 2", "RS 3", "CP 4",  "BT 5",  "LT 6",
                                            "MT 7", "HT 8", "CH 9", "OH 10", "CY 11", "CB 12" };

constexpr std::array<int, numTracks> trackMachines { 0, 2, 4, 6, 7, 8, 8, 8, 9, 10, 11, 12 };

// The machine parameters of the default machines, in storage words 0 to 7 (parameter slots 9 to 16:
// mostly level, tune, decay, then the machine's own).
struct machineDefaults_t
{
    int machineType;
    std::array<std::uint16_t, 8> words;
};
constexpr machineDefaults_t machineDefaults[] = {
    { 0, { 25600, 14848, 12032, 10240, 23040, 1536, 0, 16384 } },     // BD Hard
    { 2, { 25600, 16384, 19456, 32512, 16384, 8192, 16384, 11008 } }, // SD Hard
    { 4, { 25600, 16384, 13312, 32512, 12288, 2048, 16384, 8704 } },  // RS Hard
    { 6, { 29440, 16384, 14080, 512, 21760, 23040, 8192, 23040 } },   // CP Classic
    { 7, { 25600, 20480, 16128, 0, 0, 256, 0, 0 } },                  // BT Classic
    { 8, { 25600, 27648, 17920, 10752, 7424, 1280, 25600, 16384 } },  // XT Classic
    { 9, { 25600, 16384, 8192, 16384, 0, 0, 0, 0 } },                 // CH Classic
    { 10, { 25600, 16384, 8192, 16384, 0, 0, 0, 0 } },                // OH Classic
    { 11, { 32512, 16384, 16384, 16384, 16384, 0, 0, 0 } },           // CY Classic
    { 12, { 25600, 16640, 5120, 13824, 0, 0, 0, 0 } },                // CB Classic
};

// Storage words 8 to 40, shared by every machine: sample, filter, amp, LFO.
constexpr std::uint16_t sharedSoundWords[] = {
    // sample: tune, fine tune, slot, bit reduction, start, end, loop, level
    16384,
    16384,
    0,
    0,
    0,
    30720,
    0,
    25600,
    // filter: attack, sustain, decay, release, frequency, resonance, type, envelope depth
    0,
    0,
    16384,
    16384,
    32512,
    0,
    0,
    16384,
    // amp: attack, hold, decay, overdrive, delay send, reverb send, pan, volume, accent
    0,
    0,
    32512,
    0,
    0,
    0,
    16384,
    28160,
    8192,
    // LFO: speed, multiplier, fade, destination (storage word 41, no parameter, in the high byte),
    // waveform, start phase, trig mode, depth
    28672,
    1024,
    16384,
    noDestination << 8,
    0,
    0,
    0,
    16384,
};

// The toms play one machine, tuned apart (storage words of the tune, decay and sweep parameters).
struct tomTuning_t
{
    int track;
    std::array<int, 8> deltas;
};
constexpr tomTuning_t tomTunings[] = {
    { 5, { 0, -2560, -4608, -1536, 1280, 0, -3840, 0 } }, // LT 6
    { 7, { 0, 1536, 4864, 2048, -512, 0, 0, 0 } },        // HT 8
};

// Effect record words 0 to 37: delay, reverb, distortion, an unused word, compressor, LFO, none.
constexpr std::uint16_t fxWords[] = {
    5888,  0,     16384, 8192,
    8192,  24576, 0,     28160,
    0,     0, // delay
    2048,  10240, 16384, 8192,
    8192,  24576, 28160, 256, // reverb
    0,     16384,             // distortion
    0,                        // unused
    24576, 512,   512,   0,
    256,   0,     0,     16384, // compressor
    28672, 1024,  16384, noFxDestination << 8,
    0,     0,     0,     16384, // LFO
    0,
};
static_assert (sizeof (fxWords) / sizeof (fxWords[0]) == 38, "effect words 0 to 37");

void checkTrack (int track)
{
    if (track < 0 || track >= numTracks)
        throw std::out_of_range ("track");
}

void writeModulation (BigEndianWriter& w)
{
    // velocity A to D: no depth; B and C point at the filter frequency and resonance (words 20, 21)
    for (int dest : { int (noDestination), 20, 21, int (noDestination) })
    {
        w.u8 (0);
        w.u8 (static_cast<std::uint32_t> (dest));
    }
    // aftertouch A: depth 16 on the filter frequency; B to D unused
    w.u8 (16);
    w.u8 (20);
    for (int i = 0; i < 3; ++i)
    {
        w.u8 (0);
        w.u8 (noDestination);
    }
}

void writeNoSample (BigEndianWriter& w)
{
    w.u32 (noSampleHash);
    w.u32 (0);
    w.u32 (0);
    w.u32 (0);
}

void writeFx (BigEndianWriter& w)
{
    w.u32 (0);
    for (auto word : defaultFxWords())
        w.u16 (word);
    w.fill (8, 0);
}

void writePerformance (BigEndianWriter& w)
{
    w.fill (16, 0);
    w.fill (48 * 4, 0xFF);
    w.fill (21, 0);
}

// Every selectable machine's own parameters at their defaults, storage words 0 to 7 (slots 9 to 16), by
// machine type 0 to 28; a slot the machine does not use holds 0.
constexpr std::array<std::array<std::uint16_t, 8>, 29> allMachineDefaults { {
    { { 25600, 14848, 12032, 10240, 23040, 1536, 0, 16384 } },     // 0
    { { 25600, 13312, 8192, 8192, 16384, 10752, 256, 4352 } },     // 1
    { { 25600, 16384, 19456, 32512, 16384, 8192, 16384, 11008 } }, // 2
    { { 25600, 13312, 12288, 12288, 16384, 16384, 16384, 8192 } }, // 3
    { { 25600, 16384, 13312, 32512, 12288, 2048, 16384, 8704 } },  // 4
    { { 25600, 16384, 16384, 16384, 16384, 16384, 4096, 16384 } }, // 5
    { { 29440, 16384, 14080, 512, 21760, 23040, 8192, 23040 } },   // 6
    { { 25600, 20480, 16128, 0, 0, 256, 0, 0 } },                  // 7
    { { 25600, 27648, 17920, 10752, 7424, 1280, 25600, 16384 } },  // 8
    { { 25600, 16384, 8192, 16384, 0, 0, 0, 0 } },                 // 9
    { { 25600, 16384, 8192, 16384, 0, 0, 0, 0 } },                 // 10
    { { 32512, 16384, 16384, 16384, 16384, 0, 0, 0 } },            // 11
    { { 25600, 16640, 5120, 13824, 0, 0, 0, 0 } },                 // 12
    { { 25600, 13312, 8192, 8192, 12288, 8192, 12288, 8192 } },    // 13
    { { 25600, 13312, 16384, 22528, 16384, 8192, 16384, 32512 } }, // 14
    { { 25600, 32512, 10240, 0, 0, 0, 16384, 16384 } },            // 15
    { { 16384, 0, 6400, 6400, 0, 12800, 0, 0 } },                  // 16
    { { 25600, 16384, 10240, 0, 0, 0, 0, 0 } },                    // 17
    { { 25600, 16384, 10240, 0, 0, 0, 0, 0 } },                    // 18
    { { 25600, 16384, 8960, 25344, 23040, 0, 0, 0 } },             // 19
    { { 25600, 22272, 12800, 14848, 0, 0, 0, 0 } },                // 20
    { { 25600, 13312, 20480, 256, 8192, 16384, 25600, 16384 } },   // 21
    { { 25600, 13312, 16384, 8192, 16384, 16384, 16384, 25600 } }, // 22
    { { 25600, 19456, 23040, 8192, 16384, 23040, 8192, 8192 } },   // 23
    { { 28160, 16384, 7424, 16384, 17408, 0, 0, 5120 } },          // 24
    { { 25600, 16384, 16384, 0, 16384, 16384, 16384, 8192 } },     // 25
    { { 25600, 13312, 20480, 8192, 25600, 25600, 0, 16384 } },     // 26
    { { 0, 0, 0, 0, 0, 0, 0, 0 } },                                // 27
    { { 25600, 16384, 17920, 4096, 17920, 16384, 16384, 4096 } },  // 28
} };

void writeScenes (BigEndianWriter& w) { w.fill (48 * 4, 0xFF); }
} // namespace

int defaultMachineType (int track)
{
    checkTrack (track);
    return trackMachines[static_cast<std::size_t> (track)];
}

std::vector<std::uint16_t> defaultSoundWords (int track)
{
    const int machine = defaultMachineType (track);
    std::vector<std::uint16_t> words (48, 0);
    for (const auto& m : machineDefaults)
        if (m.machineType == machine)
            for (std::size_t i = 0; i < 8; ++i)
                words[i] = m.words[i];
    for (const auto& t : tomTunings)
        if (t.track == track)
            for (std::size_t i = 0; i < 8; ++i)
                words[i] = static_cast<std::uint16_t> (words[i] + t.deltas[i]);
    std::size_t i = 8;
    for (auto word : sharedSoundWords)
        words[i++] = word;
    return words;
}

std::array<std::uint16_t, 8> machineDefaultWords (int machineType)
{
    if (machineType < 0 || machineType >= static_cast<int> (allMachineDefaults.size()))
        return {};
    return allMachineDefaults[static_cast<std::size_t> (machineType)];
}

std::vector<std::uint16_t> defaultFxWords()
{
    std::vector<std::uint16_t> words (48, 0);
    for (std::size_t i = 0; i < 38; ++i)
        words[i] = fxWords[i];
    return words;
}

Bytes makeSoundRecord (int track, std::uint32_t version)
{
    if (version > 3)
        throw std::invalid_argument ("sound version");
    const int machine = defaultMachineType (track);
    Bytes out;
    BigEndianWriter w (out);
    w.u32 (soundMagic);
    w.u32 (version);
    w.u32 (0); // tags
    w.name (trackNames[track]);
    for (auto word : defaultSoundWords (track))
        w.u16 (word);
    w.u8 (static_cast<std::uint32_t> (machine));
    w.u8 (1); // velocity volume mode
    w.u8 (3); // chromatic synthesis and sample
    if (version == 3)
    {
        w.u8 (0); // legacy effect send
        w.u8 (0); // envelope reset mask
        w.fill (3, 0);
    }
    else
    {
        w.u8 (version == 2 ? 1 : 0); // legacy effect send, present from version 2
        w.fill (8, 0);
    }
    writeNoSample (w);
    writeModulation (w);
    w.u32 (soundTrailer);
    return out;
}

Bytes makeKitRecord (std::uint32_t version)
{
    if (version > 5)
        throw std::invalid_argument ("kit version");
    const std::uint32_t soundVersion = version <= 2 ? version : 3;
    Bytes out;
    BigEndianWriter w (out);
    w.u32 (version);
    w.name ("NEW KIT");
    for (int i = 0; i < 13; ++i)
        w.u16 (25600);
    for (int t = 0; t < numTracks; ++t)
        w.append (makeSoundRecord (t, soundVersion));
    writeFx (w);
    writePerformance (w);
    writeScenes (w);
    w.u16 (0xFFFF); // no active scene
    w.u16 (0);      // track mute from main
    w.u16 (0);      // track mute from effects
    w.u16 (0);      // retrig always active
    w.fill (48, 0);
    if (version == 4)
    {
        w.u8 (0); // quick performance index
        w.u8 (0);
        w.fill (32, 0);
    }
    else if (version == 5)
    {
        w.u16 (1); // quick performance selection: macro 0
        w.u8 (0);
        w.fill (32, 0);
    }
    return out;
}

Bytes makeFxRecord()
{
    Bytes out;
    BigEndianWriter w (out);
    writeFx (w);
    return out;
}

Bytes makePerformanceRecord()
{
    Bytes out;
    BigEndianWriter w (out);
    writePerformance (w);
    return out;
}

Bytes makeSceneRecord()
{
    Bytes out;
    BigEndianWriter w (out);
    writeScenes (w);
    return out;
}

Bytes makeSettingsRecord()
{
    Bytes out;
    BigEndianWriter w (out);
    w.u32 (2);
    w.u16 (14400);                                // 120 bpm
    w.fill (6, 0);                                // edit and play track, synthesis, effect and scale page, bank group
    w.u16 (0);                                    // mute mask
    w.u16 (0);                                    // solo mask
    w.u16 (0);                                    // active song
    w.u32 (0);                                    // song mode
    for (int v : { 0, 0, 0, 0, 0, 100, 0, 0, 0 }) // pattern change, turbo, global slot, grid, fixed velocity on/value, sampler
        w.u8 (static_cast<std::uint32_t> (v));
    // Slot 0 is "OFF" and never holds a sample; slot 1 holds one, the others are empty.
    writeNoSample (w);
    w.u32 (0);
    w.u32 (0x12345678);
    w.u32 (48000);
    w.u32 (0);
    for (int slot = 2; slot < 128; ++slot)
        writeNoSample (w);
    w.u8 (0); // pattern tempo
    w.fill (7, 0);
    return out;
}

Bytes makeGlobalsRecord()
{
    Bytes out;
    BigEndianWriter w (out);
    w.u32 (2);
    // click: enabled, numerator, denominator, preroll, volume, tonal, pitch
    for (int v : { 0, 3, 2, 0, 64, 0, 64 })
        w.u8 (static_cast<std::uint32_t> (v));
    w.u8 (8); // auto channel
    for (int track = 0; track < 13; ++track)
        w.u8 (static_cast<std::uint32_t> (track));
    // program change rx/tx, performance channel, ports, filters, sync, transport, program change,
    // note and parameter input, arpeggiator, pad trig, pad pressure, encoder, mute, track channel,
    // kit reload, quantized recording, step record mode
    for (int v : { -1, -1, 7, 0, 0, 3, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0 })
        w.u8 (static_cast<std::uint32_t> (v));
    w.u16 (0);
    w.u16 (0);
    w.name ("GLOBAL SLOT");
    for (int v : { 1, 0, 0, 0, 0 }) // auto track switch, USB modes and volumes
        w.u8 (static_cast<std::uint32_t> (v));
    w.fill (5, 0);
    return out;
}

Bytes makeKitSetup()
{
    Bytes out;
    BigEndianWriter w (out);
    w.name ("NEW KIT");
    w.u8 (0xFF); // no active scene
    w.u16 (0);
    w.u16 (0);
    w.u16 (0);
    return out;
}

Bytes makeSoundSetup (int track)
{
    const int machine = defaultMachineType (track);
    Bytes out;
    BigEndianWriter w (out);
    w.u16 (static_cast<std::uint32_t> (track));
    w.u32 (0);
    w.name (trackNames[track]);
    for (int v : { machine, 1, 3, 0, 0 })
        w.u8 (static_cast<std::uint32_t> (v));
    writeNoSample (w);
    writeModulation (w);
    return out;
}

Bytes makeKitNameListing()
{
    Bytes out;
    BigEndianWriter w (out);
    w.name ("NEW KIT");
    w.name ("HOUSE BASICS");
    w.name ("TECHNO #2");
    for (int i = 3; i < 128; ++i)
        w.fill (16, 0);
    return out;
}

namespace
{
void writeListingEntry (BigEndianWriter& w, int slot, bool flag, std::uint32_t position, std::uint32_t value, const char* name)
{
    w.u8 (static_cast<std::uint32_t> (slot));
    w.u8 (flag ? 1 : 0);
    w.u16 (position);
    w.u32 (value);
    w.name (name);
}
} // namespace

Bytes makeSoundPoolListing()
{
    Bytes out;
    BigEndianWriter w (out);
    writeListingEntry (w, 0, true, 0, 258, "KICK");
    writeListingEntry (w, 1, false, 0, 259, "SNARE");
    for (int i = 2; i < 128; ++i)
        writeListingEntry (w, 0xFF, false, 0, 0, "");
    return out;
}

Bytes makeSoundBankListing (int bank)
{
    Bytes out;
    BigEndianWriter w (out);
    for (int i = 0; i < 256; ++i)
    {
        const auto position = static_cast<std::uint32_t> (bank * 256 + i);
        if (i < 2)
            writeListingEntry (w, i, false, position, position, i == 0 ? "BANK KICK" : "BANK SNARE");
        else
            writeListingEntry (w, 0xFF, false, position, 0, "");
    }
    return out;
}

Bytes makeSampleFsDirListing (std::uint32_t directory)
{
    Bytes out;
    BigEndianWriter w (out);
    w.u32 (directory);
    w.u32 (2);
    // a subdirectory and a file
    w.u32 (9);
    w.u32 (0);
    w.u32 (0);
    w.u32 (0);
    w.u8 (1);
    w.u8 (0);
    w.u32 (10);
    w.u32 (0x12345678);
    w.u32 (48000);
    w.u32 (0);
    w.u8 (0);
    w.u8 (0);
    for (int i = 2; i < 512; ++i)
        w.fill (18, 0);
    return out;
}

} // namespace SimKorrim
