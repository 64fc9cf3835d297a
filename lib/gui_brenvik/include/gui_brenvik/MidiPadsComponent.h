#pragma once
// The eight pads beside the on-screen keyboard: pad i plays note i on channel 1, shows the name of
// the sample its track plays, and lights while notes of its track are held from any source.

#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Brenvik
{
class BrenvikAudioProcessor;
class Settings;

/** A pad; its tooltip is the button's own (the framework's button is already a tooltip client). */
class PadButton : public MachineDataObject::Listener<int, MachineDataObject>, public juce::Button, public SafeChangeListener
{
public:
    PadButton (BrenvikAudioProcessor& processor, MachineDataObject& sound, const juce::Identifier& slotId, int index);
    ~PadButton() override;

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void paintButton (juce::Graphics&, bool mouseOver, bool buttonDown) override;

private:
    MachineDataObject& sound;
    const juce::Identifier slotId;
    juce::String text;
    Settings& settings;
};

class MidiPadsComponent : public juce::Component,
                          public juce::Button::Listener,
                          public juce::MidiKeyboardState::Listener,
                          public juce::SettableTooltipClient,
                          public juce::AsyncUpdater
{
public:
    static constexpr int firstNote = 36;
    static constexpr int endNote = 85;
    static constexpr int numPads = 8;
    static constexpr float padVelocity = 0.8f;

    MidiPadsComponent (BrenvikAudioProcessor& processor, juce::MidiKeyboardState& state);
    ~MidiPadsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleAsyncUpdate() override;

    PadButton& getPad (int i) const { return *pads[(size_t) i]; }
    bool isLit (int i) const noexcept { return (lit.load() >> i) & 1u; }

private:
    bool anyTrackNoteHeld (int channel) const;
    void setBit (int i) noexcept { lit.fetch_or (1u << i); }
    void clearBit (int i) noexcept { lit.fetch_and (~(1u << i)); }

    std::vector<std::unique_ptr<PadButton>> pads;
    std::atomic<std::uint32_t> lit { 0 };
    juce::MidiKeyboardState* keyboardState;
};
} // namespace Brenvik
