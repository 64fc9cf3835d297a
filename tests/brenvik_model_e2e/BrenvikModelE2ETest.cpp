// The sampler's interface on the editor's real data side (remote device client, data worker, IO
// processor), opened on a fake engine over loopback sockets whose slave hands the data-port frames
// to the simulated Brenvik and its packets back.

#include "brenvik_model/BrenvikInterface.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_brenvik_device/BrenvikDevice.h"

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
using namespace Brenvik;

class Rig
{
public:
    Rig()
    {
        buildParameterMaps();
        uid = tltest::uniqueUid();
        const int base = tltest::findFreePortBlock (4);
        tltest::FakeSlave::Config cfg;
        cfg.uid = uid;
        cfg.basePort = base + 1;
        slave = std::make_unique<tltest::FakeSlave> (cfg);
        master = std::make_unique<tltest::FakeEngineMaster> (base);
        DeviceDescription d;
        d.uid = uid;
        d.productId = 12;
        d.name = "Brenvik";
        d.tandemlinkProtocolVersion = 112;
        master->setDevices ({ d });
        master->setConnectionData (uid, slave->connectionData());
        client = tltest::makeEditorClient (base, { 12 });
        client->setDeviceListener (&listener);
        worker = std::make_unique<TlAsyncDataWorker> (client.get());
        listener.ioProcessor = &worker->getIoProcessor();
        executor = std::make_unique<JobExecutor> (4);
        brenvik = std::make_unique<BrenvikInterface> (worker.get(), executor.get());
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave->deliverToEditor (block); });
        bridgeThread = std::thread ([this] { bridge(); });
    }

    ~Rig()
    {
        executor->shutdownJobs (1000);
        stopBridge = true;
        bridgeThread.join();
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        brenvik.reset();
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
        brenvik->startDataObjectThreads();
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

    static int value (const MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    static std::string text (const MachineDataObject& object, const juce::Identifier& id)
    {
        juce::String s;
        object.getStringValue (id, s);
        return s.toStdString();
    }

    juce::ScopedJuceInitialiser_GUI juceInit; // first in, last out: the message manager
    SimBrenvik::BrenvikDevice device;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    tltest::AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<BrenvikInterface> brenvik;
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

struct StateListener : TotalRecallState::Listener
{
    void onTotalRecallActiveChanged() override { ++states; }
    void onTotalRecallSessionIdChanged() override { ++sessions; }
    void onTotalRecallProjectDataChanged() override {}
    std::atomic<int> states { 0 }, sessions { 0 };
};

TEST (BrenvikModelEndToEnd, OpeningReadsEverythingAndChangesTravelBothWays)
{
    Rig rig;
    rig.device.setRecord (SimBrenvik::patternSettings, 0, { 0x81 });
    ASSERT_TRUE (rig.open());

    rig.brenvik->updateAll();
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (13) == 1 && rig.readsOf (24) == 1 && rig.readsOf (42) == 1; }, 10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    auto& kit = rig.brenvik->getKit();
    EXPECT_EQ (Rig::text (kit, Kit_Name), "SIM KIT");
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (Rig::text (kit.getSound (t), Sound_Name), "SIM SOUND " + std::to_string (t + 1)) << t;
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute1), 256);
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute8), 256);
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute2), 0);
    EXPECT_TRUE (rig.brenvik->getSoundPool().isListingRead());
    EXPECT_TRUE (rig.brenvik->getSoundLibrary().isBankRead (7));
    EXPECT_FALSE (rig.brenvik->getSoundLibrary().isBankRead (8));
    juce::String sample;
    EXPECT_TRUE (rig.brenvik->getSettings().getSampleSlotName (1, sample));
    EXPECT_EQ (sample, "KICK 01");

    // A knob turned on the instrument reaches its Sound.
    int filterId = -1;
    ASSERT_TRUE (kit.getSound (5).getTransmitNumber (Sound_FilterFrequency, filterId));
    rig.device.turnKnob (5, 5, static_cast<std::uint16_t> (filterId), 99 * 256);
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::value (kit.getSound (5), Sound_FilterFrequency) == 99 * 256; }));

    // An edit reaches the instrument as its realtime item.
    ASSERT_TRUE (kit.getSound (2).setValueFromGui2 (Sound_FilterFrequency, 12 * 256));
    const SimBrenvik::RealtimeItem wanted { 5, 2, 2, static_cast<std::uint16_t> (filterId), 12 * 256 };
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            const auto items = rig.device.realtimeItems();
            return std::find (items.begin(), items.end(), wanted) != items.end();
        }));

    // A kit loaded on the instrument is read again.
    auto other = rig.device.record (SimBrenvik::kitRecord);
    SimBrenvik::putName (other, 4, "LOADED KIT");
    rig.device.loadKit (other);
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::text (kit, Kit_Name) == "LOADED KIT"; }));
    EXPECT_EQ (rig.readsOf (13), 2u);
    // The instrument kept the edit and the knob: the kit read again answers both.
    EXPECT_EQ (Rig::value (kit.getSound (2), Sound_FilterFrequency), 12 * 256);
    EXPECT_EQ (Rig::value (kit.getSound (5), Sound_FilterFrequency), 99 * 256);

    // Zazoz Uzaver state and session arrive at a registered listener.
    StateListener listener;
    rig.brenvik->getTotalRecallState().addListener (&listener);
    rig.device.setTotalRecallState (5);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.brenvik->getTotalRecallState().getState() == 5 && listener.states.load() >= 1; }));
    rig.device.setRecord (SimBrenvik::totalRecallSession, 0, { 0x00, 0x00, 0x30, 0x39 });
    rig.device.emitNotification (SimBrenvik::totalRecallSession, 0, 0, 0);
    EXPECT_TRUE (
        tltest::waitUntil ([&] { return rig.brenvik->getTotalRecallState().getSessionId() == 12345 && listener.sessions.load() >= 1; }));
    ASSERT_TRUE (rig.settle());
    rig.brenvik->getTotalRecallState().removeListener (&listener);
}

// A pool save made through the interface is followed by the instrument's notification and a
// fresh listing; a library save by the listing of the position's bank.
TEST (BrenvikModelEndToEnd, StorageCommandsRefreshTheListings)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    ASSERT_TRUE (rig.brenvik->saveTrackSoundToPool (2, 9));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.brenvik->getSoundPool().getEntry (9).used; }, 10000));
    ASSERT_TRUE (rig.brenvik->saveTrackSoundToLibrary (3, 3000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.brenvik->getSoundLibrary().getEntry (3000).used; }, 10000));
    EXPECT_TRUE (rig.brenvik->getSoundLibrary().isBankRead (11));
    ASSERT_TRUE (rig.settle());
}

} // namespace
