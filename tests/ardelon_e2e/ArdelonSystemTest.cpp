// The effects processor through the whole system: a simulated Ardelon in tandemlink-devhost, carried
// by the USB driver and the engine's slave to the device link of the processor in this process. The
// stored preset reaches the instrument, a host parameter and a knob cross both ways, and the private
// data the instrument streams moves the processor's status values and ranges; looped back at the
// instrument, the audio comes back trimmed and raised by the monitor gain in every coding.
#include "EngineRig.h"

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "sim_ardelon/SimArdelonRecords.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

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
    return tltest::waitUntil ([&] { return done(); }, ms);
}
} // namespace

TEST (ArdelonSystem, StoredPresetParametersKnobsAndPrivateDataCrossTheWholeSystem)
{
    enginee2e::EngineRig rig ("ardelon", ardelonUid());
    ASSERT_TRUE (rig.hostReady());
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
    // The pushed preset went out as one record write and was never read from the instrument, which
    // answered the settings and list reads.
    std::vector<int> sizes;
    EXPECT_TRUE (waitPumping ([&] { return countTransactions (rig.control ("transactions 1"), 0x20, 6) >= 1; }, 10000))
        << rig.control ("transactions 1");
    const auto listing = rig.control ("transactions 1");
    EXPECT_EQ (countTransactions (listing, 0x10, 3, &sizes), 1) << listing;
    EXPECT_EQ (countTransactions (listing, 0x20, 3), 0) << listing;
    EXPECT_EQ (sizes, std::vector<int> { 142 });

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

namespace
{
/** Plays blocks of two constants (L, R) into the processor at the pace of real time until the output's
    last frame is (wantL, wantR) within tol, or the time is up; returns the last output frame. */
std::pair<float, float> playUntil (ArdelonAudioProcessor& processor, float left, float right, float wantL, float wantR, float tol, int ms)
{
    constexpr int n = 256;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    std::pair<float, float> last { 0.0f, 0.0f };
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (ms))
    {
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, n);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, n);
        processor.processBlock (buffer, midi);
        last = { buffer.getSample (0, n - 1), buffer.getSample (1, n - 1) };
        bool steady = true;
        for (int i = 0; i < n && steady; ++i)
            steady = std::abs (buffer.getSample (0, i) - wantL) <= tol && std::abs (buffer.getSample (1, i) - wantR) <= tol;
        if (steady)
            return last;
        tltest::pumpMessages (0);
        next += std::chrono::microseconds (n * 1000000 / 48000);
        std::this_thread::sleep_until (next); // a host's audio clock
    }
    return last;
}
} // namespace

TEST (ArdelonSystem, LoopedBackAtTheInstrumentTheOutputIsTheInputTimesTrimAndMonitorGainInEveryMode)
{
    enginee2e::EngineRig rig ("ardelon", ardelonUid());
    ASSERT_TRUE (rig.hostReady());
    ASSERT_EQ (rig.control ("set 1 loopback 96"), "ok");
    ASSERT_TRUE (rig.startMaster());
    ASSERT_TRUE (enginee2e::waitFor ([&] { return rig.masterLog().find ("Slave process ready") != std::string::npos; }, 60000))
        << rig.masterLog() << rig.slaveLog();
    // The latency marker went out in the units' side data and came back as the pulse (a time-out
    // before is retried).
    EXPECT_TRUE (enginee2e::latencyMeasured (rig, 10000)) << rig.control ("audio 1");

    auto state = std::make_shared<ArdelonPluginState>();
    {
        const juce::ScopedLock sl (state->getLock());
        state->upgradeTree();
    }
    state->setInputTrimGainDb (-6.0);
    auto processor = makeProcessor (state);
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (waitPumping ([&] { return processor->getDeviceClient().isDeviceOpen(); }, 60000)) << rig.masterLog() << rig.slaveLog();
    const float trim = (float) std::pow (10.0, -0.3);
    const float l = 0.01f, r = -0.004f;
    for (const int mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        state->setInt (ChannelProcessingMode, mode);
        ASSERT_TRUE (waitPumping ([&] { return processor->isMidSide() == (mode != 0); }, 5000));
        // Whatever the coding, the instrument's loop gives the input back, trimmed and raised by the
        // monitor gain.
        const auto got = playUntil (*processor, l, r, l * trim * 32.0f, r * trim * 32.0f, 1.0e-4f, 20000);
        EXPECT_NEAR (got.first, l * trim * 32.0f, 1.0e-4f);
        EXPECT_NEAR (got.second, r * trim * 32.0f, 1.0e-4f);
    }
    processor.reset();
}
