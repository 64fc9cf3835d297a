#pragma once
// The right-click menu of the FM pages: "Reset to default" and the LFO and MIDI source slots that the
// clicked parameter can be made the target of.

#include <juce_gui_basics/juce_gui_basics.h>

#include "machine_data/MachineDataObject.h"

#include <mutex>
#include <optional>

namespace Faltrum
{
class Kit;

class ModulationPopupMenu : public juce::MouseListener
{
public:
    enum Flags
    {
        lfo1Flag = 0x1000,
        lfo2Flag = 0x400,
        sourcesFlag = 0x200
    };
    enum Results
    {
        resetResult = 1,
        lfo1Result = 2,
        lfo2Result = 4,
        velocityFirst = 120,
        modWheelFirst = 130,
        pitchBendFirst = 140,
        breathFirst = 150,
        aftertouchFirst = 160
    };

    /** trackIndex 0 to 3 edits that track's sound; any other index no sound (the kit, which refuses). */
    ModulationPopupMenu (Kit* kit, int flags, int trackIndex);
    ~ModulationPopupMenu() override;

    void setParameterId (const juce::Identifier& id);
    juce::Identifier getParameterId() const;

    /** Builds the menu, shows it through the menu seam, applies the result and returns it. */
    int showMenu();
    /** A page's right click on a parameter of `values`: nothing for a parameter without a modulation
        destination number; otherwise the menu for it, and the parameter's registered default when
        "Reset to default" was chosen (the page writes it). */
    std::optional<int> showForParameter (const MachineDataObject& values, const juce::Identifier& id);
    void buildMenu();
    void handleMenuResult (int result);
    juce::PopupMenu& getMenu() noexcept { return menu; }

    /** The display name of the parameter a slot targets now; empty when the slot has no value. */
    juce::String getDestinationName (const juce::Identifier& slotId) const;
    static juce::PopupMenu makeDestinationSubmenu (int firstResult, const juce::StringArray& names);

    /** The clicked parameter's modulation number << 8, set by the page before each show. */
    int modulationValue = 0;

private:
    void addSourceSubmenus();
    bool hasTrack() const noexcept { return trackIndex >= 0 && trackIndex < 4; }
    MachineDataObject* getSound() const;

    int trackIndex;
    juce::PopupMenu menu;
    juce::Identifier parameterId; // replaced under idLock: the page may set it from any thread
    mutable std::mutex idLock;
    Kit* kit;
    int flags;
};
} // namespace Faltrum
