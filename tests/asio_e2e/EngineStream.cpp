// asio_engine_stream UID SECONDS BITS: streams the instrument of that 64-bit id (hex) through the
// engine's build of the ASIO driver object, driven in-process as the engine drives it, and holds its
// first two inputs against the instruments' test pattern. Prints its counts; exit 0 when it streamed.
#include "asio_driver/QVAsioDriver.h"

#include "asio_client/QVDeviceManager.h"
#include "asio_client/QVWinDevice.h"
#include "sim_usb/Instrument.h"
#include "win32/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{

// Handed to the driver as the callback context: main fills in bits and frames before streaming,
// onSwitch updates the counts, and main reads those only after stop().
struct Checker
{
    ASIOBufferInfo infos[2] = { { ASIOTrue, 0, {} }, { ASIOTrue, 1, {} } };
    int bits = 16;
    int32_t frames = 0;
    uint64_t switches = 0, checked = 0, errors = 0;
    // The counter value expected next on each input; -1 until a first sample has been seen, which
    // sets the position and is not itself checked.
    int64_t next[2] = { -1, -1 };
};

void onSwitch (void* context, int32_t index, ASIOBool)
{
    auto& c = *static_cast<Checker*> (context);
    ++c.switches;
    // The low bits - 5 bits of a sample carry a running counter: at 16 bits that is 11 bits, mask
    // 0x7FF, so 2047 is followed by 0.
    const int low = c.bits - 5;
    const uint32_t counterMask = (1u << low) - 1;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* in = static_cast<const int32_t*> (c.infos[ch].buffers[index & 1]);
        if (!in)
            continue;
        for (int32_t f = 0; f < c.frames; ++f)
        {
            const uint32_t v = uint32_t (in[f]);
            // Samples sit at the top of the 32-bit word, so a 16-bit one is shifted down by 16
            // before masking.
            const uint32_t counter = (v >> (32 - c.bits)) & counterMask;
            if (c.next[ch] >= 0)
            {
                ++c.checked;
                // The whole word is compared, so the bits above the counter and the padding below
                // the sample must match too.
                const uint32_t want = uint32_t (TlSim::Usb::testSample (ch, uint64_t (c.next[ch]), c.bits)) << (32 - c.bits);
                c.errors += v != want;
            }
            // Follows the counter received, not the one expected, so a gap costs one error: if 105
            // arrives where 101 was due, 106 is expected next.
            c.next[ch] = (counter + 1) & counterMask;
        }
    }
}

void onRate (void*, ASIOSampleRate) {}
int32_t onMessage (void*, int32_t, int32_t, void*, double*) { return 0; }

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: asio_engine_stream UID SECONDS BITS\n");
        return 2;
    }
    const uint64_t uid = std::strtoull (argv[1], nullptr, 16);
    const double seconds = std::atof (argv[2]);
    Checker checker;
    checker.bits = std::atoi (argv[3]);
    // Keeps the shifts in onSwitch valid: 8 leaves a 3-bit counter, 32 a shift of 0. Text that is
    // no number gives 0 and is refused here.
    if (checker.bits < 8 || checker.bits > 32)
        return 2;

    auto* driver = new asio_driver::QVAsioDriver (nullptr, nullptr);
    driver->NonDelegatingAddRef();
    int status = 1;
    std::printf ("init: %d\n", int (driver->init (reinterpret_cast<void*> (intptr_t (-1)))));
    asio_client::QVDeviceManager* manager = driver->getDeviceManager();
    asio_client::QVWinDevice* device = nullptr;
    for (int i = 0; manager && i < manager->getDeviceCount(); ++i)
        if (manager->getDeviceAt (i) && manager->getDeviceAt (i)->getDeviceId() == uid)
            device = manager->getDeviceAt (i);
    if (device && manager->selectDevice (device, 0))
    {
        checker.frames = 256;
        asio_driver::EngineCallbacks table { &checker, onSwitch, onRate, onMessage, nullptr };
        const ASIOError created = driver->createBuffersDirect (checker.infos, 2, checker.frames, &table);
        // A failed buffer creation skips start(), and its error is carried on into the exit
        // status.
        const ASIOError started = created == ASE_OK ? driver->start() : created;
        std::printf ("start: %d\n", int (started));
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (int (seconds * 1000));
        while (std::chrono::steady_clock::now() < end)
        {
            win32::MSG msg;
            // Windows messages for this thread are dispatched only here, so the wait polls in 5 ms
            // steps instead of sleeping through.
            while (win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessageA (&msg);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        // Stopped before the buffers go, since onSwitch reads them.
        driver->stop();
        driver->disposeBuffers();
        // Pattern errors don't change the exit status; a caller must read them from the printed
        // counts.
        status = started == ASE_OK && checker.switches > 0 ? 0 : 1;
    }
    else
        std::printf ("no instrument %llx\n", (unsigned long long) uid);
    driver->NonDelegatingRelease();
    std::printf ("switches: %llu\npattern checked: %llu\npattern errors: %llu\n", (unsigned long long) checker.switches,
                 (unsigned long long) checker.checked, (unsigned long long) checker.errors);
    return status;
}
