/*
 * Runs the Korrim model against a simulated instrument and checks both ends of the link: what the
 * device received and stored, and what the model then holds. Traffic is asynchronous, so a step
 * that depends on it polls with a timeout before it asserts. The first test covers the initial
 * refresh. The second is one long session in which later steps rely on messages and sounds left by
 * earlier ones, so its order matters.
 */
#include "KorrimModelExpectations.h"

#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimStorageDecoder.h"
#include "machine_data/MachineDataListener.h"

#include "sim_korrim_device/KorrimDevice.h"

#include "support/ModelE2ERig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace Korrim;
namespace
{
struct KorrimKind
{
    using Device = SimKorrim::KorrimDevice;
    using Interface = KorrimInterface;
    static tltest::ModelRigInstrument instrument() { return { 8, "Korrim", { 8, 16 }, 8, 5000 }; }
    static void startThreads (Interface& korrim)
    {
        korrim.getKit().startThread (juce::Thread::Priority::high);
        korrim.getSettings().startThread (juce::Thread::Priority::high);
        korrim.getGlobals().startThread (juce::Thread::Priority::high);
    }
    static void stopThreads (Interface&) {}
};
using Rig = tltest::ModelE2ERig<KorrimKind>;

// Owns the timer it hands out by reference, so it has to outlive the listeners built on it; the
// test declares it before the page for that reason.
struct TimerProvider : MachineDataUpdateTimer::Provider
{
    MachineDataUpdateTimer& getMachineDataUpdateTimer() override { return timer; }
    MachineDataUpdateTimer timer;
};

/** A page's listener on one sound: remembers what each poll reported. */
class SoundPageListener : public MachineDataObject::Listener<int, Sound>
{
public:
    SoundPageListener (TimerProvider& p, Sound& s, std::vector<juce::Identifier> ids)
        : MachineDataObject::Listener<int, Sound> (&p, &s, std::move (ids))
    {
    }
    // Keeps just the latest value per identifier, as a later report overwrites an earlier one.
    void onDataChanged (Sound*, const juce::Identifier& id, int value) override { reported[id.toString()] = value; }
    std::map<juce::String, int> reported;
};
} // namespace

TEST (KorrimModelEndToEnd, OpeningRunsTheRefreshAndTheModelEqualsTheInstrument)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    rig.model->updateAllFromMachineAsync();
    // The single read of type 33 serves as the gate, and settling afterwards lets remaining
    // traffic finish before the reads are counted.
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (33) == 1; }, 10000));
    ASSERT_TRUE (rig.settle());

    // Exact counts catch a record requested twice as well as one never requested.
    for (uint8_t dt : { 13, 41, 42, 24, 21, 36, 33 })
        EXPECT_EQ (rig.readsOf (dt), 1u) << int (dt);
    EXPECT_EQ (rig.readsOf (38), 16u);
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    // A fatal assertion inside the helper would only leave the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE (korrimtest::expectModelEqualsRecords (*rig.model, rig.device));

    EXPECT_EQ (rig.model->getKitName (2), "003 TECHNO #2");
    EXPECT_EQ (rig.model->getSoundPool().getEntry (1).name, "SNARE");
    EXPECT_EQ (rig.model->getSoundLibrary().getEntry (15 * 256).name, "BANK KICK");
    ASSERT_EQ (rig.model->getSampleFileSystem().getEntries().size(), 2u);
    juce::String sampleName;
    EXPECT_TRUE (rig.model->getSettings().sampleNameCache.getName (0x12345678, sampleName));
    EXPECT_EQ (sampleName, "KICK 01");
}

TEST (KorrimModelEndToEnd, EditsCommandsAndChangesOnTheInstrument)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    // This reference is used to the end, even after another kit is loaded, so the model has to
    // refill the same object.
    auto& kit = rig.model->getKit();

    // A sound parameter of track 3: one realtime item {5, 3, {3, 60, value}} on channel 0.
    kit.getSound (3).setValueFromGui2 (Sound_FilterFrequency, 0x1234);
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            for (const auto& t : rig.device.port().receivedWithCommand (0x10))
                if (t.channelByte == 0xE0 && t.dataType == 5)
                    return true;
            return false;
        },
        5000));
    auto realtime = rig.device.port().receivedWithCommand (0x10);
    ASSERT_EQ (realtime.size(), 1u);
    EXPECT_EQ (realtime[0].argument, 3);
    // Three 16-bit words, high byte first: 3, 60 and 0x1234, the last split into 0x12 and 0x34.
    EXPECT_EQ (realtime[0].payload, (std::vector<uint8_t> { 0x00, 0x03, 0x00, 60, 0x12, 0x34 }));

    // A record-level change: the kit's setup record on channel 1, kept by the instrument.
    kit.setValueFromGui2 (Kit_Name, juce::String ("Live Set"));
    // The count includes the earlier filter message, so the new one is at index 1.
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.device.port().receivedWithCommand (0x10).size() == 2; }, 5000));
    EXPECT_EQ (rig.device.port().receivedWithCommand (0x10)[1].dataType, 15);
    const auto setup = rig.device.record (15);
    // The name is stored in upper case: eight characters in bytes 0 to 7, then zeros up to byte
    // 15.
    EXPECT_EQ (std::string (setup.begin(), setup.begin() + 8), "LIVE SET");
    EXPECT_EQ (std::vector<uint8_t> (setup.begin() + 8, setup.begin() + 16), std::vector<uint8_t> (8, 0));
    EXPECT_EQ (setup[16], 0xFF);

    // A knob turned on the instrument reaches the sound and the page listening to it.
    TimerProvider provider;
    SoundPageListener page (provider, kit.getSound (6), { Sound_AmpVolume });
    page.update();
    rig.device.turnKnob (5, 6, 78, 9000); // transmit number 78 is the amp volume
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            page.update();
            // Indexing the map creates a missing entry as 0, which differs from 9000, so the wait
            // simply goes on until the report arrives.
            return page.reported[Sound_AmpVolume.toString()] == 9000;
        },
        5000));

    // Loading pool sound 17 to track 3 goes out with its bytes; loading pool sound 0 makes the
    // instrument report the new sound of track 3, which the model reads.
    ASSERT_TRUE (rig.model->loadPoolSoundToTrack (3, 17));
    ASSERT_TRUE (rig.model->getSoundPool().loadToTrack (3, 0));
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.device.storageCommands().size() == 2; }, 5000));
    const auto commands = rig.device.storageCommands();
    EXPECT_EQ (commands[0].command, 0x43);
    EXPECT_EQ (commands[0].dataType, 35);
    EXPECT_EQ (commands[0].argument, 0);
    // Two four-byte numbers, high byte first: pool sound 17 (0x11), then track 3.
    EXPECT_EQ (commands[0].payload, (std::vector<uint8_t> { 0, 0, 0, 0x11, 0, 0, 0, 0x03 }));
    // This wait also prepares the next step: track 3 must hold "KICK" before it is saved to pool
    // slot 40 and looked for there.
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            juce::String name;
            kit.getSound (3).getStringValue (Sound_Name, name);
            return name == "KICK";
        },
        10000));

    // A sound saved to the pool on the instrument: the pool listing is read again.
    rig.device.saveSoundToPool (3, 40);
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundPool().getEntry (40).name == "KICK"; }, 10000));

    // Another kit loaded on the instrument.
    auto other = rig.device.record (13);
    // The 12 letters and four written zeros make exactly 16 bytes, so nothing of the previous name
    // is left behind.
    std::memcpy (other.data() + 4, "HOUSE BASICS\0\0\0\0", 16);
    rig.device.loadKit (1, other);
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.model->getActiveKitIndex() == 1; }, 5000));
    // The kit index can change before the contents are read, so the name gets its own wait.
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            juce::String name;
            kit.getStringValue (Kit_Name, name);
            return name == "HOUSE BASICS";
        },
        10000));
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());
}
