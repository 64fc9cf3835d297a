// The FM synthesizer's device interface on the editor's real data side (remote device client, data
// worker, IO processor), opened on a fake engine over loopback sockets whose slave hands the
// data-port frames to the simulated Faltrum and its packets back.

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumParameterIds.h"

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"

#include "support/AsyncDataForwarder.h"
#include "support/EditorClient.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using namespace Faltrum;

class Rig
{
public:
    Rig()
    {
        uid = tltest::uniqueUid();
        const int base = tltest::findFreePortBlock (4);
        tltest::FakeSlave::Config cfg;
        cfg.uid = uid;
        cfg.basePort = base + 1;
        slave = std::make_unique<tltest::FakeSlave> (cfg);
        master = std::make_unique<tltest::FakeEngineMaster> (base);
        DeviceDescription d;
        d.uid = uid;
        d.productId = 20;
        d.name = "Faltrum";
        d.tandemlinkProtocolVersion = 112;
        master->setDevices ({ d });
        master->setConnectionData (uid, slave->connectionData());
        client = tltest::makeEditorClient (base, { 20, 28 });
        client->setDeviceListener (&listener);
        worker = std::make_unique<TlAsyncDataWorker> (client.get());
        listener.ioProcessor = &worker->getIoProcessor();
        executor = std::make_unique<JobExecutor> (4);
        faltrum = std::make_unique<FaltrumInterface> (worker.get(), executor.get());
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
        bridgeThread = std::thread ([this] { bridge(); });
    }

    ~Rig()
    {
        executor->shutdownJobs (1000);
        stopBridge = true;
        bridgeThread.join();
        faltrum->getSettings().stopThread (5000);
        faltrum->getKit().stopThread (5000);
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        faltrum.reset();
        executor.reset();
        listener.ioProcessor = nullptr;
        client->setDeviceListener (nullptr);
        client->closeDevice();
        client.reset();
        worker.reset();
        master->stop();
        slave->stop();
    }

    bool open()
    {
        if (!slave->start() || !master->start())
            return false;
        client->start();
        if (!tltest::waitUntil ([this] { return client->getDeviceList()->contains (uid); }, 10000))
            return false;
        client->setSelectedDeviceUID (uid);
        if (!tltest::waitUntil ([this] { return client->isDeviceOpen() && slave->numAsyncConnections() == 1; }, 10000))
            return false;
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        worker->startThread();
        // The processor starts the kit's and the settings' threads when the instrument opens.
        faltrum->getKit().startThread();
        faltrum->getSettings().startThread();
        return tltest::waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); }, 5000);
    }

    bool settle (int timeoutMs = 20000)
    {
        return tltest::waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
    }

    size_t readsOf (uint8_t dataType)
    {
        size_t n = 0;
        for (const auto& t : device.port().receivedWithCommand (0x20))
            n += t.dataType == dataType ? 1 : 0;
        return n;
    }

    static int value (MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    static juce::String text (MachineDataObject& object, const juce::Identifier& id)
    {
        juce::String s;
        object.getStringValue (id, s);
        return s;
    }

    juce::ScopedJuceInitialiser_GUI juceInit; // first in, last out: the message manager
    StorageOutputCapture quiet;               // the readers report the simulator's patterned fields
    SimFaltrum::FaltrumDevice device;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    tltest::AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<FaltrumInterface> faltrum;
    uint64_t uid = 0;

private:
    void bridge()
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
    std::atomic<bool> stopBridge { false };
    std::thread bridgeThread;
};

int16_t be16At (const std::vector<uint8_t>& b, size_t at) { return int16_t (b[at] << 8 | b[at + 1]); }

TEST (FaltrumModelEndToEnd, OpeningReadsEverythingAndValuesTravelBothWays)
{
    Rig rig;
    ASSERT_TRUE (rig.open());

    rig.faltrum->updateAllFromMachineAsync();
    ASSERT_TRUE (tltest::waitUntil (
        [&] {
            return rig.readsOf (13) == 1 && rig.readsOf (25) == 1 && rig.readsOf (36) == 1 && rig.readsOf (6) == 4 && rig.readsOf (38) == 8;
        },
        10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    // The objects hold the instrument's records.
    auto& kit = rig.faltrum->getKit();
    const auto kitRecord = rig.device.kit();
    EXPECT_EQ (Rig::text (kit, Kit_Name), "SIM KIT");
    const juce::Identifier* levels[] = { &Kit_TrackLevel1, &Kit_TrackLevel2, &Kit_TrackLevel3, &Kit_TrackLevel4 };
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (be16At (kitRecord, 20 + 2 * size_t (t)), SimFaltrum::FaltrumDevice::initialTrackLevel (t));
        EXPECT_EQ (Rig::value (kit, *levels[t]), SimFaltrum::FaltrumDevice::initialTrackLevel (t)) << t;
        EXPECT_EQ (Rig::text (kit.getSound (t), Sound_Name), juce::String (SimFaltrum::FaltrumDevice::initialSoundName (t))) << t;
    }
    EXPECT_TRUE (rig.faltrum->getSoundPool().isListingRead());
    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE (rig.faltrum->getSoundLibrary().isBankRead (b)) << b;

    // A value changed on the instrument reaches its object.
    rig.device.turnKnob (14, 2, 10, 3000); // track level of track 3
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::value (kit, Kit_TrackLevel3) == 3000; }));

    // An edit reaches the instrument as its realtime write {track, object id, value}.
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_TrackLevel2, 7000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.device.currentValue (14, 1, 10) == 7000; }));
    // ...which the instrument keeps in its kit: the next read of the kit holds it.
    EXPECT_EQ (be16At (rig.device.kit(), 22), 7000);
    EXPECT_EQ (be16At (rig.device.servedRecord (13), 22), 7000);
}

TEST (FaltrumModelEndToEnd, PoolSaveChangesTheListingAndItsNotificationRefreshesThePool)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    rig.faltrum->updateSoundPoolAsync();
    ASSERT_TRUE (rig.settle());
    EXPECT_FALSE (rig.faltrum->getSoundPool().getEntries()[5].used);

    ASSERT_TRUE (rig.faltrum->saveTrackSoundToPool (1, 5)); // the command alone; notification 37 refreshes
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            const auto e = rig.faltrum->getSoundPool().getEntries()[5];
            return e.used && e.name == "SIM SOUND 2";
        }));
    EXPECT_GE (rig.readsOf (36), 2u);

    ASSERT_TRUE (rig.faltrum->getSoundLibrary().saveTrackSound (0, 300));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.faltrum->getSoundLibrary().getEntry (300).name == "SIM SOUND 1"; }));
}

TEST (FaltrumModelEndToEnd, SilentInstrumentLeavesTheObjectsAsTheyWere)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    auto& kit = rig.faltrum->getKit();
    const auto nameBefore = Rig::text (kit, Kit_Name);
    const int levelBefore = Rig::value (kit, Kit_TrackLevel1);
    rig.device.setAnswerFault (SimFaltrum::kitRecord, SimFaltrum::AnswerFault::never);
    rig.device.setAnswerFault (SimFaltrum::trackSound, SimFaltrum::AnswerFault::never);
    rig.device.replaceRecord (SimFaltrum::kitRecord, 0, rig.device.kit()); // notification 13
    rig.device.replaceRecord (SimFaltrum::trackSound, 0, rig.device.servedRecord (SimFaltrum::trackSound, 0));
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (13) == 1 && rig.readsOf (4) == 1; }));
    // The reads stay pending; nothing of the objects changes meanwhile.
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 2);
    EXPECT_EQ (Rig::text (kit, Kit_Name), nameBefore);
    EXPECT_EQ (Rig::value (kit, Kit_TrackLevel1), levelBefore);
    EXPECT_EQ (Rig::text (kit.getSound (0), Sound_Name), "NEW SOUND");
}

} // namespace
