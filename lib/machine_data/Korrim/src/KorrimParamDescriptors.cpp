/*
 * Builds the table of all parameter descriptors and the lookups that lead into it. A row's
 * position is its logical parameter id, and row 0 doubles as the answer for no parameter. The
 * table and the map from transmit numbers are worked out from constants, while the slot maps for
 * sounds, machines and effects are filled once at run time under a lock. Call buildParameterMaps
 * or ensureParameterMapsBuilt before using the slot lookups, which return 0 until then. Sounds and
 * effects need separate maps because they use the same slot numbers for different parameters.
 */
#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimStorageLog.h"
#include "korrim_storage/KorrimStorageRecords.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace Korrim
{

namespace
{
// One whole step is 256, so a default of 25600 means 100, and a maximum of 256 gives a range of 0
// to 1.
constexpr std::int32_t fullScale = 32512; // 127 in 8.8 fixed point

// For parameters that live in no block: slot -1 keeps them out of the slot maps, so they can be
// found only by id or transmit number.
constexpr paramDescriptor_t other (const char* name, std::int32_t max, std::int32_t def, std::int32_t transmit)
{
    return { blockNone, -1, 0, max, def, transmit, 0x0, name, "" };
}

// The general form, with its own minimum, which may be negative: Micro Timing runs from -5888 to
// 5888, or -23 to 23 whole steps.
constexpr paramDescriptor_t row (std::int32_t block, std::int32_t slot, const char* name, const char* group, std::int32_t min,
                                 std::int32_t max, std::int32_t def, std::int32_t transmit, std::uint32_t flags)
{
    return { block, slot, min, max, def, transmit, flags, name, group };
}

// A machine row: min 0, and unless given, max 32512 and flags 0x600.
constexpr paramDescriptor_t mach (std::int32_t block, const char* group, std::int32_t transmit, std::int32_t slot, const char* name,
                                  std::int32_t def, std::int32_t max = fullScale, std::uint32_t flags = 0x600)
{
    // mach takes the transmit number before the slot, while row takes the slot early and the
    // transmit number late. Both are plain integers, so swapped arguments compile without
    // complaint.
    return { block, slot, 0, max, def, transmit, flags, name, group };
}

// A row of the machine blocks 38 to 47: transmit number 0, flags 0, no group.
constexpr paramDescriptor_t test (std::int32_t block, std::int32_t slot, const char* name, std::int32_t def, std::int32_t max = fullScale)
{
    // Transmit number 0 keeps these rows out of logicalParamIdFromTlId, but their block and slot
    // still place them in the machine map.
    return { block, slot, 0, max, def, 0, 0x0, name, "" };
}

// Rows 0 to 288, written out.
constexpr paramDescriptor_t explicitRows[] = {
    // 0 to 27: parameters in no block
    other ("Error", 0, 0, 0),
    other ("Error", 0, 0, 1),
    other ("Error", 0, 0, 2),
    other ("Error", 0, 0, 3),
    other ("Error", 0, 0, 4),
    other ("Error", 0, 0, 5),
    other ("Machine Type", 0, 0, 6),
    other ("Error", 0, 0, 7),
    other ("Solo", 256, 0, 8),
    other ("Mute", 256, 0, 9),
    other ("Level", fullScale, 25600, 10),
    other ("Error", 0, 0, 11),
    other ("Error", 0, 0, 12),
    other ("Error", 0, 0, 13),
    other ("Error", 0, 0, 14),
    other ("Active Track", 3072, 0, 15),
    other ("Performance 1", fullScale, 0, 20),
    other ("Performance 2", fullScale, 0, 21),
    other ("Performance 3", fullScale, 0, 22),
    other ("Performance 4", fullScale, 0, 23),
    other ("Performance 5", fullScale, 0, 24),
    other ("Performance 6", fullScale, 0, 25),
    other ("Performance 7", fullScale, 0, 26),
    other ("Performance 8", fullScale, 0, 27),
    other ("Performance 9", fullScale, 0, 28),
    other ("Performance 10", fullScale, 0, 29),
    other ("Performance 11", fullScale, 0, 30),
    other ("Performance 12", fullScale, 0, 31),

    // 28: no parameter; 29 to 38: trig
    row (57, 0, "None", "", 0, 32512, 0, 35, 0x600),
    row (56, 0, "Note", "", 9216, 21504, 15360, 40, 0x0),
    row (56, 1, "Velocity", "", 256, 32512, 25600, 41, 0x0),
    row (56, 2, "Length", "", 0, 32512, 25600, 42, 0x0),
    row (56, 3, "Micro Timing", "", -5888, 5888, 0, 43, 0x0),
    row (56, 8, "Trig Condition", "", 0, 16384, 0, 44, 0x0),
    row (56, 4, "Synthesis Trig", "", 0, 256, 256, 45, 0x0),
    row (56, 5, "Sample Trig", "", 0, 256, 0, 46, 0x0),
    row (56, 6, "Env.F Trig", "", 0, 256, 256, 47, 0x0),
    row (56, 7, "LFO Trig", "", 0, 256, 0, 48, 0x0),
    row (56, 9, "Probability", "", 0, 25600, 25600, 0, 0x0),
    // 39 to 46: sample
    row (49, 17, "Tune", "Sample", 10240, 22528, 16384, 50, 0x600),
    row (49, 18, "Fine Tune", "Sample", 0, 32512, 16384, 51, 0x600),
    row (49, 19, "Sample Slot", "Sample", 0, 32512, 0, 52, 0x600),
    row (49, 20, "Bit Reduction", "Sample", 0, 32512, 0, 53, 0x600),
    row (49, 21, "Start", "Sample", 0, 30720, 0, 54, 0x600),
    row (49, 22, "End", "Sample", 0, 30720, 30720, 55, 0x600),
    row (49, 23, "Loop", "Sample", 0, 256, 0, 56, 0x600),
    row (49, 24, "Level", "Sample", 0, 32512, 25600, 57, 0x600),
    // 47 to 54: filter
    row (50, 30, "Frequency", "Filter", 0, 32512, 32512, 60, 0x600),
    row (50, 31, "Resonance", "Filter", 0, 32512, 0, 61, 0x600),
    row (50, 32, "Filter Type", "", 0, 1536, 0, 62, 0x0),
    row (50, 26, "Attack Time", "Filter", 0, 32512, 0, 63, 0x600),
    row (50, 27, "Decay Time", "Filter", 0, 32512, 16384, 64, 0x600),
    row (50, 28, "Sustain Level", "Filter", 0, 32512, 0, 65, 0x600),
    row (50, 29, "Release Time", "Filter", 0, 32512, 16384, 66, 0x600),
    row (50, 25, "Env. Depth", "Filter", 0, 32512, 16384, 67, 0x600),
    // 55 to 63: amp
    row (48, 39, "Accent Level", "", 0, 32512, 8192, 70, 0x600),
    row (48, 33, "Attack Time", "Amp", 0, 32512, 0, 71, 0x600),
    row (48, 34, "Hold Time", "Amp", 0, 32512, 0, 72, 0x600),
    row (48, 35, "Decay Time", "Amp", 0, 32512, 32512, 73, 0x600),
    row (48, 36, "Overdrive", "", 0, 32512, 0, 74, 0x600),
    row (48, 40, "Delay Send", "", 0, 32512, 0, 75, 0x600),
    row (48, 41, "Reverb Send", "", 0, 32512, 0, 76, 0x600),
    row (48, 38, "Pan", "", 0, 32512, 16384, 77, 0x600),
    row (48, 37, "Volume", "", 0, 32512, 28160, 78, 0x600),
    // 64 to 71: LFO
    row (55, 5, "Speed", "LFO", 0, 32512, 28672, 80, 0x200),
    row (55, 1, "Multiplier", "LFO", 0, 5888, 1024, 81, 0x200),
    row (55, 6, "Fade In/Out", "LFO", 0, 32512, 16384, 82, 0x200),
    row (55, 4, "Destination", "LFO", 0, 32512, 0, 83, 0x10000),
    row (55, 2, "Waveform", "LFO", 0, 1536, 0, 84, 0x200),
    row (55, 7, "Start Phase", "LFO", 0, 32512, 0, 85, 0x200),
    row (55, 3, "Trig Mode", "LFO", 0, 1024, 0, 86, 0x200),
    row (55, 8, "Depth", "LFO", 0, 32767, 16384, 87, 0x200),
    // 72 to 81: delay
    row (52, 9, "Delay Time", "", 0, 32512, 5888, 90, 0x600),
    row (52, 10, "Pingpong", "Delay", 0, 256, 0, 91, 0x600),
    row (52, 11, "Stereo Width", "Delay", 0, 32512, 16384, 92, 0x600),
    row (52, 12, "Feedback", "Delay", 0, 32512, 8192, 93, 0x600),
    row (52, 13, "HP Filter", "Delay", 0, 32512, 8192, 94, 0x600),
    row (52, 14, "LP Filter", "Delay", 0, 32512, 24576, 95, 0x600),
    row (52, 15, "Reverb Send", "Delay", 0, 32512, 0, 96, 0x600),
    row (52, 16, "Mix Volume", "Delay", 0, 32512, 28160, 97, 0x600),
    row (52, 17, "Delay Overdr.", "", 0, 32512, 0, 98, 0x600),
    row (52, 18, "Del Dist/Comp", "", 0, 256, 0, 99, 0x0),
    // 82 to 89: reverb
    row (51, 19, "Pre-delay", "Reverb", 0, 32512, 2048, 100, 0x600),
    row (51, 20, "Decay Time", "Reverb", 0, 32512, 10240, 101, 0x600),
    row (51, 21, "Shelving Freq", "Reverb", 0, 32512, 16384, 102, 0x600),
    row (51, 22, "Shelving Gain", "Reverb", 0, 32512, 8192, 103, 0x600),
    row (51, 23, "HP Filter", "Reverb", 0, 32512, 8192, 104, 0x600),
    row (51, 24, "LP Filter", "Reverb", 0, 32512, 24576, 105, 0x600),
    row (51, 25, "Mix Volume", "Reverb", 0, 32512, 28160, 106, 0x600),
    row (51, 26, "Rev Dist/Comp", "", 0, 256, 256, 107, 0x0),
    // 90, 91: distortion
    row (54, 27, "Dist Amount", "", 0, 32512, 0, 110, 0x600),
    row (54, 28, "Dist Symmetry", "", 0, 32512, 16384, 111, 0x600),
    // 92 to 99: compressor
    row (53, 30, "Threshold", "Compressor", 0, 32512, 24576, 120, 0x600),
    row (53, 35, "Makeup Gain", "Compressor", 0, 32512, 0, 121, 0x600),
    row (53, 36, "Dry/Wet Mix", "Compressor", 0, 32512, 0, 122, 0x600),
    row (53, 31, "Attack (ms)", "Compressor", 0, 1536, 512, 123, 0x600),
    row (53, 32, "Release (s)", "Compressor", 0, 1792, 512, 124, 0x600),
    row (53, 34, "Sidechain EQ", "Compressor", 0, 768, 256, 125, 0x600),
    row (53, 33, "Comp. Ratio", "Compressor", 0, 768, 0, 126, 0x600),
    row (53, 37, "Volume", "Compressor", 0, 32512, 16384, 127, 0x600),

    // 100 to 288: machine sections, in table order
    mach (0, "BD HD", 130, 10, "Tune", 14848),
    mach (0, "BD HD", 131, 9, "Level", 25600),
    mach (0, "BD HD", 132, 12, "Hold Time", 10240),
    mach (0, "BD HD", 133, 11, "Decay Time", 12032),
    mach (0, "BD HD", 134, 13, "Sweep Time", 23040),
    mach (0, "BD HD", 135, 14, "Snap Amount", 1536),
    mach (0, "BD HD", 136, 15, "Waveform", 0, 512),
    mach (0, "BD HD", 137, 16, "Tick Level", 16384),

    mach (1, "BD CL", 140, 10, "Tune", 13312),
    mach (1, "BD CL", 141, 9, "Level", 25600),
    mach (1, "BD CL", 142, 12, "Hold Time", 8192),
    mach (1, "BD CL", 143, 11, "Decay Time", 8192),
    mach (1, "BD CL", 144, 13, "Sweep Time", 16384),
    mach (1, "BD CL", 145, 14, "Sweep Depth", 10752),
    mach (1, "BD CL", 146, 15, "Waveform", 256, 512),
    mach (1, "BD CL", 147, 16, "Transient", 4352, 14080),

    mach (2, "SD HD", 150, 12, "Sweep Depth", 32512),
    mach (2, "SD HD", 151, 11, "Decay Time", 19456),
    mach (2, "SD HD", 152, 9, "Level", 25600),
    mach (2, "SD HD", 153, 13, "Tick Level", 16384),
    mach (2, "SD HD", 154, 14, "Noise Decay", 8192),
    mach (2, "SD HD", 155, 15, "Noise Level", 16384),
    mach (2, "SD HD", 156, 10, "Tune", 16384),
    mach (2, "SD HD", 157, 16, "Sweep Time", 11008),

    mach (3, "SD CL", 160, 10, "Tune", 13312),
    mach (3, "SD CL", 161, 16, "Osc Balance", 8192),
    mach (3, "SD CL", 162, 12, "Detune", 12288),
    mach (3, "SD CL", 163, 11, "Decay Time", 12288),
    mach (3, "SD CL", 164, 14, "Noise Decay", 16384),
    mach (3, "SD CL", 165, 13, "Snap Amount", 16384),
    mach (3, "SD CL", 166, 15, "Noise Level", 16384),
    mach (3, "SD CL", 167, 9, "Level", 25600),

    mach (4, "RS HD", 170, 12, "Sweep Depth", 32512),
    mach (4, "RS HD", 171, 11, "Decay Time", 13312),
    mach (4, "RS HD", 172, 9, "Level", 25600),
    mach (4, "RS HD", 173, 13, "Tick Level", 12288),
    mach (4, "RS HD", 174, 14, "Noise Level", 2048),
    mach (4, "RS HD", 175, 15, "Symmetry", 16384),
    mach (4, "RS HD", 176, 10, "Tune", 16384),
    mach (4, "RS HD", 177, 16, "Sweep Time", 8704),

    mach (5, "RS CL", 180, 12, "Osc Balance", 16384),
    mach (5, "RS CL", 181, 11, "Decay Time", 16384),
    mach (5, "RS CL", 182, 10, "Tune Osc1", 16384),
    mach (5, "RS CL", 183, 13, "Tune Osc2", 16384),
    mach (5, "RS CL", 184, 9, "Level", 25600),
    mach (5, "RS CL", 185, 16, "Tick Level", 16384),
    mach (5, "RS CL", 186, 15, "Noise Level", 4096),
    mach (5, "RS CL", 187, 14, "Symmetry", 16384),

    mach (6, "CP CL", 190, 9, "Level", 29440),
    mach (6, "CP CL", 191, 11, "Noise Decay", 14080),
    mach (6, "CP CL", 192, 13, "Clap Rate", 21760),
    mach (6, "CP CL", 193, 12, "Clap Number", 512),
    mach (6, "CP CL", 194, 10, "Noise Tone", 16384),
    mach (6, "CP CL", 195, 14, "Noise Level", 23040),
    mach (6, "CP CL", 196, 15, "Random Claps", 8192),
    mach (6, "CP CL", 197, 16, "Clap Decay", 23040),

    mach (7, "BT CL", 200, 9, "Level", 25600),
    mach (7, "BT CL", 201, 10, "Tune", 20480),
    mach (7, "BT CL", 202, 11, "Decay Time", 16128),
    mach (7, "BT CL", 203, 14, "Snap", 256, 768),
    mach (7, "BT CL", 204, 13, "Noise Level", 0),

    mach (8, "XT CL", 210, 9, "Level", 25600),
    mach (8, "XT CL", 211, 10, "Tune", 27648),
    mach (8, "XT CL", 212, 11, "Decay Time", 17920),
    mach (8, "XT CL", 213, 12, "Sweep Depth", 10752),
    mach (8, "XT CL", 214, 13, "Sweep Time", 7424),
    mach (8, "XT CL", 215, 14, "Noise Decay", 1280),
    mach (8, "XT CL", 216, 15, "Noise Level", 25600),
    mach (8, "XT CL", 217, 16, "Noise Tone", 16384),

    mach (11, "CY CL", 220, 9, "Level1", 32512),
    mach (11, "CY CL", 221, 10, "Tune", 16384),
    mach (11, "CY CL", 222, 11, "Decay", 16384),
    mach (11, "CY CL", 223, 12, "Noise Color", 16384),
    mach (11, "CY CL", 224, 13, "Tone", 16384),

    mach (12, "CB CL", 230, 9, "Level", 25600),
    mach (12, "CB CL", 231, 11, "Decay Time", 5120),
    mach (12, "CB CL", 232, 10, "Tune", 16640),
    mach (12, "CB CL", 233, 12, "Detune", 13824),

    mach (9, "CH CL", 240, 9, "Level", 25600),
    mach (9, "CH CL", 241, 11, "Decay Time", 8192),
    mach (9, "CH CL", 242, 10, "Tune", 16384),
    mach (9, "CH CL", 243, 12, "Noise Color", 16384),

    mach (10, "OH CL", 250, 9, "Level", 25600),
    mach (10, "OH CL", 251, 11, "Decay Time", 8192),
    mach (10, "OH CL", 252, 10, "Tune", 16384),
    mach (10, "OH CL", 253, 12, "Noise Color", 16384),

    mach (13, "BD FM", 260, 10, "Tune", 13312),
    mach (13, "BD FM", 261, 9, "Level", 25600),
    mach (13, "BD FM", 262, 12, "FM Amount", 8192),
    mach (13, "BD FM", 263, 11, "Decay Time", 8192),
    mach (13, "BD FM", 264, 13, "Sweep Time", 12288),
    mach (13, "BD FM", 265, 14, "FM Sweep Time", 8192),
    mach (13, "BD FM", 266, 15, "FM Decay Time", 12288),
    mach (13, "BD FM", 267, 16, "FM Tune", 8192),

    mach (14, "SD FM", 270, 10, "Tune", 13312),
    mach (14, "SD FM", 271, 16, "FM Amount", 32512),
    mach (14, "SD FM", 272, 12, "FM Tune", 22528),
    mach (14, "SD FM", 273, 11, "Decay Time", 16384),
    mach (14, "SD FM", 274, 14, "Noise Decay", 8192),
    mach (14, "SD FM", 275, 13, "FM Decay Time", 16384),
    mach (14, "SD FM", 276, 15, "Noise Level", 16384),
    mach (14, "SD FM", 277, 9, "Level", 25600),

    mach (21, "BD PL", 280, 10, "Tune", 13312),
    mach (21, "BD PL", 281, 9, "Level", 25600),
    mach (21, "BD PL", 282, 12, "Mod Type", 256, 256),
    mach (21, "BD PL", 283, 11, "Decay Time", 20480),
    mach (21, "BD PL", 284, 16, "Tick Level", 16384),
    mach (21, "BD PL", 285, 13, "Mod Level", 8192),
    mach (21, "BD PL", 286, 15, "Sweep Depth", 25600),
    mach (21, "BD PL", 287, 14, "Sweep Time", 16384),

    mach (17, "CH MT", 290, 9, "Level", 25600),
    mach (17, "CH MT", 291, 11, "Decay Time", 10240),
    mach (17, "CH MT", 292, 10, "Tune", 16384),

    mach (18, "OH MT", 300, 9, "Level", 25600),
    mach (18, "OH MT", 301, 11, "Decay Time", 10240),
    mach (18, "OH MT", 302, 10, "Tune", 16384),

    mach (24, "HH BA", 310, 9, "Level", 28160),
    mach (24, "HH BA", 311, 11, "Decay Time", 7424),
    mach (24, "HH BA", 312, 10, "Tune", 16384),
    mach (24, "HH BA", 313, 12, "Tone", 16384),
    mach (24, "HH BA", 314, 13, "Transient Decay", 17408),
    mach (24, "HH BA", 315, 14, "Osc Reset", 0, 256),
    mach (24, "HH BA", 316, 15, "Noise Level", 0, fullScale, 0x0),
    mach (24, "HH BA", 317, 16, "Noise Decay", 5120, fullScale, 0x0),

    mach (19, "CY MT", 320, 9, "Level", 25600),
    mach (19, "CY MT", 321, 11, "Decay Time", 8960),
    mach (19, "CY MT", 322, 10, "Tune", 16384),
    mach (19, "CY MT", 323, 12, "Tone", 25344),
    mach (19, "CY MT", 324, 13, "Transient Decay", 23040),

    mach (20, "CB MT", 330, 9, "Level", 25600),
    mach (20, "CB MT", 331, 11, "Decay Time", 12800),
    mach (20, "CB MT", 332, 10, "Tune", 22272),
    mach (20, "CB MT", 333, 12, "Detune", 14848),

    mach (15, "Noise", 340, 10, "LP Freq", 32512),
    mach (15, "Noise", 341, 13, "LP Reso", 0),
    mach (15, "Noise", 342, 12, "HP Freq", 0),
    mach (15, "Noise", 343, 14, "Attack", 0),
    mach (15, "Noise", 344, 15, "Sweep Time", 16384),
    mach (15, "Noise", 345, 16, "Sweep Depth", 16384),
    mach (15, "Noise", 346, 11, "Decay", 10240),
    mach (15, "Noise", 347, 9, "Level", 25600),

    mach (16, "Pulse", 350, 10, "Attack Time", 0),
    mach (16, "Pulse", 351, 12, "Hold Time", 6400, fullScale, 0x0),
    mach (16, "Pulse", 352, 13, "Decay Shape", 0, 256, 0x0),
    mach (16, "Pulse", 353, 11, "Decay Time", 6400),
    mach (16, "Pulse", 354, 14, "Repeat Time", 12800, fullScale, 0x0),
    mach (16, "Pulse", 355, 15, "Repeat Count", 0, fullScale, 0x0),
    mach (16, "Pulse", 356, 16, "Polarity", 0, 256),
    mach (16, "Pulse", 357, 9, "Level", 16384),

    mach (22, "BD SI", 360, 10, "Tune", 13312),
    mach (22, "BD SI", 361, 9, "Level", 25600),
    mach (22, "BD SI", 362, 12, "Hold Time", 8192),
    mach (22, "BD SI", 363, 11, "Decay Time", 16384),
    mach (22, "BD SI", 364, 16, "VCO Click", 25600),
    mach (22, "BD SI", 365, 15, "Dust Level", 16384),
    mach (22, "BD SI", 366, 14, "Sweep Depth", 16384),
    mach (22, "BD SI", 367, 13, "Sweep Time", 16384),

    mach (26, "BD SH", 370, 10, "Tune", 13312),
    mach (26, "BD SH", 371, 9, "Level", 25600),
    mach (26, "BD SH", 372, 12, "Hold Time", 8192),
    mach (26, "BD SH", 373, 11, "Decay Time", 20480),
    mach (26, "BD SH", 374, 16, "Tick Level", 16384),
    mach (26, "BD SH", 375, 15, "Waveform", 0, 2304),
    mach (26, "BD SH", 376, 14, "Sweep Depth", 25600),
    mach (26, "BD SH", 377, 13, "Sweep Time", 25600),

    mach (23, "SD NA", 380, 10, "Tune", 19456),
    mach (23, "SD NA", 381, 9, "Level", 25600),
    mach (23, "SD NA", 382, 11, "Body Decay", 23040),
    mach (23, "SD NA", 383, 12, "Noise Decay", 8192),
    mach (23, "SD NA", 384, 14, "Noise LPF", 23040),
    mach (23, "SD NA", 385, 13, "Noise Balance", 16384),
    mach (23, "SD NA", 386, 16, "Noise Reso", 8192),
    mach (23, "SD NA", 387, 15, "Noise HPF", 8192),

    mach (25, "CY RD", 390, 9, "Level", 25600),
    mach (25, "CY RD", 391, 10, "Tune", 16384),
    mach (25, "CY RD", 392, 11, "Tail Decay", 16384),
    mach (25, "CY RD", 393, 13, "Hit Decay", 16384),
    mach (25, "CY RD", 394, 12, "Cymbal Type", 0, 768),
    mach (25, "CY RD", 395, 14, "Component 1", 16384),
    mach (25, "CY RD", 396, 15, "Component 2", 16384),
    mach (25, "CY RD", 397, 16, "Component 3", 8192),

    mach (28, "DUAL", 400, 9, "Level", 25600),
    mach (28, "DUAL", 401, 14, "Balance", 16384),
    mach (28, "DUAL", 402, 10, "Osc 1 Tune", 16384),
    mach (28, "DUAL", 403, 12, "Osc 2 Detune", 4096),
    mach (28, "DUAL", 404, 16, "Osc Config", 4096, 20224),
    mach (28, "DUAL", 405, 13, "Osc 2 Decay", 17920),
    mach (28, "DUAL", 406, 15, "Bend", 16384),
    mach (28, "DUAL", 407, 11, "Osc 1 Decay", 17920),
};

// Blocks 30 to 37 and 29 repeat earlier machine blocks row for row, without a transmit number.
struct repeatedBlock_t
{
    // Block number that the copies receive; it also selects their row in
    // machineSlotToLogicalParamId.
    std::int32_t block;
    // Row number in the finished table, not a slot. It must lie among the rows written before the
    // copy is made.
    int firstSourceRow;
    // Must match the length of the source section: BT CL has 5 rows, the other sources 8.
    int numRows;
};
// The order here fixes the ids of the copies. Block 30 comes first and takes rows 289 to 296,
// copied from BD HD at row 100; block 29 comes last and takes 353 to 357, copied from BT CL at row
// 156. Reordering the entries would renumber these parameters.
constexpr repeatedBlock_t repeatedBlocks[] = {
    { 30, 100, 8 }, { 31, 108, 8 }, { 32, 116, 8 }, { 33, 124, 8 }, { 34, 132, 8 },
    { 35, 140, 8 }, { 36, 186, 8 }, { 37, 194, 8 }, { 29, 156, 5 },
};

// Rows 358 to 415.
constexpr paramDescriptor_t testRows[] = {
    test (38, 9, "Noise Level", 0, 32767),
    test (38, 10, "Sinus Level", 0, 32767),
    test (38, 11, "Sinus Frequency", 6400, 32767),
    test (38, 12, "Pulse Level", 0, 32767),
    test (38, 13, "Pulse Length", 1280, 32767),

    test (39, 9, "BD_TUNE1", 16384, 32766),
    test (39, 10, "BD_TUNE2", 16384, 32766),
    test (39, 11, "BD_LEVEL1", 16384),
    test (39, 12, "BD_LEVEL2", 16384),
    test (39, 13, "BD_WAVE1", 0, 256),
    test (39, 14, "BD_WAVE2", 0, 1280),
    test (39, 15, "BD_FMOD_EN", 0, 256),
    test (39, 16, "BD_RMOD_EN", 0, 256),

    test (40, 9, "SD_TUNE1", 16384, 32767),
    test (40, 10, "SD_TUNE2", 16384, 32767),
    test (40, 11, "SD_LEVEL1", 16384),
    test (40, 12, "SD_LEVEL2", 16384),
    test (40, 15, "SAW1 SAW2 SINE2", 0, 1792),
    test (40, 16, "FM RM OFS", 0, 1792),

    test (41, 9, "RS_TUNE1", 16384, 32767),
    test (41, 10, "RS_TUNE2", 16384, 32767),
    test (41, 11, "RS_LEVEL1", 16384),
    test (41, 12, "RS_LEVEL2", 16384),
    test (41, 13, "RS_RS1", 16384, 32767),
    test (41, 14, "RS_RS2", 16384, 32767),
    test (41, 15, "SAW1 SAW2 SINE2", 0, 1792),
    test (41, 16, "FM RM OFS", 0, 1792),

    test (42, 9, "BT_TUNE", 2816),
    test (42, 10, "BT_DECAY", 17152),
    test (42, 11, "Pulse Level", 8192),
    test (42, 12, "Pulse Width", 4096),
    test (42, 13, "BT_BIT", 256, 256),

    test (43, 9, "LT_TUNE", 16384),
    test (43, 10, "LT_DECAY", 16384),
    test (43, 11, "Pulse Level", 16384),
    test (43, 12, "Pulse Width", 6144),

    test (44, 9, "MT_TUNE", 16384),
    test (44, 10, "MT_DECAY", 16384),
    test (44, 11, "Pulse Level", 16384),
    test (44, 12, "Pulse Width", 6144),

    test (45, 9, "HH_TUNE", 16384),
    test (45, 10, "HH_SELECT", 0, 768),
    test (45, 11, "HH_LEVEL", 0),
    test (45, 16, "HH_VCA", 4096),
    test (45, 12, "HH_MIN", 16384),
    test (45, 13, "HH_MAX", 16384),

    test (46, 9, "CY_TUNE", 16384),
    test (46, 10, "CY_SELECT", 0, 512),
    test (46, 11, "CY_5ENV1", 16384),
    test (46, 12, "CY_5ENV2", 16384),
    test (46, 13, "CY_8ENV1", 16384),
    test (46, 14, "CY_8ENV2", 16384),
    test (46, 15, "CY_8ENV3", 16384),
    test (46, 16, "CY_VCA", 4096),

    test (47, 10, "CB_OSC_SELECT", 0, 256),
    test (47, 11, "CB_5ENV", 16384),
    test (47, 12, "CB_8ENV", 16384),
    test (47, 16, "CB_VCA", 4096),
};

constexpr int numExplicitRows = static_cast<int> (sizeof (explicitRows) / sizeof (explicitRows[0]));
constexpr int numTestRows = static_cast<int> (sizeof (testRows) / sizeof (testRows[0]));
// The source rows in repeatedBlocks and the ids of all later rows count on this number. An added
// or removed row stops the build here, but two swapped rows would not.
static_assert (numExplicitRows == 289, "rows 0 to 288 are written out");
// With 289 written rows and 8 * 8 + 5 = 69 copies, the test rows start at 358 and end at 415,
// which makes 416 rows in all.
static_assert (numTestRows == 58, "rows 358 to 415 are written out");

// Joins the three sources in id order: written rows, repeated blocks, test rows. The counter r
// runs on through all three loops, so the length of one part decides the ids of the next.
constexpr std::array<paramDescriptor_t, numParamDescriptors> buildDescriptorTable()
{
    // Starts zero-filled, so if numParamDescriptors were larger than the sum of the parts, the
    // last rows would be empty with null names.
    std::array<paramDescriptor_t, numParamDescriptors> table {};
    int r = 0;
    for (int i = 0; i < numExplicitRows; ++i)
        table[static_cast<std::size_t> (r++)] = explicitRows[i];
    for (const auto& repeated : repeatedBlocks)
    {
        for (int i = 0; i < repeated.numRows; ++i)
        {
            // Reads from the table being built, which works because the first loop has already
            // stored all source rows. The copy keeps slot, name, limits, default and flags.
            paramDescriptor_t copy = table[static_cast<std::size_t> (repeated.firstSourceRow + i)];
            copy.block = repeated.block;
            // Without this the copy would carry the transmit number of its source, and
            // buildTransmitMap, where the last row wins, would send 130 to row 289 instead of row
            // 100.
            copy.transmitNumber = 0;
            copy.group = "";
            table[static_cast<std::size_t> (r++)] = copy;
        }
    }
    for (int i = 0; i < numTestRows; ++i)
        table[static_cast<std::size_t> (r++)] = testRows[i];
    return table;
}

// Inverts the table: the index is a transmit number and the value the row that carries it. Number
// 130 leads to row 100, while a number carried by no row, such as 16, stays 0. If two rows shared
// a number, the later one would win.
constexpr std::array<std::int32_t, numTransmitNumbers> buildTransmitMap (const std::array<paramDescriptor_t, numParamDescriptors>& table)
{
    std::array<std::int32_t, numTransmitNumbers> map {};
    // Row 0 can be left out because 0 is already the value of an empty entry.
    for (int r = 1; r < numParamDescriptors; ++r)
    {
        const auto transmit = table[static_cast<std::size_t> (r)].transmitNumber;
        // Transmit number 0 means that the row has none, as with Probability, the repeated blocks
        // and the test rows. The upper bound keeps the write inside the map.
        if (transmit > 0 && transmit < numTransmitNumbers)
            map[static_cast<std::size_t> (transmit)] = r;
    }
    return map;
}

// Evaluated at compile time, so a write past the end of the table, for example after adding rows
// without raising numParamDescriptors, is a build error and not a memory error.
constexpr auto descriptorTable = buildDescriptorTable();

// Held while the maps are being filled, so that two threads cannot fill them at once.
std::mutex mapsLock;
// Turns true once and is never reset. It is set after the last map entry, which lets readers go
// without the lock.
std::atomic<bool> mapsBuilt { false };
} // namespace

// Public copy of the compile-time table. Its initializer is a constant expression, so it is ready
// before any dynamic initializer in the program runs.
const std::array<paramDescriptor_t, numParamDescriptors> paramDescriptors = descriptorTable;
// Depends on the constant table alone and therefore works without the slot maps being built.
const std::array<std::int32_t, numTransmitNumbers> logicalParamIdFromTlId = buildTransmitMap (descriptorTable);

// Sound slots of the LFO, sample, filter and amp rows. The machine slots 9 to 16 stay 0 here,
// because their meaning depends on the machine type.
std::int32_t soundSlotToLogicalParamId[numLogicalSlots] {};
// First index is the machine type, which equals the block number of the rows; second is the slot
// counted from firstMachineSlot. A type without rows, such as 27, keeps zeros throughout.
std::int32_t machineSlotToLogicalParamId[numMachineBlocks][numMachineSlots] {};
// Reuses the slot numbers of the sound map: slot 17 is the sample Tune, row 39, in a sound, but
// Delay Overdr., row 80, among the effects.
std::int32_t fxSlotToLogicalParamId[numLogicalSlots] {};

// The acquire load pairs with the release store in fillParameterMaps: a thread that sees true here
// also sees the filled maps and may read them without the lock.
bool parameterMapsBuilt() { return mapsBuilt.load (std::memory_order_acquire); }

namespace
{
// Declared ahead because both functions below call it; the caller must hold mapsLock.
void fillParameterMaps();
}

// The explicit build, meant to run once. A further call changes nothing and only logs a line, also
// when ensureParameterMapsBuilt did the work earlier. The result is 0 in either case, so it does
// not tell whether this call built the maps.
int buildParameterMaps()
{
    const std::lock_guard<std::mutex> guard (mapsLock);
    // A relaxed load is enough, since the mutex already orders this thread after whichever one
    // filled the maps.
    if (mapsBuilt.load (std::memory_order_relaxed))
    {
        // Runs with mapsLock held, and the mutex is not recursive, so the logging must not call
        // back into the functions that build the maps.
        printStorageLine ("Parameter maps already built. Check for redundant call to buildParameterMaps().");
        return 0;
    }
    fillParameterMaps();
    return 0;
}

// The quiet form, for code that needs the maps and does not know whether they exist. It can be
// called often, since after the first build it costs one atomic load.
void ensureParameterMapsBuilt()
{
    if (mapsBuilt.load (std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> guard (mapsLock);
    // Tested again under the lock, because another thread may have filled the maps between the
    // first test and the moment the lock was obtained.
    if (!mapsBuilt.load (std::memory_order_relaxed))
        fillParameterMaps();
}

namespace
{
// Sorts each descriptor row into the maps by its block and stores the row number. Requires
// mapsLock to be held and must not call ensureParameterMapsBuilt itself, which would lock the same
// mutex again. A row whose block matches no branch is left out of the maps, and if two rows share
// a place, the later one stays.
void fillParameterMaps()
{
    // 0 serves as the mark for no parameter. It cannot be mistaken for a mapped row, because row 0
    // has slot -1 and is never entered.
    std::memset (soundSlotToLogicalParamId, 0, sizeof (soundSlotToLogicalParamId));
    std::memset (machineSlotToLogicalParamId, 0, sizeof (machineSlotToLogicalParamId));
    std::memset (fxSlotToLogicalParamId, 0, sizeof (fxSlotToLogicalParamId));

    for (std::int32_t r = 0; r < numParamDescriptors; ++r)
    {
        const auto& d = paramDescriptors[static_cast<std::size_t> (r)];
        const bool inLogicalBlock = d.slot >= 0 && d.slot < numLogicalSlots;
        // Comes first so that a machine row can end only in the machine map. One with a slot
        // outside the machine range is dropped instead of landing in the sound map.
        if (d.block >= 0 && d.block < numMachineBlocks)
        {
            if (d.slot >= firstMachineSlot && d.slot < firstMachineSlot + numMachineSlots)
                machineSlotToLogicalParamId[d.block][d.slot - firstMachineSlot] = r;
        }
        else if (!inLogicalBlock)
        {
            // Drops rows with slot -1 before any branch below uses the slot as an index.
            continue;
        }
        else if (d.block == blockAmp || d.block == blockSample || d.block == blockFilter)
        {
            // The three blocks can share one array because their slots do not meet: sample has 17
            // to 24, filter 25 to 32, amp 33 to 41.
            soundSlotToLogicalParamId[d.slot] = r;
        }
        else if (d.block == blockReverb || d.block == blockDelay || d.block == blockCompressor || d.block == blockDistortion)
        {
            // Here too the slots are disjoint: delay 9 to 18, reverb 19 to 26, distortion 27 and
            // 28, compressor 30 to 37.
            fxSlotToLogicalParamId[d.slot] = r;
        }
        else if (d.block == blockLfo || d.block == blockNoParameter)
        {
            // Entered in both maps, as sounds and effects use the same LFO rows: slot 5 is Speed,
            // row 64, in either one.
            soundSlotToLogicalParamId[d.slot] = r;
            fxSlotToLogicalParamId[d.slot] = r;
        }
    }

    // Must remain the last step. Set earlier, the flag would let another thread read maps that are
    // still half filled.
    mapsBuilt.store (true, std::memory_order_release);
}
} // namespace

// Returns 0 both for a number outside the table and for one that no row carries, but logs only the
// first case. A caller that must tell a missing parameter from a real one has to compare with 0.
std::int32_t getLogicalParamIdFromTlId (std::int32_t transmitNumber)
{
    if (transmitNumber < 0 || transmitNumber >= numTransmitNumbers)
    {
        printStorageText ("getLogicalParamIdFromTlId(): invalid param!");
        return 0;
    }
    return logicalParamIdFromTlId[static_cast<std::size_t> (transmitNumber)];
}

paramRange_t getParamRange (std::int32_t logicalParamId)
{
    // As an unsigned value a negative id becomes very large, -1 for instance 4294967295, so the
    // single comparison below catches both ends. Bad ids get row 0, whose minimum, maximum and
    // default are all 0.
    const auto id = static_cast<std::uint32_t> (logicalParamId);
    const auto& d = paramDescriptors[id < static_cast<std::uint32_t> (numParamDescriptors) ? id : 0u];
    return { d.min, d.max, d.defaultValue };
}

// Finds the parameter behind a sound slot. Machine type 0 with slot 10 gives row 100, once the
// maps are built. The function does not build them itself, and 0 stands for a bad argument as well
// as for an unused slot.
std::int32_t getSoundSlotLogicalParamId (std::int32_t machineType, std::int32_t slot)
{
    if (slot < 0 || slot >= numLogicalSlots)
        return 0;
    if (slot >= firstMachineSlot && slot < firstMachineSlot + numMachineSlots)
    {
        // The type is tested only for machine slots. For other slots it has no influence, so any
        // value may be passed there.
        if (machineType < 0 || machineType >= numMachineBlocks)
            return 0;
        return machineSlotToLogicalParamId[machineType][slot - firstMachineSlot];
    }
    return soundSlotToLogicalParamId[slot];
}

// Needs no machine type, since the machine rows never enter the effects map. It relies on the maps
// being built beforehand, just like the sound lookup.
std::int32_t getFxSlotLogicalParamId (std::int32_t slot)
{
    if (slot < 0 || slot >= numLogicalSlots)
        return 0;
    return fxSlotToLogicalParamId[slot];
}

// Writes the default of each mapped effect slot, for example 5888 for Delay Time in slot 9. Does
// nothing on null. The params array needs at least numLogicalSlots entries, because the loop
// writes by slot number.
void setFxParamsToDefaults (fxParams_t* params)
{
    if (params == nullptr)
        return;
    // Without the maps each id below would be 0 and all parameters would stay zero.
    ensureParameterMapsBuilt();
    // Slots without a parameter, such as 29, are skipped by the loop and keep this zero.
    std::memset (params->params, 0, sizeof (params->params));
    for (int w = 0; w < numLogicalSlots; ++w)
    {
        const auto id = fxSlotToLogicalParamId[w];
        // The range holds 32-bit values while a parameter is stored in 16 bits, so only the low
        // half is kept. The effect defaults lie between 0 and 32512 and pass through unchanged.
        if (id != 0)
            params->params[w] = static_cast<std::uint16_t> (getParamRange (id).defaultValue & 0xFFFF);
    }
}

} // namespace Korrim
