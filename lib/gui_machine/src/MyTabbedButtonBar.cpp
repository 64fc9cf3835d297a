/*
 * Implements a tab bar whose buttons take their size, shape and drawing from a look-and-feel class
 * that has the bar's own LookAndFeelMethods. The bar owns the buttons, and each button refers back
 * to it for its index, colour and orientation. A click goes to setCurrentTabIndex, which updates
 * the toggle states, lays out the row and then notifies listeners and the currentTabChanged hook.
 * Adding or renaming a tab and resizing the bar lead to updateTabPositions, which scales the tabs
 * and hides those that do not fit.
 */
#include "gui_machine/MyTabbedButtonBar.h"

#include <cmath>

using namespace juce;

MyTabBarButton::MyTabBarButton (const String& name, MyTabbedButtonBar& bar) : Button (name), owner (bar) { setWantsKeyboardFocus (false); }

MyTabBarButton::~MyTabBarButton() = default;

// Gives -1 while the button is not yet in the bar's list, as during createTabButton.
int MyTabBarButton::getIndex() const { return owner.indexOfTabButton (this); }
Colour MyTabBarButton::getTabBackgroundColour() const { return owner.getTabBackgroundColour (getIndex()); }
bool MyTabBarButton::isFrontTab() const { return getToggleState(); }

void MyTabBarButton::setExtraComponent (Component* comp, ExtraComponentPlacement placement)
{
    // Takes ownership of comp and deletes the component held before.
    extraComponent.reset (comp);
    extraComponentPlacement = placement;
    if (comp != nullptr)
        addAndMakeVisible (comp);
    resized();
}

int MyTabBarButton::getBestTabLength (int depth)
{
    if (auto* lf = owner.houseMethods())
        return lf->getTabButtonBestWidth (*this, depth);
    return 0;
}

// The side that faces the content keeps its full extent; with tabs at the top, space comes off the
// left, right and top but not the bottom.
Rectangle<int> MyTabBarButton::getActiveArea() const
{
    auto r = getLocalBounds();
    const int space = owner.houseMethods() != nullptr ? owner.houseMethods()->getTabButtonSpaceAroundImage (owner) : 0;
    const auto o = owner.getOrientation();
    if (o != MyTabbedButtonBar::TabsAtLeft)
        r.removeFromRight (space);
    if (o != MyTabbedButtonBar::TabsAtRight)
        r.removeFromLeft (space);
    if (o != MyTabbedButtonBar::TabsAtBottom)
        r.removeFromTop (space);
    if (o != MyTabbedButtonBar::TabsAtTop)
        r.removeFromBottom (space);
    return r;
}

// Leaves extraArea as passed in when there is no extra component or no suitable look-and-feel, so
// callers start with an empty rectangle.
void MyTabBarButton::calcAreas (Rectangle<int>& extraArea, Rectangle<int>& textArea) const
{
    auto* lf = owner.houseMethods();
    textArea = getActiveArea();
    const int depth = owner.isVertical() ? textArea.getWidth() : textArea.getHeight();
    const int overlap = lf != nullptr ? lf->getTabButtonOverlap (owner, depth) : 0;
    if (overlap > 0)
    {
        if (owner.isVertical())
            textArea.reduce (0, overlap);
        else
            textArea.reduce (overlap, 0);
    }
    if (extraComponent != nullptr && lf != nullptr)
        extraArea = lf->getTabButtonExtraComponentBounds (*this, textArea, *extraComponent);
}

Rectangle<int> MyTabBarButton::getTextArea() const
{
    Rectangle<int> extraArea, textArea;
    calcAreas (extraArea, textArea);
    return textArea;
}

void MyTabBarButton::resized()
{
    if (extraComponent != nullptr)
    {
        Rectangle<int> extraArea, textArea;
        calcAreas (extraArea, textArea);
        if (!extraArea.isEmpty())
            extraComponent->setBounds (extraArea);
    }
}

void MyTabBarButton::paintButton (Graphics& g, bool isMouseOver, bool isMouseDown)
{
    if (auto* lf = owner.houseMethods())
        lf->drawTabButton (*this, g, isMouseOver, isMouseDown);
}

void MyTabBarButton::clicked (const ModifierKeys& mods)
{
    if (mods.isPopupMenu())
        owner.popupMenuClickOnTab (getIndex(), getButtonText());
    else
        owner.setCurrentTabIndex (getIndex());
}

// Only the tab shape given by the look-and-feel takes the mouse, so a click in a corner outside it
// can reach a neighbour that overlaps there.
bool MyTabBarButton::hitTest (int x, int y)
{
    auto* lf = owner.houseMethods();
    if (lf == nullptr)
        return false;
    Path shape;
    lf->createTabButtonShape (*this, shape, false, false);
    return shape.contains ((float) x, (float) y);
}

//==============================================================================
MyTabbedButtonBar::MyTabbedButtonBar (Orientation o) : orientation (o)
{
    // Clicks on bare bar space pass to whatever lies behind, while the buttons still receive
    // theirs.
    setInterceptsMouseClicks (false, true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

MyTabbedButtonBar::~MyTabbedButtonBar()
{
    // The buttons hold a reference to this bar, so they go while it is still whole.
    tabs.clear();
    extraTabsButton.reset();
}

// Returns null when the current look-and-feel lacks these methods; layout and painting are then
// skipped and the buttons ignore the mouse.
MyTabbedButtonBar::LookAndFeelMethods* MyTabbedButtonBar::houseMethods() const
{
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

void MyTabbedButtonBar::addTab (const String& name, Colour background)
{
    if (name.isEmpty())
        return;
    TabInfo info;
    info.name = name;
    info.colour = background;
    info.button.reset (createTabButton (name, (int) tabs.size()));
    if (info.button == nullptr)
        return;
    addAndMakeVisible (*info.button);
    tabs.push_back (std::move (info));
    resized();
    // The first tab added becomes the current one, which calls currentTabChanged before addTab
    // returns.
    if (currentTabIndex < 0)
        setCurrentTabIndex (0);
}

void MyTabbedButtonBar::clearTabs()
{
    tabs.clear();
    extraTabsButton.reset();
    setCurrentTabIndex (-1);
}

StringArray MyTabbedButtonBar::getTabNames() const
{
    StringArray names;
    for (const auto& t : tabs)
        names.add (t.name);
    return names;
}

Colour MyTabbedButtonBar::getTabBackgroundColour (int index) const
{
    return index >= 0 && index < getNumTabs() ? tabs[(size_t) index].colour : Colours::white;
}

void MyTabbedButtonBar::setTabName (int index, const String& name)
{
    if (!isPositiveAndBelow (index, getNumTabs()) || tabs[(size_t) index].name == name)
        return;
    tabs[(size_t) index].name = name;
    tabs[(size_t) index].button->setButtonText (name);
    resized();
}

void MyTabbedButtonBar::setTabBackgroundColour (int index, Colour colour)
{
    if (!isPositiveAndBelow (index, getNumTabs()) || tabs[(size_t) index].colour == colour)
        return;
    tabs[(size_t) index].colour = colour;
    repaint();
}

MyTabBarButton* MyTabbedButtonBar::getTabButton (int index) const
{
    return index >= 0 && index < getNumTabs() ? tabs[(size_t) index].button.get() : nullptr;
}

int MyTabbedButtonBar::indexOfTabButton (const MyTabBarButton* button) const
{
    for (int i = getNumTabs(); --i >= 0;)
        if (tabs[(size_t) i].button.get() == button)
            return i;
    return -1;
}

// An index outside the list deselects all tabs. Listeners hear of the change later through the
// message queue, but currentTabChanged runs at once, after the buttons and layout are up to date.
void MyTabbedButtonBar::setCurrentTabIndex (int index)
{
    if (index == currentTabIndex)
        return;
    if (index < 0 || index >= getNumTabs())
        index = -1;
    currentTabIndex = index;
    // Toggles without notification, so setting the states does not trigger clicks that would come
    // back here.
    for (int i = 0; i < getNumTabs(); ++i)
        tabs[(size_t) i].button->setToggleState (i == index, dontSendNotification);
    resized();
    sendChangeMessage();
    currentTabChanged (index, getCurrentTabName());
}

String MyTabbedButtonBar::getCurrentTabName() const { return currentTabIndex >= 0 ? tabs[(size_t) currentTabIndex].name : String(); }

void MyTabbedButtonBar::setMinimumTabScaleFactor (double newMinimumScale)
{
    minimumScale = newMinimumScale;
    resized();
}

void MyTabbedButtonBar::currentTabChanged (int, const String&) {}
void MyTabbedButtonBar::popupMenuClickOnTab (int, const String&) {}

MyTabBarButton* MyTabbedButtonBar::createTabButton (const String& tabName, int) { return new MyTabBarButton (tabName, *this); }

void MyTabbedButtonBar::paint (Graphics& g)
{
    if (auto* lf = houseMethods())
    {
        lf->drawTabbedButtonBarBackground (*this, g);
        lf->drawTabAreaBehindFrontButton (*this, g, getWidth(), getHeight());
    }
}

void MyTabbedButtonBar::resized() { updateTabPositions(); }

void MyTabbedButtonBar::lookAndFeelChanged()
{
    // The extras button was made by the old look-and-feel; layout makes a new one if it is still
    // needed.
    extraTabsButton.reset();
    resized();
}

// Lays the visible tabs out in a row. It measures each at its best length, shrinks them together
// no further than minimumScale, and if they still do not fit, asks for an extras button and hides
// the tabs at the end.
void MyTabbedButtonBar::updateTabPositions()
{
    auto* lf = houseMethods();
    if (lf == nullptr || getWidth() == 0 || getHeight() == 0)
        return;

    const int depth = isVertical() ? getWidth() : getHeight();
    int length = isVertical() ? getHeight() : getWidth();

    const int overlap = lf->getTabButtonOverlap (*this, depth) + 2 * lf->getTabButtonSpaceAroundImage (*this);
    std::vector<int> best (tabs.size());
    // Neighbours share overlap pixels, so three tabs of 100 with an overlap of 10 need 10 + 3 * 90
    // = 280.
    int total = jmax (0, overlap);
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        best[i] = tabs[i].button->getBestTabLength (depth);
        total += best[i] - overlap;
        tabs[i].button->overlapPixels = jmax (0, overlap / 2);
    }

    double scale = total > length ? jmax (minimumScale, (double) length / (double) total) : 1.0;
    size_t numVisible = tabs.size();

    // Still too long only when minimumScale stopped the shrinking: 280 at 0.8 is 224, which does
    // not fit a length of 200.
    if ((int) (total * scale) > length)
    {
        if (extraTabsButton == nullptr)
        {
            extraTabsButton.reset (lf->createTabBarExtrasButton());
            if (extraTabsButton != nullptr)
            {
                addAndMakeVisible (*extraTabsButton);
                extraTabsButton->setAlwaysOnTop (true);
                extraTabsButton->setTriggeredOnMouseDown (true);
            }
        }
        if (extraTabsButton != nullptr)
        {
            // A horizontal bar 200 long and 30 deep gets a button of 21, leaving 178 for the tabs.
            const int size = jmin (roundToInt (0.7 * getHeight()), roundToInt (0.7 * getWidth()));
            extraTabsButton->setSize (size, size);
            if (isVertical())
                extraTabsButton->setCentrePosition (getWidth() / 2, getHeight() - size / 2 - 1);
            else
                extraTabsButton->setCentrePosition (getWidth() - size / 2 - 1, getHeight() / 2);
            length -= size + 1;
        }

        // As many tabs as fit at the minimum scale, then the scale that fills the space.
        int visibleTotal = jmax (0, overlap);
        numVisible = 0;
        for (size_t i = 0; i < tabs.size(); ++i)
        {
            const int next = visibleTotal + best[i] - overlap;
            // The first tab is shown however little room there is. With 178 left and a minimum
            // scale of 0.8, two tabs need 152 and a third would need 224, so two stay and then
            // grow to a scale of 178 / 190, about 0.94.
            if (numVisible > 0 && (int) (next * minimumScale) > length)
                break;
            visibleTotal = next;
            ++numVisible;
        }
        total = visibleTotal;
        scale = total > length ? jmax (minimumScale, (double) length / (double) total) : 1.0;
    }
    else
    {
        extraTabsButton.reset();
    }

    // The row ends 12 px before the bar's far edge.
    const int barLength = isVertical() ? getHeight() : getWidth();
    int p = barLength - (int) (total * scale) - 12;
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        auto& button = *tabs[i].button;
        if (i < numVisible)
        {
            const int tabLength = roundToInt (best[i] * scale);
            if (isVertical())
                button.setBounds (0, p, getWidth(), tabLength);
            else
                button.setBounds (p, 0, tabLength, getHeight());
            // Each tab goes behind the ones before it, so earlier tabs cover the overlap of later
            // ones until the current tab is raised after the loop.
            button.toBack();
            button.setVisible (true);
            p += tabLength - overlap;
        }
        else
        {
            button.setVisible (false);
        }
    }

    if (auto* current = getTabButton (currentTabIndex))
        current->toFront (false);
}
