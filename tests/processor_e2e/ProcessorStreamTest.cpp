// The processor's two audio sides on one simulated clock: the engine's audio thread calls
// processDeviceAudio with the instrument's blocks, the host calls processBlock, both exactly when they
// fall due, and the host's output is measured sample by sample.

#include "ProcessorRig.h"

#include "support/SineFit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tltest
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int deviceBlock = 96;
constexpr int deviceChannels = 12;

/** A processor driven by the simulated clock; the instrument plays a 0.5 sine at 1 kHz on device
    channels 0 and 1 (the Main bus). */
struct SimulatedLink
{
    explicit SimulatedLink (double rate, int block)
    {
        rig.preferences->setTandemlinkBufferSize (deviceBlock);
        rig.processor->setClock ([this] { return nowMs; });
        rig.processor->setNonRealtimeQuery ([] { return false; });
        rig.prepare (rate, block);
        for (auto& c : deviceIn)
            c.resize ((size_t) deviceBlock);
        for (auto& c : deviceOut)
            c.resize ((size_t) deviceBlock);
    }

    /** Runs both sides until the host has been called for `seconds`; the host skips its calls while
        `hostPaused` says so for the time of the call, and `onHostBlock` sees every block it makes. */
    void run (double seconds, const std::function<bool (double)>& hostPaused = {})
    {
        const double end = hostTimeMs + seconds * 1000.0;
        while (hostTimeMs < end)
        {
            // The host takes its block's time half a millisecond before it reads the instrument's
            // stream, so device blocks due meanwhile are written first.
            const double nextDevice = startMs + (double) deviceFrames * 1000.0 / (48000.0 * (1.0 + devicePpm * 1e-6));
            if (nextDevice <= hostTimeMs + 0.5)
            {
                nowMs = nextDevice + (jitter ? jitter() : 0.0);
                if (onDeviceBlock)
                    onDeviceBlock();
                else
                    deviceBlockNow();
                continue;
            }
            nowMs = hostTimeMs + (jitter ? jitter() : 0.0);
            if (!hostPaused || !hostPaused (hostTimeMs))
                hostBlockNow();
            hostFrames += rig.hostBlock;
            hostTimeMs = hostStartMs + (double) hostFrames * 1000.0 / rig.sampleRate;
        }
    }

    /** Starts the host's clock again at the current time (after prepareToPlay with another rate or block). */
    void restartHostClock()
    {
        hostStartMs = hostTimeMs;
        hostFrames = 0;
    }

    void deviceBlockNow()
    {
        const float* in[deviceChannels];
        float* out[deviceChannels];
        for (int c = 0; c < deviceChannels; ++c)
        {
            for (int i = 0; i < deviceBlock; ++i)
                deviceIn[c][(size_t) i] =
                    c < 2 ? (float) (0.5 * std::sin (2.0 * pi * std::fmod (1000.0 * (double) (deviceFrames + i) / 48000.0, 1.0))) : 0.0f;
            in[c] = deviceIn[c].data();
            out[c] = deviceOut[c].data();
        }
        rig.processor->processDeviceAudio (in, deviceChannels, out, deviceChannels, deviceBlock, nowMs);
        deviceFrames += deviceBlock;
    }

    void hostBlockNow()
    {
        rig.buffer.clear();
        rig.midi.clear();
        if (hostInput)
            for (int c = 0; c < rig.processor->getTotalNumInputChannels(); ++c)
                for (int i = 0; i < rig.hostBlock; ++i)
                    rig.buffer.setSample (c, i, hostInput (hostFrames + i));
        rig.processor->processBlock (rig.buffer, rig.midi);
        if (onHostBlock)
            onHostBlock (rig.buffer.getReadPointer (0), rig.hostBlock, hostTimeMs);
    }

    ProcessorRig rig;
    double nowMs = 1000.0;
    double startMs = 1000.0, hostStartMs = 1000.25, hostTimeMs = 1000.25;
    int64_t deviceFrames = 0, hostFrames = 0;
    std::vector<float> deviceIn[deviceChannels], deviceOut[deviceChannels];
    std::function<void (const float*, int, double)> onHostBlock;
    double devicePpm = 0.0;                             // the instrument's clock runs this much fast
    std::function<double()> jitter;                     // ms added to each side's time stamps
    std::function<float (int64_t hostFrame)> hostInput; // what the host plays into the processor's inputs
    std::function<void()> onDeviceBlock;                // runs each device block in place of deviceBlockNow
};

/** Where the host's output is silent after the host called again: the time from its first call to the
    first sample of the instrument's sine back above a tenth of its level. */
struct SilenceMeter
{
    void block (const float* y, int n, double timeMs, double rate)
    {
        if (!armed || back >= 0.0)
            return;
        if (firstCall < 0.0)
            firstCall = timeMs;
        for (int i = 0; i < n; ++i)
            if (std::abs (y[i]) > 0.05f)
            {
                back = timeMs + i * 1000.0 / rate - firstCall;
                return;
            }
    }
    void arm()
    {
        armed = true;
        firstCall = back = -1.0;
    }
    bool armed = false;
    double firstCall = -1.0, back = -1.0;
};
} // namespace

TEST (ProcessorStream, InstrumentAudioReturnsWithinFiftyMillisecondsAfterAHostPauseOrReprepare)
{
    struct Case
    {
        const char* name;
        double pauseSeconds;   // 0: no pause, prepareToPlay again with the rate and block below
        double rate = 48000.0; // of the pause, or after the re-prepare
        int block = 512;
    };
    const Case cases[] = { { "pause 0.2 s", 0.2 },
                           { "pause 1 s at 44100/128", 1.0, 44100.0, 128 },
                           { "pause 1 s", 1.0 },
                           { "pause 1 s at 48000/1024", 1.0, 48000.0, 1024 },
                           { "pause 10 s", 10.0 },
                           { "prepare again at 44100 Hz / 128", 0.0, 44100.0, 128 },
                           { "prepare again at 96000 Hz / 1024", 0.0, 96000.0, 1024 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A pause runs at the case's rate and block, a re-prepare starts at 48000 Hz / 512.
        SimulatedLink link (c.pauseSeconds > 0.0 ? c.rate : 48000.0, c.pauseSeconds > 0.0 ? c.block : 512);
        SilenceMeter meter;
        link.onHostBlock = [&] (const float* y, int n, double t) { meter.block (y, n, t, link.rig.sampleRate); };

        // The processor holds its output for a second after the link starts and fades in over the next.
        link.run (3.0);
        ASSERT_EQ (link.rig.processor->getFadeGain(), 1.0f);

        if (c.pauseSeconds > 0.0)
        {
            const double from = link.hostTimeMs, to = from + c.pauseSeconds * 1000.0;
            meter.arm();
            link.run (c.pauseSeconds + 1.0, [&] (double t) { return t >= from && t < to; });
        }
        else
        {
            link.rig.prepare (c.rate, c.block);
            link.restartHostClock();
            meter.arm();
            link.run (1.0);
        }

        ASSERT_GE (meter.back, 0.0) << "the instrument's audio never came back";
        EXPECT_LE (meter.back, 50.0) << "ms of silence";
        EXPECT_EQ (link.rig.processor->getFadeGain(), 1.0f);
        RecordProperty (std::string ("silence_ms_") + std::to_string ((int) (c.pauseSeconds * 10)) + "_" + std::to_string ((int) c.rate),
                        std::to_string (meter.back));
        std::printf ("%s: the instrument's audio is back %.2f ms after the host's first call\n", c.name, meter.back);
    }
}

TEST (ProcessorStream, HostToneReachesTheInstrumentAgainSoonAfterTheHostTakesUpItsPaceLater)
{
    // The host plays a 1 kHz sine at half of full scale into the processor's inputs, which reach the
    // instrument's outputs 1 and 2. After 20 s the host's blocks come later by two to three periods and
    // stay on that grid, as a host that takes up its pace again after a pause between two commands:
    // too little for the stream's late rule, but its clock loop promises blocks that are not there yet.
    // The stream restarts once and says so in the log; the tone at the instrument has one gap of a few
    // blocks at most and plays on without a break around it.
    for (double periods : { 2.0, 2.5, 2.9 })
    {
        SCOPED_TRACE (testing::Message() << "host blocks " << periods << " periods later");
        SimulatedLink link (48000.0, 256);
        link.hostInput = [] (int64_t k) { return (float) (0.5 * std::sin (2.0 * pi * std::fmod (1000.0 * (double) k / 48000.0, 1.0))); };
        std::vector<float> received;
        link.run (20.0);
        LogCapture log;
        link.rig.processor->logStreamRestarts();
        const auto before = link.rig.processor->getHostToDeviceStream().getRestarts().total();
        const double shift = periods * 256.0 / 48.0;
        link.hostStartMs += shift;
        link.hostTimeMs += shift;
        link.onDeviceBlock = [&]
        {
            link.deviceBlockNow();
            received.insert (received.end(), link.deviceOut[0].begin(), link.deviceOut[0].end());
        };
        link.run (3.0);

        const auto restarts = link.rig.processor->getHostToDeviceStream().getRestarts().total() - before;
        EXPECT_LE (restarts, 1u);
        link.rig.processor->logStreamRestarts();
        if (restarts > 0)
        {
            EXPECT_TRUE (log.contains ("The audio stream to the instrument restarted (1 times): 0 late writer blocks, 0 late reader "
                                       "blocks, 1 underruns, 0 overruns"));
        }

        // Each 10 ms of the instrument's output holds the tone at its level (a peak of 0.5) or belongs to
        // the one gap, whose edges, a fade-in of 5 ms among them, take one more window each.
        constexpr size_t window = 480;
        ASSERT_GT (received.size(), 100 * window);
        std::vector<bool> tone;
        for (size_t w = 0; w + window <= received.size(); w += window)
        {
            float peak = 0.0f;
            for (size_t i = w; i < w + window; ++i)
                peak = std::max (peak, std::abs (received[i]));
            EXPECT_LE (peak, 0.5005f) << "at " << w / 48.0 << " ms";
            tone.push_back (peak >= 0.495f);
        }
        const auto firstGap = std::find (tone.begin(), tone.end(), false);
        const auto gapEnd = std::find (firstGap, tone.end(), true);
        EXPECT_EQ (std::find (gapEnd, tone.end(), false), tone.end()) << "a second gap";
        const double gapMs = (double) (gapEnd - firstGap) * 10.0;
        EXPECT_LE (gapMs, 40.0) << "ms without the tone";
        EXPECT_EQ (firstGap == tone.end(), restarts == 0);

        // Away from the gap, no jump between two samples beyond the sine's own slope.
        const size_t gapFrom = (size_t) (firstGap - tone.begin()), gapTo = (size_t) (gapEnd - tone.begin());
        double jump = 0.0;
        for (size_t i = 1; i < received.size(); ++i)
            if (i / window + 1 < gapFrom || i / window > gapTo)
                jump = std::max (jump, (double) std::abs (received[i] - received[i - 1]));
        EXPECT_LE (jump, 1.05 * 0.5 * 2.0 * pi * 1000.0 / 48000.0) << "a break in the tone";
        std::printf ("%.1f periods later: %u restarts, %.0f ms without the tone at the instrument\n", periods, restarts, gapMs);
    }
}

TEST (ProcessorStream, HostOutputKeepsThePitchOnIdealClocks)
{
    // The stream's step and the sine at the host's output, through the processor's buses and fade.
    struct Case
    {
        double rate;
        int block;
    };
    for (const auto& c : { Case { 44100.0, 128 }, Case { 48000.0, 512 }, Case { 96000.0, 1024 }, Case { 192000.0, 32 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.block << " frames");
        SimulatedLink link (c.rate, c.block);
        const double expected = 48000.0 / c.rate;
        auto& stream = link.rig.processor->getDeviceToHostStream();
        double worstStep = 0.0, worstChange = 0.0, previous = 0.0;
        std::vector<float> window;
        const double windowStart = 1000.25 + 4000.0;
        link.onHostBlock = [&] (const float* y, int n, double t)
        {
            if (t < 1000.25 + 3000.0)
                return;
            const double step = stream.getStep();
            worstStep = std::max (worstStep, std::abs (step - expected));
            if (previous > 0.0)
                worstChange = std::max (worstChange, std::abs (step - previous));
            previous = step;
            if (t >= windowStart && window.size() < (size_t) c.rate / 10)
                window.insert (window.end(), y, y + n);
        };
        link.run (6.0);

        EXPECT_LE (worstStep, 1e-5);
        EXPECT_LE (worstChange, 1e-5);
        ASSERT_GE (window.size(), (size_t) c.rate / 10);

        // A 1 kHz sine of amplitude 0.5 fitted to 100 ms of the output: the residual is what the kernel leaves.
        const SineFit fit = fitSine (window.data(), window.size(), 0, 1000.0 / c.rate);
        const double snr = fit.snrDb;
        std::printf ("%.0f Hz / %d: worst step error %.3g, worst change %.3g, 1 kHz SNR %.1f dB\n", c.rate, c.block, worstStep, worstChange,
                     snr);
        EXPECT_NEAR (fit.amplitude, 0.5, 0.005);
        EXPECT_GE (snr, 100.0); // the kernel leaves 112 dB or more at every rate
    }
}

namespace
{
struct ClockFigures
{
    double loopPpm30 = 0.0, loopPpm60 = 0.0; // worst |ratio estimate / true ratio - 1| from 30 s and 60 s
    double snrDb = 1e9;                      // worst 1 kHz SNR of 100 ms windows every 5 s from 5 s
    int restarts = 0;                        // reads after the first delivered span that were not delivered
};

/** Collects the figures of one run from the reader's blocks: the stream, its reader's frame index and
    (when delivered) the block's samples. */
struct FigureCollector
{
    FigureCollector (double rate, double ratio) : readerRate (rate), trueRatio (ratio) {}

    void block (const ResamplingStream& s, int64_t frame, bool delivered, const float* y, int n)
    {
        const double t = (double) frame / readerRate;
        delivering = delivering || delivered;
        figures.restarts += delivering && !delivered ? 1 : 0;
        if (!delivered)
            return;
        const double loop = std::abs (s.getRatioEstimate() / trueRatio - 1.0) * 1e6;
        if (t >= 30.0)
            figures.loopPpm30 = std::max (figures.loopPpm30, loop);
        if (t >= 60.0)
            figures.loopPpm60 = std::max (figures.loopPpm60, loop);
        for (int i = 0; i < n; ++i)
        {
            const int64_t k = frame + i;
            if (k < windowStart)
                continue;
            window.push_back (y[i]);
            if ((int64_t) window.size() == (int64_t) (0.1 * readerRate))
            {
                const double f = 1000.0 * trueRatio / 48000.0;
                figures.snrDb = std::min (figures.snrDb, fitSine (window.data(), window.size(), windowStart, f).snrDb);
                window.clear();
                windowStart += (int64_t) (5.0 * readerRate);
            }
        }
    }

    double readerRate, trueRatio;
    int64_t windowStart = (int64_t) (5.0 * readerRate);
    std::vector<float> window;
    ClockFigures figures;
    bool delivering = false;
};

/** The bare stream on the same clocks as the processor's device-to-host stream: the instrument writes
    its 1 kHz sine in 96-frame blocks, the host reads. */
ClockFigures bareStreamFigures (double rate, int block, double devicePpm, double jitterMs, double seconds, unsigned seed)
{
    ResamplingStream s (0.01);
    s.configure (48000.0, deviceBlock, rate, block, 100.0, 0.0);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> jitter (-jitterMs, jitterMs);
    const double deviceRate = 48000.0 * (1.0 + devicePpm * 1e-6);
    FigureCollector collector (rate, deviceRate / rate);
    std::vector<float> data ((size_t) deviceBlock), out ((size_t) block);
    const float* channels[1] = { data.data() };
    int64_t writerFrames = 0, readerFrames = 0;
    const double start = 1000.0;

    while (readerFrames < (int64_t) (seconds * rate))
    {
        const double nextWrite = start + (double) writerFrames * 1000.0 / deviceRate;
        const double nextRead = start + 0.25 + (double) readerFrames * 1000.0 / rate;
        if (nextWrite <= nextRead + 0.5)
        {
            for (int i = 0; i < deviceBlock; ++i)
                data[(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * std::fmod (1000.0 * (double) (writerFrames + i) / 48000.0, 1.0)));
            s.write (nextWrite + jitter (rng), channels, 1, deviceBlock);
            writerFrames += deviceBlock;
            continue;
        }
        const bool delivered = s.beginRead (nextRead + jitter (rng), block) == ResamplingStream::readOk;
        s.readChannel (out.data(), 0, block);
        collector.block (s, readerFrames, delivered, out.data(), block);
        readerFrames += block;
    }
    return collector.figures;
}
} // namespace

// The processor's device-to-host stream under +-0.5 ms of time-stamp jitter on both sides and with the
// instrument's clock 100 ppm fast or slow, beside the bare stream on the same clocks: the position loop's
// ratio estimate meets the same goals (200 ppm from 30 s and 50 ppm from 60 s under jitter, 5 ppm from
// 30 s on a drifting clock), nothing restarts, and the host's 1 kHz output is as clean as the stream's
// own. A case each, as each streams 65 simulated seconds twice.
namespace
{
struct ClockCase
{
    const char* name;
    double rate;
    int block;
    double devicePpm, jitterMs;
    unsigned seed;
};

void PrintTo (const ClockCase& c, std::ostream* os) { *os << c.name; }

class ProcessorStreamClocks : public ::testing::TestWithParam<ClockCase>
{
};
} // namespace

TEST_P (ProcessorStreamClocks, HostOutputOnJitteredAndDriftingClocksBesideTheBareStream)
{
    const ClockCase& c = GetParam();
    constexpr double seconds = 65.0;
    const ClockFigures bare = bareStreamFigures (c.rate, c.block, c.devicePpm, c.jitterMs, seconds, c.seed);

    SimulatedLink link (c.rate, c.block);
    std::mt19937 rng (c.seed);
    std::uniform_real_distribution<double> jitter (-c.jitterMs, c.jitterMs);
    if (c.jitterMs > 0.0)
        link.jitter = [&] { return jitter (rng); };
    link.devicePpm = c.devicePpm;
    auto& stream = link.rig.processor->getDeviceToHostStream();
    FigureCollector collector (c.rate, 48000.0 * (1.0 + c.devicePpm * 1e-6) / c.rate);
    int64_t frame = 0;
    bool faded = false;
    link.onHostBlock = [&] (const float* y, int n, double)
    {
        // The processor holds its output for a second after the link starts and fades in over the next:
        // its figures count from there, as the restarts do.
        faded = faded || link.rig.processor->getFadeGain() == 1.0f;
        collector.block (stream, frame, faded && stream.isOutputValid(), y, n);
        frame += n;
    };
    link.run (seconds);
    const ClockFigures& ours = collector.figures;

    std::printf ("%s: ratio %.2f ppm from 30 s, %.2f ppm from 60 s, 1 kHz SNR %.1f dB, %d restarts; the bare stream %.2f, %.2f ppm, "
                 "%.1f dB, %d restarts\n",
                 c.name, ours.loopPpm30, ours.loopPpm60, ours.snrDb, ours.restarts, bare.loopPpm30, bare.loopPpm60, bare.snrDb,
                 bare.restarts);
    for (const ClockFigures* f : { &bare, &ours })
    {
        SCOPED_TRACE (f == &bare ? "the bare stream" : "the processor");
        EXPECT_EQ (f->restarts, 0);
        if (c.jitterMs > 0.0)
        {
            EXPECT_LE (f->loopPpm30, 200.0);
            EXPECT_LE (f->loopPpm60, 50.0);
        }
        else
        {
            EXPECT_LE (f->loopPpm30, 5.0);
        }
    }
    EXPECT_GE (ours.snrDb, bare.snrDb - 3.0);
}

INSTANTIATE_TEST_SUITE_P (Cases, ProcessorStreamClocks,
                          ::testing::Values (ClockCase { "48000/512, jitter", 48000.0, 512, 0.0, 0.5, 1 },
                                             ClockCase { "48000/512, +100 ppm", 48000.0, 512, 100.0, 0.0, 2 },
                                             ClockCase { "48000/512, -100 ppm", 48000.0, 512, -100.0, 0.0, 3 },
                                             ClockCase { "44100/128, jitter", 44100.0, 128, 0.0, 0.5, 4 },
                                             ClockCase { "44100/128, +100 ppm", 44100.0, 128, 100.0, 0.0, 5 },
                                             ClockCase { "44100/128, -100 ppm", 44100.0, 128, -100.0, 0.0, 6 }),
                          [] (const ::testing::TestParamInfo<ClockCase>& info)
                          {
                              const ClockCase& c = info.param;
                              const char* kind = c.jitterMs > 0.0 ? "Jitter" : c.devicePpm > 0.0 ? "Fast100ppm" : "Slow100ppm";
                              return "At" + std::to_string (int (c.rate)) + "Block" + std::to_string (c.block) + kind;
                          });
} // namespace tltest
