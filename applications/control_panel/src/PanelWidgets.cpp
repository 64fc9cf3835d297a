/*
 * Implements a horizontal slider with an optional title and an editable number, and a small label
 * that rules a line from its text to its right edge. The slider holds the value and the number
 * mirrors it: code sets both through setValue, and typed text is parsed by the slider and then
 * takes the same path.
 */
#include "control_panel/PanelWidgets.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"

#include <algorithm>

HorizontalSlider::HorizontalSlider (juce::String title, std::unique_ptr<VerticalSlider::ExtendedSlider> s)
    : titleText (std::move (title)), slider (std::move (s)), titleLabel (titleText)
{
    hue = 9;
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setRange (0.0, 127.0, 1.0);
    slider->setScrollWheelEnabled (false);
    slider->addListener (this);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    valueLabel.setFont (juce::Font (getHouseTypeface ("Grotesk Text 55")).withHeight (10.0f));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setMinimumHorizontalScale (1.0f);
    valueLabel.setEditable (true, true, true);
    valueLabel.addListener (this);
    addAndMakeVisible (*slider);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (valueLabel);
    showValue();
}

HorizontalSlider::~HorizontalSlider()
{
    slider->removeListener (this);
    valueLabel.removeListener (this);
}

void HorizontalSlider::showValue()
{
    // Sent without notification, since this object listens to the label and a change message would
    // come back through labelTextChanged and set the slider again.
    valueLabel.setText (juce::String (juce::roundToInt (slider->getValue())), juce::dontSendNotification);
}

void HorizontalSlider::setValue (int value, juce::NotificationType notification)
{
    // The comparison has to come before the slider is updated, because afterwards the old value is
    // gone and a change could not be detected.
    if (double (value) != slider->getValue())
        slider->decayHighlight (-1.0f);
    slider->setValue (value, notification);
    valueLabel.setText (juce::String (value), notification);
}

void HorizontalSlider::setHue (int newHue)
{
    hue = newHue;
    slider->setHue (newHue);
}

void HorizontalSlider::labelTextChanged (juce::Label*)
{
    // While the mouse is down the drag owns the value, so text changes that arrive then are not
    // fed back into the slider.
    if (slider->isMouseButtonDown())
        return;
    setValue (juce::roundToInt (slider->getValueFromText (valueLabel.getText())), juce::sendNotificationAsync);
}

void HorizontalSlider::editorShown (juce::Label*, juce::TextEditor& editor) { editor.setPopupMenuEnabled (false); }

void HorizontalSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    int x0 = 0;
    if (titleText.isNotEmpty())
    {
        // The title takes up to 52 pixels including an 8 pixel left inset, and the rest goes to
        // slider and number. With a title and a width of 200, layout 1 puts the slider at 52 with
        // width 102 and the number at 154 with width 46.
        titleLabel.setBounds (8, 0, std::min (w, 52) - 8, h);
        x0 = std::min (w, 52);
    }
    else
        titleLabel.setBounds ({});
    const int a = w - x0;
    if (valueLayout == 1)
    {
        valueLabel.setBounds (w - 46, (h - 22) / 2, 46, 22);
        slider->setBounds (x0, 0, a - 46, h);
    }
    else if (valueLayout == 2)
    {
        // The number is centred under the slider's share of the width, not the whole component:
        // for width 200 with a title it starts at 52 + (148 - 40) / 2 = 106.
        valueLabel.setBounds (x0 + (a - 40) / 2, h - 22, 40, 22);
        slider->setBounds (x0, 0, a, h - 22);
    }
    else
    {
        valueLabel.setBounds ({});
        slider->setBounds (x0, 0, a, h);
    }
}

LinedSmallLabel::LinedSmallLabel (const juce::String& text) : juce::Label ({}, text)
{
    setFont (juce::Font (getHouseTypeface ("Grotesk Text 75")).withHeight (12.0f));
    setMinimumHorizontalScale (1.0f);
    setBorderSize (juce::BorderSize<int> (0));
}

void LinedSmallLabel::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel());
    // Without this look and feel there is no drawLabel to use, so nothing is painted at all.
    if (laf == nullptr)
        return;
    setColour (juce::Label::textColourId, findColour (0x200110e, true));
    setColour (juce::Label::backgroundColourId, findColour (0x200111f, true));
    laf->drawLabel (g, *this);
    const float textWidth = float (getFont().getStringWidth (getText()));
    g.setColour (juce::Colour (0xff787878));
    // The rule starts 8 pixels after the text at half height, so text 60 pixels wide in a 200
    // pixel label gives a line from 68 to 200.
    g.drawLine (textWidth + 8.0f, float (getHeight()) / 2.0f, float (getWidth()), float (getHeight()) / 2.0f, 2.0f);
}
