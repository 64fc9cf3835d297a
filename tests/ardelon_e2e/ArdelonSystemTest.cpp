// The effects processor through the whole system: a simulated Ardelon in tandemlink-devhost, carried
// by the USB driver and the engine's slave to the device link of the processor in this process. The
// stored preset reaches the instrument, a host parameter and a knob cross both ways, and the private
// data the instrument streams moves the processor's status values and ranges.
#include "EngineRig.h"

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "sim_ardelon/SimArdelonRecords.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace Ardelon;

struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

/** A uid of this process's own: "AL" and the process id. */
uint64_t ardelonUid() { return 0x414c000000000000ull | (uint64_t)::getpid(); }

juce::String presetText (const SimArdelon::Preset& preset)
{
    const auto wire = SimArdelon::presetRecord (preset, 3);
    const auto host = makePresetStorageContainer (wire.data(), wire.size());
    return juce::MemoryBlock (host.get(), sizeof (Preset_storage_container)).toBase64Encoding();
}

std::unique_ptr<ArdelonAudioProcessor> makeProcessor (std::shared_ptr<ArdelonPluginState> state)
{
    auto preferences = std::make_shared<tltest::FakeGlobalPreferences>();
    RemoteDeviceClient::Options options;
    options.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    options.swapFirstStereoPairs = true;
    return std::make_unique<ArdelonAudioProcessor> (
        state, preferences, createRemoteDeviceClient (ArdelonAudioProcessor::productIds(), preferences, nullptr, options),
        HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
}

bool waitPumping (const std::function<bool()>& done, int ms)
{
    return tltest::waitUntil (
        [&]
        {
            tltest::pumpMessages (5);
            return done();
        },
        ms);
}
} // namespace

TEST (ArdelonSystem, StoredPresetParametersKnobsAndPrivateDataCrossTheWholeSystem)
{
    enginee2e::EngineRig rig ("ardelon", ardelonUid());
    ASSERT_TRUE (rig.hostReady());
    // The effects processor's editors speak protocol 110.
    ASSERT_EQ (rig.control ("set 1 protocol 110"), "ok");
    ASSERT_TRUE (rig.startMaster());

    auto state = std::make_shared<ArdelonPluginState>();
    {
        const juce::ScopedLock sl (state->getLock());
        state->upgradeTree();
    }
    state->setPresetData (presetText (SimArdelon::distinctPreset ("FROM THE PROJECT")));
    auto processor = makeProcessor (state);
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (waitPumping ([&] { return processor->getDeviceClient().isDeviceOpen(); }, 60000)) << "the Ardelon never opened\n"
                                                                                                   << rig.masterLog() << rig.slaveLog();
    auto& ardelon = processor->getArdelonInterface();
    EXPECT_TRUE (ardelon.isPresetPushed());

    // The stored preset is the instrument's current one: read back from it, it is the project's.
    auto& sound = ardelon.getSound();
    const auto nameIs = [&] (const juce::String& wanted)
    {
        juce::String name;
        return sound.getStringValue (Preset_Name, name) && name == wanted;
    };
    EXPECT_TRUE (nameIs ("FROM THE PROJECT"));
    sound.setStringValueFromMachine (Preset_Name, "NOT YET READ");
    ardelon.updatePresetAsync();
    EXPECT_TRUE (waitPumping ([&] { return nameIs ("FROM THE PROJECT"); }, 20000));
    // The effect state and the channels went out as settings items before.
    EXPECT_NE (rig.control ("writes 1").find ("7 0 "), std::string::npos);

    // A host parameter reaches the instrument as a preset item; a knob turned there comes back.
    auto* drive = processor->getParameters()[1];
    drive->setValueNotifyingHost (0.75f);
    EXPECT_TRUE (waitPumping ([&] { return rig.control ("writes 1").find ("4 0 ") != std::string::npos; }, 10000))
        << rig.control ("writes 1");
    int value = -1;
    ASSERT_EQ (rig.control ("turn 1 4 0 21 1234"), "ok");
    EXPECT_TRUE (waitPumping (
        [&]
        {
            sound.getValue (Preset_DistDrive, value);
            return value == 1234;
        },
        10000))
        << value;

    // The instrument's private data, with garbage between records, reaches the decoder.
    ASSERT_EQ (rig.control ("stream 1 1500 envelope=8000 position=-1234 flags=9 mod=13:16384 garbage=5"), "ok");
    auto& values = processor->getPrivateDataValues();
    EXPECT_TRUE (waitPumping ([&] { return processor->getNumDecodedRecords() >= 100; }, 20000)) << processor->getNumDecodedRecords();
    EXPECT_EQ (values.getStatus (1), 8000);
    EXPECT_EQ (values.getStatus (3), -1234);
    EXPECT_EQ (values.getStatus (4), 9);
    EXPECT_FLOAT_EQ (values.getRange (13).maximum, 16384.0f / 32767.0f);
    EXPECT_EQ (values.getRange (12).maximum, 0.0f);
    ASSERT_EQ (rig.control ("stream 1 0"), "ok");
    EXPECT_EQ (rig.control ("stream 1 5000").rfind ("error", 0), 0u);

    processor.reset();
}
