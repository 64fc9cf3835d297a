// The envelope follower section on the rig: mode and gain in one value, the graph's drag limited
// before it is written, the trigger lamp on an injected clock and on blocks through the processor's
// publisher, menus, layout and hostile values.
#include "gui_ardelon/EnvelopeFollowerPanel.h"

#include "ControlsTestSupport.h"
#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"

#include <limits>

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// The rig is declared before the panel because the panel's constructor takes the processor and
// sound from it. Members are destroyed in reverse order, so the panel also goes first and never
// outlives what it refers to.
struct FollowerFixture
{
    // The prepare callback goes to the rig, so a test can set preset values before the panel
    // exists.
    explicit FollowerFixture (std::function<void (SimArdelon::Preset&)> prepare = {})
        : rig (std::move (prepare)), panel (rig.rig.processor(), rig.sound())
    {
        // The ids are bound before the rig is ticked, so the panel already knows its parameters
        // when those ticks run.
        panel.setParameterIds (Preset_EnvBase, Preset_EnvWidth, Preset_EnvAttack, Preset_EnvRelease, Preset_EnvThreshold, Preset_EnvDepth1,
                               Preset_EnvDest1, Preset_EnvMode);
        panel.setHue (12);
        panel.setBounds (0, 0, 700, 200);
        rig.rig.tick (2);
    }
    ToneRig rig;
    EnvelopeFollowerPanel panel;
};

// The panel's injected clock counts in nanoseconds, so one millisecond is 1000000 of its units.
constexpr juce::int64 ms = 1000000;
} // namespace

TEST (EnvelopeFollowerPanel, ModeAndGainShareOneValue)
{
    // Each mode spans 42 packed values, one for each gain from 0 to 41, and the parameter holds
    // the packed value times 256. Here 86 = 2 * 42 + 2, which is the third menu item with gain 2.
    FollowerFixture f ([] (SimArdelon::Preset& p) { p.value[25] = 86 * 256; });
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    EXPECT_EQ (p.modeBox.getSelectedId(), 3);
    EXPECT_EQ (p.modeBox.getText(), "Follow");
    EXPECT_EQ (p.gain.getValue(), 2.0);

    auto from = f.rig.settledWrites();
    // Changing the mode must keep the gain: the second item with gain 2 packs to 42 + 2 = 44.
    p.modeBox.setSelectedId (2, juce::sendNotificationSync); // "Attack/Decay"
    EXPECT_EQ (f.rig.written (from, Preset_EnvMode), std::optional<int> (44 * 256));

    p.modeBox.setSelectedId (1, juce::sendNotificationSync);
    // The mark is taken after the mode change has settled, so that the check below sees the write
    // caused by the gain.
    from = f.rig.settledWrites();
    // 41 is the highest gain in a mode. In the first mode it packs to 41, one short of 42, where
    // the second mode starts, so the mode must not change.
    p.gain.setValue (41.0, juce::sendNotificationSync);
    EXPECT_EQ (f.rig.written (from, Preset_EnvMode), std::optional<int> (41 * 256));
    EXPECT_EQ (p.getFollowerState().packed(), 41);
}

TEST (EnvelopeFollowerPanel, TheGraphsDragIsWrittenWithinRange)
{
    FollowerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    // Values from the instrument are scaled by 256: 40 * 256 must show as 40 on both the graph
    // node and the slider.
    f.rig.fromInstrument (Preset_EnvBase, 40 * 256);
    f.rig.fromInstrument (Preset_EnvWidth, 20 * 256);
    EXPECT_EQ (p.graph->nodes[0].x, 40);
    EXPECT_EQ (p.graph->bandwidth, 20);
    EXPECT_EQ (p.base.getValue(), 40.0);
    EXPECT_EQ (p.widthModulation.value, 20.0);

    const auto from = f.rig.settledWrites();
    // Both fields are set before the one change message, so a single notification has to carry
    // base and width together. JUCE delivers that message asynchronously.
    p.graph->nodes[0].x = 30;
    p.graph->bandwidth = 200; // dragged past the end
    p.graph->sendChangeMessage();
    EXPECT_EQ (f.rig.written (from, Preset_EnvWidth), std::optional<int> (127 * 256));
    EXPECT_EQ (f.rig.written (from, Preset_EnvBase), std::optional<int> (30 * 256));
    // The slider must end on the limited 127, not the dragged 200. It is polled because the update
    // comes after the message is handled.
    EXPECT_TRUE (tltest::waitUntil ([&] { return p.width.getValue() == 127.0; }));

    // The sliders and the threshold write their own values.
    const struct
    {
        juce::Slider* slider;
        const juce::Identifier* id;
        double value;
        int raw;
    } writes[] = { { &p.base, &Preset_EnvBase, 90.0, 90 * 256 },
                   { &p.width, &Preset_EnvWidth, 10.0, 10 * 256 },
                   { p.triggerLevel.slider.get(), &Preset_EnvThreshold, 12345.7, 12345 } };
    for (const auto& w : writes)
    {
        // A JUCE slider sends nothing when set to the value it already has. Moving to one above
        // first makes the second call a real change, and the mark between them leaves the first
        // write out.
        w.slider->setValue (w.value + 1.0, juce::sendNotificationSync);
        const auto at = f.rig.settledWritesOf (*w.id);
        w.slider->setValue (w.value, juce::sendNotificationSync);
        EXPECT_EQ (f.rig.written (at, *w.id), std::optional<int> (w.raw)) << w.id->toString();
    }
    // Slider edits must also reach the graph, which would otherwise start its next drag from old
    // values.
    EXPECT_EQ (p.graph->nodes[0].x, 90);
    EXPECT_EQ (p.graph->bandwidth, 10);
}

TEST (EnvelopeFollowerPanel, TheLampStaysLitUntil100msAfterTheLastTrigger)
{
    FollowerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    // With the timer stopped, the lamp changes only on the explicit timerCallback calls below,
    // each at a chosen time.
    p.stopTimer();
    juce::int64 now = 5000 * ms;
    p.clock = [&now] { return now; };
    auto trigger = p.getTriggerSubscriber();
    // One non-zero sample anywhere in a block counts as a trigger, and so does NaN, since it
    // compares unequal to zero.
    const float zeros[4] = {}, one[3] = { 0.0f, 0.5f, 0.0f }, nan[1] = { std::numeric_limits<float>::quiet_NaN() };

    trigger->receiveSamples (zeros, 4);
    trigger->receiveSamples (nullptr, 0);
    p.timerCallback();
    EXPECT_EQ (p.led.state, 0);

    trigger->receiveSamples (one, 3); // at 5000 ms
    p.timerCallback();
    EXPECT_EQ (p.led.state, EnvelopeFollowerPanel::ledLitState);
    now += 60 * ms;
    // The second trigger restarts the hold, moving its end from 5100 to 5160 ms.
    trigger->receiveSamples (nan, 1); // again at 5060 ms
    p.timerCallback();
    const struct
    {
        juce::int64 at;
        // The hold excludes its end: at 5159 ms, 99 ms have passed and the lamp is lit; at 5160
        // ms, exactly 100 have passed and it is out.
        int state;
    } ticks[] = { { 5100, 4 }, { 5159, 4 }, { 5160, 0 }, { 5200, 0 } };
    for (const auto& t : ticks)
    {
        now = t.at * ms;
        p.timerCallback();
        EXPECT_EQ (p.led.state, t.state) << t.at;
    }
}

TEST (EnvelopeFollowerPanel, TriggerBlocksArriveOnTheirOwnStream)
{
    FollowerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& publisher = f.rig.rig.processor().getSamplePublisher();
    publisher.start();
    auto trigger = f.panel.getTriggerSubscriber();
    const float level[8] = { 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f }, zeros[8] = {};
    auto publish = [&] (int channel, const float* samples)
    {
        publisher.publish (2, 0, channel, samples, 8);
        publisher.endBlock (2);
    };
    // The follower's level (channel 1) and an all-zero trigger block light nothing.
    for (int i = 0; i < 20; ++i)
    {
        publish (1, level);
        publish (2, zeros);
        tltest::pumpMessages (5);
    }
    EXPECT_EQ (trigger->triggered.load(), 0);
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            // Every poll publishes a fresh block, so the test does not hang on the arrival of a
            // single one.
            publish (2, level);
            return trigger->triggered.load() != 0;
        }));
    publisher.stop (1000);
}

TEST (EnvelopeFollowerPanel, MenusOpenForTheModeAndTheThresholdNotForDepthOrGraph)
{
    FollowerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    tonetest::ResetAnsweringMenus menus;
    p.mouseDown (mouseEventOn (p.depth, { 10.0f, 10.0f }, rightButton()));
    p.mouseDown (mouseEventOn (*p.graph, { 20.0f, 20.0f }, rightButton()));
    p.mouseDown (mouseEventOn (p.gain, { 10.0f, 10.0f }, leftButton()));
    EXPECT_EQ (menus.shown, 0);

    // The expected values come from the sound itself, so the test holds whatever the defaults are.
    int modeDefault = 0, thresholdDefault = 0;
    ASSERT_TRUE (f.rig.sound().getDefaultValue (Preset_EnvMode, modeDefault));
    ASSERT_TRUE (f.rig.sound().getDefaultValue (Preset_EnvThreshold, thresholdDefault));
    // Gain and mode share one parameter, so the menu on either control must reset the whole packed
    // value.
    for (juce::Component* c : { (juce::Component*) &p.gain, (juce::Component*) &p.modeBox })
    {
        // Alternating between 5 and 6 makes this a real change whatever gain the previous reset
        // left.
        p.gain.setValue (p.gain.getValue() == 5.0 ? 6.0 : 5.0, juce::sendNotificationSync);
        const auto from = f.rig.settledWrites();
        p.mouseDown (mouseEventOn (*c, { 5.0f, 5.0f }, rightButton()));
        EXPECT_EQ (f.rig.written (from, Preset_EnvMode), std::optional<int> (modeDefault)) << c->getName();
    }
    p.triggerLevel.slider->setValue (100.0, juce::sendNotificationSync);
    const auto from = f.rig.settledWritesOf (Preset_EnvThreshold); // the edit's own write is in
    p.mouseDown (mouseEventOn (p.triggerLevel, { 10.0f, 40.0f }, rightButton()));
    EXPECT_EQ (f.rig.written (from, Preset_EnvThreshold), std::optional<int> (thresholdDefault));
    EXPECT_EQ (menus.shown, 3);
}

TEST (EnvelopeFollowerPanel, LayoutAndHostileValues)
{
    FollowerFixture f;
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.panel;
    // With H = 200 the inner height is 184, so the lower row starts at y0 = 8 + 92 = 100 and is L
    // = 92 high. That puts the mode box at y = 100 + 4 + 26 = 130.
    const int W = 700, H = 200, y0 = 8 + (H - 16) / 2, L = (H - 16) - (H - 16) / 2;
    using R = juce::Rectangle<int>;
    // Rectangles written with W are measured from the right edge, the others from the left. The
    // small modulation displays are centred under their sliders: 416 + (98 - 24) / 2 = 453, which
    // is W - 247.
    const std::pair<juce::Component*, R> cases[] = {
        { &p.triggerLevel, R (W - 80, 8, 72, H - 16) },
        { &p.led, R (W - 27, H - 27, 16, 16) },
        { &p.heading, R (W - 284, 8, 196, 20) },
        { p.graph.get(), R (W - 276, 36, 180, H - 96) },
        { &p.baseLabel, R (W - 284, H - 52, 98, 12) },
        { &p.base, R (W - 284, H - 40, 98, 20) },
        { &p.baseModulation, R (W - 247, H - 20, 24, 8) },
        { &p.widthLabel, R (W - 186, H - 52, 98, 12) },
        { &p.width, R (W - 186, H - 40, 98, 20) },
        { &p.widthModulation, R (W - 149, H - 20, 24, 8) },
        { &p.destinationLabel, R (9, 8, 288, 16) },
        { p.destination.get(), R (28, 20, 250, 50) },
        { &p.depthLabel, R (287, 8, 72, 16) },
        { &p.depth, R (287, 24, 72, 56) },
        { &p.attackLabel, R (8, y0, 72, 16) },
        { &p.attack, R (8, y0 + 16, 72, 54) },
        { &p.releaseLabel, R (80, y0, 72, 16) },
        { &p.release, R (80, y0 + 16, 72, 54) },
        { &p.gainLabel, R (152, y0, 72, 16) },
        { &p.gain, R (152, y0 + 16, 72, 57) },
        { &p.modeLabel, R (228, y0, 112, 16) },
        { &p.modeBox, R (228, y0 + 4 + (L - 40) / 2, 112, 24) },
    };
    for (const auto& [c, r] : cases)
        EXPECT_EQ (c->getBounds(), r) << c->getName() << " " << c->getBounds().toString();

    const auto from = f.rig.settledWrites();
    const auto before = p.getFollowerState().packed();
    // Valid packed values run from 0 to 125. Divided by 256, these give 126, -1, 127 and -128, so
    // each must be ignored and the earlier state kept.
    for (int raw : { 126 * 256, -256, 32767, -32768 })
        p.onDataChanged (&f.rig.sound(), Preset_EnvMode, raw);
    EXPECT_EQ (p.getFollowerState().packed(), before);
    for (const auto* id :
         { &Preset_EnvBase, &Preset_EnvWidth, &Preset_EnvAttack, &Preset_EnvRelease, &Preset_EnvThreshold, &Preset_EnvDepth1 })
        for (int raw : { 32767, -32768 })
            p.onDataChanged (&f.rig.sound(), *id, raw);
    p.timerCallback();
    // This is narrower than the 284 pixels the right-hand group takes, so subtracted sizes could
    // go negative if they were not limited.
    p.setBounds (0, 0, 120, 60);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
    EXPECT_TRUE (RenderHarness::snapshot (p, 120, 60).isValid());
    // An unchanged mark means that nothing was written: incoming values, even extreme ones, must
    // not be echoed back to the instrument.
    EXPECT_EQ (f.rig.settledWrites(), from);
}

TEST (EnvelopeFollowerPanel, Picture)
{
    FollowerFixture f (
        [] (SimArdelon::Preset& p)
        {
            p.value[21] = 30 * 256;
            p.value[22] = 50 * 256;
            // 44 = 42 + 2 pictures the second mode with gain 2.
            p.value[25] = 44 * 256;
        });
    ASSERT_TRUE (f.rig.ready);
    const auto image = RenderHarness::snapshot (f.panel, 700, 200);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    // The directory is created before the comparison so that the difference image has somewhere to
    // go.
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("envelope_follower.png"),
                                                          out.getChildFile ("envelope_follower_diff.png"), 40, 0.03f);
    EXPECT_TRUE (result.matches) << result.message;
}
