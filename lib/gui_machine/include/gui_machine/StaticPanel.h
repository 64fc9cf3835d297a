#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/Labels.h"
#include "zandorix/SafeChangeBroadcaster.h"

class CustomTabButton;

namespace Zandorix
{

/** A titled, outlined panel with a heading band and one content component. */
class StaticPanel : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000100,
        headingColourId = 0x2000101,
        outlineColourId = 0x2000103
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawStaticPanel (juce::Graphics&, StaticPanel&, bool isMouseOver) = 0;
    };

    StaticPanel();

    void setHeadingText (const juce::String& text);
    /** Sets the heading text and the component name. */
    void setTitle (const juce::String& title);
    /** Replaces (and deletes) the content and lays out at once. */
    void setContent (std::unique_ptr<juce::Component> newContent);
    /** Replaces (and deletes) the content, taking ownership of the new one; lays out at the next resize. */
    void setContentComponent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content.get(); }
    PanelHeadingLabel& getHeading() noexcept { return heading; }

    void paint (juce::Graphics&) override;
    void resized() override;

    int headingHeight = 24;

private:
    PanelHeadingLabel heading;
    std::unique_ptr<juce::Component> content;
};

} // namespace Zandorix

/** A row of tab buttons packed against the right edge; broadcasts the index of the tab selected. */
class StaticPanelButtons : public juce::Component, public juce::Button::Listener, public SafeChangeBroadcaster
{
public:
    StaticPanelButtons();
    ~StaticPanelButtons() override;

    /** Adds a toggling tab button of radio group 1 (no layout). */
    void addButton (const juce::String& name);
    /** Clicks the button at that index (asynchronously, as a user's click). */
    void clickButton (int index);

    int getNumButtons() const noexcept { return (int) buttons.size(); }
    CustomTabButton* getButton (int index) const;

    void buttonClicked (juce::Button*) override;
    void resized() override;

    int selectedIndex = 0;

private:
    std::vector<std::unique_ptr<CustomTabButton>> buttons;
};

namespace Zandorix
{

/** A static panel whose heading line carries a right-aligned row of tabs, each showing one content. */
class StaticTabSet : public StaticPanel, public SafeChangeListener, public SafeChangeBroadcaster
{
public:
    StaticTabSet();
    ~StaticTabSet() override;

    /** Adds a tab and its content (owned, not null); neither lays out nor changes the current tab. */
    void addTab (const juce::String& name, juce::Component* content);
    /** Makes the first tab current and broadcasts; nothing without tabs. */
    void selectFirstTab();

    int getNumTabs() const noexcept { return (int) contents.size(); }
    juce::Component* getTabContent (int index) const;
    StaticPanelButtons& getTabButtons() noexcept { return tabButtons; }

    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void resized() override;

    int currentIndex = 0;

private:
    std::vector<std::unique_ptr<juce::Component>> contents;
    StaticPanelButtons tabButtons;
};

} // namespace Zandorix
