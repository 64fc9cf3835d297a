// The kit tab's "DELAY" on the sampler's rig: device values on knobs, texts and the ring, what the
// controls write, highlights, the right click order and the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/DelayPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// Puts a DelayPanel on the kit's effects and follows values from the instrument to the knobs,
// their texts and the ring graph, then from the controls back to the data object and the
// instrument. Unlike whole-step parameters, time, width, the two filters, volume and reverb send
// use the fine device value, so their low byte counts. Time and width are also shifted between
// device and knob, and the ring has to agree with the knob after every change. The remaining tests
// cover the highlight fade driven by timerCallback, the right click menu with its reset, and the
// layout.
struct Delay : KitPageFixture<DelayPanel>
{
    // The layout test's numbers and the golden picture both assume 518 x 242, and the picture test
    // looks up the shades of hue 11.
    Delay()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page =
                      std::make_unique<DelayPanel> (p, &p.getBrenvikInterface().getKit().getFx(), ModulationPopupMenu::effectsTrack);
                  // Matched by position, as on the compressor page. This page has eight
                  // parameters, so the ninth place is filled with FX_None.
                  page->setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayWidth,
                                         FX_DelayPingPong, FX_DelayReverbSend, FX_DelayVolume, FX_None);
                  page->setHue (11);
                  return page;
              },
              { 0, 0, 518, 242 })
    {
    }
};
} // namespace

TEST (BrenvikDelay, DeviceValuesOnKnobsTextsAndRing)
{
    Delay d;
    auto& p = *d.page;
    // One inbound row. shown is the slider's own value, which for time and width differs from the
    // device value; text and ring are optional.
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        juce::Slider* control;
        double shown;
        juce::String text; // empty: not checked
        std::function<bool()> ring;
    };
    // Time adds 256 to the device value and shows it in 256ths: 0 becomes 256, "1.00", and 32512
    // becomes 32768, "128.00". The step between, 7936 + 128, becomes 8320, which is 32.5 on the
    // ring. Width subtracts 16384, so device 0 is -16384, or -64.00. Feedback is a percentage with
    // step 64 as 100: 127 * 100 / 64 is about 198.
    const Case cases[] = {
        { "time 0", FX_DelayTime, 0, &p.time, 256, "1.00", [&] { return p.ringGraph.time == 1.0; } },
        { "time 32512", FX_DelayTime, 32512, &p.time, 32768, "128.00", [&] { return p.ringGraph.time == 128.0; } },
        { "time between steps", FX_DelayTime, 7936 + 128, &p.time, 8320, fixedPointToText (8320),
          [&] { return p.ringGraph.time == 32.5; } },
        { "feedback 64", FX_DelayFeedback, 64 << 8, &p.feedback, 64, "100", [&] { return p.ringGraph.feedback == 100.0; } },
        { "feedback 127", FX_DelayFeedback, 127 << 8, &p.feedback, 127, "198", [&] { return p.ringGraph.feedback == 198.0; } },
        { "width 0", FX_DelayWidth, 0, &p.width, -16384, "-64.00", [&] { return p.ringGraph.width == -64.0; } },
        { "width centre", FX_DelayWidth, 16384, &p.width, 0, "0.00", [&] { return p.ringGraph.width == 0.0; } },
        { "high pass", FX_DelayHpFilter, 12345, &p.highPass, 12345, fixedPointToText (12345), {} },
        { "low pass", FX_DelayLpFilter, 32512, &p.lowPass, 32512, "127.00", {} },
        { "volume", FX_DelayVolume, 100 << 8, &p.volume, 100 << 8, "100.00", {} },
        { "reverb send", FX_DelayReverbSend, 300, &p.reverbSend, 300, {}, {} },
    };
    // Set before the first row and used only at the end of the test, so it also covers the
    // ping-pong loop and the values handed over directly.
    const auto from = d.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        d.fromInstrument (d.fx(), c.id, c.device);
        EXPECT_EQ (c.control->getValue(), c.shown);
        // The high resolution knobs carry their own label, while the feedback knob makes its text
        // through valueToText. A control that is neither has no text check.
        if (auto* knob = dynamic_cast<UniHighResKnob*> (c.control))
        {
            EXPECT_EQ (knob->label.getText(), c.text);
        }
        else if (c.control == &p.feedback)
        {
            EXPECT_EQ (p.feedback.valueToText (p.feedback.getValue()), c.text);
        }
        // Calling an empty std::function throws, so the rows without a ring check have to be
        // skipped.
        if (c.ring)
        {
            EXPECT_TRUE (c.ring());
        }
    }

    // Ping-pong reads on above 255, as an unsigned value.
    for (const auto& [device, on] : { std::pair { 1, false }, { 255, false }, { 256, true }, { 0, false } })
    {
        SCOPED_TRACE (device);
        // 255 is still off and 256 is on, so the low byte alone never switches it. The closing 0
        // proves that it goes off again after having been on.
        d.fromInstrument (d.fx(), FX_DelayPingPong, device);
        EXPECT_EQ (p.pingPong.getToggleState(), on);
        EXPECT_EQ (p.ringGraph.pingPong, on);
    }

    // Values the data object would not hold, handed to the page as they come.
    p.onDataChanged (&d.fx(), FX_DelayPingPong, -256);
    // The loop above left the button off, so it was this value that turned it on.
    EXPECT_TRUE (p.pingPong.getToggleState()) << "negative reads unsigned, above 255";
    p.onDataChanged (&d.fx(), FX_DelayHpFilter, -5);
    EXPECT_EQ (p.highPass.getValue(), 0.0);
    // Held to the top device value 32512 before the shift: 32512 + 256 = 32768, shown as 128.
    p.onDataChanged (&d.fx(), FX_DelayTime, 40000);
    EXPECT_EQ (p.time.getValue(), 32768.0);
    EXPECT_EQ (p.ringGraph.time, 128.0);
    // Held to device 0 first, then shifted to -16384, so the ring reads -64.
    p.onDataChanged (&d.fx(), FX_DelayWidth, -100000);
    EXPECT_EQ (p.width.getValue(), -16384.0);
    EXPECT_EQ (p.ringGraph.width, -64.0);
    // 1 << 20 is step 4096. It is held to 127, and the ring's percentage is worked out from the
    // held step.
    p.onDataChanged (&d.fx(), FX_DelayFeedback, 1 << 20);
    EXPECT_EQ (p.feedback.getValue(), 127.0);
    EXPECT_EQ (p.ringGraph.feedback, 198.0);
    EXPECT_TRUE (d.nothingSentSince (from, d.fx(), FX_DelayVolume, 17 << 8)) << "nothing written back";
}

TEST (BrenvikDelay, ControlsWriteWhatTheInstrumentReceives)
{
    Delay d;
    auto& p = *d.page;
    // One outbound row. ring is left empty where the ring graph is not part of the check.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::Identifier id;
        int expected;
        std::function<bool()> ring;
    };
    // The inverse of the inbound shifts: 8192 - 256 = 7936 for time and 0 + 16384 for width. The
    // fraction goes first, so 300.75 becomes 300 and is written as 44. Each click toggles the
    // ping-pong button, so its two rows depend on their order and on a page that starts with it
    // off.
    const Case cases[] = {
        { "time to one beat", [&] { p.time.setValue (8192.0, juce::sendNotificationSync); }, FX_DelayTime, 7936,
          [&] { return p.ringGraph.time == 32.0; } },
        { "time, fraction dropped", [&] { p.time.setValue (300.75, juce::sendNotificationSync); }, FX_DelayTime, 44, {} },
        { "width to the centre", [&] { p.width.setValue (0.0, juce::sendNotificationSync); }, FX_DelayWidth, 16384,
          [&] { return p.ringGraph.width == 0.0; } },
        { "width to the left", [&] { p.width.setValue (-16384.0, juce::sendNotificationSync); }, FX_DelayWidth, 0,
          [&] { return p.ringGraph.width == -64.0; } },
        { "feedback 64", [&] { p.feedback.setValue (64.0, juce::sendNotificationSync); }, FX_DelayFeedback, 64 << 8,
          [&] { return p.ringGraph.feedback == 100.0; } },
        { "high pass", [&] { p.highPass.setValue (1000.5, juce::sendNotificationSync); }, FX_DelayHpFilter, 1000, {} },
        { "low pass", [&] { p.lowPass.setValue (20000.0, juce::sendNotificationSync); }, FX_DelayLpFilter, 20000, {} },
        { "volume", [&] { p.volume.setValue (30000.0, juce::sendNotificationSync); }, FX_DelayVolume, 30000, {} },
        { "reverb send", [&] { p.reverbSend.setValue (300.7, juce::sendNotificationSync); }, FX_DelayReverbSend, 300, {} },
        { "ping-pong on", [&] { p.pingPong.triggerClick(); }, FX_DelayPingPong, 256, [&] { return p.ringGraph.pingPong; } },
        { "ping-pong off", [&] { p.pingPong.triggerClick(); }, FX_DelayPingPong, 0, [&] { return !p.ringGraph.pingPong; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken just before the action, so only what this row sends can count.
        const auto from = d.sentSoFar();
        c.act();
        // JUCE's triggerClick posts a message instead of clicking at once. Without delivering it,
        // the ping-pong rows would read the value from before the click.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        EXPECT_EQ (Delay::valueOf (d.fx(), c.id), c.expected);
        EXPECT_TRUE (d.instrumentReceived (d.fx(), c.id, c.expected, from));
        if (c.ring)
        {
            EXPECT_TRUE (c.ring());
        }
    }
}

TEST (BrenvikDelay, HighlightsFadeAndSettle)
{
    Delay d;
    auto& p = *d.page;
    p.stopTimer(); // the test counts the ticks itself: one of the page's own while a wait pumps would be extra
    d.fromInstrument (d.fx(), FX_DelayVolume, 5000);
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    // An assertion that stops the test, since every check below assumes a volume highlight that
    // has settled.
    ASSERT_LT (p.volume.highlight, 0.0f);

    // The same 5000 once more: a highlight marks a change, not an arrival.
    d.fromInstrument (d.fx(), FX_DelayVolume, 5000);
    d.rig.tick (2);
    EXPECT_LT (p.volume.highlight, 0.0f) << "an unchanged value starts no highlight";

    p.volume.setValue (6000.0, juce::sendNotificationSync);
    // Two controls are lit in the same moment, so their fades can be compared later on.
    p.reverbSend.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (p.volume.highlight, 1.0f);
    EXPECT_EQ (p.reverbSend.highlight, 1.0f);
    ASSERT_TRUE (d.instrumentReceived (d.fx(), FX_DelayReverbSend, 100, 0));
    p.timerCallback();
    // One tick takes off a thirtieth of the full highlight.
    EXPECT_FLOAT_EQ (p.volume.highlight, 1.0f - 0.033333335f);
    // Starts at 1 because the tick just checked belongs to the fade.
    int ticks = 1;
    // The limit of 100 ends the loop with a failed count, should the highlight never fall below
    // zero.
    while (p.volume.highlight >= 0.0f && ticks < 100)
    {
        p.timerCallback();
        ++ticks;
    }
    // Thirty float subtractions of about 1 / 30 can end on either side of zero, hence 30 or 31.
    EXPECT_GE (ticks, 30) << "1.0 fades in 30 ticks";
    EXPECT_LE (ticks, 31);
    // Lit together with the volume, it has to be out after the same ticks: one timer call fades
    // all the controls.
    EXPECT_LT (p.reverbSend.highlight, 0.0f);
    // Compared exactly below. Once it is under zero the value must stop moving, not go on sinking
    // with every tick.
    const float settled = p.volume.highlight;
    const auto from = d.sentSoFar();
    for (int i = 0; i < 5; ++i)
        p.timerCallback();
    EXPECT_EQ (p.volume.highlight, settled) << "a settled tick changes nothing";
    EXPECT_TRUE (d.nothingSentSince (from, d.fx(), FX_DelayHpFilter, 4 << 8));
}

TEST (BrenvikDelay, RightClickOrderAndReset)
{
    Delay d;
    auto& p = *d.page;
    // The runner captures both by reference, so the test can change the menu's answer later
    // without installing another runner.
    int shown = 0, answer = 0;
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return answer;
        });
    // Pairs each control with the parameter its menu must name. The checks use the control's
    // centre on the screen, so they also depend on the layout.
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.time, FX_DelayTime },        { &p.feedback, FX_DelayFeedback }, { &p.highPass, FX_DelayHpFilter },
        { &p.lowPass, FX_DelayLpFilter }, { &p.width, FX_DelayWidth },       { &p.reverbSend, FX_DelayReverbSend },
        { &p.volume, FX_DelayVolume },    { &p.pingPong, FX_DelayPingPong },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        shown = 0;
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    shown = 0;
    p.rightClick.handleRightClick (p.ringGraph.getScreenBounds().getCentre());
    EXPECT_EQ (shown, 0) << "the ring graph opens nothing";

    int timeDefault = 0;
    // The default comes from the data object, not from a number written here, and the reset checks
    // mean nothing without it.
    ASSERT_TRUE (d.fx().getDefaultValue (FX_DelayTime, timeDefault));
    // Moves time to device value 20000 - 256 = 19744 first, so that the reset has something to
    // change.
    p.time.setValue (20000.0, juce::sendNotificationSync);
    // From here on the menu behaves as if its reset entry had been chosen.
    answer = ModulationPopupMenu::resetItem;
    const auto from = d.sentSoFar();
    p.rightClick.handleRightClick (p.time.getScreenBounds().getCentre());
    EXPECT_EQ (Delay::valueOf (d.fx(), FX_DelayTime), timeDefault);
    EXPECT_TRUE (d.instrumentReceived (d.fx(), FX_DelayTime, timeDefault, from));
    // The double click value is in slider units, so it carries the same 256 as the knob: device
    // default plus 256.
    EXPECT_EQ (p.time.getDoubleClickReturnValue(), timeDefault + 256);
}

TEST (BrenvikDelay, LayoutAtTheTabsSizeAndSmaller)
{
    Delay d;
    auto& p = *d.page;
    // A 147 pixel square at x 353, centred in the 218 high area from y 12: 71 / 2 is 35 in
    // integers, so y is 47.
    EXPECT_EQ (p.ringGraph.getBounds(), juce::Rectangle<int> (518 - 165, 12 + (218 - 147) / 2, 147, 147));
    EXPECT_EQ (p.timeLabel.getBounds(), juce::Rectangle<int> (8, 12, 82, 20));
    // The columns are 82 wide and begin at 8, 90, 172 and 254. The second row sits 105 lower, at
    // 137 for the knobs.
    EXPECT_EQ (p.time.getBounds(), juce::Rectangle<int> (8, 32, 82, 57));
    EXPECT_EQ (p.pingPong.getBounds(), juce::Rectangle<int> (90, 12, 82, 52));
    // 8 wider than its column and moved 4 to the left, so it stays centred over the knob below.
    EXPECT_EQ (p.widthLabel.getBounds(), juce::Rectangle<int> (168, 12, 90, 20));
    EXPECT_EQ (p.width.getBounds(), juce::Rectangle<int> (172, 32, 82, 57));
    EXPECT_EQ (p.feedback.getBounds(), juce::Rectangle<int> (254, 32, 82, 57));
    EXPECT_EQ (p.hpLabel.getBounds(), juce::Rectangle<int> (8, 117, 82, 20));
    EXPECT_EQ (p.highPass.getBounds(), juce::Rectangle<int> (8, 137, 82, 57));
    EXPECT_EQ (p.lowPass.getBounds(), juce::Rectangle<int> (90, 137, 82, 57));
    // A smaller knob, 50 wide, centred in its 82 wide column: 16 + 50 + 16.
    EXPECT_EQ (p.reverbSend.getBounds(), juce::Rectangle<int> (172 + 16, 142, 50, 53));
    EXPECT_EQ (p.volume.getBounds(), juce::Rectangle<int> (254, 137, 82, 57));

    // The last sizes are smaller than the knobs themselves, where subtracting margins could
    // otherwise give negative widths or heights.
    for (const auto size : { juce::Point<int> (200, 242), juce::Point<int> (518, 80), juce::Point<int> (20, 20), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikDelay, Picture)
{
    Delay d;
    d.fromInstrument (d.fx(), FX_DelayTime, 7936);
    d.fromInstrument (d.fx(), FX_DelayFeedback, 80 << 8);
    d.fromInstrument (d.fx(), FX_DelayWidth, 20000);
    d.fromInstrument (d.fx(), FX_DelayPingPong, 256);
    // Receiving values lights the controls, so the fade has to be over before the snapshot.
    for (int i = 0; i < 40; ++i)
        d.page->timerCallback();
    auto& lf = houseLookAndFeel();
    const auto image = d.page->createComponentSnapshot (d.page->getLocalBounds(), true, 1.0f);
    // x 348 falls between the volume column, which ends at 336, and the ring, which begins at 353,
    // so only the plate is painted there.
    EXPECT_EQ (image.getPixelAt (518 - 170, 120), lf.getHueShades (11).darkest) << "the ring's backing plate";
    expectMatchesGolden (*d.page, "BrenvikDelay");
}
} // namespace tltest
