#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The velocity choice: OFF or one of three curves (icon glyphs), picked from a drop-down menu. Value 0..3. */
class VelButtonCombo : public juce::Component, public juce::SettableTooltipClient, public SafeChangeBroadcaster
{
public:
    /** One curve item of the menu: its glyph, bright and larger when ticked. */
    class FontPopupOption : public juce::PopupMenu::CustomComponent
    {
    public:
        FontPopupOption (const juce::String& glyph, bool ticked);
        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics&) override;

        const juce::String glyph;
        const bool ticked;
    };

    static constexpr int dragRepeatIntervalMs = 300;

    VelButtonCombo();

    /** The items: 1 "OFF", 2..4 the curve glyphs; the result of the menu is value + 1. */
    static constexpr const char* itemTexts[4] = { "OFF", "m", "n", "o" };

    /** Shows the menu through the editors' menu seam and applies the choice (0: dismissed, nothing changes). */
    void showMenu();

    /** The rightmost min(W, 26) px, where the arrow is drawn. */
    juce::Rectangle<int> arrowArea() const;
    /** The glyph of the arrow: angle up while the menu is open, else angle down. */
    juce::juce_wchar arrowGlyph() const noexcept { return menuOpen ? 0xf106 : 0xf107; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int value = 0;
    bool menuOpen = false;
};

/** The face of a modulation destination box: its text, framed, with an arrow that points up while open. The
    framework's button already takes a tooltip (it is a SettableTooltipClient). */
class ButtonWithArrow : public juce::Button
{
public:
    ButtonWithArrow();

    /** Repaints only when the flag changes. */
    void setOpen (bool open);
    bool isOpen() const noexcept { return open; }

    /** Where the text is drawn: 7.5 px inside the bounds when taller than 19 px, else 4 px. */
    juce::Rectangle<float> textArea() const;
    /** The 10 × 6 box the arrow is centred in. */
    juce::Rectangle<float> arrowBox() const;
    /** Colour 0x2002030, with the background's 0xff1e1e1e replaced by 0xff646464 so the frame shows. */
    juce::Colour frameColour() const;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    bool open = false;
};

/** A toggle switch: a track with a round knob that slides to the right when on. */
class OnOffButton : public juce::ToggleButton, public HasHue
{
public:
    OnOffButton();

    juce::Rectangle<float> trackBounds() const;
    /** e: the smaller of half the width and half the height, rounded. */
    float knobUnit() const;
    /** The knob's centre for a toggle position t (0 off, 1 on). */
    juce::Point<float> knobCentre (float t) const;
    float knobRadius (bool mouseOver, bool pressed) const;

    void setHue (int newHue) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** A jack indicator of the CV output page: cable, sleeve, ring and tip drawn from the right edge, the
    ring or (when `active`: the output is the tip) the tip lit in shade 0 of the hue. */
class TipRingComponent : public juce::Component, public HasHue
{
public:
    TipRingComponent() = default;

    /** Stores the flag, repaints and makes the indicator opaque. */
    void setActive (bool isActive);
    void paint (juce::Graphics&) override;

    bool active = false;
};

/** The text of the CV trigger polarity value: "V-Trig" for 0, "S-Trig" for any other whole value. */
juce::String triggerPolarityText (double value);
