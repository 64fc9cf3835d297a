/*
 * Runs a Brenvik interface against a simulated instrument and checks both directions: the packets
 * its operations send, and what its kit, sounds, settings, pool, library and project state hold
 * after reads and notifications. The usual path is to place a record on the device, emit a
 * notification, wait for the read it starts and then compare the stored values. Requests and
 * answers arrive later than the calls that cause them, so checks first wait with waitUntil, and a
 * check that something did not happen first lets the work run out with settle. The device logs
 * what it received, and clearReceived restarts the counts.
 */
#include "BrenvikRig.h"

#include "brenvik_storage/BrenvikParameterIds.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace
{
using namespace brenviktest;
using namespace Brenvik;
using Bytes = std::vector<std::uint8_t>;

// Commands as the instrument receives them, written out from the command table.
TEST (BrenvikInterface, CommandsAsGoldenPackets)
{
    Rig rig;
    auto& b = *rig.brenvik;
    struct Case
    {
        // Printed with a failed check, since the rows share the same lines of test code.
        const char* what;
        // The returned bool tells whether the interface accepted the command, not that it arrived;
        // arrival is checked separately at the device.
        std::function<bool()> operation;
        std::uint8_t command, dataType;
        std::uint16_t argument;
        Bytes payload;
    };
    // Copies name the source first and the target second, whatever the order of the call's
    // arguments: saving track 3 to slot 100 sends 3, 100, while loading slot 100 to track 3 sends
    // 100, 3. The order of the rows matters as well: "stop preview" is accepted because the row
    // before it started one.
    const Case cases[] = {
        { "assign sample", [&] { return b.assignSampleToSlot (5, 0x01020304, 0xA0B0C0D0); }, 67, 34, 5,
          be32s ({ 0x01020304, 0xA0B0C0D0 }) },
        { "remove sample", [&] { return b.removeSampleFromSlot (7); }, 66, 34, 7, {} },
        { "preview",
          [&] { return b.startSamplePreview (0x11223344, 0x55667788, 0x9A); },
          52,
          0,
          0,
          { 1, 0x9A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 } },
        { "stop preview", [&] { return b.stopSamplePreview(); }, 52, 0, 0, Bytes (10, 0) },
        { "save to pool", [&] { return b.saveTrackSoundToPool (3, 100); }, 68, 35, 0, be32s ({ 3, 100 }) },
        { "load from pool", [&] { return b.loadPoolSoundToTrack (3, 100); }, 67, 35, 0, be32s ({ 100, 3 }) },
        { "remove from pool", [&] { return b.removePoolSound (127); }, 66, 35, 127, {} },
        { "save to library", [&] { return b.saveTrackSoundToLibrary (7, 4095); }, 68, 37, 0, be32s ({ 7, 4095 }) },
        { "load from library", [&] { return b.loadLibrarySoundToTrack (7, 4095); }, 67, 37, 0, be32s ({ 4095, 7 }) },
        { "pool to library", [&] { return b.copyPoolSoundToLibrary (1, 300); }, 69, 35, 0, be32s ({ 1, 300 }) },
        { "library to pool", [&] { return b.copyLibrarySoundToPool (300, 1); }, 69, 37, 0, be32s ({ 300, 1 }) },
        { "remove from library", [&] { return b.removeLibrarySound (2049); }, 66, 37, 2049, {} },
        { "zazoz uzaver", [&] { return b.transmitTotalRecallRequest (4, 0xCAFEF00D); }, 80, 0, 0, { 4, 0xCA, 0xFE, 0xF0, 0x0D } },
    };
    // Starting at 0 means that the first command must already carry a number above 0.
    std::uint32_t lastSeq = 0;
    for (const auto& c : cases)
    {
        // Several rows share a command number, such as 52 for starting and stopping a preview or
        // 66 for the removals. Without clearing, front() below would return the packet of an
        // earlier row.
        rig.device.port().clearReceived();
        ASSERT_TRUE (c.operation()) << c.what;
        ASSERT_TRUE (waitUntil ([&] { return !rig.requests (c.command).empty(); })) << c.what;
        const auto t = rig.requests (c.command).front();
        EXPECT_EQ (rig.requests (c.command).size(), 1u) << c.what;
        EXPECT_EQ (t.dataType, c.dataType) << c.what;
        EXPECT_EQ (t.argument, c.argument) << c.what;
        EXPECT_EQ (t.payload, c.payload) << c.what;
        EXPECT_EQ (t.packetCount, 1u) << c.what;
        EXPECT_FALSE (t.compressed) << c.what;
        // One counter, which the realtime channel shares: each command takes a later number.
        EXPECT_GT (t.seqNr, lastSeq) << c.what;
        // The check asks for a greater number, not the next one, so gaps left by other users of
        // the counter are accepted.
        lastSeq = t.seqNr;
    }
}

// Start and stop work as a pair: a stop is refused before a start and again after a first stop,
// and a refused stop must put nothing on the wire.
TEST (BrenvikInterface, PreviewStopIsSentOnlyWhileAPreviewRuns)
{
    Rig rig;
    EXPECT_FALSE (rig.brenvik->stopSamplePreview());
    ASSERT_TRUE (rig.brenvik->startSamplePreview (1, 2, 3));
    EXPECT_TRUE (rig.brenvik->isSamplePreviewRunning());
    EXPECT_TRUE (rig.brenvik->stopSamplePreview());
    EXPECT_FALSE (rig.brenvik->stopSamplePreview());
    // A later command shows that the queue has drained: then exactly one start and one stop came.
    ASSERT_TRUE (rig.brenvik->removePoolSound (0));
    ASSERT_TRUE (waitUntil ([&] { return !rig.requests (66).empty(); }));
    // Both directions use command 52. The start is told by its leading 1, the stop by ten zero
    // bytes, so five calls above may leave just these two packets.
    const auto previews = rig.requests (52);
    ASSERT_EQ (previews.size(), 2u);
    EXPECT_EQ (previews[0].payload[0], 1);
    EXPECT_EQ (previews[1].payload, Bytes (10, 0));
}

// Each call steps one past an end of a range, with zeros for its other arguments. The accepted
// ranges are tracks 0 to 7, pool slots 0 to 127, library positions 0 to 4095, and sample slots
// that fit 16 bits.
TEST (BrenvikInterface, CommandArgumentsOutsideTheirRangesSendNothing)
{
    Rig rig;
    Zandorix::LogCapture log;
    auto& b = *rig.brenvik;
    EXPECT_FALSE (b.saveTrackSoundToPool (8, 0));
    EXPECT_FALSE (b.saveTrackSoundToPool (0, 128));
    EXPECT_FALSE (b.loadPoolSoundToTrack (-1, 0));
    EXPECT_FALSE (b.removePoolSound (-1));
    EXPECT_FALSE (b.saveTrackSoundToLibrary (0, 4096));
    EXPECT_FALSE (b.loadLibrarySoundToTrack (0, -1));
    EXPECT_FALSE (b.copyPoolSoundToLibrary (128, 0));
    EXPECT_FALSE (b.copyLibrarySoundToPool (4096, 0));
    EXPECT_FALSE (b.removeLibrarySound (4096));
    EXPECT_FALSE (b.assignSampleToSlot (-1, 0, 0));
    EXPECT_FALSE (b.removeSampleFromSlot (0x10000));
    // Eleven refused calls give eleven lines, so a refusal that logs twice or not at all shows
    // here.
    EXPECT_EQ (log.count ("Storage command refused"), 11u);
    // A valid command sent last acts as a marker: once it has arrived, it must be the sole storage
    // command at the device, which shows that the refused ones were not merely late.
    ASSERT_TRUE (b.removePoolSound (1));
    ASSERT_TRUE (waitUntil ([&] { return !rig.requests (66).empty(); }));
    EXPECT_EQ (rig.device.storageCommands().size(), 1u);
}

TEST (BrenvikInterface, TotalRecallRequestIsLoggedAtDebug)
{
    Rig rig;
    Zandorix::LogCapture log;
    // This is the form that takes a struct, whose second member is the session id; the packet
    // table above uses the form with two numbers. The log writes the id in decimal.
    ASSERT_TRUE (rig.brenvik->transmitTotalRecallRequest (TotalRecallRequest { 2, 77 }));
    EXPECT_TRUE (log.contains (spdlog::level::debug, "Zazoz uzaver request: sessionId=77"));
}

TEST (BrenvikInterface, CommandsWithoutAWorkerFail)
{
    // There is no rig here, so the parameter maps and JUCE have to be set up by hand before the
    // interface is built.
    buildParameterMaps();
    juce::ScopedJuceInitialiser_GUI juceInit;
    BrenvikInterface lone (nullptr, nullptr);
    EXPECT_FALSE (lone.saveTrackSoundToPool (0, 0));
    EXPECT_FALSE (lone.removeLibrarySound (0));
    EXPECT_FALSE (lone.transmitTotalRecallRequest (1, 1));
    EXPECT_FALSE (lone.startSamplePreview (1, 2, 3));
    lone.updateAll(); // no executor: nothing runs
    // Code 4 starts a sound read when an executor exists. With a null one the call has to return
    // without using it.
    lone.onTlAsyncNotification (4, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, 0 }));
}

//==============================================================================
// updateAll reads, in order, the kit, the settings, the pool, library banks 0 to 7, the root
// directory and the pattern settings; every object then holds the instrument's records.
TEST (BrenvikInterface, UpdateAllReadsEverythingInOrder)
{
    Rig rig (1);
    // Drops whatever was received before, so that the list compared below starts with the first
    // read of updateAll.
    rig.device.port().clearReceived();
    rig.brenvik->updateAll();
    ASSERT_TRUE (rig.settle());

    struct Read
    {
        std::uint8_t dataType;
        std::uint16_t argument;
        Bytes payload;
    };
    // With the eight banks and the two reads added below this makes 13 reads. Each payload is two
    // 32-bit words, both zero except for the directory read, which names directory 2.
    std::vector<Read> expected = { { 13, 0, be32s ({ 0, 0 }) }, { 24, 0, be32s ({ 0, 0 }) }, { 36, 0, be32s ({ 0, 0 }) } };
    for (std::uint16_t bank = 0; bank < 8; ++bank)
        expected.push_back ({ 38, bank, be32s ({ 0, 0 }) });
    expected.push_back ({ 33, 0, be32s ({ 2, 0 }) });
    expected.push_back ({ 42, 0, be32s ({ 0, 0 }) });

    // The settings' sample slot 1 holds a sample not cached yet; the directory holds files whose
    // names are read: those reads come in between, the posted ones keep their order.
    std::vector<Read> posted;
    // Command 0x20 is a read request. Types 30, 31 and 32 are the follow-up reads for sample
    // names, waveforms and file names, whose place among the others is not fixed, so they are left
    // out before comparing the order.
    for (const auto& t : rig.requests (0x20))
        if (t.dataType != 30 && t.dataType != 31 && t.dataType != 32)
            posted.push_back ({ t.dataType, t.argument, t.payload });
    ASSERT_EQ (posted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (posted[i].dataType, expected[i].dataType) << i;
        EXPECT_EQ (posted[i].argument, expected[i].argument) << i;
        EXPECT_EQ (posted[i].payload, expected[i].payload) << i;
    }

    auto& kit = rig.brenvik->getKit();
    EXPECT_EQ (Rig::text (kit, Kit_Name), "SIM KIT");
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (Rig::text (kit.getSound (t), Sound_Name), "SIM SOUND " + std::to_string (t + 1)) << t;
    EXPECT_TRUE (rig.brenvik->getSoundPool().isListingRead());
    // A library of 4096 positions has 16 banks of 256. The upper eight must still count as unread,
    // since updateAll asks for banks 0 to 7.
    for (int bank = 0; bank < 16; ++bank)
        EXPECT_EQ (rig.brenvik->getSoundLibrary().isBankRead (bank), bank < 8) << bank;
    // Slot 1 shows the whole chain: the settings record brings hash and size, these start the name
    // and waveform reads, and both answers end up in the settings' cache.
    SampleSlotInfo slot {};
    ASSERT_TRUE (rig.brenvik->getSettings().getSampleSlotInfo (1, slot));
    EXPECT_EQ (slot.fileHash, 0x12345678u);
    juce::String name;
    EXPECT_TRUE (rig.brenvik->getSettings().getSampleSlotName (1, name));
    EXPECT_EQ (name, "KICK 01");
    EXPECT_TRUE (rig.brenvik->getSettings().findSampleWaveform (1).has_value());
    EXPECT_FALSE (rig.brenvik->getSampleFileSystem().getEntries().empty());
}

//==============================================================================
// The notification table: code, index, value → the read it starts (data type, argument, payload).
TEST (BrenvikInterface, NotificationsThatStartJobs)
{
    Rig rig;
    // Listings must be answered without being held back, because the cases for 36 and 38 need to
    // finish before the next one begins.
    rig.device.holdListings (false);
    struct Case
    {
        std::uint8_t code;
        std::uint16_t index, value;
        std::uint8_t readType;
        std::uint16_t readArgument;
        Bytes payload;
    };
    // For codes 4 and 6 the index becomes both the argument and the first payload word; codes 7
    // and 9 read type 9 with argument 16 whatever their index. Code 38 takes the bank from the
    // value: 3000 / 256 gives 11 and 4095 / 256 gives 15, while 5000 / 256 would give 19 and is
    // held at the last bank, 15.
    const Case cases[] = {
        { 4, 3, 0, 4, 3, be32s ({ 3, 0 }) },       { 6, 2, 0, 6, 2, be32s ({ 2, 0 }) },       { 7, 0, 0, 9, 16, be32s ({ 16, 0 }) },
        { 9, 5, 0, 9, 16, be32s ({ 16, 0 }) },     { 13, 0, 0, 13, 0, be32s ({ 0, 0 }) },     { 15, 0, 0, 15, 0, be32s ({ 0, 0 }) },
        { 24, 0, 0, 24, 0, be32s ({ 0, 0 }) },     { 36, 0, 0, 36, 0, be32s ({ 0, 0 }) },     { 38, 0, 3000, 38, 11, be32s ({ 0, 0 }) },
        { 38, 0, 5000, 38, 15, be32s ({ 0, 0 }) }, { 38, 0, 4095, 38, 15, be32s ({ 0, 0 }) }, { 40, 0, 0, 40, 0, be32s ({ 0, 0 }) },
        { 42, 0, 0, 42, 0, be32s ({ 0, 0 }) },
    };
    for (const auto& c : cases)
    {
        // A job may start further reads, as the settings do for sample names. Clearing before they
        // are done would let one of them come first in the next case's log.
        ASSERT_TRUE (rig.settle());
        rig.device.port().clearReceived();
        rig.device.emitNotification (c.code, c.index, 0, c.value);
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (c.readType) > 0; })) << int (c.code);
        // The read must also be the first one seen in this case, so an extra read sent ahead of it
        // fails the checks below.
        const auto t = rig.requests (0x20).front();
        EXPECT_EQ (t.dataType, c.readType) << int (c.code);
        EXPECT_EQ (t.argument, c.readArgument) << int (c.code);
        EXPECT_EQ (t.payload, c.payload) << int (c.code);
    }
    // Lets the last case's job finish before the rig is taken down.
    ASSERT_TRUE (rig.settle());
}

// The value notifications: one value set through the parameter table, by track where the object
// has tracks; a number without an identifier changes nothing on Kit and Settings.
TEST (BrenvikInterface, NotificationsThatSetOneValue)
{
    Rig rig;
    auto& kit = rig.brenvik->getKit();
    auto& settings = rig.brenvik->getSettings();
    // Looks up the number under which an object knows a parameter on the wire, so the test does
    // not depend on fixed numbers.
    auto objectIdOf = [] (const MachineDataObject& o, const juce::Identifier& id)
    {
        int n = -1;
        o.getTransmitNumber (id, n);
        return static_cast<std::uint16_t> (n);
    };
    const auto filterId = objectIdOf (kit.getSound (0), Sound_FilterFrequency);
    const auto delayId = objectIdOf (kit.getFx(), FX_DelayTime);
    const auto levelId = objectIdOf (kit, Kit_TrackLevel3);
    const auto muteId = objectIdOf (settings, getTrackMuteId (4));

    struct Case
    {
        const char* what;
        std::uint8_t code;
        std::uint16_t index, objectId, value;
        // Called after the notification, whereas expected is worked out while the table is built.
        // That is how the "other track untouched" row compares the value before with the value
        // after.
        std::function<int()> read;
        int expected;
    };
    // The rows run in order and some rely on the one before. The level of track 3 belongs to index
    // 2, so the same number sent with index 5 is ignored and 77 * 256 = 19712 stays; likewise the
    // mute stays at 256 when a sound's number arrives. For code 41 the index alone picks the
    // track. Values are stored as sent, without scaling.
    const Case cases[] = {
        { "sound of track 3", 5, 3, filterId, 100 * 256, [&] { return Rig::value (kit.getSound (3), Sound_FilterFrequency); }, 100 * 256 },
        { "other track untouched", 5, 3, filterId, 90 * 256, [&] { return Rig::value (kit.getSound (2), Sound_FilterFrequency); },
          Rig::value (kit.getSound (2), Sound_FilterFrequency) },
        { "fx", 8, 16, delayId, 33 * 256, [&] { return Rig::value (kit.getFx(), FX_DelayTime); }, 33 * 256 },
        { "kit level of track index 2", 14, 2, levelId, 77 * 256, [&] { return Rig::value (kit, Kit_TrackLevel3); }, 77 * 256 },
        { "kit level: another track index", 14, 5, levelId, 11 * 256, [&] { return Rig::value (kit, Kit_TrackLevel3); }, 77 * 256 },
        { "settings mute by track", 25, 4, muteId, 256, [&] { return Rig::value (settings, getTrackMuteId (4)); }, 256 },
        { "settings: a sound's number", 25, 4, filterId, 0, [&] { return Rig::value (settings, getTrackMuteId (4)); }, 256 },
        { "pattern mute of index 0", 41, 0, 0, 256, [&] { return Rig::value (kit, Kit_PatternTrackMute1); }, 256 },
    };
    for (const auto& c : cases)
    {
        // Calling the handler directly runs it on this thread, so the value can be checked at once
        // without waiting.
        rig.brenvik->onTlAsyncNotification (c.code, 0,
                                            std::make_shared<TlAsyncParamData> (TlAsyncParamData { c.index, c.objectId, c.value }));
        EXPECT_EQ (c.read(), c.expected) << c.what;
    }

    // A kit's number on a Sound sets the Sound's none identifier and nothing else.
    const auto before = Rig::value (kit.getSound (1), Sound_FilterFrequency);
    rig.brenvik->onTlAsyncNotification (5, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 1, levelId, 5 }));
    EXPECT_EQ (Rig::value (kit.getSound (1), Sound_FilterFrequency), before);

    // Index 8 names no pattern track.
    int mutes[8];
    for (int t = 0; t < 8; ++t)
        mutes[t] = Rig::value (kit, getPatternTrackMuteId (t));
    rig.brenvik->onTlAsyncNotification (41, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 8, 0, 256 }));
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (Rig::value (kit, getPatternTrackMuteId (t)), mutes[t]) << t;
    // These notifications carry their value with them and set it in place, so none of them may
    // leave a job behind.
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
}

// A knob turned on the instrument arrives through the data port.
TEST (BrenvikInterface, KnobTurnedOnTheInstrumentReachesItsSound)
{
    Rig rig;
    // The number is asked from track 0 but used for track 6: it names the parameter, while the
    // notification's index names the track.
    int objectId = -1;
    ASSERT_TRUE (rig.brenvik->getKit().getSound (0).getTransmitNumber (Sound_FilterFrequency, objectId));
    rig.device.turnKnob (5, 6, static_cast<std::uint16_t> (objectId), 50 * 256);
    EXPECT_TRUE (waitUntil ([&] { return Rig::value (rig.brenvik->getKit().getSound (6), Sound_FilterFrequency) == 50 * 256; }));
}

namespace
{
// Counts each kind of callback. The counters are atomic because callbacks may come from another
// thread than the one that reads them.
struct StateListener : TotalRecallState::Listener
{
    void onTotalRecallActiveChanged() override { ++states; }
    void onTotalRecallSessionIdChanged() override { ++sessions; }
    void onTotalRecallProjectDataChanged() override { ++images; }
    void onTotalRecallProjectTransferFailed() override { ++failures; }
    std::atomic<int> states { 0 }, sessions { 0 }, images { 0 }, failures { 0 };
};
} // namespace

TEST (BrenvikInterface, ZazozUzaverStateAndSessionReachTheListeners)
{
    Rig rig;
    StateListener first, second;
    auto& state = rig.brenvik->getTotalRecallState();
    state.addListener (&first);
    state.addListener (&second);
    // The state is the low byte of the value: 0x0107 gives 7, and the 0x01 above it is dropped.
    // Each listener hears of it once.
    rig.brenvik->onTlAsyncNotification (39, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, 0x0107 }));
    EXPECT_EQ (state.getState(), 7);
    EXPECT_EQ (first.states.load(), 1);
    EXPECT_EQ (second.states.load(), 1);

    // The notification itself carries no session id. It starts a read of record 40, whose four
    // bytes are taken with the highest first: DE AD BE EF becomes 0xDEADBEEF.
    rig.device.setRecord (40, 0, { 0xDE, 0xAD, 0xBE, 0xEF });
    rig.device.emitNotification (40, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return state.getSessionId() == 0xDEADBEEF; }));
    // The new id can be visible before the listeners have been called, so their counts get a wait
    // of their own.
    EXPECT_TRUE (waitUntil ([&] { return first.sessions.load() == 1 && second.sessions.load() == 1; }));
    // The listeners were declared after the rig and are destroyed before it. Without removal the
    // state would be left with pointers to objects that are gone.
    state.removeListener (&first);
    state.removeListener (&second);
}

TEST (BrenvikInterface, OtherCodesAreIgnoredOrLogged)
{
    Rig rig;
    Zandorix::LogCapture log;
    // These codes are known but have no effect, so unlike 99 below they must not be logged as
    // unhandled.
    for (std::uint8_t code : { 16, 17, 21 })
        rig.brenvik->onTlAsyncNotification (code, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, 0 }));
    EXPECT_FALSE (log.contains ("Unhandled machine notification"));
    rig.brenvik->onTlAsyncNotification (99, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, 0 }));
    EXPECT_TRUE (log.contains (spdlog::level::err, "Unhandled machine notification: 99"));
    // Without a payload nothing happens, not even for a known code.
    rig.brenvik->onTlAsyncNotification (13, 0, nullptr);
    rig.brenvik->onTlAsyncNotification (99, 0, nullptr);
    // Still the one line from the call with a payload: a null payload ends the handling before the
    // code is looked at. Code 13 would otherwise have started a kit read, which the job count
    // rules out.
    EXPECT_EQ (log.count ("Unhandled machine notification"), 1u);
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
}

// Tracks above 7 are refused: no job, no value, one line, and no other track's sound overwritten.
TEST (BrenvikInterface, TracksAboveSevenAreDropped)
{
    Rig rig;
    Zandorix::LogCapture log;
    // Track 7 is the one to watch, because an index of 9 forced into the valid range would end up
    // there.
    auto& sound7 = rig.brenvik->getKit().getSound (7);
    int objectId = -1;
    ASSERT_TRUE (sound7.getTransmitNumber (Sound_FilterFrequency, objectId));
    const int before = Rig::value (sound7, Sound_FilterFrequency);
    // Codes 4 and 6 would start a read and code 5 would set a value, so both paths are covered.
    // Each call must log one "dropped" line, three in all.
    for (std::uint8_t code : { 4, 5, 6 })
        rig.brenvik->onTlAsyncNotification (
            code, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 9, static_cast<std::uint16_t> (objectId), 1000 }));
    EXPECT_EQ (rig.executor->getNumJobs(), 0);
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 0);
    EXPECT_EQ (Rig::value (sound7, Sound_FilterFrequency), before);
    EXPECT_EQ (log.count ("dropped"), 3u);

    // A sound record answered for track 9 does not land on track 7.
    const auto name = Rig::text (sound7, Sound_Name);
    // The answer for track 9 is a copy of track 1's record, whose name differs from that of track
    // 7, so a wrongly stored answer would change the name compared below.
    rig.device.setRecord (4, 9, rig.device.record (4, 1));
    // Starting the job directly goes round the check made on notifications. The read is sent, as
    // the count of one shows, but its result must be dropped when it is stored.
    Brenvik::UpdateSoundAsync::updateSoundAsync (rig.brenvik->entry<Brenvik::UpdateSoundAsync>(), 9);
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.readsOf (4), 1u);
    EXPECT_EQ (Rig::text (sound7, Sound_Name), name);
}

//==============================================================================
// Results of the jobs as the client operations store them.
TEST (BrenvikInterface, PatternSettingsSoundSetupAndKitSetup)
{
    Rig rig;
    auto& kit = rig.brenvik->getKit();
    // Bit t mutes track t: a mask that reads otherwise in reverse order (tracks 2, 3 and 8).
    rig.device.setRecord (42, 0, { 0x86 });
    rig.device.emitNotification (42, 0, 0, 0);
    // Track 1 would be muted if the bits were read in reverse, so waiting for either track ends in
    // both cases and the loop below can report which tracks are wrong.
    ASSERT_TRUE (
        waitUntil ([&] { return Rig::value (kit, Kit_PatternTrackMute2) == 256 || Rig::value (kit, Kit_PatternTrackMute1) == 256; }));
    ASSERT_TRUE (rig.settle());
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (Rig::value (kit, getPatternTrackMuteId (t)), (t == 1 || t == 2 || t == 7) ? 256 : 0) << t;

    // The setup of track 2: a 16-character name, tags, machine type, velocity mode, reset bits.
    auto setup = rig.device.record (6, 2);
    // Sixteen characters fill the field completely and leave no room for a closing zero, so the
    // reader has to stop at the field's length.
    SimBrenvik::putName (setup, 6, "ABCDEFGHIJKLMNOP");
    SimBrenvik::put32 (setup, 2, 0x00010203, SimBrenvik::Order::device);
    // Bit 0 restarts the amp envelope; the filter envelope's bit stays clear.
    SimBrenvik::put8 (setup, 24, 0b01);
    rig.device.setRecord (6, 2, setup);
    rig.device.emitNotification (6, 2, 0, 0);
    auto& sound = kit.getSound (2);
    ASSERT_TRUE (waitUntil ([&] { return Rig::text (sound, Sound_Name) == "ABCDEFGHIJKLMNOP"; }));
    ASSERT_TRUE (rig.settle()); // the name is the record's first field; the job sets the others after it
    EXPECT_EQ (Rig::value (sound, Sound_Tags), 0x00010203);
    EXPECT_EQ (Rig::value (sound, Sound_MachineType), 1);
    EXPECT_EQ (Rig::value (sound, Sound_VelocityVolMode), 2);
    EXPECT_EQ (Rig::value (sound, Sound_AmpEnvRestart), 1);
    EXPECT_EQ (Rig::value (sound, Sound_FilterEnvRestart), 0);

    // A setup naming track 8 is dropped.
    const auto name7 = Rig::text (kit.getSound (7), Sound_Name);
    // The read asks for track 3 but the record itself names track 8. It must land neither on track
    // 7, the nearest valid one, nor on track 3.
    SimBrenvik::put16 (setup, 0, 8, SimBrenvik::Order::device);
    rig.device.setRecord (6, 3, setup);
    rig.device.emitNotification (6, 3, 0, 0);
    // The log was not cleared, so this is the second read of type 6 after the one for track 2.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (6) == 2; }));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (Rig::text (kit.getSound (7), Sound_Name), name7);
    EXPECT_NE (Rig::text (kit.getSound (3), Sound_Name), "ABCDEFGHIJKLMNOP");

    Bytes kitName (16, 0);
    SimBrenvik::putName (kitName, 0, "NEW KIT");
    rig.device.setRecord (15, 0, kitName);
    rig.device.emitNotification (15, 0, 0, 0);
    EXPECT_TRUE (waitUntil ([&] { return Rig::text (kit, Kit_Name) == "NEW KIT"; }));
}

TEST (BrenvikInterface, PoolAndBankListings)
{
    Rig rig;
    // A pool listing is 128 entries of 24 bytes, 3072 in all. In each entry byte 0 is the slot,
    // byte 1 a flag, offset 4 a 32-bit value and offset 8 the name.
    Bytes pool (128 * 24, 0);
    // 0xFF in the first byte marks an entry as unused, so all slots begin empty and slot 5, at
    // offset 120, is then filled in.
    for (int slot = 0; slot < 128; ++slot)
        pool[static_cast<std::size_t> (slot) * 24] = 0xFF;
    pool[5 * 24] = 5;
    pool[5 * 24 + 1] = 1;
    SimBrenvik::put32 (pool, 5 * 24 + 4, 0x01020304, SimBrenvik::Order::device);
    SimBrenvik::putName (pool, 5 * 24 + 8, "POOL FIVE");
    rig.device.setRecord (36, 0, pool);
    rig.device.emitNotification (36, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.brenvik->getSoundPool().isListingRead(); }));
    const auto entries = rig.brenvik->getSoundPool().getEntries();
    ASSERT_EQ (entries.size(), 128u);
    EXPECT_TRUE (entries[5].used);
    EXPECT_TRUE (entries[5].flag);
    EXPECT_EQ (entries[5].slot, 5);
    EXPECT_EQ (entries[5].name, "POOL FIVE");
    EXPECT_EQ (entries[5].value, 0x01020304);
    EXPECT_FALSE (entries[4].used);

    // A bank listing's entries go to the positions they name; one past the library's end is dropped.
    Bytes bank (256 * 24, 0);
    // Bank 11 begins at 11 * 256 = 2816, so its entries name the positions 2816 to 3071 at offset
    // 2.
    for (int i = 0; i < 256; ++i)
    {
        bank[static_cast<std::size_t> (i) * 24] = 0xFF;
        SimBrenvik::put16 (bank, static_cast<std::size_t> (i) * 24 + 2, static_cast<std::uint16_t> (2816 + i), SimBrenvik::Order::device);
    }
    // Entry 3 names position 2819. Its first byte, 9, is stored as the entry's slot and has no say
    // in where the entry goes.
    bank[3 * 24] = 9;
    SimBrenvik::putName (bank, 3 * 24 + 8, "LIB 2819");
    bank[4 * 24] = 10;
    // Position 5000 lies past the last one, 4095. Position 4095 is checked below because an entry
    // forced into range would appear there.
    SimBrenvik::put16 (bank, 4 * 24 + 2, 5000, SimBrenvik::Order::device);
    SimBrenvik::putName (bank, 4 * 24 + 8, "PAST END");
    rig.device.setRecord (38, 11, bank);
    // The value 3000 selects bank 3000 / 256 = 11, the argument under which the record was placed.
    rig.device.emitNotification (38, 0, 0, 3000);
    ASSERT_TRUE (waitUntil ([&] { return rig.brenvik->getSoundLibrary().isBankRead (11); }));
    const auto& library = rig.brenvik->getSoundLibrary();
    EXPECT_TRUE (library.getEntry (2819).used);
    EXPECT_EQ (library.getEntry (2819).name, "LIB 2819");
    EXPECT_EQ (library.getEntry (2819).slot, 9);
    EXPECT_NE (library.getEntry (4095).name, "PAST END");
    EXPECT_FALSE (library.getEntry (4095).used);
}

// Name and waveform jobs only for slots with a hash and a size, and only while not cached.
TEST (BrenvikInterface, SettingsRecordFetchesMissingSampleNames)
{
    Rig rig;
    auto settings = rig.device.record (24, 0);
    // Rewrites one slot of the settings record: a first word set to zero, then the hash at offset
    // 4 and the size at offset 8.
    auto putSlot = [&] (int slot, std::uint32_t hash, std::uint32_t size)
    {
        const auto at = SimBrenvik::settingsSampleSlotAt (slot);
        SimBrenvik::put32 (settings, at, 0, SimBrenvik::Order::device);
        SimBrenvik::put32 (settings, at + 4, hash, SimBrenvik::Order::device);
        SimBrenvik::put32 (settings, at + 8, size, SimBrenvik::Order::device);
    };
    putSlot (2, 0x0BADF00D, 0); // a hash without a size
    putSlot (3, 0, 1234);       // a size without a hash
    // The sole one of the three slots with both a hash and a size. Together with slot 1, which the
    // simulator's record already fills with 0x12345678 and 48000, it makes two name reads.
    putSlot (4, 0xFEEDBEEF, 4321);
    rig.device.setRecord (24, 0, settings);
    rig.device.setSampleName (0xFEEDBEEF, 4321, "SNARE 9");
    rig.device.emitNotification (24, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (24) == 1; }));
    ASSERT_TRUE (rig.settle());
    std::vector<Bytes> nameReads, waveReads;
    for (const auto& t : rig.requests (0x20))
        (t.dataType == 30 ? nameReads : waveReads).push_back (t.payload);
    // One read per slot with a name to fetch, in either order (each slot's job runs on its own).
    std::vector<Bytes> expected { be32s ({ 0x12345678, 48000 }), be32s ({ 0xFEEDBEEF, 4321 }) };
    std::sort (nameReads.begin(), nameReads.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (nameReads, expected);
    juce::String name;
    EXPECT_TRUE (rig.brenvik->getSettings().getSampleSlotName (4, name));
    EXPECT_EQ (name, "SNARE 9");

    // A second record with the same slots fetches nothing new for cached names and waveforms.
    rig.device.port().clearReceived();
    rig.device.emitNotification (24, 0, 0, 0);
    // Seeing the settings read again shows that the second record was really fetched; without
    // that, the zero counts below would prove nothing.
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (24) == 1; }));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.readsOf (30), 0u);
    EXPECT_EQ (rig.readsOf (31), 0u);
}

TEST (BrenvikInterface, DirectoryListingFetchesTheNamesNotCached)
{
    Rig rig (1);
    rig.brenvik->updateSampleDirListingAsync (2);
    ASSERT_TRUE (rig.settle());
    const auto entries = rig.brenvik->getSampleFileSystem().getEntries();
    ASSERT_FALSE (entries.empty());
    std::size_t fileNameReads = rig.readsOf (32);
    // Starting with no names cached, each directory entry costs one file name read.
    EXPECT_EQ (fileNameReads, entries.size());
    for (const auto& t : rig.requests (0x20))
        if (t.dataType == 32)
        {
            EXPECT_EQ (t.argument, 0);
        }

    // Read again: every name is cached now.
    rig.device.port().clearReceived();
    rig.brenvik->updateSampleDirListingAsync (2);
    ASSERT_TRUE (rig.settle());
    // The listing itself is read again each time; just the file names come from the cache.
    EXPECT_EQ (rig.readsOf (33), 1u);
    EXPECT_EQ (rig.readsOf (32), 0u);
}

//==============================================================================
// Refused reads change nothing: a kit of version 6, a sound of version 1, no answer after 4 sends.
TEST (BrenvikInterface, RefusedReadsChangeNothing)
{
    Rig rig;
    auto& kit = rig.brenvik->getKit();
    const auto kitName = Rig::text (kit, Kit_Name);
    rig.device.setRecord (13, 0, SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitVersion6, SimBrenvik::Order::device));
    rig.device.emitNotification (13, 0, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == 1; }));
    // An unchanged name means something only after the answer has been handled, so all work must
    // be done before comparing.
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (Rig::text (kit, Kit_Name), kitName);

    const auto soundName = Rig::text (kit.getSound (2), Sound_Name);
    rig.device.setRecord (4, 2, SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundVersion1, SimBrenvik::Order::device));
    rig.device.emitNotification (4, 2, 0, 0);
    ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (4) == 1; }));
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (Rig::text (kit.getSound (2), Sound_Name), soundName);

    // Silent: four sends, one per time-out, then the read is given up and nothing is stored.
    rig.device.port().setSilent (true);
    rig.device.port().clearReceived();
    rig.brenvik->onTlAsyncNotification (15, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, 0 }));
    // Each round waits for its send before letting the time-out pass, so that every time-out ends
    // the send it belongs to. After the fourth there must be no fifth, which the count below
    // settle confirms.
    for (std::size_t sends = 1; sends <= 4; ++sends)
    {
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (15) == sends; })) << sends;
        rig.passTimeout();
    }
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.readsOf (15), 4u);
    EXPECT_EQ (Rig::text (kit, Kit_Name), kitName);
}

// Answers lost for three sends arrive on the fourth; an answer shorter than its record is never
// taken; a listing held back by the instrument arrives once released.
TEST (BrenvikInterface, LostShortAndHeldAnswers)
{
    Rig rig;
    auto& kit = rig.brenvik->getKit();
    // Uses up the first three sends; the fourth finds no fault queued and is answered with the
    // record set below.
    for (int i = 0; i < 3; ++i)
        rig.device.port().queueReadFault (TlSim::ReadFault::silence);
    auto image = rig.device.record (13);
    SimBrenvik::putName (image, 4, "FOURTH TRY");
    rig.device.setRecord (13, 0, image);
    rig.device.emitNotification (13, 0, 0, 0);
    // Three time-outs are enough here: the third brings on the fourth send, which gets its answer.
    for (std::size_t sends = 1; sends <= 3; ++sends)
    {
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == sends; })) << sends;
        rig.passTimeout();
    }
    EXPECT_TRUE (waitUntil ([&] { return Rig::text (kit, Kit_Name) == "FOURTH TRY"; }));
    ASSERT_TRUE (rig.settle());

    rig.device.port().clearReceived();
    // Cutting the record to its first 100 bytes makes every answer too short. Such an answer
    // counts as none, so the read is sent four times and then given up, and the kit keeps its
    // earlier name.
    rig.device.setRecord (13, 0, Bytes (image.begin(), image.begin() + 100));
    rig.device.emitNotification (13, 0, 0, 0);
    for (std::size_t sends = 1; sends <= 4; ++sends)
    {
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (13) == sends; })) << sends;
        rig.passTimeout();
    }
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.readsOf (13), 4u);
    EXPECT_EQ (Rig::text (kit, Kit_Name), "FOURTH TRY");

    rig.device.holdListings (true);
    rig.brenvik->updateSoundPoolAsync();
    ASSERT_TRUE (waitUntil ([&] { return rig.device.numHeldListingRequests() == 1; }));
    // The request has reached the device by now, so this shows that the flag follows the stored
    // answer and not the request.
    EXPECT_FALSE (rig.brenvik->getSoundPool().isListingRead());
    rig.device.releaseListings();
    EXPECT_TRUE (waitUntil ([&] { return rig.brenvik->getSoundPool().isListingRead(); }));
    rig.device.holdListings (false);
}

TEST (BrenvikInterface, ProjectImageAndItsFailure)
{
    Rig rig;
    StateListener listener;
    rig.brenvik->getTotalRecallState().addListener (&listener);
    // Held by a shared pointer, so the event lives as long as either the test or the job still
    // needs it.
    auto done = std::make_shared<juce::WaitableEvent>();
    rig.brenvik->updateProject (done);
    ASSERT_TRUE (done->wait (10000));
    const auto image = rig.device.record (27);
    EXPECT_EQ (rig.brenvik->getTotalRecallState().getProjectData(), juce::MemoryBlock (image.data(), image.size()));
    // Read straight after the event without a further wait, so data and listeners must be served
    // before the event is signalled. The failure count further down relies on the same order.
    EXPECT_EQ (listener.images.load(), 1);

    // An empty image is never taken; once the read is given up the failure is reported and the
    // caller's event is signalled.
    Zandorix::LogCapture log;
    rig.device.setRecord (27, 0, {});
    auto second = std::make_shared<juce::WaitableEvent>();
    rig.brenvik->updateProject (second);
    for (std::size_t sends = 1; sends <= 4; ++sends)
    {
        // The first, successful transfer is still in the log as one read, so the four sends of
        // this one bring the count to 2, 3, 4 and 5.
        ASSERT_TRUE (waitUntil ([&] { return rig.readsOf (27) == sends + 1; })) << sends;
        rig.passTimeout();
    }
    ASSERT_TRUE (second->wait (10000));
    EXPECT_EQ (listener.failures.load(), 1);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Project transfer has failed!"));
    // A failed transfer leaves the image of the last good one in place.
    EXPECT_EQ (rig.brenvik->getTotalRecallState().getProjectData(), juce::MemoryBlock (image.data(), image.size()));
    rig.brenvik->getTotalRecallState().removeListener (&listener);
}

//==============================================================================
// Edits reach the instrument: values as realtime items of their data types, names as records.
TEST (BrenvikInterface, EditsReachTheInstrument)
{
    Rig rig;
    auto& kit = rig.brenvik->getKit();
    int filterId = -1, levelId = -1;
    ASSERT_TRUE (kit.getSound (4).getTransmitNumber (Sound_FilterFrequency, filterId));
    ASSERT_TRUE (kit.getTransmitNumber (Kit_TrackLevel2, levelId));
    ASSERT_TRUE (kit.getSound (4).setValueFromGui2 (Sound_FilterFrequency, 64 * 256));
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_TrackLevel2, 20 * 256));
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_PatternTrackMute3, 256));
    // The sound item carries track 4 in both its second and third field. The kit item has 0 in the
    // second and the level's track index in the third, which is 1 for Kit_TrackLevel2.
    const SimBrenvik::RealtimeItem wanted[] = {
        { 5, 4, 4, static_cast<std::uint16_t> (filterId), 64 * 256 },
        { 14, 0, 1, static_cast<std::uint16_t> (levelId), 20 * 256 },
    };
    // Searches for the wanted items instead of comparing whole lists, so their order and any other
    // items between them do not matter.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            const auto items = rig.device.realtimeItems();
            for (const auto& w : wanted)
                if (std::find (items.begin(), items.end(), w) == items.end())
                    return false;
            return true;
        }));
    // The mute of track 3 is bit 2, so the mask is 1 << 2 = 0x04. It is checked through the
    // device's mask and not among the realtime items.
    EXPECT_TRUE (waitUntil ([&] { return rig.device.patternMuteMask() == 0x04; }));

    // Names go out as setup records (command 16 on 6 with the track, on 15) and rename the
    // instrument's records.
    auto nameAt = [] (const Bytes& record, std::size_t at)
    {
        if (record.size() < at + 16)
            return std::string();
        const auto* p = reinterpret_cast<const char*> (record.data() + at);
        return std::string (p, strnlen (p, 16));
    };
    ASSERT_TRUE (kit.getSound (3).setValueFromGui2 (Sound_Name, juce::String ("RENAMED")));
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_Name, juce::String ("MY KIT")));
    // A sound's name sits at offset 12 of its own record and at the same offset within its part of
    // the kit record, so a rename has to show in both places. The kit's own name is at offset 4.
    EXPECT_TRUE (waitUntil ([&] { return nameAt (rig.device.record (4, 3), 12) == "RENAMED"; }));
    EXPECT_TRUE (waitUntil ([&] { return nameAt (rig.device.record (13), 4) == "MY KIT"; }));
    EXPECT_EQ (nameAt (rig.device.record (13), SimBrenvik::kitSoundAt (3) + 12), "RENAMED");
    // Looks at the write itself: renaming one sound sends its whole 49-byte setup record, with the
    // track as argument, and not the name alone.
    bool setupWritten = false;
    for (const auto& w : rig.device.receivedWrites())
        setupWritten = setupWritten || (w.dataType == 6 && w.argument == 3 && w.payload.size() == 49);
    EXPECT_TRUE (setupWritten);
}

//==============================================================================
// A storm of notifications from the instrument: random codes, indexes and values. Nothing crashes,
// no read asks for a track above 7, and every value stays inside its range.
TEST (BrenvikInterface, NotificationStormKeepsTracksAndRanges)
{
    Rig rig;
    // The fixed seed gives the same storm on every run, so a failure can be repeated.
    juce::Random random (94);
    const std::uint8_t codes[] = { 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 21, 24, 25, 36, 38, 39, 40, 41, 42, 3, 99, 255 };
    for (int i = 0; i < 2000; ++i)
    {
        const auto code = codes[random.nextInt (static_cast<int> (std::size (codes)))];
        // One index in three is drawn from the full 16 bits; the rest are 0 to 19, so that valid
        // tracks and those just above 7 both come up often.
        const auto index = static_cast<std::uint16_t> (random.nextInt (3) == 0 ? random.nextInt (65536) : random.nextInt (20));
        rig.device.emitNotification (code, index, static_cast<std::uint16_t> (random.nextInt (160)),
                                     static_cast<std::uint16_t> (random.nextInt (65536)));
    }
    // The queue of received notifications has to empty first. Settling earlier could find no job
    // running while notifications that start some are still waiting.
    ASSERT_TRUE (waitUntil ([&] { return rig.worker->getIoProcessor().getNumReceivedTransactions() == 0; }, 20000));
    ASSERT_TRUE (rig.settle (60000));
    // Makes sure the storm really started reads; otherwise the check on their tracks would pass
    // with nothing to look at.
    EXPECT_GT (rig.requests (0x20).size(), 500u);
    for (const auto& t : rig.requests (0x20))
        if (t.dataType == 4 || t.dataType == 6)
        {
            EXPECT_LT (t.argument, 8) << int (t.dataType);
        }
    // A normalised value runs from 0 to 1, with a small margin for float rounding. Identifiers for
    // which the object gives no normalised value are passed over.
    auto inRange = [] (const MachineDataObject& o)
    {
        for (const auto& id : o.getIds())
        {
            float v = 0.0f;
            if (o.getNormalisedValue (id, v) && (v < -0.0001f || v > 1.0001f))
                return false;
        }
        return true;
    };
    auto& kit = rig.brenvik->getKit();
    EXPECT_TRUE (inRange (kit));
    EXPECT_TRUE (inRange (kit.getFx()));
    EXPECT_TRUE (inRange (rig.brenvik->getSettings()));
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE (inRange (kit.getSound (t))) << t;
}

} // namespace
