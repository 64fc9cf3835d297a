#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/Panel.h"
#include "gui_vessik/ModulationPopupMenu.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Vessik
{
class VessikAudioProcessor;

/** How a control's value travels to the data object and back. */
enum class Encoding
{
    unipolar,          ///< 0..127 as value << 8
    bipolar,           ///< -64..63 as (value + 64) << 8
    rawHighResolution, ///< the value itself
    rawFlag            ///< 0 or 1; any device value other than 0 is on
};

/** The device value of a control value. */
int toDevice (Encoding, double controlValue) noexcept;
/** The control value of a device value. */
int fromDevice (Encoding, int deviceValue) noexcept;

/** One entry of a page's right-click order: an area of the page and the parameter it opens the menu for. */
struct RightClickTarget
{
    juce::Rectangle<int> area;
    juce::Identifier id;
};

/** What the synthesizer's sound pages share: the data listener on one object, the knob menu, the
    right-click procedure, the knob highlight fade and the backdrop in the fourth shade of the hue. */
class SoundPage : public zandorix::Panel, public MachineDataObject::Listener<int, MachineDataObject>
{
public:
    static constexpr int timerIntervalMs = 33;
    static constexpr float highlightStep = 1.0f / 30.0f;

    SoundPage (VessikAudioProcessor& processor, MachineDataObject* object, int trackNumber, int menuMask);
    ~SoundPage() override;

    /** The parameter a right click at a point of the page opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPage) const;

    /** A right click: the target's menu when its parameter has a modulation destination number;
        "Reset to default" writes the parameter's registered default. */
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The highlight of a knob the user changed: full, repainted. */
    static void raiseHighlight (BaseKnob&);
    /** One timer step of the highlight fade; the number of knobs repainted. */
    int fadeHighlights();

    /** The page's controls in right-click test order. */
    virtual std::vector<RightClickTarget> rightClickTargets() const = 0;
    /** The rectangle painted in the fourth shade of the hue. */
    virtual juce::Rectangle<int> backdropArea() const = 0;

    ModulationPopupMenu menu;
    MachineDataObject* const object;

protected:
    /** A knob with its tooltip, the mouse-wheel preference and this page as listener. */
    void setUpKnob (BaseKnob&, BaseKnob::Listener&, const juce::String& tooltip, bool sizeModeOne = true);
    /** A centred-top caption, shown. */
    void setUpCaption (juce::Label&);
    /** The control's double-click value: the parameter's registered default in the control's scale. */
    void setDoubleClickDefault (juce::Slider&, const juce::Identifier&, Encoding) const;
    /** Writes a value unless the object holds it already: a graph's handle reports each step once per
        axis, and the step is written once. */
    void writeIfChanged (const juce::Identifier&, int value);
    /** The bounds of a target control, or an empty area while it is hidden. */
    static juce::Rectangle<int> targetArea (const juce::Component&);

    VessikAudioProcessor& processor;
    /** The knobs whose highlights the page's timer fades. */
    std::vector<BaseKnob*> fadingKnobs;
};

/** Layout arithmetic of the pages: sizes that would become negative are 0. */
namespace PageLayout
{
inline int nonNegative (int v) noexcept { return v < 0 ? 0 : v; }
inline juce::Rectangle<int> box (int x, int y, int w, int h) noexcept { return { x, y, nonNegative (w), nonNegative (h) }; }
} // namespace PageLayout
} // namespace Vessik
