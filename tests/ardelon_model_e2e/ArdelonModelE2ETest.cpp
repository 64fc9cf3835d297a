// The effects processor's interface on the editor's real data side (remote device client, data
// worker, IO processor), opened on a fake engine over loopback sockets whose slave hands the
// data-port frames to the simulated Ardelon and its packets back.

#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "sim_ardelon_device/ArdelonDevice.h"

#include "support/ModelE2ERig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace Ardelon;

struct ArdelonKind
{
    using Device = SimArdelon::ArdelonDevice;
    using Interface = ArdelonInterface;
    static tltest::ModelRigInstrument instrument() { return { 10, "Ardelon", { 10, 22 } }; }
    static void startThreads (Interface& ardelon) { ardelon.startDataObjectThreads(); }
    static void stopThreads (Interface&) {}
};
using Rig = tltest::ModelE2ERig<ArdelonKind>;

TEST (ArdelonModelEndToEnd, OpeningReadsPresetSettingsAndListAndEditsReachTheInstrument)
{
    Rig rig;
    auto preset = SimArdelon::distinctPreset ("ON THE DEVICE");
    rig.device.setCurrentPreset (preset, 2);
    SimArdelon::Settings settings;
    settings.tempo = 30000;
    settings.midiChannel = 9;
    rig.device.setSettings (settings, 2);
    rig.device.storeSlot (0, SimArdelon::distinctPreset ("SLOT ZERO"));
    ASSERT_TRUE (rig.open());

    rig.model->updateAll();
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (3) == 1 && rig.readsOf (6) == 1 && rig.readsOf (8) == 1; }, 10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    auto& sound = rig.model->getSound();
    juce::String name;
    sound.getStringValue (Preset_Name, name);
    EXPECT_EQ (name, "ON THE DEVICE");
    for (const auto& p : presetParameterIds)
    {
        const auto& row = getParameter (p.logicalId);
        const int index = row.getStorageIndex();
        const int stored = index == 14 ? 16384 : (index == 0 ? 0 : preset.value[static_cast<size_t> (index)]); // version 2: no pan
        const int expected = std::clamp (stored, row.getRange().min, row.getRange().max);                      // the object's range
        EXPECT_EQ (rig.value (sound, *p.id), expected) << p.id->toString();
    }
    EXPECT_EQ (rig.value (rig.model->getSettings(), Settings_Tempo), 30000);
    EXPECT_EQ (rig.value (rig.model->getSettings(), Settings_MidiChannel), 9);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundPool().getEntries()[0].name == "SLOT ZERO"; }));

    // An edit goes to the instrument as a realtime item; a knob on the instrument comes back.
    ASSERT_TRUE (sound.setValueFromGui2 (Preset_FilterFrequency, 20000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.device.currentPreset().value[13] == 20000; }));
    rig.device.turnKnob (4, 21, 1234); // Drive
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.value (sound, Preset_DistDrive) == 1234; }));

    // A save on the instrument's side announces the list, a load the preset.
    ASSERT_TRUE (rig.model->getSoundPool().savePreset (7));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundPool().getEntries()[7].name == "ON THE DEVICE"; }));
    ASSERT_TRUE (rig.model->loadPresetFromSlot (0));
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            juce::String n;
            return sound.getStringValue (Preset_Name, n) && n == "SLOT ZERO";
        }));
}

} // namespace
