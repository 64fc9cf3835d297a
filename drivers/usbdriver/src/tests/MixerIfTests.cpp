// The device functions of the DSP mixer interfaces and of the CpldByte and rate-register interfaces
// on the rig, against the simulated interfaces: mixer record reads and writes with the effect block
// sequences, the stored record, switches and panel button with an injected clock, the stereo-mix
// control, the user flash, the set-up steps after configuration and the premixer output mix.
#include "MixerIfDeviceModel.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DeviceControlsLayout.h"
#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"
#include "usb/UsbBus.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <string>
#include <vector>

namespace sim = kernel::sim;
namespace G = UsbDeviceGroups;

namespace
{
// The process id under which the fixture opens, uses and closes the driver file, so that all three
// happen in one simulated client.
constexpr uint32_t kClient = 4242;
const std::string kParameters = std::string (UsbDriverRig::kServiceKey) + "\\Parameters";

// The stream as the device functions see it; records what they asked of it.
struct StreamRecorder : QVDevice::StreamHooks
{
    // Doubles as the answer of suspendStreaming, so a test that leaves it false plays a stopped
    // stream.
    bool running = false;
    int suspends = 0;
    int resumes = 0;
    std::vector<std::string> broken;

    bool streamRunning() override { return running; }
    bool suspendStreaming (const char*) override
    {
        // Counted even when the answer is false. A test for a refused suspend therefore looks at
        // resumes and at the requests sent, not at this count.
        ++suspends;
        return running;
    }
    void resumeStreaming (const char*) override { ++resumes; }
    void irqlOnStreamBroken (const char* origin) override { broken.push_back (origin); }
};

// Call it before plug: the driver reads the stored record while it configures the device, so a
// later value would only be seen by an explicit loadMixerBinaries.
void storeBinary (const std::string& name, const void* data, size_t length)
{
    win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, kParameters, true);
    win32::RegistryValue v;
    v.name = name;
    v.type = win32::REG_BINARY;
    v.data.assign (static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + length);
    win32::RegistryStore::shared().setValue (win32::Hive::LocalMachine, kParameters, v);
}

// A missing value and an empty one both come back as an empty vector, so tests compare the size
// with the record's 1376 bytes.
std::vector<uint8_t> storedBinary (const std::string& name)
{
    win32::RegistryValue v;
    if (win32::RegistryStore::shared().getValue (win32::Hive::LocalMachine, kParameters, name, v) != win32::RegistryStore::Result::Ok)
        return {};
    return v.data;
}

class MixerIf : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* d = nullptr;
    std::shared_ptr<MixerIfDeviceModel> model;
    PFILE_OBJECT driverFile = nullptr;
    StreamRecorder stream;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    // Undoes plug in reverse and copes with a test that has already unplugged, since unplug leaves
    // d and driverFile null. The hooks go first because they point at a member of this fixture.
    void TearDown() override
    {
        if (d)
            d->setStreamHooks (nullptr);
        if (driverFile)
        {
            // The file was opened as kClient, so it is closed as kClient as well.
            sim::ScopedProcess p (kClient);
            rig.close (driverFile);
        }
        sim::closeProcessHandles (kClient);
        EXPECT_EQ (rig.unload(), 0u);
    }

    // Attaches a fresh model, waits for the driver's device object, opens the client file and
    // installs the stream hooks. Configuration has issued its requests by the time tests look at
    // the model, so those that count later requests call takeRequests first. A failed ASSERT in
    // here ends plug only, not the test that called it.
    void plug (DeviceIdRow id, bool highSpeed = true, std::set<uint8_t> refused = {})
    {
        model = std::make_shared<MixerIfDeviceModel> (id, highSpeed);
        // Set before the attach, so that requests sent during configuration can already be
        // refused.
        model->refused = refused;
        port = rig.bus().attach (model, "0000000000000001");
        kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
        d = kd->device();
        ASSERT_NE (d, nullptr);
        {
            sim::ScopedProcess p (kClient);
            ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
        }
        // The hooks arrive after configuration, so the recorder starts without calls from the
        // set-up steps.
        d->setStreamHooks (&stream);
    }
    // Takes the device away in the middle of a test, so that removal work such as storing the
    // record can be checked and plug can be called again. The hooks and the client file are
    // released before the detach.
    void unplug()
    {
        d->setStreamHooks (nullptr);
        {
            sim::ScopedProcess p (kClient);
            rig.close (driverFile);
        }
        driverFile = nullptr;
        ASSERT_TRUE (rig.detach (port));
        // Both pointers refer to the removed device. Nulling them also makes TearDown skip its
        // device steps.
        d = nullptr;
        kd = nullptr;
    }
    NTSTATUS control (ULONG code, void* out, ULONG outLength, ULONG_PTR* information, const void* in = nullptr, ULONG inLength = 0)
    {
        sim::ScopedProcess p (kClient);
        return rig.deviceControl (driverFile, code, in, inLength, out, outLength, information);
    }
    // The notification bits raised since the last fetch.
    uint32_t notifications()
    {
        // Fetching also clears, so tests call this and drop the result to discard bits left over
        // from set-up before they check a new one.
        uint32_t record[2] = {};
        ULONG_PTR information = 0;
        EXPECT_EQ (control (QVIOCTL_GET_NOTIFICATION_CODE, record, 8, &information), STATUS_SUCCESS);
        return record[0];
    }
    MixerModelRecord readRecord()
    {
        MixerModelRecord r;
        ULONG_PTR information = 0;
        EXPECT_EQ (control (QVIOCTL_READ_MIXER_DATA, &r, sizeof r, &information), STATUS_SUCCESS);
        EXPECT_EQ (information, sizeof r);
        return r;
    }
    // Writes a record through device control 11 and returns what came back.
    MixerModelRecord writeRecord (MixerModelRecord r)
    {
        // One buffer serves as input and output. The argument is passed by value, so the caller's
        // record stays as it was and only the returned copy shows what the driver applied.
        ULONG_PTR information = 0;
        EXPECT_EQ (control (QVIOCTL_WRITE_MIXER_DATA, &r, sizeof r, &information, &r, sizeof r), STATUS_SUCCESS);
        EXPECT_EQ (information, sizeof r);
        return r;
    }
};

// Mixer record ---------------------------------------------------------------------------------------

TEST_F (MixerIf, WithoutStoredStateTheModelIsInitialisedAndReadFromTheDevice)
{
    // Attached by hand instead of through plug, because the effect block must be filled before the
    // driver reads it during configuration. First and last byte are marked to show that all 256
    // bytes arrive.
    auto m = std::make_shared<MixerIfDeviceModel> (G::kMixerIfA);
    m->effectBlock[0] = 0x5C;
    m->effectBlock[255] = 0xC5;
    model = m;
    port = rig.bus().attach (model, "0000000000000001");
    kd = rig.waitForNewKernelDevice (port, nullptr);
    ASSERT_NE (kd, nullptr);
    d = kd->device();
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "", &driverFile), STATUS_SUCCESS);
    }
    EXPECT_TRUE (sim::hasDebugLine ("MIXERIF_NEED_INIT"));
    auto reads = model->requestsOf (66);
    ASSERT_EQ (reads.size(), 1u);
    EXPECT_EQ (reads[0].setup.bmRequestType, 0xC0);
    EXPECT_EQ (reads[0].setup.wLength, 256);
    // An initialised model only reads the effect block; the mixer data of request 77 goes out when
    // a stored record was loaded.
    EXPECT_TRUE (model->requestsOf (77).empty());

    const MixerModelRecord r = readRecord();
    EXPECT_EQ (r.mStateWord, 0);
    EXPECT_EQ (r.mEffectData[0], 0x5C);
    EXPECT_EQ (r.mEffectData[255], 0xC5);
    EXPECT_EQ (r.mMixerData[56], 0x24);
    EXPECT_EQ (r.mPremixer[5][5], MixerModelRecord::kUnity);
    EXPECT_EQ (r.reserved1360[0], 0u);
}

TEST_F (MixerIf, AStoredRecordIsLoadedAndWrittenAtConfiguration)
{
    // Starts from a record the driver's own init produced, then changes one value in each section
    // so that a section left out of the load would show.
    MixerModel stored;
    stored.init (nullptr, nullptr, false);
    stored.mRecord.mStrips[1].fader = 99;
    stored.mRecord.mMixerData[3] = 0x33;
    stored.mRecord.mEffectData[10] = 0x77;
    stored.mRecord.mPremixer[0][1] = 1234;
    stored.mRecord.reserved4[0] = 0xDEAD; // reserved fields of stored records are ignored
    storeBinary ("MixerIfA_BIN", &stored.mRecord, sizeof stored.mRecord);
    plug (G::kMixerIfA);

    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::loadMixerBinaries success id:00000000"));
    EXPECT_FALSE (sim::hasDebugLine ("MIXERIF_NEED_INIT"));
    // Word 15 at configuration: the mixer data and the effect block go out; nothing is read.
    auto mixer = model->requestsOf (77);
    ASSERT_EQ (mixer.size(), 1u);
    EXPECT_EQ (mixer[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (mixer[0].data.size(), 64u);
    EXPECT_EQ (mixer[0].data[3], 0x33);
    auto effects = model->requestsOf (66);
    ASSERT_EQ (effects.size(), 1u);
    EXPECT_EQ (effects[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (effects[0].data[10], 0x77);

    const MixerModelRecord r = readRecord();
    EXPECT_EQ (r.mStateWord, 0);
    EXPECT_EQ (r.mStrips[1].fader, 99);
    EXPECT_EQ (r.mPremixer[0][1], 1234);
    EXPECT_EQ (r.reserved4[0], 0u);

    // The load itself marks the record for the next configuration.
    d->loadMixerBinaries();
    // Cast to unsigned so that the comparison with a literal whose top bit is set does not depend
    // on the sign of the field. The load leaves this bit; configuration is what brings the word
    // back to 0, as the record read above shows.
    EXPECT_EQ (uint32_t (d->mixerModel().mRecord.mStateWord), 0x80000000u);
    EXPECT_EQ (d->mixerModel().mRecord.mStrips[1].fader, 99);
    EXPECT_EQ (d->storedMixerModel().mRecord.mStrips[1].fader, 99);
}

TEST_F (MixerIf, ABadStoredRecordLeavesTheModelToBeInitialised)
{
    // 100 bytes against the 1376 of a whole record: the load has to reject it by length and fall
    // back to initialisation, with the default fader of 120 and one read of the effect block.
    const uint8_t shortRecord[100] = { 1, 2, 3 };
    storeBinary ("MixerIfA_BIN", shortRecord, sizeof shortRecord);
    plug (G::kMixerIfA);
    EXPECT_TRUE (sim::hasDebugLine ("MIXERIF_NEED_INIT"));
    EXPECT_EQ (model->requestsOf (66).size(), 1u);
    EXPECT_EQ (readRecord().mStrips[0].fader, 120);
    d->loadMixerBinaries();
    EXPECT_EQ (d->mixerModel().mRecord.mStateWord, 0x40000000);
}

TEST_F (MixerIf, WrittenRecordIsAppliedCopiedBackAndStored)
{
    plug (G::kMixerIfA);
    // Drops the requests of configuration, so the counts below belong to the write alone.
    model->takeRequests();
    MixerModelRecord r = readRecord();
    // Each flag releases one section of the record. The effect flag is left out on purpose, which
    // is why no request 66 may follow.
    r.mStateWord = MixerModelRecord::kValuesChanged | MixerModelRecord::kPremixerChanged | MixerModelRecord::kMixerDataChanged;
    r.mGlobalLevel[0] = 3;
    r.mPremixer[1][0] = 0x200000;
    r.mMixerData[0] = 0xAB;
    r.mBusy = 1;        // not client state: not taken over
    r.reserved4[1] = 9; // ignored
    const MixerModelRecord back = writeRecord (r);
    // The state word comes back as 0 because the flags are consumed by the write; the same record
    // sent again without setting them changes nothing.
    EXPECT_EQ (back.mStateWord, 0);
    EXPECT_EQ (back.mGlobalLevel[0], 3);
    EXPECT_EQ (back.mPremixer[1][0], 0x200000);
    EXPECT_EQ (back.mBusy, 0);
    EXPECT_EQ (back.reserved4[1], 0u);
    auto mixer = model->requestsOf (77);
    ASSERT_EQ (mixer.size(), 1u);
    EXPECT_EQ (mixer[0].data[0], 0xAB);
    EXPECT_TRUE (model->requestsOf (66).empty()); // no effect flag, no effect block

    // Without flags nothing is taken over.
    MixerModelRecord untouched = back;
    untouched.mGlobalLevel[0] = 100;
    EXPECT_EQ (writeRecord (untouched).mGlobalLevel[0], 3);

    // Saves on demand first, so the stored contents can be checked while the device is still
    // attached; the removal path is checked separately below.
    d->saveMixerBinaries();
    std::vector<uint8_t> stored = storedBinary ("MixerIfA_BIN");
    ASSERT_EQ (stored.size(), 1376u);
    MixerModelRecord s;
    std::memcpy (&s, stored.data(), sizeof s);
    EXPECT_EQ (s.mGlobalLevel[0], 3);
    EXPECT_EQ (s.mPremixer[1][0], 0x200000);

    // Stored again when the device goes away; a re-plug loads it.
    MixerModelRecord again = back;
    again.mStateWord = MixerModelRecord::kValuesChanged;
    again.mGlobalLevel[1] = 55;
    writeRecord (again);
    unplug();
    stored = storedBinary ("MixerIfA_BIN");
    ASSERT_EQ (stored.size(), 1376u);
    std::memcpy (&s, stored.data(), sizeof s);
    EXPECT_EQ (s.mGlobalLevel[1], 55);
    EXPECT_EQ (s.mStateWord, 0);
    plug (G::kMixerIfA);
    EXPECT_EQ (readRecord().mGlobalLevel[1], 55);
    // After the re-plug the single request 66 has its direction bit clear: the stored block was
    // written to the device and nothing was read from it.
    EXPECT_TRUE (model->requestsOf (66).size() == 1 && (model->requestsOf (66)[0].setup.bmRequestType & 0x80) == 0);
}

TEST_F (MixerIf, EveryModelStoresUnderItsOwnName)
{
    const std::pair<DeviceIdRow, const char*> rows[] = { { G::kMixerIfA, "MixerIfA_BIN" },
                                                         { G::kMixerIfB, "MixerIfB_BIN" },
                                                         { G::kMixerIfD, "MixerIfD_BIN" },
                                                         { G::kMixerIfE, "MixerIfE_BIN" } };
    // Each model is unplugged before the next, so only one device is attached at a time and the
    // shared fixture members can be reused.
    for (const auto& [id, name] : rows)
    {
        plug (id);
        d->saveMixerBinaries();
        EXPECT_EQ (storedBinary (name).size(), 1376u) << name;
        unplug();
    }
}

// The effect block sequences: tag byte 0 tells the current block (1) from the written one (2).
TEST_F (MixerIf, EffectTransitionsPassThroughAnOffBlock)
{
    // One sent effect block reduced to the three values that matter here: whose block it was based
    // on and which effect and dynamics it carried.
    struct Block
    {
        uint8_t tag;
        uint32_t effect, dynamics;
        bool operator== (const Block& o) const { return tag == o.tag && effect == o.effect && dynamics == o.dynamics; }
    };
    struct Case
    {
        uint32_t currentEffect, currentDynamics, writtenEffect, writtenDynamics;
        std::vector<Block> sent;
    };
    const uint32_t limiter = 0x06000000, lowCut = 0x08000000, other = 0x10;
    // Taking { 5, 0, 7, 0 } as the pattern: the current block goes out with its effect cleared
    // (1,0,0), then the written block with the effect cleared (2,0,0), then the written block
    // complete (2,7,0). With nothing on before, the first step falls away; with nothing on
    // afterwards, the last one does.
    const Case cases[] = {
        // Within the limiter and low-cut types: only the final block.
        { 0, limiter, 0, lowCut, { { 2, 0, lowCut } } },
        { 0, 0, 5, 0, { { 2, 0, 0 }, { 2, 5, 0 } } },                            // effect on
        { 5, 0, 7, 0, { { 1, 0, 0 }, { 2, 0, 0 }, { 2, 7, 0 } } },               // effect changed
        { 5, 0, 0, 0, { { 1, 0, 0 }, { 2, 0, 0 } } },                            // effect off
        { 0, 0, 0, limiter, { { 2, 0, 0 }, { 2, 0, limiter } } },                // dynamics on
        { 0, limiter, 0, other, { { 1, 0, 0 }, { 2, 0, 0 }, { 2, 0, other } } }, // dynamics changed
        { 0, other, 0, 0, { { 1, 0, 0 }, { 2, 0, 0 } } },                        // dynamics off
        { 3, limiter, 3, limiter, { { 2, 3, limiter } } },                       // nothing changed
        { 0, 0, 5, limiter, { { 2, 0, 0 }, { 2, 5, 0 }, { 2, 5, limiter } } },
    };
    plug (G::kMixerIfA);
    for (const Case& c : cases)
    {
        // The first write only establishes the current block, tagged 1. It runs through the same
        // transitions, so its requests are thrown away before the write under test.
        MixerModelRecord r = readRecord();
        r.mStateWord = MixerModelRecord::kEffectDataChanged;
        std::memset (r.mEffectData, 0, sizeof r.mEffectData);
        r.mEffectData[0] = 1;
        r.setEffectWord (c.currentEffect);
        r.setDynamicsWord (c.currentDynamics);
        writeRecord (r);
        // Confirms that the starting state was really applied; otherwise the sequence below would
        // be measured from the previous case.
        ASSERT_EQ (readRecord().mEffectData[0], 1);
        model->takeRequests();

        // Only the tag and the two words change; the other effect bytes stay zero from the memset
        // above.
        r.mStateWord = MixerModelRecord::kEffectDataChanged;
        r.mEffectData[0] = 2;
        r.setEffectWord (c.writtenEffect);
        r.setDynamicsWord (c.writtenDynamics);
        const MixerModelRecord back = writeRecord (r);
        std::vector<Block> sent;
        for (const auto& request : model->requestsOf (66))
        {
            // An empty record serves as a decoder: with the sent bytes in mEffectData, effectWord
            // and dynamicsWord read the same positions that the setters wrote.
            MixerModelRecord block {};
            ASSERT_EQ (request.data.size(), 256u);
            std::memcpy (block.mEffectData, request.data.data(), 256);
            sent.push_back ({ block.mEffectData[0], block.effectWord(), block.dynamicsWord() });
        }
        std::string seen;
        for (const Block& b : sent)
            seen += "(" + std::to_string (b.tag) + "," + std::to_string (b.effect) + "," + std::to_string (b.dynamics) + ")";
        EXPECT_TRUE (sent == c.sent) << c.currentEffect << "/" << c.currentDynamics << " -> " << c.writtenEffect << "/" << c.writtenDynamics
                                     << ": " << seen;
        // The applied state is the written block, and it comes back to the caller.
        EXPECT_EQ (back.mEffectData[0], 2);
        EXPECT_EQ (back.effectWord(), c.writtenEffect);
        EXPECT_EQ (back.dynamicsWord(), c.writtenDynamics);
    }
}

TEST_F (MixerIf, ARefusedFinalBlockKeepsTheCurrentBlock)
{
    plug (G::kMixerIfA);
    // Inserted after plug, so the read at configuration still succeeded and the current block is
    // the model's zeroed one. The tag that comes back is therefore 0, not the 2 that was written.
    model->refused.insert (66);
    MixerModelRecord r = readRecord();
    r.mStateWord = MixerModelRecord::kEffectDataChanged;
    r.mEffectData[0] = 2;
    const MixerModelRecord back = writeRecord (r);
    EXPECT_EQ (back.mEffectData[0], 0);
}

// Switches and the panel button ------------------------------------------------------------------------

TEST_F (MixerIf, PanelPressNotifiesAtOnceOnMixerIfA)
{
    plug (G::kMixerIfA);
    // Bit 0x02 set means released. This call sets a known starting state, and the fetch after it
    // drops whatever it raised.
    d->onSwitchesChanged (0x02, true); // released
    notifications();
    // In these tests the return value is true when the change raised 0x1000 or the layout bit 4,
    // and false when it raised 0x2000 or nothing.
    EXPECT_TRUE (d->onSwitchesChanged (0x00, true));
    EXPECT_EQ (notifications(), 0x1000u);
    EXPECT_EQ (d->mixerIfData().panelState, 1);
    // Repeating the same byte still moves the panel state from 1 to 2 but raises nothing, so
    // repeated reports of a held button do not notify twice.
    EXPECT_FALSE (d->onSwitchesChanged (0x00, true)); // same byte: armed -> started
    EXPECT_EQ (d->mixerIfData().panelState, 2);
    EXPECT_EQ (notifications(), 0u);
    EXPECT_FALSE (d->onSwitchesChanged (0x02, true)); // the release sends the switch notification
    EXPECT_EQ (notifications(), 0x2000u);
    EXPECT_EQ (d->mixerIfData().panelState, 0);
    EXPECT_TRUE (sim::hasDebugLine ("Switches changed to:02"));
    EXPECT_TRUE (sim::hasDebugLine ("open cpl armed"));
    // A bit that touches neither the panel nor the layout.
    EXPECT_FALSE (d->onSwitchesChanged (0x03, true));
    EXPECT_EQ (notifications(), 0x2000u);
    EXPECT_TRUE (stream.broken.empty());
}

TEST_F (MixerIf, MixerIfEOpensThePanelAtATimelyRelease)
{
    plug (G::kMixerIfE);
    d->onSwitchesChanged (0x02, true);
    notifications();
    // Holds of 100, 500 and 1200 ms open the panel, while 50 and 1500 ms count as ordinary switch
    // changes. The limits thus lie between 50 and 100 ms and between 1200 and 1500 ms.
    struct Case
    {
        int64_t heldMs;
        uint32_t atRelease;
    } cases[] = { { 500, 0x1000 }, { 100, 0x1000 }, { 1200, 0x1000 }, { 1500, 0x2000 }, { 50, 0x2000 } };
    for (const Case& c : cases)
    {
        EXPECT_FALSE (d->onSwitchesChanged (0x00, true));
        EXPECT_EQ (notifications(), 0x2000u) << c.heldMs; // the press itself
        // The hold time comes from the injected clock, so the duration is exact and the test does
        // not wait.
        rig.clock().advanceMs (c.heldMs);
        EXPECT_EQ (d->onSwitchesChanged (0x02, true), c.atRelease == 0x1000);
        EXPECT_EQ (notifications(), c.atRelease) << c.heldMs;
    }
    EXPECT_TRUE (sim::hasDebugLine ("elapsed millis:500"));
    EXPECT_TRUE (sim::hasDebugLine ("...ignore some switches..."));
}

TEST_F (MixerIf, ALayoutChangeFromTheDeviceRepairsTheStreamInTheNewLayout)
{
    plug (G::kMixerIfA);
    d->onSwitchesChanged (0x02, true);
    notifications();
    StreamFormat& f = d->settings().streamFormat();
    // Six client channels each way are more than some modes offer, so the checks can tell the
    // client count from the device count.
    f.inChannels = 6;
    f.outChannels = 6;
    struct Case
    {
        uint8_t switches;
        bool fromDevice;
        uint32_t ins, outs;
        // Running total over all cases, not a count for each one; the last case leaves it at 2
        // because its change did not come from the device.
        size_t repairs;
    } cases[] = {
        { 0x12, true, 2, 2, 1 },  // stereo mix
        { 0x0A, true, 4, 6, 2 },  // six-channel output
        { 0x02, false, 6, 4, 2 }, // read by the driver: no repair
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE (d->onSwitchesChanged (c.switches, c.fromDevice));
        EXPECT_EQ (notifications(), 4u) << int (c.switches);
        EXPECT_EQ (stream.broken.size(), c.repairs);
        // The recorder only notes that the stream was reported broken and rebuilds nothing, so the
        // test applies the new channel counts itself.
        d->configureMixerIfChannels();
        EXPECT_EQ (d->mIns.deviceChannels, c.ins);
        EXPECT_EQ (d->mOuts.deviceChannels, c.outs);
        EXPECT_EQ (d->mOuts.mSWChannels, 6u); // the client channels stay
    }
}

TEST_F (MixerIf, SwitchesAreReadWithRequest73)
{
    plug (G::kMixerIfA);
    // Changes the byte on the model only; the driver learns of it through the read below. The
    // request list is emptied next, so that earlier reads are not counted.
    model->setSwitches (0x12);
    model->takeRequests();
    EXPECT_TRUE (d->readMixerIfSwitches());
    auto reads = model->requestsOf (73);
    ASSERT_EQ (reads.size(), 1u);
    EXPECT_EQ (reads[0].setup.bmRequestType, 0xC0);
    EXPECT_EQ (reads[0].setup.wIndex, 1);
    EXPECT_EQ (d->mixerIfData().switches, 0x12);
    EXPECT_TRUE (d->isMixerIfStereoMixMode());
    EXPECT_TRUE (stream.broken.empty());

    // A failed read changes nothing.
    model->refused.insert (73);
    model->setSwitches (0x02);
    // True does not mean that a new byte arrived: after a refused request the old 0x12 simply
    // stays in force.
    EXPECT_TRUE (d->readMixerIfSwitches());
    EXPECT_EQ (d->mixerIfData().switches, 0x12);

    // Devices without switches answer true without a request; a hardware failure gives false.
    d->onHardwareDeviceFailure (STATUS_UNSUCCESSFUL);
    EXPECT_FALSE (d->readMixerIfSwitches());
}

TEST_F (MixerIf, ControllerPacketsOfTheControlPipeReachTheDevice)
{
    plug (G::kMixerIfA);
    // A parser of the test's own, fed from a local buffer, so the bytes and the length of the
    // transfer are fully under control and no pipe timing is involved.
    AjMixerIf aj (*d);
    d->onSwitchesChanged (0x02, true);
    // The model starts at 0x02, so this is a real change and queues a controller 104 packet. With
    // the three packets below it makes 4 * 4 = 16 bytes.
    model->setSwitches (0x00); // the panel pressed: controller 104
    model->queueControllerPacket (102, 0x18);
    model->queueControllerPacket (103, 0x00);
    model->queuePacket ({ 0x09, 0x90, 60, 1 });
    uint8_t transfer[512];
    const auto n = model->in (MixerIfDeviceModel::kControlInEndpoint, 0, transfer, sizeof transfer);
    ASSERT_TRUE (n.has_value());
    ASSERT_EQ (*n, 16u);
    notifications();
    // Three bytes of a fourth-byte-less packet bring the length to 19. The parser has to stop at
    // 16; reading on would take a value from beyond the transfer.
    transfer[16] = 0x0B; // a part of a packet after the last whole one is dropped
    transfer[17] = 0xB0;
    transfer[18] = 104;
    aj.parseTransfer (transfer, uint32_t (*n) + 3);
    EXPECT_EQ (d->mixerIfData().switches, 0x00);
    EXPECT_EQ (notifications(), 0x1000u);
    // Controller 102 supplies the low byte 0x18 and controller 103 the high byte 0x00. Bit 0x08 in
    // that word selects the six-channel output mode.
    EXPECT_EQ (d->mixerIfStatusWord(), 0x18);
    EXPECT_TRUE (d->isMixerIf6ChannelOutMode());
    EXPECT_TRUE (sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 09 "));
}

TEST_F (MixerIf, TheMixerMembersReadTheirControllersOnTheVendorInterface)
{
    for (DeviceIdRow id : { G::kMixerIfA, G::kMixerIfB, G::kMixerIfD, G::kMixerIfE })
    {
        // Names the product in failure messages, since the same checks run for four devices.
        SCOPED_TRACE (id.product);
        plug (id);
        const AjGroups groups = d->ajGroups();
        EXPECT_TRUE (groups.regularMidi);
        EXPECT_TRUE (groups.mixerMember);
        // An ASSERT because the next line dereferences the pipe.
        ASSERT_NE (d->mAj.inPipe(), nullptr);
        EXPECT_EQ (d->mAj.inPipe()->endpointAddress(), MixerIfDeviceModel::kControlInEndpoint);
        unplug();
    }
}

TEST_F (MixerIf, ControllersFromTheRunningChannelReachTheDevice)
{
    plug (G::kMixerIfA);
    // Queued before the channel starts, so the packets are waiting when the first transfer is
    // served.
    model->queueControllerPacket (102, 0x18);
    model->queueControllerPacket (103, 0x01);
    model->queuePacket ({ 0x09, 0x90, 60, 1 }); // a note: dropped
    model->queueControllerPacket (107, 7);
    model->queueControllerPacket (112, 9);
    // Clears earlier output, so that the line looked for at the end must come from this run.
    sim::clearDebugLines();
    // The level blocks come in a pair selected by this index. A finished block flips it, so the
    // new data is found at before ^ 1: index 1 if it was 0, and 0 if it was 1.
    const uint32_t before = d->mixerIfData().extendedLevelIndex;
    d->mAj.streamingStarted();
    rig.bus().stepFrames (4); // the interrupt pipe is served on the bus clock
    // Stopped before the checks, so that no further transfer changes the device data while it is
    // compared.
    d->mAj.stop();
    // High byte 0x01 from controller 103 and low byte 0x18 from controller 102 give 0x0118.
    EXPECT_EQ (d->mixerIfStatusWord(), 0x0118);
    EXPECT_EQ (d->mixerIfData().extendedLevelIndex, before ^ 1);
    // Expected levels: the value 9 of controller 112 lands in byte 0 and the value 7 of controller
    // 107 in byte 32. The rest must be zero, which the comparison over all 64 bytes proves.
    uint8_t block[64] = {};
    block[0] = 9;
    block[32] = 7;
    EXPECT_EQ (std::memcmp (d->mixerIfData().extendedLevels[before ^ 1], block, 64), 0);
    EXPECT_TRUE (sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 09 "));
}

// Stereo-mix control --------------------------------------------------------------------------------------

TEST_F (MixerIf, StereoMixControlOfMixerIfE)
{
    plug (G::kMixerIfE);
    // At configuration the stored wValue is applied, forced.
    auto atStart = model->requestsOf (84);
    ASSERT_EQ (atStart.size(), 1u);
    EXPECT_EQ (atStart[0].setup.wValue, 0);
    EXPECT_EQ (atStart[0].setup.wIndex, 12);
    model->takeRequests();
    notifications();

    stream.running = true;
    // The control word holds wIndex in its upper half and wValue in its lower half: 0x004C0003 is
    // sent as wIndex 0x4C and wValue 3. Compared with the initial 12 (0x0C), only bit 0x40 is new,
    // and that is the stereo-mix switch.
    EXPECT_TRUE (d->setMixerIfEControl (0x004C0003, false)); // wIndex 0x4C: stereo mix on
    auto sent = model->requestsOf (84);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (sent[0].setup.wValue, 3);
    EXPECT_EQ (sent[0].setup.wIndex, 0x4C);
    EXPECT_EQ (notifications(), 4u);
    EXPECT_EQ (stream.broken.size(), 1u);
    EXPECT_TRUE (d->isMixerIfStereoMixMode());
    EXPECT_TRUE (sim::hasDebugLine ("StereoMix <-> Multitrack changed"));
    EXPECT_TRUE (sim::hasDebugLine ("wValue :0003 wIndex:004C"));

    model->takeRequests();
    EXPECT_FALSE (d->setMixerIfEControl (0x004C0003, false)); // the same word: nothing sent
    EXPECT_TRUE (model->requestsOf (84).empty());
    // Replaces the lower half only and returns it. The index keeps 0x4C, so the mode is unchanged
    // and no notification follows.
    EXPECT_EQ (d->setMixerIfEWValue (9, false), 9);
    ASSERT_EQ (model->requestsOf (84).size(), 1u);
    EXPECT_EQ (model->requestsOf (84)[0].setup.wIndex, 0x4C);
    EXPECT_EQ (notifications(), 0u);

    stream.running = false;
    // 0x0C without bit 0x40 leaves the stereo mix, while the wValue 9 is kept.
    EXPECT_TRUE (d->setMixerIfEControl (0x000C0009, false)); // off again; a stopped stream is not repaired
    EXPECT_EQ (stream.broken.size(), 1u);
    // Back in multitrack mode this interface has 4 device outputs instead of the 2 of the stereo
    // mix.
    d->configureMixerIfChannels();
    EXPECT_EQ (d->mOuts.deviceChannels, 4u);
}

TEST_F (MixerIf, StereoMixControlIsOnlyForMixerIfDAndE)
{
    plug (G::kMixerIfA);
    EXPECT_TRUE (model->requestsOf (84).empty());
    // Even the forced form is refused on this interface, and the empty request list shows that
    // nothing was tried.
    EXPECT_FALSE (d->setMixerIfEControl (0x00400000, true));
    EXPECT_TRUE (model->requestsOf (84).empty());
}

// User flash -------------------------------------------------------------------------------------------------

TEST_F (MixerIf, UserFlashWriteAndRead)
{
    plug (G::kMixerIfE);
    model->takeRequests();
    // The flash functions suspend the stream first and give up when that answers false, so the
    // recorder has to report a running stream.
    stream.running = true;
    UserFlashRecord record {};
    // 0xF800 / 512 = 0x7C, the wIndex of the first flash block; four blocks reach up to 0x7F.
    record.address = 0xF800;
    // Starts with 0x5A, where the model's flash starts with 3, so a write that never happened
    // cannot pass the comparison.
    for (size_t i = 0; i < sizeof record.write; ++i)
        record.write[i] = uint8_t (i ^ 0x5A);
    EXPECT_TRUE (d->writeUC3UserFlash (&record));
    auto flash = model->requestsOf (85);
    // One read of the first block, four writes and four reads to verify: 1 + 4 + 4 = 9. The loop
    // below finds the writes at positions 1 to 4 and the reads at 5 to 8.
    ASSERT_EQ (flash.size(), 9u);
    EXPECT_EQ (flash[0].setup.bmRequestType, 0xC0);
    EXPECT_EQ (flash[0].setup.wIndex, 0x7C);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (flash[1 + i].setup.bmRequestType, 0x40);
        EXPECT_EQ (flash[1 + i].setup.wIndex, 0x7C + i);
        EXPECT_EQ (flash[1 + i].setup.wLength, 512);
        EXPECT_EQ (flash[5 + i].setup.bmRequestType, 0xC0);
        EXPECT_EQ (flash[5 + i].setup.wIndex, 0x7C + i);
    }
    EXPECT_EQ (std::memcmp (record.read, record.write, 2048), 0); // read back what was written
    // One suspend and one resume bracket the whole operation, not each block.
    EXPECT_EQ (stream.suspends, 1);
    EXPECT_EQ (stream.resumes, 1);

    model->takeRequests();
    UserFlashRecord read {};
    read.address = 0xF800;
    EXPECT_TRUE (d->readUC3UserFlash (&read));
    EXPECT_EQ (model->requestsOf (85).size(), 4u);
    EXPECT_EQ (std::memcmp (read.read, model->flash.data(), 2048), 0);
}

TEST_F (MixerIf, UserFlashRefusals)
{
    plug (G::kMixerIfE);
    model->takeRequests();
    UserFlashRecord record {};
    // 0xF000 / 512 = 0x78, which lies below the user blocks, so the call fails before it sends a
    // request.
    record.address = 0xF000;
    stream.running = true;
    EXPECT_FALSE (d->readUC3UserFlash (&record));
    EXPECT_TRUE (sim::hasDebugLine ("+wrong address"));
    EXPECT_FALSE (d->readUC3UserFlash (nullptr));
    // A stopped stream: no request.
    stream.running = false;
    record.address = 0xF800;
    EXPECT_FALSE (d->writeUC3UserFlash (&record));
    EXPECT_TRUE (model->requestsOf (85).empty());
    // A suspend that was refused must not be followed by a resume.
    EXPECT_EQ (stream.resumes, 0);
    // A failed first read of a write: one block goes out, one is read back, then the operation ends.
    stream.running = true;
    model->refused.insert (85);
    model->takeRequests();
    EXPECT_FALSE (d->writeUC3UserFlash (&record));
    // Three transfers are attempted: the first read, one write and one read back. With two tries
    // each the model records 6 requests.
    EXPECT_EQ (model->requestsOf (85).size(), 3u * 2u); // each refused request is tried twice
    model->refused.erase (85);
    model->takeRequests();
    // The stream is resumed although the operation failed; without that, a flash error would leave
    // it suspended.
    EXPECT_EQ (stream.resumes, 1);
    // A short block fails the read and ends it.
    model->shortFlashBlocks.insert (0x7D);
    EXPECT_FALSE (d->readUC3UserFlash (&record));
    EXPECT_EQ (model->requestsOf (85).size(), 2u);
    EXPECT_EQ (stream.resumes, 2);
}

TEST_F (MixerIf, UserFlashIsOnlyForMixerIfE)
{
    plug (G::kMixerIfD);
    // A running stream and a valid address leave the kind of device as the reason for the refusal.
    stream.running = true;
    UserFlashRecord record {};
    record.address = 0xF800;
    EXPECT_FALSE (d->readUC3UserFlash (&record));
    EXPECT_TRUE (model->requestsOf (85).empty());
}

TEST_F (MixerIf, UserFlashDeviceControlsReportFailures)
{
    plug (G::kMixerIfE);
    stream.running = true;
    model->shortFlashBlocks.insert (0x7E);
    // Layout of the 4100 bytes: the address in bytes 0 to 3, 2048 bytes to write from 4, and 2048
    // bytes read from 4 + 2048 = 2052.
    std::vector<uint8_t> record (4100, 0);
    const uint32_t address = 0xF800;
    std::memcpy (record.data(), &address, 4);
    ULONG_PTR information = 0;
    // The read fails at its third block: a failure, and the blocks read so far reach the caller.
    EXPECT_EQ (control (QVIOCTL_READ_UC3_USER_FLASH_UC3, record.data(), 4100, &information), STATUS_UNSUCCESSFUL);
    // Blocks 0x7C and 0x7D were complete before 0x7E came back short, hence 2 * 512 = 1024 valid
    // bytes.
    EXPECT_EQ (std::memcmp (record.data() + 2052, model->flash.data(), 1024), 0);

    model->shortFlashBlocks.clear();
    // Wipes everything after the address, so the full comparison cannot be met by bytes left from
    // the failed read.
    std::fill (record.begin() + 4, record.end(), 0);
    EXPECT_EQ (control (QVIOCTL_READ_UC3_USER_FLASH_UC3, record.data(), 4100, &information), STATUS_SUCCESS);
    EXPECT_EQ (information, 4100u);
    EXPECT_EQ (std::memcmp (record.data() + 2052, model->flash.data(), 2048), 0);

    // Fills just the write area; the loop ends at 2052, where the read area begins.
    for (size_t i = 4; i < 2052; ++i)
        record[i] = uint8_t (i);
    EXPECT_EQ (control (QVIOCTL_WRITE_UC3_USER_FLASH_UC3, record.data(), 4100, &information), STATUS_SUCCESS);
    EXPECT_EQ (std::memcmp (model->flash.data(), record.data() + 4, 2048), 0);

    const uint32_t wrong = 0xF000;
    // Overwrites the address alone. The refusal reports no bytes, in contrast to the 4100 of a
    // successful call.
    std::memcpy (record.data(), &wrong, 4);
    EXPECT_EQ (control (QVIOCTL_WRITE_UC3_USER_FLASH_UC3, record.data(), 4100, &information), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (information, 0u);
}

// Other makers' extras -------------------------------------------------------------------------------------

TEST_F (MixerIf, CpldByteOfMirrorOutIf)
{
    plug (G::kMirrorOutIf, false);
    // Applied again at every configuration: the stored 0 goes out as 0xE7.
    auto atStart = model->requestsOf (73);
    ASSERT_EQ (atStart.size(), 1u);
    EXPECT_EQ (atStart[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (atStart[0].setup.wValue, 0xE7);
    EXPECT_EQ (atStart[0].setup.wIndex, 1);
    EXPECT_EQ (d->cpldByte(), 0xE7);
    model->takeRequests();

    // Changing the byte suspends and resumes the stream once, so the recorder plays a running one.
    stream.running = true;
    d->setCpldByte (0x10);
    auto sent = model->requestsOf (73);
    ASSERT_EQ (sent.size(), 1u);
    // Both values seen here fit an OR with 0xE7: 0x00 gives 0xE7 and 0x10 gives 0xF7.
    EXPECT_EQ (sent[0].setup.wValue, 0xF7);
    EXPECT_EQ (stream.suspends, 1);
    EXPECT_EQ (stream.resumes, 1);
    // The request 0x10 again leads to 0xF7, which is already in force, so the count stays at one.
    d->setCpldByte (0x10); // unchanged: nothing sent
    EXPECT_EQ (model->requestsOf (73).size(), 1u);

    // Stored at removal and applied again at the next configuration.
    unplug();
    // The value stored is the byte as sent, 0xF7, not the 0x10 that was asked for.
    uint32_t stored = 0;
    ASSERT_TRUE (rig.getDword ("", "CpldByte", &stored));
    EXPECT_EQ (stored, 0xF7u);
    plug (G::kMirrorOutIf, false);
    ASSERT_EQ (model->requestsOf (73).size(), 1u);
    EXPECT_EQ (model->requestsOf (73)[0].setup.wValue, 0xF7);

    // Not a mixer: its switches are not read.
    EXPECT_TRUE (d->readMixerIfSwitches());
    EXPECT_EQ (model->requestsOf (73).size(), 1u);
}

TEST_F (MixerIf, CpldByteIsOnlyForMirrorOutIf)
{
    plug (G::kMixerIfA);
    model->takeRequests();
    d->setCpldByte (0x10);
    EXPECT_TRUE (model->requestsOf (73).empty());
}

TEST_F (MixerIf, RateRegister)
{
    plug (G::kRateRegisterIf, false);
    // The start code, then its pause (the injected clock moves with the sleep).
    auto writes = model->requestsOf (1);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (writes[0].setup.wValue, 0xF0);
    EXPECT_EQ (writes[0].setup.wIndex, 0x1F0);
    EXPECT_EQ (writes[0].data, std::vector<uint8_t> { 129 });
    auto reads = model->requestsOf (0x81);
    ASSERT_EQ (reads.size(), 1u);
    EXPECT_EQ (reads[0].setup.bmRequestType, 0xC0);
    EXPECT_EQ (reads[0].setup.wValue, 0xF0);
    EXPECT_EQ (reads[0].setup.wIndex, 0);
    // The clock counts 100 ns units, so 10'000 of them are one millisecond. The read follows the
    // write by at least 20 ms, and configuration then waits at least 5000 ms more.
    EXPECT_GE (reads[0].time - writes[0].time, 20 * 10'000LL);
    EXPECT_GE (sim::clock().interruptTime() - reads[0].time, 5000 * 10'000LL);

    // The request list is emptied for each code, so exactly one write has to belong to it.
    for (uint8_t code : { 192, 193, 194 })
    {
        model->takeRequests();
        EXPECT_TRUE (d->writeRateRegister (code));
        writes = model->requestsOf (1);
        ASSERT_EQ (writes.size(), 1u);
        EXPECT_EQ (writes[0].data, std::vector<uint8_t> { code });
    }
    // A device that does not answer the read: five attempts, then false.
    model->refused.insert (0x81);
    model->takeRequests();
    EXPECT_FALSE (d->writeRateRegister (192));
    EXPECT_EQ (model->requestsOf (1).size(), 5u);
}

TEST_F (MixerIf, AFailedStartCodeHasNoPause)
{
    // The refusal must be in place before the attach, because the start code is written during
    // configuration.
    plug (G::kRateRegisterIf, false, { 0x81 });
    auto reads = model->requestsOf (0x81);
    ASSERT_FALSE (reads.empty());
    EXPECT_EQ (model->requestsOf (1).size(), 5u);
    // Measured from the last read attempt: less than the 5000 ms that follow a start code which
    // was confirmed.
    EXPECT_LT (sim::clock().interruptTime() - reads.back().time, 5000 * 10'000LL);
}

TEST_F (MixerIf, RateRegisterIsOnlyForItsInterface)
{
    plug (G::kMixerIfA);
    EXPECT_TRUE (model->requestsOf (1).empty());
    EXPECT_FALSE (d->writeRateRegister (192));
}

// Set-up steps ---------------------------------------------------------------------------------------------

TEST_F (MixerIf, SetUpWithBothModelBitsWritesTheEffectsAndReadsNothing)
{
    plug (G::kMixerIfA);
    model->takeRequests();
    // With both bits set the stored state wins: the model is written out, and the effect block is
    // not replaced by a read.
    d->mixerModel().mRecord.mStateWord = MixerModelRecord::kStoredStateLoaded | MixerModelRecord::kNeedInit;
    d->mixerModel().mRecord.mEffectData[1] = 0x11;
    d->configureMixerModel();
    EXPECT_EQ (model->requestsOf (77).size(), 1u);
    auto effects = model->requestsOf (66);
    ASSERT_EQ (effects.size(), 1u);
    EXPECT_EQ (effects[0].setup.bmRequestType, 0x40);
    EXPECT_EQ (effects[0].data[1], 0x11);
    EXPECT_EQ (d->mixerModel().mRecord.mStateWord, 0);

    // Bit 30 alone: re-initialised with the stereo-mix flag and read from the device.
    model->takeRequests();
    // Status bit 0x10 is the stereo mix. It has to be set before the re-initialisation, which then
    // gives mixer byte 56 the value 0x10 instead of the 0x24 seen without it.
    d->setMixerIfStatusWord (0x10);
    d->mixerModel().mRecord.mStateWord = MixerModelRecord::kNeedInit;
    // A value other than the default, so that its return to 120 proves the record was initialised
    // again.
    d->mixerModel().mRecord.mStrips[0].fader = 3;
    model->effectBlock[1] = 0x22;
    d->configureMixerModel();
    effects = model->requestsOf (66);
    ASSERT_EQ (effects.size(), 1u);
    EXPECT_EQ (effects[0].setup.bmRequestType, 0xC0);
    EXPECT_EQ (d->mixerModel().mRecord.mEffectData[1], 0x22);
    EXPECT_EQ (d->mixerModel().mRecord.mStrips[0].fader, 120);
    EXPECT_EQ (d->mixerModel().mRecord.mMixerData[56], 0x10);
    EXPECT_EQ (d->mixerModel().mRecord.mStateWord, 0);
}

TEST_F (MixerIf, DeviceChannelsFollowTheMode)
{
    // The MixerIfA rows vary the status word, while the D and E rows vary the wIndex, where 0x4C
    // has the stereo-mix bit 0x40 and 12 does not.
    struct Case
    {
        DeviceIdRow id;
        uint16_t status;
        uint16_t wIndex;
        uint32_t ins, outs;
    } cases[] = {
        { G::kMixerIfA, 0x00, 12, 6, 4 },   { G::kMixerIfA, 0x08, 12, 4, 6 },   { G::kMixerIfA, 0x10, 12, 2, 2 },
        { G::kMixerIfE, 0x00, 12, 4, 4 },   { G::kMixerIfE, 0x00, 0x4C, 2, 2 }, { G::kMixerIfD, 0x00, 12, 6, 2 },
        { G::kMixerIfD, 0x00, 0x4C, 2, 2 },
    };
    for (const Case& c : cases)
    {
        plug (c.id);
        d->setMixerIfStatusWord (c.status);
        // Written straight into the options, so no request 84 and no notification is involved and
        // only the channel calculation is tested.
        d->deviceOptions().mixerIfEWIndex = c.wIndex;
        d->configureMixerIfChannels();
        EXPECT_EQ (d->mIns.deviceChannels, c.ins) << c.id.product << " " << c.status << " " << c.wIndex;
        EXPECT_EQ (d->mOuts.deviceChannels, c.outs) << c.id.product << " " << c.status << " " << c.wIndex;
        unplug();
    }
}

TEST_F (MixerIf, ConfigurationLeavesTheModesDeviceChannelsOnTheStreamLayouts)
{
    // The set-up lays out the stream format first; the mixer's device channels then take their place.
    plug (G::kMixerIfA);
    const StreamFormat& f = d->streamFormat();
    EXPECT_EQ (d->mIns.deviceChannels, 6u);
    EXPECT_EQ (d->mOuts.deviceChannels, 4u);
    // The software side keeps the client's channel counts from the stream format; only the device
    // side takes the 6 and 4 of the mixer's mode.
    EXPECT_EQ (d->mIns.mSWChannels, f.inChannels);
    EXPECT_EQ (d->mOuts.mSWChannels, f.outChannels);
    unplug();
}

TEST_F (MixerIf, StartUpRequestsOfTheFirstHighByteFirstInterface)
{
    namespace L = DeviceControlsLayout;
    // The two selections are the input; the three flags say which requests are expected: the input
    // selection, a zero in place of the second rate, and whether rates are sent at all.
    struct Case
    {
        DeviceIdRow id;
        uint8_t inSelection, syncSelection;
        bool selectsInput, zeroSecond, sends;
    } cases[] = {
        { G::kBe24IfDevices[0], 2, 2, true, true, true },
        { G::kBe24IfDevices[0], 1, 1, false, false, true },
        { G::kBe24IfDevices[0], 2, 4, true, false, true },
        { G::kBe24IfDevices[1], 2, 2, false, false, false },
    };
    for (const Case& c : cases)
    {
        plug (c.id);
        SCOPED_TRACE (c.id.product);
        SCOPED_TRACE (int (c.syncSelection));
        // Stand-alone pipes give the start code endpoint addresses to work with. The handles 1 and
        // 2 only have to be non-null, since the addressed requests go through the control pipe.
        UsbPipe in (nullptr), out (nullptr);
        in.mEndpointAddress = 0x81;
        out.mEndpointAddress = 0x02;
        in.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (1));
        out.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (2));
        UsbPipe* const oldIn = d->m_pcInPipeIsoc;
        UsbPipe* const oldOut = d->m_pcOutPipe;
        d->m_pcInPipeIsoc = &in;
        d->m_pcOutPipe = &out;
        d->settings().mDeviceControls[L::kInSelection] = c.inSelection;
        d->settings().mDeviceControls[L::kSyncSelection] = c.syncSelection;
        model->takeRequests();
        d->prepareBe24IfStart();
        // Restored straight after the call and ahead of the checks, because the substitutes live
        // on the stack and an ASSERT could leave the loop early.
        d->m_pcInPipeIsoc = oldIn;
        d->m_pcOutPipe = oldOut;

        // Class requests as (recipient, wIndex, value); the model refuses them, so each is retried.
        std::vector<std::array<uint32_t, 3>> seen;
        // Type bits 0x20 mark a class request, which keeps vendor requests out of the list. The
        // model stalls whatever is not a vendor request but records it first, so the attempts are
        // all here.
        for (const auto& r : model->takeRequests())
            if ((r.setup.bmRequestType & 0x60) == 0x20 && r.setup.bRequest == 1)
            {
                uint32_t value = 0;
                // Puts the value together with the lowest byte first: the bytes 44 AC 00 give
                // 0xAC44, which is 44100.
                for (size_t i = 0; i < r.data.size() && i < 4; ++i)
                    value |= uint32_t (r.data[i]) << (8 * i);
                seen.push_back ({ uint32_t (r.setup.bmRequestType & 0x1F), r.setup.wIndex, value });
            }
        std::vector<std::array<uint32_t, 3>> want;
        // Compares the low 24 bits of the rate.
        const uint32_t rate = d->streamFormat().rate & 0xFFFFFF;
        if (c.selectsInput)
            want.push_back ({ 1, 0x0500, 2 });
        if (c.sends)
            for (uint32_t endpoint : { 0x81u, 0x02u })
            {
                // Two requests go to each endpoint: the rate, then either zero or the rate again.
                // The first case therefore expects 1 + 2 * 2 = 5 requests, with the IN endpoint
                // before the OUT endpoint.
                want.push_back ({ 2, endpoint, rate });
                want.push_back ({ 2, endpoint, c.zeroSecond ? 0 : rate });
            }
        if (want.empty())
            EXPECT_TRUE (seen.empty());
        else
        {
            // The number of tries is taken from the result and not fixed here: 10 recorded for 5
            // wanted means 2 each, and index i / 2 finds the match. The exact multiple checked
            // below rules out a request that was tried more often than the others.
            const size_t attempts = seen.size() / want.size();
            ASSERT_GE (attempts, 1u);
            ASSERT_EQ (seen.size(), want.size() * attempts);
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_EQ (seen[i], want[i / attempts]) << i;
        }
        unplug();
    }
}

// Output mix -------------------------------------------------------------------------------------------------

// Client outputs as right-justified 24-bit samples.
struct Clients : QVDevice::MixerIfSources
{
    // Each entry is one client's interleaved samples. Neither copy function checks bounds, so a
    // vector must hold (position + frames) * channels values.
    std::vector<std::vector<int32_t>> files;
    uint32_t lockedCount() override { return uint32_t (files.size()); }
    void copyFirst (int32_t* to, uint64_t position, uint32_t frames, uint32_t channels) override
    {
        std::memcpy (to, files[0].data() + position * channels, size_t (frames) * channels * 4);
    }
    void mixAll (int32_t* to, uint64_t position, uint32_t frames, uint32_t channels) override
    {
        // Sums without saturating, which leaves the limiting to the code under test. Samples of 24
        // bits leave room for 256 full-scale clients in 32 bits.
        for (size_t i = 0; i < size_t (frames) * channels; ++i)
        {
            to[i] = 0;
            for (const auto& f : files)
                to[i] += f[position * channels + i];
        }
    }
};

// Adds a plugged MixerIfA and a neutral encoder to the fixture, so the output tests can compare
// the mixed samples directly. Each test calls layout before it mixes.
class MixerIfOutput : public MixerIf
{
protected:
    void SetUp() override
    {
        MixerIf::SetUp();
        plug (G::kMixerIfA);
        d->mIsoOutEncoder = usbEncode32; // host samples as they are
    }
    void layout (uint32_t channels)
    {
        // Client and device channels are equal, so no sample is lost or added between the two
        // layouts.
        d->mOuts.set (channels, channels, 32);
        // The working matrix at the premixer's unity.
        std::memcpy (d->mixerWorkMatrix(), d->mixerModel().mRecord.mPremixer, sizeof (MixerWorkMatrix));
    }
};

TEST_F (MixerIfOutput, UnityDiagonalMakesHostSamples)
{
    for (uint32_t channels : { 2u, 4u, 6u })
    {
        layout (channels);
        Clients clients;
        const uint32_t frames = 16;
        clients.files.emplace_back (frames * channels);
        // Starts at -0x8000 and rises by 0x1111, so negative and positive samples are covered and
        // neighbouring channels never hold equal values.
        for (uint32_t i = 0; i < frames * channels; ++i)
            clients.files[0][i] = int32_t (i * 0x1111) - 0x8000;
        // The fill value has a non-zero low byte, while a correct sample has a zero one; a sample
        // that was not written is therefore noticed.
        std::vector<int32_t> out (frames * channels, 0x55);
        d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out.data()), frames);
        for (uint32_t i = 0; i < frames * channels; ++i)
            ASSERT_EQ (out[i], int32_t (uint32_t (clients.files[0][i]) << 8)) << channels << " channels, sample " << i;
    }
}

TEST_F (MixerIfOutput, FullScaleSumSaturatesAndPeaksAreTaken)
{
    layout (2);
    int32_t peaks[32] = {};
    d->mpMixerIfOutputPeaks = peaks;
    Clients clients;
    // Two equal clients of two stereo frames. 0x7FFFFF doubled exceeds 24 bits and must stop at
    // 0x7FFFFF00; -0x800000 doubled must stop at INT32_MIN; 0x100 doubled is 0x200, which becomes
    // 0x20000 after the shift by 8.
    clients.files.push_back ({ 0x7FFFFF, -0x800000, 0x100, 0 });
    clients.files.push_back ({ 0x7FFFFF, -0x800000, 0x100, 0 });
    int32_t out[4] = {};
    d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out), 2);
    // The driver holds a pointer to a local array, so it is taken back before the array goes out
    // of scope.
    d->mpMixerIfOutputPeaks = nullptr;
    EXPECT_EQ (out[0], 0x7FFFFF00);
    EXPECT_EQ (out[1], INT32_MIN);
    EXPECT_EQ (out[2], 0x20000);
    EXPECT_EQ (out[3], 0);
    // Peaks of the client mix, left-justified and saturated.
    EXPECT_EQ (peaks[0], 0x7FFFFF00);
    // The loudest sample on this channel is negative. Its peak is a magnitude and is limited to
    // the largest positive sample.
    EXPECT_EQ (peaks[1], 0x7FFFFF00);
    EXPECT_EQ (peaks[2], 0);
}

TEST_F (MixerIfOutput, PremixerChangesRampOverTheFollowingBlocks)
{
    layout (2);
    // The first index is the output and the second the client channel. Only the targets change
    // here; the working matrix still holds unity on the diagonal from layout, which makes the ramp
    // visible.
    d->mixerModel().mRecord.mPremixer[0][0] = 0;
    d->mixerModel().mRecord.mPremixer[1][0] = MixerModelRecord::kUnity; // channel 0 to both outputs
    Clients clients;
    clients.files.push_back ({ 0x100000, 0 });
    int32_t out[2] = {};
    // Start values beyond either end, so that the first block passes the comparisons with its
    // predecessor.
    int64_t previous0 = INT64_MAX, previous1 = -1;
    for (int block = 0; block < 3; ++block)
    {
        // One frame for each call, since the gains move one step per block and not per frame.
        d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out), 1);
        EXPECT_LT (out[0], previous0);
        EXPECT_GT (out[1], previous1);
        previous0 = out[0];
        previous1 = out[1];
    }
    // First block: a sixteenth of the way: 0x400000 - 0x40000, and 0x40000.
    int64_t g0 = 0x400000, g1 = 0;
    g0 += (0 - g0) / 16;
    g1 += (0x400000 - g1) / 16;
    // Two more steps: the falling gain goes 0x3C0000, 0x384000, 0x34BC00, and the rising one ends
    // at 0x0B4400. Together they still make 0x400000.
    for (int i = 1; i < 3; ++i)
    {
        g0 += (0 - g0) / 16;
        g1 += (0x400000 - g1) / 16;
    }
    // Unity is 1 << 22 and output samples sit 8 bits higher than the input, so the product is
    // shifted by 22 - 8 = 14. Here 0x100000 * 0x34BC00 >> 14 is 0x0D2F0000. The mask clears the
    // low byte, which a 24-bit sample leaves empty.
    EXPECT_EQ (out[0], int32_t (((int64_t (0x100000) * g0) >> 14) & ~0xFF));
    EXPECT_EQ (out[1], int32_t (((int64_t (0x100000) * g1) >> 14) & ~0xFF));
}

TEST_F (MixerIfOutput, AnyPremixerAClientWritesMixesWithoutFault)
{
    layout (2);
    // A written record is taken as it is; its gains may be anything.
    MixerModelRecord r = readRecord();
    r.mStateWord = MixerModelRecord::kPremixerChanged;
    for (auto& row : r.mPremixer)
        for (int64_t& g : row)
            g = INT64_MIN;
    r.mPremixer[1][1] = INT64_MAX;
    writeRecord (r);
    // Start and target at opposite ends of the 64-bit range: their difference does not fit in an
    // int64_t, so a plain subtraction in the ramp would overflow.
    for (auto& row : d->mixerWorkMatrix())
        for (int64_t& g : row)
            g = INT64_MAX;
    Clients clients;
    clients.files.push_back ({ 0x7FFFFF, -0x800000, -1, 1 });
    int32_t out[4] = {};
    // Each step leaves 15/16 of the distance, so 1000 steps shrink even 2^64 to well below 1.
    for (int block = 0; block < 1000; ++block)
        d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out), 2);
    // Reached the targets; the kernel saturates whatever the sum.
    EXPECT_EQ (d->mixerWorkMatrix()[0][0], INT64_MIN);
    EXPECT_EQ (d->mixerWorkMatrix()[1][1], INT64_MAX);
    for (int32_t v : out)
        EXPECT_TRUE (v == 0x7FFFFF00 || v == INT32_MIN || (v & 0xFF) == 0) << v;
}

TEST_F (MixerIfOutput, RunsAtDispatchLevelWithoutAllocating)
{
    layout (6);
    Clients clients;
    clients.files.emplace_back (64 * 6, 0x1234);
    clients.files.emplace_back (64 * 6, 0x10);
    std::vector<int32_t> out (64 * 6);
    // Other threads may allocate meanwhile, so only allocations of the test's own thread are
    // counted.
    const auto self = std::this_thread::get_id();
    std::atomic<int> allocations { 0 };
    // The pool failure hook serves as a counter: it returns false, which lets the allocation go
    // ahead.
    sim::setPoolFailure (
        [&] (POOL_TYPE, size_t, ULONG)
        {
            if (std::this_thread::get_id() == self)
                ++allocations;
            return false;
        });
    {
        // Raised for the mix call alone; the vectors are allocated before it and the checks run
        // after it.
        sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out.data()), 64);
    }
    // The hook captures local variables by reference, so it is removed before they go away.
    sim::setPoolFailure (nullptr);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_FALSE (sim::hasDebugLine ("BUGCHECK"));
    // The sixth channel of the first frame: 0x1234 + 0x10 = 0x1244, shifted left by 8.
    EXPECT_EQ (out[5], int32_t (0x1244u << 8));
}

TEST_F (MixerIfOutput, NoFileGivesSilence)
{
    layout (2);
    Clients none;
    int32_t out[8];
    // Filled with a non-zero pattern, so silence has to be written and not merely left in place.
    std::memset (out, 0x77, sizeof out);
    d->mixMixerIfOutput (none, reinterpret_cast<uint8_t*> (out), 4);
    for (int32_t v : out)
        EXPECT_EQ (v, 0);
    EXPECT_TRUE (sim::hasDebugLine ("!pcFile"));
}

TEST_F (MixerIfOutput, LongBlocksGoInChunks)
{
    layout (6);
    Clients clients;
    // Six channels of 4 bytes make 24 bytes a frame, so 256 KB hold 10922 frames and 40000 frames
    // need at least four chunks.
    const uint32_t frames = 40000; // more than one chunk of the 256 KB buffers
    clients.files.emplace_back (size_t (frames) * 6);
    // There are 240000 samples and the mask reaches 524287, so each sample equals its own index. A
    // chunk read from or written to a wrong position would therefore show.
    for (size_t i = 0; i < clients.files[0].size(); ++i)
        clients.files[0][i] = int32_t (i & 0x7FFFF);
    std::vector<int32_t> out (size_t (frames) * 6);
    d->mixMixerIfOutput (clients, reinterpret_cast<uint8_t*> (out.data()), frames);
    // Each chunk is one smoothing step; at unity every step keeps the gains.
    for (size_t i = 0; i < out.size(); i += 997)
        ASSERT_EQ (out[i], int32_t (uint32_t (clients.files[0][i]) << 8)) << i;
}

} // namespace
