/*
 * Smooths a coarse millisecond clock into a steady nanosecond time for an audio stream and reports
 * it with the sample position in an ASIO time record. update takes one block of frames: it moves
 * the position on, reads the clock and feeds the pair to one or both of two running line fits,
 * which take turns so that old points drop out. fillAsioTime copies the latest result out and
 * leaves the filter's own state alone. reset starts everything afresh and also runs in the
 * constructor.
 */
#include "asio_client/QVTimestampFilter.h"

#include "win32/Sync.h"
#include "zqcore/userruntime.h"

#include <cmath>
#include <cstring>

namespace asio_client
{

namespace
{
uint32_t systemClock() { return win32::timeGetTime(); }
void clearFit (QVTimestampFilter::Fit& f) { f = QVTimestampFilter::Fit {}; }
} // namespace

QVTimestampFilter::QVTimestampFilter (uint32_t periodMs, Clock clock) : mClock (clock ? clock : systemClock)
{
    timerPeriod = periodMs;
    if (periodMs != 0)
    {
        // timerPeriod remembers what the destructor must undo: the request is cut to 20 ms, and
        // zero means none was made or it failed.
        timerPeriod = periodMs > 20 ? 20 : periodMs;
        if (win32::timeBeginPeriod (timerPeriod) != 0)
            timerPeriod = 0;
    }
    reset (256, 44100, 256);
}

QVTimestampFilter::~QVTimestampFilter()
{
    if (timerPeriod != 0)
        win32::timeEndPeriod (timerPeriod);
}

void QVTimestampFilter::reset (int frames, int rate, int minimumFrames)
{
    valid = 0;
    sampleRate = uint64_t (int64_t (rate));
    if (sampleRate == 0)
        sampleRate = 44100;
    if (sampleRate > 768000)
        sampleRate = 768000;
    const int clamped = frames < 1 ? 1 : frames > 16384 ? 16384 : frames;
    bufferFrames = uint64_t (int64_t (minimumFrames));
    if (bufferFrames < uint64_t (clamped))
        bufferFrames = uint64_t (clamped);
    samplePosition = 0;
    smoothedTime = 0;
    // Nanoseconds per buffer, rounded down: 256 frames at 44100 give 5804988.
    bufferPeriod = bufferFrames * 1000000000ull / sampleRate;
    clearFit (fitA);
    clearFit (fitB);
    updateCount = 0;
    phase = 0;
    phaseCount = 0;
}

// Adds a point to a running least-squares fit and returns the line's value at x. The first point
// has dx 0, hence slope 0, and returns y. After (256, 10000000), the point (512, 16000000) gives
// means 384 and 13000000, slope 384000000 / 16384 = 23437 and result 13000000 + 23437 * 128 =
// 15999936.
uint64_t QVTimestampFilter::fitSample (Fit& f, uint64_t x, uint64_t y)
{
    f.count += 1;
    f.sumX += x;
    f.meanX = f.sumX / f.count;
    f.sumY += y;
    f.meanY = f.sumY / f.count;
    const uint64_t dx = x - f.meanX;
    const uint64_t dy = y - f.meanY;
    f.sumProducts += dx * dy;
    f.sumSquares += dx * dx;
    const uint64_t slope = f.sumSquares ? f.sumProducts / f.sumSquares : 0;
    return f.meanY + slope * dx;
}

void QVTimestampFilter::update (int frames)
{
    const uint64_t before = smoothedTime;
    samplePosition += uint64_t (int64_t (frames));
    updateCount += 1;
    phaseCount += 1;
    const uint64_t y = uint64_t (mClock()) * 1000000ull;
    const uint64_t x = samplePosition;
    // Each phase lasts 256 updates. A fit is cleared and then fed for one whole phase beside the
    // other before its result is used, so the output never comes from a freshly emptied fit,
    // except after reset.
    switch (phase)
    {
        case 0:
            smoothedTime = fitSample (fitA, x, y);
            if (phaseCount >= 256)
            {
                clearFit (fitB);
                phaseCount = 0;
                phase = 1;
            }
            break;
        case 1:
            smoothedTime = fitSample (fitA, x, y);
            fitSample (fitB, x, y);
            if (phaseCount >= 256)
            {
                phaseCount = 0;
                phase = 2;
            }
            break;
        case 2:
            smoothedTime = fitSample (fitB, x, y);
            if (phaseCount >= 256)
            {
                clearFit (fitA);
                phaseCount = 0;
                phase = 3;
            }
            break;
        case 3:
            smoothedTime = fitSample (fitB, x, y);
            fitSample (fitA, x, y);
            if (phaseCount >= 256)
            {
                phaseCount = 0;
                phase = 0;
            }
            break;
        default:
            phase = 0;
            phaseCount = 1;
            clearFit (fitA);
            smoothedTime = fitSample (fitA, x, y);
            break;
    }
    smoothedTime -= bufferPeriod;
    // Where the output passes from one fit to the other the two may disagree: the time never falls.
    if (updateCount > 1 && smoothedTime < before)
        smoothedTime = before;
}

void QVTimestampFilter::fillAsioTime (ASIOTimeRecord* time, double* lastRate)
{
    if (!time)
        return;
    std::memset (time, 0, sizeof *time);
    time->speed = 1.0;
    time->flags = kSystemTimeValid | kSamplePositionValid | kSampleRateValid;
    time->sampleRate = double (sampleRate);
    if (lastRate && (*lastRate != time->sampleRate || std::isnan (*lastRate) || std::isnan (time->sampleRate)))
    {
        Core::debugPrint ("cASIOTimeLastSamplerate != pASIOTime->timeInfo.sampleRate\n");
        *lastRate = time->sampleRate;
        time->flags |= kSampleRateChanged;
    }
    // Each 64-bit value is split into two words: position 0x100000005 gives Hi 1 and Lo 5.
    time->samplePositionHi = uint32_t (samplePosition >> 32);
    time->samplePositionLo = uint32_t (samplePosition);
    time->timeCodeSamplesHi = time->samplePositionHi;
    time->timeCodeSamplesLo = time->samplePositionLo;
    time->systemTimeHi = uint32_t (smoothedTime >> 32);
    time->systemTimeLo = uint32_t (smoothedTime);
}

} // namespace asio_client
