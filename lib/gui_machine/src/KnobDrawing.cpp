// Knob and fader drawing of the house look-and-feel.
#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

#include "gui_machine/FontButton.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"

using namespace juce;

namespace
{
constexpr float sweepStart = -2.5132742f; // -144 degrees from 12 o'clock
constexpr float sweepEnd = 2.5132742f;
// The whole sweep is 288 degrees, from -144 to 144.
constexpr float sweep = 5.0265484f;
constexpr float trackEnd = 2.4958208f; // 143 degrees
// This is trackEnd minus sweepStart, 287 degrees, so the highest value lands exactly on the end of
// the drawn track.
constexpr float bipolarSweep = 5.0090952f;
const Colour white (0xfff0f0f0);
const Colour grey (0xff666666);

// Ties go to the even number in the default rounding mode, so 12.5 gives 12 and 127.5 gives 128.
int nearest (float v) { return (int) std::nearbyint (v); }

/** The face geometry shared by the knob operations. */
struct Face
{
    // At most 41 pixels of the height are used, less one. A knob 50 by 50 with sizeMode 0 gets kh
    // = 40, r = 11.5, R = 18.35 and its centre at (25, 21). Small knobs can yield negative radii,
    // so callers test them before drawing arcs.
    explicit Face (const BaseKnob& k)
        : w (k.getWidth()),
          h (k.getHeight()),
          kh (jmax (0, jmin (h, 41) - 1)),
          s ((float) jmin (kh, w)),
          inset (k.sizeMode != 0 ? 3.0f : 6.5f),
          r (s / 2.0f - 2.0f - inset),
          R (r + (k.sizeMode != 0 ? 4.0f : 6.85f)),
          centre ((float) w / 2.0f, (float) kh / 2.0f + 1.0f)
    {
        const double range = k.getMaximum() - k.getMinimum();
        // A knob whose minimum equals its maximum sits at the start of the sweep instead of
        // dividing by zero.
        norm = range != 0.0 ? (float) ((k.getValue() - k.getMinimum()) / range) : 0.0f;
    }

    // Members are initialised in the order of declaration and each builds on earlier ones, so this
    // order must be kept.
    int w, h, kh;
    float s, inset, r, R;
    Point<float> centre;
    float norm = 0.0f;
};

Point<float> onCircle (Point<float> c, float radius, float angle)
{
    // Angle 0 is 12 o'clock and angles grow clockwise, the convention that addCentredArc uses too.
    // A quarter turn gives the point to the right of the centre.
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}

void strokeArc (Graphics& g, Point<float> c, float radius, float from, float to, const PathStrokeType& stroke)
{
    Path p;
    p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (p, stroke);
}

const PathStrokeType roundedStroke (float w) { return PathStrokeType (w, PathStrokeType::curved, PathStrokeType::rounded); }
const PathStrokeType squareStroke (float w) { return PathStrokeType (w, PathStrokeType::mitered, PathStrokeType::butt); }
} // namespace

static Colour knobValueColour (LookAndFeelZandorix& lf, BaseKnob& knob, bool isMouseButtonDown)
{
    // Disabled comes before everything else; pressed then replaces the hue, and the highlight
    // blends what remains towards white.
    if (!knob.isEnabled())
        return lf.findColour (BaseKnob::disabledColourId);
    const auto base = isMouseButtonDown ? white : lf.getHueShades (knob.hue).bright;
    return base.interpolatedWith (white, jlimit (0.0f, 1.0f, knob.highlight));
}

void LookAndFeelZandorix::drawKnobTrack (Graphics& g, BaseKnob& knob, bool, bool isMouseButtonDown)
{
    const Face f (knob);
    Colour c;
    if (!knob.isEnabled())
        c = findColour (BaseKnob::disabledColourId);
    else if (isMouseButtonDown)
        c = grey;
    else
        c = getHueShades (knob.hue).dark.interpolatedWith (grey, jlimit (0.0f, 1.0f, knob.highlight));
    if (f.R > 0.0f)
    {
        g.setColour (c);
        strokeArc (g, f.centre, f.R, sweepStart, trackEnd, roundedStroke (2.0f));
    }
}

namespace
{
void drawBodyAndPointer (Graphics& g, const Face& f, float pointerAngle, Colour cv)
{
    g.setColour (cv);
    // The circle's corner is worked out from the same centre as f.centre, including the one pixel
    // downwards, so the pointer starts in its middle.
    g.drawEllipse (((float) f.w - 2.0f * f.r) / 2.0f, ((float) f.kh - 2.0f * f.r) / 2.0f + 1.0f, 2.0f * f.r, 2.0f * f.r, 2.0f);
    // A radius of zero or less would turn the pointer round, so it is left out.
    if (f.r > 0.0f)
        g.drawLine (Line<float> (f.centre, onCircle (f.centre, f.r, pointerAngle)), 2.0f);
}

void drawIndicator (Graphics& g, BaseKnob& knob, Point<float> origin, float angle, float R, Colour cv)
{
    Graphics::ScopedSaveState saved (g);
    // The steps apply from left to right: up by R + 1, round by the angle, then to the centre of
    // the knob. Rotating after the first shift is what carries the dot along the track.
    g.addTransform (AffineTransform::translation (0.0f, -R - 1.0f).rotated (angle).translated (origin));
    g.setColour (knob.findColour (BaseKnob::indicatorBackgroundColourId));
    // A 4 pixel stroke on a circle of radius 2 fills it completely, giving a disc of radius 4 that
    // separates the dot from the track.
    g.drawEllipse (-2.0f, -2.0f, 4.0f, 4.0f, 4.0f);
    g.setColour (cv);
    // This gives a solid dot of radius 2. It is centred one pixel nearer to the knob, which
    // cancels the extra pixel above and puts it on radius R.
    g.drawEllipse (-1.0f, 0.0f, 2.0f, 2.0f, 2.0f);
}
} // namespace

void LookAndFeelZandorix::drawKnobValue (Graphics& g, BaseKnob& knob, bool, bool isMouseButtonDown)
{
    const Face f (knob);
    const auto cv = knobValueColour (*this, knob, isMouseButtonDown);
    // The middle of the range gives angle 0, straight up.
    const float theta = sweepStart + sweep * f.norm;
    drawBodyAndPointer (g, f, jmax (theta, sweepStart), cv);
    drawIndicator (g, knob, f.centre, theta, f.R, cv);
}

void LookAndFeelZandorix::drawKnobValueBipolar (Graphics& g, BaseKnob& knob, bool, bool isMouseButtonDown)
{
    const Face f (knob);
    const auto cv = knobValueColour (*this, knob, isMouseButtonDown);
    const float raw = sweepStart + bipolarSweep * f.norm;
    // Positive values are kept to the right of 12 o'clock and the others to the left, even when
    // zero is not the middle of the range. For -10 to 30, a value of 5 gives a raw angle of about
    // -36 degrees, and the pointer is held at 0. The indicator dot below still follows the raw
    // angle.
    const float angle = knob.getValue() <= 0.0 ? jlimit (sweepStart, 0.0f, raw) : jlimit (0.0f, trackEnd, raw);
    drawBodyAndPointer (g, f, angle, cv);
    // Integer division drops the half pixel of odd sizes, so this origin can differ from f.centre
    // by half a pixel.
    drawIndicator (g, knob, { (float) (f.w / 2), (float) (f.kh / 2 + 1) }, raw, f.R, cv);
}

void LookAndFeelZandorix::drawKnobModulation (Graphics& g, BaseKnob& knob, bool)
{
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(knob.modulationAmount > 0.001f))
        return;
    const Face f (knob);
    // This arc has its own size, up to 44 pixels of height, so its radius differs from both r and
    // R. A knob 50 by 50 with sizeMode 0 gives 13.5.
    const int km = jmin (f.h, 44);
    const float rm = (float) jmin (km, f.w) / 2.0f - 2.0f - f.inset;
    if (rm <= 0.0f)
        return;
    const float theta = sweepStart + sweep * f.norm;
    // The arc spreads equally to both sides of the value and is cut off at the ends of the sweep.
    // A value in the middle with an amount of 0.25 reaches from 72 to -72 degrees. Here the larger
    // angle comes first, which does not change the stroke.
    const float from = jmin (theta + sweep * knob.modulationAmount, sweepEnd);
    const float to = jmax (theta - sweep * knob.modulationAmount, sweepStart);
    g.setColour (getHueShades (knob.hue).bright.withAlpha ((uint8) 0x80));
    strokeArc (g, { (float) (f.w / 2), (float) (km / 2) }, rm, from, to, squareStroke (4.0f));
}

void LookAndFeelZandorix::drawKnobModulationRange (Graphics& g, BaseKnob& knob, bool)
{
    // Equal ends mean that there is no range to show.
    if (knob.modulationStart == knob.modulationEnd)
        return;
    const Face f (knob);
    const double mn = knob.getMinimum(), mx = knob.getMaximum();
    // The value is clamped first, so the offsets are measured from a point on the sweep.
    const double v = jlimit (mn, mx, knob.getValue());
    const float theta = sweepStart + sweep * (mx != mn ? (float) ((v - mn) / (mx - mn)) : 0.0f);
    // Both ends are offsets from the current value, as fractions of the sweep. From the middle,
    // -0.25 and 0.5 give an arc from -72 to 144 degrees.
    const float a = jlimit (sweepStart, sweepEnd, theta + sweep * knob.modulationStart);
    const float b = jlimit (sweepStart, sweepEnd, theta + sweep * knob.modulationEnd);
    if (f.R <= 0.0f)
        return;
    g.setColour (getHueShades (knob.hue).bright.withAlpha ((uint8) 0x80));
    strokeArc (g, { (float) (f.w / 2), (float) (f.kh / 2 + 1) }, f.R, a, b, squareStroke (knob.sizeMode != 0 ? 3.0f : 4.0f));
}

//==============================================================================
void LookAndFeelZandorix::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                            float maxSliderPos, Slider::SliderStyle style, Slider& slider)
{
    // Plain sliders are accepted too: one without a hue uses hue 9, and one that is not an
    // ExtendedSlider has no highlight.
    const auto* hued = dynamic_cast<const HasHue*> (&slider);
    const auto* extended = dynamic_cast<const VerticalSlider::ExtendedSlider*> (&slider);
    const int hue = hued != nullptr ? hued->hue : 9;
    const float highlight = jlimit (0.0f, 1.0f, extended != nullptr ? extended->highlight : 0.0f);
    const bool pressed = slider.isMouseButtonDown();
    const auto& shades = getHueShades (hue);
    const auto vc = (pressed ? white : shades.bright).interpolatedWith (white, highlight);

    if (style == Slider::LinearBar)
    {
        // The position is a coordinate, not a length, so x is subtracted to get the width of the
        // bar.
        const int p = (int) sliderPos;
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillRect (x, y, p - x, height);
        const auto bg = slider.findColour (Slider::backgroundColourId);
        // The frame has half the opacity of the background colour; an alpha of 255 becomes 128.
        g.setColour (bg.withAlpha ((uint8) jmin (255, nearest ((float) bg.getAlpha() * 0.5f))));
        g.drawRect (x, y, p - x, height, 1);
        return;
    }

    const bool horizontal = style == Slider::LinearHorizontal || style == Slider::LinearBar || style == Slider::TwoValueHorizontal ||
                            style == Slider::ThreeValueHorizontal;
    // The middle is rounded to a whole pixel, so the 8 pixel track has sharp edges.
    const int trackY = y + nearest ((float) height * 0.5f);
    const int trackX = x + nearest ((float) width * 0.5f);
    if (horizontal)
    {
        g.setColour (slider.findColour (Slider::rotarySliderFillColourId));
        g.fillRect (x, trackY - 4, width, 8);
    }
    else
    {
        g.setColour ((pressed ? grey : shades.dark).interpolatedWith (grey, highlight));
        g.fillRect (trackX - 4, y - 1, 8, height + 3);
    }

    const bool twoOrThree = style == Slider::TwoValueHorizontal || style == Slider::TwoValueVertical ||
                            style == Slider::ThreeValueHorizontal || style == Slider::ThreeValueVertical;
    if (twoOrThree)
    {
        const bool disabled = !slider.isEnabled();
        const auto thumb = slider.findColour (Slider::thumbColourId);
        // Disabled markers fade to 0.35 and idle ones to 0.7; full strength is kept for the mouse
        // being over the slider.
        const auto fill = thumb.withMultipliedAlpha (disabled ? 0.35f : (slider.isMouseOverOrDragging() ? 1.0f : 0.7f));
        const auto outline = slider.findColour (Slider::backgroundColourId).withMultipliedAlpha (disabled ? 0.35f : 0.7f);
        auto marker = [&] (Point<float> a, Point<float> b, Point<float> c)
        {
            Path t;
            t.addTriangle (a, b, c);
            g.setColour (fill);
            g.fillPath (t);
            g.setColour (outline);
            g.strokePath (t, PathStrokeType (0.3f, PathStrokeType::mitered, PathStrokeType::butt));
        };
        if (style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical)
        {
            const float mx = (float) x + (float) width / 2.0f;
            // The markers shrink on narrow sliders: a width of 10 gives 3 and 4, while 20 or more
            // gives the full 4 and 8.
            const float a = jmin (0.3f * (float) width, 4.0f), b = jmin (0.4f * (float) width, 8.0f);
            marker ({ mx + a, minSliderPos }, { mx - b, minSliderPos - 7.0f }, { mx - b, minSliderPos });
            marker ({ mx + a, maxSliderPos }, { mx - b, maxSliderPos }, { mx - b, maxSliderPos + 7.0f });
        }
        else
        {
            // The tip lies at most 4 pixels above 60 percent of the height. With a height of 20 it
            // is at y + 8 and the base at y + 18.
            const float top = (float) y + 0.6f * (float) height - jmin (0.3f * (float) height, 4.0f);
            const float bottom = (float) y + 0.9f * (float) height;
            marker ({ minSliderPos, top }, { minSliderPos - 7.0f, bottom }, { minSliderPos, bottom });
            marker ({ maxSliderPos, top }, { maxSliderPos, bottom }, { maxSliderPos + 7.0f, bottom });
        }
    }

    // The two-value styles take neither branch: they have no current value, so the markers are all
    // they show.
    if (style == Slider::LinearHorizontal || style == Slider::ThreeValueHorizontal)
    {
        g.setColour (vc);
        g.fillRect (x, trackY - 4, nearest (sliderPos) - 6, 8);
        g.setColour (white);
        // The thumb is 4 pixels wide, from one pixel before the position to three after it, and is
        // drawn last so that it covers the end of the fill.
        g.fillRect (
            Rectangle<float>::leftTopRightBottom (sliderPos - 1.0f, (float) trackY - 4.0f, sliderPos + 3.0f, (float) trackY + 4.0f));
    }
    else if (style == Slider::LinearVertical || style == Slider::ThreeValueVertical)
    {
        // The fill grows from the bottom up to the slider position. Its lower edge lies 3 pixels
        // below the given area.
        const float l = (float) trackX - 4.0f, r = (float) trackX + 4.0f, bottom = (float) (y + height + 3);
        Path fill;
        fill.startNewSubPath (l, bottom);
        fill.lineTo (r, bottom);
        fill.lineTo (r, sliderPos);
        fill.lineTo (l, sliderPos);
        fill.closeSubPath();
        g.setColour (vc);
        g.fillPath (fill);
        g.setColour (white);
        g.fillRect (Rectangle<float>::leftTopRightBottom (l, sliderPos - 1.0f, r, sliderPos + 3.0f));
    }
}

Button* LookAndFeelZandorix::createSliderButton (Slider&, bool isIncrement)
{
    // The slider takes ownership of the returned button, hence the plain new.
    auto* b = new FontButton (String::charToString ((juce_wchar) (isIncrement ? 0xf077 : 0xf078)), getFontAwesome);
    // The step buttons are small, so the glyph gets the space that a margin would take.
    b->margin = 0;
    return b;
}

Label* LookAndFeelZandorix::createSliderTextBox (Slider&)
{
    // As with the step buttons, the slider owns the label and deletes it.
    auto* l = new SmallLabel();
    l->setFont (houseFont ("Grotesk Text 55"));
    l->setJustificationType (Justification::centred);
    // A single click does not open the editor, but a double click does, and losing the focus
    // discards what was typed.
    l->setEditable (false, true, true);
    l->setWantsKeyboardFocus (true);
    l->setFocusContainerType (Component::FocusContainerType::keyboardFocusContainer);
    return l;
}
