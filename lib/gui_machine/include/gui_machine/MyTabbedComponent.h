#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/MyTabbedButtonBar.h"

/** A house tab bar with a content area that shows the current tab's component. Every content added is
    owned by the tabbed component and deleted when the tabs are cleared or the component is destroyed. */
class MyTabbedComponent : public juce::Component
{
public:
    explicit MyTabbedComponent (MyTabbedButtonBar::Orientation);
    ~MyTabbedComponent() override;

    /** Appends a tab; the content (may be null) becomes owned by the tabbed component. */
    void addTab (const juce::String& name, juce::Colour background, juce::Component* content);
    void clearTabs();

    int getNumTabs() const noexcept { return tabs->getNumTabs(); }
    void setCurrentTabIndex (int index) { tabs->setCurrentTabIndex (index); }
    int getCurrentTabIndex() const noexcept { return tabs->getCurrentTabIndex(); }
    juce::String getCurrentTabName() const { return tabs->getCurrentTabName(); }
    /** Renames a tab and its button, and lays the bar out again; an index outside the tabs, a tab without a
        button or an unchanged name does nothing. */
    void setTabName (int index, const juce::String& name);
    juce::Component* getTabContentComponent (int index) const;
    juce::Component* getCurrentContentComponent() const noexcept { return panelComponent.getComponent(); }
    MyTabbedButtonBar& getTabbedButtonBar() const noexcept { return *tabs; }

    virtual void currentTabChanged (int newIndex, const juce::String& newName);
    virtual void popupMenuClickOnTab (int tabIndex, const juce::String& tabName);
    virtual MyTabBarButton* createTabButton (const juce::String& tabName, int tabIndex);

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    int tabDepth = 30;
    int outlineThickness = 1;
    int edgeIndent = 0;

private:
    struct ButtonBar;
    friend struct ButtonBar;

    void changeCallback (int newIndex, const juce::String& newName);
    juce::Rectangle<int> contentArea() const;

    std::unique_ptr<MyTabbedButtonBar> tabs;
    std::vector<juce::Component::SafePointer<juce::Component>> contentComponents;
    juce::Component::SafePointer<juce::Component> panelComponent;

    JUCE_DECLARE_NON_COPYABLE (MyTabbedComponent)
};
