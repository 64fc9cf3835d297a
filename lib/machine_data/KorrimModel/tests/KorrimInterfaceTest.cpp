/*
 * Runs the interface against a simulated drum machine and follows values in both directions.
 * Coming in, a notification either carries a value that goes straight into the model or leads to a
 * read whose answer is decoded and applied. Going out, an edit becomes a realtime item or a record
 * write, and a command becomes a storage packet; the tests look these up in what the simulated
 * port received. Answers arrive later, so the tests wait with waitUntil for a visible effect, and
 * call settle before they claim that something did not happen.
 */
#include "KorrimRig.h"
#include "KorrimModelExpectations.h"
#include "zandorix/LogCapture.h"

#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_model/KorrimReadRequests.h"
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageDecoder.h"
#include "sim_korrim/SimKorrimRecords.h"

#include "../../tests/LateRecordInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

using namespace Korrim;
using korrimtest::Rig;
using korrimtest::waitUntil;

namespace
{
using Bytes = std::vector<uint8_t>;

// Two 32-bit numbers with the highest byte first, the payload form of many commands and reads
// here. For example, be32 (17, 3) gives 00 00 00 11 00 00 00 03.
Bytes be32 (uint32_t a, uint32_t b)
{
    return { uint8_t (a >> 24), uint8_t (a >> 16), uint8_t (a >> 8), uint8_t (a),
             uint8_t (b >> 24), uint8_t (b >> 16), uint8_t (b >> 8), uint8_t (b) };
}

// A failed lookup is reported but does not end the test. The start value -999999 is far outside
// the values compared here, so a missing parameter cannot pass for a match.
int valueOf (const MachineDataObject& o, const juce::Identifier& id)
{
    int v = -999999;
    EXPECT_TRUE (o.getValue (id, v)) << id.toString();
    return v;
}

/** Writes on channel 0 (realtime items) with a data type. */
std::vector<TlSim::PortTransaction> realtimeWrites (Rig& rig, uint8_t dataType)
{
    std::vector<TlSim::PortTransaction> out;
    // Command 0x10 is used for realtime items and for whole records alike; only the channel byte,
    // 0xE0 or 0xE1, tells them apart.
    for (auto& t : rig.device.port().receivedWithCommand (0x10))
        if (t.channelByte == 0xE0 && t.dataType == dataType)
            out.push_back (t);
    return out;
}

// The counterpart of realtimeWrites: whole records go out with channel byte 0xE1.
std::vector<TlSim::PortTransaction> recordWrites (Rig& rig, uint8_t dataType)
{
    std::vector<TlSim::PortTransaction> out;
    for (auto& t : rig.device.port().receivedWithCommand (0x10))
        if (t.channelByte == 0xE1 && t.dataType == dataType)
            out.push_back (t);
    return out;
}

// Searches for one realtime item. A payload is a row of six-byte items, each with index, parameter
// and value as 16-bit numbers, highest byte first. Level 7000 for track index 4 is 00 04 00 0A 1B
// 58. The argument comes from the packet header and not from the item.
bool hasItem (const std::vector<TlSim::PortTransaction>& writes, uint16_t argument, uint16_t index, uint16_t parameter, int16_t value)
{
    // Several edits can share one packet, so each item has to be looked at and not just the first.
    // The loop condition leaves out a rest shorter than six bytes.
    for (const auto& t : writes)
        for (size_t at = 0; at + 6 <= t.payload.size(); at += 6)
        {
            const auto* p = t.payload.data() + at;
            // Only the value is signed. Index and parameter stay unsigned, so a parameter of
            // 0xFFFF compares as 65535 and not as -1.
            if (t.argument == argument && ((p[0] << 8) | p[1]) == index && ((p[2] << 8) | p[3]) == parameter &&
                static_cast<int16_t> ((p[4] << 8) | p[5]) == value)
                return true;
        }
    return false;
}
} // namespace

TEST (KorrimInterface, StorageCommandsCarryTheirBytes)
{
    Rig rig;
    auto& k = *rig.korrim;
    struct Case
    {
        std::function<bool()> send;
        uint8_t command, dataType;
        uint16_t argument;
        Bytes payload;
    };
    // Payloads with two positions name the source first and the destination second, whatever order
    // the method takes them in: loading pool sound 17 to track 3 sends (17, 3), saving it back
    // sends (3, 17). Both copies use command 0x45, and the data type tells the source: 35 for the
    // pool, 37 for the library. Removals carry the position in the header and have no payload.
    // Sample slot -1 goes out as 0xFFFF.
    const Case cases[] = {
        { [&] { return k.loadPoolSoundToTrack (3, 17); }, 0x43, 35, 0, be32 (17, 3) },
        { [&] { return k.saveTrackSoundToPool (3, 17); }, 0x44, 35, 0, be32 (3, 17) },
        { [&] { return k.copyPoolSoundToLibrary (5, 300); }, 0x45, 35, 0, be32 (5, 300) },
        { [&] { return k.copyLibrarySoundToPool (300, 5); }, 0x45, 37, 0, be32 (300, 5) },
        { [&] { return k.removePoolSound (7); }, 0x42, 35, 7, {} },
        { [&] { return k.loadSampleToSlot (-1, 0x11223344, 0x55667788); }, 0x43, 34, 0xFFFF, be32 (0x11223344, 0x55667788) },
        { [&] { return k.removeSampleFromSlot (4); }, 0x42, 34, 4, {} },
        { [&] { return k.saveTrackSoundToLibrary (2, 300); }, 0x44, 37, 0, be32 (2, 300) },
        { [&] { return k.loadLibrarySoundToTrack (2, 300); }, 0x43, 37, 0, be32 (300, 2) },
        { [&] { return k.removeLibrarySound (4095); }, 0x42, 37, 4095, {} },
        { [&] { return k.startSamplePreview (0xAABBCCDD, 0x01020304, 5); }, 0x34, 0, 0, { 1, 5, 0xAA, 0xBB, 0xCC, 0xDD, 1, 2, 3, 4 } },
        { [&] { return k.stopSamplePreview(); }, 0x34, 0, 0, Bytes (10, 0) },
        { [&] {
             return k.transmitTotalRecallRequest ({ 3, 0x12345678 });
         },
          0x50,
          0,
          0,
          { 3, 0x12, 0x34, 0x56, 0x78 } },
    };
    // The order of the table matters: a preview can be stopped only while one is running, so the
    // start has to come before the stop. After the loop no preview runs, which the refused stop
    // below relies on.
    for (const auto& c : cases)
        ASSERT_TRUE (c.send());
    // Refused before anything is sent: a stop without a running preview, arguments out of range.
    EXPECT_FALSE (k.stopSamplePreview());
    // Each of these is one past the end: tracks run from 0 to 11, pool slots from 0 to 127 and
    // library positions from 0 to 4095.
    EXPECT_FALSE (k.loadPoolSoundToTrack (12, 0));
    EXPECT_FALSE (k.removePoolSound (128));
    EXPECT_FALSE (k.saveTrackSoundToLibrary (0, 4096));

    // There is no wait here, so a storage command must have reached the port by the time its call
    // returns.
    const auto sent = rig.device.storageCommands();
    // This equality also shows that the four refused calls left no packet.
    ASSERT_EQ (sent.size(), std::size (cases));
    for (size_t i = 0; i < sent.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sent[i].channelByte, 0xE1);
        EXPECT_EQ (sent[i].command, cases[i].command);
        EXPECT_EQ (sent[i].dataType, cases[i].dataType);
        EXPECT_EQ (sent[i].argument, cases[i].argument);
        EXPECT_EQ (sent[i].payload, cases[i].payload);
        if (i > 0)
        {
            EXPECT_GT (sent[i].seqNr, sent[i - 1].seqNr); // reads triggered meanwhile share the counter
        }
    }
}

TEST (KorrimInterface, RefreshOnOpenReadsEverythingAndTheModelEqualsTheInstrument)
{
    Rig rig;
    rig.korrim->updateAllFromMachineAsync();
    // The refresh sets off further reads for sample names and waveforms, so the counts below are
    // final only after the rig has settled.
    ASSERT_TRUE (rig.settle (20000));

    // Exactly one read each: a second one would mean that the refresh asks twice for the same
    // record.
    for (uint8_t dt : { 13, 41, 42, 24, 21, 36, 33 })
        EXPECT_EQ (rig.readsOf (dt), 1u) << int (dt);
    for (int bank = 0; bank < 16; ++bank)
        EXPECT_EQ (rig.readsOf (38, bank), 1u) << bank;
    // Follow-up reads: the name and waveform of the one sample in use, the names of the two entries
    // of the root directory.
    EXPECT_EQ (rig.readsOf (30), 1u);
    EXPECT_EQ (rig.readsOf (31), 1u);
    EXPECT_EQ (rig.readsOf (32), 2u);
    const auto dir = rig.device.port().receivedWithCommand (0x20);
    for (const auto& t : dir)
    {
        if (t.dataType == 33)
        {
            // A directory is asked for by two numbers in the payload; for the root directory they
            // are 2 and 0.
            EXPECT_EQ (t.payload, be32 (2, 0));
        }
    }

    // The model equals the instrument's records, decoded on their own.
    ASSERT_NO_FATAL_FAILURE (korrimtest::expectModelEqualsRecords (*rig.korrim, rig.device));

    // The list index counts from zero and the number in the name from one, so index 127 is listed
    // as 128.
    const auto names = rig.korrim->getKitNames();
    ASSERT_EQ (names.size(), 128);
    EXPECT_EQ (names[0], "001 NEW KIT");
    EXPECT_EQ (names[1], "002 HOUSE BASICS");
    EXPECT_EQ (names[127], "128 --");
    EXPECT_EQ (rig.korrim->getActiveKitIndex(), 0);

    EXPECT_EQ (rig.korrim->getSoundPool().getEntry (0).name, "KICK");
    EXPECT_EQ (rig.korrim->getSoundPool().getEntry (0).value, 258);
    EXPECT_FALSE (rig.korrim->getSoundPool().getEntry (2).used);
    // A library position is the bank times 256 plus the place in the bank: bank 5, place 1 is
    // position 1281.
    EXPECT_EQ (rig.korrim->getSoundLibrary().getEntry (256 * 5 + 1).name, "BANK SNARE");

    juce::String sampleName;
    EXPECT_TRUE (rig.korrim->getSettings().sampleNameCache.getName (0x12345678, sampleName));
    EXPECT_EQ (sampleName, "KICK 01");
    EXPECT_TRUE (rig.korrim->getSettings().sampleWaveformCache.contains (0x12345678));
    sampleFileRecord_t slot {};
    ASSERT_TRUE (rig.korrim->getSettings().getSampleSlotInfo (1, slot));
    // The second word of a slot holds the sample's hash, the same number under which its name and
    // waveform were found in the caches above.
    EXPECT_EQ (slot.words[1], 0x12345678u);

    const auto entries = rig.korrim->getSampleFileSystem().getEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].getName(), "DRUMS");
    EXPECT_EQ (entries[1].getName(), "KICK 01");
    EXPECT_EQ (entries[1].fileHash, 0x12345678u);
}

TEST (KorrimInterface, NotificationsApplyValuesOrPostTheirJobs)
{
    Rig rig;
    Zandorix::LogCapture log;

    // Library positions to banks.
    rig.device.emitNotification (38, 0, 0, 1000);
    rig.device.emitNotification (38, 0, 0, 4095);
    rig.device.emitNotification (38, 0, 0, 5000);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (38, 3) == 1 && rig.readsOf (38, 15) == 2; }));

    // One sound parameter of track 11 (index 14 is clamped), by its transmit number.
    rig.device.turnKnob (5, 14, 60, 20000);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (rig.korrim->getKit().getSound (11), Sound_FilterFrequency) == 20000; }));
    // A kit parameter with its index: the level of track 5.
    rig.device.turnKnob (14, 4, 10, 9000);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (rig.korrim->getKit(), Kit_TrackLevel5) == 9000; }));
    // Index 2 with parameter 9 is the mute of the third track, as the index counts from zero.
    rig.device.turnKnob (25, 2, 9, 1);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (rig.korrim->getSettings(), Settings_TrackMute3) == 1; }));

    // Applied without a read.
    rig.device.emitNotification (42, 0, 0, 7);
    // Of 0x0102 only the low byte shows up as the state, which is 2.
    rig.device.emitNotification (39, 0, 0, 0x0102);
    ASSERT_TRUE (waitUntil ([&] { return rig.korrim->getActiveKitIndex() == 7; }));
    ASSERT_TRUE (waitUntil ([&] { return rig.korrim->getTotalRecallState().getState() == 2; }));
    EXPECT_EQ (rig.readsOf (42), 0u);

    rig.device.emitNotification (12, 0, 0, 0);
    // The space after 12 keeps a longer number such as 120 from matching.
    ASSERT_TRUE (waitUntil ([&] { return log.contains ("Unhandled machine notification: 12 "); }));

    // Jobs are not merged.
    rig.device.emitNotification (13, 0, 0, 0);
    // Two equal notifications must lead to two reads. If the second were dropped while the first
    // read was under way, a change made in between could be missed.
    rig.device.emitNotification (13, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == 2; }));
    // Waiting for two reads does not rule out a third, so the count is taken again once nothing is
    // left to do.
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.readsOf (13), 2u);
}

// Each notification that stands for a whole record is answered by a read of that record.
TEST (KorrimInterface, NotificationsOfRecordsReadTheirRecord)
{
    Rig rig;
    ASSERT_TRUE (rig.settle());
    // Each row gives a notification's type and index, then the data type and argument of the read
    // it must cause. For the sound records, types 4 and 6, the index is the track and is passed
    // on. Types 7 and 9 both lead to a read of type 9 with argument 12, whatever index they came
    // with.
    const struct
    {
        uint8_t type;
        uint16_t index;
        uint8_t read;
        int argument;
    } rows[] = {
        { 4, 3, 4, 3 },   { 6, 5, 6, 5 },   { 7, 0, 9, 12 },  { 9, 0, 9, 12 },  { 13, 0, 13, 0 }, { 15, 0, 15, 0 }, { 16, 0, 16, 0 },
        { 17, 0, 17, 0 }, { 21, 0, 21, 0 }, { 24, 0, 24, 0 }, { 36, 0, 36, 0 }, { 40, 0, 40, 0 }, { 41, 0, 41, 0 },
    };
    for (const auto& r : rows)
    {
        // Two rows lead to the same effect read, so the check compares with the count before the
        // notification and not with a fixed number.
        const size_t before = rig.readsOf (r.read, r.argument);
        rig.device.emitNotification (r.type, r.index, 0, 0);
        EXPECT_TRUE (waitUntil ([&] { return rig.readsOf (r.read, r.argument) == before + 1; })) << "notification " << int (r.type);
        // Reads that follow from this row must be finished before the next row takes its count.
        ASSERT_TRUE (rig.settle());
    }
}

using LateKitInterface = LateRecordInterface<KorrimInterface, kitParams_t>;

// Checks the order in which a record and a newer single value are applied. The record was answered
// before the knob was turned, so applying it last without care would bring the old filter
// frequency back.
TEST (KorrimInterface, AKnobTurnedWhileTheOpeningKitRecordWaitsToBeAppliedStaysTurned)
{
    LateKitInterface* late = nullptr;
    Rig rig (
        [&] (TlAsyncDataWorker* w, JobExecutor* e)
        {
            auto made = std::make_unique<LateKitInterface> (w, e);
            // The rig takes over the object, and this pointer is kept only to reach the two
            // promises that hold back and release the record.
            late = made.get();
            return made;
        });
    auto& sound = rig.korrim->getKit().getSound (0);
    // If the sound started at 20000, the wait for the turned knob would succeed at once and prove
    // nothing.
    ASSERT_NE (valueOf (sound, Sound_FilterFrequency), 20000);

    // The kit record is answered first; the knob is turned after the answer and its notification
    // is applied while the record waits.
    rig.korrim->updateAllFromMachineAsync();
    // The record has arrived but is held until letGo is set. The time limit makes a read that is
    // not answered fail the test instead of hanging it.
    ASSERT_EQ (late->arrived.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);
    rig.device.turnKnob (5, 0, 60, 20000);
    // This wait must come before letGo, or the record could be applied first and the case under
    // test would not occur.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (sound, Sound_FilterFrequency) == 20000; }));
    late->letGo.set_value();
    ASSERT_TRUE (rig.settle());

    EXPECT_EQ (valueOf (sound, Sound_FilterFrequency), 20000);
    // Apart from the turned knob, the kit and the sound are the record's.
    auto kitRecord = std::make_unique<kitParams_t>();
    // Bytes that decoding does not write stay zero instead of being random.
    std::memset (kitRecord.get(), 0, sizeof (kitParams_t));
    const auto kitBytes = rig.device.record (13);
    ASSERT_TRUE (decodeKit (kitBytes.data(), kitBytes.size(), *kitRecord));
    Kit expected (nullptr);
    expected.setFromKitStorage (*kitRecord);
    // The knob value is put in by hand, so the expectation holds whether or not the simulator has
    // it in its kit record already.
    expected.getSound (0).setValueFromMachine (Sound_FilterFrequency, 20000, false);
    ASSERT_NO_FATAL_FAILURE (korrimtest::expectSameValues (rig.korrim->getKit(), expected, "kit"));
    ASSERT_NO_FATAL_FAILURE (korrimtest::expectSameValues (sound, expected.getSound (0), "track 0"));
}

TEST (KorrimInterface, SetupRecordsFromTheInstrument)
{
    Rig rig;
    auto& kit = rig.korrim->getKit();
    // A kit name with a byte above 127 is left alone; the scene and masks are taken.
    Bytes kitSetup = { 'A', 'B', 'C', 0xC4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0x01, 0x02, 0x00, 0x03, 0x1F, 0xFF };
    // The 23 bytes are 16 for the name, one for the active scene (5) and three 16-bit masks with
    // the highest byte first: 0x0102, 0x0003 and 0x1FFF.
    rig.device.setRecord (15, 0, kitSetup);
    rig.device.emitNotification (15, 0, 0, 0);
    // The last mask, 0x1FFF or 8191, is the sign that the record was taken. Without this wait the
    // unchanged name below would prove nothing, as the record might not have been read yet.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, Kit_RetrigAlwaysActiveMask) == 8191; }));
    juce::String name;
    kit.getStringValue (Kit_Name, name);
    EXPECT_EQ (name, "NEW KIT");
    EXPECT_EQ (valueOf (kit, Kit_ActiveScene), 5);
    EXPECT_EQ (valueOf (kit, Kit_TrackMuteFromMainMask), 0x0102);
    EXPECT_EQ (valueOf (kit, Kit_TrackMuteFromFxMask), 3);

    // Sound setup of track 4: name, tags, modulation and the sample reference.
    auto setup = SimKorrim::makeSoundSetup (4);
    // The tags are one 32-bit number from byte 2 on, highest byte first, so these bytes give
    // 0x0101.
    const uint8_t tags[4] = { 0x00, 0x00, 0x01, 0x01 };
    std::memcpy (setup.data() + 2, tags, 4);
    // A sample reference is four 32-bit words. The second is the hash, 0x12345678, and the third
    // the size, 0x0000BB80 or 48000.
    const uint8_t sample[16] = { 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0, 0, 0xBB, 0x80, 0, 0, 0, 0 };
    std::memcpy (setup.data() + 27, sample, 16);
    // The model does not keep these four modulation bytes as they come: from -64, 33, 10 and 42 it
    // ends at 16384, 1280 and 0 for the three values checked below.
    setup[43] = static_cast<uint8_t> (-64);
    setup[44] = 33;
    setup[45] = 10;
    setup[46] = 42;
    rig.device.setRecord (6, 4, setup);
    rig.device.emitNotification (6, 4, 0, 0);
    auto& sound = kit.getSound (4);
    // The sample reference is the last value the handler takes.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (sound, Sound_SampleFileSize) == 48000; }));
    EXPECT_EQ (valueOf (sound, Sound_Tags), 0x0101);
    EXPECT_EQ (valueOf (sound, Sound_VelocityADepth), 16384);
    EXPECT_EQ (valueOf (sound, Sound_VelocityADestination), 1280);
    EXPECT_EQ (valueOf (sound, Sound_VelocityBDestination), 0);
    // The model hands out a signed int, so the hash is compared as unsigned; one above 0x7FFFFFFF
    // would read as negative otherwise.
    EXPECT_EQ (static_cast<uint32_t> (valueOf (sound, Sound_SampleFileHash)), 0x12345678u);
    EXPECT_EQ (valueOf (sound, Sound_SampleFileSize), 48000);
}

TEST (KorrimInterface, EditsReachTheInstrumentAsRealtimeItemsAndRecords)
{
    Rig rig;
    auto& kit = rig.korrim->getKit();

    kit.getSound (3).setValueFromGui2 (Sound_FilterFrequency, 12345);
    kit.getFx().setValueFromGui2 (FX_DelayTime, 4000);
    kit.setValueFromGui2 (Kit_TrackLevel5, 7000);
    kit.setValueFromGui2 (Kit_Performance1Value, 300);
    rig.korrim->getSettings().setValueFromGui2 (Settings_GlobalSlot, 2);
    rig.korrim->getSettings().setValueFromGui2 (Settings_TrackMute3, 1);
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 25), 0, 2, 9, 1); }));
    // A sound item names its track twice, in the header and in the item.
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 5), 3, 3, 60, 12345); }));
    // The effects take the place after the last track, so they go out as track 12.
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 8), 12, 12, 90, 4000); }));
    // Kit items leave the header argument at 0. The track goes into the item, where the fifth
    // track is index 4.
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 14), 0, 4, 10, 7000); }));
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 14), 0, 0, 20, 300); }));
    // The global slot has no number of its own: it goes as item {0, 0xFFFF, slot}, and the instrument
    // keeps it in its settings record.
    ASSERT_TRUE (waitUntil ([&] { return hasItem (realtimeWrites (rig, 25), 0, 0, 0xFFFF, 2); }));
    ASSERT_TRUE (waitUntil ([&] { return rig.device.record (24).size() > 24 && rig.device.record (24)[24] == 2; }));

    // A sound whose tags and sample the instrument reported keeps them when renamed.
    auto record = SimKorrim::makeSoundRecord (2);
    record[8] = 0x00;
    record[9] = 0x00;
    record[10] = 0x02;
    record[11] = 0x01;
    const uint8_t sample[16] = { 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0, 0, 0xBB, 0x80, 0, 0, 0, 0 };
    // In the full sound record the sample reference sits at byte 132, in the sound setup at byte
    // 27. The 16 bytes are the same in both.
    std::memcpy (record.data() + 132, sample, 16);
    record[28 + 2 * soundSlotToStorage[19]] = 0x01; // a sample slot is set, so the reference counts
    rig.device.replaceSound (2, record);
    // The rename below sends the tags and the sample from the model, so the model must have them
    // first.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (kit.getSound (2), Sound_SampleFileSize) == 48000; }));
    EXPECT_EQ (valueOf (kit.getSound (2), Sound_Tags), 0x0201);
    ASSERT_TRUE (rig.settle());
    // An empty list here also means that the single setup record found below can only come from
    // the rename.
    ASSERT_TRUE (recordWrites (rig, 6).empty()); // taking the instrument's values sends nothing back

    kit.getSound (2).setValueFromGui2 (Sound_Name, juce::String ("snare x"));
    // Read without a wait: the edit must have sent its record before setValueFromGui2 returns.
    const auto setups = recordWrites (rig, 6);
    ASSERT_EQ (setups.size(), 1u);
    EXPECT_EQ (setups[0].argument, 2);
    // Ends the test if the size is wrong, because the checks below read up to byte 43.
    ASSERT_EQ (setups[0].payload.size(), 59u);
    EXPECT_EQ (setups[0].payload[1], 2); // track
    EXPECT_EQ (Bytes (setups[0].payload.begin() + 2, setups[0].payload.begin() + 6), (Bytes { 0, 0, 2, 1 }));
    // The name goes out in capitals. The length of 8 is given so that the zero byte behind the
    // seven letters is compared too; without it the string would end at the zero.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (setups[0].payload.data() + 6), 8), std::string ("SNARE X\0", 8));
    EXPECT_EQ (Bytes (setups[0].payload.begin() + 27, setups[0].payload.begin() + 43), Bytes (sample, sample + 16));

    // Renaming the kit sends its setup; the masks keep their values.
    kit.setValueFromGui2 (Kit_Name, juce::String ("Renamed"));
    const auto kitSetups = recordWrites (rig, 15);
    ASSERT_EQ (kitSetups.size(), 1u);
    ASSERT_EQ (kitSetups[0].payload.size(), 23u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (kitSetups[0].payload.data()), 7), "RENAMED");
    EXPECT_EQ (kitSetups[0].payload[16], 0xFF); // active scene -1

    kit.performanceSetup.addEntry ({ 0, 3, 9, 0x4000 });
    ASSERT_TRUE (kit.transmitPerformanceSetup());
    ASSERT_TRUE (kit.transmitSceneSetup());
    // The record keeps its fixed size of 229 bytes although only one entry was added.
    ASSERT_EQ (recordWrites (rig, 16).size(), 1u);
    EXPECT_EQ (recordWrites (rig, 16)[0].payload.size(), 229u);
    EXPECT_EQ (recordWrites (rig, 17)[0].payload.size(), 192u);
}

TEST (KorrimInterface, AnEditAwayFromAReportAndBackEndsAtTheReportedValue)
{
    // The host parameter plays every change straight back, as the plug-in's does.
    struct LoopbackHost : MachineParameterIfc
    {
        LoopbackHost (MachineDataObject& o, juce::Identifier i) : object (o), id (std::move (i)) {}
        // Sends each value the model reports back into the model as a host change, so a report
        // from the instrument returns as an edit with the same value.
        void setValueFromMachine (float normalised) override { object.setValueFromHost (id, normalised); }
        MachineDataObject& object;
        juce::Identifier id;
    };
    Rig rig;
    auto& kit = rig.korrim->getKit();
    LoopbackHost host (kit, Kit_TrackLevel5);
    kit.bindHostParameter (Kit_TrackLevel5, &host);
    // Collects the values sent for the level of the fifth track in the order they arrived, so the
    // last element is what the instrument was told last.
    const auto levels = [&]
    {
        std::vector<int> out;
        for (const auto& t : realtimeWrites (rig, 14))
            for (size_t at = 0; at + 6 <= t.payload.size(); at += 6)
            {
                const auto* p = t.payload.data() + at;
                if (((p[0] << 8) | p[1]) == 4 && ((p[2] << 8) | p[3]) == 10)
                    out.push_back (static_cast<int16_t> ((p[4] << 8) | p[5]));
            }
        return out;
    };

    // The same round trip is made once through the editor and once through the host, as the two
    // enter the model by different methods.
    for (const bool fromHost : { false, true })
    {
        SCOPED_TRACE (fromHost ? "host" : "editor");
        // The two passes report different levels, 12800 for the editor and 10240 for the host, so
        // the second report is a real change as well.
        const int reported = fromHost ? 40 << 8 : 50 << 8;
        rig.device.turnKnob (14, 4, 10, static_cast<uint16_t> (reported));
        ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, Kit_TrackLevel5) == reported; }));
        // Only what is sent after this point counts; otherwise writes from the first pass could
        // satisfy the second.
        const auto before = levels().size();
        // Moves to 15360 and back to the reported level. The way back equals what the instrument
        // last reported; if it were dropped as nothing new, the instrument would stay at 15360.
        // The host works with values from 0 to 1, so the level is divided by the full range of 127
        // << 8, or 32512.
        for (const int v : { 60 << 8, reported })
            fromHost ? (void) kit.setValueFromHost (Kit_TrackLevel5, float (v) / float (127 << 8))
                     : (void) kit.setValueFromGui2 (Kit_TrackLevel5, v);
        // Items still waiting may be merged into one: what counts is the last value the instrument got.
        EXPECT_TRUE (waitUntil ([&] { return levels().size() > before && levels().back() == reported; }, 3000))
            << "the instrument ends at the reported value again, not at " << (levels().empty() ? -1 : levels().back());
    }
}

TEST (KorrimInterface, SettingsUpdateAsksForMissingSampleNamesAndWaveforms)
{
    Rig rig;
    auto settings = rig.device.record (24);
    // The four words are 9, 0x1234, 4096 and 7. Only the middle two, hash and size, appear in the
    // requests expected below.
    const uint8_t slot0[16] = { 0, 0, 0, 9, 0, 0, 0x12, 0x34, 0, 0, 0x10, 0x00, 0, 0, 0, 7 };
    std::memcpy (settings.data() + 31, slot0, 16);
    const uint8_t slot1[16] = { 0, 0, 0, 0, 0, 0, 0x56, 0x78, 0, 0, 0, 0, 0, 0, 0, 0 }; // size 0: nothing asked
    std::memcpy (settings.data() + 47, slot1, 16);
    rig.device.setRecord (24, 0, settings);
    rig.device.emitNotification (24, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (24) == 1; }));
    // The wait above ends when the settings are asked for, but the requests for names and
    // waveforms come only after the answer has been applied.
    ASSERT_TRUE (rig.settle());
    size_t names = 0, waveforms = 0;
    for (const auto& t : rig.device.port().receivedWithCommand (0x20))
    {
        if (t.dataType == 30)
        {
            ++names;
            EXPECT_EQ (t.payload, be32 (0x1234, 4096));
        }
        if (t.dataType == 31)
        {
            ++waveforms;
            EXPECT_EQ (t.payload, be32 (0x1234, 4096));
        }
    }
    EXPECT_EQ (names, 1u);
    EXPECT_EQ (waveforms, 1u);
}

namespace
{
// Counts callbacks. The counters are atomic, so the test can poll them while a callback arrives on
// another thread.
struct ProjectListener : TotalRecallState::Listener
{
    void onTotalRecallActiveChanged() override {}
    void onTotalRecallSessionIdChanged() override { ++sessions; }
    void onTotalRecallProjectDataChanged() override { ++images; }
    void onTotalRecallProjectTransferFailed() override { ++failures; }
    std::atomic<int> sessions { 0 }, images { 0 }, failures { 0 };
};
} // namespace

TEST (KorrimInterface, ProjectImageAndSession)
{
    Rig rig;
    ProjectListener listener;
    rig.korrim->getTotalRecallState().addListener (&listener);

    auto done = std::make_shared<juce::WaitableEvent>();
    rig.korrim->updateProjectFromMachineAsync (done);
    // The event is signalled only after the image is in the model, so it can be compared right
    // away.
    ASSERT_TRUE (done->wait (10000));
    const auto image = rig.device.record (27);
    EXPECT_EQ (rig.korrim->getTotalRecallState().getProjectData(), juce::MemoryBlock (image.data(), image.size()));
    EXPECT_EQ (listener.images.load(), 1);

    // The session number is stored with the highest byte first, so these bytes read 0xDEADBEEF.
    rig.device.setRecord (40, 0, { 0xDE, 0xAD, 0xBE, 0xEF });
    rig.device.emitNotification (40, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.korrim->getTotalRecallState().getSessionId() == 0xDEADBEEF; }));

    // An empty image is not taken: the read stays pending, and clearing it fails the job without
    // signalling the caller.
    Zandorix::LogCapture log;
    rig.device.setRecord (27, 0, {});
    auto second = std::make_shared<juce::WaitableEvent>();
    rig.korrim->updateProjectFromMachineAsync (second);
    // The count includes the successful read above, so 2 means that the new request has reached
    // the instrument.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (27) == 2; }));
    EXPECT_FALSE (second->wait (200));
    // The request is still open after the empty answer, so it takes the clearing below to end the
    // job.
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 1);
    rig.worker->clearPendingReadRequests();
    ASSERT_TRUE (waitUntil ([&] { return listener.failures.load() == 1; }));
    EXPECT_TRUE (log.contains ("Error: "));
    // A wait of 0 only looks at the event: a failed transfer must not look like a finished one to
    // the caller.
    EXPECT_FALSE (second->wait (0));
    EXPECT_EQ (listener.images.load(), 1);
    rig.korrim->getTotalRecallState().removeListener (&listener);
}

TEST (KorrimInterface, EffectRecordOfAnotherVersionIsNotTaken)
{
    Rig rig;
    auto fx = rig.device.record (9, 12);
    // The version is a number with its low byte at index 3. The storage words follow from byte 4
    // on, two bytes each, so 0x17 0x00 sets word 0 to 0x1700.
    fx[3] = 1;            // version 1
    fx[4 + 2 * 0] = 0x17; // storage word 0 (slot 9, the delay time)
    fx[5] = 0x00;
    rig.device.setRecord (9, 12, fx);
    const int before = valueOf (rig.korrim->getKit().getFx(), FX_DelayTime);
    // Capturing has to start before the notification, as the message is printed while the answer
    // is handled.
    testing::internal::CaptureStdout();
    rig.device.emitNotification (9, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (9) == 1; }));
    ASSERT_TRUE (rig.settle());
    const auto out = testing::internal::GetCapturedStdout();
    EXPECT_NE (out.find ("Not fully upgraded! (missing code?)\n"), std::string::npos);
    EXPECT_EQ (valueOf (rig.korrim->getKit().getFx(), FX_DelayTime), before);

    // Only the version is put back. The same delay time is now taken, which shows that the version
    // alone was the reason for the refusal. Notification 7 is used this time and leads to the same
    // record.
    fx[3] = 0;
    rig.device.setRecord (9, 12, fx);
    rig.device.emitNotification (7, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (rig.korrim->getKit().getFx(), FX_DelayTime) == 0x1700; }));
}

// A reader must see either no list or a complete one of 128 names, even while a new list is being
// put in place.
TEST (KorrimInterface, KitNamesAreSwappedInWhileReadersRead)
{
    Rig rig;
    std::atomic<bool> stop { false };
    std::thread reader (
        [&]
        {
            while (!stop)
            {
                const auto names = rig.korrim->getKitNames();
                if (!names.isEmpty())
                {
                    EXPECT_EQ (names.size(), 128);
                }
                // The result is not needed; the call adds the single-name access to the race.
                rig.korrim->getKitName (5);
            }
        });
    for (int i = 0; i < 20; ++i)
        rig.device.emitNotification (41, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (41) == 20; }));
    ASSERT_TRUE (rig.settle());
    // The reader loops until this is set, so join would not return without it.
    stop = true;
    reader.join();
    EXPECT_EQ (rig.readsOf (41), 20u);
    EXPECT_EQ (rig.korrim->getKitName (2), "003 TECHNO #2");
}

//==============================================================================
namespace
{
// Runs one read of a session number inside a pool job. The flag is set after the helper has come
// back, so a test can tell a finished helper from one that still waits.
class HelperJob : public juce::ThreadPoolJob
{
public:
    HelperJob (TlAsyncDataWorker& w) : juce::ThreadPoolJob ("helper"), worker (w) {}
    JobStatus runJob() override
    {
        // The type uint32_t selects data type 40, which is why the tests below count reads of 40.
        startReadRequestHelper<uint32_t> (
            this, &worker, 0, 0, 0, 0, [this] (uint32_t) { ++results; }, [this] { ++failures; });
        returned = true;
        return jobHasFinished;
    }
    TlAsyncDataWorker& worker;
    std::atomic<int> results { 0 }, failures { 0 };
    std::atomic<bool> returned { false };
};
} // namespace

TEST (ReadRequests, DecodingPadsShortPayloads)
{
    const uint8_t ten[10] = { 0x12, 0x34, 0x56, 0x78, 9, 9, 9, 9, 9, 9 };
    // Four bytes are used and the rest is ignored. With only two bytes the missing low ones count
    // as zero, which gives 0x12340000.
    EXPECT_EQ (*ReadRequestTraits<uint32_t>::decode (ten, 10), 0x12345678u);
    EXPECT_EQ (*ReadRequestTraits<uint32_t>::decode (ten, 2), 0x12340000u);
    EXPECT_EQ (*ReadRequestTraits<signed char>::decode (ten, 0), 0);
    EXPECT_EQ (*ReadRequestTraits<signed char>::decode (ten + 4, 1), 9);

    // A short kit answer is padded with zeros before its conversion.
    const auto kitBytes = SimKorrim::makeKitRecord (5);
    // The struct has 2695 bytes, so the loop below checks the 13 bytes behind the record.
    ASSERT_EQ (kitBytes.size(), 2682u);
    auto kit = ReadRequestTraits<kitStorageContainer_t>::decode (kitBytes.data(), static_cast<int> (kitBytes.size()));
    EXPECT_EQ (kit->v5.version, 5u);
    for (size_t i = 2682; i < sizeof (kitStorageContainer_t); ++i)
        EXPECT_EQ (kit->bytes[i], 0) << i;

    // An empty image answer is no answer: the request waits for the next one.
    ReadRequest<std::vector<uint8_t>> image (27, 0, 0, 0);
    auto answer = image.getFuture();
    // A refused answer leaves the future unset, so the same request can still be fulfilled by the
    // third call.
    EXPECT_FALSE (image.decode (ten, 0));
    EXPECT_FALSE (image.decode (nullptr, 10));
    EXPECT_TRUE (image.decode (ten, 10));
    EXPECT_EQ (answer.get(), std::vector<uint8_t> (ten, ten + 10));
}

TEST (ReadRequests, HelperStopsWithItsJobAndFailsOnClearedRequests)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    Zandorix::LogCapture log;
    Rig rig;
    // With a port that does not answer, the request stays open and the helper can end only through
    // its job being stopped or the request being cleared.
    rig.device.port().setSilent (true);
    juce::ThreadPool pool (2);

    // The jobs are added with false, so the pool does not delete them and the test has to do it at
    // the end.
    auto* stopped = new HelperJob (*rig.worker);
    pool.addJob (stopped, false);
    // Waits until the read is on its way; a job removed before it started would not test the
    // helper.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (40) == 1; }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (pool.removeJob (stopped, true, 3000));
    // The limit is half of the 3000 ms that removeJob would wait, so the helper must have noticed
    // the stop by itself.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (1500));
    EXPECT_TRUE (stopped->returned.load());
    // A stopped job gets neither a result nor a failure.
    EXPECT_EQ (stopped->results.load() + stopped->failures.load(), 0);

    auto* cleared = new HelperJob (*rig.worker);
    pool.addJob (cleared, false);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (40) == 2; }));
    rig.worker->clearPendingReadRequests();
    ASSERT_TRUE (waitUntil ([&] { return cleared->returned.load(); }));
    EXPECT_EQ (cleared->failures.load(), 1);
    EXPECT_EQ (cleared->results.load(), 0);
    EXPECT_TRUE (log.contains ("Error: "));
    // The flag is set just before runJob returns, so the pool may still be using the job. It must
    // be out of the pool before it is deleted.
    pool.removeJob (cleared, true, 3000);
    delete stopped;
    delete cleared;
}

TEST (KorrimInterface, RecordsThatCannotBeUpgradedLeaveTheModelAlone)
{
    Rig rig;
    auto& sound = rig.korrim->getKit().getSound (5);
    juce::String before;
    sound.getStringValue (Sound_Name, before);
    auto record = SimKorrim::makeSoundRecord (5);
    record[7] = 9; // version 9
    // The name is the probe: had the record been taken, the sound would now be called BROKEN.
    std::memcpy (record.data() + 12, "BROKEN\0\0", 8);
    rig.device.replaceSound (5, record);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (4, 5) == 1; }));
    // The read alone does not show what became of the answer, so the name is compared only when no
    // work is left.
    ASSERT_TRUE (rig.settle());
    juce::String after;
    sound.getStringValue (Sound_Name, after);
    EXPECT_EQ (after, before);

    auto kit = rig.device.record (13);
    kit[3] = 6; // a kit version this editor does not know
    rig.device.setRecord (13, 0, kit);
    rig.device.emitNotification (13, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == 1; }));
    ASSERT_TRUE (rig.settle());
    rig.korrim->getKit().getStringValue (Kit_Name, after);
    EXPECT_EQ (after, "NEW KIT");
}

TEST (KorrimInterface, AnInterfaceThatIsGoneReceivesNoNotifications)
{
    Rig rig;
    {
        // The second interface listens on the same worker but has its own jobs. These are shut
        // down before the interface is destroyed at the end of the block.
        JobExecutor otherJobs (2);
        KorrimInterface other (rig.worker.get(), &otherJobs);
        otherJobs.shutdownJobs (1000);
    }
    // Only the remaining interface reads the kit.
    rig.device.emitNotification (13, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == 1; }));
    ASSERT_TRUE (rig.settle());
    // Checked again after settling: a second read could only come from the interface that is gone.
    EXPECT_EQ (rig.readsOf (13), 1u);
}
