/*
 * Runs a worker thread that sends read requests to the instrument, matches the answers to them and
 * passes notifications on to listeners. Callers put requests into incoming, and each cycle moves
 * them to pending, where they stay until answered, refused on their last try, cleared or out of
 * transmissions. Sequence numbers tie an answer to the latest transmission of its request. The
 * pending list, the incoming list and the listeners have a lock each; where the first two are
 * needed together, pendingLock is taken first, and keeping that order prevents a deadlock.
 */
#include "machine_data/AsyncDataWorker.h"

#include "machine_data/MachineReportOrder.h"

#include "zandorix/ZandorixLogger.h"
#include "zandorix/ByteOrder.h"

using namespace TlAsync;

// A null clock selects wallClock. A clock passed in is kept as a pointer, so it has to outlive the
// worker.
TlAsyncDataWorker::TlAsyncDataWorker (IpcAsyncOutputStream::AsyncInterface* sink, Clock* c)
    : juce::Thread ("TlAsyncDataWorker"), clock (c != nullptr ? c : &wallClock), ioProcessor (sink, this)
{
}

TlAsyncDataWorker::~TlAsyncDataWorker()
{
    // This thread stops first because its cycle uses ioProcessor. The lists are emptied only after
    // both stops, each of which waits up to five seconds.
    stopThread (5000);
    ioProcessor.stopThread (5000);
    {
        const juce::ScopedLock lock (listenerLock);
        listeners.clear();
    }
    {
        const juce::ScopedLock lock (incomingLock);
        incoming.clear();
    }
    const juce::ScopedWriteLock lock (pendingLock);
    pending.clear();
    numPending = 0;
}

void TlAsyncDataWorker::queueReadRequest (std::shared_ptr<AbstractReadRequest> request)
{
    if (request == nullptr)
        return;
    {
        const juce::ScopedLock lock (incomingLock);
        // Only incomingLock is taken, so a caller does not have to wait for a cycle that holds
        // pendingLock while it sends.
        incoming.push_back (std::move (request));
    }
    // Ends the unlimited wait in run. A notify that comes just before the wait is not lost,
    // because the thread's event stays signalled.
    notify();
}

void TlAsyncDataWorker::clearPendingReadRequests()
{
    std::vector<std::shared_ptr<AbstractReadRequest>> dropped;
    {
        // Those queued but not yet taken by a cycle go too (locks in the order runCycle takes them).
        const juce::ScopedWriteLock lock (pendingLock);
        const juce::ScopedLock incomingScope (incomingLock);
        // Swapping empties pending while dropped keeps the requests alive until the locks are
        // released.
        dropped.swap (pending);
        for (auto& r : incoming)
            dropped.push_back (std::move (r));
        incoming.clear();
        publishPendingCount();
    }
    // The promises break here, outside the lock, when the last references go.
}

// Call with pendingLock held for writing. Requests still in incoming are not counted until a cycle
// has taken them.
void TlAsyncDataWorker::publishPendingCount() { numPending = static_cast<int> (pending.size()); }

void TlAsyncDataWorker::addListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void TlAsyncDataWorker::removeListener (Listener* listener)
{
    // Listeners are called under this lock, so a removal from another thread waits for a running
    // notification, and the listener is not called again once this returns.
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
bool TlAsyncDataWorker::runCycle()
{
    AsyncIoProcessor::ReceivedTransaction t;
    // Answers are handled before deadlines are checked, so a request answered in this batch is not
    // sent again. The cap keeps a flood of input from holding up the sending.
    for (int i = 0; i < kMaxTransactionsPerCycle && ioProcessor.popReceivedTransaction (t); ++i)
        handleTransaction (t.header, t.payload.empty() ? nullptr : t.payload.data(), static_cast<int> (t.payload.size()));

    const juce::ScopedWriteLock lock (pendingLock);
    {
        // Taken under both locks: a clear in between never misses a request on its way.
        const juce::ScopedLock incomingScope (incomingLock);
        for (auto& r : incoming)
            pending.push_back (std::move (r));
        incoming.clear();
    }
    publishPendingCount();
    const int64_t now = clock->nowMs();
    for (auto it = pending.begin(); it != pending.end();)
    {
        AbstractReadRequest* r = it->get();
        if (r == nullptr || r->deadline > now)
        {
            ++it;
            continue;
        }
        // With maxTransmissions at 3, a request goes out up to three times and is discarded when
        // the third deadline passes without an answer.
        if (r->transmissions < r->maxTransmissions)
        {
            if (r->transmissions > 0)
                TL_LOG_DEBUG ("Re-transmitting request! Previous SeqNr (which will now be killed) was: {} ", r->seqNr);
            const uint32_t seqNr = ioProcessor.nextSeqNr();
            ioProcessor.getChannel1().getTransmitter().sendUint32Pair (seqNr, cmdRead, r->dataType, static_cast<uint16_t> (r->argument),
                                                                       r->payload[0], r->payload[1]);
            ioProcessor.notify();
            // The new number replaces the old one, so from now on only an answer to this
            // transmission matches.
            r->seqNr = seqNr;
            r->deadline = now + static_cast<int64_t> (requestTimeoutSeconds * 1000.0);
            ++r->transmissions;
            break; // one transmission per cycle
        }
        TL_LOG_WARN ("Warning: Read request discarded (too many retries)");
        it = pending.erase (it);
    }
    publishPendingCount();
    return !pending.empty();
}

void TlAsyncDataWorker::run()
{
    while (!threadShouldExit())
    {
        const bool anyPending = runCycle();
        // With requests pending, the thread wakes regularly to check deadlines; otherwise it
        // sleeps until notified.
        wait (anyPending ? kPollIntervalMs : -1);
    }
}

//==============================================================================
void TlAsyncDataWorker::handleTransaction (const TlAsyncDataHeader& header, const uint8_t* payload, int length)
{
    // Numbered in arrival order: an answer decoded here and a notification applied here carry it.
    const MachineReportOrder::Scope order (MachineReportOrder::next());
    const int channel = header.channel & 0x0F;
    // Only channels 0 and 1 have a slot in lastSeqNr. A jump from 7 to 9 is reported, while a zero
    // on either side skips the comparison.
    if (channel <= 1)
    {
        uint32_t& last = lastSeqNr[channel];
        if (header.seqNr != 0 && last != 0 && header.seqNr != last + 1)
            TL_LOG_WARN ("Warning: async packet loss! SeqNr went from {} to {}", last, uint32_t { header.seqNr });
        last = header.seqNr;
    }

    switch (header.command)
    {
        case cmdNone: break;

        case cmdResponse:
        {
            std::shared_ptr<AbstractReadRequest> match;
            if (header.answeredSeqNr != kNoSeqNr)
            {
                // The shared pointer copied under the lock keeps the request alive, so decode can
                // run unlocked even if the list is cleared meanwhile.
                const juce::ScopedReadLock lock (pendingLock);
                for (const auto& r : pending)
                    if (r != nullptr && r->seqNr == header.answeredSeqNr)
                    {
                        match = r;
                        break;
                    }
            }
            if (match == nullptr)
                break; // a late answer to an earlier transmission
            if (match->dataType != header.dataType)
            {
                TL_LOG_ERROR ("Wrong data type in read response!");
                break;
            }
            // Stored before decode, so whatever decode sets off already finds the order number.
            match->answerStamp->store (MachineReportOrder::current());
            if (!match->decode (payload, length))
            {
                TL_LOG_ERROR ("Could not handle response data!");
                // The request stays in pending, so it is sent again after its deadline if it has
                // transmissions left.
                break;
            }
            markReadRequestAsReceived (header.answeredSeqNr, true, false);
            break;
        }

        case cmdAck: markReadRequestAsReceived (header.answeredSeqNr, false, true); break;

        case cmdNak:
            TL_LOG_ERROR ("Read NAK response! Failure on type={}", int { header.dataType });
            markReadRequestAsReceived (header.answeredSeqNr, false, false);
            break;

        case cmdNotification:
        {
            if (payload == nullptr || length < 6)
            {
                TL_LOG_ERROR ("Notification of type {} with {} payload bytes, 6 expected; dropped", int { header.dataType }, length);
                break;
            }
            auto data = std::make_shared<TlAsyncParamData>();
            // Three big-endian 16-bit values: the bytes 00 05 01 02 00 7F give index 5, parameter
            // 258 and value 127.
            data->index = Zandorix::readBe16 (payload);
            data->parameter = Zandorix::readBe16 (payload + 2);
            data->value = Zandorix::readBe16 (payload + 4);
            // Last registered first; a listener may remove itself (or another) during its call.
            const juce::ScopedLock lock (listenerLock);
            for (int i = listeners.size(); --i >= 0;)
            {
                // Removals during a call can shrink the list by more than one. If three listeners
                // drop to none in the first call, i is 1 here, becomes -1 and ends the loop.
                if (i >= listeners.size())
                    i = listeners.size() - 1;
                if (i < 0)
                    break;
                listeners.getUnchecked (i)->onTlAsyncNotification (header.dataType, header.argument, data);
            }
            break;
        }

        default: TL_LOG_ERROR ("Unhandled Async CMD: {}", int { header.command }); break;
    }
}

bool TlAsyncDataWorker::markReadRequestAsReceived (uint32_t seqNr, bool success, bool acknowledged)
{
    bool matched = false;
    std::vector<std::shared_ptr<AbstractReadRequest>> finished; // released after the lock
    {
        const juce::ScopedWriteLock lock (pendingLock);
        for (auto it = pending.begin(); it != pending.end();)
        {
            AbstractReadRequest* r = it->get();
            if (r == nullptr)
            {
                TL_LOG_DEBUG ("Empty request!");
                it = pending.erase (it);
                continue;
            }
            // kNoSeqNr matches nothing, not even a request that holds this value.
            if (seqNr == kNoSeqNr || r->seqNr != seqNr)
            {
                ++it;
                continue;
            }
            matched = true;
            if (success)
            {
                if (r->transmissions > 1)
                    TL_LOG_WARN ("Read request successful, but after {} transmissions. Normal if device was busy!", r->transmissions);
                finished.push_back (std::move (*it));
                it = pending.erase (it);
                continue;
            }
            if (r->transmissions >= r->maxTransmissions)
            {
                finished.push_back (std::move (*it));
                it = pending.erase (it);
                continue;
            }
            if (acknowledged)
            {
                // An acknowledgement means the answer is still to come, so this transmission is
                // not held against the request: after one of 3 sends the limit becomes 4, leaving
                // three. The deadline moves as well, to give the device time.
                ++r->maxTransmissions;
                r->deadline = clock->nowMs() + static_cast<int64_t> (acknowledgeDelaySeconds * 1000.0);
            }
            // After a refusal with tries left, nothing changes here; runCycle sends the request
            // again once its deadline has passed.
            ++it;
        }
        publishPendingCount();
    }
    if (!matched)
        TL_LOG_WARN ("Received alien read response! SeqNr={}.Probably from a timed out request!", seqNr);
    return matched;
}
