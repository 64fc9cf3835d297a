/*
 * Declares a processor that makes no sound: the host's bus requests are answered from a stored
 * layout, and two parameters are what gets saved. The bus names and the layout come from static
 * functions, because the default constructor needs them before the object exists. Each block is
 * simply cleared, so preparing and releasing have nothing to do.
 */
#pragma once

#include "BusLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Stands in for the drum machine's processor until it is built: the drum machine's buses and
    model name, silent outputs, no editor, and a small state chunk of its own parameters. */
class KorrimPlaceholderProcessor : public juce::AudioProcessor
{
public:
    KorrimPlaceholderProcessor();
    explicit KorrimPlaceholderProcessor (const BusLayout& layout);

    const juce::String getName() const override { return "Korrim"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Empty"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    static juce::StringArray busNames();
    static BusLayout makeLayout();

private:
    BusLayout layout;
    /* Both parameters belong to the base class once addParameter has taken them, so these pointers
       stay valid as long as the processor and must not be deleted here. */
    juce::AudioParameterFloat* level = nullptr;
    juce::AudioParameterBool* mute = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorrimPlaceholderProcessor)
};
