/*
 * Listens to the mouse on a whole page, finds which control lies under a right click and opens the
 * modulation menu for its parameter. The target list is fetched anew at each click, so parameter
 * ids assigned after construction are seen.
 */
#include "gui_brenvik/ParameterRightClick.h"

#include "machine_data/MachineDataObject.h"

namespace Brenvik
{
juce::Identifier findRightClickTarget (const std::vector<RightClickTarget>& order, juce::Point<int> screenPosition)
{
    for (const auto& t : order)
        if (t.control != nullptr && t.control->getScreenBounds().contains (screenPosition))
            return t.parameterId;
    return {};
}

ParameterRightClick::ParameterRightClick (juce::Component& p, ModulationPopupMenu& m, MachineDataObject& o, Targets t, Writer w)
    : page (p), menu (m), object (o), targets (std::move (t)), write (std::move (w))
{
    // Passing true also delivers clicks on nested children, which is why the hit test works in
    // screen coordinates.
    page.addMouseListener (this, true);
}

ParameterRightClick::~ParameterRightClick() { page.removeMouseListener (this); }

void ParameterRightClick::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    handleRightClick (e.getScreenPosition());
}

int ParameterRightClick::handleRightClick (juce::Point<int> screenPosition)
{
    const auto id = findRightClickTarget (targets(), screenPosition);
    if (id.isNull())
        return 0;
    menu.setParameterId (id);
    int destination = 0;
    if (!object.getModulationDestination (id, destination))
        return 0;
    // An LFO choice has already been applied inside showMenu; the reset is left to do here.
    const int result = menu.showMenu();
    int defaultValue = 0;
    if (result == ModulationPopupMenu::resetItem && object.getDefaultValue (id, defaultValue))
        write (id, defaultValue);
    return result;
}
} // namespace Brenvik
