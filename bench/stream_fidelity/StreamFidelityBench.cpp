// Pitch and fidelity of the resampling stream on simulated clocks.
//
// The instrument writes at 48 kHz in blocks of 48, 96 or 192 frames; the host reads at every rate from
// 44.1 to 192 kHz in blocks of 32 to 4096 frames. Each pair runs 90 simulated seconds with (a) ideal
// clocks, (b) +-0.5 ms uniform jitter on both sides' block times, (c) the instrument's clock 100 ppm
// fast and (d) 100 ppm slow. The reader stamps each block half a millisecond before it reads it. One
// line per case:
//   ratio ppm      ideal clocks: worst |step / true ratio - 1| over every block after 5 s. Jitter and
//                  a fast or slow clock: the same for the position loop's ratio estimate (its filtered
//                  period, the rate it settles the reader on) after 60 s (jitter) or 30 s; the goals
//                  of 200 ppm from 30 s and 50 ppm from 60 s apply to that estimate
//   step ppm       worst |step / true ratio - 1| of the spans themselves after 60 s: the estimate plus
//                  the phase correction each span carries, so the jitter of the block times shows
//                  in it directly (its audible share is the wander and SNR below)
//   change         worst change of the step from one block to the next after 5 s
//   wander us      peak-to-peak phase of a 1 kHz sine over 60 s (50 ms windows every 2 s from 5 s)
//   snr1k, snr10k  worst SNR (dB) of a 1 kHz and a 10 kHz sine over 100 ms windows every 5 s from 5 s,
//                  against the sine fitted at the ideally resampled frequency
//   restart        restarts after the first span: reader blocks late by three periods or more (R),
//                  underruns (U), writer blocks late by three periods or more (W)
// followed by the kernel's own SNR on a constant step and libsamplerate's best converter on the same
// sines (its ratio, change and wander are exact by construction), the goals the case misses and, for
// each, the rule of the stream that puts it outside: the position loop's bandwidth at 30 s and 60 s
// (relaxed by 0.0007 of the way to 0.075 Hz per reader block, so long blocks relax slowly), or the
// late rule's three reader periods against the 1 ms span of the jitter, or the target latency (twice a
// writer and a reader block) against it.
//
// Usage: tl_bench_stream_fidelity [--quick] [--threads N]

#include "plugin_base/ResamplingStream.h"
#include "support/SineFit.h"

#if TL_HAVE_SAMPLERATE
#include "SamplerateConverter.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double writerRate = 48000.0;
constexpr double seconds = 90.0;
constexpr double toneHz[2] = { 1000.0, 10000.0 };
// The host stamps its block this long before it reads it (the time is taken at the callback's start),
// so writer blocks stamped after the reader's time are often there already.
constexpr double readerLagMs = 0.5;

enum class Clocks
{
    ideal,
    jitter,
    fast,
    slow
};

const char* clockName (Clocks c)
{
    switch (c)
    {
        case Clocks::ideal: return "ideal";
        case Clocks::jitter: return "jitter";
        case Clocks::fast: return "+100ppm";
        case Clocks::slow: return "-100ppm";
    }
    return "?";
}

using tltest::fitSine;

// Both tones repeat every 48 writer samples.
float tone (int channel, int64_t i)
{
    static const std::vector<float> table = []
    {
        std::vector<float> t (96);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 48; ++k)
                t[(size_t) (c * 48 + k)] = (float) (0.5 * std::sin (2.0 * pi * toneHz[c] * k / writerRate));
        return t;
    }();
    return table[(size_t) (channel * 48 + (int) (i % 48))];
}

struct Result
{
    double ratioPpm = 0, loopPpm30 = 0, loopPpm60 = 0, stepPpm60 = 0, change = 0, wanderUs = 0;
    double bandwidth30 = 0, bandwidth60 = 0;
    double snr[2] = { 1e9, 1e9 };
    int restarts = 0, lateReader = 0, underruns = 0, lateWriter = 0;
    bool delivered = false;
};

Result runCase (int writerBlock, double readerRate, int readerBlock, Clocks clocks, unsigned seed)
{
    ResamplingStream s (0.01);
    s.configure (writerRate, writerBlock, readerRate, readerBlock, 100.0, 0.0);

    const double ppm = clocks == Clocks::fast ? 100.0 : clocks == Clocks::slow ? -100.0 : 0.0;
    const double trueWriterRate = writerRate * (1.0 + ppm * 1e-6);
    const double trueRatio = trueWriterRate / readerRate;
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> jitter (-0.5, 0.5);
    auto stamp = [&] (double ideal) { return clocks == Clocks::jitter ? ideal + jitter (rng) : ideal; };

    std::vector<float> data[2] = { std::vector<float> ((size_t) writerBlock), std::vector<float> ((size_t) writerBlock) };
    const float* channels[2] = { data[0].data(), data[1].data() };
    std::vector<float> out[2] = { std::vector<float> ((size_t) readerBlock), std::vector<float> ((size_t) readerBlock) };

    // Windows in reader frames: phase every 2 s (50 ms), SNR every 5 s (100 ms), from 5 s on.
    struct Window
    {
        int64_t start, length;
        bool phase;
        std::vector<float> y[2];
    };
    std::vector<Window> windows;
    for (double t = 5.0; t <= 65.0 + 1e-9; t += 2.0)
        windows.push_back ({ (int64_t) (t * readerRate), (int64_t) (0.05 * readerRate), true, {} });
    for (double t = 5.0; t + 0.1 < seconds; t += 5.0)
        windows.push_back ({ (int64_t) (t * readerRate) + 7, (int64_t) (0.1 * readerRate), false, {} });

    Result r;
    const double start = 1000.0;
    int64_t writerFrames = 0, readerFrames = 0;
    double nextWrite = stamp (start), nextRead = stamp (start + 0.37);
    double previousStep = 0.0;
    std::vector<double> phases;

    while (readerFrames < (int64_t) (seconds * readerRate))
    {
        if (nextWrite <= nextRead + readerLagMs)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < writerBlock; ++i)
                    data[c][(size_t) i] = tone (c, writerFrames + i);
            r.lateWriter += s.write (nextWrite, channels, 2, writerBlock) == ResamplingStream::writeRestarted && r.delivered ? 1 : 0;
            writerFrames += writerBlock;
            nextWrite = stamp (start + (double) writerFrames * 1000.0 / trueWriterRate);
            continue;
        }

        const int status = s.beginRead (nextRead, readerBlock);
        const double t = (double) readerFrames / readerRate;

        if (t >= 30.0 && r.bandwidth30 == 0.0)
            r.bandwidth30 = s.getPositionBandwidth();
        if (t >= 60.0 && r.bandwidth60 == 0.0)
            r.bandwidth60 = s.getPositionBandwidth();

        if (status != ResamplingStream::readOk)
        {
            r.restarts += r.delivered ? 1 : 0;
            r.lateReader += status == ResamplingStream::readLate && r.delivered ? 1 : 0;
            r.underruns += status == ResamplingStream::readUnderrun && r.delivered ? 1 : 0;
        }
        else
        {
            const double step = s.getStep();
            const double e = std::abs (step / trueRatio - 1.0) * 1e6;
            if (r.delivered && t >= 5.0)
            {
                r.ratioPpm = std::max (r.ratioPpm, e);
                r.change = std::max (r.change, std::abs (step - previousStep));
            }
            const double loop = std::abs (s.getRatioEstimate() / trueRatio - 1.0) * 1e6;
            if (t >= 30.0)
                r.loopPpm30 = std::max (r.loopPpm30, loop);
            if (t >= 60.0)
            {
                r.loopPpm60 = std::max (r.loopPpm60, loop);
                r.stepPpm60 = std::max (r.stepPpm60, e);
            }
            previousStep = step;
            r.delivered = true;
        }

        bool wanted = false;
        for (const auto& w : windows)
            wanted = wanted || (w.start < readerFrames + readerBlock && w.start + w.length > readerFrames);

        if (wanted)
        {
            for (int c = 0; c < 2; ++c)
                s.readChannel (out[c].data(), c, readerBlock);

            for (auto& w : windows)
                for (int i = 0; i < readerBlock; ++i)
                    if (const int64_t k = readerFrames + i; k >= w.start && k < w.start + w.length)
                        for (int c = 0; c < 2; ++c)
                            w.y[c].push_back (out[c][(size_t) i]);
        }

        readerFrames += readerBlock;
        nextRead = stamp (start + 0.37 + (double) readerFrames * 1000.0 / readerRate);
    }

    double lowest = 1e9, highest = -1e9;
    double first = 0.0;
    bool haveFirst = false;

    for (const auto& w : windows)
    {
        if ((int64_t) w.y[0].size() != w.length)
            continue;

        if (w.phase)
        {
            const double f = toneHz[0] * trueRatio / writerRate;
            const double p = fitSine (w.y[0].data(), w.y[0].size(), w.start, f).phase;
            if (!haveFirst)
                first = p, haveFirst = true;
            const double us = std::remainder (p - first, 2.0 * pi) / (2.0 * pi * toneHz[0]) * 1e6;
            lowest = std::min (lowest, us);
            highest = std::max (highest, us);
        }
        else
        {
            for (int c = 0; c < 2; ++c)
                r.snr[c] = std::min (r.snr[c], fitSine (w.y[c].data(), w.y[c].size(), w.start, toneHz[c] * trueRatio / writerRate).snrDb);
        }
    }

    r.wanderUs = haveFirst ? highest - lowest : 1e9;
    return r;
}

// The kernel's own limit at a ratio: a constant step over a written sine.
double kernelSnr (double readerRate, int channel)
{
    ResamplingStream s (0.01);
    s.configure (writerRate, 4096, 48000.0, 4096, 100.0, 0.0);
    std::vector<float> data (4096);
    const float* channels[1] = { data.data() };
    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 4096; ++i)
            data[(size_t) i] = tone (channel, (int64_t) b * 4096 + i);
        s.write (b * 4096.0 / 48.0, channels, 1, 4096);
    }
    // The worst of a few start fractions: with a step of 1/2 or 1/4 a start on a phase would only ever
    // use exact phases.
    const double step = writerRate / readerRate;
    const int n = (int) (20000.0 / step);
    std::vector<float> y ((size_t) n);
    double worst = 1e9;
    for (double fraction : { 0.0, 0.1234, 0.377, 0.5, 0.781 })
    {
        s.interpolate (y.data(), 0, n, { 4000, fraction }, step, 1.0f);
        worst = std::min (worst, fitSine (y.data(), y.size(), 0, toneHz[channel] / readerRate).snrDb);
    }
    return worst;
}

#if TL_HAVE_SAMPLERATE
double samplerateSnr (double readerRate, int channel, int converterType)
{
    constexpr int frames = 96000, block = 4096;
    std::vector<float> in ((size_t) block), out;
    tlbench::SamplerateConverter converter (converterType, 1, readerRate / writerRate, block);
    for (int pos = 0; pos < frames; pos += block)
    {
        for (int i = 0; i < block; ++i)
            in[(size_t) i] = tone (channel, pos + i);
        const float* channels[1] = { in.data() };
        const long produced = converter.process (channels, block);
        out.insert (out.end(), converter.output (0), converter.output (0) + produced);
    }
    const size_t skip = (size_t) (0.2 * readerRate), length = (size_t) (0.5 * readerRate);
    return fitSine (out.data() + skip, length, (int64_t) skip, toneHz[channel] / readerRate).snrDb;
}
#endif

// ns per output frame of 16 channels at 48 -> 44.1 kHz: the stream's interpolator and libsamplerate's
// fastest converter.
void costs()
{
    constexpr int channels = 16;
    const double step = 48000.0 / 44100.0;
    ResamplingStream s (0.01);
    s.configure (writerRate, 4096, 44100.0, 4096, 100.0, 0.0);
    std::vector<std::vector<float>> data (channels, std::vector<float> (4096));
    std::vector<const float*> pointers;
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < 4096; ++i)
            data[(size_t) c][(size_t) i] = tone (c % 2, i);
        pointers.push_back (data[(size_t) c].data());
    }
    for (int b = 0; b < 8; ++b)
        s.write (b * 4096.0 / 48.0, pointers.data(), channels, 4096);

    std::vector<float> y (512);
    const int rounds = 4000;
    float sink = 0.0f;
    auto t0 = std::chrono::steady_clock::now();
    ResamplingStream::Position p { 4000, 0.0 };
    for (int r = 0; r < rounds; ++r)
    {
        for (int c = 0; c < channels; ++c)
        {
            s.interpolate (y.data(), c, 512, p, step, 1.0f);
            sink += y[100];
        }
        const double next = (double) p.integer + p.fraction + 512 * step;
        p = { 4000 + ((int64_t) std::floor (next) - 4000) % 16000, next - std::floor (next) };
    }
    const double ours = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / (rounds * 512.0);
    std::printf ("cost per output frame of 16 channels, 48000 -> 44100 Hz: ResamplingStream %.1f ns", ours);

#if TL_HAVE_SAMPLERATE
    tlbench::SamplerateConverter converter (SRC_SINC_FASTEST, channels, 44100.0 / 48000.0, 512);
    long produced = 0;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < 1000; ++r)
    {
        produced += converter.process (pointers.data(), 512);
        sink += converter.output (0)[0];
    }
    const double theirs = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / (double) produced;
    std::printf (", libsamplerate SRC_SINC_FASTEST %.1f ns", theirs);
#endif
    std::printf (" (%g)\n", (double) sink * 0.0);
}

struct Case
{
    int writerBlock;
    double readerRate;
    int readerBlock;
    Clocks clocks;
};
} // namespace

int main (int argc, char** argv)
{
    bool quick = false;
    int threads = 4;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp (argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max (1, std::atoi (argv[++i]));
    }

    const std::vector<double> rates = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const std::vector<int> blocks =
        quick ? std::vector<int> { 32, 512, 4096 } : std::vector<int> { 32, 64, 128, 256, 512, 1024, 2048, 4096 };
    const std::vector<int> writerBlocks = quick ? std::vector<int> { 96 } : std::vector<int> { 48, 96, 192 };

    std::map<double, double> kernel1k, kernel10k, src1k, src10k;
    for (double rate : rates)
    {
        kernel1k[rate] = kernelSnr (rate, 0);
        kernel10k[rate] = kernelSnr (rate, 1);
#if TL_HAVE_SAMPLERATE
        src1k[rate] = samplerateSnr (rate, 0, SRC_SINC_BEST_QUALITY);
        src10k[rate] = samplerateSnr (rate, 1, SRC_SINC_BEST_QUALITY);
#endif
    }

    std::vector<Case> cases;
    for (int wb : writerBlocks)
        for (double rate : rates)
            for (int rb : blocks)
                for (Clocks c : { Clocks::ideal, Clocks::jitter, Clocks::fast, Clocks::slow })
                    cases.push_back ({ wb, rate, rb, c });

    std::vector<Result> results (cases.size());
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> pool;
    for (int k = 0; k < threads; ++k)
        pool.emplace_back (
            [&]
            {
                for (size_t i; (i = next.fetch_add (1)) < cases.size();)
                    results[i] =
                        runCase (cases[i].writerBlock, cases[i].readerRate, cases[i].readerBlock, cases[i].clocks, (unsigned) i + 1);
            });
    for (auto& t : pool)
        t.join();

    std::printf ("%-6s %-7s %-5s %-8s %10s %10s %10s %10s %9s %9s %9s %9s %9s %9s %9s  %s\n", "wblock", "rate", "block", "clocks",
                 "ratio ppm", "step ppm", "change", "wander us", "snr1k", "snr10k", "restart", "kern1k", "kern10k", "src1k", "src10k",
                 "goals");
    int inside = 0;

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const Result& r = results[i];
        std::string missed, why;
        auto miss = [&] (bool failed, const char* what)
        {
            if (failed)
                missed += std::string (missed.empty() ? "" : ",") + what;
        };
        char text[160];

        miss (!r.delivered, "no-audio");
        miss (r.restarts != 0, "restart");
        if (c.clocks == Clocks::ideal)
        {
            miss (r.ratioPpm > 1.0, "ratio>1ppm");
            miss (r.change > 1e-5, "change>1e-5");
            miss (r.snr[0] < kernel1k[c.readerRate] - 3.0, "snr1k");
        }
        else if (c.clocks == Clocks::jitter)
        {
            miss (r.loopPpm30 > 200.0, "ratio30s>200ppm");
            miss (r.loopPpm60 > 50.0, "ratio60s>50ppm");
            if ((r.loopPpm30 > 200.0 || r.loopPpm60 > 50.0) && r.lateReader > 0)
            {
                why += "; the loop starts again after each restart";
            }
            else if (r.loopPpm30 > 200.0 || r.loopPpm60 > 50.0)
            {
                std::snprintf (text, sizeof (text),
                               "; bandwidth: the position loop is at %.3f Hz at 30 s, %.3f Hz at 60 s (%.1f reader blocks a second)",
                               r.bandwidth30, r.bandwidth60, c.readerRate / c.readerBlock);
                why += text;
            }
        }
        else
        {
            miss (r.loopPpm30 > 5.0, "track30s>5ppm");
        }
        if (r.underruns > 0)
        {
            std::snprintf (text, sizeof (text), "; underrun: the target is %.2f ms of writer audio, the jitter spans 1 ms on each side",
                           ((double) c.writerBlock / writerRate + c.readerBlock / c.readerRate) * 2000.0);
            why += text;
        }
        if (r.lateReader > 0)
        {
            std::snprintf (text, sizeof (text), "; late rule: 3 reader periods are %.3f ms, the jitter spans 1 ms",
                           3000.0 * c.readerBlock / c.readerRate);
            why += text;
        }
        inside += missed.empty() ? 1 : 0;

        const double ratio = c.clocks == Clocks::jitter ? r.loopPpm60 : c.clocks == Clocks::ideal ? r.ratioPpm : r.loopPpm30;
        char restarts[32];
        std::snprintf (restarts, sizeof (restarts), "%dR%dU%dW", r.lateReader, r.underruns, r.lateWriter);
        std::printf ("%-6d %-7.0f %-5d %-8s %10.3f %10.3f %10.2e %10.3f %9.1f %9.1f %9s %9.1f %9.1f %9.1f %9.1f  %s%s\n", c.writerBlock,
                     c.readerRate, c.readerBlock, clockName (c.clocks), ratio, r.stepPpm60, r.change, r.wanderUs, r.snr[0], r.snr[1],
                     r.restarts == 0 ? "0" : restarts, kernel1k[c.readerRate], kernel10k[c.readerRate], src1k[c.readerRate],
                     src10k[c.readerRate], missed.empty() ? "ok" : missed.c_str(), why.c_str());
    }

    std::printf ("%d of %zu cases inside their goals (ratio ppm: the step after 5 s ideal; the loop's estimate after 60 s jitter, after 30 "
                 "s fast/slow)\n",
                 inside, cases.size());
    costs();
    return 0;
}
