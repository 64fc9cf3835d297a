#pragma once
// The FILTER (BASE-WIDTH) page of an FM track: the second filter, a band pass set by its base and its
// width, with its draggable curve and the instrument's modulation of both; a right click opens the
// modulation menu.

#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Faltrum
{
class FaltrumAudioProcessor;

class Filter2Panel : public zandorix::Panel,
                     public MachineDataObject::Listener<int, MachineDataObject>,
                     public juce::Slider::Listener,
                     public SafeChangeListener,
                     public juce::Timer
{
public:
    /** The parameter numbers whose modulation the bars show. */
    static constexpr int baseModulationNumber = 62, widthModulationNumber = 63;

    Filter2Panel (FaltrumAudioProcessor& processor, MachineDataObject& sound, int trackIndex);
    ~Filter2Panel() override;

    void setParameterIds();
    void applyDefaultValues();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void sliderValueChanged (juce::Slider*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    /** The parameter of the control under a screen point, base before width; empty for none. */
    juce::Identifier controlAt (juce::Point<int> screenPoint) const;

    FaltrumAudioProcessor& processor;
    const int trackIndex;
    MachineDataObject& sound;
    juce::Identifier baseId, widthId;
    bool defaultsApplied = false;
    ModulationPopupMenu menu;
    SmallLabel heading { "Base/width" }, baseLabel { "Base" }, widthLabel { "Width" };
    TextBoxSlider base, width;
    ModulationSlider baseBar, widthBar;
    BPFilter graph;
};
} // namespace Faltrum
