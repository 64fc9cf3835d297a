/*
 * Carries blocks of samples from publishing threads to subscribers through one ring buffer per
 * direction, bus and channel. publish copies into a ring without taking a lock, and runPass,
 * called by the thread's loop or directly when no thread is used, hands the samples on in chunks.
 * Calls such as subscribe, setBufferSize and flush only queue a request, which takes effect when a
 * pass reaches processRequests. The stream maps change only on the pass side, which closes a gate
 * made of writersBlocked and activeWriters before adding or removing entries.
 */
#include "plugin_base/SamplePublisher.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
// Compares the control blocks rather than the objects, so a subscriber that has already been
// destroyed can still be matched and removed.
bool sameSubscriber (const std::weak_ptr<SampleSubscriberIfc>& a, const std::weak_ptr<SampleSubscriberIfc>& b)
{
    return !a.owner_before (b) && !b.owner_before (a);
}

bool validDirection (int d) noexcept { return d >= 0 && d < SamplePublisher::numDirections; }
} // namespace

// The clock must return milliseconds, since its differences are compared with flushTimeoutMs. With
// runThread false nothing is delivered or applied until the owner calls runPass.
SamplePublisher::SamplePublisher (bool runThread, Clock c)
    : juce::Thread ("SamplePublisher"),
      scratch ((size_t) chunkSize, 0.0f),
      clock (c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); })),
      threaded (runThread)
{
    if (threaded)
        startThread();
}

SamplePublisher::~SamplePublisher()
{
    // The thread has to end here, before the maps, queue and scratch buffer that run uses are
    // destroyed.
    if (threaded)
        stopThread (1000);
}

void SamplePublisher::start()
{
    if (threaded && !isThreadRunning())
        startThread();
}

bool SamplePublisher::stop (int timeoutMs) { return !threaded || stopThread (timeoutMs); }

// True means the request was queued, not that it has been applied. The notify cuts short the wait
// in run, so the request need not sit out the full interval.
bool SamplePublisher::queueRequest (RequestData request)
{
    const bool queued = requests.enqueue (std::move (request));

    if (threaded)
        notify();

    return queued;
}

bool SamplePublisher::subscribe (int direction, int bus, int channel, std::weak_ptr<SampleSubscriberIfc> subscriber)
{
    // Checked before queueing because processRequests later indexes streams and bufferSizes with
    // this value unchecked.
    if (!validDirection (direction))
        return false;

    return queueRequest ({ RequestData::subscribeKind, direction, bus, channel, std::move (subscriber) });
}

bool SamplePublisher::unsubscribe (std::weak_ptr<SampleSubscriberIfc> subscriber)
{
    return queueRequest ({ RequestData::unsubscribeKind, 0, 0, 0, std::move (subscriber) });
}

bool SamplePublisher::setBufferSize (int direction, int samples)
{
    if (!validDirection (direction))
        return false;

    // Stored before queueing, and the request carries no size: processing reads the latest value.
    // Two quick calls with 256 and then 512 may therefore both report 512.
    bufferSizes[direction].store (std::clamp (samples, 0, maxBufferSize));
    return queueRequest ({ RequestData::bufferSizeKind, direction, 0, 0, {} });
}

bool SamplePublisher::flush() { return queueRequest ({ RequestData::flushKind, 0, 0, 0, {} }); }

// Expects one publishing thread at a time per stream, as the write index is loaded and stored
// without a compare-exchange. A block is written whole or dropped whole, and it is dropped too
// while the gate is closed.
void SamplePublisher::publish (int direction, int bus, int channel, const float* samples, int count) noexcept
{
    if (!validDirection (direction) || samples == nullptr || count <= 0)
        return;

    // Counting in before testing writersBlocked is essential: either this call sees the flag, or
    // blockWriters sees the count and waits. Swapping the two would let the map change during the
    // lookup.
    activeWriters.fetch_add (1);

    if (!writersBlocked.load())
    {
        const auto& map = streams[direction];
        const auto it = map.find ({ bus, channel });

        if (it != map.end() && it->second.ring != nullptr)
        {
            Ring& ring = *it->second.ring;
            const uint32_t write = ring.writeIndex.load (std::memory_order_relaxed);
            const uint32_t read = ring.readIndex.load (std::memory_order_acquire);
            const uint32_t unread = (write - read) % ringSize;
            // Delivery reads bufferSize samples behind the read index: those must not be overwritten.
            const uint32_t delay = (uint32_t) ring.bufferSize.load (std::memory_order_relaxed);

            // Strictly less, because a completely filled ring would have equal indices and look
            // empty. Were ringSize 1024, with 500 unread and a delay of 256, 267 samples would fit
            // and 268 would be refused. The 64-bit sum cannot wrap.
            if ((uint64_t) unread + (uint64_t) count + delay < ringSize)
            {
                const uint32_t begin = write % ringSize;
                // Splits the copy at the end of the ring: with ringSize 1024 and begin 1000, 100
                // samples go in as 24 and then 76 from the start.
                const uint32_t first = std::min<uint32_t> ((uint32_t) count, ringSize - begin);
                std::memcpy (ring.samples + begin, samples, sizeof (float) * first);
                std::memcpy (ring.samples, samples + first, sizeof (float) * ((uint32_t) count - first));
                ring.writeIndex.store ((write + (uint32_t) count) % ringSize, std::memory_order_release);
            }
        }
    }

    activeWriters.fetch_sub (1);
}

// Discards unread samples by moving each read index up to the write index. A failed exchange
// reloads pending, so the loop also ends when the other side has claimed the bit.
void SamplePublisher::applyFlush (int direction) noexcept
{
    // Claim the direction's bit first, so the flush is applied once.
    int pending = flushPending.load();

    while ((pending & (1 << direction)) != 0)
    {
        if (flushPending.compare_exchange_weak (pending, pending & ~(1 << direction)))
        {
            for (auto& [key, entry] : streams[direction])
                if (entry.ring != nullptr)
                    entry.ring->readIndex.store (entry.ring->writeIndex.load (std::memory_order_acquire), std::memory_order_release);

            return;
        }
    }
}

void SamplePublisher::endBlock (int direction) noexcept
{
    if (!validDirection (direction) || (flushPending.load() & (1 << direction)) == 0)
        return;

    activeWriters.fetch_add (1);

    // If the gate is closed the bit stays set, leaving the flush to a later block or to the
    // timeout in runPass.
    if (!writersBlocked.load())
        applyFlush (direction);

    activeWriters.fetch_sub (1);
}

void SamplePublisher::run()
{
    while (!threadShouldExit())
    {
        runPass();
        wait (wakeIntervalMs);
    }
}

void SamplePublisher::runPass()
{
    // Delivery pauses while any direction still has a flush pending, so samples due to be
    // discarded are not sent. Requests are handled in either case.
    if (flushPending.load() == 0)
    {
        deliver();
    }
    else if (clock() - flushRequestedAt >= flushTimeoutMs)
    {
        // Directions that nothing publishes would otherwise keep delivery stopped for good.
        for (int d = 0; d < numDirections; ++d)
            applyFlush (d);
    }

    processRequests();
}

void SamplePublisher::deliver()
{
    for (auto& map : streams)
    {
        for (auto& [key, entry] : map)
        {
            if (entry.ring == nullptr)
                continue;

            // Expired subscribers are queued rather than removed here, since removal may erase the
            // map entry this loop stands on. The processRequests call that ends the pass picks
            // them up.
            for (const auto& weak : entry.subscribers)
                if (weak.expired())
                    requests.enqueue ({ RequestData::unsubscribeKind, 0, 0, 0, weak });

            Ring& ring = *entry.ring;
            uint32_t read = ring.readIndex.load (std::memory_order_relaxed);
            const uint32_t write = ring.writeIndex.load (std::memory_order_acquire);
            int remaining = (int) ((write - read) % ringSize);
            const uint32_t delay = (uint32_t) ring.bufferSize.load (std::memory_order_relaxed);

            while (remaining > 0)
            {
                const int n = std::min (chunkSize, remaining);
                // Reads delay samples behind the read index. With ringSize 1024, read 100 and
                // delay 256, begin is 868. The unsigned subtraction wraps at 2^32, so this holds
                // only if ringSize is a power of two.
                const uint32_t begin = (read - delay) % ringSize;
                const uint32_t first = std::min<uint32_t> ((uint32_t) n, ringSize - begin);
                std::memcpy (scratch.data(), ring.samples + begin, sizeof (float) * first);
                std::memcpy (scratch.data() + first, ring.samples, sizeof (float) * ((uint32_t) n - first));
                read = (read + (uint32_t) n) % ringSize;
                ring.readIndex.store (read, std::memory_order_release);

                for (const auto& weak : entry.subscribers)
                {
                    // The lock keeps the subscriber alive during the call. The scratch buffer is
                    // reused for the next chunk, so a subscriber must copy whatever it wants to
                    // keep.
                    if (auto subscriber = weak.lock())
                        subscriber->receiveSamples (scratch.data(), n);
                }

                remaining -= n;
            }
        }
    }
}

// Returns once no publish or endBlock call is inside the gate. Pair it with unblockWriters and
// keep the work between them short, as blocks published meanwhile are lost.
void SamplePublisher::blockWriters() noexcept
{
    writersBlocked.store (true);

    while (activeWriters.load() > 0)
        std::this_thread::yield();
}

void SamplePublisher::unblockWriters() noexcept { writersBlocked.store (false); }

// Drops the given subscriber and any expired ones from every stream. A stream left with no
// subscribers is erased along with its ring and unread samples, which is why writers must be out
// first.
void SamplePublisher::removeSubscriber (const std::weak_ptr<SampleSubscriberIfc>& subscriber)
{
    blockWriters();

    for (auto& map : streams)
    {
        for (auto it = map.begin(); it != map.end();)
        {
            auto& list = it->second.subscribers;
            list.erase (
                std::remove_if (list.begin(), list.end(), [&] (const auto& s) { return s.expired() || sameSubscriber (s, subscriber); }),
                list.end());

            if (list.empty())
                it = map.erase (it);
            else
                ++it;
        }
    }

    unblockWriters();
}

void SamplePublisher::processRequests()
{
    RequestData r;

    while (requests.try_dequeue (r))
    {
        switch (r.kind)
        {
            case RequestData::subscribeKind:
            {
                // A subscriber listens to one stream at a time.
                removeSubscriber (r.subscriber);

                // The subscriber may have been destroyed while the request was queued; stopping
                // here avoids creating a stream for nobody.
                if (r.subscriber.expired())
                    break;

                auto& map = streams[r.direction];
                const auto key = std::make_pair (r.bus, r.channel);
                auto it = map.find (key);

                if (it == map.end())
                {
                    Entry entry;
                    entry.ring = std::make_unique<Ring>();
                    entry.ring->bufferSize.store (bufferSizes[r.direction].load());
                    // The ring is built beforehand so that the gate is closed only for the
                    // insertion.
                    blockWriters();
                    it = map.emplace (key, std::move (entry)).first;
                    unblockWriters();
                }

                // Needs no gate, because publish and endBlock touch only the ring and never the
                // subscriber list.
                it->second.subscribers.push_back (r.subscriber);

                if (auto s = r.subscriber.lock())
                    s->bufferSizeChanged (bufferSizes[r.direction].load());

                break;
            }

            case RequestData::unsubscribeKind: removeSubscriber (r.subscriber); break;

            case RequestData::flushKind:
                for (auto& map : streams)
                    for (auto& [key, entry] : map)
                        for (const auto& weak : entry.subscribers)
                            if (auto s = weak.lock())
                                s->flushed();

                // Set before the bits, as runPass measures the timeout from it. The mask holds one
                // bit per direction, so two directions would give 3.
                flushRequestedAt = clock();
                flushPending.store ((1 << numDirections) - 1);
                break;

            case RequestData::bufferSizeKind:
            {
                const int size = bufferSizes[r.direction].load();

                for (auto& [key, entry] : streams[r.direction])
                {
                    if (entry.ring != nullptr)
                        entry.ring->bufferSize.store (size);

                    for (const auto& weak : entry.subscribers)
                        if (auto s = weak.lock())
                            s->bufferSizeChanged (size);
                }

                break;
            }

            default: break;
        }
    }
}

// Counts streams, not subscribers: two subscribers on the same bus and channel count once, and a
// queued subscribe counts only after a pass has applied it.
int SamplePublisher::getNumStreams (int direction) const { return validDirection (direction) ? (int) streams[direction].size() : 0; }
