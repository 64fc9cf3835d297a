#include "support/DeviceEditorRig.h"

#include "support/DeviceBridge.h"
#include "support/Settle.h"
#include "support/TestUtil.h"

#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tltest
{
DeviceEditorRig::DeviceEditorRig()
    : uid (uniqueUid()), temporaryHome (std::make_unique<TemporaryHome>()), home (juce::File (temporaryHome->path().string()))
{
}

DeviceEditorRig::~DeviceEditorRig() { stop(); }

void DeviceEditorRig::start (TlSim::DataPortDevice& d, const RigInstrument& instrument, const ProcessorFactory& makeProcessor,
                             const DeviceEditorRigOptions& options)
{
    start (d, instrument,
           CommonProcessorFactory (
               [this, makeProcessor] (std::shared_ptr<GlobalPreferencesIfc> p, std::unique_ptr<RemoteDeviceClient> c, HostContext h)
               { return makeProcessor (state, std::move (p), std::move (c), h); }),
           options);
}

void DeviceEditorRig::queuePrivateData (const std::vector<uint8_t>& bytes)
{
    const std::lock_guard<std::mutex> l (privateLock);
    privatePending.insert (privatePending.end(), bytes.begin(), bytes.end());
}

void DeviceEditorRig::start (TlSim::DataPortDevice& d, const RigInstrument& instrument, const CommonProcessorFactory& makeProcessor,
                             const DeviceEditorRigOptions& options)
{
    device = &d;
    const int masterPort = findFreePortBlock (1);
    FakeSlave::Config cfg;
    cfg.uid = uid;
    cfg.basePort = findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = instrument.channels;
    slave = std::make_unique<FakeSlave> (cfg);
    master = std::make_unique<FakeEngineMaster> (masterPort);
    master->setDevices ({ DeviceDescription { uid, instrument.productId, instrument.name, (uint16_t) instrument.protocolVersion, 0, 0 } });
    master->setConnectionData (uid, slave->connectionData());
    device->setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
    // An instrument that unlinks takes the editor's data connection down; linked again, the engine
    // announces it, so that the processor opens it anew.
    device->setLinkListener (
        [this] (bool linked)
        {
            if (linked)
                master->pushAttached (uid);
            else
                slave->closeEditorConnections();
        });
    slave->setBlockHook (
        [this] (SharedMemoryAudioData& block)
        {
            const std::lock_guard<std::mutex> l (privateLock);
            const size_t n = std::min ({ privatePending.size(), privateDataPerBlock, (size_t) kSharedAudioPrivateDataSize });
            std::copy (privatePending.begin(), privatePending.begin() + (std::ptrdiff_t) n, block.privateData);
            privatePending.erase (privatePending.begin(), privatePending.begin() + (std::ptrdiff_t) n);
            block.privateDataLength = (uint32_t) n;
        });
    bridgeThread = std::thread ([this] { bridge(); });
    slave->start();
    master->start();

    RemoteIpcMessageConnection::Timing timing;
    timing.port = masterPort;
    auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
    auto client = std::make_unique<RemoteDeviceClient> (
        std::set<int32_t> { instrument.productId }, preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages,
        instrument.clientOptions);
    processorBase = makeProcessor (preferences, std::move (client), HostContext { HostType::Reaper, false, options.wrapper });
    if (options.wireEngineConnection)
        processorBase->setEngineConnection (messages);
    // The notices stay those of the rig, not of the machine or of its speed: the ones that come with time
    // (no engine after a second, no device after seven) stay as at opening however long a loaded machine
    // takes over a page, and the power plan is never throttling. A test of those sets its own.
    processorBase->setNotificationClock ([openedAt = juce::Time::getMillisecondCounterHiRes()] { return openedAt; });
    processorBase->setPowerPlanQuery ([] { return false; });
    // Polled by hand: the pages' listeners register with the timer, which never runs on its own here.
    processorBase->getMachineDataUpdateTimer().hasActiveEditor = [] { return true; };
}

void DeviceEditorRig::stop()
{
    if (stopped || device == nullptr)
        return;
    stopped = true;
    device->setLinkListener ({});
    processorBase.reset();
    slave->setBlockHook ({});
    stopBridge = true;
    bridgeThread.join();
    master.reset();
    slave.reset();
    device->setSender ({});
}

void DeviceEditorRig::bridge() { bridgeEditorFrames (*slave, *device, stopBridge, &framesForwarded); }

bool DeviceEditorRig::waitUntilRead (int timeoutMs)
{
    auto& p = *processorBase;
    const auto refuse = [&] (const char* what)
    {
        std::fprintf (stderr, "DeviceEditorRig: %s after %d ms (device open %d, %d data connections, %d jobs, %d pending reads)\n", what,
                      timeoutMs, (int) p.getDeviceClient().isDeviceOpen(), slave->numAsyncConnections(), p.getNumJobs(),
                      p.getWorker().getNumPendingReadRequests());
        return false;
    };
    if (!waitUntil ([&] { return p.getDeviceClient().isDeviceOpen() && slave->numAsyncConnections() >= 1; }, timeoutMs))
        return refuse ("the device did not open");
    // A read is a job on the processor's pool: queued before its request exists and applying the
    // answer after the request is closed, so the pool must be idle as well as the worker. Read once a
    // round of the messages the answers posted asks for no more records (the read requests, 0x20, the
    // device received; other traffic may go on meanwhile).
    std::size_t sent = 0;
    if (!waitUntilSettled (
            [&] {
                return p.getNumJobs() == 0 && p.getWorker().getNumPendingReadRequests() == 0 && modelIdle() &&
                       framesForwarded.load() >= sent;
            },
            [&]
            {
                sent = slave->framesFromEditor().size();
                return device->port().receivedWithCommand (0x20).size();
            },
            timeoutMs))
        return refuse ("the records were not read");
    return true;
}

bool DeviceEditorRig::waitUntilIdle (int timeoutMs, const std::function<bool()>& alsoIdle)
{
    auto& p = *processorBase;
    // Each round waits for the realtime changes queued before it to leave, for every frame the client
    // has put on the data socket to reach the slave, and for the frames the slave had before it to
    // reach the device; a frame the slave got meanwhile makes another round.
    std::size_t sent = 0;
    return waitUntilSettled (
        [&]
        {
            return p.getNumJobs() == 0 && p.getWorker().getNumPendingReadRequests() == 0 && modelIdle() &&
                   p.getWorker().getIoProcessor().getNumUnsentRealtimeChanges() == 0 &&
                   slave->numFramesReceivedFromEditor() >= p.getDeviceClient().getNumAsyncFramesSent() && framesForwarded.load() >= sent &&
                   (!alsoIdle || alsoIdle());
        },
        [&]
        {
            sent = slave->framesFromEditor().size();
            return sent;
        },
        timeoutMs);
}

void DeviceEditorRig::tick (int n)
{
    for (int i = 0; i < n; ++i)
    {
        pumpMessages (1); // a turn of the loop between polls, allocating nothing
        processorBase->getMachineDataUpdateTimer().timerCallback();
    }
}

std::vector<RealtimeWrite> DeviceEditorRig::realtimeWrites (std::size_t from) const
{
    std::vector<RealtimeWrite> out;
    if (device == nullptr)
        return out;
    const auto received = device->receivedWrites();
    for (std::size_t i = from; i < received.size(); ++i)
    {
        const auto& t = received[i];
        if (t.payload.size() < 6)
            continue;
        auto be16 = [&] (std::size_t at) { return static_cast<std::uint16_t> ((t.payload[at] << 8) | t.payload[at + 1]); };
        out.push_back ({ t.dataType, be16 (0), be16 (2), static_cast<std::int16_t> (be16 (4)) });
    }
    return out;
}

std::vector<std::pair<std::uint8_t, std::uint32_t>> DeviceEditorRig::totalRecallCommands() const
{
    constexpr std::uint8_t totalRecallCommand = 0x50;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> out;
    if (device == nullptr)
        return out;
    for (const auto& t : device->port().receivedWithCommand (totalRecallCommand))
        if (t.payload.size() == 5)
            out.push_back ({ t.payload[0], Zandorix::readBe32 (t.payload.data() + 1) });
    return out;
}

bool DeviceEditorRig::waitForRealtimeWrite (std::size_t from, const std::function<bool (const RealtimeWrite&)>& match, int timeoutMs) const
{
    return waitUntil (
        [&]
        {
            for (const auto& w : realtimeWrites (from))
                if (match (w))
                    return true;
            return false;
        },
        timeoutMs);
}
} // namespace tltest
