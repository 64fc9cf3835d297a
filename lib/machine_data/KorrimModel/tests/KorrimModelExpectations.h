#pragma once
// Checks of the drum machine's model against the simulated instrument's own records.
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimStorageDecoder.h"
#include "sim_korrim_device/KorrimDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace korrimtest
{
/** Every value and text of two objects with the same keys. */
inline void expectSameValues (const MachineDataObject& model, const MachineDataObject& expected, const std::string& what)
{
    for (const auto& id : expected.getIds())
    {
        int a = 0, b = 0;
        if (expected.getValue (id, b))
        {
            ASSERT_TRUE (model.getValue (id, a)) << what << " " << id.toString();
            EXPECT_EQ (a, b) << what << " " << id.toString();
        }
        juce::String s, t;
        if (expected.getStringValue (id, t))
        {
            ASSERT_TRUE (model.getStringValue (id, s));
            EXPECT_EQ (s, t) << what << " " << id.toString();
        }
    }
}

/** The kit with its sounds and effects, the settings and the globals equal the instrument's records,
    decoded on their own. Call under ASSERT_NO_FATAL_FAILURE. */
inline void expectModelEqualsRecords (Korrim::KorrimInterface& korrim, const SimKorrim::KorrimDevice& device)
{
    using namespace Korrim;
    auto kitRecord = std::make_unique<kitParams_t>();
    std::memset (kitRecord.get(), 0, sizeof (kitParams_t));
    const auto kitBytes = device.record (13);
    ASSERT_TRUE (decodeKit (kitBytes.data(), kitBytes.size(), *kitRecord));
    Kit expectedKit (nullptr);
    expectedKit.setFromKitStorage (*kitRecord);
    auto& kit = korrim.getKit();
    expectSameValues (kit, expectedKit, "kit");
    for (int t = 0; t < 12; ++t)
        expectSameValues (kit.getSound (t), expectedKit.getSound (t), "track " + std::to_string (t));
    expectSameValues (kit.getFx(), expectedKit.getFx(), "fx");

    auto settingsRecord = std::make_unique<projectSettings_t>();
    const auto settingsBytes = device.record (24);
    ASSERT_TRUE (decodeSettings (settingsBytes.data(), settingsBytes.size(), *settingsRecord));
    Settings expectedSettings (nullptr);
    expectedSettings.setFromSettingsStorage (*settingsRecord);
    expectSameValues (korrim.getSettings(), expectedSettings, "settings");

    auto globalsRecord = std::make_unique<projectGlobals_t>();
    const auto globalsBytes = device.record (21);
    ASSERT_TRUE (decodeGlobals (globalsBytes.data(), globalsBytes.size(), *globalsRecord));
    Globals expectedGlobals;
    expectedGlobals.setFromGlobalsStorage (*globalsRecord);
    expectSameValues (korrim.getGlobals(), expectedGlobals, "globals");
}
} // namespace korrimtest
