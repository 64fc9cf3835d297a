/*
 * Holds the parameter table and the lookups derived from it. A row's position is its logical id,
 * and the other numbers lead back to that id: logicalParamIdFromObjectId for object ids, and the
 * sound, fx and MIDI maps for the number a parameter has within its block. The first is computed
 * straight from the rows, but the three maps stay at zero until buildParameterMaps() or
 * ensureParameterMapsBuilt() has run, so one of them must come before the first map lookup. The
 * build happens once under a mutex, and an atomic flag then lets readers use the maps without a
 * lock.
 */
#include "faltrum_storage/FaltrumParameterTable.h"
#include "storage_common/StorageOutput.h"

#include <atomic>
#include <mutex>

namespace Faltrum
{

namespace
{
// Fills the second place of cc() in rows that have a single controller.
constexpr std::uint32_t none = noController;
// Marks a row with no controller at all, unlike cc (x, none), which still carries a controller
// number in its low half. Compare the whole word with this value before taking the halves apart.
constexpr std::uint32_t noCc = 0xFFFFFFFFu;

// Packs two controller numbers into one word, msb in bits 0 to 15 and lsb from bit 16 up: cc (1,
// 33) is 0x00210001. Nothing is masked, so an msb above 0xFFFF would spill into the other half.
// The pairs in the table follow the MIDI habit of placing the LSB controller 32 above its MSB,
// apart from row 10, whose 99 and 98 are the NRPN selectors.
constexpr std::uint32_t cc (std::uint32_t msb, std::uint32_t lsb) { return msb | (lsb << 16); }

// {group, number, min, max, default, highRes, cc, nrpn, object id, flags, long name, group name, short name}
constexpr std::array<ParameterDefinition, numParameters> rows { {
    { -1, -1, 0, 0, 0, 0, noCc, -1, 0, 0, "Error", "", "ERR" },                                               // 0
    { -1, -1, 0, 0, 0, 1, cc (1, 33), -1, 1, 0, "Error", "", "ERR" },                                         // 1
    { -1, -1, 0, 0, 0, 1, cc (2, 34), -1, 2, 0, "Error", "", "ERR" },                                         // 2
    { -1, -1, 0, 0, 0, 1, cc (6, 38), -1, 3, 0, "Error", "", "ERR" },                                         // 3
    { -1, -1, 16128, 16384, 16128, 0, cc (64, none), -1, 6, 0, "Error", "", "ERR" },                          // 4
    { -1, -1, 16128, 16384, 16128, 0, cc (66, none), -1, 7, 0, "Error", "", "ERR" },                          // 5
    { -1, -1, 0, 256, 0, 0, cc (93, none), 230, 8, 0, "Solo", "", "ERR" },                                    // 6
    { -1, -1, 0, 256, 0, 0, cc (94, none), 229, 9, 0, "Mute", "", "ERR" },                                    // 7
    { -1, -1, 0, 256, 0, 0, noCc, 232, 16, 0, "Pattern Mute", "", "ERR" },                                    // 8
    { -1, -1, 0, 32512, 25600, 0, cc (95, none), 228, 10, 0, "Track Level", "", "LEV" },                      // 9
    { -1, -1, 0, 0, 0, 1, cc (99, 98), -1, 11, 0, "Error", "", "ERR" },                                       // 10
    { -1, -1, 0, 0, 0, 0, cc (120, none), -1, 12, 0, "Error", "", "ERR" },                                    // 11
    { -1, -1, 0, 0, 0, 0, cc (121, none), -1, 13, 0, "Error", "", "ERR" },                                    // 12
    { -1, -1, 0, 0, 0, 0, cc (123, none), -1, 14, 0, "Error", "", "ERR" },                                    // 13
    { -1, -1, 0, 1792, 0, 0, noCc, -1, 15, 0, "Active Track", "", "ERR" },                                    // 14
    { 16, 0, 0, 32512, 0, 0, noCc, -1, 35, 0xE00, "None", "", "---" },                                        // 15
    { 15, 0, 0, 32512, 15360, 0, cc (3, none), 384, 40, 0, "Root Note", "", "ROOT" },                         // 16
    { 15, 1, 256, 32512, 25600, 0, cc (4, none), 385, 41, 0, "Trig Velocity", "", "VEL" },                    // 17
    { 15, 2, 0, 32512, 3584, 0, cc (5, none), 386, 42, 0, "Trig Length", "", "LEN" },                         // 18
    { 15, 3, -5888, 5888, 0, 0, noCc, 387, 43, 0, "Micro Timing", "", "uTM" },                                // 19
    { 15, 5, 0, 16384, 0, 0, noCc, 388, 44, 0, "Trig Condition", "", "COND" },                                // 20
    { 15, 4, 0, 256, 256, 0, cc (21, none), 389, 45, 0, "Filter Trig", "", "FLT.T" },                         // 21
    { 15, 7, 0, 256, 256, 0, cc (22, none), 390, 47, 0, "LFO Trig", "", "LFO.T" },                            // 22
    { 3, 75, 0, 32512, 9984, 0, cc (15, none), 391, 48, 0, "Portamento Time", "Portamento", "PTIM" },         // 23
    { 3, 76, 16128, 16384, 16128, 0, cc (65, none), 392, 49, 0, "Portamento Enabled", "Portamento", "PORT" }, // 24
    { 15, 8, 0, 25600, 25600, 0, noCc, 393, 50, 0, "Trig Probability", "", "PROB" },                          // 25
    { 2, 55, 0, 32512, 32512, 1, cc (23, 55), 148, 60, 0xE00, "Frequency", "Filter", "FREQ" },                // 26
    { 2, 56, 0, 32512, 0, 1, cc (24, 56), 149, 61, 0xE00, "Resonance", "Filter", "RESO" },                    // 27
    { 2, 54, 0, 768, 256, 0, cc (74, none), 150, 62, 0, "Filter Type", "Filter", "TYPE" },                    // 28
    { 2, 58, 0, 32512, 0, 0, cc (70, none), 144, 63, 0xE00, "Attack Time", "Filter", "ATK" },                 // 29
    { 2, 59, 0, 32512, 16384, 0, cc (71, none), 145, 64, 0xE00, "Decay Time", "Filter", "DEC" },              // 30
    { 2, 60, 0, 32512, 0, 0, cc (72, none), 146, 65, 0xE00, "Sustain Level", "Filter", "SUS" },               // 31
    { 2, 61, 0, 32512, 16384, 0, cc (73, none), 147, 66, 0xE00, "Release Time", "Filter", "REL" },            // 32
    { 2, 57, 0, 32512, 16384, 1, cc (25, 57), 151, 67, 0xE00, "Env. Depth", "Filter", "ENV" },                // 33
    { 2, 62, 0, 32512, 0, 0, cc (26, none), 152, 68, 0xE00, "Base", "Filter", "BASE" },                       // 34
    { 2, 63, 0, 32512, 32512, 0, cc (27, none), 153, 69, 0xE00, "Width", "Filter", "WDTH" },                  // 35
    { 1, 64, 0, 32512, 2048, 0, cc (104, none), 160, 71, 0xE00, "Attack Time", "Amp", "ATK" },                // 36
    { 1, 65, 0, 32512, 8192, 0, cc (105, none), 161, 72, 0xE00, "Decay Time", "Amp", "DEC" },                 // 37
    { 1, 66, 0, 32512, 24576, 0, cc (106, none), 162, 73, 0xE00, "Sustain Level", "Amp", "SUS" },             // 38
    { 1, 67, 0, 32512, 6144, 0, cc (107, none), 163, 74, 0xE00, "Release Time", "Amp", "REL" },               // 39
    { 1, 68, 0, 32512, 0, 1, cc (9, 41), 164, 75, 0xE00, "Drive", "Amp", "DRV" },                             // 40
    { 1, 69, 0, 32512, 16384, 1, cc (10, 42), 165, 77, 0xE00, "Pan", "Amp", "PAN" },                          // 41
    { 1, 70, 0, 32512, 28160, 1, cc (7, 39), 166, 78, 0xE00, "Volume", "Amp", "VOL" },                        // 42
    { 1, 71, 0, 32512, 0, 1, cc (14, 46), 167, 189, 0xE00, "Reverb Send", "Amp", "REV" },                     // 43
    { 1, 72, 0, 32512, 0, 1, cc (13, 45), 168, 190, 0xE00, "Delay Send", "Amp", "DEL" },                      // 44
    { 1, 73, 0, 32512, 0, 1, cc (12, 44), 169, 191, 0xE00, "Chorus Send", "Amp", "CHR" },                     // 45
    { 1, 74, 0, 256, 256, 0, cc (102, none), 170, 195, 0, "Amp Env Reset", "Amp", "AENR" },                   // 46
    { 12, 1, 0, 32766, 24576, 1, cc (28, 60), 176, 80, 0x600, "Speed", "LFO1", "SPD" },                       // 47
    { 12, 2, 0, 5888, 1280, 0, cc (108, none), 177, 81, 0x600, "Multiplier", "LFO1", "MULT" },                // 48
    { 12, 3, 0, 32512, 16384, 0, cc (109, none), 178, 82, 0x600, "Fade In/Out", "LFO1", "FADE" },             // 49
    { 12, 4, 0, 32512, 0, 0, cc (110, none), 179, 83, 0x20000, "Destination", "LFO1", "DEST" },               // 50
    { 12, 5, 0, 1536, 0, 0, cc (111, none), 180, 84, 0x600, "Waveform", "LFO1", "WAVE" },                     // 51
    { 12, 6, 0, 32512, 0, 0, cc (112, none), 181, 85, 0x600, "Start Phase", "LFO1", "SPH" },                  // 52
    { 12, 7, 0, 1024, 0, 0, cc (113, none), 182, 86, 0x600, "Trig Mode", "LFO1", "MODE" },                    // 53
    { 12, 8, 0, 32766, 16384, 1, cc (29, 61), 183, 87, 0x600, "Depth", "LFO1", "DEP" },                       // 54
    { 12, 2, 0, 2816, 768, 0, cc (108, none), 184, 88, 0x600, "Multiplier", "LFO1", "MULT" },                 // 55
    { 13, 9, 0, 32766, 24576, 1, cc (30, 62), 185, 212, 0x200, "Speed", "LFO2", "SPD" },                      // 56
    { 13, 10, 0, 5888, 1280, 0, cc (114, none), 186, 213, 0x200, "Multiplier", "LFO2", "MULT" },              // 57
    { 13, 11, 0, 32512, 16384, 0, cc (115, none), 187, 214, 0x200, "Fade In/Out", "LFO2", "FADE" },           // 58
    { 13, 12, 0, 32512, 0, 0, cc (116, none), 188, 215, 0x10000, "Destination", "LFO2", "DEST" },             // 59
    { 13, 13, 0, 1536, 0, 0, cc (117, none), 189, 216, 0x200, "Waveform", "LFO2", "WAVE" },                   // 60
    { 13, 14, 0, 32512, 0, 0, cc (118, none), 190, 217, 0x200, "Start Phase", "LFO2", "SPH" },                // 61
    { 13, 15, 0, 1024, 0, 0, cc (119, none), 191, 218, 0x200, "Trig Mode", "LFO2", "MODE" },                  // 62
    { 13, 16, 0, 32766, 16384, 1, cc (31, 63), 192, 219, 0x200, "Depth", "LFO2", "DEP" },                     // 63
    { 13, 10, 0, 2816, 768, 0, cc (114, none), 193, 220, 0x200, "Multiplier", "LFO2", "MULT" },               // 64
    { 5, 17, 0, 32512, 32512, 1, cc (3, 35), 256, 196, 0, "Depth", "Chorus", "DPTH" },                        // 65
    { 5, 18, 0, 32512, 8192, 1, cc (9, 41), 257, 197, 0, "Speed", "Chorus", "SPD" },                          // 66
    { 5, 19, 0, 32512, 0, 0, cc (70, none), 258, 198, 0, "High-pass", "Chorus", "HPF" },                      // 67
    { 5, 20, 0, 32512, 32512, 0, cc (71, none), 259, 199, 0, "Width", "Chorus", "WDTH" },                     // 68
    { 5, 21, 0, 32512, 0, 1, cc (12, 44), 260, 200, 0, "Delay Send", "Chorus", "DEL" },                       // 69
    { 5, 22, 0, 32512, 0, 1, cc (13, 45), 261, 201, 0, "Reverb Send", "Chorus", "REV" },                      // 70
    { 5, 23, 0, 32512, 25600, 1, cc (14, none), 262, 202, 0, "Mix Volume", "Chorus", "VOL" },                 // 71
    { 5, 24, 0, 32512, 5888, 1, cc (15, 47), 266, 90, 0, "Delay Time", "Delay", "TIME" },                     // 72
    { 5, 25, 0, 256, 0, 1, cc (16, 48), 267, 91, 0, "Pingpong", "Delay", "X" },                               // 73
    { 5, 26, 0, 32512, 16384, 1, cc (17, 49), 268, 92, 0, "Stereo Width", "Delay", "WID" },                   // 74
    { 5, 27, 0, 32512, 8192, 1, cc (18, 50), 269, 93, 0, "Feedback Gain", "Delay", "FDBK" },                  // 75
    { 5, 28, 0, 32512, 8192, 0, cc (72, none), 270, 94, 0, "Feedback HPF", "Delay", "HPF" },                  // 76
    { 5, 29, 0, 32512, 24576, 0, cc (73, none), 271, 95, 0, "Feedback LPF", "Delay", "LPF" },                 // 77
    { 5, 30, 0, 32512, 0, 1, cc (19, 51), 272, 96, 0, "Reverb Send", "Delay", "REV" },                        // 78
    { 5, 31, 0, 32512, 28160, 1, cc (20, none), 273, 97, 0, "Mix Volume", "Delay", "VOL" },                   // 79
    { 4, 32, 0, 32512, 4096, 1, cc (21, 53), 276, 100, 0, "Pre-delay", "Reverb", "PRE" },                     // 80
    { 4, 33, 0, 32512, 12288, 0, cc (74, none), 277, 101, 0, "Decay Time", "Reverb", "DEC" },                 // 81
    { 4, 34, 0, 32512, 16384, 0, cc (75, none), 278, 102, 0, "FB Shelving Freq", "Reverb", "FREQ" },          // 82
    { 4, 35, 0, 32512, 15360, 1, cc (22, 54), 279, 103, 0, "FB Shelving Gain", "Reverb", "GAIN" },            // 83
    { 4, 36, 0, 32512, 8192, 0, cc (76, none), 280, 104, 0, "Input HPF", "Reverb", "HPF" },                   // 84
    { 4, 37, 0, 32512, 24576, 0, cc (77, none), 281, 105, 0, "Input LPF", "Reverb", "LPF" },                  // 85
    { 4, 38, 0, 32512, 28160, 1, cc (23, none), 282, 106, 0, "Mix Volume", "Reverb", "VOL" },                 // 86
    { 6, 39, 0, 32512, 0, 1, cc (24, 56), 286, 148, 0, "Input L Volume", "Master", "IN L" },                  // 87
    { 6, 41, 0, 32512, 16384, 0, cc (78, none), 287, 149, 0, "Input L Pan", "Master", "LPAN" },               // 88
    { 6, 40, 0, 32512, 0, 1, cc (25, 57), 288, 150, 0, "Input R Volume", "Master", "IN R" },                  // 89
    { 6, 42, 0, 32512, 16384, 0, cc (79, none), 289, 151, 0, "Input R Pan", "Master", "RPAN" },               // 90
    { 6, 43, 0, 32512, 0, 1, cc (26, 58), 290, 152, 0, "In Chorus Send", "Master", "CHR" },                   // 91
    { 6, 44, 0, 32512, 0, 1, cc (27, 59), 291, 153, 0, "In Delay Send", "Master", "DEL" },                    // 92
    { 6, 45, 0, 32512, 0, 1, cc (28, 60), 292, 154, 0, "In Reverb Send", "Master", "REV" },                   // 93
    { 6, 46, 0, 32512, 0, 1, cc (29, 61), 293, 155, 0, "Master Overdrive", "Master", "OVRD" },                // 94
    { 6, 47, 0, 32512, 25600, 0, cc (95, none), 294, 156, 0, "Pattern Volume", "Master", "VOL" },             // 95
    { 0, 17, 0, 1792, 0, 0, cc (90, none), 200, 157, 0xE00, "Algorithm", "SYN", "ALGO" },                     // 96
    { 0, 18, 0, 4608, 768, 0, cc (91, none), 201, 158, 0xE00, "Ratio C", "SYN", "RTOC" },                     // 97
    { 0, 19, 0, 8960, 768, 0, cc (92, none), 202, 159, 0xE00, "Ratio A", "SYN", "RTOA" },                     // 98
    { 0, 20, 0, 720, 120, 1, cc (16, 48), 203, 160, 0xE00, "Ratio B", "SYN", "RTOB" },                        // 99
    { 0, 21, 9472, 22784, 16128, 1, cc (17, 49), 204, 161, 0xE00, "Harmonics", "SYN", "HARM" },               // 100
    { 0, 22, 0, 32512, 0, 1, cc (18, 50), 205, 162, 0xE00, "Detune", "SYN", "DTUN" },                         // 101
    { 0, 23, 0, 32512, 0, 1, cc (19, 51), 206, 163, 0xE00, "Feedback", "SYN", "FDBK" },                       // 102
    { 0, 24, 0, 32512, 0, 1, cc (20, 52), 207, 164, 0xE00, "Mix", "SYN", "MIX" },                             // 103
    { 0, 50, 0, 32766, 16384, 1, noCc, 223, 166, 0xE00, "Ratio C Offset", "SYN", "COFF" },                    // 104
    { 0, 51, 0, 32766, 16384, 1, noCc, 224, 167, 0xE00, "Ratio A Offset", "SYN", "AOFF" },                    // 105
    { 0, 52, 0, 32766, 16384, 1, noCc, 225, 168, 0xE00, "Ratio B1 Offset", "SYN", "B1OF" },                   // 106
    { 0, 53, 0, 32766, 16384, 1, noCc, 226, 169, 0xE00, "Ratio B2 Offset", "SYN", "B2OF" },                   // 107
    { 0, 27, 0, 32512, 0, 0, cc (75, none), 208, 173, 0xE00, "A Env Attack", "SYN", "ATKA" },                 // 108
    { 0, 28, 0, 32512, 8192, 0, cc (76, none), 209, 174, 0xE00, "A Env Decay", "SYN", "DECA" },               // 109
    { 0, 29, 0, 32512, 32512, 0, cc (77, none), 210, 175, 0xE00, "A Env End", "SYN", "ENDA" },                // 110
    { 0, 30, 0, 32512, 0, 0, cc (78, none), 211, 176, 0xE00, "A Level", "SYN", "LEVA" },                      // 111
    { 0, 31, 0, 32512, 0, 0, cc (79, none), 212, 177, 0xE00, "B Env Attack", "SYN", "ATKB" },                 // 112
    { 0, 32, 0, 32512, 8192, 0, cc (80, none), 213, 178, 0xE00, "B Env Decay", "SYN", "DECB" },               // 113
    { 0, 33, 0, 32512, 32512, 0, cc (81, none), 214, 179, 0xE00, "B Env End", "SYN", "ENDB" },                // 114
    { 0, 34, 0, 32512, 0, 0, cc (82, none), 215, 180, 0xE00, "B Level", "SYN", "LEVB" },                      // 115
    { 0, 35, 0, 32512, 0, 0, cc (83, none), 216, 181, 0xE00, "A Delay", "SYN", "ADEL" },                      // 116
    { 0, 36, 0, 256, 256, 0, cc (84, none), 217, 182, 0, "A Trig", "SYN", "ATRG" },                           // 117
    { 0, 37, 0, 256, 256, 0, cc (85, none), 218, 183, 0, "A Env Reset", "SYN", "ARST" },                      // 118
    { 0, 38, 0, 32512, 0, 0, cc (86, none), 219, 185, 0xE00, "B Delay", "SYN", "BDEL" },                      // 119
    { 0, 39, 0, 256, 256, 0, cc (87, none), 220, 186, 0, "B Trig", "SYN", "BTRG" },                           // 120
    { 0, 40, 0, 256, 256, 0, cc (88, none), 221, 187, 0, "B Env Reset", "SYN", "BRST" },                      // 121
    { 0, 25, 0, 1024, 256, 0, cc (89, none), 222, 165, 0, "Phase Reset", "SYN", "PHRT" },                     // 122
    { 0, 42, 0, 32512, 16384, 0, noCc, -1, 204, 0xE00, "Pitch All", "SYN", "PITCH" },                         // 123
    { 0, 43, 0, 32512, 16384, 0, noCc, -1, 205, 0xE00, "Pitch A and B2", "SYN", "P2A4" },                     // 124
    { 0, 44, 0, 32512, 16384, 0, noCc, -1, 206, 0xE00, "Ratio All", "SYN", "RALL" },                          // 125
    { 0, 45, 0, 32512, 16384, 0, noCc, -1, 207, 0xE00, "AB Level", "SYN", "LVAB" },                           // 126
    { 0, 46, 0, 32512, 16384, 0, noCc, -1, 208, 0xE00, "AB Attack", "SYN", "ATAB" },                          // 127
    { 0, 47, 0, 32512, 16384, 0, noCc, -1, 209, 0xE00, "AB Decay", "SYN", "DCAB" },                           // 128
    { 0, 48, 0, 32512, 16384, 0, noCc, -1, 210, 0xE00, "AB End", "SYN", "EDAB" },                             // 129
    { 0, 49, 0, 32512, 16384, 0, noCc, -1, 211, 0xE00, "AB Delay", "SYN", "DEAB" },                           // 130
    { 9, 17, 0, 3840, 0, 0, noCc, -1, 120, 0, "Channel", "Src", "CHAN" },                                     // 131
    { 9, 18, 0, 32512, 0, 0, noCc, -1, 121, 0, "Bank", "Src", "BANK" },                                       // 132
    { 9, 19, 0, 32512, 0, 0, noCc, -1, 122, 0, "Program", "Src", "PROG" },                                    // 133
    { 9, 21, 0, 16384, 8192, 1, noCc, -1, 123, 0xE00, "Pitch Bend", "Src", "PB" },                            // 134
    { 9, 22, 0, 32512, 0, 0, noCc, -1, 124, 0xE00, "Aftertouch", "Src", "AT" },                               // 135
    { 9, 23, 0, 32512, 0, 0, noCc, -1, 125, 0xE00, "Mod Wheel", "Src", "MW" },                                // 136
    { 9, 24, 0, 32512, 0, 0, noCc, -1, 126, 0xE00, "Breath Controller", "Src", "BC" },                        // 137
    { 9, 20, 0, 32512, 0, 0, noCc, -1, 127, 0, "Sub Bank", "Src", "SBNK" },                                   // 138
    { 10, 25, 0, 32512, 0, 0, cc (70, none), -1, 130, 0xE00, "CC1 Value", "CC", "VAL1" },                     // 139
    { 10, 26, 0, 32512, 0, 0, cc (71, none), -1, 131, 0xE00, "CC2 Value", "CC", "VAL2" },                     // 140
    { 10, 27, 0, 32512, 0, 0, cc (72, none), -1, 132, 0xE00, "CC3 Value", "CC", "VAL3" },                     // 141
    { 10, 28, 0, 32512, 0, 0, cc (73, none), -1, 133, 0xE00, "CC4 Value", "CC", "VAL4" },                     // 142
    { 10, 29, 0, 32512, 0, 0, cc (74, none), -1, 134, 0xE00, "CC5 Value", "CC", "VAL5" },                     // 143
    { 10, 30, 0, 32512, 0, 0, cc (75, none), -1, 135, 0xE00, "CC6 Value", "CC", "VAL6" },                     // 144
    { 10, 31, 0, 32512, 0, 0, cc (76, none), -1, 136, 0xE00, "CC7 Value", "CC", "VAL7" },                     // 145
    { 10, 32, 0, 32512, 0, 0, cc (77, none), -1, 137, 0xE00, "CC8 Value", "CC", "VAL8" },                     // 146
    { 11, 33, 256, 30464, 17920, 0, noCc, -1, 140, 0, "CC1 Select", "", "SEL1" },                             // 147
    { 11, 34, 256, 30464, 18176, 0, noCc, -1, 141, 0, "CC2 Select", "", "SEL2" },                             // 148
    { 11, 35, 256, 30464, 18432, 0, noCc, -1, 142, 0, "CC3 Select", "", "SEL3" },                             // 149
    { 11, 36, 256, 30464, 18688, 0, noCc, -1, 143, 0, "CC4 Select", "", "SEL4" },                             // 150
    { 11, 37, 256, 30464, 18944, 0, noCc, -1, 144, 0, "CC5 Select", "", "SEL5" },                             // 151
    { 11, 38, 256, 30464, 19200, 0, noCc, -1, 145, 0, "CC6 Select", "", "SEL6" },                             // 152
    { 11, 39, 256, 30464, 19456, 0, noCc, -1, 146, 0, "CC7 Select", "", "SEL7" },                             // 153
    { 11, 40, 256, 30464, 19712, 0, noCc, -1, 147, 0, "CC8 Select", "", "SEL8" },                             // 154
    { 14, 0, 0, 32512, 0, 0, noCc, -1, 250, 0, "Ext. CC A", "", "A" },                                        // 155
    { 14, 1, 0, 32512, 0, 0, noCc, -1, 251, 0, "Ext. CC B", "", "B" },                                        // 156
    { 14, 2, 0, 32512, 0, 0, noCc, -1, 252, 0, "Ext. CC C", "", "C" },                                        // 157
    { 14, 3, 0, 32512, 0, 0, noCc, -1, 253, 0, "Ext. CC D", "", "D" },                                        // 158
    { 14, 4, 0, 32512, 0, 0, noCc, -1, 254, 0, "Ext. CC E", "", "E" },                                        // 159
    { 14, 5, 0, 32512, 0, 0, noCc, -1, 255, 0, "Ext. CC F", "", "F" },                                        // 160
    { 14, 6, 0, 32512, 0, 0, noCc, -1, 256, 0, "Ext. CC G", "", "G" },                                        // 161
    { 14, 7, 0, 32512, 0, 0, noCc, -1, 257, 0, "Ext. CC H", "", "H" },                                        // 162
    { 14, 8, 0, 32512, 0, 0, noCc, -1, 258, 0, "Ext. CC 1", "", "1" },                                        // 163
    { 14, 9, 0, 32512, 0, 0, noCc, -1, 259, 0, "Ext. CC 2", "", "2" },                                        // 164
    { 14, 10, 0, 32512, 0, 0, noCc, -1, 260, 0, "Ext. CC 3", "", "3" },                                       // 165
    { 14, 11, 0, 32512, 0, 0, noCc, -1, 261, 0, "Ext. CC 4", "", "4" },                                       // 166
    { 14, 12, 0, 32512, 0, 0, noCc, -1, 262, 0, "Ext. CC 5", "", "5" },                                       // 167
    { 14, 13, 0, 32512, 0, 0, noCc, -1, 263, 0, "Ext. CC 6", "", "6" },                                       // 168
    { 14, 14, 0, 32512, 0, 0, noCc, -1, 264, 0, "Ext. CC 7", "", "7" },                                       // 169
    { 14, 15, 0, 32512, 0, 0, noCc, -1, 265, 0, "Ext. CC 8", "", "8" },                                       // 170
} };

// Turns the objectId column around, so that the object id becomes the index and the row number the
// value: row 26 has object id 60, hence inverse[60] is 26. Object ids that no row uses, such as 4
// and 5, keep the 0 from the initialiser and so lead to row 0, "Error".
constexpr std::array<std::int32_t, numObjectIds> invert (const std::array<ParameterDefinition, numParameters>& table)
{
    std::array<std::int32_t, numObjectIds> inverse {};
    // objectId is used as an index without a check, so it has to lie between 0 and numObjectIds -
    // 1; the largest one in the table is 265, and a negative one would turn into a huge index.
    // Object ids must also be unique: if two rows shared one, the later row would overwrite the
    // earlier, which could then no longer be found this way.
    for (int id = 0; id < numParameters; ++id)
        inverse[static_cast<std::size_t> (table[static_cast<std::size_t> (id)].objectId)] = id;
    return inverse;
}

// Goes from false to true once and is not reset here, which is what lets readers do without the
// mutex. The store and load use the default sequentially consistent order, so a thread that reads
// true also sees the map entries written before it.
std::atomic<bool> mapsBuilt { false };
// Keeps two builders apart; readers don't take it. It is not recursive, so nothing that
// buildLocked() calls may lock it again.
std::mutex buildMutex;

// A number outside the map, such as -1, is dropped without a message. An entry already set is
// overwritten, so when two rows share a number in one map the row visited last stays. The caller
// has to sort out such pairs beforehand, as fillParameterMaps() does for the LFO multipliers.
void setEntry (std::int32_t* map, std::int32_t number, int id)
{
    if (number >= 0 && number < numBlockNumbers)
        map[number] = id;
}
} // namespace

// Rows can't be moved or inserted freely, because the position is the logical id: ids behind the
// change would shift, and fillParameterMaps() names 48, 55, 57 and 64 as literals. Row 0 has to
// stay the "Error" row, since failed lookups end there. numParameters must equal the number of
// rows: one row too many doesn't compile, but one too few does and leaves a default entry at the
// end.
const std::array<ParameterDefinition, numParameters> parameterTable = rows;
const std::array<std::int32_t, numObjectIds> logicalParamIdFromObjectId = invert (rows);

// Indexed by the number column, with the logical id as value. The same number means something
// different in each map: 17 is row 96 ("Algorithm") for a sound, row 65 (chorus "Depth") for fx
// and row 131 ("Channel") for a MIDI track. Before the build a lookup gives 0, the "Error" row,
// with no sign that it came too early. The empty braces are constant initialisation, so a build
// started by another unit's static initialiser isn't wiped afterwards.
std::int32_t soundParamMap[numBlockNumbers] = {};
std::int32_t fxParamMap[numBlockNumbers] = {};
std::int32_t midiParamMap[numBlockNumbers] = {};

// Takes no lock and touches neither the global maps nor the flag, so it can also fill a separate
// set of maps. The group column decides which map a row goes into, the number column where in it.
// Rows are visited in id order, so of two rows that claim the same place the higher id wins.
void fillParameterMaps (ParameterMaps& maps)
{
    // Clears what an earlier use may have left, since the loop writes just the numbers that occur
    // in the table.
    maps = ParameterMaps {};
    for (int id = 0; id < numParameters; ++id)
    {
        const auto& row = rows[static_cast<std::size_t> (id)];
        switch (row.group)
        {
            // The four groups share the sound's numbers without overlap: group 0 lies within 17 to
            // 53, group 2 takes 54 to 63, group 1 takes 64 to 74, and group 3 has 75 and 76. The
            // LFO groups and "None" fill 0 to 16. A new row needs a number still free in this map,
            // such as 26 or 41, or it replaces an existing entry.
            case 0:
            case 1:
            case 2:
            case 3: setEntry (maps.sound, row.number, id); break;
            // Fx numbers run from 17 to 47: group 5 up to 31, group 4 from 32 to 38, group 6 from
            // 39. The table has no row in group 7.
            case 4:
            case 5:
            case 6:
            case 7: setEntry (maps.fx, row.number, id); break;
            // MIDI numbers run from 17 to 40, eight each for groups 9, 10 and 11. The table has no
            // row in group 8.
            case 8:
            case 9:
            case 10:
            case 11: setEntry (maps.midi, row.number, id); break;
            // LFO rows go into both the sound and the MIDI map under the same number. Each
            // multiplier has two rows that compete for one place: 48 and 55 are both number 2,
            // with maxima of 5888 and 2816, and 57 and 64 are both number 10. Without the first
            // test the later rows, 55 and 64, would overwrite the sound's entries.
            case 12:
            case 13:
                // The sound keeps the wide LFO multipliers (48, 57), the MIDI track the narrow ones (55, 64).
                if (id != 55 && id != 64)
                    setEntry (maps.sound, row.number, id);
                // With the present row order 55 and 64 would win here anyway, as they come later;
                // the test makes the result independent of that order.
                if (id != 48 && id != 57)
                    setEntry (maps.midi, row.number, id);
                break;
            // Ids 16 to 22 and 25. Their numbers lie between 0 and 8 and would overwrite "None"
            // and the first LFO's entries, so they enter no map. The case of their own keeps them
            // from the message in the default branch.
            case 15: break;
            // Row 15, "None", is number 0 in each of the blocks, so index 0 gives 15 in all three
            // maps once they are built.
            case 16:
                setEntry (maps.sound, row.number, id);
                setEntry (maps.fx, row.number, id);
                setEntry (maps.midi, row.number, id);
                break;
            // Reached by ids 0 to 14 (group -1) and 155 to 170 (group 14), so one fill prints 31
            // lines with the present table. These rows can be found by logical id or object id,
            // but not through a block number.
            default: printStorage ("unmapped parameter: %d\n", id); break;
        }
    }
}

namespace
{
// Caller holds buildMutex.
void buildLocked()
{
    // The fill works on a local object, and the globals are written just in the copy loop below,
    // so they don't pass through the cleared state that fillParameterMaps() starts with.
    ParameterMaps maps;
    fillParameterMaps (maps);
    for (int i = 0; i < numBlockNumbers; ++i)
    {
        soundParamMap[i] = maps.sound[i];
        fxParamMap[i] = maps.fx[i];
        midiParamMap[i] = maps.midi[i];
    }
    // Has to stay the last statement. ensureParameterMapsBuilt() tests the flag without the lock,
    // and its caller may read the maps at once; set any earlier, the flag could let another thread
    // read entries that are not copied yet.
    mapsBuilt.store (true);
}
} // namespace

// Meant for one explicit call at start-up: a second call changes nothing but prints a message.
// Code that can't know whether the maps exist should call ensureParameterMapsBuilt(), which stays
// silent about it.
void buildParameterMaps()
{
    const std::lock_guard<std::mutex> lock (buildMutex);
    // Tested under the lock, so of two threads arriving together one builds and the other, once it
    // gets the mutex, finds the flag set and leaves.
    if (mapsBuilt.load())
    {
        // Another processor of this process may be reading the maps: leave them as they are.
        printStorage ("Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
        return;
    }
    buildLocked();
}

// May be called repeatedly and from several threads. Once the maps exist it costs a single atomic
// load; before that, callers wait on the mutex until the first of them has finished, so on return
// the maps can be read.
void ensureParameterMapsBuilt()
{
    if (mapsBuilt.load())
        return;
    const std::lock_guard<std::mutex> lock (buildMutex);
    // The flag is tested again because another thread may have built the maps while this one
    // waited for the mutex. Without the second test the maps would be rewritten while that
    // thread's callers already read them without a lock.
    if (!mapsBuilt.load())
        buildLocked();
}

// A true result means that the maps are complete and may be read without a lock. A false one can
// be out of date by the time the caller acts on it, so use it for checks, not to decide whether to
// build.
bool parameterMapsBuilt() { return mapsBuilt.load(); }

// Reads the rows directly, so it works before the maps are built. Values are in the table's own
// units: id 99 gives { 0, 720, 120 } and id 19 gives { -5888, 5888, 0 }, so neither a common scale
// nor a minimum of 0 can be assumed.
ParameterRange getParameterRange (std::int32_t logicalParamId)
{
    // An id out of range falls back to row 0, so the caller gets { 0, 0, 0 } and no message. Code
    // that divides by maximum - minimum has to allow for that empty range, which valid rows such
    // as 1 to 3 have as well.
    const auto& row = rows[logicalParamId >= 0 && logicalParamId < numParameters ? static_cast<std::size_t> (logicalParamId) : 0u];
    return { row.min, row.max, row.defaultValue };
}

// Needs no map build. A return value of 0 has three possible causes: an object id out of range,
// which also prints a message; one within range that no row uses, such as 4; or object id 0
// itself. Callers should therefore treat 0 as "no usable parameter". A normal case is 60, which
// gives 26, the filter frequency.
std::int32_t getLogicalParamIdFromTlId (std::int32_t objectId)
{
    if (objectId < 0 || objectId >= numObjectIds)
    {
        printStorage ("getLogicalParamIdFromTlId(): invalid param!");
        return 0;
    }
    return logicalParamIdFromObjectId[static_cast<std::size_t> (objectId)];
}

} // namespace Faltrum
