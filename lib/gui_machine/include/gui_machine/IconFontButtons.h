#pragma once

#include "gui_machine/FontButton.h"
#include "gui_machine/HasHue.h"

/** The pencil button of the kit scenes: a FontAwesome toggle. */
class EditButton : public FontButton
{
public:
    explicit EditButton (int index);

    int index;
};

/** An icon-font button filled with its hue. */
class ColourfulFontButton : public FontButton, public HasHue
{
public:
    enum ColourIds
    {
        glyphOffColourId = 0x20206204,
        glyphOnColourId = 0x20206205,
        backgroundOffColourId = 0x20206206,
        backgroundOnColourId = 0x20206207
    };

    ColourfulFontButton (const juce::String& text, FontFunction fontFunction);

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    void setHue (int newHue) override;
};

/** The delete button of the sound-slot table, drawn with the house icon font. */
class TrashbinButton : public FontButton
{
public:
    TrashbinButton();
};
