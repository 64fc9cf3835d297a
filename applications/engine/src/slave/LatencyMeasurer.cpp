/*
 * Measures a round trip with a state machine that analyzeBuffer advances once per buffer. Each
 * attempt runs from Waiting through Idle to SendMarker, where sendMarkerIfDue writes the marker,
 * and then Measuring ends in Result or TimedOut. The caller has to run analyzeBuffer before
 * sendMarkerIfDue in every buffer until isFinished is true.
 */
#include "slave/LatencyMeasurer.h"

#include <algorithm>

LatencyMeasurer::LatencyMeasurer (uint32_t required, Clock c, AudioThreadLog* l)
    : requiredResults (required), clock (std::move (c)), log (l)
{
    // Reserved here so that storing a result on the audio thread does not allocate.
    results.reserve (requiredResults);
    reset (1000);
}

LatencyMeasurer::~LatencyMeasurer() = default;

void LatencyMeasurer::updateFinished()
{
    const bool now = results.size() >= requiredResults;
    if (finished.exchange (now) != now && hasListeners.load())
        sendChangeMessage();
}

void LatencyMeasurer::reset (uint32_t delayMs)
{
    spreadRestarts = 0;
    timeoutRetries = 0;
    results.clear();
    sampleCount = 0;
    result = 0;
    updateFinished();
    deadline = now() + delayMs;
    state = Waiting;
}

void LatencyMeasurer::restart()
{
    // Unlike reset, this keeps both retry counters and leaves the deadline to the caller, so
    // repeated restarts still reach their limit.
    results.clear();
    sampleCount = 0;
    result = 0;
    updateFinished();
    state = Waiting;
}

bool LatencyMeasurer::analyzeBuffer (const float* const* inputs, uint32_t numChannels, uint32_t numFrames)
{
    switch (state.load())
    {
        case Idle:
            if (!finished)
                state = SendMarker;
            return true;

        case Waiting:
            if (now() > deadline)
                state = Idle;
            return true;

        case TimedOut:
            if (log != nullptr)
                log->add (AudioThreadLog::Event::MeasurementTimeout);
            if (timeoutRetries < kMaxRetries)
            {
                ++timeoutRetries;
                deadline = now() + kPauseMs;
                state = Waiting;
            }
            else
            {
                if (log != nullptr)
                    log->add (AudioThreadLog::Event::MeasurementGaveUp);
                finished = true; // no change message: nobody waits for a result that never comes
                state = Idle;
            }
            return true;

        case SendMarker: return true;

        case Measuring:
        {
            if (inputs == nullptr)
                numChannels = 0;
            if (numChannels > 0)
            {
                float lo = 0.0f, hi = 0.0f;
                for (uint32_t ch = 0; ch < numChannels; ++ch)
                    for (uint32_t i = 0; i < numFrames; ++i)
                    {
                        lo = std::min (lo, inputs[ch][i]);
                        hi = std::max (hi, inputs[ch][i]);
                    }
                if (lo <= -0.3f && hi >= 0.99f)
                {
                    reset (0);
                    return false;
                }
            }
            for (uint32_t i = 0; i < numFrames; ++i)
            {
                for (uint32_t ch = 0; ch < numChannels; ++ch)
                    if (std::abs (inputs[ch][i]) >= (float) kPulseThreshold)
                    {
                        // The count starts at one buffer length. With 128 frames and a pulse at
                        // frame 10 of the second buffer after the marker, the result is 128 + 128
                        // + 10 = 266.
                        result = sampleCount;
                        sampleCount = 0;
                        state = Result;
                        return true;
                    }
                result = 0;
                // The loop goes on after a timeout, so a pulse later in this same buffer still
                // turns the state into Result.
                if (now() - markerTime > kAttemptTimeoutMs)
                    state = TimedOut;
                ++sampleCount;
            }
            return true;
        }

        case Result:
        {
            if (log != nullptr)
                log->add (AudioThreadLog::Event::MeasurementResult, (int64_t) results.size(), result);
            if (results.size() < results.capacity())
                results.push_back (result);
            std::sort (results.begin(), results.end());
            median = results[results.size() / 2];
            const int32_t range = results.back() - results.front();
            if (log != nullptr)
                log->add (AudioThreadLog::Event::MeasurementRange, results.front(), results.back());
            // maxSpread is 0, so 266 and 267 already discard the whole series. After ten restarts
            // differing results are kept, and the fifth one finishes the measurement with their
            // median.
            if (range > maxSpread)
            {
                if (spreadRestarts < kMaxRetries)
                {
                    ++spreadRestarts;
                    restart();
                }
                else if (log != nullptr)
                    log->add (AudioThreadLog::Event::MeasurementSpreadMax);
            }
            updateFinished();
            deadline = now() + kPauseMs;
            state = Waiting;
            return true;
        }
    }
    return true;
}

bool LatencyMeasurer::sendMarkerIfDue (uint8_t* block, uint32_t blockLength, uint32_t bufferSize)
{
    if (finished || state != SendMarker || block == nullptr || blockLength < 2)
        return false;
    // Low byte first: 0x40EC goes out as EC 40.
    block[0] = (uint8_t) (kMarker & 0xff);
    block[1] = (uint8_t) (kMarker >> 8);
    markerTime = now();
    sampleCount = (int32_t) bufferSize;
    state = Measuring;
    return true;
}
