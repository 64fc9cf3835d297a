/*
 * Defines two tab buttons that leave all painting to the look-and-feel. Each casts it to its own
 * LookAndFeelMethods, and with a look-and-feel that lacks them the button paints nothing.
 */
#include "gui_machine/CustomTabButton.h"

namespace
{
// Marks all four sides as joined to a neighbour, for drawing code that reads the connected-edge
// flags.
constexpr int allEdges =
    juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom;
}

CustomTabButton::CustomTabButton (const juce::String& name, const juce::String& tooltip) : juce::TextButton (name, tooltip)
{
    setConnectedEdges (allEdges);
}

void CustomTabButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawCustomTabButton (g, *this, isHighlighted, isDown);
}

CustomSectionTabButton::CustomSectionTabButton (const juce::String& title) : juce::TextButton (title) { setConnectedEdges (allEdges); }

void CustomSectionTabButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawCustomSectionTabButton (g, *this, isHighlighted, isDown);
}
