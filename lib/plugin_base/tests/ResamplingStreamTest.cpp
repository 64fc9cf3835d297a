#include "plugin_base/ResamplingStream.h"
#include "plugin_base/HostType.h"
#include "support/SineFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <atomic>
#include <chrono>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Writes blocks of a constant value (or a generator) into a stream.
struct Writer
{
    ResamplingStream& stream;
    int block;
    std::vector<float> data;

    Writer (ResamplingStream& s, int b, float value = 1.0f) : stream (s), block (b), data ((size_t) b, value) {}

    int write (double timeMs, int frames = -1)
    {
        const float* channels[1] = { data.data() };
        return stream.write (timeMs, channels, 1, frames < 0 ? block : frames);
    }
};

std::unique_ptr<ResamplingStream> makeStream (double startDelay = 0.01) { return std::make_unique<ResamplingStream> (startDelay); }
} // namespace

TEST (ResamplingStreamConfigure, ReaderRateLimitsAndBlockSizes)
{
    struct Case
    {
        double readerRate;
        int writerBlock;
        int readerBlock;
        bool configures;
        double result; // for refused cases
    };

    const Case cases[] = {
        { 11025.0, 128, 512, true, 0.0 },
        { 192000.0, 128, 512, true, 0.0 },
        { 11024.0, 128, 512, false, std::numeric_limits<double>::infinity() },
        { 192001.0, 128, 512, false, std::numeric_limits<double>::infinity() },
        { 44100.0, 0, 512, false, 0.0 },
        { 44100.0, 128, 0, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.readerRate);
        auto s = makeStream();
        const double t = s->configure (48000.0, c.writerBlock, c.readerRate, c.readerBlock, 100.0, 0.0);
        EXPECT_EQ (s->isValid(), c.configures);

        if (c.configures)
        {
            EXPECT_GT (t, 0.0);
            continue;
        }

        EXPECT_EQ (t, c.result);
        Writer w (*s, 128);

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (w.write (i * 2.0), ResamplingStream::writeNotConfigured);
            EXPECT_EQ (s->beginRead (i * 2.0, 512), ResamplingStream::readNothingWritten);
        }
    }
}

TEST (ResamplingStreamConfigure, TargetLatencyAndStep)
{
    auto s = makeStream();
    EXPECT_NEAR (s->configure (48000.0, 128, 44100.0, 512, 100.0, 0.0), 1370.5578, 1e-3);
    EXPECT_NEAR (s->getTarget(), 1370.5578, 1e-3);
    EXPECT_DOUBLE_EQ (s->getStep(), 48000.0 / 44100.0);

    EXPECT_NEAR (s->configure (48000.0, 128, 44100.0, 512, 200.0, 0.0), 2 * 1370.5578, 2e-3);

    // An initial step of magnitude 0.01 or more is taken as given.
    s->configure (48000.0, 128, 44100.0, 512, 100.0, 1.5);
    EXPECT_DOUBLE_EQ (s->getStep(), 1.5);
    s->configure (48000.0, 128, 44100.0, 512, 100.0, 0.009);
    EXPECT_DOUBLE_EQ (s->getStep(), 48000.0 / 44100.0);
}

TEST (ResamplingStreamConfigure, RingSizesGrowToPowersOfTwoAndNeverShrink)
{
    auto s = makeStream();
    EXPECT_EQ (s->getRingSize(), 4096u);

    s->configure (48000.0, 128, 48000.0, 128, 100.0, 0.0);
    EXPECT_EQ (s->getRingSize(), 4096u);

    s->configure (48000.0, 128, 44100.0, 1024, 100.0, 0.0);
    EXPECT_EQ (s->getRingSize(), 32768u);

    s->configure (48000.0, 128, 48000.0, 128, 100.0, 0.0);
    EXPECT_EQ (s->getRingSize(), 32768u);

    s->configure (48000.0, 128, 44100.0, 16384, 100.0, 0.0);
    EXPECT_EQ (s->getRingSize(), 262144u);

    // A large writer block against a small reader block: the ring still holds the whole latency span
    // twice over, so the writer never overwrites samples the reader has yet to read.
    auto t = makeStream();
    const double target = t->configure (48000.0, 4096, 48000.0, 128, 100.0, 0.0);
    EXPECT_GE ((double) t->getRingSize(), 2.0 * (target + 4096 + 128));
}

TEST (ResamplingStreamStatus, StartUpSequenceUnderSimulatedClock)
{
    struct Case
    {
        int hostType;
        double expectedDelay;
    };

    for (const auto& c : { Case { HostType::Reaper, 0.01 }, Case { HostType::FruityLoops, 1.0 } })
    {
        SCOPED_TRACE (c.hostType);
        auto s = makeStream (ResamplingStream::startDelayForHost (c.hostType));
        EXPECT_EQ (s->getStartDelay(), c.expectedDelay);
        s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
        Writer w (*s, 480);

        // Nothing written yet.
        EXPECT_EQ (s->beginRead (1000.0, 480), ResamplingStream::readNothingWritten);

        double t = 1000.0;
        EXPECT_EQ (w.write (t), ResamplingStream::writeOk);
        const double firstRead = t + 0.5;
        int status = s->beginRead (firstRead, 480);
        EXPECT_EQ (status, ResamplingStream::readStartDelay);

        // Writer and reader each run 10 ms blocks; count the reads spent waiting.
        int waited = 1;
        bool delivered = false;

        for (int i = 1; i < 400 && !delivered; ++i)
        {
            t += 10.0;
            EXPECT_EQ (w.write (t), ResamplingStream::writeOk);
            status = s->beginRead (t + 0.5, 480);

            if (status == ResamplingStream::readStartDelay)
            {
                ++waited;
            }
            else
            {
                EXPECT_EQ (status, ResamplingStream::readOk);
                delivered = true;
            }
        }

        EXPECT_TRUE (delivered);
        EXPECT_NEAR (waited * 10.0, c.expectedDelay * 1000.0, 10.0);
    }
}

TEST (ResamplingStreamStatus, LateWriterRestartsBothSides)
{
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer w (*s, 480);

    double t = 0.0;

    for (int i = 0; i < 100; ++i, t += 10.0)
    {
        ASSERT_EQ (w.write (t), ResamplingStream::writeOk);
        s->beginRead (t + 0.5, 480);
    }

    ASSERT_EQ (s->beginRead (t - 9.5 + 0.1, 480), ResamplingStream::readOk);

    // The next block comes three periods after its prediction.
    t += 30.0;
    EXPECT_EQ (w.write (t), ResamplingStream::writeRestarted);
    EXPECT_EQ (s->beginRead (t + 0.5, 480), ResamplingStream::readWaitingForWriter);
    EXPECT_EQ (s->beginRead (t + 5.0, 480), ResamplingStream::readWaitingForWriter);

    t += 10.0;
    EXPECT_EQ (w.write (t), ResamplingStream::writeOk);
    EXPECT_EQ (s->getWritten(), 480);
    EXPECT_EQ (s->beginRead (t + 0.5, 480), ResamplingStream::readStartDelay);

    t += 10.0;
    EXPECT_EQ (w.write (t), ResamplingStream::writeOk);
    EXPECT_EQ (s->beginRead (t + 0.5, 480), ResamplingStream::readOk);

    // Two periods late is still on time.
    t += 20.0;
    EXPECT_EQ (w.write (t), ResamplingStream::writeOk);
}

TEST (ResamplingStreamStatus, LateWriterRestartNeverReplaysWhatTheReaderPlayed)
{
    // The reader goes on reading while the writer stalls, so the audio before the stall has been
    // played by the time the writer restarts: after the restart only new audio (or silence) comes out.
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer loud (*s, 480, 1.0f), quiet (*s, 480, 0.25f);
    std::vector<float> out (480);
    double t = 0.0;

    for (int i = 0; i < 100; ++i, t += 10.0)
    {
        loud.write (t);
        s->beginRead (t + 0.5, 480);
    }

    s->beginRead (t + 0.5, 480);
    t += 30.0;
    ASSERT_EQ (quiet.write (t), ResamplingStream::writeRestarted);
    int delivered = 0;

    for (int i = 0; i < 50; ++i, t += 10.0)
    {
        quiet.write (t);

        if (s->beginRead (t + 0.5, 480) == ResamplingStream::readOk)
        {
            ++delivered;
            s->readChannel (out.data(), 0, 480);

            for (float v : out)
                ASSERT_LE (std::abs (v), 0.25f * 1.1f);
        }
    }

    EXPECT_GT (delivered, 40);
}

TEST (ResamplingStreamStatus, LateReaderRequestsWriterRestart)
{
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer w (*s, 480);
    double t = 0.0;

    for (int i = 0; i < 50; ++i, t += 10.0)
    {
        w.write (t);
        s->beginRead (t + 0.5, 480);
    }

    w.write (t);
    EXPECT_EQ (s->beginRead (t + 40.5, 480), ResamplingStream::readLate);
    EXPECT_EQ (s->beginRead (t + 50.5, 480), ResamplingStream::readWaitingForWriter);
    EXPECT_EQ (w.write (t + 50.0), ResamplingStream::writeOk);
    EXPECT_EQ (s->beginRead (t + 50.5, 480), ResamplingStream::readStartDelay);
}

TEST (ResamplingStreamStatus, UnderrunGivesSilenceAndRestartsReader)
{
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer w (*s, 480, 0.5f);
    double t = 0.0;

    for (int i = 0; i < 50; ++i, t += 10.0)
    {
        w.write (t);
        s->beginRead (t + 0.5, 480);
    }

    std::vector<float> out (480, 9.0f);
    ASSERT_EQ (s->beginRead (t - 9.5 + 1.0, 480), ResamplingStream::readOk);
    s->readChannel (out.data(), 0, 480);
    EXPECT_NEAR (out[100], 0.5f, 1e-4);

    // The writer stops while the reader goes on until it reaches the write position.
    int status = ResamplingStream::readOk;

    for (int i = 0; i < 20 && status == ResamplingStream::readOk; ++i, t += 10.0)
        status = s->beginRead (t + 0.5, 480);

    EXPECT_EQ (status, ResamplingStream::readUnderrun);
    EXPECT_FALSE (s->isOutputValid());
    s->readChannel (out.data(), 0, 480);

    for (float v : out)
        ASSERT_EQ (v, 0.0f);
}

TEST (ResamplingStreamStatus, AReaderThatFallsARingBehindRestartsAloneAndNeverReadsReplacedSamples)
{
    // The writer writes a ramp (each sample its own position), so any sample read from a lap the writer
    // has already written over shows as a jump of the ring's length. The reader's clock runs 5 % slow
    // after 2 s, so it falls behind the writer until the writer's next block would overwrite its span:
    // that read restarts the reader alone. Its clock then agrees with the writer's again, and after the
    // start delay it reads the ramp where the writer is.
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    const double scale = 1.0 / 65536.0;
    const uint32_t ringSize = s->getRingSize();
    std::vector<float> data (480), out (480);
    const float* channels[1] = { data.data() };
    int64_t writerFrames = 0;
    double lag = 0.0;
    int overrunAt = -1, delivered = 0, deliveredAfter = 0;
    int64_t worstLap = 0;

    for (int i = 0; i < 1500; ++i)
    {
        const double t = 1000.0 + i * 10.0;

        for (int k = 0; k < 480; ++k)
            data[(size_t) k] = (float) ((double) (writerFrames + k) * scale);
        ASSERT_EQ (s->write (t, channels, 1, 480), ResamplingStream::writeOk) << "block " << i;
        writerFrames += 480;

        if (overrunAt < 0 && i >= 200)
            lag += 0.5;

        const int status = s->beginRead (t + 0.5 - lag, 480);
        s->readChannel (out.data(), 0, 480);

        if (status == ResamplingStream::readUnderrun)
        {
            ASSERT_LT (overrunAt, 0) << "a second restart at block " << i;
            overrunAt = i;
            EXPECT_FALSE (s->isOutputValid());
            EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
            lag = 0.0;
            continue;
        }

        if (overrunAt >= 0 && i == overrunAt + 1)
        {
            EXPECT_EQ (status, ResamplingStream::readStartDelay) << "the reader alone restarts";
        }

        if (status != ResamplingStream::readOk)
            continue;

        ++delivered;
        deliveredAfter += overrunAt >= 0 ? 1 : 0;
        const ResamplingStream::Position start = s->getReadStart();
        const double stepSize = s->getStep();
        worstLap = std::max (worstLap, writerFrames - (start.integer - 16));

        // Past the fade-in of the first start and of the restart, output k is the ramp at start + k steps
        // less the kernel's delay of just under a sample.
        if (start.integer < 1024)
            continue;

        for (int k = 0; k < 480; k += 7)
        {
            const double position = (double) start.integer + start.fraction + k * stepSize - 63.0 / 64.0;
            ASSERT_NEAR (out[(size_t) k], position * scale, 4.0 * scale) << "block " << i << ", sample " << k;
        }
    }

    EXPECT_GE (overrunAt, 200) << "the reader never fell a ring behind";
    EXPECT_LT (worstLap, (int64_t) ringSize) << "a span reached into samples written over";
    EXPECT_GT (delivered, 1000);
    EXPECT_GT (deliveredAfter, 500);
    const auto restarts = s->getRestarts();
    EXPECT_EQ (restarts.overrun, 1u);
    EXPECT_EQ (restarts.total(), 1u);
    EXPECT_EQ (s->getWritten(), writerFrames) << "the writer never restarted";
}

TEST (ResamplingStreamInterpolator, KernelPairingAndDcNormalisation)
{
    for (int p = 0; p < ResamplingStream::numPhases; ++p)
    {
        double sum = 0.0, nextSum = 0.0;

        for (int j = 0; j < ResamplingStream::numTaps; ++j)
        {
            sum += ResamplingStream::kernelTap (p, j);
            nextSum += ResamplingStream::kernelNextTap (p, j);
        }

        EXPECT_NEAR (sum * ResamplingStream::outputScale, 1.0, 1e-6) << p;
        EXPECT_NEAR (nextSum * ResamplingStream::outputScale, 1.0, 1e-6) << p;

        for (int j = ResamplingStream::numTaps; j < ResamplingStream::paddedTaps; ++j)
            EXPECT_EQ (ResamplingStream::kernelTap (p, j), 0.0f);

        if (p < ResamplingStream::numPhases - 1)
        {
            for (int j = 0; j < ResamplingStream::numTaps; ++j)
                EXPECT_EQ (ResamplingStream::kernelNextTap (p, j), ResamplingStream::kernelTap (p + 1, j));
        }
    }

    EXPECT_EQ (ResamplingStream::kernelNextTap (31, 0), 0.0f);

    for (int j = 1; j < ResamplingStream::numTaps; ++j)
        EXPECT_EQ (ResamplingStream::kernelNextTap (31, j), ResamplingStream::kernelTap (0, j - 1));
}

TEST (ResamplingStreamInterpolator, KernelHoldsTheGivenTapsOfPhaseZero)
{
    // Phase 0's taps 13 to 17, its first and its last tap; its tap 15 is the largest of the whole table.
    const float given[] = { -0.002625838f, 0.002611223f, 0.02808614f, 0.003533641f, -0.003010949f };

    for (int j = 13; j <= 17; ++j)
        EXPECT_EQ (ResamplingStream::kernelTap (0, j), given[j - 13]) << "tap " << j;

    EXPECT_EQ (ResamplingStream::kernelTap (0, 0), 3.637271e-05f);
    EXPECT_EQ (ResamplingStream::kernelTap (0, ResamplingStream::numTaps - 1), 0.0f);

    float largest = 0.0f;

    for (int p = 0; p < ResamplingStream::numPhases; ++p)
        for (int j = 0; j < ResamplingStream::paddedTaps; ++j)
            largest = std::max ({ largest, ResamplingStream::kernelTap (p, j), ResamplingStream::kernelNextTap (p, j) });

    EXPECT_EQ (largest, 0.02808614f);
}

TEST (ResamplingStreamInterpolator, KernelStopBandHoldsTheImagesDown)
{
    // The table samples the prototype at x = (32j - p - 480.5) / 32 writer samples (phase p, tap j); its
    // response at f cycles per writer sample is outputScale / 32 times the sum of tap * cos (2 pi f x), 1 at
    // DC. At 48 kHz: -37 dB at 24 kHz, and below -116 dB from 28.8 kHz up to the grid's own Nyquist
    // frequency (16 writer rates), the stop band where the images of the writer's audio fall.
    constexpr int P = ResamplingStream::numPhases;
    auto responseDb = [] (double f)
    {
        double sum = 0.0;

        for (int p = 0; p < P; ++p)
            for (int j = 0; j < ResamplingStream::numTaps; ++j)
                sum += ResamplingStream::kernelTap (p, j) * std::cos (2.0 * pi * f * (P * j - p - 480.5) / P);

        return 20.0 * std::log10 (std::abs (sum * ResamplingStream::outputScale / P) + 1e-300);
    };

    EXPECT_NEAR (responseDb (0.0), 0.0, 1e-4);
    EXPECT_NEAR (responseDb (24000.0 / 48000.0), -37.0, 1.0) << "dB at 24 kHz";

    // Steps of 1/1024: the stop band's lobes are about 1/32 wide, so no peak is missed by more than 0.1 dB.
    double worstDb = -1000.0, worstHz = 0.0;

    for (int i = 0; 28800.0 / 48000.0 + i / 1024.0 <= P / 2.0; ++i)
    {
        const double f = 28800.0 / 48000.0 + i / 1024.0, db = responseDb (f);

        if (db > worstDb)
        {
            worstDb = db;
            worstHz = f * 48000.0;
        }
    }

    EXPECT_LT (worstDb, -116.0) << "at " << worstHz << " Hz";
    std::printf ("24 kHz: %.1f dB; from 28.8 kHz: at most %.1f dB (%.0f Hz)\n", responseDb (0.5), worstDb, worstHz);
}

TEST (ResamplingStreamInterpolator, KernelCentreLiesJustUnderOneSampleBeforeTheReadPosition)
{
    // The kernel is symmetric about tap 15 of phase 0 plus 1/64 of a sample: at step 1 every output is
    // the input 63/64 of a writer sample before its read position, at every fraction.
    auto s = makeStream();
    s->configure (48000.0, 512, 48000.0, 512, 100.0, 0.0);
    const double f = 500.0 / 48000.0;
    std::vector<float> data (512);
    const float* channels[1] = { data.data() };

    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 512; ++i)
            data[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * f * (b * 512 + i)));
        s->write (b * 512.0 / 48.0, channels, 1, 512);
    }

    std::vector<float> out (2000);

    for (double fraction : { 0.0, 0.01, 0.25, 0.5, 0.9, 0.99 })
    {
        s->interpolate (out.data(), 0, (int) out.size(), { 1000, fraction }, 1.0, 1.0f);
        // Output k is the sine at 1000 + fraction + k - delay.
        const auto fit = tltest::fitSine (out.data(), out.size(), 0, f);
        const double delay = std::remainder (2.0 * pi * f * (1000.0 + fraction) - fit.phase, 2.0 * pi) / (2.0 * pi * f);
        EXPECT_NEAR (delay, 63.0 / 64.0, 1e-4) << "fraction " << fraction;
    }
}

TEST (ResamplingStreamInterpolator, ConstantInputComesOutAsUnityAtAnyStep)
{
    auto s = makeStream();
    s->configure (48000.0, 512, 48000.0, 512, 100.0, 0.0);
    Writer w (*s, 512, 1.0f);

    for (int i = 0; i < 8; ++i)
        w.write (i * 10.0);

    std::vector<float> out (300);

    // Past the fade-in at the stream's start (5 ms of writer samples).
    for (double step : { 0.25, 0.918, 1.0, 1.0884, 2.0, 3.9 })
    {
        for (double fraction : { 0.0, 0.013, 0.5, 0.97 })
        {
            s->interpolate (out.data(), 0, (int) out.size(), { 1000, fraction }, step, 1.0f);

            for (float v : out)
                ASSERT_NEAR (v, 1.0f, 4e-5) << "step " << step << " fraction " << fraction;
        }
    }

    // Positions before the stream's start read as silence; a NaN start writes nothing.
    s->interpolate (out.data(), 0, 1, { -100, 0.0 }, 1.0, 1.0f);
    EXPECT_EQ (out[0], 0.0f);
    out[0] = 7.0f;
    s->interpolate (out.data(), 0, 1, { 1000, std::nan ("") }, 1.0, 1.0f);
    EXPECT_EQ (out[0], 7.0f);
}

TEST (ResamplingStreamInterpolator, SineKeepsItsShapeThroughRateConversion)
{
    // 1 kHz written at 48 kHz in 128-frame blocks, read at 44.1 kHz in 441-frame blocks on an ideal
    // simulated clock; the output must be a clean 1 kHz sine at the reader rate.
    auto s = makeStream();
    s->configure (48000.0, 128, 44100.0, 441, 100.0, 0.0);
    std::vector<float> block (128);
    int64_t phaseCounter = 0;
    double nextWrite = 0.0, nextRead = 1.0;
    std::vector<float> collected;
    std::vector<float> out (441);

    while (collected.size() < 44100)
    {
        if (nextWrite <= nextRead)
        {
            for (auto& v : block)
                v = (float) std::sin (2.0 * pi * 1000.0 * (double) (phaseCounter++) / 48000.0);

            const float* channels[1] = { block.data() };
            s->write (nextWrite, channels, 1, 128);
            nextWrite += 128.0 * 1000.0 / 48000.0;
        }
        else
        {
            if (s->beginRead (nextRead, 441) == ResamplingStream::readOk && nextRead > 2000.0)
            {
                s->readChannel (out.data(), 0, 441);
                collected.insert (collected.end(), out.begin(), out.end());
            }

            nextRead += 10.0;
        }
    }

    // The residual after a fitted 1 kHz sine is distortion and noise.
    // Its level is within the kernel's response (0.12 dB up to 18 kHz; 1 kHz comes out 0.08 dB low).
    const auto fit = tltest::fitSine (collected.data(), collected.size(), 0, 1000.0 / 44100.0);
    EXPECT_NEAR (fit.amplitude, 1.0, 0.014);
    EXPECT_GT (fit.snrDb, 60.0);
}

namespace
{
struct DriftResult
{
    int restarts = 0; // statuses 2, 3, 5, 6 after the first delivered span
    double maxLatencyError = 0.0;
    double averageStep = 0.0; // over the last minute
    double expectedStep = 0.0;
    double target = 0.0;
    int64_t reads = 0;
};

// Runs writer and reader on clocks apart by the given ppm with jittered time stamps (and, for the
// writer, jittered block sizes) for the given simulated seconds; no audio is interpolated.
DriftResult simulateDrift (double writerRate, int writerBlock, bool jitterWriterBlocks, double readerRate, int readerBlock,
                           double writerPpm, double readerPpm, double seconds, unsigned seed)
{
    DriftResult r;
    ResamplingStream s (0.01);
    r.target = s.configure (writerRate, writerBlock, readerRate, readerBlock, 100.0, 0.0);

    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> jitter (-0.3, 0.3); // ms
    std::uniform_int_distribution<int> blockJitter (writerBlock / 2, writerBlock);

    const double trueWriterRate = writerRate * (1.0 + writerPpm * 1e-6);
    const double trueReaderRate = readerRate * (1.0 + readerPpm * 1e-6);
    r.expectedStep = trueWriterRate / trueReaderRate;

    std::vector<float> data ((size_t) writerBlock, 0.25f);
    const float* channels[1] = { data.data() };

    int64_t writerFrames = 0, readerFrames = 0, markRead = 0;
    double markPosition = 0.0;
    bool delivering = false;

    const double start = 5000.0;
    double nextWrite = start, nextRead = start + 0.7;

    while (nextRead < start + seconds * 1000.0)
    {
        if (nextWrite <= nextRead)
        {
            const int n = jitterWriterBlocks ? blockJitter (rng) : writerBlock;
            const int st = s.write (nextWrite + jitter (rng), channels, 1, n);

            if (st != ResamplingStream::writeOk && delivering)
                ++r.restarts;

            writerFrames += n;
            nextWrite = start + (double) writerFrames * 1000.0 / trueWriterRate;
        }
        else
        {
            const int st = s.beginRead (nextRead + jitter (rng), readerBlock);

            if (st == ResamplingStream::readOk)
            {
                if (!delivering && s.getSamplesRead() > 0)
                    delivering = true;

                ++r.reads;

                if (markRead == 0 && nextRead > start + (seconds - 60.0) * 1000.0)
                {
                    markRead = s.getSamplesRead();
                    markPosition = (double) s.getReadEnd().integer + s.getReadEnd().fraction;
                }

                // After the loops settle (30 s), how far the read end trails what is written.
                if (nextRead > start + 30000.0)
                {
                    const double trueWriterPos = (nextRead - start) * trueWriterRate / 1000.0;
                    const double trail = trueWriterPos - ((double) s.getReadEnd().integer + s.getReadEnd().fraction);
                    r.maxLatencyError = std::max (r.maxLatencyError, std::abs (trail - r.target));
                }
            }
            else if (delivering)
            {
                ++r.restarts;
            }

            readerFrames += readerBlock;
            nextRead = start + 0.7 + (double) readerFrames * 1000.0 / trueReaderRate;
        }
    }

    const double endPosition = (double) s.getReadEnd().integer + s.getReadEnd().fraction;
    r.averageStep = (endPosition - markPosition) / (double) (s.getSamplesRead() - markRead);
    return r;
}
} // namespace

TEST (ResamplingStreamDrift, TenMinutesOfDriftingJitteredClocksRunWithoutRestarts)
{
    struct Case
    {
        const char* name;
        double writerRate;
        int writerBlock;
        bool jitterBlocks;
        double readerRate;
        int readerBlock;
        double writerPpm, readerPpm;
    };

    const Case cases[] = {
        { "device to host 44.1k", 48000.0, 128, false, 44100.0, 512, +100.0, -100.0 },
        { "device to host 96k", 48000.0, 128, false, 96000.0, 256, -100.0, +100.0 },
        { "host to device, jittered host blocks", 44100.0, 512, true, 48000.0, 128, -100.0, +100.0 },
    };

    unsigned seed = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = simulateDrift (c.writerRate, c.writerBlock, c.jitterBlocks, c.readerRate, c.readerBlock, c.writerPpm, c.readerPpm,
                                      600.0, seed++);
        EXPECT_GT (r.reads, 600 * (int64_t) (c.readerRate / c.readerBlock) * 9 / 10);
        EXPECT_EQ (r.restarts, 0);
        // Held within a writer block plus the time-stamp jitter of the target.
        EXPECT_LT (r.maxLatencyError, c.writerBlock + 0.001 * c.writerRate) << "target " << r.target;
        // The drift is 200 ppm; over the last minute the step follows the true rate ratio to a few ppm.
        EXPECT_NEAR (r.averageStep / r.expectedStep, 1.0, 5e-6);
    }
}

TEST (ResamplingStreamPositions, WriterPositionsMapOntoTheReaderClock)
{
    auto s = makeStream();
    s->configure (48000.0, 480, 44100.0, 441, 100.0, 0.0);
    Writer w (*s, 480);
    EXPECT_EQ (s->writerPositionToReaderPosition (1000), 0);

    double t = 0.0;

    for (int i = 0; i < 2000; ++i, t += 10.0)
    {
        w.write (t);
        s->beginRead (t + 3.0, 441);
    }

    // One second of writer samples is one second of reader samples.
    const int64_t a = s->writerPositionToReaderPosition (s->getWritten());
    const int64_t b = s->writerPositionToReaderPosition (s->getWritten() + 48000);
    EXPECT_NEAR ((double) (b - a), 44100.0, 2.0);
}

TEST (ResamplingStreamThreads, WriterAndReaderOnTheirOwnThreadsWithReconfiguration)
{
    // Both sides run at once on real threads, each stamping its blocks with the shared real clock; the
    // stream is reconfigured meanwhile. Whatever the statuses, every delivered sample is finite and
    // within the constant written (plus the kernel's overshoot where a span borders on silence).
    ResamplingStream s (0.01);
    s.configure (48000.0, 128, 44100.0, 256, 100.0, 0.0);
    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    std::atomic<int> wrong { 0 };
    const auto start = std::chrono::steady_clock::now();
    auto nowMs = [start] { return 1000.0 + std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count(); };

    std::thread writer (
        [&]
        {
            std::vector<float> data (128, 0.75f);
            const float* channels[2] = { data.data(), data.data() };
            double next = nowMs();

            while (!stop.load())
            {
                const double t = nowMs();

                if (t >= next)
                {
                    s.write (t, channels, 2, 128);
                    s.writerPositionToReaderPosition (s.getWritten());
                    next += 128.0 * 1000.0 / 48000.0;
                }

                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    std::thread reader (
        [&]
        {
            std::vector<float> out (256);
            double next = nowMs();

            while (!stop.load())
            {
                const double t = nowMs();

                if (t >= next)
                {
                    if (s.beginRead (t, 256) == ResamplingStream::readOk)
                    {
                        s.readChannel (out.data(), 1, 256);
                        ++delivered;

                        for (float v : out)
                            if (!(std::isfinite (v) && std::abs (v) <= 0.9f))
                                ++wrong;
                    }

                    next += 256.0 * 1000.0 / 44100.0;
                }

                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
        s.configure (48000.0, 128, 44100.0, 256 << (i % 2), 100.0, 0.0);
    }

    stop.store (true);
    writer.join();
    reader.join();
    EXPECT_EQ (wrong.load(), 0);
}

TEST (ResamplingStreamThreads, AConfigureAndWriteBetweenTheReadersTwoStepsLeaveItsBlockDefined)
{
    // The host's configure and the next writer block can come on the exchange thread while the audio
    // thread is between beginRead and readChannel: the restarted writer fills the ring from its start,
    // over the positions the reader is about to interpolate. The reader gets old or new samples,
    // never anything else (and the thread sanitizer sees no race on the ring). The reader's block is
    // one whose kernel windows wrap around the ring's end.
    ResamplingStream s (0.0);
    s.configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    const int64_t size = s.getRingSize();
    Writer w (s, 480, 1.0f);
    double t = 1000.0;
    bool wraps = false;

    for (int i = 0; i < 400 && !wraps; ++i, t += 10.0)
    {
        ASSERT_EQ (w.write (t), ResamplingStream::writeOk);
        if (s.beginRead (t + 0.5, 480) == ResamplingStream::readOk)
            wraps = s.getReadStart().integer > 0 && (s.getReadStart().integer - 16) / size != (s.getReadEnd().integer + 20) / size;
    }
    ASSERT_TRUE (wraps);

    std::atomic<bool> overwritten { false };
    std::thread exchange (
        [&]
        {
            s.configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
            Writer whole (s, (int) size, 0.5f);
            whole.write (t + 5.0);
            overwritten.store (true, std::memory_order_relaxed);
        });
    while (!overwritten.load (std::memory_order_relaxed))
        std::this_thread::yield();

    std::vector<float> out (480, -99.0f);
    s.readChannel (out.data(), 0, 480);
    exchange.join();

    for (float v : out)
        EXPECT_TRUE (std::isfinite (v) && std::abs (v) <= 1.2f) << v;
}

TEST (ResamplingStreamStatus, ReconfigureNeverReplaysOldAudio)
{
    auto s = makeStream();
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer loud (*s, 480, 1.0f);
    double t = 0.0;

    for (int i = 0; i < 100; ++i, t += 10.0)
    {
        loud.write (t);
        s->beginRead (t + 0.5, 480);
    }

    // The rings keep the old samples; after the restart only new ones (or silence before them) come out.
    s->configure (48000.0, 480, 48000.0, 480, 100.0, 0.0);
    Writer quiet (*s, 480, 0.25f);
    std::vector<float> out (480);
    int delivered = 0;

    for (int i = 0; i < 100; ++i, t += 10.0)
    {
        quiet.write (t);

        if (s->beginRead (t + 0.5, 480) == ResamplingStream::readOk)
        {
            ++delivered;
            s->readChannel (out.data(), 0, 480);

            for (float v : out)
                ASSERT_LE (std::abs (v), 0.25f * 1.1f);
        }
    }

    EXPECT_GT (delivered, 80);
    EXPECT_NEAR (out.back(), 0.25f, 1e-4);
}

namespace
{
// Writer and reader on ideal simulated clocks: every block is stamped exactly when it falls due. The
// reader stamps its block half a millisecond before it reads it (as a host thread takes the time at
// the start of its callback), so writer blocks stamped after the reader's time are often there already.
// The writer plays a sine of the given frequency (in writer samples); onRead sees each reader block
// with its status and the reader's frame index at the block's start.
// While readerPaused says so for a block's time, the reader skips that block.
void runIdealClocks (ResamplingStream& s, double writerRate, int writerBlock, double readerRate, int readerBlock, double seconds,
                     double sineHz, const std::function<void (int status, int64_t readerFrame)>& onRead,
                     const std::function<bool (double timeMs)>& readerPaused = {})
{
    std::vector<float> data ((size_t) writerBlock, 0.5f);
    const float* channels[1] = { data.data() };
    const double start = 1000.0;
    int64_t writerFrames = 0, readerFrames = 0;

    while (true)
    {
        const double nextWrite = start + (double) writerFrames * 1000.0 / writerRate;
        const double nextRead = start + 0.37 + (double) readerFrames * 1000.0 / readerRate;

        if (nextRead > start + seconds * 1000.0)
            break;

        if (nextWrite <= nextRead + 0.5)
        {
            if (sineHz > 0.0)
                for (int i = 0; i < writerBlock; ++i)
                    data[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * sineHz * (double) (writerFrames + i) / writerRate));
            s.write (nextWrite, channels, 1, writerBlock);
            writerFrames += writerBlock;
        }
        else
        {
            if (!readerPaused || !readerPaused (nextRead))
                onRead (s.beginRead (nextRead, readerBlock), readerFrames);
            readerFrames += readerBlock;
        }
    }
}

/** Phase (radians) of a sine of frequency f (cycles per sample) fitted to y, with sample i at index
    first + i. */
double fittedPhase (const std::vector<float>& y, int64_t first, double f) { return tltest::fitSine (y.data(), y.size(), first, f).phase; }
} // namespace

TEST (ResamplingStreamPitch, IdealClocksHoldTheStepOnEveryBlock)
{
    // The instrument's side runs 96-frame blocks at 48 kHz, the host's side every rate and block size, in
    // both directions: the instrument writing and the host reading, and the host writing and the
    // instrument reading. On ideal clocks the step must be the rate ratio on every block once the loops
    // have started.
    for (const bool hostWrites : { false, true })
    {
        for (double hostRate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        {
            for (int hostBlock : { 32, 64, 128, 256, 512, 1024, 2048, 4096 })
            {
                SCOPED_TRACE (testing::Message() << (hostWrites ? "host to instrument, " : "instrument to host, ") << hostRate << " Hz, "
                                                 << hostBlock << " frames");
                const double writerRate = hostWrites ? hostRate : 48000.0, readerRate = hostWrites ? 48000.0 : hostRate;
                const int writerBlock = hostWrites ? hostBlock : 96, readerBlock = hostWrites ? 96 : hostBlock;
                ResamplingStream s (0.01);
                s.configure (writerRate, writerBlock, readerRate, readerBlock, 100.0, 0.0);
                const double expected = writerRate / readerRate;
                int64_t firstDelivered = -1;
                int badSteps = 0, badChanges = 0, restarts = 0;
                double worstStep = 0.0, worstChange = 0.0, previous = 0.0;

                runIdealClocks (s, writerRate, writerBlock, readerRate, readerBlock, 60.0, 0.0,
                                [&] (int status, int64_t frame)
                                {
                                    if (status != ResamplingStream::readOk)
                                    {
                                        restarts += firstDelivered >= 0 ? 1 : 0;
                                        return;
                                    }

                                    if (firstDelivered < 0)
                                        firstDelivered = frame;

                                    const double step = s.getStep();

                                    if (frame - firstDelivered >= (int64_t) readerRate)
                                    {
                                        const double e = std::abs (step - expected), c = std::abs (step - previous);
                                        badSteps += e > 1e-5 ? 1 : 0;
                                        badChanges += c > 1e-5 ? 1 : 0;
                                        worstStep = std::max (worstStep, e);
                                        worstChange = std::max (worstChange, c);
                                    }

                                    previous = step;
                                });

                EXPECT_GE (firstDelivered, 0);
                EXPECT_EQ (restarts, 0);
                EXPECT_EQ (badSteps, 0) << "worst step error " << worstStep;
                EXPECT_EQ (badChanges, 0) << "worst change between blocks " << worstChange;
            }
        }
    }
}

TEST (ResamplingStreamPitch, SinePhaseStaysPutOnIdealClocks)
{
    // A 1 kHz sine through the stream, in both directions: its phase in 50 ms windows, one a second from
    // 2 s on, may wander by no more than 2 us over 30 s.
    struct Case
    {
        bool hostWrites;
        double hostRate;
        int hostBlock;
    };

    for (const auto& c : { Case { false, 48000.0, 512 }, Case { false, 44100.0, 128 }, Case { true, 48000.0, 512 },
                           Case { true, 44100.0, 128 }, Case { true, 96000.0, 1024 }, Case { true, 192000.0, 32 } })
    {
        SCOPED_TRACE (testing::Message() << (c.hostWrites ? "host to instrument, " : "instrument to host, ") << c.hostRate << " Hz, "
                                         << c.hostBlock << " frames");
        const double writerRate = c.hostWrites ? c.hostRate : 48000.0, readerRate = c.hostWrites ? 48000.0 : c.hostRate;
        const int writerBlock = c.hostWrites ? c.hostBlock : 96, readerBlock = c.hostWrites ? 96 : c.hostBlock;
        ResamplingStream s (0.01);
        s.configure (writerRate, writerBlock, readerRate, readerBlock, 100.0, 0.0);
        const int64_t window = (int64_t) (readerRate * 0.05), period = (int64_t) readerRate;
        std::vector<float> out ((size_t) readerBlock), collected;
        int64_t windowStart = 2 * period;
        std::vector<double> phases;
        int restarts = 0;
        bool delivering = false;

        runIdealClocks (s, writerRate, writerBlock, readerRate, readerBlock, 32.5, 1000.0,
                        [&] (int status, int64_t frame)
                        {
                            delivering = delivering || status == ResamplingStream::readOk;
                            restarts += delivering && status != ResamplingStream::readOk ? 1 : 0;
                            s.readChannel (out.data(), 0, readerBlock);

                            for (int i = 0; i < readerBlock; ++i)
                            {
                                const int64_t k = frame + i;

                                if (k >= windowStart && k < windowStart + window)
                                    collected.push_back (out[(size_t) i]);

                                if (k + 1 == windowStart + window)
                                {
                                    phases.push_back (fittedPhase (collected, windowStart, 1000.0 / readerRate));
                                    collected.clear();
                                    windowStart += period;
                                }
                            }
                        });

        ASSERT_GE (phases.size(), 30u);
        EXPECT_EQ (restarts, 0);
        double worst = 0.0;

        for (double p : phases)
        {
            const double d = std::remainder (p - phases.front(), 2.0 * pi);
            worst = std::max (worst, std::abs (d) / (2.0 * pi * 1000.0) * 1e6);
        }

        EXPECT_LE (worst, 2.0) << "phase wander in us";
    }
}

namespace
{
struct PauseCase
{
    double readerRate;
    int readerBlock;
};

// The host reading at every rate and block size of a real host, the instrument writing 96 frames.
const PauseCase pauseCases[] = { { 44100.0, 128 }, { 48000.0, 512 }, { 48000.0, 1024 }, { 96000.0, 2048 }, { 192000.0, 4096 } };

// The host stops reading for a second at each of `pauseStarts` (ms on the simulated clock, the first
// block at 1000 ms) while the instrument goes on writing a 997 Hz sine. The first block after each pause
// is late and restarts the writer; the audio written before that restart fills the reader's first
// spans, so the reader is silent for the late block and the start delay only, and the sine runs on
// across every restart without a break, at its level and at the latency it had before the first pause.
void expectPausesCostOnlyTheRestart (const PauseCase& c, const std::vector<double>& pauseStarts)
{
    SCOPED_TRACE (testing::Message() << c.readerRate << " Hz, " << c.readerBlock << " frames, " << pauseStarts.size() << " pauses");
    ResamplingStream s (0.01);
    s.configure (48000.0, 96, c.readerRate, c.readerBlock, 100.0, 0.0);
    const size_t window = (size_t) (0.1 * c.readerRate);
    std::vector<float> out ((size_t) c.readerBlock), before;
    const int64_t beforeStart = (int64_t) (2.5 * c.readerRate);
    const double pauseLength = 1000.0;

    struct Return
    {
        int64_t resumed = -1, back = -1;
        int firstStatus = -1, restarts = 0;
        std::vector<float> after;
    };
    std::vector<Return> returns (pauseStarts.size());
    int pause = -1; // the last pause the reader has returned from
    bool delivering = false;

    auto paused = [&] (double t)
    {
        for (double p : pauseStarts)
            if (t >= p && t < p + pauseLength)
                return true;
        return false;
    };

    runIdealClocks (
        s, 48000.0, 96, c.readerRate, c.readerBlock, pauseStarts.back() / 1000.0 + 1.0, 997.0,
        [&] (int status, int64_t frame)
        {
            delivering = delivering || status == ResamplingStream::readOk;
            s.readChannel (out.data(), 0, c.readerBlock);
            const double t = 1000.0 + (double) frame * 1000.0 / c.readerRate;

            while (pause + 1 < (int) pauseStarts.size() && t >= pauseStarts[(size_t) pause + 1])
                ++pause;

            if (pause < 0)
            {
                for (int i = 0; i < c.readerBlock; ++i)
                    if (frame + i >= beforeStart && before.size() < window)
                        before.push_back (out[(size_t) i]);
                return;
            }

            Return& r = returns[(size_t) pause];

            if (r.resumed < 0)
            {
                r.resumed = frame;
                r.firstStatus = status;
            }
            else if (r.back >= 0)
            {
                r.restarts += status != ResamplingStream::readOk ? 1 : 0;
            }

            for (int i = 0; i < c.readerBlock; ++i)
            {
                if (r.back < 0 && std::abs (out[(size_t) i]) > 0.05f)
                    r.back = frame + i;

                if (r.back >= 0 && r.after.size() < window)
                    r.after.push_back (out[(size_t) i]);
            }
        },
        paused);

    ASSERT_TRUE (delivering);
    ASSERT_EQ (before.size(), window);
    const double f = 997.0 / c.readerRate;
    const double beforePhase = tltest::fitSine (before.data(), before.size(), beforeStart, f).phase;

    for (size_t k = 0; k < returns.size(); ++k)
    {
        SCOPED_TRACE (testing::Message() << "after pause " << k + 1);
        const Return& r = returns[k];
        EXPECT_EQ (r.firstStatus, ResamplingStream::readLate);
        ASSERT_GE (r.back, 0) << "the audio never came back";
        const double silenceMs = (double) (r.back - r.resumed) * 1000.0 / c.readerRate;
        EXPECT_LE (silenceMs, 50.0);
        EXPECT_EQ (r.restarts, 0);

        // The first 100 ms after the return (the writer's restart among them) are one clean sine.
        ASSERT_EQ (r.after.size(), window);
        const auto fit = tltest::fitSine (r.after.data(), r.after.size(), r.back, f);
        EXPECT_NEAR (fit.amplitude, 0.5, 0.005);
        EXPECT_GE (fit.snrDb, 90.0);
        const double shiftUs = std::remainder (fit.phase - beforePhase, 2.0 * pi) / (2.0 * pi * 997.0) * 1e6;
        EXPECT_LE (std::abs (shiftUs), 5.0) << "us the latency moved";
        std::printf ("%.0f Hz / %d frames, pause %zu: %.2f ms of silence after it, then %.1f dB, latency moved %.2f us\n", c.readerRate,
                     c.readerBlock, k + 1, silenceMs, fit.snrDb, shiftUs);
    }
}
} // namespace

TEST (ResamplingStreamStatus, ReaderPauseCostsAtMostFiftyMillisecondsOfSilence)
{
    for (const auto& c : pauseCases)
        expectPausesCostOnlyTheRestart (c, { 4000.0 });
}

TEST (ResamplingStreamStatus, TwoReaderPausesInARowEachCostOnlyTheRestart)
{
    // The second restart continues the ring from where the first left it: its audio before the
    // restart is found through both restarts' offsets.
    for (const auto& c : pauseCases)
        expectPausesCostOnlyTheRestart (c, { 4000.0, 5500.0 });
}

TEST (ResamplingStreamStatus, AudioAfterTheStartOrAWriterRestartNeverRisesAboveItsLevel)
{
    // The instrument writes a constant 0.5 and stalls once for 30 ms: its next block is late and restarts
    // the stream afresh, so the reader's first spans after the restart (as after the first start) lie
    // before any audio. Where the audio begins the output fades in instead of stepping up from
    // silence, which the interpolator would overshoot by a tenth of the level; then it plays 0.5 again.
    for (const auto& c : pauseCases)
    {
        SCOPED_TRACE (testing::Message() << c.readerRate << " Hz, " << c.readerBlock << " frames");
        ResamplingStream s (0.01);
        s.configure (48000.0, 96, c.readerRate, c.readerBlock, 100.0, 0.0);
        std::vector<float> data (96, 0.5f), out ((size_t) c.readerBlock);
        const float* channels[1] = { data.data() };
        const double start = 1000.0, stallFrom = 3000.0, stallTo = stallFrom + 30.0;
        int64_t writerFrames = 0, readerFrames = 0;
        float peak = 0.0f;
        double backAfterStall = -1.0;

        while (true)
        {
            const double nextWrite = start + (double) writerFrames * 1000.0 / 48000.0;
            const double nextRead = start + 0.37 + (double) readerFrames * 1000.0 / c.readerRate;

            if (nextRead > start + 4000.0)
                break;

            if (nextWrite <= nextRead + 0.5)
            {
                if (nextWrite < stallFrom || nextWrite >= stallTo)
                    s.write (nextWrite, channels, 1, 96);
                writerFrames += 96;
            }
            else
            {
                s.beginRead (nextRead, c.readerBlock);
                s.readChannel (out.data(), 0, c.readerBlock);

                for (float v : out)
                    peak = std::max (peak, std::abs (v));

                if (backAfterStall < 0.0 && nextRead > stallTo && std::abs (out.back() - 0.5f) < 1e-4f)
                    backAfterStall = nextRead - stallFrom;
                readerFrames += c.readerBlock;
            }
        }

        EXPECT_EQ (s.getRestarts().total(), 1u);
        EXPECT_LE (peak, 0.5f * (1.0f + 1e-4f));
        EXPECT_GT (backAfterStall, 0.0) << "the level never came back";
        EXPECT_LE (backAfterStall, 150.0) << "ms from the stall to the level again";
    }
}

TEST (ResamplingStreamStatus, WriterClockShiftShortOfTheLateRuleCostsOneShortRestart)
{
    // The host writes a 997 Hz sine to the instrument, which reads 128 frames at 48000 Hz. After 20 s the
    // host's blocks start coming later by two to three periods and stay on that later grid (a host that
    // takes up its pace again after a pause): not late enough to restart the writer, but the writer's
    // clock loop then promises blocks that have not been written yet, and the reader runs into the write
    // position. One restart follows, which takes up the writer's clock again: the reader is back right
    // after the start delay and the sine soon after, at its level, and it stays.
    struct Case
    {
        double writerRate;
        int writerBlock;
    };

    for (const auto& c : { Case { 44100.0, 128 }, Case { 48000.0, 256 }, Case { 48000.0, 512 }, Case { 96000.0, 1024 } })
    {
        for (double periods : { 2.0, 2.5, 2.9 })
        {
            SCOPED_TRACE (testing::Message() << c.writerRate << " Hz, " << c.writerBlock << " frames, shifted by " << periods
                                             << " periods");
            ResamplingStream s (0.01);
            s.configure (c.writerRate, c.writerBlock, 48000.0, 128, 100.0, 0.0);
            const double period = 1000.0 * c.writerBlock / c.writerRate, shiftAt = 21000.0, end = shiftAt + 3000.0;
            std::vector<float> data ((size_t) c.writerBlock), out (128), played;
            const float* channels[1] = { data.data() };
            int64_t writerFrames = 0, readerFrames = 0;
            int restarts = 0, writerRestarts = 0;
            double invalidFrom = -1.0, longestInvalid = 0.0, back = -1.0;
            int64_t backFrame = -1, shiftFrame = -1;

            while (true)
            {
                const double nextWrite = 1000.0 + (double) writerFrames * 1000.0 / c.writerRate;
                const double shiftedWrite = nextWrite + (nextWrite >= shiftAt ? periods * period : 0.0);
                const double nextRead = 1000.0 + 0.37 + (double) readerFrames * 1000.0 / 48000.0;

                if (nextRead > end)
                    break;

                if (shiftedWrite <= nextRead)
                {
                    for (int i = 0; i < c.writerBlock; ++i)
                        data[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * 997.0 * (double) (writerFrames + i) / c.writerRate));
                    writerRestarts += s.write (shiftedWrite, channels, 1, c.writerBlock) != ResamplingStream::writeOk ? 1 : 0;
                    writerFrames += c.writerBlock;
                    continue;
                }

                const int status = s.beginRead (nextRead, 128);
                s.readChannel (out.data(), 0, 128);
                readerFrames += 128;

                if (nextRead < shiftAt)
                    continue;

                if (shiftFrame < 0)
                    shiftFrame = readerFrames - 128;
                played.insert (played.end(), out.begin(), out.end());

                if (status != ResamplingStream::readOk)
                {
                    if (invalidFrom < 0.0)
                    {
                        invalidFrom = nextRead;
                        ++restarts;
                    }
                    continue;
                }

                if (invalidFrom >= 0.0)
                    longestInvalid = std::max (longestInvalid, nextRead - invalidFrom);
                invalidFrom = -1.0;

                for (int i = 0; i < 128 && back < 0.0 && restarts > 0; ++i)
                {
                    if (std::abs (out[(size_t) i]) > 0.45f)
                    {
                        back = nextRead + i / 48.0 - shiftAt;
                        backFrame = readerFrames - 128 + i;
                    }
                }
            }

            EXPECT_EQ (writerRestarts, 0);
            EXPECT_LE (restarts, 1);
            EXPECT_LT (invalidFrom, 0.0) << "still restarting at the end";
            // The restart waits for the writer's next block, then the start delay.
            EXPECT_LE (longestInvalid, s.getStartDelay() * 1000.0 + period + 128 / 48.0 * 3.0) << "ms without a span";
            EXPECT_EQ (s.getRestarts().total(), (uint32_t) restarts);

            if (restarts > 0)
            {
                EXPECT_GE (back, 0.0) << "the sine never came back";
                EXPECT_LE (back, 100.0) << "ms from the shift to the sine";
            }

            // From its return (or from the shift) to the end, the sine plays on without a break: every
            // 10 ms peak at its level (past a fade-in of 5 ms), no jump between two samples beyond the
            // sine's own slope. Its pitch bends for a while as the loops take up the shift.
            const size_t from = backFrame >= 0 ? (size_t) (backFrame - shiftFrame) : 0;
            ASSERT_GT (played.size(), from + 48000);
            double lowPeak = 1.0, highPeak = 0.0, jump = 0.0;

            for (size_t w = from + 240; w + 480 <= played.size(); w += 480)
            {
                float peak = 0.0f;
                for (size_t i = w; i < w + 480; ++i)
                    peak = std::max (peak, std::abs (played[i]));
                lowPeak = std::min (lowPeak, (double) peak);
                highPeak = std::max (highPeak, (double) peak);
            }

            for (size_t i = from + 1; i < played.size(); ++i)
                jump = std::max (jump, (double) std::abs (played[i] - played[i - 1]));

            EXPECT_GE (lowPeak, 0.495);
            EXPECT_LE (highPeak, 0.5005);
            EXPECT_LE (jump, 1.05 * 0.5 * 2.0 * pi * 997.0 / 48000.0) << "a break in the sine";
            std::printf ("%.0f Hz / %d frames, %.1f periods later: %d restarts, %.1f ms without a span, the sine back %.1f ms after the "
                         "shift, peaks %.4f to %.4f\n",
                         c.writerRate, c.writerBlock, periods, restarts, longestInvalid, back, lowPeak, highPeak);
        }
    }
}

TEST (ResamplingStreamInterpolator, TrebleFollowsTheKernelsStatedResponse)
{
    // Tones written at 48 kHz and read on ideal clocks at 48000 and 44100 Hz: each at the kernel's
    // stated response (within 0.12 dB up to 18 kHz, -0.7 dB at 20 kHz, -3.4 dB at 21 kHz) and clean of
    // images. The edge of the band pins where the pass band ends and how fast it falls.
    struct Case
    {
        double readerRate;
        double toneHz;
        double levelDb;
        double toleranceDb;
    };

    const Case cases[] = { { 48000.0, 10000.0, 0.0, 0.12 }, { 48000.0, 16000.0, 0.0, 0.12 }, { 48000.0, 18000.0, 0.0, 0.12 },
                           { 44100.0, 10000.0, 0.0, 0.12 }, { 44100.0, 16000.0, 0.0, 0.12 }, { 44100.0, 18000.0, 0.0, 0.12 },
                           { 48000.0, 20000.0, -0.7, 0.1 }, { 48000.0, 21000.0, -3.4, 0.2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.toneHz << " Hz read at " << c.readerRate << " Hz");
        ResamplingStream s (0.01);
        s.configure (48000.0, 96, c.readerRate, 512, 100.0, 0.0);
        std::vector<float> out (512), collected;
        const int64_t from = (int64_t) (2.0 * c.readerRate), length = (int64_t) (0.1 * c.readerRate);
        int64_t first = -1;

        runIdealClocks (s, 48000.0, 96, c.readerRate, 512, 2.5, c.toneHz,
                        [&] (int status, int64_t frame)
                        {
                            if (status != ResamplingStream::readOk || frame < from || (int64_t) collected.size() >= length)
                                return;
                            s.readChannel (out.data(), 0, 512);
                            first = first < 0 ? frame : first;
                            collected.insert (collected.end(), out.begin(), out.end());
                        });

        ASSERT_GE ((int64_t) collected.size(), length);
        const auto fit = tltest::fitSine (collected.data(), collected.size(), first, c.toneHz / c.readerRate);
        const double levelDb = 20.0 * std::log10 (fit.amplitude / 0.5);
        EXPECT_NEAR (levelDb, c.levelDb, c.toleranceDb) << "dB";
        EXPECT_GE (fit.snrDb, 70.0);
        std::printf ("%.0f Hz read at %.0f Hz: %+.3f dB, %.1f dB SNR\n", c.toneHz, c.readerRate, levelDb, fit.snrDb);
    }
}
