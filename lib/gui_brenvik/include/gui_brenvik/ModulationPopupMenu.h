#pragma once
// The sampler's right-click menu of a knob: reset the parameter, or make it the track LFO's destination.

#include <juce_gui_basics/juce_gui_basics.h>

class MachineDataObject;

namespace Brenvik
{
class Kit;

class ModulationPopupMenu : public juce::Component
{
public:
    enum ItemIds
    {
        lfoItem = 25,
        resetItem = 30,
    };

    /** The track the kit's effects stand for. */
    static constexpr int effectsTrack = 16;

    /** Tracks 0..7 address their sound (others clamped into that range), 16 the kit's effects. */
    ModulationPopupMenu (Kit& kit, int trackIndex);
    ~ModulationPopupMenu() override;

    void setParameterId (const juce::Identifier& id) { parameterId = id; }
    const juce::Identifier& getParameterId() const noexcept { return parameterId; }
    int getTrackIndex() const noexcept { return trackIndex; }

    /** Builds, shows (through the menu runner) and applies the LFO item; returns the chosen id, 0 when
        dismissed. Reset is left to the caller. */
    int showMenu();
    void buildMenu();
    const juce::PopupMenu& getMenu() const noexcept { return menu; }

    /** The display name of the parameter a destination slot points at; empty when the slot has no value. */
    juce::String getDestinationName (const juce::Identifier& slot) const;
    static juce::PopupMenu createDestinationMenu (const juce::StringArray& names);

    /** The sound or the effects the menu acts on, looked up at each use. */
    MachineDataObject& getTarget() const;

    void mouseDown (const juce::MouseEvent&) override;

private:
    void applyResult (int result);

    Kit* kit;
    int trackIndex;
    juce::Identifier parameterId;
    juce::PopupMenu menu;
};
} // namespace Brenvik
