#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_synth/SynthButtons.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** A knob over the raw high-resolution range 0..32512 (127 × 256), continuous, whose own editable label shows
    the value as 8.8 fixed point ("64.50") and follows a drag step by step. */
class UniHighResKnob : public UnidirectionalKnob
{
public:
    static constexpr double rawPerUnit = 256.0;

    explicit UniHighResKnob (juce::String name);
    ~UniHighResKnob() override;

    /** The knob's setter for model values, which also refreshes the label (a value set without notification
        reaches no valueChanged). */
    void setKnobValue (double value, juce::NotificationType notification);

    juce::String getTextFromValue (double value) override;
    void valueChanged() override;
    double snapValue (double attemptedValue, DragMode) override;
    void labelTextChanged (juce::Label*) override;
    void resized() override;
    void enablementChanged() override;
    void setTooltip (const juce::String&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

    SneakyLabel label;
    bool dragging = false;

private:
    void refreshLabel (double value);
};

/** A cone that fills up with the value, with a number box below (the mixer's level sliders). */
class ConeSlider : public DrawnRotarySlider
{
public:
    static constexpr float coneWidth = 34.0f;

    ConeSlider();

    /** Sets the value (clamped) with the given notification; a different value restarts the highlight. */
    using DrawnRotarySlider::setValueWithHighlight;

    /** The level surface's colour: each channel k becomes 255 − (255 − k) × 0.71428573. */
    static juce::Colour surfaceColour (juce::Colour c);

    void paint (juce::Graphics&) override;
};

/** A performance macro knob that can switch between 0..127 and the bipolar −64..63 with its own switch. */
class PerformanceKnob : public BaseKnob, public juce::Button::Listener, public SafeChangeBroadcaster
{
public:
    explicit PerformanceKnob (juce::String name);
    ~PerformanceKnob() override;

    /** Switches the range and shifts the value by 64 when `bipolar` differs from the switch, all without
        notification; repaints and broadcasts in every case. */
    void setBipolar (bool bipolar);
    bool isBipolar() const noexcept { return bipolarSwitch.getToggleState(); }

    /** Shows or hides the "Bipolar" label and switch (hidden ones get empty bounds). */
    void setBipolarControlsShown (bool shown);

    void buttonClicked (juce::Button*) override;
    void resized() override;

    SmallLabel bipolarLabel { "Bipolar" };
    OnOffButton bipolarSwitch;
    bool showBipolarControls = true;
};
