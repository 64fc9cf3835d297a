/*
 * Drives one ASIO driver, found by its registry name, through a script of calls, prints each
 * result and ends with a summary of what the callbacks measured. The script runs on the thread
 * that called runSession, while the driver calls in through gCallbacks; those functions get no
 * context pointer, so both sides meet in gSession. A buffer switch checks the time stamps if it
 * has them, records and checks the inputs, fills the outputs and then signals outputReady,
 * directly or through the helper thread. A driver's reset request is only flagged in the callback
 * and is carried out by run, so pump alone leaves it waiting.
 */
#include "HostSession.h"

#include "asio/Asio.h"
#include "com/ComHost.h"
#include "win32/Registry.h"
#include "win32/Sync.h"
#include "win32/Window.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <thread>
#include <vector>

namespace asio_host
{
namespace
{
using namespace win32;

// Matches the name without regard to case. A match whose CLSID is missing or does not parse lets
// the search go on, while a match whose key cannot be opened ends it with false.
bool findClsid (const std::string& name, CLSID& out)
{
    HKEY asio = nullptr;
    if (RegOpenKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", &asio) != 0)
        return false;
    bool found = false;
    for (DWORD i = 0; !found; ++i)
    {
        char key[256];
        DWORD size = sizeof key;
        if (RegEnumKeyExA (asio, i, key, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        if (strcasecmp (key, name.c_str()) != 0)
            continue;
        HKEY k = nullptr;
        if (RegOpenKeyA (asio, key, &k) != 0)
            break;
        char text[128] = {};
        DWORD type = 0, length = sizeof text - 1;
        if (RegQueryValueExA (k, "CLSID", nullptr, &type, reinterpret_cast<BYTE*> (text), &length) == 0 && type == REG_SZ)
            found = com::guidFromString (text, out);
        RegCloseKey (k);
    }
    RegCloseKey (asio);
    return found;
}

// Everything the callbacks touch; one session per process.
struct Session
{
    SessionOptions options;
    CLSID clsid {};
    IASIO* driver = nullptr;
    HWND window = nullptr;
    // Inputs come first, then outputs, so output o sits at inputCount + o. The driver writes its
    // buffer pointers into these elements, and the callbacks read them from here.
    std::vector<ASIOBufferInfo> infos;
    int bufferSize = 0;
    double rate = 48000;
    int inputCount = 0, outputCount = 0;

    std::atomic<uint64_t> switches { 0 }, positionGaps { 0 }, timeFalls { 0 }, resets { 0 }, latencyNotices { 0 };
    // Time steps after the filter settled (512 switches) that miss the period by more than a quarter.
    std::atomic<uint64_t> timeStepsOff { 0 };
    std::vector<uint64_t> fallsAt; // switch numbers of the first falls, reserved before start
    // Counts only the switches that came with a time. It runs on through a recreation of the
    // driver, so the 512 switches of settling are allowed once per session.
    uint64_t timedSwitches = 0;
    std::atomic<bool> resetRequested { false };
    uint64_t lastPosition = 0, lastTime = 0;
    bool havePosition = false;
    // Number of the first frame of the next output buffer; the pattern and the tone are both
    // computed from it, which keeps them continuous from one buffer to the next.
    uint64_t frameCounter = 0;

    std::vector<int32_t> recording; // interleaved inputs, reserved before start
    // Counted in samples, not frames: 100 frames of 2 inputs make 200.
    size_t recorded = 0;
    uint64_t patternErrors = 0, patternChecked = 0;
    std::vector<int32_t> lastInput;
    // One flag per input, false until that channel has delivered a nonzero sample; checking starts
    // with the sample after it.
    std::vector<bool> locked;

    std::thread helper;
    std::mutex helperLock;
    std::condition_variable helperWake;
    // A count rather than a flag, so signals that arrive while the helper is asleep or inside the
    // driver are not lost. Guarded by helperLock, as is helperQuit.
    int helperPending = 0;
    bool helperQuit = false;
} gSession;

void say (const char* format, ...) __attribute__ ((format (printf, 1, 2)));
// Flushes after every message, so the lines printed so far are out even if stdout is a pipe and a
// later driver call brings the process down.
void say (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::vprintf (format, args);
    va_end (args);
    std::fflush (stdout);
}

// The instruments' test pattern at a sample width, left-justified in 32 bits: the channel in the
// top five bits of the sample, a running frame counter below them.
int32_t patternSample (uint64_t frame, int channel, int bits)
{
    // With 24 bits the counter has 19 and wraps after 524288 frames. Channel 2 at frame 5 gives 2
    // << 19 | 5 = 0x100005, which moves up 8 bits to 0x10000500. The width must be above 5 to
    // leave room for a counter.
    const int low = bits - 5;
    const uint32_t v = uint32_t (channel & 0x1F) << low | uint32_t (frame & ((uint64_t (1) << low) - 1));
    return int32_t (bits >= 32 ? v : v << (32 - bits));
}

// Each input carries its channel's pattern with a counter that goes on by one a frame.
void checkInputs (int index)
{
    Session& s = gSession;
    const int bits = s.options.patternBits;
    const int low = bits - 5;
    const uint32_t counterMask = (1u << low) - 1;
    for (int c = 0; c < s.inputCount; ++c)
    {
        const auto* in = static_cast<const int32_t*> (s.infos[size_t (c)].buffers[index]);
        if (!in)
            continue;
        for (int f = 0; f < s.bufferSize; ++f)
        {
            const uint32_t v = uint32_t (in[f]);
            // The sample that locks a channel is not checked itself. Channel 0 at counter 0 is all
            // zero bits and looks like silence, so that channel locks one frame later. Zeros after
            // the lock are checked like any other value.
            if (s.locked[size_t (c)])
            {
                ++s.patternChecked;
                // Shifts the last sample back down, adds one and masks off the channel bits:
                // 0x10000500 at 24 bits becomes 0x100006 and then 6. The expected word is rebuilt
                // from c, so data from a wrong channel or stray bits below the width count as
                // errors too.
                const uint32_t next = ((uint32_t (s.lastInput[size_t (c)]) >> (32 - bits)) + 1) & counterMask;
                if (v != uint32_t (patternSample (next, c, bits)))
                    ++s.patternErrors;
            }
            else if (v != 0)
                s.locked[size_t (c)] = true; // silence before the first frame arrived
            // The next expectation follows what really arrived, not what was expected. A jump in
            // the counter thus costs one error instead of one for every frame after it.
            s.lastInput[size_t (c)] = int32_t (v);
        }
    }
}

// Does the work of one switch for buffer half index. Inputs are recorded frame by frame across the
// channels, which makes the interleaved order writeWav needs.
void processBuffers (int index)
{
    Session& s = gSession;
    const size_t channels = size_t (s.inputCount);
    for (int f = 0; f < s.bufferSize && channels; ++f)
        for (size_t c = 0; c < channels; ++c)
        {
            const auto* in = static_cast<const int32_t*> (s.infos[c].buffers[index]);
            // Once the preallocated space is full, further samples are dropped, so the callback
            // never allocates. A channel without a buffer is stored as zeros, which keeps the
            // other channels in their places.
            if (s.recorded < s.recording.size())
                s.recording[s.recorded++] = in ? in[f] : 0;
        }
    if (s.options.checkPattern && s.options.patternBits)
        checkInputs (index);
    // Without a width of their own the outputs use the input pattern's width, so --pattern 24
    // alone also sends a 24-bit pattern. A pattern takes precedence over the tone, and with
    // neither the output is silence.
    const int outputBits = s.options.outputPatternBits ? s.options.outputPatternBits : s.options.patternBits;
    for (int o = 0; o < s.outputCount; ++o)
    {
        auto* out = static_cast<int32_t*> (s.infos[size_t (s.inputCount + o)].buffers[index]);
        if (!out)
            continue;
        for (int f = 0; f < s.bufferSize; ++f)
        {
            const uint64_t frame = s.frameCounter + uint64_t (f);
            if (outputBits)
                out[f] = patternSample (frame, o, outputBits);
            else if (s.options.toneHz > 0)
                out[f] = int32_t (std::lround (0.5 * 2147483647.0 * std::sin (2 * M_PI * s.options.toneHz * double (frame) / s.rate)));
            else
                out[f] = 0;
        }
    }
    // Advanced once, after all the outputs are filled, so every channel of a buffer carries the
    // same frame numbers.
    s.frameCounter += uint64_t (s.bufferSize);
}

// Called after the outputs are filled, because outputReady tells the driver that their data is
// there. "inline" calls it on the driver's own callback thread, "thread" and "late" leave it to
// helperMain, and "never" does nothing.
void handOutputReady()
{
    Session& s = gSession;
    const std::string& mode = s.options.outputReady;
    if (mode == "inline")
        s.driver->outputReady();
    else if (mode == "thread" || mode == "late")
    {
        std::lock_guard<std::mutex> g (s.helperLock);
        ++s.helperPending;
        s.helperWake.notify_one();
    }
}

// Compares a switch with the one before it; the first has nothing to compare with and is only
// stored. Position is in samples and time in nanoseconds.
void noteTimes (uint64_t position, uint64_t time)
{
    Session& s = gSession;
    ++s.timedSwitches;
    if (s.havePosition)
    {
        // The position must move by exactly one buffer: with 256 frames, 1024 to 1280 is right and
        // 1024 to 1536 is a gap. The subtraction is unsigned, so a step backwards becomes a huge
        // number and counts as well.
        if (position - s.lastPosition != uint64_t (s.bufferSize))
            ++s.positionGaps;
        if (time < s.lastTime)
        {
            ++s.timeFalls;
            // Stops at the reserved capacity, so push_back cannot allocate inside the callback;
            // later falls are still counted in timeFalls.
            if (s.fallsAt.size() < s.fallsAt.capacity())
                s.fallsAt.push_back (s.timedSwitches);
        }
        // 256 frames at 48000 last about 5333333 ns, so a step may be off by about 1333333 ns. The
        // signed cast below turns a falling time into a small negative step rather than an
        // enormous positive one.
        const double period = double (s.bufferSize) * 1e9 / s.rate;
        if (s.timedSwitches > 512 && std::fabs (double (int64_t (time - s.lastTime)) - period) > 0.25 * period)
            ++s.timeStepsOff;
    }
    s.havePosition = true;
    s.lastPosition = position;
    s.lastTime = time;
}

// The high half is widened before the shift, which would otherwise lose it: hi 1 and lo 5 give
// 4294967301.
uint64_t join (uint32_t hi, uint32_t lo) { return uint64_t (hi) << 32 | lo; }

// The form without time info: the position has to be asked from the driver, and if that fails the
// switch is counted and processed but not timed.
void bufferSwitch (int32_t index, ASIOBool)
{
    Session& s = gSession;
    ++s.switches;
    ASIOSamples position {};
    ASIOTimeStamp stamp {};
    if (s.driver->getSamplePosition (&position, &stamp) == ASE_OK)
        noteTimes (join (position.hi, position.lo), join (stamp.hi, stamp.lo));
    processBuffers (index);
    handOutputReady();
}

// Here the driver brings position and time along, so getSamplePosition is not called. A null time
// skips only the timing check.
ASIOTime* bufferSwitchTimeInfo (ASIOTime* time, int32_t index, ASIOBool)
{
    Session& s = gSession;
    ++s.switches;
    if (time)
        noteTimes (join (time->timeInfo.samplePosition.hi, time->timeInfo.samplePosition.lo),
                   join (time->timeInfo.systemTime.hi, time->timeInfo.systemTime.lo));
    processBuffers (index);
    handOutputReady();
    return nullptr;
}

// Only reports the change; the rate used for periods and the tone is read from the driver in
// createBuffers.
void sampleRateDidChange (ASIOSampleRate rate) { say ("sampleRateDidChange: %.0f\n", rate); }

int32_t asioMessage (int32_t selector, int32_t value, void*, double*)
{
    Session& s = gSession;
    switch (selector)
    {
        // Selector 1 asks whether the selector given in value is understood. Time info is
        // acknowledged here even when the option is off; the actual choice is the answer to
        // kAsioSupportsTimeInfo below.
        case 1: return value == kAsioResetRequest || value == kAsioLatenciesChanged || value == kAsioSupportsTimeInfo ? 1 : 0;
        case kAsioSupportsTimeInfo: return s.options.timeInfo ? 1 : 0;
        // Only leaves a note for run: the driver is in the middle of this call and cannot be
        // released from inside it.
        case kAsioResetRequest: s.resetRequested = true; return 1;
        case kAsioLatenciesChanged: ++s.latencyNotices; return 1;
        default: return 0;
    }
}

// The order is that of the ASIOCallbacks members. The object is static because the driver is given
// its address and calls through it long after createBuffers returns.
ASIOCallbacks gCallbacks { bufferSwitch, sampleRateDidChange, asioMessage, bufferSwitchTimeInfo };

void helperMain()
{
    Session& s = gSession;
    std::unique_lock<std::mutex> lock (s.helperLock);
    for (;;)
    {
        s.helperWake.wait (lock, [&] { return s.helperPending > 0 || s.helperQuit; });
        // Quitting comes before pending signals, so whatever is still counted at the end is
        // dropped.
        if (s.helperQuit)
            return;
        --s.helperPending;
        // The lock is given up during the sleep and the driver call; otherwise handOutputReady
        // would hold up the driver's callback thread for that long.
        lock.unlock();
        if (s.options.outputReady == "late")
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        if (s.driver)
            s.driver->outputReady();
        lock.lock();
    }
}

// Dispatches the messages of the calling thread, which windows made on it depend on. The test is
// at the end, so even 0 ms empties the queue once and sleeps 2 ms.
void pump (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    do
    {
        MSG msg;
        while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA (&msg);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    } while (std::chrono::steady_clock::now() < end);
}

const char* errorName (ASIOError e)
{
    switch (e)
    {
        case ASE_OK: return "ASE_OK";
        case ASE_SUCCESS: return "ASE_SUCCESS";
        case ASE_NotPresent: return "ASE_NotPresent";
        case ASE_HWMalfunction: return "ASE_HWMalfunction";
        case ASE_InvalidParameter: return "ASE_InvalidParameter";
        case ASE_InvalidMode: return "ASE_InvalidMode";
        case ASE_SPNotAdvancing: return "ASE_SPNotAdvancing";
        case ASE_NoClock: return "ASE_NoClock";
        case ASE_NoMemory: return "ASE_NoMemory";
        default: return "?";
    }
}

bool createDriver()
{
    Session& s = gSession;
    IASIO* d = nullptr;
    const HRESULT hr = CoCreateInstance (s.clsid, nullptr, CLSCTX_INPROC_SERVER, s.clsid, reinterpret_cast<void**> (&d));
    if (FAILED (hr) || !d)
    {
        say ("create: failed 0x%08X\n", unsigned (hr));
        return false;
    }
    s.driver = d;
    say ("create: ok\n");
    return true;
}

// Clearing the pointer makes a second call do nothing, so runSession can call this after a script
// that has already released the driver.
void releaseDriver()
{
    Session& s = gSession;
    if (!s.driver)
        return;
    s.driver->Release();
    s.driver = nullptr;
    say ("release: ok\n");
}

// Rebuilds the per-channel state along with the buffers, so after a recreation each input has to
// lock onto the pattern again. The driver must exist; call and recreate see to that.
ASIOError createBuffers (int inputs, int outputs, int size)
{
    Session& s = gSession;
    s.infos.clear();
    for (int i = 0; i < inputs; ++i)
        s.infos.push_back ({ ASIOTrue, i, { nullptr, nullptr } });
    for (int i = 0; i < outputs; ++i)
        s.infos.push_back ({ ASIOFalse, i, { nullptr, nullptr } });
    s.inputCount = inputs;
    s.outputCount = outputs;
    s.bufferSize = size;
    s.lastInput.assign (size_t (inputs), 0);
    s.locked.assign (size_t (inputs), false);
    const ASIOError e = s.driver->createBuffers (s.infos.data(), int32_t (s.infos.size()), size, &gCallbacks);
    if (e == ASE_OK)
    {
        double r = 0;
        // A failed or zero answer keeps the rate already held, so the later divisions by rate
        // never meet a zero from here.
        if (s.driver->getSampleRate (&r) == ASE_OK && r > 0)
            s.rate = r;
        // Room for the planned seconds plus four spare buffers: 10 s at 48000 with 256 frames is
        // 481024 frames, or 962048 samples for 2 inputs.
        const size_t frames = size_t (s.options.seconds * s.rate) + size_t (size) * 4;
        if (!s.options.recordPath.empty())
            s.recording.assign (frames * size_t (inputs), 0);
    }
    return e;
}

// A reset request from the driver: the driver is released and made anew from the host's loop. A
// driver that cannot start then (its device gone) is made anew every 100 ms until it starts.
bool recreate()
{
    Session& s = gSession;
    // After an attempt that failed to create the driver there is none, and a retry goes straight
    // to creating one.
    if (s.driver)
    {
        s.driver->stop();
        s.driver->disposeBuffers();
    }
    releaseDriver();
    if (!createDriver())
        return false;
    // The result of init is printed but does not end the attempt; once a driver exists, only the
    // result of start decides whether it worked.
    say ("init: %d\n", int (s.driver->init (s.window)));
    if (s.options.rate > 0)
        s.driver->setSampleRate (s.options.rate);
    // Uses the counts and size of the last createBuffers, which the session keeps, rather than
    // those of the options.
    say ("createBuffers: %s\n", errorName (createBuffers (s.inputCount, s.outputCount, s.bufferSize)));
    const ASIOError started = s.driver->start();
    say ("start: %s\n", errorName (started));
    return started == ASE_OK;
}

void run (int milliseconds)
{
    Session& s = gSession;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    bool retrying = false;
    auto nextTry = end;
    while (std::chrono::steady_clock::now() < end)
    {
        pump (5);
        // Reads and clears the flag in one step, so a request that arrives during recreate stays
        // set for the next pass. Several requests before one pass lead to a single recreation.
        if (s.resetRequested.exchange (false))
        {
            ++s.resets;
            say ("reset: recreating the driver\n");
            retrying = !recreate();
            nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
        }
        else if (retrying && std::chrono::steady_clock::now() >= nextTry)
        {
            // Retries are not added to resets, which counts requests served. The retry state is
            // local, so it ends with this run.
            retrying = !recreate();
            nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds (100);
        }
    }
}

// count is in samples over all channels, not frames. The fields are written in the machine's own
// byte order, which must be little-endian for a valid WAV.
bool writeWav (const std::string& path, const std::vector<int32_t>& samples, size_t count, int channels, int rate)
{
    FILE* f = std::fopen (path.c_str(), "wb");
    if (!f)
        return false;
    // The format holds sizes in 32 bits, so count * 4 has to stay below 4 GiB.
    const uint32_t dataBytes = uint32_t (count * 4);
    auto u32 = [f] (uint32_t v) { std::fwrite (&v, 4, 1, f); };
    auto u16 = [f] (uint16_t v) { std::fwrite (&v, 2, 1, f); };
    std::fwrite ("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: of the 44-byte header, 36 remain to be added
    // to the data.
    u32 (36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, f);
    // A format block of 16 bytes, tag 1 for integer PCM. Two channels at 48000 give 384000 bytes a
    // second and 8 bytes a frame.
    u32 (16);
    u16 (1);
    u16 (uint16_t (channels));
    u32 (uint32_t (rate));
    u32 (uint32_t (rate) * uint32_t (channels) * 4);
    u16 (uint16_t (channels * 4));
    u16 (32);
    std::fwrite ("data", 1, 4, f);
    u32 (dataBytes);
    if (count != 0)
        std::fwrite (samples.data(), 4, count, f);
    // Closing writes out what is still buffered, so a disk that fills up at the end shows here.
    return std::fclose (f) == 0;
}

// One call of the script; false for a call the host does not know.
bool call (const std::string& line)
{
    Session& s = gSession;
    std::istringstream in (line);
    std::string op;
    in >> op;
    // An empty piece, as after a trailing semicolon, is accepted and does nothing.
    if (op.empty())
        return true;
    // A failed creation is still a known call, so the script goes on and the calls after it report
    // that there is no driver.
    if (op == "create")
        return createDriver() || true;
    // Stands before the names are looked at, so without a driver every word but create gets this
    // answer, run and pump included, and the script continues.
    if (!s.driver)
    {
        say ("%s: no driver\n", op.c_str());
        return true;
    }
    if (op == "init")
        say ("init: %d\n", int (s.driver->init (s.window)));
    else if (op == "name")
    {
        char name[32] = {};
        s.driver->getDriverName (name);
        say ("name: %s\n", name);
    }
    else if (op == "version")
        say ("version: 0x%08X\n", unsigned (s.driver->getDriverVersion()));
    else if (op == "error")
    {
        char text[124] = {};
        s.driver->getErrorMessage (text);
        say ("error: %s\n", text);
    }
    else if (op == "channels")
    {
        int32_t i = 0, o = 0;
        const ASIOError e = s.driver->getChannels (&i, &o);
        say ("channels: %s %d %d\n", errorName (e), int (i), int (o));
    }
    else if (op == "latencies")
    {
        int32_t i = 0, o = 0;
        const ASIOError e = s.driver->getLatencies (&i, &o);
        say ("latencies: %s %d %d\n", errorName (e), int (i), int (o));
    }
    else if (op == "buffersize")
    {
        int32_t a = 0, b = 0, p = 0, g = 0;
        const ASIOError e = s.driver->getBufferSize (&a, &b, &p, &g);
        say ("buffersize: %s %d %d %d %d\n", errorName (e), int (a), int (b), int (p), int (g));
        // Takes the driver's preferred size when none was asked for, which is why buffersize has
        // to come before createbuffers to have an effect on it.
        if (e == ASE_OK && s.options.bufferSize == 0)
            s.options.bufferSize = p;
    }
    else if (op == "canrate" || op == "setrate")
    {
        double r = 0;
        in >> r;
        say ("%s %.0f: %s\n", op.c_str(), r, errorName (op == "canrate" ? s.driver->canSampleRate (r) : s.driver->setSampleRate (r)));
    }
    else if (op == "getrate")
    {
        double r = 0;
        const ASIOError e = s.driver->getSampleRate (&r);
        say ("getrate: %s %.0f\n", errorName (e), r);
    }
    else if (op == "clocks")
    {
        ASIOClockSource c[4] {};
        // Goes in as the capacity of c and comes back as the number of sources; only the first
        // name is printed.
        int32_t n = 4;
        const ASIOError e = s.driver->getClockSources (c, &n);
        say ("clocks: %s %d %s\n", errorName (e), int (n), n > 0 ? c[0].name : "");
    }
    else if (op == "setclock")
    {
        int32_t n = 0;
        in >> n;
        say ("setclock %d: %s\n", int (n), errorName (s.driver->setClockSource (n)));
    }
    else if (op == "position")
    {
        ASIOSamples p {};
        ASIOTimeStamp t {};
        const ASIOError e = s.driver->getSamplePosition (&p, &t);
        say ("position: %s %llu %llu\n", errorName (e), (unsigned long long) join (p.hi, p.lo), (unsigned long long) join (t.hi, t.lo));
    }
    else if (op == "channelinfo")
    {
        std::string dir;
        int32_t n = 0;
        in >> dir >> n;
        // Any direction other than "in" is taken as an output.
        ASIOChannelInfo info { n, dir == "in" ? 1 : 0, 0, 0, 0, {} };
        const ASIOError e = s.driver->getChannelInfo (&info);
        say ("channelinfo %s %d: %s %s type %d active %d\n", dir.c_str(), int (n), errorName (e), info.name, int (info.type),
             int (info.isActive));
    }
    else if (op == "createbuffers")
    {
        // Arguments left off keep these defaults, since reading from an exhausted stream does not
        // touch the variable: "createbuffers 2 2" still uses the size chosen here.
        int i = s.options.inputs, o = s.options.outputs, size = s.options.bufferSize ? s.options.bufferSize : 256;
        in >> i >> o >> size;
        say ("createBuffers %d %d %d: %s\n", i, o, size, errorName (createBuffers (i, o, size)));
    }
    else if (op == "start")
        say ("start: %s\n", errorName (s.driver->start()));
    else if (op == "stop")
        say ("stop: %s\n", errorName (s.driver->stop()));
    else if (op == "dispose")
        say ("disposeBuffers: %s\n", errorName (s.driver->disposeBuffers()));
    else if (op == "future")
    {
        int32_t selector = 0;
        in >> selector;
        say ("future %d: %s\n", int (selector), errorName (s.driver->future (selector, nullptr)));
    }
    else if (op == "command")
    {
        // The driver's private command record: size, command, argument, and the result at byte 28.
        uint32_t command = 0, argument = 0;
        in >> command >> argument;
        uint8_t record[812] = {};
        const uint32_t size = sizeof record;
        // memcpy places the fields at fixed byte offsets without treating the byte array as
        // another type.
        std::memcpy (record, &size, 4);
        std::memcpy (record + 4, &command, 4);
        std::memcpy (record + 8, &argument, 4);
        const ASIOError e = s.driver->future (4097, record);
        int32_t result = 0;
        std::memcpy (&result, record + 28, 4);
        say ("command %u: %s %d\n", unsigned (command), errorName (e), int (result));
    }
    else if (op == "streamformat")
    {
        // The driver's stream-format selector, as the control panel sends it: rate, inputs, their
        // width, outputs, their width, configuration.
        int32_t rate = 48000, ins = 2, outs = 2, bits = 24, configuration = 1;
        in >> ins >> outs >> bits >> rate >> configuration;
        // The driver's order differs from the script's, and the one width serves both directions:
        // "streamformat 8 2 24 96000" sends 96000, 8, 24, 2, 24, 1.
        int32_t format[6] = { rate, ins, bits, outs, bits, configuration };
        say ("streamformat: %s\n", errorName (s.driver->future (4001, format)));
    }
    else if (op == "outputready")
        say ("outputReady: %s\n", errorName (s.driver->outputReady()));
    else if (op == "panel")
        say ("controlPanel: %s\n", errorName (s.driver->controlPanel()));
    else if (op == "pump")
    {
        int ms = 0;
        in >> ms;
        pump (ms);
    }
    else if (op == "run")
    {
        int ms = int (s.options.seconds * 1000);
        in >> ms;
        run (ms);
    }
    else if (op == "release")
        releaseDriver();
    else
        return false;
    return true;
}
} // namespace

int runSession (const SessionOptions& options)
{
    Session& s = gSession;
    s.options = options;
    // Looked up before anything is set up, so this early return has nothing to undo.
    if (!findClsid (options.driverName, s.clsid))
    {
        std::fprintf (stderr, "no ASIO driver named \"%s\"\n", options.driverName.c_str());
        return 1;
    }
    CoInitialize (nullptr);
    WNDCLASSA wc {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "asio_host";
    RegisterClassA (&wc);
    s.window = CreateWindowExA (0, "asio_host", "asio_host", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Started before the script, so a waiting helper exists by the time the first buffer switch
    // can queue a signal.
    s.helper = std::thread (helperMain);
    s.fallsAt.reserve (8);

    std::string script = options.script;
    if (script.empty())
    {
        // buffersize and setrate come before createbuffers, which uses the size and reads the rate
        // to reserve the recording.
        script = "create;init;name;version;error;channels;buffersize;getrate;";
        if (options.rate > 0)
            script += "setrate " + std::to_string (options.rate) + ";getrate;";
        script += "createbuffers;latencies;start;run;stop;dispose;release";
    }
    else if (script.rfind ("create", 0) != 0)
        script = "create;" + script;
    // Only an unknown call makes this false. Errors returned by the driver are printed and do not
    // change the exit status.
    bool ok = true;
    std::stringstream parts (script);
    std::string line;
    while (std::getline (parts, line, ';'))
        if (!call (line))
        {
            std::fprintf (stderr, "unknown call \"%s\"\n", line.c_str());
            ok = false;
            break;
        }
    // Covers scripts that never release the driver or that stopped at an unknown call.
    releaseDriver();
    {
        std::lock_guard<std::mutex> g (s.helperLock);
        // Set under the lock, so the helper cannot test its condition, miss the notice and then
        // wait for good.
        s.helperQuit = true;
        s.helperWake.notify_one();
    }
    s.helper.join();
    // Writes only the samples captured, not the whole reserved space, and does so after the driver
    // is released.
    if (!options.recordPath.empty())
        say ("recorded: %s\n", writeWav (options.recordPath, s.recording, s.recorded, s.inputCount, int (s.rate)) ? "ok" : "failed");
    say ("switches: %llu\nposition gaps: %llu\ntime falls: %llu\ntime steps off: %llu\nresets: %llu\nlatency notices: %llu\n",
         (unsigned long long) s.switches.load(), (unsigned long long) s.positionGaps.load(), (unsigned long long) s.timeFalls.load(),
         (unsigned long long) s.timeStepsOff.load(), (unsigned long long) s.resets.load(), (unsigned long long) s.latencyNotices.load());
    std::string falls;
    for (uint64_t n : s.fallsAt)
        falls += " " + std::to_string (n);
    if (!falls.empty())
        say ("time falls at:%s\n", falls.c_str());
    if (options.checkPattern)
        say ("pattern checked: %llu\npattern errors: %llu\n", (unsigned long long) s.patternChecked, (unsigned long long) s.patternErrors);
    // The driver was given this window in init, so it goes only after the driver has been
    // released.
    if (s.window)
        DestroyWindow (s.window);
    // Comes after the release, when the driver's module can be let go, and before COM itself is
    // shut down.
    com::freeUnusedLibraries();
    CoUninitialize();
    return ok ? 0 : 2;
}

} // namespace asio_host
