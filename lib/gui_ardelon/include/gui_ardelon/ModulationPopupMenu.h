#pragma once
// The right-click menu of the preset pages' knobs: the reset to the default and the assignment of the
// knob's parameter to the LFO, envelope follower and control-input destination slots.

#include "machine_data/MachineDataObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace Ardelon
{
class ModulationPopupMenu : public juce::Component
{
public:
    static constexpr int resetItemId = 1;

    /** The preset object, not owned. */
    explicit ModulationPopupMenu (MachineDataObject& presetObject);

    /** Builds the menu for the parameter and runs it through the editors' menu runner. */
    void showMenu (const juce::Identifier& parameter);

    /** The menu as the last build left it, and the slot of each of its destination items. */
    void buildMenu (const juce::Identifier& parameter);
    juce::PopupMenu& getMenu() noexcept { return menu; }
    const std::map<int, juce::Identifier>& getItemMap() const noexcept { return itemMap; }

    /** The destination slots that may take the parameter, LFO first, then envelope, then control inputs. */
    std::vector<juce::Identifier> getDestinationSlots (const juce::Identifier& parameter) const;

private:
    MachineDataObject& object;
    juce::PopupMenu menu;
    std::map<int, juce::Identifier> itemMap;
};
} // namespace Ardelon
