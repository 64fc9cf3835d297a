/*
 * Describes each device parameter once, as a row of a compile-time table, and derives the lookups
 * from it. An object id, record slot, controller or NRPN is first turned into a row number, and
 * that row then gives range, default and names. The object id lookup is computed by the compiler,
 * but the slot, controller and NRPN maps are filled at run time, so buildParameterMaps() has to
 * run before they are read. Row 0 doubles as the answer for "no such parameter", so callers should
 * test for 0 before they use a result.
 */
#pragma once

// The sampler's parameter table: one row per device parameter with its range, default, MIDI
// controllers and device object id. A row index is the parameter's logical id throughout the
// device model. Values are stored times 256 (a 14-bit parameter may use the low byte).

#include <array>
#include <cstddef>
#include <cstdint>

namespace Brenvik
{

// An aggregate filled by position in parameterTable, so the field order here and the column order
// there must change together. The first ten fields share one type, so two swapped columns would
// still compile.
struct ParameterDefinition
{
    // Needed to make sense of parameterNumber, because slots repeat between families: slot 17 is
    // Filter Type in group 4, Pre-delay in group 5 and CC1 Value in group 11.
    std::int32_t group;           // -1 kit or project level, 0/1 machine, 2 amp, 4 filter, 5 reverb, 6 delay,
                                  // 7 compressor, 9-12 MIDI track, 13 LFO, 14 trig, 15 "None"
    std::int32_t parameterNumber; // slot inside the record of its family; -1 for group -1
    // May be negative or well above zero: Micro Timing starts at -5888 (-23 * 256) and Tune at
    // 10240 (40 * 256).
    std::int32_t minimum;
    // Inclusive. The largest value in the table is 32512, which is 127 * 256 and so still fits the
    // 16-bit params of the host records. An on/off parameter ends at 256, which is 1 after
    // scaling.
    std::int32_t maximum;
    // Scaled like the limits and within them in each row. Trig Note, for example, has 15360, which
    // is note 60 in a range of 36 to 84.
    std::int32_t defaultValue;
    // Where this is 0, value / 256 loses nothing. Where it is 1, the low byte may carry a fraction
    // and must be kept: the maximum of Loop Pos is 30722, which is 120 * 256 + 2.
    std::int32_t highResolution; // 1: 14-bit, values need not be multiples of 256
    // Packed by tableEntry::cc(). Test the low 16 bits for 0xFFFF to find a row without a
    // controller, not the sign, since a row with only an MSB controller is negative too.
    std::int32_t controller;     // low 16 bits MSB controller, high 16 bits LSB controller; 0xFFFF none
    // Packed by tableEntry::nrpn() into one number that can index the NRPN maps. Check for -1
    // first, as that is no valid index.
    std::int32_t nrpn;           // MSB * 128 + LSB; -1 none
    // Unique within the table but not in row order: row 9 carries 16, row 10 carries 10, and rows
    // 70 to 78 carry 148 to 156. Convert with logicalParamIdByTlId and do not use one number as
    // the other.
    std::int32_t objectId;       // the number parameter notifications carry
    std::int32_t flags;          // carried unchanged into the parameter registrations
    // Not unique: "Attack Time" appears for Filter, Amp and Master, so a display that mixes groups
    // needs groupName as well.
    const char* longName;
    const char* groupName;
    // Not usable as a key either, since "VOL" stands for four different rows (44, 61, 68 and 78).
    const char* shortName;
};

// Must equal the number of rows written below. More rows fail to compile, but fewer would leave
// zeroed rows at the end with null names. Their objectId of 0 would also make
// logicalParamIdByTlId[0] point at the last of them instead of row 0.
constexpr int numParameters = 111;
// One more than the highest object id in the table. A new row with an id of 157 or above needs
// this raised, or the loop that fills logicalParamIdByTlId skips it without an error.
constexpr int numObjectIds = 157; // object ids 0 to 156

namespace tableEntry
{
// All bits set, so both 16-bit halves read 0xFFFF and the "none" test on either half also works
// for this value.
constexpr std::int32_t noCc = -1;
constexpr std::int32_t noNrpn = -1;
// Leaving out lsb marks the upper half as unused. cc (1, 33) gives 33 * 65536 + 1 = 2162689, while
// cc (7) gives 0xFFFF0007, which is -65529 as a signed number.
constexpr std::int32_t cc (int msb, int lsb = 0xFFFF)
{
    // The shift is done unsigned because 0xFFFF << 16 does not fit a signed 32-bit integer.
    return static_cast<std::int32_t> ((static_cast<std::uint32_t> (lsb) << 16) | static_cast<std::uint32_t> (msb));
}
// Both parts are 7-bit, so the results do not collide: nrpn (1, 20) is 148 and nrpn (2, 0) is 256.
constexpr std::int32_t nrpn (int msb, int lsb) { return msb * 128 + lsb; }
} // namespace tableEntry

// The position of a row is its logical id, repeated in the comment at the end of each row.
// Inserting or removing a row in the middle renumbers all that follow, so each place that holds a
// logical id would have to change with it. Rows 46 and 53 share group, slot, controller and NRPN
// and differ only in object id, maximum and default, so those shared values alone cannot tell them
// apart.
inline constexpr std::array<ParameterDefinition, numParameters> parameterTable = []
{
    using namespace tableEntry;
    // The outer braces open the std::array and the inner ones its built-in array. With a single
    // pair, the first row's braces would be taken for that inner array.
    return std::array<ParameterDefinition, numParameters> { {
        // group, pn, min, max, default, 14-bit, controllers, NRPN, object id, flags, long, group, short name
        { -1, -1, 0, 0, 0, 0, noCc, noNrpn, 0, 0, "Error", "", "ERR" },                                         // 0
        { -1, -1, 0, 0, 0, 1, cc (1, 33), noNrpn, 1, 0, "Error", "", "ERR" },                                   // 1
        { -1, -1, 0, 0, 0, 1, cc (2, 34), noNrpn, 2, 0, "Error", "", "ERR" },                                   // 2
        { -1, -1, 0, 0, 0, 1, cc (6, 38), noNrpn, 3, 0, "Error", "", "ERR" },                                   // 3
        { -1, -1, 0, 0, 0, 0, cc (7), noNrpn, 4, 0, "Error", "", "ERR" },                                       // 4
        { -1, -1, 0, 0, 0, 0, cc (10), noNrpn, 5, 0, "Error", "", "ERR" },                                      // 5
        { -1, -1, 0, 0, 0, 0, cc (15), nrpn (1, 103), 6, 0, "Machine Type", "", "TYP" },                        // 6
        { -1, -1, 0, 256, 0, 0, cc (93), nrpn (1, 102), 8, 0, "Solo", "", "ERR" },                              // 7
        { -1, -1, 0, 256, 0, 0, cc (94), nrpn (1, 101), 9, 0, "Mute", "", "ERR" },                              // 8
        { -1, -1, 0, 256, 0, 0, cc (110), nrpn (1, 104), 16, 0, "Pattern Mute", "", "ERR" },                    // 9
        { -1, -1, 0, 32512, 25600, 0, cc (95), nrpn (1, 100), 10, 0, "Track Level", "", "LEV" },                // 10
        { -1, -1, 0, 0, 0, 1, cc (99, 98), noNrpn, 11, 0, "Error", "", "ERR" },                                 // 11
        { -1, -1, 0, 0, 0, 0, cc (120), noNrpn, 12, 0, "Error", "", "ERR" },                                    // 12
        { -1, -1, 0, 0, 0, 0, cc (121), noNrpn, 13, 0, "Error", "", "ERR" },                                    // 13
        { -1, -1, 0, 0, 0, 0, cc (123), noNrpn, 14, 0, "Error", "", "ERR" },                                    // 14
        { -1, -1, 0, 3840, 0, 0, noCc, noNrpn, 15, 0, "Active Track", "", "ERR" },                              // 15
        { 15, 0, 0, 32512, 0, 0, noCc, noNrpn, 35, 0x600, "None", "", "---" },                                  // 16
        { 14, 0, 9216, 21504, 15360, 0, cc (3), nrpn (3, 0), 40, 0, "Trig Note", "", "NOTE" },                  // 17
        { 14, 1, 256, 32512, 25600, 0, cc (4), nrpn (3, 1), 41, 0, "Trig Velocity", "", "VEL" },                // 18
        { 14, 2, 0, 32512, 3584, 0, cc (5), nrpn (3, 2), 42, 0, "Trig Length", "", "LEN" },                     // 19
        { 14, 3, -5888, 5888, 0, 0, noCc, noNrpn, 43, 0, "Micro Timing", "", "uTM" },                           // 20
        { 14, 5, 0, 16384, 0, 0, noCc, noNrpn, 44, 0, "Trig Condition", "", "COND" },                           // 21
        { 14, 4, 0, 256, 256, 0, cc (13), noNrpn, 45, 0, "Filter Trig", "", "FLT.T" },                          // 22
        { 14, 7, 0, 256, 256, 0, cc (14), noNrpn, 47, 0, "LFO Trig", "", "LFO.T" },                             // 23
        { 9, 8, 0, 32512, 15360, 0, cc (3), noNrpn, 48, 0, "Note 1", "", "NOT1" },                              // 24
        { 9, 9, 0, 32512, 16384, 0, noCc, noNrpn, 49, 0, "Note 2", "", "NOT2" },                                // 25
        { 9, 10, 0, 32512, 16384, 0, noCc, noNrpn, 50, 0, "Note 3", "", "NOT3" },                               // 26
        { 9, 11, 0, 32512, 16384, 0, noCc, noNrpn, 51, 0, "Note 4", "", "NOT4" },                               // 27
        { 14, 12, 0, 25600, 25600, 0, noCc, noNrpn, 52, 0, "Trig Probability", "", "PROB" },                    // 28
        { 4, 18, 0, 32512, 32512, 1, cc (74), nrpn (1, 20), 60, 0x600, "Frequency", "Filter", "FREQ" },         // 29
        { 4, 19, 0, 32512, 0, 1, cc (75), nrpn (1, 21), 61, 0x600, "Resonance", "Filter", "RESO" },             // 30
        { 4, 17, 0, 512, 256, 0, cc (76), nrpn (1, 22), 62, 0, "Filter Type", "Filter", "TYPE" },               // 31
        { 4, 21, 0, 32512, 0, 0, cc (70), nrpn (1, 16), 63, 0x600, "Attack Time", "Filter", "ATK" },            // 32
        { 4, 22, 0, 32512, 16384, 0, cc (71), nrpn (1, 17), 64, 0x600, "Decay Time", "Filter", "DEC" },         // 33
        { 4, 23, 0, 32512, 0, 0, cc (72), nrpn (1, 18), 65, 0x600, "Sustain Level", "Filter", "SUS" },          // 34
        { 4, 24, 0, 32512, 16384, 0, cc (73), nrpn (1, 19), 66, 0x600, "Release Time", "Filter", "REL" },       // 35
        { 4, 20, 0, 32512, 16384, 1, cc (77), nrpn (1, 23), 67, 0x600, "Env. Depth", "Filter", "ENV" },         // 36
        { 2, 25, 0, 32512, 0, 0, cc (78), nrpn (1, 24), 71, 0x600, "Attack Time", "Amp", "ATK" },               // 37
        { 2, 26, 0, 32512, 32512, 0, cc (79), nrpn (1, 25), 72, 0x600, "Hold Time", "Amp", "HOLD" },            // 38
        { 2, 27, 0, 32512, 16384, 0, cc (80), nrpn (1, 26), 73, 0x600, "Decay Time", "Amp", "DEC" },            // 39
        { 2, 28, 0, 32512, 0, 1, cc (81), nrpn (1, 27), 74, 0x600, "Overdrive", "Amp", "OVER" },                // 40
        { 2, 29, 0, 32512, 0, 1, cc (82), nrpn (1, 28), 75, 0x600, "Delay Send", "Amp", "DEL" },                // 41
        { 2, 30, 0, 32512, 0, 1, cc (83), nrpn (1, 29), 76, 0x600, "Reverb Send", "Amp", "REV" },               // 42
        { 2, 31, 0, 32512, 16384, 0, cc (10), nrpn (1, 30), 77, 0x600, "Pan", "Amp", "PAN" },                   // 43
        { 2, 32, 0, 32512, 28160, 1, cc (7), nrpn (1, 31), 78, 0x600, "Volume", "Amp", "VOL" },                 // 44
        { 13, 1, 0, 32512, 28672, 1, cc (102), nrpn (1, 32), 80, 0x200, "Speed", "LFO", "SPD" },                // 45
        { 13, 2, 0, 5888, 1024, 0, cc (103), nrpn (1, 33), 81, 0x200, "Multiplier", "LFO", "MULT" },            // 46
        { 13, 3, 0, 32512, 16384, 0, cc (104), nrpn (1, 34), 82, 0x200, "Fade In/Out", "LFO", "FADE" },         // 47
        { 13, 4, 0, 32512, 0, 0, cc (105), nrpn (1, 35), 83, 0x10000, "Destination", "LFO", "DEST" },           // 48
        { 13, 5, 0, 1536, 0, 0, cc (106), nrpn (1, 36), 84, 0x200, "Waveform", "LFO", "WAVE" },                 // 49
        { 13, 6, 0, 32512, 0, 0, cc (107), nrpn (1, 37), 85, 0x200, "Start Phase", "LFO", "SPH" },              // 50
        { 13, 7, 0, 1024, 0, 0, cc (108), nrpn (1, 38), 86, 0x200, "Trig Mode", "LFO", "MODE" },                // 51
        { 13, 8, 0, 32512, 16384, 1, cc (109, 110), nrpn (1, 39), 87, 0x200, "Depth", "LFO", "DEP" },           // 52
        { 13, 2, 0, 2816, 768, 0, cc (103), nrpn (1, 33), 88, 0x200, "Multiplier", "LFO", "MULT" },             // 53
        { 6, 9, 0, 32512, 5888, 1, cc (85), nrpn (2, 0), 90, 0x600, "Delay Time", "", "TIME" },                 // 54
        { 6, 10, 0, 256, 0, 1, cc (86), nrpn (2, 1), 91, 0x600, "Pingpong", "Delay", "X" },                     // 55
        { 6, 11, 0, 32512, 16384, 1, cc (87), nrpn (2, 2), 92, 0x600, "Stereo Width", "Delay", "WID" },         // 56
        { 6, 12, 0, 32512, 8192, 1, cc (88), nrpn (2, 3), 93, 0x600, "Feedback Gain", "Delay", "FDBK" },        // 57
        { 6, 13, 0, 32512, 8192, 1, cc (89), nrpn (2, 4), 94, 0x600, "Feedback HPF", "Delay", "HPF" },          // 58
        { 6, 14, 0, 32512, 24576, 1, cc (90), nrpn (2, 5), 95, 0x600, "Feedback LPF", "Delay", "LPF" },         // 59
        { 6, 15, 0, 32512, 0, 1, cc (91), nrpn (2, 6), 96, 0x600, "Reverb Send", "Delay", "REV" },              // 60
        { 6, 16, 0, 32512, 28160, 1, cc (92), nrpn (2, 7), 97, 0x600, "Mix Volume", "Delay", "VOL" },           // 61
        { 5, 17, 0, 32512, 2048, 1, cc (24), nrpn (2, 8), 100, 0x600, "Pre-delay", "Reverb", "PRE" },           // 62
        { 5, 18, 0, 32512, 4096, 1, cc (25), nrpn (2, 9), 101, 0x600, "Decay Time", "Reverb", "DEC" },          // 63
        { 5, 19, 0, 32512, 16384, 1, cc (26), nrpn (2, 10), 102, 0x600, "FB Shelving Freq", "Reverb", "FREQ" }, // 64
        { 5, 20, 0, 32512, 8192, 1, cc (27), nrpn (2, 11), 103, 0x600, "FB Shelving Gain", "Reverb", "GAIN" },  // 65
        { 5, 21, 0, 32512, 8192, 1, cc (28), nrpn (2, 12), 104, 0x600, "Input HPF", "Reverb", "HPF" },          // 66
        { 5, 22, 0, 32512, 24576, 1, cc (29), nrpn (2, 13), 105, 0x600, "Input LPF", "Reverb", "LPF" },         // 67
        { 5, 23, 0, 32512, 28160, 1, cc (31), nrpn (2, 15), 106, 0x600, "Mix Volume", "Reverb", "VOL" },        // 68
        { 5, 24, 0, 256, 256, 0, cc (30), nrpn (2, 14), 107, 0, "Rev", "Reverb", "REV" },                       // 69
        { 7, 25, 0, 32512, 8192, 0, cc (111), nrpn (2, 16), 148, 0, "Threshold", "Master", "THR" },             // 70
        { 7, 26, 0, 32512, 6144, 0, cc (112), nrpn (2, 17), 149, 0, "Attack Time", "Master", "ATK" },           // 71
        { 7, 27, 0, 32512, 8192, 0, cc (113), nrpn (2, 18), 150, 0, "Release Time", "Master", "REL" },          // 72
        { 7, 28, 0, 32512, 16384, 0, cc (114), nrpn (2, 19), 151, 0, "Makeup Gain", "Master", "MUP" },          // 73
        { 7, 29, 0, 1792, 768, 0, cc (115), nrpn (2, 20), 152, 0, "Ratio", "Master", "RAT" },                   // 74
        { 7, 30, 0, 2048, 0, 0, cc (116), nrpn (2, 21), 153, 0, "Sidechain Source", "Master", "SCS" },          // 75
        { 7, 31, 0, 32512, 20480, 0, cc (117), nrpn (2, 22), 154, 0, "Sidechain Filter", "Master", "SCF" },     // 76
        { 7, 32, 0, 32512, 0, 0, cc (118), nrpn (2, 23), 155, 0, "Dry/Wet Mix", "Master", "MIX" },              // 77
        { 7, 33, 0, 32512, 32512, 0, cc (119), nrpn (2, 24), 156, 0, "Pattern Volume", "Master", "VOL" },       // 78
        { 0, 9, 10240, 22528, 16384, 1, cc (16), nrpn (1, 0), 110, 0x600, "Tune", "Sample", "TUNE" },           // 79
        { 0, 10, 0, 768, 768, 1, cc (17), nrpn (1, 1), 111, 0x600, "Play Mode", "Sample", "PLAY" },             // 80
        { 0, 11, 0, 32512, 0, 0, cc (18), nrpn (1, 2), 112, 0x600, "Bit Reduction", "Sample", "BR" },           // 81
        { 0, 12, 0, 32512, 0, 1, cc (19), nrpn (1, 3), 113, 0x600, "Sample Slot", "Sample", "SAMP" },           // 82
        { 0, 13, 0, 30720, 0, 1, cc (20), nrpn (1, 4), 114, 0x600, "Start", "Sample", "STRT" },                 // 83
        { 0, 14, 0, 30720, 30720, 1, cc (21), nrpn (1, 5), 115, 0x600, "Length", "Sample", "LEN" },             // 84
        { 0, 15, 0, 30722, 0, 1, cc (22), nrpn (1, 6), 116, 0x600, "Loop Pos", "Sample", "LOOP" },              // 85
        { 0, 16, 0, 32512, 25600, 1, cc (23), nrpn (1, 7), 117, 0x600, "Sample Level", "Sample", "LEV" },       // 86
        { 10, 9, 0, 3840, 0, 0, noCc, noNrpn, 120, 0, "Channel", "Src", "CHAN" },                               // 87
        { 10, 10, 0, 32512, 0, 0, noCc, noNrpn, 121, 0, "Bank", "Src", "BANK" },                                // 88
        { 10, 11, 0, 32512, 0, 0, noCc, noNrpn, 122, 0, "Program", "Src", "PROG" },                             // 89
        { 10, 13, 0, 16384, 8192, 1, noCc, noNrpn, 123, 0x600, "Pitch Bend", "Src", "PB" },                     // 90
        { 10, 14, 0, 32512, 0, 0, noCc, noNrpn, 124, 0x600, "Aftertouch", "Src", "AT" },                        // 91
        { 10, 15, 0, 32512, 0, 0, noCc, noNrpn, 125, 0x600, "Mod Wheel", "Src", "MW" },                         // 92
        { 10, 16, 0, 32512, 0, 0, noCc, noNrpn, 126, 0x600, "Breath Controller", "Src", "BC" },                 // 93
        { 10, 12, 0, 32512, 0, 0, noCc, noNrpn, 127, 0, "Sub Bank", "Src", "SBNK" },                            // 94
        { 11, 17, 0, 32512, 0, 0, cc (70), nrpn (1, 16), 130, 0x600, "CC1 Value", "CC", "VAL1" },               // 95
        { 11, 18, 0, 32512, 0, 0, cc (71), nrpn (1, 17), 131, 0x600, "CC2 Value", "CC", "VAL2" },               // 96
        { 11, 19, 0, 32512, 0, 0, cc (72), nrpn (1, 18), 132, 0x600, "CC3 Value", "CC", "VAL3" },               // 97
        { 11, 20, 0, 32512, 0, 0, cc (73), nrpn (1, 19), 133, 0x600, "CC4 Value", "CC", "VAL4" },               // 98
        { 11, 21, 0, 32512, 0, 0, cc (74), nrpn (1, 20), 134, 0x600, "CC5 Value", "CC", "VAL5" },               // 99
        { 11, 22, 0, 32512, 0, 0, cc (75), nrpn (1, 21), 135, 0x600, "CC6 Value", "CC", "VAL6" },               // 100
        { 11, 23, 0, 32512, 0, 0, cc (76), nrpn (1, 22), 136, 0x600, "CC7 Value", "CC", "VAL7" },               // 101
        { 11, 24, 0, 32512, 0, 0, cc (77), nrpn (1, 23), 137, 0x600, "CC8 Value", "CC", "VAL8" },               // 102
        { 12, 25, 256, 30464, 17920, 0, noCc, noNrpn, 140, 0, "CC1 Select", "", "SEL1" },                       // 103
        { 12, 26, 256, 30464, 18176, 0, noCc, noNrpn, 141, 0, "CC2 Select", "", "SEL2" },                       // 104
        { 12, 27, 256, 30464, 18432, 0, noCc, noNrpn, 142, 0, "CC3 Select", "", "SEL3" },                       // 105
        { 12, 28, 256, 30464, 18688, 0, noCc, noNrpn, 143, 0, "CC4 Select", "", "SEL4" },                       // 106
        { 12, 29, 256, 30464, 18944, 0, noCc, noNrpn, 144, 0, "CC5 Select", "", "SEL5" },                       // 107
        { 12, 30, 256, 30464, 19200, 0, noCc, noNrpn, 145, 0, "CC6 Select", "", "SEL6" },                       // 108
        { 12, 31, 256, 30464, 19456, 0, noCc, noNrpn, 146, 0, "CC7 Select", "", "SEL7" },                       // 109
        { 12, 32, 256, 30464, 19712, 0, noCc, noNrpn, 147, 0, "CC8 Select", "", "SEL8" },                       // 110
    } };
}();

/** The row of each device object id (0 where no row carries it): the inverse of the object id column. */
inline constexpr std::array<std::int32_t, numObjectIds> logicalParamIdByTlId = []
{
    // Starts zeroed, so ids that no row carries, such as 7 or 46, lead to row 0.
    std::array<std::int32_t, numObjectIds> rows {};
    for (int r = 0; r < numParameters; ++r)
    {
        // If two rows had the same id, the later one would win, because the loop runs upwards and
        // overwrites.
        const auto id = parameterTable[static_cast<std::size_t> (r)].objectId;
        // Keeps the write inside the array. An id beyond the end would otherwise break the
        // compile-time evaluation.
        if (id >= 0 && id < numObjectIds)
            rows[static_cast<std::size_t> (id)] = r;
    }
    // After the loop, rows[16] is 9 and rows[156] is 78, and parameterTable[9].objectId leads back
    // to 16.
    return rows;
}();

// The lookup maps: record slot (or controller, or NRPN) to row, 0 for none. They are filled by the
// first buildParameterMaps() of the process and never change afterwards.
constexpr std::size_t numRecordSlots = 35;
// The machine slots 9 to 16 are reused by each machine type, so the type has to be part of the
// index. Type 0 with slot 13 gives 8 * 0 + 4 = 4, and type 1 with the same slot gives 12. A slot
// outside 9 to 16 would land in the other type's half or outside the array.
constexpr std::size_t numMachineSlots = 16; // 8 * machine type + (slot - 9)
// The highest slot in group 14 is 12 (Trig Probability). Slots 8 to 11 appear in group 9 instead,
// as Note 1 to Note 4.
constexpr std::size_t numTrigSlots = 13;
// MIDI controller numbers are 7-bit, so 0 to 127 covers them. The 0xFFFF marker must be filtered
// out before indexing.
constexpr std::size_t numControllers = 128;
// The highest NRPN in the table is nrpn (3, 2) = 386. A received MSB and LSB can combine to as
// much as 16383, so check the number against this size before indexing.
constexpr std::size_t numNrpns = 388;

using RecordMap = std::array<std::int32_t, numRecordSlots>;
using MachineMap = std::array<std::int32_t, numMachineSlots>;
using TrigMap = std::array<std::int32_t, numTrigSlots>;
using ControllerMap = std::array<std::int32_t, numControllers>;
using NrpnMap = std::array<std::int32_t, numNrpns>;

// These names are const references, so callers can read the maps but not fill them. A 0 read here
// is also a valid index into parameterTable, the "Error" row, so an unchecked miss goes unnoticed.
extern const RecordMap& soundParamIds;
// Indexed by machine type and slot together, as described at numMachineSlots, not by the plain
// record slot.
extern const MachineMap& machineParamIds;
// Delay uses slots 9 to 16, reverb 17 to 24 and compressor 25 to 33, so the three groups fit one
// map without overlap.
extern const RecordMap& fxParamIds;
// The source rows (group 10) use slots 9 to 16, the CC values 17 to 24 and the CC selections 25 to
// 32. The note rows of group 9 use 8 to 11 and would collide with the source rows here.
extern const RecordMap& midiTrackParamIds;
// Shorter than the record maps: a slot of 13 or more, although valid for those, is out of range
// here.
extern const TrigMap& trigParamIds;
// Controllers are looked up per family because the numbers repeat: controller 70 belongs to the
// filter's Attack Time (row 32) and to CC1 Value (row 95). The kind of track a message is for has
// to be known first.
extern const ControllerMap& soundControllerParamIds;
extern const ControllerMap& fxControllerParamIds;
extern const ControllerMap& midiTrackControllerParamIds;
// NRPNs repeat between families as well: 148 belongs to the filter's Frequency (row 29) and to CC5
// Value (row 99).
extern const NrpnMap& soundNrpnParamIds;
extern const NrpnMap& fxNrpnParamIds;
extern const NrpnMap& midiTrackNrpnParamIds;
// Has only 16 entries, so a raw controller number is not a safe index. The machine rows use the
// eight controllers 16 to 23.
extern const MachineMap& machineControllerParamIds;
// Also 16 entries long, while the machine rows use the NRPNs 128 to 135, so the raw number would
// be far out of range.
extern const MachineMap& machineNrpnParamIds;

/** Fills the lookup maps from the table, once per process (safe from any thread). A later call
    prints a warning and changes nothing. Returns 0. */
int buildParameterMaps();

/** The row of a device object id; 0, after a message, for an id outside 0..156. */
int getLogicalParamIdFromTlId (int objectId);

struct ParameterRange
{
    // The limits can be equal, as in row 0 and other "Error" rows, so check before dividing by
    // maximum - minimum.
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t defaultValue;
};

/** The range and default of a row (times 256); row 0 (all zero) for an id outside 0..110. */
ParameterRange getParameterRange (int logicalId);

} // namespace Brenvik
