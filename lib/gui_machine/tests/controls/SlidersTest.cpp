/*
 * Checks the slider family and the LED by setting values, then reading back bounds, label text and
 * the drawing operations that RenderHarness records. The recorded paths keep their paint order, so
 * several tests pick a part by its index after first checking how many there are. Colours are
 * compared with the shades of hue 9 from the shared look and feel, or with fixed ARGB values.
 * Mouse events and label edits are delivered directly, so their effects can be checked on the next
 * line.
 */
#include <gtest/gtest.h>

#include "../GuiTestEnvironment.h"
#include "ControlsTestSupport.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/Sliders.h"

using RenderHarness::DrawOp;
using juce::Point;
using juce::Rectangle;

namespace
{
// The curve lives in a box 30 wide and 18 high, with y growing downwards. Negative values start at
// the bottom and reach the middle line at x = 30 * |v| / 64, so -32 bends at 15. Positive values
// start on the middle line and bend at 15; up to 32 the end drops by 9 * v / 32, so 16 ends at 9 +
// 4.5 = 13.5. Beyond 32 the end stays at the bottom and moves left, reaching x 15 at 63.
TEST (FadeSlider, CurvePointsByValue)
{
    struct Case
    {
        int v;
        Point<float> a, b, c;
    };
    const Case cases[] = {
        { -64, { 0, 18 }, { 30, 9 }, { 30, 9 } },  { -32, { 0, 18 }, { 15, 9 }, { 30, 9 } },
        { -100, { 0, 18 }, { 30, 9 }, { 30, 9 } }, // clamped to -64
        { 0, { 0, 9 }, { 15, 9 }, { 30, 9 } },     { 16, { 0, 9 }, { 15, 9 }, { 30, 13.5f } },
        { 32, { 0, 9 }, { 15, 9 }, { 30, 18 } },   { 63, { 0, 9 }, { 15, 9 }, { 15, 18 } },
    };
    for (const auto& c : cases)
    {
        const auto p = FadeSlider::curvePoints (c.v);
        EXPECT_EQ (p[0], c.a) << c.v;
        EXPECT_EQ (p[1], c.b) << c.v;
        EXPECT_EQ (p[2], c.c) << c.v;
    }
}

TEST (FadeSlider, LayoutCurvePositionAndRange)
{
    FadeSlider fade ("Fade");
    // The value label is 26 by 16, centred at the bottom edge: (40 - 26) / 2 = 7 and 60 - 16 = 44.
    fade.setSize (40, 60);
    EXPECT_EQ (fade.getMinimum(), -64.0);
    EXPECT_EQ (fade.getMaximum(), 63.0);
    EXPECT_EQ (fade.valueLabel->getBounds(), Rectangle<int> (7, 44, 26, 16));
    fade.updateCurve (0);
    // (W - 30) / 2 = 5, (D - 18) / 2 - 2 = 19: the flat line at y 28.
    EXPECT_EQ (fade.curve.getBounds(), Rectangle<float> (5, 28, 30, 0));

    fade.setKnobValue (-64, juce::dontSendNotification);
    const auto rec = RenderHarness::recordComponent (fade);
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    // The index used below depends on this order, in which the curve comes second.
    ASSERT_GE (paths.size(), 4u); // track, curve, ring, dot
    EXPECT_EQ (paths[1].colour, houseLookAndFeel().getHueShades (9).bright);
    // The curve is drawn 6 px above its box: from y 28 - 6 + 9 down to 28 - 6 + 18 for value -64.
    EXPECT_NEAR (paths[1].bounds.getBottom(), 19 + 18 - 6 + 1, 0.8f);
}

TEST (VerticalSlider, LayoutTypingAndHighlights)
{
    VerticalSlider fader ("Level", std::make_unique<VerticalSlider::ExtendedSlider>());
    // Title and value label take 16 and 24 px of the height, leaving 200 - 40 = 160 for the
    // slider, which is inset by 4 px on both sides.
    fader.setSize (40, 200);
    EXPECT_EQ (fader.title->getBounds(), Rectangle<int> (0, 0, 40, 16));
    EXPECT_EQ (fader.valueLabel->getBounds(), Rectangle<int> (0, 176, 40, 24));
    EXPECT_EQ (fader.slider->getBounds(), Rectangle<int> (4, 16, 32, 160));
    EXPECT_EQ (fader.title->getText(), "Level");
    EXPECT_EQ (fader.slider->getSliderStyle(), juce::Slider::LinearVertical);
    fader.setHue (4);
    EXPECT_EQ (fader.slider->hue, 4);

    // The synchronous notification runs the label's change handler inside setText. The slider
    // limits 200 to 127 and lights up, while the label keeps the typed text.
    fader.valueLabel->setText ("200", juce::sendNotificationSync);
    EXPECT_EQ (fader.valueLabel->getText(), "200");
    EXPECT_EQ (fader.slider->getValue(), 127.0);
    EXPECT_EQ (fader.slider->highlight, 1.0f);

    // Text that is not a number counts as 0, and here the label is rewritten to match.
    fader.valueLabel->setText ("abc", juce::sendNotificationSync);
    EXPECT_EQ (fader.slider->getValue(), 0.0);
    EXPECT_EQ (fader.valueLabel->getText(), "0");

    auto& inner = *fader.slider;
    inner.highlight = 0.0f;
    // A negative step raises the highlight, which gives the loop a known start of 1. Steps of 0.25
    // are exact in binary, so plain equality works.
    inner.decayHighlight (-1.0f);
    EXPECT_EQ (inner.highlight, 1.0f);
    for (int i = 0; i < 5; ++i)
        fader.decayHighlight (0.25f);
    // Decay goes on while the highlight is not yet below zero: 0.75, 0.5, 0.25, 0, -0.25. The
    // sixth call then changes nothing, so a faded highlight rests at a negative value.
    EXPECT_EQ (inner.highlight, -0.25f);
    fader.decayHighlight (0.25f);
    EXPECT_EQ (inner.highlight, -0.25f);

    inner.highlight = 0.0f;
    // Setting the value it already has must not light the slider.
    inner.setValueHighlighted (inner.getValue(), juce::dontSendNotification);
    EXPECT_EQ (inner.highlight, 0.0f);

    // Small panels keep non-negative sizes.
    fader.setSize (20, 10);
    // 10 - 16 - 24 would be -30, so the height is limited to 0. The width is still 20 - 8 = 12.
    EXPECT_EQ (fader.slider->getHeight(), 0);
    EXPECT_EQ (fader.slider->getWidth(), 12);
}

TEST (VerticalSlider, ModelCannotMoveADraggedFader)
{
    VerticalSlider fader ("Level", std::make_unique<VerticalSlider::ExtendedSlider>());
    fader.setSize (40, 200);
    auto& inner = *fader.slider;
    // While the thumb is held, an incoming value reaches the label but not the slider, so the
    // fader does not jump from under the user's hand.
    inner.mouseDown (mouseEventOn (inner, { 16, 80 }, leftButton()));
    fader.setValue (100, juce::dontSendNotification);
    EXPECT_EQ (fader.valueLabel->getText(), "100");
    EXPECT_NE (inner.getValue(), 100.0);
    inner.mouseUp (mouseEventOn (inner, { 16, 80 }, leftButton()));

    // The right button must not start a drag. JUCE reports a negative thumb index when none is
    // held.
    inner.mouseDown (mouseEventOn (inner, { 16, 80 }, rightButton()));
    EXPECT_LT (inner.getThumbBeingDragged(), 0);
}

TEST (TextBoxSlider, BracketsTextAndDisabledText)
{
    TextBoxSlider box;
    box.setSize (60, 20);
    box.setValue (42);
    EXPECT_EQ (box.displayText(), "42");
    const auto& shades = houseLookAndFeel().getHueShades (9);

    auto rec = RenderHarness::recordComponent (box);
    auto glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    // One glyph for each digit of "42". The brackets are drawn as strokes, not as text.
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_EQ (glyphs[0].colour, shades.bright);
    // Bracket of a 24-wide box at x 18, y 4: six 1-px lines in the dark shade.
    int darkStrokes = 0;
    for (const auto& op : rec.ops)
        if ((op.kind == DrawOp::Kind::fillPath || op.kind == DrawOp::Kind::drawLine || op.kind == DrawOp::Kind::fillRect) &&
            op.colour == shades.dark)
            ++darkStrokes;
    EXPECT_EQ (darkStrokes, 6);

    // A range that reaches below zero makes positive values carry a plus sign; in the default
    // range 42 was shown bare.
    box.setRange (-64, 63, 1);
    box.setValue (5);
    EXPECT_EQ (box.displayText(), "+5");
    box.setValue (-5);
    EXPECT_EQ (box.displayText(), "-5");
    box.setTextValueSuffix (" st");
    EXPECT_EQ (box.displayText(), "-5 st");
    // The sign and the suffix are added around the function's result: 3 becomes "6" and is then
    // shown as "+6 st".
    box.textFromValueFunction = [] (double v) { return juce::String (v * 2); };
    box.setValue (3);
    EXPECT_EQ (box.displayText(), "+6 st");
    // A page may switch the sign off; negative values keep theirs.
    box.showPlusSign = false;
    EXPECT_EQ (box.displayText(), "6 st");
    box.setValue (0);
    EXPECT_EQ (box.displayText(), "0 st");
    box.setValue (-2);
    EXPECT_EQ (box.displayText(), "-4 st");
    box.showPlusSign = true;
    box.setValue (3);

    // The three glyphs are those of "n/a", which replaces the number while the box is disabled and
    // uses the dark shade.
    box.disabledText = "n/a";
    box.setEnabled (false);
    rec = RenderHarness::recordComponent (box);
    glyphs = rec.opsOfKind (DrawOp::Kind::glyph);
    ASSERT_EQ (glyphs.size(), 3u);
    EXPECT_EQ (glyphs[0].colour, shades.dark);
}

TEST (TextBoxSlider, ValueToTextConstructionAndWideBox)
{
    // An empty function object is accepted and falls back to the plain number.
    TextBoxSlider plain (std::function<juce::String (double)> {});
    plain.setValue (7);
    EXPECT_EQ (plain.displayText(), "7");
    EXPECT_EQ (plain.boxWidth(), 24);
    plain.useWideBox();
    EXPECT_EQ (plain.boxWidthMode, 2);
    EXPECT_EQ (plain.boxWidth(), 48);

    // A text function passed at construction serves both getTextFromValue and the displayed text,
    // and leaves valueToIcon unset.
    TextBoxSlider named ([] (double v) { return juce::String ("#") + juce::String ((int) v); });
    named.setValue (12);
    EXPECT_EQ (named.getTextFromValue (12), "#12");
    EXPECT_EQ (named.displayText(), "#12");
    EXPECT_FALSE (named.valueToIcon);

    // The wide box's brackets stand 48 apart, centred.
    named.setSize (60, 20);
    named.useWideBox();
    const auto rec = RenderHarness::recordComponent (named);
    const auto& shades = houseLookAndFeel().getHueShades (9);
    // The extremes start far outside the drawing, so the first matching stroke replaces both.
    float left = 1e9f, right = -1e9f;
    for (const auto& op : rec.ops)
        if (op.colour == shades.dark && op.kind != DrawOp::Kind::glyph)
        {
            left = juce::jmin (left, op.bounds.getCentreX());
            right = juce::jmax (right, op.bounds.getCentreX());
        }
    // The tolerance covers the brackets' short horizontal strokes, whose centres lie slightly
    // inside or outside the box edges.
    EXPECT_NEAR (right - left, 48.0f, 3.5f);
}

TEST (HighResultionTextBoxSlider, FixedPointTexts)
{
    HighResultionTextBoxSlider box;
    EXPECT_EQ (box.getMinimum(), 0.0);
    EXPECT_EQ (box.getMaximum(), 32512.0);
    EXPECT_EQ (box.getInterval(), 1.0);
    // 256 units make one whole: 4480 / 256 = 17.5 and 32512 / 256 = 127. The extra 0.9 adds less
    // than 0.004, which two decimals do not show.
    for (const auto& [v, text] :
         { std::pair<double, const char*> { 0, "0.00" }, { 4480, "17.50" }, { 32512, "127.00" }, { 4480.9, "17.50" } })
    {
        box.setValue (v, juce::dontSendNotification);
        EXPECT_EQ (box.getTextFromValue (v), text) << v;
        EXPECT_EQ (box.displayText(), text) << v;
    }
    // The signed range again brings the plus sign: 6656 / 256 = 26.
    box.setRange (-6656.0, 6656.0, 0.0);
    box.setValue (-256, juce::dontSendNotification);
    EXPECT_EQ (box.displayText(), "-1.00");
    box.setValue (6656, juce::dontSendNotification);
    EXPECT_EQ (box.displayText(), "+26.00");
    box.useWideBox();
    EXPECT_EQ (box.boxWidth(), 48);
}

TEST (ModulationSlider, DotAndRangePositions)
{
    ModulationSlider bar;
    bar.setSize (104, 10);
    // The track keeps 2 px free at both ends, so 100 px of the 104 are usable. 63.5 is half of 0
    // to 127 and lands at 2 + 50 = 52. Modulation offsets are fractions of the usable width, so
    // -0.25 lies 25 px to the left, at 27.
    bar.setValue (63.5);
    EXPECT_FLOAT_EQ (bar.positionOf (0.0f), 52.0f);
    bar.modulationStart = -0.25f;
    bar.modulationEnd = 2.0f;
    EXPECT_FLOAT_EQ (bar.positionOf (bar.modulationStart), 27.0f);
    EXPECT_FLOAT_EQ (bar.positionOf (bar.modulationEnd), 102.0f); // clamped to W - 2

    const auto rec = RenderHarness::recordComponent (bar);
    const auto paths = rec.opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 4u); // track, range, dot, dot centre
    // The dot is 8 px wide and centred on the value's position: 52 - 4 = 48. Its 4 px centre
    // starts at 50.
    EXPECT_EQ (paths[2].bounds, Rectangle<float> (48, 1, 8, 8));
    EXPECT_EQ (paths[2].colour.getARGB(), 0xff1f1f1fu);
    EXPECT_EQ (paths[3].bounds, Rectangle<float> (50, 3, 4, 4));
}

TEST (ModulationSlider, SettersForRangeMarkerAndModulation)
{
    ModulationSlider bar;
    bar.setSize (104, 10);
    bar.setRange (-64.0, 63.0);
    bar.setValue (-0.5);
    EXPECT_FLOAT_EQ (bar.positionOf (0.0f), 52.0f); // the middle of -64..63
    bar.setModulationRange ({ -0.25f, 0.5f });
    EXPECT_FLOAT_EQ (bar.modulationStart, -0.25f);
    EXPECT_FLOAT_EQ (bar.modulationEnd, 0.5f);
    EXPECT_FLOAT_EQ (bar.positionOf (bar.modulationStart), 27.0f);

    // The marker colour replaces the dark fill of the dot, the third path; the number of paths
    // stays the same.
    bar.setMarkerColour (juce::Colour (0xff123456));
    const auto paths = RenderHarness::recordComponent (bar).opsOfKind (DrawOp::Kind::fillPath);
    ASSERT_EQ (paths.size(), 4u);
    EXPECT_EQ (paths[2].colour.getARGB(), 0xff123456u);
}

TEST (Led, StatesAndColours)
{
    Led led;
    EXPECT_EQ (led.getWidth(), 32);
    const std::pair<int, juce::uint32> lit[] = { { 1, 0xff2dbc95 }, { 2, 0xffffff00 }, { 3, 0xffffa500 }, { 4, 0xffdf585e } };
    for (const auto& [state, colour] : lit)
    {
        // One Led is reused for all states, so each recording also shows that nothing of the
        // previous colour remains.
        led.setState (state);
        const auto paths = RenderHarness::recordComponent (led).opsOfKind (DrawOp::Kind::fillPath);
        ASSERT_EQ (paths.size(), 1u) << state;
        EXPECT_EQ (paths[0].colour.getARGB(), colour);
        EXPECT_EQ (paths[0].bounds, Rectangle<float> (3, 3, 25, 25)); // d = trunc(0.8 * 32) = 25
    }
    led.setState (0);
    auto paths = RenderHarness::recordComponent (led).opsOfKind (DrawOp::Kind::fillPath);
    // State 0 still paints the disc, in grey, unlike a state beyond the table.
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour.getARGB(), 0xff808080u);

    // A state without a colour is stored as given, but no disc is painted, so the centre pixel
    // shows the background.
    led.setState (5);
    EXPECT_EQ (led.state, 5);
    const auto rec = RenderHarness::recordComponent (led);
    EXPECT_TRUE (rec.opsOfKind (DrawOp::Kind::fillPath).empty());
    EXPECT_EQ (rec.pixel (16, 16).getARGB(), 0xff1e1e1eu);
}
} // namespace
