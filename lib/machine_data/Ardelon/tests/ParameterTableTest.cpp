/*
 * Pins the parameter table to fixed expectations: where each row sits, which storage place and
 * object id it has, and which values it accepts. parameterTable is the shared subject, read by
 * position or through getParameter by logical id. The first two tests check the rows against their
 * group and against a separate list; the next two check that the storage index map and the object
 * id table lead back to the same rows. The last two go through the validators of destination rows
 * and through a data object that knows parameters by identifier.
 */
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include "machine_data/MachineDataObject.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <vector>

namespace
{
using Ardelon::getParameter;
using Ardelon::parameterTable;

// Works on its own copy, so the caller's text stays as it is. The cast matters because
// std::toupper is undefined for negative values other than EOF, which a plain char may hold.
std::string upper (std::string s)
{
    for (auto& c : s)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return s;
}

TEST (ArdelonParameterTable, RowsSitAtTheirIdsWithTheShapeOfTheirGroup)
{
    // Stops the test on a wrong row count, because the fixed id ranges below split exactly 103
    // rows: 0 to 10 are 11 source rows, 11 to 57 are 47 preset rows and 58 to 102 are 45 settings
    // rows.
    ASSERT_EQ (parameterTable.size(), 103u);
    std::set<int> presetIndices, settingsIndices;
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.getLongName());
        EXPECT_EQ (row.getId(), static_cast<int> (i));
        EXPECT_EQ (row.getLongNameUpper(), upper (row.getLongName()));
        EXPECT_EQ (row.getShortNameUpper(), upper (row.getShortName()));
        EXPECT_EQ (row.getSectionNameUpper(), upper (row.getSectionName()));
        const auto r = row.getRange();
        EXPECT_TRUE (row.isValid (r.defaultValue));
        EXPECT_LE (r.min, r.max);
        const bool anyDest = row.isLfoDestination() || row.isEnvDestination() || row.isControlInDestination();
        if (i <= 10)
        {
            EXPECT_EQ (row.getGroup(), Ardelon::groupSource);
            // Source rows have no place in a record. All eleven share the index -1, which
            // parameterIdMap answers with id 0.
            EXPECT_EQ (row.getStorageIndex(), -1);
            EXPECT_EQ (row.getStorageOffset(), 0);
            EXPECT_EQ (row.getStorageSize(), 0);
            EXPECT_EQ (r.step, 256);
            EXPECT_EQ (r.coarseStep, 2048);
            EXPECT_EQ (r.min, 0);
            EXPECT_FALSE (row.isHighResolution());
            EXPECT_FALSE (anyDest);
            EXPECT_EQ (row.getSectionName(), "");
        }
        else if (i <= 57)
        {
            EXPECT_EQ (row.getGroup(), Ardelon::groupPreset);
            EXPECT_EQ (row.getStorageSize(), 2);
            EXPECT_EQ (row.getStorageOffset(), 2 * row.getStorageIndex());
            EXPECT_TRUE (presetIndices.insert (row.getStorageIndex()).second);
            EXPECT_EQ (r.min, 0);
            const auto midi = row.getMidiControllers();
            EXPECT_EQ (row.isHighResolution(), midi.lsb >= 0);
            EXPECT_EQ (row.getMidiCc(), midi.msb);
        }
        else
        {
            EXPECT_EQ (row.getGroup(), Ardelon::groupSettings);
            EXPECT_EQ (row.getStorageSize(), 4);
            // A settings value takes four bytes, but its index still counts units of two, so only
            // even indices occur: index 104 starts at byte 208.
            EXPECT_EQ (row.getStorageOffset(), 2 * row.getStorageIndex());
            EXPECT_EQ (row.getStorageIndex() % 2, 0);
            // Indices 78 to 92 are bytes 156 to 187, a gap of 32 bytes that no settings row may
            // claim. There are 53 even indices from 0 to 104; without the 8 in the gap, 45 remain,
            // one for each settings row.
            EXPECT_TRUE (row.getStorageIndex() < 78 || row.getStorageIndex() > 92);
            EXPECT_TRUE (settingsIndices.insert (row.getStorageIndex()).second);
            EXPECT_FALSE (row.isHighResolution());
            EXPECT_EQ (row.getMidiCc(), -1);
            EXPECT_EQ (row.getMidiControllers().msb, -1);
            EXPECT_FALSE (anyDest);
            EXPECT_EQ (row.getSectionName(), "");
        }
    }
    // With 47 distinct values and a highest of 46, non-negative preset indices fill 0 to 46
    // without a hole. The row count asserted at the top ensures that both sets have members before
    // rbegin is read.
    EXPECT_EQ (presetIndices.size(), 47u);
    EXPECT_EQ (*presetIndices.rbegin(), 46);
    EXPECT_EQ (*settingsIndices.rbegin(), 104);

    // The reserved controllers keep midiCc -1 with their pair set.
    for (int id : { 1, 2, 3, 4 })
    {
        EXPECT_GE (getParameter (id).getMidiControllers().msb, 0);
        EXPECT_EQ (getParameter (id).getMidiCc(), -1);
    }
    EXPECT_EQ (getParameter (13).getLongNameUpper(), "DRIVE");
    EXPECT_EQ (getParameter (46).getSectionNameUpper(), "CONTROL IN A");
}

// Every row as the instrument knows it: the object ids travel as the controller items' arguments,
// the storage offsets place the values in the records, the controllers are what MIDI carries.
TEST (ArdelonParameterTable, EveryRowsNamesPlaceObjectIdRangeAndControllers)
{
    struct Row
    {
        int id;
        const char *longName, *shortName, *section;
        int storageIndex, storageOffset, tlId, kind, min, max, defaultValue, step, coarseStep;
        bool highResolution;
        int msb, lsb, midiCc;
        bool lfo, env, controlIn;
    };
    const Row rows[] = {
#include "ParameterTableRows.inc"
    };
    ASSERT_EQ (std::size (rows), parameterTable.size());
    for (const auto& e : rows)
    {
        const auto& row = getParameter (e.id);
        SCOPED_TRACE (std::to_string (e.id) + " " + e.longName);
        // getParameter answers row 0 for an id outside the table, so this comparison also exposes
        // a listed id that does not exist.
        EXPECT_EQ (row.getId(), e.id);
        EXPECT_EQ (row.getLongName(), e.longName);
        EXPECT_EQ (row.getShortName(), e.shortName);
        EXPECT_EQ (row.getSectionName(), e.section);
        EXPECT_EQ (row.getStorageIndex(), e.storageIndex);
        EXPECT_EQ (row.getStorageOffset(), e.storageOffset);
        EXPECT_EQ (row.getTlId(), e.tlId);
        EXPECT_EQ (row.getKind(), e.kind);
        const auto r = row.getRange();
        EXPECT_EQ (r.min, e.min);
        EXPECT_EQ (r.max, e.max);
        if (e.id > 10) // the source rows state no default
        {
            EXPECT_EQ (r.defaultValue, e.defaultValue);
        }
        EXPECT_EQ (r.step, e.step);
        EXPECT_EQ (r.coarseStep, e.coarseStep);
        EXPECT_EQ (row.isHighResolution(), e.highResolution);
        EXPECT_EQ (row.getMidiControllers().msb, e.msb);
        EXPECT_EQ (row.getMidiControllers().lsb, e.lsb);
        EXPECT_EQ (row.getMidiCc(), e.midiCc);
        EXPECT_EQ (row.isLfoDestination(), e.lfo);
        EXPECT_EQ (row.isEnvDestination(), e.env);
        EXPECT_EQ (row.isControlInDestination(), e.controlIn);
    }
}

TEST (ArdelonParameterTable, StorageIndexMapIsTheInverseOfThePresetRows)
{
    // The 48 keys are the 47 preset indices plus -1, the index that the source rows carry.
    EXPECT_EQ (Ardelon::parameterIdMap.size(), 48u);
    EXPECT_EQ (Ardelon::parameterIdMap.at (-1), 0);
    for (const auto& row : parameterTable)
        if (row.getGroup() == Ardelon::groupPreset)
        {
            EXPECT_EQ (Ardelon::parameterIdMap.at (row.getStorageIndex()), row.getId());
        }
    // 47 is the first index past the preset rows. The lookup has to throw here, whereas
    // getParameter falls back to row 0 for an unknown id.
    EXPECT_THROW (Ardelon::parameterIdMap.at (47), std::out_of_range);
    try
    {
        Ardelon::parameterIdMap.at (-2);
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }
}

// Checks both directions, so that object ids and rows pair up one to one: the first loop follows
// each filled entry to its row, the second follows each row with an object id back to the table.
// Two rows sharing an object id would fail, since an entry holds a single logical id.
TEST (ArdelonParameterTable, ObjectIdTableIsTheInverseOfTheTlIdColumn)
{
    int nonZero = 0;
    for (std::size_t tl = 0; tl < Ardelon::tlIdToLogicalParamId.size(); ++tl)
    {
        const int logicalId = Ardelon::tlIdToLogicalParamId[tl];
        if (logicalId == 0)
            continue;
        ++nonZero;
        EXPECT_EQ (getParameter (logicalId).getTlId(), static_cast<int> (tl));
    }
    EXPECT_EQ (nonZero, 91);
    for (const auto& row : parameterTable)
        if (row.getTlId() != 0)
        {
            EXPECT_EQ (Ardelon::tlIdToLogicalParamId[static_cast<std::size_t> (row.getTlId())], row.getId());
        }

    struct Case
    {
        int tlId;
        int logicalId;
    };
    for (const auto& c : { Case { 10, 5 }, Case { 15, 10 }, Case { 20, 12 }, Case { 53, 45 }, Case { 80, 46 }, Case { 87, 53 },
                           Case { 100, 60 }, Case { 140, 100 }, Case { 200, 58 }, Case { 201, 59 }, Case { 16, 0 }, Case { 0, 0 } })
        EXPECT_EQ (Ardelon::getLogicalParamIdFromTlId (c.tlId), c.logicalId) << c.tlId;

    for (int bad : { 202, -1, INT32_MIN })
    {
        // GetCapturedStdout ends the capture, so each value needs a new one started before the
        // call. The message is compared whole and has no line break at its end.
        testing::internal::CaptureStdout();
        EXPECT_EQ (Ardelon::getLogicalParamIdFromTlId (bad), 0);
        EXPECT_EQ (testing::internal::GetCapturedStdout(), "getLogicalParamIdFromTlId(): invalid param!");
    }
}

TEST (ArdelonParameterTable, DestinationSetsFollowTheFlagsAndTheValidators)
{
    // The lists hold storage indices, not ids: ids 0 to 10 are source rows, which the first test
    // bars from being destinations. The order counts as well, so 14 has to come last.
    const std::vector<int> lfo { 0, 2, 3, 4, 5, 10, 11, 13, 15, 16, 20, 29, 14 };
    const std::vector<int> env { 0, 2, 3, 4, 5, 10, 11, 13, 15, 16, 29, 26, 27, 28, 30, 31, 34, 32, 33, 37, 38, 14 };
    const std::vector<int> ctrl { 0,  2,  3,  4,  5,  10, 11, 13, 15, 16, 20, 29, 17, 18, 19, 21,
                                  22, 23, 24, 35, 36, 26, 27, 28, 30, 31, 34, 32, 33, 37, 38, 14 };
    const auto members = [] (const Ardelon::DestinationSet& s) { return std::vector<int> (s.members.begin(), s.members.begin() + s.size); };
    EXPECT_EQ (members (Ardelon::lfoDestinations()), lfo);
    EXPECT_EQ (members (Ardelon::envDestinations()), env);
    EXPECT_EQ (members (Ardelon::controlInDestinations()), ctrl);

    // The validators of "LFO Dest1", "Env Dest1" and "CV A Dest" accept exactly the flagged rows.
    struct Validator
    {
        int row;
        bool (Ardelon::Parameter::*flag)() const;
    };
    for (const auto& v : { Validator { 41, &Ardelon::Parameter::isLfoDestination }, Validator { 31, &Ardelon::Parameter::isEnvDestination },
                           Validator { 46, &Ardelon::Parameter::isControlInDestination } })
    {
        const auto& dest = getParameter (v.row);
        // A destination value is the target's storage index times 256, so 20 * 256 = 5120 selects
        // index 20. The map turns the index into an id, which fetches the flag that the validator
        // has to agree with.
        for (int index = 0; index <= 46; ++index)
        {
            const auto& target = getParameter (Ardelon::parameterIdMap.at (index));
            EXPECT_EQ (dest.isValid (index * 256), (target.*v.flag)()) << dest.getLongName() << " " << index;
            EXPECT_EQ (dest.isValid (index * 256 + 255), dest.isValid (index * 256)); // the quotient is tested: 300 and 511 are index 1
        }
        // The loop above takes its answers from the flags, so this fixed list is what catches a
        // flag and a validator that are wrong together. 47 and 127 belong to no preset row.
        for (int rejected : { 1, 12, 6, 7, 8, 9, 39, 40, 41, 42, 43, 44, 45, 46, 47, 127 })
            EXPECT_FALSE (dest.isValid (rejected * 256)) << dest.getLongName() << " " << rejected;
    }
    // Together with the list above, these are exactly the indices from 0 to 46 that are missing in
    // env.
    const auto& envDest = getParameter (31);
    for (int rejected : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 35, 36 })
        EXPECT_FALSE (envDest.isValid (rejected * 256)) << rejected;
    const auto& lfoDest = getParameter (41);
    EXPECT_TRUE (lfoDest.isValid (20 * 256));
    EXPECT_TRUE (lfoDest.isValid (29 * 256));
    // Only preset rows get past the section test, because source and settings rows have an empty
    // section name. Their indices, such as -1, therefore never reach the validator.
    for (const auto& row : parameterTable)
        if (row.getSectionName() == "Env" || row.getSectionName() == "LFO")
        {
            EXPECT_FALSE (lfoDest.isValid (row.getStorageIndex() * 256)) << row.getLongName();
        }
    const auto& ctrlDest = getParameter (46);
    for (const auto& row : parameterTable)
        if (row.getSectionName() == "Env")
        {
            EXPECT_EQ (ctrlDest.isValid (row.getStorageIndex() * 256), row.getStorageIndex() != 25) << row.getLongName();
        }
}

// A data object with some rows registered under their logical ids.
class RangeObject : public MachineDataObject
{
public:
    // Registers everything with the range { 0, 1 }, which no case below expects, so a right answer
    // has to come from the table by way of the logical id. The member outside can be used here
    // although it is declared further down, because members are initialised before the constructor
    // body runs.
    RangeObject() : MachineDataObject (32)
    {
        for (const auto& p : Ardelon::presetParameterIds)
            addRangedParameter (*p.id, 0, { 0, 1 }, p.logicalId, -1, -1, 0);
        addRangedParameter (Ardelon::Settings_Tempo, 0, { 0, 1 }, 61, -1, -1, 0);
        addRangedParameter (outside, 0, { 0, 1 }, 500, -1, -1, 0);
    }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
    const juce::Identifier outside { "Test_Outside" };
};

TEST (ArdelonParameterTable, DisplayRangesOfRegisteredParameters)
{
    const RangeObject object;
    struct Case
    {
        const juce::Identifier& id;
        double min, max, defaultValue, step;
        bool highResolution;
    };
    // The table's own ranges are not handed on as they stand. Preset rows have a minimum of 0
    // there, yet two cases expect a negative one, and row 0 steps by 256 there but by 1 here. The
    // high resolution case keeps a step of 256.
    const Case cases[] = {
        { Ardelon::Preset_DistPresetVolume, 0, 127, 100, 1, false },
        { Ardelon::Preset_EqualizerLow, -16384, 16128, 0, 256, true },
        { Ardelon::Preset_EnvDepth2, -128, 127, 0, 1, false },
        { Ardelon::Settings_Tempo, 30, 300, 120, 1, false },
        { Ardelon::Settings_MidiChannel, 0, 0, 0, 1, false }, // not registered with this object
        { object.outside, 0, 0, 0, 1, false },                // row 0
    };
    for (const auto& c : cases)
    {
        const auto r = Ardelon::getParameterRange (object, c.id);
        SCOPED_TRACE (c.id.toString());
        EXPECT_EQ (r.min, c.min);
        EXPECT_EQ (r.max, c.max);
        EXPECT_EQ (r.defaultValue, c.defaultValue);
        EXPECT_EQ (r.step, c.step);
        EXPECT_EQ (r.highResolution, c.highResolution);
    }
    // Comparing addresses shows that the fallback is row 0 itself and not a copy. 103 is the first
    // id past the table.
    EXPECT_EQ (&getParameter (103), &getParameter (0));
    EXPECT_EQ (&getParameter (-1), &getParameter (0));
}

} // namespace
