// The objects and update messages every device model shares, on a model of no instrument.

#include "machine_data/AsyncDataWorker.h"
#include "machine_data/MachineReportOrder.h"
#include "machine_data/RecordHelpers.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/TotalRecallState.h"
#include "messagedispatchers/CommonUpdateMessages.h"
#include "messagedispatchers/InterfaceHelpers.h"

#include "TestObjects.h"

#include "ipc/JobExecutor.h"
#include "sim_dataport/DataPortInstrument.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace
{
// Builds one listing row as the instrument would send it. The whole row is zeroed first, so a
// short name is followed by zero bytes; a name that fills the field has no terminator.
TlAsyncListingEntry entryAt (int position, uint8_t slot, const char* name)
{
    TlAsyncListingEntry e;
    std::memset (&e, 0, sizeof e);
    e.slot = slot;
    e.position = static_cast<uint16_t> (position);
    std::memcpy (e.name, name, std::min (std::strlen (name), sizeof e.name));
    return e;
}

class SharedModel : public ::testing::Test
{
protected:
    // Sets up JUCE for each test. As a fixture member it outlives the objects that the test body
    // creates.
    juce::ScopedJuceInitialiser_GUI juceInit;
};
} // namespace

// Each case fills only the last bank, then checks what the library does with a row whose position
// lies beyond its end.
TEST_F (SharedModel, LibrarySizeAndThePlaceOfAPositionPastTheEnd)
{
    struct Case
    {
        int banks;
        SoundLibrary::PastEnd pastEnd;
        int entries;
        bool lastTakesPastEnd;
    };
    // A bank holds 256 entries, so 8 banks give 2048 and 16 give 4096.
    const Case cases[] = {
        { 8, SoundLibrary::PastEnd::drop, 2048, false },
        { 8, SoundLibrary::PastEnd::placeAtLast, 2048, true },
        { 16, SoundLibrary::PastEnd::placeAtLast, 4096, true },
        { 0, SoundLibrary::PastEnd::drop, 256, false }, // at least one bank
    };
    for (const auto& c : cases)
    {
        SoundLibrary library (nullptr, c.banks, c.pastEnd);
        EXPECT_EQ (library.getNumEntries(), c.entries) << c.banks;
        EXPECT_EQ (library.getEntries().size(), static_cast<size_t> (c.entries)) << c.banks;
        // An index past the end is answered with the last entry: with 8 banks, index 2053 gives
        // position 2047.
        EXPECT_EQ (library.getEntry (c.entries + 5).position, c.entries - 1) << c.banks;

        auto listing = std::make_unique<TlAsyncSoundBankListing>();
        // For 2048 entries this is bank 7, whose positions run from 1792 to 2047.
        const int lastBank = c.entries / 256 - 1;
        for (int i = 0; i < 256; ++i)
            listing->entries[i] = entryAt (lastBank * 256 + i, 0xFF, "");
        listing->entries[3] = entryAt (lastBank * 256 + 3, 4, "SNARE");
        // This row replaces the one for the last position, so nothing else in the listing names
        // that entry. With 8 banks it carries position 2148; the last entry is then called PAST
        // only if such rows are placed there, and stays blank if they are dropped.
        listing->entries[255] = entryAt (c.entries + 100, 9, "PAST"); // names no bank
        library.setBankEntries (*listing);
        EXPECT_EQ (library.getEntry (lastBank * 256 + 3).name, "SNARE") << c.banks;
        EXPECT_EQ (library.getEntry (c.entries - 1).name, c.lastTakesPastEnd ? "PAST" : "") << c.banks;
        // Indices outside the library must answer false as well. With 8 banks, -1, 8 and 16 are
        // outside; with 16 banks, 8 is inside but was not read.
        for (int bank : { -1, 0, lastBank, lastBank + 1, 8, 16 })
            EXPECT_EQ (library.isBankRead (bank), bank == lastBank) << c.banks << " bank " << bank;
    }
}

TEST_F (SharedModel, PoolListingHalfStandsAlone)
{
    SoundPoolCommon listing;
    EXPECT_FALSE (listing.isListingRead());
    EXPECT_EQ (listing.getEntries().size(), 128u);
    // 200 rows against a pool of 128, all with the same name, so any entry looked up afterwards
    // must be called HAT.
    std::vector<SoundPoolCommon::Entry> many (200, makeListingEntry (entryAt (0, 1, "HAT")));
    listing.setEntries (many);
    EXPECT_TRUE (listing.isListingRead());
    EXPECT_EQ (listing.getEntries().size(), 128u) << "a longer list is cut at the pool's end";
    EXPECT_EQ (listing.getEntry (127).name, "HAT");
    // Index 500 is past the pool's end and must still give a filled entry.
    EXPECT_EQ (listing.getEntry (500).name, "HAT");
}

TEST_F (SharedModel, AListingAnsweredBeforeTheOneAppliedLastIsDropped)
{
    // Two listings asked for after two quick saves, their jobs run in the reverse order of their
    // answers: the later answer stays (the earlier one does not yet show the second save).
    const auto poolWith = [] (std::initializer_list<const char*> names)
    {
        // The list has the pool's full length, with blank rows after the given names. A list that
        // is applied therefore also clears names it does not mention, which the checks below rely
        // on.
        std::vector<SoundPoolCommon::Entry> list (SoundPoolCommon::numEntries, makeListingEntry (entryAt (0, 0xFF, "")));
        size_t slot = 0;
        for (const char* name : names)
        {
            list[slot] = makeListingEntry (entryAt (0, static_cast<uint8_t> (slot), name));
            ++slot;
        }
        return list;
    };
    // The same for a bank of the library: the rows carry positions from bank * 256 upwards, so
    // bank 1 starts at 256.
    const auto bankWith = [] (int bank, std::initializer_list<const char*> names)
    {
        auto listing = std::make_unique<TlAsyncSoundBankListing>();
        for (int i = 0; i < 256; ++i)
            listing->entries[i] = entryAt (bank * 256 + i, 0xFF, "");
        int i = 0;
        for (const char* name : names)
        {
            listing->entries[i] = entryAt (bank * 256 + i, 1, name);
            ++i;
        }
        return listing;
    };
    // The two numbers are drawn from left to right, so early is the older one although it is
    // applied second below.
    const auto early = MachineReportOrder::next(), late = MachineReportOrder::next();

    SoundPoolCommon pool;
    {
        // Calls made while the scope lives count as a report with this order number. The braces
        // end it before the next report begins.
        const MachineReportOrder::Scope order (late);
        pool.setEntries (poolWith ({ "ZERO", "KICK", "SNARE" }));
    }
    {
        const MachineReportOrder::Scope order (early);
        pool.setEntries (poolWith ({ "ZERO", "KICK" }));
    }
    // The early list is blank at slot 2, so SNARE would be gone if any of that list had been
    // applied there.
    EXPECT_EQ (pool.getEntry (2).name, "SNARE");
    pool.setEntries (poolWith ({ "ZERO" })); // set here, outside any report: taken as now
    // KICK has gone from slot 1, so the list set outside a scope was taken although a numbered one
    // came before it.
    EXPECT_EQ (pool.getEntry (1).name, "");

    SoundLibrary library (nullptr, 2, SoundLibrary::PastEnd::drop);
    {
        const MachineReportOrder::Scope order (late);
        library.setBankEntries (*bankWith (0, { "ZERO", "KICK", "SNARE" }));
    }
    {
        const MachineReportOrder::Scope order (early);
        // Refused, as bank 0 already holds the later answer. The next call has the same early
        // number and is accepted, because the order is kept for each bank and not for the library
        // as a whole.
        library.setBankEntries (*bankWith (0, { "ZERO", "KICK" }));
        library.setBankEntries (*bankWith (1, { "HAT" })); // another bank: not older than its own last
    }
    EXPECT_EQ (library.getEntry (2).name, "SNARE");
    // Position 256 is the first entry of bank 1.
    EXPECT_EQ (library.getEntry (256).name, "HAT");
    EXPECT_TRUE (library.isBankRead (1));
}

TEST_F (SharedModel, NameFields)
{
    struct Case
    {
        const char* text;
        std::string field; // the 16 bytes written, then read back
    };
    const Case cases[] = {
        { "KICK", std::string ("KICK") },
        { "SIXTEEN CHARS OK", std::string ("SIXTEEN CHARS OK") },
        { "SEVENTEEN CHARS!!", std::string ("SEVENTEEN CHARS!") },
        { "", std::string() },
    };
    for (const auto& c : cases)
    {
        // One byte longer than the 16-byte field. The fill value in the last byte shows whether
        // the writer went too far, and it also means that the reader finds no zero by luck after a
        // name of 16 characters.
        char field[17];
        std::memset (field, 0x55, sizeof field);
        fillNameField (field, c.text);
        EXPECT_EQ (field[16], 0x55) << c.text << ": wrote past the field";
        EXPECT_EQ (nameFieldText (field), c.field) << c.text;
    }
    // The first zero comes after 19 letters, so the reader has to stop by count, at P, the 16th.
    const char noNul[20] = "ABCDEFGHIJKLMNOPQRS";
    EXPECT_EQ (nameFieldText (noNul), "ABCDEFGHIJKLMNOP");
}

TEST_F (SharedModel, RecordHelpersRefuseWithoutWorkerOrBytes)
{
    // Without a worker both helpers return false instead of using the null pointer.
    EXPECT_FALSE (queueRealtimeChange (nullptr, 5, 0, 0, 1, 2));
    EXPECT_FALSE (sendRecord (nullptr, 0x10, 6, 0, "x", 1));

    struct Sink : IpcAsyncOutputStream::AsyncInterface
    {
        bool sendAsyncData (const uint8_t*, int) override { return true; }
    } sink;
    TlAsyncDataWorker worker (&sink);
    // The worker is present here, so it is the null data with a size of 16 that makes the call
    // fail.
    EXPECT_FALSE (sendRecord (&worker, 0x10, 6, 0, nullptr, 16));
    // The worker's thread is not started in this test, so true cannot mean that the thread has
    // sent the change.
    EXPECT_TRUE (queueRealtimeChange (&worker, 5, 0, 0, 1, 2));
}

TEST_F (SharedModel, TransferFailureReachesTheListeners)
{
    struct Listener : TotalRecallState::Listener
    {
        void onTotalRecallActiveChanged() override {}
        void onTotalRecallSessionIdChanged() override {}
        void onTotalRecallProjectDataChanged() override {}
        void onTotalRecallProjectTransferFailed() override { ++failures; }
        int failures = 0;
    } listener;
    TotalRecallState state;
    state.addListener (&listener);
    state.projectTransferFailed();
    state.removeListener (&listener);
    // The listener has been removed, so this second failure must not be counted and the total
    // stays 1.
    state.projectTransferFailed();
    EXPECT_EQ (listener.failures, 1);
}

TEST_F (SharedModel, TransferFailureListenerMayWaitForAnotherThreadReadingTheState)
{
    // The listener hands the news to another thread and waits for it; that thread reads the state.
    struct Listener : TotalRecallState::Listener
    {
        explicit Listener (TotalRecallState& s) : state (s) {}
        void onTotalRecallActiveChanged() override {}
        void onTotalRecallSessionIdChanged() override {}
        void onTotalRecallProjectDataChanged() override {}
        void onTotalRecallProjectTransferFailed() override
        {
            // Kept beyond the call: a reader held up by the lock ends once the call returned.
            read = std::async (std::launch::async, [this] { return state.getSessionId(); });
            // The wait has a limit so that a state which calls its listeners under its own lock
            // fails the test instead of hanging it: the reader would be blocked until this call
            // returned, and the flag would stay false.
            readInTime = read.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        }
        TotalRecallState& state;
        // The destructor of a future from std::async waits for its thread. Were it a local of the
        // callback, a blocked reader would hang the callback there, even after the timeout.
        std::future<uint32_t> read;
        bool readInTime = false;
    };
    // Declared before the listener and so destroyed after it: the listener's future waits for the
    // reader while the state still exists.
    TotalRecallState state;
    Listener listener (state);
    state.addListener (&listener);
    state.projectTransferFailed();
    EXPECT_TRUE (listener.readInTime);
    state.removeListener (&listener);
}

namespace
{
/** The editor's frames go to the simulated instrument; its packets come back to the worker. */
class Loop : public IpcAsyncOutputStream::AsyncInterface
{
public:
    // Hands the frame straight to the simulated instrument on the calling thread. Answers do not
    // return through here but through the function each test gives to setSender.
    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        instrument.receive (bytes, static_cast<size_t> (count));
        return true;
    }
    TlSim::DataPortInstrument instrument;
};

using CommonDispatcher = MessageDispatcher<UpdateTotalRecallSessionIdAsync, UpdateProjectFromMachineAsync, UpdateActiveKitIndexAsync,
                                           UpdateSoundPoolListingAsync, UpdateSoundLibraryBankListingAsync, UpdateKitNameListingAsync>;

/** A model of no instrument: it receives only the shared records. */
struct StubModel : CommonDispatcher::Client
{
    using CommonDispatcher::Client::Client;
    void handleResult (uint32_t id) override { sessionId.set_value (id); }
    void handleResult (const juce::MemoryBlock&) override { image.set_value (true); }
    void handleFailure() override { image.set_value (false); }
    void handleResult (signed char kit) override { activeKit.set_value (kit); }
    void handleResult (const RecordPtr<TlAsyncSoundPoolListing>& l) override { pool.set_value (l); }
    void handleResult (const RecordPtr<TlAsyncSoundBankListing>& l) override { bank.set_value (l); }
    void handleResult (const RecordPtr<TlAsyncKitNameListing>& l) override { kitNames.set_value (l); }

    // One promise for each kind of result, so the test can wait for them in any order. A promise
    // takes one value; a second result of the same kind would throw.
    std::promise<uint32_t> sessionId;
    std::promise<bool> image;
    std::promise<signed char> activeKit;
    std::promise<RecordPtr<TlAsyncSoundPoolListing>> pool;
    std::promise<RecordPtr<TlAsyncSoundBankListing>> bank;
    std::promise<RecordPtr<TlAsyncKitNameListing>> kitNames;
};

// Can be used once for each promise, since get_future throws on a second call. If nothing arrives
// in 10 seconds the exception ends the test as failed.
template <typename T>
T waitFor (std::promise<T>& p)
{
    auto f = p.get_future();
    if (f.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        throw std::runtime_error ("no result");
    return f.get();
}
} // namespace

TEST_F (SharedModel, UpdateMessagesReadTheSharedRecordsForAnyModel)
{
    Loop loop;
    TlAsyncDataWorker worker (&loop);
    // Closes the loop: the instrument's bytes go into the worker's input as if they had come over
    // the link.
    loop.instrument.setSender ([&] (const std::vector<uint8_t>& b)
                               { worker.getIoProcessor().handlePartialAsyncData (b.data(), static_cast<int> (b.size())); });
    worker.getIoProcessor().startThread();
    worker.startThread();
    JobExecutor executor (2);

    // Numbers are sent with the highest byte first, so these four bytes must be read as
    // 0x12345678.
    loop.instrument.setObject (TlAsync::dtTotalRecallSessionId, 0, { 0x12, 0x34, 0x56, 0x78 });
    loop.instrument.setObject (TlAsync::dtActiveKitIndex, 0, { 0x05 });
    std::vector<uint8_t> bankBytes (sizeof (TlAsyncSoundBankListing), 0);
    // Rows are 24 bytes long and the position starts at byte 2 of a row, so this is byte 6122.
    // 0x07FF is 2047, or 7 * 256 + 255, the last position of bank 7.
    bankBytes[255 * 24 + 2] = 0x07; // entry 255 at position 0x07FF, big-endian
    bankBytes[255 * 24 + 3] = 0xFF;
    loop.instrument.setObject (TlAsync::dtSoundLibraryBankListing, 7, bankBytes);
    std::vector<uint8_t> poolBytes (sizeof (TlAsyncSoundPoolListing), 0);
    poolBytes[4] = 0x01; // entry 0's value 0x01000000
    loop.instrument.setObject (TlAsync::dtSoundPoolListing, 0, poolBytes);
    std::vector<uint8_t> names (sizeof (TlAsyncKitNameListing), 0);
    // Names lie 16 bytes apart, so byte 16 starts the second one. The zeros around the six letters
    // end the text.
    std::memcpy (names.data() + 16, "SECOND", 6);
    loop.instrument.setObject (TlAsync::dtKitNameListing, 0, names);

    StubModel model (&executor, &worker);
    UpdateTotalRecallSessionIdAsync::updateTotalRecallSessionIdAsync (model.entry<UpdateTotalRecallSessionIdAsync>());
    UpdateActiveKitIndexAsync::updateActiveKitIndexAsync (model.entry<UpdateActiveKitIndexAsync>());
    // The 7 must match the index under which the bank's bytes were stored above.
    UpdateSoundLibraryBankListingAsync::updateSoundLibraryBankListingAsync (model.entry<UpdateSoundLibraryBankListingAsync>(), 7);
    UpdateSoundPoolListingAsync::updateSoundPoolListingAsync (model.entry<UpdateSoundPoolListingAsync>());
    UpdateKitNameListingAsync::updateKitNameListingAsync (model.entry<UpdateKitNameListingAsync>());

    EXPECT_EQ (waitFor (model.sessionId), 0x12345678u);
    EXPECT_EQ (waitFor (model.activeKit), 5);
    EXPECT_EQ (waitFor (model.bank)->entries[255].position, 0x07FF);
    EXPECT_EQ (waitFor (model.pool)->entries[0].value, 0x01000000u);
    EXPECT_STREQ (waitFor (model.kitNames)->names[1], "SECOND");

    // Jobs are stopped first, as they may still be waiting for answers from the worker; then the
    // worker, and last the thread that handles its input.
    executor.shutdownJobs();
    worker.stopThread (2000);
    worker.getIoProcessor().stopThread (2000);
}

namespace
{
/** One value in two forms, as a record gives it: the bound number and a text made of it. */
void takeRecord (testobjects::RecordingObject& object, uint32_t value)
{
    object.setValueFromMachine (testobjects::boundId, static_cast<int32_t> (value), true);
    // The text carries the number it was made from, so a check can tell which record set it, even
    // where the bound number was kept from another source.
    object.setStringValueFromMachine (testobjects::nameId, "V" + std::to_string (value));
}

/** The model's side of the worker: a notification sets the bound value at once, on the worker's thread. */
struct KnobListener : TlAsyncDataWorker::Listener
{
    explicit KnobListener (testobjects::RecordingObject& o) : object (o) {}
    void onTlAsyncNotification (uint8_t, uint16_t, std::shared_ptr<TlAsyncParamData> data) override
    {
        object.setValueFromMachine (testobjects::boundId, data->value, true);
    }
    testobjects::RecordingObject& object;
};

/** A read job whose result waits, once the answer has arrived, until the test lets it go on: the
    pool thread of a loaded machine that runs late. Let go at the latest when it is destroyed. */
class HeldRead
{
public:
    HeldRead (JobExecutor& executor, TlAsyncDataWorker& worker, testobjects::RecordingObject& object)
    {
        // The job holds its own reference to the shared state, so it can finish after the HeldRead
        // object is gone. The worker and the object are held as plain pointers and must outlive
        // the job.
        executor.addJob ("HeldRead",
                         [s = state, w = &worker, o = &object] (juce::ThreadPoolJob* job)
                         {
                             startReadRequestHelper<uint32_t> (job, w, 0, 0, TlAsync::dtTotalRecallSessionId, 0,
                                                               [s, o] (uint32_t value)
                                                               {
                                                                   // From here the answer's value is fixed in this
                                                                   // call, and the test may change the instrument's
                                                                   // record without affecting it.
                                                                   s->arrived.set_value();
                                                                   s->released.wait();
                                                                   takeRecord (*o, value);
                                                                   // Set after the record was applied, so a test that
                                                                   // has seen done() can check the object at once.
                                                                   s->done.set_value();
                                                               },
                                                               {});
                         });
    }
    // An ASSERT that fails leaves the test early; without this the job would wait for ever and
    // hold up the executor.
    ~HeldRead() { release(); }

    // May be called once for each object, as it takes the promise's future. False means that no
    // answer came within 10 seconds, which is also how a failed read shows, since the failure
    // function is empty.
    bool arrived() { return within10s (state->arrived.get_future()); }
    void release()
    {
        // The destructor calls this again after an explicit release, and setting the promise twice
        // would throw.
        if (!released)
            state->release.set_value();
        released = true;
    }
    bool done() { return within10s (state->done.get_future()); }

private:
    static bool within10s (std::future<void> f) { return f.wait_for (std::chrono::seconds (10)) == std::future_status::ready; }

    struct State
    {
        std::promise<void> arrived, release, done;
        // Has to stay below the promises: members are initialised in order of declaration, and
        // this one takes its future from release.
        std::shared_future<void> released = release.get_future().share();
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    bool released = false;
};

// -1 lies outside the bound value's range of 0 to 1000, so a failed read cannot pass for a real
// value.
int boundValue (const MachineDataObject& o)
{
    int v = -1;
    EXPECT_TRUE (o.getValue (testobjects::boundId, v));
    return v;
}

juce::String nameValue (const MachineDataObject& o)
{
    juce::String s;
    EXPECT_TRUE (o.getStringValue (testobjects::nameId, s));
    return s;
}
} // namespace

TEST_F (SharedModel, AValueReportedAfterARecordWasAnsweredOutlivesThatRecordAppliedLate)
{
    Loop loop;
    TlAsyncDataWorker worker (&loop);
    loop.instrument.setSender ([&] (const std::vector<uint8_t>& b)
                               { worker.getIoProcessor().handlePartialAsyncData (b.data(), static_cast<int> (b.size())); });
    testobjects::RecordingObject object;
    testobjects::LoopbackHostParameter host (object, testobjects::boundId);
    object.bindHostParameter (testobjects::boundId, &host);
    KnobListener knob (object);
    worker.addListener (&knob);
    worker.getIoProcessor().startThread();
    worker.startThread();
    // Two jobs are needed at once: in the second part the early read is still held while the late
    // one gets its answer.
    JobExecutor executor (2);
    // Only the low 16 bits are stored, highest byte first: 300 becomes 0, 0, 1, 44.
    const auto record = [&] (uint32_t v) {
        loop.instrument.setObject (TlAsync::dtTotalRecallSessionId, 0, { 0, 0, uint8_t (v >> 8), uint8_t (v) });
    };

    // The record is answered with 100; the knob is turned to 700 after that answer, and the
    // notification is applied before the record: the turned value stays, in the host's parameter too.
    record (100);
    {
        HeldRead read (executor, worker, object);
        // Must come before the notification, as it makes sure that the answer with 100 is the
        // older of the two.
        ASSERT_TRUE (read.arrived());
        loop.instrument.emitNotification (5, 0, 0, 1, 700);
        // The held job blocks a pool thread and not the worker's, so the notification is applied
        // while the record still waits.
        ASSERT_TRUE (tltest::waitUntil ([&] { return boundValue (object) == 700; }));
        read.release();
        ASSERT_TRUE (read.done());
    }
    EXPECT_EQ (boundValue (object), 700);
    ASSERT_FALSE (host.received.empty());
    // 700 in the range 0 to 1000 is 0.7 for the host. Had the late record gone through, the last
    // value would be 0.1.
    EXPECT_FLOAT_EQ (host.received.back(), 0.7f);
    // The order is kept for each value: the same late record loses its number but still sets its
    // text.
    EXPECT_EQ (nameValue (object), "V100"); // no notification told of the text

    // Two answers applied in the reverse order: the later answer's values stay.
    record (200);
    {
        HeldRead early (executor, worker, object);
        ASSERT_TRUE (early.arrived());
        // Changed only after the first answer has arrived, so early holds 200 and late will hold
        // 300.
        record (300);
        HeldRead late (executor, worker, object);
        ASSERT_TRUE (late.arrived());
        late.release();
        ASSERT_TRUE (late.done());
        early.release();
        ASSERT_TRUE (early.done());
    }
    EXPECT_EQ (boundValue (object), 300);
    EXPECT_EQ (nameValue (object), "V300");

    // A record answered after the notification is newer: it sets the value again.
    loop.instrument.emitNotification (5, 0, 0, 1, 900);
    // Waits until 900 is in place, so the record asked for next is certain to be answered later.
    ASSERT_TRUE (tltest::waitUntil ([&] { return boundValue (object) == 900; }));
    record (400);
    {
        HeldRead read (executor, worker, object);
        ASSERT_TRUE (read.arrived());
        read.release();
        ASSERT_TRUE (read.done());
    }
    EXPECT_EQ (boundValue (object), 400);
    EXPECT_EQ (nameValue (object), "V400");

    executor.shutdownJobs();
    worker.stopThread (2000);
    worker.getIoProcessor().stopThread (2000);
    // The listener is declared after the worker and destroyed before it, so it is taken off the
    // list once the threads have stopped.
    worker.removeListener (&knob);
}
