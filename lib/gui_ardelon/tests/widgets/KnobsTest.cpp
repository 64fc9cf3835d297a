// Knob set-up from the parameter table, the bipolar fine knob's typed values, and the lamp's defaults.
#include "gui_ardelon/ArdelonKnobs.h"

#include "ardelon_model/ArdelonDataObjects.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

using namespace Ardelon;

namespace
{
// Keeps every reported value in order, so a test can check how often the knob notified as well as
// what it sent.
struct Heard : BaseKnob::Listener
{
    void knobValueChanged (BaseKnob&, double v) override { values.push_back (v); }
    std::vector<double> values;
};
} // namespace

TEST (ArdelonKnobs, RangeIntervalDefaultAndScaleComeFromTheParameter)
{
    Sound sound (nullptr);
    const struct
    {
        const juce::Identifier& id;
        // Dividing a fine range by its scale gives the shown range: -16384 to 16128 at 256 is -64
        // to 63, and -16384 to 16256 at 128 is -128 to 127.
        double min, max, interval, defaultValue, scale;
    } cases[] = {
        { Preset_DistPresetVolume, 0, 127, 1, 100, 128 /* a plain knob keeps the toolkit's scale */ },
        { Preset_EqualizerLow, -16384, 16128, 0, 0, 256 },
        { Preset_EnvFilterDepth, -16384, 16256, 0, 0, 128 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        HighResKnob fine ("fine");
        setKnobRangeFromParameter (fine, sound, c.id);
        DuodirectionalKnob plain ("plain");
        setKnobRangeFromParameter (static_cast<BaseKnob&> (plain), sound, c.id);
        // Both knob types go through the same checks, since the range, interval and default must
        // not depend on the kind of knob.
        for (juce::Slider* s : { (juce::Slider*) &fine, (juce::Slider*) &plain })
        {
            EXPECT_EQ (s->getMinimum(), c.min);
            EXPECT_EQ (s->getMaximum(), c.max);
            EXPECT_EQ (s->getInterval(), c.interval);
            EXPECT_EQ (s->getDoubleClickReturnValue(), c.defaultValue);
            EXPECT_TRUE (s->isDoubleClickReturnEnabled());
        }
        // An interval of 0 is JUCE's continuous slider; the scale is compared for those
        // parameters.
        if (c.interval == 0)
        {
            EXPECT_EQ (fine.stepsPerUnit, c.scale);
        }
    }

    // Double-click and Alt-click both return to the default.
    UnidirectionalKnob volume ("vol");
    volume.setSize (40, 40);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (volume), sound, Preset_DistPresetVolume);
    // Starts away from the default of 100, so the return is visible. It is set to 3 again before
    // the double-click for the same reason.
    volume.setValue (3.0, juce::dontSendNotification);
    volume.mouseDown (mouseEventOn (volume, { 20, 20 }, leftButton (juce::ModifierKeys::altModifier)));
    volume.mouseUp (mouseEventOn (volume, { 20, 20 }, {}));
    EXPECT_EQ (volume.getValue(), 100.0);
    volume.setValue (3.0, juce::dontSendNotification);
    volume.mouseDoubleClick (mouseEventOn (volume, { 20, 20 }, leftButton(), 2));
    EXPECT_EQ (volume.getValue(), 100.0);

    // An identifier the object does not know gives the empty range.
    HighResKnob unknown ("unknown");
    // Both ends must be 0, so a wrong identifier leaves a knob that cannot move and not one with
    // JUCE's own default range.
    setKnobRangeFromParameter (unknown, sound, juce::Identifier ("NotAParameter"));
    EXPECT_EQ (unknown.getMinimum(), 0.0);
    EXPECT_EQ (unknown.getMaximum(), 0.0);
}

TEST (ArdelonKnobs, TypedValuesOfTheBipolarFineKnobAreInUnitsOfItsScale)
{
    const struct
    {
        const char* text;
        double fine;
    } cases[] = { { "1.5", 193.28 }, { "-1.5", -192.0 }, { "0", 0.0 }, { "500", 128.0 * 127.0 + 1.28 }, { "-500", -128.0 * 128.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A new knob in each round keeps one entry from affecting the next.
        ArdelonBidirectionalHighResKnob knob ("depth");
        knob.setRange (-16384.0, 16256.0, 0.0);
        knob.stepsPerUnit = 128.0;
        Heard heard;
        knob.addListener (&heard);
        knob.fineLabel.setText (c.text, juce::dontSendNotification);
        knob.labelTextChanged (&knob.fineLabel);
        // One entry must notify exactly once, and typing 0 counts too. This has to be an ASSERT
        // because values[0] is read next.
        ASSERT_EQ (heard.values.size(), 1u);
        // 193.28 has no exact binary form, so the comparison needs a small tolerance.
        EXPECT_NEAR (heard.values[0], c.fine, 1e-9);
        EXPECT_NEAR (knob.fineValue, c.fine, 1e-9);
    }
}

TEST (ArdelonKnobs, TheLampIsThirtyTwoSquareOpaqueOnItsDarkBackground)
{
    Ardelon::Led led;
    EXPECT_EQ (led.state, 1);
    EXPECT_EQ (led.backgroundColour, juce::Colour (0xff1e1e1e));
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 32, 32));
    // JUCE does not draw what lies behind an opaque component, so the lamp has to fill its whole
    // area itself.
    EXPECT_TRUE (led.isOpaque());
}
