/*
 * Draws a small centred dot whose opacity follows a level: updateLevel() stores the value and
 * requests a repaint, and paint() turns it into alpha.
 */
#include "gui_shared/TrackTrig.h"

#include <cmath>

TrackTrig::TrackTrig()
{
    setSize (size, size);
    setInterceptsMouseClicks (false, false);
}

bool TrackTrig::updateLevel (float newLevel)
{
    // A NaN level from the realtime block never lights the dot.
    if (!std::isfinite (newLevel))
        newLevel = 0.0f;
    // Compared with the stored level, so slow drift still repaints once it sums to more than 0.01.
    if (std::abs (newLevel - level) <= 0.01f)
        return false;
    level = newLevel;
    repaint();
    return true;
}

void TrackTrig::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    if (!(level >= visibleLevel))
        return;
    const int alpha = juce::jlimit (0, 255, (int) std::lround (level * 255.0f));
    g.setColour (juce::Colour (0x00f0f0f0).withAlpha ((juce::uint8) alpha));
    g.fillEllipse ((float) ((getWidth() - 5) / 2), (float) ((getHeight() - 5) / 2), 5.0f, 5.0f);
}
