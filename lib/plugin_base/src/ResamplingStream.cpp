#include "plugin_base/ResamplingStream.h"

#include "plugin_base/HostType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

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

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 64; ++k)
    {
        const double f = x / (2.0 * k);
        term *= f * f;
        sum += term;

        if (term < sum * 1e-17)
            break;
    }

    return sum;
}

// A Kaiser-windowed sinc sampled at 1/32 of a sample over +-16 samples. Phase p, tap j holds the kernel
// at x = j - 16 - p / 32, so that tap 16 of phase 0 weighs the sample at the read position itself.
// Every phase is scaled so that its taps sum to 1 / outputScale (unity gain at DC). A beta of 10 keeps the
// error on a 1 kHz tone more than 100 dB below the tone at every host rate; the cutoff keeps the
// response within 0.14 dB up to 18 kHz at 48 kHz.
const InterpolationKernel& kernel()
{
    static const InterpolationKernel table = []
    {
        constexpr int P = ResamplingStream::numPhases;
        constexpr int N = ResamplingStream::numTaps;
        constexpr double cutoff = 0.88; // of the writer's Nyquist frequency
        constexpr double beta = 10.0;
        constexpr double halfWidth = 16.0;
        constexpr double pi = 3.14159265358979323846;

        // 32 x 33 pairs of (tap, next phase's tap)
        static double pairs[P * N * 2];
        double proto[P][N];
        const double i0Beta = besselI0 (beta);

        for (int p = 0; p < P; ++p)
        {
            double sum = 0.0;

            for (int j = 0; j < N; ++j)
            {
                const double x = j - 16.0 - p / (double) P;
                double v = 0.0;

                if (std::abs (x) < halfWidth)
                {
                    const double r = x / halfWidth;
                    const double w = besselI0 (beta * std::sqrt (1.0 - r * r)) / i0Beta;
                    const double s = x == 0.0 ? cutoff : std::sin (pi * cutoff * x) / (pi * x);
                    v = s * w;
                }

                proto[p][j] = v;
                sum += v;
            }

            for (int j = 0; j < N; ++j)
                proto[p][j] /= sum * ResamplingStream::outputScale;
        }

        for (int p = 0; p < P; ++p)
        {
            for (int j = 0; j < N; ++j)
            {
                pairs[(p * N + j) * 2] = proto[p][j];
                // The pair of the last phase is phase 0 one tap later.
                pairs[(p * N + j) * 2 + 1] = p + 1 < P ? proto[p + 1][j] : (j == 0 ? 0.0 : proto[0][j - 1]);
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
            std::memcpy (dst + begin, src, sizeof (float) * first);
            std::memcpy (dst, src + first, sizeof (float) * (size_t) (count - (int) first));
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
            if (begin + paddedTaps <= (int64_t) size)
            {
                std::memcpy (window, src + begin, sizeof (float) * paddedTaps);
                window[33] = window[34] = window[35] = 0.0f;
            }
            else
            {
                for (int j = 0; j < numTaps; ++j)
                    window[j] = src[(first + base + j) & mask];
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
