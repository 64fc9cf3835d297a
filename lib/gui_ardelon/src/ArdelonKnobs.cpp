/*
 * Applies parameter ranges to sliders and knobs, and handles numbers typed into the fine label of
 * a high-resolution knob. The range functions read a DisplayRange for the parameter and pass it to
 * applyRange; the HighResKnob overload also stores the step that labelTextChanged later uses as
 * its scale.
 */
#include "gui_ardelon/ArdelonKnobs.h"

#include "ardelon_storage/ArdelonParameterTable.h"

namespace Ardelon
{
ArdelonBidirectionalHighResKnob::ArdelonBidirectionalHighResKnob (juce::String knobName) : HighResKnob (std::move (knobName)) {}

void ArdelonBidirectionalHighResKnob::labelTextChanged (juce::Label* label)
{
    if (label != &fineLabel)
    {
        HighResKnob::labelTextChanged (label);
        return;
    }
    const double scale = stepsPerUnit;
    const double x = label->getText().getDoubleValue();
    // Range ends in typed units: a zero scale gives 0 for both instead of dividing by zero, and a
    // negative one swaps them, hence jmin and jmax below.
    const double low = scale != 0.0 ? getMinimum() / scale : 0.0, high = scale != 0.0 ? getMaximum() / scale : 0.0;
    double fine = scale * juce::jlimit (juce::jmin (low, high), juce::jmax (low, high), x);
    if (x > 0.0)
        fine += scale * 0.01;
    fineValue = fine;
    setKnobValue (fine, juce::dontSendNotification);
    HighResKnob::valueChanged();
    repaint();
    // A listener may delete this knob, so no member is touched afterwards unless it is still
    // alive.
    juce::Component::SafePointer<ArdelonBidirectionalHighResKnob> alive (this);
    callListeners (fine);
    if (alive == nullptr)
        return;
    HighResKnob::valueChanged();
    repaint();
}

namespace
{
void applyRange (juce::Slider& slider, const DisplayRange& r)
{
    // Interval 0 leaves the slider continuous; 1 snaps it to whole values.
    slider.setRange (r.min, r.max, r.highResolution ? 0.0 : 1.0);
    slider.setDoubleClickReturnValue (true, r.defaultValue, juce::ModifierKeys::altModifier);
}
} // namespace

void setKnobRangeFromParameter (juce::Slider& slider, const MachineDataObject& object, const juce::Identifier& id)
{
    applyRange (slider, getParameterRange (object, id));
}

void setKnobRangeFromParameter (BaseKnob& knob, const MachineDataObject& object, const juce::Identifier& id)
{
    applyRange (knob, getParameterRange (object, id));
}

void setKnobRangeFromParameter (HighResKnob& knob, const MachineDataObject& object, const juce::Identifier& id)
{
    const auto r = getParameterRange (object, id);
    applyRange (knob, r);
    knob.stepsPerUnit = r.step;
}

Led::Led()
{
    state = 1;
    backgroundColour = juce::Colour (0xff1e1e1e);
    setSize (32, 32);
    setOpaque (true);
}
} // namespace Ardelon
