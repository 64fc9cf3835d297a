#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/HasHue.h"

/** An action button filled with its hue, used for choice buttons. */
class ColorfulActionButton : public ActionButton
{
public:
    using ActionButton::ActionButton;

    void setHue (int newHue) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** An action button that draws its own text in a font its owner assigns (icon buttons). */
class FontActionButton : public ActionButton
{
public:
    explicit FontActionButton (const juce::String& text = {});

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    /** The text's font; painting sets it to 14 points. */
    juce::Font font;

    /** The area the text is fitted into, for a font of that height. */
    static juce::Rectangle<int> textArea (int width, int height, float fontHeight);
};

/** The play button of sample and storage lists; subclasses start a preview while it is held down. */
class PreviewButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        iconColourId = 0x2301293
    };

    PreviewButton();
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
};

/** A toggling text button in the house colour scheme. */
class TextToggleButton : public juce::TextButton
{
public:
    explicit TextToggleButton (const juce::String& text = {});
    void resized() override {}
};

/** The scene button of the kit page: a toggle that draws its own background. */
class SceneButton : public TextToggleButton
{
public:
    enum ColourIds
    {
        backgroundOffColourId = 0x23a9338,
        backgroundOnColourId = 0x23a9339,
        textOffColourId = 0x23a933a,
        textOnColourId = 0x23a933b
    };

    explicit SceneButton (int sceneNumber);

    void setTrackText (const juce::String&);
    void setNameText (const juce::String&);
    void setValueText (const juce::String&);
    void paint (juce::Graphics&) override;

    int sceneNumber;
    juce::String trackText { "Track" }, nameText { "Name" }, valueText { "48" };
};

/** A text label with a small sliding on/off switch. */
class LabeledOnOffButton : public juce::Button, public HasHue
{
public:
    enum ColourIds
    {
        labelTextColourId = 0x2306501,
        knobOffColourId = 0x2306502,
        trackOffColourId = 0x2306503,
        backgroundColourId = 0x2306506
    };

    LabeledOnOffButton();
    explicit LabeledOnOffButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    void colourChanged() override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The switch's track and knob for the current size, layout and state. */
    juce::Rectangle<int> trackBounds() const;
    juce::Rectangle<int> knobBounds() const;

    bool vertical = false;
};
