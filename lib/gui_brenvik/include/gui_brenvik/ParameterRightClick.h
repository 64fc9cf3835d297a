#pragma once
// The right click of every knob page: the control under the mouse, its parameter's menu, and the
// reset to the registered default written as a user change.

#include "gui_brenvik/ModulationPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class MachineDataObject;

namespace Brenvik
{
/** A control of a page and the parameter it edits, in the page's hit-test order. */
struct RightClickTarget
{
    juce::Component* control = nullptr;
    juce::Identifier parameterId;
};

/** The first target whose screen bounds hold the screen point (left and top edges inclusive); empty
    when none does. */
juce::Identifier findRightClickTarget (const std::vector<RightClickTarget>& order, juce::Point<int> screenPosition);

/** Listens to a page and all its nested children; a right press on a control opens the page's menu. */
class ParameterRightClick : public juce::MouseListener
{
public:
    using Targets = std::function<std::vector<RightClickTarget>()>;
    /** Writes a value as the page's listener would for a user change. */
    using Writer = std::function<void (const juce::Identifier&, int)>;

    ParameterRightClick (juce::Component& page, ModulationPopupMenu& menu, MachineDataObject& object, Targets targets, Writer write);
    ~ParameterRightClick() override;

    void mouseDown (const juce::MouseEvent&) override;

    /** The protocol for a right press at a screen point: the menu's result, 0 when nothing opened. */
    int handleRightClick (juce::Point<int> screenPosition);

private:
    juce::Component& page;
    ModulationPopupMenu& menu;
    MachineDataObject& object;
    Targets targets;
    Writer write;
};
} // namespace Brenvik
