#include "DataPortRig.h"

#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/IpcSocket.h"
#include "ipc/RemoteIpcMessageConnection.h"
#include "ipc/SharedMemoryConnection.h"
#include "ipc/ZandorixInterProcessConnection.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <chrono>

namespace dataport_e2e
{
DataPortRig::DataPortRig()
{
    juce::MessageManager::getInstance();
    uid = tltest::uniqueUid();
    const int base = tltest::findFreePortBlock(4);

    tltest::FakeSlave::Config cfg;
    cfg.uid = uid;
    cfg.basePort = base + 1;
    slave = std::make_unique<tltest::FakeSlave>(cfg);

    master = std::make_unique<tltest::FakeEngineMaster>(base);
    DeviceDescription d;
    d.uid = uid;
    d.productId = 8;
    d.name = "Korrim";
    d.tandemlinkProtocolVersion = 112;
    master->setDevices({d});
    master->setConnectionData(uid, slave->connectionData());

    RemoteIpcMessageConnection::Timing timing;
    timing.port = base;
    auto messages =
        std::make_shared<RemoteIpcMessageConnection>(std::make_unique<ZandorixInterProcessConnection>(), timing);
    client = std::make_unique<RemoteDeviceClient>(
        std::set<int32_t>{8, 16}, std::make_shared<tltest::FakeGlobalPreferences>(),
        std::make_unique<IpcConnectionAudioData>(std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData>(std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection>(std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()),
        messages);
    client->setDeviceListener(&listener);

    worker = std::make_unique<TlAsyncDataWorker>(client.get());
    listener.ioProcessor = &worker->getIoProcessor();

    instrument.setSender([this](const std::vector<uint8_t>& block) {
        if (slave->deliverToEditor(block))
            ++framesDelivered;
        else
            ++deliveriesRefused;
    });
    bridgeThread = std::thread([this] { bridge(); });
}

DataPortRig::~DataPortRig()
{
    stopBridge = true;
    bridgeThread.join();
    worker->stopThread(5000);
    worker->getIoProcessor().stopThread(5000);
    listener.ioProcessor = nullptr;
    client->setDeviceListener(nullptr);
    // The engine goes first, so the client's reader thread closes its own socket: closing it from
    // here while that thread reads on it races inside the client. The reader then closes the rest
    // of the device on its own thread, which must be done before the client is destroyed; the
    // client offers no way to wait for that, hence the grace period.
    slave->closeEditorConnections();
    tltest::waitUntil([this] { return !client->isDeviceOpen(); }, 5000);
    tltest::pumpMessages(300);
    client.reset();
    worker.reset();
    master->stop();
    slave->stop();
}

bool DataPortRig::open()
{
    if (!slave->start() || !master->start())
        return false;
    client->start();
    if (!tltest::waitUntil([this] { return client->getDeviceList()->contains(uid); }, 20000))
        return false;
    client->setSelectedDeviceUID(uid);
    return tltest::waitUntil([this] { return client->isDeviceOpen() && slave->numAsyncConnections() == 1; }, 20000);
}

void DataPortRig::startThreads()
{
    worker->getIoProcessor().startThread(juce::Thread::Priority::high);
    worker->startThread();
    tltest::waitUntil([this] { return worker->getIoProcessor().isThreadRunning(); }, 5000);
}

void DataPortRig::clearFramesWhenIdle()
{
    stopBridge = true;
    bridgeThread.join();
    const auto frames = slave->framesFromEditor();
    for (; framesSeen < frames.size(); ++framesSeen)
        instrument.receive(frames[framesSeen].data(), frames[framesSeen].size());
    slave->clearFramesFromEditor();
    framesSeen = 0;
    stopBridge = false;
    bridgeThread = std::thread([this] { bridge(); });
}

// The engine's writer hands each frame of the editor to the instrument as it comes.
void DataPortRig::bridge()
{
    size_t& seen = framesSeen;
    while (!stopBridge)
    {
        const auto frames = slave->framesFromEditor();
        for (; seen < frames.size(); ++seen)
            instrument.receive(frames[seen].data(), frames[seen].size());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
}  // namespace dataport_e2e
