/*
 * Builds a loopback chain from the model interface through the real client and data worker to a
 * simulated synthesizer. Editor frames reach the device by a polling bridge thread, and device
 * packets return through a sender callback. The constructor only wires the parts, and open()
 * starts them in order: sockets, client, device selection, then data threads. The destructor takes
 * the chain down from the job side, because the parts hold plain pointers to each other.
 */
#include "VessikE2ERig.h"

#include "support/EditorClient.h"
#include "support/TestUtil.h"

#include <chrono>

namespace vessik_e2e
{
Rig::Rig()
{
    uid = tltest::uniqueUid();
    const int base = tltest::findFreePortBlock (4);

    tltest::FakeSlave::Config cfg;
    cfg.uid = uid;
    // The master listens at the base of the free block and the slave from the next port on.
    cfg.basePort = base + 1;
    slave = std::make_unique<tltest::FakeSlave> (cfg);

    master = std::make_unique<tltest::FakeEngineMaster> (base);
    DeviceDescription d;
    d.uid = uid;
    d.productId = 4;
    d.name = "Vessik";
    d.tandemlinkProtocolVersion = 112;
    master->setDevices ({ d });
    master->setConnectionData (uid, slave->connectionData());

    client = tltest::makeEditorClient (base, { 4, 14, 6 }); // the synthesizers' product ids
    client->setDeviceListener (&listener);

    worker = std::make_unique<TlAsyncDataWorker> (client.get());
    listener.ioProcessor = &worker->getIoProcessor();
    executor = std::make_unique<JobExecutor> (8);
    vessik = std::make_unique<Vessik::VessikInterface> (worker.get(), executor.get());

    // The sender is set before the bridge runs, since the first frame handed over may already make
    // the device answer.
    device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
    bridgeThread = std::thread ([this] { bridge(); });
}

Rig::~Rig()
{
    // As the processor does: no more jobs, then the worker, then the interface.
    executor->shutdownJobs (5000);
    stopBridge = true;
    // Joined while slave and device still exist, as the loop uses both.
    bridgeThread.join();
    worker->stopThread (5000);
    worker->getIoProcessor().stopThread (5000);
    // The interface holds pointers to the worker and the executor, so it goes before them.
    vessik.reset();
    executor.reset();
    // The listener's pointer leads into the worker and is cleared before the worker is destroyed.
    listener.ioProcessor = nullptr;
    client->setDeviceListener (nullptr);
    client->closeDevice();
    client.reset();
    worker.reset();
    master->stop();
    slave->stop();
}

bool Rig::open()
{
    if (!slave->start() || !master->start())
        return false;
    client->start();
    // Selection by uid waits until the announced device has arrived in the client's list.
    if (!tltest::waitUntil ([this] { return client->getDeviceList()->contains (uid); }, 10000))
        return false;
    client->setSelectedDeviceUID (uid);
    // Both ends have to agree: the client reports the device open and the slave has its one data
    // connection.
    if (!tltest::waitUntil ([this] { return client->isDeviceOpen() && slave->numAsyncConnections() == 1; }, 10000))
        return false;
    worker->getIoProcessor().startThread (juce::Thread::Priority::high);
    worker->startThread();
    vessik->startDataObjectThreads();
    return tltest::waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); }, 5000);
}

bool Rig::settle (int timeoutMs)
{
    // Both counts must be zero in the same poll, as a job may still issue reads and a read may
    // still be pending without a job.
    return tltest::waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
}

// A negative argument counts the reads of the type whatever their argument.
size_t Rig::readsOf (uint8_t dataType, int argument)
{
    size_t n = 0;
    for (const auto& t : device.port().receivedWithCommand (0x20))
        if (t.dataType == dataType && (argument < 0 || t.argument == argument))
            ++n;
    return n;
}

// The engine's writer hands each frame of the editor to the instrument as it comes.
void Rig::bridge()
{
    // Each poll fetches the whole list of frames, and this index marks those already delivered.
    // With 5 seen and 7 in the list, only frames 5 and 6 are passed on.
    size_t seen = 0;
    while (!stopBridge)
    {
        const auto frames = slave->framesFromEditor();
        for (; seen < frames.size(); ++seen)
            device.receive (frames[seen].data(), frames[seen].size());
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}
} // namespace vessik_e2e
