#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zandorix/SafeChangeBroadcaster.h"

/** The section buttons of an editor shell, packed from the left; broadcasts the selected section (-1: none).
    Not linked to a content area: the owner listens and switches the content. */
class SeparatedTabButtonBar : public juce::Component, public SafeChangeBroadcaster, public juce::Button::Listener
{
public:
    SeparatedTabButtonBar() = default;
    ~SeparatedTabButtonBar() override;

    /** Takes ownership of the button and lays out. */
    void addTabButton (juce::Button* button);
    /** Deletes every button; the selected index is kept (the next setCurrentTabIndex limits it). */
    void removeAllTabButtons();
    /** Selects a section (limited to -1 .. count - 1) without broadcasting. */
    void setCurrentTabIndex (int index);

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    juce::Button* getButton (int index) const;

    void buttonClicked (juce::Button*) override;
    void resized() override;

    int selectedIndex = -1;
    bool deselectOnSecondClick = true;

private:
    std::vector<std::unique_ptr<juce::Button>> buttons;
};

/** A content area that shows one of its contents, with a 2-px line along its left edge. */
class SeparatedTabbedComponent : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x20028101,
        lineColourId = 0x20028102
    };

    /** Takes ownership; the content stays hidden until selected. */
    void addTab (juce::Component* content);
    /** Shows the content at that index (limited to the contents); nothing without contents. */
    void setCurrentTabIndex (int index);

    int getNumTabs() const noexcept { return (int) contents.size(); }
    juce::Component* getTabContent (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::vector<std::unique_ptr<juce::Component>> contents;
};
