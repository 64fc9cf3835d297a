// The output frame-difference counter of an interrupt-audio stream: input frames counted minus output
// frames produced. It settles at -(output requests x frames per pass); one second at a limit, or half
// a second beyond it, declares the stream broken.
#pragma once

#include <cstdint>

struct FrameDiffCounter
{
    int64_t mValue = 0;
    int64_t mLowLimit = 0;
    int64_t mHighLimit = 0;
    int64_t mLastOut = 0;
    int64_t mExpected = 0;
    int32_t mOutMax = 0;
    int32_t mThreshold = 0;
    int32_t mHitLow = 0;
    int32_t mHitHigh = 0;
    int32_t mExceededLow = 0;
    int32_t mExceededHigh = 0;
    int32_t mStable = -1;
    const uint32_t* mpStreamingOutMax = nullptr;

    // Bound at each resume: the output request count it follows and the stream rate.
    void bind (const uint32_t* streamingOutMax, uint32_t rate);
    void onInput (uint32_t frames) { mValue += frames; }
    // True when the stream must restart.
    bool on_Output (uint32_t frames);
};
