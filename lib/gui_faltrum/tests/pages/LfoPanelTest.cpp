// The LFO pages on the rig's sound: the value conversions both ways, the play position and the
// modulation ranges from the realtime states, the right-click menu and the layout.

#include "gui_faltrum/LfoPanel.h"
#include "gui_machine/LookAndFeelZandorix.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/MenuRunner.h"
#include "gui_machine/ValueTexts.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// Index into both the rig's sounds and the per-track arrays of the realtime states, so the two
// must use the same number.
constexpr int track = 2;

// Two pages on one sound. They differ only in the last constructor argument, 0 or 1, and in the
// parameter ids bound to them, so a test can check that neither page shows the other's data.
struct Pages
{
    Pages()
        : rig (startedFaltrumRig()),
          lfo1 (rig->processor(), rig->sound (track), 0, track, 0),
          lfo2 (rig->processor(), rig->sound (track), 0, track, 1)
    {
        lfo1.setParameterIds (Sound_Lfo1Speed, Sound_Lfo1Mult, Sound_Lfo1Fade, Sound_Lfo1Trig, Sound_Lfo1Start, Sound_Lfo1Waveform,
                              Sound_Lfo1Dest, Sound_Lfo1Depth);
        lfo2.setParameterIds (Sound_Lfo2Speed, Sound_Lfo2Mult, Sound_Lfo2Fade, Sound_Lfo2Trig, Sound_Lfo2Start, Sound_Lfo2Waveform,
                              Sound_Lfo2Dest, Sound_Lfo2Depth);
        for (auto* p : { &lfo1, &lfo2 })
            p->setSize (420, 190);
        // Ticked once after the ids are bound and the pages sized, so a test starts from pages
        // that have had their first update.
        rig->tick();
    }
    Sound& sound() { return rig->sound (track); }
    // Puts a raw value into the sound as if the machine had reported it, then ticks, so the caller
    // may read the controls in its next statement.
    void fromDevice (const juce::Identifier& id, int v)
    {
        sound().takeValueFromMachine (id, v, false);
        rig->tick();
    }
    // Looks at the value held by the sound, not at the traffic to the device. The knob's or
    // button's change may arrive later, so this polls, and returns false when the limit of 3000
    // runs out.
    bool writes (const juce::Identifier& id, int v)
    {
        return waitUntil ([&] { return valueOf (sound(), id) == v; }, 3000);
    }
    // Calls the page's mouseDown directly. The event belongs to the page and carries the child as
    // its originator, with the child's centre converted to page coordinates, so the page can tell
    // which control was hit by either.
    void press (LfoPanel& page, juce::Component& child, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto at = page.getLocalPoint (&child, child.getLocalBounds().getCentre()).toFloat();
        page.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                          juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &page, &child, now, at, now, 1,
                                          false));
    }
    // Declared before the pages because members are built in this order and destroyed in reverse:
    // the pages are constructed from the rig's processor and sound and must go first.
    std::unique_ptr<FaltrumEditorRig> rig;
    LfoPanel lfo1, lfo2;
};
} // namespace

TEST (LfoPanel, ValuesShownFromTheSoundAndWrittenBack)
{
    Pages f;
    auto& p = f.lfo1;
    // One row sets one raw value and reads one place that shows it. An id comes twice with the
    // same raw value where a knob or button and the graph both follow it.
    struct Shown
    {
        juce::Identifier id;
        int raw;
        std::function<double()> shown;
        double expected;
    };
    // Speed is shown as raw minus 16384. Fade is raw / 256 - 64, so 16384 gives 0 and 0 gives -64.
    // The stepped values sit in the high byte: 12 << 8 is 3072 and shows as 12. Depth is shown
    // raw.
    const Shown shown[] = {
        { Sound_Lfo1Speed, 16384, [&] { return p.speed.getValue(); }, 0 },
        { Sound_Lfo1Speed, 0, [&] { return p.speed.getValue(); }, -16384 },
        { Sound_Lfo1Mult, 12 << 8, [&] { return p.multiplier.getValue(); }, 12 },
        { Sound_Lfo1Start, 64 << 8, [&] { return p.start.getValue(); }, 64 },
        { Sound_Lfo1Start, 64 << 8, [&] { return (double) p.shape.graph.startPhase; }, 64 },
        { Sound_Lfo1Fade, 16384, [&] { return p.fade.getValue(); }, 0 },
        { Sound_Lfo1Fade, 0, [&] { return p.fade.getValue(); }, -64 },
        { Sound_Lfo1Waveform, 3 << 8, [&] { return (double) p.waveform.getWaveform(); }, 3 },
        { Sound_Lfo1Waveform, 3 << 8, [&] { return (double) p.shape.graph.waveform; }, 3 },
        { Sound_Lfo1Trig, 2 << 8, [&] { return (double) p.trig.selectedIndex; }, 2 },
        { Sound_Lfo1Trig, 2 << 8, [&] { return (double) p.shape.graph.triggerMode; }, 2 },
        { Sound_Lfo1Depth, 20000, [&] { return p.depth.fineValue; }, 20000 },
    };
    const auto before = f.rig->numRealtimeWrites();
    for (const auto& c : shown)
    {
        f.fromDevice (c.id, c.raw);
        EXPECT_EQ (c.shown(), c.expected) << c.id.toString() << " " << c.raw;
    }
    // A write caused by the loop could still be queued, so the count is compared only once the rig
    // is idle.
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (f.rig->numRealtimeWrites(), before) << "shown values are not written back";
    // The text does not grow with the value: 11 reads 2k and 12 starts again at 1. The icon is
    // what this test asks for besides the text at 12.
    EXPECT_EQ (lfoMultiplierToText (12), "1");
    EXPECT_EQ (lfoMultiplierToText (11), "2k");
    EXPECT_FALSE (lfoMultiplierToIcon (12).isEmpty());

    struct Written
    {
        BaseKnob* knob;
        double value;
        juce::Identifier id;
        int raw;
    };
    // The way back reverses the offsets: 16382.72 + 16384 is 32766.72 and is cut to 32766, not
    // rounded up; fade 63 gives (63 + 64) * 256 = 32512; start 10 gives 2560.
    const Written written[] = {
        { &p.speed, 16382.72, Sound_Lfo1Speed, 32766 }, { &p.speed, -16384, Sound_Lfo1Speed, 0 },
        { &p.fade, 63, Sound_Lfo1Fade, 32512 },         { &p.fade, -64, Sound_Lfo1Fade, 0 },
        { &p.multiplier, 5, Sound_Lfo1Mult, 5 << 8 },   { &p.start, 10, Sound_Lfo1Start, 2560 },
        { &p.depth, 1234, Sound_Lfo1Depth, 1234 },
    };
    for (const auto& w : written)
    {
        // The synchronous notification runs the listeners before setValue returns, so the
        // highlight is already full on the next line, before any message is pumped that could let
        // a timer fade it.
        w.knob->setValue (w.value, juce::sendNotificationSync);
        EXPECT_EQ (w.knob->highlight, 1.0f);
        EXPECT_TRUE (f.writes (w.id, w.raw)) << w.id.toString() << " " << w.value << ": " << valueOf (f.sound(), w.id);
    }
    EXPECT_EQ (p.shape.graph.startPhase, 10);
    // The waits above pump messages, so the page's own timer may have faded the highlight. It is
    // set back to full to measure exactly one step of 1/30.
    p.depth.highlight = 1.0f;
    p.timerCallback();
    EXPECT_NEAR (p.depth.highlight, 1.0f - 1.0f / 30.0f, 1e-6);

    // triggerClick only posts the click. The wait for the write has to come before the graph is
    // checked, since the click is handled while it pumps.
    p.waveform.getButton (4).triggerClick();
    EXPECT_TRUE (f.writes (Sound_Lfo1Waveform, 4 << 8));
    EXPECT_EQ (p.shape.graph.waveform, 4);
    p.trig.getChoice (1)->triggerClick();
    EXPECT_TRUE (f.writes (Sound_Lfo1Trig, 1 << 8));
}

TEST (LfoPanel, PlayPositionsAndModulationRangesFromTheRealtimeStates)
{
    Pages f;
    auto& states = f.rig->processor().getRealtimeStates();
    // The position is the signed value divided by 127: 127 gives 1.0 and -64 gives about -0.504.
    // The states are set by hand and the timer callback called directly, so no waiting is
    // involved.
    states.lfoValue[track][0] = 127;
    states.lfoValue[track][1] = -64;
    f.lfo1.timerCallback();
    f.lfo2.timerCallback();
    EXPECT_EQ (f.lfo1.shape.markerPosition, 1.0f);
    EXPECT_NEAR (f.lfo2.shape.markerPosition, -64.0f / 127.0f, 1e-6) << "LFO 2 reads its own position";
    // The smallest int8 is -128, and -128 / 127 is about -1.008, which has to be limited to -1.
    states.lfoValue[track][0] = std::numeric_limits<std::int8_t>::min();
    f.lfo1.timerCallback();
    EXPECT_EQ (f.lfo1.shape.markerPosition, -1.0f) << "a position beyond the range stays on the shape";

    // A page of track index 4 keeps its position.
    LfoPanel none (f.rig->processor(), f.sound(), 0, 4, 0);
    // A value that neither a reset to 0 nor a real position from the states above would leave
    // behind, so an unwanted update shows.
    none.shape.markerPosition = 0.25f;
    none.timerCallback();
    EXPECT_EQ (none.shape.markerPosition, 0.25f);

    // LFO 1 reads numbers 1 to 8, LFO 2 9 to 16.
    f.rig->modulate (track, 1, 0.5f);   // LFO 1 speed
    // A negative amount is used here so that both directions of a range are covered. Number 8 is
    // the last one of LFO 1; 13 and 14 below are the fifth and sixth of LFO 2, being 8 + 5 and 8 +
    // 6.
    f.rig->modulate (track, 8, -0.25f); // LFO 1 depth
    f.rig->modulate (track, 13, 0.75f); // LFO 2 waveform
    f.rig->modulate (track, 14, 0.4f);  // LFO 2 start phase
    f.lfo1.timerCallback();
    f.lfo2.timerCallback();
    // A range runs between 0 and the amount with the smaller end first: 0.5 gives 0 to 0.5, while
    // -0.25 gives -0.25 to 0.
    EXPECT_EQ (f.lfo1.speed.modulationStart, 0.0f);
    EXPECT_EQ (f.lfo1.speed.modulationEnd, 0.5f);
    EXPECT_EQ (f.lfo1.depth.modulationStart, -0.25f);
    EXPECT_EQ (f.lfo1.depth.modulationEnd, 0.0f);
    // The start knobs are compared across the pages: only number 14 was modulated, so LFO 2's knob
    // has a range and LFO 1's has none.
    EXPECT_EQ (f.lfo1.start.modulationEnd, 0.0f);
    EXPECT_EQ (f.lfo2.start.modulationEnd, 0.4f);
    EXPECT_EQ (f.lfo2.speed.modulationEnd, 0.0f);

    // The waveform buttons show their range as the trig mode buttons do.
    EXPECT_EQ (f.lfo2.waveform.getModulationRange(), (std::pair<float, float> { 0.0f, 0.75f }));
    EXPECT_EQ (f.lfo1.waveform.getModulationRange(), (std::pair<float, float> { 0.0f, 0.0f }));
    // With waveform 1 selected the range starts at button 1, so button 0 lies below it. Its upper
    // end is 1 + 4.5 = 5.5, and button 6 still counts as covered.
    f.fromDevice (Sound_Lfo2Waveform, 1 << 8);
    EXPECT_FALSE (f.lfo2.waveform.isCoveredByModulation (0));
    for (int i = 1; i < 7; ++i)
        EXPECT_TRUE (f.lfo2.waveform.isCoveredByModulation (i)) << i; // 1 + 0.75 x 6 reaches the last

    // The covered buttons carry a 2-pixel strip of the row's hue along their bottom; the others do not.
    auto& row = f.lfo2.waveform;
    // Drawn at scale 1 in the row's own coordinates, so the buttons' bounds can be used directly
    // as pixel positions in the image.
    auto render = [&] { return row.createComponentSnapshot (row.getLocalBounds(), false, 1.0f); };
    const auto* lf = LookAndFeelZandorix::from (row);
    const auto mark = lf != nullptr ? lf->getHueShades (row.hue).bright : juce::Colour (0xfff0f0f0);
    // Taken while the range is still set. The same row is drawn again after the range is cleared,
    // with the same selection, so a differing pixel comes from the range alone.
    const auto marked = render();
    f.rig->clearModulation();
    // The row keeps its own copy of the range until the page's timer callback reads the states
    // again.
    f.lfo2.timerCallback();
    EXPECT_EQ (row.getModulationRange(), (std::pair<float, float> { 0.0f, 0.0f }));
    EXPECT_FALSE (row.isCoveredByModulation (1));
    const auto plain = render();
    // Counts strip pixels of buttons 1 to 6 that do not have the mark colour in the plain image.
    // If it stayed 0, the strip check would pass even with nothing drawn for the range.
    int unmarkedBefore = 0;
    for (int i = 0; i < 7; ++i)
    {
        const auto b = row.getButton (i).getBounds();
        // The strip is the bottom two rows; a button no taller than that would leave nothing above
        // it to compare.
        ASSERT_GT (b.getHeight(), 2) << i;
        int strip = 0, changed = 0;
        for (int y = b.getBottom() - 2; y < b.getBottom(); ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
            {
                strip += marked.getPixelAt (x, y) == mark ? 1 : 0;
                changed += marked.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;
                unmarkedBefore += i > 0 && plain.getPixelAt (x, y) != mark ? 1 : 0;
            }
        if (i == 0)
            EXPECT_EQ (changed, 0) << "the selected waveform is not covered";
        else
            EXPECT_EQ (strip, 2 * b.getWidth()) << "button " << i;
        // Nothing but the strip changes.
        for (int y = 0; y < b.getBottom() - 2; ++y)
            for (int x = b.getX(); x < b.getRight(); ++x)
                ASSERT_EQ (marked.getPixelAt (x, y), plain.getPixelAt (x, y)) << i << " at " << x << "," << y;
    }
    EXPECT_GT (unmarkedBefore, 0) << "without the range the strips are not there";
}

TEST (LfoPanel, RightClickOpensTheMenuOnControlsInOrder)
{
    Pages f;
    auto& p = f.lfo1;
    int shown = 0, answer = 0;
    juce::PopupMenu seen;
    // While this object lives, menus go to the lambda instead of the screen. It returns the chosen
    // item id, 0 for a dismissed menu, and reads answer by reference so the test can change the
    // choice later.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            ++shown;
            seen = m;
            return answer;
        });
    f.press (p, p.speed, juce::ModifierKeys::leftButtonModifier);
    f.press (p, p.speedLabel, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown, 0) << "a left click, or a right one on a label, opens nothing";

    const std::pair<juce::Component*, juce::Identifier> hits[] = {
        { &p.speed, Sound_Lfo1Speed },       { &p.multiplier, Sound_Lfo1Mult },  { &p.start, Sound_Lfo1Start },
        { &p.fade, Sound_Lfo1Fade },         { &p.destination, Sound_Lfo1Dest }, { &p.depth, Sound_Lfo1Depth },
        { &p.waveform, Sound_Lfo1Waveform }, { &p.trig, Sound_Lfo1Trig },
    };
    // controlAt takes a screen position, so the centres are converted from the controls' own
    // layout to the screen.
    for (const auto& [c, id] : hits)
        EXPECT_EQ (p.controlAt (c->getScreenBounds().getCentre()), id) << id.toString();

    f.press (p, p.depth, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown, 1);
    EXPECT_EQ (menuTexts (seen)[0], "Reset to default");
    int d = 0;
    ASSERT_TRUE (f.sound().getDefaultValue (Sound_Lfo1Depth, d));
    EXPECT_EQ (d, 16384);
    // Depth is moved away from its default of 16384 first; otherwise the wait for the reset would
    // succeed without any write.
    f.fromDevice (Sound_Lfo1Depth, 100);
    answer = 1;
    f.press (p, p.depth, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (f.writes (Sound_Lfo1Depth, 16384)) << "Reset to default";
    EXPECT_EQ (DestinationBox::groupsOfMode (p.destination.groupMode).size(), 3u) << "Fm, Filter, Amp";
}

TEST (LfoPanel, LayoutAtTheTabsSizeAndSmaller)
{
    Pages f;
    auto& p = f.lfo1;
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (p.waveform.getButton (i).fixedFontHeight, 15) << "the page's glyphs are smaller than the row's own " << i;
    // The knobs stand in columns 80 wide from x 8, so the fifth starts at 8 + 4 * 80 = 328. The
    // right column starts at 8 + 160 + 4 = 172 and is 404 - 164 = 240 wide. Depth ends at 126 + 56
    // = 182, the bottom margin.
    p.setSize (420, 190);
    // W 404, H 174: the left column 160 wide, the right from x 172, the knobs' row at the bottom.
    const std::pair<juce::Component*, R> cells[] = {
        { &p.waveformLabel, R (8, 8, 160, 20) },  { &p.waveform, R (10, 31, 158, 20) },
        { &p.shape, R (16, 60, 144, 40) },        { &p.destinationLabel, R (172, 8, 240, 12) },
        { &p.destination, R (210, 28, 164, 24) }, { &p.modeLabel, R (172, 72, 240, 12) },
        { &p.trig, R (210, 84, 164, 24) },        { &p.depthLabel, R (8, 110, 80, 16) },
        { &p.depth, R (8, 126, 80, 56) },         { &p.startLabel, R (88, 110, 80, 16) },
        { &p.start, R (88, 126, 80, 54) },        { &p.multiplier, R (328, 126, 80, 56) },
    };
    for (const auto& [c, expected] : cells)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString() << " for " << expected.toString();
    // The sizes shrink below the fixed heights and widths, and 0 x 0 is smaller than the margins
    // of 8 on both sides, where a plain subtraction would give negative sizes.
    for (const auto& size : { juce::Point<int> (200, 120), juce::Point<int> (60, 40), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        for (auto* child : p.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}
