#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace zandorix
{

/** Magnitude response of the multimode filter for its eight types; the invisible control point turns drags
    into cutoff (x) and resonance (y). */
class MultimodeFilterComponent : public juce::Component,
                                 public SafeChangeListener,
                                 public SafeChangeBroadcaster,
                                 public HasHue,
                                 public juce::SettableTooltipClient
{
public:
    /** Response numerator of a filter type, from cutoff fc and frequency fx. */
    using Numerator = std::function<double (double fc, double fx)>;

    MultimodeFilterComponent();
    ~MultimodeFilterComponent() override;

    /** Raw 8.8 value of the frequency parameter; ignored while the control point is dragged. */
    void setFrequency (float raw);
    /** Resonance 0..127; ignored while the control point is dragged. */
    void setResonance (float r);
    void setFilterType (int type);
    void updateResponseFunction();

    /** Attenuation in dB at `position` (0..1 of the width) for a cutoff of `frequency` (0..128). */
    static float filterMagnitudeDb (float frequency, float q, float position, const Numerator& numerator);
    static float resonanceToFilterQ (float r);

    void recalculateCurve();

    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    float frequency = 0.0f;
    float resonance = 0.0f;
    float quality = 0.51f;
    juce::Path curve;
    std::function<float (float, float, float)> response;
    int filterType = 0;
    ControlPointComponent controlPoint;
    juce::Array<juce::Point<float>> samples;
    juce::Array<juce::Point<float>> retainedSamples;

private:
    bool controlPointDragging() const;
};

} // namespace zandorix
