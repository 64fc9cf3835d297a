// An editor's own engine link (lib/ipc's RemoteDeviceClient) against a slave device client: real
// sockets, the real shared block and its semaphores, buffer switches at their period.
#include "SlaveRig.h"

#include "ipc/RemoteDeviceClient.h"
#include "sim_usb/Instrument.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace enginetest;

namespace
{
/** The master's part for one editor: the device list and the slave's ports. */
class OneDeviceMaster : public RemoteIpcMessageConnectionIfc
{
public:
    OneDeviceMaster (uint64_t uid, int basePort) : uid (uid), basePort (basePort) {}
    void addListener (Listener*) override {}
    void removeListener (Listener*) override {}
    void setServerIpAddress (const std::string&) override {}
    void connect() override {}
    void disconnect() override {}
    int getState() const override { return 2; }
    bool requestDeviceList (std::vector<DeviceDescription>& out) override
    {
        DeviceDescription d;
        d.uid = uid;
        d.productId = 12;
        d.name = "Korrim";
        d.tandemlinkProtocolVersion = kSupportedDeviceProtocolVersion;
        out = { d };
        return true;
    }
    bool requestDeviceConnection (uint64_t, DeviceConnectionData& out) override
    {
        out.pluginAsyncPort = basePort;
        out.audioPort = basePort + 1;
        out.rpcAsyncPort = basePort + 2;
        out.audioStreamId = makeAudioStreamId (uid);
        return true;
    }

private:
    uint64_t uid;
    int basePort;
};

/** Keeps the first sample of every input channel of every block, and the latency seen. */
class RecordingListener : public RemoteDeviceClient::DeviceListener
{
public:
    struct Block
    {
        int frames;
        std::vector<float> first; // per channel: the block's first sample
        std::vector<float> last;
    };
    void deviceOpened() override {}
    void deviceClosed() override {}
    void startStreaming() override {}
    void processDeviceAudio (const float* const* inputs, int numInputs, float* const*, int, int frames, double) override
    {
        Block b { frames, {}, {} };
        for (int ch = 0; ch < numInputs; ++ch)
        {
            b.first.push_back (inputs[ch][0]);
            b.last.push_back (inputs[ch][frames - 1]);
        }
        std::lock_guard<std::mutex> l (lock);
        if (blocks.size() < 100000)
            blocks.push_back (std::move (b));
    }
    void privateDataReceived (const uint8_t*, int) override {}
    void prepareSyncBlock (uint8_t*, uint32_t, int, int) override {}
    void handleAsyncData (const uint8_t*, int) override {}

    std::vector<Block> snapshot()
    {
        std::lock_guard<std::mutex> l (lock);
        return blocks;
    }

private:
    std::mutex lock;
    std::vector<Block> blocks;
};

float pattern (int ch, uint64_t frame) { return (float) ((double) TlSim::Usb::testSample (ch, frame, 32) / 2147483648.0); }
} // namespace

TEST (SlaveWithEditor, SilenceWhileMeasuringThenThePatternInOrderAndTheLatency)
{
    // The claim is continuity while the editor answers in time: on a loaded machine its thread
    // may sleep past the program's 10 ms, and a late editor loses blocks by design.
    auto timing = SlaveRigOptions::fastTiming();
    timing.editorWaitMs = 250;
    SlaveRig rig ({ .prepare =
                        [] (FakeDeviceDriver& d)
                    {
                        d.setRealTime (true);
                        d.loopBackFrames = 250;
                    },
                    .timing = timing });
    // Real time: the measurer's clock is the real one.
    rig.build();
    rig.driver->aroundBufferSwitch = [&] (bool inside)
    {
        if (!inside)
            rig.clockMs = juce::Time::getMillisecondCounterHiRes();
    };
    rig.clockMs = juce::Time::getMillisecondCounterHiRes();
    rig.start();
    const auto name = makeAudioStreamId (rig.uid);
    {
        auto master = std::make_shared<OneDeviceMaster> (rig.uid, rig.basePort);
        RemoteDeviceClient editor (
            { 12 }, nullptr, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), master);
        RecordingListener listener;
        editor.setDeviceListener (&listener);
        editor.start();
        editor.setSelectedDeviceUID (rig.uid);
        editor.connected (true);
        ASSERT_TRUE (eventuallyTrue ([&] { return editor.getDeviceList()->contains (rig.uid); }));
        ASSERT_TRUE (editor.openDevice());
        ASSERT_TRUE (rig.waitCounts (1, 1));

        // The measurement takes over a second of real time; then the pattern flows.
        ASSERT_TRUE (eventuallyTrue ([&] { return editor.getDeviceLatency() == 250; }, 10000));
        ASSERT_TRUE (eventuallyTrue ([&] { return listener.snapshot().size() > 600; }, 10000));
        const auto blocks = listener.snapshot();
        size_t firstLive = 0;
        while (firstLive < blocks.size() && blocks[firstLive].first.at (1) == 0.0f)
            ++firstLive;
        ASSERT_LT (firstLive + 50, blocks.size());
        EXPECT_GT (firstLive, 20u); // the editor joined during the measurement and heard silence
        // Channel 0 carries the frame counter itself (exact in a float), the others the pattern
        // of that frame: every later block continues where the previous one ended, bit-exact.
        auto frameOf = [] (float v) { return (uint64_t) std::llround ((double) v * 2147483648.0); };
        int mismatches = 0;
        for (size_t i = firstLive; i < blocks.size(); ++i)
        {
            const uint64_t f = frameOf (blocks[i].first[0]);
            if (i > firstLive && f != frameOf (blocks[i - 1].first[0]) + (uint64_t) blocks[i - 1].frames)
                ++mismatches;
            for (size_t ch = 0; ch < blocks[i].first.size(); ++ch)
                if (blocks[i].first[ch] != pattern ((int) ch, f) ||
                    blocks[i].last[ch] != pattern ((int) ch, f + (uint64_t) blocks[i].frames - 1))
                    ++mismatches;
        }
        EXPECT_EQ (0, mismatches);
        editor.closeDevice();
        ASSERT_TRUE (rig.waitCounts (0, 0));
        EXPECT_TRUE (eventuallyTrue ([&] { return !rig.client->isAudioStreaming(); }));
        SharedMemoryUser<SharedMemoryAudioData> look;
        look.connect (name);
        EXPECT_EQ (0, look.getData()->attached);
        editor.shutdownLink();
    }
    rig.client.reset();
    for (const auto& e : std::filesystem::directory_iterator ("/dev/shm"))
        EXPECT_EQ (std::string::npos, e.path().filename().string().find (name)) << e.path();
}
