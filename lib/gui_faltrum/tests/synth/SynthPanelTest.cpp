/*
 * Tests the FM synth page and its phase reset selector against a started rig. PageFixture builds
 * the page on track 0; data written as if from the machine reaches the controls on the rig's next
 * tick, while edits on the controls are read back from the sound and from the recorded realtime
 * writes. Button clicks are posted to the message queue, so a test has to drain it before looking
 * at the result. Later tests cover double-click defaults, layout, live modulation on the bars, the
 * right-click menu and rendered pictures. Stored values mostly keep the shown number in the high
 * byte, with exceptions that the tests spell out.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "SynthTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/SynthPanel.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/MenuRunner.h"

#include <tuple>

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
/** Counts the change messages of a broadcaster and remembers the selection they carried. */
struct PhaseResetWatcher : SafeChangeListener
{
    // Registers on construction and deregisters on destruction, so the watcher must go before its
    // selector; declaring it after the selector in a test gives that order.
    explicit PhaseResetWatcher (SynthPanel::PhaseReset& p) : selector (p) { selector.addChangeListener (this); }
    ~PhaseResetWatcher() override { selector.removeChangeListener (this); }
    // Reads the index on delivery, not when the change happened, so two changes need a drain
    // between them to be recorded separately.
    void sourceUpdated (SafeChangeBroadcaster&) override { seen.push_back (selector.selectedIndex); }

    SynthPanel::PhaseReset& selector;
    std::vector<int> seen;
};

/** The number the instrument's realtime items carry for a parameter. */
int transmitNumber (MachineDataObject& o, const juce::Identifier& id)
{
    // Starts at -1, so a failed lookup does not pass for an uninitialised number.
    int n = -1;
    EXPECT_TRUE (o.getTransmitNumber (id, n)) << id.toString();
    return n;
}

// Posts a callback behind whatever is already queued and waits until it has run. The queue is
// served in order, so messages posted earlier have been delivered by then.
void drainPosted()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    EXPECT_TRUE (waitUntil ([&] { return done; }));
}
} // namespace

TEST (FaltrumPhaseReset, ChoicesLayoutAndMessages)
{
    SynthPanel::PhaseReset p;
    const char* texts[] = { "OFF", "ALL", "C", "A+B", "A+B2" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (p.getButton (i).getButtonText(), texts[i]);
        EXPECT_EQ (p.getButton (i).getRadioGroupId(), 1);
        EXPECT_EQ (p.getButton (i).hue, 10);
        EXPECT_EQ (p.getButton (i).getToggleState(), i == 0);
    }
    PhaseResetWatcher watcher (p);
    // A message posted while the selector was being built would still reach the watcher, so the
    // queue is emptied before the list is checked.
    drainPosted();
    EXPECT_TRUE (watcher.seen.empty()); // built showing "OFF" without a message

    // "OFF" fills the upper half. The other four share the lower half at 32 pixels each, centred:
    // (142 - 4 * 32) / 2 = 7, so the last one starts at 7 + 96 = 103.
    p.setBounds (0, 0, 142, 40);
    EXPECT_EQ (p.getButton (0).getBounds(), Rectangle<int> (0, 0, 142, 20));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (p.getButton (i).getBounds(), Rectangle<int> (7 + 32 * (i - 1), 20, 32, 20)) << i;
    // The rows are halves of the height rather than a fixed 20 pixels, hence y = 30 at a height of
    // 60.
    p.setSize (142, 60);
    EXPECT_EQ (p.getButton (1).getY(), 30);

    p.getButton (3).triggerClick();
    drainPosted();
    p.getButton (3).triggerClick(); // the selected one again: the same index once more
    drainPosted();
    EXPECT_EQ (watcher.seen, (std::vector<int> { 3, 3 }));
    EXPECT_TRUE (p.getButton (3).getToggleState());

    // From data: the selection changes nothing, outside 0..4 is ignored, no message either way.
    for (int n : { 3, -1, 5, 256 })
    {
        p.selectFromData (n);
        EXPECT_EQ (p.selectedIndex, 3) << n;
        EXPECT_TRUE (p.getButton (3).getToggleState()) << n;
    }
    p.selectFromData (1);
    EXPECT_EQ (p.selectedIndex, 1);
    EXPECT_TRUE (p.getButton (1).getToggleState());
    EXPECT_FALSE (p.getButton (3).getToggleState());
    // The count stays at the two clicks above, which shows that even an accepted selection from
    // data sends no message.
    drainPosted();
    EXPECT_EQ (watcher.seen.size(), 2u);
}

namespace
{
struct PageFixture
{
    PageFixture() : rig (startedFaltrumRig()), sound (rig->sound (0))
    {
        // The page needs its size for the layout and its binding for the data; the tick after that
        // lets the controls take up the sound's present values.
        page = std::make_unique<SynthPanel> (rig->processor(), sound, 0);
        page->setSize (904, 260);
        page->bindParameters();
        rig->tick();
    }

    // Stores a value the way the machine would and ticks the rig so that the page follows. A
    // failed assertion leaves only this helper, and the calling test goes on.
    void data (const juce::Identifier& id, int value)
    {
        ASSERT_TRUE (sound.setValueFromMachine (id, value, false)) << id.toString();
        rig->tick();
    }

    /** A press on a child, as the page's nested listener sees it. */
    void press (juce::Component& child, juce::ModifierKeys mods)
    {
        // The position is the child's centre in page coordinates, with the page as event component
        // and the child as originator. The page's mouseDown() is called directly, so the child
        // itself does not react to the press.
        const auto now = juce::Time::getCurrentTime();
        const auto at = page->getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
        page->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                           juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), &child, now, at,
                                           now, 1, false));
    }

    // The order of these members matters: sound refers into the rig and the page uses both, so the
    // rig is built first and the page is destroyed first.
    std::unique_ptr<FaltrumEditorRig> rig;
    Sound& sound;
    std::unique_ptr<SynthPanel> page;
};
} // namespace

TEST (FaltrumSynthPanel, DataMovesTheControlsAndWritesNothingBack)
{
    PageFixture f;
    auto& p = *f.page;
    struct Case
    {
        const juce::Identifier& id;
        int value;
        std::function<void()> check;
    };
    // The cases run in order on one page, so each starts from the state the previous one left.
    // Each check runs after the tick that delivers its value.
    const Case cases[] = {
        { Sound_FmBRatio, 120,
          [&]
          {
              // One stored value carries both B ratios: B1 is 120 / 38 = 3 and B2 is 120 / 2 - 19
              // * 3 = 3, with integer division.
              EXPECT_EQ (p.b1Ratio.getValue(), 3);
              EXPECT_EQ (p.b2Ratio.getValue(), 3);
              EXPECT_EQ (p.b1Ratio.getTextFromValue (3), "1.00");
              EXPECT_EQ (p.b2RatioBar.value, 3);
          } },
        { Sound_FmBRatio, 720,
          [&]
          {
              // 720 / 38 = 18 and 360 - 19 * 18 = 18, so both ratios stand at 18.
              EXPECT_EQ (p.b1Ratio.getValue(), 18);
              EXPECT_EQ (p.b2Ratio.getValue(), 18);
              EXPECT_EQ (p.b1RatioBar.value, 18);
          } },
        { Sound_FmWaveform, 16128,
          [&]
          {
              EXPECT_EQ (p.harmonicsBox.getValue(), 0);
              EXPECT_EQ (p.harmonicsBox.displayText(), "0.00") << "this page shows no plus sign";
              EXPECT_EQ (p.harmonics.getValue(), 0.0);
          } },
        { Sound_FmWaveform, 9472,
          [&]
          {
              // The box counts in 256ths from a centre of 16128, so 9472 - 16128 = -6656, shown as
              // -26.00. The knob beside it holds whole units.
              EXPECT_EQ (p.harmonicsBox.getValue(), -6656);
              EXPECT_EQ (p.harmonicsBox.displayText(), "-26.00");
              EXPECT_EQ (p.harmonics.getValue(), -26.0);
              EXPECT_EQ (p.harmonicsBar.value, -6656);
          } },
        { Sound_FmWaveform, 22784, [&] { EXPECT_EQ (p.harmonicsBox.displayText(), "26.00"); } },
        { Sound_FmMix, 16384,
          [&]
          {
              // The stored mix is unsigned with its middle at 64, so 16384 >> 8 = 64 is shown as
              // 0.
              EXPECT_EQ (p.mixSlider.getValue(), 0);
              EXPECT_EQ (p.mixBox.getValue(), 0);
              EXPECT_EQ (p.mixBox.displayText(), "0");
              EXPECT_EQ (p.mixBar.value, 0);
          } },
        { Sound_FmATrig, 256, [&] { EXPECT_TRUE (p.envA.trig.getToggleState()); } },
        { Sound_FmATrig, 0, [&] { EXPECT_FALSE (p.envA.trig.getToggleState()); } },
        { Sound_FmBEnvReset, 256, [&] { EXPECT_TRUE (p.envB.reset.getToggleState()); } },
        { Sound_FmAlgorithm, 5 << 8,
          [&]
          {
              EXPECT_EQ (p.algorithmSelector.selectedIndex, 5);
              EXPECT_EQ (p.algorithmViewer.getShownAlgorithm(), 5);
              for (int i = 0; i < 8; ++i)
                  EXPECT_EQ (p.algorithmSelector.getButton (i)->getToggleState(), i == 5) << i;
          } },
        { Sound_FmPhaseReset, 2 << 8, [&] { EXPECT_EQ (p.phaseReset.selectedIndex, 2); } },
        { Sound_FmAAttack, 40 << 8,
          [&]
          {
              // One stored value has to reach three places: the slider, its bar and the envelope
              // graph.
              EXPECT_EQ (p.envA.attack.getValue(), 40);
              EXPECT_EQ (p.envA.attackBar.value, 40);
              EXPECT_EQ (p.envA.graph.envelope.attack, 40);
          } },
        { Sound_FmBEnd, 90 << 8, [&] { EXPECT_EQ (p.envB.graph.envelope.sustain, 90); } },
        { Sound_FmBLevel, 70 << 8,
          [&]
          {
              EXPECT_EQ (p.envB.level.getValue(), 70);
              EXPECT_EQ (p.envB.levelBox.getValue(), 70);
              EXPECT_EQ (p.envB.levelBar.value, 70);
          } },
        // Each operator's offset reaches its own box and bar.
        { Sound_RatioOffsetC, 11000,
          [&]
          {
              // Offsets are passed through unscaled, unlike the parameters that keep their number
              // in the high byte.
              EXPECT_EQ (p.cOffset.getValue(), 11000);
              EXPECT_EQ (p.cOffsetBar.value, 11000);
          } },
        { Sound_RatioOffsetA, 12000,
          [&]
          {
              EXPECT_EQ (p.aOffset.getValue(), 12000);
              EXPECT_EQ (p.aOffsetBar.value, 12000);
          } },
        { Sound_RatioOffsetB1, 20000,
          [&]
          {
              EXPECT_EQ (p.b1Offset.getValue(), 20000);
              EXPECT_EQ (p.b1OffsetBar.value, 20000);
          } },
        { Sound_RatioOffsetB2, 13000,
          [&]
          {
              EXPECT_EQ (p.b2Offset.getValue(), 13000);
              EXPECT_EQ (p.b2OffsetBar.value, 13000);
          } },
        { Sound_FmDetune, 512,
          [&]
          {
              // The box keeps the raw 512 while the knob shows 512 / 256 = 2.
              EXPECT_EQ (p.detuneBox.getValue(), 512);
              EXPECT_EQ (p.detune.getValue(), 2.0);
          } },
        { Sound_FmFeedback, 30 << 8, [&] { EXPECT_EQ (p.feedbackBox.getValue(), 30); } },
    };
    // Marks the end of the writes recorded so far, so only those caused from here on are counted.
    const auto before = f.rig->numRealtimeWrites();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        f.data (c.id, c.value);
        c.check();
    }
    // A sentinel edit: once it arrives, nothing the data moved was sent before it.
    p.feedbackBox.setValue (31, juce::sendNotificationSync);
    const int feedback = transmitNumber (f.sound, Sound_FmFeedback);
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (before, [feedback] (const RealtimeWrite& w) { return w.parameter == feedback; }));
    const auto writes = f.rig->realtimeWrites (before);
    // Exactly one write, the sentinel's own. A control that echoed its data would raise the count.
    EXPECT_EQ (writes.size(), 1u);
}

TEST (FaltrumSynthPanel, ControlsWriteTheirConversions)
{
    PageFixture f;
    auto& p = *f.page;
    auto value = [&] (const juce::Identifier& id) { return valueOf (f.sound, id); };

    // B2 is set silently, so the write comes from B1 alone and must pick up both ratios: 2 * (19 *
    // 5 + 7) = 204.
    p.b2Ratio.setValue (7, juce::dontSendNotification);
    p.b1Ratio.setValue (5, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmBRatio), 204);
    EXPECT_EQ (p.b1RatioBar.value, 5);

    // 16128 + 256 = 16384, one whole unit above the centre, so the knob follows to 1.0.
    p.harmonicsBox.setValue (256, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmWaveform), 16384);
    EXPECT_EQ (p.harmonics.getValue(), 1.0);

    // The lowest mix position maps to (-64 + 64) << 8 = 0, and both box and bar follow the slider.
    p.mixSlider.setValue (-64, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmMix), 0);
    EXPECT_EQ (p.mixBox.getValue(), -64);
    EXPECT_EQ (p.mixBar.value, -64);

    // Stepping wraps at both ends: next from 7 gives 0, and previous from 0 gives 7 << 8 = 1792.
    // The tick between the clicks lets the page follow the data first.
    f.data (Sound_FmAlgorithm, 7 << 8);
    p.nextArrow.triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmAlgorithm), 0);
    f.rig->tick();
    p.previousArrow.triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmAlgorithm), 1792);

    // An index beyond the eight algorithms, as an unchecked record may bring it, is held to 0..7.
    for (const auto& [stored, shown, previous] : { std::tuple<int, int, int> { 9 << 8, 7, 6 << 8 }, { -256, 0, 7 << 8 } })
    {
        SCOPED_TRACE (stored);
        // Stored this way the value stays out of range. 9 << 8 is shown as 7, and -256, which is
        // index -1, as 0.
        ASSERT_TRUE (f.sound.setPlainValueFromMachine (Sound_FmAlgorithm, stored));
        f.rig->tick();
        EXPECT_EQ (p.algorithmSelector.selectedIndex, shown);
        EXPECT_EQ (p.algorithmViewer.getShownAlgorithm(), shown);
        // The step counts from the index shown, not the one stored: 7 goes to 6, and 0 wraps round
        // to 7.
        p.previousArrow.triggerClick();
        drainPosted();
        EXPECT_EQ (value (Sound_FmAlgorithm), previous);
    }

    // Starts from on, so the two clicks cover both directions, 256 to 0 and back.
    f.data (Sound_FmATrig, 256);
    p.envA.trig.triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmATrig), 0);
    p.envA.trig.triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmATrig), 256);

    // Box and slider are two controls for one parameter, so an edit in the box must store 50 << 8
    // and move the slider too.
    p.envB.levelBox.setValue (50, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmBLevel), 50 << 8);
    EXPECT_EQ (p.envB.level.getValue(), 50);
    p.envA.attack.setValue (10, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmAAttack), 10 << 8);
    EXPECT_EQ (p.envA.graph.envelope.attack, 10);
    // Each offset box writes its own operator's offset.
    const std::tuple<juce::Slider*, juce::Identifier, int> offsets[] = { { &p.cOffset, Sound_RatioOffsetC, 900 },
                                                                         { &p.aOffset, Sound_RatioOffsetA, 1000 },
                                                                         { &p.b1Offset, Sound_RatioOffsetB1, 1100 },
                                                                         { &p.b2Offset, Sound_RatioOffsetB2, 1200 } };
    // All four are written before any is read, so a box that wrote into another operator's offset
    // would leave a wrong value behind.
    for (const auto& [box, id, v] : offsets)
        box->setValue (v, juce::sendNotificationSync);
    for (const auto& [box, id, v] : offsets)
        EXPECT_EQ (value (id), v) << id.toString();
    p.detuneBox.setValue (300, juce::sendNotificationSync);
    EXPECT_EQ (value (Sound_FmDetune), 300);
    // The fraction is dropped before the shift, so 12.7 stores 12 << 8 = 3072.
    p.feedbackChanged (12.7);
    EXPECT_EQ (value (Sound_FmFeedback), 12 << 8);
    // Harmonics keep their fraction: -2.5 * 256 = -640, added to the centre 16128.
    p.harmonicsChanged (-2.5);
    EXPECT_EQ (value (Sound_FmWaveform), 16128 - 640);

    p.phaseReset.getButton (4).triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmPhaseReset), 4 << 8);
    // 2 << 8 differs from the algorithm values the arrows wrote before (0, 1792 and 1536), so the
    // wait below can recognise this write by its value.
    p.algorithmSelector.getButton (2)->triggerClick();
    drainPosted();
    EXPECT_EQ (value (Sound_FmAlgorithm), 2 << 8);

    // A graph drag writes attack, decay and end, in that order. The writes go out in order, so once
    // the algorithm's last one (2 << 8) has arrived none of the earlier ones can land among the drag's.
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (
        0, [&] (const RealtimeWrite& w) { return w.parameter == transmitNumber (f.sound, Sound_FmAlgorithm) && w.value == (2 << 8); }));
    const auto from = f.rig->numRealtimeWrites();
    // Sets the graph's envelope and then calls the page's listener by hand, as a drag would end up
    // doing. The graph's sustain is what the parameter End stores.
    p.envB.graph.envelope.attack = 11;
    p.envB.graph.envelope.decay = 22;
    p.envB.graph.envelope.sustain = 33;
    p.sourceUpdated (p.envB.graph);
    EXPECT_EQ (value (Sound_FmBAttack), 11 << 8);
    EXPECT_EQ (value (Sound_FmBDecay), 22 << 8);
    EXPECT_EQ (value (Sound_FmBEnd), 33 << 8);
    EXPECT_EQ (p.envB.decay.getValue(), 22);
    const std::vector<int> expected { transmitNumber (f.sound, Sound_FmBAttack), transmitNumber (f.sound, Sound_FmBDecay),
                                      transmitNumber (f.sound, Sound_FmBEnd) };
    // End is the last of the three, so once it has arrived the other two are recorded as well.
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (from, [&] (const RealtimeWrite& w) { return w.parameter == expected[2]; }));
    std::vector<int> order;
    for (const auto& w : f.rig->realtimeWrites (from))
        order.push_back (w.parameter);
    // Comparing the whole list also rejects a repeated or additional write, not just a wrong
    // order.
    EXPECT_EQ (order, expected);
}

TEST (FaltrumSynthPanel, DoubleClickValuesFromTheDefaults)
{
    PageFixture f;
    auto& p = *f.page;
    int d = 0;
    // Double-click values are in the control's own units, not in stored ones: 768 >> 8 = 3, the
    // position that reads "1.00".
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_FmARatio, d));
    ASSERT_EQ (d, 768) << "the table's default A ratio";
    EXPECT_TRUE (p.aRatio.isDoubleClickReturnEnabled());
    EXPECT_EQ (p.aRatio.getDoubleClickReturnValue(), 3);
    EXPECT_EQ (p.aRatio.getTextFromValue (p.aRatio.getDoubleClickReturnValue()), "1.00");
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_FmBRatio, d));
    // The stored default is split as for incoming data: the quotient by 38 goes to B1, and what
    // remains of half the value goes to B2.
    EXPECT_EQ (p.b1Ratio.getDoubleClickReturnValue(), d / 38);
    EXPECT_EQ (p.b2Ratio.getDoubleClickReturnValue(), d / 2 - 19 * (d / 38));
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_FmMix, d));
    EXPECT_EQ (p.mixSlider.getDoubleClickReturnValue(), (d >> 8) - 64);
    EXPECT_EQ (p.harmonicsBox.getDoubleClickReturnValue(), 0);
    EXPECT_TRUE (p.harmonicsBox.isDoubleClickReturnEnabled());
    // The level and mix boxes have no double-click value of their own, unlike the mix slider
    // tested above.
    EXPECT_FALSE (p.envA.levelBox.isDoubleClickReturnEnabled());
    EXPECT_FALSE (p.mixBox.isDoubleClickReturnEnabled());
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_FmBDecay, d));
    EXPECT_EQ (p.envB.decay.getDoubleClickReturnValue(), d >> 8);
}

TEST (FaltrumSynthPanel, LayoutTooltipsAndHeadings)
{
    PageFixture f;
    auto& p = *f.page;
    // With H = 260 the envelope controls hang from y0 = 126. Envelope B repeats envelope A's row
    // 288 pixels further right, which is why its cells are written as a sum.
    const int H = 260, y0 = H - 134;
    const std::pair<juce::Component*, Rectangle<int>> cells[] = {
        { &p.algorithmSelector, { 6, 28, 152, 20 } },
        { &p.algorithmViewer, { 2, 48, 160, H - 118 } },
        { &p.nextArrow, { 140, (H - 18) / 2, 16, 28 } },
        { &p.mixBox, { 22, H - 28, 120, 20 } },
        { &p.aRatio, { 186, 46, 48, 20 } },
        { &p.b1RatioBar, { 266, 124, 24, 8 } },
        { &p.aOffset, { 186, 184, 48, 16 } },
        { &p.b2Offset, { 254, 184, 48, 16 } },
        { &p.cOffset, { 186, 228, 48, 16 } },
        { &p.b1Offset, { 254, 228, 48, 16 } },
        { &p.aOffsetLabel, { 170, 172, 80, 12 } },
        { &p.cOffsetLabel, { 170, 216, 80, 12 } },
        { &p.envB.graph, { 624, 28, 228, H - 160 } },
        { &p.harmonics, { 354, H - 82, 88, 32 } },
        { &p.feedbackBar, { 674, H - 16, 24, 8 } },
        { &p.phaseReset, { 758, H - 52, 142, 40 } },
        { &p.envA.attack, { 330, y0 + 12, 36, 18 } },
        { &p.envA.trig, { 506, y0 + 17, 16, 9 } },
        { &p.envA.level, { 568, y0 - 92, 40, 80 } },
        { &p.envB.reset, { 534 + 288, y0 + 17, 16, 9 } },
        { &p.envB.levelBar, { 574 + 288, y0 + 30, 28, 8 } },
    };
    for (const auto& [c, r] : cells)
        EXPECT_EQ (c->getBounds(), r) << c->getBounds().toString() << " against " << r.toString();
    // Button bounds are relative to the selector, and eight buttons of 19 pixels fill its width of
    // 152 exactly.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p.algorithmSelector.getButton (i)->getBounds(), Rectangle<int> (19 * i, 0, 19, 20)) << i;

    EXPECT_EQ (p.cRatio.getTooltip(), "Ratio of the Carry signal.");
    EXPECT_EQ (p.b2Ratio.getTooltip(), "Ratio of B2 signals. Parameter affects B1.");
    EXPECT_EQ (p.envB.delay.getTooltip(), "Delay time of ADE2.");
    EXPECT_EQ (p.envB.reset.getTooltip(), "Sets if the envelope B should reset or not when retrigged.");
    EXPECT_EQ (p.envA.level.getTooltip(), "Level sets the modulation amount from operator A.");
    EXPECT_EQ (p.mixSlider.getTooltip(), "Mix X and Y path.");
    EXPECT_TRUE (p.envA.trig.getTooltip().startsWith ("Envelope trig sets the trig behavior"));
    EXPECT_EQ (p.nextArrow.getTooltip(), "Go to next algorithm.");
    EXPECT_TRUE (p.cOffset.getTooltip().isEmpty());

    const auto shade0 = houseLookAndFeel().getHueShades (10).bright;
    for (auto* h : { &p.algorithmHeading, &p.ratiosHeading, &p.offsetHeading, &p.envA.heading, &p.envB.heading })
        EXPECT_EQ (h->findColour (SmallLabel::textColourId), shade0) << h->getText();
    EXPECT_EQ (p.envA.heading.getText(), "Envelope Operator A");

    // The column fills and a ratio frame, probed on the rendered page.
    const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
    const auto& shades = houseLookAndFeel().getHueShades (10);
    EXPECT_EQ (image.getPixelAt (5, 100), shades.darkest);
    EXPECT_EQ (image.getPixelAt (330, 6), shades.darkest);
    // Probes four pixels left of the ratio box, at (182, 51), where the page's own painting shows
    // and not the slider's.
    const auto frame = p.aRatio.getBounds();
    EXPECT_EQ (image.getPixelAt (frame.getX() - 4, frame.getY() + 5), shades.dark);
}

TEST (FaltrumSynthPanel, LiveModulationOnTheBars)
{
    PageFixture f;
    auto& p = *f.page;
    auto& state = f.rig->processor().getRealtimeStates().tracks[0];
    // Each call widens a range that starts at {0, 0}: the two calls for 44 give {-0.125, 0.125},
    // and the single 0.25 for ratio C gives {0, 0.25}.
    f.rig->modulate (0, 18, 0.25f);   // ratio C
    f.rig->modulate (0, 44, -0.125f); // "Ratio All"
    f.rig->modulate (0, 44, 0.125f);
    f.rig->modulate (0, 46, 0.5f);  // "AB Attack"
    f.rig->modulate (0, 24, -0.5f); // mix
    f.rig->modulate (0, 17, 0.5f);  // algorithm
    f.rig->modulate (1, 21, 0.5f);  // another track's harmonics
    // Called directly, so the bars take up the ranges now and the test need not wait for the
    // timer.
    p.timerCallback();

    // The amounts are sums of powers of two, which floats hold exactly, so the ranges can be
    // compared for equality.
    auto range = [] (const ModulationSlider& bar) { return std::make_pair (bar.modulationStart, bar.modulationEnd); };
    using R = std::pair<float, float>;
    // A ratio's own range and the macro's are added end by end: 0 - 0.125 = -0.125 and 0.25 +
    // 0.125 = 0.375.
    EXPECT_EQ (range (p.cRatioBar), (R { -0.125f, 0.375f }));
    EXPECT_EQ (range (p.aRatioBar), (R { -0.125f, 0.125f })); // the macro alone
    EXPECT_EQ (range (p.b1RatioBar), range (p.b2RatioBar));
    // One number drives the attack of both envelopes, so both bars must show the same range.
    EXPECT_EQ (range (p.envA.attackBar), (R { 0.0f, 0.5f }));
    EXPECT_EQ (range (p.envB.attackBar), (R { 0.0f, 0.5f }));
    EXPECT_EQ (range (p.mixBar), (R { -0.5f, 0.0f }));
    // Harmonics were modulated on track 1 only, and this page shows track 0, so its bar stays at
    // rest.
    EXPECT_EQ (range (p.harmonicsBar), (R { 0.0f, 0.0f }));
    EXPECT_EQ (range (p.envA.decayBar), (R { 0.0f, 0.0f }));
    EXPECT_EQ (p.algorithmSelector.getModulationRange(), (R { 0.0f, 0.5f }));

    // What was read and not {0, 0} asks the decoder to start the range anew; the rest does not.
    EXPECT_TRUE (state.isResetRequested (18));
    EXPECT_TRUE (state.isResetRequested (44));
    EXPECT_FALSE (state.isResetRequested (28));

    // A number that received no modulation reads as an empty range.
    const auto n = p.readModulation (90);
    EXPECT_EQ (n, (R { 0.0f, 0.0f }));
}

TEST (FaltrumSynthPanel, RightClickOpensTheMenuOnAControl)
{
    PageFixture f;
    auto& p = *f.page;
    // The runner captures both by reference, so setting answer before a press decides what the
    // next menu returns.
    int shown = 0, answer = 0;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return answer;
        });

    f.press (p.cRatio, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (shown, 0); // a left click never opens it
    f.press (p.cRatioBar, juce::ModifierKeys::rightButtonModifier);
    f.press (p.ratiosHeading, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown, 0); // bars and headings carry no parameter

    ASSERT_TRUE (f.sound.setValueFromGui2 (Sound_ModWheelBDestination, 0));
    // 131 is Mod Wheel destination B. The page has to hand the pressed control's parameter and
    // number to the menu before showing it, so the slot receives ratio C's number, 18 << 8 = 4608.
    answer = 131;
    f.press (p.cRatio, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (p.getMenu().getParameterId(), Sound_FmCRatio);
    EXPECT_EQ (valueOf (f.sound, Sound_ModWheelBDestination), 18 << 8);

    // Hit order: the B2 ratio stands for the B ratios, the selector for the algorithm.
    const std::pair<juce::Component*, const juce::Identifier*> hits[] = {
        { &p.b2Ratio, &Sound_FmBRatio },    { &p.algorithmSelector, &Sound_FmAlgorithm },
        { &p.envB.level, &Sound_FmBLevel }, { &p.phaseReset, &Sound_FmPhaseReset },
        { &p.mixSlider, &Sound_FmMix },     { &p.b1Offset, &Sound_RatioOffsetB1 },
    };
    // The lookup takes a screen position, so the centre is converted from the component's screen
    // bounds.
    for (const auto& [c, id] : hits)
        EXPECT_EQ (p.controlAt (c->getScreenBounds().getCentre()), *id) << id->toString();

    // "Reset to default" writes the registered default unchanged.
    int d = 0;
    ASSERT_TRUE (f.sound.getDefaultValue (Sound_FmADecay, d));
    ASSERT_TRUE (f.sound.setValueFromGui2 (Sound_FmADecay, 3 << 8));
    // 1 is the reset entry, which acts on the parameter under the press, here envelope A's decay,
    // and not on a modulation slot.
    answer = 1;
    f.press (p.envA.decay, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (valueOf (f.sound, Sound_FmADecay), d);
}

TEST (FaltrumSynthPanel, PicturesOnTheSimulatedSound)
{
    PageFixture f;
    auto& p = *f.page;
    // Taken before any modulation is fed in, so this picture shows the bars at rest.
    const auto still = RenderHarness::snapshot (p, 904, 260);
    auto result =
        RenderHarness::compareWithGolden (still, goldenFile ("FaltrumSynthPanel-track1"), outputFile ("FaltrumSynthPanel-track1"));
    // An expectation and not an assertion, so a mismatch here still lets the modulated picture be
    // rendered and compared.
    EXPECT_TRUE (result.matches) << result.message;

    for (int n : { 18, 44, 21, 27, 46, 30, 24, 50 })
        f.rig->modulate (0, n, 0.3f);
    f.rig->modulate (0, 17, 0.3f);
    // Moves the ranges onto the bars and the algorithm selector before the second snapshot;
    // without it the picture would depend on when the timer fires.
    p.timerCallback();
    const auto moving = RenderHarness::snapshot (p, 904, 260);
    result =
        RenderHarness::compareWithGolden (moving, goldenFile ("FaltrumSynthPanel-modulated"), outputFile ("FaltrumSynthPanel-modulated"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
