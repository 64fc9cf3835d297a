#include "plugin_base/ResamplingStream.h"

#include "plugin_base/HostType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace
{
// The kernel rows are read in groups of four taps; the three taps past the 33rd are zero.
struct alignas (16) KernelRow
{
    float taps[ResamplingStream::paddedTaps];
};

struct InterpolationKernel
{
    KernelRow phase[ResamplingStream::numPhases];
    KernelRow next[ResamplingStream::numPhases];
};

// The interpolation kernel. Phase p, tap j weighs window sample j (the ring sample at the read position's
// integer - 16 + j) by h (j - 15 - (2p + 1) / 64), h a symmetric low-pass prototype: the output is the
// writer's audio 63/64 of a writer sample before the read position. The table samples h at
// x = +-(i + 1/2) / 32, i = 0..511 (h is 0 from 16 + 1/64 on, so every phase's last tap is 0); the pair
// of phase 31 (phase 0 one tap later) lies on the same grid.
//
// Phase 0's taps 13 to 17 and its first tap are given: six of the 512 samples, which set the cutoff near
// 0.9 of the writer's Nyquist frequency. The others make the least-squares prototype through them whose
// response is closest to 1 below the pass edge and to 0 above the stop edge, where the images of the
// writer's audio band fall (weighted 10^7 to 1), with the taps of every phase summing to 1 / outputScale.
// At 48 kHz its response is within 0.12 dB up to 18 kHz (0.08 dB low at 1 kHz, as the given taps sum
// short of the DC gain), -0.7 dB at 20 kHz, -3.4 dB at 21 kHz, -37 dB at 24 kHz and below -116 dB from
// 28.8 kHz on: a 1 kHz tone keeps its images more than 110 dB down at every host rate.
struct KernelDesign
{
    double cutoff = 0.5;         // cycles per writer sample: the writer's Nyquist frequency
    double halfTransition = 0.1; // the pass and stop edges lie this far on either side (19.2 and 28.8 kHz)
    double stopWeight = 1e7;
};

constexpr int gridSamples = 512; // h at (i + 1/2) / 32
constexpr int givenCount = 6;
// Phase 0's first tap and taps 13 to 17, at their grid samples.
constexpr struct
{
    int sample;
    double tap;
} givenTaps[givenCount] = {
    { 480, 3.637271e-05 }, { 64, -0.002625838 }, { 32, 0.002611223 }, { 0, 0.02808614 }, { 31, 0.003533641 }, { 63, -0.003010949 },
};

// The grid sample of phase p, tap j, which lies at x = (32j - p - 480.5) / 32 (-1: past the prototype's end).
int gridSample (int p, int j) noexcept
{
    const int n = ResamplingStream::numPhases * j - p - 481;
    const int i = n >= 0 ? n : -n - 1;
    return i < gridSamples ? i : -1;
}

// Solves a x = b in place (Gaussian elimination with partial pivoting; a is n x n, row major).
void solveInPlace (std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int c = 0; c < n; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs (a[(size_t) r * n + c]) > std::abs (a[(size_t) pivot * n + c]))
                pivot = r;
        if (pivot != c)
        {
            std::swap_ranges (a.begin() + (ptrdiff_t) c * n, a.begin() + (ptrdiff_t) (c + 1) * n, a.begin() + (ptrdiff_t) pivot * n);
            std::swap (b[(size_t) c], b[(size_t) pivot]);
        }
        const double* rowC = &a[(size_t) c * n];
        for (int r = c + 1; r < n; ++r)
        {
            double* rowR = &a[(size_t) r * n];
            const double f = rowR[c] / rowC[c];
            if (f == 0.0)
                continue;
            for (int k = c; k < n; ++k)
                rowR[k] -= f * rowC[k];
            b[(size_t) r] -= f * b[(size_t) c];
        }
    }
    for (int c = n - 1; c >= 0; --c)
    {
        double v = b[(size_t) c];
        for (int k = c + 1; k < n; ++k)
            v -= a[(size_t) c * n + k] * b[(size_t) k];
        b[(size_t) c] = v / a[(size_t) c * n + c];
    }
}

// The prototype's grid samples, in table units (each phase's taps sum to 1 / outputScale).
std::vector<double> designPrototype (const KernelDesign& d)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double top = ResamplingStream::numPhases / 2.0; // the grid's own Nyquist frequency
    // The response: H (f) = sum over i of scale * h_i * cos (2 pi f x_i).
    const double scale = 2.0 * ResamplingStream::outputScale / ResamplingStream::numPhases;
    const double passEdge = d.cutoff - d.halfTransition, stopEdge = d.cutoff + d.halfTransition;
    auto x = [] (int i) { return (i + 0.5) / ResamplingStream::numPhases; };
    // The integral of cos (2 pi f u) over f from f1 to f2.
    auto band = [] (double u, double f1, double f2)
    { return u == 0.0 ? f2 - f1 : (std::sin (2.0 * pi * f2 * u) - std::sin (2.0 * pi * f1 * u)) / (2.0 * pi * u); };
    // The objective's matrix: integral of cos (2 pi f x_i) cos (2 pi f x_k), weighted, over both bands.
    auto gram = [&] (int i, int k)
    {
        const double u = x (i) - x (k), v = x (i) + x (k);
        return scale * scale * 0.5 *
               (d.stopWeight * (band (u, stopEdge, top) + band (v, stopEdge, top)) + band (u, 0.0, passEdge) + band (v, 0.0, passEdge));
    };

    std::vector<int> given (gridSamples, -1), unknown;
    for (int g = 0; g < givenCount; ++g)
        given[(size_t) givenTaps[g].sample] = g;
    for (int i = 0; i < gridSamples; ++i)
        if (given[(size_t) i] < 0)
            unknown.push_back (i);

    // Stationary point of the objective over the unknown samples, with one sum per pair of mirrored
    // phases (p and 31 - p sample the same grid points) held by a Lagrange multiplier.
    const int nu = (int) unknown.size(), sums = ResamplingStream::numPhases / 2, n = nu + sums;
    std::vector<int> column (gridSamples, -1);
    for (int r = 0; r < nu; ++r)
        column[(size_t) unknown[(size_t) r]] = r;
    std::vector<double> a ((size_t) n * n, 0.0), b ((size_t) n, 0.0);

    for (int r = 0; r < nu; ++r)
    {
        const int i = unknown[(size_t) r];
        for (int c = r; c < nu; ++c)
            a[(size_t) r * n + c] = a[(size_t) c * n + r] = gram (i, unknown[(size_t) c]);
        double v = scale * band (x (i), 0.0, passEdge);
        for (const auto& g : givenTaps)
            v -= gram (i, g.sample) * g.tap;
        b[(size_t) r] = v;
    }

    for (int p = 0; p < sums; ++p)
    {
        double rest = 1.0 / ResamplingStream::outputScale;
        for (int j = 0; j < ResamplingStream::numTaps; ++j)
        {
            const int i = gridSample (p, j);
            if (i < 0)
                continue;
            if (given[(size_t) i] >= 0)
                rest -= givenTaps[given[(size_t) i]].tap;
            else
                a[(size_t) (nu + p) * n + column[(size_t) i]] = a[(size_t) column[(size_t) i] * n + nu + p] = 1.0;
        }
        b[(size_t) (nu + p)] = rest;
    }

    solveInPlace (a, b, n);
    std::vector<double> h ((size_t) gridSamples);
    for (const auto& g : givenTaps)
        h[(size_t) g.sample] = g.tap;
    for (int r = 0; r < nu; ++r)
        h[(size_t) unknown[(size_t) r]] = b[(size_t) r];
    return h;
}

const InterpolationKernel& kernel()
{
    static const InterpolationKernel table = []
    {
        constexpr int P = ResamplingStream::numPhases;
        constexpr int N = ResamplingStream::numTaps;
        const std::vector<double> h = designPrototype (KernelDesign {});

        // 32 x 33 pairs of (tap, next phase's tap)
        static double pairs[P * N * 2];
        auto tap = [&] (int p, int j)
        {
            const int i = gridSample (p, j);
            return i < 0 ? 0.0 : h[(size_t) i];
        };

        for (int p = 0; p < P; ++p)
        {
            for (int j = 0; j < N; ++j)
            {
                pairs[(p * N + j) * 2] = tap (p, j);
                // The pair of the last phase is phase 0 one tap later.
                pairs[(p * N + j) * 2 + 1] = p + 1 < P ? tap (p + 1, j) : (j == 0 ? 0.0 : tap (0, j - 1));
            }
        }

        InterpolationKernel k {};

        for (int p = 0; p < P; ++p)
        {
            for (int j = 0; j < N; ++j)
            {
                k.phase[p].taps[j] = (float) pairs[(p * N + j) * 2];
                k.next[p].taps[j] = (float) pairs[(p * N + j) * 2 + 1];
            }
        }

        return k;
    }();

    return table;
}

// Both dot products of a kernel row pair with the window, four taps at a time (9 steps per row).
typedef float Float4 __attribute__ ((vector_size (16)));

inline void dot36Pair (const float* a, const float* b, const float* w, double& outA, double& outB) noexcept
{
    Float4 accA = { 0.0f, 0.0f, 0.0f, 0.0f };
    Float4 accB = accA;

    for (int i = 0; i < ResamplingStream::paddedTaps; i += 4)
    {
        Float4 va, vb, vw;
        std::memcpy (&va, a + i, sizeof (Float4));
        std::memcpy (&vb, b + i, sizeof (Float4));
        std::memcpy (&vw, w + i, sizeof (Float4));
        accA += va * vw;
        accB += vb * vw;
    }

    outA = (double) ((accA[0] + accA[2]) + (accA[1] + accA[3]));
    outB = (double) ((accB[0] + accB[2]) + (accB[1] + accB[3]));
}

// The writer may store ring samples the reader is interpolating (a restart refills the ring from its
// start, wherever the reader is): every ring sample is one relaxed atomic access, so the reader gets
// an old or a new sample, never a torn one. Each is a plain move on the targets we build for.
inline float loadSample (const float* p) noexcept
{
    float v;
    __atomic_load (p, &v, __ATOMIC_RELAXED);
    return v;
}

inline void storeSamples (float* destination, const float* source, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
    {
        float v = source[i];
        __atomic_store (destination + i, &v, __ATOMIC_RELAXED);
    }
}

inline ResamplingStream::Position makePosition (double v) noexcept
{
    const double whole = std::floor (v);
    return { (int64_t) whole, v - whole };
}

inline double positionValue (ResamplingStream::Position p) noexcept { return (double) p.integer + p.fraction; }

uint32_t nextPowerOfTwo (double v) noexcept
{
    uint32_t size = 1;

    while (size < ResamplingStream::maxRingSize && (double) size < v)
        size <<= 1;

    return size;
}
} // namespace

ResamplingStream::ResamplingStream (double startDelaySeconds)
    : rings (static_cast<float*> (std::calloc ((size_t) maxChannels * maxRingSize, sizeof (float)))),
      timestamps (new LatestValueExchange<Timestamp>[numTimestamps]),
      readerTimestamps (new Timestamp[numTimestamps]()),
      startDelay (startDelaySeconds)
{
    if (rings == nullptr)
        throw std::bad_alloc();
    commitRings (0, ringSize.load());
    kernel();
}

ResamplingStream::~ResamplingStream() = default;

void ResamplingStream::FreeRings::operator() (float* p) const noexcept { std::free (p); }

void ResamplingStream::commitRings (uint32_t from, uint32_t to) noexcept
{
    // One store per page makes the system back it; the value is the zero it already reads as. The
    // store goes through a volatile pointer, as a compiler may drop zero stores to zeroed memory.
    // Positions below `from` may be in use: a page they share with `from` is backed already.
    constexpr uint32_t floatsPerPage = 4096 / sizeof (float);
    const uint32_t first = (from + floatsPerPage - 1) / floatsPerPage * floatsPerPage;
    for (int k = 0; k < maxChannels; ++k)
    {
        volatile float* r = ring (k);
        for (uint32_t i = first; i < to; i += floatsPerPage)
            r[i] = 0.0f;
    }
}

double ResamplingStream::startDelayForHost (int hostType) noexcept { return hostType == HostType::FruityLoops ? 1.0 : 0.01; }

double ResamplingStream::configure (double wRate, int wBlock, double rRate, int rBlock, double marginPercent, double initialStep) noexcept
{
    valid.store (false);
    writtenSinceConfigure.store (0);
    freshStart.store (true);

    if (!(rRate >= minReaderRate && rRate <= maxReaderRate))
        return std::numeric_limits<double>::infinity();

    if (wBlock < 1 || rBlock < 1)
        return 0.0;

    writerRate.store (wRate);
    writerBlock.store (wBlock);
    readerRate.store (rRate);
    readerBlock.store (rBlock);
    const double newStep = std::abs (initialStep) >= 0.01 ? initialStep : wRate / rRate;
    step.store (newStep);

    const double newTarget = (wBlock / wRate + rBlock / rRate) * 2.0 * wRate * marginPercent / 100.0;
    target.store (newTarget);

    // The reader trails the writer by the target and reads a reader block's worth of writer samples plus
    // the kernel's half width, while the writer adds a whole block: the ring holds twice that span so a
    // large writer block never overwrites what the reader still reads, and at least 32 reader blocks.
    const double span = std::max (0.0, newTarget) + wBlock + rBlock * std::abs (newStep) + 64.0;
    const uint32_t wanted = std::max (nextPowerOfTwo (32.0 * rBlock), nextPowerOfTwo (2.0 * span));

    // The audio sides use positions below the ring size only: the new ones are backed before they may.
    if (const uint32_t size = ringSize.load(); wanted > size)
    {
        commitRings (size, wanted);
        ringSize.store (wanted);
    }

    // The rings are not cleared here: both audio sides may be running, and clearing up to 16 MiB would
    // race with them (and stall the calling thread). Nothing stale is ever read: the writer restarts its
    // count at 0 without the audio written before (freshStart), the reader only reads positions it has
    // written since, and earlier positions read as silence.

    resetPending.store (true);
    writerFilter.setBandwidth (0.99999);
    positionFilter.setBandwidth (0.99999);
    readerFilter.setBandwidth (0.99999);
    valid.store (true);
    return newTarget;
}

int ResamplingStream::write (double timeMs, const float* const* channels, int numChannels, int n) noexcept
{
    if (!valid.load())
        return writeNotConfigured;

    n = std::max (0, n);

    if (resetPending.load())
    {
        for (int i = 0; i < numTimestamps; ++i)
            timestamps[i].publish ({});

        // A restart the reader asked for (its block came late, or it ran into the write position) keeps
        // the audio in the ring that the reader has not played: position 0 follows the last sample
        // written, and the positions before it read that audio (with the kernel's half width of what
        // was played before it), so the reader goes on where it stopped and never plays a sample twice.
        // After a configure, a late writer block (the reader played on meanwhile), a writer that comes
        // back late to the restart or a ring that grew, the ring's audio is dropped.
        const uint32_t size = ringSize.load();
        const int64_t before = written.load (std::memory_order_relaxed);
        const int64_t end = origin.load (std::memory_order_relaxed) + before;
        if (freshStart.exchange (false) || size != writerRingSize || writerFilter.wouldBeLate (timeMs * 0.001, n))
        {
            history.store (0, std::memory_order_relaxed);
            ringBase.store (0, std::memory_order_relaxed);
        }
        else
        {
            const uint32_t base = ringBase.load (std::memory_order_relaxed);
            const int64_t unplayed = std::max<int64_t> (0, end - played.load (std::memory_order_relaxed)) + 16;
            const int64_t kept = std::min<int64_t> ({ unplayed, before + history.load (std::memory_order_relaxed), (int64_t) size });
            history.store (kept, std::memory_order_relaxed);
            ringBase.store ((uint32_t) ((before + base) & (size - 1)), std::memory_order_relaxed);
        }
        origin.store (end, std::memory_order_relaxed);
        writerRingSize = size;

        written.store (0);
        writeIndex.store (0);
        writerFilter.reset (writerRate.load(), writerBlock.load());
        resetPending.store (false);
        readerReset.store (true);
    }

    const double tw = writerFilter.update (timeMs * 0.001, n);

    if (writerFilter.isLate())
    {
        // The reader went on reading while the writer stalled: the audio in the ring has been played.
        lateWriterRestarts.fetch_add (1, std::memory_order_relaxed);
        freshStart.store (true);
        resetPending.store (true);
        readerReset.store (false);
        return writeRestarted;
    }

    // The cell pairs the block's filtered time with the count after the block, as the writer filter's
    // own state does (see findWriterPosition).
    const int64_t position = written.load (std::memory_order_relaxed);
    const uint32_t index = writeIndex.load (std::memory_order_relaxed);
    timestamps[index % numTimestamps].publish ({ tw, position + n });
    writeIndex.store (index + 1, std::memory_order_release);

    const uint32_t size = ringSize.load (std::memory_order_relaxed);
    const uint32_t mask = size - 1;
    // A block longer than the ring keeps only its newest ring's worth of samples.
    const int skip = n > (int) size ? n - (int) size : 0;
    const int count = n - skip;
    const uint32_t begin = (uint32_t) ((position + skip + ringBase.load (std::memory_order_relaxed)) & mask);
    const uint32_t first = std::min<uint32_t> ((uint32_t) count, size - begin);

    if (channels != nullptr)
    {
        for (int k = 0; k < std::min (numChannels, maxChannels); ++k)
        {
            const float* src = channels[k];

            if (src == nullptr)
                continue;

            src += skip;
            float* dst = ring (k);
            storeSamples (dst + begin, src, first);
            storeSamples (dst, src + first, (size_t) (count - (int) first));
        }
    }

    written.store (position + n, std::memory_order_release);
    writtenSinceConfigure.fetch_add (n);
    return writeOk;
}

// One position convention holds for every answer of the stream: the filtered time of a block pairs
// with the sample count after that block (its last sample's position plus one). The timestamp cells
// store it so, the writer filter's state (timeNow, countNow) holds it, and so does the reader filter's:
// interpolating between cells, extrapolating past the newest one and writerPositionToReaderPosition
// agree where they meet, in both streams.
ResamplingStream::Position ResamplingStream::findWriterPosition (double tr) noexcept
{
    if (tr <= 0.0)
        return {};

    const uint32_t index = writeIndex.load (std::memory_order_acquire);
    // Only pairs of cells written since the writer's restart: older cells hold no block's time.
    const uint32_t pairs = std::min<uint32_t> (index > 0 ? index - 1u : 0u, (uint32_t) numTimestamps - 1u);

    for (uint32_t s = 0; s < pairs; ++s)
    {
        const uint32_t a = (index - 2u - s) % numTimestamps;
        const uint32_t b = (a + 1u) % numTimestamps;
        timestamps[a].take (readerTimestamps[a]);
        timestamps[b].take (readerTimestamps[b]);
        const Timestamp& A = readerTimestamps[a];
        const Timestamp& B = readerTimestamps[b];

        if (tr > B.time)
            return writerFilter.positionAtTime (tr);

        if (tr >= A.time)
        {
            const double span = B.time - A.time;

            if (!(span > 0.0))
                return { A.position, 0.0 };

            return makePosition ((double) A.position + (double) (B.position - A.position) * (tr - A.time) / span);
        }
    }

    return {};
}

int ResamplingStream::beginRead (double timeMs, int n) noexcept
{
    outputValid.store (false);

    if (writtenSinceConfigure.load() < 1)
        return readNothingWritten;

    if (!valid.load())
        return readNotConfigured;

    if (resetPending.load())
        return readWaitingForWriter;

    const double t = timeMs * 0.001;
    const double rRate = readerRate.load();
    const int rBlock = readerBlock.load();

    if (readerReset.load())
    {
        readStart = {};
        readEnd = {};
        samplesRead.store (0);
        readerFilter.reset (rRate, rBlock);
        positionFilter.reset (rRate, rBlock);
        firstReadTime = t;
        readerBase = ringBase.load (std::memory_order_relaxed);
        readerHistory = history.load (std::memory_order_relaxed);
        readerOrigin = origin.load (std::memory_order_relaxed);
        readerReset.store (false);
    }

    if (t < firstReadTime + startDelay)
        return readStartDelay;

    n = std::max (0, n);
    const double tr = readerFilter.update (t, n);

    if (readerFilter.isLate())
    {
        lateReaderRestarts.fetch_add (1, std::memory_order_relaxed);
        resetPending.store (true);
        return readLate;
    }

    Position w = findWriterPosition (tr);

    if (w.integer == 0 && w.fraction == 0.0)
        w = writerFilter.positionAtTime (tr);

    readStart = readEnd;

    const double wRate = writerRate.load();
    const double h = positionFilter.update ((positionValue (w) - target.load()) / wRate, n) * wRate;
    readEnd = makePosition (h);

    if (samplesRead.load() == 0)
        readStart = makePosition (h - n * step.load());

    if (n > 0)
        step.store (((double) (readEnd.integer - readStart.integer) + (readEnd.fraction - readStart.fraction)) / n);

    writerFilter.relaxBandwidth (0.05);
    positionFilter.relaxBandwidth (0.075);
    readerFilter.relaxBandwidth (0.05);
    samplesRead.fetch_add (n);

    const int64_t writePosition = written.load (std::memory_order_acquire);

    // A reader that fell so far behind that the writer's next block would overwrite its span restarts,
    // instead of reading samples that are being replaced.
    if (writePosition + writerBlock.load() - (readStart.integer - 16) > (int64_t) ringSize.load())
    {
        overrunRestarts.fetch_add (1, std::memory_order_relaxed);
        readerReset.store (true);
        return readUnderrun;
    }

    // A reader that runs into the write position was promised blocks that are not there: the writer's
    // clock loop runs ahead of its blocks (they come later than it predicts, but not late enough to
    // restart it), and a restart of the reader alone would read the same positions again. Both sides
    // restart, and the reader goes on from what it has played.
    if (readEnd.integer + 32 >= writePosition)
    {
        underrunRestarts.fetch_add (1, std::memory_order_relaxed);
        resetPending.store (true);
        return readUnderrun;
    }

    played.store (readerOrigin + readEnd.integer, std::memory_order_relaxed);
    outputValid.store (true);
    return readOk;
}

void ResamplingStream::readChannel (float* destination, int channel, int n) const noexcept
{
    if (destination == nullptr || n <= 0)
        return;

    if (!outputValid.load() || channel < 0 || channel >= maxChannels)
    {
        std::fill (destination, destination + n, 0.0f);
        return;
    }

    interpolate (destination, channel, n, readStart, step.load(), 1.0f);
}

void ResamplingStream::interpolate (float* destination, int channel, int n, Position start, double stepSize, float gain) const noexcept
{
    if (std::isnan (start.fraction) || destination == nullptr || channel < 0 || channel >= maxChannels)
        return;

    const InterpolationKernel& k = kernel();
    const float* src = ring (channel);
    const uint32_t size = ringSize.load (std::memory_order_relaxed);
    const int64_t mask = (int64_t) size - 1;
    alignas (16) float window[paddedTaps] = {};

    int64_t integer = start.integer;
    double fraction = start.fraction;
    // Positions from -readerHistory on hold audio; the ring index of a position is offset by the base.
    const int64_t oldest = -readerHistory;
    const int64_t base = readerBase;
    // Where the audio begins after silence (the first start, or a restart that discards the ring), the
    // kernel would ring at the step by a tenth of the level: the output stays silent until the kernel's
    // window holds audio only and then fades in over 5 ms of writer samples.
    const double fadeIn = std::max (1.0, writerRate.load (std::memory_order_relaxed) * 0.005);

    for (int i = 0; i < n; ++i)
    {
        const int64_t first = integer - 16;
        const int64_t begin = (first + base) & mask;
        const double intoAudio = (double) (first - oldest) + fraction;

        if (intoAudio < 0.0)
        {
            destination[i] = 0.0f;
        }
        else
        {
            // The taps past the 33rd stay zero.
            if (begin + numTaps <= (int64_t) size)
            {
                for (int j = 0; j < numTaps; ++j)
                    window[j] = loadSample (src + begin + j);
            }
            else
            {
                for (int j = 0; j < numTaps; ++j)
                    window[j] = loadSample (src + ((first + base + j) & mask));
            }

            const double phase = fraction * numPhases;
            int p = (int) phase;
            p = std::clamp (p, 0, numPhases - 1);
            const double f = phase - p;
            double a, b;
            dot36Pair (k.phase[p].taps, k.next[p].taps, window, a, b);
            const double fade = intoAudio < fadeIn ? intoAudio / fadeIn : 1.0;
            destination[i] = (float) (((1.0 - f) * outputScale * a + f * outputScale * b) * gain * fade);
        }

        const double u = std::floor (fraction + stepSize);
        integer += (int64_t) u;
        fraction += stepSize - u;
    }
}

int64_t ResamplingStream::writerPositionToReaderPosition (int64_t p) noexcept
{
    // Both filters pair a block's time with the count after the block (see findWriterPosition).
    const StreamClockFilter::Snapshot& s = writerFilter.current();
    const double counts = (double) (s.countNext - s.countNow);
    double t = 0.0;

    if (s.valid && (counts >= 1e-6 || counts <= -1e-6))
        t = s.timeNow + (double) (p - s.countNow) * (s.timeNext - s.timeNow) / counts;

    return readerFilter.positionAtTime (t).integer;
}

ResamplingStream::Restarts ResamplingStream::getRestarts() const noexcept
{
    Restarts r;
    r.lateWriter = lateWriterRestarts.load (std::memory_order_relaxed);
    r.lateReader = lateReaderRestarts.load (std::memory_order_relaxed);
    r.underrun = underrunRestarts.load (std::memory_order_relaxed);
    r.overrun = overrunRestarts.load (std::memory_order_relaxed);
    return r;
}

double ResamplingStream::getRatioEstimate() const noexcept
{
    const int n = readerBlock.load();
    return n > 0 ? positionFilter.current().filteredPeriod * writerRate.load() / n : 0.0;
}

float ResamplingStream::kernelTap (int phase, int tap) noexcept
{
    return kernel().phase[phase & (numPhases - 1)].taps[std::clamp (tap, 0, paddedTaps - 1)];
}

float ResamplingStream::kernelNextTap (int phase, int tap) noexcept
{
    return kernel().next[phase & (numPhases - 1)].taps[std::clamp (tap, 0, paddedTaps - 1)];
}
