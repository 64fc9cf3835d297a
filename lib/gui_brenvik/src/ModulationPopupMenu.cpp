/*
 * Builds and runs the right-click menu of one parameter: a reset entry and, for a parameter listed
 * in lfoDestinationIds on a sound track, a submenu that points the LFO at it. showMenu builds,
 * shows and applies in that order, so parameterId has to be set beforehand. An LFO choice is
 * written here, while a reset is just reported through the returned id and left to the caller.
 */
#include "gui_brenvik/ModulationPopupMenu.h"

#include "brenvik_model/Kit.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_machine/MenuRunner.h"

#include <algorithm>

namespace Brenvik
{
ModulationPopupMenu::ModulationPopupMenu (Kit& k, int track) : kit (&k), trackIndex (track) {}

ModulationPopupMenu::~ModulationPopupMenu() = default;

MachineDataObject& ModulationPopupMenu::getTarget() const
{
    if (trackIndex == effectsTrack)
        return kit->getFx();
    return kit->getSound (juce::jlimit (0, numTracks - 1, trackIndex));
}

void ModulationPopupMenu::buildMenu()
{
    menu.clear();
    menu.addItem (resetItem, "Reset to default value");
    if (trackIndex == effectsTrack)
        return;
    if (std::find (lfoDestinationIds.begin(), lfoDestinationIds.end(), parameterId) == lfoDestinationIds.end())
        return;
    menu.addSeparator();
    menu.addSubMenu ("LFO", createDestinationMenu (juce::StringArray (getDestinationName (Sound_LfoDest))));
}

juce::String ModulationPopupMenu::getDestinationName (const juce::Identifier& slot) const
{
    // The destination number sits above the low eight bits: a stored 1280 gives 1280 >> 8 = 5, the
    // inverse of the * 256 in applyResult.
    auto& target = getTarget();
    int value = 0;
    if (!target.getValue (slot, value))
        return {};
    return target.getDisplayName (target.findIdByModulationDestination (value >> 8));
}

juce::PopupMenu ModulationPopupMenu::createDestinationMenu (const juce::StringArray& names)
{
    juce::PopupMenu sub;
    for (int n = 1; n <= names.size(); ++n)
        sub.addItem (lfoItem + n - 1, "Destination " + juce::String (n) + " (" + names[n - 1] + ")");
    return sub;
}

void ModulationPopupMenu::applyResult (int result)
{
    // A reset result also ends here, without a write to the sound.
    if (result != lfoItem || trackIndex == effectsTrack)
        return;
    auto& sound = getTarget();
    int destination = 0;
    if (sound.getModulationDestination (parameterId, destination))
        sound.setValueFromGui2 (Sound_LfoDest, destination * 256);
}

int ModulationPopupMenu::showMenu()
{
    buildMenu();
    const int result = runMenu (menu);
    applyResult (result);
    return result;
}

void ModulationPopupMenu::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showMenu();
}
} // namespace Brenvik
