// The destination row's depth knobs follow the processor's "SliderMouseWheel" preference: the wheel
// changes the depth only while it is on, and a change of the preference reaches rows already built.
#include "gui_ardelon/DestinationTrack.h"
#include "gui_ardelon/HighResSliders.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include "support/ArdelonEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace Ardelon;

namespace
{
/** One wheel notch up over the component, delivered to it. */
void wheelUp (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 0, false);
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = 0.5f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    c.mouseWheelMove (e, wheel);
}
} // namespace

TEST (ArdelonMouseWheelPreference, DepthKnobsFollowThePreference)
{
    tltest::ArdelonEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    rig.preferences->setSliderMouseWheel (false);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    DestinationTrack row (&rig.processor(), "Dest 1", rig.model().getSound(), 1, {}, true, 0.25f);
    row.setParameterIds (Preset_LfoDepth1, Preset_LfoDest1);
    row.setSize (300, 27);
    rig.tick (2);

    for (BaseKnob* knob : { (BaseKnob*) &row.plainKnob, (BaseKnob*) &row.highResKnob })
        EXPECT_FALSE (knob->isScrollWheelEnabled());
    const double before = row.plainKnob.getValue();
    wheelUp (row.plainKnob);
    EXPECT_EQ (row.plainKnob.getValue(), before);

    rig.preferences->setSliderMouseWheel (true);
    ASSERT_TRUE (tltest::waitUntil ([&] { return row.plainKnob.isScrollWheelEnabled() && row.highResKnob.isScrollWheelEnabled(); }, 2000));
    wheelUp (row.plainKnob);
    EXPECT_NE (row.plainKnob.getValue(), before);

    // A row made while the preference is on starts with the wheel on.
    DestinationTrack later (&rig.processor(), "Dest 2", rig.model().getSound(), 1, {}, false, 0.25f);
    EXPECT_TRUE (later.plainKnob.isScrollWheelEnabled());

    rig.preferences->setSliderMouseWheel (false);
    EXPECT_TRUE (
        tltest::waitUntil ([&] { return !row.plainKnob.isScrollWheelEnabled() && !later.highResKnob.isScrollWheelEnabled(); }, 2000));
}

// The fine sliders start with the wheel off; the toolkit's enabler switches it from the preference.
TEST (ArdelonMouseWheelPreference, FineSlidersSwitchOnThroughTheEnabler)
{
    VerticalHighResMeterSlider slider ("Level");
    auto* inner = slider.getMeterSlider();
    ASSERT_NE (inner, nullptr);
    EXPECT_FALSE (inner->isScrollWheelEnabled());
    juce::Value preference (true);
    slider.referToValue (preference);
    EXPECT_TRUE (inner->isScrollWheelEnabled());
    preference = false;
    EXPECT_TRUE (tltest::waitUntil ([&] { return !inner->isScrollWheelEnabled(); }, 2000));
}
