#pragma once
// Log lines of the audio thread, kept without allocating or locking and written later by another
// thread (the slave's timer 3 or the end-of-measurement job): events with their numbers in a fixed
// ring, and plain counts for the warnings that can repeat every block.
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

class AudioThreadLog
{
public:
    enum class Event : uint8_t
    {
        MeasurementTimeout,   // "Timeout during latency measurement!"
        MeasurementGaveUp,    // "Unable to measure latency, no more attempts will be done"
        MeasurementResult,    // a = number, b = samples
        MeasurementRange,     // a = min, b = max
        MeasurementSpreadMax, // too much spread, already restarted the maximum number of times
        MeasurementDisturbed, // "Restarting device due to fatal error while meauring latency"
        FrameClamped,         // a = frames, b = inputs, c = outputs from the driver
        SideDataClamped,      // a = incoming, b = outgoing lengths from the driver
        EditorGivenUp,        // the editor's plug-in connection is gone: shared memory no longer used
    };

    enum class Count : uint8_t
    {
        EditorTimeout,    // "Timed out waiting for output from the client"
        StaleOutputReset, // "Client output available notification reset"
        StaleInputReset,  // "Input available notification reset"
        StrangeCallback,  // a callback without frames or channels
        numCounts
    };

    struct Entry
    {
        Event event;
        int64_t a = 0, b = 0, c = 0;
    };

    /** Audio thread only (one producer). Dropped when the ring is full; the drops are counted. */
    void add (Event e, int64_t a = 0, int64_t b = 0, int64_t c = 0) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 == 0)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return;
        }
        ring[(size_t) start1] = Entry { e, a, b, c };
        fifo.finishedWrite (1);
    }
    void count (Count c) noexcept { counts[(size_t) c].fetch_add (1, std::memory_order_relaxed); }

    /** Any thread but the audio thread; one consumer at a time. Writes everything to the log. */
    void flush();

private:
    static constexpr int kCapacity = 256;
    juce::AbstractFifo fifo { kCapacity };
    std::array<Entry, kCapacity> ring {};
    std::array<std::atomic<uint32_t>, (size_t) Count::numCounts> counts {};
    std::atomic<uint32_t> dropped { 0 };
    juce::CriticalSection flushLock;
};
