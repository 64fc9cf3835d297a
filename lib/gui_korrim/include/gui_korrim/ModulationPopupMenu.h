#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MachineDataObject;

namespace Korrim
{
class Kit;

/** The right-click menu of a knob: add the parameter to a scene or performance macro, reset it, or make
    it the destination of the track's LFO or of a velocity or aftertouch slot. Track 12 is the effects. */
class ModulationPopupMenu : public juce::Component
{
public:
    enum ItemIds
    {
        firstSceneItem = 1,
        firstPerformanceItem = 13,
        lfoItem = 25,
        resetItem = 30,
        firstVelocityItem = 200,
        firstAftertouchItem = 300,
    };

    /** Entries the instrument takes per setup; the menu offers no further one. */
    static constexpr int maxEntries = 48;

    ModulationPopupMenu (Kit* kit, int trackIndex, bool offerLfoMenu);
    ~ModulationPopupMenu() override;

    void setParameterId (const juce::Identifier& id);
    const juce::Identifier& getParameterId() const { return parameterId; }

    /** Builds, shows (through the menu runner) and applies the menu; returns the chosen id. */
    int showMenu();
    void buildMenu();
    void handleMenuResult (int id);

    juce::String getCurrentDestinationName (const juce::Identifier& slot) const;
    static juce::PopupMenu makeDestinationMenu (int firstId, const juce::StringArray& names);

    const juce::PopupMenu& getMenu() const { return menu; }

    /** The right-clicked parameter's destination number * 256, as its owner last set it. */
    int destinationValue = 0;

    void mouseDown (const juce::MouseEvent&) override;

private:
    MachineDataObject* trackObject() const;

    Kit* const kit;
    const int trackIndex;
    const bool offerLfoMenu;
    juce::Identifier parameterId;
    juce::PopupMenu menu;
};

/** The parameter groups of a destination category (0 track, 1 track with LFO, 2 effects, 3 effects with
    LFO), in display order; empty for any other category. */
std::vector<int> getParameterGroups (int category);

/** The name of a group bit; group 8 names the machine type (0 to 47). "Error" for anything else. */
juce::String getParameterGroupName (int group, int machineTypeIndex);
} // namespace Korrim
