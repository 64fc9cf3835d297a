/*
 * Checks the juce::Identifier keys that name Brenvik parameters: the size of each family, that no
 * key occurs twice, and the order of the parameter lists. Keys shared with the Korrim and Faltrum
 * namespaces are compared by address, because a second definition with the same text would pass a
 * text comparison. Brenvik's own keys are compared by text, to show that they do not occur among
 * Korrim's. The machine type names are checked by index at the end.
 */
#include "brenvik_storage/BrenvikParameterIds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{

// Plain strings let one comparison check length, content and order, and let gtest print the keys
// when it fails.
std::vector<std::string> texts (const std::vector<juce::Identifier>& ids)
{
    std::vector<std::string> out;
    for (const auto& id : ids)
        out.push_back (id.toString().toStdString());
    return out;
}

TEST (BrenvikParameterIds, FamiliesHaveTheirSizesAndEveryKeyOnce)
{
    // The sizes add up to 191 keys. The whole map is compared, so a missing family, an extra one
    // or a wrong count fails alike.
    const std::map<std::string, std::size_t> expected { { "FX", 26 },   { "Sound", 49 },  { "Kit", 18 },      { "Click", 7 },
                                                        { "MIDI", 39 }, { "Globals", 4 }, { "Settings", 44 }, { "SampleEntry", 4 } };
    std::map<std::string, std::size_t> sizes;
    // One set spans all families, so a key that appears in two of them is caught as well as a
    // repeat inside one.
    std::set<std::string> seen;
    for (const auto& family : Brenvik::identifierFamilies())
    {
        sizes[family.name] = family.ids.size();
        for (const auto& id : family.ids)
        {
            EXPECT_TRUE (id.isValid()) << family.name;
            // insert() reports false in its second member when the text is already present.
            EXPECT_TRUE (seen.insert (id.toString().toStdString()).second) << id.toString();
        }
    }
    EXPECT_EQ (sizes, expected);
}

// A key taken over by a using-declaration has the address of its origin, so equal addresses prove
// there is no second definition.
TEST (BrenvikParameterIds, SharedKeysAreTheDrumMachinesObjectsAndOwnKeysAreNot)
{
    // A using-declaration names the same object: one definition per key in the process.
    EXPECT_EQ (&Brenvik::FX_DelayTime, &Korrim::FX_DelayTime);
    EXPECT_EQ (&Brenvik::Sound_TrigNote, &Korrim::Sound_TrigNote);
    EXPECT_EQ (&Brenvik::Settings_TrackSolo12, &Korrim::Settings_TrackSolo12);
    EXPECT_EQ (&Brenvik::objectKeys::SampleEntry, &Korrim::objectKeys::SampleEntry);
    EXPECT_EQ (Brenvik::objectKeys::Sound.toString(), "Sound");
    // The FM synthesizer's keys.
    EXPECT_EQ (&Brenvik::Kit_PatternTrackMute4, &Faltrum::Kit_PatternTrackMute4);
    EXPECT_EQ (&Brenvik::Kit_None, &Faltrum::Kit_None);
    EXPECT_EQ (&Brenvik::Settings_ActiveBank, &Faltrum::Settings_ActiveBank);
    EXPECT_EQ (Brenvik::Kit_PatternTrackMute1.toString(), "Kit_PatternTrackMute1");

    // Collected by text, since a separately defined key with the same name would have another
    // address and slip through an address check.
    std::set<juce::String> drumMachine;
    for (const auto* id : Korrim::allParameterIds())
        drumMachine.insert (id->toString());
    // Includes keys just past a shared range: Settings_TrackSolo12 is shared above, while
    // Settings_TrackSolo13 must be missing from Korrim's list.
    for (const auto* own :
         { &Brenvik::FX_ReverbPrePost, &Brenvik::FX_CompressorLevel, &Brenvik::Sound_SamplePlayMode, &Brenvik::Sound_SampleLoopPos,
           &Brenvik::Kit_PatternTrackMute5, &Brenvik::Settings_TrackMute16, &Brenvik::Settings_TrackSolo13 })
    {
        EXPECT_EQ (drumMachine.count (own->toString()), 0u) << own->toString();
        EXPECT_TRUE (own->isValid());
    }
    EXPECT_EQ (Brenvik::Settings_TrackSolo13.toString(), "Settings_TrackSolo13");
    EXPECT_EQ (Brenvik::FX_CompressorDryWetMix.toString(), "FX_CompressorDryWetMix");
}

// The order within each list is part of what is checked, so adding or moving a key in one of them
// has to be matched here.
TEST (BrenvikParameterIds, ListsHoldTheirKeysInOrder)
{
    using V = std::vector<std::string>;
    EXPECT_EQ (texts (Brenvik::delayParameterIds), (V { "FX_DelayTime", "FX_DelayPingPong", "FX_DelayWidth", "FX_DelayFeedback",
                                                        "FX_DelayLpFilter", "FX_DelayHpFilter", "FX_DelayReverbSend", "FX_DelayVolume" }));
    EXPECT_EQ (texts (Brenvik::reverbParameterIds),
               (V { "FX_ReverbPreDelay", "FX_ReverbDecayTime", "FX_ReverbShelvingFrequency", "FX_ReverbShelvingGain", "FX_ReverbLpFilter",
                    "FX_ReverbHpFilter", "FX_ReverbVolume" }));
    EXPECT_EQ (texts (Brenvik::lfoParameterIds), (V { "Sound_LfoMult", "Sound_LfoWaveform", "Sound_LfoTrig", "Sound_LfoSpeed",
                                                      "Sound_LfoFade", "Sound_LfoStart", "Sound_LfoDest", "Sound_LfoDepth" }));
    // These three groups of eight are kept in variables because the list of LFO destinations is
    // checked against them joined together.
    const V sample { "Sound_SampleTune",  "Sound_SamplePlayMode", "Sound_SampleBitReduction", "Sound_SampleSlot",
                     "Sound_SampleStart", "Sound_SampleLength",   "Sound_SampleLoopPos",      "Sound_SampleLevel" };
    const V filter { "Sound_FilterEnvDepth", "Sound_FilterAttack",  "Sound_FilterDecay",     "Sound_FilterSustain",
                     "Sound_FilterType",     "Sound_FilterRelease", "Sound_FilterFrequency", "Sound_FilterResonance" };
    const V amp { "Sound_AmpAttack", "Sound_AmpHold", "Sound_AmpDecay",     "Sound_AmpOverdrive",
                  "Sound_AmpVolume", "Sound_AmpPan",  "Sound_AmpDelaySend", "Sound_AmpReverbSend" };
    EXPECT_EQ (texts (Brenvik::sampleParameterIds), sample);
    EXPECT_EQ (texts (Brenvik::filterParameterIds), filter);
    EXPECT_EQ (texts (Brenvik::ampParameterIds), amp);
    // Sample, filter and amp keys in that order make 24 destinations, so index 8 is
    // Sound_FilterEnvDepth and index 16 is Sound_AmpAttack.
    V destinations (sample);
    destinations.insert (destinations.end(), filter.begin(), filter.end());
    destinations.insert (destinations.end(), amp.begin(), amp.end());
    EXPECT_EQ (texts (Brenvik::lfoDestinationIds), destinations);
    EXPECT_EQ (texts (Brenvik::fxNoneIds), (V { "FX_None" }));
    EXPECT_EQ (texts (Brenvik::soundNoneIds), (V { "Sound_None" }));

    // The lists are made of the constants themselves, whichever unit was initialised first.
    EXPECT_EQ (Brenvik::reverbParameterIds.front(), Brenvik::FX_ReverbPreDelay);
    EXPECT_EQ (Brenvik::sampleParameterIds[1], Brenvik::Sound_SamplePlayMode);
}

TEST (BrenvikParameterIds, MachineTypes)
{
    // Asserted, because the lines below index the first two entries directly.
    ASSERT_EQ (Brenvik::machineTypeNames.size(), 2u);
    EXPECT_EQ (Brenvik::machineTypeNames[0].shortName, "SAMPLE_PLAYER");
    EXPECT_EQ (Brenvik::machineTypeNames[0].longName, "Sample Player");
    EXPECT_EQ (Brenvik::machineTypeNames[1].shortName, "BD_TEST");
    EXPECT_EQ (Brenvik::machineTypeNames[1].longName, "BD Test");
}

} // namespace
