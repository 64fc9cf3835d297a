#pragma once

#include "gui_standalone/TestAudioIODeviceType.h"
#include "gui_standalone/zandorix_StandaloneFilterWindow.h"
#include "support/TestUtil.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace standalone_test
{
/** What the next createPluginFilter() makes. */
struct ProcessorConfig
{
    int inputs = 2;
    int outputs = 2;
    int editorWidth = 400;
    int editorHeight = 300;
    bool hasEditor = true;
};
ProcessorConfig& processorConfig();

/** A processor that records the largest input magnitude and the block sizes it is given. */
class TestProcessor : public juce::AudioProcessor
{
public:
    explicit TestProcessor (const ProcessorConfig&);

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override { prepared = true; }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return config.hasEditor; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& data) override { data.append ("state", 5); }
    void setStateInformation (const void* data, int size) override
    {
        restoredState = juce::String::fromUTF8 ((const char*) data, size);
        ++restoreCount;
    }

    ProcessorConfig config;
    std::atomic<float> maxInput { 0.0f };
    std::atomic<int> blocks { 0 };
    std::atomic<int> largestBlock { 0 };
    std::atomic<bool> prepared { false };
    juce::String restoredState;
    int restoreCount = 0;
};

using tltest::deliverPostedMessages;
using tltest::waitUntil;

/** Waits until the listeners of the value have been told of its pending change (JUCE tells them all in
    one pass of the message loop); false when no change was pending. */
bool waitForValueListeners (juce::Value& value, int timeoutMs = 3000);
/** Likewise for the listeners of a broadcaster's pending change message. */
bool waitForChangeListeners (juce::ChangeBroadcaster& broadcaster, int timeoutMs = 3000);

/** A fresh script: one device, 64..2048 samples, 44.1 and 48 kHz, two channels each way. */
void resetScript();

/** The temporary home folder of the test process. */
juce::File testHome();
} // namespace standalone_test
