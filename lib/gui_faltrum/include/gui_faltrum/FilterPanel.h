#pragma once
// The FILTER (MULTI-MODE) page of an FM track: the multimode filter's type, cutoff, resonance and
// envelope depth with its response curve, and the filter envelope (with infinite decay and release)
// with its graph, each showing how far the instrument modulates it now; a right click opens the
// modulation menu.

#include "gui_faltrum/InfiniteEnvelopeStage.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_faltrum/RectangleWidget.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace Faltrum
{
class FaltrumAudioProcessor;

class FilterPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public juce::Slider::Listener,
                    public SafeChangeListener,
                    public juce::Button::Listener,
                    public juce::Timer
{
public:
    /** The response curve's code of a switched-off filter. */
    static constexpr int offCode = 7;
    /** The first of the seven parameter numbers whose modulation the bars show: frequency,
        resonance, envelope depth, attack, decay, sustain, release. */
    static constexpr int firstModulationNumber = 55;

    /** The filter type as the response curve knows it: its code and whether the filter is off.
        Device index 0 is off (code 7), 1 "Low-Pass 2" (1), 2 "High-Pass 2" (3), 3 "Low-Pass 4" (0). */
    struct FilterTypeState
    {
        int code = 0;
        bool off = false;

        /** Any other index keeps the code. */
        void setFromIndex (int index);
        /** The device index of the code; 0 for a code that names no type. */
        int index() const;
        juce::String name() const;
        /** The device index of a curve code chosen on the selector. */
        static int indexOfCode (int code);
    };

    using InfiniteStage = InfiniteEnvelopeStage;

    FilterPanel (FaltrumAudioProcessor& processor, MachineDataObject& sound, int trackIndex);
    ~FilterPanel() override;

    void setParameterIds();
    void applyDefaultValues();
    /** Shows the filter type on the response curve and takes the hue handed down. */
    void updateFilterGraph();

    void setHue (int newHue) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    /** The parameter of the control under a screen point, in the menu's hit order; empty for none. */
    juce::Identifier controlAt (juce::Point<int> screenPoint) const;

    FaltrumAudioProcessor& processor;
    const int trackIndex;
    MachineDataObject& sound;
    juce::Identifier typeId, frequencyId, resonanceId, envDepthId, attackId, decayId, sustainId, releaseId;
    std::unique_ptr<FilterTypeState> typeState;
    InfiniteStage decayStage, releaseStage;
    ModulationPopupMenu menu;
    int requestedHue = 15;
    bool defaultsApplied = false;
    bool typeDelivered = false;

    SmallLabel typeHeading { "OFF" }, envelopeHeading { "Filter Envelope" }, frequencyLabel { "Frequency" }, resonanceLabel { "Resonance" },
        envDepthLabel { "Env. Depth" }, attackLabel { "Attack" }, decayLabel { "Decay" }, sustainLabel { "Sustain" },
        releaseLabel { "Release" }, decayInfLabel { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) },
        releaseInfLabel { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) };
    zandorix::SelectFilterType typeSelector { { 1, 3, 0 } };
    ColorfulActionButton offButton { "OFF", "Turn off filter." };
    HighResultionTextBoxSlider frequency, resonance, envDepth;
    std::unique_ptr<TextBoxSlider> attack, decay, sustain, release;
    LabeledOnOffButton decayInf { "" }, releaseInf { "" };
    ModulationSlider frequencyBar, resonanceBar, envDepthBar, attackBar, decayBar, sustainBar, releaseBar;
    zandorix::MultimodeFilterComponent filterGraph;
    EnvelopePanelGraph<EnvData> envelopeGraph;
    RectangleWidget ruleA, ruleB;

private:
    void showType();
    void showStage (InfiniteStage& stage, TextBoxSlider& box, ModulationSlider& bar, LabeledOnOffButton& toggle, int units, bool isDecay);
    void switchInfinity (InfiniteStage& stage, TextBoxSlider& box, LabeledOnOffButton& toggle, const juce::Identifier& id, bool isDecay);
    void setGraphStage (bool isDecay, int units);
};
} // namespace Faltrum
