#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <gtest/gtest.h>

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
    EXPECT_NE (juce::Identifier ("Settings_FxActiveOnChannels"), Ardelon::Setting_FxActiveOnChannels);
}

TEST (ArdelonParameterIds, RegistrationListsNameEachKeyOnceAndPointIntoTheirGroup)
{
    std::set<std::string> texts;
    for (const auto* id : Ardelon::pluginStateIds)
        EXPECT_TRUE (texts.insert (id->toString().toStdString()).second);
    EXPECT_EQ (texts.size(), 10u);

    std::set<int> logicalIds;
    int automatable = 0;
    for (const auto& p : Ardelon::presetParameterIds)
    {
        const auto text = p.id->toString().toStdString();
        EXPECT_EQ (text.rfind ("Preset_", 0), 0u) << text;
        EXPECT_TRUE (texts.insert (text).second) << text;
        EXPECT_TRUE (logicalIds.insert (p.logicalId).second) << text;
        EXPECT_EQ (Ardelon::getParameter (p.logicalId).getGroup(), Ardelon::groupPreset) << text;
        automatable += p.automatable ? 1 : 0;
    }
    EXPECT_EQ (logicalIds.size(), 43u);
    EXPECT_EQ (*logicalIds.begin(), 11);
    EXPECT_EQ (*logicalIds.rbegin(), 53);
    EXPECT_EQ (automatable, 34);
    EXPECT_FALSE (Ardelon::presetParameterIds.front().automatable); // Preset_None
    EXPECT_EQ (Ardelon::presetParameterIds[1].id, &Ardelon::Preset_DistCircuitSelect);
    EXPECT_EQ (Ardelon::presetParameterIds[34].id, &Ardelon::Preset_LfoDepth2);
    EXPECT_TRUE (Ardelon::presetParameterIds[34].automatable);
    EXPECT_FALSE (Ardelon::presetParameterIds[35].automatable);

    logicalIds.clear();
    for (const auto& p : Ardelon::settingsParameterIds)
    {
        const auto text = p.id->toString().toStdString();
        EXPECT_EQ (text.rfind ("Setting", 0), 0u) << text;
        EXPECT_EQ (text.rfind ("Setting_", 0) == 0, *p.id == Ardelon::Setting_FxActiveOnChannels) << text;
        EXPECT_TRUE (texts.insert (text).second) << text;
        EXPECT_TRUE (logicalIds.insert (p.logicalId).second) << text;
        EXPECT_EQ (Ardelon::getParameter (p.logicalId).getGroup(), Ardelon::groupSettings) << text;
        EXPECT_FALSE (p.automatable);
    }
    EXPECT_EQ (logicalIds.size(), 36u);
    for (int unbound : { 64, 67, 79, 97, 98, 99, 100, 101, 102 })
        EXPECT_EQ (logicalIds.count (unbound), 0u) << unbound;
    EXPECT_EQ (texts.size(), 10u + 43u + 36u); // with Preset_Name, 44 preset keys
}

TEST (ArdelonParameterIds, KeysReachTheirRows)
{
    struct Case
    {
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
        int logicalId = -1;
        for (const auto& p : Ardelon::presetParameterIds)
            logicalId = *p.id == c.id ? p.logicalId : logicalId;
        for (const auto& p : Ardelon::settingsParameterIds)
            logicalId = *p.id == c.id ? p.logicalId : logicalId;
        ASSERT_GE (logicalId, 0) << c.id.toString();
        EXPECT_EQ (Ardelon::getParameter (logicalId).getLongName(), c.longName);
        EXPECT_EQ (Ardelon::getParameter (logicalId).getStorageIndex(), c.storageIndex);
    }
}

} // namespace
