/*
 * A text button that leaves its drawing to the look and feel, takes its text colour from its hue,
 * and ignores clicks with the right button.
 */
#include "gui_machine/ActionButton.h"

#include "gui_machine/LookAndFeelZandorix.h"

ActionButton::ActionButton (const juce::String& text, const juce::String& tooltip) : juce::TextButton (text, tooltip)
{
    setConnectedEdges (ConnectedOnLeft | ConnectedOnRight | ConnectedOnTop | ConnectedOnBottom);
    setComponentID ("Button");
    setOpaque (true);
}

void ActionButton::setHue (int newHue)
{
    HasHue::setHue (newHue);
    // With another look and feel the hue is stored but the text colour stays.
    if (auto* lf = LookAndFeelZandorix::from (*this))
        setColour (textOnColourId, lf->getHueShades (hue).bright);
}

void ActionButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    // An opaque component has to cover its whole area, even when the look and feel draws nothing.
    g.fillAll (juce::Colour (0xff1e1e1e));
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawActionButton (g, *this, isHighlighted, isDown);
}

void ActionButton::internalClickCallback (const juce::ModifierKeys& mods)
{
    if (mods.isRightButtonDown())
        return;
    juce::TextButton::internalClickCallback (mods);
}
