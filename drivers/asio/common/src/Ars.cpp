/*
 * Converts a stream of 32-bit samples between 44100, 48000 and 96000 Hz with a 32-phase filter and
 * hands the result to the caller's sink. arsCreate checks the rates, allocates a zeroed state and
 * stores in it the routine arsProcess will call: a pass-through for equal rates, or the resampler
 * for four listed pairs. The resampler keeps its phase and sample ring in that state from call to
 * call. The coefficient table is shared by all converters and filled once under a mutex. Separate
 * helpers reorder and shift sample buffers without a converter.
 */
#include "asio_common/Ars.h"

#include "ArsTable.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace asio_common
{
namespace
{
// With read and write index equal, the 33-tap window covers the oldest 33 of these 39 samples and
// leaves the newest six out.
constexpr int kHistory = 39;

struct ArsState;
using ProcessFn = int (*) (ArsConverter*, ArsState*, const int32_t*, uint32_t, ArsSink);

struct ArsState
{
    ProcessFn process;
    int32_t block[kArsBlockSamples];
    int32_t blockCount;
    int32_t history[kHistory];
    int32_t writeIndex;
    int32_t readIndex;
    // Input stored at the end of a call that the read index still has to move past.
    int32_t pending;
    uint32_t phase;
    uint32_t step;
    uint32_t modulus;
    int64_t multiplier;
};
// arsCreate allocates kArsStateBytes but clears sizeof (ArsState), so the two must agree.
static_assert (sizeof (ArsState) == kArsStateBytes, "converter state is 16,584 bytes");

int64_t gTable[kArsTableSize];
std::atomic<bool> gTableReady { false };
std::mutex gTableMutex;

struct Pair
{
    int32_t in, out;
    uint32_t step, modulus;
    int64_t multiplier;
};
// step / modulus is the rate ratio in lowest terms (48000 / 44100 = 160 / 147). The multiplier is
// 2^32 / modulus rounded down, which turns the phase into a 32-bit fraction.
constexpr Pair kPairs[4] = {
    { 48000, 96000, 1, 2, 0x80000000LL },
    { 48000, 44100, 160, 147, 0x1BDD2B8LL },
    { 44100, 48000, 147, 160, 0x1999999LL },
    { 96000, 48000, 2, 1, 0x100000000LL },
};

bool supportedRate (int32_t r) { return r == 44100 || r == 48000 || r == 96000; }

int passThrough (ArsConverter* c, ArsState*, const int32_t* samples, uint32_t count, ArsSink sink)
{
    sink (c, samples, count);
    return kArsOk;
}

inline void accumulate (const int32_t* x, const int64_t* h, int taps, int64_t& a, int64_t& b)
{
    for (int j = 0; j < taps; ++j)
    {
        const int64_t v = x[j] >> 1;
        a += v * h[2 * j];
        b += v * h[2 * j + 1];
    }
}

inline int32_t filterOutput (const ArsState& s, uint32_t row, int64_t fraction)
{
    const int64_t* h = gTable + row * kArsRowValues;
    int64_t a = 0, b = 0;
    // The window runs from the read index to the ring's end, then on from its start.
    const int first = kHistory - s.readIndex < kArsTaps ? kHistory - s.readIndex : kArsTaps;
    // With the read index at 10, 29 taps come from here and the last 4 from the ring's start.
    accumulate (s.history + s.readIndex, h, first, a, b);
    accumulate (s.history, h + 2 * first, kArsTaps - first, a, b);
    // Blends the two neighbouring phases by a 30-bit fraction. The scales cancel: halved input,
    // coefficient sum near 2^26, then 2^-32 * 2^30 * 2^-23 give a gain of about 1.
    int64_t y = ((int64_t (1) << 30) - fraction) * (a >> 32) + fraction * (b >> 32);
    y >>= 23;
    // Each phase sums to slightly more than 2^26, so full-scale input can leave the 32-bit range;
    // clamping keeps it from wrapping.
    if (y > INT32_MAX)
        return INT32_MAX;
    if (y < INT32_MIN)
        return INT32_MIN;
    return int32_t (y);
}

int resample (ArsConverter* c, ArsState* s, const int32_t* samples, uint32_t count, ArsSink sink)
{
    const int64_t n = count;
    int64_t consumed = 0;
    uint32_t produced = 0;
    for (;;)
    {
        // k counts the inputs to move on for this output. From 48000 to 96000 (step 1, modulus 2)
        // it alternates between 0 and 1, giving two outputs per input.
        s->phase += s->step;
        uint32_t k = 0;
        while (s->phase >= s->modulus)
        {
            s->phase -= s->modulus;
            ++k;
        }
        if (consumed + int64_t (k) - s->pending > n)
        {
            // Too little input is left, so the phase returns to its value before this step and the
            // next call repeats it.
            s->phase = s->phase + k * s->modulus - s->step;
            break;
        }
        if (s->pending > 0)
        {
            s->readIndex = int32_t ((s->readIndex + k) % kHistory);
            s->pending -= int32_t (k);
        }
        else
        {
            for (uint32_t i = 0; i < k; ++i)
            {
                s->history[s->writeIndex] = samples[consumed++];
                if (++s->writeIndex == kHistory)
                    s->writeIndex = 0;
                if (++s->readIndex == kHistory)
                    s->readIndex = 0;
            }
        }
        // The top five bits pick the row, the lower 27 the blend, times 8 to reach 30 bits. Phase
        // 1 of modulus 2 gives 2^31: row 16, fraction 0.
        const uint64_t scaled = uint64_t (s->phase) * uint64_t (s->multiplier);
        const uint32_t row = uint32_t (scaled >> 27) & 31u;
        const int64_t fraction = int64_t (scaled & ((uint64_t (1) << 27) - 1)) * 8;
        // A full block goes to the sink before the next sample, so any count fits.
        if (produced == kArsBlockSamples)
        {
            s->blockCount = int32_t (produced);
            sink (c, s->block, produced);
            produced = 0;
        }
        s->block[produced++] = filterOutput (*s, row, fraction);
    }
    // Leftover input goes into the ring now, since the caller's buffer is not kept; pending tells
    // the next call about it.
    for (; consumed < n; ++consumed)
    {
        s->history[s->writeIndex] = samples[consumed];
        if (++s->writeIndex == kHistory)
            s->writeIndex = 0;
        ++s->pending;
    }
    s->blockCount = int32_t (produced);
    // Sent even when empty, so the sink is called at least once per call.
    sink (c, s->block, produced);
    return kArsOk;
}
} // namespace

int arsInitTables (ArsAlloc)
{
    std::lock_guard<std::mutex> lock (gTableMutex);
    if (!gTableReady)
    {
        for (int i = 0; i < kArsTableSize; ++i)
            gTable[i] = kArsStoredTable[i];
        // Set after the copy, because arsTable reads the flag without the lock.
        gTableReady = true;
    }
    return kArsOk;
}

void arsReleaseTables (ArsFree) {}

const int64_t* arsTable() { return gTableReady ? gTable : nullptr; }
const int32_t* arsStoredTable() { return kArsStoredTable; }

// The caller fills size and both rates first. An error return leaves c unchanged.
int arsCreate (ArsConverter* c, ArsAlloc alloc)
{
    if (c == nullptr || c->size != sizeof (ArsConverter) || alloc == nullptr)
        return kArsInvalidArgument;
    if (!supportedRate (c->inRate) || !supportedRate (c->outRate))
        return kArsUnsupportedRates;
    const Pair* pair = nullptr;
    for (const Pair& p : kPairs)
        if (p.in == c->inRate && p.out == c->outRate)
            pair = &p;
    // Two supported rates may still form no pair: 44100 to 96000 is refused here.
    if (pair == nullptr && c->inRate != c->outRate)
        return kArsUnsupportedRates;
    auto* s = static_cast<ArsState*> (alloc (kArsStateBytes));
    if (s == nullptr)
        return kArsOutOfMemory;
    std::memset (static_cast<void*> (s), 0, sizeof (ArsState));
    if (pair == nullptr)
    {
        s->process = passThrough;
        c->delay = 0;
    }
    else
    {
        // The resampler reads the table: make sure it is there even when no one built it.
        arsInitTables (alloc);
        s->process = resample;
        s->step = pair->step;
        s->modulus = pair->modulus;
        s->multiplier = pair->multiplier;
        c->delay = kArsDelay;
    }
    c->state = s;
    return kArsOk;
}

int arsProcess (ArsConverter* c, const int32_t* samples, uint32_t count, ArsSink sink)
{
    if (c == nullptr || samples == nullptr || sink == nullptr || c->size != sizeof (ArsConverter))
        return kArsInvalidArgument;
    auto* s = static_cast<ArsState*> (c->state);
    if (s == nullptr || s->process == nullptr)
        return kArsNoState;
    return s->process (c, s, samples, count, sink);
}

void arsDestroy (ArsConverter* c, ArsFree free)
{
    if (c != nullptr && free != nullptr && c->state != nullptr)
        free (c->state);
}

namespace
{
// Writes the source column by column: 2 rows of 3 columns come out as elements 0, 3, 1, 4, 2, 5.
// The destination needs rows * columns samples and must not overlap the source. With a null source
// it is returned unwritten, though frames is still set.
int32_t* deinterleave (const SampleLayout* layout, int which, uint32_t* frames, int shift)
{
    if (layout == nullptr)
    {
        if (frames)
            *frames = 0;
        return nullptr;
    }
    if (frames)
        *frames = layout->frames;
    const int32_t* source = (which & 1) ? layout->sourceB : layout->sourceA;
    if (layout->destination == nullptr || source == nullptr)
        return layout->destination;
    int32_t* out = layout->destination;
    for (uint32_t j = 0; j < layout->columns; ++j)
        for (uint32_t r = 0; r < layout->rows; ++r)
            *out++ = source[size_t (r) * layout->columns + j] >> shift;
    return layout->destination;
}
} // namespace

int32_t* deinterleaveSamples (const SampleLayout* layout, int which, uint32_t* frames) { return deinterleave (layout, which, frames, 0); }

int32_t* deinterleaveSamplesShifted (const SampleLayout* layout, int which, uint32_t* frames)
{
    return deinterleave (layout, which, frames, 8);
}

void shiftSamplesDown (int32_t* samples, uint32_t count)
{
    if (samples == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
        samples[i] >>= 8;
}

} // namespace asio_common
