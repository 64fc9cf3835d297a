// A track's filter page on the sampler's rig: the switch rule, device values on boxes, bars, graphs and
// switches, what controls and dragged graphs write, live modulation spans, the layout.
#include "FilterPageLayout.h"
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/EnvelopePanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// Exercises the filter page of a single track, with this one index choosing the sound, the page
// and the live modulation data. Device values go from the sound object to boxes, bars, switches
// and the two graphs; edits go back the same way, and a dragged envelope writes four parameters at
// once. Decay and release use their top step, 127, as infinite, so a box and a switch share one
// parameter by the rule of SwitchableValue, which is tested first on its own. Live modulation
// takes another path: timerCallback reads the spans from the track's realtime data and passes them
// to the bars without writing anything.
constexpr int trackIndex = 2;

// The rig with an EnvelopePanel bound to the filter parameters of one sound instead of the kit's
// effects.
struct FilterPage : KitPageFixture<EnvelopePanel>
{
    FilterPage()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page = std::make_unique<EnvelopePanel> (p, p.getBrenvikInterface().getKit().getSound (trackIndex), trackIndex);
                  // Position decides the binding: attack, decay, sustain, release, restart,
                  // resonance, frequency, depth, type. Resonance comes before frequency here,
                  // although the page shows frequency first.
                  page->setParameterIds (Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterRelease,
                                         Sound_FilterEnvRestart, Sound_FilterResonance, Sound_FilterFrequency, Sound_FilterEnvDepth,
                                         Sound_FilterType);
                  page->setHue (11);
                  return page;
              },
              { 0, 0, 248, 492 })
    {
    }
    // Fetched with the same index the page was built with, so values delivered to it reach this
    // page.
    Sound& sound() { return kit().getSound (trackIndex); }
};
} // namespace

// Works on the plain struct, without a page, so a failure here points to the rule and not to its
// wiring.
TEST (BrenvikSwitchableValue, TheSwitchRule)
{
    struct Case
    {
        const char* what;
        int value, saved;
        bool on;
        int valueAfter, savedAfter;
    };
    // Switching on saves the value and puts in the special one, 127; switching off brings the
    // saved one back. Both do nothing when the value is already in the wanted state. The last row
    // shows why: a second "on" would otherwise save 127 over the 40, and "off" could not leave the
    // special value any more.
    const Case cases[] = {
        { "on keeps the value and takes the special one", 40, 126, true, 127, 40 },
        { "off restores the kept value", 127, 40, false, 40, 40 },
        { "off at first restores 126", 127, 126, false, 126, 126 },
        { "off while not special changes nothing", 40, 126, false, 40, 126 },
        { "on while special keeps what was kept", 127, 40, true, 127, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The third field is the special value that stands for "on".
        SwitchableValue r { c.value, c.saved, 127 };
        // The return value and the stored value must agree, since a caller may use either.
        EXPECT_EQ (r.setSwitch (c.on), c.valueAfter);
        EXPECT_EQ (r.value, c.valueAfter);
        EXPECT_EQ (r.saved, c.savedAfter);
    }
    EXPECT_EQ (SwitchableValue {}.value, 0);
    // With nothing saved yet, switching off lands on 126, the highest ordinary value just below
    // the special one.
    EXPECT_EQ (SwitchableValue {}.saved, 126);
    EXPECT_EQ (SwitchableValue {}.special, 127);
}

TEST (BrenvikFilterPage, DeviceValuesOnBoxesBarsGraphsAndSwitches)
{
    FilterPage f;
    auto& p = *f.page;
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        std::function<void()> check;
    };
    // The rows share one page and build on each other: decay goes from 40 to infinite and back to
    // 126, and release from infinite to 12, so both directions of each switch are seen. The type
    // rows end on high pass, which the checks after the loop start from.
    const Case cases[] = {
        { "attack", Sound_FilterAttack, 30 << 8,
          [&]
          {
              EXPECT_EQ (p.attack.getValue(), 30.0);
              EXPECT_EQ (p.attackBar.value, 30.0);
              EXPECT_EQ (p.envelopeGraph.envelope.attack, 30);
          } },
        { "decay 40", Sound_FilterDecay, 40 << 8,
          [&]
          {
              EXPECT_EQ (p.decay.getValue(), 40.0);
              EXPECT_EQ (p.envelopeGraph.envelope.decay, 40);
              EXPECT_FALSE (p.decayInfinite.getToggleState());
              // The box accepts input only while the value is finite.
              EXPECT_TRUE (p.decay.isEnabled());
          } },
        { "decay infinite", Sound_FilterDecay, 127 << 8,
          [&]
          {
              EXPECT_EQ (p.envelopeGraph.envelope.decay, 127);
              // The bar and the graph still get the real 127, although the box is disabled.
              EXPECT_EQ (p.decayBar.value, 127.0);
              EXPECT_TRUE (p.decayInfinite.getToggleState());
              EXPECT_FALSE (p.decay.isEnabled());
          } },
        { "decay back to 126", Sound_FilterDecay, 126 << 8,
          [&]
          {
              // 126 is the longest finite decay, one step below infinite, and has to give the box
              // back.
              EXPECT_FALSE (p.decayInfinite.getToggleState());
              EXPECT_TRUE (p.decay.isEnabled());
          } },
        { "release infinite", Sound_FilterRelease, 127 << 8,
          [&]
          {
              EXPECT_TRUE (p.releaseInfinite.getToggleState());
              EXPECT_FALSE (p.release.isEnabled());
              EXPECT_EQ (p.envelopeGraph.envelope.release, 127);
          } },
        { "release 12", Sound_FilterRelease, 12 << 8,
          [&]
          {
              EXPECT_FALSE (p.releaseInfinite.getToggleState());
              EXPECT_EQ (p.release.getValue(), 12.0);
          } },
        { "sustain", Sound_FilterSustain, 99 << 8,
          [&]
          {
              EXPECT_EQ (p.sustain.getValue(), 99.0);
              EXPECT_EQ (p.sustainBar.value, 99.0);
              EXPECT_EQ (p.envelopeGraph.envelope.sustain, 99);
          } },
        { "frequency keeps its fine steps", Sound_FilterFrequency, (50 << 8) + 7,
          [&]
          {
              // The box keeps the full value 12807, while the bar takes only the whole step, 50.
              // The graph gets the exact 12807 / 256, about 50.03.
              EXPECT_EQ (p.frequency.getValue(), (50 << 8) + 7);
              EXPECT_EQ (p.frequencyBar.value, 50.0);
              EXPECT_FLOAT_EQ (p.filterGraph.frequency, ((50 << 8) + 7) / 256.0f);
          } },
        { "resonance", Sound_FilterResonance, 20 << 8,
          [&]
          {
              EXPECT_EQ (p.resonance.getValue(), 20 << 8);
              EXPECT_EQ (p.resonanceBar.value, 20.0);
              EXPECT_FLOAT_EQ (p.filterGraph.resonance, 20.0f);
          } },
        { "env depth at its centre", Sound_FilterEnvDepth, 16384,
          [&]
          {
              // The middle of the device range, 16384, reads as no depth. The bar shows the offset
              // in steps, so device 0 is -16384 / 256 = -64.
              EXPECT_EQ (p.envDepth.getValue(), 0.0);
              EXPECT_EQ (p.depthBar.value, 0.0);
          } },
        { "env depth at the bottom", Sound_FilterEnvDepth, 0, [&] { EXPECT_EQ (p.depthBar.value, -64.0); } },
        { "type off", Sound_FilterType, 0,
          [&]
          {
              // Off is a parameter value of its own, not a separate switch: device type 0 sets the
              // button, disables the graph and gives it the off mode.
              EXPECT_TRUE (p.offButton.getToggleState());
              EXPECT_FALSE (p.filterGraph.isEnabled());
              EXPECT_EQ (p.filterGraph.filterType, EnvelopePanel::offMode);
          } },
        { "type low pass", Sound_FilterType, 1 << 8,
          [&]
          {
              EXPECT_FALSE (p.offButton.getToggleState());
              EXPECT_TRUE (p.filterGraph.isEnabled());
              // The device's type numbers differ from the selector's: 1 is low pass with mode 0,
              // and 2 is high pass with mode 4.
              EXPECT_EQ (p.typeSelector.getFilterType(), 0);
              EXPECT_EQ (p.filterGraph.filterType, 0);
          } },
        { "type high pass", Sound_FilterType, 2 << 8,
          [&]
          {
              EXPECT_EQ (p.typeSelector.getFilterType(), 4);
              EXPECT_EQ (p.filterGraph.filterType, 4);
          } },
    };
    const auto from = f.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        f.fromInstrument (f.sound(), c.id, c.device);
        c.check();
    }
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_FilterAttack, 5 << 8)) << "nothing written back";

    // Values the data object would not hold, handed to the page as they come.
    p.onDataChanged (&f.sound(), Sound_FilterType, 3 << 8);
    // Mode 4 was left by the last row of the table. Type 3 has no mode on this page, so the one in
    // use stays.
    EXPECT_EQ (p.filterGraph.filterType, 4) << "an unknown type keeps the mode";
    p.onDataChanged (&f.sound(), Sound_FilterType, 255 << 8);
    EXPECT_EQ (p.filterState.mode, 4);
    p.onDataChanged (&f.sound(), Sound_FilterAttack, 200 << 8);
    // Step 200 is held to 127, the top of the range.
    EXPECT_EQ (p.envelopeGraph.envelope.attack, 127);
    p.onDataChanged (&f.sound(), Sound_FilterSustain, -(5 << 8));
    // A negative value is held to 0, so the graph gets no level below its floor.
    EXPECT_EQ (p.envelopeGraph.envelope.sustain, 0);
    // Decay stood at 126, so it was this value that turned the switch on.
    p.onDataChanged (&f.sound(), Sound_FilterDecay, 300 << 8);
    EXPECT_TRUE (p.decayInfinite.getToggleState()) << "above the range reads as the top, infinite";
    p.onDataChanged (&f.sound(), Sound_FilterEnvDepth, -100000);
    // Held to device 0 before the centre is taken off, which gives the same -64 as the bottom row
    // above.
    EXPECT_EQ (p.depthBar.value, -64.0);
}

TEST (BrenvikFilterPage, ControlsAndGraphsWriteWhatTheInstrumentReceives)
{
    FilterPage f;
    auto& p = *f.page;
    // A known start: finite decay and release, so that both boxes are enabled, and low pass, so
    // that the later move to high pass is a real change.
    f.fromInstrument (f.sound(), Sound_FilterDecay, 40 << 8);
    f.fromInstrument (f.sound(), Sound_FilterRelease, 20 << 8);
    f.fromInstrument (f.sound(), Sound_FilterType, 1 << 8);
    // An action may write more than one parameter, so a row holds a list of these.
    struct Write
    {
        juce::Identifier id;
        int value;
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::vector<Write> expected;
        std::function<void()> check;
    };
    // The order matters. "decay box" leaves 40, and "decay back" expects exactly that after the
    // infinite switch was on. The boxes stop at 126 even when given 127 or 200, because 127 means
    // infinite and belongs to the switch. "release to infinite" stays on until the dragged
    // envelope ends it with 44. The multimode graph is dragged after OFF, so frequency and
    // resonance are written even while the filter is off.
    const Case cases[] = {
        { "attack box",
          [&] { p.attack.setValue (30.0, juce::sendNotificationSync); },
          { { Sound_FilterAttack, 30 * 256 } },
          [&] { EXPECT_EQ (p.envelopeGraph.envelope.attack, 30); } },
        { "decay box stops at 126",
          [&] { p.decay.setValue (127.0, juce::sendNotificationSync); },
          { { Sound_FilterDecay, 126 * 256 } },
          {} },
        { "decay box", [&] { p.decay.setValue (40.0, juce::sendNotificationSync); }, { { Sound_FilterDecay, 40 * 256 } }, {} },
        { "decay to infinite",
          [&] { p.decayInfinite.triggerClick(); },
          { { Sound_FilterDecay, 127 * 256 } },
          [&]
          {
              // The click has to reach the graph and the box as well, not only the parameter.
              EXPECT_EQ (p.envelopeGraph.envelope.decay, 127);
              EXPECT_FALSE (p.decay.isEnabled());
          } },
        { "decay back",
          [&] { p.decayInfinite.triggerClick(); },
          { { Sound_FilterDecay, 40 * 256 } },
          [&]
          {
              // The 40 was kept by the switch; nothing else on the page still held it.
              EXPECT_EQ (p.envelopeGraph.envelope.decay, 40);
              EXPECT_TRUE (p.decay.isEnabled());
          } },
        { "release box stops at 126",
          [&] { p.release.setValue (200.0, juce::sendNotificationSync); },
          { { Sound_FilterRelease, 126 * 256 } },
          {} },
        { "release to infinite",
          [&] { p.releaseInfinite.triggerClick(); },
          { { Sound_FilterRelease, 127 * 256 } },
          [&] { EXPECT_FALSE (p.release.isEnabled()); } },
        { "sustain box",
          [&] { p.sustain.setValue (64.0, juce::sendNotificationSync); },
          { { Sound_FilterSustain, 64 * 256 } },
          [&] { EXPECT_EQ (p.envelopeGraph.envelope.sustain, 64); } },
        { "frequency, fraction dropped",
          [&] { p.frequency.setValue (12345.0, juce::sendNotificationSync); },
          { { Sound_FilterFrequency, 12345 } },
          [&] { EXPECT_NEAR (p.frequencyBar.value, 12345 / 256.0, 1e-9); } },
        { "resonance",
          [&] { p.resonance.setValue (2560.0, juce::sendNotificationSync); },
          { { Sound_FilterResonance, 2560 } },
          [&] { EXPECT_FLOAT_EQ (p.filterGraph.resonance, 10.0f); } },
        { "env depth at 0", [&] { p.envDepth.setValue (0.0, juce::sendNotificationSync); }, { { Sound_FilterEnvDepth, 16384 } }, {} },
        { "high pass",
          [&] { p.typeSelector.setFilterType (4, true); },
          { { Sound_FilterType, 512 } },
          [&] { EXPECT_EQ (p.filterGraph.filterType, 4); } },
        { "low pass", [&] { p.typeSelector.setFilterType (0, true); }, { { Sound_FilterType, 256 } }, {} },
        { "OFF",
          [&] { p.offButton.triggerClick(); },
          { { Sound_FilterType, 0 } },
          [&]
          {
              EXPECT_EQ (p.filterGraph.filterType, EnvelopePanel::offMode);
              EXPECT_FALSE (p.filterGraph.isEnabled());
          } },
        { "envelope dragged",
          [&]
          {
              // Editing the graph's own envelope and then calling sourceUpdated stands in for a
              // mouse drag. One call has to write all four stages.
              auto& e = p.envelopeGraph.envelope;
              e.attack = 11;
              // A drag can reach infinite too, and the switch has to follow it without being
              // clicked.
              e.decay = 127;
              e.sustain = 33;
              e.release = 44;
              p.sourceUpdated (p.envelopeGraph);
          },
          { { Sound_FilterAttack, 11 * 256 },
            { Sound_FilterDecay, 127 * 256 },
            { Sound_FilterSustain, 33 * 256 },
            { Sound_FilterRelease, 44 * 256 } },
          [&]
          {
              EXPECT_TRUE (p.decayInfinite.getToggleState());
              // Release was infinite before this row, so the finite 44 has to turn the switch off
              // and enable the box again.
              EXPECT_FALSE (p.releaseInfinite.getToggleState());
              EXPECT_TRUE (p.release.isEnabled());
              EXPECT_EQ (p.attackBar.value, 11.0);
          } },
        { "multimode graph dragged",
          [&]
          {
              // The graph works in steps with a fraction, and the fine part is kept: 40.7 * 256 =
              // 10419.2 is written as 10419. The expected value repeats the same float arithmetic,
              // so both sides are cut alike.
              p.filterGraph.frequency = 40.7f;
              p.filterGraph.resonance = 10.2f;
              p.sourceUpdated (p.filterGraph);
          },
          { { Sound_FilterFrequency, (int) (40.7f * 256.0f) }, { Sound_FilterResonance, (int) (10.2f * 256.0f) } },
          {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A mark for each row, because several rows write the same parameter and an older message
        // must not count.
        const auto from = f.sentSoFar();
        c.act();
        // The infinite switches and OFF are clicked through triggerClick, which only posts the
        // click; it has to be delivered before anything is read.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        for (const auto& w : c.expected)
        {
            // On failure the message shows the value found next to the parameter's name.
            EXPECT_TRUE (FilterPage::holds (f.sound(), w.id, w.value)) << w.id.toString() << " " << FilterPage::valueOf (f.sound(), w.id);
            EXPECT_TRUE (f.instrumentReceived (f.sound(), w.id, w.value, from)) << w.id.toString();
        }
        // Rows without a further check leave this empty, and calling an empty std::function would
        // throw.
        if (c.check)
            c.check();
    }
}

TEST (BrenvikFilterPage, ModulationSpansAndHighlightFreeTicks)
{
    FilterPage f;
    auto& p = *f.page;
    // The live data of the same track the page was built for; with another index the bars would
    // never move.
    auto& t = f.rig.processor().getRealtimeState().getTrack (trackIndex);
    // Each bar with its slot in the track's resetFlag and range arrays. The slots do not follow
    // the order of the bars on the page, so they are written out.
    const std::pair<ModulationSlider*, int> bars[] = { { &p.attackBar, 21 },  { &p.decayBar, 22 },     { &p.sustainBar, 23 },
                                                       { &p.releaseBar, 24 }, { &p.frequencyBar, 18 }, { &p.resonanceBar, 19 },
                                                       { &p.depthBar, 20 } };
    for (const auto& [bar, slot] : bars)
    {
        SCOPED_TRACE (slot);
        // Cleared first, so that a 1 found after the tick can only have come from the page.
        t.resetFlag[(size_t) slot].store (0);
        // Low and high are packed into one value, so a single atomic store replaces both ends
        // together.
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ -0.25f, 0.5f }));
        p.timerCallback();
        EXPECT_EQ (bar->modulationStart, -0.25f);
        EXPECT_EQ (bar->modulationEnd, 0.5f);
        // The page sets the flag once it has used a span, which asks for a new span to be started.
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 1) << "a read span is restarted";

        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ 0.3f, 0.1f }));
        p.timerCallback();
        EXPECT_EQ (bar->modulationStart, 0.3f);
        // A reversed span collapses to its lower end, so the bar never gets an end before its
        // start: 0.3 and 0.1 become 0.3 and 0.3.
        EXPECT_EQ (bar->modulationEnd, 0.3f) << "high below low reads as low";

        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ -3.0f, 7.0f }));
        p.timerCallback();
        EXPECT_EQ (bar->modulationStart, -1.0f) << "spans outside -1..1 are held to it";
        EXPECT_EQ (bar->modulationEnd, 1.0f);

        // The earlier ticks left the flag at 1. It is cleared so that the next check can show that
        // the page did not touch it.
        t.resetFlag[(size_t) slot].store (0);
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ 0.0f, 0.0f }));
        p.timerCallback();
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 0) << "an empty span is left alone";
        // The bar stood at -1 before, so an empty span still clears the old marking even though no
        // restart is asked for.
        EXPECT_EQ (bar->modulationStart, 0.0f);
    }

    const auto from = f.sentSoFar();
    // Spans are only shown. If a tick wrote them back, live modulation would change the stored
    // sound.
    for (int i = 0; i < 5; ++i)
        p.timerCallback();
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_FilterSustain, 3 << 8)) << "ticks write nothing";
}

TEST (BrenvikFilterPage, HueRightClickOrderAndLayout)
{
    FilterPage f;
    auto& p = *f.page;
    EXPECT_EQ (p.hue, 11);
    // Taken over from the page, whose hue the fixture set before the test began.
    EXPECT_EQ (p.offButton.hue, 11);
    p.setHue (15);
    // The hue asked for and the hue in use are kept apart, and here both have to arrive at 15.
    EXPECT_EQ (p.getRequestedHue(), 15);
    EXPECT_EQ (p.hue, 15);
    EXPECT_EQ (p.typeSelector.hue, 15) << "children take the hue";
    // Put back to the fixture's hue before the rest of the test.
    p.setHue (11);

    int shown = 0;
    // Counts the menus and answers 0, so each one closes without changing a parameter.
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    // The type selector is the control that stands for the filter type; the OFF button, although
    // it writes the same parameter, is among those below that open nothing.
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.attack, Sound_FilterAttack },     { &p.decay, Sound_FilterDecay },         { &p.sustain, Sound_FilterSustain },
        { &p.release, Sound_FilterRelease },   { &p.resonance, Sound_FilterResonance }, { &p.frequency, Sound_FilterFrequency },
        { &p.envDepth, Sound_FilterEnvDepth }, { &p.typeSelector, Sound_FilterType },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        shown = 0;
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    // The infinite switches share a parameter with their boxes, and only the box offers the menu.
    for (auto* none : std::initializer_list<juce::Component*> { &p.envelopeGraph, &p.filterGraph, &p.decayInfinite, &p.offButton })
    {
        shown = 0;
        p.rightClick.handleRightClick (none->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 0);
    }

    // 248 x 492: half 246, content 230, W 232; the strip 44 high from y 194.
    EXPECT_EQ (p.envelopeHeading.getBounds(), juce::Rectangle<int> (8, 8, 232, 20));
    EXPECT_EQ (p.envelopeGraph.getBounds(), juce::Rectangle<int> (16, 36, 216, 150));
    // A column stacks a label of 12, a box of 20 and a bar of 8, so the tops are at 194, 206 and
    // 226.
    EXPECT_EQ (p.attackLabel.getBounds(), juce::Rectangle<int> (8, 194, 48, 12));
    EXPECT_EQ (p.attack.getBounds(), juce::Rectangle<int> (8, 206, 48, 20));
    // The bar is half as wide as its box and centred below it: 12 + 24 + 12 = 48.
    EXPECT_EQ (p.attackBar.getBounds(), juce::Rectangle<int> (20, 226, 24, 8));
    EXPECT_EQ (p.decay.getBounds(), juce::Rectangle<int> (56, 206, 46, 20));
    EXPECT_EQ (p.decayInfLabel.getBounds(), juce::Rectangle<int> (102, 194, 28, 12));
    // Centred in the 28 wide "Inf" column that begins at 102: 6 + 16 + 6.
    EXPECT_EQ (p.decayInfinite.getBounds(), juce::Rectangle<int> (108, 214, 16, 8));
    EXPECT_EQ (p.sustain.getBounds(), juce::Rectangle<int> (130, 206, 50, 20));
    // The release group gets the 60 pixels left: its "Inf" column stays whole and the box takes the rest.
    EXPECT_EQ (p.releaseLabel.getBounds(), juce::Rectangle<int> (176, 194, 40, 12));
    // The group runs from 180 to 240. "Inf" takes 28 of these 60 pixels, which leaves 32 for the
    // box. The label above is 40 wide and overhangs by 4 on each side.
    EXPECT_EQ (p.release.getBounds(), juce::Rectangle<int> (180, 206, 32, 20));
    EXPECT_EQ (p.releaseBar.getBounds(), juce::Rectangle<int> (184, 226, 24, 8));
    EXPECT_EQ (p.releaseInfLabel.getBounds(), juce::Rectangle<int> (212, 194, 28, 12));
    EXPECT_EQ (p.releaseInfinite.getBounds(), juce::Rectangle<int> (218, 214, 16, 8));
    EXPECT_EQ (p.filterHeading.getBounds(), juce::Rectangle<int> (8, 254, 232, 20));
    // The button and the selector form one group of 30 + 60 = 90, centred in the 232 wide area, so
    // the button begins at 8 + 71 = 79.
    EXPECT_EQ (p.offButton.getBounds(), juce::Rectangle<int> (8 + (232 - 90) / 2, 278, 30, 24));
    EXPECT_EQ (p.typeSelector.getBounds(), juce::Rectangle<int> (8 + (232 - 90) / 2 + 30, 280, 60, 24));
    EXPECT_EQ (p.frequency.getBounds(), juce::Rectangle<int> (8, 444, 68, 28));
    // The three boxes fill the width exactly: 68 + 96 + 68 = 232.
    EXPECT_EQ (p.resonance.getBounds(), juce::Rectangle<int> (76, 444, 96, 28));
    EXPECT_EQ (p.envDepth.getBounds(), juce::Rectangle<int> (172, 444, 68, 28));
    // Begins 4 pixels above the bottom edge of its box, which ends at 472, so the two overlap.
    EXPECT_EQ (p.frequencyBar.getBounds(), juce::Rectangle<int> (24, 468, 36, 8));
    EXPECT_EQ (p.filterGraph.getBounds(), juce::Rectangle<int> (16, 310, 216, 122));

    expectFilterPageControlsInPlace (p, "248 x 492");

    // Narrower pages: the widths shrink, and still each control keeps to its plate and its column.
    for (const int width : { 240, 200, 160, 120 })
    {
        // Only the width changes here; the same placement check as at full size is repeated for
        // each one.
        p.setSize (width, 492);
        expectFilterPageControlsInPlace (p, juce::String (width) + " x 492");
    }
    // Here only the sizes are checked: at 10 x 10 or 0 x 0 the controls cannot keep their places,
    // but none may get a negative width or height.
    for (const auto size : { juce::Point<int> (120, 492), juce::Point<int> (248, 80), juce::Point<int> (10, 10), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikFilterPage, Picture)
{
    FilterPage f;
    f.fromInstrument (f.sound(), Sound_FilterAttack, 20 << 8);
    // Infinite decay, so the picture shows the switch on and its box disabled, next to a finite
    // release.
    f.fromInstrument (f.sound(), Sound_FilterDecay, 127 << 8);
    f.fromInstrument (f.sound(), Sound_FilterSustain, 80 << 8);
    f.fromInstrument (f.sound(), Sound_FilterRelease, 50 << 8);
    // High pass enables the filter graph, so its curve is part of the picture.
    f.fromInstrument (f.sound(), Sound_FilterType, 2 << 8);
    f.fromInstrument (f.sound(), Sound_FilterFrequency, 70 << 8);
    auto& lf = houseLookAndFeel();
    const auto image = f.page->createComponentSnapshot (f.page->getLocalBounds(), true, 1.0f);
    // x 10 is left of the envelope graph, which begins at 16, and y 100 is well below the heading,
    // so nothing but the plate covers this pixel.
    EXPECT_EQ (image.getPixelAt (10, 100), lf.getHueShades (11).darkest) << "the upper plate";
    expectMatchesGolden (*f.page, "BrenvikFilterPage");
}
} // namespace tltest
