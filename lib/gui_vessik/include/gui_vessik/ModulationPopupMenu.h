#pragma once

#include "gui_vessik/DataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MachineDataObject;

namespace Vessik
{
class Kit;

/** The right-click menu of a synthesizer knob page: "Reset to default" and the modulation sources that
    can take the clicked parameter as their destination. The page sets the parameter and its
    destination value (number << 8) before each showMenu. */
class ModulationPopupMenu : public juce::MouseListener
{
public:
    /** Source submenus by bit. */
    enum SourceBits
    {
        lfo1Bit = 0x1000,
        lfo2Bit = 0x400,
        filterEnvelopeBit = 0x2000,
        userEnvelopeBit = 0x800,
        performanceBit = 0x200 // "Performance" and the five controllers
    };
    static constexpr int resetItem = 1;

    /** kind: 1..4 the sound of track 1..4, 5 the effects, 6 the CV outputs, otherwise the kit. */
    ModulationPopupMenu (int kind, Kit* kit, int sourceMask);
    ~ModulationPopupMenu() override;

    void setParameterId (const juce::String& id);
    juce::Identifier getParameterId() const { return parameterId.get(); }

    /** Builds the menu, runs it at the mouse, applies a source entry; the chosen item number (0:
        dismissed, 1: "Reset to default", left to the page). */
    int showMenu();
    /** Rebuilds `menu` from the current values. */
    void buildMenu();
    /** Writes what item `result` means (nothing for 0 and 1). */
    void handleMenuResult (int result);

    /** The data object of the kind (the kit for a kind outside 1..6); null without a kit. */
    MachineDataObject* targetObject() const;

    const int targetKind;
    juce::PopupMenu menu;
    int destinationValue = 0;
    Kit* const kit;
    const int sourceMask;

private:
    SharedIdentifier parameterId;
};
} // namespace Vessik
