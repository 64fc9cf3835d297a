#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Vessik
{
class Kit;
class VessikAudioProcessor;

/** The kit's polyphony: the voices taking part, whether they keep their tracks' sounds, the voice
    allocation and unison detune and spread (all plain values), with a sentence explaining the setting. */
/** The kit tab's toggle block: filled in the hue's medium shade with a dark frame when on, the tab's dark
    grey with a 2-pixel `offFrame` when off; the button's text centred in its bounds less `textInset`. */
void paintToggleBlock (juce::Graphics& g, juce::Button& button, int hue, juce::Colour offFrame, int textInset);

class PolyConfig : public zandorix::Panel,
                   public MachineDataObject::Listener<int, Kit>,
                   public juce::Button::Listener,
                   public BaseKnob::Listener,
                   public juce::Timer
{
public:
    /** A toggle filled in its hue when on, dark with a grey outline when off. */
    class PolyButton : public juce::Button, public HasHue
    {
    public:
        explicit PolyButton (const juce::String& text);
        void setHue (int newHue) override;
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    PolyConfig (VessikAudioProcessor& processor, Kit& kit);
    ~PolyConfig() override;

    void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
    void buttonClicked (juce::Button*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Composes the info text from the kit's current group and track-sounds values. */
    void updateInfoText();
    /** The info text of a poly group (bits 0..3 = tracks 1..4) and the track-sounds switch. */
    static juce::String infoText (int polyGroup, bool useTrackSounds);

    SmallLabel heading { "POLYPHONY-ENABLED VOICES" };
    SmallLabel info;
    SmallLabel infoCaption { "INFO" };
    SmallLabel allocationHeading { "VOICE ALLOCATION METHOD" };
    SmallLabel trackSoundsCaption { "Always Use Track Sounds" };
    SmallLabel detuneCaption { "Unison detune" };
    SmallLabel spreadCaption { "Unison spread" };
    std::array<std::unique_ptr<PolyButton>, 4> voiceButtons;
    LabeledOnOffButton trackSounds { "Always Use Track Sounds" };
    std::array<std::unique_ptr<PolyButton>, 4> allocationButtons;
    UnidirectionalKnob detune { "Unison Detune" };
    UnidirectionalKnob spread { "Unison Pan Spread" };

private:
    int currentValue (const juce::Identifier& id, int fallback) const;

    Kit& kit;
};
} // namespace Vessik
