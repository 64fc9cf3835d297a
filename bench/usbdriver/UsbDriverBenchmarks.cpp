// The real-time paths of isochronous streaming on the stepped rig. Per 3 ms period: the input pass
// (frame-pattern check, decode, routing, capture ring write) at 2 and 8 channels and the output mix
// and encode for 1 and 2 clients, each beside memcpy of the same bytes (counter "ratio_to_memcpy").
// Frame-to-ring latency on the stepped clock (p50/p99 in frames and as a share of the heartbeat), and
// the client wake (a kernel event a waiting thread takes) beside a bare eventfd wake.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "UsbDriverRig.h"

#include "sim_usb/Instrument.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7100;
constexpr uint32_t kPeriodPackets = 3; // a 3 ms request at full speed

// One streaming Korrim on the rig with `clients` attached client files.
struct Stream
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    std::vector<PFILE_OBJECT> files;
    std::vector<std::unique_ptr<uint8_t[]>> blocks;

    Stream (uint32_t channels, int clients)
    {
        rig.load();
        port = rig.attach ("korrim");
        kd = rig.kernelDevice (port);
        device = kd->device();
        StreamFormat w = device->streamFormat();
        w.inChannels = w.outChannels = channels;
        w.inRes = w.outRes = 16;
        device->setChannels (w);
        sim::ScopedProcess p (kClient);
        for (int i = 0; i < clients; ++i)
        {
            PFILE_OBJECT f = nullptr;
            rig.open (port, "\\IO_ASIO", &f);
            files.push_back (f);
            blocks.emplace_back (new uint8_t[XSharedMemory::kBytes]());
            const uint64_t address = 0x7A0000000000ull + uint64_t (i) * 0x10000000000ull;
            sim::lendUserRange (kClient, address, XSharedMemory::kBytes, blocks.back().get(), [] {});
            StreamInfoRecord r {};
            r.mAttach = 1;
            r.mAddress = address;
            ULONG_PTR info = 0;
            rig.deviceControl (f, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &r, sizeof r, &info, 0x7E0000000000ull);
            reinterpret_cast<XSharedMemory*> (blocks.back().get())->mAttachRequest = 1;
        }
        rig.bus().stepFrames (20);
    }
    ~Stream()
    {
        {
            sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT f : files)
                rig.close (f);
        }
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        rig.unload();
    }
};

// A 3 ms input block of first-generation packets carrying the pattern.
std::vector<uint8_t> inputBlock (uint32_t channels, std::vector<IsocPacketView>& views)
{
    std::vector<uint8_t> data (kPeriodPackets * QVIsocRB::kPacketSlot);
    views.clear();
    for (uint32_t p = 0; p < kPeriodPackets; ++p)
    {
        uint8_t* at = data.data() + p * QVIsocRB::kPacketSlot;
        at[0] = 48;
        for (uint32_t f = 0; f < 48; ++f)
            for (uint32_t ch = 0; ch < channels; ++ch)
            {
                const int32_t v = TlSim::Usb::testSample (int (ch), p * 48 + f, 16);
                at[6 + (f * channels + ch) * 2] = uint8_t (v);
                at[7 + (f * channels + ch) * 2] = uint8_t (v >> 8);
            }
        views.push_back (IsocPacketView { p * QVIsocRB::kPacketSlot, 6 + 48 * channels * 2, 0 });
    }
    return data;
}

void BM_InputPeriod (benchmark::State& state)
{
    const uint32_t channels = uint32_t (state.range (0));
    Stream s (channels, 1);
    std::vector<IsocPacketView> views;
    std::vector<uint8_t> data = inputBlock (channels, views);
    std::vector<IsocPacketView> work (views.size());
    AudioSM& ring = s.kd->driverSM()->captureRing();
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    for (auto _ : state)
    {
        work = views;
        IsocInputBlock list { data.data(), kPeriodPackets, work.data() };
        s.device->mIsocInNumErrors = 0;
        benchmark::DoNotOptimize (s.device->rtsIsocInputZandorix (ring, list));
    }
    // The decoded frames as the ring holds them: the bytes a copy would move.
    state.SetBytesProcessed (int64_t (state.iterations()) * kPeriodPackets * 48 * channels * 4);
}

void BM_OutputPeriod (benchmark::State& state)
{
    const int clients = int (state.range (0));
    Stream s (2, clients);
    std::vector<uint8_t> dst (QVIsocRB::kPacketSlot * kPeriodPackets);
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    StreamingFilesLocker locker (s.device);
    for (auto _ : state)
    {
        s.device->mTotalFrames = 0;
        for (uint32_t p = 0; p < kPeriodPackets; ++p)
        {
            uint8_t* packet = dst.data() + p * 300;
            packet[0] = 48;
            s.device->fillZandorixIsocOutPacket (*locker.files(), packet);
        }
        benchmark::ClobberMemory();
    }
    state.counters["clients_locked"] = locker.files()->lockedCount();
    state.SetBytesProcessed (int64_t (state.iterations()) * kPeriodPackets * 48 * 2 * 4);
}

void BM_MemcpyPeriod (benchmark::State& state)
{
    const size_t bytes = size_t (state.range (0));
    std::vector<uint8_t> a (bytes, 1), b (bytes);
    for (auto _ : state)
    {
        std::memcpy (b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed (int64_t (state.iterations()) * int64_t (bytes));
}

// Frames the instrument has sent but the capture ring does not hold yet, sampled every frame.
void BM_FrameToRingLatency (benchmark::State& state)
{
    Stream s (2, 1);
    auto instrument = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (s.rig.bus().model (s.port));
    AudioSM& ring = s.kd->driverSM()->captureRing();
    std::vector<int64_t> lag;
    for (auto _ : state)
    {
        lag.clear();
        for (int i = 0; i < 1000; ++i)
        {
            s.rig.bus().stepFrames (1);
            lag.push_back (int64_t (instrument->framesSent()) - int64_t (ring.mWritePosition));
        }
    }
    // The two counters start apart by what the instrument sent before the stream; the smallest
    // difference (right after a block reached the ring) is taken as no delay.
    const int64_t base = *std::min_element (lag.begin(), lag.end());
    for (int64_t& l : lag)
        l -= base;
    std::sort (lag.begin(), lag.end());
    const double heartbeat = 48.0 * s.device->mStreamingParams.mUSBHeartBeatTimeMS;
    state.counters["p50_frames"] = double (lag[lag.size() / 2]);
    state.counters["p99_frames"] = double (lag[lag.size() * 99 / 100]);
    state.counters["p99_per_heartbeat"] = double (lag[lag.size() * 99 / 100]) / heartbeat;
}

// A kernel event set on one thread, taken by a waiting one, and back.
void BM_ClientWake (benchmark::State& state)
{
    KEVENT ping, pong;
    KeInitializeEvent (&ping, SynchronizationEvent, FALSE);
    KeInitializeEvent (&pong, SynchronizationEvent, FALSE);
    std::atomic<bool> stop { false };
    std::thread peer (
        [&]
        {
            while (true)
            {
                KeWaitForSingleObject (&ping, Executive, KernelMode, FALSE, nullptr);
                if (stop)
                    break;
                KeSetEvent (&pong, IO_NO_INCREMENT, FALSE);
            }
        });
    for (auto _ : state)
    {
        KeSetEvent (&ping, IO_NO_INCREMENT, FALSE);
        KeWaitForSingleObject (&pong, Executive, KernelMode, FALSE, nullptr);
    }
    stop = true;
    KeSetEvent (&ping, IO_NO_INCREMENT, FALSE);
    peer.join();
}

void BM_EventfdWake (benchmark::State& state)
{
    const int ping = eventfd (0, 0), pong = eventfd (0, 0);
    std::atomic<bool> stop { false };
    std::thread peer (
        [&]
        {
            uint64_t v;
            while (read (ping, &v, 8) == 8 && !stop)
            {
                v = 1;
                if (write (pong, &v, 8) != 8)
                    break;
            }
        });
    uint64_t v = 1;
    for (auto _ : state)
    {
        v = 1;
        benchmark::DoNotOptimize (write (ping, &v, 8));
        benchmark::DoNotOptimize (read (pong, &v, 8));
    }
    stop = true;
    v = 1;
    benchmark::DoNotOptimize (write (ping, &v, 8));
    peer.join();
    close (ping);
    close (pong);
}

} // namespace

BENCHMARK (BM_InputPeriod)->Arg (2)->Arg (8);
BENCHMARK (BM_OutputPeriod)->Arg (1)->Arg (2);
// The same bytes as the periods above: 3 x 48 frames of 2 and 8 channels at 4 bytes.
BENCHMARK (BM_MemcpyPeriod)->Arg (3 * 48 * 2 * 4)->Arg (3 * 48 * 8 * 4);
BENCHMARK (BM_FrameToRingLatency)->Iterations (1);
BENCHMARK (BM_ClientWake)->UseRealTime();
BENCHMARK (BM_EventfdWake)->UseRealTime();

// Prints the ratios after the runs.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    struct Ratios : benchmark::ConsoleReporter
    {
        std::map<std::string, double> ns;
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            for (const Run& r : runs)
                ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        void Finalize() override
        {
            ConsoleReporter::Finalize();
            auto ratio = [this] (const char* a, const char* b)
            {
                if (ns.count (a) && ns.count (b) && ns[b] > 0)
                    std::printf ("%-28s / %-28s = %8.1f\n", a, b, ns[a] / ns[b]);
            };
            ratio ("BM_InputPeriod/2", "BM_MemcpyPeriod/1152");
            ratio ("BM_InputPeriod/8", "BM_MemcpyPeriod/4608");
            ratio ("BM_OutputPeriod/1", "BM_MemcpyPeriod/1152");
            ratio ("BM_OutputPeriod/2", "BM_MemcpyPeriod/1152");
            ratio ("BM_ClientWake/real_time", "BM_EventfdWake/real_time");
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
