/*
 * Simulates an audio device type whose device names, channels, rates and failures come from one
 * script shared by the whole process. Installing a new script rescans each live type object and
 * announces the changed list. A device copies the script when constructed and again on open(), so
 * a running device is not altered by later script changes. After open(), start() launches a thread
 * that feeds constant input to the callback at roughly the pace of real hardware.
 */
#include "gui_standalone/TestAudioIODeviceType.h"

#include <mutex>

namespace zandorix
{
namespace
{
// Guards both script() and liveTypes(). It is not recursive, so getScript() must not be called
// while it is held.
std::mutex scriptLock;
TestAudioScript& script()
{
    static TestAudioScript s;
    return s;
}
juce::Array<TestAudioIODeviceType*>& liveTypes()
{
    static juce::Array<TestAudioIODeviceType*> types;
    return types;
}

class TestAudioIODevice : public juce::AudioIODevice, private juce::Thread
{
public:
    explicit TestAudioIODevice (const juce::String& name)
        : juce::AudioIODevice (name, TestAudioIODeviceType::typeName),
          juce::Thread ("Test audio clock"),
          current (TestAudioIODeviceType::getScript())
    {
    }

    ~TestAudioIODevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return current.outputChannelNames; }
    juce::StringArray getInputChannelNames() override { return current.inputChannelNames; }
    juce::Array<double> getAvailableSampleRates() override { return current.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return current.bufferSizes; }
    int getDefaultBufferSize() override { return current.defaultBufferSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
    {
        close();
        // Take a fresh copy here, so script changes take effect at the next open.
        current = TestAudioIODeviceType::getScript();
        if (current.failOpen)
            return lastError = "Test device failed to open";
        // An unlisted rate falls back to 48000 if that is listed or the list is empty, otherwise
        // to the first entry: with 44100 and 96000 available, a request for 22050 becomes 44100.
        if (rate <= 0.0 || !current.sampleRates.contains (rate))
            rate = current.sampleRates.contains (48000.0) ? 48000.0 : current.sampleRates.isEmpty() ? 48000.0 : current.sampleRates[0];
        // Checked after the fallback, so a substituted rate can be scripted to fail too.
        if (current.failingSampleRates.contains (rate))
            return lastError = "Sample rate " + juce::String (rate) + " not supported";
        if (size <= 0 || !current.bufferSizes.contains (size))
            size = current.defaultBufferSize;
        if (current.failingBufferSizes.contains (size))
            return lastError = "Buffer size " + juce::String (size) + " not supported";
        activeInputs = inputs;
        // Drops requested channels the device doesn't have: with two names, mask 1111 becomes
        // 0011. run() sizes its buffers from the bits that remain.
        activeInputs.setRange (current.inputChannelNames.size(), juce::jmax (0, activeInputs.getHighestBit() + 1), false);
        activeOutputs = outputs;
        activeOutputs.setRange (current.outputChannelNames.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
        sampleRate = rate;
        bufferSize = size;
        lastError = {};
        opened = true;
        return {};
    }

    void close() override
    {
        // Stopping first ensures a playing callback gets audioDeviceStopped() before the device
        // counts as closed.
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* cb) override
    {
        if (!opened || cb == nullptr)
            return;
        stop();
        // The callback is prepared before it is published and before the thread starts, so it
        // can't receive a block too early.
        cb->audioDeviceAboutToStart (this);
        {
            const juce::ScopedLock sl (callbackLock);
            callback = cb;
        }
        startThread (juce::Thread::Priority::high);
    }

    void stop() override
    {
        juce::AudioIODeviceCallback* old = nullptr;
        {
            // Waits for a block in progress to finish; afterwards the thread sees null and makes
            // no further calls.
            const juce::ScopedLock sl (callbackLock);
            old = callback;
            callback = nullptr;
        }
        stopThread (2000);
        // Notified outside the lock. A second stop() finds null and doesn't notify again.
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    void run() override
    {
        const int numIns = activeInputs.countNumberOfSetBits();
        const int numOuts = activeOutputs.countNumberOfSetBits();
        // At least one channel is allocated even when none is active, while the callback still
        // receives the true counts.
        juce::AudioBuffer<float> ins (juce::jmax (1, numIns), bufferSize), outs (juce::jmax (1, numOuts), bufferSize);
        // 512 samples at 48000 Hz last 10.67 ms and round to 11; the minimum of 1 keeps tiny
        // buffers from spinning.
        const int periodMs = juce::jmax (1, juce::roundToInt (bufferSize * 1000.0 / sampleRate));
        while (!threadShouldExit())
        {
            for (int c = 0; c < numIns; ++c)
                juce::FloatVectorOperations::fill (ins.getWritePointer (c), current.inputValue, bufferSize);
            outs.clear();
            {
                const juce::ScopedLock sl (callbackLock);
                if (callback != nullptr)
                    callback->audioDeviceIOCallbackWithContext (ins.getArrayOfReadPointers(), numIns, outs.getArrayOfWritePointers(),
                                                                numOuts, bufferSize, {});
            }
            // Unlike a plain sleep, wait() is woken by stopThread(), so stopping needn't sit out
            // the period.
            wait (periodMs);
        }
    }

    TestAudioScript current;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    bool opened = false;
    juce::String lastError;
};
} // namespace

bool TestAudioIODeviceType::isSelectedByEnvironment()
{
    // Any non-empty value switches the test type on; its content is not examined.
    return juce::SystemStats::getEnvironmentVariable (environmentSwitch, {}).isNotEmpty();
}

TestAudioIODeviceType::TestAudioIODeviceType() : juce::AudioIODeviceType (typeName)
{
    const std::lock_guard<std::mutex> lock (scriptLock);
    // Registration lets setScript() reach this object; the destructor removes it again.
    liveTypes().add (this);
}

TestAudioIODeviceType::~TestAudioIODeviceType()
{
    const std::lock_guard<std::mutex> lock (scriptLock);
    liveTypes().removeFirstMatchingValue (this);
}

TestAudioScript TestAudioIODeviceType::getScript()
{
    const std::lock_guard<std::mutex> lock (scriptLock);
    return script();
}

void TestAudioIODeviceType::setScript (const TestAudioScript& s)
{
    juce::Array<TestAudioIODeviceType*> types;
    {
        const std::lock_guard<std::mutex> lock (scriptLock);
        script() = s;
        // Work on a copy once the lock is released: scanForDevices() calls getScript(), which
        // takes the same mutex and would deadlock.
        types = liveTypes();
    }
    for (auto* t : types)
    {
        t->scanForDevices();
        t->listChanged();
    }
}

void TestAudioIODeviceType::setDevicePresent (const juce::String& name, bool present)
{
    // Edits a copy of the script and installs it through setScript(), so live types are rescanned.
    // Adding a name that is already there leaves the names unchanged.
    auto s = getScript();
    if (present)
        s.deviceNames.addIfNotAlreadyThere (name);
    else
        s.deviceNames.removeString (name);
    setScript (s);
}

// names is a snapshot; the index lookups and createDevice() use it until the next scan.
void TestAudioIODeviceType::scanForDevices() { names = getScript().deviceNames; }

juce::StringArray TestAudioIODeviceType::getDeviceNames (bool) const { return names; }

int TestAudioIODeviceType::getDefaultDeviceIndex (bool) const { return names.isEmpty() ? -1 : 0; }

int TestAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device == nullptr ? -1 : names.indexOf (device->getName());
}

bool TestAudioIODeviceType::hasSeparateInputsAndOutputs() const { return getScript().separateInputsAndOutputs; }

juce::AudioIODevice* TestAudioIODeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    // One device serves both directions, and the output name wins if both are given. A name absent
    // from the last scan yields null.
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;
    if (!names.contains (name))
        return nullptr;
    return new TestAudioIODevice (name);
}
} // namespace zandorix
