/*
 * Tests three small widgets on their own, without an instrument or a rig. The volume and cone
 * sliders are checked for range, for the conversion between value and text, and for keeping to
 * their ends; where stored values are fine-grained, 256 of them make one displayed unit. Drawing
 * is tested by taking snapshots and sampling single pixels, with a small colour tolerance.
 */
#include <gtest/gtest.h>

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "gui_faltrum/ConeSlider.h"
#include "gui_faltrum/FLVolumeSlider.h"
#include "gui_faltrum/RectangleWidget.h"
#include "gui_harness/RenderHarness.h"

using namespace Faltrum;

TEST (FLVolumeSlider, ModesRangesTextsAndDefaults)
{
    struct Case
    {
        bool highRes;
        double maximum, interval, doubleClick;
        std::vector<std::pair<double, const char*>> texts;
        std::vector<std::pair<const char*, double>> typed;
    };
    // In high resolution a displayed unit is 256 steps: 127 * 256 = 32512 is the maximum and 100 *
    // 256 = 25600 the double-click value. 16384.7 / 256 still reads 64.00. Typing 0.001 would be
    // 0.256 of a step and becomes 1.
    const Case cases[] = {
        { false, 127.0, 1.0, 100.0, { { 0, "0" }, { 100, "100" }, { 127, "127" } }, { { "64", 64.0 }, { " 12 ", 12.0 } } },
        { true,
          32512.0,
          0.01,
          25600.0,
          { { 0, "0.00" }, { 25600, "100.00" }, { 32512, "127.00" }, { 16384.7, "64.00" }, { 128, "0.50" } },
          { { "100", 25600.0 }, { "0.5", 128.0 }, { "0.001", 1.0 }, { "127", 32512.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.highRes ? "high resolution" : "whole units");
        FLVolumeSlider s (c.highRes);
        EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (s.isScrollWheelEnabled());
        EXPECT_EQ (s.getMinimum(), 0.0);
        EXPECT_EQ (s.getMaximum(), c.maximum);
        EXPECT_EQ (s.getInterval(), c.interval);
        EXPECT_TRUE (s.isDoubleClickReturnEnabled());
        EXPECT_EQ (s.getDoubleClickReturnValue(), c.doubleClick);
        EXPECT_EQ (s.hue, 9);
        // Text and typing are checked through the conversion functions alone, so the slider's own
        // value plays no part.
        for (const auto& [v, text] : c.texts)
            EXPECT_EQ (s.getTextFromValue (v), text) << v;
        for (const auto& [text, v] : c.typed)
            EXPECT_EQ (s.getValueFromText (text), v) << text;

        // Far outside the range the slider keeps to its ends.
        for (double hostile : { -5000.0, 1.0e9 })
        {
            s.setValue (hostile, juce::dontSendNotification);
            EXPECT_EQ (s.getValue(), hostile < 0 ? 0.0 : c.maximum);
        }
    }
}

TEST (FLVolumeSlider, DrawsTheColumnTheValueAndTheCap)
{
    // Hue 10 differs from the default of 9 checked above, so matching colours show that setHue
    // took effect.
    const auto& shades = houseLookAndFeel().getHueShades (10);
    for (const bool highRes : { false, true })
    {
        FLVolumeSlider s (highRes);
        s.setHue (10);
        s.setSize (28, 150);
        // The look and feel decides the slider area, so the column, 12 pixels wide and centred, is
        // worked out from it instead of from fixed coordinates.
        const auto area = s.getLookAndFeel().getSliderLayout (s).sliderBounds;
        const int x = area.getX() + (area.getWidth() - 12) / 2, y = area.getY(), h = area.getHeight();
        for (const double p : { 0.0, 0.25, 0.5, 1.0 })
        {
            SCOPED_TRACE (juce::String (highRes ? "high resolution " : "whole ") + juce::String (p));
            s.setValue (p * s.getMaximum(), juce::dontSendNotification);
            // The top row of the cap, 0 at the maximum and h at zero. It uses the slider's value
            // and not p, because whole units snap: 0.25 * 127 = 31.75 is stored as 32.
            const int v = juce::roundToInt ((1.0 - (s.getValue() / s.getMaximum())) * h);
            const auto image = RenderHarness::snapshot (s, 28, 150);
            // The cap, its full width, and nothing of it beside the column.
            EXPECT_LE (distanceTo (image.getPixelAt (x, v + 1), 0xfff0f0f0), 2);
            // With the pixel before it, this samples opposite corners of the cap, from the first
            // column to the twelfth. The next two look one pixel outside on either side.
            EXPECT_LE (distanceTo (image.getPixelAt (x + 11, v + 10), 0xfff0f0f0), 2);
            EXPECT_GT (distanceTo (image.getPixelAt (x - 1, v + 5), 0xfff0f0f0), 40);
            EXPECT_GT (distanceTo (image.getPixelAt (x + 12, v + 5), 0xfff0f0f0), 40);
            // Above the cap the empty column, below it the value part.
            if (v - 2 >= juce::jmax (0, y - 12))
            {
                // At the maximum v is 0, so v - 2 would lie above the image; the condition leaves
                // that case out.
                EXPECT_LE (distanceTo (image.getPixelAt (x + 6, v - 2), shades.dark.getARGB()), 2);
            }
            if (v + 14 < juce::jmin (150, h + 12))
            {
                // At zero v is h, and h + 14 is past the limit of h + 12, so there is no value
                // part to sample.
                EXPECT_LE (distanceTo (image.getPixelAt (x + 6, v + 14), shades.bright.getARGB()), 2);
            }
        }
    }
}

TEST (FaltrumConeSlider, FixedPointSharedCone)
{
    Faltrum::ConeSlider s;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (s.getTextBoxWidth(), 40);
    EXPECT_EQ (s.getTextBoxHeight(), 20);
    EXPECT_TRUE (s.isTextBoxEditable());
    EXPECT_FALSE (s.isScrollWheelEnabled());
    EXPECT_TRUE (s.isOpaque());
    EXPECT_EQ (s.hue, 9);
    EXPECT_TRUE (s.fixedPointText);

    s.setRange (0.0, 32512.0, 0.01);
    // The same scale as the fine volume slider, 256 steps to a unit: 32512 / 256 = 127.
    EXPECT_EQ (s.getTextFromValue (32512), "127.00");
    EXPECT_EQ (s.getTextFromValue (16384), "64.00");
    EXPECT_EQ (s.getValueFromText ("64"), 16384.0);
    EXPECT_EQ (s.getValueFromText ("0.001"), 1.0);

    // Cleared first, so the 1 below must come from the changed value. It is set even though no
    // notification is sent, and the value stops at 32512.
    s.highlight = 0.0f;
    s.setValueWithHighlight (99999.0, juce::dontSendNotification);
    EXPECT_EQ (s.getValue(), 32512.0);
    EXPECT_EQ (s.highlight, 1.0f);
    // Neither 0 nor 1, so both a restart and a clearing would be noticed.
    s.highlight = 0.5f;
    s.setValueWithHighlight (32512.0, juce::dontSendNotification); // unchanged: no new highlight
    EXPECT_EQ (s.highlight, 0.5f);
}

TEST (FaltrumRectangleWidget, OpaqueMouselessFill)
{
    RectangleWidget r;
    EXPECT_TRUE (r.isOpaque());
    // Both start as true, so each false must have come from the widget.
    bool self = true, children = true;
    r.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    r.setColour (RectangleWidget::fillColourId, juce::Colour (0xff336699));
    // Two opposite corners and the middle are sampled, which shows that the fill reaches the edges
    // of a box only three pixels high.
    const auto image = RenderHarness::snapshot (r, 24, 3);
    for (const auto& [x, y] : { std::pair<int, int> { 0, 0 }, { 23, 2 }, { 12, 1 } })
        EXPECT_LE (distanceTo (image.getPixelAt (x, y), 0xff336699), 1) << x << "," << y;
}
