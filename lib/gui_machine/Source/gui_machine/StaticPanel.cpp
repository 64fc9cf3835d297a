#include "gui_machine/StaticPanel.h"

namespace Zandorix
{

StaticPanel::StaticPanel() : heading (juce::String())
{
    setComponentID ("StaticPanel");
    setOpaque (true);
    addAndMakeVisible (heading);
}

void StaticPanel::setHeadingText (const juce::String& text)
{
    heading.setText (text, juce::dontSendNotification);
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
        lf->drawStaticPanel (g, *this, isMouseOver());
}

void StaticPanel::resized()
{
    const int w = getWidth();
    const int h = juce::jmin (getHeight(), headingHeight);
    heading.setBounds (0, 1, w, juce::jmax (0, h - 1));
    if (content != nullptr)
        content->setBounds (0, h, w, getHeight() - h);
}

} // namespace Zandorix
