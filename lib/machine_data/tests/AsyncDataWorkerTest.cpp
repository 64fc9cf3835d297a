/*
 * Drives TlAsyncDataWorker against a simulated instrument and checks how read requests are sent,
 * matched, repeated, refused and dropped, and how notifications and sequence gaps are handled.
 * Frames pass from the worker through Loop to the instrument, whose packets return through the
 * sender callback into the IO processor. Apart from the end-to-end test, the worker's cycles run
 * on the test thread under a hand-set clock, so a typical test runs one cycle to send and another
 * to take up the answer. Queued read faults shape the instrument's next answers, in order.
 */
#include "machine_data/AsyncDataWorker.h"

#include "zandorix/LogCapture.h"

#include "sim_dataport/DataPortInstrument.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
// Time stands still until a test moves it, so limits can be probed to the millisecond without
// waiting.
class ManualClock : public TlAsyncDataWorker::Clock
{
public:
    int64_t nowMs() override { return now.load(); }
    std::atomic<int64_t> now { 1'000'000 };
};

/** The editor's frames go to the simulated instrument; its packets come back as blocks. */
class Loop : public IpcAsyncOutputStream::AsyncInterface
{
public:
    // Runs the instrument inside the send call, so an answer may already be on its way back before
    // this returns.
    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        instrument.receive (bytes, static_cast<size_t> (count));
        return true;
    }
    TlSim::DataPortInstrument instrument;
};

// Hands the answer to the test through a promise. If the last reference goes while the promise is
// unset, its future throws std::future_error, which is how tests see that the worker let go of a
// request.
class BytesRequest : public TlAsyncDataWorker::AbstractReadRequest
{
public:
    BytesRequest (uint8_t dt, int32_t arg) : AbstractReadRequest (dt, arg) {}
    bool decode (const uint8_t* data, int length) override
    {
        if (length <= 0 || refuseDecode)
            return false;
        promise.set_value (std::vector<uint8_t> (data, data + length));
        return true;
    }
    std::promise<std::vector<uint8_t>> promise;
    bool refuseDecode = false;
};

// clock and loop are declared before worker because it is given pointers to them, and members are
// destroyed in reverse order.
struct Fixture
{
    ManualClock clock;
    Loop loop;
    TlAsyncDataWorker worker { &loop, &clock };

    Fixture()
    {
        loop.instrument.setSender ([this] (const std::vector<uint8_t>& b)
                                   { worker.getIoProcessor().handlePartialAsyncData (b.data(), static_cast<int> (b.size())); });
        // The IO processor takes received data only while its thread runs.
        worker.getIoProcessor().startThread();
        while (!worker.getIoProcessor().isThreadRunning())
            std::this_thread::yield();
    }

    // The worker shares ownership of the returned request. A test that expects a broken promise
    // must take the future and then drop its own reference.
    std::shared_ptr<BytesRequest> request (uint8_t dt, int32_t arg = 0)
    {
        auto r = std::make_shared<BytesRequest> (dt, arg);
        worker.queueReadRequest (r);
        return r;
    }

    size_t readsSeen() { return loop.instrument.receivedWithCommand (0x20).size(); }
    // An offset from the start time, not a step: at (30'000) sets the clock to 1'030'000 whatever
    // came before.
    void at (int64_t ms) { clock.now = 1'000'000 + ms; }
    void cycle() { worker.runCycle(); }
};

template <typename T>
bool isReady (std::future<T>& f)
{
    // A zero wait only polls. The future must still be valid, so ask before calling get.
    return f.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}
} // namespace

TEST (TlAsyncDataWorker, QueuedRequestsAreSentOnePerCycleInOrder)
{
    Fixture f;
    // Without answers all three requests stay pending. The clock does not move either, so nothing
    // is repeated and each read seen comes from a new request.
    f.loop.instrument.setSilent (true);
    f.request (13);
    f.request (24);
    f.request (21);
    for (size_t i = 1; i <= 3; ++i)
    {
        f.cycle();
        EXPECT_EQ (f.readsSeen(), i);
    }
    const auto reads = f.loop.instrument.receivedWithCommand (0x20);
    EXPECT_EQ (reads[0].dataType, 13);
    EXPECT_EQ (reads[1].dataType, 24);
    EXPECT_EQ (reads[2].dataType, 21);
    EXPECT_LT (reads[0].seqNr, reads[1].seqNr);
    EXPECT_EQ (reads[0].payload.size(), 8u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 3);
}

TEST (TlAsyncDataWorker, ResponseFulfilsTheRequestItAnswers)
{
    Fixture f;
    f.loop.instrument.setObject (42, 0, { 5 });
    f.loop.instrument.setObject (24, 0, std::vector<uint8_t> (2087, 0x11));
    f.loop.instrument.setCompressResponses (true);
    auto a = f.request (42);
    auto b = f.request (24);
    auto fa = a->promise.get_future();
    auto fb = b->promise.get_future();
    for (int i = 0; i < 4; ++i)
        f.cycle();
    ASSERT_TRUE (isReady (fa));
    ASSERT_TRUE (isReady (fb));
    EXPECT_EQ (fa.get(), std::vector<uint8_t> { 5 });
    EXPECT_EQ (fb.get(), std::vector<uint8_t> (2087, 0x11)) << "long, compressed answer";
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 0);
}

// Both requests ask for type 16 and differ only in argument. If matching went by type, the only
// answer, { 2 }, could end up with the first request.
TEST (TlAsyncDataWorker, RepliesAreMatchedBySequenceNumberNotByType)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.loop.instrument.setObject (16, 0, { 1 });
    f.loop.instrument.setObject (16, 1, { 2 });
    f.loop.instrument.queueReadFault (TlSim::ReadFault::silence); // the first request gets no answer
    auto first = f.request (16, 0);
    auto second = f.request (16, 1);
    auto f1 = first->promise.get_future();
    auto f2 = second->promise.get_future();
    f.cycle();
    f.cycle();
    f.cycle();
    EXPECT_FALSE (isReady (f1));
    ASSERT_TRUE (isReady (f2));
    EXPECT_EQ (f2.get(), std::vector<uint8_t> { 2 });

    // An answer carrying no pending sequence number is dropped without harm.
    f.loop.instrument.queueReadFault (TlSim::ReadFault::staleSeqNr);
    f.at (30'000);
    f.cycle(); // re-sends the first; its answer names the previous number
    f.cycle();
    EXPECT_FALSE (isReady (f1));
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);
}

TEST (TlAsyncDataWorker, UnansweredRequestIsSentFourTimesThirtySecondsApartThenDiscarded)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.loop.instrument.setSilent (true);
    auto r = f.request (13);
    auto fut = r->promise.get_future();
    // Leaves the worker with the last reference, so discarding the request breaks the promise
    // tested below.
    r.reset();
    // Each row gives a time and the total reads by then. Four sends at 0, 30, 60 and 90 seconds
    // are each followed by a full 30-second wait, so the request goes only at 120 seconds; the
    // rows at 29'999, 59'999 and 119'999 pin the limits from below.
    const struct
    {
        int64_t at;
        size_t reads;
    } steps[] = { { 0, 1 }, { 29'999, 1 }, { 30'000, 2 }, { 59'999, 2 }, { 60'000, 3 }, { 90'000, 4 }, { 119'999, 4 } };
    for (const auto& s : steps)
    {
        f.at (s.at);
        f.cycle();
        EXPECT_EQ (f.readsSeen(), s.reads) << "at " << s.at;
    }
    EXPECT_EQ (log.count ("Re-transmitting request!"), 3u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);
    f.at (120'000);
    f.cycle();
    EXPECT_EQ (f.readsSeen(), 4u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 0);
    EXPECT_EQ (log.count ("Warning: Read request discarded (too many retries)"), 1u);
    ASSERT_TRUE (isReady (fut));
    EXPECT_THROW (fut.get(), std::future_error);
}

TEST (TlAsyncDataWorker, AcknowledgementExtendsTheWait)
{
    // Acknowledged once, then silence: re-sent one second after the acknowledgement, five
    // transmissions in all.
    {
        Fixture f;
        f.loop.instrument.queueReadFault (TlSim::ReadFault::ackOnly);
        f.loop.instrument.queueReadFault (TlSim::ReadFault::silence);
        f.loop.instrument.queueReadFault (TlSim::ReadFault::silence);
        f.loop.instrument.queueReadFault (TlSim::ReadFault::silence);
        f.loop.instrument.queueReadFault (TlSim::ReadFault::silence);
        auto r = f.request (41);
        f.at (0);
        f.cycle(); // sent; the acknowledgement comes back at once
        f.cycle(); // handles it
        f.at (999);
        f.cycle();
        EXPECT_EQ (f.readsSeen(), 1u);
        // The acknowledgement at 0 makes the first repeat due at 1'000; the others then follow 30
        // seconds apart, at 31'000, 61'000 and 91'000. The last wait ends at 121'000, where the
        // request is dropped.
        for (int64_t t : { 1'000, 31'000, 61'000, 91'000 })
        {
            f.at (t);
            f.cycle();
        }
        EXPECT_EQ (f.readsSeen(), 5u);
        f.at (120'999);
        f.cycle();
        EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);
        f.at (121'000);
        f.cycle();
        EXPECT_EQ (f.readsSeen(), 5u);
        EXPECT_EQ (f.worker.getNumPendingReadRequests(), 0);
    }
    // An instrument that acknowledges every transmission keeps the request alive, about once a
    // second, until it answers.
    {
        Zandorix::LogCapture log;
        Fixture f;
        f.loop.instrument.setObject (41, 0, { 9 });
        // Ten acknowledgements use up reads 1 to 10, so the eleventh, at 10 seconds, gets the
        // stored object.
        for (int i = 0; i < 10; ++i)
            f.loop.instrument.queueReadFault (TlSim::ReadFault::ackOnly);
        auto r = f.request (41);
        auto fut = r->promise.get_future();
        for (int s = 0; s <= 10; ++s)
        {
            f.at (s * 1000);
            f.cycle();
            f.cycle();
        }
        EXPECT_EQ (f.readsSeen(), 11u);
        ASSERT_TRUE (isReady (fut));
        EXPECT_EQ (fut.get(), std::vector<uint8_t> { 9 });
        EXPECT_EQ (log.count ("Read request successful, but after 11 transmissions."), 1u);
    }
}

TEST (TlAsyncDataWorker, RefusalEndsTheLastTryAndWaitsOnEarlierOnes)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.loop.instrument.queueReadFault (TlSim::ReadFault::refuse);
    auto r = f.request (24);
    auto fut = r->promise.get_future();
    r.reset();
    f.at (0);
    f.cycle();
    f.cycle();
    EXPECT_EQ (log.count ("Read NAK response! Failure on type=24"), 1u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1) << "an early refusal leaves the request";
    // The refusal does not shorten the wait: one millisecond before 30 seconds there is still a
    // single read.
    f.at (29'999);
    f.cycle();
    EXPECT_EQ (f.readsSeen(), 1u);

    f.loop.instrument.setSilent (true);
    // Spends the second and third tries in silence, so that the refusal queued next meets the
    // fourth and last.
    for (int64_t t : { 30'000, 60'000 })
    {
        f.at (t);
        f.cycle();
    }
    f.loop.instrument.setSilent (false);
    f.loop.instrument.queueReadFault (TlSim::ReadFault::refuse);
    f.at (90'000);
    f.cycle(); // fourth transmission, refused
    f.cycle();
    EXPECT_EQ (f.readsSeen(), 4u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 0) << "a refusal of the last try removes it at once";
    ASSERT_TRUE (isReady (fut));
    EXPECT_THROW (fut.get(), std::future_error);
}

TEST (TlAsyncDataWorker, LateAnswerToAnEarlierTransmissionIsDropped)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.loop.instrument.setObject (13, 0, { 1, 2, 3 });
    f.loop.instrument.queueReadFault (TlSim::ReadFault::ackThenLate);
    f.loop.instrument.queueReadFault (TlSim::ReadFault::silence);
    auto r = f.request (13);
    auto fut = r->promise.get_future();
    f.at (0);
    f.cycle();
    f.cycle();
    f.at (1'000);
    f.cycle(); // re-sent after the acknowledgement, this time in silence
    EXPECT_EQ (f.readsSeen(), 2u);

    f.loop.instrument.releaseLateAnswers(); // answers the first transmission
    log.clear();
    f.cycle();
    // The data would fit the request, but the answer names the sequence number of the first
    // transmission, and the second has replaced it.
    EXPECT_FALSE (isReady (fut));
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);
    EXPECT_EQ (log.count ("alien"), 0u) << "a late response is dropped silently";

    f.at (31'000);
    f.cycle();
    f.cycle();
    ASSERT_TRUE (isReady (fut));
    EXPECT_EQ (fut.get(), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ (log.count ("Read request successful, but after 3 transmissions."), 1u);
}

// One request goes through three answers: wrong type at 0, refused by decode at 30 seconds,
// accepted at 60. Each bad answer is only logged, and the normal repeat interval brings the next
// try.
TEST (TlAsyncDataWorker, UnusableResponsesLeaveTheRequestPending)
{
    Zandorix::LogCapture log;
    Fixture f;
    f.loop.instrument.setObject (21, 0, std::vector<uint8_t> (80, 3));
    f.loop.instrument.queueReadFault (TlSim::ReadFault::wrongDataType);
    auto r = f.request (21);
    auto fut = r->promise.get_future();
    f.at (0);
    f.cycle();
    f.cycle();
    EXPECT_EQ (log.count ("Wrong data type in read response!"), 1u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);

    r->refuseDecode = true;
    f.at (30'000);
    f.cycle();
    f.cycle();
    EXPECT_EQ (log.count ("Could not handle response data!"), 1u);
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 1);

    r->refuseDecode = false;
    f.at (60'000);
    f.cycle();
    f.cycle();
    ASSERT_TRUE (isReady (fut));
    EXPECT_EQ (fut.get().size(), 80u);
}

TEST (TlAsyncDataWorker, ClearingBreaksEveryPendingPromise)
{
    Fixture f;
    f.loop.instrument.setSilent (true);
    auto a = f.request (13);
    auto b = f.request (24);
    auto fa = a->promise.get_future();
    auto fb = b->promise.get_future();
    a.reset();
    b.reset();
    f.cycle();
    // One cycle sends only one request, so the count covers the one still unsent as well.
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 2);
    f.worker.clearPendingReadRequests();
    EXPECT_EQ (f.worker.getNumPendingReadRequests(), 0);
    EXPECT_THROW (fa.get(), std::future_error);
    EXPECT_THROW (fb.get(), std::future_error);

    // A request queued but not yet taken by a cycle goes as well: it must not outlive the clear.
    auto c = f.request (13);
    auto fc = c->promise.get_future();
    c.reset();
    const auto seen = f.readsSeen();
    f.worker.clearPendingReadRequests();
    f.cycle();
    EXPECT_EQ (f.readsSeen(), seen) << "nothing is sent for it";
    ASSERT_EQ (f.worker.getNumPendingReadRequests(), 0);
    EXPECT_THROW (fc.get(), std::future_error);
}

namespace
{
// The listeners write to one shared list, so it records the order of calls across them. With
// removeSelf a listener leaves in the middle of a notification, while the worker still has others
// to call.
struct RecordingListener : TlAsyncDataWorker::Listener
{
    TlAsyncDataWorker* worker = nullptr;
    bool removeSelf = false;
    std::vector<std::tuple<int, int, int, int, int>>* calls = nullptr;
    int id = 0;
    void onTlAsyncNotification (uint8_t dt, uint16_t arg, std::shared_ptr<TlAsyncParamData> d) override
    {
        calls->emplace_back (id, dt, arg, d->index, d->value);
        if (removeSelf)
            worker->removeListener (this);
    }
};
} // namespace

TEST (TlAsyncDataWorker, NotificationsReachEveryListenerLastRegisteredFirst)
{
    Zandorix::LogCapture log;
    Fixture f;
    std::vector<std::tuple<int, int, int, int, int>> calls;
    RecordingListener l1, l2, l3;
    for (auto* l : { &l1, &l2, &l3 })
    {
        l->worker = &f.worker;
        l->calls = &calls;
    }
    l1.id = 1;
    l2.id = 2;
    l3.id = 3;
    l2.removeSelf = true;
    f.worker.addListener (&l1);
    f.worker.addListener (&l2);
    f.worker.addListener (&l2); // at most once
    f.worker.addListener (&l3);

    // Type 6, argument 3, index 3 and value 0xFFFE are compared below; the word 0x0102 is not
    // recorded. The value must arrive as 65534, not as -2.
    f.loop.instrument.emitNotification (6, 3, 3, 0x0102, 0xFFFE);
    f.cycle();
    // Three calls, not four, show that the second registration of l2 had no effect; l1 is still
    // reached although l2 left during the call before it.
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (std::get<0> (calls[0]), 3);
    EXPECT_EQ (std::get<0> (calls[1]), 2);
    EXPECT_EQ (std::get<0> (calls[2]), 1);
    EXPECT_EQ (calls[2], std::make_tuple (1, 6, 3, 3, 0xFFFE));

    calls.clear();
    f.loop.instrument.emitNotification (4, 1, 1, 2, 3);
    f.cycle();
    EXPECT_EQ (calls.size(), 2u) << "the listener that left is not called again";

    // A notification too short to hold its three words reaches nobody.
    calls.clear();
    f.loop.instrument.sendTransaction (1, 0x30, 4, 0, 0xFFFFFFFF, { 0, 1, 0 });
    f.cycle();
    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (log.contains ("with 3 payload bytes, 6 expected"));
    // The listeners die before the worker, being declared after it, so they must leave first; l2
    // has already removed itself.
    f.worker.removeListener (&l1);
    f.worker.removeListener (&l3);
}

TEST (TlAsyncDataWorker, SequenceCheckPerChannelAndCommandDispatch)
{
    Zandorix::LogCapture log;
    Fixture f;
    // Feeds headers straight into the worker, past the transport, so the sequence numbers can be
    // chosen freely.
    auto tx = [&] (uint8_t channelByte, uint32_t seq, uint8_t cmd)
    {
        TlAsyncDataHeader h;
        h.channel = channelByte;
        h.version = 2;
        h.seqNr = seq;
        h.answeredSeqNr = 0xFFFFFFFF;
        h.command = cmd;
        f.worker.handleTransaction (h, nullptr, 0);
    };
    // 0xE1 is channel 1 and 0xE0 channel 0 (number minus 0x20). On 0xE1 the run 5, 6, 8 lacks 7
    // and gives the one warning; 40 on 0xE0 gives none.
    tx (0xE1, 5, 0);
    tx (0xE1, 6, 0);
    tx (0xE0, 40, 0); // the other channel counts on its own
    tx (0xE1, 8, 0);
    EXPECT_EQ (log.count ("Warning: async packet loss! SeqNr went from 6 to 8"), 1u);
    EXPECT_EQ (log.count ("async packet loss"), 1u);
    // Neither the fall from 8 to 0 nor the jump from 0 to 77 counts as a loss.
    tx (0xE1, 0, 0);
    tx (0xE1, 77, 0); // a 0 resets the check
    EXPECT_EQ (log.count ("async packet loss"), 1u);

    tx (0xE1, 78, 0x55);
    EXPECT_EQ (log.count ("Unhandled Async CMD: 85"), 1u);
    // The number in the message is the 0xFFFFFFFF set as answeredSeqNr, which belongs to no
    // request.
    tx (0xE1, 79, 0x22);
    EXPECT_EQ (log.count ("Received alien read response! SeqNr=4294967295"), 1u);

    // A gap made by the instrument shows up as one warning.
    f.loop.instrument.queueReadFault (TlSim::ReadFault::seqGap);
    f.loop.instrument.setObject (42, 0, { 1 });
    auto r = f.request (42);
    f.cycle();
    f.loop.instrument.emitNotification (42, 0, 0, 0, 0);
    f.loop.instrument.emitNotification (42, 0, 0, 0, 0);
    f.cycle();
    EXPECT_EQ (log.count ("async packet loss"), 2u);
}

TEST (TlAsyncDataWorker, ThreadsServeARequestEndToEnd)
{
    TlSim::DataPortInstrument* inst = nullptr;
    Loop loop;
    inst = &loop.instrument;
    TlAsyncDataWorker worker (&loop); // wall clock
    inst->setSender ([&] (const std::vector<uint8_t>& b)
                     { worker.getIoProcessor().handlePartialAsyncData (b.data(), static_cast<int> (b.size())); });
    inst->setObject (38, 2, std::vector<uint8_t> (6144, 0x3C));
    inst->setCompressResponses (true);
    worker.getIoProcessor().startThread (juce::Thread::Priority::high);
    worker.startThread();
    auto r = std::make_shared<BytesRequest> (38, 2);
    auto fut = r->promise.get_future();
    worker.queueReadRequest (std::move (r));
    // Real threads set the pace here; the ten seconds only keep a failure from hanging the test.
    ASSERT_EQ (fut.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    EXPECT_EQ (fut.get(), std::vector<uint8_t> (6144, 0x3C));
}

TEST (TlAsyncDataWorker, MalformedAnswersAreRefusedAndTheRequestIsAskedAgain)
{
    const struct
    {
        TlSim::ReadFault fault;
        const char* logLine;
    } cases[] = {
        { TlSim::ReadFault::badChecksum, "CRC mismatch of complete transaction data! Aborting" },
        { TlSim::ReadFault::badOffset, "Long transaction offset mismatch! (at offset 996). Aborting..." },
        { TlSim::ReadFault::badVersion, "Wrong protocol version: 3" },
    };
    // Large enough to need several chunks, because the payload checksum and the offset are checked
    // only while a long transaction is collected.
    const std::vector<uint8_t> record (2695, 0x5A);
    for (const auto& c : cases)
    {
        Zandorix::LogCapture log;
        Fixture f;
        f.loop.instrument.setObject (13, 0, record);
        f.loop.instrument.queueReadFault (c.fault);
        auto r = f.request (13);
        auto fut = r->promise.get_future();
        f.at (0);
        f.cycle();
        f.cycle();
        // At least one, not exactly one: after a refusal the remaining chunks may be refused and
        // logged too.
        EXPECT_GE (log.count (c.logLine), 1u) << c.logLine;
        EXPECT_FALSE (isReady (fut)) << c.logLine;
        // The first read has used up the fault, so the repeat gets a good answer. Its first chunk,
        // at offset 0, makes the receiver start collecting anew, whatever the refused answer left
        // behind.
        f.at (30'000);
        f.cycle();
        f.cycle();
        ASSERT_TRUE (isReady (fut)) << c.logLine;
        EXPECT_EQ (fut.get(), record) << c.logLine;
    }
}
