/*
 * Shows four buttons in a two by two grid that pick one value, 0 to 3, of a single identifier in a
 * machine data object. A click writes the value through setValue and does not light the button
 * itself; the display changes when onDataChanged reports that identifier, so it follows the data
 * and not the mouse.
 */
#include "gui_shared/GlobalSlotPanel.h"

GlobalSlotPanel::GlobalSlotPanel (MachineDataUpdateTimer::Provider& provider, MachineDataObject& settings, const juce::Identifier& id)
    : MachineDataObject::Listener<int, MachineDataObject> (&provider, &settings, {}), slotId (id)
{
    for (auto& b : buttons)
    {
        b.setOpaque (true);
        addAndMakeVisible (b);
        b.addListener (this);
        // The lit button follows the data object, which the instrument's re-read then confirms.
        b.setClickingTogglesState (false);
    }
    addIds ({ slotId });
}

GlobalSlotPanel::~GlobalSlotPanel()
{
    for (auto& b : buttons)
        b.removeListener (this);
}

void GlobalSlotPanel::resized()
{
    const auto area = getLocalBounds().reduced (8);
    const int w = area.getWidth(), h = area.getHeight();
    // Cells span between shared edges, so an odd size leaves no gap: a width of 101 gives columns
    // of 50 and 51.
    const int cols[] = { area.getX(), area.getX() + w / 2, area.getRight() };
    const int rows[] = { area.getY(), area.getY() + h / 2, area.getBottom() };
    for (int i = 0; i < 4; ++i)
    {
        const int c = i % 2, r = i / 2;
        const juce::Rectangle<int> cell (cols[c], rows[r], cols[c + 1] - cols[c], rows[r + 1] - rows[r]);
        buttons[(size_t) i].setBounds (cell.reduced (2));
    }
}

void GlobalSlotPanel::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < 4; ++i)
        if (b == &buttons[(size_t) i])
            setValue (slotId, i);
}

void GlobalSlotPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id == slotId)
        show (value);
}

void GlobalSlotPanel::show (int newSlot)
{
    // A value out of range becomes -1, which matches no button and leaves all four unlit.
    slot = newSlot >= 0 && newSlot < 4 ? newSlot : -1;
    for (int i = 0; i < 4; ++i)
        buttons[(size_t) i].setToggleState (i == slot, juce::dontSendNotification);
}

int GlobalSlotPanel::getShownSlot() const { return slot; }
