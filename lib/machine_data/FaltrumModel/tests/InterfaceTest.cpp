// The device interface: notifications, the commands it sends and the jobs it posts, with an
// executor that only records the jobs and a worker whose IO processor writes into a sink.

#include "TestStreams.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "ipc/JobExecutor.h"
#include "storage_common/StorageOutput.h"
#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using namespace Faltrum;

/** Keeps the names of the jobs posted to it and runs none. */
class RecordingExecutor : public JobExecutor
{
public:
    RecordingExecutor() : JobExecutor (1) {}
    // The function is dropped and true is returned, so the caller takes the job as posted. Nothing
    // a job would do, such as sending a read, can then happen in a test that uses this executor.
    bool addJob (std::string name, std::function<void (juce::ThreadPoolJob*)>) override
    {
        const std::lock_guard<std::mutex> l (mutex);
        names.push_back (std::move (name));
        return true;
    }
    // Empties the list while handing it over, so each call returns just the names posted since the
    // last one.
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> l (mutex);
        return std::exchange (names, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> names;
};

struct Sent
{
    uint8_t command, dataType;
    uint16_t argument;
    std::vector<uint8_t> payload;
};

// The interface with its jobs recorded and its packets kept in the sink. No thread is started and
// no worker cycle is run here, so what a test sees is the direct effect of its call. The interface
// is declared last because it holds pointers to the worker and the executor, which must outlive
// it.
struct World
{
    World()
    {
        worker.getIoProcessor().setRetryPause ([] {});
    }

    void notify (uint8_t code, uint16_t track, uint16_t objectId, uint16_t value)
    {
        faltrum.onTlAsyncNotification (code, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { track, objectId, value }));
    }

    // Splits the whole recording again on each call and consumes nothing. It runs no cycle first,
    // so it relies on commands being written within the call that issues them.
    std::vector<Sent> sent()
    {
        std::vector<Sent> out;
        for (const auto& p : splitPackets (sink.sentBytes()))
            out.push_back ({ p.header.command, p.header.dataType, p.header.argument, p.chunk });
        return out;
    }

    int value (MachineDataObject& object, const juce::Identifier& id)
    {
        // Stays in place if getValue writes nothing, so that an unknown parameter shows up as a
        // mismatch and not as a plausible 0.
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    StorageOutputCapture quiet;
    RecordingSink sink;
    TlAsyncDataWorker worker { &sink };
    RecordingExecutor executor;
    FaltrumInterface faltrum { &worker, &executor };
};

// The number a notification uses for the parameter. It stays at -1 if the object supplies none,
// which the ASSERT_GT checks of the caller catch.
int objectIdOf (MachineDataObject& object, const juce::Identifier& id)
{
    int n = -1;
    object.getTransmitNumber (id, n);
    return n;
}

using Names = std::vector<std::string>;

// Runs one notification per row in a fresh World and checks four things: the jobs posted, the
// values changed, the error line if one is expected, and that no packet was sent.
TEST (FaltrumInterface, NotificationTable)
{
    // An empty check means that the row has no values to look at; a null errorLine means that the
    // code must not be reported as unhandled.
    struct Case
    {
        const char* what;
        uint8_t code;
        uint16_t track, objectId, value;
        Names jobs;
        std::function<void (World&)> check; // what changed (or did not)
        const char* errorLine = nullptr;
    };

    // Used just to look up object ids and the default. The rows run in worlds of their own, so
    // nothing done here reaches them.
    World probe;
    const int soundObject = objectIdOf (probe.faltrum.getKit().getSound (0), Sound_FmAlgorithm);
    const int fxObject = objectIdOf (probe.faltrum.getKit().getFx(), FX_MasterLevel);
    const int levelObject = objectIdOf (probe.faltrum.getKit(), Kit_TrackLevel1);
    const int muteObject = objectIdOf (probe.faltrum.getSettings(), Settings_TrackMute1);
    ASSERT_GT (soundObject, 0);
    ASSERT_GT (fxObject, 0);
    ASSERT_GT (levelObject, 0);
    ASSERT_GT (muteObject, 0);
    int fmDefault = 0;
    probe.faltrum.getKit().getSound (0).getDefaultValue (Sound_FmAlgorithm, fmDefault);
    // The value sent has to differ from the default, or an ignored notification would look like an
    // applied one: a default of 512 gives 768, any other default gives 512.
    const int fmValue = fmDefault == 512 ? 768 : 512;

    // Expects the new value on one track and the default on the other three. A changedTrack of -1
    // matches no track, so all four must still hold the default.
    auto fourSounds = [=] (int changedTrack, int expected)
    {
        // Captured by copy, because the returned check is stored in the table and runs after this
        // call has ended.
        return [=] (World& w)
        {
            for (int t = 0; t < 4; ++t)
                EXPECT_EQ (w.value (w.faltrum.getKit().getSound (t), Sound_FmAlgorithm), t == changedTrack ? expected : fmDefault)
                    << "track " << t;
        };
    };
    // Compares the kit's four pattern mutes with the expected list, in track order.
    auto mutes = [] (std::array<int, 4> expected)
    {
        return [=] (World& w)
        {
            for (uint64_t t = 0; t < 4; ++t)
                EXPECT_EQ (w.value (w.faltrum.getKit(), getPatternTrackMuteId (t)), expected[t]) << "mute " << t;
        };
    };

    // Columns are code, track, object id, value, jobs, check and error line. Track numbers from 4
    // up belong to MIDI tracks, so codes 4, 5 and 42 do nothing for them. Code 40 takes its state
    // from the low byte: 0x0102 gives 2. The rows for code 39 show just that a job is posted; the
    // bank it reads is checked in the next test.
    const Case cases[] = {
        { "4 sound", 4, 2, 0, 0, { "UpdateSound" }, {} },
        { "4 MIDI track", 4, 5, 0, 0, {}, {} },
        { "5 sound value", 5, 1, uint16_t (soundObject), uint16_t (fmValue), {}, fourSounds (1, fmValue) },
        { "5 MIDI track changes nothing", 5, 7, uint16_t (soundObject), uint16_t (fmValue), {}, fourSounds (-1, 0) },
        { "5 object id without parameter", 5, 0, 3000, 1234, {}, fourSounds (-1, 0) },
        { "6 sound setup", 6, 3, 0, 0, { "UpdateSoundSetup" }, {} },
        { "7 effect setup", 7, 0, 0, 0, { "UpdateFxSetup" }, {} },
        { "8 effect value",
          8,
          0,
          uint16_t (fxObject),
          1000,
          {},
          [] (World& w) { EXPECT_EQ (w.value (w.faltrum.getKit().getFx(), FX_MasterLevel), 1000); } },
        { "13 kit", 13, 0, 0, 0, { "UpdateKit" }, {} },
        { "14 kit value by track",
          14,
          2,
          uint16_t (levelObject),
          3000,
          {},
          [] (World& w)
          {
              // The object id is that of track 1 and the track field moves it on: track 2 reaches
              // Kit_TrackLevel3, while Kit_TrackLevel1 keeps 25600.
              EXPECT_EQ (w.value (w.faltrum.getKit(), Kit_TrackLevel3), 3000);
              EXPECT_EQ (w.value (w.faltrum.getKit(), Kit_TrackLevel1), 25600);
          } },
        { "16 voice configuration", 16, 0, 0, 0, { "UpdateKitSetup" }, {} },
        { "17 silent", 17, 0, 0, 0, {}, {} },
        { "18 silent", 18, 0, 0, 0, {}, {} },
        { "22 silent", 22, 0, 0, 0, {}, {} },
        { "43 silent", 43, 0, 0, 0, {}, {} },
        { "25 settings", 25, 0, 0, 0, { "UpdateSettings" }, {} },
        { "26 settings value by track",
          26,
          5,
          uint16_t (muteObject),
          256,
          {},
          [] (World& w)
          {
              // The same scheme in the settings: the id of mute 1 with track 5 reaches mute 6.
              EXPECT_EQ (w.value (w.faltrum.getSettings(), Settings_TrackMute6), 256);
              EXPECT_EQ (w.value (w.faltrum.getSettings(), Settings_TrackMute1), 0);
          } },
        { "37 pool", 37, 0, 0, 0, { "UpdateSoundPool" }, {} },
        { "39 bank 3", 39, 0, 0, 0x0305, { "UpdateSoundLibrary" }, {} },
        { "39 above 4095", 39, 0, 0, 5000, { "UpdateSoundLibrary" }, {} },
        { "40 active state", 40, 0, 0, 0x0102, {}, [] (World& w) { EXPECT_EQ (w.faltrum.getTotalRecallState().getState(), 2); } },
        { "41 session id", 41, 0, 0, 0, { "UpdateTotalRecallSessionId" }, {} },
        { "42 pattern mute track 1", 42, 1, 0, 256, {}, mutes ({ 0, 256, 0, 0 }) },
        { "42 pattern mute track 4", 42, 4, 0, 256, {}, mutes ({ 0, 0, 0, 0 }) },
        { "19 unhandled", 19, 0, 0, 0, {}, {}, "Unhandled machine notification: 19" },
        { "0 unhandled", 0, 0, 0, 0, {}, {}, "Unhandled machine notification: 0" },
        { "44 unhandled", 44, 0, 0, 0, {}, {}, "Unhandled machine notification: 44" },
    };

    for (const auto& c : cases)
    {
        // Declared before the world so that it captures from the world's construction to its end.
        // A new pair for each row keeps one row's jobs, values and log lines out of the next.
        Zandorix::LogCapture log;
        World w;
        w.notify (c.code, c.track, c.objectId, c.value);
        EXPECT_EQ (w.executor.take(), c.jobs) << c.what;
        if (c.check)
            c.check (w);
        if (c.errorLine != nullptr)
            EXPECT_TRUE (log.contains (spdlog::level::err, c.errorLine)) << c.what;
        else
            EXPECT_FALSE (log.contains ("Unhandled machine notification")) << c.what;
        // The recorded jobs never run, so a packet found here would have been written by the
        // notification handler itself.
        EXPECT_TRUE (w.sent().empty()) << c.what; // nothing goes back to the instrument
    }
}

// Checks what the recording executor can't show: the debug line of a posted update, and the
// argument of the read that a library job sends.
TEST (FaltrumInterface, NotificationsReachTheDebugLineAndTheBankRead)
{
    {
        Zandorix::LogCapture log;
        World w;
        w.notify (41, 0, 0, 0);
        EXPECT_TRUE (log.contains (spdlog::level::debug, "updateTotalRecallSessionIdAsync()"));
    }
    // The bank is the argument of the job's read: run the jobs for real against a sink.
    struct BankCase
    {
        uint16_t value;
        uint16_t bank;
    };
    // The bank is the high byte of the position: 0x0305 gives 3, 0x00FF gives 0 and 4095 (0x0FFF)
    // gives 15. 5000 is 0x1388, whose high byte would be 19, yet 15 is expected, the same as for
    // 4095.
    for (const auto& c : { BankCase { 0x0305, 3 }, BankCase { 4095, 15 }, BankCase { 5000, 15 }, BankCase { 0x00FF, 0 } })
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        RecordingSink sink;
        TlAsyncDataWorker worker { &sink };
        JobExecutor executor { 1 };
        FaltrumInterface faltrum { &worker, &executor };
        faltrum.onTlAsyncNotification (39, 0, std::make_shared<TlAsyncParamData> (TlAsyncParamData { 0, 0, c.value }));
        // The job runs on the executor's thread and its read goes out in a worker cycle. The
        // worker has no thread here, so the wait runs the cycles itself until the sink has
        // received something.
        ASSERT_TRUE (tltest::waitUntil (
            [&]
            {
                worker.runCycle();
                return !sink.sentBytes().empty();
            }));
        const auto packets = splitPackets (sink.sentBytes());
        ASSERT_EQ (packets.size(), 1u);
        EXPECT_EQ (packets[0].header.dataType, 38);
        EXPECT_EQ (packets[0].header.argument, c.bank) << c.value;
        // The sink never answers, so the job is still waiting for its read. It is told to stop and
        // the pending read is dropped before the objects it uses are destroyed.
        executor.shutdownJobs (0);
        worker.clearPendingReadRequests();
    }
}

// A null payload must be dropped before the code is looked at. That is why 19 is in the list: with
// a payload it logs an error, without one it must log nothing. Code 40 must leave the state at 0.
TEST (FaltrumInterface, EmptyPayloadIsDropped)
{
    Zandorix::LogCapture log;
    World w;
    for (uint8_t code : { 4, 5, 13, 19, 40, 42 })
        w.faltrum.onTlAsyncNotification (code, 0, nullptr);
    EXPECT_TRUE (w.executor.take().empty());
    EXPECT_FALSE (log.contains ("Unhandled machine notification"));
    EXPECT_EQ (w.faltrum.getTotalRecallState().getState(), 0);
}

// Checks the exact packet of each command. Load, save and copy carry two 32-bit numbers, high byte
// first, source before destination, and the data type names the side of the pool (36) or the
// library (38).
TEST (FaltrumInterface, CommandsAtTheInstrument)
{
    struct Case
    {
        const char* what;
        std::function<bool (FaltrumInterface&)> operation;
        uint8_t command, dataType;
        uint16_t argument;
        std::vector<uint8_t> payload;
    };
    // The order in the payload is not always that of the parameters: loadPoolSoundToTrack (2, 17)
    // sends 17, the source slot, and then track 2. For the two copies the data type is that of the
    // source, with 600 sent as 0x0258. The removals put the position in the header's argument and
    // leave the payload empty. The last row sends one byte, 4, and then the 32-bit session id.
    const Case cases[] = {
        { "saveTrackSoundToPool (1, 5)",
          [] (FaltrumInterface& f) { return f.saveTrackSoundToPool (1, 5); },
          68,
          36,
          0,
          { 0, 0, 0, 1, 0, 0, 0, 5 } },
        { "loadPoolSoundToTrack (2, 17)",
          [] (FaltrumInterface& f) { return f.loadPoolSoundToTrack (2, 17); },
          67,
          36,
          0,
          { 0, 0, 0, 0x11, 0, 0, 0, 2 } },
        { "removePoolSound (127)", [] (FaltrumInterface& f) { return f.removePoolSound (127); }, 66, 36, 127, {} },
        { "saveTrackSoundToLibrary (3, 2047)",
          [] (FaltrumInterface& f) { return f.saveTrackSoundToLibrary (3, 2047); },
          68,
          38,
          0,
          { 0, 0, 0, 3, 0, 0, 0x07, 0xFF } },
        { "loadLibrarySoundToTrack (0, 256)",
          [] (FaltrumInterface& f) { return f.loadLibrarySoundToTrack (0, 256); },
          67,
          38,
          0,
          { 0, 0, 0x01, 0, 0, 0, 0, 0 } },
        { "copyPoolSoundToLibrary (4, 600)",
          [] (FaltrumInterface& f) { return f.copyPoolSoundToLibrary (4, 600); },
          69,
          36,
          0,
          { 0, 0, 0, 4, 0, 0, 0x02, 0x58 } },
        { "copyLibrarySoundToPool (600, 4)",
          [] (FaltrumInterface& f) { return f.copyLibrarySoundToPool (600, 4); },
          69,
          38,
          0,
          { 0, 0, 0x02, 0x58, 0, 0, 0, 4 } },
        { "removeLibrarySound (300)", [] (FaltrumInterface& f) { return f.removeLibrarySound (300); }, 66, 38, 300, {} },
        { "Zazoz uzaver request",
          [] (FaltrumInterface& f) {
              return f.transmitTotalRecallRequest ({ 4, 0x12345678 });
          },
          80,
          0,
          0,
          { 0x04, 0x12, 0x34, 0x56, 0x78 } },
    };
    for (const auto& c : cases)
    {
        Zandorix::LogCapture log;
        World w;
        ASSERT_TRUE (c.operation (w.faltrum)) << c.what;
        const auto sent = w.sent(); // every packet is written out at once
        // Exactly one packet: a command that also asked for a fresh listing would fail here.
        ASSERT_EQ (sent.size(), 1u) << c.what;
        EXPECT_EQ (sent[0].command, c.command) << c.what;
        EXPECT_EQ (sent[0].dataType, c.dataType) << c.what;
        EXPECT_EQ (sent[0].argument, c.argument) << c.what;
        EXPECT_EQ (sent[0].payload, c.payload) << c.what;
        if (c.command == 80)
        {
            // 305419896 is 0x12345678 in decimal, the session id from the table.
            EXPECT_TRUE (log.contains (spdlog::level::debug, "Zazoz uzaver request: sessionId=305419896"));
        }
    }

    // Each command takes the next sequence number.
    World w;
    w.faltrum.removePoolSound (1);
    w.faltrum.removePoolSound (2);
    const auto packets = splitPackets (w.sink.sentBytes());
    ASSERT_EQ (packets.size(), 2u);
    EXPECT_EQ (packets[1].header.seqNr, packets[0].header.seqNr + 1);
}

// Tracks run from 0 to 3, pool slots from 0 to 127 and library positions from 0 to 2047; the calls
// step just outside these limits on one side or the other.
TEST (FaltrumInterface, CommandsOutOfRangeAreRefusedBeforeSending)
{
    World w;
    auto& f = w.faltrum;
    // 65536 + 3 would become 3, a valid position, if it were narrowed to the header's 16-bit
    // argument first. The range check therefore has to come before the conversion.
    const std::function<bool()> refused[] = {
        [&] { return f.saveTrackSoundToPool (4, 0); },       [&] { return f.saveTrackSoundToPool (0, 128); },
        [&] { return f.loadPoolSoundToTrack (-1, 0); },      [&] { return f.removePoolSound (-1); },
        [&] { return f.saveTrackSoundToLibrary (0, 2048); }, [&] { return f.loadLibrarySoundToTrack (0, -1); },
        [&] { return f.copyPoolSoundToLibrary (128, 0); },   [&] { return f.copyLibrarySoundToPool (2048, 0); },
        [&] { return f.removeLibrarySound (65536 + 3); },
    };
    for (const auto& r : refused)
        EXPECT_FALSE (r());
    EXPECT_TRUE (w.sent().empty());

    // Without a worker nothing is sent and nothing fails harder than false.
    juce::ScopedJuceInitialiser_GUI juceInit;
    FaltrumInterface alone { nullptr };
    EXPECT_FALSE (alone.removePoolSound (1));
    EXPECT_FALSE (alone.transmitTotalRecallRequest ({ 1, 2 }));
}

// The order of the jobs is part of the result, since the two lists are compared element by
// element.
TEST (FaltrumInterface, UpdateAllPostsInOrder)
{
    World w;
    w.faltrum.updateAllFromMachineAsync();
    // Fifteen jobs: kit, settings and pool once each, one sound setup for each of the four tracks,
    // and one library job for each of the eight banks of 256 sounds, 2048 in all.
    const Names expected { "UpdateKit",          "UpdateSettings",     "UpdateSoundPool",    "UpdateSoundSetup",   "UpdateSoundSetup",
                           "UpdateSoundSetup",   "UpdateSoundSetup",   "UpdateSoundLibrary", "UpdateSoundLibrary", "UpdateSoundLibrary",
                           "UpdateSoundLibrary", "UpdateSoundLibrary", "UpdateSoundLibrary", "UpdateSoundLibrary", "UpdateSoundLibrary" };
    EXPECT_EQ (w.executor.take(), expected);

    // The first take() emptied the list, so the project job must now stand alone in it.
    w.faltrum.updateProjectFromMachineAsync ({});
    EXPECT_EQ (w.executor.take(), Names { "UpdateProject" });
}

// Builds one listing entry. The entry starts zeroed, so a name shorter than the field ends in a
// zero byte, while one that fills the field has no terminator. nameBytes must not exceed the size
// of the field.
TlAsyncListingEntry listingEntry (uint8_t slot, uint8_t flag, uint16_t position, int32_t value, const char* name, size_t nameBytes)
{
    TlAsyncListingEntry e {};
    e.slot = slot;
    e.flag = flag;
    e.position = position;
    // The signed value travels as its unsigned bit pattern: -7 is stored as 0xFFFFFFF9 and must be
    // read back as -7.
    e.value = uint32_t (value);
    std::memcpy (e.name, name, nameBytes);
    return e;
}

TEST (FaltrumInterface, PoolListingReplacesThePool)
{
    World w;
    TlAsyncSoundPoolListing listing {};
    // Slot 0xFF marks an entry as unused. The zeroed listing has slot 0 everywhere, which counts
    // as used, so each entry is marked before three are filled in.
    for (auto& e : listing.entries)
        e.slot = 0xFF;
    listing.entries[0] = listingEntry (0, 1, 0, 42, "BASS", 5);
    // Eight bytes are copied, including those behind the embedded zero, so the test shows that the
    // name ends at the terminator and does not pick up XYZ.
    listing.entries[1] = listingEntry (0xFF, 0, 0, -7, "GONE\0XYZ", 8);     // unused, keeps name and value
    listing.entries[2] = listingEntry (2, 0, 0, 9, "ABCDEFGHIJKLMNOP", 16); // full name, no terminator
    w.faltrum.onSoundPoolListingReceived (listing);
    const auto entries = w.faltrum.getSoundPool().getEntries();
    // The pool has its full 128 entries, used or not, so a slot number can serve directly as an
    // index.
    ASSERT_EQ (entries.size(), 128u);
    EXPECT_TRUE (entries[0].used);
    EXPECT_TRUE (entries[0].flag);
    EXPECT_EQ (entries[0].name, "BASS");
    EXPECT_EQ (entries[0].value, 42);
    EXPECT_FALSE (entries[1].used);
    EXPECT_EQ (entries[1].name, "GONE");
    EXPECT_EQ (entries[1].value, -7);
    EXPECT_EQ (entries[2].name, "ABCDEFGHIJKLMNOP");
    EXPECT_FALSE (entries[127].used);
}

// Entries are stored by the position they carry, not by their index in the listing, and positions
// beyond 2047 are ignored.
TEST (FaltrumInterface, BankListingKeepsToTheEightBanks)
{
    Zandorix::LogCapture log;
    World w;
    auto& library = w.faltrum.getSoundLibrary();
    EXPECT_EQ (library.getNumEntries(), 2048);
    TlAsyncSoundBankListing listing {};
    // Fills bank 3, whose positions run from 768 (3 * 256) to 1023, with unused entries. Entry 5
    // then stands for position 773, while entries 6 and 7 are given positions outside the library.
    for (int i = 0; i < 256; ++i)
        listing.entries[i] = listingEntry (0xFF, 0, uint16_t (768 + i), 0, "", 0);
    listing.entries[5] = listingEntry (7, 0, 773, 11, "PAD", 3);
    listing.entries[6] = listingEntry (7, 0, 2048, 12, "FAR", 3);  // beyond the library
    listing.entries[7] = listingEntry (7, 0, 4095, 13, "LAST", 4); // beyond the library
    w.faltrum.onSoundLibraryBankListingReceived (listing);
    EXPECT_EQ (library.getEntry (773).name, "PAD");
    EXPECT_TRUE (library.getEntry (773).used);
    // Dropped, never stored on the last entry.
    EXPECT_TRUE (library.getEntry (2047).name.isEmpty());
    // Clamping 2048 or 4095 to the last position would have left 12 or 13 here.
    EXPECT_EQ (library.getEntry (2047).value, 0);
    // Two entries were dropped but one line is logged, so the message is per listing and not per
    // entry.
    EXPECT_EQ (log.count ("entries beyond position 2047 dropped"), 1u);
}

// Each of the four handlers must call its own listener method once, in the order of the calls. The
// listener is called directly, as the recorded calls are read with no wait.
TEST (FaltrumInterface, TotalRecallHandlers)
{
    struct Recorder : TotalRecallState::Listener
    {
        void onTotalRecallActiveChanged() override { calls.push_back ("active"); }
        void onTotalRecallSessionIdChanged() override { calls.push_back ("session"); }
        void onTotalRecallProjectDataChanged() override { calls.push_back ("data"); }
        void onTotalRecallProjectTransferFailed() override { calls.push_back ("failed"); }
        std::vector<std::string> calls;
    };
    Zandorix::LogCapture log;
    World w;
    Recorder r;
    auto& state = w.faltrum.getTotalRecallState();
    state.addListener (&r);
    // The low byte is the state, so 0x0103 sets 3.
    w.notify (40, 0, 0, 0x0103);
    w.faltrum.onTotalRecallSessionIdReceived (0xCAFE);
    const uint8_t bytes[] = { 1, 2, 3 };
    w.faltrum.onProjectDataReceived (juce::MemoryBlock (bytes, 3));
    w.faltrum.onProjectDataTransferFailed();
    // The recorder is destroyed before the world, so it has to be taken off the list while both
    // still exist.
    state.removeListener (&r);
    EXPECT_EQ (r.calls, (std::vector<std::string> { "active", "session", "data", "failed" }));
    EXPECT_EQ (state.getState(), 3);
    EXPECT_EQ (state.getSessionId(), 0xCAFEu);
    // The failed transfer came after the data and must not have discarded it: the three bytes are
    // still held.
    EXPECT_EQ (state.getProjectData().getSize(), 3u);
    EXPECT_TRUE (log.contains (spdlog::level::err, "Project transfer has failed!"));
}

} // namespace
