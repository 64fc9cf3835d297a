#pragma once
// The LFO1 and LFO2 pages of an FM track: waveform and trig mode buttons, the shape with its play
// position, speed, multiplier, start phase, fade, destination and depth, each showing how far the
// instrument modulates it now; a right click opens the modulation menu.

#include "gui_faltrum/DestinationBox.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "gui_synth/SynthKnobs.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace Faltrum
{
class FaltrumAudioProcessor;

class LfoPanel : public zandorix::Panel,
                 public MachineDataObject::Listener<int, MachineDataObject>,
                 public BaseKnob::Listener,
                 public SafeChangeListener,
                 public juce::Timer
{
public:
    LfoPanel (FaltrumAudioProcessor& processor, MachineDataObject& sound, int groupMode, int trackIndex, int lfoIndex);
    ~LfoPanel() override;

    void setParameterIds (const juce::Identifier& speed, const juce::Identifier& multiplier, const juce::Identifier& fade,
                          const juce::Identifier& trig, const juce::Identifier& start, const juce::Identifier& waveform,
                          const juce::Identifier& destination, const juce::Identifier& depth);

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The parameter of the control under a screen point, in the menu's hit order; empty for none. */
    juce::Identifier controlAt (juce::Point<int> screenPoint) const;
    /** The modulation numbers of this LFO's parameters (speed, multiplier, fade, destination,
        waveform, start, trig, depth). */
    int modulationNumber (int control) const { return 1 + 8 * lfoIndex + control; }

    SmallLabel waveformLabel { "Waveform" }, speedLabel { "Speed" }, multiplierLabel { "Multiplier" }, startLabel { "Start Phase" },
        fadeLabel { "Fade" }, modeLabel { "Mode" }, destinationLabel { "Destination" }, depthLabel { "Depth" };
    UniHighResKnob speed { "Speed" };
    ListKnob multiplier;
    UnidirectionalKnob start { "Start Phase" };
    FadeSlider fade { "Fade" };
    LFOSelector shape;
    TriggerModeSelector trig;
    SelectLFOWaveform waveform;
    DestinationBox destination;
    HighResKnob depth { "Depth" };
    juce::Identifier speedId, multiplierId, fadeId, trigId, startId, waveformId, destinationId, depthId;
    FaltrumAudioProcessor& processor;
    MachineDataObject& sound;
    const int trackIndex, lfoIndex;
    ModulationPopupMenu menu;

private:
    std::pair<float, float> readModulation (int number);
    static void showModulation (BaseKnob& knob, std::pair<float, float> range);
};
} // namespace Faltrum
