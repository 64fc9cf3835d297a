/*
 * Holds the parameter table and the lookups and value arithmetic built on it. Constant rows are
 * written with small helper functions, checked at compile time, and turned into Parameter objects,
 * with their formatters and validators, the first time the table is asked for. A row's position is
 * its logical id; storage indexes and TL ids are translated to that id before the row is fetched.
 * Row 0, "Error", is the fallback for ids that are out of range. A Parameter tests a value with
 * its validator before it formats or steps it.
 */
#include "ardelon_storage/ArdelonParameterTable.h"

#include "machine_data/MachineDataObject.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <algorithm>

namespace Ardelon
{

namespace
{
// Text codes of a row's formatters and validator.
enum class Text
{
    // The Q codes divide the raw value by the number in the code: 25600 with Q256 is 100.
    Q256,
    Q120,
    Q1,
    // The B codes take the divisor and also the centre of 16384, so that a value is shown relative
    // to the middle of its range.
    B256,
    B128,
    // The H codes select the hundredths formatter, which rows with an lsb controller use for their
    // long text; HB adds the centre.
    H256,
    HB256,
    HB128,
    T,
    N,
    List,
};

// Picks the validator that makeValidator builds: R checks against the row's own minimum and
// maximum, A accepts anything, and DL, DE and DC check against the targets of the LFO, the
// envelope and the control inputs.
enum class Valid
{
    R,
    A,
    DL,
    DE,
    DC,
};

// One row as plain data; the table's objects are built from these.
struct RowEntry
{
    std::int32_t group;
    std::int32_t id;
    // Counts 16-bit units, and is -1 for a row that isn't stored. Preset and settings rows number
    // their indexes separately, so the same index can occur in both groups.
    std::int32_t storageIndex;
    std::int32_t storageOffset;
    std::int32_t storageSize;
    std::int32_t kind;
    // In the order minimum, maximum, default, step, coarse step, all in raw units.
    ParameterRange range;
    bool highResolution;
    MidiControllerPair midi;
    std::int32_t midiCc;
    // Must be below numTlIds. Several rows share 0, which is never mapped back to a row, and -1
    // marks a preset row without an id.
    std::int32_t tlId;
    const char* dest; // "LEC": LFO, envelope and control input flags, '-' where unset
    const char* longName;
    const char* shortName;
    const char* sectionName;
    Text text;
    Text textLong;
    // Null unless the text code is List. The pointer is kept by the formatter, so the list has to
    // outlive the table.
    const ValueList* list;
    Valid valid;
};

// Sources have no place in storage, hence index -1 and size 0. The controller number is passed
// apart from the msb because reserved rows have an msb, such as 6 or 99, but no controller of
// their own.
constexpr RowEntry source (std::int32_t id, const char* longName, const char* shortName, std::int32_t max, std::int16_t msb,
                           std::int16_t lsb, std::int32_t cc, std::int32_t tlId)
{
    return { groupSource, id,           -1,         0,       0,       kindUnipolar, { 0, max, 0, 256, 2048 },
             false,       { msb, lsb }, cc,         tlId,    "---",   longName,     shortName,
             "",          Text::Q256,   Text::Q256, nullptr, Valid::R };
}

// A preset row: minimum 0, midiCc the msb controller where there is one. The lsb controller, where
// there is one, makes the row high resolution.
constexpr RowEntry preset (std::int32_t id, const char* longName, const char* shortName, const char* section, std::int32_t index,
                           std::int32_t tlId, std::int32_t kind, std::int32_t max, std::int32_t def, std::int32_t step, std::int32_t coarse,
                           std::int16_t msb, std::int16_t lsb, const char* dest, Text text, Text textLong, Valid valid = Valid::R,
                           const ValueList* list = nullptr)
{
    // A preset value takes two bytes, so index 13 lies at byte 26 of the values.
    return { groupPreset, id,           index,    2 * index, 2,    kind,     { 0, max, def, step, coarse },
             lsb >= 0,    { msb, lsb }, msb,      tlId,      dest, longName, shortName,
             section,     text,         textLong, list,      valid };
}

constexpr RowEntry presetList (std::int32_t id, const char* longName, const char* shortName, const char* section, std::int32_t index,
                               std::int32_t tlId, std::int32_t max, std::int32_t def, std::int16_t msb, const ValueList& list)
{
    // List positions are stored in steps of 256: a maximum of 1792 is position 7, which makes
    // eight choices. A list row is no modulation target, hence the "---"; the LFO lists that are
    // targets call preset directly.
    return preset (id, longName, shortName, section, index, tlId, kindList, max, def, 256, 2048, msb, -1, "---", Text::List, Text::List,
                   Valid::R, &list);
}

constexpr RowEntry setting (std::int32_t id, const char* longName, const char* shortName, std::int32_t index, std::int32_t tlId,
                            std::int32_t kind, std::int32_t min, std::int32_t max, std::int32_t def, std::int32_t step, std::int32_t coarse,
                            Text text, const ValueList* list = nullptr)
{
    // A setting takes four bytes while its index counts 16-bit units, so indexes go up in twos:
    // index 4 lies at byte 8 and index 6 at byte 12. Toggles get the validator that accepts any
    // value, so a stored value other than 0 or 1 is still formatted and not shown as "ERR".
    return {
        groupSettings, id,        index, 2 * index, 4,    kind, { min, max, def, step, coarse },      false, { -1, -1 }, -1, tlId, "---",
        longName,      shortName, "",    text,      text, list, text == Text::T ? Valid::A : Valid::R
    };
}

constexpr RowEntry settingList (std::int32_t id, const char* longName, const char* shortName, std::int32_t index, std::int32_t tlId,
                                std::int32_t max, std::int32_t def, const ValueList& list, std::int32_t min = 0)
{
    // Settings lists count in ones, unlike preset lists. The minimum is a parameter because the
    // MIDI channel list starts at -1.
    return setting (id, longName, shortName, index, tlId, kindList, min, max, def, 1, 8, Text::List, &list);
}

constexpr RowEntry toggle (std::int32_t id, const char* longName, const char* shortName, std::int32_t index, std::int32_t tlId,
                           std::int32_t def)
{
    return setting (id, longName, shortName, index, tlId, kindToggle, 0, 1, def, 1, 8, Text::T);
}

constexpr RowEntry level (std::int32_t id, const char* longName, const char* shortName, std::int32_t index, std::int32_t tlId,
                          std::int32_t def)
{
    return setting (id, longName, shortName, index, tlId, kindBipolar, -5500, 5500, def, 1, 8, Text::Q1);
}

using namespace lists;
constexpr std::int32_t full = 32512; // 127 x 256
constexpr std::int32_t fine = 32640; // 255 x 128
// Equal to 64 x 256 and to 128 x 128. Around it, a row up to full in steps of 256 runs from -64 to
// 63, and a row up to fine in steps of 128 from -128 to 127.
constexpr std::int32_t centre = 16384;

// clang-format off
constexpr RowEntry rowEntries[numParameters] = {
    // Sources and reserved entries
    source (0, "Error", "ERR", 0, -1, -1, -1, 0),
    source (1, "Error", "ERR", 0, 6, 38, -1, 0),
    source (2, "Error", "ERR", 0, 99, 98, -1, 0),
    source (3, "Error", "ERR", 0, 120, -1, -1, 0),
    source (4, "Error", "ERR", 0, 121, -1, -1, 0),
    source (5, "Control Voltage A", "CV A", full, 1, 33, 1, 10),
    source (6, "Control Voltage B", "CV B", full, 2, 34, 2, 11),
    source (7, "Expression A", "EXPR A", full, 3, 35, 3, 12),
    source (8, "Expression B", "EXPR B", full, 4, 36, 4, 13),
    source (9, "Footswitch A", "FSW A", 256, 64, -1, 64, 14),
    source (10, "Footswitch B", "FSW B", 256, 65, -1, 65, 15),
    // Preset parameters
    preset (11, "None", "None", "META", 0, -1, kindBipolar, 0, 0, 256, 2048, -1, -1, "LEC", Text::Q256, Text::Q256),
    presetList (12, "Circuit Type", "Circ", "Amp", 1, 20, 1792, 0, 70, circuitTypes),
    preset (13, "Drive", "Drive", "Amp", 2, 21, kindUnipolar, full, centre, 256, 2048, 12, 37, "LEC", Text::Q256, Text::H256),
    preset (14, "Wet Level", "Wet", "Amp", 3, 22, kindUnipolar, full, full, 256, 2048, 11, 38, "LEC", Text::Q256, Text::H256),
    preset (15, "Dry/Wet Mix", "Dry/Wet", "Amp", 4, 23, kindBipolar, full, full, 256, 2048, 8, 39, "LEC", Text::B256, Text::HB256),
    preset (16, "Preset Vol", "Vol", "Amp", 5, 24, kindUnipolar, full, 25600, 256, 2048, 7, -1, "LEC", Text::Q256, Text::Q256),
    preset (17, "EQ Low", "Eq Lo", "EQ", 10, 25, kindBipolar, full, centre, 256, 2048, 9, 40, "LEC", Text::B256, Text::HB256),
    preset (18, "EQ High", "Eq Hi", "EQ", 11, 26, kindBipolar, full, centre, 256, 2048, 10, 41, "LEC", Text::B256, Text::HB256),
    presetList (19, "Filter Type", "Type", "Filter", 12, 27, 3328, 256, 80, filterTypes),
    preset (20, "Filter Freq", "Freq", "Filter", 13, 28, kindUnipolar, full, full, 256, 2048, 74, 42, "LEC", Text::Q256, Text::H256),
    preset (21, "Filter Reso", "Reso", "Filter", 15, 29, kindUnipolar, full, 0, 256, 2048, 71, 43, "LEC", Text::Q256, Text::H256),
    preset (22, "Filter Dirt", "Dirt", "Filter", 16, 30, kindUnipolar, full, 0, 256, 2048, 13, -1, "LEC", Text::Q256, Text::Q256),
    preset (23, "Filter Env", "Env", "Filter", 20, 31, kindBipolar, fine, centre, 128, 1024, 14, 44, "L-C", Text::B128, Text::HB128),
    preset (24, "Filter LFO", "LFO", "Filter", 29, 32, kindBipolar, fine, centre, 128, 1024, 15, 45, "LEC", Text::B128, Text::HB128),
    preset (25, "Trig Level", "Trig", "Env", 17, 33, kindUnipolar, full, full, 256, 2048, 16, 46, "--C", Text::Q256, Text::H256),
    preset (26, "Env Attack", "Atk", "Env", 18, 34, kindUnipolar, full, 0, 256, 2048, 73, -1, "--C", Text::Q256, Text::Q256),
    preset (27, "Env Release", "Rel", "Env", 19, 35, kindUnipolar, full, centre, 256, 2048, 72, -1, "--C", Text::Q256, Text::Q256),
    preset (28, "Env Base", "Base", "Env", 21, 36, kindUnipolar, full, 0, 256, 2048, 17, -1, "--C", Text::Q256, Text::Q256),
    preset (29, "Env Width", "Width", "Env", 22, 37, kindUnipolar, full, full, 256, 2048, 18, -1, "--C", Text::Q256, Text::Q256),
    preset (30, "Env Mode", "Mode", "Env", 25, 38, kindUnipolar, 32000, 21504, 256, 10752, 19, -1, "---", Text::Q256, Text::Q256),
    preset (31, "Env Dest1", "Dest1", "Env", 23, 39, kindDestination, full, 512, 256, 2048, 75, -1, "--C", Text::N, Text::N, Valid::DE),
    preset (32, "Env Depth1", "Depth1", "Env", 24, 40, kindBipolar, fine, centre, 128, 1024, 20, 47, "--C", Text::B128, Text::HB128),
    preset (33, "Env Dest2", "Dest2", "Env", 35, 41, kindDestination, full, 3840, 256, 2048, 76, -1, "--C", Text::N, Text::N, Valid::DE),
    preset (34, "Env Depth2", "Depth2", "Env", 36, 42, kindBipolar, fine, centre, 128, 1024, 21, -1, "--C", Text::B128, Text::B128),
    preset (35, "LFO Wave", "Wave", "LFO", 26, 43, kindList, 1536, 0, 256, 2048, 83, -1, "-EC", Text::List, Text::List, Valid::R, &lfoWaveforms),
    preset (36, "LFO Speed", "Speed", "LFO", 27, 44, kindBipolar, full, 24576, 256, 2048, 22, -1, "-EC", Text::B256, Text::B256),
    preset (37, "LFO Mult", "Mult", "LFO", 28, 45, kindList, 5888, 768, 256, 2048, 23, -1, "-EC", Text::List, Text::List, Valid::R, &lfoMultipliers),
    preset (38, "LFO Fade", "Fade", "LFO", 30, 46, kindBipolar, full, centre, 256, 2048, 24, -1, "-EC", Text::B256, Text::B256),
    preset (39, "LFO Mode", "Mode", "LFO", 31, 47, kindList, 1024, 0, 256, 2048, 25, -1, "-EC", Text::List, Text::List, Valid::R, &lfoModes),
    preset (40, "LFO Start", "Start", "LFO", 34, 48, kindUnipolar, full, 0, 256, 2048, 26, -1, "-EC", Text::Q256, Text::Q256),
    preset (41, "LFO Dest1", "Dest1", "LFO", 32, 49, kindDestination, full, 1024, 256, 2048, 77, -1, "-EC", Text::N, Text::N, Valid::DL),
    preset (42, "LFO Depth1", "Depth1", "LFO", 33, 50, kindBipolar, fine, centre, 128, 1024, 27, 48, "-EC", Text::B128, Text::HB128),
    preset (43, "LFO Dest2", "Dest2", "LFO", 37, 51, kindDestination, full, 3584, 256, 2048, 78, -1, "-EC", Text::N, Text::N, Valid::DL),
    preset (44, "LFO Depth2", "Depth2", "LFO", 38, 52, kindBipolar, fine, centre, 128, 1024, 28, -1, "-EC", Text::B128, Text::B128),
    preset (45, "Filter Pan", "FrqPan", "Filter", 14, 53, kindBipolar, full, centre, 256, 2048, 79, 49, "LEC", Text::B256, Text::HB256),
    preset (46, "CV A Dest", "CV A Dst", "Control In A", 39, 80, kindDestination, full, 3328, 256, 2048, 85, -1, "---", Text::N, Text::N, Valid::DC),
    preset (47, "CV A Depth", "CV A Dep", "Control In A", 40, 81, kindBipolar, fine, centre, 128, 1024, 86, -1, "---", Text::B128, Text::B128),
    preset (48, "Expr A Dest", "Expr A Dst", "Control In A", 41, 82, kindDestination, full, 7424, 256, 2048, 87, -1, "---", Text::N, Text::N, Valid::DC),
    preset (49, "Expr A Depth", "Expr A Dep", "Control In A", 42, 83, kindBipolar, fine, centre, 128, 1024, 88, -1, "---", Text::B128, Text::B128),
    preset (50, "CV B Dest", "CV B Dst", "Control In B", 43, 84, kindDestination, full, 1024, 256, 2048, 89, -1, "---", Text::N, Text::N, Valid::DC),
    preset (51, "CV B Depth", "CV B Dep", "Control In B", 44, 85, kindBipolar, fine, centre, 128, 1024, 90, -1, "---", Text::B128, Text::B128),
    preset (52, "Expr B Dest", "Expr B Dst", "Control In B", 45, 86, kindDestination, full, 5120, 256, 2048, 91, -1, "---", Text::N, Text::N, Valid::DC),
    preset (53, "Expr B Depth", "Expr B Amt", "Control In B", 46, 87, kindBipolar, fine, centre, 128, 1024, 92, -1, "---", Text::B128, Text::B128),
    preset (54, "Threshold", "Thr", "Gate", 6, -1, kindUnipolar, full, 2048, 256, 2048, -1, -1, "---", Text::Q256, Text::Q256),
    preset (55, "Hold", "Hold", "Gate", 7, -1, kindUnipolar, full, centre, 256, 2048, -1, -1, "---", Text::Q256, Text::Q256),
    preset (56, "Release", "Rel", "Gate", 8, -1, kindUnipolar, full, centre, 256, 2048, -1, -1, "---", Text::Q256, Text::Q256),
    preset (57, "Range", "Range", "Gate", 9, -1, kindUnipolar, full, centre, 256, 2048, -1, -1, "---", Text::Q256, Text::Q256),
    // Settings parameters
    toggle (58, "Active", "Active", 0, 200, 0),
    settingList (59, "FX on Channels", "FX on Channels", 94, 201, 2, 0, fxChannels),
    toggle (60, "Active At Start", "Active At Start", 2, 100, 1),
    setting (61, "Internal Tempo", "Internal Tempo", 4, 101, kindUnipolar, 3600, 36000, 14400, 120, 1440, Text::Q120),
    setting (62, "Active Preset Slot", "Preset Slot", 6, 102, kindBipolar, -1, 127, -1, 1, 8, Text::Q1),
    settingList (63, "Analog Input Sensitivity", "Input Sensitivity", 8, 103, 3, 2, inputSensitivities),
    settingList (64, "Noise Gate Mode", "Gate Mode", 10, 104, 1, 0, gateModes),
    settingList (65, "Analog In/Out", "Analog In/Out", 12, 105, 4, 0, inOutModes),
    settingList (66, "Knob Mode", "Knob Mode", 14, 106, 1, 0, knobModes),
    settingList (67, "Turbo Speed", "Turbo Speed", 16, 107, 11, 0, turboSpeeds),
    settingList (68, "MIDI Channel", "MIDI Channel", 18, 108, 15, 0, midiChannels, -1),
    settingList (69, "MIDI OUT Port Func", "OUT Port Func", 20, 109, 2, 0, midiPortFunctions),
    settingList (70, "MIDI THRU Port Func", "THRU Port Func", 22, 110, 2, 0, midiPortFunctions),
    settingList (71, "MIDI Input From", "Input From", 24, 111, 3, 3, midiRoutes),
    settingList (72, "MIDI Output To", "Output To", 26, 112, 3, 3, midiRoutes),
    settingList (73, "Parameter Output Mode", "Param Output", 28, 113, 1, 1, parameterOutputModes),
    toggle (74, "MIDI Clock Receive", "Clock Receive", 30, 114, 0),
    toggle (75, "MIDI Clock Send", "Clock Send", 32, 115, 0),
    toggle (76, "Program Change Receive", "Prog Chg Receive", 34, 116, 0),
    toggle (77, "Program Change Send", "Prog Chg Send", 36, 117, 0),
    toggle (78, "Parameter Input Enabled", "Param Input", 38, 118, 0),
    toggle (79, "Note Input Enabled", "Note Input", 40, 119, 0),
    settingList (80, "Encoder Destination", "Encoder Dest", 42, 120, 1, 0, encoderDestinations),
    settingList (81, "Control Mode", "Control Mode", 44, 121, 3, 0, controlModes),
    level (82, "CV Zero Level", "CV Zero Level", 46, 122, 0),
    level (83, "CV Max Level", "CV Max Level", 48, 123, 5000),
    level (84, "Expr Up Level", "Expr Up Level", 50, 124, 0),
    level (85, "Expr Down Level", "Expr Down Level", 52, 125, 5000),
    level (86, "Footswitch Up Level", "FootSw Up Level", 54, 126, 0),
    level (87, "Footswitch Down Level", "FootSw Down Lev", 56, 127, 5000),
    settingList (88, "Footswitch Dest", "FootSw Dest", 58, 128, 5, 0, footswitchDestinations),
    settingList (89, "Control Mode", "Control Mode", 60, 129, 3, 0, controlModes),
    level (90, "CV Zero Level", "CV Zero Level", 62, 130, 0),
    level (91, "CV Max Level", "CV Max Level", 64, 131, 5000),
    level (92, "Expr Up Level", "Expr Up Level", 66, 132, 0),
    level (93, "Expr Down Level", "Expr Down Level", 68, 133, 5000),
    level (94, "Footswitch Up Level", "FootSw Up Level", 70, 134, 0),
    level (95, "Footswitch Down Level", "FootSw Down Lev", 72, 135, 5000),
    settingList (96, "Footswitch Dest", "FootSw Dest", 74, 136, 5, 0, footswitchDestinations),
    settingList (97, "USB Mode", "USB Mode", 76, 137, 2, 1, usbModes),
    settingList (98, "USB to Main", "USB to Main", 100, 138, 3, 0, usbToMainGains),
    settingList (99, "FX on USB Audio", "FX on USB Audio", 102, 139, 2, 0, fxOnUsbAudioModes),
    settingList (100, "ADC2 Gain", "ADC2 Gain", 104, 140, 5, 0, adcGains),
    settingList (101, "Input Channels", "Input Channels", 96, 0, 2, 2, usbChannelCounts),
    settingList (102, "Output Channels", "Output Channels", 98, 0, 2, 2, usbChannelCounts),
};
// clang-format on

// The ids and TL ids are typed in twice (as the column and as each row's position): hold them together.
constexpr bool rowsInOrder()
{
    // The logical id is used directly as the array index, so a row inserted in the middle without
    // renumbering would shift all later lookups. The upper limit on the TL id keeps invertTlIds
    // inside its table.
    for (std::size_t i = 0; i < numParameters; ++i)
        if (rowEntries[i].id != static_cast<std::int32_t> (i) || rowEntries[i].tlId < -1 ||
            rowEntries[i].tlId >= static_cast<std::int32_t> (numTlIds))
            return false;
    return true;
}
// Evaluated by the compiler, so a misplaced row stops the build and costs nothing at run time.
static_assert (rowsInOrder(), "every row sits at its logical id and has an object id of 0 to 201");

// Called twice for each row, once for the short text and once for the long one. The row itself is
// needed only for lists, whose scale depends on the group.
ParameterFormatter makeFormatter (Text text, const RowEntry& entry)
{
    switch (text)
    {
        case Text::Q256: return QuotientText { 256 };
        case Text::Q120: return QuotientText { 120 };
        case Text::Q1: return QuotientText { 1 };
        case Text::B256: return QuotientText { 256, centre };
        case Text::B128: return QuotientText { 128, centre };
        case Text::H256: return HundredthsText { 256 };
        case Text::HB256: return HundredthsText { 256, centre };
        case Text::HB128: return HundredthsText { 128, centre };
        case Text::T: return ToggleText {};
        case Text::N: return DestinationNameText {};
        case Text::List:
            // Preset lists count in steps of 256; the MIDI channel list starts at -1 ("OFF").
            return ListText { entry.list, entry.group == groupPreset ? 256 : 1, entry.list == &midiChannels ? 1 : 0 };
    }
    // Reached only by a code that isn't one of the enumerators; every named code returns above.
    return QuotientText { 256 };
}

// The destination checks keep a pointer to their target list, so that list must live as long as
// the table.
ParameterValidator makeValidator (const RowEntry& entry)
{
    switch (entry.valid)
    {
        case Valid::R: return RangeCheck { entry.range.min, entry.range.max };
        case Valid::A: return AnyValue {};
        case Valid::DL: return DestinationCheck { &lfoDestinations };
        case Valid::DE: return DestinationCheck { &envDestinations };
        case Valid::DC: return DestinationCheck { &controlInDestinations };
    }
    return RangeCheck { entry.range.min, entry.range.max };
}

Parameter makeRow (std::size_t id)
{
    const auto& s = rowEntries[id];
    // A tlId of -1 is "none": the row carries 0.
    return Parameter (s.group, s.id, s.storageIndex, s.storageOffset, s.storageSize, s.kind, s.range, s.highResolution, s.midi, s.midiCc,
                      s.tlId < 0 ? 0 : s.tlId, s.dest[0] == 'L', s.dest[1] == 'E', s.dest[2] == 'C', s.longName, s.shortName, s.sectionName,
                      makeFormatter (s.text, s), makeFormatter (s.textLong, s), makeValidator (s));
}

template <std::size_t... I>
std::array<Parameter, numParameters> makeRows (std::index_sequence<I...>)
{
    // Expands to makeRow (0), makeRow (1) and so on in order, which builds every element directly
    // from its row without first needing a default-constructed Parameter.
    return { { makeRow (I)... } };
}

std::string toUpper (const std::string& text)
{
    std::string upper (text);
    // The cast matters: toupper is undefined for a negative char, which a byte above 127 can be
    // where char is signed.
    for (auto& c : upper)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return upper;
}

// The remainder that is never negative, for a positive m. C++ gives -256 % 32768 as -256; this
// gives 32512, which is what lets a downward step wrap round to the top of the range.
std::int64_t floorMod (std::int64_t a, std::int64_t m)
{
    const auto r = a % m;
    return r < 0 ? r + m : r;
}

std::int64_t clamp64 (std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
} // namespace

// The upper-case names are made from the members, not from the arguments, which have been moved
// from by then. Members are initialised in the order of their declaration, so each name must be
// declared before its upper-case form.
Parameter::Parameter (std::int32_t group_, std::int32_t id_, std::int32_t storageIndex_, std::int32_t storageOffset_,
                      std::int32_t storageSize_, std::int32_t kind_, ParameterRange range_, bool highResolution_,
                      MidiControllerPair midiControllers_, std::int32_t midiCc_, std::int32_t tlId_, bool lfoDestination_,
                      bool envDestination_, bool controlInDestination_, std::string longName_, std::string shortName_,
                      std::string sectionName_, ParameterFormatter formatter_, ParameterFormatter formatterLong_,
                      ParameterValidator validator_)
    : group (group_),
      id (id_),
      storageIndex (storageIndex_),
      storageOffset (storageOffset_),
      storageSize (storageSize_),
      kind (kind_),
      range (range_),
      highResolution (highResolution_),
      midiControllers (midiControllers_),
      midiCc (midiCc_),
      tlId (tlId_),
      lfoDestination (lfoDestination_),
      envDestination (envDestination_),
      controlInDestination (controlInDestination_),
      longName (std::move (longName_)),
      shortName (std::move (shortName_)),
      sectionName (std::move (sectionName_)),
      longNameUpper (toUpper (longName)),
      shortNameUpper (toUpper (shortName)),
      sectionNameUpper (toUpper (sectionName)),
      formatter (std::move (formatter_)),
      formatterLong (std::move (formatterLong_)),
      validator (std::move (validator_))
{
}

Parameter::~Parameter() = default;

bool Parameter::isValid (std::int32_t value) const { return validator (value); }

// The result always has exactly the requested length, with zero bytes after the text, so its size
// says nothing about how long the text is. Callers that want the text alone must stop at the first
// zero byte.
std::string Parameter::format (const ParameterFormatter& with, std::int32_t value, std::size_t length) const
{
    std::string text (length, '\0');
    if (length == 0)
        return text;
    // A value the validator rejects never reaches the formatter. "ERR" is cut to fit: a length of
    // 2 gives "ER".
    if (!isValid (value))
        std::memcpy (text.data(), "ERR", std::min<std::size_t> (3, length));
    else
        with (text.data(), length, value);
    return text;
}

std::string Parameter::formatValue (std::int32_t value, std::size_t length) const { return format (formatter, value, length); }

std::string Parameter::formatValueLong (std::int32_t value, std::size_t length) const { return format (formatterLong, value, length); }

// Moves a value by an increment in raw units and keeps the result usable. Ordinary rows need one
// addition, then a wrap or a clamp. Destination rows have gaps between their valid targets, so
// they search in the direction of the increment until the validator agrees.
std::int32_t Parameter::stepValue (std::int32_t value, std::int32_t increment, bool wrap) const
{
    // There is no sensible neighbour of an invalid value, so stepping one resets it to the
    // default.
    if (!isValid (value))
        return range.defaultValue;

    // The arithmetic is done in 64 bits because value plus increment can overflow 32 bits. A step
    // of 0 or less is replaced by 1, which keeps the divisions and the cycle valid.
    const std::int64_t min = range.min;
    const std::int64_t max = range.max;
    const std::int64_t step = range.step > 0 ? range.step : 1;
    // Wrapping goes round a cycle of the step grid: max + step is min again.
    const std::int64_t cycle = max - min + step;

    if (kind != kindDestination)
    {
        const std::int64_t s = std::int64_t (value) + increment;
        if (!wrap)
            return static_cast<std::int32_t> (clamp64 (s, min, max));
        // With 0 to 32512 in steps of 256 the cycle is 32768: one step up from 32512 gives 32768,
        // which wraps to 0, and one step down from 0 gives 32512. The clamp is for values off the
        // step grid, whose remainder can fall between the maximum and the end of the cycle.
        return static_cast<std::int32_t> (clamp64 (min + floorMod (s - min, cycle), min, max));
    }

    std::int64_t v = value;
    if (wrap)
    {
        // The walk returns to where it started within one cycle; a start off the cycle may never be
        // met again, so the walk is bounded.
        for (std::int64_t n = 0; n <= cycle; ++n)
        {
            // The increment is applied before the first check, so the starting value is returned
            // only if the walk comes back to it or the increment is 0.
            v = min + floorMod (v + increment - min, cycle);
            if (isValid (static_cast<std::int32_t> (v)))
                return static_cast<std::int32_t> (v);
        }
        return range.defaultValue;
    }

    // Steps over targets the validator rejects and turns back at the ends of the range. No target lies
    // more than a step beyond either end, so a long run outside is crossed in one jump, to where the
    // next step checks the first value within a step of the range.
    std::int64_t inc = increment;
    // The bound leaves room for several passes over the range: with a cycle of 32768 and a step of
    // 256 it is 4 x (128 + 2) = 520. Going from 7424 past the top and back takes about 200 rounds.
    for (std::int64_t n = 0; n <= 4 * (cycle / step + 2); ++n)
    {
        v += inc;
        // The range test must come before the cast: a 64-bit value outside it would be narrowed to
        // some other number, which might pass as valid.
        if (v >= INT32_MIN && v <= INT32_MAX && isValid (static_cast<std::int32_t> (v)))
            return static_cast<std::int32_t> (v);
        // Past the top the walk turns back by single steps, whatever the increment was. If no
        // higher target is valid, it therefore ends at the highest valid one on its way down,
        // which may be the value it started from.
        if (v > max)
        {
            inc = -step;
            if (v > max + 2 * step)
                v -= ((v - max - 1) / step - 1) * step;
        }
        else if (v < min)
        {
            inc = step;
            if (v < min - 2 * step)
                v += (min - step - v + step - 1) / step * step - step;
        }
    }
    // Reached when the bound runs out without a valid target, for instance if the walk is on a
    // grid that misses them all.
    return range.defaultValue;
}

// Built on the first call, which the language makes safe between threads. Code that runs during
// static initialisation can call it without depending on the order of the source files.
const std::array<Parameter, numParameters>& ParameterTable::rows()
{
    static const std::array<Parameter, numParameters> table = makeRows (std::make_index_sequence<numParameters> {});
    return table;
}

// Translates preset storage indexes only. Settings can't be added to the same map, because their
// indexes overlap: index 2 is Drive in a preset and Active At Start in the settings.
const std::map<std::int32_t, std::int32_t>& ParameterIdMap::map()
{
    static const std::map<std::int32_t, std::int32_t> byStorageIndex = []
    {
        std::map<std::int32_t, std::int32_t> m;
        // Pairs of storage index and logical id. They repeat the index column of the preset rows,
        // so a row that moves to another index needs its pair changed as well. The entry for -1
        // leads to the "Error" row.
        const std::pair<std::int32_t, std::int32_t> pairs[] = {
            { -1, 0 },  { 0, 11 },  { 1, 12 },  { 2, 13 },  { 3, 14 },  { 4, 15 },  { 5, 16 },  { 10, 17 }, { 11, 18 }, { 12, 19 },
            { 13, 20 }, { 15, 21 }, { 16, 22 }, { 20, 23 }, { 29, 24 }, { 17, 25 }, { 18, 26 }, { 19, 27 }, { 21, 28 }, { 22, 29 },
            { 25, 30 }, { 23, 31 }, { 24, 32 }, { 35, 33 }, { 36, 34 }, { 26, 35 }, { 27, 36 }, { 28, 37 }, { 30, 38 }, { 31, 39 },
            { 34, 40 }, { 32, 41 }, { 33, 42 }, { 37, 43 }, { 38, 44 }, { 14, 45 }, { 39, 46 }, { 40, 47 }, { 41, 48 }, { 42, 49 },
            { 43, 50 }, { 44, 51 }, { 45, 52 }, { 46, 53 }, { 6, 54 },  { 7, 55 },  { 8, 56 },  { 9, 57 },
        };
        for (const auto& p : pairs)
            m.insert (p);
        return m;
    }();
    return byStorageIndex;
}

// Throws for an index without a pair, unlike getParameter, which falls back to row 0.
std::int32_t ParameterIdMap::at (std::int32_t storageIndex) const
{
    const auto it = map().find (storageIndex);
    if (it == map().end())
        throw std::out_of_range ("invalid map<K, T> key");
    return it->second;
}

namespace
{
constexpr std::array<std::int32_t, numTlIds> invertTlIds()
{
    std::array<std::int32_t, numTlIds> table {};
    // Slots that no row claims stay 0 and so lead to the "Error" row. Rows with a TL id of 0 or -1
    // are skipped: 0 is shared by several rows, and -1 would index outside the table.
    for (const auto& s : rowEntries)
        if (s.tlId > 0)
            table[static_cast<std::size_t> (s.tlId)] = s.id;
    return table;
}
} // namespace

// Constant-initialised: the inverse of the object id column.
constexpr std::array<std::int32_t, numTlIds> tlIdToLogicalParamId = invertTlIds();

// Returns 0 for an id out of range, after printing a message, and also for an unassigned id within
// the range, without one. The caller can't tell the two apart by the result.
std::int32_t getLogicalParamIdFromTlId (std::int32_t tlId)
{
    if (tlId < 0 || tlId >= static_cast<std::int32_t> (numTlIds))
    {
        std::fputs ("getLogicalParamIdFromTlId(): invalid param!", stdout);
        return 0;
    }
    return tlIdToLogicalParamId[static_cast<std::size_t> (tlId)];
}

// Writes the name of a destination into a buffer of the given length. The value is a preset
// storage index times 256: 7424 is index 29, which maps to logical id 24, "Filter LFO".
void findParameterName (char* buffer, std::size_t length, std::int32_t value)
{
    // The lookup comes before the length test, so an unknown target throws even when there is no
    // room to write. Division drops the low byte, so 7424 to 7679 all name the same target.
    const auto logicalId = parameterIdMap.at (value / 256);
    const auto& row = getParameter (logicalId);
    if (length == 0)
        return;
    // Up to 8 bytes the short name is used, beyond that the long one.
    const auto name = length > 8 ? row.getLongName() : row.getShortName();
    const auto n = std::min (name.size(), length);
    std::memcpy (buffer, name.data(), n);
    if (n < length)
        buffer[n] = '\0';
    // Needed when the name fills the buffer, since no terminator was written above. With 8 bytes,
    // "Expr A Dst" is copied as "Expr A D" and ends up as "Expr A ".
    buffer[length - 1] = '\0';
}

const Parameter& getParameter (std::int32_t logicalId)
{
    // An id outside the table gives row 0, so the returned reference is always valid and callers
    // needn't check the id first.
    return parameterTable[logicalId >= 0 && logicalId < static_cast<std::int32_t> (numParameters) ? static_cast<std::size_t> (logicalId)
                                                                                                  : 0];
}

// Translates a row's raw range into the units a control shows. An identifier the object can't map
// to a parameter number gives a default-constructed range.
DisplayRange getParameterRange (const MachineDataObject& object, const juce::Identifier& id)
{
    int logicalId = 0;
    if (!object.getParameterNumber (id, logicalId))
        return {};
    const auto& row = getParameter (logicalId);
    const auto r = row.getRange();
    const double centreValue = row.getKind() == kindBipolar ? centre : 0.0;
    // Ordinary rows are scaled so that one step becomes 1: Internal Tempo, 3600 to 36000 in steps
    // of 120, becomes 30 to 300 with a default of 120. LFO Speed is centred first and becomes -64
    // to 63 with a default of 32. High-resolution rows keep raw units, so that values between two
    // steps remain reachable.
    const double divisor = row.isHighResolution() ? 1.0 : static_cast<double> (r.step);
    return { (r.min - centreValue) / divisor, (r.max - centreValue) / divisor, (r.defaultValue - centreValue) / divisor, r.step / divisor,
             row.isHighResolution() };
}

} // namespace Ardelon
