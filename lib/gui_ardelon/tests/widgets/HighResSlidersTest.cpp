// The fine sliders: typed values in units of 256, the value text, and the meter slider's layout, band
// and right-button press.
#include "gui_ardelon/HighResSliders.h"

#include "ControlsTestSupport.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace Ardelon;

TEST (VerticalHighResSlider, TypedValuesAreFixedPointAndTheTextShowsTheFineValue)
{
    VerticalHighResSlider slider ("Gain");
    slider.setSize (40, 200);
    EXPECT_EQ (slider.slider->getMaximum(), 32766.0);
    const struct
    {
        const char* text;
        int fine;
        const char* shown;
    } cases[] = { { "200", 32765, "127.98" }, { "1.5", 384, "1.50" }, { "-4", 0, "0.00" }, { "abc", 0, "0.00" }, { "0.004", 1, "0.01" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        slider.slider->setValue (100.0, juce::dontSendNotification);
        // Cleared in each round, so the 1.0 checked below comes from this entry and not from the
        // one before.
        slider.slider->highlight = 0.0f;
        slider.valueLabel->setText (c.text, juce::dontSendNotification);
        slider.labelTextChanged (slider.valueLabel.get());
        EXPECT_EQ (slider.slider->getValue(), (double) c.fine);
        EXPECT_TRUE (tltest::deliverPostedMessages()); // the slider's own notification
        EXPECT_EQ (slider.slider->highlight, 1.0f);    // every case differs from 100
        EXPECT_EQ (slider.valueLabel->getText(), juce::String (c.shown));
    }
    slider.setValue (-300, juce::dontSendNotification);
    // The text follows the value passed in, -300 / 256 = -1.17, although a typed negative number
    // stops at 0.
    EXPECT_EQ (slider.valueLabel->getText(), juce::String ("-1.17"));
}

TEST (VerticalHighResMeterSlider, TheMeterIsTheTrackAndTheBandSitsAboveTheHandle)
{
    VerticalHighResMeterSlider slider ("Env");
    auto* inner = slider.getMeterSlider();
    ASSERT_NE (inner, nullptr);
    auto meter = slider.getMeter().lock();
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->backgroundColour, juce::Colour (0xff2b2b2b));
    EXPECT_EQ (meter->barThickness, 6);
    bool self = true, children = true;
    meter->getInterceptsMouseClicks (self, children);
    // The meter lies over the slider's track, so it must let clicks through to the slider. Both
    // flags start as true, so a call that left them alone would fail.
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    inner->setBounds (0, 0, 30, 200);
    // The bar is centred in the width: (30 - 6) / 2 = 12.
    EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (12, 0, 6, 200));
    EXPECT_FLOAT_EQ (inner->handleSize, 6.0f);
    EXPECT_FLOAT_EQ (inner->handleStroke.getStrokeThickness(), 6.0f);

    inner->setValue (32766.0 / 2.0, juce::dontSendNotification);
    const float y = inner->handleY();
    // The handle's centre travels over the height less one handle: half of 194 is 97, plus half a
    // handle is 100.
    EXPECT_FLOAT_EQ (y, (200.0f - 6.0f) * 0.5f + 3.0f);
    EXPECT_TRUE (inner->modulationBand().isEmpty());
    slider.setModulationRange (0.1f, 0.25f);
    const auto band = inner->modulationBand();
    // The range is measured upwards from the handle in parts of the full height. 0.25 * 200 puts
    // the top 50 pixels above it, and 0.1 leaves the bottom 20 above it, so the height is 30.
    EXPECT_FLOAT_EQ (band.getY(), y - 50.0f);
    EXPECT_FLOAT_EQ (band.getHeight(), 200.0f * 0.15f);
    EXPECT_FLOAT_EQ (band.getX(), 15.0f - 6.0f);
    EXPECT_FLOAT_EQ (band.getWidth(), 12.0f);

    // A right-button press leaves the value where it was.
    inner->mouseDown (mouseEventOn (*inner, { 15, 190 }, rightButton()));
    inner->mouseUp (mouseEventOn (*inner, { 15, 190 }, {}));
    // The press was near the bottom, far from the handle at 100, so a jump to the pointer would
    // have changed the value clearly.
    EXPECT_EQ (inner->getValue(), 32766.0 / 2.0);
}
