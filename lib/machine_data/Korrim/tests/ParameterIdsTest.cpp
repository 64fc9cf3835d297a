/*
 * Pins down the Korrim parameter keys and machine tables with GoogleTest, so that an added,
 * dropped, renamed or moved entry shows up as a failure. The first tests treat the keys as text:
 * the full list, its split by prefix, and the lookups from an index to a key. The later ones check
 * the machine name rows and the lists that group keys by machine type or effect. The tests share
 * no state and can run in any order, but their literal counts must change together with the
 * tables.
 */
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{

TEST (KorrimParameterIds, VocabularyHasEveryKeyOnceWithItsGroupCounts)
{
    const auto& ids = Korrim::allParameterIds();
    std::set<std::string> texts;
    std::map<std::string, int> perGroup;
    // A set insert reports false for a text already present, so a duplicate key fails by name here
    // rather than only upsetting the total below.
    for (const auto* id : ids)
    {
        const auto text = id->toString().toStdString();
        EXPECT_TRUE (texts.insert (text).second) << text;
        // The group is everything up to and including the first underscore, so Click_Tonal_Enabled
        // counts under "Click_". A key with no underscore gives npos + 1, which wraps to 0, and
        // lands under an empty prefix that the expected map lacks.
        perGroup[text.substr (0, text.find ('_') + 1)]++;
    }
    EXPECT_EQ (texts.size(), 402u);
    // These counts add up to the 402 above, so a new key means raising both its group's count and
    // the total.
    const std::map<std::string, int> expected { { "Sound_", 248 }, { "FX_", 37 },   { "Kit_", 30 }, { "Settings_", 37 },
                                                { "Globals_", 4 }, { "Midi_", 39 }, { "Click_", 7 } };
    EXPECT_EQ (perGroup, expected);
}

TEST (KorrimParameterIds, KeysAreNamedLikeTheirTextsIncludingIrregularOnes)
{
    EXPECT_EQ (Korrim::Sound_MachineType.toString(), "Sound_MachineType");
    EXPECT_EQ (Korrim::Click_Tonal_Enabled.toString(), "Click_Tonal_Enabled");
    EXPECT_EQ (Korrim::Midi_TrkChannelLiveRecording.toString(), "Midi_TrkChannelLiveRecording");
    EXPECT_EQ (Korrim::Midi_OutputToTrkChannel.toString(), "Midi_OutputToTrkChannel");
    EXPECT_EQ (Korrim::Midi_Track12Channel.toString(), "Midi_Track12Channel");
    EXPECT_EQ (Korrim::Kit_Performance12Value.toString(), "Kit_Performance12Value");

    // Identifiers are pooled: one made elsewhere from the same text is the same key.
    EXPECT_EQ (juce::Identifier ("Sound_XyClassicDecayTime"), Korrim::Sound_XyClassicDecayTime);
    const juce::Identifier misspelt ("Sound_XtClassicDecayTime");
    for (const auto* id : Korrim::allParameterIds())
        EXPECT_NE (*id, misspelt);
}

TEST (KorrimParameterIds, ModulationAndTrackLookups)
{
    struct Case
    {
        // Plain function pointers let one loop drive every lookup. They return references, so a
        // miss must still refer to a living, null Identifier.
        const juce::Identifier& (*lookUp) (std::uint64_t);
        std::uint64_t index;
        const char* expected; // empty: no key
    };
    // Rows sit at the edges of each range: index 0 gives A or track 1, index 3 gives D, index 11
    // gives track 12, and 4 or 12 is the first miss. The cast of -1 is the largest 64-bit value,
    // which would catch a bounds check that adds to the index and wraps.
    const Case cases[] = {
        { Korrim::getVelocityDestinationId, 0, "Sound_VelocityADestination" },
        { Korrim::getVelocityDestinationId, 3, "Sound_VelocityDDestination" },
        { Korrim::getVelocityDepthId, 3, "Sound_VelocityDDepth" },
        { Korrim::getVelocityDepthId, 4, "" },
        { Korrim::getAftertouchDestinationId, 1, "Sound_AftertouchBDestination" },
        { Korrim::getAftertouchDepthId, 2, "Sound_AftertouchCDepth" },
        { Korrim::getAftertouchDepthId, static_cast<std::uint64_t> (-1), "" },
        { Korrim::getTrackMuteId, 0, "Settings_TrackMute1" },
        { Korrim::getTrackMuteId, 11, "Settings_TrackMute12" },
        { Korrim::getTrackMuteId, 12, "" },
        { Korrim::getTrackSoloId, 4, "Settings_TrackSolo5" },
        { Korrim::getTrackSoloId, 12, "" },
    };
    for (const auto& c : cases)
    {
        const auto& id = c.lookUp (c.index);
        EXPECT_EQ (id.toString(), juce::String (c.expected)) << c.expected << " at " << c.index;
        EXPECT_EQ (id.isNull(), *c.expected == '\0');
    }
}

TEST (KorrimMachineTypes, NameTableRows)
{
    // Stops the test on a wrong size, because the rows below index up to 47.
    ASSERT_EQ (Korrim::machineTypeNames.size(), 48u);
    EXPECT_EQ (Korrim::machineTypeNames[0].shortName, "BDHD");
    EXPECT_EQ (Korrim::machineTypeNames[0].longName, "BD Hard");
    // The trailing space is part of the stored name; trimming it in the table fails this row.
    EXPECT_EQ (Korrim::machineTypeNames[10].longName, "OH Classic ");
    EXPECT_EQ (Korrim::machineTypeNames[27].shortName, "OFF");
    EXPECT_EQ (Korrim::machineTypeNames[28].longName, "Dual VCO");
    EXPECT_EQ (Korrim::machineTypeNames[46].shortName, "CY-T");
    EXPECT_EQ (Korrim::machineTypeNames[47].shortName, "CB-T");
    std::set<juce::String> shortNames;
    for (const auto& n : Korrim::machineTypeNames)
        EXPECT_TRUE (shortNames.insert (n.shortName).second) << n.shortName;
}

TEST (KorrimMachineTypes, MachineListsHoldEachMachineKeyOnce)
{
    // Only the types whose list length differs from 8 are given; the loop falls back to 8 for the
    // rest.
    const std::map<int, std::size_t> sizes { { 7, 5 },  { 11, 5 }, { 19, 5 }, { 9, 4 },  { 10, 4 }, { 12, 4 },
                                             { 16, 4 }, { 20, 4 }, { 17, 3 }, { 18, 3 }, { 27, 0 } };
    // Declared outside the loop so that a key shared by two machine types fails, as well as one
    // repeated within a list.
    std::set<juce::String> machineKeys;
    std::size_t total = 0;
    for (int type = 0; type <= 28; ++type)
    {
        const auto& list = Korrim::getMachineParameterIds (type);
        const auto it = sizes.find (type);
        EXPECT_EQ (list.size(), it != sizes.end() ? it->second : 8u) << "type " << type;
        for (const auto& id : list)
        {
            EXPECT_TRUE (id.toString().startsWith ("Sound_")) << id.toString();
            EXPECT_TRUE (machineKeys.insert (id.toString()).second) << id.toString();
        }
        total += list.size();
    }
    // 18 types with 8 keys make 144, and the exceptions add 15 + 20 + 6 + 0 = 41.
    EXPECT_EQ (total, 185u);
    // 27 is a listed type without keys, 29 and 47 have name rows but no list, and 99 and -1 lie
    // outside the name table. All must yield an empty list.
    for (int type : { 27, 29, 47, 99, -1 })
        EXPECT_TRUE (Korrim::getMachineParameterIds (type).empty()) << type;

    EXPECT_EQ (Korrim::getMachineParameterIds (8)[2], Korrim::Sound_XyClassicDecayTime);
    // Comparing addresses shows that the lookup hands out the named list itself, not an equal
    // copy.
    EXPECT_EQ (&Korrim::getMachineParameterIds (28), &Korrim::dvcoParameterIds);
    EXPECT_EQ (Korrim::dvcoParameterIds.front(), Korrim::Sound_DVCOOsc1Tune);
}

TEST (KorrimMachineTypes, GroupLists)
{
    EXPECT_EQ (Korrim::filterParameterIds.size(), 8u);
    EXPECT_EQ (Korrim::ampParameterIds.size(), 9u);
    EXPECT_EQ (Korrim::lfoParameterIds.size(), 7u);
    EXPECT_EQ (Korrim::sampleParameterIds.size(), 8u);
    EXPECT_EQ (Korrim::fxDelayParameterIds.size(), 8u);
    EXPECT_EQ (Korrim::fxReverbParameterIds.size(), 7u);
    EXPECT_EQ (Korrim::fxCompressorParameterIds.size(), 8u);
    EXPECT_EQ (Korrim::fxLfoParameterIds.size(), 8u);
    ASSERT_EQ (Korrim::fxDistParameterIds.size(), 5u);
    // This distortion list holds a key with a Delay name in third place, so sorting keys into
    // lists by name would break it.
    EXPECT_EQ (Korrim::fxDistParameterIds[2], Korrim::FX_DelayOverdrive);
    EXPECT_EQ (Korrim::soundNoneIds, std::vector<juce::Identifier> { Korrim::Sound_None });
    EXPECT_EQ (Korrim::fxNoneIds, std::vector<juce::Identifier> { Korrim::FX_None });

    // The sound LFO list leaves out its destination; the effect LFO list holds it.
    for (const auto& id : Korrim::lfoParameterIds)
        EXPECT_NE (id, Korrim::Sound_LfoDest);
    EXPECT_EQ (Korrim::fxLfoParameterIds[6], Korrim::FX_LfoDest);
}

} // namespace
