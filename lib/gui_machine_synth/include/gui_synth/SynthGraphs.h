#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace zandorix
{

/** The magnitude response of the four-pole low-pass filter; dragging moves cutoff (x) and resonance (y). */
class FourPoleFilterComponent : public juce::Component,
                                public SafeChangeListener,
                                public SafeChangeBroadcaster,
                                public HasHue,
                                public juce::SettableTooltipClient
{
public:
    FourPoleFilterComponent();
    ~FourPoleFilterComponent() override;

    /** `raw` is the device's 8.8 fixed-point cutoff; ignored while the user drags. */
    void setFrequency (float raw);
    void setResonance (float r);
    float getFrequency() const noexcept { return frequency; }
    float getResonance() const noexcept { return resonance; }

    /** The feedback amount K for a cutoff and a resonance (both 0..127). */
    static double resonanceFeedback (int cutoff, int resonance, bool boost);

    /** Response samples (x pixel, 2 × attenuation in dB) across a width. */
    std::vector<juce::Point<float>> computeResponse (int width) const;

    /** Rebuilds the curve from the current settings; keeps the old one when no sample is usable. */
    void updateCurve();

    void sourceUpdated (SafeChangeBroadcaster&) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    bool boost = false;
    juce::Path curve;
    std::vector<juce::Point<float>> samples;
    std::vector<juce::Point<float>> kept;
    ControlPointComponent point;

private:
    bool userDragging() const;
    float frequency = 0.0f;
    float resonance = 0.0f;
};

} // namespace zandorix

/** The reverb decay time as a wire-frame cube whose size follows the value. */
class ReverbDecayGraph : public juce::Component, public HasHue
{
public:
    ReverbDecayGraph();

    /** Stores x; a changed value restarts the highlight. */
    void setValue (double x);
    double getValue() const noexcept { return value; }

    void paint (juce::Graphics&) override;

    float highlight = 0.0f;
    double value = 0.0;
    double minimum = 1.0;
    double range = 128.0;
};
