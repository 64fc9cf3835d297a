/*
 * Pairs a tab bar with one content component per tab and shows the content of the current tab. The
 * nested bar forwards its tab changes to changeCallback, which swaps the visible child, lays out
 * again and then calls the currentTabChanged hook. Tabs and contents are matched by index alone,
 * and clearTabs deletes the contents that carry the ownership mark. resized and contentArea split
 * the bounds in the same way, so a change to one must be made in the other.
 */
#include "gui_machine/MyTabbedComponent.h"

namespace
{
const juce::Identifier deleteByTabComp ("deleteByTabComp_");

void deleteIfOwned (juce::Component* c)
{
    if (c != nullptr && (bool) c->getProperties()[deleteByTabComp])
        delete c;
}
} // namespace

/** The bar of a tabbed component: forwards tab changes, pop-up clicks and button creation to it. */
struct MyTabbedComponent::ButtonBar : public MyTabbedButtonBar
{
    ButtonBar (MyTabbedComponent& o, Orientation orientation) : MyTabbedButtonBar (orientation), owner (o) {}

    void currentTabChanged (int newIndex, const juce::String& newName) override { owner.changeCallback (newIndex, newName); }
    void popupMenuClickOnTab (int index, const juce::String& name) override { owner.popupMenuClickOnTab (index, name); }
    MyTabBarButton* createTabButton (const juce::String& name, int index) override { return owner.createTabButton (name, index); }

    MyTabbedComponent& owner;
};

MyTabbedComponent::MyTabbedComponent (MyTabbedButtonBar::Orientation orientation)
{
    tabs = std::make_unique<ButtonBar> (*this, orientation);
    addAndMakeVisible (*tabs);
}

MyTabbedComponent::~MyTabbedComponent()
{
    // Clearing the tabs can call back through the bar into this object, so it must happen before
    // the bar is destroyed.
    clearTabs();
    tabs.reset();
}

void MyTabbedComponent::addTab (const juce::String& name, juce::Colour background, juce::Component* content)
{
    // Goes in before the bar's tab, since adding the first tab calls changeCallback at once and
    // that looks the content up. A null content still takes a slot to keep the indices matched.
    contentComponents.emplace_back (content);
    // Marks the content as owned, so clearTabs deletes it.
    if (content != nullptr)
        content->getProperties().set (deleteByTabComp, true);
    tabs->addTab (name, background);
    resized();
}

void MyTabbedComponent::clearTabs()
{
    // The shown panel is detached first, so the callback from the bar finds nothing to swap; the
    // contents are deleted only after the bar has let go of its tabs.
    if (panelComponent != nullptr)
    {
        panelComponent->setVisible (false);
        removeChildComponent (panelComponent.getComponent());
        panelComponent = nullptr;
    }
    tabs->clearTabs();
    for (auto& c : contentComponents)
        deleteIfOwned (c.getComponent());
    contentComponents.clear();
}

juce::Component* MyTabbedComponent::getTabContentComponent (int index) const
{
    return juce::isPositiveAndBelow (index, (int) contentComponents.size()) ? contentComponents[(size_t) index].getComponent() : nullptr;
}

void MyTabbedComponent::setTabName (int index, const juce::String& name)
{
    if (!juce::isPositiveAndBelow (index, getNumTabs()) || tabs->getTabButton (index) == nullptr)
        return;
    tabs->setTabName (index, name); // lays the bar out again when the name differs
}

void MyTabbedComponent::changeCallback (int newIndex, const juce::String& newName)
{
    auto* newPanel = getTabContentComponent (newIndex);
    // Switching between tabs that give the same component, or none, skips the swap but still lays
    // out and notifies.
    if (newPanel != panelComponent.getComponent())
    {
        if (panelComponent != nullptr)
        {
            panelComponent->setVisible (false);
            removeChildComponent (panelComponent.getComponent());
        }
        panelComponent = newPanel;
        if (newPanel != nullptr)
        {
            // Added without a look-and-feel notification and left where it is in the z-order.
            addChildComponent (newPanel, -1);
            newPanel->setVisible (true);
        }
        repaint();
    }
    resized();
    currentTabChanged (newIndex, newName);
}

void MyTabbedComponent::currentTabChanged (int, const juce::String&) {}
void MyTabbedComponent::popupMenuClickOnTab (int, const juce::String&) {}

MyTabBarButton* MyTabbedComponent::createTabButton (const juce::String& tabName, int) { return new MyTabBarButton (tabName, *tabs); }

juce::Rectangle<int> MyTabbedComponent::contentArea() const
{
    auto area = getLocalBounds();
    switch (tabs->getOrientation())
    {
        case MyTabbedButtonBar::TabsAtTop: area.removeFromTop (tabDepth); break;
        case MyTabbedButtonBar::TabsAtBottom: area.removeFromBottom (tabDepth); break;
        case MyTabbedButtonBar::TabsAtLeft: area.removeFromLeft (tabDepth); break;
        case MyTabbedButtonBar::TabsAtRight: area.removeFromRight (tabDepth); break;
    }
    return area;
}

void MyTabbedComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TabbedComponent::backgroundColourId));

    const auto content = contentArea();
    g.setColour (tabs->getTabBackgroundColour (getCurrentTabIndex()));
    g.fillRect (content);

    if (outlineThickness > 0)
    {
        // Taking the inner rectangle away leaves just a frame of outlineThickness inside the
        // content's edge.
        juce::RectangleList<int> outline (content);
        outline.subtract (content.reduced (outlineThickness));
        g.setColour (findColour (juce::TabbedComponent::outlineColourId));
        g.fillRectList (outline);
    }
}

// With tabs at the top, a 400 x 300 component, tabDepth 30 and outlineThickness 2 give the
// contents 396 x 266 at (2, 32). Hidden contents are sized too.
void MyTabbedComponent::resized()
{
    auto area = getLocalBounds();
    switch (tabs->getOrientation())
    {
        case MyTabbedButtonBar::TabsAtTop:
            tabs->setBounds (area.removeFromTop (tabDepth).withTrimmedLeft (edgeIndent).withTrimmedRight (edgeIndent));
            break;
        case MyTabbedButtonBar::TabsAtBottom:
            tabs->setBounds (area.removeFromBottom (tabDepth).withTrimmedLeft (edgeIndent).withTrimmedRight (edgeIndent));
            break;
        case MyTabbedButtonBar::TabsAtLeft:
            tabs->setBounds (area.removeFromLeft (tabDepth).withTrimmedTop (edgeIndent).withTrimmedBottom (edgeIndent));
            break;
        case MyTabbedButtonBar::TabsAtRight:
            tabs->setBounds (area.removeFromRight (tabDepth).withTrimmedTop (edgeIndent).withTrimmedBottom (edgeIndent));
            break;
    }
    const auto content = area.reduced (outlineThickness);
    for (auto& c : contentComponents)
        if (c != nullptr)
            c->setBounds (content);
}

// Contents not on show are not children of this component, so JUCE does not pass the change on to
// them.
void MyTabbedComponent::lookAndFeelChanged()
{
    for (auto& c : contentComponents)
        if (c != nullptr)
            c->lookAndFeelChanged();
}
