#pragma once
// Round-trip latency of the instrument: a marker goes out in one buffer's outgoing side data, the
// instrument answers with a near full-scale pulse on its inputs, and the samples in between are
// counted. Five agreeing results finish a measurement; their median is the latency.
#include "slave/AudioThreadLog.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class LatencyMeasurer : public juce::ChangeBroadcaster
{
public:
    /** A millisecond counter; the audio thread reads it, so it must not block or allocate. */
    using Clock = std::function<double()>;

    enum State : int32_t
    {
        Idle = 0,
        Waiting = 1,
        TimedOut = 2,
        SendMarker = 3,
        Measuring = 4,
        Result = 5,
    };

    static constexpr uint16_t kMarker = 0x40EC;
    static constexpr int kMaxRetries = 10;
    static constexpr double kPulseThreshold = 0.98;
    static constexpr double kAttemptTimeoutMs = 1000.0;
    static constexpr double kPauseMs = 100.0;

    /** log receives the measurer's lines (null: none are kept). */
    explicit LatencyMeasurer (uint32_t requiredResults = 5, Clock clock = {}, AudioThreadLog* log = nullptr);
    ~LatencyMeasurer() override;

    /** One step per buffer switch; false only when the input looks disturbed (then all is reset). */
    bool analyzeBuffer (const float* const* inputs, uint32_t numChannels, uint32_t numFrames);
    void reset (uint32_t delayMs);
    void restart();

    /** Listeners of the change message go through here, so that without any the audio thread
        posts nothing. */
    void addListener (juce::ChangeListener* l)
    {
        addChangeListener (l);
        hasListeners = true;
    }

    bool isFinished() const { return finished.load(); }
    int32_t getMedian() const { return median; }
    State getState() const { return (State) state.load(); }

    /** The buffer switch's marker step: when a marker is due, writes it into the first two bytes of
        the (already cleared) outgoing block and starts counting. False when none was due or the
        block is shorter than the marker. */
    bool sendMarkerIfDue (uint8_t* block, uint32_t blockLength, uint32_t bufferSize);

    // Read by the end-of-measurement job after finished is seen.
    std::atomic<int32_t> spreadRestarts { 0 };
    std::atomic<int32_t> timeoutRetries { 0 };
    std::vector<int32_t> getResults() const { return results; }

private:
    void updateFinished();
    double now() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }

    const uint32_t requiredResults;
    std::vector<int32_t> results;
    std::atomic<bool> finished { false };
    int32_t median = 0;
    int32_t sampleCount = 0;
    int32_t result = 0;
    double markerTime = 0;
    double deadline = 0;
    const int32_t maxSpread = 0;
    std::atomic<int32_t> state { Idle };
    std::atomic<bool> hasListeners { false };
    Clock clock;
    AudioThreadLog* log;
};
