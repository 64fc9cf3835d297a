#pragma once
// A device processor wired to the fake engine master and fake slave on unique loopback ports and
// shared-memory names, and a host that calls it in real time from the test's thread.

#include "plugin_base/CommonAudioProcessor.h"
#include "plugin_base/State/SynthPluginState.h"

#include "support/FakeEngineMaster.h"
#include "support/FakeGlobalPreferences.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tltest
{
/** The drum machine's output buses: Main, eight tracks (mono or pairs) and the Input pair. */
juce::StringArray drumBusNames();
std::set<int> drumStereoBuses();

/** A device processor with nothing device-specific: counts MIDI, sync mode 2. */
class TestProcessor : public CommonAudioProcessor
{
public:
    TestProcessor (std::shared_ptr<PluginState> state, std::shared_ptr<GlobalPreferencesIfc> prefs,
                   std::unique_ptr<RemoteDeviceClient> client, HostContext host);
    ~TestProcessor() override;

    void handleMidiMessage (const juce::MidiMessage&) override { ++midiMessages; }
    juce::StringArray getInputChannelNames() const override { return { "In L", "In R" }; }
    int getSyncMode() override { return 2; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    std::atomic<int> midiMessages { 0 };
};

/** The host's play head: fixed tempo, playing from the block's sample position. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;
    double bpm = 133.0;
    bool playing = true;
    juce::int64 samples = 0;
};

/** The fake preferences, keeping the dismissed notices. */
class RigPreferences : public FakeGlobalPreferences
{
public:
    bool getBufferSizeNotificationDismissed() override { return bufferDismissed; }
    void setBufferSizeNotificationDismissed (bool d) override { bufferDismissed = d; }
    bool getWindowsPowerPlanNotificationDismissed() override { return powerDismissed; }
    void setWindowsPowerPlanNotificationDismissed (bool d) override { powerDismissed = d; }
    std::atomic<bool> bufferDismissed { false }, powerDismissed { false };
};

struct ProcessorRigSetup
{
    int32_t productId = 8;
    uint16_t audioClients = 0;
    int frames = 128;
    uint16_t deviceLatency = 64;
    HostContext host { 28, false, juce::AudioProcessor::wrapperType_VST };
    bool listDevice = true;
    /** The processor keeps a plain PluginState (processorState) rather than the rig's SynthPluginState. */
    bool plainPluginState = false;
};

/** Whether the processor's processing is suspended, read under the callback lock that
    suspendProcessing() writes it under (the engine link suspends and resumes it on its threads). */
inline bool isProcessingSuspended (juce::AudioProcessor& p)
{
    const juce::ScopedLock lock (p.getCallbackLock());
    return p.isSuspended();
}

struct ProcessorRig
{
    explicit ProcessorRig (ProcessorRigSetup s = {});
    ~ProcessorRig();

    /** Starts the fakes and the processor's engine link. */
    bool start();
    /** Prepares the processor as a host would at 48 kHz with blocks of hostBlock samples. */
    void prepare (double rate, int hostBlock);
    /** Runs blocks in real time for about ms milliseconds; fill prepares each block's input. */
    void runHost (int ms, const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>& fill = {},
                  const std::function<void (const juce::AudioBuffer<float>&)>& check = {});
    /** Runs until the fade-in has reached full gain (at most timeoutMs). */
    bool runUntilFullGain (int timeoutMs, const std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>& fill = {});

    ProcessorRigSetup setup;
    uint64_t uid;
    int masterPort = 0;
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::shared_ptr<RigPreferences> preferences;
    std::shared_ptr<SynthPluginState> state;
    std::shared_ptr<PluginState> processorState; // what the processor keeps: state, or a plain one
    std::unique_ptr<TestProcessor> processor;
    FixedPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int hostBlock = 128;
};
} // namespace tltest
