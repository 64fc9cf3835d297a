/*
 * Presents the ASIO drivers found in the registry as JUCE audio devices. A scan collects names and
 * class ids; createDevice turns one pair into a device object, which loads the driver at once and
 * asks for its channels, sizes and rates. Opening claims a single global slot and creates the
 * driver's double buffers, and starting hands over the JUCE callback. On each buffer switch the
 * inputs are converted to float, the callback runs and the outputs are converted back. Driver
 * callbacks find their device through the global slot, and reset or latency requests are passed on
 * to the message thread.
 */
#include "gui_standalone/AsioAudioIODeviceType.h"

#include "asio/Asio.h"
#include "com/ComHost.h"
#include "win32/Registry.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <set>

#if JUCE_BIG_ENDIAN
#error "the drivers' little-endian samples are copied in place"
#endif

namespace zandorix
{
namespace
{
constexpr int kMaxChannels = 64;          // per direction, as many as the device exposes to the framework
constexpr int32_t kMaxBufferSize = 32768; // bounds what a driver's answer can make us allocate
// Rates offered to the driver one by one through canSampleRate; those it accepts become the
// device's list.
constexpr double kCandidateRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

juce::String errorName (ASIOError e)
{
    switch (e)
    {
        case ASE_NotPresent: return "ASE_NotPresent";
        case ASE_HWMalfunction: return "ASE_HWMalfunction";
        case ASE_InvalidParameter: return "ASE_InvalidParameter";
        case ASE_InvalidMode: return "ASE_InvalidMode";
        case ASE_SPNotAdvancing: return "ASE_SPNotAdvancing";
        case ASE_NoClock: return "ASE_NoClock";
        case ASE_NoMemory: return "ASE_NoMemory";
        default: return "error " + juce::String (e);
    }
}

// Reads a text value of up to 511 bytes. The last byte of the buffer is withheld from the query
// because registry text may be stored without a terminator. A missing value, a longer one or
// another type returns false and leaves out untouched.
bool readText (win32::HKEY key, const char* name, juce::String& out)
{
    char data[512] = {};
    win32::DWORD type = 0, size = sizeof (data) - 1;
    if (win32::RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<win32::BYTE*> (data), &size) != 0 || type != win32::REG_SZ)
        return false;
    data[sizeof (data) - 1] = 0;
    out = juce::String (data);
    return true;
}

// Bounded copy of a driver's fixed-size text, which may lack its terminator.
juce::String fixedText (const char* text, size_t size) { return juce::String (text, strnlen (text, size)); }

class AsioAudioIODevice;
// ASIO callbacks carry no user pointer, so the static callbacks look up their device here. That is
// why one device at a time can be open: openBuffers swaps itself in for null, and close or
// failOpen swaps it back out.
std::atomic<AsioAudioIODevice*> activeDevice { nullptr };

// Wraps one driver for its whole lifetime. The constructor does the loading and records any
// failure in initError instead of throwing, so the object always exists and the error appears when
// it is opened.
class AsioAudioIODevice : public juce::AudioIODevice, private juce::AsyncUpdater
{
public:
    AsioAudioIODevice (const juce::String& name, const juce::String& clsidText)
        : juce::AudioIODevice (name, AsioAudioIODeviceType::typeName)
    {
        // The result is remembered so that the destructor balances a successful initialisation and
        // leaves a failed one alone.
        comInitialised = SUCCEEDED (CoInitialize (nullptr));
        createDriver (clsidText);
    }

    ~AsioAudioIODevice() override
    {
        // A pending update would otherwise reach an object that is being destroyed. The order
        // after it matters too: close still needs the driver, and the driver has to be released
        // before COM is shut down.
        cancelPendingUpdate();
        close();
        if (driver != nullptr)
            driver->Release();
        if (comInitialised)
            CoUninitialize();
    }

    juce::StringArray getOutputChannelNames() override { return outputNames; }
    juce::StringArray getInputChannelNames() override { return inputNames; }
    juce::Array<double> getAvailableSampleRates() override { return rates; }
    juce::Array<int> getAvailableBufferSizes() override { return sizes; }
    int getDefaultBufferSize() override { return preferredSize; }

    // Closes first, so reopening with other settings is allowed and the device's own claim on the
    // global slot does not block it. An empty string means success.
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        close();
        lastError = openBuffers (inputs, outputs, rate, size);
        return lastError;
    }

    // Can be called repeatedly and on a device that was not opened. The driver is stopped before
    // its buffers are disposed, since the buffer switch reads and writes them.
    void close() override
    {
        stop();
        if (buffersCreated)
        {
            driver->disposeBuffers();
            buffersCreated = false;
        }
        // compare_exchange_strong writes the found value into its first argument on failure, hence
        // the local copy. If another device holds the slot, it stays there.
        AsioAudioIODevice* self = this;
        activeDevice.compare_exchange_strong (self, nullptr);
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (!opened || newCallback == nullptr || isPlaying())
            return;
        // Called before the callback is published, so the clock thread cannot deliver a block to a
        // callback that has not been prepared.
        newCallback->audioDeviceAboutToStart (this);
        {
            const juce::ScopedLock sl (callbackLock);
            callback = newCallback;
        }
        // The callback is already in place because the driver may switch buffers before start
        // returns. If the start fails it is withdrawn under the lock and told of the error and the
        // stop, which pairs with audioDeviceAboutToStart.
        ASIOError e = driver->start();
        if (e != ASE_OK)
        {
            lastError = "The driver did not start: " + driverError (e);
            const juce::ScopedLock sl (callbackLock);
            callback = nullptr;
            newCallback->audioDeviceError (lastError);
            newCallback->audioDeviceStopped();
            return;
        }
        running = true;
    }

    // Swapping the pointer out under the lock waits for a block in progress to finish.
    // audioDeviceStopped is then called outside the lock, once per started callback, because a
    // second stop finds null.
    void stop() override
    {
        if (running)
        {
            driver->stop();
            running = false;
        }
        juce::AudioIODeviceCallback* old = nullptr;
        {
            const juce::ScopedLock sl (callbackLock);
            std::swap (old, callback);
        }
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return running && callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return currentSize; }
    double getCurrentSampleRate() override { return currentRate; }
    // Both supported sample types, integer and float, are 32 bits wide.
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }

    bool hasControlPanel() const override { return driver != nullptr; }

    bool showControlPanel() override
    {
        if (driver == nullptr)
            return false;
        ASIOError e = driver->controlPanel();
        if (e != ASE_OK)
            lastError = "The driver's control panel did not open: " + driverError (e);
        // The driver reports changes through its reset request; nothing to reopen here.
        return false;
    }

    // Driver callbacks, on the driver's clock thread.
    void bufferSwitch (int32_t index) noexcept
    {
        // The index selects one half of the driver's double buffer; other values would read
        // outside the two pointers.
        if (index != 0 && index != 1)
            return;
        // The message thread holds the lock only to swap the callback; that block goes out silent.
        const juce::ScopedTryLock sl (callbackLock);
        for (int i = 0; i < numActiveInputs; ++i)
            AsioAudioIODeviceType::convertToFloat (inputTypes[(size_t) i], bufferInfos[(size_t) i].buffers[index],
                                                   inputPointers[(size_t) i], currentSize);
        if (sl.isLocked() && callback != nullptr)
        {
            callback->audioDeviceIOCallbackWithContext (inputPointers.data(), numActiveInputs, outputPointers.data(), numActiveOutputs,
                                                        currentSize, {});
        }
        else
        {
            for (int o = 0; o < numActiveOutputs; ++o)
                juce::FloatVectorOperations::clear (outputPointers[(size_t) o], currentSize);
        }
        // The output entries follow the inputs in bufferInfos. With 2 active inputs, output 0 uses
        // entry 2. This also runs for a silent block, so the driver does not replay old samples.
        for (int o = 0; o < numActiveOutputs; ++o)
            AsioAudioIODeviceType::convertFromFloat (outputTypes[(size_t) o], outputPointers[(size_t) o],
                                                     bufferInfos[(size_t) (numActiveInputs + o)].buffers[index], currentSize);
        // Tells the driver that the output half is filled; it has to come after the conversion
        // above.
        if (postOutput)
            driver->outputReady();
    }

    // From the driver's asioMessage: the reopen runs on the message thread.
    void requestReset() noexcept
    {
        // The flag is set before the trigger so that the handler is sure to see it. Several
        // requests before the handler runs merge into one reopen.
        resetRequested = true;
        triggerAsyncUpdate();
    }
    void requestLatencyUpdate() noexcept
    {
        latenciesChanged = true;
        triggerAsyncUpdate();
    }

private:
    // An owned COM reference, released in the destructor. It stays set when the driver's init
    // fails, so it is still released then.
    IASIO* driver = nullptr;
    bool comInitialised = false;
    // initError is set while loading and not cleared afterwards, so each later open returns it.
    // lastError holds the result of the latest open, start or control panel call.
    juce::String initError, lastError;
    juce::StringArray inputNames, outputNames;
    juce::Array<double> rates;
    juce::Array<int> sizes;
    int preferredSize = 0;
    int32_t driverInputs = 0, driverOutputs = 0;

    bool opened = false, buffersCreated = false, postOutput = false;
    std::atomic<bool> running { false };
    int currentSize = 0;
    double currentRate = 0;
    int inputLatency = 0, outputLatency = 0;
    juce::BigInteger activeInputs, activeOutputs;
    int numActiveInputs = 0, numActiveOutputs = 0;
    // Active inputs first, then active outputs, each in ascending channel order. The type lists,
    // the scratch channels and the pointer lists follow the same order.
    std::vector<ASIOBufferInfo> bufferInfos;
    std::vector<ASIOSampleType> inputTypes, outputTypes;
    juce::AudioBuffer<float> scratch;
    std::vector<float*> inputPointers, outputPointers;
    // A member rather than a local because the driver keeps the address given to createBuffers for
    // as long as the buffers exist.
    ASIOCallbacks callbacks {};

    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    std::atomic<bool> resetRequested { false }, latenciesChanged { false };

    // A reset request reopens the device with its current channels and rate and the driver's sizes as
    // they are now (a control panel may have changed them), and restarts the running callback.
    void handleAsyncUpdate() override
    {
        if (latenciesChanged.exchange (false) && opened)
        {
            int32_t in = 0, out = 0;
            if (driver->getLatencies (&in, &out) == ASE_OK)
                inputLatency = (int) in, outputLatency = (int) out;
        }
        // The exchange clears the request even if the device is closed, so an old request cannot
        // reopen it later.
        if (!resetRequested.exchange (false) || !opened)
            return;
        // Everything needed for the reopen is copied before close: stopping sets callback to null,
        // and openBuffers rewrites or clears the active channel sets.
        juce::AudioIODeviceCallback* restart = callback;
        juce::BigInteger inputs = activeInputs, outputs = activeOutputs;
        double rate = currentRate;
        int size = currentSize;
        close();
        // The old size is kept if the driver still offers it. If the device ran at 256 and the
        // driver now reports 512 alone, 256 is no longer listed and openBuffers takes the
        // preferred 512.
        sizes.clear();
        queryBufferSizes();
        juce::String error = open (inputs, outputs, rate, size);
        if (restart == nullptr)
            return;
        if (error.isNotEmpty())
            restart->audioDeviceError (error);
        else
            start (restart);
    }

    // Combines the error's name with the driver's own message where there is one, in the form
    // "ASE_NoClock (message)".
    juce::String driverError (ASIOError e)
    {
        juce::String text = errorName (e);
        if (driver != nullptr)
        {
            char message[128] = {};
            driver->getErrorMessage (message);
            juce::String reason = fixedText (message, sizeof (message));
            if (reason.isNotEmpty())
                text << " (" << reason << ")";
        }
        return text;
    }

    void createDriver (const juce::String& clsidText)
    {
        CLSID clsid {};
        if (!com::guidFromString (clsidText.toStdString(), clsid))
        {
            initError = "The ASIO driver \"" + getName() + "\" has no valid CLSID (\"" + clsidText + "\")";
            return;
        }
        if (!comInitialised)
        {
            initError = "COM could not be initialised";
            return;
        }
        // By ASIO convention a driver's class id also serves as its interface id, hence clsid in
        // both places.
        HRESULT hr = CoCreateInstance (clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, reinterpret_cast<void**> (&driver));
        if (FAILED (hr) || driver == nullptr)
        {
            driver = nullptr;
            initError = "The ASIO driver \"" + getName() + "\" could not be created (HRESULT 0x" +
                        juce::String::toHexString ((int) hr).paddedLeft ('0', 8).toUpperCase() + ")";
            return;
        }
        if (driver->init (nullptr) == ASIOFalse)
        {
            char message[128] = {};
            driver->getErrorMessage (message);
            initError = "The ASIO driver \"" + getName() + "\" did not start: " + fixedText (message, sizeof (message));
            return;
        }
        ASIOError e = driver->getChannels (&driverInputs, &driverOutputs);
        if (e != ASE_OK)
        {
            initError = "The ASIO driver \"" + getName() + "\" reports no channels: " + driverError (e);
            driverInputs = driverOutputs = 0;
            return;
        }
        // Limits each direction to 0 to 64 channels, so the counts can be used directly as loop
        // bounds and bit positions.
        driverInputs = juce::jlimit (0, kMaxChannels, (int) driverInputs);
        driverOutputs = juce::jlimit (0, kMaxChannels, (int) driverOutputs);
        // One loop covers both directions, inputs first. With 2 inputs and 2 outputs, c = 3 is
        // output channel 1, named "Output 2" if the driver gives no name.
        for (int32_t c = 0; c < driverInputs + driverOutputs; ++c)
        {
            bool isInput = c < driverInputs;
            ASIOChannelInfo info {};
            info.channel = isInput ? c : c - driverInputs;
            info.isInput = isInput ? ASIOTrue : ASIOFalse;
            juce::String name;
            if (driver->getChannelInfo (&info) == ASE_OK)
                name = fixedText (info.name, sizeof (info.name)).trim();
            if (name.isEmpty())
                name = (isInput ? "Input " : "Output ") + juce::String (info.channel + 1);
            (isInput ? inputNames : outputNames).add (name);
        }
        queryBufferSizes();
        for (double rate : kCandidateRates)
            if (driver->canSampleRate (rate) == ASE_OK)
                rates.add (rate);
        // If none of the candidates is accepted, the driver's current rate becomes the single
        // entry, provided it is above 0 and below 1 MHz.
        ASIOSampleRate current = 0;
        if (rates.isEmpty() && driver->getSampleRate (&current) == ASE_OK && current > 0 && current < 1.0e6)
            rates.add (current);
        if (sizes.isEmpty() || rates.isEmpty())
            initError = "The ASIO driver \"" + getName() + "\" reports no usable buffer sizes or sample rates";
    }

    // Turns the driver's range and granularity into a list of sizes. An unusable answer returns
    // early and adds nothing, which createDriver reports as an error when the list is empty.
    void queryBufferSizes()
    {
        int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
        if (driver->getBufferSize (&minSize, &maxSize, &preferred, &granularity) != ASE_OK || minSize <= 0 || maxSize < minSize)
            return;
        // Capping the maximum can push it below the minimum, which the next check catches; jlimit
        // needs an ordered range.
        maxSize = juce::jmin (maxSize, kMaxBufferSize);
        if (minSize > maxSize)
            return;
        preferred = juce::jlimit (minSize, maxSize, preferred);
        std::set<int32_t> candidates { minSize, maxSize, preferred };
        // Proposes powers of two and the sizes halfway between them (16, 24, 32, 48 and so on).
        // The cap of 32768 keeps the doubling far from overflow, and the set sorts the sizes and
        // removes duplicates.
        for (int32_t s = 16; s <= maxSize; s *= 2)
            candidates.insert (s), candidates.insert (s + s / 2);
        for (int32_t s : candidates)
        {
            if (s < minSize || s > maxSize)
                continue;
            // Granularity -1 means powers of two, plus the two limits; a positive value means
            // steps from the minimum; otherwise the preferred size alone is valid. With minimum 64
            // and granularity 64, 96 is dropped (32 % 64 is not 0) and 192 is kept (128 % 64 is
            // 0).
            bool valid = granularity == -1 ? (s & (s - 1)) == 0 || s == minSize || s == maxSize
                         : granularity > 0 ? (s - minSize) % granularity == 0
                                           : s == preferred;
            if (valid)
                sizes.add (s);
        }
        preferredSize = preferred;
    }

    juce::String openBuffers (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size)
    {
        if (initError.isNotEmpty())
            return initError;
        // Claimed before the driver is touched. Each error return below this point goes through
        // failOpen, which gives the slot back; a plain return would block later opens.
        AsioAudioIODevice* expected = nullptr;
        if (!activeDevice.compare_exchange_strong (expected, this))
            return "Another ASIO device is open";

        if (!sizes.contains (size))
            size = preferredSize;
        // The rate is set only when it differs from the driver's current one or that one cannot be
        // read. A rate of 0 or less keeps the driver's setting.
        ASIOSampleRate now = 0;
        if (rate > 0 && (driver->getSampleRate (&now) != ASE_OK || now != rate))
        {
            ASIOError e = driver->setSampleRate (rate);
            if (e != ASE_OK)
                return failOpen ("Sample rate " + juce::String (rate) + " not supported: " + driverError (e));
        }
        // Reads the rate back so that the rate reported to JUCE is the one the driver actually
        // uses.
        if (driver->getSampleRate (&now) != ASE_OK || now <= 0)
            now = rate;

        activeInputs = inputs;
        // Removes requested channels the driver does not have. With 2 driver inputs and bits 0 to
        // 3 set, 2 bits are cleared from bit 2 on. Without this the counts below would exceed the
        // entries the loop fills.
        activeInputs.setRange (driverInputs, juce::jmax (0, activeInputs.getHighestBit() + 1 - driverInputs), false);
        activeOutputs = outputs;
        activeOutputs.setRange (driverOutputs, juce::jmax (0, activeOutputs.getHighestBit() + 1 - driverOutputs), false);
        numActiveInputs = activeInputs.countNumberOfSetBits();
        numActiveOutputs = activeOutputs.countNumberOfSetBits();

        bufferInfos.assign ((size_t) (numActiveInputs + numActiveOutputs), ASIOBufferInfo {});
        inputTypes.assign ((size_t) numActiveInputs, 0);
        outputTypes.assign ((size_t) numActiveOutputs, 0);
        // Index of the next bufferInfos entry, counting across both directions. With 2 active
        // inputs the first active output gets n = 2, which is outputTypes[0].
        size_t n = 0;
        for (int c = 0; c < driverInputs + driverOutputs; ++c)
        {
            bool isInput = c < driverInputs;
            int channel = isInput ? c : c - driverInputs;
            if (!(isInput ? activeInputs : activeOutputs)[channel])
                continue;
            ASIOChannelInfo info {};
            info.channel = channel;
            info.isInput = isInput ? ASIOTrue : ASIOFalse;
            ASIOError e = driver->getChannelInfo (&info);
            if (e != ASE_OK)
                return failOpen ("No channel information for " + juce::String (isInput ? "input " : "output ") +
                                 juce::String (channel + 1) + ": " + driverError (e));
            if (!AsioAudioIODeviceType::supportsSampleType (info.type))
                return failOpen ("Sample type " + juce::String (info.type) + " of " + juce::String (isInput ? "input " : "output ") +
                                 juce::String (channel + 1) + " is not supported");
            (isInput ? inputTypes[n] : outputTypes[n - (size_t) numActiveInputs]) = info.type;
            bufferInfos[n].isInput = info.isInput;
            bufferInfos[n].channelNum = channel;
            ++n;
        }

        callbacks.bufferSwitch = &switchCallback;
        callbacks.sampleRateDidChange = &rateCallback;
        callbacks.asioMessage = &messageCallback;
        callbacks.bufferSwitchTimeInfo = &timeInfoCallback;
        ASIOError e = driver->createBuffers (bufferInfos.data(), (int32_t) bufferInfos.size(), size, &callbacks);
        if (e != ASE_OK)
            return failOpen ("The driver could not create its buffers: " + driverError (e));
        // Set before the pointers are checked, so that failOpen disposes the buffers if one is
        // missing.
        buffersCreated = true;
        for (auto& info : bufferInfos)
            if (info.buffers[0] == nullptr || info.buffers[1] == nullptr)
                return failOpen ("The driver gave no buffer for a channel");

        // Float working space with one channel per active channel, inputs first. At least one
        // channel and one pointer entry are kept, so data() is not null when a direction has no
        // channels.
        scratch.setSize (juce::jmax (1, numActiveInputs + numActiveOutputs), size);
        inputPointers.assign ((size_t) juce::jmax (1, numActiveInputs), nullptr);
        outputPointers.assign ((size_t) juce::jmax (1, numActiveOutputs), nullptr);
        for (int i = 0; i < numActiveInputs; ++i)
            inputPointers[(size_t) i] = scratch.getWritePointer (i);
        for (int o = 0; o < numActiveOutputs; ++o)
            outputPointers[(size_t) o] = scratch.getWritePointer (numActiveInputs + o);

        int32_t in = 0, out = 0;
        // If the driver does not report its latencies, one buffer length is assumed for each
        // direction.
        if (driver->getLatencies (&in, &out) == ASE_OK)
            inputLatency = (int) in, outputLatency = (int) out;
        else
            inputLatency = outputLatency = size;
        // A trial call: the driver answers ASE_OK if it supports the notification, and
        // bufferSwitch then sends it after each block.
        postOutput = driver->outputReady() == ASE_OK;
        currentSize = size;
        currentRate = now;
        opened = true;
        return {};
    }

    // Undoes a partly finished open and passes the error text through, so callers can return its
    // result directly.
    juce::String failOpen (const juce::String& error)
    {
        if (buffersCreated)
        {
            driver->disposeBuffers();
            buffersCreated = false;
        }
        AsioAudioIODevice* self = this;
        activeDevice.compare_exchange_strong (self, nullptr);
        activeInputs.clear();
        activeOutputs.clear();
        numActiveInputs = numActiveOutputs = 0;
        return error;
    }

    // Does nothing when no device holds the slot, so a late switch after closing is ignored.
    static void switchCallback (int32_t index, ASIOBool)
    {
        if (auto* device = activeDevice.load())
            device->bufferSwitch (index);
    }
    static ASIOTime* timeInfoCallback (ASIOTime* params, int32_t index, ASIOBool)
    {
        if (auto* device = activeDevice.load())
            device->bufferSwitch (index);
        return params;
    }
    static void rateCallback (ASIOSampleRate) {}
    // Returns 1 for a request that is taken up and 0 otherwise. The requests only set a flag and
    // trigger an update here, because a driver must not be closed from inside its own callback.
    static int32_t messageCallback (int32_t selector, int32_t, void*, double*)
    {
        auto* device = activeDevice.load();
        switch (selector)
        {
            // Answering 1 makes the driver use bufferSwitchTimeInfo instead of bufferSwitch; both
            // lead to the same device method.
            case kAsioSupportsTimeInfo: return 1;
            case kAsioResetRequest:
                if (device == nullptr)
                    return 0;
                device->requestReset();
                return 1;
            case kAsioLatenciesChanged:
                if (device == nullptr)
                    return 0;
                device->requestLatencyUpdate();
                return 1;
            default: return 0;
        }
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsioAudioIODevice)
};
} // namespace

AsioAudioIODeviceType::AsioAudioIODeviceType() : juce::AudioIODeviceType (typeName) {}
AsioAudioIODeviceType::~AsioAudioIODeviceType() = default;

// Rebuilds both lists from the subkeys of the ASIO key. If that key is missing, the lists stay
// empty and the scan still counts as done.
void AsioAudioIODeviceType::scanForDevices()
{
    hasScanned = true;
    names.clear();
    classIds.clear();
    win32::HKEY asio = nullptr;
    if (win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", &asio) != 0)
        return;
    for (win32::DWORD i = 0;; ++i)
    {
        char name[256] = {};
        win32::DWORD size = sizeof (name);
        if (win32::RegEnumKeyExA (asio, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        name[sizeof (name) - 1] = 0;
        win32::HKEY key = nullptr;
        if (win32::RegOpenKeyA (asio, name, &key) != 0)
            continue;
        juce::String clsid;
        readText (key, "CLSID", clsid);
        win32::RegCloseKey (key);
        // Added in pairs so that an index into names is also valid for classIds. A driver without
        // a readable CLSID is still listed, with empty text.
        names.add (name);
        classIds.add (clsid);
    }
    win32::RegCloseKey (asio);
}

juce::StringArray AsioAudioIODeviceType::getDeviceNames (bool) const { return names; }

// The direction is ignored here and in the other queries, because one ASIO driver serves both
// inputs and outputs.
int AsioAudioIODeviceType::getDefaultDeviceIndex (bool) const { return names.isEmpty() ? -1 : 0; }

int AsioAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device == nullptr ? -1 : names.indexOf (device->getName());
}

juce::String AsioAudioIODeviceType::getClassIdOf (const juce::String& deviceName) const
{
    int index = names.indexOf (deviceName);
    return index < 0 ? juce::String() : classIds[index];
}

// The output name wins if both are given. An unknown name gives null, but a driver that fails to
// load still gives a device, whose open returns the reason. The caller owns the result.
juce::AudioIODevice* AsioAudioIODeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    jassert (hasScanned);
    const juce::String& name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;
    int index = names.indexOf (name);
    if (index < 0)
        return nullptr;
    return new AsioAudioIODevice (name, classIds[index]);
}

// Has to match the types both conversions handle. openBuffers refuses other types here, which is
// why bufferSwitch can ignore the conversions' return values.
bool AsioAudioIODeviceType::supportsSampleType (int32_t sampleType)
{
    return sampleType == ASIOSTInt32LSB || sampleType == ASIOSTFloat32LSB;
}

// Returns false and leaves the destination untouched for other types. Integers are scaled by 1 /
// 2^31, so 1073741824 becomes 0.5 and the lowest value becomes -1.0.
bool AsioAudioIODeviceType::convertToFloat (int32_t sampleType, const void* source, float* destination, int numSamples) noexcept
{
    auto* bytes = static_cast<const unsigned char*> (source);
    if (sampleType == ASIOSTFloat32LSB)
    {
        std::memcpy (destination, source, sizeof (float) * (size_t) juce::jmax (0, numSamples));
        return true;
    }
    if (sampleType != ASIOSTInt32LSB)
        return false;
    for (int i = 0; i < numSamples; ++i)
    {
        int32_t v;
        // memcpy avoids assuming that the driver's buffer is aligned or typed as int32_t.
        std::memcpy (&v, bytes + 4 * i, 4);
        destination[i] = (float) ((double) v * (1.0 / 2147483648.0));
    }
    return true;
}

bool AsioAudioIODeviceType::convertFromFloat (int32_t sampleType, const float* source, void* destination, int numSamples) noexcept
{
    auto* bytes = static_cast<unsigned char*> (destination);
    if (sampleType == ASIOSTFloat32LSB)
    {
        std::memcpy (destination, source, sizeof (float) * (size_t) juce::jmax (0, numSamples));
        return true;
    }
    if (sampleType != ASIOSTInt32LSB)
        return false;
    for (int i = 0; i < numSamples; ++i)
    {
        // NaN becomes silence because it would pass through jlimit, and converting it to an
        // integer is undefined.
        double scaled = std::isnan (source[i]) ? 0.0 : std::round ((double) source[i] * 2147483648.0);
        // Full scale does not fit: 1.0 scales to 2147483648 and is limited to 2147483647, while
        // -1.0 fits exactly. Limiting in double before the cast also covers louder samples and
        // infinities.
        int32_t v = (int32_t) juce::jlimit (-2147483648.0, 2147483647.0, scaled);
        std::memcpy (bytes + 4 * i, &v, 4);
    }
    return true;
}
} // namespace zandorix
