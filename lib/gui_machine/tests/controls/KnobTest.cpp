/*
 * Exercises how the knob classes behave: ranges, clamping, value labels, mouse and wheel input,
 * listener calls and the modulation of paint by enabled state. Values enter by three routes, the
 * model (setKnobValue), the mouse handlers and text typed into a label, and each test follows one
 * of them to the value, the label text and the listeners. Recorder stands in for a listener and
 * keeps what it was told. Mouse events are synthetic and notifications synchronous, so no message
 * loop has to run between a step and its check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../GuiTestEnvironment.h"
#include "ControlsTestSupport.h"
#include "gui_machine/BaseKnob.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/Sliders.h"
#include "gui_machine/ValueTexts.h"

using juce::Rectangle;

namespace
{
// Keeps every value it receives. Several recorders can also share one log, where the tag shows
// which of them was called and in what order; the log is not owned and must outlive them.
struct Recorder : BaseKnob::Listener
{
    explicit Recorder (std::vector<std::pair<int, double>>* log = nullptr, int id = 0) : calls (log), tag (id) {}
    void knobValueChanged (BaseKnob&, double v) override
    {
        values.push_back (v);
        if (calls != nullptr)
            calls->emplace_back (tag, v);
    }
    std::vector<double> values;
    std::vector<std::pair<int, double>>* calls;
    int tag;
};

struct LabelCase
{
    int w, h, sizeMode, position;
    Rectangle<int> expected;
};

TEST (BaseKnob, ValueLabelAreaByPositionAndSizeMode)
{
    // The label is 42 by 18. Position 20 centres it horizontally, (100 - 42) / 2 = 29, and puts it
    // low: 60 - 18 = 42 in a 60-px knob, but 82 rather than 102 in a 120-px one, so it does not
    // follow the bottom edge of a tall knob. Position 34 puts it at the right, 100 - 42 = 58. A
    // knob smaller than the label centres it with a negative offset: (10 - 18) / 2 = -4, (30 - 42)
    // / 2 = -6. Position 33 yields an empty area.
    const LabelCase cases[] = {
        { 100, 60, 0, 20, { 29, 42, 42, 18 } },  { 100, 100, 1, 20, { 29, 52, 42, 18 } },
        { 100, 120, 0, 20, { 29, 82, 42, 18 } }, { 100, 10, 1, 20, { 29, -4, 42, 18 } },
        { 100, 60, 1, 34, { 58, 21, 42, 18 } },  { 30, 60, 1, 34, { -6, 21, 42, 18 } },
        { 100, 60, 1, 36, { 29, 21, 42, 18 } },  { 100, 60, 1, 33, {} },
    };
    for (const auto& c : cases)
    {
        UnidirectionalKnob knob ("Knob");
        knob.setSizeMode (c.sizeMode);
        knob.setValueLabelPosition (c.position);
        // The size is set last, so the label must pick up the mode and position chosen earlier
        // when it is laid out.
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.getValueLabelBounds(), c.expected) << c.w << "x" << c.h << " pos " << c.position;
        EXPECT_EQ (knob.valueLabel->getBounds(), c.expected);
    }
    UnidirectionalKnob knob ("Knob");
    knob.setValueLabelPosition (34);
    // At the right of the face the text starts at the label's left edge, next to the knob. Going
    // back to position 20 must undo that.
    EXPECT_EQ (knob.valueLabel->getJustificationType(), juce::Justification::centredLeft);
    knob.setValueLabelPosition (20);
    EXPECT_EQ (knob.valueLabel->getJustificationType(), juce::Justification::centred);
}

TEST (BaseKnob, RangesAndDefaults)
{
    UnidirectionalKnob uni ("U");
    DuodirectionalKnob duo ("D");
    BaseKnob base ("B");
    EXPECT_EQ (uni.getMinimum(), 0.0);
    EXPECT_EQ (uni.getMaximum(), 127.0);
    EXPECT_EQ (duo.getMinimum(), -64.0);
    EXPECT_EQ (duo.getMaximum(), 63.0);
    EXPECT_EQ (base.getMinimum(), -128.0);
    EXPECT_EQ (base.getMaximum(), 127.0);
    EXPECT_EQ (base.getWidth(), 100);
    EXPECT_FALSE (base.isScrollWheelEnabled());
    EXPECT_EQ (base.name, "B");
    EXPECT_EQ (base.valueLabel->getText(), "0");
}

TEST (BaseKnob, ModelValuesHighlightClampAndStaySilent)
{
    UnidirectionalKnob knob ("Level");
    Recorder r;
    knob.addListener (&r);
    // 300 is clamped to 127 before it reaches the value or the label, and the change lights the
    // highlight fully.
    knob.setKnobValue (300, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), 127.0);
    EXPECT_EQ (knob.valueLabel->getText(), "127");
    EXPECT_EQ (knob.highlight, 1.0f);

    knob.decayHighlight (0.25f);
    EXPECT_EQ (knob.highlight, 0.75f);
    knob.setKnobValue (127, juce::dontSendNotification); // same value: highlight kept
    EXPECT_EQ (knob.highlight, 0.75f);

    // From 0.75 four steps reach -0.25 and the other six change nothing. A quarter is exact in
    // binary, so the comparisons need no tolerance.
    for (int i = 0; i < 10; ++i)
        knob.decayHighlight (0.25f);
    EXPECT_EQ (knob.highlight, -0.25f); // stops once below 0

    knob.setKnobValue (5, juce::dontSendNotification);
    // Accepts no call or a single one with 127. The later dontSendNotification calls, with 127 and
    // 5, must not show up.
    EXPECT_TRUE (r.values.empty() || r.values == std::vector<double> { 127.0 });
}

TEST (BaseKnob, ModelCannotMoveAKnobBeingDragged)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    knob.setKnobValue (10, juce::dontSendNotification);
    // Setting the value to 10 lit the highlight; clearing it lets the check below show that the
    // refused model value does not light it again.
    knob.highlight = 0.0f;
    knob.mouseDown (mouseEventOn (knob, { 20, 20 }, leftButton()));
    // A thumb index of 0 or more means a drag is in progress, and this is the state in which model
    // values are turned away.
    ASSERT_GE (knob.getThumbBeingDragged(), 0);
    knob.setKnobValue (90, juce::dontSendNotification);
    EXPECT_EQ (knob.getValue(), 10.0);
    EXPECT_EQ (knob.highlight, 0.0f);
    // Releasing the button ends the drag, after which the same model value is accepted.
    knob.mouseUp (mouseEventOn (knob, { 20, 20 }, leftButton()));
    knob.setKnobValue (90, juce::dontSendNotification);
    EXPECT_EQ (knob.getValue(), 90.0);
}

TEST (BaseKnob, DragReachesListenersAndRightButtonIsIgnored)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    Recorder r;
    knob.addListener (&r);
    knob.mouseDown (mouseEventOn (knob, { 20, 30 }, rightButton()));
    // A right click must not start a drag, so the thumb index stays negative.
    EXPECT_LT (knob.getThumbBeingDragged(), 0);

    knob.mouseDown (mouseEventOn (knob, { 20, 30 }, leftButton()));
    // Moves from y = 30 up to y = 0; dragging upwards raises the value. The exact amount is left
    // open, and only the agreement of knob, listener and label is checked.
    knob.mouseDrag (mouseEventOn (knob, { 20, 0 }, leftButton()));
    knob.mouseUp (mouseEventOn (knob, { 20, 0 }, leftButton()));
    EXPECT_GT (knob.getValue(), 0.0);
    ASSERT_FALSE (r.values.empty());
    EXPECT_EQ (r.values.back(), knob.getValue());
    EXPECT_EQ (knob.valueLabel->getText(), juce::String ((int) knob.getValue()));
}

// Both gestures go to 0, which lies inside the bipolar range but is the minimum of the unipolar
// one.
TEST (BaseKnob, AltClickAndDoubleClickReturnToZero)
{
    DuodirectionalKnob duo ("Pan");
    duo.setSize (40, 60);
    duo.setKnobValue (-20, juce::dontSendNotification);
    duo.mouseDown (mouseEventOn (duo, { 20, 20 }, leftButton (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (duo.getValue(), 0.0);

    UnidirectionalKnob uni ("Level");
    uni.setSize (40, 60);
    uni.setKnobValue (50, juce::dontSendNotification);
    uni.mouseDoubleClick (mouseEventOn (uni, { 20, 20 }, leftButton(), 2));
    EXPECT_EQ (uni.getValue(), 0.0);
}

struct TypedCase
{
    bool bipolar;
    const char* text;
    double expected;
};

TEST (BaseKnob, TypedValuesAreClampedAndReported)
{
    // Text is read as a leading integer: blanks before it and letters after it are ignored, and
    // text without digits counts as 0. The result is then clamped to the knob's range, so "-3"
    // gives 0 on the unipolar knob and "-100" gives -64 on the bipolar one.
    const TypedCase cases[] = {
        { false, "300", 127 },    { true, "-5", -5 }, { false, "abc", 0 }, { true, "-100", -64 },
        { false, "  42xyz", 42 }, { true, "+7", 7 },  { false, "-3", 0 },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<BaseKnob> knob;
        if (c.bipolar)
            knob = std::make_unique<DuodirectionalKnob> ("Pan");
        else
            knob = std::make_unique<UnidirectionalKnob> ("Level");
        // 20 differs from each expected result, so every case is a real change that listeners have
        // to hear about.
        knob->setKnobValue (20, juce::dontSendNotification);
        Recorder r;
        knob->addListener (&r);
        knob->valueLabel->setText (c.text, juce::sendNotificationSync);
        EXPECT_EQ (knob->getValue(), c.expected) << c.text;
        ASSERT_FALSE (r.values.empty()) << c.text;
        // The first report must already hold the clamped number; the raw 300 must never reach a
        // listener.
        EXPECT_EQ (r.values.front(), c.expected) << c.text;
    }
}

TEST (BaseKnob, ListenersRunLastFirstWithoutDuplicatesAndMayDeleteTheKnob)
{
    auto knob = std::make_unique<UnidirectionalKnob> ("Level");
    std::vector<std::pair<int, double>> calls;
    Recorder a (&calls, 1), b (&calls, 2);
    knob->addListener (&a);
    knob->addListener (&b);
    // Adding a listener again neither doubles its calls nor changes its place, and a null pointer
    // is ignored.
    knob->addListener (&a);
    knob->addListener (nullptr);
    knob->setValue (12, juce::sendNotificationSync);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].first, 2);
    EXPECT_EQ (calls[1].first, 1);

    struct Deleter : BaseKnob::Listener
    {
        std::unique_ptr<UnidirectionalKnob>* owner;
        void knobValueChanged (BaseKnob&, double) override { owner->reset(); }
    } deleter;
    deleter.owner = &knob;
    knob->addListener (&deleter);
    knob->setKnobValue (40, juce::sendNotificationSync); // the deleter runs first; the knob is gone after it
    EXPECT_EQ (knob, nullptr);
    // Still two entries: once the knob is deleted, the notification loop must stop without calling
    // the remaining listeners or touching the knob.
    EXPECT_EQ (calls.size(), 2u);
}

TEST (MouseWheelValueChangeEnabler, SharedValueSwitchesTheWheelOnEveryControl)
{
    juce::Value shared (false);
    UnidirectionalKnob a ("A"), b ("B");
    VerticalSlider fader ("Level", std::make_unique<VerticalSlider::ExtendedSlider>());
    // This box is not attached to the shared value, so its own value must stay at 64 whether the
    // wheel is switched on or off.
    TextBoxSlider box;
    for (auto* k : { &a, &b })
    {
        k->setSize (40, 60);
        k->setKnobValue (64, juce::dontSendNotification);
        k->referToValue (shared);
    }
    fader.setSize (40, 200);
    fader.referToValue (shared);
    box.setSize (40, 20);
    box.setValue (64);

    // While the shared value is false a wheel turn must leave the knob where it is.
    turnWheel (a, 0.5f);
    turnWheel (box, 0.5f);
    EXPECT_EQ (a.getValue(), 64.0);
    EXPECT_FALSE (fader.slider->isScrollWheelEnabled());

    // Value listeners hear of a change asynchronously; deliver it now.
    const auto set = [&shared] (bool on)
    {
        shared = on;
        shared.getValueSource().sendChangeMessage (true);
    };
    set (true); // no re-attaching needed
    EXPECT_TRUE (a.isScrollWheelEnabled());
    EXPECT_TRUE (b.isScrollWheelEnabled());
    EXPECT_TRUE (fader.slider->isScrollWheelEnabled());
    turnWheel (a, 0.5f);
    turnWheel (box, 0.5f);
    EXPECT_GT (a.getValue(), 64.0);
    EXPECT_EQ (box.getValue(), 64.0);

    set (false);
    EXPECT_FALSE (b.isScrollWheelEnabled());

    // Starting from true takes effect at once.
    juce::Value on (true);
    UnidirectionalKnob c ("C");
    c.referToValue (on);
    EXPECT_TRUE (c.isScrollWheelEnabled());
}

TEST (BaseKnob, DisabledKnobHidesItsLabelAndPaintsOnlyBackgroundAndTrack)
{
    UnidirectionalKnob knob ("Level");
    knob.setSize (40, 60);
    knob.setEnabled (false);
    EXPECT_FALSE (knob.valueLabel->isVisible());
    const auto rec = RenderHarness::recordComponent (knob);
    // The one path is the track. The background does not count as a filled path, and the absence
    // of glyphs shows that no text is painted.
    EXPECT_EQ (rec.opsOfKind (RenderHarness::DrawOp::Kind::fillPath).size(), 1u);
    EXPECT_TRUE (rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph).empty());
    knob.setEnabled (true);
    EXPECT_TRUE (knob.valueLabel->isVisible());
}

TEST (BaseKnob, WithoutHouseLookOnlyTheBackground)
{
    // Declared before the knob so that it outlives it. The knob is also detached at the end,
    // because a JUCE look-and-feel must not be destroyed while components still use it.
    juce::LookAndFeel_V4 plain;
    UnidirectionalKnob knob ("Level");
    knob.setLookAndFeel (&plain);
    knob.setSize (40, 60);
    knob.valueLabel->setVisible (false);
    const auto rec = RenderHarness::recordComponent (knob);
    EXPECT_TRUE (rec.opsOfKind (RenderHarness::DrawOp::Kind::fillPath).empty());
    knob.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ListKnob, StepsThroughItsListAndShowsTheItem)
{
    ListKnob knob ("Mode", 3, filterModeText);
    knob.setSize (60, 60);
    EXPECT_EQ (knob.getMaximum(), 3.0);
    EXPECT_FALSE (knob.valueLabel->isVisible());
    knob.setKnobValue (9, juce::dontSendNotification);
    EXPECT_EQ (knob.getValue(), 3.0);

    // Renders anew on each call, so it reflects the current value. One glyph is recorded per
    // character, which lets the count tell the items apart.
    const auto glyphs = [&] { return RenderHarness::recordComponent (knob).opsOfKind (RenderHarness::DrawOp::Kind::glyph); };
    EXPECT_EQ (glyphs().size(), 3u); // "HIT"
    knob.setKnobValue (1, juce::dontSendNotification);
    EXPECT_EQ (glyphs().size(), 2u); // "LP"
    const auto g = glyphs();
    ASSERT_FALSE (g.empty());
    EXPECT_EQ (g[0].colour.getARGB(), 0xfff0f0f0u);

    knob.setEnabled (false);
    EXPECT_TRUE (glyphs().empty());
    // The label stays hidden here in either state, as this knob paints its text itself.
    EXPECT_FALSE (knob.valueLabel->isVisible());
}

TEST (ListKnob, IconSitsLeftOfTheText)
{
    ListKnob knob ("Shape", 35, noteNameText, symbolPathForValue);
    knob.setSize (60, 60);
    knob.setKnobValue (0, juce::dontSendNotification);
    const auto rec = RenderHarness::recordComponent (knob);
    const auto paths = rec.opsOfKind (RenderHarness::DrawOp::Kind::fillPath);
    const auto glyphs = rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    // The icon is filled after the knob's own paths, so it is the last one.
    const auto icon = paths.back();
    EXPECT_LE (icon.bounds.getWidth(), 6.01f);
    EXPECT_LT (icon.bounds.getRight(), glyphs[0].bounds.getRight());
}

//==============================================================================
TEST (HighResKnob, DisplayTexts)
{
    // The text is (value - 16384) / 128 with two decimals: 16584 gives 200 / 128 = 1.5625, shown
    // as 1.56. The fraction of the value is dropped first, since 0.9 / 128 would otherwise round
    // to 0.01.
    const std::pair<double, const char*> cases[] = {
        { 16384, "0.00" }, { 16385, "0.01" },  { 16383, "-0.01" }, { 0, "-128.00" },    { 32766, "127.98" },
        { 16584, "1.56" }, { 16183, "-1.57" }, { 16391, "0.05" },  { 16384.9, "0.00" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ (HighResKnob::highResText (v), juce::String (text)) << v;
}

TEST (HighResKnob, TypedValuesModelValuesAndLabel)
{
    HighResKnob knob ("Tune");
    knob.setSize (60, 60);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 32766.0);
    EXPECT_EQ (knob.stepsPerUnit, 128.0);
    EXPECT_FALSE (knob.valueLabel->isVisible());
    // fineLabel takes the place of the hidden valueLabel and uses the same area.
    EXPECT_EQ (knob.fineLabel.getBounds(), knob.getValueLabelBounds());
    EXPECT_TRUE (knob.fineLabel.isEditableOnSingleClick());

    Recorder r;
    knob.addListener (&r);
    // Typed numbers are in units of 128 steps around 16384, so "1" gives 16512. Text without a
    // number counts as 0, and values beyond the range stop at 0 or 32766. The expected result for
    // "-1" is 16255, not the mirrored 16256.
    const std::pair<const char*, double> typed[] = { { "0", 16384 },    { "1", 16512 },   { "-1", 16255 },
                                                     { "junk", 16384 }, { "500", 32766 }, { "-500", 0 } };
    for (const auto& [text, expected] : typed)
    {
        knob.fineLabel.setText (text, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), expected) << text;
        EXPECT_EQ (knob.fineValue, expected) << text;
        ASSERT_FALSE (r.values.empty());
        EXPECT_EQ (r.values.back(), expected) << text;
    }
    // The typed text is replaced by the formatted value once it has been accepted.
    knob.fineLabel.setText ("0", juce::sendNotificationSync);
    EXPECT_EQ (knob.fineLabel.getText(), "0.00");

    knob.setHighResValue (16385);
    EXPECT_EQ (knob.fineLabel.getText(), "0.01");
    EXPECT_EQ (knob.getValue(), 16385.0);

    // Enabled state, label position and tooltip are set on the knob but have to reach fineLabel
    // too.
    knob.setEnabled (false);
    EXPECT_FALSE (knob.fineLabel.isVisible());
    knob.setValueLabelPosition (34);
    EXPECT_EQ (knob.fineLabel.getJustificationType(), juce::Justification::centredLeft);
    knob.setTooltip ("Fine tune");
    EXPECT_EQ (knob.fineLabel.getTooltip(), "Fine tune");
}
} // namespace
