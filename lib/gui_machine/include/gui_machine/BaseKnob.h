#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"

/** Lets the mouse wheel change a control's value only while a shared on/off value says so. */
class MouseWheelValueChangeEnabler
{
public:
    MouseWheelValueChangeEnabler();
    virtual ~MouseWheelValueChangeEnabler();

    /** Follows `shared` from now on, and applies its current state at once. */
    void referToValue (juce::Value& shared);

    /** Switches the control's own scroll-wheel handling. */
    virtual void setMouseWheelEnabled (bool enabled) = 0;

    class InternalListener : public juce::Value::Listener
    {
    public:
        explicit InternalListener (MouseWheelValueChangeEnabler& o) : owner (o) {}
        void valueChanged (juce::Value& v) override { owner.setMouseWheelEnabled ((bool) v.getValue()); }

        juce::Value value;
        MouseWheelValueChangeEnabler& owner;
    };

private:
    std::unique_ptr<InternalListener> internalListener;
};

/** The house rotary knob: a slider with an editable value label, a change highlight, its own listeners and
    mouse-wheel changes that follow the shared preference. Drawn by BaseKnob::LookAndFeelMethods. */
class BaseKnob : public juce::Slider,
                 public juce::Slider::Listener,
                 public juce::Label::Listener,
                 public MouseWheelValueChangeEnabler,
                 public HasHue
{
public:
    enum ColourIds
    {
        indicatorBackgroundColourId = 0x2000005,
        valueLabelTextColourId = 0x2000006,
        disabledColourId = 0x23388877
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawKnobTrack (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) = 0;
        virtual void drawKnobValue (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) = 0;
        virtual void drawKnobValueBipolar (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) = 0;
        virtual void drawKnobModulation (juce::Graphics&, BaseKnob&, bool isMouseOver) = 0;
        virtual void drawKnobModulationRange (juce::Graphics&, BaseKnob&, bool isMouseOver) = 0;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        /** The user changed the knob (drag, wheel, reset or typing). */
        virtual void knobValueChanged (BaseKnob&, double newValue) = 0;
    };

    explicit BaseKnob (juce::String name);
    ~BaseKnob() override;

    /** How the model sets the knob: ignored while the user drags it; a changed value starts the highlight. */
    void setKnobValue (double value, juce::NotificationType notification);

    /** Lowers the highlight by `step` while it is not below 0. */
    void decayHighlight (float step);

    void addListener (Listener*);
    void removeListener (Listener*);

    virtual void setSizeMode (int mode);
    virtual void setValueLabelPosition (int position);

    juce::Rectangle<int> getValueLabelBounds() const;

    void setTooltip (const juce::String&) override;
    void setMouseWheelEnabled (bool enabled) override;

    void mouseDown (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;

    /** The value as the value label writes it. */
    juce::String valueText (double value) const;

    float highlight = 0.0f;
    float modulationAmount = 0.0f;
    float modulationStart = 0.0f, modulationEnd = 0.0f;
    juce::String name;
    int sizeMode = 1;
    bool placeValueLabel = true;
    std::unique_ptr<SneakyLabel> valueLabel;
    int decimals = 0;
    double stepsPerUnit = 1.0;
    int valueLabelPosition = juce::Justification::centredBottom;

protected:
    /** Calls the listeners, last registered first; stops when one of them deletes the knob. */
    void callListeners (double value);

    void applyLabelColours();

private:
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseKnob)
};

/** A knob over 0 ... 127. */
class UnidirectionalKnob : public BaseKnob
{
public:
    explicit UnidirectionalKnob (juce::String name);
};

/** A knob over -64 ... 63. */
class DuodirectionalKnob : public BaseKnob
{
public:
    explicit DuodirectionalKnob (juce::String name);
};

/** A knob over the items of a list, showing the item's text (and optionally an icon) in place of a number. */
class ListKnob : public UnidirectionalKnob
{
public:
    ListKnob (juce::String name, int lastIndex, std::function<juce::String (double)> valueToText,
              std::function<juce::Path (double)> valueToIcon = {});

    void paint (juce::Graphics&) override;
    void enablementChanged() override {}
    void setSizeMode (int mode) override;

    /** Where the item text is drawn, for a text of that width. */
    juce::Rectangle<int> textBox (int textWidth) const;

    std::function<juce::String (double)> valueToText;
    std::function<juce::Path (double)> valueToIcon;
    juce::Font font;
};

/** A bipolar knob with 32,767 fine steps around the centre 16384 and a two-decimal read-out. */
class HighResKnob : public DuodirectionalKnob
{
public:
    explicit HighResKnob (juce::String name);
    ~HighResKnob() override;

    juce::String getTextFromValue (double value) override;
    void valueChanged() override;
    double snapValue (double attemptedValue, DragMode) override;
    void labelTextChanged (juce::Label*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void enablementChanged() override;
    void setValueLabelPosition (int position) override;
    void setTooltip (const juce::String&) override;

    /** How the model sets the knob. */
    void setHighResValue (double value);

    /** The display text of a slider position (the centre 16384 reads "0.00"). */
    static juce::String highResText (double valueAboveMinimum);

    double fineValue = 0.0;
    SneakyLabel fineLabel;

private:
    void refreshFineText();
};
