#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <array>

/** Four buttons "1".."4" showing the instrument's active global slot (0..3 as stored); a click on
    button i writes i, raw. A slot outside 0..3 lights none. */
class GlobalSlotPanel : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>, public juce::Button::Listener
{
public:
    GlobalSlotPanel (MachineDataUpdateTimer::Provider& provider, MachineDataObject& settings, const juce::Identifier& slotId);
    ~GlobalSlotPanel() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;

    /** The lit slot, or -1. */
    int getShownSlot() const;

    std::array<ColorfulActionButton, 4> buttons { ColorfulActionButton ("1"), ColorfulActionButton ("2"), ColorfulActionButton ("3"),
                                                  ColorfulActionButton ("4") };

private:
    void show (int slot);

    juce::Identifier slotId;
    int slot = -1;
};
