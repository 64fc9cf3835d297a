#pragma once
// The preset's character section: the circuit selector with its eight buttons around a drawn disc,
// and the Drive, Wet Level, Dry/Wet Mix and Preset Volume knobs with their modulation ranges.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_synth/SynthKnobs.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ardelon
{
/** The circuit selector: buttons 0..3 bottom-up on the left, 4..7 top-down on the right, each joined
    by a line to the disc in the middle. */
class CharacterKnob : public juce::Component, public juce::Button::Listener, public HasHue, public SafeChangeBroadcaster
{
public:
    static constexpr int numCircuits = 8;

    class CharacterButton : public juce::Button, public HasHue
    {
    public:
        explicit CharacterButton (const juce::String& circuitName);
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    };

    CharacterKnob();
    ~CharacterKnob() override;

    /** Turns the circuit's button on (the others off) without a notification; a circuit outside 0..7
        turns every button off. */
    void setCircuit (int circuit);
    /** The first button that is on; 0 when none is. */
    int getSelectedCircuit() const;
    CharacterButton& getButton (int index) { return *buttons[index]; }

    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::OwnedArray<CharacterButton> buttons;
};

class CharacterPanel : public zandorix::Panel,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public BaseKnob::Listener,
                       public SafeChangeListener,
                       public juce::Timer
{
public:
    CharacterPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject);
    ~CharacterPanel() override;

    void setParameterIds (const juce::Identifier& drive, const juce::Identifier& circuitSelect, const juce::Identifier& wetLevel,
                          const juce::Identifier& dryWetMix, const juce::Identifier& presetVolume);

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    SmallLabel driveLabel { "Drive" }, wetLabel { "Wet Level" }, mixLabel { "Dry/Wet Mix" }, volumeLabel { "Preset Volume" };
    UniHighResKnob drive { "Drive" }, wetLevel { "Wet Level" };
    ArdelonBidirectionalHighResKnob dryWetMix { "Dry/Wet Mix" };
    UnidirectionalKnob presetVolume { "Preset Volume" };
    CharacterKnob circuits;

private:
    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    ModulationPopupMenu menu;
    juce::Identifier driveId, circuitId, wetId, mixId, volumeId;
    const int driveSlot, wetSlot, mixSlot;
};
} // namespace Ardelon
