#pragma once
// The drop-down chooser of a modulation destination parameter: the target's name on an arrow button,
// and a menu of "None" and the sound's parameter groups.

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_synth/SynthButtons.h"
#include "machine_data/MachineDataListener.h"

#include <cstdint>
#include <vector>

namespace Faltrum
{
class DestinationBox : public juce::Component,
                       public MachineDataObject::Listener<int, MachineDataObject>,
                       public juce::SettableTooltipClient,
                       public HasHue
{
public:
    /** The "None" row of the menu: italic-free text in the house face, bright when selected. */
    class ItalicComponent : public juce::PopupMenu::CustomComponent
    {
    public:
        explicit ItalicComponent (bool isSelected);

        void getIdealSize (int& width, int& height) override;
        void paint (juce::Graphics&) override;

        juce::Colour textColour() const;

        bool selected;
    };

    enum GroupBits : std::uint32_t
    {
        fmGroup = 1,
        ampGroup = 2,
        filterGroup = 4,
        lfoGroup = 8,
        noneGroup = 0x8000
    };

    DestinationBox (MachineDataUpdateTimer::Provider* processor, MachineDataObject& sound, const juce::Identifier& destinationId);
    ~DestinationBox() override;

    /** Edits another destination parameter; the next update shows its value. */
    void setParameterId (const juce::Identifier& id);
    juce::Identifier getParameterId() const;

    /** The identifiers of a group bit in menu order; an empty list for any other bit. */
    static const std::vector<juce::Identifier>& getGroupIds (std::uint32_t bit);
    /** The submenu title of a group bit; "Error" for any other bit. */
    static juce::String getGroupName (std::uint32_t bit);
    /** The groups a mode offers, in menu order: 0 FM, Filter, Amp; 1 also LFOs; else none. */
    static std::vector<std::uint32_t> groupsOfMode (int mode);

    /** Builds the whole menu as it would be shown now. */
    juce::PopupMenu buildMenu();
    /** Builds, shows (through the menu seam) and applies the menu. */
    void showMenu();

    ButtonWithArrow& getButton() noexcept { return button; }

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void setHue (int newHue) override { hue = newHue; }

    int groupMode = 0;
    bool menuActive = false;

private:
    /** Adds one group's submenu; true when one of its items is ticked. */
    bool addGroup (juce::PopupMenu& menu, std::uint32_t bit, int current);
    void applyResult (int result, int none);

    ButtonWithArrow button;
    MachineDataObject& sound;
    juce::Identifier destination; // under destinationLock
    mutable std::mutex destinationLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DestinationBox)
};
} // namespace Faltrum
