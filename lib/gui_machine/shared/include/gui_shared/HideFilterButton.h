#pragma once
// The sound library panels' toggle that folds their filter rows away: "HIDE FILTERS" with an arrow,
// "SHOW FILTERS" while on (filters hidden).

#include <juce_gui_basics/juce_gui_basics.h>

class HideFilterButton : public juce::TextButton
{
public:
    HideFilterButton();
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    /** The text box of the label for a button of this width. */
    juce::Rectangle<int> textBox() const;
};
