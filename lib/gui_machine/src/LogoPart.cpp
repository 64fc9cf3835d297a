/*
 * Paints a logo, a fixed name and a model name side by side, in three strips that layout computes
 * afresh from the current size on each paint.
 */
#include "gui_machine/LogoPart.h"

namespace
{
juce::Font pointFont (const char* typefaceName, float pointHeight)
{
    return juce::Font (typefaceName, pointHeight, juce::Font::plain).withPointHeight (pointHeight);
}
} // namespace

LogoPart::LogoPart (std::unique_ptr<juce::Drawable> logoDrawable, juce::Colour textColour, const juce::String& model)
    : logo (std::move (logoDrawable)), colour (textColour), modelName (model)
{
}

LogoPart::~LogoPart() = default;

LogoPart::Strips LogoPart::layout (int width, int height)
{
    // Negative sizes count as zero, so no strip gets a negative width.
    width = juce::jmax (0, width);
    height = juce::jmax (0, height);
    Strips s;
    const int logoStrip = juce::jmin (logoWidth, width);
    s.logo = { 0, 0, logoStrip, height };
    // Space is given out from left to right: a width below logoWidth leaves the name and model
    // strips zero wide, and the model gets only what the other two leave.
    const int nameStrip = juce::jmin (nameWidth, width - logoStrip);
    s.name = { logoStrip, 0, nameStrip, height };
    s.model = { logoStrip + nameStrip, 0, width - logoStrip - nameStrip, height };
    return s;
}

void LogoPart::paint (juce::Graphics& g)
{
    const auto strips = layout (getWidth(), getHeight());
    if (logo != nullptr)
    {
        const juce::Rectangle<float> area (2.0f, 2.0f, (float) juce::jmax (0, strips.logo.getWidth() - 4),
                                           (float) juce::jmax (0, getHeight() - 4));
        // A strip 4 pixels or less in either direction has no room inside the 2 pixel margins, so
        // the logo is skipped.
        if (!area.isEmpty())
            logo->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (colour);
    g.setFont (pointFont ("Grotesk Text 75", 14.0f));
    g.drawText ("Tandemlink ", strips.name, juce::Justification::centredLeft, true);

    g.setFont (pointFont ("Grotesk Text 55", 14.0f));
    g.drawText ("/ " + modelName, strips.model, juce::Justification::centredLeft, true);
}
