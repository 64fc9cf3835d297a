#include "QVFramePatternObserver.h"

#include "usbdriver/DeviceGroups.h"

#include "kernel/Wdm.h"

#include <cstring>

void distributeFrames (uint32_t count, uint32_t* values, uint32_t base, int32_t total)
{
    if (total < 0)
        total = 0;
    int64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        values[i] = base;
        sum += base;
    }
    while (sum != total)
    {
        const int64_t d = total - sum;
        const int64_t step = int64_t (count) / (d < 0 ? -d : d);
        if (step == 0)
            break;
        for (int64_t i = 0; i < int64_t (count); i += step)
            values[i] = d > 0 ? values[i] + 1 : values[i] - 1;
        sum = 0;
        for (uint32_t i = 0; i < count; ++i)
            sum += values[i];
    }
}

void InitFramePattern (QVFramePatternObserver& o, uint32_t rate, uint32_t inBytesPerSample, uint32_t inChannels, uint32_t outBytesPerSample,
                       uint32_t outChannels, bool highSpeed, const UsbDeviceId* deviceId)
{
    DbgPrint ("InitFramePattern freq:%d bpsin:%d chin:%d bpsout:%d chout:%d\n", int (rate), int (inBytesPerSample), int (inChannels),
              int (outBytesPerSample), int (outChannels));
    if (inChannels == 0)
        inChannels = 2;
    o.mMark = 0;
    uint32_t length = 120;
    if (deviceId && (deviceId->is (UsbDeviceGroups::kShortPatternIf) || deviceId->is (UsbDeviceGroups::kForcedFormatIf)))
        length = 20;
    o.mHighSpeed = highSpeed ? 1 : 0;
    if (highSpeed)
    {
        length *= 8;
        if (length > QVFramePatternObserver::kMaxPattern)
            length = QVFramePatternObserver::kMaxPattern;
        length = length / 8 * 8;
    }
    o.mPatternLength = length;
    o.mInputFrameBytes = inBytesPerSample * inChannels;
    if (o.mInputFrameBytes == 0)
        o.mInputFrameBytes = 1;
    o.mOutputFrameBytes = outBytesPerSample * outChannels;
    o.mFramesPerMs = rate / 1000;
    o.mTolerance = highSpeed ? 1 : 2;
    if (deviceId && deviceId->is (UsbDeviceGroups::kExactRateIf) && (rate == 48000 || rate == 96000))
        o.mTolerance = 0;
    o.mBase = highSpeed ? rate / 1000 / 8 : rate / 1000;
    const uint64_t total = uint64_t (rate) * length / 1000 / (highSpeed ? 8 : 1);
    distributeFrames (length, o.mReference, o.mBase, int32_t (total));
    uint32_t* r = o.mReference;
    switch (rate)
    {
        case 32000:
        case 48000:
        case 64000:
        case 96000:
        case 128000:
        case 192000:
            for (uint32_t i = 0; i < length; ++i)
                r[i] = o.mBase;
            break;
        case 44100:
            for (uint32_t i = 0; i < length; ++i)
                r[i] = highSpeed ? 5 + (i & 1) + (i % 80 == 0 ? 1 : 0) : 44 + (i % 10 == 0 ? 1 : 0);
            break;
        case 88200:
            for (uint32_t i = 0; i < length; ++i)
                r[i] = highSpeed ? 11 + (i % 40 == 0 ? 1 : 0) : 88 + (i % 5 == 0 ? 1 : 0);
            break;
        case 176400:
            for (uint32_t i = 0; i < length; ++i)
                r[i] = highSpeed ? 22 + (i % 20 == 0 ? 1 : 0) : 176 + (i % 5 == 0 || i % 5 == 2 ? 1 : 0);
            break;
        default: break;
    }
    std::memcpy (o.mWorking, o.mReference, sizeof o.mReference);
    o.mLocked = 0;
    o.mOutputPosition = 0;
    o.mInputPosition = 0;
    o.mFeedbackFixPosition = -1;
    o.mMinimum = o.mBase - o.mTolerance;
    o.mMaximum = o.mBase + o.mTolerance;
    for (uint32_t k = 0; k < 5; ++k)
        distributeFrames (8, o.mMicro[k], o.mBase, int32_t (o.mFramesPerMs + k) - 2);
}

QVFramePatternObserver::QVFramePatternObserver() { InitFramePattern (*this, 44100, 2, 2, 2, 2, false, nullptr); }

bool QVFramePatternObserver::inRange (uint32_t count) const
{
    const int64_t base = mBase;
    return int64_t (count) >= base - mTolerance && int64_t (count) <= base + mTolerance;
}

void QVFramePatternObserver::advanceInput (uint32_t by)
{
    mInputPosition += by;
    if (mInputPosition >= mPatternLength)
        mInputPosition = 0;
}

bool QVFramePatternObserver::lockTest (const char* line)
{
    if (mLocked || mInputPosition != mMark)
        return false;
    if (line)
        DbgPrint ("%s", line);
    mLocked = 1;
    if (mpDevice)
        mpDevice->onFramepatternLocked();
    return true;
}

uint32_t QVFramePatternObserver::repair (IsocInputBlock& block, IsocPacketView& p, uint32_t headerBytes, uint32_t have)
{
    mLocked = 0;
    mMark = mInputPosition;
    const uint32_t count = mReference[mInputPosition];
    const uint32_t expected = count * mInputFrameBytes;
    // The fill stays inside the packet's slot of the block.
    const uint32_t end = headerBytes + expected < kIsocPacketSlot ? headerBytes + expected : kIsocPacketSlot;
    const uint32_t from = headerBytes + have;
    if (from < end && p.offset <= kIsocPacketSlot * block.packets - kIsocPacketSlot)
        std::memset (block.data + p.offset + from, 0, end - from);
    p.length = end > headerBytes ? end - headerBytes : 0;
    p.length = p.length / mInputFrameBytes * mInputFrameBytes;
    return count;
}

void QVFramePatternObserver::isocReadCompleteZandorix1 (IsocInputBlock& block, int32_t& errorCounter)
{
    for (uint32_t i = 0; i < block.packets; ++i)
    {
        IsocPacketView& p = block.packet[i];
        // A packet whose status failed or whose bytes cannot hold its header and the frames its first byte
        // names carries no count of its own: the first byte would be stale data of an earlier transfer.
        const bool received = p.status >= 0 && p.length >= 1 && p.offset + 1 <= kIsocPacketSlot * block.packets;
        uint32_t count = received ? block.data[p.offset] : 0;
        const bool whole = received && p.length >= kLinkHeaderBytes + count * mInputFrameBytes;
        if (!whole || !inRange (count))
        {
            ++errorCounter;
            const uint32_t got = count;
            const uint32_t have = whole ? count * mInputFrameBytes : 0;
            count = repair (block, p, kLinkHeaderBytes, have);
            DbgPrint ("QVFramePatternObserver::isocReadCompleteZandorix1 repair len:%d expected frames:%d new:%d\n", int (got), int (count),
                      int (p.length));
        }
        else
        {
            p.length = count * mInputFrameBytes;
        }
        mWorking[mInputPosition] = count;
        advanceInput (1);
        if (lockTest ("FramePattern Locked - reset nErrorCounter\n"))
            errorCounter = 0;
    }
}

int32_t QVFramePatternObserver::isocReadCompleteRegular (IsocInputBlock& block, int32_t errors)
{
    for (uint32_t i = 0; i < block.packets; ++i)
    {
        IsocPacketView& p = block.packet[i];
        uint32_t count = p.length / mInputFrameBytes;
        if (p.length % mInputFrameBytes)
        {
            DbgPrint ("FPO frame not aligned - received %d bytes\n", int (p.length));
            p.length = count * mInputFrameBytes;
        }
        if (!inRange (count))
        {
            ++errors;
            const uint32_t got = p.length;
            count = repair (block, p, 0, p.length < kIsocPacketSlot ? p.length : kIsocPacketSlot);
            DbgPrint ("QVFramePatternObserver::isocReadCompleteRegular repair len:%d expected frames:%d new:%d\n", int (got), int (count),
                      int (p.length));
        }
        mWorking[mInputPosition] = count;
        advanceInput (1);
        if (lockTest ("FramePattern Locked - reset nErrorCounter\n"))
            errors = 0;
    }
    return errors;
}

bool QVFramePatternObserver::onFeedback (uint8_t* entries, uint32_t count)
{
    bool result = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* entry = entries + 4 * i;
        int32_t value = int8_t (entry[0]);
        if (!inRange (uint32_t (value)) || value < 0)
        {
            mLocked = 0;
            result = false;
            mMark = mInputPosition;
            entry[0] = uint8_t (mReference[mInputPosition] & 0xFF);
            value = int32_t (mReference[mInputPosition]);
        }
        mWorking[mInputPosition] = uint32_t (value);
        advanceInput (1);
        if (lockTest (nullptr))
            result = true;
    }
    return result;
}

bool QVFramePatternObserver::onFeedbackHighSpeed (const uint8_t* entries, uint32_t count)
{
    bool result = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = entries + 4 * i;
        const int32_t k = int32_t (entry[0]) - int32_t (mFramesPerMs) + 2;
        const uint32_t at = mInputPosition;
        if (k < 0 || k > 4)
        {
            if (mLocked)
            {
                DbgPrint ("FEEDBACK FramePattern Lost Sync\n");
                mLocked = 0;
                result = false;
            }
            mMark = at;
            for (uint32_t j = 0; j < 8 && at + j < kMaxPattern; ++j)
                mWorking[at + j] = mReference[at + j];
            mFeedbackFixPosition = int32_t (at);
        }
        else
        {
            for (uint32_t j = 0; j < 8 && at + j < kMaxPattern; ++j)
                mWorking[at + j] = mMicro[k][j];
            if (mFeedbackFixPosition >= 0 && uint32_t (mFeedbackFixPosition) < mPatternLength)
            {
                const int32_t previous = int32_t (entry[1]) - int32_t (mFramesPerMs) + 2;
                if (previous >= 0 && previous <= 4)
                {
                    DbgPrint ("mFeedbackInPosToFix:%d with:%d\n", int (mFeedbackFixPosition), int (entry[1]));
                    for (uint32_t j = 0; j < 8 && uint32_t (mFeedbackFixPosition) + j < kMaxPattern; ++j)
                        mWorking[uint32_t (mFeedbackFixPosition) + j] = mMicro[previous][j];
                }
                else
                {
                    DbgPrint ("mFeedbackInPosToFix:%d - not possible with:%d lBase:%d uBaseExpectedLength:%d\n", int (mFeedbackFixPosition),
                              int (entry[1]), int (mBase), int (mFramesPerMs));
                }
            }
            mFeedbackFixPosition = -1;
        }
        advanceInput (8);
        if (lockTest ("FEEDBACK FramePattern Locked\n"))
            result = true;
    }
    return result;
}

uint32_t QVFramePatternObserver::nextOutputBytes() { return nextOutputFrames() * mOutputFrameBytes; }

uint32_t QVFramePatternObserver::nextOutputFrames()
{
    const uint32_t frames = mWorking[mOutputPosition];
    if (++mOutputPosition >= mPatternLength)
        mOutputPosition = 0;
    return frames;
}
