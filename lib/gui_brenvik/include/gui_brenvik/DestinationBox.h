#pragma once
// The track LFO's destination: the target's name on an arrow button, and a menu of "None" and the
// sound's sample, filter and amp parameters.

#include "gui_machine/HasHue.h"
#include "gui_synth/SynthButtons.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Brenvik
{
class DestinationBox : public juce::Component,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public juce::SettableTooltipClient,
                       public HasHue
{
public:
    /** The menu's first row, "None": bright in the heavy face when it is the current destination. */
    class ItalicComponent : public juce::PopupMenu::CustomComponent
    {
    public:
        explicit ItalicComponent (bool isCurrent);

        void getIdealSize (int& width, int& height) override;
        void paint (juce::Graphics&) override;

        juce::Colour textColour() const;
        juce::String fontName() const;

        bool current;
    };

    struct Group
    {
        const char* name;
        std::vector<juce::Identifier> ids;
    };

    DestinationBox (MachineDataUpdateTimer::Provider* processor, MachineDataObject& sound, const juce::Identifier& destinationId);
    ~DestinationBox() override;

    /** Watches another destination parameter in place of the current one. */
    void setParameterId (const juce::Identifier& id);
    const juce::Identifier& getParameterId() const noexcept { return destination; }

    /** The groups a group set offers, in menu order: set 0 "Sample", "Filter", "Amp"; none for others. */
    static const std::vector<Group>& groupsOf (int groupSet);

    /** The none destination (-1 when the sound has none) and the current one. */
    int noneDestination() const;
    /** The parameter whose modulation destination is d; empty when none is. */
    juce::Identifier findDestination (int d) const;
    int currentDestination() const;

    /** The whole menu as it would be shown now. */
    juce::PopupMenu buildMenu();
    /** Builds, shows (through the menu seam) and applies the menu. */
    void showMenu();
    /** What a chosen item id does: writes the destination and shows its name. */
    void applyResult (int result);

    ButtonWithArrow& getButton() noexcept { return button; }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void setHue (int newHue) override { hue = newHue; }

    int groupSet = 0;
    int trackIndex = 0;
    bool buttonDown = false;
    bool menuOpen = false;

private:
    ButtonWithArrow button;
    MachineDataObject& sound;
    juce::Identifier destination;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DestinationBox)
};
} // namespace Brenvik
