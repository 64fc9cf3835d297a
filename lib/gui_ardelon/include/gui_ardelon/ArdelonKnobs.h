#pragma once
// The effects processor's knob helpers: the bipolar fine-value knob with its own rule for typed
// values, the range set-up of any knob from its parameter, and its form of the toolkit's lamp.

#include "gui_machine/BaseKnob.h"
#include "gui_machine/Sliders.h"

#include "machine_data/MachineDataObject.h"

namespace Ardelon
{
/** A HighResKnob whose typed value is taken in units of its scale, a hundredth added above 0. */
class ArdelonBidirectionalHighResKnob : public HighResKnob
{
public:
    explicit ArdelonBidirectionalHighResKnob (juce::String name);
    void labelTextChanged (juce::Label*) override;
};

/** Range, interval (0 for high-resolution parameters, else 1) and default (double-click and Alt-click)
    of the parameter registered under the identifier. */
void setKnobRangeFromParameter (BaseKnob& knob, const MachineDataObject& object, const juce::Identifier& id);
/** The same for a high-resolution knob, which also takes the parameter's step as its scale. */
void setKnobRangeFromParameter (HighResKnob& knob, const MachineDataObject& object, const juce::Identifier& id);
/** The same for a plain slider. */
void setKnobRangeFromParameter (juce::Slider& slider, const MachineDataObject& object, const juce::Identifier& id);

/** The toolkit's lamp as the effects processor's pages use it: 32 x 32 and opaque. */
class Led : public ::Led
{
public:
    Led();
};
} // namespace Ardelon
