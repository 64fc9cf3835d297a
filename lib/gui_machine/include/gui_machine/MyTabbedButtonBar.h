#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

class MyTabbedButtonBar;

/** One tab of a MyTabbedButtonBar; drawn, measured and hit-tested through MyTabbedButtonBar::LookAndFeelMethods. */
class MyTabBarButton : public juce::Button
{
public:
    enum ExtraComponentPlacement
    {
        beforeText,
        afterText
    };

    MyTabBarButton (const juce::String& name, MyTabbedButtonBar& owner);
    ~MyTabBarButton() override;

    MyTabbedButtonBar& getTabbedButtonBar() const noexcept { return owner; }
    int getIndex() const;
    juce::Colour getTabBackgroundColour() const;
    bool isFrontTab() const;

    /** Takes ownership of a component shown beside the text. */
    void setExtraComponent (juce::Component*, ExtraComponentPlacement);
    juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }
    ExtraComponentPlacement getExtraComponentPlacement() const noexcept { return extraComponentPlacement; }

    int getBestTabLength (int depth);

    /** The area the tab draws in: its bounds less the look-and-feel's space around it (not on the bar side). */
    juce::Rectangle<int> getActiveArea() const;
    /** The active area less the extra component. */
    juce::Rectangle<int> getTextArea() const;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void clicked (const juce::ModifierKeys&) override;
    bool hitTest (int x, int y) override;
    void resized() override;

    int overlapPixels = 0;

private:
    void calcAreas (juce::Rectangle<int>& extraArea, juce::Rectangle<int>& textArea) const;

    MyTabbedButtonBar& owner;
    std::unique_ptr<juce::Component> extraComponent;
    ExtraComponentPlacement extraComponentPlacement = afterText;
};

/** The house tab bar: tabs laid out from the right, drawn through MyTabbedButtonBar::LookAndFeelMethods. */
class MyTabbedButtonBar : public juce::Component, public juce::ChangeBroadcaster
{
public:
    enum Orientation
    {
        TabsAtTop,
        TabsAtBottom,
        TabsAtLeft,
        TabsAtRight
    };

    /** The framework tab bar's drawing interface for this bar. The two metrics take the bar as well: with the
        framework's signatures one look-and-feel could not give this bar and the framework's bar different
        values. */
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual int getTabButtonSpaceAroundImage (const MyTabbedButtonBar&) = 0;
        virtual int getTabButtonOverlap (const MyTabbedButtonBar&, int tabDepth) = 0;
        virtual int getTabButtonBestWidth (MyTabBarButton&, int tabDepth) = 0;
        virtual juce::Rectangle<int> getTabButtonExtraComponentBounds (const MyTabBarButton&, juce::Rectangle<int>& textArea,
                                                                       juce::Component& extraComponent) = 0;
        virtual void drawTabButton (MyTabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) = 0;
        virtual void drawTabButtonText (MyTabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) = 0;
        virtual void drawTabbedButtonBarBackground (MyTabbedButtonBar&, juce::Graphics&) = 0;
        virtual void drawTabAreaBehindFrontButton (MyTabbedButtonBar&, juce::Graphics&, int w, int h) = 0;
        virtual void createTabButtonShape (MyTabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) = 0;
        virtual void fillTabButtonShape (MyTabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver, bool isMouseDown) = 0;
        virtual juce::Button* createTabBarExtrasButton() = 0;
    };

    explicit MyTabbedButtonBar (Orientation);
    ~MyTabbedButtonBar() override;

    Orientation getOrientation() const noexcept { return orientation; }
    bool isVertical() const noexcept { return orientation == TabsAtLeft || orientation == TabsAtRight; }
    int getThickness() const noexcept { return isVertical() ? getWidth() : getHeight(); }

    /** Appends a tab (an empty name is ignored); the first tab added becomes the current one. */
    void addTab (const juce::String& name, juce::Colour background);
    void clearTabs();
    int getNumTabs() const noexcept { return (int) tabs.size(); }
    juce::StringArray getTabNames() const;
    juce::Colour getTabBackgroundColour (int index) const;
    /** Renames a tab (button text too) and lays out when the name differs; outside the tabs nothing. */
    void setTabName (int index, const juce::String& name);
    /** Recolours a tab and repaints when the colour differs; outside the tabs nothing. */
    void setTabBackgroundColour (int index, juce::Colour colour);
    MyTabBarButton* getTabButton (int index) const;
    int indexOfTabButton (const MyTabBarButton*) const;

    /** Makes a tab current (outside the tabs: none); broadcasts a change whenever the index changes. */
    void setCurrentTabIndex (int index);
    int getCurrentTabIndex() const noexcept { return currentTabIndex; }
    juce::String getCurrentTabName() const;

    void setMinimumTabScaleFactor (double newMinimumScale);

    virtual void currentTabChanged (int newIndex, const juce::String& newName);
    virtual void popupMenuClickOnTab (int tabIndex, const juce::String& tabName);
    virtual MyTabBarButton* createTabButton (const juce::String& tabName, int tabIndex);

    /** The house drawing interface of the bar's look-and-feel, or nullptr. */
    LookAndFeelMethods* houseMethods() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    struct TabInfo
    {
        std::unique_ptr<MyTabBarButton> button;
        juce::String name;
        juce::Colour colour;
    };

    void updateTabPositions();

    Orientation orientation;
    std::vector<TabInfo> tabs;
    double minimumScale = 0.7;
    int currentTabIndex = -1;
    std::unique_ptr<juce::Button> extraTabsButton;

    JUCE_DECLARE_NON_COPYABLE (MyTabbedButtonBar)
};
