// Speed and quality of the host/device resampling stream beside libsamplerate, soxr and speexdsp.
//
// Speed: ns per output sample per channel, converting 44.1 kHz and 96 kHz to 48 kHz in blocks of
// 32 to 1024 input frames, on the same signal for every implementation; a table of ratios follows.
// Quality: passband ripple, worst spurious level of in-band tones, and (96 -> 48 kHz) the attenuation
// of tones above the output's Nyquist frequency, for all four.

#include "plugin_base/ResamplingStream.h"
#include "support/SineFit.h"

#include <benchmark/benchmark.h>

#if TL_HAVE_SAMPLERATE
#include "SamplerateConverter.h"
#endif
#if TL_HAVE_SOXR
#include <soxr.h>
#endif
#if TL_HAVE_SPEEXDSP
#include <speex/speex_resampler.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int numChannels = 2;
constexpr double outputRate = 48000.0;

/** Streaming converter of interleaved-free (planar) float blocks. */
class Converter
{
public:
    virtual ~Converter() = default;
    /** Feeds n input frames of every channel; appends the output produced to out (planar). */
    virtual void process (const std::vector<const float*>& in, int n, std::vector<std::vector<float>>& out) = 0;
};

//==============================================================================
// Our stream driven by an ideal simulated clock: the host writes blocks at the input rate, the device
// side reads 128-frame blocks at 48 kHz.
class StreamConverter : public Converter
{
public:
    // The stream is set up once for this input rate and block size, with the reader side fixed at
    // 128 frames at 48 kHz. The scratch buffer is sized for one such read, so process never
    // reallocates it.
    StreamConverter (double inRate, int block) : inputRate (inRate)
    {
        stream.configure (inRate, block, outputRate, readerBlock, 100.0, 0.0);
        buffer.resize ((size_t) readerBlock);
    }

    void process (const std::vector<const float*>& in, int n, std::vector<std::vector<float>>& out) override
    {
        // The block is stamped with its start time; the clock then moves on to the start of the
        // next block. Times come from the running frame total rather than from adding up periods,
        // so rounding errors do not build up over a long run.
        stream.write (writeTimeMs, in.data(), (int) in.size(), n);
        writtenFrames += n;
        writeTimeMs = 1000.0 + (double) writtenFrames * 1000.0 / inputRate;

        // Reads run while their stamp lies before the next write's stamp, which keeps both sides
        // in time order. A 256-frame block at 96 kHz moves the writer from 1000 to 1002.667 ms:
        // the read at 1000.5 runs, the next at 1003.167 waits. Small blocks can pass without a
        // read: at 44.1 kHz in blocks of 32, the second read comes only after the fifth write.
        while (readTimeMs + 0.5 < writeTimeMs)
        {
            if (stream.beginRead (readTimeMs + 0.5, readerBlock) == ResamplingStream::readOk)
            {
                for (size_t c = 0; c < out.size(); ++c)
                {
                    stream.readChannel (buffer.data(), (int) c, readerBlock);
                    out[c].insert (out[c].end(), buffer.begin(), buffer.end());
                }
            }

            // Read time advances even when beginRead delivers nothing, as a device callback would.
            // Without this the loop would spin forever on the same failed read, and the output
            // simply lacks those frames.
            readFrames += readerBlock;
            readTimeMs = 1000.0 + (double) readFrames * 1000.0 / outputRate;
        }
    }

private:
    static constexpr int readerBlock = 128;
    ResamplingStream stream;
    double inputRate;
    double writeTimeMs = 1000.0;
    double readTimeMs = 1000.0;
    int64_t writtenFrames = 0, readFrames = 0;
    std::vector<float> buffer;
};

#if TL_HAVE_SAMPLERATE
class SamplerateConverter : public Converter
{
public:
    // The ratio is output over input, so 44.1 kHz gives about 1.088 and 96 kHz gives 0.5.
    SamplerateConverter (double inRate, int maxBlock) : converter (SRC_SINC_FASTEST, numChannels, outputRate / inRate, maxBlock) {}

    void process (const std::vector<const float*>& in, int n, std::vector<std::vector<float>>& out) override
    {
        // The produced count varies from call to call, so only that many frames are taken from the
        // converter's own output buffers.
        const long produced = converter.process (in.data(), n);
        for (int c = 0; c < numChannels; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), converter.output (c), converter.output (c) + produced);
    }

private:
    tlbench::SamplerateConverter converter;
};
#endif

#if TL_HAVE_SOXR
class SoxrConverter : public Converter
{
public:
    SoxrConverter (double inRate, int maxBlock) : ratio (outputRate / inRate)
    {
        soxr_error_t error = nullptr;
        // The _S formats are soxr's split layout: input and output are arrays of channel pointers,
        // which matches the planar blocks passed to process.
        const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
        const soxr_quality_spec_t quality = soxr_quality_spec (SOXR_MQ, 0);
        state = soxr_create (inRate, outputRate, numChannels, &error, &io, &quality, nullptr);
        // Room for the block at the nominal ratio plus 256 frames of slack for uneven delivery:
        // 1024 frames at 44.1 kHz give 1370, 32 frames at 96 kHz give 272.
        outBuffers.assign (numChannels, std::vector<float> ((size_t) (maxBlock * ratio + 256)));
    }
    ~SoxrConverter() override { soxr_delete (state); }

    void process (const std::vector<const float*>& in, int n, std::vector<std::vector<float>>& out) override
    {
        std::vector<float*> outs;

        for (auto& b : outBuffers)
            outs.push_back (b.data());

        size_t used = 0, produced = 0;
        // The capacity passed is frames per channel, not a total over channels. produced may be
        // zero while the filter is still filling, and then nothing is appended.
        soxr_process (state, (soxr_in_t) in.data(), (size_t) n, &used, (soxr_out_t) outs.data(), outBuffers[0].size(), &produced);

        for (int c = 0; c < numChannels; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), outBuffers[(size_t) c].begin(),
                                    outBuffers[(size_t) c].begin() + (long) produced);
    }

private:
    soxr_t state = nullptr;
    double ratio;
    std::vector<std::vector<float>> outBuffers;
};
#endif

#if TL_HAVE_SPEEXDSP
class SpeexConverter : public Converter
{
public:
    SpeexConverter (double inRate, int maxBlock) : ratio (outputRate / inRate)
    {
        int error = 0;
        state =
            speex_resampler_init (numChannels, (spx_uint32_t) inRate, (spx_uint32_t) outputRate, SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
        buffer.resize ((size_t) (maxBlock * ratio + 64));
    }
    ~SpeexConverter() override { speex_resampler_destroy (state); }

    void process (const std::vector<const float*>& in, int n, std::vector<std::vector<float>>& out) override
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // Both lengths are in-out arguments: speex replaces them with the frames consumed and
            // written. They must be set afresh for each channel, or the second channel would start
            // from the first one's results.
            spx_uint32_t inLen = (spx_uint32_t) n;
            spx_uint32_t outLen = (spx_uint32_t) buffer.size();
            speex_resampler_process_float (state, (spx_uint32_t) c, in[(size_t) c], &inLen, buffer.data(), &outLen);
            out[(size_t) c].insert (out[(size_t) c].end(), buffer.begin(), buffer.begin() + outLen);
        }
    }

private:
    SpeexResamplerState* state = nullptr;
    double ratio;
    std::vector<float> buffer;
};
#endif

using Factory = std::function<std::unique_ptr<Converter> (double inRate, int block)>;

// The name becomes the first part of the benchmark name, and RatioReporter looks for
// "ResamplingStream" literally, so renaming that entry empties the ratio table. The factory builds
// a new converter per run, so no filter history passes from one measurement to the next.
struct Implementation
{
    const char* name;
    Factory make;
};

std::vector<Implementation> implementations()
{
    std::vector<Implementation> list;
    list.push_back ({ "ResamplingStream", [] (double r, int b) { return std::make_unique<StreamConverter> (r, b); } });
#if TL_HAVE_SAMPLERATE
    list.push_back ({ "libsamplerate", [] (double r, int b) { return std::make_unique<SamplerateConverter> (r, b); } });
#endif
#if TL_HAVE_SOXR
    list.push_back ({ "soxr", [] (double r, int b) { return std::make_unique<SoxrConverter> (r, b); } });
#endif
#if TL_HAVE_SPEEXDSP
    list.push_back ({ "speexdsp", [] (double r, int b) { return std::make_unique<SpeexConverter> (r, b); } });
#endif
    return list;
}

// The shared test signal: two tones and a little noise, the same for every implementation.
std::vector<std::vector<float>> makeSignal (double rate, int frames)
{
    std::vector<std::vector<float>> s (numChannels, std::vector<float> ((size_t) frames));
    // The fixed seed makes the noise identical on every call, so the implementations are timed on
    // the same samples.
    uint32_t seed = 12345;

    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to 0..1, centred and reduced to at most 0.005 either way.
        // It is drawn once per frame, so both channels carry the same noise, and the sum with the
        // tones stays below 0.81.
        const double noise = ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.01;

        for (int c = 0; c < numChannels; ++c)
            s[(size_t) c][(size_t) i] =
                (float) (0.5 * std::sin (2 * pi * (440.0 + 110.0 * c) * i / rate) + 0.3 * std::sin (2 * pi * 5000.0 * i / rate) + noise);
    }

    return s;
}

// impl is kept as a pointer from registration until the run, so the list it points into must
// outlive all benchmarks.
void runSpeed (benchmark::State& state, const Implementation* impl, double inRate)
{
    const int block = (int) state.range (0);
    const int signalFrames = (int) inRate; // one second, cycled
    // The extra 1024 frames let a block start at the last position of the second and still read
    // inside the signal. They cover the largest registered block; a larger range needs a larger
    // margin here.
    const auto signal = makeSignal (inRate, signalFrames + 1024);
    auto converter = impl->make (inRate, block);
    std::vector<std::vector<float>> out (numChannels);
    std::vector<const float*> in (numChannels);
    int position = 0;
    double produced = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            in[(size_t) c] = signal[(size_t) c].data() + position;

        converter->process (in, block, out);
        // Output is counted rather than derived from the ratio, because a converter may return
        // uneven amounts per block, or none.
        produced += (double) out[0].size();

        // Clearing keeps the vectors' capacity, so after the first iterations the appends no
        // longer allocate inside the timed loop.
        for (auto& o : out)
            o.clear();

        // All tones have whole-number frequencies, so they repeat after one second and the wrap
        // causes no jump in them.
        position = (position + block) % signalFrames;
    }

    // Rate plus invert yields seconds per sample, not nanoseconds: 96000 samples in 0.96 ms give
    // 1e-8, which the reporter turns into 10 ns.
    state.counters["ns_per_sample_ch"] =
        benchmark::Counter (produced * numChannels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
// Quality: the output of each implementation for single tones, analysed by a least-squares fit.

struct Fit
{
    double amplitude;
    double residualDb; // residual power relative to the fitted tone
};

Fit fitTone (const std::vector<float>& y, double frequency, double rate)
{
    const auto fit = tltest::fitSine (y.data(), y.size(), 0, frequency / rate);
    // The fit takes frequency in cycles per sample, and the sign of its SNR is flipped, so an SNR
    // of 100 dB becomes a residual of -100 dB and a larger value is worse.
    return { fit.amplitude, -fit.snrDb };
}

std::vector<float> convertTone (const Implementation& impl, double inRate, double frequency)
{
    const int block = 256;
    const int frames = (int) inRate * 2;
    std::vector<std::vector<float>> tone (numChannels, std::vector<float> ((size_t) frames));

    for (int i = 0; i < frames; ++i)
        for (auto& ch : tone)
            ch[(size_t) i] = (float) (0.5 * std::sin (2 * pi * frequency * i / inRate));

    auto converter = impl.make (inRate, block);
    std::vector<std::vector<float>> out (numChannels);
    std::vector<const float*> in (numChannels);

    // A last partial block is dropped: at 44.1 kHz, 344 blocks cover 88064 of the 88200 frames,
    // still ample for the second kept below.
    for (int pos = 0; pos + block <= frames; pos += block)
    {
        for (int c = 0; c < numChannels; ++c)
            in[(size_t) c] = tone[(size_t) c].data() + pos;

        converter->process (in, block, out);
    }

    // Skip the start-up (latency, fade-in) and keep a steady second.
    std::vector<float> steady;
    const size_t skip = (size_t) (outputRate * 0.5);

    // The kept part is output frames 24000 to 72000. A shorter output leaves the vector empty,
    // which callers have to check before fitting.
    if (out[0].size() > skip + (size_t) outputRate)
        steady.assign (out[0].begin() + (long) skip, out[0].begin() + (long) (skip + (size_t) outputRate));

    return steady;
}

void qualitySweep()
{
    std::printf ("\nQuality sweep (tone amplitude 0.5; ripple over 100 Hz .. 0.9 x 22.05 kHz; spurious = worst\n"
                 "residual after the fitted tone; stopband = worst output level of tones 26..46 kHz at 96 kHz in)\n");
    std::printf ("%-18s %8s %12s %14s %14s\n", "implementation", "input", "ripple dB", "spurious dB", "stopband dB");

    for (const auto& impl : implementations())
    {
        for (double inRate : { 44100.0, 96000.0 })
        {
            double minDb = 1e9, maxDb = -1e9, worstSpur = -1e9;

            // Tones are spaced by a factor of 1.35, giving 18 from 100 Hz to about 16.4 kHz; the
            // next would pass the 19845 Hz limit. Both input rates use the same set, so their rows
            // compare directly.
            for (double f = 100.0; f <= 0.9 * 22050.0; f *= 1.35)
            {
                const auto y = convertTone (impl, inRate, f);

                if (y.empty())
                    continue;

                const auto fit = fitTone (y, f, outputRate);
                // Level is relative to the input amplitude, so 0.495 gives about -0.09 dB. Ripple
                // is later the highest minus the lowest level, which leaves out a constant gain
                // error.
                const double db = 20 * std::log10 (fit.amplitude / 0.5);
                minDb = std::min (minDb, db);
                maxDb = std::max (maxDb, db);
                worstSpur = std::max (worstSpur, fit.residualDb);
            }

            double stopband = -1e9;

            // Only the 96 kHz input can carry tones above the output's 24 kHz Nyquist frequency.
            if (inRate > outputRate)
            {
                for (double f = 26000.0; f <= 46000.0; f += 2000.0)
                {
                    const auto y = convertTone (impl, inRate, f);
                    double power = 0;

                    for (float v : y)
                        power += (double) v * v;

                    // Whatever leaks through is folded to another frequency, so total RMS is
                    // measured instead of a fit at f. The reference is the RMS of the input sine,
                    // about 0.354, and the 1e-12 floor keeps the logarithm finite for silent
                    // output.
                    const double rms = y.empty() ? 0.0 : std::sqrt (power / (double) y.size());
                    stopband = std::max (stopband, 20 * std::log10 (std::max (rms, 1e-12) / (0.5 / std::sqrt (2.0))));
                }
            }

            // stopband still holds its starting value when no stopband tones ran, and the column
            // then shows a dash.
            if (stopband > -1e8)
                std::printf ("%-18s %8.0f %12.4f %14.1f %14.1f\n", impl.name, inRate, maxDb - minDb, worstSpur, stopband);
            else
                std::printf ("%-18s %8.0f %12.4f %14.1f %14s\n", impl.name, inRate, maxDb - minDb, worstSpur, "-");
        }
    }
}

//==============================================================================
// Collects the speed results to print ours against each peer.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto it = run.counters.find ("ns_per_sample_ch");

            if (run.error_occurred || it == run.counters.end())
                continue;

            // name: "<impl>/<rate>/<block>"
            const auto name = run.benchmark_name();
            // Splitting at the first slash turns "soxr/44k1_to_48k/32" into the implementation and
            // the key "44k1_to_48k/32", so results for the same rate and block meet in one row. A
            // repeated run overwrites the earlier value.
            const auto slash = name.find ('/');
            results[name.substr (slash + 1)][name.substr (0, slash)] = it->second.value * 1e9;
        }
    }

    void printRatios() const
    {
        std::printf ("\nns per output sample per channel, and peer time / ours (above 1: ours is faster)\n");

        for (const auto& [key, byImpl] : results)
        {
            // Without our own result, for example after a benchmark filter, there is nothing to
            // divide by and the row is skipped.
            const auto ours = byImpl.find ("ResamplingStream");

            if (ours == byImpl.end())
                continue;

            std::printf ("%-16s ResamplingStream %7.2f ns", key.c_str(), ours->second);

            for (const auto& [impl, ns] : byImpl)
                if (impl != "ResamplingStream")
                    std::printf ("   %s %7.2f ns (x%.2f)", impl.c_str(), ns, ns / ours->second);

            std::printf ("\n");
        }

#if !(TL_HAVE_SAMPLERATE && TL_HAVE_SOXR && TL_HAVE_SPEEXDSP)
        std::printf ("(peers missing at build time: install libsamplerate0-dev, libsoxr-dev and libspeexdsp-dev)\n");
#endif
    }

private:
    std::map<std::string, std::map<std::string, double>> results;
};
} // namespace

int main (int argc, char** argv)
{
    // Registration stores addresses of these elements and the benchmarks use them later, so the
    // list must stay alive and must not be resized.
    static const auto impls = implementations();

    for (const auto& impl : impls)
    {
        for (double rate : { 44100.0, 96000.0 })
        {
            const std::string name = std::string (impl.name) + "/" + (rate < 50000 ? "44k1_to_48k" : "96k_to_48k");
            // Doubling from 32 to 1024 gives six block sizes, passed to runSpeed as range(0).
            benchmark::RegisterBenchmark (name.c_str(), runSpeed, &impl, rate)->RangeMultiplier (2)->Range (32, 1024);
        }
    }

    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    // The sweep runs outside the benchmark library, so benchmark filters do not shorten it.
    qualitySweep();
    benchmark::Shutdown();
    return 0;
}
