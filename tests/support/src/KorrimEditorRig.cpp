#include "support/KorrimEditorRig.h"

#include "support/TestUtil.h"

#include <chrono>

namespace tltest
{
KorrimEditorRig::KorrimEditorRig (KorrimEditorRigOptions options) : uid (uniqueUid())
{
    temporaryHome = std::make_unique<TemporaryHome>();
    home = juce::File (temporaryHome->path().string());

    if (options.prepareDevice)
        options.prepareDevice (device);

    const int masterPort = findFreePortBlock (1);
    FakeSlave::Config cfg;
    cfg.uid = uid;
    cfg.basePort = findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    slave = std::make_unique<FakeSlave> (cfg);
    master = std::make_unique<FakeEngineMaster> (masterPort);
    master->setDevices ({ DeviceDescription { uid, 8, "Korrim", 112, 0, 0 } });
    master->setConnectionData (uid, slave->connectionData());
    device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
    // An instrument that unlinks takes the editor's data connection down; linked again, the engine
    // announces it, so that the processor opens it anew.
    device.setLinkListener (
        [this] (bool linked)
        {
            if (linked)
                master->pushAttached (uid);
            else
                slave->closeEditorConnections();
        });
    bridgeThread = std::thread ([this] { bridge(); });
    slave->start();
    master->start();

    RemoteIpcMessageConnection::Timing timing;
    timing.port = masterPort;
    auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
    auto client = std::make_unique<RemoteDeviceClient> (
        Korrim::KorrimAudioProcessor::productIds(), preferences, std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages);
    korrimProcessor = std::make_unique<Korrim::KorrimAudioProcessor> (state, preferences, std::move (client),
                                                                      HostContext { HostType::Reaper, false, options.wrapper });
    if (options.wireEngineConnection)
        korrimProcessor->setEngineConnection (messages);
    // Polled by hand: the pages' listeners register with the timer, which never runs on its own here.
    korrimProcessor->getMachineDataUpdateTimer().hasActiveEditor = [] { return true; };
}

KorrimEditorRig::~KorrimEditorRig()
{
    device.setLinkListener ({});
    korrimProcessor.reset();
    stopBridge = true;
    bridgeThread.join();
    master.reset();
    slave.reset();
    temporaryHome.reset();
}

void KorrimEditorRig::bridge()
{
    size_t seen = 0;
    while (!stopBridge)
    {
        const auto frames = slave->framesFromEditor();
        for (; seen < frames.size(); ++seen)
            device.receive (frames[seen].data(), frames[seen].size());
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

bool KorrimEditorRig::waitUntilRead (int timeoutMs)
{
    auto& p = *korrimProcessor;
    if (!waitUntil ([&] { return p.getDeviceClient().isDeviceOpen() && slave->numAsyncConnections() >= 1; }, timeoutMs))
        return false;
    for (int quiet = 0; quiet < 3; ++quiet)
    {
        if (!waitUntil ([&] { return p.getWorker().getNumPendingReadRequests() == 0; }, timeoutMs))
            return false;
        pumpMessages (50);
    }
    return true;
}

void KorrimEditorRig::tick (int n)
{
    for (int i = 0; i < n; ++i)
    {
        pumpMessages (1);
        korrimProcessor->getMachineDataUpdateTimer().timerCallback();
    }
}

std::vector<RealtimeWrite> KorrimEditorRig::realtimeWrites (std::size_t from) const
{
    std::vector<RealtimeWrite> out;
    const auto received = const_cast<SimKorrim::KorrimDevice&> (device).port().receivedWithCommand (0x10);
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

bool KorrimEditorRig::waitForRealtimeWrite (std::size_t from, const std::function<bool (const RealtimeWrite&)>& match, int timeoutMs) const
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
