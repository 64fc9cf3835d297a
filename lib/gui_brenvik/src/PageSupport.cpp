#include "PageSupport.h"

namespace Brenvik
{
juce::Colour hueShade (juce::Component& c, int hue, int shade)
{
    auto* lf = LookAndFeelZandorix::from (c);
    if (lf == nullptr)
        return juce::Colours::grey;
    const auto& s = lf->getHueShades (hue);
    switch (shade)
    {
        case 0: return s.bright;
        case 1: return s.medium;
        case 2: return s.dark;
        default: return s.darkest;
    }
}

void setUpPageKnob (juce::Component& page, BaseKnob& knob, const juce::String& tooltip, BrenvikAudioProcessor& p,
                    BaseKnob::Listener& listener)
{
    page.addAndMakeVisible (knob);
    knob.setTooltip (tooltip);
    knob.referToValue (p.getPreferences().getSliderMouseWheelValue());
    knob.addListener (&listener);
}

bool fadeHighlight (BaseKnob& knob)
{
    if (knob.highlight < 0.0f)
        return false;
    knob.decayHighlight (highlightStep);
    return true;
}
} // namespace Brenvik
