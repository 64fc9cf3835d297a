#pragma once
// A framework combo box whose list opens through the editors' menu runner, so that tests answer it headless.

#include <juce_gui_basics/juce_gui_basics.h>

class MenuSeamComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    /** Shows the items (the selected one ticked) through runMenu; a chosen item is selected and reported
        to the listeners at once, a dismissed list changes nothing. */
    void showPopup() override;
};
