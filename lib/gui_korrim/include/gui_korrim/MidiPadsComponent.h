#pragma once

#include "gui_shared/ZandorixMidiKeyboardComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>

namespace Korrim
{
class PadButton : public juce::Button
{
public:
    explicit PadButton (const juce::String& name) : juce::Button (name) {}
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    juce::String label;
};

/** Twelve pads playing notes 0 to 11 on channel 1 into the processor's keyboard state. A note held
    from elsewhere (host MIDI, the keyboard) marks its pad held, so the pad does not start it again;
    a pad ends only a note it started itself. */
class MidiPadsComponent : public juce::Component,
                          public juce::Button::Listener,
                          public juce::MidiKeyboardState::Listener,
                          public juce::SettableTooltipClient
{
public:
    static constexpr float velocity = 0.8f;

    explicit MidiPadsComponent (juce::MidiKeyboardState& state);
    ~MidiPadsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    // Called on the message thread and on the audio thread.
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    bool isHeld (int pad) const { return pad >= 0 && pad < 12 && held[(size_t) pad].load(); }

    std::array<std::unique_ptr<PadButton>, 12> pads;

private:
    bool anyTrackKeyHeld (int channel) const;

    std::array<std::atomic<bool>, 12> held {};
    std::array<std::atomic<bool>, 12> startedByPad {};
    juce::MidiKeyboardState& keyboardState;
};

using ::ZandorixMidiKeyboardComponent;
} // namespace Korrim
