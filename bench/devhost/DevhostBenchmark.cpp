// Client to device host and back: a device-control round trip, a wake by an event the driver sets,
// and the floor both stand on, a bare eventfd ping-pong between two processes.
#include "DevhostProcess.h"
#include "TestDriverControl.h"
#include "win32/Device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <memory>

#include <sys/eventfd.h>

namespace
{

// Mean real time per iteration of the last run of each benchmark, for the ratios printed at the end.
std::map<std::string, double> gNanoseconds;

// Measures from construction to destruction, so create it after the set-up and let it end before
// any slow clean-up. The name is the key main looks up, and the state must outlive the object.
struct Timed
{
    explicit Timed (benchmark::State& s, std::string n) : state (s), name (std::move (n)), start (std::chrono::steady_clock::now()) {}
    ~Timed()
    {
        // A run skipped before its first iteration records nothing, which also avoids dividing by
        // zero.
        if (state.iterations() > 0)
            gNanoseconds[name] =
                std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count() / double (state.iterations());
    }
    benchmark::State& state;
    std::string name;
    std::chrono::steady_clock::time_point start;
};

const win32::GUID kClass = {
    testdriver::kGuidData1, testdriver::kGuidData2, testdriver::kGuidData3, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 }
};

// Set-up stops at the first failure and leaves the handles at their initial values, which the
// benchmarks test before use. A missing event rules out the wake benchmark only. The process is
// the first member, so it is destroyed last, after the destructor has closed the handles.
struct Host
{
    // The clock is stepped, so no audio traffic competes with the requests measured.
    DevhostProcess process { { "--stepped", "--instrument", "korrim" }, "bench" };
    win32::HANDLE device = win32::INVALID_HANDLE_VALUE;
    win32::HANDLE event = nullptr;

    Host()
    {
        if (!process.ready())
            return;
        std::vector<win32::DeviceInterfaceDetail> list;
        if (!win32::EnumerateDeviceInterfaces (kClass, list) || list.empty())
            return;
        device = win32::CreateFileA (list[0].DevicePath.c_str());
        // Auto-reset and initially unset: a successful wait consumes the signal, so each iteration
        // needs a new one from the driver.
        event = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
        uint64_t value = uint64_t (reinterpret_cast<uintptr_t> (event));
        win32::DWORD got;
        if (!win32::DeviceIoControl (device, testdriver::kSetEvent, &value, 8, nullptr, 0, &got))
            event = nullptr;
    }
    ~Host()
    {
        if (event)
            win32::CloseHandle (event);
        if (device != win32::INVALID_HANDLE_VALUE)
            win32::CloseHandle (device);
    }
    // Started on first use and shared by both benchmarks, so repeated calls by the library do not
    // launch a process each time.
    static Host& get()
    {
        static Host host;
        return host;
    }
};

void BM_DeviceControlRoundTrip (benchmark::State& state)
{
    Host& h = Host::get();
    if (h.device == win32::INVALID_HANDLE_VALUE)
    {
        state.SkipWithError ("device host not reachable");
        return;
    }
    std::vector<uint8_t> in (size_t (state.range (0)), 0x5A), out (in.size());
    win32::DWORD got;
    Timed timed (state, "ioctl" + std::to_string (state.range (0)));
    for (auto _ : state)
        if (!win32::DeviceIoControl (h.device, testdriver::kEcho, in.data(), win32::DWORD (in.size()), out.data(),
                                     win32::DWORD (out.size()), &got))
            state.SkipWithError ("request failed");
    // Counts the payload in both directions: 4100 bytes echoed count as 8200.
    state.SetBytesProcessed (int64_t (state.iterations()) * state.range (0) * 2);
}
BENCHMARK (BM_DeviceControlRoundTrip)->Arg (64)->Arg (4100)->Arg (33048)->UseRealTime();

// The driver sets the client's event inside a request; the client returns from its wait.
void BM_EventWakeThroughDriver (benchmark::State& state)
{
    Host& h = Host::get();
    if (!h.event)
    {
        state.SkipWithError ("device host not reachable");
        return;
    }
    win32::DWORD got;
    Timed timed (state, "wake");
    for (auto _ : state)
    {
        // The event stays set until a wait takes it, so a signal that arrives before the wait
        // begins is not lost. A failed request shows up as a timeout after one second.
        win32::DeviceIoControl (h.device, testdriver::kSignal, nullptr, 0, nullptr, 0, &got);
        if (win32::WaitForSingleObject (h.event, 1000) != win32::WAIT_OBJECT_0)
            state.SkipWithError ("no wake");
    }
}
BENCHMARK (BM_EventWakeThroughDriver)->UseRealTime();

// The peer: one eventfd each way between this process and a child.
void BM_BareEventfdPingPong (benchmark::State& state)
{
    // Made before the fork so that the child inherits both; the close-on-exec flag has no effect
    // on a plain fork.
    int ping = eventfd (0, EFD_CLOEXEC), pong = eventfd (0, EFD_CLOEXEC);
    pid_t child = fork();
    if (child == 0)
    {
        uint64_t v;
        // Reading an eventfd returns its sum and resets it to zero, so 1 means ping and 2 means
        // stop. Two unread pings would add up to 2 and end the child, which is why the parent
        // waits for each pong before writing again.
        while (read (ping, &v, 8) == 8 && v != 2)
        {
            v = 1;
            (void) !write (pong, &v, 8);
        }
        // Leaves without running exit handlers, so the child does not tear down the static Host it
        // copied from the parent.
        _exit (0);
    }
    uint64_t v = 1;
    // On the heap so that it can be deleted right after the loop; otherwise stopping and reaping
    // the child would be timed too.
    Timed* timed = new Timed (state, "eventfd");
    for (auto _ : state)
    {
        v = 1;
        (void) !write (ping, &v, 8);
        (void) !read (pong, &v, 8);
    }
    delete timed;
    v = 2;
    (void) !write (ping, &v, 8);
    waitpid (child, nullptr, 0);
    close (ping);
    close (pong);
}
BENCHMARK (BM_BareEventfdPingPong)->UseRealTime();

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The ping-pong is registered last, so ratios can only be worked out here. If a filter left it
    // out, the floor is 0 and nothing is printed.
    double floor = gNanoseconds.count ("eventfd") ? gNanoseconds["eventfd"] : 0;
    if (floor > 0)
        for (const char* name : { "ioctl64", "ioctl4100", "ioctl33048", "wake" })
            if (gNanoseconds.count (name))
                std::printf ("%-12s %9.0f ns = %5.1f x the bare eventfd ping-pong (%.0f ns)\n", name, gNanoseconds[name],
                             gNanoseconds[name] / floor, floor);
    benchmark::Shutdown();
    return 0;
}
