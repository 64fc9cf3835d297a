// One buffer-switch period of the ASIO driver object on the scripted USB audio driver: the input
// transfer, an empty host call and the output transfer, for 2 x 64, 12 x 256 and 16 x 512
// (channels x frames), beside memcpy of the same bytes; and the 44,100 Hz path (rate conversion of
// one host buffer both ways) for 2 and 16 channels. The ratio period / memcpy is printed for every
// run, and the cost of a converted period of 2 channels against one of 16 (at most a quarter: only
// the stream's channels are converted).
#include "FakeDriver.h"

#include "asio_driver/QVAsioDriver.h"

#include "asio_client/QVWinDevice.h"
#include "asio_common/DriverIdentity.h"
#include "com/ComServer.h"
#include "win32/Registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <vector>

CFactoryTemplate* getFactoryTemplates() { return nullptr; }
int getFactoryTemplateCount() { return 0; }

namespace
{
using namespace asio_client::testing;

void emptySwitch (int32_t, ASIOBool) {}
ASIOCallbacks gCallbacks { emptySwitch, nullptr, nullptr, nullptr };

struct Rig
{
    std::filesystem::path folder;
    FakeDriver fake;
    asio_driver::QVAsioDriver* driver = nullptr;
    asio_client::QVWinDevice* device = nullptr;
    bool ok = false;

    Rig (uint32_t channels, int32_t frames, double hostRate)
    {
        folder = std::filesystem::temp_directory_path() / ("tl-bench-asio-switch-" + std::to_string (::getpid()));
        win32::RegistryStore::shared().setFolder (folder);
        win32::setRegistryElevated (true);
        asio_client::DeviceIo::install (&fake);
        // The model profile names no channel counts: the device's own (the run's) hold.
        asio_common::ModelProfile* profile = asio_common::getModelProfile (nullptr);
        profile->inputs = profile->outputs = -1;
        FakeDevice& d = fake.add ("\\\\?\\usb#vid_1935&pid_0004#5", 5);
        d.offer (channels, channels, { 24 });
        d.state.channels = { 48000, channels, channels, 1, 24, 24 };
        AudioSM::init (d.block->mAudio, channels, 0, 48000, 0);
        driver = new asio_driver::QVAsioDriver (nullptr, nullptr);
        driver->NonDelegatingAddRef();
        if (driver->init (nullptr) != 1)
            return;
        if (hostRate != 48000 && driver->setSampleRate (hostRate) != ASE_OK)
            return;
        std::vector<ASIOBufferInfo> infos;
        for (uint32_t c = 0; c < channels; ++c)
            infos.push_back ({ 1, int32_t (c), {} });
        for (uint32_t c = 0; c < channels; ++c)
            infos.push_back ({ 0, int32_t (c), {} });
        if (driver->createBuffers (infos.data(), int32_t (infos.size()), frames, &gCallbacks) != ASE_OK || driver->start() != ASE_OK)
            return;
        device = driver->currentDevice();
        ok = device && device->clientBlock();
        if (ok)
            device->clientBlock()->readPosition = 0;
        // The driver itself is stepped here, not woken by the device.
        win32::takeDebugOutput();
    }
    ~Rig()
    {
        driver->stop();
        driver->NonDelegatingRelease();
        asio_client::DeviceIo::install (nullptr);
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
    void offer (uint32_t frames)
    {
        QvDriverSMBlock* block = fake.devices.front()->block.get();
        block->mAudio.mWritePosition = device->clientBlock()->readPosition + frames;
        block->mAudio.mWriteOffset = 0;
    }
};

double memcpyNs (size_t bytes)
{
    std::vector<uint8_t> a (bytes, 1), b (bytes);
    const int rounds = 2000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
    {
        std::memcpy (b.data(), a.data(), bytes);
        benchmark::DoNotOptimize (b.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - t0).count() / rounds;
}

void BM_Period (benchmark::State& state)
{
    const uint32_t channels = uint32_t (state.range (0));
    const int32_t frames = int32_t (state.range (1));
    Rig rig (channels, frames, 48000);
    if (!rig.ok)
    {
        state.SkipWithError ("driver did not start");
        return;
    }
    for (auto _ : state)
    {
        rig.offer (uint32_t (frames));
        rig.driver->serveAvailableFrames (uint32_t (frames));
    }
    // In and out: both directions' samples cross once.
    state.counters["memcpy_ns"] = memcpyNs (size_t (channels) * size_t (frames) * 4 * 2);
    state.counters["bytes"] = double (channels) * frames * 8;
}

void BM_ConvertedPeriod (benchmark::State& state)
{
    const uint32_t channels = uint32_t (state.range (0));
    const int32_t frames = int32_t (state.range (1));
    Rig rig (channels, frames, 44100);
    if (!rig.ok)
    {
        state.SkipWithError ("driver did not start");
        return;
    }
    for (auto _ : state)
    {
        // One host buffer's worth of device chunks.
        const uint32_t deviceFrames = uint32_t (frames * 48000 / 44100 + 32) / 32 * 32;
        rig.offer (deviceFrames);
        rig.driver->converterBufferSwitch (rig.device);
    }
    state.counters["memcpy_ns"] = memcpyNs (size_t (channels) * size_t (frames) * 4 * 2);
    state.counters["channels"] = double (channels);
    state.counters["frames"] = double (frames);
}

BENCHMARK (BM_Period)->Args ({ 2, 64 })->Args ({ 12, 256 })->Args ({ 16, 512 })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ConvertedPeriod)
    ->Args ({ 2, 256 })
    ->Args ({ 16, 256 })
    ->Args ({ 2, 1024 })
    ->Args ({ 16, 1024 })
    ->Unit (benchmark::kMicrosecond);

// Prints period / memcpy for every run, and at the end the converted periods of 2 against 16 channels.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const Run& r : runs)
        {
            auto it = r.counters.find ("memcpy_ns");
            if (it == r.counters.end() || it->second.value <= 0 || r.iterations == 0)
                continue;
            const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1000.0 : 1.0);
            std::printf ("%s: period / memcpy of the same bytes = %.1f\n", r.benchmark_name().c_str(), ns / it->second.value);
            auto channels = r.counters.find ("channels");
            auto frames = r.counters.find ("frames");
            if (channels != r.counters.end() && frames != r.counters.end())
                converted[int (frames->second.value)][int (channels->second.value)] = ns;
        }
    }
    void Finalize() override
    {
        for (const auto& [frames, byChannels] : converted)
        {
            const auto two = byChannels.find (2), sixteen = byChannels.find (16);
            if (two == byChannels.end() || sixteen == byChannels.end() || sixteen->second <= 0)
                continue;
            std::printf ("converted period of %d frames: 2 channels %.1f us, 16 channels %.1f us, 2 / 16 = %.3f (at most 0.25)\n", frames,
                         two->second / 1000.0, sixteen->second / 1000.0, two->second / sixteen->second);
        }
        ConsoleReporter::Finalize();
    }

private:
    std::map<int, std::map<int, double>> converted;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
