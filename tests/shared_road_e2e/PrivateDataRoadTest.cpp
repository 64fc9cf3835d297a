// The instrument's private data on the whole road: queued on a simulated Korrim MKII in
// tandemlink-devhost, carried by the USB driver, the engine's slave and the device link into the ring
// of a drum machine's processor in this process.
#include "EngineRig.h"

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
[[maybe_unused]] auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

/** A uid of this process's own: "K2" and the process id. */
uint64_t korrim2Uid() { return 0x4b32000000000000ull | (uint64_t)::getpid(); }

std::string hexLine (const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (auto b : bytes)
    {
        char hex[4];
        std::snprintf (hex, sizeof hex, " %02x", b);
        out += hex;
    }
    return out;
}
} // namespace

TEST (SharedRoadE2E, PrivateDataOfASecondGenerationInstrumentReachesTheProcessorRingInOrder)
{
    enginee2e::EngineRig rig ("korrim2", korrim2Uid());
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());

    auto preferences = std::make_shared<tltest::FakeGlobalPreferences>();
    auto state = std::make_shared<SynthPluginState>();
    auto processor = std::make_unique<Korrim::KorrimAudioProcessor> (
        state, preferences, createRemoteDeviceClient (Korrim::KorrimAudioProcessor::productIds(), preferences),
        HostContext { HostType::Reaper, false, juce::AudioProcessor::wrapperType_VST });
    processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (tltest::waitUntil ([&] { return processor->getDeviceClient().isDeviceOpen(); }, 60000))
        << "the Korrim MKII never opened\n"
        << rig.masterLog() << rig.slaveLog();

    // The stream runs once blocks arrive; older bytes (zeros of the idle side area) are drained first.
    auto& fifo = processor->getPrivateDataFifo();
    std::vector<uint8_t> drained (PrivateDataFifo::capacity);
    ASSERT_TRUE (tltest::waitUntil ([&] { return fifo.drain (drained.data(), (int32_t) drained.size()) > 0; }, 20000))
        << "no private data block reached the processor\n"
        << rig.masterLog() << rig.slaveLog();

    std::vector<uint8_t> pattern { 0xE0 };
    for (int i = 1; i < 79; ++i)
        pattern.push_back ((uint8_t) (i * 3 + 1));
    pattern.push_back (0xEF);
    ASSERT_EQ (rig.control ("privdata 1" + hexLine (pattern)), "ok");
    std::vector<uint8_t> received;
    const bool arrived = tltest::waitUntil (
        [&]
        {
            const int32_t n = fifo.drain (drained.data(), (int32_t) drained.size());
            received.insert (received.end(), drained.begin(), drained.begin() + n);
            return std::search (received.begin(), received.end(), pattern.begin(), pattern.end()) != received.end();
        },
        2000);
    EXPECT_TRUE (arrived) << received.size() << " bytes arrived, the pattern not among them";

    // A first-generation instrument has no private data to send.
    ASSERT_EQ (rig.control ("attach korrim"), "port 2");
    EXPECT_EQ (rig.control ("privdata 2 e0 01"), "error privdata needs a second-generation instrument on port 2");
    processor.reset();
}
