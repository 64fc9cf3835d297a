#include "FrameDiffCounter.h"

#include "kernel/Wdm.h"

void FrameDiffCounter::bind (const uint32_t* streamingOutMax, uint32_t rate)
{
    mValue = 0;
    mLowLimit = mHighLimit = mExpected = 0;
    mThreshold = int32_t (rate);
    mpStreamingOutMax = streamingOutMax;
    mOutMax = 0;
    mLastOut = 0;
    mHitLow = mHitHigh = mExceededLow = mExceededHigh = 0;
    mStable = -1;
}

bool FrameDiffCounter::on_Output (uint32_t frames)
{
    bool changed = false;
    if (mpStreamingOutMax && int32_t (*mpStreamingOutMax) != mOutMax)
    {
        DbgPrint ("FrameDiffCounter *mpStreamingOutMax(%d) changed(or init)\n", int (*mpStreamingOutMax));
        mOutMax = int32_t (*mpStreamingOutMax);
        changed = true;
    }
    if (int64_t (frames) != mLastOut)
    {
        DbgPrint ("FrameDiffCounter mLastOut(%d) changed to numFrames(%d)\n", int (mLastOut), int (frames));
        mLastOut = frames;
        changed = true;
    }
    if (changed)
    {
        mExpected = -(int64_t (mOutMax) * mLastOut);
        mLowLimit = mExpected - 2 * mLastOut;
        mHighLimit = mExpected + mLastOut;
        DbgPrint ("FrameDiffCounter limits: %d to %d\n", int (mLowLimit), int (mHighLimit));
    }
    mValue -= frames;
    if (mValue != mExpected)
    {
        mStable = 0;
        if (mValue <= mLowLimit)
        {
            mHitHigh = mExceededHigh = 0;
            if (mValue == mLowLimit)
            {
                mHitLow += int32_t (frames);
                if (mHitLow >= mThreshold)
                {
                    DbgPrint ("MUST RESTART (hit low) \n");
                    return true;
                }
            }
            else
            {
                mExceededLow += int32_t (frames);
                if (mExceededLow >= mThreshold / 2)
                {
                    DbgPrint ("MUST RESTART (exceeded low) \n");
                    return true;
                }
            }
        }
        else if (mValue >= mHighLimit)
        {
            mHitLow = mExceededLow = 0;
            if (mValue == mHighLimit)
            {
                mHitHigh += int32_t (frames);
                if (mHitHigh >= mThreshold)
                {
                    DbgPrint ("MUST RESTART (hit high) \n");
                    return true;
                }
            }
            else
            {
                mExceededHigh += int32_t (frames);
                if (mExceededHigh >= mThreshold / 2)
                {
                    DbgPrint ("MUST RESTART (exceeded high) \n");
                    return true;
                }
            }
        }
        return false;
    }
    if (mStable != -1)
    {
        mStable += int32_t (frames);
        if (mStable >= mThreshold)
        {
            DbgPrint ("FrameDiffCounter detected expected state. reset counters.\n");
            mHitLow = mHitHigh = mExceededLow = mExceededHigh = 0;
            mStable = -1;
        }
    }
    return false;
}
