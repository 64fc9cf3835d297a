#include "SlaveRig.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <chrono>

namespace enginetest
{
EditorSocket::EditorSocket (int port)
{
    if (!socket.connect ("127.0.0.1", port))
        return;
    reader = std::thread (
        [this]
        {
            std::vector<uint8_t> message;
            while (socket.isConnected())
            {
                if (socket.readMessage (message))
                {
                    std::lock_guard<std::mutex> l (lock);
                    received.push_back (message);
                }
                else if (!socket.isConnected())
                    break;
                changed.notify_all();
            }
            closedByPeer = true;
            changed.notify_all();
        });
}

EditorSocket::~EditorSocket() { close(); }

void EditorSocket::close()
{
    socket.close();
    if (reader.joinable())
        reader.join();
}

std::vector<std::vector<uint8_t>> EditorSocket::waitFor (size_t n, int timeoutMs)
{
    std::unique_lock<std::mutex> l (lock);
    changed.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= n || closedByPeer; });
    return received;
}

bool EditorSocket::waitClosed (int timeoutMs)
{
    std::unique_lock<std::mutex> l (lock);
    return changed.wait_for (l, std::chrono::milliseconds (timeoutMs), [&] { return closedByPeer.load(); });
}

bool eventuallyTrue (const std::function<bool()>& predicate, int timeoutMs) { return tltest::waitUntil (predicate, timeoutMs); }

int findFreeBasePort()
{
    static std::atomic<int> next { 20000 + (int) (::getpid() % 2000) * 10 };
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        const int base = next.fetch_add (10);
        bool free = true;
        for (int k = 0; k < 3 && free; ++k)
        {
            juce::StreamingSocket probe;
            free = probe.createListener (base + k, "127.0.0.1");
        }
        if (free)
            return base;
    }
    return 0;
}

uint64_t uniqueUid()
{
    static std::atomic<uint64_t> counter { 0 };
    return 0x5a00000000000000ull | ((uint64_t)::getpid() << 16) | ++counter;
}

SlaveRig::SlaveRig (SlaveRigOptions o) : options (std::move (o)), capture (spdlog::level::trace)
{
    ownedDriver = std::make_unique<FakeDeviceDriver>();
    driver = ownedDriver.get();
    driver->addDevice (0x77, 12);
    driver->addDevice (uid, (uint16_t) options.productId);
    if (options.prepare)
        options.prepare (*driver);
    ownedMaster = std::make_unique<RecordingMaster>();
    master = ownedMaster.get();
    master->reachable = options.masterReachable;
    basePort = findFreeBasePort();
}

void SlaveRig::build()
{
    TandemlinkDeviceClient::Settings s;
    s.uid = uid;
    s.productId = options.productId;
    s.baseServerPort = basePort;
    s.testMode = options.testMode;
    s.testDuration = options.testDuration;
    s.bufferSize = options.bufferSize;
    s.heartbeatTransmitInterval = 5000;
    s.reportToken = 0x70CE5EED00000000ull | uid;
    TandemlinkDeviceClient::Parts p;
    p.audioServer = std::make_unique<IpcConnectionServer>();
    p.pluginAsyncServer = std::make_unique<IpcConnectionServer>();
    p.rpcAsyncServer = std::make_unique<IpcConnectionServer>();
    p.sharedMemory = std::make_unique<SharedMemoryOwner<SharedMemoryAudioData>> ("_IA", "_OA");
    p.deviceDriver = std::move (ownedDriver);
    p.masterConnection = std::move (ownedMaster);
    TandemlinkDeviceClient::Hooks h;
    h.requestQuit = [this] { ++quits; };
    h.setReturnValue = [this] (int v) { returnValue = v; };
    h.clockMs = [this] { return clockMs.load(); };
    h.wallMs = [this] { return wallMs.load(); };
    driver->aroundBufferSwitch = [this] (bool inside)
    {
        if (!inside)
            clockMs = clockMs.load() + (double) driver->grantedBufferSize() / 48.0;
    };
    client = std::make_unique<TandemlinkDeviceClient> (s, std::move (p), options.timing, std::move (h));
}

SlaveRig::~SlaveRig()
{
    client.reset();
    if (::testing::Test::HasFailure())
        for (const auto& e : capture.entries())
            std::fprintf (stderr, "log: %s\n", e.text.c_str());
}

bool SlaveRig::waitCounts (int async, int audio, int timeoutMs)
{
    return tltest::waitUntil ([&] { return master->lastCounts() == std::make_pair (async, audio); }, timeoutMs);
}

bool SlaveRig::stepUntilMeasured (int maxBlocks)
{
    const int reported = client->getMeasurementsReported();
    for (int i = 0; i < maxBlocks && !client->getLatencyMeasurer().isFinished(); ++i)
        driver->step();
    if (!client->getLatencyMeasurer().isFinished())
        return false;
    // The end of the measurement is judged by a job: wait for it.
    for (int waited = 0; waited < 3000 && client->getMeasurementsReported() == reported; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return client->getMeasurementsReported() > reported;
}
} // namespace enginetest
