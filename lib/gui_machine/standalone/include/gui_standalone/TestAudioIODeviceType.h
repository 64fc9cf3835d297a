#pragma once
// A scripted audio device type for tests and headless runs: device names, channels, rates and
// buffer sizes come from a process-wide script; devices can be made to fail to open, vanish and
// return, and run a clock thread that delivers blocks at the device's rate.

#include <juce_audio_devices/juce_audio_devices.h>

namespace zandorix
{
struct TestAudioScript
{
    juce::StringArray deviceNames { "Test Audio Device" };
    juce::StringArray inputChannelNames { "Input 1", "Input 2" };
    juce::StringArray outputChannelNames { "Output 1", "Output 2" };
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 64, 128, 256, 512, 1024, 2048 };
    int defaultBufferSize = 512;
    bool separateInputsAndOutputs = true;
    /** Every open fails with "Test device failed to open". */
    bool failOpen = false;
    /** Opening at one of these rates fails with "Sample rate <r> not supported". */
    juce::Array<double> failingSampleRates;
    /** Opening with one of these buffer sizes fails with "Buffer size <n> not supported". */
    juce::Array<int> failingBufferSizes;
    /** The value of every input sample the clock delivers. */
    float inputValue = 0.5f;
};

class TestAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Test";
    /** Set (non-empty) in the environment, the test type is the only device type. */
    static constexpr const char* environmentSwitch = "TANDEMLINK_TEST_AUDIO";
    static bool isSelectedByEnvironment();

    TestAudioIODeviceType();
    ~TestAudioIODeviceType() override;

    static TestAudioScript getScript();
    /** Replaces the script; live types tell their listeners that the device list may have changed.
        Message thread. */
    static void setScript (const TestAudioScript&);
    /** Makes a device disappear (the device list loses it) or come back. Message thread. */
    static void setDevicePresent (const juce::String& name, bool present);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    void listChanged() { callDeviceChangeListeners(); }
    juce::StringArray names;
};
} // namespace zandorix
