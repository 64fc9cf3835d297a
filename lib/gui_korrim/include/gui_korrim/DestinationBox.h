#pragma once

#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korrim
{
class KorrimAudioProcessor;

/** Selector of one modulation destination parameter: "None" (id 9999) and one sub-menu per parameter
    group, an item's id being its destination number + 1. The parameter holds the number << 8. */
class DestinationBox : public juce::Component,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public juce::SettableTooltipClient,
                       public juce::ComboBox::Listener
{
public:
    static constexpr int noneItemId = 9999;

    DestinationBox (KorrimAudioProcessor& processor, MachineDataObject* dataObject, const juce::Identifier& destinationId, bool fxMode);
    ~DestinationBox() override;

    /** Rebuilds the menu from the current destination, machine type and groupSet. */
    void updateItems();

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox selector { {} };
    const juce::Identifier destinationId;
    MachineDataObject* const object;
    const bool fxMode;
    int groupSet = 0;

private:
    /** The none parameter's destination number, -1 when it is not registered. */
    int noneNumber() const;
    int currentMachineType() const;
};
} // namespace Korrim
