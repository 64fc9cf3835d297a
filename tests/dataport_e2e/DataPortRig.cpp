/*
 * Builds both ends of a data-port connection and ties their lifetimes together. Editor frames
 * collect in the fake slave, where a polling thread picks them up and feeds them to the
 * instrument; the instrument's packets go back through a sender callback into the slave. The
 * engine must be listening before the editor opens, and the editor's threads start only after
 * that. On teardown the editor's threads stop first, then the engine's end of the connections
 * closes, and only then is the client destroyed.
 */
#include "DataPortRig.h"

#include "support/EditorClient.h"
#include "support/TestUtil.h"

#include <chrono>

namespace dataport_e2e
{
EditorDataSide::EditorDataSide (int masterPort, uint64_t deviceUid) : uid (deviceUid)
{
    juce::MessageManager::getInstance();
    client = tltest::makeEditorClient (masterPort);
    client->setDeviceListener (&listener);
    worker = std::make_unique<TlAsyncDataWorker> (client.get());
    listener.ioProcessor = &worker->getIoProcessor();
}

EditorDataSide::~EditorDataSide()
{
    if (!down)
        shutdown ([] {});
}

bool EditorDataSide::open()
{
    client->start();
    // The device has to appear in the client's list before it is selected. Each wait has its own
    // limit, so a failing open can take up to 40 seconds.
    if (!tltest::waitUntil ([this] { return client->getDeviceList()->contains (uid); }, 20000))
        return false;
    client->setSelectedDeviceUID (uid);
    return tltest::waitUntil ([this] { return client->isDeviceOpen(); }, 20000);
}

void EditorDataSide::startThreads()
{
    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread();
    tltest::waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); }, 5000);
}

void EditorDataSide::shutdown (const std::function<void()>& closeEngineSide)
{
    // Set first so that the destructor does not run the sequence again on pointers already reset.
    down = true;
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
    listener.ioProcessor = nullptr;
    client->setDeviceListener (nullptr);
    // Closing the client's socket from here while its reader thread reads on it races inside the
    // client; the engine's side goes first instead. The reader then closes the rest of the device
    // on its own thread, which must be done before the client is destroyed; the client offers no
    // way to wait for that, hence the grace period.
    closeEngineSide();
    tltest::waitUntil ([this] { return !client->isDeviceOpen(); }, 5000);
    tltest::pumpMessages (300);
    client.reset();
    worker.reset();
}

//==============================================================================
SimulatedEngine::SimulatedEngine (int masterPort, uint64_t uid)
{
    tltest::FakeSlave::Config cfg;
    cfg.uid = uid;
    // With masterPort 5000 the slave's ports begin at 5001, which is why callers reserve a block
    // of four.
    cfg.basePort = masterPort + 1;
    slave = std::make_unique<tltest::FakeSlave> (cfg);

    master = std::make_unique<tltest::FakeEngineMaster> (masterPort);
    DeviceDescription d;
    d.uid = uid;
    d.productId = 8;
    d.name = "Korrim";
    d.tandemlinkProtocolVersion = 112;
    master->setDevices ({ d });
    master->setConnectionData (uid, slave->connectionData());

    instrument.setSender (
        [this] (const std::vector<uint8_t>& block)
        {
            if (slave->deliverToEditor (block))
                ++framesDelivered;
            else
                ++deliveriesRefused;
        });
    bridgeThread = std::thread ([this] { bridge(); });
}

SimulatedEngine::~SimulatedEngine()
{
    // The bridge thread uses the slave, so it is joined before the slave stops.
    stopBridge = true;
    if (bridgeThread.joinable())
        bridgeThread.join();
    stop();
}

bool SimulatedEngine::start() { return slave->start() && master->start(); }

void SimulatedEngine::stop()
{
    master->stop();
    slave->stop();
}

// Joining the bridge first leaves framesSeen to this thread alone. With five frames stored and
// framesSeen at 3, frames 3 and 4 are still delivered before list and index return to zero
// together. A frame arriving between the copy and the clear would be lost, hence the need for
// idleness.
void SimulatedEngine::clearFramesWhenIdle()
{
    stopBridge = true;
    bridgeThread.join();
    const auto frames = slave->framesFromEditor();
    for (; framesSeen < frames.size(); ++framesSeen)
        instrument.receive (frames[framesSeen].data(), frames[framesSeen].size());
    slave->clearFramesFromEditor();
    framesSeen = 0;
    stopBridge = false;
    bridgeThread = std::thread ([this] { bridge(); });
}

// The engine's writer hands each frame of the editor to the instrument as it comes.
void SimulatedEngine::bridge()
{
    while (!stopBridge)
    {
        // The slave returns every frame since the last clear, so framesSeen marks where the
        // undelivered ones begin.
        const auto frames = slave->framesFromEditor();
        for (; framesSeen < frames.size(); ++framesSeen)
            instrument.receive (frames[framesSeen].data(), frames[framesSeen].size());
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

//==============================================================================
DataPortRig::DataPortRig()
    : uid (tltest::uniqueUid()),
      masterPort (tltest::findFreePortBlock (4)),
      engine (masterPort, uid),
      editor (masterPort, uid),
      instrument (engine.instrument),
      worker (editor.worker.get())
{
}

DataPortRig::~DataPortRig()
{
    editor.shutdown ([this] { engine.slave->closeEditorConnections(); });
}
} // namespace dataport_e2e
