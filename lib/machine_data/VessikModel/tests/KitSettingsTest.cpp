// The kit vocabulary and lookups, the kit object with its performance macros and sub-objects, and
// the project settings object. Golden bytes are typed from the record layouts.

#include "VessikModelRig.h"

#include "support/TestUtil.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Settings.h"
#include "vessik_model/VessikParameterIds.h"
#include "vessik_storage/VessikByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace Vessik;
using vessiktest::ControllerItem;
using vessiktest::hexBytes;
using vessiktest::Rig;

namespace
{
// Reads one integer parameter. A failed lookup is reported with the identifier but doesn't stop
// the test, so the odd start value is there to stand out in the comparison that follows if
// getValue leaves it untouched.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

juce::String textOf (const MachineDataObject& o, const juce::Identifier& id)
{
    juce::String s;
    EXPECT_TRUE (o.getStringValue (id, s)) << id.toString();
    return s;
}

// Renders bytes as text, sixteen to a row, so that a golden mismatch prints as readable rows. In a
// 38-byte macro record the name fills row one, which leaves 16 and 6 bytes for the other two.
std::string hexOf (const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    // Padding keeps each byte two digits wide (5 becomes "05"), so that columns stay aligned
    // between the expected and actual dumps.
    for (size_t i = 0; i < bytes.size(); ++i)
        s += juce::String::toHexString (bytes[i]).paddedLeft ('0', 2).toStdString() + ((i + 1) % 16 == 0 ? "\n" : " ");
    return s;
}

//==============================================================================
TEST (VessikKitVocabulary, IdentifiersAndLookups)
{
    // A set drops repeats, so finding 193 both in the list and in the set proves that no
    // identifier text occurs twice.
    std::set<std::string> kit;
    for (const auto* id : allKitIds())
    {
        EXPECT_EQ (id->toString().substring (0, 4), "Kit_");
        kit.insert (id->toString().toStdString());
    }
    EXPECT_EQ (allKitIds().size(), 193u);
    EXPECT_EQ (kit.size(), 193u);

    // Walks the indexed lookups over their whole range: 10 macros × (3 single fields + 5 slots × 3
    // fields) = 180 names. The multiset keeps repeats, so a count of one shows that no two index
    // pairs lead to the same identifier, and the check against the kit set shows that each one is
    // listed there. The other 13 kit identifiers have no macro lookup.
    std::multiset<std::string> walked;
    for (std::uint64_t i = 0; i < 10; ++i)
    {
        walked.insert (getPerformanceNameId (i).toString().toStdString());
        walked.insert (getPerformanceValueId (i).toString().toStdString());
        walked.insert (getPerformanceBipolarId (i).toString().toStdString());
        for (std::uint64_t j = 0; j < 5; ++j)
        {
            walked.insert (getPerformanceDestinationId (i, j).toString().toStdString());
            walked.insert (getPerformanceDepthId (i, j).toString().toStdString());
            walked.insert (getPerformanceTrackId (i, j).toString().toStdString());
        }
    }
    EXPECT_EQ (walked.size(), 180u);
    for (const auto& w : walked)
    {
        EXPECT_EQ (walked.count (w), 1u) << w;
        EXPECT_EQ (kit.count (w), 1u) << w;
    }

    // The lookups are called with unsigned indexes, so a caller's -1 arrives as the largest 64-bit
    // value. It must fall out at the upper bound like any other index that is too big.
    const auto minusOne = static_cast<std::uint64_t> (std::int64_t (-1));
    // Holds a reference, not a copy, so the identifiers the lookups return must outlive the table.
    struct Case
    {
        const juce::Identifier& got;
        const char* expected;
    };
    // Indexes count from zero while the names count from one, with slots as letters: (9, 4) is
    // macro 10, slot E. The entries pair the last valid index with the first invalid one, where
    // the text must be empty.
    const Case cases[] = {
        { getPerformanceDestinationId (9, 4), "Kit_Performance10EDestination" },
        { getPerformanceDestinationId (10, 0), "" },
        { getPerformanceDestinationId (0, 5), "" },
        { getPerformanceTrackId (2, 1), "Kit_Performance3BTrack" },
        { getPerformanceDepthId (minusOne, 0), "" },
        { getPerformanceValueId (0), "Kit_Performance1Value" },
        { getPerformanceValueId (10), "" },
        { getPerformanceNameId (9), "Kit_Performance10Name" },
        { getPerformanceBipolarId (minusOne), "" },
        { getTrackMuteId (0), "Settings_TrackMute1" },
        { getTrackMuteId (4), "Settings_TrackMuteFx" },
        { getTrackMuteId (5), "Settings_TrackMuteCv" },
        { getTrackMuteId (6), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got.toString(), c.expected);
    // Compares addresses, not text: an index out of range must give the one shared empty
    // identifier, and repeated calls must give the same object, so that callers may keep the
    // reference.
    EXPECT_EQ (&getPerformanceDestinationId (10, 0), &emptyParameterId());
    EXPECT_EQ (&getPerformanceValueId (3), &getPerformanceValueId (3));

    // Names stop at index 4, the FX track. Index 5 gives an empty string here, although
    // getTrackMuteId has a CV entry at 5.
    EXPECT_EQ (getTrackName (0), "Track 1");
    EXPECT_EQ (getTrackName (3), "Track 4");
    EXPECT_EQ (getTrackName (4), "FX");
    EXPECT_EQ (getTrackName (-1), "");
    EXPECT_EQ (getTrackName (5), "");

    std::set<std::string> settings;
    for (const auto* id : allSettingsIds())
        settings.insert (id->toString().toStdString());
    EXPECT_EQ (settings.size(), 48u);
    EXPECT_EQ (settings.count ("Settings"), 1u);
    EXPECT_EQ (settings.count ("Settings_TrackKbdTransposemask"), 1u);
    EXPECT_EQ (settings.count ("Settings_ExtMidiCcValue10"), 1u);
}

//==============================================================================
TEST (VessikKit, NewKitDefaultsSubObjectsAndRegistration)
{
    // Shows the state of a kit nobody has edited: its default values, the objects it owns and the
    // order in which it registers its parameters.
    Rig rig;
    Kit kit (rig.interface());
    EXPECT_EQ (textOf (kit, Kit_Name), "NEW KIT");
    for (std::uint64_t i = 0; i < 10; ++i)
    {
        // Default macro names are single letters, from "A" for index 0 to "J" for index 9.
        EXPECT_EQ (textOf (kit, getPerformanceNameId (i)), juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)));
        // Depth is centred on 32768, so the default 16384 is a negative depth: 16384 - 32768 =
        // -16384.
        for (std::uint64_t j = 0; j < 5; ++j)
            EXPECT_EQ (valueOf (kit, getPerformanceDepthId (i, j)), 16384);
    }
    struct Initial
    {
        const juce::Identifier& id;
        int value;
    };
    // Levels are held in steps of 256, so 25600 is 100 × 256. A mask of -1 has all its bits set.
    const Initial initial[] = {
        { Kit_TrackLevel1, 25600 },
        { Kit_TrackLevelFx, 25600 },
        { Kit_PolyMode, 1 },
        { Kit_PolyUnisonDetune, 32 },
        { Kit_PolyUnisonPanSpread, 32 },
        { Kit_VoiceMuteFromMainMask, -1 },
        { Kit_VoiceMuteFromFxMask, -1 },
        { Kit_PolyGroup, 0 },
        { Kit_Performance1Value, 0 },
        { Kit_Performance4Bipolar, 0 },
        { Kit_Performance2CTrack, 0 },
        { Kit_Performance2CDestination, 0 },
    };
    for (const auto& i : initial)
        EXPECT_EQ (valueOf (kit, i.id), i.value) << i.id.toString();

    // The sounds, FX and CV objects share the kit's interface pointer and already run their own
    // threads after construction. The kit's own thread does not run until someone starts it.
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (kit.getSound (t).getTrackIndex(), t);
        EXPECT_EQ (kit.getSound (t).getInterface(), rig.interface());
        EXPECT_TRUE (kit.getSound (t).isThreadRunning()) << t;
    }
    EXPECT_EQ (kit.getFx().getInterface(), rig.interface());
    EXPECT_EQ (kit.getCv().getInterface(), rig.interface());
    EXPECT_TRUE (kit.getFx().isThreadRunning());
    EXPECT_TRUE (kit.getCv().isThreadRunning());
    EXPECT_FALSE (kit.isThreadRunning());

    // The registration order is fixed: name at 0, poly and mask parameters at 1 to 7, then ten
    // values, ten names and ten bipolar flags. The 150 slot fields follow from 38, as destination,
    // track and depth for each slot, and the five levels close the list. Inserting a parameter
    // shifts the positions after it.
    const auto ids = kit.getIds();
    ASSERT_EQ (ids.size(), 193u);
    EXPECT_EQ (ids[0], Kit_Name);
    EXPECT_EQ (ids[1], Kit_PolyGroup);
    EXPECT_EQ (ids[8], Kit_Performance1Value);
    EXPECT_EQ (ids[18], Kit_Performance1Name);
    EXPECT_EQ (ids[28], Kit_Performance1Bipolar);
    EXPECT_EQ (ids[38], Kit_Performance1ADestination);
    EXPECT_EQ (ids[39], Kit_Performance1ATrack);
    EXPECT_EQ (ids[40], Kit_Performance1ADepth);
    EXPECT_EQ (ids[187], Kit_Performance10EDepth);
    EXPECT_EQ (ids[188], Kit_TrackLevel1);
    EXPECT_EQ (ids[192], Kit_TrackLevelFx);

    std::vector<std::string> names;
    for (const auto& id : kit.getAutomatableIds (0))
        names.push_back (kit.getDisplayName (id).toStdString());
    EXPECT_EQ (names, (std::vector<std::string> { "Performance A", "Performance B", "Performance C", "Performance D", "Performance E",
                                                  "Performance F", "Performance G", "Performance H", "Performance I", "Performance J",
                                                  "T1 Level", "T2 Level", "T3 Level", "T4 Level", "T5 Level" }));
    // The track levels share number 30, so the second argument, the track index, picks among them.
    // The macro value is found by number alone.
    EXPECT_EQ (kit.findIdByParameterNumber (30, 4), Kit_TrackLevelFx);
    EXPECT_EQ (kit.findIdByParameterNumber (30, 1), Kit_TrackLevel2);
    EXPECT_EQ (kit.findIdByParameterNumber (3), Kit_Performance3Value);
}

// Separates the two ways out of the kit. Macro values and track levels travel as controller
// values, while the other parameters tried here go out as part of a whole record.
TEST (VessikKit, ControllerValuesAndWhatEachResendSends)
{
    Rig rig;
    {
        // Without an interface the sends report failure. The inner scope destroys this kit and its
        // sub-objects before the linked one is built.
        Kit unlinked (nullptr);
        EXPECT_FALSE (unlinked.transmitToMachine (Kit_TrackLevelFx, 20000));
        EXPECT_FALSE (unlinked.resendToMachine (Kit_Name));
        EXPECT_FALSE (unlinked.transmitPerformanceSetup (0));
    }
    Kit kit (rig.interface());
    EXPECT_TRUE (kit.transmitToMachine (Kit_TrackLevelFx, 20000));
    EXPECT_TRUE (kit.transmitToMachine (Kit_Performance3Value, 256));
    EXPECT_FALSE (kit.transmitToMachine (juce::Identifier(), 1));
    EXPECT_FALSE (kit.transmitToMachine (Sound_AmpPan, 1)) << "not a kit parameter";
    // Storing a value this way sends nothing. Only the resend after it puts 1234 on the wire,
    // which is why the list below has three items and not four.
    ASSERT_TRUE (kit.setValueFromMachine (Kit_TrackLevel2, 1234, false));
    EXPECT_TRUE (kit.resendToMachine (Kit_TrackLevel2));
    rig.flush();
    // The third field carries the track index: 4 for the FX level, 1 for track 2, and 0 for a
    // macro, which belongs to no track. The two rejected identifiers must leave no item here.
    const std::vector<ControllerItem> expected { { 14, 0, 4, 40, 20000 }, { 14, 0, 0, 12, 256 }, { 14, 0, 1, 40, 1234 } };
    EXPECT_EQ (rig.controllers(), expected);
    EXPECT_TRUE (rig.records().empty());

    struct Resend
    {
        const juce::Identifier& id;
        uint8_t dataType;
        uint16_t argument;
        size_t length;
    };
    // A macro field resends its whole macro under type 16, with the zero-based macro index as the
    // argument: macro 10 gives 9. Kit-wide fields resend the kit setup under type 15 with argument
    // 0. The lengths are 16 name bytes + 5 slots × 4 + 2 = 38, and 16 + 7 = 23.
    const Resend resends[] = {
        { Kit_Performance10EDepth, 16, 9, 38 }, { Kit_Performance1Name, 16, 0, 38 }, { Kit_Performance4CTrack, 16, 3, 38 },
        { Kit_Performance7Bipolar, 16, 6, 38 }, { Kit_PolyMode, 15, 0, 23 },         { Kit_Name, 15, 0, 23 },
        { Kit_VoiceMuteFromFxMask, 15, 0, 23 },
    };
    for (const auto& r : resends)
        EXPECT_TRUE (kit.resendToMachine (r.id)) << r.id.toString();
    const auto records = rig.records();
    // Stops the test on a wrong count, because the loop uses the same index for both lists. Each
    // resend must yield one record, in call order.
    ASSERT_EQ (records.size(), std::size (resends));
    for (size_t k = 0; k < records.size(); ++k)
    {
        SCOPED_TRACE (resends[k].id.toString());
        EXPECT_EQ (records[k].command, 0x10);
        EXPECT_EQ (records[k].dataType, resends[k].dataType);
        EXPECT_EQ (records[k].argument, resends[k].argument);
        EXPECT_EQ (records[k].payload.size(), resends[k].length);
    }
    EXPECT_TRUE (rig.instrument.protocolErrors().empty());
}

// Macro record, device order: name (16 bytes), five slots {depth (big-endian), track, destination},
// value, bipolar.
const char* const goldenMacro = "4C 45 41 44 00 00 00 00 00 00 00 00 00 00 00 00" // "lead" sent as "LEAD"
                                "03 E8 02 60"                                     // A: 33768 - 32768, track 3, destination 96
                                "C0 00 00 00 C0 00 00 00 C0 00 00 00"             // B..D: the kit's default depth 16384
                                "80 00 05 02"                                     // E: depth 0, the CV track, destination 2
                                "7F 01";                                          // value 32512 / 256, bipolar 256 sent as on

// Kit setup: name, then poly group, mode, layering, detune, spread, the two voice masks.
const char* const goldenKitSetup = "4E 45 57 20 4B 49 54 00 00 00 00 00 00 00 00 00" // "NEW KIT"
                                   "00 01 00 20 20 FF FF";                           // masks -1 sent as FF

// Checks the outgoing bytes of a macro and of the kit setup, then feeds the same macro bytes to a
// second kit to see what survives the trip.
TEST (VessikKit, MacroAndKitSetupGoldenBytesBothWays)
{
    Rig rig;
    Kit kit (rig.interface());
    // Values are stored at a finer scale than the record holds. Destination 24576 / 256 = 96,
    // value 32512 / 256 = 127, and destination 600 / 256 is cut to 2, so its remainder is lost.
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3ADepth, 33768, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3ATrack, 2, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3ADestination, 24576, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3EDepth, 0, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3ETrack, 5, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3EDestination, 600, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3Value, 32512, false));
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance3Bipolar, 256, false));
    // A name edit goes at once, on the editing thread, upper-cased.
    kit.setValueFromGui2 (Kit_Performance3Name, juce::String ("lead"));
    EXPECT_TRUE (kit.transmitKitSetup());

    const auto records = rig.records();
    // Two records and no more: the name edit has already sent the macro, so it comes before the
    // setup, and the stored values above sent nothing themselves.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].dataType, 16);
    EXPECT_EQ (records[0].argument, 2);
    const auto macro = hexBytes (goldenMacro, 38);
    EXPECT_EQ (hexOf (records[0].payload), hexOf (macro));
    EXPECT_EQ (records[1].dataType, 15);
    EXPECT_EQ (records[1].argument, 0);
    EXPECT_EQ (hexOf (records[1].payload), hexOf (hexBytes (goldenKitSetup, 23)));

    // Back through the loader of a reported macro.
    perfParamStorage_v0_t device;
    perfParam_t host;
    // The golden bytes are in device order, so they go into the device struct first and are then
    // swapped into host order. The loader expects the host form; a depth left unswapped would read
    // 03 E8 as E8 03 on a little-endian machine.
    std::memcpy (&device, macro.data(), sizeof device);
    byteSwapNamedModulation (&device, &host);
    Kit loaded (nullptr);
    // Set beforehand to a number the record doesn't contain. The record's 7F would become 32512,
    // so finding 1024 afterwards proves that the loader skipped the value.
    ASSERT_TRUE (loaded.setValueFromMachine (Kit_Performance3Value, 1024, false));
    ASSERT_TRUE (loaded.setPerformanceFromStorage (host, 2));
    EXPECT_EQ (textOf (loaded, Kit_Performance3Name), "LEAD");
    struct Expect
    {
        const juce::Identifier& id;
        int value;
    };
    // Two fields come back changed, because the record keeps less detail: destination 600 returns
    // as 2 × 256 = 512, and bipolar 256, sent as 1, returns as 1.
    const Expect expected[] = {
        { Kit_Performance3ADepth, 33768 },
        { Kit_Performance3ATrack, 2 },
        { Kit_Performance3ADestination, 24576 },
        { Kit_Performance3BDepth, 16384 },
        { Kit_Performance3BTrack, 0 },
        // Destination 0 on track 1 is Sound_Osc1Tune, which no macro may modulate: it becomes none.
        { Kit_Performance3BDestination, 24576 },
        { Kit_Performance3EDepth, 0 },
        { Kit_Performance3ETrack, 5 },
        { Kit_Performance3EDestination, 512 },
        { Kit_Performance3Bipolar, 1 },
        { Kit_Performance3Value, 1024 },
    };
    for (const auto& e : expected)
        EXPECT_EQ (valueOf (loaded, e.id), e.value) << e.id.toString();

    // A long name goes as its first 16 bytes, without a zero byte.
    ASSERT_TRUE (kit.setStringValueFromMachine (Kit_Performance1Name, "LEAD SYNTH PATCH XY"));
    perfParamStorage_v0_t record;
    ASSERT_TRUE (kit.buildPerformanceSetup (0, record));
    // The length is given explicitly because a full name field has no terminator to stop at.
    EXPECT_EQ (std::string (record.name, 16), "LEAD SYNTH PATCH");
    // Valid macro indexes are 0 to 9. This kit is linked, so it is the index that makes the
    // transmit fail as well.
    EXPECT_FALSE (kit.buildPerformanceSetup (10, record));
    EXPECT_FALSE (kit.transmitPerformanceSetup (-1));
}

TEST (VessikKit, ConversionCases)
{
    // There is no Rig in this test, so JUCE is initialised here. It must stay declared before the
    // kit, as locals are destroyed in reverse order and the kit has to go first.
    juce::ScopedJuceInitialiser_GUI juce;
    Kit kit (nullptr);
    perfParamStorage_v0_t record;
    struct Depth
    {
        int value;
        int16_t field;
        int back;
    };
    // The record field is the value minus 32768, held within int16_t. 65536 would give 32768, one
    // too many, so it ends at 32767 and comes back as 65535.
    for (const auto& d :
         { Depth { 32768, 0, 32768 }, Depth { 0, -32768, 0 }, Depth { 65535, 32767, 65535 }, Depth { 65536, 32767, 65535 } })
    {
        ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance1BDepth, d.value, false));
        ASSERT_TRUE (kit.buildPerformanceSetup (0, record));
        EXPECT_EQ (record.destinations[1].depth, d.field) << d.value;
        perfParam_t in {};
        in.destinations[1] = { d.field, 7, 0 };
        // Loads into the second macro while the value was set on the first, so the result can't be
        // a leftover of the set above.
        ASSERT_TRUE (kit.setPerformanceFromStorage (in, 1));
        EXPECT_EQ (valueOf (kit, Kit_Performance2BDepth), d.back) << d.value;
    }
    struct Bipolar
    {
        int value;
        int8_t byte;
    };
    // Any of these non-zero values must become 1. A plain cast to int8_t would turn 256 into 0 and
    // 128 into -128.
    for (const auto& b : { Bipolar { 0, 0 }, Bipolar { 1, 1 }, Bipolar { 256, 1 }, Bipolar { 128, 1 } })
    {
        ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance1Bipolar, b.value, false));
        ASSERT_TRUE (kit.buildPerformanceSetup (0, record));
        EXPECT_EQ (record.bipolar, b.byte) << b.value;
    }
    ASSERT_TRUE (kit.setValueFromMachine (Kit_Performance1CDestination, 24576, false));
    ASSERT_TRUE (kit.buildPerformanceSetup (0, record));
    EXPECT_EQ (record.destinations[2].paramId, 96);

    TlAsyncKitSetupData setup;
    ASSERT_TRUE (kit.setValueFromMachine (Kit_VoiceMuteFromMainMask, 15, false));
    ASSERT_TRUE (kit.buildKitSetup (setup));
    EXPECT_EQ (setup.voiceMuteFromMainMask, 15);
    // The cast lets the default mask of -1 compare equal to 0xFF even if the field is signed.
    EXPECT_EQ (static_cast<uint8_t> (setup.voiceMuteFromFxMask), 0xFF);
}

// Loads one full record and checks that it is spread over the kit, its four sounds, FX and CV,
// with raw fields scaled, centred or clamped on the way in.
TEST (VessikKit, TakesAKitRecord)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Kit kit (nullptr);
    kit_t record;
    std::memset (&record, 0, sizeof record);
    std::memcpy (record.name, "MY KIT\0", 7);
    // Fills six levels, 1000 to 1500. The kit has parameters for five, the fifth being FX at 1400.
    for (int t = 0; t < 6; ++t)
        record.trackLevel[t] = static_cast<int16_t> (1000 + t * 100);
    for (int s = 0; s < 4; ++s)
    {
        std::memcpy (record.sounds[s].name, "SOUND ", 6);
        // The digit lands after "SOUND ", and the zeroed record supplies the terminator behind it.
        record.sounds[s].name[6] = static_cast<char> ('1' + s);
        record.sounds[s].params[48] = static_cast<uint16_t> (100 + s); // Sound_AmpPan
    }
    record.fxSetup.params[27] = 777; // FX_ChorusSpeed
    record.cvSetup.params[1] = 555;  // CV_CvCoarse2
    // Fills twelve entries though the kit has ten macros, so the last two have no parameters to
    // land in.
    for (int i = 0; i < 12; ++i)
    {
        auto& p = record.perfParams[i];
        std::memcpy (p.name, "M", 2);
        // Overwrites the terminator just copied with the digit. The zeroed byte after it ends the
        // name.
        p.name[1] = static_cast<char> ('0' + i);
        p.value = static_cast<uint8_t> (10 + i);
        p.bipolar = static_cast<int8_t> (i % 2);
        for (int j = 0; j < 5; ++j)
            p.destinations[j] = { static_cast<int16_t> (i * 100 + j), static_cast<int8_t> (j), static_cast<int8_t> (j == 0 ? 48 : 96) };
    }
    record.perfParams[4].value = 127;
    record.perfParams[5].destinations[2] = { 5, 7, 3 };  // no such track: unchecked, Track clamps to 5
    record.perfParams[6].destinations[0] = { 0, 0, 0 };  // Sound_Osc1Tune takes no macro modulation
    record.perfParams[6].destinations[1] = { 0, 4, 36 }; // FX_DelayTime does
    record.perfParams[7].value = 200;                    // read as signed: negative, clamps to 0
    record.polyGroup = 5;
    record.polyMode = 2;
    record.polyLayeringEnabled = 1;
    record.polyUnisonDetune = 40;
    record.polyUnisonPanSpread = 50;
    record.voiceMuteFromMainMask = -1;
    record.voiceMuteFromFxMask = 9;
    ASSERT_TRUE (kit.setFromKitStorage (record));

    EXPECT_EQ (textOf (kit, Kit_Name), "MY KIT");
    struct Expect
    {
        const juce::Identifier& id;
        int value;
    };
    // Worked from the record: macro 2 slot A has depth 100 + 32768 = 32868 and destination 48 ×
    // 256 = 12288. Macro 10 slot E has depth 904 + 32768 = 33672. Macro 1's value is 10 × 256 =
    // 2560, and FX_DelayTime is 36 × 256 = 9216.
    const Expect expected[] = {
        { Kit_TrackLevel1, 1000 },
        { Kit_TrackLevel4, 1300 },
        { Kit_TrackLevelFx, 1400 },
        { Kit_PolyGroup, 5 },
        { Kit_PolyMode, 2 },
        { Kit_PolyUseTrackSounds, 1 },
        { Kit_PolyUnisonDetune, 40 },
        { Kit_PolyUnisonPanSpread, 50 },
        { Kit_VoiceMuteFromMainMask, -1 },
        { Kit_VoiceMuteFromFxMask, 9 },
        { Kit_Performance1Value, 2560 },
        { Kit_Performance5Value, 32512 },
        { Kit_Performance8Value, 0 },
        { Kit_Performance2Bipolar, 1 },
        { Kit_Performance3Bipolar, 0 },
        { Kit_Performance2ADepth, 32868 },
        { Kit_Performance2ADestination, 12288 },
        { Kit_Performance2CTrack, 2 },
        { Kit_Performance2CDestination, 24576 },
        { Kit_Performance6CTrack, 5 },
        { Kit_Performance6CDestination, 768 },
        { Kit_Performance7ADestination, 24576 },
        { Kit_Performance7BDestination, 9216 },
        { Kit_Performance10EDepth, 33672 },
    };
    for (const auto& e : expected)
        EXPECT_EQ (valueOf (kit, e.id), e.value) << e.id.toString();
    EXPECT_EQ (textOf (kit, Kit_Performance10Name), "M9");
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ (valueOf (kit.getSound (s), Sound_AmpPan), 100 + s);
        EXPECT_EQ (textOf (kit.getSound (s), Sound_Name), juce::String ("SOUND ") + juce::String (s + 1));
    }
    EXPECT_EQ (valueOf (kit.getFx(), FX_ChorusSpeed), 777);
    EXPECT_EQ (valueOf (kit.getCv(), CV_CvCoarse2), 555);

    // A single reported macro leaves its value alone.
    perfParam_t one {};
    std::memcpy (one.name, "SOLO", 5);
    one.value = 1;
    one.bipolar = 1;
    one.destinations[0] = { -1, 1, 49 };
    ASSERT_TRUE (kit.setPerformanceFromStorage (one, 4));
    EXPECT_EQ (textOf (kit, Kit_Performance5Name), "SOLO");
    EXPECT_EQ (valueOf (kit, Kit_Performance5Value), 32512);
    EXPECT_EQ (valueOf (kit, Kit_Performance5Bipolar), 1);
    EXPECT_EQ (valueOf (kit, Kit_Performance5ADepth), 32767);
    EXPECT_EQ (valueOf (kit, Kit_Performance5ATrack), 1);
    EXPECT_EQ (valueOf (kit, Kit_Performance5ADestination), 49 * 256) << "Sound_AmpVolume takes macro modulation";
}

TEST (VessikKit, TrackAndSoundNames)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Kit kit (nullptr);
    EXPECT_EQ (kit.getTrackAndSoundName (0), "Track 1 - NEW SOUND");
    ASSERT_TRUE (kit.getSound (0).setStringValueFromMachine (Sound_Name, ""));
    // An empty sound name keeps the separator, so the text ends in " - ". The FX track has no
    // sound and gets its bare name, and an index outside 0 to 4 gives an empty string.
    EXPECT_EQ (kit.getTrackAndSoundName (0), "Track 1 - ");
    ASSERT_TRUE (kit.getSound (3).setStringValueFromMachine (Sound_Name, "BASS"));
    EXPECT_EQ (kit.getTrackAndSoundName (3), "Track 4 - BASS");
    EXPECT_EQ (kit.getTrackAndSoundName (4), "FX");
    EXPECT_EQ (kit.getTrackAndSoundName (5), "");
    EXPECT_EQ (kit.getTrackAndSoundName (-1), "");
}

TEST (VessikKit, EditsOnTheKitThreadReachTheInstrument)
{
    Rig rig;
    Kit kit (rig.interface());
    // The constructor leaves this thread stopped, and numeric edits from the GUI side are sent
    // from it, unlike the name edit tested above, which goes out on the caller's thread.
    kit.startThread();
    kit.setValueFromGui2 (Kit_PolyMode, 3);
    kit.setValueFromGui2 (Kit_Performance2ADepth, 40000);
    // Sending happens on another thread, so the test polls for both records. The assertion also
    // guards the indexing below.
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.records().size() == 2; }));
    const auto records = rig.records();
    EXPECT_EQ (records[0].dataType, 15);
    // Payload byte 17 is the poly mode: 16 name bytes, then the poly group at 16.
    EXPECT_EQ (records[0].payload[17], 3);
    EXPECT_EQ (records[1].dataType, 16);
    EXPECT_EQ (records[1].argument, 1);
    // Waits up to five seconds for the thread to end while the kit and the rig it sends through
    // both still exist.
    kit.stopThread (5000);
}

//==============================================================================
TEST (VessikSettings, RegistrationMutesAndControllerValues)
{
    Rig rig;
    Settings settings (rig.interface());
    const auto ids = settings.getIds();
    // The settings vocabulary has 48 names, but the object registers eight: the active track, the
    // six mutes and the global slot.
    ASSERT_EQ (ids.size(), 8u);
    EXPECT_EQ (ids[0], Settings_ActiveEditTrack);
    EXPECT_EQ (ids[7], Settings_GlobalSlot);
    EXPECT_EQ (settings.getDisplayName (Settings_ActiveEditTrack), "Active Track");
    int number = -1;
    EXPECT_TRUE (settings.getParameterNumber (Settings_ActiveEditTrack, number));
    EXPECT_EQ (number, 36);
    std::vector<std::string> automatable;
    for (const auto& id : settings.getAutomatableIds (0))
        automatable.push_back (settings.getDisplayName (id).toStdString());
    // The active track and the global slot are registered but not offered for automation.
    EXPECT_EQ (automatable, (std::vector<std::string> { "T1 Track Mute", "T2 Track Mute", "T3 Track Mute", "T4 Track Mute", "T5 Track Mute",
                                                        "T6 Track Mute" }));
    EXPECT_EQ (settings.findIdByParameterNumber (31, 4), Settings_TrackMuteFx);
    int v = 0;
    // The tempo has an identifier but isn't registered here, so both reading and resending it
    // fail.
    EXPECT_FALSE (settings.getValue (Settings_Tempo, v));

    EXPECT_TRUE (settings.transmitToMachine (Settings_TrackMuteFx, 256));
    ASSERT_TRUE (settings.setValueFromMachine (Settings_ActiveEditTrack, 3, false));
    EXPECT_TRUE (settings.resendToMachine (Settings_ActiveEditTrack));
    EXPECT_FALSE (settings.transmitToMachine (juce::Identifier(), 1));
    EXPECT_FALSE (settings.resendToMachine (Settings_Tempo));
    rig.flush();
    // As with the kit, the third field is the track index: 4 for the FX mute and 0 for the active
    // track. The two refused calls must add nothing.
    const std::vector<ControllerItem> expected { { 25, 0, 4, 41, 256 }, { 25, 0, 0, 46, 3 } };
    EXPECT_EQ (rig.controllers(), expected);

    Settings unlinked (nullptr);
    EXPECT_FALSE (unlinked.transmitToMachine (Settings_TrackMute1, 256));
}

TEST (VessikSettings, TakesASettingsRecord)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Settings settings (nullptr);
    projectSettings_t record;
    std::memset (&record, 0, sizeof record);
    record.tempo = 12000;
    record.activeEditTrack = 5;
    // The low six bits are the mutes, one for each track from bit 0. Bits 0x40 and 0x100 lie above
    // them and must have no effect.
    record.trackMuteMask = 0x3F | 0x40 | 0x100;
    record.globalSlot = -7;
    ASSERT_TRUE (settings.setFromSettingsStorage (record));
    EXPECT_EQ (valueOf (settings, Settings_ActiveEditTrack), 5);
    // A set mute bit is stored as 256, not 1.
    for (std::uint64_t t = 0; t < 6; ++t)
        EXPECT_EQ (valueOf (settings, getTrackMuteId (t)), 256) << t;
    EXPECT_EQ (valueOf (settings, Settings_GlobalSlot), -7) << "a plain value: taken as it comes";
    int v = 0;
    EXPECT_FALSE (settings.getValue (Settings_Tempo, v));

    struct Case
    {
        int activeTrack, mask;
        int expectedTrack;
        int mutes[6];
    };
    // The active track is taken unscaled and clamped to 0 to 1280, so 5000 becomes 1280 and -3
    // becomes 0. Mask 0x05 sets bits 0 and 2, hence tracks 1 and 3; 0x30 sets bits 4 and 5, hence
    // FX and CV. The last mask sets only bits above the six mutes.
    const Case cases[] = {
        { 0, 0, 0, { 0, 0, 0, 0, 0, 0 } },
        { 1280, 0x05, 1280, { 256, 0, 256, 0, 0, 0 } },
        { 5000, 0x30, 1280, { 0, 0, 0, 0, 256, 256 } },
        { -3, 0x7FFFFFC0, 0, { 0, 0, 0, 0, 0, 0 } },
    };
    // The same object takes one record after another, so the first case also proves that clear
    // bits switch off the six mutes set earlier.
    for (const auto& c : cases)
    {
        record.activeEditTrack = c.activeTrack;
        record.trackMuteMask = c.mask;
        ASSERT_TRUE (settings.setFromSettingsStorage (record));
        EXPECT_EQ (valueOf (settings, Settings_ActiveEditTrack), c.expectedTrack) << c.activeTrack;
        for (std::uint64_t t = 0; t < 6; ++t)
            EXPECT_EQ (valueOf (settings, getTrackMuteId (t)), c.mutes[t]) << c.mask << " track " << t;
    }
}

} // namespace
