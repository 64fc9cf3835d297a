/*
 * Implements a panel with a heading above one content component, a strip of exclusive tab buttons,
 * and a tabbed panel that combines them. A click on the strip stores the index and sends a change
 * message, and StaticTabSet reacts by choosing the page and laying itself out again. Page
 * visibility is decided in StaticTabSet::resized(), so currentIndex has to be set before that
 * runs.
 */
#include "gui_machine/StaticPanel.h"

#include <cmath>

#include "gui_machine/CustomTabButton.h"

namespace Zandorix
{

StaticPanel::StaticPanel() : heading (juce::String())
{
    setComponentID ("StaticPanel");
    setOpaque (true);
    addAndMakeVisible (heading);
}

void StaticPanel::setHeadingText (const juce::String& text) { heading.setText (text, juce::dontSendNotification); }

void StaticPanel::setTitle (const juce::String& title)
{
    heading.setText (title, juce::dontSendNotification);
    setName (title);
}

// Takes ownership and deletes the previous content. It does no layout, so the new content has no
// bounds from here until resized() runs, whereas setContent() lays it out at once.
void StaticPanel::setContentComponent (juce::Component* newContent)
{
    // Detach the old content from the panel before it is destroyed.
    if (content != nullptr)
        removeChildComponent (content.get());
    content.reset (newContent);
    if (content != nullptr)
        addAndMakeVisible (*content);
}

void StaticPanel::setContent (std::unique_ptr<juce::Component> newContent)
{
    if (content != nullptr)
        removeChildComponent (content.get());
    content = std::move (newContent);
    if (content != nullptr)
        addAndMakeVisible (*content);
    resized();
}

void StaticPanel::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawStaticPanel (g, *this, isMouseOver (true));
}

void StaticPanel::resized()
{
    const int w = getWidth();
    // A panel shorter than the heading gives it all the height, which leaves the content with
    // zero.
    const int h = juce::jmin (getHeight(), headingHeight);
    heading.setBounds (0, 1, w, juce::jmax (0, h - 1));
    if (content != nullptr)
        content->setBounds (0, h, w, getHeight() - h);
}

} // namespace Zandorix

//==============================================================================
StaticPanelButtons::StaticPanelButtons() { setSize (200, 300); }

StaticPanelButtons::~StaticPanelButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

void StaticPanelButtons::addButton (const juce::String& name)
{
    auto button = std::make_unique<CustomTabButton> (name, juce::String());
    button->setClickingTogglesState (true);
    // The shared group id makes the buttons switch each other off.
    button->setRadioGroupId (1);
    button->setComponentID ("tabbtn");
    addAndMakeVisible (*button);
    button->addListener (this);
    buttons.push_back (std::move (button));
}

CustomTabButton* StaticPanelButtons::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

void StaticPanelButtons::clickButton (int index)
{
    // triggerClick() is asynchronous, so buttonClicked() runs later and selectedIndex is unchanged
    // when this returns.
    if (auto* b = getButton (index))
        b->triggerClick();
}

void StaticPanelButtons::buttonClicked (juce::Button* clicked)
{
    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        if (buttons[(size_t) i].get() != clicked)
            continue;
        // Staying silent on a repeated index ends the loop with StaticTabSet::sourceUpdated(),
        // which clicks the button again in response to each message.
        if (i != selectedIndex)
        {
            selectedIndex = i;
            sendChangeMessage();
        }
        return;
    }
}

void StaticPanelButtons::resized()
{
    if (buttons.empty())
        return;

    const auto font = juce::Font ("Grotesk Text 75", 800.0f, juce::Font::plain).withPointHeight (10.0f);
    // Tabs are packed against the right edge with 2 pixels free. At width 202, tabs 50 and 60 wide
    // take x = 90 to 140 and 140 to 200. When space is short, the first tabs shrink.
    int right = juce::jmax (0, getWidth() - 2);
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        int w = (int) std::ceil (font.getStringWidthFloat ((*it)->getButtonText())) + 12;
        w = juce::jmin (w, right);
        right -= w;
        (*it)->setBounds (right, 0, w, getHeight());
    }
}

namespace Zandorix
{

//==============================================================================
StaticTabSet::StaticTabSet()
{
    setName ("StaticTabSet");
    tabButtons.addChangeListener (this);
    addAndMakeVisible (tabButtons);
    // The heading covers the same strip as the tab buttons, so it has to lie behind them to leave
    // them visible and clickable.
    getHeading().toBack();
}

StaticTabSet::~StaticTabSet() { tabButtons.removeChangeListener (this); }

void StaticTabSet::addTab (const juce::String& name, juce::Component* content)
{
    jassert (content != nullptr);
    tabButtons.addButton (name);
    if (content == nullptr)
        return;
    addAndMakeVisible (*content);
    content->setSize (getWidth(), getHeight());
    // The set owns the page from here on.
    contents.emplace_back (content);
}

juce::Component* StaticTabSet::getTabContent (int index) const
{
    return juce::isPositiveAndBelow (index, (int) contents.size()) ? contents[(size_t) index].get() : nullptr;
}

void StaticTabSet::selectFirstTab()
{
    if (contents.empty())
        return;
    // Set directly, because the click arrives later and sends nothing if button 0 is already the
    // selected one. For the same reason the change message is sent here explicitly.
    currentIndex = 0;
    tabButtons.clickButton (0);
    contents.front()->resized();
    sendChangeMessage();
}

void StaticTabSet::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &tabButtons || contents.empty())
        return;
    // Clamped to the pages that exist, so an index of -1 selects page 0.
    currentIndex = juce::jlimit (0, (int) contents.size() - 1, tabButtons.selectedIndex);
    // Brings the button in line with the clamped index. If the index was not altered, the click
    // causes no further message.
    tabButtons.clickButton (currentIndex);
    resized();
    if (auto* c = getTabContent (currentIndex))
        c->setVisible (true);
    sendChangeMessage();
}

void StaticTabSet::resized()
{
    const int w = getWidth();
    const int h = juce::jmin (getHeight(), headingHeight);
    tabButtons.setBounds (0, 4, w, juce::jmax (0, h - 4));
    getHeading().setBounds (0, 0, w, h);
    // Hide every page while placing it, then show the current one. This makes resized() the page
    // switch as well as the layout.
    for (auto& c : contents)
    {
        c->setBounds (0, h, w, getHeight() - h);
        c->setVisible (false);
    }
    if (auto* c = getTabContent (currentIndex))
        c->setVisible (true);
}

} // namespace Zandorix
