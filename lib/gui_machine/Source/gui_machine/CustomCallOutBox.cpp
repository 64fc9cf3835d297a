#include "gui_machine/CustomCallOutBox.h"

CustomCallOutBox::CustomCallOutBox (juce::Component& contentToShow, juce::Point<float> target)
    : content (contentToShow), targetPoint (target)
{
    addAndMakeVisible (content);
}

void CustomCallOutBox::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawCallOutBoxBackground (*this, g, outline, background);
}

void CustomCallOutBox::resized()
{
    int border = 20;
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        border = lf->getCallOutBoxBorderSize (*this);
    const int inset = border + juce::roundToInt (margin);
    content.setBounds (getLocalBounds().reduced (inset));
    refreshPath();
}

bool CustomCallOutBox::hitTest (int x, int y)
{
    return outline.contains ((float) x, (float) y);
}

void CustomCallOutBox::refreshPath()
{
    background = {};
    outline.clear();
    const auto bodyArea = content.getBounds().toFloat().expanded (margin);
    // Square corners: a corner size of 0 keeps the bubble a plain rectangle with its arrow.
    outline.addBubble (bodyArea, getLocalBounds().toFloat(), targetPoint, 0.0f, arrowSize * 0.7f);
    outline.setUsingNonZeroWinding (true);
}
