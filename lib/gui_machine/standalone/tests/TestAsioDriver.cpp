/*
 * An in-process ASIO driver, created through COM-style entry points and driven by its own thread
 * instead of hardware. DllGetClassObject hands out a static factory, which makes Driver objects on
 * the heap that delete themselves when their last reference goes. The drivers share one static
 * record: they take their settings from it and write back call counts, the created buffers and
 * captured output. The host has to call createBuffers before start, because the clock thread works
 * on the channels, buffers and callbacks stored there. stop, disposeBuffers and the destructor
 * join that thread, so nothing it uses goes away while it runs.
 */
#include "TestAsioDriver.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace
{
// Static rather than a member of Driver, so the counts can still be read after the host has
// released its driver.
test_asio::Control record;
test_asio::Control* const control = &record;

class Driver final : public IASIO
{
public:
    // objects goes up here and down in the destructor, so it is the number of drivers alive and
    // shows whether the host released them.
    Driver() { ++control->objects; }
    ~Driver()
    {
        // Destroying a joinable std::thread ends the process, and run() uses members that are
        // about to go.
        stopClock();
        --control->objects;
    }

    HRESULT QueryInterface (REFIID riid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        // ASIO hosts pass the driver's class ID as the interface ID as well, so that is the ID
        // answered here besides IUnknown.
        if (riid == test_asio::kClsid || riid == IID_IUnknown)
        {
            *object = static_cast<IASIO*> (this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0, not 1; the factory takes the first reference straight after
    // construction.
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        // The new count is kept in a local because the member no longer exists after delete this.
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    ASIOBool init (void*) override
    {
        ++control->initCalls;
        return control->initFails ? ASIOFalse : ASIOTrue;
    }
    void getDriverName (char* name) override { std::strcpy (name, "Test ASIO"); }
    int32_t getDriverVersion() override { return 1; }
    void getErrorMessage (char* text) override { std::strcpy (text, control->initFails ? "Test hardware missing." : ""); }
    ASIOError start() override
    {
        ++control->startCalls;
        // callbacks is set from createBuffers until disposeBuffers; outside that span a start is
        // counted but refused.
        if (callbacks == nullptr)
            return ASE_NotPresent;
        // A repeated start has to join the old thread first: assigning to a joinable std::thread
        // would terminate the process.
        stopClock();
        // Both flags are set before the thread exists. run() would leave its loop at once if
        // running were still false, and a test looking right after start() already sees
        // clockRunning as true.
        running = true;
        control->clockRunning = true;
        clock = std::thread ([this] { run(); });
        return ASE_OK;
    }
    ASIOError stop() override
    {
        ++control->stopCalls;
        stopClock();
        return ASE_OK;
    }
    ASIOError getChannels (int32_t* in, int32_t* out) override
    {
        *in = control->inputs;
        *out = control->outputs;
        return ASE_OK;
    }
    // Uses the size of the last createBuffers call. With 256 frames and the default extras the
    // answers are 267 and 278.
    ASIOError getLatencies (int32_t* in, int32_t* out) override
    {
        *in = size + control->inputLatencyExtra;
        *out = size + control->outputLatencyExtra;
        return ASE_OK;
    }
    ASIOError getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferred, int32_t* granularity) override
    {
        *minSize = control->minSize;
        *maxSize = control->maxSize;
        *preferred = control->preferredSize;
        *granularity = control->granularity;
        return ASE_OK;
    }
    ASIOError canSampleRate (ASIOSampleRate r) override { return r == 44100 || r == 48000 ? ASE_OK : ASE_NoClock; }
    ASIOError getSampleRate (ASIOSampleRate* r) override
    {
        *r = control->rate;
        return ASE_OK;
    }
    ASIOError setSampleRate (ASIOSampleRate r) override
    {
        // Recorded before the check, so a refused request stays visible: asking for 96000 leaves
        // requestedRate at 96000 and rate as it was.
        control->requestedRate = r;
        if (canSampleRate (r) != ASE_OK)
            return ASE_NoClock;
        control->rate = r;
        return ASE_OK;
    }
    ASIOError getClockSources (ASIOClockSource*, int32_t* n) override
    {
        *n = 0;
        return ASE_OK;
    }
    ASIOError setClockSource (int32_t) override { return ASE_OK; }
    ASIOError getSamplePosition (ASIOSamples*, ASIOTimeStamp*) override { return ASE_NotPresent; }
    ASIOError getChannelInfo (ASIOChannelInfo* info) override
    {
        // The caller fills in channel and isInput. Channel numbers start at 0 but names at 1, so
        // input channel 0 is "Test In 1".
        int32_t count = info->isInput ? control->inputs : control->outputs;
        if (info->channel < 0 || info->channel >= count)
            return ASE_InvalidParameter;
        info->isActive = ASIOFalse;
        info->channelGroup = 0;
        info->type = control->sampleType;
        std::snprintf (info->name, sizeof (info->name), "Test %s %d", info->isInput ? "In" : "Out", int (info->channel + 1));
        return ASE_OK;
    }
    ASIOError createBuffers (ASIOBufferInfo* infos, int32_t numChannels, int32_t bufferSize, ASIOCallbacks* cb) override
    {
        ++control->createBuffersCalls;
        if (control->createBuffersFails)
            return ASE_NoMemory;
        // The upper limit of 16 channels is the length of control->created, which the loop below
        // fills.
        if (numChannels < 0 || numChannels > 2 * test_asio::kMaxChannels || bufferSize < control->minSize || bufferSize > control->maxSize)
            return ASE_InvalidMode;
        control->createdChannels = numChannels;
        control->createdSize = bufferSize;
        // One block holds two halves per channel. With 4 channels of 256 frames it has 2048 words,
        // and the halves of channel 1 start at words 512 and 768.
        memory.assign ((size_t) numChannels * 2 * (size_t) bufferSize, 0);
        for (int32_t c = 0; c < numChannels; ++c)
        {
            infos[c].buffers[0] = memory.data() + (size_t) (2 * c) * (size_t) bufferSize;
            infos[c].buffers[1] = memory.data() + (size_t) (2 * c + 1) * (size_t) bufferSize;
            control->created[c] = infos[c];
        }
        // The channel list is copied, but the callbacks are kept as a pointer, so the host's
        // ASIOCallbacks must stay alive while the buffers exist.
        channels.assign (infos, infos + numChannels);
        size = bufferSize;
        callbacks = cb;
        return ASE_OK;
    }
    ASIOError disposeBuffers() override
    {
        ++control->disposeBuffersCalls;
        // The clock thread reads callbacks and channels without a lock, so it must have ended
        // before they are cleared.
        stopClock();
        callbacks = nullptr;
        channels.clear();
        return ASE_OK;
    }
    ASIOError controlPanel() override
    {
        ++control->controlPanelCalls;
        return ASE_OK;
    }
    ASIOError future (int32_t, void*) override { return ASE_InvalidParameter; }
    ASIOError outputReady() override
    {
        ++control->outputReadyCalls;
        return ASE_OK;
    }

private:
    std::atomic<ULONG> references { 0 };
    ASIOCallbacks* callbacks = nullptr;
    std::vector<ASIOBufferInfo> channels;
    std::vector<uint32_t> memory;
    int32_t size = 0;
    std::thread clock;
    std::atomic<bool> running { false };

    // Does nothing more than clear the flag when no thread was started. It must be called from
    // another thread than the clock's, since a thread cannot join itself.
    void stopClock()
    {
        running = false;
        if (clock.joinable())
            clock.join();
    }

    // Body of the clock thread. It asks the host once whether it takes time info, and that answer
    // picks the callback for the whole run.
    void run()
    {
        bool timeInfo = callbacks->asioMessage != nullptr && callbacks->asioMessage (kAsioSupportsTimeInfo, 0, nullptr, nullptr) == 1;
        int32_t index = 0;
        ASIOTime time {};
        while (running)
        {
            // exchange takes the selector and puts 0 back in one step, so a message is sent once;
            // 0 means none is waiting.
            if (int32_t selector = control->messageToSend.exchange (0); selector != 0)
                control->messageAnswer = callbacks->asioMessage (selector, 0, nullptr, nullptr);
            for (auto& ch : channels)
                if (ch.isInput)
                {
                    auto* words = static_cast<uint32_t*> (ch.buffers[index]);
                    // The eight pattern words repeat through the buffer: frame 10 gets
                    // inputWords[2].
                    for (int32_t f = 0; f < size; ++f)
                        words[f] = control->inputWords[f % test_asio::kPatternLength];
                }
            if (timeInfo)
            {
                callbacks->bufferSwitchTimeInfo (&time, index, ASIOTrue);
                ++control->timeInfoSwitches;
            }
            else
                callbacks->bufferSwitch (index, ASIOTrue);
            // Runs after the host's callback, so the half at index already holds this switch's
            // output. The count is not reset by start(), so there is one capture per reset of the
            // record.
            if (++control->switches == 3)
            {
                int o = 0;
                for (auto& ch : channels)
                    if (!ch.isInput && o < test_asio::kMaxChannels)
                        std::memcpy (control->capturedOutput[o++], ch.buffers[index], sizeof (uint32_t) * test_asio::kPatternLength);
                // Set after the copy, so a test that sees true finds the words complete.
                control->capturedValid = true;
            }
            // The halves alternate 0, 1, 0, and the host gets the one just filled.
            index = 1 - index;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        control->clockRunning = false;
    }
};

// A static object that is never deleted, so its reference counts are fixed numbers and
// QueryInterface takes no reference.
class Factory final : public IClassFactory
{
public:
    HRESULT QueryInterface (REFIID riid, void** object) override
    {
        if (riid == IID_IClassFactory || riid == IID_IUnknown)
        {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance (IUnknown* outer, REFIID riid, void** object) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* driver = new (std::nothrow) Driver();
        if (driver == nullptr)
            return E_OUTOFMEMORY;
        // Holds the driver during the query. On success the caller's reference remains after
        // Release; on an unknown interface the count falls to 0 and the driver deletes itself.
        driver->AddRef();
        HRESULT hr = driver->QueryInterface (riid, object);
        driver->Release();
        return hr;
    }
    HRESULT LockServer (int) override { return S_OK; }
};
Factory factory;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) HRESULT DllGetClassObject (REFCLSID clsid, REFIID riid, void** object)
{
    if (clsid != test_asio::kClsid)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface (riid, object);
}

// S_FALSE tells the caller that the module must stay loaded.
extern "C" __attribute__ ((visibility ("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" __attribute__ ((visibility ("default"))) test_asio::Control* testAsioDriverControl() { return control; }

extern "C" __attribute__ ((visibility ("default"))) void testAsioDriverReset()
{
    // The atomics make Control unassignable, so it is destroyed and built again in place. The
    // address stays the same, and pointers a test already holds keep working.
    control->~Control();
    new (control) test_asio::Control();
}
