// A track's amp page on the sampler's rig: device values on boxes, graph, switches and rotary controls,
// what they write, the track level in the kit, live modulation, the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/TrackIds.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// Counted from 0. The neighbour ampTrack + 1 must also be a valid track, since the first test uses
// it to show that levels are not mixed up.
constexpr int ampTrack = 5;

// Builds the page for ampTrack inside the fixture and connects its parameters. All ids belong to
// the sound except the track level, which lives in the kit, so the tests have to name the object
// along with the id.
struct AmpPage : KitPageFixture<AmpEnvelopePanel>
{
    AmpPage()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page = std::make_unique<AmpEnvelopePanel> (p, p.getBrenvikInterface().getKit().getSound (ampTrack), ampTrack);
                  page->setParameterIds (Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpEnvRestart, Sound_AmpVolume,
                                         Sound_AmpDelaySend, Sound_AmpReverbSend, getTrackLevelId (ampTrack), Sound_AmpOverdrive,
                                         Sound_AmpPan);
                  page->setHue (13);
                  return page;
              },
              { 0, 0, 262, 492 })
    {
    }
    Sound& sound() { return kit().getSound (ampTrack); }
};
} // namespace

// Sends values as the instrument would and checks what the page shows. The cases share one page
// and run in order, so some rely on the state left by the one before. Nothing may be sent back to
// the instrument on the way.
TEST (BrenvikAmpPage, DeviceValuesOnBoxesGraphSwitchesAndControls)
{
    AmpPage f;
    auto& p = *f.page;
    EXPECT_EQ (p.envelopeGraph.autoText, "Note");
    EXPECT_EQ (p.envelopeGraph.automaticHoldFraction, 1.0f);
    EXPECT_EQ (p.hold.disabledText, "Not");
    EXPECT_EQ (p.decay.disabledText, "Inf");
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        std::function<void()> check;
    };
    const Case cases[] = {
        { "hold 40", Sound_AmpHold, 40 << 8,
          [&]
          {
              // The device value is 40 << 8 = 10240; box and graph show it in whole steps, as 40.
              EXPECT_EQ (p.hold.getValue(), 40.0);
              EXPECT_TRUE (p.hold.isEnabled());
              EXPECT_FALSE (p.holdSwitch.getToggleState());
              EXPECT_EQ (p.envelopeGraph.hold, 40.0f);
          } },
        { "hold as long as the note", Sound_AmpHold, 127 << 8,
          [&]
          {
              EXPECT_FALSE (p.hold.isEnabled()) << "shows its disabled text";
              EXPECT_TRUE (p.holdSwitch.getToggleState());
              // The graph still gets the number 127, although the box shows a text in its place.
              EXPECT_EQ (p.envelopeGraph.hold, 127.0f);
          } },
        { "decay infinite", Sound_AmpDecay, 127 << 8,
          [&]
          {
              EXPECT_FALSE (p.decay.isEnabled());
              EXPECT_TRUE (p.decaySwitch.getToggleState());
              EXPECT_EQ (p.envelopeGraph.decay, 127.0f);
          } },
        { "decay 60", Sound_AmpDecay, 60 << 8,
          [&]
          {
              // The case before left decay at 127 with its box disabled, so this also proves that
              // an ordinary value enables the box again.
              EXPECT_TRUE (p.decay.isEnabled());
              EXPECT_EQ (p.decay.getValue(), 60.0);
              EXPECT_EQ (p.decayBar.value, 60.0);
          } },
        { "attack", Sound_AmpAttack, 9 << 8,
          [&]
          {
              EXPECT_EQ (p.attack.getValue(), 9.0);
              EXPECT_EQ (p.attackBar.value, 9.0);
              EXPECT_EQ (p.envelopeGraph.attack, 9.0f);
          } },
        { "volume keeps its fine steps", Sound_AmpVolume, 12345, [&] { EXPECT_EQ (p.volume.getValue(), 12345.0); } },
        { "pan centre", Sound_AmpPan, 16384, [&] { EXPECT_EQ (p.pan.getValue(), 0.0); } },
        { "pan left", Sound_AmpPan, 0, [&] { EXPECT_EQ (p.pan.getValue(), -64.0); } },
        { "overdrive", Sound_AmpOverdrive, 3000, [&] { EXPECT_EQ (p.overdrive.getValue(), 3000.0); } },
        { "delay send", Sound_AmpDelaySend, 4000, [&] { EXPECT_EQ (p.delaySend.getValue(), 4000.0); } },
        { "reverb send", Sound_AmpReverbSend, 5000, [&] { EXPECT_EQ (p.reverbSend.getValue(), 5000.0); } },
    };
    // Taken before the first value arrives, so the check after the loop covers all cases and both
    // kit levels.
    const auto from = f.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Volume, overdrive and the sends arrive unscaled, such as 12345. Pan is shown around its
        // centre: 16384 is 64 << 8 and gives 64 - 64 = 0, while 0 gives -64.
        f.fromInstrument (f.sound(), c.id, c.device);
        c.check();
    }
    f.fromInstrument (f.kit(), getTrackLevelId (ampTrack), 90 << 8);
    EXPECT_EQ (p.trackLevel.getValue(), 90.0) << "the kit's level of this track";
    // The level of the next track changes in the same kit object, so the page has to tell the two
    // apart by id.
    f.fromInstrument (f.kit(), getTrackLevelId (ampTrack + 1), 10 << 8);
    EXPECT_EQ (p.trackLevel.getValue(), 90.0) << "not another track's";
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_AmpAttack, 4 << 8)) << "nothing written back";

    // The same value again starts no highlight; a new one does.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    // 3000 is the value the overdrive case left behind, so this message changes nothing.
    f.fromInstrument (f.sound(), Sound_AmpOverdrive, 3000);
    f.rig.tick (2);
    EXPECT_LT (p.overdrive.highlight, 0.0f);
    f.fromInstrument (f.sound(), Sound_AmpOverdrive, 3100);
    EXPECT_EQ (p.overdrive.highlight, 1.0f);

    // Values the data object would not hold, handed to the page as they come.
    p.onDataChanged (static_cast<MachineDataObject*> (&f.sound()), Sound_AmpHold, 300 << 8);
    EXPECT_TRUE (p.holdSwitch.getToggleState());
    // A negative attack is held at 0 for the graph.
    p.onDataChanged (static_cast<MachineDataObject*> (&f.sound()), Sound_AmpAttack, -(5 << 8));
    EXPECT_EQ (p.envelopeGraph.attack, 0.0f);
    // Far beyond the range, so pan stops at 63, its upper end.
    p.onDataChanged (static_cast<MachineDataObject*> (&f.sound()), Sound_AmpPan, 1 << 24);
    EXPECT_EQ (p.pan.getValue(), 63.0);
}

// Checks the opposite direction: a change on the page must reach the data object and be sent to
// the instrument. The cases build on each other, above all those for hold and decay, so their
// order matters.
TEST (BrenvikAmpPage, ControlsSwitchesAndGraphWriteWhatTheInstrumentReceives)
{
    AmpPage f;
    auto& p = *f.page;
    // Hold starts at 127, the switched-on state, because the first case switches it off. The other
    // two start away from the values that their cases write, so that each write is a real change.
    f.fromInstrument (f.sound(), Sound_AmpHold, 127 << 8);
    f.fromInstrument (f.sound(), Sound_AmpDecay, 50 << 8);
    f.fromInstrument (f.sound(), Sound_AmpPan, 10 << 8);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        MachineDataObject* object;
        juce::Identifier id;
        int expected;
    };
    Kit& kit = f.kit();
    // Switching hold off brings back the last ordinary value: 126 when there was none, later the
    // 30 set through the box. Boxes stop at 126, as 127 is reserved for the switch. Fractions are
    // cut off, not rounded: 1000.9 is written as 1000.
    const Case cases[] = {
        { "hold switched off restores 126", [&] { p.holdSwitch.triggerClick(); }, &f.sound(), Sound_AmpHold, 126 * 256 },
        { "hold box", [&] { p.hold.setValue (30.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpHold, 30 * 256 },
        { "hold switched on", [&] { p.holdSwitch.triggerClick(); }, &f.sound(), Sound_AmpHold, 127 * 256 },
        { "hold switched off restores 30", [&] { p.holdSwitch.triggerClick(); }, &f.sound(), Sound_AmpHold, 30 * 256 },
        { "decay box stops at 126", [&] { p.decay.setValue (127.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpDecay, 126 * 256 },
        { "decay switched on", [&] { p.decaySwitch.triggerClick(); }, &f.sound(), Sound_AmpDecay, 127 * 256 },
        { "attack box", [&] { p.attack.setValue (7.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpAttack, 7 * 256 },
        { "pan at 0", [&] { p.pan.setValue (0.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpPan, 64 * 256 },
        { "volume", [&] { p.volume.setValue (20000.5, juce::sendNotificationSync); }, &f.sound(), Sound_AmpVolume, 20000 },
        { "overdrive", [&] { p.overdrive.setValue (1000.9, juce::sendNotificationSync); }, &f.sound(), Sound_AmpOverdrive, 1000 },
        { "delay send", [&] { p.delaySend.setValue (2000.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpDelaySend, 2000 },
        { "reverb send", [&] { p.reverbSend.setValue (3000.0, juce::sendNotificationSync); }, &f.sound(), Sound_AmpReverbSend, 3000 },
        { "track level in the kit", [&] { p.trackLevel.setValue (77.0, juce::sendNotificationSync); }, &kit, getTrackLevelId (ampTrack),
          77 * 256 },
        { "graph dragged",
          [&]
          {
              // Sets the graph's values and reports the change by hand in place of a mouse drag.
              // The attack of 20.6 is cut to 20 and written as 20 * 256 = 5120. The hold and decay
              // written along with it are checked after the loop, since a case has room for one
              // expected value.
              p.envelopeGraph.attack = 20.6f;
              p.envelopeGraph.hold = 50.0f;
              p.envelopeGraph.decay = 100.0f;
              p.sourceUpdated (p.envelopeGraph);
          },
          &f.sound(), Sound_AmpAttack, 20 * 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new mark for each case, so that an equal value sent by an earlier one cannot satisfy
        // the check.
        const auto from = f.sentSoFar();
        c.act();
        // triggerClick works through a posted message, so the click has no effect until the queue
        // has been delivered.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        EXPECT_TRUE (AmpPage::holds (*c.object, c.id, c.expected)) << AmpPage::valueOf (*c.object, c.id);
        EXPECT_TRUE (f.instrumentReceived (*c.object, c.id, c.expected, from));
    }
    EXPECT_EQ (AmpPage::valueOf (f.sound(), Sound_AmpHold), 50 * 256) << "the graph's hold through the box";
    EXPECT_EQ (AmpPage::valueOf (f.sound(), Sound_AmpDecay), 100 * 256);

    // The track level's reset writes the kit's default through the kit.
    int levelDefault = 0;
    // Stops the test if no default is registered, because the comparisons below would then mean
    // nothing.
    ASSERT_TRUE (kit.getDefaultValue (getTrackLevelId (ampTrack), levelDefault));
    // Answers the popup menu with its reset item while in scope, so no menu has to be shown.
    const ScopedMenuRunner runner ([] (juce::PopupMenu&) { return (int) ModulationPopupMenu::resetItem; });
    const auto from = f.sentSoFar();
    // The handler finds the parameter from the screen position, so the centre of the control is
    // passed.
    p.kitRightClick.handleRightClick (p.trackLevel.getScreenBounds().getCentre());
    EXPECT_TRUE (AmpPage::holds (kit, getTrackLevelId (ampTrack), levelDefault));
    EXPECT_TRUE (f.instrumentReceived (kit, getTrackLevelId (ampTrack), levelDefault, from));
}

// Moves each parameter away from its default, double-clicks its control and expects the registered
// default both in the data object and at the instrument.
TEST (BrenvikAmpPage, ADoubleClickWritesEachControlsRegisteredDefault)
{
    AmpPage f;
    auto& p = *f.page;
    struct Case
    {
        const char* what;
        juce::Slider* control;
        MachineDataObject* object;
        juce::Identifier id;
        bool wholeSteps; // the control shows value >> 8: the default arrives on its step
    };
    const Case cases[] = {
        { "attack", &p.attack, &f.sound(), Sound_AmpAttack, true },
        { "hold", &p.hold, &f.sound(), Sound_AmpHold, true },
        { "decay", &p.decay, &f.sound(), Sound_AmpDecay, true },
        { "overdrive", &p.overdrive, &f.sound(), Sound_AmpOverdrive, false },
        { "delay send", &p.delaySend, &f.sound(), Sound_AmpDelaySend, false },
        { "reverb send", &p.reverbSend, &f.sound(), Sound_AmpReverbSend, false },
        { "volume", &p.volume, &f.sound(), Sound_AmpVolume, false },
        { "pan", &p.pan, &f.sound(), Sound_AmpPan, true },
        { "track level", &p.trackLevel, &f.kit(), getTrackLevelId (ampTrack), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int registered = 0;
        // The expected value comes from the data object itself, so the test follows a changed
        // default without being edited.
        ASSERT_TRUE (c.object->getDefaultValue (c.id, registered));
        // A control with whole steps cannot hold the lower eight bits: a registered 12345 would
        // come back as (12345 >> 8) << 8 = 12288.
        const int expected = c.wholeSteps ? (registered >> 8) << 8 : registered;
        // Somewhere else first (never the special 127 of hold and decay, which disables the box).
        const int away = expected == (20 << 8) ? 30 << 8 : 20 << 8;
        // 20 << 8 is the usual detour, and 30 << 8 replaces it when 20 << 8 is the default itself.
        // Without a different starting value the double-click would have nothing to change.
        f.fromInstrument (*c.object, c.id, away);
        ASSERT_TRUE (AmpPage::holds (*c.object, c.id, away));
        // Marked after the detour, so that just what the double-click sends is counted.
        const auto from = f.sentSoFar();
        doubleClick (*c.control);
        EXPECT_TRUE (tltest::deliverPostedMessages());
        EXPECT_TRUE (AmpPage::holds (*c.object, c.id, expected)) << AmpPage::valueOf (*c.object, c.id) << " for " << expected;
        EXPECT_TRUE (f.instrumentReceived (*c.object, c.id, expected, from));
    }
}

// Covers three things on one page: modulation ranges read from the realtime state, the choice of
// object on a right-click, and the layout at normal and very small sizes.
TEST (BrenvikAmpPage, ModulationRightClickOrderAndLayout)
{
    AmpPage f;
    auto& p = *f.page;
    auto& t = f.rig.processor().getRealtimeState().getTrack (ampTrack);
    // Stores a range as the realtime side does, with low and high packed into one atomic value so
    // that they are read together.
    auto put = [&] (int slot, float low, float high) { t.range[(size_t) slot].store (RealtimeTrackData::pack ({ low, high })); };
    // Slots 25 to 32 belong, in this order, to attack, hold, decay, overdrive, delay send, reverb
    // send, pan and volume. The ranges differ, so a mixed-up slot shows.
    put (25, -0.5f, 0.5f);
    put (26, 0.1f, 0.2f);
    // The high end lies below the low one. The page must not show a reversed range, so 0.3 is
    // expected for both ends.
    put (27, 0.3f, -0.3f);
    put (28, -0.2f, 0.4f);
    put (29, 0.0f, 0.7f);
    // Wider than the scale; it must arrive held to -1 and 1.
    put (30, -2.0f, 2.0f);
    put (31, -0.1f, 0.1f);
    put (32, 0.25f, 0.5f);
    // One timer pass has to collect the ranges of all eight slots and set the reset flag of each
    // to 1, which is checked after the ranges.
    p.timerCallback();
    EXPECT_EQ (std::pair (p.attackBar.modulationStart, p.attackBar.modulationEnd), std::pair (-0.5f, 0.5f));
    EXPECT_EQ (std::pair (p.holdBar.modulationStart, p.holdBar.modulationEnd), std::pair (0.1f, 0.2f));
    EXPECT_EQ (std::pair (p.decayBar.modulationStart, p.decayBar.modulationEnd), std::pair (0.3f, 0.3f));
    EXPECT_EQ (std::pair (p.overdrive.modulationOffsetA, p.overdrive.modulationOffsetB), std::pair (-0.2f, 0.4f));
    EXPECT_EQ (std::pair (p.delaySend.modulationOffsetA, p.delaySend.modulationOffsetB), std::pair (0.0f, 0.7f));
    EXPECT_EQ (std::pair (p.reverbSend.modulationOffsetA, p.reverbSend.modulationOffsetB), std::pair (-1.0f, 1.0f));
    EXPECT_EQ (std::pair (p.pan.modulationStart, p.pan.modulationEnd), std::pair (-0.1f, 0.1f));
    EXPECT_EQ (std::pair (p.volume.modulationStart, p.volume.modulationEnd), std::pair (0.25f, 0.5f));
    for (int slot = 25; slot <= 32; ++slot)
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 1) << slot;

    int shown = 0;
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            // 0 stands for a menu dismissed without a choice, so counting the menus changes no
            // parameter.
            return 0;
        });
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.attack, Sound_AmpAttack },
        { &p.hold, Sound_AmpHold },
        { &p.decay, Sound_AmpDecay },
        { &p.delaySend, Sound_AmpDelaySend },
        { &p.reverbSend, Sound_AmpReverbSend },
        { &p.volume, Sound_AmpVolume },
        { &p.overdrive, Sound_AmpOverdrive },
        { &p.pan, Sound_AmpPan },
        { &p.trackLevel, getTrackLevelId (ampTrack) },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        shown = 0;
        // Both handlers get the same position. The one whose object does not hold the parameter
        // must stay silent, otherwise shown would be 2.
        p.soundRightClick.handleRightClick (control->getScreenBounds().getCentre());
        p.kitRightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1) << "one menu, from the object that holds the parameter";
        // The count alone would not reveal a menu opened for the wrong control, so the id is
        // compared as well.
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }

    // 262 x 492: half 246, d 230, W 246; the strip 44 high from y 194.
    EXPECT_EQ (p.heading.getBounds(), juce::Rectangle<int> (8, 8, 246, 20));
    // The graph is inset by 8 pixels on both sides of the 246 wide heading: x = 8 + 8 = 16 and
    // width 246 - 16 = 230.
    EXPECT_EQ (p.envelopeGraph.getBounds(), juce::Rectangle<int> (16, 36, 230, 150));
    EXPECT_EQ (p.attack.getBounds(), juce::Rectangle<int> (8, 206, 60, 20));
    // The bar is centred below its box: 8 + (60 - 24) / 2 = 26.
    EXPECT_EQ (p.attackBar.getBounds(), juce::Rectangle<int> (26, 224, 24, 8));
    EXPECT_EQ (p.hold.getBounds(), juce::Rectangle<int> (76, 206, 48, 20));
    EXPECT_EQ (p.noteLabel.getBounds(), juce::Rectangle<int> (124, 194, 32, 12));
    // The switch is centred below its label: 124 + (32 - 16) / 2 = 132.
    EXPECT_EQ (p.holdSwitch.getBounds(), juce::Rectangle<int> (132, 214, 16, 8));
    EXPECT_EQ (p.decay.getBounds(), juce::Rectangle<int> (164, 206, 52, 20));
    EXPECT_EQ (p.infLabel.getBounds(), juce::Rectangle<int> (216, 194, 32, 12));
    EXPECT_EQ (p.decaySwitch.getBounds(), juce::Rectangle<int> (224, 214, 16, 8)) << "the right-most control of the strip";
    // The lower rows have three columns of 246 / 3 = 82 pixels, starting at x = 8, 90 and 172 and
    // ending at 254.
    EXPECT_EQ (p.panLabel.getBounds(), juce::Rectangle<int> (8, 388, 82, 20));
    EXPECT_EQ (p.pan.getBounds(), juce::Rectangle<int> (8, 408, 82, 56));
    EXPECT_EQ (p.volume.getBounds(), juce::Rectangle<int> (90, 408, 82, 58));
    EXPECT_EQ (p.trackLevel.getBounds(), juce::Rectangle<int> (172, 408, 82, 56));
    EXPECT_EQ (p.overdrive.getBounds(), juce::Rectangle<int> (8, 312, 82, 59));
    EXPECT_EQ (p.reverbSendLabel.getBounds(), juce::Rectangle<int> (172, 292, 82, 16));
    // The control is 56 wide in a column of 82, which leaves (82 - 56) / 2 = 13 on either side.
    EXPECT_EQ (p.reverbSend.getBounds(), juce::Rectangle<int> (172 + 13, 311, 56, 60));

    // Sizes smaller than the margins, down to nothing, where a plain subtraction would give
    // negative widths or heights.
    for (const auto size : { juce::Point<int> (120, 492), juce::Point<int> (262, 80), juce::Point<int> (10, 10), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
    // At its sizes in the editor's track tab every control stays inside the page, right edge included.
    for (const auto size : { juce::Point<int> (262, 468), juce::Point<int> (258, 468), juce::Point<int> (262, 492) })
    {
        p.setSize (size.x, size.y);
        // Hidden or empty children are passed over, as their bounds say nothing about what can be
        // seen.
        for (auto* c : p.getChildren())
            if (c->isVisible() && !c->getBounds().isEmpty())
            {
                EXPECT_TRUE (p.getLocalBounds().contains (c->getBounds())) << size.toString() << ": " << c->getBounds().toString();
            }
    }
}

// Compares the page with a stored picture, with hold and decay both at 127 so that their disabled
// texts and switched-on states are part of it.
TEST (BrenvikAmpPage, Picture)
{
    AmpPage f;
    f.fromInstrument (f.sound(), Sound_AmpAttack, 20 << 8);
    f.fromInstrument (f.sound(), Sound_AmpHold, 127 << 8);
    f.fromInstrument (f.sound(), Sound_AmpDecay, 127 << 8);
    // The values just received start highlights. Enough timer passes let them run out, so the
    // picture does not depend on how far they have faded.
    for (int i = 0; i < 40; ++i)
        f.page->timerCallback();
    auto& lf = houseLookAndFeel();
    // At a scale of 1 a pixel in the image has the same coordinates as on the page.
    const auto image = f.page->createComponentSnapshot (f.page->getLocalBounds(), true, 1.0f);
    // The point lies beside the graph, which starts at x = 16, so it shows the bare background.
    EXPECT_EQ (image.getPixelAt (10, 100), lf.getHueShades (13).darkest) << "the upper plate";
    expectMatchesGolden (*f.page, "BrenvikAmpPage");
}
} // namespace tltest
