#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HouseButtons.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/Labels.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** A titled group of mutually exclusive choice buttons laid out as a row or as columns; exactly one is lit.
    Subclasses add the buttons in their constructor and adjust the layout members. */
class RadioButtonSelector : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster, public HasHue
{
public:
    enum LayoutMode
    {
        rowLayout = 0,
        columnLayout = 1
    };
    enum TitlePosition
    {
        titleLeft = 0,
        titleAbove = 2,
        titleAboveLeft = 3,
        titleHidden = 4
    };
    static constexpr int radioGroup = 414141;

    explicit RadioButtonSelector (const juce::String& titleText);
    ~RadioButtonSelector() override;

    /** Adds a toggling choice button (no layout). */
    void addButton (const juce::String& text);
    /** Adds a toggling icon choice: one glyph of `font` (margin 4, bottom inset 0), after the choices so far. */
    void addIconButton (const juce::String& glyph, FontButton::FontFunction font);

    int getNumButtons() const noexcept { return (int) choices.size(); }
    /** The text choice at that index; nullptr for an icon choice or outside the range. */
    ColorfulActionButton* getButton (int index) const;
    /** Any choice at that index, text or icon; nullptr outside the range. */
    juce::Button* getChoice (int index) const;
    SmallLabel& getTitle() noexcept { return title; }

    /** The size of every choice button (its width and height). */
    virtual juce::Rectangle<int> getButtonBounds() const { return buttonBounds; }

    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;
    void resized() override;

    juce::Rectangle<int> buttonBounds { 0, 0, 32, 24 };
    int selectedIndex = 0;
    int layoutMode = rowLayout;
    int titlePosition = titleLeft;
    int columns = 1;
    juce::Colour hueColour { juce::Colours::transparentBlack };
    int gap = 2;

private:
    void layOutRow();
    void layOutColumns();

    SmallLabel title;
    void addChoice (juce::Button&);

    std::vector<std::unique_ptr<ColorfulActionButton>> buttons;
    std::vector<std::unique_ptr<ColourfulFontButton>> iconButtons;
    std::vector<juce::Button*> choices; ///< every choice in order, text and icon
};
