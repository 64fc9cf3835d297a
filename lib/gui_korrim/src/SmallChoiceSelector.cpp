/*
 * Holds a group of buttons of which one is the current choice, and owns them. A click moves the
 * choice and sends a change message, while setSelectedIndex moves it without one, so code can
 * follow a model value without an echo.
 */
#include "gui_korrim/SmallChoiceSelector.h"

#include <algorithm>

namespace Korrim
{
SmallChoiceSelector::SmallChoiceSelector (std::vector<std::unique_ptr<ActionButton>> choiceButtons) : buttons (std::move (choiceButtons))
{
    // Null entries are dropped first, so indices count the buttons that remain: for a, null, b the
    // index of b is 1.
    buttons.erase (std::remove (buttons.begin(), buttons.end(), nullptr), buttons.end());
    for (auto& b : buttons)
    {
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setRadioGroupId (radioGroup, juce::dontSendNotification);
        // Clicks must not flip the state themselves, or clicking the current choice would switch
        // it off. buttonClicked sets it instead.
        b->setClickingTogglesState (false);
    }
    if (!buttons.empty())
        buttons.front()->setToggleState (true, juce::dontSendNotification);
}

SmallChoiceSelector::~SmallChoiceSelector()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

void SmallChoiceSelector::setSelectedIndex (int index)
{
    // Without a button the upper limit below would be -1, leaving no valid index to clamp to.
    if (buttons.empty())
        return;
    if (juce::isPositiveAndBelow (selectedIndex, getNumButtons()))
        buttons[static_cast<size_t> (selectedIndex)]->setToggleState (false, juce::dontSendNotification);
    // Out-of-range requests are clamped: with three buttons, 7 selects index 2 and -1 selects
    // index 0.
    selectedIndex = juce::jlimit (0, getNumButtons() - 1, index);
    buttons[static_cast<size_t> (selectedIndex)]->setToggleState (true, juce::dontSendNotification);
    repaint();
}

void SmallChoiceSelector::buttonClicked (juce::Button* clicked)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == clicked)
        {
            if (juce::isPositiveAndBelow (selectedIndex, getNumButtons()))
                buttons[static_cast<size_t> (selectedIndex)]->setToggleState (false, juce::dontSendNotification);
            clicked->setToggleState (true, juce::dontSendNotification);
            // Stored before the message goes out, so listeners read the new index. Clicking the
            // current choice again also sends a message.
            selectedIndex = static_cast<int> (i);
            sendChangeMessage();
            return;
        }
}

void SmallChoiceSelector::setHue (int newHue)
{
    for (auto* child : getChildren())
        if (auto* h = dynamic_cast<HasHue*> (child))
            h->setHue (newHue);
}

void SmallChoiceSelector::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    for (auto& b : buttons)
        b->setTooltip (text);
}
} // namespace Korrim
