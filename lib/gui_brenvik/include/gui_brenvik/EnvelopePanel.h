/*
 * Edits the filter envelope and the multimode filter of one track's sound. Values travel from the
 * controls through the slider and button callbacks, and from the sound through onDataChanged,
 * matched by the identifiers from setParameterIds. The filter type takes an extra step, because
 * the device and the graph number the types differently: FilterState holds the graph's side, and
 * updateFilterState brings the graph and the hue into line with it. Call that method after
 * changing the state, or the display stays as it was.
 */
#pragma once
// A track's filter page: the filter envelope with infinite decay and release, the multimode filter's type,
// frequency, resonance and envelope depth, and the live modulation of each under its box.

#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_brenvik/SwitchableValue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;

class EnvelopePanel : public zandorix::Panel,
                      public MachineDataObject::Listener<int, MachineDataObject>,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public SafeChangeListener,
                      public juce::Timer
{
public:
    /** The multimode graph's type for each device filter type (0 off, 1 low pass, 2 high pass). */
    static constexpr int lowPassMode = 0, highPassMode = 4, offMode = 7;
    /** Device parameter numbers whose modulation the bars show. */
    static constexpr int attackSlot = 21, decaySlot = 22, sustainSlot = 23, releaseSlot = 24, frequencySlot = 18, resonanceSlot = 19,
                         depthSlot = 20;

    // Keeps off apart from mode, so a pass type can be remembered while the filter is off.
    struct FilterState
    {
        // A graph type, not the device's number: device type 2, high pass, is stored here as 4,
        // and device type 1 as 0.
        int mode = lowPassMode;
        bool off = false;
    };

    EnvelopePanel (BrenvikAudioProcessor& processor, Sound& sound, int trackIndex);
    ~EnvelopePanel() override;

    // Resonance comes before frequency here, although the slot numbers run the other way
    // (frequency 18, resonance 19). The shared argument type means the compiler won't catch a
    // swap.
    void setParameterIds (const juce::Identifier& attack, const juce::Identifier& decay, const juce::Identifier& sustain,
                          const juce::Identifier& release, const juce::Identifier& envRestart, const juce::Identifier& resonance,
                          const juce::Identifier& frequency, const juce::Identifier& envDepth, const juce::Identifier& filterType);

    std::vector<RightClickTarget> rightClickOrder();

    void setHue (int newHue) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    // JUCE runs timer callbacks on the message thread, so this can touch components directly, but
    // slow work here would stall the interface.
    void timerCallback() override;

    /** Shows the filter state on the multimode graph and takes the requested hue. */
    void updateFilterState();
    int getRequestedHue() const noexcept { return requestedHue; }

    BrenvikAudioProcessor& processor;
    const int track;
    Sound& sound;
    EnvelopePanelGraph<EnvDataInfDecayInfRelease> envelopeGraph;
    SmallLabel attackLabel { "Attack" }, decayLabel { "Decay" }, sustainLabel { "Sustain" }, releaseLabel { "Release" },
        frequencyLabel { "Frequency" }, resonanceLabel { "Resonance" }, depthLabel { "Env. Depth" }, decayInfLabel { "Inf" },
        releaseInfLabel { "Inf" }, envelopeHeading { "Filter Envelope" }, filterHeading { "Multimode Filter" };
    LabeledOnOffButton decayInfinite { "" }, releaseInfinite { "" };
    // Decay and release have one identifier each and none for their infinite switches, so each
    // record stands for a number and a switched state in the same parameter.
    SwitchableValue decayRecord, releaseRecord;
    TextBoxSlider attack, decay, sustain, release;
    HighResultionTextBoxSlider resonance, frequency, envDepth;
    ModulationSlider attackBar, decayBar, sustainBar, releaseBar, resonanceBar, frequencyBar, depthBar;
    // Offers graph types 0 and 4 only. Type 7, offMode, is not among the choices, so switching off
    // has its own control, offButton.
    zandorix::SelectFilterType typeSelector { { lowPassMode, highPassMode } };
    zandorix::MultimodeFilterComponent filterGraph;
    ColorfulActionButton offButton { "OFF", "Turn off filter." };
    FilterState filterState;
    juce::Identifier attackId, decayId, sustainId, releaseId, resonanceId, frequencyId, depthId, typeId;
    bool defaultsApplied = false;
    // One menu serves the whole page, so its parameter must be set before each showing. It applies
    // the LFO item itself, but a result of resetItem (30) is left to the caller, and 0 means
    // dismissed.
    ModulationPopupMenu modulationMenu;
    ParameterRightClick rightClick;

private:
    void applySliderDefaults();
    // Record, box and switch must belong to the same parameter: decayRecord goes with decay and
    // decayInfinite, releaseRecord with release and releaseInfinite.
    void showSwitchable (SwitchableValue& record, TextBoxSlider& box, LabeledOnOffButton& toggle);
    // The starting value gives updateFilterState a defined hue to take even before the first
    // setHue.
    int requestedHue = 15;
};
} // namespace Brenvik
