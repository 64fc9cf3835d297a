/*
 * Joins a fake engine master, a fake slave and an editor client over local ports, so that jobs run
 * against a simulated device. The constructor only builds and wires the parts; openDevice starts
 * them in turn. startBridge links the device: editor frames reach it on the bridge thread, and its
 * own blocks go back through the slave.
 */
#include "support/ModelE2ERig.h"

#include "support/DeviceBridge.h"
#include "support/EditorClient.h"
#include "support/TestUtil.h"

namespace tltest
{
ModelRigBase::ModelRigBase (const ModelRigInstrument& instrument) : jobShutdownMs (instrument.jobShutdownMs)
{
    uid = uniqueUid();
    // The master takes base and the slave base + 1, so the block must be contiguous.
    const int base = findFreePortBlock (4);

    FakeSlave::Config cfg;
    cfg.uid = uid;
    cfg.basePort = base + 1;
    slave = std::make_unique<FakeSlave> (cfg);

    master = std::make_unique<FakeEngineMaster> (base);
    DeviceDescription d;
    d.uid = uid;
    d.productId = instrument.productId;
    d.name = instrument.name;
    d.tandemlinkProtocolVersion = 112;
    master->setDevices ({ d });
    master->setConnectionData (uid, slave->connectionData());

    client = makeEditorClient (base, instrument.editorProducts);
    client->setDeviceListener (&listener);

    worker = std::make_unique<TlAsyncDataWorker> (client.get());
    listener.ioProcessor = &worker->getIoProcessor();
    executor = std::make_unique<JobExecutor> (instrument.jobThreads);
}

ModelRigBase::~ModelRigBase()
{
    stopJobsAndBridge();
    executor.reset();
    // The listener is cleared and detached before closeDevice, so closing cannot reach an io
    // processor that goes with the worker.
    listener.ioProcessor = nullptr;
    client->setDeviceListener (nullptr);
    client->closeDevice();
    client.reset();
    worker.reset();
    master->stop();
    slave->stop();
}

void ModelRigBase::startBridge (TlSim::DataPortDevice& device)
{
    // Only the address is kept: the device must outlive the bridge thread and any later readsOf,
    // which needs this call first.
    bridged = &device;
    device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
    bridgeThread = std::thread ([this] { bridge(); });
}

bool ModelRigBase::openDevice()
{
    if (!slave->start() || !master->start())
        return false;
    client->start();
    if (!waitUntil ([this] { return client->getDeviceList()->contains (uid); }, 10000))
        return false;
    client->setSelectedDeviceUID (uid);
    // Both ends must agree before the worker's threads start: the client reports the device open
    // and the slave counts exactly one async connection.
    if (!waitUntil ([this] { return client->isDeviceOpen() && slave->numAsyncConnections() == 1; }, 10000))
        return false;
    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread();
    return true;
}

bool ModelRigBase::waitForIo()
{
    return waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); }, 5000);
}

void ModelRigBase::stopJobsAndBridge()
{
    // Not joinable before startBridge or after an earlier stop, so the destructor may call this
    // again.
    if (!bridgeThread.joinable())
        return;
    // Jobs end while the bridge still runs, so one waiting for the device can still get its
    // answer.
    executor->shutdownJobs (jobShutdownMs);
    stopBridge = true;
    bridgeThread.join();
}

void ModelRigBase::stopWorker()
{
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
}

bool ModelRigBase::settle (int timeoutMs)
{
    // Both counts must be zero in the same poll, as a finished job may leave reads pending.
    return waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
}

size_t ModelRigBase::readsOf (uint8_t dataType, int argument)
{
    size_t n = 0;
    // A negative argument matches any: after reads (3, 0) and (3, 1), readsOf (3, -1) is 2 and
    // readsOf (3, 1) is 1.
    for (const auto& t : bridged->port().receivedWithCommand (0x20))
        if (t.dataType == dataType && (argument < 0 || t.argument == argument))
            ++n;
    return n;
}

int ModelRigBase::value (const MachineDataObject& object, const juce::Identifier& id)
{
    // Stays in place if getValue writes nothing, so a missing value does not pass for 0.
    int v = -99999;
    object.getValue (id, v);
    return v;
}

std::string ModelRigBase::text (const MachineDataObject& object, const juce::Identifier& id)
{
    juce::String s;
    object.getStringValue (id, s);
    return s.toStdString();
}

// The engine's writer hands each frame of the editor to the instrument as it comes.
void ModelRigBase::bridge() { bridgeEditorFrames (*slave, *bridged, stopBridge); }
} // namespace tltest
