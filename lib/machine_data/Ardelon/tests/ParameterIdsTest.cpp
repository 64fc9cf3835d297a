/*
 * Pins the binding between the plugin's property keys and the rows of the parameter table. The
 * registration lists pair a key with a logical ID, and getParameter turns that ID into the row
 * with its name, group and storage index. The tests check the spelling of keys, then the lists as
 * a whole for duplicates, gaps and group, then each binding against a written-out table. Key texts
 * and logical IDs are compared literally, so renaming a key or renumbering a row has to be matched
 * here.
 */
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{

TEST (ArdelonParameterIds, KeysAreNamedLikeTheirTextsWithTheSingularSettingPrefix)
{
    EXPECT_EQ (Ardelon::Preset_DistDrive.toString(), "Preset_DistDrive");
    EXPECT_EQ (Ardelon::InputTrimGain_dB.toString(), "InputTrimGain_dB");
    EXPECT_EQ (Ardelon::Setting_FxActiveOnChannels.toString(), "Setting_FxActiveOnChannels");
    EXPECT_EQ (Ardelon::Preset_Name.toString(), "Preset_Name");
    // Pooled: a key made elsewhere from the same text is the same key.
    EXPECT_EQ (juce::Identifier ("Settings_MidiChannel"), Ardelon::Settings_MidiChannel);
    // This one key has the singular prefix. The plural spelling makes a different identifier and
    // would not find the parameter.
    EXPECT_NE (juce::Identifier ("Settings_FxActiveOnChannels"), Ardelon::Setting_FxActiveOnChannels);
}

TEST (ArdelonParameterIds, RegistrationListsNameEachKeyOnceAndPointIntoTheirGroup)
{
    // Shared by the three loops below, so a text may not occur twice even in different lists.
    // insert() reports a repeat through its second member, which is then false.
    std::set<std::string> texts;
    for (const auto* id : Ardelon::pluginStateIds)
        EXPECT_TRUE (texts.insert (id->toString().toStdString()).second);
    EXPECT_EQ (texts.size(), 10u);

    std::set<int> logicalIds;
    int automatable = 0;
    for (const auto& p : Ardelon::presetParameterIds)
    {
        const auto text = p.id->toString().toStdString();
        // rfind with position 0 can match at the very start alone, which makes it a prefix test.
        EXPECT_EQ (text.rfind ("Preset_", 0), 0u) << text;
        EXPECT_TRUE (texts.insert (text).second) << text;
        EXPECT_TRUE (logicalIds.insert (p.logicalId).second) << text;
        EXPECT_EQ (Ardelon::getParameter (p.logicalId).getGroup(), Ardelon::groupPreset) << text;
        automatable += p.automatable ? 1 : 0;
    }
    // 43 different IDs from 11 to 53 leave no gap, as 53 - 11 + 1 = 43. The three checks work
    // together: the count alone would let an ID move out of the range.
    EXPECT_EQ (logicalIds.size(), 43u);
    EXPECT_EQ (*logicalIds.begin(), 11);
    EXPECT_EQ (*logicalIds.rbegin(), 53);
    // With the checks on entries 0, 34 and 35 below, this count fits a run of automatable keys
    // from entry 1 to entry 34.
    EXPECT_EQ (automatable, 34);
    EXPECT_FALSE (Ardelon::presetParameterIds.front().automatable); // Preset_None
    // Compares addresses, not texts: the list must point at the key object itself, and a copy with
    // the same text would fail.
    EXPECT_EQ (Ardelon::presetParameterIds[1].id, &Ardelon::Preset_DistCircuitSelect);
    EXPECT_EQ (Ardelon::presetParameterIds[34].id, &Ardelon::Preset_LfoDepth2);
    EXPECT_TRUE (Ardelon::presetParameterIds[34].automatable);
    EXPECT_FALSE (Ardelon::presetParameterIds[35].automatable);

    // Emptied so that the count below covers the settings alone; texts keeps growing.
    logicalIds.clear();
    for (const auto& p : Ardelon::settingsParameterIds)
    {
        const auto text = p.id->toString().toStdString();
        EXPECT_EQ (text.rfind ("Setting", 0), 0u) << text;
        // Both sides are booleans, so this holds in two directions: the singular prefix must be
        // there for Setting_FxActiveOnChannels and must be absent for the other keys.
        EXPECT_EQ (text.rfind ("Setting_", 0) == 0, *p.id == Ardelon::Setting_FxActiveOnChannels) << text;
        EXPECT_TRUE (texts.insert (text).second) << text;
        EXPECT_TRUE (logicalIds.insert (p.logicalId).second) << text;
        EXPECT_EQ (Ardelon::getParameter (p.logicalId).getGroup(), Ardelon::groupSettings) << text;
        EXPECT_FALSE (p.automatable);
    }
    // The table below binds IDs 58 to 96, which are 39 numbers; without 64, 67 and 79 that leaves
    // 36.
    EXPECT_EQ (logicalIds.size(), 36u);
    // The first three are gaps inside the bound range, the others lie beyond its end. These rows
    // have no key in the settings list.
    for (int unbound : { 64, 67, 79, 97, 98, 99, 100, 101, 102 })
        EXPECT_EQ (logicalIds.count (unbound), 0u) << unbound;
    // The sum holds only if no text is shared between the plugin state keys, the preset keys and
    // the settings keys.
    EXPECT_EQ (texts.size(), 10u + 43u + 36u); // with Preset_Name, 44 preset keys
}

// Every key of the two objects with the row it is bound to, that row's name and storage index.
TEST (ArdelonParameterIds, EveryKeyWithItsLogicalIdRowAndStorageIndex)
{
    struct Row
    {
        const char* key;
        int logicalId;
        const char* longName;
        int storageIndex;
    };
    // Logical ID and storage index are separate numberings. Preset indexes follow no formula: ID
    // 17 is stored at 10 and ID 45 at 14, and 6 to 9 have no key. For settings from ID 60 on, the
    // index is twice (ID - 59), so 84 gives 50. ID 59 is the exception with 94, which is storage
    // offset 188 in the serializer's field table.
    const Row rows[] = {
        { "Preset_None", 11, "None", 0 },
        { "Preset_DistCircuitSelect", 12, "Circuit Type", 1 },
        { "Preset_DistDrive", 13, "Drive", 2 },
        { "Preset_DistWetLevel", 14, "Wet Level", 3 },
        { "Preset_DistDryWetMix", 15, "Dry/Wet Mix", 4 },
        { "Preset_DistPresetVolume", 16, "Preset Vol", 5 },
        { "Preset_EqualizerLow", 17, "EQ Low", 10 },
        { "Preset_EqualizerHigh", 18, "EQ High", 11 },
        { "Preset_FilterMode", 19, "Filter Type", 12 },
        { "Preset_FilterFrequency", 20, "Filter Freq", 13 },
        { "Preset_FilterResonance", 21, "Filter Reso", 15 },
        { "Preset_FilterDirt", 22, "Filter Dirt", 16 },
        { "Preset_EnvFilterDepth", 23, "Filter Env", 20 },
        { "Preset_LfoFilterDepth", 24, "Filter LFO", 29 },
        { "Preset_EnvThreshold", 25, "Trig Level", 17 },
        { "Preset_EnvAttack", 26, "Env Attack", 18 },
        { "Preset_EnvRelease", 27, "Env Release", 19 },
        { "Preset_EnvBase", 28, "Env Base", 21 },
        { "Preset_EnvWidth", 29, "Env Width", 22 },
        { "Preset_EnvMode", 30, "Env Mode", 25 },
        { "Preset_EnvDest1", 31, "Env Dest1", 23 },
        { "Preset_EnvDepth1", 32, "Env Depth1", 24 },
        { "Preset_EnvDest2", 33, "Env Dest2", 35 },
        { "Preset_EnvDepth2", 34, "Env Depth2", 36 },
        { "Preset_LfoWaveform", 35, "LFO Wave", 26 },
        { "Preset_LfoSpeed", 36, "LFO Speed", 27 },
        { "Preset_LfoMultiplier", 37, "LFO Mult", 28 },
        { "Preset_LfoFade", 38, "LFO Fade", 30 },
        { "Preset_LfoMode", 39, "LFO Mode", 31 },
        { "Preset_LfoStartPhase", 40, "LFO Start", 34 },
        { "Preset_LfoDest1", 41, "LFO Dest1", 32 },
        { "Preset_LfoDepth1", 42, "LFO Depth1", 33 },
        { "Preset_LfoDest2", 43, "LFO Dest2", 37 },
        { "Preset_LfoDepth2", 44, "LFO Depth2", 38 },
        { "Preset_FilterFrequencyPan", 45, "Filter Pan", 14 },
        { "Preset_ControlVoltageDestA", 46, "CV A Dest", 39 },
        { "Preset_ControlVoltageAmountA", 47, "CV A Depth", 40 },
        { "Preset_ExpressionDestA", 48, "Expr A Dest", 41 },
        { "Preset_ExpressionAmountA", 49, "Expr A Depth", 42 },
        { "Preset_ControlVoltageDestB", 50, "CV B Dest", 43 },
        { "Preset_ControlVoltageAmountB", 51, "CV B Depth", 44 },
        { "Preset_ExpressionDestB", 52, "Expr B Dest", 45 },
        { "Preset_ExpressionAmountB", 53, "Expr B Depth", 46 },
        { "Settings_Active", 58, "Active", 0 },
        { "Setting_FxActiveOnChannels", 59, "FX on Channels", 94 },
        { "Settings_ActiveAtStart", 60, "Active At Start", 2 },
        { "Settings_Tempo", 61, "Internal Tempo", 4 },
        { "Settings_Preset", 62, "Active Preset Slot", 6 },
        { "Settings_InputLevel", 63, "Analog Input Sensitivity", 8 },
        { "Settings_AnalogIoMode", 65, "Analog In/Out", 12 },
        { "Settings_KnobMode", 66, "Knob Mode", 14 },
        { "Settings_MidiChannel", 68, "MIDI Channel", 18 },
        { "Settings_MidiOutPortCfg", 69, "MIDI OUT Port Func", 20 },
        { "Settings_MidiThruPortCfg", 70, "MIDI THRU Port Func", 22 },
        { "Settings_MidiInputFilter", 71, "MIDI Input From", 24 },
        { "Settings_MidiOutputFilter", 72, "MIDI Output To", 26 },
        { "Settings_MidiEncoderOutputType", 73, "Parameter Output Mode", 28 },
        { "Settings_MidiSyncIn", 74, "MIDI Clock Receive", 30 },
        { "Settings_MidiSyncOut", 75, "MIDI Clock Send", 32 },
        { "Settings_MidiProgramChangeIn", 76, "Program Change Receive", 34 },
        { "Settings_MidiProgramChangeOut", 77, "Program Change Send", 36 },
        { "Settings_MidiParamInputEnabled", 78, "Parameter Input Enabled", 38 },
        { "Settings_MidiEncoderOutputConf", 80, "Encoder Destination", 42 },
        { "Settings_CtrlModeA", 81, "Control Mode", 44 },
        { "Settings_CvZeroA", 82, "CV Zero Level", 46 },
        { "Settings_CvMaxA", 83, "CV Max Level", 48 },
        { "Settings_ExprMinA", 84, "Expr Up Level", 50 },
        { "Settings_ExprMaxA", 85, "Expr Down Level", 52 },
        { "Settings_FswMinA", 86, "Footswitch Up Level", 54 },
        { "Settings_FswMaxA", 87, "Footswitch Down Level", 56 },
        { "Settings_FswDestA", 88, "Footswitch Dest", 58 },
        { "Settings_CtrlModeB", 89, "Control Mode", 60 },
        { "Settings_CvZeroB", 90, "CV Zero Level", 62 },
        { "Settings_CvMaxB", 91, "CV Max Level", 64 },
        { "Settings_ExprMinB", 92, "Expr Up Level", 66 },
        { "Settings_ExprMaxB", 93, "Expr Down Level", 68 },
        { "Settings_FswMinB", 94, "Footswitch Up Level", 70 },
        { "Settings_FswMaxB", 95, "Footswitch Down Level", 72 },
        { "Settings_FswDestB", 96, "Footswitch Dest", 74 },
    };
    // Both lists go into one map keyed by text, so a text present in both would be overwritten and
    // make the size check below fail.
    std::map<juce::String, int> bound;
    for (const auto& p : Ardelon::presetParameterIds)
        bound[p.id->toString()] = p.logicalId;
    for (const auto& p : Ardelon::settingsParameterIds)
        bound[p.id->toString()] = p.logicalId;
    // With equal sizes and each row found in the map, no bound key can be missing from the table.
    // A new key therefore needs a new row here.
    ASSERT_EQ (bound.size(), std::size (rows));
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.key);
        // Has to stop the test before bound[r.key] is used, since operator[] would insert a
        // missing key with ID 0.
        ASSERT_EQ (bound.count (r.key), 1u);
        EXPECT_EQ (bound[r.key], r.logicalId);
        EXPECT_EQ (Ardelon::getParameter (r.logicalId).getLongName(), r.longName);
        EXPECT_EQ (Ardelon::getParameter (r.logicalId).getStorageIndex(), r.storageIndex);
    }
}

// Looks keys up by comparing Identifier objects, where the test above goes through their texts.
// The samples come from both lists and include the singular-prefix key.
TEST (ArdelonParameterIds, KeysReachTheirRows)
{
    struct Case
    {
        // A reference to the key object, so the table makes no copies of the identifiers.
        const juce::Identifier& id;
        const char* longName;
        int storageIndex;
    };
    const Case cases[] = {
        { Ardelon::Preset_None, "None", 0 },
        { Ardelon::Preset_FilterFrequencyPan, "Filter Pan", 14 },
        { Ardelon::Preset_EnvDepth2, "Env Depth2", 36 },
        { Ardelon::Preset_ExpressionAmountB, "Expr B Depth", 46 },
        { Ardelon::Setting_FxActiveOnChannels, "FX on Channels", 94 },
        { Ardelon::Settings_ExprMinA, "Expr Up Level", 50 },
        { Ardelon::Settings_FswMaxB, "Footswitch Down Level", 72 },
    };
    for (const auto& c : cases)
    {
        // Stays at -1 if neither list holds the key.
        int logicalId = -1;
        // A non-matching entry keeps the ID found so far, so one variable can run through both
        // lists without an early exit. Settings_ExprMinA matches nothing in this loop and gets 84
        // from the next one.
        for (const auto& p : Ardelon::presetParameterIds)
            logicalId = *p.id == c.id ? p.logicalId : logicalId;
        for (const auto& p : Ardelon::settingsParameterIds)
            logicalId = *p.id == c.id ? p.logicalId : logicalId;
        // Ends the test before getParameter is called with -1.
        ASSERT_GE (logicalId, 0) << c.id.toString();
        EXPECT_EQ (Ardelon::getParameter (logicalId).getLongName(), c.longName);
        EXPECT_EQ (Ardelon::getParameter (logicalId).getStorageIndex(), c.storageIndex);
    }
}

} // namespace
