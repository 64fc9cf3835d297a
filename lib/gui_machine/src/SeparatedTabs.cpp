/*
 * Provides a bar of tab buttons and a stack of pages that shows one page at a time. The two
 * classes do not call each other here: the bar publishes selectedIndex through a change message,
 * and the owner of both has to pass it on. Both accept null entries, which still take up an index,
 * so loops over them must check for null.
 */
#include "gui_machine/SeparatedTabs.h"

#include <cmath>

SeparatedTabButtonBar::~SeparatedTabButtonBar()
{
    for (auto& b : buttons)
        if (b != nullptr)
            b->removeListener (this);
}

void SeparatedTabButtonBar::addTabButton (juce::Button* button)
{
    if (button != nullptr)
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    // Takes ownership. A null is stored as well, so later buttons keep the index the caller
    // expects.
    buttons.emplace_back (button);
    resized();
}

void SeparatedTabButtonBar::removeAllTabButtons()
{
    for (auto& b : buttons)
        if (b != nullptr)
        {
            b->removeListener (this);
            removeChildComponent (b.get());
        }
    buttons.clear();
}

juce::Button* SeparatedTabButtonBar::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

void SeparatedTabButtonBar::buttonClicked (juce::Button* clicked)
{
    int index = -1;
    for (int i = 0; i < (int) buttons.size(); ++i)
        if (buttons[(size_t) i].get() == clicked)
            index = i;

    // A click that leaves the button switched off clears the selection. One that leaves it on
    // selects it, or, if it was already selected and deselectOnSecondClick is set, switches it off
    // again. A change message follows in every case.
    if (index < 0 || clicked == nullptr || !clicked->getToggleState())
        selectedIndex = -1;
    else if (index != selectedIndex)
        selectedIndex = index;
    else if (deselectOnSecondClick)
    {
        clicked->setToggleState (false, juce::dontSendNotification);
        selectedIndex = -1;
    }
    sendChangeMessage();
}

// Out-of-range values are clamped, and -1 means no selection and switches every button off. Unlike
// a click, this sends no change message.
void SeparatedTabButtonBar::setCurrentTabIndex (int index)
{
    index = juce::jlimit (-1, (int) buttons.size() - 1, index);
    selectedIndex = index;
    if (index >= 0)
    {
        if (auto* b = buttons[(size_t) index].get())
            b->setToggleState (true, juce::dontSendNotification);
        return;
    }
    for (auto& b : buttons)
        if (b != nullptr)
            b->setToggleState (false, juce::dontSendNotification);
}

void SeparatedTabButtonBar::resized()
{
    if (buttons.empty())
        return;
    const auto font = juce::Font ("Grotesk Text 75", 800.0f, juce::Font::plain).withPointHeight (10.0f);
    int x = 0;
    for (auto& b : buttons)
    {
        if (b == nullptr)
            continue;
        // Each tab is as wide as its text plus 24 pixels until the bar is full; later tabs shrink,
        // down to zero width.
        const int remaining = juce::jmax (0, getWidth() - x);
        const int w = juce::jmin (remaining, (int) std::ceil (font.getStringWidthFloat (b->getButtonText())) + 24);
        b->setBounds (x, 0, w, getHeight());
        x += w;
    }
}

//==============================================================================
void SeparatedTabbedComponent::addTab (juce::Component* content)
{
    if (content != nullptr)
    {
        // A new page stays hidden until setCurrentTabIndex() picks it, and it gets its bounds at
        // the next resized().
        content->setVisible (false);
        addChildComponent (*content);
    }
    contents.emplace_back (content);
}

juce::Component* SeparatedTabbedComponent::getTabContent (int index) const
{
    return juce::isPositiveAndBelow (index, (int) contents.size()) ? contents[(size_t) index].get() : nullptr;
}

void SeparatedTabbedComponent::setCurrentTabIndex (int index)
{
    if (contents.empty())
        return;
    for (auto& c : contents)
        if (c != nullptr)
            c->setVisible (false);
    // Clamping means that -1, the bar's value for no selection, shows page 0. A null page leaves
    // everything hidden.
    if (auto* c = contents[(size_t) juce::jlimit (0, (int) contents.size() - 1, index)].get())
    {
        c->setVisible (true);
        c->toFront (false);
    }
    repaint();
}

void SeparatedTabbedComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    g.setColour (findColour (lineColourId));
    g.fillRect (0, 0, 2, getHeight());
}

void SeparatedTabbedComponent::resized()
{
    for (auto& c : contents)
        if (c != nullptr)
            c->setBounds (1, 0, juce::jmax (0, getWidth() - 1), getHeight());
}
