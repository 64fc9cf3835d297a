/*
 * Checks three slider classes for the settings they are constructed with and for what they paint.
 * A value is set without notification, the slider is recorded as draw operations or rendered to an
 * image, and the colours found are compared with one hue row of the house look-and-feel. For the
 * two bars, the lit pixels along one line through the strip show where the fill starts and ends.
 * The mix slider is also sent hand-made mouse events, to tell a right press from a left one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "gui_faltrum/SliderVariants.h"
#include "gui_harness/RenderHarness.h"

using namespace Faltrum;
using RenderHarness::DrawOp;

namespace
{
/** Columns of a row, or rows of a column, drawn in a colour. */
std::vector<int> litAlong (const juce::Image& image, bool horizontal, int fixed, juce::Colour colour)
{
    // Only an exact colour match counts, so blended edge pixels are left out. Positions come out
    // in ascending order, which lets callers take front() and back() as the two ends of a fill.
    std::vector<int> lit;
    const int n = horizontal ? image.getWidth() : image.getHeight();
    for (int i = 0; i < n; ++i)
        if ((horizontal ? image.getPixelAt (i, fixed) : image.getPixelAt (fixed, i)) == colour)
            lit.push_back (i);
    return lit;
}

TEST (FLIncDecSlider, SettingsAndTexts)
{
    FLIncDecSlider s;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ ((int) s.getSliderStyle(), 7);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (s.getMinimum(), 0.0);
    EXPECT_EQ (s.getMaximum(), 127.0);
    EXPECT_EQ (s.getInterval(), 1.0);
    EXPECT_FALSE (s.isDoubleClickReturnEnabled());
    EXPECT_TRUE (s.isOpaque());
    // This default is why the colour checks on this slider read row 9 of the hue shades.
    EXPECT_EQ (s.hue, 9);

    s.setSize (48, 20);
    // The default range of 0 to 127 would clamp -12 to 0, so the range is widened before the loop.
    // With negative values possible, zero and positive numbers are expected with a plus sign.
    s.setRange (-64.0, 63.0, 1.0);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    for (const auto& [v, text] : { std::pair<int, const char*> { 0, "+0" }, { 12, "+12" }, { -12, "-12" } })
    {
        s.setValue (v, juce::dontSendNotification);
        const auto rec = RenderHarness::recordComponent (s);
        ASSERT_FALSE (rec.ops.empty());
        // The background has to be the first operation, or it would cover the text.
        EXPECT_EQ (rec.ops[0].colour, shades.darkest);
        // "+0", "+12", "-12": one glyph per character, in shade 0.
        const auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
        EXPECT_EQ (glyphs.size(), std::strlen (text)) << text;
        for (const auto& g : glyphs)
            EXPECT_EQ (g.colour, shades.bright);
    }
}

TEST (FLIncDecSlider, DisabledAndOtherLookAndFeel)
{
    juce::Component parent;
    FLIncDecSlider s;
    parent.addAndMakeVisible (s);
    s.setBounds (0, 0, 48, 20);
    s.setValue (42, juce::dontSendNotification);
    const auto& shades = houseLookAndFeel().getHueShades (9);

    // A disabled parent disables the text colour too; an empty replacement text shows the value.
    parent.setEnabled (false);
    auto rec = RenderHarness::recordComponent (s);
    auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    // In the default range 42 has no plus sign and makes two glyphs, while "Off" makes three. The
    // glyph count therefore tells which of the two texts was painted.
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_EQ (glyphs[0].colour, shades.dark);
    s.setDisabledText ("Off");
    glyphs = RenderHarness::recordComponent (s).opsOfKind (DrawOp::Kind::glyph);
    EXPECT_EQ (glyphs.size(), 3u);
    parent.setEnabled (true);
    glyphs = RenderHarness::recordComponent (s).opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_EQ (glyphs[0].colour, shades.bright);

    // Under a look-and-feel of another class the slider is expected to draw nothing at all.
    juce::LookAndFeel_V4 other;
    s.setLookAndFeel (&other);
    EXPECT_TRUE (RenderHarness::recordComponent (s).ops.empty());
    // other is declared after the slider and so destroyed before it; the slider must let go of it
    // first.
    s.setLookAndFeel (nullptr);
}

TEST (FLVolumeLinearBar, SettingsAndFill)
{
    FLVolumeLinearBar bar;
    EXPECT_EQ ((int) bar.getSliderStyle(), 3);
    EXPECT_EQ (bar.getMinimum(), 0.0);
    EXPECT_EQ (bar.getMaximum(), 127.0);
    EXPECT_EQ (bar.getInterval(), 1.0);
    EXPECT_TRUE (bar.isDoubleClickReturnEnabled());
    EXPECT_EQ (bar.getDoubleClickReturnValue(), 100.0);
    EXPECT_FALSE (bar.isScrollWheelEnabled());
    EXPECT_TRUE (bar.isOpaque());

    bar.setSize (40, 80);
    // A width of 8 around centre 20 puts the strip at columns 16 to 23. Column 2, sampled below,
    // is thus outside it and shows the background.
    const auto strip = bar.strip();
    EXPECT_EQ (strip.getWidth(), 8);
    EXPECT_EQ (strip.getCentreX(), 20);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const int x = strip.getCentreX();

    bar.setValue (127, juce::dontSendNotification);
    auto image = RenderHarness::snapshot (bar, 40, 80);
    EXPECT_EQ ((int) litAlong (image, false, x, shades.bright).size(), strip.getHeight());
    EXPECT_EQ (image.getPixelAt (2, 40), shades.darkest);
    bar.setValue (0, juce::dontSendNotification);
    image = RenderHarness::snapshot (bar, 40, 80);
    EXPECT_TRUE (litAlong (image, false, x, shades.bright).empty());
    // At the minimum the strip is still drawn over its full height, in the dark shade instead of
    // the bright one.
    EXPECT_EQ ((int) litAlong (image, false, x, shades.dark).size(), strip.getHeight());

    // Half way: the lower half, measured from the strip's top.
    bar.setRange (0.0, 100.0, 1.0);
    bar.setValue (50, juce::dontSendNotification);
    image = RenderHarness::snapshot (bar, 40, 80);
    const auto lit = litAlong (image, false, x, shades.bright);
    ASSERT_FALSE (lit.empty());
    // The fill stands on the strip's last row, which is getBottom() - 1 because the bottom edge is
    // exclusive.
    EXPECT_EQ (lit.back(), strip.getBottom() - 1);
    EXPECT_EQ ((int) lit.size(), strip.getHeight() / 2);
    // A bipolar range fills from the middle.
    bar.setRange (-50.0, 50.0, 1.0);
    bar.setValue (25, juce::dontSendNotification);
    image = RenderHarness::snapshot (bar, 40, 80);
    const auto upper = litAlong (image, false, x, shades.bright);
    ASSERT_FALSE (upper.empty());
    // In -50 to 50 the value 25 lies above the middle, so the lowest lit row is the one just above
    // the centre line.
    EXPECT_EQ (upper.back(), strip.getY() + strip.getHeight() / 2 - 1);
}

TEST (MixHorizontalSlider, SettingsFillAndRightPress)
{
    MixHorizontalSlider mix;
    EXPECT_EQ ((int) mix.getSliderStyle(), 2);
    EXPECT_EQ (mix.getMinimum(), -64.0);
    EXPECT_EQ (mix.getMaximum(), 63.0);
    EXPECT_EQ (mix.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (mix.isDoubleClickReturnEnabled());
    EXPECT_FALSE (mix.isScrollWheelEnabled());
    EXPECT_TRUE (mix.isOpaque());

    mix.setSize (100, 12);
    const auto strip = mix.strip();
    EXPECT_EQ (strip.getHeight(), 8);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const int y = strip.getCentreY();
    // The middle of the strip is where the value 0 sits. At -64 the pixels from the left edge up
    // to m are lit, at 63 those from m to the right edge, and at 0 none, so the two fills meet
    // without a gap or an overlap.
    const int m = strip.getX() + strip.getWidth() / 2;
    struct Case
    {
        int value, first, count;
    };
    const Case cases[] = { { 0, 0, 0 }, { -64, strip.getX(), m - strip.getX() }, { 63, m, strip.getRight() - m } };
    for (const auto& c : cases)
    {
        mix.setValue (c.value, juce::dontSendNotification);
        const auto lit = litAlong (RenderHarness::snapshot (mix, 100, 12), true, y, shades.bright);
        EXPECT_EQ ((int) lit.size(), c.count) << c.value;
        // The case for 0 lights nothing, and front() on an empty vector is undefined.
        if (!lit.empty())
        {
            EXPECT_EQ (lit.front(), c.first) << c.value;
        }
    }

    // A right-button press is the owner's; the value stays.
    juce::Component parent;
    parent.setBounds (0, 0, 200, 40);
    parent.addAndMakeVisible (mix);
    mix.setBounds (0, 0, 100, 12);
    mix.setValue (10, juce::dontSendNotification);
    const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), { 5, 6 },
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0, &mix, &mix,
                                  juce::Time::getCurrentTime(), { 5, 6 }, juce::Time::getCurrentTime(), 1, false);
    mix.mouseDown (right);
    mix.mouseUp (right);
    EXPECT_EQ (mix.getValue(), 10.0);
    // A left press on a bar moves the value.
    mix.mouseDown (dragEventOn (mix, { 5, 6 }, { 5, 6 }));
    mix.mouseUp (dragEventOn (mix, { 5, 6 }, { 5, 6 }));
    // The press at x = 5 is near the left end of a 100-pixel bar over -64 to 63, far from the
    // place of the value 10 at about 58. A press that is acted on therefore has to change the
    // value, which gives the right-button check above its meaning.
    EXPECT_NE (mix.getValue(), 10.0);
}

TEST (SliderVariants, HueRowsAndOtherLookAndFeel)
{
    MixHorizontalSlider mix;
    mix.hue = 40; // outside 0..15: row 14
    mix.setValue (0, juce::dontSendNotification);
    const auto image = RenderHarness::snapshot (mix, 100, 12);
    EXPECT_EQ (image.getPixelAt (50, 0), houseLookAndFeel().getHueShades (14).darkest);
    // The value 0 leaves the bar unfilled, so the strip shows the dark shade and the edge above it
    // the darkest one.
    EXPECT_EQ (image.getPixelAt (20, 6), houseLookAndFeel().getHueShades (14).dark);
}
} // namespace
