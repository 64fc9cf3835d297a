/*
 * These helpers serve two moments in a page's life. While it is being built, it passes its knobs
 * through setUpPageKnob; afterwards its timer calls fadeHighlight and, where modulation is shown,
 * hands the result of takeModulationSpan to showModulationSpan.
 */
#include "PageSupport.h"

#include <cmath>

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
    // The page has to remove itself as listener before it goes away, as the panels do in their
    // destructors.
    knob.addListener (&listener);
}

bool fadeHighlight (BaseKnob& knob)
{
    if (knob.highlight < 0.0f)
        return false;
    knob.decayHighlight (highlightStep);
    return true;
}

std::pair<float, float> takeModulationSpan (RealtimeTrackData& t, int slot)
{
    const auto r = t.peekRange (slot);
    // Not-a-number compares unequal to zero, so such a slot is reset too, although it is shown as
    // 0.
    if (r.low != 0.0f || r.high != 0.0f)
        t.resetFlag[(size_t) slot].exchange (1);
    // Offsets are fractions of the range; anything else (or not a number) is held to -1..1.
    auto fraction = [] (float f) { return std::isfinite (f) ? juce::jlimit (-1.0f, 1.0f, f) : 0.0f; };
    const float low = fraction (r.low);
    return { low, juce::jmax (low, fraction (r.high)) };
}

void showModulationSpan (BaseKnob& k, std::pair<float, float> span)
{
    // Pages call this on every timer tick, so an unchanged span must not cost a repaint.
    if (k.modulationStart == span.first && k.modulationEnd == span.second)
        return;
    k.modulationStart = span.first;
    k.modulationEnd = span.second;
    k.repaint();
}
} // namespace Brenvik
