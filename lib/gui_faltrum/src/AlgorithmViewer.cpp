/*
 * Shows one of a fixed set of algorithm diagrams and draws the arrow buttons' triangles. Every
 * diagram is turned into a child icon at construction, and switching only swaps which child is
 * visible, so no SVG is parsed afterwards.
 */
#include "gui_faltrum/AlgorithmViewer.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Faltrum
{

AlgorithmViewer::AlgorithmViewer()
{
    for (const auto& svg : diagrams())
    {
        // The icon is given a raw pointer and length, so this named string keeps the bytes alive
        // during the call.
        const auto utf8 = svg.toStdString();
        auto icon = std::make_unique<SvgIcon> (utf8.data(), utf8.size());
        // Diagrams differ in height, so unscaled bottom placement keeps their X and Y output
        // labels on one line.
        icon->placement = juce::RectanglePlacement (juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom |
                                                    juce::RectanglePlacement::doNotResize);
        icon->repaint();
        addChildComponent (*icon);
        icons.push_back (std::move (icon));
    }
    icons[0]->setVisible (true);
    setOpaque (true);
}

AlgorithmViewer::~AlgorithmViewer() = default;

void AlgorithmViewer::showAlgorithm (int n)
{
    // Out-of-range numbers leave the current diagram standing, which keeps shown a valid index for
    // the next swap.
    if (n < 0 || n >= (int) icons.size())
        return;
    icons[(size_t) shown]->setVisible (false);
    shown = n;
    icons[(size_t) shown]->setVisible (true);
    repaint();
}

void AlgorithmViewer::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

void AlgorithmViewer::resized()
{
    for (auto& icon : icons)
        icon->setBounds (0, 0, getWidth(), getHeight());
}

//==============================================================================
AlgorithmArrowButton::AlgorithmArrowButton (int dir) : juce::Button ("Arrow"), direction (dir) { setOpaque (true); }

juce::Path AlgorithmArrowButton::arrowPath (int dir, int width, int height)
{
    // Leaves 2 pixels on each side for the stroke: a 20 x 20 button gives w = h = 16, and
    // direction 1 has its tip at (18, 10).
    const float w = (float) juce::jmax (0, width - 4), h = (float) juce::jmax (0, height - 4);
    juce::Path p;
    if (dir == 1)
    {
        p.startNewSubPath (2.0f, 2.0f);
        p.lineTo (w + 2.0f, h / 2.0f + 2.0f);
        p.lineTo (2.0f, h + 2.0f);
    }
    else
    {
        p.startNewSubPath (w + 2.0f, 2.0f);
        p.lineTo (2.0f, h / 2.0f + 2.0f);
        p.lineTo (w + 2.0f, h + 2.0f);
    }
    return p;
}

void AlgorithmArrowButton::paintButton (juce::Graphics& g, bool, bool down)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);
    g.setColour (down ? shades.dark : shades.bright);
    g.strokePath (arrowPath (direction, getWidth(), getHeight()),
                  juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Faltrum
