/*
 * A drop-down that chooses the parameter a modulation is routed to, for a sound or for effects.
 * The same choice has three forms: the destination number, the stored value (number times 256) and
 * the menu item id (number plus one, with None having its own id). updateItems builds the menu
 * from the object's destinations, comboBoxChanged turns a picked id into a stored value, and
 * onDataChanged turns a stored value back into a selection. In sound mode a change of machine type
 * also rebuilds the menu.
 */
#include "gui_korrim/DestinationBox.h"

#include "gui_korrim/ModulationPopupMenu.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"
#include "zandorix/ZandorixLogger.h"

namespace Korrim
{
namespace
{
// Group 16 exists in both modes but gives a different list in each. Unknown groups get the empty
// list, which is static because a reference to it is returned.
const std::vector<juce::Identifier>& groupIds (int group, bool fxMode, int machineType)
{
    static const std::vector<juce::Identifier> none;
    if (fxMode)
        switch (group)
        {
            case 32: return fxDelayParameterIds;
            case 64: return fxReverbParameterIds;
            case 128: return fxDistParameterIds;
            case 256: return fxCompressorParameterIds;
            case 16: return fxLfoParameterIds;
            default: return none;
        }
    switch (group)
    {
        case 8: return getMachineParameterIds (machineType);
        case 1: return sampleParameterIds;
        case 4: return filterParameterIds;
        case 2: return ampParameterIds;
        case 16: return lfoParameterIds;
        default: return none;
    }
}
} // namespace

DestinationBox::DestinationBox (KorrimAudioProcessor& processor, MachineDataObject* dataObject, const juce::Identifier& destination,
                                bool effects)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, dataObject, {}),
      destinationId (destination),
      object (dataObject),
      fxMode (effects)
{
    addAndMakeVisible (selector);
    selector.setTextWhenNothingSelected ("None");
    selector.addListener (this);
    updateItems();
    // The machine type is watched in sound mode alone, because no effects list depends on it.
    addIds ({ destinationId });
    if (!fxMode)
        addIds ({ Sound_MachineType });
}

DestinationBox::~DestinationBox() { selector.removeListener (this); }

// Returns -1 without an object or a registered None destination, and comboBoxChanged then writes
// nothing.
int DestinationBox::noneNumber() const
{
    int number = -1;
    if (object == nullptr || !object->getModulationDestination (fxMode ? FX_None : Sound_None, number))
        return -1;
    return number;
}

// Gives 0 in effects mode, without an object or when the read fails, so callers need no error
// path.
int DestinationBox::currentMachineType() const
{
    int type = 0;
    if (fxMode || object == nullptr || !object->getValue (Sound_MachineType, type))
        return 0;
    return type;
}

void DestinationBox::updateItems()
{
    int value = 0;
    if (object != nullptr)
        object->getValue (destinationId, value);
    // Drops the low 8 bits to get the destination number: 3072 gives 12, which is item id 13.
    const int cur = value >> 8;

    // Only the root menu is cleared: clearing the whole box would drop the selection to id 0, whose change
    // writes "None" and wipes the routing.
    auto* root = selector.getRootMenu();
    root->clear();
    root->addItem (noneItemId, "None", true, noneNumber() == cur);

    const int machineType = currentMachineType();
    for (const int group : getParameterGroups (groupSet))
    {
        if (group == 512)
            continue;
        juce::PopupMenu sub;
        bool anyTicked = false;
        for (const auto& id : groupIds (group, fxMode, machineType))
        {
            int number = -1;
            // A parameter the object does not register has no destination number to offer.
            if (object == nullptr || !object->getModulationDestination (id, number) || number < 0)
                continue;
            const bool ticked = number == cur;
            // Passed to addSubMenu below, so that the submenu holding the current destination is
            // ticked as well.
            anyTicked = anyTicked || ticked;
            // The plus one keeps number 0 from becoming id 0, which juce::ComboBox reserves for no
            // selection.
            sub.addItem (number + 1, object->getDisplayName (id), true, ticked);
        }
        root->addSubMenu (getParameterGroupName (group, machineType), sub, true, nullptr, anyTicked);
    }
}

void DestinationBox::resized() { selector.setBounds (getLocalBounds()); }

void DestinationBox::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &selector)
        return;
    const int id = selector.getSelectedId();
    if (id == 0)
    {
        // Turns an empty selection into None. The notification is asynchronous, so this call
        // returns first, and the method then runs again with noneItemId and does the writing.
        selector.setSelectedId (noneItemId, juce::sendNotificationAsync);
        return;
    }
    if (id == noneItemId)
    {
        const int number = noneNumber();
        if (number >= 0)
            setValue (destinationId, number * 256);
        updateItems();
        return;
    }
    // Reverses the plus one from updateItems: item 13 is number 12, stored as 3072. A number that
    // belongs to no parameter is not written.
    const int number = id - 1;
    if (object != nullptr && !object->findIdByModulationDestination (number).isNull())
    {
        updateItems();
        setValue (destinationId, number * 256);
    }
}

void DestinationBox::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (object == nullptr)
        return;
    if (id == destinationId)
    {
        const int number = value >> 8;
        // An unknown number leaves the selection as it is, though the menu is still rebuilt below.
        if (!object->findIdByModulationDestination (number).isNull())
            selector.setSelectedId (value == 0 ? noneItemId : number + 1, juce::dontSendNotification);
        updateItems();
    }
    else if (!fxMode && id == Sound_MachineType)
    {
        updateItems();
        int d = 0;
        object->getValue (destinationId, d);
        const int number = d >> 8;
        // Numbers 9 to 16 are positions in the machine's own list, so the same routing names
        // another parameter after a machine change: 2816 is number 11, index 2, the third entry.
        // Only the shown text changes here. The stored routing stays, even when the list is empty
        // and the box reads "Disabled".
        if (d != 0 && number >= 9 && number <= 16)
        {
            const auto& list = getMachineParameterIds (currentMachineType());
            const auto index = number - 9;
            if (list.empty())
                selector.setText ("Disabled", juce::dontSendNotification);
            else if ((size_t) index < list.size())
                selector.setText (object->getDisplayName (list[(size_t) index]), juce::dontSendNotification);
            else
                TL_LOG_ERROR ("Index out of range. Index {}", index);
        }
        selector.repaint();
    }
}
} // namespace Korrim
