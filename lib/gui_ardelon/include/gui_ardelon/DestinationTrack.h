#pragma once
// The row that assigns one modulation source slot to a destination parameter and sets its depth: a
// destination box whose menu lists the source's destinations by section, and a depth knob.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/DestinationData.h"
#include "gui_ardelon/ModulationPopupMenu.h"
#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"

#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ardelon
{
class DestinationTrack : public juce::Component,
                         public BaseKnob::Listener,
                         public MachineDataObject::Listener<int, MachineDataObject>,
                         public juce::SettableTooltipClient,
                         public HasHue,
                         public juce::ComboBox::Listener
{
public:
    static constexpr int noneItemId = 9999;
    static constexpr int knobWidth = 68;
    static constexpr int rowHeight = 27;

    DestinationTrack (MachineDataUpdateTimer::Provider* provider, const juce::String& labelText, MachineDataObject& presetObject,
                      int sourceType, const juce::String& labelTooltip, bool fullForm, float labelWidthFraction);
    ~DestinationTrack() override;

    void useHighResolutionKnob();
    void setParameterIds (const juce::Identifier& depth, const juce::Identifier& destination);
    void setHue (int newHue) override;
    BaseKnob& getDepthKnob();

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** Rebuilds the box's menu from the destination's current value. */
    void updateDestinationMenu();

    juce::ComboBox box;
    SmallLabel label;
    DuodirectionalKnob plainKnob { "Depth" };
    ArdelonBidirectionalHighResKnob highResKnob { "Depth" };

private:
    /** The target of a raw destination value: its storage index, or -1 off the 256 grid or below 0. */
    static int targetOf (int raw) noexcept;
    void selectTarget (int target);

    MachineDataObject& preset;
    ModulationPopupMenu menu;
    DestinationData destinations;
    juce::Identifier depthId, destinationId;
    bool highResInUse = false;
    bool full;
    float labelWidthFraction;
};
} // namespace Ardelon
