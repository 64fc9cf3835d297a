#pragma once

#include "plugin_base/LatestValueExchange.h"

#include <atomic>
#include <cmath>
#include <cstdint>

/** A second-order delay-locked loop that turns the time stamps of successive audio blocks into a steady
    linear relation between a running sample count and time.

    update() and reset() belong to one thread (the filter's owner side); the filter publishes its state
    after each of them, and exactly one other thread reads that publication through positionAtTime().
    The bandwidth may be set from any thread.
*/
class StreamClockFilter
{
public:
    struct Snapshot
    {
        bool valid = false;
        double timeNow = 0.0;
        double timeNext = 0.0;
        double filteredPeriod = 0.0;
        int64_t countNow = 0;
        int64_t countNext = 0;
    };

    /** A sample position with its fractional part in [0, 1). */
    struct Position
    {
        int64_t integer = 0;
        double fraction = 0.0;
    };

    static constexpr double initialBandwidth = 0.999999;

    StreamClockFilter() noexcept = default;

    /** Owner thread: restarts the loop for blocks of nper frames at the given rate. */
    void reset (double rate, int nper) noexcept
    {
        first = true;
        nominalFrames = nper;
        inverseFrames = nper != 0 ? 1.0 / nper : 0.0;
        inverseRate = rate != 0.0 ? 1.0 / rate : 0.0;
        nominalPeriod = rate != 0.0 ? nper / rate : 0.0;
        state.valid = false;
        exchange.publish (state);
        late = false;
        initialised = true;
    }

    /** Owner thread: feeds one block (time stamp t in seconds, frames in the block); returns the filtered
        time of the block. */
    double update (double t, int frames) noexcept
    {
        if (!initialised)
            return state.timeNow;

        if (first)
        {
            state.countNow = frames;
            state.countNext = frames + (int64_t) nominalFrames;
            state.timeNow = t;
            state.timeNext = t + nominalPeriod;
            state.filteredPeriod = nominalPeriod;
            state.valid = true;
            exchange.publish (state);
            first = false;
            return state.timeNow;
        }

        const double predicted = state.timeNow + frames * inverseFrames * (state.timeNext - state.timeNow);
        const double err = t - predicted;

        if (err >= 3.0 * nominalPeriod)
            late = true;

        const double omega = frames * inverseRate * (bandwidth.load (std::memory_order_relaxed) * 6.28318530717959);
        state.countNow += frames;
        state.countNext = state.countNow + nominalFrames;
        state.timeNow = predicted;
        state.valid = true;
        state.timeNext = predicted + 1.4142135623731 * omega * err + state.filteredPeriod;
        state.filteredPeriod += omega * omega * err;
        exchange.publish (state);
        return state.timeNow;
    }

    /** Reader of the other thread: the sample position at time t from the newest publication, or 0 while
        there is no valid one. */
    Position positionAtTime (double t) noexcept
    {
        exchange.take (snapshot);
        return positionAtTime (snapshot, t);
    }

    static Position positionAtTime (const Snapshot& s, double t) noexcept
    {
        const double span = s.timeNext - s.timeNow;

        if (!s.valid || !(span >= 1e-6 || span <= -1e-6))
            return {};

        const double x = (double) (s.countNext - s.countNow) * (t - s.timeNow) / span;
        const double whole = std::floor (x);

        if (!(std::abs (whole) < 9.0e18))
            return {};

        return { s.countNow + (int64_t) whole, x - whole };
    }

    /** Owner thread: the filter's own current state. */
    const Snapshot& current() const noexcept { return state; }

    bool isLate() const noexcept { return late; }

    /** Owner thread: whether a block of `frames` at time t would be late (update() would set the flag),
        without feeding it. */
    bool wouldBeLate (double t, int frames) const noexcept
    {
        if (!initialised || first)
            return false;
        const double predicted = state.timeNow + frames * inverseFrames * (state.timeNext - state.timeNow);
        return t - predicted >= 3.0 * nominalPeriod;
    }

    double getBandwidth() const noexcept { return bandwidth.load (std::memory_order_relaxed); }
    void setBandwidth (double b) noexcept { bandwidth.store (b, std::memory_order_relaxed); }

    /** Moves the bandwidth a small step towards target (called once per reader block). */
    void relaxBandwidth (double target) noexcept
    {
        const double b = bandwidth.load (std::memory_order_relaxed);
        bandwidth.store (b - (b - target) * 0.0007, std::memory_order_relaxed);
    }

private:
    Snapshot state;
    LatestValueExchange<Snapshot> exchange;
    Snapshot snapshot; // the consumer's copy of the last publication taken

    int nominalFrames = 0;
    double inverseFrames = 0.0;
    double inverseRate = 0.0;
    double nominalPeriod = 0.0;
    std::atomic<double> bandwidth { initialBandwidth };
    bool first = true;
    bool late = false;
    bool initialised = false;
};
