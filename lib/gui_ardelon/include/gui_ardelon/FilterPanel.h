#pragma once
// The preset's multimode filter section: type and bypass (one preset value), cutoff, resonance, the
// cutoff's modulation depths and pan, the drive into the filter, and the response graph whose handle
// drags cutoff and resonance. A bypassed filter turns the section grey.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "gui_synth/SynthKnobs.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

namespace Ardelon
{
class FilterPanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public BaseKnob::Listener,
                    public juce::Button::Listener,
                    public SafeChangeListener,
                    public juce::Timer
{
public:
    static constexpr int numFilterTypes = 7;
    /** The graph's response of a bypassed filter. */
    static constexpr int bypassedGraphType = 7;

    /** Type and bypass as the one preset value packs them: shown value = type x 2 + (bypassed ? 0 : 1). */
    struct FilterState
    {
        int type = 0;
        bool bypassed = false;
        int packed() const noexcept { return type * 2 + (bypassed ? 0 : 1); }
    };

    FilterPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject);
    ~FilterPanel() override;

    void setParameterIds (const juce::Identifier& resonance, const juce::Identifier& frequency, const juce::Identifier& envDepth,
                          const juce::Identifier& lfoDepth, const juce::Identifier& filterMode, const juce::Identifier& frequencyPan,
                          const juce::Identifier& dirt);
    void setHue (int newHue) override;
    const FilterState& getFilterState() const noexcept { return state; }
    int getSectionHue() const noexcept { return sectionHue; }

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    zandorix::SelectFilterType selector { { 0, 1, 2, 3, 4, 5, 6 } };
    UniHighResKnob frequency { "Frequency" }, resonance { "Resonance" };
    ArdelonBidirectionalHighResKnob envDepth { "Env. Depth" }, lfoDepth { "LFO Depth" }, frequencyPan { "Freq. Pan" };
    UnidirectionalKnob dirt { "Dirt" };
    ColorfulActionButton bypass { "OFF" };
    SmallLabel heading { "Multimode Filter" };
    SmallLabel frequencyLabel { "Frequency" }, resonanceLabel { "Resonance" }, envDepthLabel { "Env. Depth" },
        lfoDepthLabel { "LFO Depth" }, frequencyPanLabel { "Freq. Pan" }, dirtLabel { "Dirt" };
    zandorix::MultimodeFilterComponent graph;

private:
    void applyFilterColours();
    void writeFilterMode();

    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    ModulationPopupMenu menu;
    juce::Identifier modeId, frequencyId, resonanceId, envDepthId, lfoDepthId, panId, dirtId;
    FilterState state;
    int sectionHue = 15;
    int panelHue = -1;
    int slots[6];
};
} // namespace Ardelon
