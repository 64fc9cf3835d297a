/*
 * Checks UniHighResKnob, ConeSlider and PerformanceKnob by driving them directly and reading back
 * values, texts, bounds, rendered pixels and notifications. Input arrives as typed label text,
 * mouse events passed to the handlers, setter calls or a triggered switch click, and small
 * recording listeners on the control then show who was told and how often. Setup values are sent
 * with dontSendNotification, so a log or counter that stays empty is as much a result as one that
 * fills. Table rows reset the control or its counters before the step under test, and SCOPED_TRACE
 * names the failing row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphTestSupport.h"
#include "gui_synth/SynthKnobs.h"

using graphtest::ChangeCounter;
using graphtest::mouseAt;

namespace
{
/** Records knob listener calls as (listener number, value). */
struct KnobRecorder : BaseKnob::Listener
{
    // Keeps a reference to the log, so several recorders can append to one vector and the order of
    // calls across listeners becomes visible. The vector has to outlive them.
    KnobRecorder (std::vector<std::pair<int, double>>& l, int n) : log (l), number (n) {}
    void knobValueChanged (BaseKnob&, double v) override { log.push_back ({ number, v }); }
    std::vector<std::pair<int, double>>& log;
    int number;
};

/** Counts slider listener calls. */
struct SliderCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++count; }
    int count = 0;
};

// The colour a pixel should have after a translucent colour is painted on a background.
juce::Colour over (juce::Colour below, juce::Colour top) { return below.overlaidWith (top); }
} // namespace

//==============================================================================
TEST (UniHighResKnob, RangeAndTypedValues)
{
    UniHighResKnob knob ("Cutoff");
    knob.setSize (70, 80);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 32512.0);
    EXPECT_EQ (knob.getInterval(), 0.0);
    // Stored values are the shown number times 256, which is why the maximum is 127 × 256 = 32512.
    EXPECT_EQ (knob.stepsPerUnit, 256.0);
    EXPECT_FALSE (knob.valueLabel->isVisible());
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_EQ (knob.label.getText(), "0.00");
    EXPECT_TRUE (knob.label.isEditableOnSingleClick());
    EXPECT_TRUE (knob.label.isEditableOnDoubleClick());
    EXPECT_FALSE (knob.label.doesLossOfFocusDiscardChanges());

    std::vector<std::pair<int, double>> log;
    KnobRecorder first (log, 1), second (log, 2);
    knob.addListener (&first);
    knob.addListener (&second);

    struct Case
    {
        const char* typed;
        double stored;
        const char* shown;
    } const cases[] = {
        { "64.5", 16512.0, "64.50" }, // 64.5 × 256
        { "200", 32512.0, "127.00" }, // clamped to 127
        { "-3", 0.0, "0.00" },        // clamped to 0
        { "0.5", 128.0, "0.50" },     { "127", 32512.0, "127.00" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // 1000 is none of the stored results, so even the clamped rows are real changes and must
        // notify. Setting it silently and clearing the log afterwards leaves just the calls caused
        // by typing.
        knob.setKnobValue (1000.0, juce::dontSendNotification);
        log.clear();
        knob.label.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), c.stored);
        EXPECT_EQ (knob.label.getText(), c.shown);
        // once to each listener, last registered first
        EXPECT_EQ (log, (std::vector<std::pair<int, double>> { { 2, c.stored }, { 1, c.stored } }));
    }

    // A model value set without notification still shows in the label.
    knob.setKnobValue (16512.0, juce::dontSendNotification);
    EXPECT_EQ (knob.label.getText(), "64.50");
    // The fraction has to go before the division: 300 / 256 = 1.172 gives "1.17", while 300.9 /
    // 256 = 1.175 would round to "1.18".
    EXPECT_EQ (knob.getTextFromValue (300.9), "1.17"); // the integer 300 as 8.8 fixed point

    knob.setTooltip ("Cutoff frequency");
    EXPECT_EQ (knob.label.getTooltip(), "Cutoff frequency");
}

// Runs one upward drag while enabled and one while disabled; the second must leave the value alone
// and the label hidden.
TEST (UniHighResKnob, LabelFollowsADragStepByStepOnlyWhileEnabled)
{
    UniHighResKnob knob ("Cutoff");
    knob.setSize (70, 80);
    SliderCounter slider;
    // The qualified call reaches the listener list of juce::Slider; the knob's own addListener
    // takes a BaseKnob::Listener.
    knob.Slider::addListener (&slider);

    const juce::Point<float> from (35.0f, 30.0f);
    knob.mouseDown (mouseAt (knob, from));
    std::vector<juce::String> shown;
    // Distances from the press point, not increments: the pointer is 10, 25 and then 40 px above
    // it, since y grows downwards.
    for (float dy : { 10.0f, 25.0f, 40.0f })
    {
        knob.mouseDrag (mouseAt (knob, from.translated (0.0f, -dy), from));
        EXPECT_TRUE (knob.dragging);
        EXPECT_EQ (knob.label.getText(), fixedPointToText ((int) knob.getValue()));
        shown.push_back (knob.label.getText());
    }
    knob.mouseUp (mouseAt (knob, from.translated (0.0f, -40.0f), from));
    EXPECT_FALSE (knob.dragging);
    EXPECT_GT (knob.getValue(), 0.0);
    // Compares texts captured during the drag, so a label refreshed just on release would fail
    // here.
    EXPECT_NE (shown[0], shown[1]);
    EXPECT_NE (shown[1], shown[2]);
    EXPECT_GT (slider.count, 0);

    // Already known to be above 0, so a reset to the minimum would be noticed as well as a further
    // rise.
    const double before = knob.getValue();
    knob.setEnabled (false);
    EXPECT_FALSE (knob.label.isVisible());
    knob.mouseDown (mouseAt (knob, from));
    knob.mouseDrag (mouseAt (knob, from.translated (0.0f, -30.0f), from));
    knob.mouseUp (mouseAt (knob, from.translated (0.0f, -30.0f), from));
    EXPECT_EQ (knob.getValue(), before);
    EXPECT_FALSE (knob.valueLabel->isVisible());

    // A disabled parent hides the label too; enabling it again shows it.
    knob.setEnabled (true);
    // Declared after the knob and therefore destroyed before it; adding a child this way does not
    // transfer ownership.
    juce::Component parent;
    parent.addAndMakeVisible (knob);
    EXPECT_TRUE (knob.label.isVisible());
    // The knob's own enabled flag stays set here. JUCE treats a component as disabled while a
    // parent is, and the label has to follow that combined state.
    parent.setEnabled (false);
    EXPECT_FALSE (knob.label.isVisible());
    parent.setEnabled (true);
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_FALSE (knob.valueLabel->isVisible());
    // The counter is destroyed before the knob, so it is unregistered while both still exist.
    knob.Slider::removeListener (&slider);
}

TEST (UniHighResKnob, LabelIsTheValueLabelRectangleWidened)
{
    UniHighResKnob knob ("Cutoff");
    knob.setSizeMode (1);
    // 70 × 80, small knob: the base's label is 42 × 18, centred below at the 70 px knob depth.
    knob.setSize (70, 80);
    EXPECT_EQ (knob.getValueLabelBounds(), juce::Rectangle<int> (14, 52, 42, 18));
    // Same y and height as the base rectangle, 8 px more on both sides: x = 14 − 8 = 6, width = 42
    // + 16 = 58.
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (6, 52, 58, 18));
    knob.setValueLabelPosition (juce::Justification::centredRight);
    knob.setSize (120, 40); // to the right: x = 120 − 42, widened 8 px each side
    // x = 120 − 42 − 8 = 70, and the 18 px height is centred in 40: (40 − 18) / 2 = 11.
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (70, 11, 58, 18));
}

//==============================================================================
TEST (ConeSlider, SetUpTextsAndHighlight)
{
    ConeSlider cone;
    EXPECT_EQ (cone.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (cone.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (cone.getTextBoxWidth(), 40);
    EXPECT_EQ (cone.getTextBoxHeight(), 20);
    EXPECT_TRUE (cone.isTextBoxEditable());
    EXPECT_FALSE (cone.isScrollWheelEnabled());
    EXPECT_TRUE (cone.isOpaque());
    EXPECT_EQ (cone.hue, 9);
    EXPECT_EQ (cone.highlight, 0.0f);

    // In plain mode the fraction is cut off, not rounded. With fixedPointText set the value is
    // divided by 256 first, 16512 / 256 = 64.5.
    EXPECT_EQ (cone.getTextFromValue (90.9), "90");
    cone.fixedPointText = true;
    EXPECT_EQ (cone.getTextFromValue (16512.0), "64.50");

    SliderCounter counter;
    cone.addListener (&counter);
    // Rows build on each other: a row starts from the value the previous one left, so their order
    // matters. The last row asks for 300, which clamps to the 127 already set, and so neither
    // restarts the highlight nor calls the listener.
    struct Step
    {
        double set;
        juce::NotificationType notification;
        double value;
        bool restarts;
        int calls;
    } const steps[] = {
        { 0.0, juce::sendNotificationSync, 0.0, false, 0 },    // the current value: nothing restarts
        { 40.0, juce::dontSendNotification, 40.0, true, 0 },   // silent, highlighted
        { 41.0, juce::sendNotificationSync, 41.0, true, 1 },   // told
        { 500.0, juce::sendNotificationSync, 127.0, true, 1 }, // clamped
        { 300.0, juce::sendNotificationSync, 127.0, false, 0 } // clamped to the current value
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.set);
        // Zeroed so that a 1 afterwards can come from this call alone; the value itself is
        // deliberately carried over.
        cone.highlight = 0.0f;
        counter.count = 0;
        cone.setValueWithHighlight (s.set, s.notification);
        EXPECT_EQ (cone.getValue(), s.value);
        EXPECT_EQ (cone.highlight, s.restarts ? 1.0f : 0.0f);
        EXPECT_EQ (counter.count, s.calls);
    }
    cone.removeListener (&counter);

    cone.highlight = 0.0f;
    // The amount is subtracted, so a negative one raises the highlight: 0 − (−1) = 1.
    cone.decayHighlight (-1.0f);
    EXPECT_EQ (cone.highlight, 1.0f);
    // From 1 in steps of 0.4. The value 0.2 is still decayed and passes zero to −0.2, where it
    // stays; it is not clamped to 0.
    for (float expected : { 0.6f, 0.2f, -0.2f, -0.2f, -0.2f }) // stops once negative
    {
        cone.decayHighlight (0.4f);
        EXPECT_NEAR (cone.highlight, expected, 1.0e-6f);
    }
}

TEST (ConeSlider, SurfaceColourLiftsEachChannel)
{
    // 255 − (255 − k) × 0.71428573, to the nearest integer: 30 → 94.29, 60 → 115.71, 90 → 137.14, 0 → 72.86.
    EXPECT_EQ (ConeSlider::surfaceColour (juce::Colour (0xff1e3c5au)).getARGB(), 0xff5e7489u);
    // Alpha 0x80 is kept, red 255 stays 255, and 0 becomes 72.86, rounded to 73 = 0x49.
    EXPECT_EQ (ConeSlider::surfaceColour (juce::Colour (0x80ff0000u)).getARGB(), 0x80ff4949u);
}

// Probes single pixels at points computed from the cone's geometry, at the minimum, the maximum
// and about half.
TEST (ConeSlider, EmptyConeAtTheMinimumLevelAndSurfaceAbove)
{
    ConeSlider cone;
    cone.setSize (60, 80);
    const auto shades = houseLookAndFeel().getHueShades (9);
    const auto colourA = shades.dark, colourB = shades.bright; // colours 2 and 0
    const auto area = cone.getLookAndFeel().getSliderLayout (cone).sliderBounds.toFloat();
    // The cone is 34 px wide and centred in the slider area: L is its left edge, L + 17 its axis
    // and y0 the height of its apex.
    const float L = area.getX() + (area.getWidth() - 34.0f) / 2.0f, y0 = area.getY();
    // The base is an ellipse at most 8 px high; m is its centre line, from which the level rises.
    const float e = juce::jmin (area.getHeight(), 8.0f), m = area.getBottom() - e / 2.0f;
    // The probes below sit at fractions of this height and would run into each other on a very
    // flat cone, so the test stops here.
    ASSERT_GT (m - y0, 30.0f);
    const float midY = (y0 + m) / 2.0f;
    const auto at = [] (const juce::Image& image, float x, float y) { return image.getPixelAt ((int) x, (int) y); };
    const juce::Colour background (0xff1e1e1eu);

    cone.setValue (0.0, juce::dontSendNotification);
    const auto empty = RenderHarness::snapshot (cone, 60, 80);
    EXPECT_LT (RenderHarness::channelDistance (at (empty, L + 17.0f, m), colourA), 4);       // the base ellipse
    // At half height the sides are 8.5 px from the axis, so a point 4 px left of it lies well
    // inside.
    EXPECT_LT (RenderHarness::channelDistance (at (empty, L + 13.0f, midY), background), 2); // no level inside
    const float upper = y0 + 0.3f * (m - y0);                                                // on the axis, the sides 5 px away
    EXPECT_LT (RenderHarness::channelDistance (at (empty, L + 17.0f, upper), background), 2);
    // A quarter of the way up, the left side has moved a quarter of the 17 px half width inwards,
    // 4.25 px.
    EXPECT_LT (RenderHarness::channelDistance (at (empty, L + 4.25f, (m + midY) / 2.0f), colourB), 40); // the left side
    // The recorded fills cover the whole drawing, so a level painted away from the probed pixels
    // is found too.
    const auto emptyOps = RenderHarness::recordComponent (cone).opsOfKind (RenderHarness::DrawOp::Kind::fillPath);
    for (const auto& op : emptyOps)
        EXPECT_NE (op.colour, colourB.withAlpha ((juce::uint8) 0xcc));

    cone.setValue (127.0, juce::dontSendNotification); // full: the level reaches the apex, shine on the right
    const auto full = RenderHarness::snapshot (cone, 60, 80);
    // The level is the bright shade at alpha 0xcc, 80 % opaque, so the background shows through
    // and has to be mixed into the expected colour.
    EXPECT_LT (RenderHarness::channelDistance (at (full, L + 13.0f, midY), over (background, colourB.withAlpha ((juce::uint8) 0xcc))), 4);
    EXPECT_LT (RenderHarness::channelDistance (at (full, L + 29.0f, m - 4.0f), colourA), 4); // shine

    cone.setValue (64.0, juce::dontSendNotification);
    const float n = 64.0f / 127.0f;
    // Runs from m at value 0 to y0 at 127; 64 / 127 = 0.504 lies just above half height.
    const float levelY = m + (y0 - m) * n;
    const auto half = RenderHarness::snapshot (cone, 60, 80);
    EXPECT_LT (RenderHarness::channelDistance (at (half, L + 17.0f, levelY), ConeSlider::surfaceColour (colourB)), 4);
    // This point is at 70 % of the height, above the level at about 50 %.
    EXPECT_LT (RenderHarness::channelDistance (at (half, L + 17.0f, upper), background), 2); // above the level
}

//==============================================================================
TEST (PerformanceKnob, SetBipolarShiftsSilentlyAndAlwaysBroadcasts)
{
    PerformanceKnob knob ("Macro");
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 127.0);
    EXPECT_EQ (knob.getInterval(), 1.0);
    EXPECT_EQ (knob.bipolarLabel.getText(), "Bipolar");
    EXPECT_EQ (knob.bipolarSwitch.hue, 9);
    EXPECT_FALSE (knob.isBipolar());

    std::vector<std::pair<int, double>> log;
    KnobRecorder listener (log, 1);
    knob.addListener (&listener);
    SliderCounter slider;
    knob.Slider::addListener (&slider);
    ChangeCounter changes (knob);

    knob.setKnobValue (100.0, juce::dontSendNotification);
    knob.setBipolar (true);
    EXPECT_EQ (knob.getMinimum(), -64.0);
    EXPECT_EQ (knob.getMaximum(), 63.0);
    // Range and value move together by 64: 100 − 64 = 36. Moving the range alone would clamp 100
    // to the new maximum of 63.
    EXPECT_EQ (knob.getValue(), 36.0);
    EXPECT_TRUE (knob.bipolarSwitch.getToggleState());
    EXPECT_EQ (changes.delivered(), 1);

    knob.setBipolar (true); // no change, still a broadcast
    // A second shift would have given 36 − 64 = −28.
    EXPECT_EQ (knob.getValue(), 36.0);
    EXPECT_EQ (knob.getMinimum(), -64.0);
    EXPECT_EQ (changes.delivered(), 2);

    knob.setBipolar (false);
    EXPECT_EQ (knob.getValue(), 100.0);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_FALSE (knob.isBipolar());
    EXPECT_EQ (changes.delivered(), 3);
    // Neither kind of listener heard any of the three calls; the change broadcast is the sole
    // signal of setBipolar.
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (slider.count, 0);
    knob.Slider::removeListener (&slider);
}

TEST (PerformanceKnob, ClickingTheSwitchShiftsWithNotification)
{
    PerformanceKnob knob ("Macro");
    std::vector<std::pair<int, double>> log;
    KnobRecorder listener (log, 1);
    knob.addListener (&listener);
    ChangeCounter changes (knob);
    knob.setKnobValue (100.0, juce::dontSendNotification);

    // triggerClick delivers the click later through the message queue, so the result is awaited
    // before anything is checked.
    knob.bipolarSwitch.triggerClick();
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count == 1; }));
    EXPECT_EQ (knob.getMinimum(), -64.0);
    EXPECT_EQ (knob.getValue(), 36.0);
    // Exactly one call, carrying the shifted value; the silent 100 set beforehand leaves no entry.
    EXPECT_EQ (log, (std::vector<std::pair<int, double>> { { 1, 36.0 } }));

    knob.bipolarSwitch.triggerClick();
    ASSERT_TRUE (tltest::waitUntil ([&] { return changes.count == 2; }));
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getValue(), 100.0);
    EXPECT_EQ (log.back(), (std::pair<int, double> { 1, 100.0 }));
    EXPECT_EQ (changes.delivered(), 2);
}

TEST (PerformanceKnob, BipolarControlsLayout)
{
    // The label takes min(W, 50) × min(H, 16) at the bottom left. The switch keeps its 28 × 16
    // size even where there is no room: at 40 × 10 it gets x = 40 − 14 = 26 and y = (10 − 16) / 2
    // = −3.
    struct Case
    {
        int w, h;
        juce::Rectangle<int> label, toggle;
    } const cases[] = {
        // s = min(W − min(W, 50), 30); switch x = W − s + (s − 28) / 2
        { 80, 100, { 0, 84, 50, 16 }, { 51, 84, 28, 16 } },
        { 70, 60, { 0, 44, 50, 16 }, { 46, 44, 28, 16 } }, // s 20: 70 − 20 − 4
        { 40, 10, { 0, 0, 40, 10 }, { 26, -3, 28, 16 } },  // s 0; below 16 px high moved up by 3
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        PerformanceKnob knob ("Macro");
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.bipolarLabel.getBounds(), c.label);
        EXPECT_EQ (knob.bipolarSwitch.getBounds(), c.toggle);
        EXPECT_EQ (knob.valueLabel->getBounds(), knob.getValueLabelBounds());
        // Hiding is checked through empty bounds, and the value label must match the base's
        // rectangle in both states.
        knob.setBipolarControlsShown (false);
        EXPECT_TRUE (knob.bipolarLabel.getBounds().isEmpty());
        EXPECT_TRUE (knob.bipolarSwitch.getBounds().isEmpty());
        EXPECT_EQ (knob.valueLabel->getBounds(), knob.getValueLabelBounds());
    }
}
