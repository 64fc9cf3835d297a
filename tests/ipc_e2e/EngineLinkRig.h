/*
 * Builds a complete client side and the two fakes it talks to, so that a test can drive a
 * RemoteDeviceClient from end to end. The rig picks the ports and the uid, makes the fake master
 * answer with the fake slave's connection data, and hands the client its connections and a
 * recording listener. Nothing runs until startListed(), so a test can still change the fakes'
 * answers after building the rig. The listener's counters are atomic and its frames are locked,
 * because the client's callbacks arrive while the test thread reads them.
 */
#pragma once
// An editor's engine link wired as the editor's factory wires it, against a fake master and a fake
// slave on unique loopback ports and a unique shared-memory name.

#include "ipc/RemoteDeviceClient.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace tltest
{
/** The editor's processor as far as the client sees it: counts calls, answers audio with the
    negated input, marks the sync area. */
struct RecordingDeviceListener : RemoteDeviceClient::DeviceListener
{
    std::atomic<int> opened { 0 }, closed { 0 }, streaming { 0 }, audioBlocks { 0 }, syncBlocks { 0 };
    std::atomic<int> lastFrames { 0 }, lastInputs { 0 }, lastSyncFrames { 0 }, lastSyncWidth { 0 }, lastSyncCapacity { 0 };
    // Latches: one differing sample sets it to false and nothing here sets it back.
    std::atomic<bool> inputsAsExpected { true };
    /** A slow listener keeps the thread that reports a lost device busy for this long per report. */
    std::atomic<int> closeDelayMs { 0 };
    std::array<std::atomic<float>, 4> firstSamples {};
    std::mutex lock;
    std::vector<std::vector<uint8_t>> asyncFrames;

    void deviceOpened() override { ++opened; }
    void deviceClosed() override
    {
        // Counted before the delay, so a test sees the report while the listener is still busy
        // with it.
        ++closed;
        if (const int ms = closeDelayMs.load(); ms > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    }
    void startStreaming() override { ++streaming; }
    void processDeviceAudio (const float* const* in, int numIn, float* const* out, int numOut, int frames, double) override
    {
        // Compares channel by channel in the engine's order. With swapped stereo pairs channel 0
        // carries inputSample (2, i), so inputsAsExpected turns false there.
        for (int ch = 0; ch < numIn; ++ch)
            for (int i = 0; i < frames; ++i)
                if (in[ch][i] != FakeSlave::inputSample (ch, i))
                    inputsAsExpected = false;
        // Output channels beyond the number of inputs are left as they came.
        for (int ch = 0; ch < numOut && ch < numIn; ++ch)
            for (int i = 0; i < frames; ++i)
                out[ch][i] = -in[ch][i];
        for (int ch = 0; ch < numIn && ch < 4; ++ch)
            firstSamples[(size_t) ch] = in[ch][0];
        lastFrames = frames;
        lastInputs = numIn;
        // Counted last, so whoever sees the new count also sees the values stored for that block.
        ++audioBlocks;
    }
    void privateDataReceived (const uint8_t*, int) override {}
    void prepareSyncBlock (uint8_t* area, uint32_t capacity, int frames, int width) override
    {
        // An area of capacity 0 has no byte to mark, but the call is still counted.
        if (capacity > 0)
            area[0] = 0xEC;
        lastSyncFrames = frames;
        lastSyncWidth = width;
        lastSyncCapacity = (int) capacity;
        ++syncBlocks;
    }
    void handleAsyncData (const uint8_t* bytes, int count) override
    {
        std::lock_guard<std::mutex> l (lock);
        // Copies the bytes, so the record does not depend on the buffer after the call returns.
        asyncFrames.emplace_back (bytes, bytes + count);
    }
    std::vector<std::vector<uint8_t>> frames()
    {
        std::lock_guard<std::mutex> l (lock);
        return asyncFrames;
    }
};

// Defined outside the rig because its member defaults are needed in the default argument of the
// rig's constructor, where those of a nested struct could not be used yet.
struct EngineLinkSetup
{
    int32_t productId = 8;
    uint16_t protocol = 112;
    uint16_t audioClients = 0;
    bool createSharedMemory = true;
    int frames = 128;
    std::set<int32_t> served { 8, 16 };
    int responseTimeoutMs = 1000;
    int channels = 2;
    RemoteDeviceClient::Options options {};
};

struct EngineLinkRig
{
    using Setup = EngineLinkSetup;

    explicit EngineLinkRig (Setup s = EngineLinkSetup {}) : setup (s), uid (uniqueUid())
    {
        masterPort = findFreePortBlock (1);
        FakeSlave::Config cfg;
        cfg.uid = uid;
        cfg.basePort = findFreePortBlock (3);
        cfg.frames = s.frames;
        cfg.createSharedMemory = s.createSharedMemory;
        cfg.numInputs = cfg.numOutputs = s.channels;
        slave = std::make_unique<FakeSlave> (cfg);
        master = std::make_unique<FakeEngineMaster> (masterPort);
        DeviceDescription d { uid, s.productId, "Korrim", s.protocol, 0, s.audioClients };
        master->setDevices ({ d });
        // The master hands out the slave's real ports and block name, which is how the client
        // finds the slave. Tests replace this answer to provoke refusals.
        master->setConnectionData (uid, slave->connectionData());
        preferences = std::make_shared<FakeGlobalPreferences>();
        makeClient();
    }

    // Reads setup and masterPort, so both must be set before the call. The rig keeps its own share
    // of the message connection, which lets a test read its state.
    void makeClient()
    {
        RemoteIpcMessageConnection::Timing timing;
        timing.port = masterPort;
        timing.responseTimeoutMs = setup.responseTimeoutMs;
        messageConnection = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
        client = std::make_unique<RemoteDeviceClient> (
            setup.served, preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
            std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
            std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messageConnection,
            setup.options);
        client->setDeviceListener (&listener);
    }

    ~EngineLinkRig()
    {
        // The client goes first, since it uses the listener and the message connection. The fakes
        // go last, so the client closes against peers that still exist.
        client.reset();
        messageConnection.reset();
        master.reset();
        slave.reset();
    }

    /** Starts both fakes and the client and waits until the instrument is listed. */
    bool startListed()
    {
        if (!slave->start() || !master->start())
            return false;
        client->start();
        // For a product that is not served the second condition holds at once, so true then means
        // started, not listed.
        return waitUntil ([this] { return client->getDeviceList()->contains (uid) || !setupListsDevice(); }, 3000);
    }
    bool setupListsDevice() const { return setup.served.count (setup.productId) != 0; }

    Setup setup;
    uint64_t uid;
    int masterPort = 0;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::shared_ptr<FakeGlobalPreferences> preferences;
    std::shared_ptr<RemoteIpcMessageConnection> messageConnection;
    RecordingDeviceListener listener;
    std::unique_ptr<RemoteDeviceClient> client;
};

/** The JUCE message thread for timers and change broadcasts: the test's main thread. */
class JuceEnvironment : public ::testing::Environment
{
public:
    // Created when the test run starts rather than during static initialisation, and released in
    // TearDown before static objects are destroyed.
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};
} // namespace tltest
