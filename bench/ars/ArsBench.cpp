// Speed of the driver's rate converter against libsamplerate, soxr and speexdsp. Quality first:
// for each rate pair the converter's passband deviation (tones up to 0.40 of the lower rate) and its
// rejection (the image of a 0.40 fin tone when raising the rate, the alias of a 0.49 fin tone when
// lowering it) are measured; each peer runs at its lowest setting that is as good on both. Then
// ns per output sample (mono) and the peer / converter ratios.
#include "asio_common/Ars.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace asio_common;

// The name serves as the key in gChosen and as the benchmark name's part before the slash, so it
// must hold no slash itself.
struct RatePair
{
    int in, out;
    const char* name;
};
// Benchmarks are registered with pointers to these elements, so the array has to outlive the run,
// which static storage ensures.
const RatePair kPairs[] = {
    { 48000, 96000, "48k_to_96k" }, { 48000, 44100, "48k_to_44k1" }, { 44100, 48000, "44k1_to_48k" }, { 96000, 48000, "96k_to_48k" }
};

// One mono stream converter: feed a block, get what it produced.
struct Resampler
{
    // process appends to out and leaves what is there, so run can gather a whole signal over many
    // calls while benchPeer clears the vector itself. State carries over from block to block,
    // hence one object per signal.
    virtual ~Resampler() = default;
    virtual void process (const float* in, size_t n, std::vector<float>& out) = 0;
};

// Adapts the integer, callback-driven converter to the float interface, for the quality
// measurement only; ArsRaw is the one that gets timed.
struct ArsResampler : Resampler
{
    ArsConverter c;
    std::vector<int32_t> in32;
    std::vector<float>* sinkTarget = nullptr;
    ArsResampler (int in, int out)
    {
        arsInitTables ([] (uint64_t s) { return std::malloc (s); });
        c.inRate = in;
        c.outRate = out;
        // The sink finds its object through this pointer, so the object must stay at its address
        // once constructed: a copy's converter would still point at the first one.
        c.user = this;
        arsCreate (&c, [] (uint64_t s) { return std::malloc (s); });
    }
    ~ArsResampler() override { arsDestroy (&c, std::free); }
    static int sink (ArsConverter* c, const int32_t* s, uint32_t n)
    {
        auto* self = static_cast<ArsResampler*> (c->user);
        // Full scale is 2^31, so a sample of 1073741824 becomes 0.5, the inverse of the scaling in
        // process to within rounding.
        for (uint32_t i = 0; i < n; ++i)
            self->sinkTarget->push_back (float (s[i] * (1.0 / 2147483648.0)));
        return 0;
    }
    void process (const float* in, size_t n, std::vector<float>& out) override
    {
        in32.resize (n);
        // Input is clamped to -1..1 and scaled by slightly less than 2^31, because 1.0 times 2^31
        // would not fit an int32_t. 1.0 becomes 2147483392.
        for (size_t i = 0; i < n; ++i)
            in32[i] = int32_t (std::lrint (std::fmax (-1.0, std::fmin (1.0, in[i])) * 2147483392.0));
        // Has to be set before arsProcess, since the sink appends through it.
        sinkTarget = &out;
        arsProcess (&c, in32.data(), uint32_t (n), sink);
    }
};

// For speed: the converter alone, into a preallocated buffer.
struct ArsRaw
{
    ArsConverter c;
    int32_t* out;
    size_t produced = 0;
    ArsRaw (int in, int outRate, int32_t* buffer) : out (buffer)
    {
        arsInitTables ([] (uint64_t s) { return std::malloc (s); });
        c.inRate = in;
        c.outRate = outRate;
        c.user = this;
        arsCreate (&c, [] (uint64_t s) { return std::malloc (s); });
    }
    ~ArsRaw() { arsDestroy (&c, std::free); }
    static int sink (ArsConverter* c, const int32_t* s, uint32_t n)
    {
        auto* self = static_cast<ArsRaw*> (c->user);
        // Each call writes from the start of the buffer again, so the buffer needs room for the
        // largest single delivery only, and earlier output is overwritten. The running total
        // survives in produced, which benchArs reports.
        std::copy (s, s + n, self->out);
        self->produced += n;
        return 0;
    }
};

struct SrcResampler : Resampler
{
    SRC_STATE* s;
    double ratio;
    std::vector<float> buffer;
    SrcResampler (int in, int out, int type) : ratio (double (out) / in)
    {
        int e = 0;
        s = src_new (type, 1, &e);
    }
    ~SrcResampler() override { src_delete (s); }
    void process (const float* in, size_t n, std::vector<float>& out) override
    {
        // Room for the block's nominal output plus 64 frames of slack, as a converter may release
        // a few more than the ratio gives. 512 frames at ratio 2 make 1088.
        buffer.resize (size_t (n * ratio) + 64);
        // Zero initialisation leaves end_of_input at 0, so the library treats each block as part
        // of a continuing stream and keeps its filter history.
        SRC_DATA d {};
        d.data_in = in;
        d.input_frames = long (n);
        d.data_out = buffer.data();
        d.output_frames = long (buffer.size());
        d.src_ratio = ratio;
        src_process (s, &d);
        out.insert (out.end(), buffer.begin(), buffer.begin() + d.output_frames_gen);
    }
};

struct SoxrResampler : Resampler
{
    soxr_t s;
    double ratio;
    std::vector<float> buffer;
    SoxrResampler (int in, int out, unsigned long recipe) : ratio (double (out) / in)
    {
        soxr_error_t e = nullptr;
        // Interleaved float on both sides; with one channel that is simply a plain array.
        soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        soxr_quality_spec_t q = soxr_quality_spec (recipe, 0);
        s = soxr_create (in, out, 1, &e, &io, &q, nullptr);
    }
    ~SoxrResampler() override { soxr_delete (s); }
    void process (const float* in, size_t n, std::vector<float>& out) override
    {
        buffer.resize (size_t (n * ratio) + 64);
        size_t used = 0, done = 0;
        soxr_process (s, in, n, &used, buffer.data(), buffer.size(), &done);
        out.insert (out.end(), buffer.begin(), buffer.begin() + long (done));
    }
};

struct SpeexResampler : Resampler
{
    SpeexResamplerState* s;
    double ratio;
    std::vector<float> buffer;
    SpeexResampler (int in, int out, int quality) : ratio (double (out) / in)
    {
        int e = 0;
        s = speex_resampler_init (1, spx_uint32_t (in), spx_uint32_t (out), quality, &e);
        // Drops the zeros that the filter's delay would put at the start of the output.
        speex_resampler_skip_zeros (s);
    }
    ~SpeexResampler() override { speex_resampler_destroy (s); }
    void process (const float* in, size_t n, std::vector<float>& out) override
    {
        buffer.resize (size_t (n * ratio) + 64);
        // Both lengths go in as limits and come back as counts: outLen enters as the buffer's
        // capacity and leaves as the frames written, which is what gets appended.
        spx_uint32_t inLen = spx_uint32_t (n), outLen = spx_uint32_t (buffer.size());
        speex_resampler_process_float (s, 0, in, &inLen, buffer.data(), &outLen);
        out.insert (out.end(), buffer.begin(), buffer.begin() + outLen);
    }
};

struct Setting
{
    std::string name;
    // Builds a new converter for an input and output rate at each call, so no two measurements
    // share filter state.
    std::function<std::unique_ptr<Resampler> (int, int)> make;
};

// Peer settings from lowest to highest quality.
std::vector<std::pair<std::string, std::vector<Setting>>> peers()
{
    std::vector<Setting> src, sox, spx;
    // Order matters in all three lists: chooseSettings stops at the first setting that is good
    // enough and falls back to the last.
    const std::pair<const char*, int> srcTypes[] = { { "linear", SRC_LINEAR },
                                                     { "sinc_fastest", SRC_SINC_FASTEST },
                                                     { "sinc_medium", SRC_SINC_MEDIUM_QUALITY },
                                                     { "sinc_best", SRC_SINC_BEST_QUALITY } };
    for (auto [n, t] : srcTypes)
        src.push_back ({ n, [t = t] (int i, int o) { return std::unique_ptr<Resampler> (new SrcResampler (i, o, t)); } });
    const std::pair<const char*, unsigned long> recipes[] = {
        { "QQ", SOXR_QQ }, { "LQ", SOXR_LQ }, { "MQ", SOXR_MQ }, { "HQ", SOXR_HQ }, { "VHQ", SOXR_VHQ }
    };
    for (auto [n, r] : recipes)
        sox.push_back ({ n, [r = r] (int i, int o) { return std::unique_ptr<Resampler> (new SoxrResampler (i, o, r)); } });
    for (int q = 0; q <= 10; ++q)
        spx.push_back (
            { "q" + std::to_string (q), [q] (int i, int o) { return std::unique_ptr<Resampler> (new SpeexResampler (i, o, q)); } });
    return { { "libsamplerate", src }, { "soxr", sox }, { "speexdsp", spx } };
}

// Level (dB re. amplitude 1) of a tone of frequency hz in y at rate fs, after a settling time.
double toneLevelDb (const std::vector<float>& y, double hz, double fs)
{
    size_t from = y.size() / 4;
    // Correlates y with a cosine and a sine at hz; twice the magnitude over the sample count is
    // the tone's amplitude. Amplitude 0.5 gives about -6.02 dB. The 1e-20 keeps the logarithm
    // finite for silence, at -400 dB. y must not be empty, as n divides.
    double re = 0, im = 0, w = 2 * M_PI * hz / fs;
    size_t n = 0;
    for (size_t i = from; i < y.size(); ++i, ++n)
    {
        re += y[i] * std::cos (w * double (i));
        im += y[i] * std::sin (w * double (i));
    }
    return 20 * std::log10 (2 * std::hypot (re, im) / double (n) + 1e-20);
}

// Feeds a sine of amplitude 0.5 in blocks of 512, which leaves headroom for overshoot. The last
// block may be shorter: 48000 samples make 93 full blocks and one of 384.
std::vector<float> run (Resampler& r, double hz, int fin, size_t n)
{
    std::vector<float> x (n), y;
    for (size_t i = 0; i < n; ++i)
        x[i] = float (0.5 * std::sin (2 * M_PI * hz / fin * double (i)));
    for (size_t at = 0; at < n; at += 512)
        r.process (x.data() + at, std::min<size_t> (512, n - at), y);
    return y;
}

// Lower is better for both figures: a deviation near 0 and a strongly negative rejection.
struct Quality
{
    double passDeviationDb; // largest |gain| at tones up to 0.40 of the lower rate
    double rejectionDb;     // level of the image or alias, relative to the tone
};

Quality measure (const std::function<std::unique_ptr<Resampler> (int, int)>& make, const RatePair& p)
{
    const size_t n = 48000;
    const double low = std::min (p.in, p.out);
    Quality q { 0, 0 };
    // Fractions of the lower rate, so the tones exist on both sides. For 48000 to 44100 they run
    // from 4410 to 17640 Hz.
    for (double f : { 0.1, 0.2, 0.3, 0.4 })
    {
        auto r = make (p.in, p.out);
        std::vector<float> y = run (*r, f * low, p.in, n);
        // Subtracting the level of amplitude 0.5 turns the output level into gain; the worst
        // absolute gain is kept.
        q.passDeviationDb = std::fmax (q.passDeviationDb, std::fabs (toneLevelDb (y, f * low, p.out) - 20 * std::log10 (0.5)));
    }
    auto r = make (p.in, p.out);
    double tone = p.out > p.in ? 0.40 * p.in : 0.49 * p.in;
    // 48000 to 96000: tone 19200, image 28800 Hz. 96000 to 48000: tone 47040, alias 960 Hz. For
    // 44100 to 48000 the image at 26460 lies above 24000, but correlating there gives the same
    // magnitude as at its folded frequency, 21540 Hz.
    double unwanted = p.out > p.in ? p.in - tone : p.out - tone; // image, or alias (folded below the output's Nyquist)
    std::vector<float> y = run (*r, tone, p.in, n);
    q.rejectionDb = toneLevelDb (y, std::fabs (unwanted), p.out) - 20 * std::log10 (0.5);
    return q;
}

struct Chosen
{
    std::string peer, setting;
    std::function<std::unique_ptr<Resampler> (int, int)> make;
};
std::map<std::string, std::vector<Chosen>> gChosen; // by pair name

// Must finish before benchmarks are registered, because they keep pointers into the vectors filled
// here.
void chooseSettings()
{
    std::printf ("%-12s %-14s %-13s %12s %14s\n", "pair", "converter", "setting", "pass dev dB", "rejection dB");
    for (const RatePair& p : kPairs)
    {
        Quality ours = measure ([] (int i, int o) { return std::unique_ptr<Resampler> (new ArsResampler (i, o)); }, p);
        std::printf ("%-12s %-14s %-13s %12.4f %14.1f\n", p.name, "Ars", "-", ours.passDeviationDb, ours.rejectionDb);
        for (auto& [peer, settings] : peers())
        {
            // Starts at the highest setting, which stays the choice when none meets the
            // converter's figures; the printed table then shows the gap.
            const Setting* pick = &settings.back();
            Quality got {};
            for (const Setting& s : settings)
            {
                got = measure (s.make, p);
                // Deviations up to 0.01 dB count as equal, and rejection may be 0.5 dB worse. If
                // the converter reaches -100 dB, a peer at -99.6 passes and one at -99 does not.
                if (got.passDeviationDb <= std::fmax (ours.passDeviationDb, 0.01) && got.rejectionDb <= ours.rejectionDb + 0.5)
                {
                    pick = &s;
                    break;
                }
            }
            got = measure (pick->make, p);
            std::printf ("%-12s %-14s %-13s %12.4f %14.1f\n", p.name, peer.c_str(), pick->name.c_str(), got.passDeviationDb,
                         got.rejectionDb);
            // The factory is copied, since the list from peers() ends with this loop.
            gChosen[p.name].push_back ({ peer, pick->name, pick->make });
        }
    }
}

constexpr size_t kBlock = 512;

void benchArs (benchmark::State& state, const RatePair* p)
{
    std::vector<int32_t> x (kBlock);
    for (size_t i = 0; i < kBlock; ++i)
        x[i] = int32_t (1e9 * std::sin (0.01 * double (i)));
    std::vector<int32_t> out (kArsBlockSamples * 2);
    ArsRaw r (p->in, p->out, out.data());
    // Rate raisers are fed 32 samples at a time, as the driver does.
    const uint32_t step = p->out > p->in ? 32 : uint32_t (kBlock);
    for (auto _ : state)
    {
        for (size_t at = 0; at < kBlock; at += step)
            arsProcess (&r.c, x.data() + at, step, ArsRaw::sink);
        benchmark::DoNotOptimize (out.data());
    }
    // Rate and invert together give seconds per output sample: 1,000,000 samples in 0.002 s yield
    // 2e-9, which ReportRuns turns into 2 ns.
    state.counters["ns_per_sample"] = benchmark::Counter (double (r.produced), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void benchPeer (benchmark::State& state, const RatePair* p, const Chosen* c)
{
    std::vector<float> x (kBlock), y;
    for (size_t i = 0; i < kBlock; ++i)
        x[i] = float (0.5 * std::sin (0.01 * double (i)));
    // Built outside the timed loop, so filter design is not measured.
    auto r = c->make (p->in, p->out);
    // One block yields at most 1088 samples from these peers, so 2048 reserved slots, which clear
    // keeps, avoid allocation of y while timing.
    y.reserve (kBlock * 4);
    size_t produced = 0;
    for (auto _ : state)
    {
        y.clear();
        r->process (x.data(), kBlock, y);
        produced += y.size();
        benchmark::DoNotOptimize (y.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter (double (produced), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Prints the usual console table while collecting each run's time per sample, so that printRatios
// can compare implementations after the last run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::map<std::string, double>> ns; // pair -> implementation -> ns per output sample
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const Run& run : runs)
        {
            auto it = run.counters.find ("ns_per_sample");
            // Failed runs and runs without the counter have no time to compare.
            if (run.error_occurred || it == run.counters.end())
                continue;
            std::string name = run.benchmark_name(); // "<pair>/<implementation>"
            size_t slash = name.find ('/');
            ns[name.substr (0, slash)][name.substr (slash + 1)] = it->second.value * 1e9;
        }
    }
    void printRatios() const
    {
        std::printf ("\nns per output sample; in brackets the peer's time / the converter's (above 1: the converter is faster)\n");
        for (const auto& [pair, byImpl] : ns)
        {
            // A command-line filter can leave out the converter's own run; without it the pair has
            // no base for a ratio and is skipped.
            auto ours = byImpl.find ("Ars");
            if (ours == byImpl.end())
                continue;
            std::printf ("%-12s Ars %.2f", pair.c_str(), ours->second);
            for (const auto& [impl, v] : byImpl)
                if (impl != "Ars")
                    std::printf ("   %s %.2f (x%.2f)", impl.c_str(), v, v / ours->second);
            std::printf ("\n");
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Runs ahead of argument parsing, so the quality table is measured and printed whatever filter
    // is given.
    chooseSettings();
    for (const RatePair& p : kPairs)
    {
        benchmark::RegisterBenchmark ((std::string (p.name) + "/Ars").c_str(), benchArs, &p);
        // References into gChosen, not copies, are registered; the map must stay unchanged until
        // the benchmarks have run.
        for (const Chosen& c : gChosen[p.name])
            benchmark::RegisterBenchmark ((std::string (p.name) + "/" + c.peer + "-" + c.setting).c_str(), benchPeer, &p, &c);
    }
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
