#pragma once

#include <memory>
#include <utility>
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
    /** Laid out as that many columns (column layout). */
    RadioButtonSelector (const juce::String& titleText, int numColumns);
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

    /** Replaces the gap between buttons, lays out again and repaints. */
    void setButtonGap (int newGap);
    /** A live modulation range {low, high}, offsets from the selected button in fractions of the button
        range; the buttons it covers are marked. Repaints only when the pair changed. */
    void setModulationRange (std::pair<float, float> range);
    std::pair<float, float> getModulationRange() const noexcept { return modulationRange; }
    /** Whether the modulation range covers the button at that index. */
    bool isCoveredByModulation (int index) const;
    /** Whether `range` around choice `selected` of `count` choices covers choice `index`. */
    static bool rangeCovers (int selected, int count, std::pair<float, float> range, int index);

    void buttonClicked (juce::Button*) override;
    void setHue (int newHue) override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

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
    std::pair<float, float> modulationRange { 0.0f, 0.0f };
    void addChoice (juce::Button&);

    std::vector<std::unique_ptr<ColorfulActionButton>> buttons;
    std::vector<std::unique_ptr<ColourfulFontButton>> iconButtons;
    std::vector<juce::Button*> choices; ///< every choice in order, text and icon
};
