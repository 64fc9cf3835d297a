/*
 * Connects the amp controls of one track to two data objects, the track's sound and the kit. User
 * input comes in through the slider, button and knob callbacks, and stored values come back
 * through the two onDataChanged overloads. The parameter identifiers are null until they are
 * assigned, so setParameterIds has to run before the page can match a change to a control. Hold
 * and decay each combine a text box, a switch and a SwitchableValue, while modulation has bars of
 * its own.
 */
#pragma once
// A track's amp page: the amplitude envelope with hold tied to the note and infinite decay, overdrive,
// the effect sends, pan, volume and the track's level in the kit, with their live modulation.

#include "brenvik_model/Kit.h"
#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_brenvik/SwitchableValue.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;

// Both data listener bases come from one template, so their member names clash; the aliases
// SoundListener and KitListener let code pick one base explicitly.
class AmpEnvelopePanel : public zandorix::Panel,
                         public juce::Slider::Listener,
                         public juce::Button::Listener,
                         public BaseKnob::Listener,
                         public MachineDataObject::Listener<int, MachineDataObject>,
                         public MachineDataObject::Listener<int, Kit>,
                         public SafeChangeListener,
                         public juce::Timer
{
public:
    using SoundListener = MachineDataObject::Listener<int, MachineDataObject>;
    using KitListener = MachineDataObject::Listener<int, Kit>;

    /** Device parameter numbers whose modulation the page shows. */
    static constexpr int attackSlot = 25, holdSlot = 26, decaySlot = 27, overdriveSlot = 28, delaySendSlot = 29, reverbSendSlot = 30,
                         panSlot = 31, volumeSlot = 32;

    AmpEnvelopePanel (BrenvikAudioProcessor& processor, Sound& sound, int trackIndex);
    ~AmpEnvelopePanel() override;

    // The arguments all have the same type, so two swapped identifiers still compile and bind a
    // control to the wrong parameter. Mind that volume comes before the sends here, unlike in the
    // list of controls.
    void setParameterIds (const juce::Identifier& attack, const juce::Identifier& hold, const juce::Identifier& decay,
                          const juce::Identifier& envRestart, const juce::Identifier& volume, const juce::Identifier& delaySend,
                          const juce::Identifier& reverbSend, const juce::Identifier& trackLevel, const juce::Identifier& overdrive,
                          const juce::Identifier& pan);

    // Lists targets in the sound only; trackLevel goes through kitRightClick because its parameter
    // lives in the kit.
    std::vector<RightClickTarget> soundRightClickOrder();

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    // Overload resolution separates the two sources: a Kit pointer lands here, a plain
    // MachineDataObject pointer in the overload above.
    void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    BrenvikAudioProcessor& processor;
    const int track;
    // Held by reference, as is the kit, so both must outlive the panel, and a panel can't be moved
    // to another track after construction.
    Sound& sound;
    Kit& kit;
    AmpEnvelopeGraph envelopeGraph;
    SmallLabel attackLabel { "Attack" }, holdLabel { "Hold" }, decayLabel { "Decay" }, noteLabel { "Note" }, infLabel { "Inf" },
        overdriveLabel { "Overdrive" }, panLabel { "Pan" }, delaySendLabel { "Delay Send" }, reverbSendLabel { "Reverb Send" },
        volumeLabel { "Volume" }, trackLevelLabel { "Track Level" }, heading { "Amp Envelope" };
    LabeledOnOffButton holdSwitch { "" }, decaySwitch { "" };
    // Neither switch has an identifier of its own: hold and decay are one parameter each, which
    // covers both the box's number and the switched state.
    SwitchableValue holdRecord, decayRecord;
    TextBoxSlider attack, hold, decay;
    ModulationSlider attackBar, holdBar, decayBar;
    OverdriveSlider overdrive;
    CircleSlider delaySend;
    CubeSlider reverbSend;
    UniHighResKnob volume { "Amp" };
    UnidirectionalKnob trackLevel { "Track" };
    DuodirectionalKnob pan { "Pan" };
    juce::Identifier attackId, holdId, decayId, volumeId, delaySendId, reverbSendId, trackLevelId, overdriveId, panId;
    bool defaultsApplied = false;
    ModulationPopupMenu modulationMenu;
    /** The sound's controls, and the track level, which the kit holds. */
    ParameterRightClick soundRightClick, kitRightClick;

private:
    void applyBoxDefaults();
    // Takes the three members that belong to one parameter, so hold and decay share the code. Keep
    // them matched, for example holdRecord with hold and holdSwitch.
    void showSwitchable (SwitchableValue& record, TextBoxSlider& box, LabeledOnOffButton& toggle);
};
} // namespace Brenvik
