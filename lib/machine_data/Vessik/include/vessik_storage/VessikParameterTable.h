/*
 * Keeps fixed facts about the parameters in a compile-time table and offers two ways into it.
 * Forward, parameterRow turns a logical id into its row. Backward, a category plus a destination,
 * CC or NRPN number picks a cell in one of three maps; the cell holds a row index, which goes back
 * through parameterRow. The maps are the one piece of state that changes at run time, so
 * buildParameterMaps has to run before a backward lookup can find anything. Row 0 ties the two
 * ways together: an empty cell leads to the same "Invalid parameter" row as a bad id.
 */
#pragma once

// The synthesizers' parameter description table: one row per logical parameter id (the row index),
// shared by both models. Plain C++: the storage layer maps object ids through it without JUCE.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Vessik
{

/** One row of the table. Values are in 1/256 steps of the instrument's display value. */
struct ParameterDescription
{
    // Serves as the first index of all three maps, so it has to stay within 0 to
    // numParameterCategories - 1. Destination and controller numbers mean something only together
    // with it: CC 10 is "Pan" in category 1 (row 97) but "Ext.L Pan" in category 7 (row 144). The
    // rows of a category need not be contiguous. Category 2 covers rows 0, 36 and 276 to 285, and
    // category 5 covers rows 266 to 275 and then 286, so a first and last row cannot stand for a
    // category.
    std::int32_t category;              // object class: 0 arpeggiator, 1 sound, 2 other, 3 macro, 4 track,
                                        // 5 external MIDI, 6 note and trig, 7 effects, 8 CV
    std::int32_t modulationDestination; // destination number within the category, -1 none
    // Mostly 0, but not to be assumed so: "Velocity" starts at 256 (display value 1) and "Micro
    // Timing" at 10496 (41 * 256). Seven rows, 38, 39, 51, 52, 64, 65 and 88, have minimum,
    // maximum and default all at 16384. They have a destination number but neither CC nor NRPN, so
    // they act as modulation targets without an adjustable value. Row 0 has an empty range too, at
    // 0. Code that divides by maximum - minimum has to treat these rows separately, or it divides
    // by zero.
    std::int32_t minimum;
    // Inclusive: "Probability" has both maximum and default at 25600, display value 100. A 7-bit
    // parameter ends at 32512 = 127 * 256, a switch at 256 and an eight-way choice such as
    // "Waveform" of Osc1 at 1792 = 7 * 256. Many 14-bit rows end at 32766 = 2 * 16383, a little
    // under 128 in display terms, and the tuning rows stop at 32638. The number of choices in a
    // stepped row is therefore (maximum - minimum) / 256 + 1, not maximum / 256.
    std::int32_t maximum;
    // Lies within minimum to maximum in every row, so it can be stored without clamping. For a
    // parameter with a centre, such as "Pan", 16384 = 64 * 256 is the neutral value rather than 0.
    // In the Dest rows the default divided by 256 lines up with a destination number of the same
    // category: row 126 holds 8704 = 34 * 256, and destination 34 in category 1 is row 78, "F1
    // Frequency". Renumbering destinations would therefore change what these defaults select.
    // Sibling rows may differ: Osc1 "Level" starts at 25600, Osc2 "Level" at 0.
    std::int32_t defaultValue;
    // Rows with 0 here have minimum, maximum and default as whole multiples of 256, so the low
    // byte carries nothing for them; rows with 1 can need it. The flag does not follow from
    // midiCc, nor midiCc from the flag. "Pitch Bend" and "Aftertouch" are 14-bit without any
    // controller, while "Data Entry" and "NRPN" have a controller pair but 0 here. Code that must
    // know the resolution has to read this field instead of looking for a low-byte controller.
    std::int32_t highResolution; // 1 for 14-bit parameters
    // Compare with -1 exactly to find a row without a controller; a test for "below zero" is
    // wrong, because cc (3) gives 0xFFFF0003, which is negative as well. Once -1 is ruled out, the
    // low 16 bits are the CC number and the high 16 bits the low-byte controller or 0xFFFF. For -1
    // both halves read 0xFFFF, far beyond the 128 cells of a CcMap row. Coarse and fine tune of an
    // oscillator share one pair (rows 40 and 41, rows 53 and 54), so a CC number does not always
    // identify a single row.
    std::int32_t midiCc;         // -1 none; else CC in the low 16 bits, low-byte CC (0xFFFF none) in the high
    // Zero is a real number here ("Performance A"), which is why none has to be -1. To split a
    // value, divide by 128: row 78 holds 168, so MSB 1 and LSB 40. Each number in use belongs to
    // one category only, with 0 to 9 in category 3, 128 to 227 in category 1, 228 and 229 in
    // category 4, 256 to 355 in category 7 and 384 to 483 in category 8. Within category 1, 128
    // and 148 are each held by two rows, coarse and fine tune.
    std::int32_t nrpn;           // MSB * 128 + LSB, -1 none
    // Not the row index, and not to be mixed up with it: "F1 Frequency" is row 78 but has number
    // 110. Apart from row 29 the numbers rise with the row index, with gaps, for example from 103
    // in row 77 to 110 in row 78. Rows 0 and 29 both hold 0, so a search by number cannot tell
    // "Probability" from "Invalid parameter", and the first match from the top is row 0. A number
    // found in no row, such as 47, needs its own handling.
    std::int32_t transmitNumber; // the device's object id, 0..360
    // Needs more than 16 bits, since the largest value is 0x20000; storing it in a 16-bit field
    // would drop the marks of the LFO1 and LFO2 Dest rows. Two kinds of value occur besides 0. One
    // is a nested set of bits from bit 9 upwards: 0x200, 0x600, 0xE00, 0x1E00 and 0x3E00, each
    // containing the one before. The other is a single higher bit, 0x4000 to 0x20000, found only
    // in Dest rows and shared by the Dest A and Dest B of a modulator. A destination number does
    // not imply a non-zero mask: row 80 has destination 37 and mask 0.
    std::int32_t modulationMask; // stored as the parameter's flags
    // Not a key, because names recur: "Speed" stands in the LFO1 and LFO2 rows of categories 1, 7
    // and 8 and in a chorus row. Even groupName and name together are ambiguous across categories,
    // since rows 120, 177 and 246 are all "LFO1" with "Speed". The texts in the table are string
    // literals, so they live as long as the program and must not be freed, and two of them have to
    // be compared by content, not by pointer.
    const char* name;
    // Holds no trailing space, so code that joins it with name has to add the separator itself,
    // and only when this text is not empty; otherwise a name would start with a blank. Whether a
    // row uses it varies even within one section: row 50 has "Osc1 AM" as its whole name and
    // nothing here, while row 49 splits into "Osc1" and "PWM Depth". Likewise "Delay Time" stands
    // alone, but "Feedback" needs its "Delay" to be understood.
    const char* groupName; // display-name prefix, may be empty
    // At most three characters in every row, and empty in some, so a display has to cope with a
    // missing label. The three None rows hold three bytes of 0xB7, which is not valid UTF-8 and
    // has to be converted before it reaches code that expects that encoding. Where char is signed,
    // such a byte reads as a negative number, so cast it to unsigned char before comparing it with
    // 0xB7 or using it as an index. Labels repeat freely: "LEV" and "DEP" each stand in several
    // rows.
    const char* shortName; // in the device character set (0xB7 is a middle dot)
    // Up to five characters, and empty for row 0, for "Active Track" and for rows 266 to 286. The
    // same page name can occur in several categories: "LFO1" and "META" appear in 1, 7 and 8, so
    // rows should be grouped by category and page together. The rows below are filled by position,
    // so a member added before this one shifts every later value in every row. A member added
    // after it would be zero or null in each row that does not give it a value.
    const char* pageName;
};

// Has to equal the number of rows in parameterTable, with the last id one less, 286. Too many rows
// for this number do not compile, but too few do: the array fills the rest with zeros, giving rows
// with null texts that claim category 0, destination 0, CC 0 and NRPN 0. Because the row index is
// the logical id, a new row belongs at the end; inserting one earlier would give every following
// parameter a different id.
constexpr int numParameterRows = 287;
// Sets the outer size of the three maps, which covers categories 0 to 8. A row with category 9
// would need this raised first, as it would otherwise index past the end of each map. Each further
// category costs one row of cells in every map: 112, 128 and 484 entries of 16 bits, or 1448 bytes
// in total.
constexpr int numParameterCategories = 9;

namespace detail
{
// Differs from every result of the cc functions for controller numbers 0 to 127. One argument
// gives 0xFFFF0000 to 0xFFFF007F, two arguments give a value whose high half is at most 0x007F,
// and this constant has all 32 bits set. That is what lets one field tell apart no controller, a
// single controller and a pair. Controller 0 could not play this part, because it is a valid
// number.
constexpr std::int32_t noCc = -1;
/** A controller without a low-byte controller. */
constexpr std::int32_t cc (std::int32_t number) { return static_cast<std::int32_t> (0xFFFF0000u | static_cast<std::uint32_t> (number)); }
/** A 14-bit controller pair: the high byte's number and the low byte's. */
constexpr std::int32_t cc (std::int32_t msb, std::int32_t lsb)
{
    // The first argument ends up in the low half and the second in the high half, the reverse of
    // how the call reads. For cc (16, 48), 48 << 16 is 0x00300000, and adding 16 gives 0x00300010.
    // The shift is done on unsigned values so that no sign bit takes part. Both numbers are
    // expected in 0 to 127; a negative first one would set the whole high half and wipe out the
    // second. The second is passed explicitly because it is not always the first plus 32: the
    // "NRPN" row uses 99 and 98.
    return static_cast<std::int32_t> ((static_cast<std::uint32_t> (lsb) << 16) | static_cast<std::uint32_t> (msb));
}
} // namespace detail

// Fields that no description gives a value for hold -1 (numbers) or "" (texts): the short names of
// rows 1-10, 30, 31 and 36, the destinations of rows 31 and 36, and the controllers and NRPN of row 36.
inline constexpr std::array<ParameterDescription, numParameterRows> parameterTable { {
    // 0
    { 2, -1, 0, 0, 0, 0, detail::noCc, -1, 0, 0, "Invalid parameter", "", "ERR", "" },
    // 1
    { 3, 0, 0, 32512, 0, 0, detail::cc (3), 0, 10, 0, "Performance A", "", "", "PERF" },
    // 2
    { 3, 1, 0, 32512, 0, 0, detail::cc (4), 1, 11, 0, "Performance B", "", "", "PERF" },
    // 3
    { 3, 2, 0, 32512, 0, 0, detail::cc (8), 2, 12, 0, "Performance C", "", "", "PERF" },
    // 4
    { 3, 3, 0, 32512, 0, 0, detail::cc (9), 3, 13, 0, "Performance D", "", "", "PERF" },
    // 5
    { 3, 4, 0, 32512, 0, 0, detail::cc (11), 4, 14, 0, "Performance E", "", "", "PERF" },
    // 6
    { 3, 5, 0, 32512, 0, 0, detail::cc (64), 5, 15, 0, "Performance F", "", "", "PERF" },
    // 7
    { 3, 6, 0, 32512, 0, 0, detail::cc (65), 6, 16, 0, "Performance G", "", "", "PERF" },
    // 8
    { 3, 7, 0, 32512, 0, 0, detail::cc (66), 7, 17, 0, "Performance H", "", "", "PERF" },
    // 9
    { 3, 8, 0, 32512, 0, 0, detail::cc (67), 8, 18, 0, "Performance I", "", "", "PERF" },
    // 10
    { 3, 9, 0, 32512, 0, 0, detail::cc (68), 9, 19, 0, "Performance J", "", "", "PERF" },
    // 11
    { 0, 0, 0, 1792, 0, 0, detail::noCc, -1, 20, 0, "Mode", "", "MOD", "ARP" },
    // 12
    { 0, 1, 0, 24320, 1280, 0, detail::noCc, -1, 21, 0, "Speed", "", "SPD", "ARP" },
    // 13
    { 0, 2, 0, 1792, 512, 0, detail::noCc, -1, 22, 0, "Octave Range", "", "RNG", "ARP" },
    // 14
    { 0, 3, 0, 32512, 3584, 0, detail::noCc, -1, 23, 0, "Note Length", "", "LEN", "ARP" },
    // 15
    { 0, 4, 0, 256, 0, 0, detail::noCc, -1, 24, 0, "Legato", "", "LEG", "ARP" },
    // 16
    { 0, 5, 0, 32512, 16384, 0, detail::noCc, -1, 25, 0, "Note 2", "", "NO2", "ARP" },
    // 17
    { 0, 6, 0, 32512, 16384, 0, detail::noCc, -1, 26, 0, "Note 3", "", "NO3", "ARP" },
    // 18
    { 0, 7, 0, 32512, 16384, 0, detail::noCc, -1, 27, 0, "Note 4", "", "NO4", "ARP" },
    // 19
    { 6, 0, 0, 32512, 12288, 0, detail::noCc, -1, 30, 0, "Main Note", "", "NOT", "NOTE" },
    // 20
    { 6, 1, 256, 32512, 25600, 0, detail::noCc, -1, 31, 0, "Velocity", "", "VEL", "NOTE" },
    // 21
    { 6, 2, 0, 32512, 3584, 0, detail::noCc, -1, 32, 0, "Note Length", "", "LEN", "NOTE" },
    // 22
    { 6, 3, 10496, 22272, 16384, 0, detail::noCc, -1, 33, 0, "Micro Timing", "", "uTM", "NOTE" },
    // 23
    { 6, 4, 0, 32512, 0, 0, detail::noCc, -1, 34, 0, "Global Quantize", "", "GLQ", "NOTE" },
    // 24
    { 6, 5, 0, 256, 0, 0, detail::noCc, -1, 35, 0, "EnvF Retrig", "", "ENV", "NOTE" },
    // 25
    { 6, 6, 0, 256, 0, 0, detail::noCc, -1, 36, 0, "Env2 Retrig", "", "ENV", "NOTE" },
    // 26
    { 6, 7, 0, 256, 0, 0, detail::noCc, -1, 37, 0, "LFO 1 Retrig", "", "LFO", "NOTE" },
    // 27
    { 6, 8, 0, 256, 0, 0, detail::noCc, -1, 38, 0, "LFO 2 Retrig", "", "LFO", "NOTE" },
    // 28
    { 6, 9, 0, 16384, 0, 0, detail::noCc, -1, 39, 0, "Trig Condition", "", "TRC", "NOTE" },
    // 29
    { 6, 10, 0, 25600, 25600, 0, detail::noCc, -1, 0, 0, "Probability", "", "PRB", "NOTE" },
    // 30
    { 4, -1, 0, 32512, 25600, 0, detail::cc (95), 228, 40, 0, "Level", "", "", "TRACK" },
    // 31
    { 4, -1, 0, 256, 0, 0, detail::cc (94), 229, 41, 0, "Track Mute", "", "", "TRACK" },
    // 32
    { 4, -1, 0, 32766, 16384, 1, detail::noCc, -1, 42, 0, "Pitch Bend", "", "PB", "TRACK" },
    // 33
    { 4, -1, 0, 32766, 0, 1, detail::cc (1, 33), -1, 43, 0, "Modulation Wheel", "", "MW", "TRACK" },
    // 34
    { 4, -1, 0, 32766, 0, 1, detail::cc (2, 34), -1, 44, 0, "Breath Controller", "", "BC", "TRACK" },
    // 35
    { 4, -1, 0, 32766, 0, 1, detail::noCc, -1, 45, 0, "Aftertouch", "", "AT", "TRACK" },
    // 36
    { 2, -1, 0, 1280, 0, 0, detail::noCc, -1, 46, 0, "Active Track", "", "", "" },
    // 37 Sound_None
    { 1, 96, 0, 32512, 0, 0, detail::noCc, -1, 50, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
    // 38 Sound_Osc1PitchMod
    { 1, 18, 16384, 16384, 16384, 1, detail::noCc, -1, 55, 0x3E00, "Pitch Mod", "Osc1", "PM1", "OSC1" },
    // 39 Sound_Osc1FreqMod
    { 1, 97, 16384, 16384, 16384, 1, detail::noCc, -1, 56, 0x3E00, "Freq Mod", "Osc1", "FM1", "OSC1" },
    // 40 Sound_Osc1Tune
    { 1, 0, 128, 32638, 16384, 1, detail::cc (16, 48), 128, 57, 0, "Coarse Tune", "Osc1", "TUN", "OSC1" },
    // 41
    { 1, 0, 128, 32638, 16384, 1, detail::cc (16, 48), 128, 58, 0, "Fine Tune", "Osc1", "FIN", "OSC1" },
    // 42 Sound_Osc1Detune
    { 1, 2, 0, 32512, 16384, 0, detail::noCc, 130, 59, 0x3E00, "Linear Detune", "Osc1", "DET", "OSC1" },
    // 43 Sound_Osc1Keytrack
    { 1, 4, 0, 256, 256, 0, detail::noCc, 131, 60, 0x3E00, "Keytrack", "Osc1", "TRK", "OSC1" },
    // 44 Sound_Osc1Level
    { 1, 6, 0, 32512, 25600, 0, detail::cc (69), 132, 61, 0x3E00, "Level", "Osc1", "LEV", "OSC1" },
    // 45 Sound_Osc1Waveform
    { 1, 8, 0, 1792, 0, 0, detail::cc (70), 133, 62, 0x3E00, "Waveform", "Osc1", "WAV", "OSC1" },
    // 46 Sound_Osc1SubOscillator
    { 1, 10, 0, 1024, 0, 0, detail::cc (71), 134, 63, 0x3E00, "Sub Oscillator", "Osc1", "SUB", "OSC1" },
    // 47 Sound_Osc1PulseWidth
    { 1, 12, 0, 32512, 16384, 0, detail::cc (72), 135, 64, 0x3E00, "Pulsewidth", "Osc1", "PW", "OSC1" },
    // 48 Sound_Osc1PwmSpeed
    { 1, 14, 0, 32512, 2560, 0, detail::cc (73), 136, 65, 0x3E00, "PWM Speed", "Osc1", "SPD", "OSC1" },
    // 49 Sound_Osc1PwmDepth
    { 1, 16, 0, 32512, 0, 0, detail::cc (74), 137, 66, 0x3E00, "PWM Depth", "Osc1", "PWM", "OSC1" },
    // 50 Sound_Osc1Am
    { 1, 24, 0, 256, 0, 0, detail::noCc, 158, 67, 0x3E00, "Osc1 AM", "", "AM1", "OSC1" },
    // 51 Sound_Osc2PitchMod
    { 1, 19, 16384, 16384, 16384, 1, detail::noCc, -1, 70, 0x3E00, "Pitch Mod", "Osc2", "PM2", "OSC2" },
    // 52 Sound_Osc2FreqMod
    { 1, 98, 16384, 16384, 16384, 1, detail::noCc, -1, 71, 0x3E00, "Freq Mod", "Osc2", "FM2", "OSC2" },
    // 53 Sound_Osc2Tune
    { 1, 1, 128, 32638, 16384, 1, detail::cc (17, 49), 148, 72, 0, "Coarse Tune", "Osc2", "TUN", "OSC2" },
    // 54
    { 1, 1, 128, 32638, 16384, 1, detail::cc (17, 49), 148, 73, 0, "Fine Tune", "Osc2", "FIN", "OSC2" },
    // 55 Sound_Osc2Detune
    { 1, 3, 0, 32512, 16384, 0, detail::noCc, 150, 74, 0x3E00, "Linear Detune", "Osc2", "DET", "OSC2" },
    // 56 Sound_Osc2Keytrack
    { 1, 5, 0, 256, 256, 0, detail::noCc, 151, 75, 0x3E00, "Keytrack", "Osc2", "TRK", "OSC2" },
    // 57 Sound_Osc2Level
    { 1, 7, 0, 32512, 0, 0, detail::cc (78), 152, 76, 0x3E00, "Level", "Osc2", "LEV", "OSC2" },
    // 58 Sound_Osc2Waveform
    { 1, 9, 0, 1792, 0, 0, detail::cc (79), 153, 77, 0x3E00, "Waveform", "Osc2", "WAV", "OSC2" },
    // 59 Sound_Osc2SubOscillator
    { 1, 11, 0, 1024, 0, 0, detail::cc (80), 154, 78, 0x3E00, "Sub Oscillator", "Osc2", "SUB", "OSC2" },
    // 60 Sound_Osc2PulseWidth
    { 1, 13, 0, 32512, 16384, 0, detail::cc (81), 155, 79, 0x3E00, "Pulsewidth", "Osc2", "PW", "OSC2" },
    // 61 Sound_Osc2PwmSpeed
    { 1, 15, 0, 32512, 9472, 0, detail::cc (82), 156, 80, 0x3E00, "PWM Speed", "Osc2", "SPD", "OSC2" },
    // 62 Sound_Osc2PwmDepth
    { 1, 17, 0, 32512, 0, 0, detail::cc (83), 157, 81, 0x3E00, "PWM Depth", "Osc2", "PWM", "OSC2" },
    // 63 Sound_Osc2Am
    { 1, 25, 0, 256, 0, 0, detail::noCc, 163, 82, 0x3E00, "Osc2 AM", "", "AM2", "OSC2" },
    // 64 Sound_Osc12PitchMod
    { 1, 20, 16384, 16384, 16384, 1, detail::noCc, -1, 85, 0x3E00, "Pitch Mod", "Osc1+2", "PMX", "OSCX" },
    // 65 Sound_Osc12FreqMod
    { 1, 99, 16384, 16384, 16384, 1, detail::noCc, -1, 86, 0x3E00, "Freq Mod", "Osc1+2", "FMX", "OSCX" },
    // 66 Sound_OscSyncMode
    { 1, 26, 0, 768, 0, 0, detail::noCc, 159, 87, 0x3E00, "Sync Mode", "Osc1+2", "SMD", "OSCX" },
    // 67 Sound_OscSyncAmount
    { 1, 27, 0, 32512, 32512, 0, detail::cc (84), 160, 88, 0x3E00, "Sync Amount", "Osc1+2", "SNC", "OSCX" },
    // 68 Sound_OscBendDepth
    { 1, 28, 0, 32512, 16384, 0, detail::cc (85), 161, 89, 0x3E00, "Bend Depth", "Osc1+2", "BND", "OSCX" },
    // 69 Sound_OscSlideTime
    { 1, 29, 0, 32512, 8192, 0, detail::cc (5), 162, 90, 0x3E00, "Note Slide Time", "Osc1+2", "SLI", "OSCX" },
    // 70 Sound_OscNoteSync
    { 1, 30, 0, 256, 0, 0, detail::noCc, 164, 91, 0, "Osc Retrig", "", "TRG", "OSCX" },
    // 71 Sound_OscVibratoFade
    { 1, 31, 0, 32512, 16384, 0, detail::noCc, 165, 92, 0x3E00, "Vibrato Fade", "Osc1+2", "FAD", "OSCX" },
    // 72 Sound_OscVibratoSpeed
    { 1, 32, 0, 32512, 8192, 0, detail::cc (87), 166, 93, 0x3E00, "Vibrato Speed", "Osc1+2", "SPD", "OSCX" },
    // 73 Sound_OscVibratoDepth
    { 1, 33, 0, 32512, 0, 0, detail::cc (88), 167, 94, 0x3E00, "Vibrato Depth", "Osc1+2", "VIB", "OSCX" },
    // 74 Sound_NoiseSampleAndHold
    { 1, 21, 0, 32512, 0, 0, detail::cc (75), 138, 100, 0x3E00, "Noise S&H", "", "SNH", "NOISE" },
    // 75 Sound_NoiseColor
    { 1, 100, 0, 32512, 16384, 0, detail::noCc, 139, 101, 0x3E00, "Noise Color", "", "COL", "NOISE" },
    // 76 Sound_NoiseFade
    { 1, 22, 0, 32512, 16384, 0, detail::cc (76), 140, 102, 0x3E00, "Noise Fade", "", "FAD", "NOISE" },
    // 77 Sound_NoiseLevel
    { 1, 23, 0, 32512, 0, 0, detail::cc (77), 142, 103, 0x3E00, "Noise Level", "", "LEV", "NOISE" },
    // 78 Sound_Filter1Frequency
    { 1, 34, 0, 32766, 32512, 1, detail::cc (18, 50), 168, 110, 0x3E00, "F1 Frequency", "", "FRQ", "FILT" },
    // 79 Sound_Filter1Resonance
    { 1, 35, 0, 32512, 5120, 0, detail::cc (89), 169, 111, 0x3E00, "F1 Resonance", "", "RES", "FILT" },
    // 80 Sound_Filter1Keytrack
    { 1, 37, 0, 32512, 16384, 0, detail::noCc, 171, 112, 0, "F1 Keytrack", "", "TRK", "FILT" },
    // 81 Sound_Filter1EnvDepth
    { 1, 38, 0, 32512, 16384, 0, detail::cc (102), 172, 113, 0x3E00, "F1 EnvF.Depth", "", "DEP", "FILT" },
    // 82 Sound_FilterOverdrive
    { 1, 36, 0, 32512, 16384, 0, detail::cc (86), 170, 114, 0x3E00, "F1 Overdrive", "", "OVR", "FILT" },
    // 83 Sound_Filter2Frequency
    { 1, 39, 0, 32766, 0, 1, detail::cc (19, 51), 173, 115, 0x3E00, "F2 Frequency", "", "FRQ", "FILT" },
    // 84 Sound_Filter2Resonance
    { 1, 40, 0, 32512, 3072, 0, detail::cc (90), 174, 116, 0x3E00, "F2 Resonance", "", "RES", "FILT" },
    // 85 Sound_Filter2Keytrack
    { 1, 42, 0, 32512, 16384, 0, detail::noCc, 176, 117, 0, "F2 Keytrack", "", "TRK", "FILT" },
    // 86 Sound_Filter2EnvDepth
    { 1, 43, 0, 32512, 16384, 0, detail::cc (103), 177, 118, 0x3E00, "F2 EnvF.Depth", "", "DEP", "FILT" },
    // 87 Sound_Filter2Type
    { 1, 41, 0, 1536, 1024, 0, detail::noCc, 175, 119, 0, "F2 Type", "", "TYP", "FILT" },
    // 88 Sound_Filter12Frequency
    { 1, 44, 16384, 16384, 16384, 1, detail::noCc, -1, 120, 0x3E00, "F1+F2 Freq.", "", "F12", "FILT" },
    // 89 Sound_EnvAmpAttack
    { 1, 53, 0, 32512, 0, 0, detail::cc (104), 178, 125, 0x3E00, "EnvA Attack", "", "ATK", "AMP" },
    // 90 Sound_EnvAmpDecay
    { 1, 56, 0, 32512, 16384, 0, detail::cc (105), 179, 126, 0x3E00, "EnvA Decay", "", "DEC", "AMP" },
    // 91 Sound_EnvAmpSustain
    { 1, 59, 0, 32512, 25600, 0, detail::cc (106), 180, 127, 0x3E00, "EnvA Sustain", "", "SUS", "AMP" },
    // 92 Sound_EnvAmpRelease
    { 1, 62, 0, 32512, 2048, 0, detail::cc (107), 181, 128, 0x3E00, "EnvA Release", "", "REL", "AMP" },
    // 93 Sound_EnvAmpShape
    { 1, 65, 0, 2816, 512, 0, detail::noCc, 182, 129, 0x3E00, "EnvA Shape", "", "SHP", "AMP" },
    // 94 Sound_FxChorusSend
    { 1, 45, 0, 32512, 0, 0, detail::cc (91), 183, 130, 0x3E00, "Chorus Send", "", "CHO", "AMP" },
    // 95 Sound_FxDelaySend
    { 1, 46, 0, 32512, 0, 0, detail::cc (92), 184, 131, 0x3E00, "Delay Send", "", "DEL", "AMP" },
    // 96 Sound_FxReverbSend
    { 1, 47, 0, 32512, 0, 0, detail::cc (93), 185, 132, 0x3E00, "Reverb Send", "", "REV", "AMP" },
    // 97 Sound_AmpPan
    { 1, 48, 0, 32512, 16384, 0, detail::cc (10), 186, 133, 0x3E00, "Pan", "", "PAN", "AMP" },
    // 98 Sound_AmpVolume
    { 1, 49, 0, 32512, 25600, 0, detail::cc (7), 187, 134, 0x3E00, "Volume", "", "VOL", "AMP" },
    // 99 Sound_AccentLevel
    { 1, 50, 0, 32512, 8192, 0, detail::noCc, -1, 135, 0x3E00, "Accent Level", "", "ACC", "AMP" },
    // 100 Sound_EnvFilterAttack
    { 1, 51, 0, 32512, 0, 0, detail::cc (108), 188, 140, 0x1E00, "Attack", "EnvF", "ATK", "ENVF" },
    // 101 Sound_EnvFilterDecay
    { 1, 54, 0, 32512, 16384, 0, detail::cc (109), 189, 141, 0x1E00, "Decay", "EnvF", "DEC", "ENVF" },
    // 102 Sound_EnvFilterSustain
    { 1, 57, 0, 32512, 16384, 0, detail::cc (110), 190, 142, 0x1E00, "Sustain", "EnvF", "SUS", "ENVF" },
    // 103 Sound_EnvFilterRelease
    { 1, 60, 0, 32512, 2048, 0, detail::cc (111), 191, 143, 0x1E00, "Release", "EnvF", "REL", "ENVF" },
    // 104 Sound_EnvFilterShape
    { 1, 63, 0, 2816, 512, 0, detail::noCc, 192, 144, 0x1E00, "Shape", "EnvF", "SHP", "ENVF" },
    // 105 Sound_EnvFilterGateLength
    { 1, 66, 0, 32512, 0, 0, detail::noCc, 193, 145, 0, "GateLen", "EnvF", "LEN", "ENVF" },
    // 106 Sound_EnvFilterDest1
    { 1, 68, 0, 32512, 3072, 0, detail::noCc, 194, 146, 0x4000, "Dest A", "EnvF", "DST", "ENVF" },
    // 107 Sound_EnvFilterDepth1
    { 1, 72, 0, 32766, 16384, 1, detail::cc (20, 52), 195, 147, 0x1E00, "Depth A", "EnvF", "DEP", "ENVF" },
    // 108 Sound_EnvFilterDest2
    { 1, 69, 0, 32512, 3328, 0, detail::noCc, 196, 148, 0x4000, "Dest B", "EnvF", "DST", "ENVF" },
    // 109 Sound_EnvFilterDepth2
    { 1, 73, 0, 32766, 16384, 1, detail::cc (21, 53), 197, 149, 0x1E00, "Depth B", "EnvF", "DEP", "ENVF" },
    // 110 Sound_Env2Attack
    { 1, 52, 0, 32512, 0, 0, detail::cc (112), 198, 150, 0x600, "Attack", "Env2", "ATK", "ENV2" },
    // 111 Sound_Env2Decay
    { 1, 55, 0, 32512, 16384, 0, detail::cc (113), 199, 151, 0x600, "Decay", "Env2", "DEC", "ENV2" },
    // 112 Sound_Env2Sustain
    { 1, 58, 0, 32512, 16384, 0, detail::cc (114), 200, 152, 0x600, "Sustain", "Env2", "SUS", "ENV2" },
    // 113 Sound_Env2Release
    { 1, 61, 0, 32512, 2048, 0, detail::cc (115), 201, 153, 0x600, "Release", "Env2", "REL", "ENV2" },
    // 114 Sound_Env2Shape
    { 1, 64, 0, 2816, 512, 0, detail::noCc, 202, 154, 0x600, "Shape", "Env2", "SHP", "ENV2" },
    // 115 Sound_Env2GateLength
    { 1, 67, 0, 32512, 0, 0, detail::noCc, 203, 155, 0, "GateLen", "Env2", "LEN", "ENV2" },
    // 116 Sound_Env2Dest1
    { 1, 70, 0, 32512, 5120, 0, detail::noCc, 204, 156, 0x8000, "Dest A", "Env2", "DST", "ENV2" },
    // 117 Sound_Env2Depth1
    { 1, 74, 0, 32766, 16384, 1, detail::cc (22, 54), 205, 157, 0x600, "Depth A", "Env2", "DEP", "ENV2" },
    // 118 Sound_Env2Dest2
    { 1, 71, 0, 32512, 19456, 0, detail::noCc, 206, 158, 0x8000, "Dest B", "Env2", "DST", "ENV2" },
    // 119 Sound_Env2Depth2
    { 1, 75, 0, 32766, 16384, 1, detail::cc (23, 55), 207, 159, 0x600, "Depth B", "Env2", "DEP", "ENV2" },
    // 120 Sound_Lfo1Speed
    { 1, 76, 0, 32512, 28672, 0, detail::cc (116), 208, 160, 0xE00, "Speed", "LFO1", "SPD", "LFO1" },
    // 121 Sound_Lfo1Mult
    { 1, 78, 0, 8960, 1024, 0, detail::cc (117), 209, 161, 0xE00, "Multiplier", "LFO1", "MUL", "LFO1" },
    // 122 Sound_Lfo1Fade
    { 1, 80, 0, 32512, 16384, 0, detail::noCc, 210, 162, 0xE00, "Fade In/Out", "LFO1", "FAD", "LFO1" },
    // 123 Sound_Lfo1Start
    { 1, 82, 0, 32512, 0, 0, detail::noCc, 211, 163, 0xE00, "Start Phase", "LFO1", "SPH", "LFO1" },
    // 124 Sound_Lfo1Trig
    { 1, 84, 0, 1024, 0, 0, detail::noCc, 212, 164, 0, "Trig Mode", "LFO1", "MOD", "LFO1" },
    // 125 Sound_Lfo1Waveform
    { 1, 86, 0, 1536, 0, 0, detail::noCc, 213, 165, 0, "Waveform", "LFO1", "WAV", "LFO1" },
    // 126 Sound_Lfo1Dest1
    { 1, 88, 0, 32512, 8704, 0, detail::noCc, 214, 166, 0x10000, "Dest A", "LFO1", "DST", "LFO1" },
    // 127 Sound_Lfo1Depth1
    { 1, 92, 0, 32766, 16384, 1, detail::cc (24, 56), 215, 167, 0xE00, "Depth A", "LFO1", "DEP", "LFO1" },
    // 128 Sound_Lfo1Dest2
    { 1, 89, 0, 32512, 9984, 0, detail::noCc, 216, 168, 0x10000, "Dest B", "LFO1", "DST", "LFO1" },
    // 129 Sound_Lfo1Depth2
    { 1, 93, 0, 32766, 16384, 1, detail::cc (25, 57), 217, 169, 0xE00, "Depth B", "LFO1", "DEP", "LFO1" },
    // 130 Sound_Lfo2Speed
    { 1, 77, 0, 32512, 24576, 0, detail::cc (118), 218, 170, 0x200, "Speed", "LFO2", "SPD", "LFO2" },
    // 131 Sound_Lfo2Mult
    { 1, 79, 0, 8960, 1024, 0, detail::cc (119), 219, 171, 0x200, "Multiplier", "LFO2", "MUL", "LFO2" },
    // 132 Sound_Lfo2Fade
    { 1, 81, 0, 32512, 16384, 0, detail::noCc, 220, 172, 0x200, "Fade In/Out", "LFO2", "FAD", "LFO2" },
    // 133 Sound_Lfo2Start
    { 1, 83, 0, 32512, 0, 0, detail::noCc, 221, 173, 0x200, "Start Phase", "LFO2", "SPH", "LFO2" },
    // 134 Sound_Lfo2Trig
    { 1, 85, 0, 1024, 0, 0, detail::noCc, 222, 174, 0, "Trig Mode", "LFO2", "MOD", "LFO2" },
    // 135 Sound_Lfo2Waveform
    { 1, 87, 0, 1536, 0, 0, detail::noCc, 223, 175, 0, "Waveform", "LFO2", "WAV", "LFO2" },
    // 136 Sound_Lfo2Dest1
    { 1, 90, 0, 32512, 12544, 0, detail::noCc, 224, 176, 0x20000, "Dest A", "LFO2", "DST", "LFO2" },
    // 137 Sound_Lfo2Depth1
    { 1, 94, 0, 32766, 16384, 1, detail::cc (26, 58), 225, 177, 0x200, "Depth A", "LFO2", "DEP", "LFO2" },
    // 138 Sound_Lfo2Dest2
    { 1, 91, 0, 32512, 12288, 0, detail::noCc, 226, 178, 0x20000, "Dest B", "LFO2", "DST", "LFO2" },
    // 139 Sound_Lfo2Depth2
    { 1, 95, 0, 32766, 16384, 1, detail::cc (27, 59), 227, 179, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
    // 140 FX_None
    { 7, 73, 0, 32512, 0, 0, detail::noCc, -1, 180, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
    // 141 FX_ExtIn1ChorusSend
    { 7, 4, 0, 32512, 0, 0, detail::cc (12), 256, 190, 0x3E00, "Ext.L Chorus", "", "CHO", "EXT" },
    // 142 FX_ExtIn1DelaySend
    { 7, 5, 0, 32512, 0, 0, detail::cc (13), 257, 191, 0x3E00, "Ext.L Delay", "", "DEL", "EXT" },
    // 143 FX_ExtIn1ReverbSend
    { 7, 6, 0, 32512, 0, 0, detail::cc (14), 258, 192, 0x3E00, "Ext.L Reverb", "", "REV", "EXT" },
    // 144 FX_ExtIn1Pan
    { 7, 2, 0, 32512, 0, 0, detail::cc (10), 259, 193, 0x3E00, "Ext.L Pan", "", "PAN", "EXT" },
    // 145 FX_ExtIn1Lev
    { 7, 0, 0, 32512, 0, 0, detail::cc (7), 260, 194, 0x3E00, "Ext.L Volume", "", "VOL", "EXT" },
    // 146 FX_ExtIn2ChorusSend
    { 7, 7, 0, 32512, 0, 0, detail::cc (28), 261, 195, 0x3E00, "Ext.R Chorus", "", "CHO", "EXT" },
    // 147 FX_ExtIn2DelaySend
    { 7, 8, 0, 32512, 0, 0, detail::cc (29), 262, 196, 0x3E00, "Ext.R Delay", "", "DEL", "EXT" },
    // 148 FX_ExtIn2ReverbSend
    { 7, 9, 0, 32512, 0, 0, detail::cc (30), 263, 197, 0x3E00, "Ext.R Reverb", "", "REV", "EXT" },
    // 149 FX_ExtIn2Pan
    { 7, 3, 0, 32512, 32512, 0, detail::cc (5), 264, 198, 0x3E00, "Ext.R Pan", "", "PAN", "EXT" },
    // 150 FX_ExtIn2Lev
    { 7, 1, 0, 32512, 0, 0, detail::cc (31), 265, 199, 0x3E00, "Ext.R Volume", "", "VOL", "EXT" },
    // 151 FX_ChorusPreDelay
    { 7, 26, 0, 32512, 29952, 0, detail::cc (69), 296, 200, 0x3E00, "Predelay", "Chorus", "PRE", "CHOR" },
    // 152 FX_ChorusSpeed
    { 7, 27, 0, 32512, 13056, 0, detail::cc (70), 297, 201, 0x3E00, "Speed", "Chorus", "SPD", "CHOR" },
    // 153 FX_ChorusDepth
    { 7, 28, 0, 32512, 23040, 0, detail::cc (71), 298, 202, 0x3E00, "Depth", "Chorus", "DEP", "CHOR" },
    // 154 FX_ChorusWidth
    { 7, 29, 0, 32512, 32512, 0, detail::cc (72), 299, 203, 0x3E00, "Width", "Chorus", "WID", "CHOR" },
    // 155 FX_ChorusFeedback
    { 7, 30, 0, 32512, 24576, 0, detail::cc (73), 300, 204, 0x3E00, "Feedback", "Chorus", "FDB", "CHOR" },
    // 156 FX_ChorusHpFilter
    { 7, 31, 0, 32512, 0, 0, detail::cc (74), 301, 205, 0x3E00, "HP Filter", "Chorus", "HPF", "CHOR" },
    // 157 FX_ChorusLpFilter
    { 7, 32, 0, 32512, 32512, 0, detail::cc (75), 302, 206, 0x3E00, "LP Filter", "Chorus", "LPF", "CHOR" },
    // 158 FX_ChorusDelaySend
    { 7, 33, 0, 32512, 0, 0, detail::cc (76), 303, 207, 0x3E00, "Delay Send", "Chorus", "DEL", "CHOR" },
    // 159 FX_ChorusReverbSend
    { 7, 34, 0, 32512, 0, 0, detail::cc (77), 304, 208, 0x3E00, "Reverb Send", "Chorus", "REV", "CHOR" },
    // 160 FX_ChorusSendLevel
    { 7, 35, 0, 32512, 32512, 0, detail::cc (91), 305, 209, 0x3E00, "Mix Volume", "Chorus", "VOL", "CHOR" },
    // 161 FX_DelayTime
    { 7, 36, 0, 32512, 5888, 0, detail::cc (78), 306, 210, 0x3E00, "Delay Time", "", "TIM", "DEL" },
    // 162 FX_DelayMode
    { 7, 37, 0, 256, 0, 0, detail::cc (79), 307, 211, 0x3E00, "Pingpong", "Delay", "X", "DEL" },
    // 163 FX_DelayWidth
    { 7, 39, 0, 32512, 16384, 0, detail::cc (81), 309, 212, 0x3E00, "Stereo Width", "Delay", "WID", "DEL" },
    // 164 FX_DelayFeedback
    { 7, 40, 0, 32512, 8192, 0, detail::cc (82), 310, 213, 0x3E00, "Feedback", "Delay", "FDB", "DEL" },
    // 165 FX_DelayHpFilter
    { 7, 41, 0, 32512, 0, 0, detail::cc (83), 311, 214, 0x3E00, "HP Filter", "Delay", "HPF", "DEL" },
    // 166 FX_DelayLpFilter
    { 7, 42, 0, 32512, 32512, 0, detail::cc (84), 312, 215, 0x3E00, "LP Filter", "Delay", "LPF", "DEL" },
    // 167 FX_DelayOverdrive
    { 7, 43, 0, 32512, 0, 0, detail::cc (85), 313, 216, 0x3E00, "Overdrive", "Delay", "OVR", "DEL" },
    // 168 FX_DelayReverbSend
    { 7, 44, 0, 32512, 0, 0, detail::cc (86), 314, 217, 0x3E00, "Reverb Send", "Delay", "REV", "DEL" },
    // 169 FX_DelaySendLevel
    { 7, 45, 0, 32512, 11520, 0, detail::cc (92), 315, 218, 0x3E00, "Mix Volume", "Delay", "VOL", "DEL" },
    // 170 FX_ReverbPreDelay
    { 7, 46, 0, 32512, 2048, 0, detail::cc (87), 316, 220, 0x3E00, "Pre-delay", "Reverb", "PRE", "REV" },
    // 171 FX_ReverbDecayTime
    { 7, 47, 0, 32512, 8192, 0, detail::cc (88), 317, 221, 0x3E00, "Decay Time", "Reverb", "DEC", "REV" },
    // 172 FX_ReverbShelvingFrequency
    { 7, 48, 0, 32512, 16384, 0, detail::cc (89), 318, 222, 0x3E00, "Shelving Freq", "Reverb", "FRQ", "REV" },
    // 173 FX_ReverbShelvingGain
    { 7, 49, 0, 32512, 16384, 0, detail::cc (90), 319, 223, 0x3E00, "Shelving Gain", "Reverb", "GAI", "REV" },
    // 174 FX_ReverbHpFilter
    { 7, 50, 0, 32512, 0, 0, detail::cc (102), 321, 224, 0x3E00, "HP Filter", "Reverb", "HPF", "REV" },
    // 175 FX_ReverbLpFilter
    { 7, 51, 0, 32512, 32512, 0, detail::cc (103), 322, 225, 0x3E00, "LP Filter", "Reverb", "LPF", "REV" },
    // 176 FX_ReverbSendlevel
    { 7, 52, 0, 32512, 16384, 0, detail::cc (93), 325, 226, 0x3E00, "Mix Volume", "Reverb", "VOL", "REV" },
    // 177 FX_Lfo1Speed
    { 7, 53, 0, 32512, 24576, 0, detail::cc (116), 336, 230, 0xE00, "Speed", "LFO1", "SPD", "LFO1" },
    // 178 FX_Lfo1Mult
    { 7, 55, 0, 5888, 1024, 0, detail::cc (117), 337, 231, 0xE00, "Multiplier", "LFO1", "MUL", "LFO1" },
    // 179 FX_Lfo1Fade
    { 7, 57, 0, 32512, 16384, 0, detail::noCc, 338, 232, 0xE00, "Fade In/Out", "LFO1", "FAD", "LFO1" },
    // 180 FX_Lfo1Start
    { 7, 59, 0, 32512, 0, 0, detail::noCc, 339, 233, 0xE00, "Start Phase", "LFO1", "SPH", "LFO1" },
    // 181 FX_Lfo1Trig
    { 7, 61, 0, 1024, 0, 0, detail::noCc, 340, 234, 0, "Trig Mode", "LFO1", "MOD", "LFO1" },
    // 182 FX_Lfo1Waveform
    { 7, 63, 0, 1536, 0, 0, detail::noCc, 341, 235, 0, "Waveform", "LFO1", "WAV", "LFO1" },
    // 183 FX_Lfo1Dest1
    { 7, 65, 0, 32512, 9216, 0, detail::noCc, 342, 236, 0x10000, "Dest A", "LFO1", "DST", "LFO1" },
    // 184 FX_Lfo1Depth1
    { 7, 69, 0, 32766, 16384, 1, detail::cc (24, 56), 343, 237, 0xE00, "Depth A", "LFO1", "DEP", "LFO1" },
    // 185 FX_Lfo1Dest2
    { 7, 66, 0, 32512, 10240, 0, detail::noCc, 344, 238, 0x10000, "Dest B", "LFO1", "DST", "LFO1" },
    // 186 FX_Lfo1Depth2
    { 7, 70, 0, 32766, 16384, 1, detail::cc (25, 57), 345, 239, 0xE00, "Depth B", "LFO1", "DEP", "LFO1" },
    // 187 FX_Lfo2Speed
    { 7, 54, 0, 32512, 24576, 0, detail::cc (118), 346, 240, 0x200, "Speed", "LFO2", "SPD", "LFO2" },
    // 188 FX_Lfo2Mult
    { 7, 56, 0, 5888, 1024, 0, detail::cc (119), 347, 241, 0x200, "Multiplier", "LFO2", "MUL", "LFO2" },
    // 189 FX_Lfo2Fade
    { 7, 58, 0, 32512, 16384, 0, detail::noCc, 348, 242, 0x200, "Fade In/Out", "LFO2", "FAD", "LFO2" },
    // 190 FX_Lfo2Start
    { 7, 60, 0, 32512, 0, 0, detail::noCc, 349, 243, 0x200, "Start Phase", "LFO2", "SPH", "LFO2" },
    // 191 FX_Lfo2Trig
    { 7, 62, 0, 1024, 0, 0, detail::noCc, 350, 244, 0, "Trig Mode", "LFO2", "MOD", "LFO2" },
    // 192 FX_Lfo2Waveform
    { 7, 64, 0, 1536, 0, 0, detail::noCc, 351, 245, 0, "Waveform", "LFO2", "WAV", "LFO2" },
    // 193 FX_Lfo2Dest1
    { 7, 67, 0, 32512, 6912, 0, detail::noCc, 352, 246, 0x20000, "Dest A", "LFO2", "DST", "LFO2" },
    // 194 FX_Lfo2Depth1
    { 7, 71, 0, 32766, 16384, 1, detail::cc (26, 58), 353, 247, 0x200, "Depth A", "LFO2", "DEP", "LFO2" },
    // 195 FX_Lfo2Dest2
    { 7, 68, 0, 32512, 13312, 0, detail::noCc, 354, 248, 0x20000, "Dest B", "LFO2", "DST", "LFO2" },
    // 196 FX_Lfo2Depth2
    { 7, 72, 0, 32766, 16384, 1, detail::cc (27, 59), 355, 249, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
    // 197 CV_None
    { 8, 68, 0, 32512, 0, 0, detail::noCc, -1, 250, 0x3E00, "None", "", "\xB7\xB7\xB7", "META" },
    // 198 CV_CvCoarse1
    { 8, 0, 0, 32512, 16384, 0, detail::cc (12), 384, 260, 0x3E00, "Coarse Tune", "CV A", "TUN", "CVA" },
    // 199 CV_CvFine1
    { 8, 4, 0, 32512, 16384, 0, detail::cc (13), 385, 261, 0x3E00, "Fine Tune", "CV A", "FIN", "CVA" },
    // 200 CV_CvValue1
    { 8, 8, 0, 32512, 16384, 0, detail::cc (14), 386, 262, 0x3E00, "Value", "CV A", "VAL", "CVA" },
    // 201 CV_CvClock1
    { 8, 12, 0, 2816, 1792, 0, detail::cc (15), 387, 263, 0, "Clock", "CV A", "CLK", "CVA" },
    // 202 CV_CvSource1
    { 8, 16, 0, 1280, 1280, 0, detail::cc (69), 388, 264, 0x3E00, "Source Track", "CV A", "TRK", "CVA" },
    // 203 CV_BendDepth1
    { 8, 60, 0, 32512, 16384, 0, detail::noCc, 389, 265, 0x3E00, "Bend Depth", "CV A", "BND", "CVA" },
    // 204 CV_NoteSlidetime1
    { 8, 64, 0, 32512, 8192, 0, detail::noCc, 390, 266, 0x3E00, "Note Slide Time", "CV A", "SLI", "CVA" },
    // 205 CV_CvCoarse2
    { 8, 1, 0, 32512, 16384, 0, detail::cc (70), 404, 270, 0x3E00, "Coarse Tune", "CV B", "TUN", "CVB" },
    // 206 CV_CvFine2
    { 8, 5, 0, 32512, 16384, 0, detail::cc (71), 405, 271, 0x3E00, "Fine Tune", "CV B", "FIN", "CVB" },
    // 207 CV_CvValue2
    { 8, 9, 0, 32512, 16384, 0, detail::cc (72), 406, 272, 0x3E00, "Value", "CV B", "VAL", "CVB" },
    // 208 CV_CvClock2
    { 8, 13, 0, 2816, 1792, 0, detail::cc (73), 407, 273, 0, "Clock", "CV B", "CLK", "CVB" },
    // 209 CV_CvSource2
    { 8, 17, 0, 1280, 1280, 0, detail::cc (74), 408, 274, 0x3E00, "Source Track", "CV B", "TRK", "CVB" },
    // 210 CV_BendDepth2
    { 8, 61, 0, 32512, 16384, 0, detail::noCc, 409, 275, 0x3E00, "Bend Depth", "CV B", "BND", "CVB" },
    // 211 CV_NoteSlidetime2
    { 8, 65, 0, 32512, 8192, 0, detail::noCc, 410, 276, 0x3E00, "Note Slide Time", "CV B", "SLI", "CVB" },
    // 212 CV_CvCoarse3
    { 8, 2, 0, 32512, 16384, 0, detail::cc (75), 424, 280, 0x3E00, "Coarse Tune", "CV C", "TUN", "CVC" },
    // 213 CV_CvFine3
    { 8, 6, 0, 32512, 16384, 0, detail::cc (76), 425, 281, 0x3E00, "Fine Tune", "CV C", "FIN", "CVC" },
    // 214 CV_CvValue3
    { 8, 10, 0, 32512, 16384, 0, detail::cc (77), 426, 282, 0x3E00, "Value", "CV C", "VAL", "CVC" },
    // 215 CV_CvClock3
    { 8, 14, 0, 2816, 1792, 0, detail::cc (78), 427, 283, 0, "Clock", "CV C", "CLK", "CVC" },
    // 216 CV_CvSource3
    { 8, 18, 0, 1280, 1280, 0, detail::cc (79), 428, 284, 0x3E00, "Source Track", "CV C", "TRK", "CVC" },
    // 217 CV_BendDepth3
    { 8, 62, 0, 32512, 16384, 0, detail::noCc, 429, 285, 0x3E00, "Bend Depth", "CV C", "BND", "CVC" },
    // 218 CV_NoteSlidetime3
    { 8, 66, 0, 32512, 8192, 0, detail::noCc, 430, 286, 0x3E00, "Note Slide Time", "CV C", "SLI", "CVC" },
    // 219 CV_CvCoarse4
    { 8, 3, 0, 32512, 16384, 0, detail::cc (80), 434, 290, 0x3E00, "Coarse Tune", "CV D", "TUN", "CVD" },
    // 220 CV_CvFine4
    { 8, 7, 0, 32512, 16384, 0, detail::cc (81), 435, 291, 0x3E00, "Fine Tune", "CV D", "FIN", "CVD" },
    // 221 CV_CvValue4
    { 8, 11, 0, 32512, 16384, 0, detail::cc (82), 436, 292, 0x3E00, "Value", "CV D", "VAL", "CVD" },
    // 222 CV_CvClock4
    { 8, 15, 0, 2816, 1792, 0, detail::cc (83), 437, 293, 0, "Clock", "CV D", "CLK", "CVD" },
    // 223 CV_CvSource4
    { 8, 19, 0, 1280, 1280, 0, detail::cc (84), 438, 294, 0x3E00, "Source Track", "CV D", "TRK", "CVD" },
    // 224 CV_BendDepth4
    { 8, 63, 0, 32512, 16384, 0, detail::noCc, 439, 295, 0x3E00, "Bend Depth", "CV D", "BND", "CVD" },
    // 225 CV_NoteSlidetime4
    { 8, 67, 0, 32512, 8192, 0, detail::noCc, 440, 296, 0x3E00, "Note Slide Time", "CV D", "SLI", "CVD" },
    // 226 CV_Env1Attack
    { 8, 20, 0, 32512, 0, 0, detail::cc (108), 444, 300, 0x1E00, "Attack", "Env1", "ATK", "ENV1" },
    // 227 CV_Env1Decay
    { 8, 22, 0, 32512, 16384, 0, detail::cc (109), 445, 301, 0x1E00, "Decay", "Env1", "DEC", "ENV1" },
    // 228 CV_Env1Sustain
    { 8, 24, 0, 32512, 16384, 0, detail::cc (110), 446, 302, 0x1E00, "Sustain", "Env1", "SUS", "ENV1" },
    // 229 CV_Env1Release
    { 8, 26, 0, 32512, 2048, 0, detail::cc (111), 447, 303, 0x1E00, "Release", "Env1", "REL", "ENV1" },
    // 230 CV_Env1Shape
    { 8, 28, 0, 2816, 0, 0, detail::noCc, 448, 304, 0, "Shape", "Env1", "SHP", "ENV1" },
    // 231 CV_Env1GateLength
    { 8, 30, 0, 32512, 0, 0, detail::noCc, 449, 305, 0x1E00, "GateLen", "Env1", "LEN", "ENV1" },
    // 232 CV_Env1Dest1
    { 8, 32, 0, 32512, 2048, 0, detail::noCc, 450, 306, 0x4000, "Dest A", "Env1", "DST", "ENV1" },
    // 233 CV_Env1Depth1
    { 8, 36, 0, 32766, 16384, 1, detail::cc (20, 52), 451, 307, 0x1E00, "Depth A", "Env1", "DEP", "ENV1" },
    // 234 CV_Env1Dest2
    { 8, 33, 0, 32512, 2304, 0, detail::noCc, 452, 308, 0x4000, "Dest B", "Env1", "DST", "ENV1" },
    // 235 CV_Env1Depth2
    { 8, 37, 0, 32766, 16384, 1, detail::cc (21, 53), 453, 309, 0x1E00, "Depth B", "Env1", "DEP", "ENV1" },
    // 236 CV_Env2Attack
    { 8, 21, 0, 32512, 0, 0, detail::cc (112), 454, 310, 0x600, "Attack", "Env2", "ATK", "ENV2" },
    // 237 CV_Env2Decay
    { 8, 23, 0, 32512, 16384, 0, detail::cc (113), 455, 311, 0x600, "Decay", "Env2", "DEC", "ENV2" },
    // 238 CV_Env2Sustain
    { 8, 25, 0, 32512, 16384, 0, detail::cc (114), 456, 312, 0x600, "Sustain", "Env2", "SUS", "ENV2" },
    // 239 CV_Env2Release
    { 8, 27, 0, 32512, 2048, 0, detail::cc (115), 457, 313, 0x600, "Release", "Env2", "REL", "ENV2" },
    // 240 CV_Env2Shape
    { 8, 29, 0, 2816, 0, 0, detail::noCc, 458, 314, 0, "Shape", "Env2", "SHP", "ENV2" },
    // 241 CV_Env2GateLength
    { 8, 31, 0, 32512, 0, 0, detail::noCc, 459, 315, 0x600, "GateLen", "Env2", "LEN", "ENV2" },
    // 242 CV_Env2Dest1
    { 8, 34, 0, 32512, 2560, 0, detail::noCc, 460, 316, 0x8000, "Dest A", "Env2", "DST", "ENV2" },
    // 243 CV_Env2Depth1
    { 8, 38, 0, 32766, 16384, 1, detail::cc (22, 54), 461, 317, 0x600, "Depth A", "Env2", "DEP", "ENV2" },
    // 244 CV_Env2Dest2
    { 8, 35, 0, 32512, 2816, 0, detail::noCc, 462, 318, 0x8000, "Dest B", "Env2", "DST", "ENV2" },
    // 245 CV_Env2Depth2
    { 8, 39, 0, 32766, 16384, 1, detail::cc (23, 55), 463, 319, 0x600, "Depth B", "Env2", "DEP", "ENV2" },
    // 246 CV_Lfo1Speed
    { 8, 40, 0, 32512, 28672, 0, detail::cc (116), 464, 320, 0xE00, "Speed", "LFO1", "SPD", "LFO1" },
    // 247 CV_Lfo1Mult
    { 8, 42, 0, 5888, 1024, 0, detail::cc (117), 465, 321, 0xE00, "Multiplier", "LFO1", "MUL", "LFO1" },
    // 248 CV_Lfo1Fade
    { 8, 44, 0, 32512, 16384, 0, detail::noCc, 466, 322, 0xE00, "Fade In/Out", "LFO1", "FAD", "LFO1" },
    // 249 CV_Lfo1Start
    { 8, 46, 0, 32512, 0, 0, detail::noCc, 467, 323, 0xE00, "Start Phase", "LFO1", "SPH", "LFO1" },
    // 250 CV_Lfo1Trig
    { 8, 48, 0, 1024, 0, 0, detail::noCc, 468, 324, 0, "Trig Mode", "LFO1", "MOD", "LFO1" },
    // 251 CV_Lfo1Waveform
    { 8, 50, 0, 1536, 0, 0, detail::noCc, 469, 325, 0, "Waveform", "LFO1", "WAV", "LFO1" },
    // 252 CV_Lfo1Dest1
    { 8, 52, 0, 32512, 2048, 0, detail::noCc, 470, 326, 0x10000, "Dest A", "LFO1", "DST", "LFO1" },
    // 253 CV_Lfo1Depth1
    { 8, 56, 0, 32766, 16384, 1, detail::cc (24, 56), 471, 327, 0xE00, "Depth A", "LFO1", "DEP", "LFO1" },
    // 254 CV_Lfo1Dest2
    { 8, 53, 0, 32512, 2304, 0, detail::noCc, 472, 328, 0x10000, "Dest B", "LFO1", "DST", "LFO1" },
    // 255 CV_Lfo1Depth2
    { 8, 57, 0, 32766, 16384, 1, detail::cc (25, 57), 473, 329, 0xE00, "Depth B", "LFO1", "DEP", "LFO1" },
    // 256 CV_Lfo2Speed
    { 8, 41, 0, 32512, 28672, 0, detail::cc (118), 474, 330, 0x200, "Speed", "LFO2", "SPD", "LFO2" },
    // 257 CV_Lfo2Mult
    { 8, 43, 0, 5888, 1024, 0, detail::cc (119), 475, 331, 0x200, "Multiplier", "LFO2", "MUL", "LFO2" },
    // 258 CV_Lfo2Fade
    { 8, 45, 0, 32512, 16384, 0, detail::noCc, 476, 332, 0x200, "Fade In/Out", "LFO2", "FAD", "LFO2" },
    // 259 CV_Lfo2Start
    { 8, 47, 0, 32512, 0, 0, detail::noCc, 477, 333, 0x200, "Start Phase", "LFO2", "SPH", "LFO2" },
    // 260 CV_Lfo2Trig
    { 8, 49, 0, 1024, 0, 0, detail::noCc, 478, 334, 0, "Trig Mode", "LFO2", "MOD", "LFO2" },
    // 261 CV_Lfo2Waveform
    { 8, 51, 0, 1536, 0, 0, detail::noCc, 479, 335, 0, "Waveform", "LFO2", "WAV", "LFO2" },
    // 262 CV_Lfo2Dest1
    { 8, 54, 0, 32512, 2560, 0, detail::noCc, 480, 336, 0x20000, "Dest A", "LFO2", "DST", "LFO2" },
    // 263 CV_Lfo2Depth1
    { 8, 58, 0, 32766, 16384, 1, detail::cc (26, 58), 481, 337, 0x200, "Depth A", "LFO2", "DEP", "LFO2" },
    // 264 CV_Lfo2Dest2
    { 8, 55, 0, 32512, 2816, 0, detail::noCc, 482, 338, 0x20000, "Dest B", "LFO2", "DST", "LFO2" },
    // 265 CV_Lfo2Depth2
    { 8, 59, 0, 32766, 16384, 1, detail::cc (27, 59), 483, 339, 0x200, "Depth B", "LFO2", "DEP", "LFO2" },
    // 266
    { 5, 0, 0, 32512, 0, 0, detail::noCc, -1, 340, 0, "Ext. CC 1", "", "1", "" },
    // 267
    { 5, 1, 0, 32512, 0, 0, detail::noCc, -1, 341, 0, "Ext. CC 2", "", "2", "" },
    // 268
    { 5, 2, 0, 32512, 0, 0, detail::noCc, -1, 342, 0, "Ext. CC 3", "", "3", "" },
    // 269
    { 5, 3, 0, 32512, 0, 0, detail::noCc, -1, 343, 0, "Ext. CC 4", "", "4", "" },
    // 270
    { 5, 4, 0, 32512, 0, 0, detail::noCc, -1, 344, 0, "Ext. CC 5", "", "5", "" },
    // 271
    { 5, 5, 0, 32512, 0, 0, detail::noCc, -1, 345, 0, "Ext. CC 6", "", "6", "" },
    // 272
    { 5, 6, 0, 32512, 0, 0, detail::noCc, -1, 346, 0, "Ext. CC 7", "", "7", "" },
    // 273
    { 5, 7, 0, 32512, 0, 0, detail::noCc, -1, 347, 0, "Ext. CC 8", "", "8", "" },
    // 274
    { 5, 8, 0, 32512, 0, 0, detail::noCc, -1, 348, 0, "Ext. CC 9", "", "9", "" },
    // 275
    { 5, 9, 0, 32512, 0, 0, detail::noCc, -1, 349, 0, "Ext. CC 10", "", "10", "" },
    // 276
    { 2, -1, 0, 32512, 0, 0, detail::cc (6, 38), -1, 350, 0, "Data Entry", "", "", "" },
    // 277
    { 2, -1, 0, 32512, 0, 0, detail::cc (99, 98), -1, 351, 0, "NRPN", "", "", "" },
    // 278
    { 2, -1, 0, 32512, 0, 0, detail::cc (120), -1, 352, 0, "All Sound Off", "", "", "" },
    // 279
    { 2, -1, 0, 32512, 0, 0, detail::cc (121), -1, 353, 0, "Reset All Controllers", "", "", "" },
    // 280
    { 2, -1, 0, 32512, 0, 0, detail::cc (122), -1, 354, 0, "Local Control", "", "", "" },
    // 281
    { 2, -1, 0, 32512, 0, 0, detail::cc (123), -1, 355, 0, "All Notes Off", "", "", "" },
    // 282
    { 2, -1, 0, 32512, 0, 0, detail::cc (124), -1, 356, 0, "Omni Mode Off", "", "", "" },
    // 283
    { 2, -1, 0, 32512, 0, 0, detail::cc (125), -1, 357, 0, "Omni Mode On", "", "", "" },
    // 284
    { 2, -1, 0, 32512, 0, 0, detail::cc (126), -1, 358, 0, "Mono Mode On", "", "", "" },
    // 285
    { 2, -1, 0, 32512, 0, 0, detail::cc (127), -1, 359, 0, "Poly Mode On", "", "", "" },
    // 286
    { 5, -1, 0, 32512, 0, 0, detail::noCc, -1, 360, 0, "Channel Volume", "", "11", "" },
} };

/** The row of a logical parameter id; row 0 ("Invalid parameter") for an id outside 0..286. */
constexpr const ParameterDescription& parameterRow (int logicalId)
{
    // The range test has to come before the conversion to size_t, since a negative id would turn
    // into a huge index and the array's operator[] does no check of its own. Ids -1 and 287 both
    // give row 0, while 286 gives "Channel Volume". A caller therefore always gets a usable row,
    // but cannot tell a bad id from id 0 without testing the id itself. The result refers into the
    // table, so it stays valid for the whole program run and may be kept by address.
    return parameterTable[logicalId >= 0 && logicalId < numParameterRows ? static_cast<std::size_t> (logicalId) : 0u];
}

// Must exceed the highest modulationDestination in the table, which is 100 ("Noise Color", row
// 75), so cells 101 to 111 are spare. Categories are padded to this one width; category 7 needs
// only 0 to 73 and category 8 only 0 to 68. A destination of -1 must be ruled out before it is
// used as an index. Rows 40 and 41 share destination 0, and rows 53 and 54 share destination 1, so
// in category 1 one cell stands for coarse and fine tune together.
constexpr int numDestinationCells = 112;
// One cell for each 7-bit controller number, 0 to 127, so a data byte from a MIDI control change
// message always fits. The table uses the top of the range: "Poly Mode On" has CC 127. A packed
// midiCc value is not an index; it has to be masked to its low 16 bits first, and a row without a
// controller has to be skipped, as its masked value would be 65535.
constexpr int numCcCells = 128;
// One more than the highest NRPN in the table, 483 in row 265, which is MSB 3 and LSB 99 (3 * 128
// + 99). A row with a higher number needs this raised as well. The NRPN numbers MIDI can express
// run up to 127 * 128 + 127 = 16383, far beyond these cells, so a number taken from received
// messages has to be checked against this limit before it is used as an index.
constexpr int numNrpnCells = 484;

// Row indexes per category and destination, CC or NRPN number; 0 means none.
using DestinationMap = std::array<std::array<std::uint16_t, numDestinationCells>, numParameterCategories>;
using CcMap = std::array<std::array<std::uint16_t, numCcCells>, numParameterCategories>;
using NrpnMap = std::array<std::array<std::uint16_t, numNrpnCells>, numParameterCategories>;

/** Fills the three maps from the table, once per process. A later call reports the redundant call and
    changes nothing; a call made while another thread builds waits until the maps are complete. */
void buildParameterMaps();

/** The maps; all zero until buildParameterMaps has run. */
const DestinationMap& destinationMap();
// Indexed first by category, then by controller number. Once built, ccMap()[1][74] leads to row
// 49, "PWM Depth", and ccMap()[7][74] to row 156, "HP Filter" of the chorus. The caller has to
// know the category its message is meant for, and may have to try more than one: CC 95, "Level",
// belongs to category 4, so the cell for 95 in category 1 is 0. A zero also comes back before the
// maps are built, so it does not prove that a controller is unassigned.
const CcMap& ccMap();
// Indexed by category and the combined number, MSB * 128 + LSB. A message with MSB 1 and LSB 40
// gives 168, and nrpnMap()[1][168] leads to row 78, "F1 Frequency". The track parameters follow
// the sound parameters in number but not in category: 228 is found under category 4, not 1. Take
// the result by reference, because plain auto would copy all 9 * 484 cells, 8712 bytes, and a copy
// made before the build would stay zero.
const NrpnMap& nrpnMap();

} // namespace Vessik
