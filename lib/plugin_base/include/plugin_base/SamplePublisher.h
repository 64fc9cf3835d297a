#pragma once

#include <juce_core/juce_core.h>

#include <concurrentqueue.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

/** Receives the samples of one published stream on the publisher's thread. */
class SampleSubscriberIfc
{
public:
    virtual ~SampleSubscriberIfc() = default;
    /** A chunk of the stream (at most 1024 samples). */
    virtual void receiveSamples (const float* samples, int count) = 0;
    /** The stream's delay in samples, on subscribing and whenever it changes. */
    virtual void bufferSizeChanged (int samples) { juce::ignoreUnused (samples); }
    /** A flush request was processed. */
    virtual void flushed() {}
};

/** Hands the audio that passes through the processor to meters and displays without ever making the
    audio thread wait.

    The audio thread copies each channel's block into a lock-free ring per subscribed stream; the
    publisher's thread ("SamplePublisher", waking at least every 16 ms) hands the samples to the
    subscribers in chunks. A stream is (direction, bus, channel): direction 0 the input buses, 1 the
    output buses, 2 a third set for displays. Subscriptions and settings travel to the thread through a
    lock-free queue, so any thread may call them at any time.
*/
class SamplePublisher : private juce::Thread
{
public:
    static constexpr int numDirections = 3;
    static constexpr uint32_t ringSize = 65536;
    static constexpr int chunkSize = 1024;
    static constexpr int wakeIntervalMs = 16;
    /** The delay of a stream leaves room for a whole chunk and one free slot in its ring. */
    static constexpr int maxBufferSize = (int) ringSize - chunkSize - 1;
    /** A direction whose audio code never ends a block gets its flush applied by the publisher's
        thread after this long. */
    static constexpr double flushTimeoutMs = 100.0;

    using Clock = std::function<double()>; // milliseconds

    /** runThread false: nothing runs until runPass() is called (for tests driving it by hand). */
    explicit SamplePublisher (bool runThread = true, Clock clock = {});
    ~SamplePublisher() override;

    /** The editor runs the thread while it is open: starts it again after stop (no effect unthreaded
        or when running). */
    void start();
    /** Ends the thread, waiting at most timeoutMs; false when it did not end in time. */
    bool stop (int timeoutMs);
    bool isRunning() const { return isThreadRunning(); }

    bool subscribe (int direction, int bus, int channel, std::weak_ptr<SampleSubscriberIfc> subscriber);
    bool unsubscribe (std::weak_ptr<SampleSubscriberIfc> subscriber);
    /** The delay of every stream of the direction, in samples (clamped to 0 ... maxBufferSize). */
    bool setBufferSize (int direction, int samples);
    bool flush();

    /** Audio thread: copies a block into the stream's ring when the stream has subscribers and room;
        otherwise drops the whole block. Never waits, locks or allocates. */
    void publish (int direction, int bus, int channel, const float* samples, int count) noexcept;

    /** Audio thread, after the block's publish calls for the direction: applies a pending flush. */
    void endBlock (int direction) noexcept;

    /** One pass of the publisher's thread: deliver (unless a flush is pending), then the requests. */
    void runPass();

    /** Publisher thread (or a test driving it): the number of streams of a direction. */
    int getNumStreams (int direction) const;

private:
    struct Ring
    {
        float samples[ringSize] {};
        std::atomic<uint32_t> writeIndex { 0 };
        std::atomic<uint32_t> readIndex { 0 };
        std::atomic<int> bufferSize { 0 };
    };

    struct Entry
    {
        std::unique_ptr<Ring> ring;
        std::vector<std::weak_ptr<SampleSubscriberIfc>> subscribers;
    };

    struct RequestData
    {
        enum Kind
        {
            subscribeKind = 0,
            unsubscribeKind = 1,
            flushKind = 2,
            bufferSizeKind = 3
        };

        int kind = 0;
        int direction = 0;
        int bus = 0;
        int channel = 0;
        std::weak_ptr<SampleSubscriberIfc> subscriber;
    };

    using StreamMap = std::map<std::pair<int, int>, Entry>;

    void run() override;
    bool queueRequest (RequestData request);
    void deliver();
    void processRequests();
    void removeSubscriber (const std::weak_ptr<SampleSubscriberIfc>& subscriber);
    void applyFlush (int direction) noexcept;
    void blockWriters() noexcept;
    void unblockWriters() noexcept;

    StreamMap streams[numDirections];
    moodycamel::ConcurrentQueue<RequestData> requests;
    std::atomic<int> bufferSizes[numDirections] {};
    std::atomic<int> flushPending { 0 };
    std::atomic<bool> writersBlocked { false };
    std::atomic<int> activeWriters { 0 };
    std::vector<float> scratch;
    Clock clock;
    double flushRequestedAt = 0.0;
    const bool threaded;
};
