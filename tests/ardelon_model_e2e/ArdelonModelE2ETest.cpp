// The effects processor's interface on the editor's real data side (remote device client, data
// worker, IO processor), opened on a fake engine over loopback sockets whose slave hands the
// data-port frames to the simulated Ardelon and its packets back.

#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "sim_ardelon_device/ArdelonDevice.h"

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
using namespace Ardelon;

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
        d.productId = 10;
        d.name = "Ardelon";
        d.tandemlinkProtocolVersion = 112;
        master->setDevices ({ d });
        master->setConnectionData (uid, slave->connectionData());
        client = tltest::makeEditorClient (base, { 10, 22 });
        client->setDeviceListener (&listener);
        worker = std::make_unique<TlAsyncDataWorker> (client.get());
        listener.ioProcessor = &worker->getIoProcessor();
        executor = std::make_unique<JobExecutor> (4);
        ardelon = std::make_unique<ArdelonInterface> (worker.get(), executor.get());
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
        ardelon.reset();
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
        ardelon->startDataObjectThreads();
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

    int value (MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    juce::ScopedJuceInitialiser_GUI juceInit; // first in, last out: the message manager
    SimArdelon::ArdelonDevice device;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    tltest::AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<ArdelonInterface> ardelon;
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

TEST (ArdelonModelEndToEnd, OpeningReadsPresetSettingsAndListAndEditsReachTheInstrument)
{
    Rig rig;
    auto preset = SimArdelon::distinctPreset ("ON THE DEVICE");
    rig.device.setCurrentPreset (preset, 2);
    SimArdelon::Settings settings;
    settings.tempo = 30000;
    settings.midiChannel = 9;
    rig.device.setSettings (settings, 2);
    rig.device.storeSlot (0, SimArdelon::distinctPreset ("SLOT ZERO"));
    ASSERT_TRUE (rig.open());

    rig.ardelon->updateAll();
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (3) == 1 && rig.readsOf (6) == 1 && rig.readsOf (8) == 1; }, 10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    auto& sound = rig.ardelon->getSound();
    juce::String name;
    sound.getStringValue (Preset_Name, name);
    EXPECT_EQ (name, "ON THE DEVICE");
    for (const auto& p : presetParameterIds)
    {
        const auto& row = getParameter (p.logicalId);
        const int index = row.getStorageIndex();
        const int stored = index == 14 ? 16384 : (index == 0 ? 0 : preset.value[static_cast<size_t> (index)]); // version 2: no pan
        const int expected = std::clamp (stored, row.getRange().min, row.getRange().max);                      // the object's range
        EXPECT_EQ (rig.value (sound, *p.id), expected) << p.id->toString();
    }
    EXPECT_EQ (rig.value (rig.ardelon->getSettings(), Settings_Tempo), 30000);
    EXPECT_EQ (rig.value (rig.ardelon->getSettings(), Settings_MidiChannel), 9);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[0].name == "SLOT ZERO"; }));

    // An edit goes to the instrument as a realtime item; a knob on the instrument comes back.
    ASSERT_TRUE (sound.setValueFromGui2 (Preset_FilterFrequency, 20000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.device.currentPreset().value[13] == 20000; }));
    rig.device.turnKnob (4, 21, 1234); // Drive
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.value (sound, Preset_DistDrive) == 1234; }));

    // A save on the instrument's side announces the list, a load the preset.
    ASSERT_TRUE (rig.ardelon->getSoundPool().savePreset (7));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.ardelon->getSoundPool().getEntries()[7].name == "ON THE DEVICE"; }));
    ASSERT_TRUE (rig.ardelon->loadPresetFromSlot (0));
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            juce::String n;
            return sound.getStringValue (Preset_Name, n) && n == "SLOT ZERO";
        }));
}

} // namespace
