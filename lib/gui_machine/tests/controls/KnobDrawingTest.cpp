/*
 * Checks what the house look-and-feel draws for knobs and linear sliders, mainly by recording the
 * drawing operations and comparing their bounds and colours. face() and fader() call the
 * look-and-feel directly and return a recording, from which paths() keeps the filled paths in
 * drawing order. The tests pick operations by index, so the sequence track, body, pointer,
 * indicator ring, dot, modulation arc is itself under test. Adding, dropping or reordering a fill
 * shifts those indices and breaks tests that look unrelated. The KnobPaint test records the
 * component's whole paint instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../GuiTestEnvironment.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/FontButton.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/Sliders.h"

using RenderHarness::DrawOp;
using juce::Colour;
using juce::Point;
using juce::Rectangle;

namespace
{
// Radians, clockwise from twelve o'clock: start is -144 degrees and trackEnd +143, so the track
// spans 287 degrees, one less than a sweep from -144 to +144.
constexpr float start = -2.5132742f, trackEnd = 2.4958208f;

std::vector<DrawOp> paths (const RenderHarness::Recording& r) { return r.opsOfKind (DrawOp::Kind::fillPath); }

/** The bounds of an arc stroked the way the track is. */
Rectangle<float> arcBounds (Point<float> c, float radius, float from, float to, float width, bool rounded)
{
    // The box comes from a really stroked arc because it depends on where the ends fall and on the
    // caps; adding half the width to the arc's own box would not be exact.
    juce::Path arc, stroked;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    juce::PathStrokeType (width, rounded ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered,
                          rounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
        .createStrokedPath (stroked, arc);
    return stroked.getBounds();
}

void expectNear (Rectangle<float> a, Rectangle<float> b, float tolerance = 0.05f)
{
    // Each side is compared by itself, so a failure tells whether the shape moved or changed size.
    EXPECT_NEAR (a.getX(), b.getX(), tolerance);
    EXPECT_NEAR (a.getY(), b.getY(), tolerance);
    EXPECT_NEAR (a.getWidth(), b.getWidth(), tolerance);
    EXPECT_NEAR (a.getHeight(), b.getHeight(), tolerance);
}

/** Draws the knob's face through the look-and-feel's operations, as its paint does. */
RenderHarness::Recording face (BaseKnob& knob, bool down = false)
{
    auto& lf = houseLookAndFeel();
    return RenderHarness::record (knob.getWidth(), knob.getHeight(),
                                  [&] (juce::Graphics& g)
                                  {
                                      lf.drawKnobTrack (g, knob, false, down);
                                      if (!knob.isEnabled())
                                          return;
                                      // The sign of the minimum picks the drawing: a
                                      // DuodirectionalKnob (-64 to 63) takes the bipolar branch, a
                                      // UnidirectionalKnob (0 to 127) the other.
                                      if (knob.getMinimum() < 0.0)
                                          lf.drawKnobValueBipolar (g, knob, false, down);
                                      else
                                          lf.drawKnobValue (g, knob, false, down);
                                      // Modulation comes after the five paths of the face, so a
                                      // lone modulation arc is found at index 5.
                                      lf.drawKnobModulation (g, knob, false);
                                      lf.drawKnobModulationRange (g, knob, false);
                                  });
}

// Screen y grows downwards, hence the minus: angle 0 and radius 15 from (20, 21) give (20, 6),
// straight above the centre.
Point<float> at (Point<float> c, float radius, float angle) { return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) }; }

struct GeometryCase
{
    int w, h, sizeMode;
    Point<float> centre;
    float bodyRadius, trackRadius;
};

// Track arc and body circle for both size modes; a knob taller than 41 px draws the face of a 41-px knob.
TEST (KnobDrawing, TrackAndBodyGeometry)
{
    // The centres fit y = min (h, 41) / 2 + 0.5, which is 15.5 for a height of 30 and 21 from 41
    // up. In mode 1 the body radius is 4 below the track radius (19 and 15, 13.5 and 9.5); mode 0
    // shrinks the body much more than the track.
    const GeometryCase cases[] = {
        { 40, 60, 1, { 20, 21 }, 15.0f, 19.0f },  { 40, 60, 0, { 20, 21 }, 11.5f, 18.35f },  { 40, 41, 1, { 20, 21 }, 15.0f, 19.0f },
        { 40, 200, 1, { 20, 21 }, 15.0f, 19.0f }, { 60, 30, 1, { 30, 15.5f }, 9.5f, 13.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " mode " + juce::String (c.sizeMode));
        UnidirectionalKnob knob ("Cutoff");
        knob.setSize (c.w, c.h);
        knob.setSizeMode (c.sizeMode);
        knob.setKnobValue (64, juce::dontSendNotification);
        const auto ops = paths (face (knob));
        ASSERT_GE (ops.size(), 5u); // track, body, pointer, indicator ring and dot
        expectNear (ops[0].bounds, arcBounds (c.centre, c.trackRadius, start, trackEnd, 2.0f, true));
        const float r = c.bodyRadius;
        // The recorded body reaches one pixel beyond its radius: radius 15 around (20, 21) gives a
        // box at (4, 5), 32 wide and high.
        expectNear (ops[1].bounds, { c.centre.x - r - 1, c.centre.y - r - 1, 2 * r + 2, 2 * r + 2 });
    }
}

// The indicator dot sits at distance R along the value angle: one degree past the track at both ends.
TEST (KnobDrawing, UnipolarPointerAndIndicatorFollowTheValue)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    const Point<float> c (20, 21);
    // 0 gives -144 degrees and 127 gives +144. 64 lands about 0.02 radians right of the top,
    // because 64 / 127 is slightly more than half.
    for (const double value : { 0.0, 127.0, 64.0 })
    {
        SCOPED_TRACE (value);
        knob.setKnobValue (value, juce::dontSendNotification);
        const float angle = start + 5.0265484f * (float) (knob.getValue() / 127.0);
        const auto ops = paths (face (knob));
        ASSERT_EQ (ops.size(), 5u);
        EXPECT_NEAR (ops[4].bounds.getCentreX(), at (c, 19, angle).x, 0.05f);
        EXPECT_NEAR (ops[4].bounds.getCentreY(), at (c, 19, angle).y, 0.05f);
        // The pointer runs from the centre to the body circle.
        const auto tip = at (c, 15, angle);
        // Containment only shows that the pointer reaches both points. The margin is needed
        // because the right and bottom edges of a juce::Rectangle do not count as inside.
        EXPECT_TRUE (ops[2].bounds.expanded (0.01f).contains (tip));
        EXPECT_TRUE (ops[2].bounds.expanded (0.01f).contains (c));
    }
}

TEST (KnobDrawing, BipolarZeroPointsUpWhileTheDotSitsJustRight)
{
    DuodirectionalKnob knob ("Pan");
    knob.setSize (40, 60);
    knob.setKnobValue (0, juce::dontSendNotification);
    const auto ops = paths (face (knob));
    ASSERT_EQ (ops.size(), 5u);
    expectNear (ops[2].bounds, { 19, 6, 2, 15 }); // straight up from (20, 21) to the body radius 15
    // The dot follows the 287-degree scale: 0 is 64 of 127 steps above -64, so the angle is
    // -2.5133 + 2.5243 = 0.011 radians, about 0.2 px right of centre at radius 19. The pointer
    // does not use this angle at zero.
    const float dotAngle = start + 5.0090952f * 64.0f / 127.0f;
    EXPECT_NEAR (dotAngle, 0.0111f, 0.0005f);
    EXPECT_NEAR (ops[4].bounds.getCentreX(), 20 + 19 * std::sin (dotAngle), 0.02f);

    // 63 is 127 steps above -64, which uses up all 287 degrees, so the pointer ends at +143 and
    // not at the +144 of a unidirectional knob.
    knob.setKnobValue (63, juce::dontSendNotification); // the end of the track
    const auto top = paths (face (knob));
    const auto tip = at ({ 20, 21 }, 15, trackEnd);
    EXPECT_TRUE (top[2].bounds.expanded (0.01f).contains (tip));
}

// The track colour belongs to path 0; the value colour is shared by body, pointer and dot.
struct ColourCase
{
    const char* name;
    float highlight;
    bool down;
    juce::uint32 track, value;
};

// Highlight blends linearly from the hue shades to fixed greys, and a pressed knob shows the greys
// whatever its highlight. A negative highlight must look like 0, since decayHighlight can leave
// the field below zero, for example at -0.25.
TEST (KnobDrawing, HighlightAndPressedColours)
{
    const auto& shades = houseLookAndFeel().getHueShades (9);
    const ColourCase cases[] = {
        { "plain", 0.0f, false, shades.dark.getARGB(), shades.bright.getARGB() },
        { "below zero", -0.5f, false, shades.dark.getARGB(), shades.bright.getARGB() },
        { "full", 1.0f, false, 0xff666666, 0xfff0f0f0 },
        { "pressed", 0.0f, true, 0xff666666, 0xfff0f0f0 },
        { "pressed and half", 0.5f, true, 0xff666666, 0xfff0f0f0 },
        { "half", 0.5f, false, shades.dark.interpolatedWith (Colour (0xff666666), 0.5f).getARGB(),
          shades.bright.interpolatedWith (Colour (0xfff0f0f0), 0.5f).getARGB() },
    };
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        knob.highlight = c.highlight;
        const auto ops = paths (face (knob, c.down));
        ASSERT_EQ (ops.size(), 5u);
        EXPECT_EQ (ops[0].colour.getARGB(), c.track);
        for (int i : { 1, 2, 4 })
            EXPECT_EQ (ops[(size_t) i].colour.getARGB(), c.value) << i;
        EXPECT_EQ (ops[3].colour.getARGB(), 0xff1e1e1eu); // the ring behind the dot
    }
}

TEST (KnobDrawing, DisabledKnobShowsOnlyItsTrack)
{
    // Disabling the parent is enough, because juce::Component::isEnabled() is false when an
    // ancestor is disabled. The parent is declared first so that the knob is destroyed, and
    // detached, before it.
    juce::Component parent;
    UnidirectionalKnob knob ("Level");
    parent.addAndMakeVisible (knob);
    knob.setSize (40, 60);
    parent.setEnabled (false);
    const auto ops = paths (face (knob));
    ASSERT_EQ (ops.size(), 1u);
    EXPECT_EQ (ops[0].colour.getARGB(), 0xff646464u);

    // The colour comes from the look-and-feel only.
    knob.setColour (BaseKnob::disabledColourId, juce::Colours::red);
    EXPECT_EQ (paths (face (knob))[0].colour.getARGB(), 0xff646464u);
}

TEST (KnobDrawing, ModulationArcsAppearAboveThresholdAndStopAtTheSweep)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    knob.setKnobValue (64, juce::dontSendNotification);
    // An amount of 0.001 draws nothing and 0.002 adds a sixth path, so the threshold lies within
    // that step.
    knob.modulationAmount = 0.001f;
    EXPECT_EQ (paths (face (knob)).size(), 5u);
    knob.modulationAmount = 0.002f;
    const auto withArc = paths (face (knob));
    ASSERT_EQ (withArc.size(), 6u);
    const auto bright = houseLookAndFeel().getHueShades (9).bright;
    EXPECT_EQ (withArc[5].colour.getARGB(), bright.withAlpha ((juce::uint8) 0x80).getARGB());

    // With the amount cleared, a sixth path can only come from the range. A range whose two ends
    // coincide adds none.
    knob.modulationAmount = 0.0f;
    knob.modulationStart = knob.modulationEnd = 0.3f;
    EXPECT_EQ (paths (face (knob)).size(), 5u);

    // A range past both ends of the sweep is cut at +-144 degrees.
    knob.modulationStart = -2.0f;
    knob.modulationEnd = 2.0f;
    const auto range = paths (face (knob));
    ASSERT_EQ (range.size(), 6u);
    // The cut range ends at -start, one degree past the track, and is 3 px wide with flat ends,
    // unlike the 2-px round-capped track.
    expectNear (range[5].bounds, arcBounds ({ 20, 21 }, 19, start, -start, 3.0f, false));
}

TEST (KnobDrawing, TooSmallFaceDrawsNoPointer)
{
    // The table's radii carried down to these sizes leave no body: 10 / 2 - 5 = 0 in mode 1 and 17
    // / 2 - 8.5 = 0 in mode 0. The extra pixel of height keeps the width as the limiting side.
    for (const auto& [side, mode] : { std::pair<int, int> { 10, 1 }, { 17, 0 } })
    {
        UnidirectionalKnob knob ("Tiny");
        knob.setSize (side, side + 1);
        knob.setSizeMode (mode);
        EXPECT_EQ (paths (face (knob)).size(), 4u) << side; // track, body, ring, dot
    }
}

//==============================================================================
RenderHarness::Recording fader (VerticalSlider::ExtendedSlider& s, float pos)
{
    // The position goes in directly as a pixel coordinate, so the tests need not set a slider
    // value; the slider itself supplies the highlight.
    return RenderHarness::record (20, 100,
                                  [&] (juce::Graphics& g)
                                  { houseLookAndFeel().drawLinearSlider (g, 0, 0, 20, 100, pos, 0, 0, juce::Slider::LinearVertical, s); });
}

TEST (FaderDrawing, TrackValueAndThumb)
{
    VerticalSlider::ExtendedSlider slider;
    slider.setSize (20, 100);
    const auto rec = fader (slider, 40.0f);
    const auto fills = rec.fills();
    const auto& shades = houseLookAndFeel().getHueShades (9);
    ASSERT_GE (fills.size(), 2u);
    // The 8-px track is centred in the width, (20 - 8) / 2 = 6, and runs from -1 to 102, past both
    // ends of the 100-px area.
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (6, -1, 8, 103));
    EXPECT_EQ (fills[0].colour, shades.dark);
    const auto value = paths (rec);
    ASSERT_EQ (value.size(), 1u);
    // The value part starts at the position and goes down to 40 + 63 = 103. It is the only filled
    // path here; the track is recorded as another kind of fill.
    EXPECT_EQ (value[0].bounds, Rectangle<float> (6, 40, 8, 63));
    EXPECT_EQ (value[0].colour, shades.bright);
    // The thumb is the last fill, so it covers the value's edge; it starts one pixel above the
    // position.
    EXPECT_EQ (fills.back().bounds, Rectangle<float> (6, 39, 8, 4));
    EXPECT_EQ (fills.back().colour.getARGB(), 0xfff0f0f0u);

    slider.highlight = 1.0f;
    const auto lit = fader (slider, 40.0f);
    EXPECT_EQ (lit.fills()[0].colour.getARGB(), 0xff666666u);
    EXPECT_EQ (paths (lit)[0].colour.getARGB(), 0xfff0f0f0u);
}

TEST (FaderDrawing, LinearBarAndHorizontalStyles)
{
    juce::Slider slider;
    slider.setSize (100, 20);
    slider.setColour (juce::Slider::thumbColourId, Colour (0xff112233));
    slider.setColour (juce::Slider::backgroundColourId, Colour (0x80445566));
    const auto bar = RenderHarness::record (
        100, 20,
        [&] (juce::Graphics& g) { houseLookAndFeel().drawLinearSlider (g, 0, 0, 100, 20, 30.7f, 0, 0, juce::Slider::LinearBar, slider); });
    const auto fills = bar.fills();
    ASSERT_GE (fills.size(), 2u);
    // The bar's width drops the fraction of the position: 30.7 becomes 30.
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (0, 0, 30, 20));
    EXPECT_EQ (fills[0].colour.getARGB(), 0xff112233u);
    // The background's alpha is halved, from 0x80 to 0x40, while its colour channels stay.
    EXPECT_EQ (fills[1].colour.getARGB(), 0x40445566u);

    const auto h = RenderHarness::record (
        100, 20,
        [&] (juce::Graphics& g)
        { houseLookAndFeel().drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0, 0, juce::Slider::LinearHorizontal, slider); });
    const auto hf = h.fills();
    ASSERT_EQ (hf.size(), 3u);
    EXPECT_EQ (hf[0].bounds, Rectangle<float> (0, 6, 100, 8));
    // The value part stops 6 px short of the position, 50 - 6 = 44, and the thumb starts one pixel
    // before it at 49, which leaves a gap between them.
    EXPECT_EQ (hf[1].bounds, Rectangle<float> (0, 6, 44, 8));
    EXPECT_EQ (hf[2].bounds, Rectangle<float> (49, 6, 4, 8));
}

TEST (SliderParts, ButtonsAndTextBoxOfFrameworkSliders)
{
    juce::Slider slider (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    // The look-and-feel returns newly created components that the caller owns, hence the
    // unique_ptr.
    std::unique_ptr<juce::Button> up (houseLookAndFeel().createSliderButton (slider, true));
    std::unique_ptr<juce::Button> down (houseLookAndFeel().createSliderButton (slider, false));
    EXPECT_EQ (up->getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf077));
    EXPECT_EQ (down->getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf078));
    ASSERT_NE (dynamic_cast<FontButton*> (up.get()), nullptr);
    EXPECT_EQ (dynamic_cast<FontButton*> (up.get())->margin, 0);

    std::unique_ptr<juce::Label> box (houseLookAndFeel().createSliderTextBox (slider));
    // Editing needs a double click, and leaving the box without confirming drops what was typed.
    EXPECT_TRUE (box->isEditableOnDoubleClick());
    EXPECT_FALSE (box->isEditableOnSingleClick());
    EXPECT_TRUE (box->doesLossOfFocusDiscardChanges());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (box->getText().isEmpty());
}
} // namespace

namespace
{
// With the label at the right the face moves left by (W - H) / 2.
TEST (KnobPaint, LabelAtTheRightMovesTheFaceLeft)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (100, 41);
    knob.setValueLabelPosition (34);
    // A visible label would paint into the same recording and could add operations of its own.
    knob.valueLabel->setVisible (false);
    const auto rec = RenderHarness::recordComponent (knob);
    const auto ops = paths (rec);
    ASSERT_GE (ops.size(), 5u);
    expectNear (ops[0].bounds, arcBounds ({ 50 - 29, 21 }, 19, start, trackEnd, 2.0f, true));

    // Whole pixels: (100 - 41) / 2 = 29. The pixels agree: the top of the track is drawn, the knob's centre column at the old place is not.
    const auto dark = houseLookAndFeel().getHueShades (9).dark;
    // The track's top is at y = 21 - 19 = 2. The tolerance of 40 allows for anti-aliased edges,
    // while the column at 50 must be exactly the background.
    EXPECT_LE (RenderHarness::channelDistance (rec.pixel (21, 2), dark), 40);
    EXPECT_EQ (rec.pixel (50, 2).getARGB(), 0xff1e1e1eu);
}
} // namespace
