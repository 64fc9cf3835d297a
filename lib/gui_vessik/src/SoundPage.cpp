/*
 * Gives sound pages their shared behaviour: number conversion, a right-click modulation menu with
 * reset, and fading knob highlights. A derived page passes its knobs to setUpKnob, which also
 * lists them for fadeHighlights, and names its clickable areas in rightClickTargets. A right press
 * on a child control reaches mouseDown, which looks up the parameter under it, shows the menu and
 * writes the default if reset is chosen.
 */
#include "gui_vessik/SoundPage.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"

namespace Vessik
{
// Fractions are cut towards zero. Unipolar 100 becomes 25600; bipolar -64 becomes 0 and 0 becomes
// 16384. Nothing is clamped, so the control's range must already fit.
int toDevice (Encoding encoding, double controlValue) noexcept
{
    const int v = static_cast<int> (controlValue);
    switch (encoding)
    {
        case Encoding::unipolar: return v * 256;
        case Encoding::bipolar: return (v + 64) * 256;
        case Encoding::rawHighResolution: return v;
        case Encoding::rawFlag: return v != 0 ? 1 : 0;
    }
    return v;
}

// Reverses toDevice, but the shift drops the low byte: 25700 and 25600 both give 100.
int fromDevice (Encoding encoding, int deviceValue) noexcept
{
    switch (encoding)
    {
        case Encoding::unipolar: return deviceValue >> 8;
        case Encoding::bipolar: return (deviceValue >> 8) - 64;
        case Encoding::rawHighResolution: return deviceValue;
        case Encoding::rawFlag: return deviceValue != 0 ? 1 : 0;
    }
    return deviceValue;
}

SoundPage::SoundPage (VessikAudioProcessor& p, MachineDataObject* dataObject, int trackNumber, int menuMask)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, dataObject, {}),
      menu (trackNumber, &p.getVessikInterface().getKit(), menuMask),
      object (dataObject),
      processor (p)
{
    addMouseListener (this, true);
}

SoundPage::~SoundPage() { removeMouseListener (this); }

// A hidden control yields an empty rectangle, which contains no point and so cannot be hit.
juce::Rectangle<int> SoundPage::targetArea (const juce::Component& c) { return c.isVisible() ? c.getBounds() : juce::Rectangle<int>(); }

juce::Identifier SoundPage::findRightClickTarget (juce::Point<int> position) const
{
    for (const auto& target : rightClickTargets())
        if (target.area.contains (position))
            return target.id;
    return {};
}

void SoundPage::mouseDown (const juce::MouseEvent& e)
{
    // Presses reach the page as listener of its children; a press on the page itself, which arrives
    // twice (the page listens to itself too), lies on no control.
    if (!e.mods.isRightButtonDown() || e.eventComponent == this)
        return;
    // The event is relative to the child that was pressed, while the target areas are in page
    // coordinates.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull() || object == nullptr)
        return;
    menu.setParameterId (id.toString());
    int destination = 0;
    if (!object->getModulationDestination (id, destination) || destination < 0)
        return;
    menu.destinationValue = destination << 8;
    // The page can be deleted while the menu is open, so no member may be touched before this
    // pointer is tested.
    juce::Component::SafePointer<SoundPage> alive (this);
    const int result = menu.showMenu();
    if (alive == nullptr || result != ModulationPopupMenu::resetItem)
        return;
    int defaultValue = 0;
    // The default is already a device value and is written without conversion.
    if (object->getDefaultValue (id, defaultValue))
        setValue (id, defaultValue);
}

void SoundPage::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
        g.setColour (lf->getHueShades (hue).darkest);
    else
        g.setColour (juce::Colours::darkgrey);
    g.fillRect (backdropArea());
}

void SoundPage::raiseHighlight (BaseKnob& knob)
{
    knob.highlight = 1.0f;
    knob.repaint();
}

int SoundPage::fadeHighlights()
{
    int repainted = 0;
    for (auto* knob : fadingKnobs)
        if (knob->highlight >= 0.0f)
        {
            knob->decayHighlight (highlightStep);
            ++repainted;
        }
    return repainted;
}

void SoundPage::setUpKnob (BaseKnob& knob, BaseKnob::Listener& listener, const juce::String& tooltip, bool sizeModeOne)
{
    addAndMakeVisible (knob);
    if (tooltip.isNotEmpty())
        knob.setTooltip (tooltip);
    knob.referToValue (processor.getPreferences().getSliderMouseWheelValue());
    knob.addListener (&listener);
    if (sizeModeOne)
        knob.setSizeMode (1);
    // Only a raw pointer is kept, so the knob must outlive its use here. The derived page has to
    // remove the listener itself.
    fadingKnobs.push_back (&knob);
}

void SoundPage::setUpCaption (juce::Label& caption)
{
    addAndMakeVisible (caption);
    caption.setJustificationType (juce::Justification::centredTop);
}

void SoundPage::writeIfChanged (const juce::Identifier& id, int value)
{
    int current = 0;
    // A value that cannot be read counts as changed and is written.
    if (object != nullptr && object->getValue (id, current) && current == value)
        return;
    setValue (id, value);
}

void SoundPage::setDoubleClickDefault (juce::Slider& control, const juce::Identifier& id, Encoding encoding) const
{
    int v = 0;
    if (object != nullptr && !id.isNull() && object->getDefaultValue (id, v))
        control.setDoubleClickReturnValue (true, fromDevice (encoding, v));
}
} // namespace Vessik
