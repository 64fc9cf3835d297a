/*
 * Slider movement and both ends of a drag lead to showValue(), while edits of the value text
 * arrive through the juce::Label::Listener callbacks. The slider is handed in ready-made and owned
 * from then on.
 */
#pragma once
// Small widgets of the control panel: a titled horizontal slider with an editable value, and a label
// followed by a rule line.
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class HorizontalSlider : public juce::Component,
                         public MouseWheelValueChangeEnabler,
                         public juce::Label::Listener,
                         public juce::Slider::Listener,
                         public HasHue
{
public:
    // The slider must not be null, as setMouseWheelEnabled() dereferences it directly.
    HorizontalSlider (juce::String title, std::unique_ptr<VerticalSlider::ExtendedSlider> slider);
    ~HorizontalSlider() override;

    void setValue (int value, juce::NotificationType);
    void setHue (int newHue) override;
    void setMouseWheelEnabled (bool enabled) override { slider->setScrollWheelEnabled (enabled); }
    void resized() override;
    // Draws nothing itself; what shows comes from the child components.
    void paint (juce::Graphics&) override {}
    void sliderValueChanged (juce::Slider*) override { showValue(); }
    // A press that leaves the value unchanged sends no sliderValueChanged(), so the drag callbacks
    // call showValue() as well.
    void sliderDragStarted (juce::Slider*) override { showValue(); }
    void sliderDragEnded (juce::Slider*) override { showValue(); }
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;

    juce::String titleText;
    int valueLayout = 1;
    std::unique_ptr<VerticalSlider::ExtendedSlider> slider;
    SmallLabel titleLabel;
    SneakyLabel valueLabel;

private:
    void showValue();
};

class LinedSmallLabel : public juce::Label
{
public:
    explicit LinedSmallLabel (const juce::String& text);
    // Replaces juce::Label's own painting, so the text appears only if this override draws it.
    void paint (juce::Graphics&) override;
};
