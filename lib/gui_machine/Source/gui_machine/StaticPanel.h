#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/Labels.h"

namespace Zandorix
{

/** A titled, outlined panel with a heading band and one content component. */
class StaticPanel : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000100,
        headingColourId    = 0x2000101,
        outlineColourId    = 0x2000103
    };

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawStaticPanel (juce::Graphics&, StaticPanel&, bool isMouseOver) = 0;
    };

    StaticPanel();

    void setHeadingText (const juce::String& text);
    void setContent (std::unique_ptr<juce::Component> newContent);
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
