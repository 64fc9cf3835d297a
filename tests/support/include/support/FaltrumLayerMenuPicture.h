/*
 * Draws one column per track into a single image without putting a menu on screen. Each pass
 * installs a menu runner and clicks the combo; the runner's callback receives the filled menu and
 * paints both the combo and the rows, so a click that opens no menu leaves its column blank.
 */
#pragma once
// The FM layer selector with its menu open, for each active track: the combo above the rows its menu
// offers, as the menu seam hands them over. For the golden picture and the snapshot tool.

#include "gui_faltrum/LayerCombo.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
inline juce::Image faltrumLayerMenuPicture (Faltrum::FaltrumAudioProcessor& processor, float scale = 1.0f)
{
    // Unscaled units, multiplied by scale only when drawn: the image is 4 * 68 + 8 = 280 by 16 +
    // 28 + 8 * 32 = 300, and a ninth row would be cut off.
    constexpr int columnWidth = 60, comboHeight = 28, rowHeight = 32, gap = 8;
    juce::Image out (juce::Image::ARGB, juce::roundToInt ((4 * (columnWidth + gap) + gap) * scale),
                     juce::roundToInt ((gap * 2 + comboHeight + 8 * rowHeight) * scale), true);
    juce::Graphics g (out);
    g.fillAll (juce::Colour (0xff2b2b2b));
    for (int t = 0; t < 4; ++t)
    {
        Faltrum::LayerCombo combo (processor);
        combo.setSize (columnWidth, comboHeight);
        combo.track = t;
        combo.setLayerMask (0);
        const int x = gap + t * (columnWidth + gap);
        // Must exist before clicked(), and is destroyed before the combo its callback refers to.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& menu)
            {
                g.drawImageAt (RenderHarness::snapshot (combo, columnWidth, comboHeight, scale), juce::roundToInt (x * scale),
                               juce::roundToInt (gap * scale));
                int y = gap + comboHeight;
                // Items without a custom component are skipped and take up no height.
                for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                    if (auto* row = it.getItem().customComponent.get())
                    {
                        g.setColour (juce::Colour (0xff1e1e1e));
                        g.fillRect (juce::Rectangle<int> (x, y, columnWidth, rowHeight).toFloat() * scale);
                        // The square row picture is centred: (60 - 32) / 2 = 14 units in from the
                        // column's edge.
                        g.drawImageAt (RenderHarness::snapshot (*row, rowHeight, rowHeight, scale),
                                       juce::roundToInt ((x + (columnWidth - rowHeight) / 2) * scale), juce::roundToInt (y * scale));
                        y += rowHeight;
                    }
                // Zero is JUCE's result for a menu dismissed without a choice.
                return 0;
            });
        combo.clicked();
    }
    return out;
}
} // namespace tltest
