#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"

/** What the three self-drawn rotary controls share: text conversion, the highlight after a model change and
    the main drawing colour. The mouse wheel changes the value only while the shared wheel value allows it. */
class DrawnRotarySlider : public juce::Slider, public HasHue, public MouseWheelValueChangeEnabler
{
public:
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    /** A negative step starts the highlight at 1; otherwise it is lowered while it is not below 0. */
    void decayHighlight (float step);

    /** How the model sets the value: clamped to the range, set with the given notification; the highlight
        restarts only when the clamped value differs from the current one. Repaints. */
    void setValueWithHighlight (double value, juce::NotificationType notification);
    void setMouseWheelEnabled (bool enabled) override { setScrollWheelEnabled (enabled); }

    /** The hue's bright shade (light grey while pressed), blended toward light grey by the highlight. */
    juce::Colour mainColour();

    float highlight = 0.0f;
    bool fixedPointText = false;
    float modulationOffsetA = 0.0f, modulationOffsetB = 0.0f; ///< fractions of the range added when drawing

protected:
    DrawnRotarySlider() = default;
    void setUpRotary (double interval);
};

/** Concentric rings that multiply as the value grows. */
class CircleSlider : public DrawnRotarySlider
{
public:
    CircleSlider();
    void paint (juce::Graphics&) override;
};

/** An isometric cube that fills up. */
class CubeSlider : public DrawnRotarySlider
{
public:
    CubeSlider();
    void paint (juce::Graphics&) override;
};

/** A circle that morphs into a noisy outline as the value grows, with a needle. */
class OverdriveSlider : public DrawnRotarySlider
{
public:
    static constexpr int pointCount = 256;

    OverdriveSlider();
    void paint (juce::Graphics&) override;

    std::array<juce::Point<float>, pointCount> circlePoints;
    std::array<juce::Point<float>, pointCount> shapePoints;

    /** Improved gradient noise (about -1 .. 1) over the reference permutation. */
    double noise (double x, double y, double z) const;

private:
    std::array<int, 512> permutation {};
};
