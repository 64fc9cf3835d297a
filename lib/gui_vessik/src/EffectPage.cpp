/*
 * Ties a page's controls to the stored parameters of one data object. Each control is a slot
 * holding its id, a conversion pair and optional hooks. Data arrives in onDataChanged, which
 * converts it and sets the control silently; user changes come through the listener callbacks into
 * userEdit, which stores them. A derived page adds its slots first, then calls bind to give them
 * ids in the same order. Right clicks are mapped from a position to a slot's id and open the
 * modulation menu, and a timer fades the highlights.
 */
#include "gui_vessik/EffectPage.h"

#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"

#include <cmath>
#include <limits>

namespace Vessik
{
namespace
{
constexpr int effectsKind = 5;
constexpr int effectsSourceMask = 0x1600;
// Capacity reserved in the constructor; a page that needs more slots must raise it first.
constexpr std::size_t maxSlots = 16;

/** x within the slider's range (a value from the instrument may lie anywhere). */
double clampTo (const juce::Slider& s, double x) { return juce::jlimit (s.getMinimum(), s.getMaximum(), x); }
} // namespace

// Drops the low byte: stored 10880 shows as 42, and 42 goes back as 10752.
EffectPage::Conversion EffectPage::shifted()
{
    return { [] (int v) { return (double) (v >> 8); }, [] (int x) { return x * 256; } };
}

// Centres the range on 64: stored 0 shows as -64, 16384 as 0 and 32512 as 63.
EffectPage::Conversion EffectPage::bipolar()
{
    return { [] (int v) { return (double) ((v >> 8) - 64); }, [] (int x) { return (x + 64) * 256; } };
}

// Returns null for toggles and for controls added with addOther, so callers have to check.
juce::Slider* EffectPage::Slot::slider() const
{
    if (knob != nullptr)
        return knob;
    if (drawn != nullptr)
        return drawn;
    if (vertical != nullptr)
        return vertical->slider.get();
    return box;
}

EffectPage::EffectPage (VessikAudioProcessor& owner) : EffectPage (owner, &owner.getVessikInterface().getKit().getFx(), effectsSourceMask)
{
}

EffectPage::EffectPage (VessikAudioProcessor& owner, MachineDataObject* object, int sourceMask)
    : DataListener<MachineDataObject> (&owner, object, {}),
      modulationMenu (effectsKind, &owner.getVessikInterface().getKit(), sourceMask),
      processor (owner),
      effects (object)
{
    // The add functions hand out references into this vector. Growing past the reserved size would
    // move the slots and leave those references dangling.
    slots.reserve (maxSlots);
}

EffectPage::~EffectPage()
{
    // The controls belong to the derived page and are gone by now; only the mouse sources are checked.
    stopTimer();
    for (auto& c : mouseSources)
        if (c != nullptr)
            c->removeMouseListener (this);
}

EffectPage::Slot& EffectPage::addSlot (Slot slot)
{
    jassert (slots.size() < maxSlots); // the references handed out stay valid
    slots.push_back (std::move (slot));
    return slots.back();
}

EffectPage::Slot& EffectPage::addKnob (BaseKnob& knob, const juce::String& tooltip, Conversion conversion)
{
    addAndMakeVisible (knob);
    knob.referToValue (processor.getPreferences().getSliderMouseWheelValue());
    // The page is a listener of several kinds, and the cast picks the one meant here.
    knob.addListener (static_cast<BaseKnob::Listener*> (this));
    knob.setTooltip (tooltip);
    knob.setSizeMode (1);
    Slot s;
    s.control = &knob;
    s.knob = &knob;
    s.conversion = std::move (conversion);
    s.tooltip = tooltip;
    s.restartHighlightOnEdit = true;
    return addSlot (std::move (s));
}

EffectPage::Slot& EffectPage::addDrawnSlider (DrawnRotarySlider& slider, const juce::String& tooltip, Conversion conversion)
{
    addAndMakeVisible (slider);
    slider.setTooltip (tooltip);
    slider.addListener (static_cast<juce::Slider::Listener*> (this));
    Slot s;
    s.control = &slider;
    s.drawn = &slider;
    s.conversion = std::move (conversion);
    s.tooltip = tooltip;
    return addSlot (std::move (s));
}

// Tooltip and listener go to the inner slider, which is what the user moves, while control is the
// whole component, so a right click on any part of it counts.
EffectPage::Slot& EffectPage::addVerticalSlider (VerticalSlider& slider, const juce::String& tooltip, Conversion conversion)
{
    addAndMakeVisible (slider);
    slider.slider->setTooltip (tooltip);
    slider.slider->addListener (static_cast<juce::Slider::Listener*> (this));
    Slot s;
    s.control = &slider;
    s.vertical = &slider;
    s.label = slider.title.get();
    s.conversion = std::move (conversion);
    s.tooltip = tooltip;
    return addSlot (std::move (s));
}

EffectPage::Slot& EffectPage::addToggle (juce::Button& button, const juce::String& tooltip, Conversion conversion)
{
    addAndMakeVisible (button);
    button.setTooltip (tooltip);
    button.addListener (this);
    Slot s;
    s.control = &button;
    s.toggle = &button;
    s.conversion = std::move (conversion);
    s.tooltip = tooltip;
    s.fades = false;
    s.hasDoubleClickValue = false;
    return addSlot (std::move (s));
}

EffectPage::Slot& EffectPage::addBox (juce::Slider& box, const juce::String& tooltip, Conversion conversion)
{
    addAndMakeVisible (box);
    box.setTooltip (tooltip);
    box.addListener (static_cast<juce::Slider::Listener*> (this));
    Slot s;
    s.control = &box;
    s.box = &box;
    s.conversion = std::move (conversion);
    s.tooltip = tooltip;
    s.fades = false;
    return addSlot (std::move (s));
}

// Only shown and laid out by the page: no listener is attached and no control type is set, so data
// reaches it through the show and shown hooks alone.
EffectPage::Slot& EffectPage::addOther (juce::Component& control)
{
    addAndMakeVisible (control);
    Slot s;
    s.control = &control;
    s.conversion = shifted();
    s.fades = false;
    s.hasDoubleClickValue = false;
    return addSlot (std::move (s));
}

void EffectPage::addLabels (std::initializer_list<SmallLabel*> labels)
{
    for (auto* l : labels)
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification::centredTop);
    }
}

void EffectPage::listenToMouse()
{
    // Its own presses reach the page directly; listening to itself too would deliver them twice.
    for (auto* c : getChildren())
    {
        // The second argument also asks for events from nested children, such as the slider inside
        // a VerticalSlider.
        c->addMouseListener (this, true);
        mouseSources.emplace_back (c);
    }
}

std::vector<juce::Identifier> EffectPage::getParameterIds() const
{
    std::vector<juce::Identifier> out;
    for (const auto& s : slots)
        out.push_back (s.id);
    return out;
}

// Hands out ids by position. Surplus ids are ignored, and slots beyond the list keep the id they
// had. Slots that are not watched get an id for editing but no data changes.
void EffectPage::bind (std::initializer_list<juce::Identifier> ids)
{
    std::size_t i = 0;
    for (const auto& id : ids)
        if (i < slots.size())
            slots[i++].id = id;
    std::vector<juce::Identifier> watchedIds;
    for (const auto& s : slots)
        if (s.watched)
            watchedIds.push_back (s.id);
    addIds (watchedIds);
    for (auto& s : slots)
    {
        int d = 0;
        auto* slider = s.slider();
        // The default lookup comes last because it needs a valid effects pointer and fills d for
        // the line below.
        if (!s.hasDoubleClickValue || slider == nullptr || s.id.isNull() || effects == nullptr || !effects->getDefaultValue (s.id, d))
            continue;
        // A double click, or a click with Alt held, returns the slider to the default as converted
        // for display.
        slider->setDoubleClickReturnValue (true, s.conversion.toControl (d), juce::ModifierKeys::altModifier);
    }
}

// Rounds toward zero, so 3.9 gives 3 and -3.9 gives -3; NaN gives 0. The limit of int / 256 leaves
// room for the multiplication by 256 that follows in the conversions.
int EffectPage::truncated (double x)
{
    if (std::isnan (x))
        return 0;
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min() / 256, (double) std::numeric_limits<int>::max() / 256, x);
}

void EffectPage::writeSlot (int slot, int stored)
{
    if (slot >= 0 && slot < (int) slots.size())
        setValue (slots[(std::size_t) slot].id, stored);
}

// Goes through all slots without stopping, so several controls may share one id. A show hook
// replaces the standard update, while shown runs after either of them.
void EffectPage::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    for (auto& s : slots)
    {
        if (s.id != id)
            continue;
        double x = s.conversion.toControl (value);
        if (s.show)
            s.show (value);
        else if (s.knob != nullptr)
        {
            x = clampTo (*s.knob, x);
            // Here and in the branches below no notification is sent, otherwise a value that has
            // just arrived would be written back as a user edit.
            s.knob->setKnobValue (x, juce::dontSendNotification);
        }
        else if (s.drawn != nullptr)
        {
            x = clampTo (*s.drawn, x);
            s.drawn->setValueWithHighlight (x, juce::dontSendNotification);
        }
        else if (s.vertical != nullptr)
        {
            x = clampTo (*s.vertical->slider, x);
            s.vertical->setValue ((int) x, juce::dontSendNotification);
        }
        else if (s.box != nullptr)
        {
            x = clampTo (*s.box, x);
            s.box->setValue (x, juce::dontSendNotification);
        }
        else if (s.toggle != nullptr)
            s.toggle->setToggleState (x != 0.0, juce::dontSendNotification);
        // Gets the raw stored value and x, which the slider branches have limited to the control's
        // range.
        if (s.shown)
            s.shown (value, x);
    }
}

// index must be a valid slot; the callers make sure of that.
void EffectPage::userEdit (int index, double x)
{
    auto& s = slots[(std::size_t) index];
    if (s.restartHighlightOnEdit)
    {
        if (s.knob != nullptr)
        {
            s.knob->highlight = 1.0f;
            s.knob->repaint();
        }
        else if (s.drawn != nullptr)
            s.drawn->decayHighlight (-1.0f);
    }
    // The stored value is cut to a whole number, while the edited hook gets x as it came: 63.7 is
    // stored through 63, but the hook sees 63.7.
    setValue (s.id, s.conversion.toStored (truncated (x)));
    if (s.edited)
        s.edited (x);
}

int EffectPage::slotOf (const juce::Slider* slider) const
{
    // The null check matters because slots without a slider return null too and would match a null
    // argument.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slider != nullptr && slots[i].toggle == nullptr && slots[i].slider() == slider)
            return (int) i;
    return -1;
}

void EffectPage::knobValueChanged (BaseKnob& knob, double value)
{
    const int i = slotOf (&knob);
    if (i >= 0)
        userEdit (i, value);
}

void EffectPage::sliderValueChanged (juce::Slider* slider)
{
    const int i = slotOf (slider);
    // Knob slots are left to knobValueChanged; handling them here as well would store the same
    // edit twice.
    if (i >= 0 && slots[(std::size_t) i].knob == nullptr)
        userEdit (i, slider->getValue());
}

void EffectPage::buttonClicked (juce::Button* button)
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (button != nullptr && slots[i].toggle == button)
            userEdit ((int) i, button->getToggleState() ? 1.0 : 0.0);
}

void EffectPage::timerCallback()
{
    for (auto& s : slots)
    {
        if (!s.fades)
            continue;
        // A highlight fades until it drops below zero, after which the knob is no longer
        // repainted.
        if (s.knob != nullptr && s.knob->highlight >= 0.0f)
        {
            s.knob->highlight -= highlightStep;
            s.knob->repaint();
        }
        else if (s.drawn != nullptr && s.drawn->highlight >= 0.0f)
            s.drawn->decayHighlight (highlightStep);
        else if (s.vertical != nullptr)
            s.vertical->decayHighlight (highlightStep);
    }
}

// Replaces the previous order. Indices outside the slots are dropped without an error.
void EffectPage::setRightClickOrder (std::initializer_list<int> order)
{
    rightClickOrder.clear();
    for (int i : order)
        if (i >= 0 && i < (int) slots.size() && slots[(std::size_t) i].control != nullptr)
            rightClickOrder.push_back (slotTest (*slots[(std::size_t) i].control, i));
}

EffectPage::RightClickTest EffectPage::slotTest (juce::Component& control, int slot) const
{
    // The id is read at click time, so this can be set up before bind has given the slots their
    // ids.
    return { &control, [this, slot] (juce::Point<int>) { return slots[(std::size_t) slot].id; } };
}

juce::Identifier EffectPage::rightClickTarget (juce::Point<int> p) const
{
    for (const auto& test : rightClickOrder)
    {
        const auto* c = test.control;
        // The control's area is converted to page coordinates, as it may be nested deeper than a
        // direct child. The first hit ends the search, even if its id is null.
        if (c != nullptr && isParentOf (c) && getLocalArea (c, c->getLocalBounds()).contains (p))
            return test.target (c->getLocalPoint (this, p));
    }
    return {};
}

void EffectPage::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    // The event may come from a child, so its position is first made relative to the page.
    const auto id = rightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull() || effects == nullptr)
        return;
    modulationMenu.setParameterId (id.toString());
    int number = 0;
    // A parameter with no destination number gets no menu.
    if (!effects->getModulationDestination (id, number))
        return;
    modulationMenu.destinationValue = number * 256;
    int d = 0;
    // showMenu returns the picked item, and only the reset item writes something here, namely the
    // default in stored form.
    if (modulationMenu.showMenu() == ModulationPopupMenu::resetItem && effects->getDefaultValue (id, d))
        setValue (id, d);
}

} // namespace Vessik
