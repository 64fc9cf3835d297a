/*
 * Lays out an LFO page as a block on the left, holding the waveform row, the display and the
 * trigger row, with one row of captioned controls to its right. The block takes its width first
 * and the columns share what is left from left to right, so a narrow page squeezes the rightmost
 * controls first. Right clicks use whatever parameters the two destination boxes are bound to at
 * that moment.
 */
#include "gui_vessik/TrackLFOPanel.h"

#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
TrackLFOPanel::TrackLFOPanel (VessikAudioProcessor& p, Sound* sound, int trackNumber, int menuMask)
    : LfoPage (p, sound, trackNumber, menuMask, highestMultiplier, Sound_Lfo1Dest1)
{
    highlightUserEdits = true;
    display.setTooltip ("The LFO waveform.");
    for (auto* caption : { &depthACaption, &depthBCaption })
        setUpCaption (*caption);
}

std::vector<RightClickTarget> TrackLFOPanel::rightClickTargets() const
{
    return targetsWithBoxes (destinationA.getParameterId(), destinationB.getParameterId());
}

juce::Rectangle<int> TrackLFOPanel::backdropArea() const
{
    // The limit of 178 matches L in resized, which keeps the backdrop as wide as the block drawn
    // over it.
    return PageLayout::box (8, 8, juce::jmin (getWidth() - 16, 178), getHeight() - 16);
}

void TrackLFOPanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int W = nonNegative (getWidth() - 16), H = nonNegative (getHeight() - 16);
    const int L = juce::jmin (W, 178);

    waveformRow.setBounds (box (8, 8, L, juce::jmin (H, 20)));
    triggerRow.setBounds (box (8, 8 + H - 20, L - 4, juce::jmin (H, 20)));
    display.setBounds (box (16, 38, L - 16, H - 60));

    // One row of columns right of the block, each at most what remains of the inner width.
    const int right = 8 + W;
    int x = 12 + L;
    const int controlsMax = nonNegative (H - 50);
    // Each call moves x on, so columns must be taken in visual order. With L at 178 the eight
    // widths add up to 692 and run from x = 190 to 882, which needs a page 890 wide; past the
    // right edge a column gets width 0.
    const auto column = [&] (int want)
    {
        const int left = x;
        const int width = juce::jmin (want, nonNegative (right - x));
        x += width;
        return std::pair<int, int> { left, width };
    };
    const auto caption = [] (juce::Component& c, std::pair<int, int> col) { c.setBounds (box (col.first, 23, col.second, 20)); };
    const auto control = [controlsMax] (juce::Component& c, std::pair<int, int> col, int most)
    { c.setBounds (box (col.first, 43, col.second, juce::jmin (most, controlsMax))); };
    // Centres the 21 px box on the controls: an inner height of 120 gives 43 + 24 - 11 = 56.
    const int boxTop = 43 + (H - 71) / 2 - 11;
    const auto destination = [boxTop] (juce::Component& c, std::pair<int, int> col)
    { c.setBounds (box (col.first + (col.second - 146) / 2, boxTop, juce::jmin (146, col.second), 21)); };

    auto col = column (154);
    caption (destinationACaption, col);
    destination (destinationA, col);
    col = column (60);
    caption (depthACaption, col);
    control (depthAKnob, col, 56);
    col = column (154);
    caption (destinationBCaption, col);
    destination (destinationB, col);
    col = column (60);
    caption (depthBCaption, col);
    control (depthBKnob, col, 56);
    col = column (66);
    caption (startPhaseCaption, col);
    control (startPhaseKnob, col, 54);
    col = column (66);
    caption (fadeCaption, col);
    control (fadeSlider, col, 55);
    col = column (66);
    caption (speedCaption, col);
    control (speedKnob, col, 54);
    col = column (66);
    // This caption is wider than its column of 66, so it starts 27 px to the left of it to stay
    // centred over the knob.
    multiplierCaption.setBounds (box (col.first + (col.second - 120) / 2, 23, 120, 20));
    control (*multiplierKnob, col, 56);
}
} // namespace Vessik
