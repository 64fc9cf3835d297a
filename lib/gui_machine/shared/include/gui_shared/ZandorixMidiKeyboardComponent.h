#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** The on-screen keyboard in the house colours; notes divisible by 12 are labelled (C3 = 60). */
class ZandorixMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    static constexpr int lowestNote = 12;
    static constexpr int highestNote = 59;

    explicit ZandorixMidiKeyboardComponent (juce::MidiKeyboardState& state)
        : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard)
    {
    }

    /** The label drawn on a key, empty for keys without one. */
    juce::String keyLabel (int note) const;

protected:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour,
                        juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
};
