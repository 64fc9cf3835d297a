#pragma once

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"

/** A bipolar knob that draws a small fade-in/fade-out curve and a position dot. */
class FadeSlider : public BaseKnob
{
public:
    enum ColourIds
    {
        labelTextColourId = 0x20B1012
    };

    explicit FadeSlider (juce::String name);

    void lookAndFeelChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The curve's corner points for a value, in its 30 x 18 box. */
    static std::array<juce::Point<float>, 3> curvePoints (int value);
    void updateCurve (int value);

    juce::Path curve;

private:
    void applyColours();
};

/** A titled vertical fader with an editable value field; a hue given to the panel reaches the fader. */
class VerticalSlider : public zandorix::Panel, public MouseWheelValueChangeEnabler, public juce::Label::Listener
{
public:
    /** The fader inside, drawn by the look-and-feel in its hue with the change highlight. */
    class ExtendedSlider : public juce::Slider, public HasHue
    {
    public:
        ExtendedSlider() = default;

        void mouseDown (const juce::MouseEvent&) override;
        void setHue (int newHue) override { hue = newHue; }
        void setValueHighlighted (double value, juce::NotificationType);
        /** A negative step restarts the highlight; otherwise lowers it while it is not below 0. */
        void decayHighlight (float step);

        float highlight = 0.0f;
    };

    VerticalSlider (juce::String name, std::unique_ptr<ExtendedSlider> slider);
    ~VerticalSlider() override;

    virtual void setValue (int value, juce::NotificationType);
    void decayHighlight (float step);

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void setMouseWheelEnabled (bool enabled) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String name;
    std::unique_ptr<SmallLabel> title;
    std::unique_ptr<ExtendedSlider> slider;
    std::unique_ptr<SneakyLabel> valueLabel;
    juce::Colour backgroundColour { 0xff1e1e1e };
};

/** A compact bracketed number field dragged like a knob; the mouse wheel never changes it. */
class TextBoxSlider : public juce::Slider, public HasHue
{
public:
    explicit TextBoxSlider (std::function<juce::Path (double)> valueToIcon = {});
    /** A box whose text comes from a value-to-text function; an empty function keeps the plain number. */
    explicit TextBoxSlider (std::function<juce::String (double)> valueToText);

    void paint (juce::Graphics&) override;

    /** The 48-pixel box. */
    void useWideBox() noexcept { boxWidthMode = 2; }
    void setDisabledText (const juce::String& text)
    {
        disabledText = text;
        repaint();
    }

    /** Width of the bracketed box for the current mode. */
    int boxWidth() const noexcept { return boxWidthMode == 0 ? 24 : (boxWidthMode == 1 ? 32 : 48); }
    /** The text shown for the current value. */
    juce::String displayText();

    juce::String disabledText;
    int boxWidthMode = 0;
    /** Whether a box whose minimum is negative puts "+" before values of 0 and above. */
    bool showPlusSign = true;
    std::function<juce::Path (double)> valueToIcon;
};

/** A number box over 0..32512 (0.00 to 127.00) showing its value as 8.8 fixed point. */
class HighResultionTextBoxSlider : public TextBoxSlider
{
public:
    HighResultionTextBoxSlider();

    juce::String getTextFromValue (double value) override;
};

/** A horizontal display bar with a value dot and a modulation range. */
class ModulationSlider : public juce::Component, public HasHue
{
public:
    ModulationSlider();

    void setValue (double v);
    /** The value range; repaints when it changed. */
    void setRange (double newMinimum, double newMaximum);
    /** The colour of the value dot. */
    void setMarkerColour (juce::Colour colour);
    /** The live modulation range {start, end}, offsets in fractions of the range; repaints only when
        either number changed. */
    void setModulationRange (std::pair<float, float> range);
    void paint (juce::Graphics&) override;

    /** Position along the bar of a value offset (a fraction of the range) from the current value. */
    float positionOf (float offset) const;

    juce::Colour dotColour { 0xff1f1f1f };
    double minimum = 0.0, maximum = 127.0, value = 0.0;
    float modulationStart = 0.0f, modulationEnd = 0.0f;
};

/** A circular status light: 0 off, 1 ... 4 lit in one of four colours. */
class Led : public juce::Component
{
public:
    enum ColourIds
    {
        offColourId = 0x2091239,
        state1ColourId = 0x209123A,
        state2ColourId = 0x209123B,
        state3ColourId = 0x209123C,
        state4ColourId = 0x209123D
    };

    Led();

    void setState (int s);
    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::String name;
    int state = 1;
    juce::Colour backgroundColour { 0xff1e1e1e };
};
