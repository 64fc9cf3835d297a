/*
 * Builds and runs the right-click menu of a parameter, which can reset it to its default or assign
 * it to a modulation source. getDestinationSlots() finds the sources that can reach the parameter,
 * buildMenu() lists them and notes which item id stands for which slot, and showMenu() acts on the
 * choice.
 */
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_ardelon/DestinationData.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include "gui_machine/MenuRunner.h"

namespace Ardelon
{
ModulationPopupMenu::ModulationPopupMenu (MachineDataObject& presetObject) : object (presetObject) {}

std::vector<juce::Identifier> ModulationPopupMenu::getDestinationSlots (const juce::Identifier& p) const
{
    std::vector<juce::Identifier> slots;
    if (isDestinationOf (object, p, 0))
        slots.insert (slots.end(), { Preset_LfoDest1, Preset_LfoDest2 });
    if (isDestinationOf (object, p, 1))
        slots.insert (slots.end(), { Preset_EnvDest1, Preset_EnvDest2 });
    if (isDestinationOf (object, p, 2))
        slots.insert (slots.end(),
                      { Preset_ControlVoltageDestA, Preset_ControlVoltageDestB, Preset_ExpressionDestA, Preset_ExpressionDestB });
    return slots;
}

void ModulationPopupMenu::buildMenu (const juce::Identifier& p)
{
    itemMap.clear();
    // Numbering starts after the reset item so that no slot shares its id.
    int nextId = resetItemId + 1;
    // The map sorts by name, so the submenus appear in alphabetical order.
    std::map<juce::String, juce::PopupMenu> groups;
    for (const auto& slot : getDestinationSlots (p))
    {
        juce::String current;
        int raw = 0;
        if (object.getValue (slot, raw))
        {
            // The destination number sits above the low eight bits: a raw 1280 is destination 5.
            // showMenu() writes it back as 5 * 256. If no target is found, the brackets in the
            // item stay empty.
            const auto target = object.findIdByModulationDestination (raw >> 8);
            if (target.isValid())
                current = object.getDisplayName (target);
        }
        groups[object.getSecondaryText (slot)].addItem (nextId, object.getDisplayName (slot) + " (" + current + ")", true, false);
        itemMap[nextId] = slot;
        ++nextId;
    }
    menu.clear();
    menu.addItem (resetItemId, "Reset to default value", true, false);
    menu.addSeparator();
    for (auto& [name, submenu] : groups)
        menu.addSubMenu (name, submenu);
}

void ModulationPopupMenu::showMenu (const juce::Identifier& p)
{
    buildMenu (p);
    const int result = runMenu (menu);
    // Zero means the menu was closed without a choice.
    if (result == 0)
        return;
    if (result == resetItemId)
    {
        int value = 0;
        // Without a known default, nothing is written.
        if (object.getDefaultValue (p, value))
            object.setValueFromGui2 (p, value);
        return;
    }
    const auto it = itemMap.find (result);
    int destination = 0;
    if (it != itemMap.end() && object.getModulationDestination (p, destination))
        object.setValueFromGui2 (it->second, destination * 256);
}
} // namespace Ardelon
