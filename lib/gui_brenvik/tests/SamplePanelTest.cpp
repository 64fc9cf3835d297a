// A track's sample page on the sampler's rig: device values on controls, texts and the overlay, what
// the controls write, the slot list and the waveform it points the graph at, the playhead tick,
// modulation spans, the right click and the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_machine/MenuRunner.h"

#include <atomic>
#include <thread>

namespace tltest
{
namespace
{
using namespace Brenvik;

// The page, the sound, the play position record and the realtime track all use this one index. If
// they differed, the values sent in would belong to another track than the one shown.
constexpr int trackIndex = 3;

// Builds a SamplePanel for one track at 676 x 222 and adds helpers for what the page reads besides
// its parameters: slot contents, cached overviews and the play position. A slot leads to its
// overview through the file's hash, so slot and cacheOverview have to be given the same one.
struct SamplePage : KitPageFixture<SamplePanel>
{
    SamplePage()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page = std::make_unique<SamplePanel> (p, p.getBrenvikInterface().getKit().getSound (trackIndex), trackIndex);
                  // The ids are matched to the controls by their order, in which the slot comes
                  // before start, length and loop.
                  page->setParameterIds (Sound_SampleTune, Sound_SamplePlayMode, Sound_SampleBitReduction, Sound_SampleSlot,
                                         Sound_SampleStart, Sound_SampleLength, Sound_SampleLoopPos, Sound_SampleLevel);
                  // The pixel checks below ask for the shades of this same hue 10.
                  page->setHue (10);
                  return page;
              },
              { 0, 0, 676, 222 })
    {
    }
    Sound& sound() { return kit().getSound (trackIndex); }
    Settings& settings() { return rig.model().getSettings(); }

    /** Slot n holds the file `hash`; its overview is cached when points are given. */
    void slot (int n, std::uint32_t hash)
    {
        // Only ties the slot to a hash. Until cacheOverview is called with that hash, the page has
        // no waveform to show for the slot.
        settings().setSampleSlotInfo (n, SampleSlotInfo { static_cast<std::uint32_t> (n), hash, 1000, 0 });
    }
    void cacheOverview (std::uint32_t hash, const WaveformOverview& points)
    {
        std::uint8_t header[16] {};
        // The hash sits in bytes 4 to 7 of the header, and the rest stays zero. It is the key that
        // the slot's info has to match.
        std::memcpy (header + 4, &hash, sizeof hash);
        // The cache takes the upper peaks first and the lower second.
        std::vector<std::uint8_t> upper, lower;
        for (const auto& p : points)
        {
            // A point holds its lower peak first and its upper second, so the two halves change
            // places on the way into the cache.
            upper.push_back (p.second);
            lower.push_back (p.first);
        }
        settings().sampleWaveformCache.setWaveform (header, upper.data(), lower.data(), (int) points.size());
    }

    /** The instrument reports a play position for the page's track. */
    void playPosition (std::int16_t position)
    {
        PrivateDataRecord record {};
        // Both markers are filled in along with the position, and the check below expects decode
        // to accept the record.
        record.startMarker = privateDataStartMarker;
        record.endMarker = privateDataEndMarker;
        // The cast keeps the bits, so a negative position survives the unsigned field: -32768 is
        // stored as 0x8000.
        record.playPosition[trackIndex] = static_cast<std::uint16_t> (position);
        // A failed ASSERT leaves only this helper. The calling test records the failure and
        // carries on with the old position.
        ASSERT_TRUE (rig.processor().getRealtimeState().decode (record));
    }
};

// Makes n points whose peaks grow from 0 to 99 and then start again. The lower peak is the
// negative of the upper in two's complement: point 1 is { 255, 1 } and point 99 is { 157, 99 }.
// With n at 0 the result is an empty overview.
WaveformOverview ramp (int n)
{
    WaveformOverview points;
    for (int i = 0; i < n; ++i)
        points.push_back ({ static_cast<std::uint8_t> (-(i % 100)), static_cast<std::uint8_t> (i % 100) });
    return points;
}
} // namespace

// Sends device values in and checks the knobs, their texts and the overlay's markers, then makes
// sure that showing them wrote nothing back. The rows share one page, so values from earlier rows
// stay set.
TEST (BrenvikSamplePage, DeviceValuesOnControlsTextsAndOverlay)
{
    SamplePage f;
    auto& p = *f.page;
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        std::function<void()> check;
    };
    const Case cases[] = {
        { "tune at its centre", Sound_SampleTune, 16384,
          [&]
          {
              // Tune is shown around its centre, as device value - 16384.
              EXPECT_EQ (p.tune.getValue(), 0.0);
              EXPECT_EQ (p.tune.label.getText(), "0.00");
          } },
        { "tune at the bottom", Sound_SampleTune, 10240,
          [&]
          {
              // 10240 - 16384 = -6144, and divided by 256 that is -24.00 in the text.
              EXPECT_EQ (p.tune.getValue(), -6144.0);
              EXPECT_EQ (p.tune.label.getText(), "-24.00");
          } },
        { "REV", Sound_SamplePlayMode, 0, [&] { EXPECT_EQ (p.playMode.getText(), "REV"); } },
        { "REV.L", Sound_SamplePlayMode, 256, [&] { EXPECT_EQ (p.playMode.getSelectedId(), 2); } },
        { "FWD.L", Sound_SamplePlayMode, 512, [&] { EXPECT_EQ (p.playMode.getText(), "FWD.L"); } },
        { "FWD", Sound_SamplePlayMode, 768, [&] { EXPECT_EQ (p.playMode.getSelectedId(), 4); } },
        { "bit reduction", Sound_SampleBitReduction, 40 << 8, [&] { EXPECT_EQ (p.bitReduction.getValue(), 40.0); } },
        { "start", Sound_SampleStart, 7690,
          [&]
          {
              EXPECT_EQ (p.start.getValue(), 7690.0);
              // 7690 / 256 is 30.039, so the text cuts the third decimal off where rounding would
              // give 30.04. The overlay gets the exact quotient.
              EXPECT_EQ (p.start.label.getText(), "30.03");
              EXPECT_FLOAT_EQ (p.overlay.start, 7690 / 256.0f);
          } },
        { "length", Sound_SampleLength, 15360,
          [&]
          {
              EXPECT_EQ (p.length.getValue(), 15360.0);
              // The overlay counts in units of 256 device steps: 15360 / 256 = 60.
              EXPECT_FLOAT_EQ (p.overlay.length, 60.0f);
          } },
        { "loop off", Sound_SampleLoopPos, 0,
          [&]
          {
              // 0 does not mean a loop at the start of the sample but no loop at all, so the text
              // is OFF and the marker is absent.
              EXPECT_EQ (p.loop.label.getText(), "OFF");
              EXPECT_EQ (p.overlay.loop, 0.0f);
              EXPECT_FALSE (p.overlay.geometry().loopX.has_value()) << "no loop marker";
          } },
        { "loop 257", Sound_SampleLoopPos, 257,
          [&]
          {
              EXPECT_EQ (p.loop.label.getText(), "1.00");
              // The lowest loop value tried here that is not 0 already has a marker.
              EXPECT_TRUE (p.overlay.geometry().loopX.has_value());
          } },
        { "loop at the very end", Sound_SampleLoopPos, 30722,
          [&]
          {
              // The knob stops at 30721 while the overlay keeps the value it was sent: 30722 / 256
              // is just over 120, where the graph ends, so no marker is drawn.
              EXPECT_EQ (p.loop.getValue(), 30721.0);
              EXPECT_FLOAT_EQ (p.overlay.loop, 30722 / 256.0f);
              EXPECT_FALSE (p.overlay.geometry().loopX.has_value()) << "beyond the graph's end";
          } },
        { "level", Sound_SampleLevel, 25600, [&] { EXPECT_EQ (p.level.getValue(), 25600.0); } },
        { "slot", Sound_SampleSlot, 5 << 8,
          [&]
          {
              EXPECT_EQ (p.sampleSlot.getValue(), 5.0);
              // The list's ids are the slot + 1, because JUCE keeps id 0 for no selection.
              EXPECT_EQ (p.slotList.box.getSelectedId(), 6);
          } },
    };
    // Taken before the first row so that the check after the loop covers the whole table.
    const auto from = f.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        f.fromInstrument (f.sound(), c.id, c.device);
        c.check();
    }
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_SampleLevel, 90 << 8)) << "nothing written back";
}

// Works the controls and checks the data object, the message to the instrument and, where a row
// asks for it, what the overlay or the slot list makes of the change.
TEST (BrenvikSamplePage, ControlsWriteWhatTheInstrumentReceives)
{
    SamplePage f;
    auto& p = *f.page;
    // Known starting points for loop and tune, both different from what the first row of each
    // writes, so that those rows are real changes.
    f.fromInstrument (f.sound(), Sound_SampleLoopPos, 2560);
    f.fromInstrument (f.sound(), Sound_SampleTune, 16384);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::Identifier id;
        int value;
        std::function<void()> check;
    };
    // The reverse of the display: tune adds 16384, so -6144 gives 10240 and 100.75 gives 16484
    // with its fraction cut off. Play modes are written as (id - 1) << 8, so id 2 gives 256 and id
    // 4 gives 768. Bit reduction and slot are whole steps, written as value << 8.
    const Case cases[] = {
        { "tune at the bottom", [&] { p.tune.setValue (-6144.0, juce::sendNotificationSync); }, Sound_SampleTune, 10240, {} },
        { "tune, fraction dropped", [&] { p.tune.setValue (100.75, juce::sendNotificationSync); }, Sound_SampleTune, 16484, {} },
        { "REV.L", [&] { p.playMode.setSelectedId (2, juce::sendNotificationSync); }, Sound_SamplePlayMode, 256, {} },
        { "FWD", [&] { p.playMode.setSelectedId (4, juce::sendNotificationSync); }, Sound_SamplePlayMode, 768, {} },
        { "bit reduction", [&] { p.bitReduction.setValue (40.0, juce::sendNotificationSync); }, Sound_SampleBitReduction, 40 << 8, {} },
        { "start", [&] { p.start.setValue (7680.5, juce::sendNotificationSync); }, Sound_SampleStart, 7680,
          [&] { EXPECT_NEAR (p.overlay.start, 30.0f, 0.01f); } },
        { "length", [&] { p.length.setValue (512.0, juce::sendNotificationSync); }, Sound_SampleLength, 512,
          [&] { EXPECT_FLOAT_EQ (p.overlay.length, 2.0f); } },
        { "loop 257", [&] { p.loop.setValue (257.9, juce::sendNotificationSync); }, Sound_SampleLoopPos, 257,
          [&] { EXPECT_FLOAT_EQ (p.overlay.loop, 257.0f / 256.0f); } },
        { "loop off", [&] { p.loop.setValue (0.0, juce::sendNotificationSync); }, Sound_SampleLoopPos, 0,
          [&]
          {
              EXPECT_EQ (p.overlay.loop, 0.0f);
              EXPECT_EQ (p.loop.label.getText(), "OFF");
          } },
        { "level", [&] { p.level.setValue (12345.0, juce::sendNotificationSync); }, Sound_SampleLevel, 12345, {} },
        { "slot knob", [&] { p.sampleSlot.setValue (7.0, juce::sendNotificationSync); }, Sound_SampleSlot, 7 << 8,
          [&] { EXPECT_EQ (p.slotList.box.getSelectedId(), 8); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken again for each row, so that only messages caused by this row count.
        const auto from = f.sentSoFar();
        c.act();
        EXPECT_TRUE (SamplePage::holds (f.sound(), c.id, c.value)) << SamplePage::valueOf (f.sound(), c.id);
        EXPECT_TRUE (f.instrumentReceived (f.sound(), c.id, c.value, from));
        // Rows that touch neither the overlay nor the slot list leave this empty, and calling an
        // empty std::function would throw.
        if (c.check)
            c.check();
        f.rig.tick();
    }
}

TEST (BrenvikSamplePage, SlotListAndTheOverviewItShows)
{
    SamplePage f;
    auto& p = *f.page;
    // Two slots with different files, of which only slot 4 has an overview so far. Changing to
    // slot 6 therefore has to take the old waveform away.
    f.slot (4, 0x4444);
    f.slot (6, 0x6666);
    f.cacheOverview (0x4444, ramp (360));
    f.fromInstrument (f.sound(), Sound_SampleSlot, 4 << 8);
    // The next line reads through the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE (p.graph.getOverview().has_value()) << "slot 4's overview is cached";
    EXPECT_EQ (p.graph.getOverview()->size(), 360u);

    // The slot already set writes nothing; another one writes its slot × 256.
    auto from = f.sentSoFar();
    // Id 5 is slot 4.
    p.slotList.box.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_TRUE (f.nothingSentSince (from, f.sound(), Sound_SampleLevel, 99 << 8)) << "slot 4 was set already";
    from = f.sentSoFar();
    p.slotList.box.setSelectedId (7, juce::sendNotificationSync);
    // Id 7 is slot 6, written as 6 << 8 = 1536.
    EXPECT_TRUE (f.instrumentReceived (f.sound(), Sound_SampleSlot, 6 << 8, from));
    f.rig.tick();
    EXPECT_EQ (p.sampleSlot.getValue(), 6.0);
    EXPECT_FALSE (p.graph.getOverview().has_value()) << "slot 6's overview is not cached yet: background and zero line only";

    // The waveform notice brings the overview; it leaves the slot list alone. The list gathers the
    // slot change's notices into one rebuild at the end of its 100 ms window: the count is taken once
    // that window has closed with nothing left to rebuild.
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (waitUntil ([&] { return !p.slotList.isTimerRunning() && !p.slotList.isUpdatePending(); }));
    const int rebuilds = p.slotList.rebuilds;
    // 200 points instead of 360, so the size checked below shows that it is slot 6's overview and
    // not the one slot 4 had.
    f.cacheOverview (0x6666, ramp (200));
    // The new overview reaches the graph through a notice, not within the call that caches it, so
    // the test has to wait.
    EXPECT_TRUE (waitUntil ([&] { return p.graph.getOverview().has_value(); }));
    EXPECT_EQ (p.graph.getOverview()->size(), 200u);
    // Delivers what is still queued before counting, so that a rebuild already on its way would
    // show up.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (p.slotList.rebuilds, rebuilds) << "a waveform notice rebuilds no slot list";

    // A name notice rebuilds the list and leaves the graph's overview as it is.
    const auto* before = &*p.graph.getOverview();
    f.settings().sampleNameCache.setName (0x6666, "TOM 2");
    // getItemText takes a position counted from 0, not an id, so 6 is slot 6 here while the
    // selection above used 7.
    EXPECT_TRUE (waitUntil ([&] { return p.slotList.box.getItemText (6) == "006: TOM 2"; }));
    EXPECT_EQ (&*p.graph.getOverview(), before);

    // The same overview announced again is no new picture.
    const int paints = p.graph.paints;
    p.refreshWaveform();
    EXPECT_EQ (&*p.graph.getOverview(), before);
    EXPECT_EQ (p.graph.paints, paints);
}

// Moves the play position and paints after each tick, comparing how often the graph and the
// overlay draw themselves.
TEST (BrenvikSamplePage, PlayheadTicksRepaintTheOverlayOnly)
{
    SamplePage f;
    auto& p = *f.page;
    f.slot (2, 0x2222);
    f.cacheOverview (0x2222, ramp (360));
    f.fromInstrument (f.sound(), Sound_SampleSlot, 2 << 8);
    // A first painting before the counts are taken. Otherwise the graph's first drawing would fall
    // inside the loop and look like one caused by the playhead.
    p.createComponentSnapshot (p.getLocalBounds());
    const int graphPaints = p.graph.paints, overlayPaints = p.overlay.paints;
    // Guards the comparison below, which would also hold for a graph that was never painted.
    ASSERT_GT (graphPaints, 0);

    // The casts give the list its element type, as plain numbers would make it int. Dividing by
    // 32767 turns the last position into exactly 1.
    for (std::int16_t position : { (std::int16_t) 8192, (std::int16_t) 16384, (std::int16_t) 32767 })
    {
        SCOPED_TRACE (position);
        f.playPosition (position);
        p.timerCallback();
        EXPECT_FLOAT_EQ (p.overlay.playPosition, position / 32767.0f);
        p.createComponentSnapshot (p.getLocalBounds());
    }
    EXPECT_EQ (p.graph.paints, graphPaints) << "the graph is drawn from its image";
    // At least one overlay painting for each of the three positions; more are allowed.
    EXPECT_GE (p.overlay.paints, overlayPaints + 3);

    // The playhead's column in shade 0 of the hue; the end of the sample draws none.
    f.playPosition (16384);
    p.timerCallback();
    const auto geo = p.overlay.geometry();
    ASSERT_TRUE (geo.playheadX.has_value());
    const int inner = waveformInnerWidth (p.overlay.getWidth());
    // The waveform begins 10 pixels in from the overlay's left edge, and the position is scaled
    // over the inner width, not the whole one.
    EXPECT_EQ (*geo.playheadX, juce::roundToInt (inner * (16384 / 32767.0) + 10));
    const auto image = p.createComponentSnapshot (p.getLocalBounds());
    // The playhead's x counts from the overlay's edge, while the image is of the whole page, so
    // the overlay's origin is added.
    EXPECT_EQ (image.getPixelAt (p.overlay.getX() + *geo.playheadX, p.overlay.getY() + 5), houseLookAndFeel().getHueShades (10).bright);
}

// One thread keeps replacing the cached overview while this one refreshes, repaints and delivers
// messages, which gives the two many chances to overlap.
TEST (BrenvikSamplePage, CacheReplacedWhilePaintsAreDue)
{
    // The graph draws its own copy: a cache replaced from another thread never leaves it reading freed points.
    SamplePage f;
    auto& p = *f.page;
    f.slot (9, 0x9999);
    f.cacheOverview (0x9999, ramp (360));
    f.fromInstrument (f.sound(), Sound_SampleSlot, 9 << 8);
    // Shared by both threads, hence atomic: the writer reads it before each round and this thread
    // sets it at the end.
    std::atomic<bool> stop { false };
    std::thread writer (
        [&]
        {
            // Switching between 360 and 7 points makes the length change as well, so a size kept
            // from the longer overview would not fit the shorter one.
            for (int i = 0; !stop.load(); ++i)
                f.cacheOverview (0x9999, ramp (i % 2 == 0 ? 360 : 7));
        });
    // The checks in this loop are EXPECTs, which do not leave the test. Returning before the join
    // would destroy a running std::thread, and that ends the whole program.
    for (int i = 0; i < 60; ++i)
    {
        p.refreshWaveform();
        p.graph.repaint();
        p.graph.createComponentSnapshot (p.graph.getLocalBounds());
        EXPECT_TRUE (deliverPostedMessages());
    }
    // Has to come before the join, as the writer would otherwise never finish.
    stop.store (true);
    writer.join();
    ASSERT_TRUE (p.graph.getOverview().has_value());
    // Which overview came last depends on timing, so either size is right, but no other.
    EXPECT_TRUE (p.graph.getOverview()->size() == 360u || p.graph.getOverview()->size() == 7u);
}

TEST (BrenvikSamplePage, HostileValuesDrawWithinTheOverview)
{
    // Overviews of 0 to 4000 bytes, play positions at both ends, a loop past the end and a played part
    // beyond the sample: the page draws, and the graph never reads past its copy.
    SamplePage f;
    auto& p = *f.page;
    f.slot (11, 0xBBBB);
    f.fromInstrument (f.sound(), Sound_SampleSlot, 11 << 8);
    // Start 120 plus length 120 puts the end of the played part at 240, twice the graph's 120.
    f.fromInstrument (f.sound(), Sound_SampleStart, 30720);
    f.fromInstrument (f.sound(), Sound_SampleLength, 30720);
    f.fromInstrument (f.sound(), Sound_SampleLoopPos, 30722);
    // 359 and 361 lie on either side of the graph's width of 360, 0 to 2 are the shortest
    // overviews, and 2000 points are 4000 bytes.
    for (int entries : { 0, 1, 2, 359, 361, 2000 })
        for (std::int16_t position : { (std::int16_t) -32768, (std::int16_t) 32767 })
        {
            SCOPED_TRACE (juce::String (entries) + " entries, position " + juce::String (position));
            f.cacheOverview (0xBBBB, ramp (entries));
            p.refreshWaveform();
            // A cached overview without points still counts as present, unlike a slot whose
            // overview is not cached.
            ASSERT_TRUE (p.graph.getOverview().has_value());
            EXPECT_EQ (p.graph.getOverview()->size(), (size_t) entries);
            // Tried at both ends of the 16 bit range; neither the negative position nor the very
            // last one may draw a playhead.
            f.playPosition (position);
            p.timerCallback();
            EXPECT_FALSE (p.overlay.geometry().playheadX.has_value());
            p.graph.repaint();
            const auto image = p.createComponentSnapshot (p.getLocalBounds());
            EXPECT_EQ (image.getWidth(), p.getWidth());
        }
    // Start, end and loop are all at or past the graph's right edge, so no marker is left, and
    // neither is an area after the end.
    const auto geo = p.overlay.geometry();
    EXPECT_FALSE (geo.loopX.has_value());
    EXPECT_FALSE (geo.endX.has_value());
    EXPECT_FALSE (geo.startX.has_value()) << "a start at the very end is at the graph's end";
    EXPECT_TRUE (geo.afterEnd.isEmpty());
}

// Puts spans into the track's realtime data as the audio side would, and checks what a timer tick
// passes to the knobs and which spans it restarts.
TEST (BrenvikSamplePage, ModulationSpansAndHighlights)
{
    SamplePage f;
    auto& p = *f.page;
    auto& t = f.rig.processor().getRealtimeState().getTrack (trackIndex);
    // The second number is the knob's place in the track's range and resetFlag arrays. 10 is left
    // out: it belongs to the play mode, a list with no span to show.
    const std::pair<BaseKnob*, int> knobs[] = { { &p.tune, 9 },    { &p.bitReduction, 11 }, { &p.sampleSlot, 12 }, { &p.start, 13 },
                                                { &p.length, 14 }, { &p.loop, 15 },         { &p.level, 16 } };
    for (const auto& [knob, slot] : knobs)
    {
        SCOPED_TRACE (slot);
        // Cleared first, so that the 1 found after the tick must come from the page reading the
        // span.
        t.resetFlag[(size_t) slot].store (0);
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ -0.25f, 0.5f }));
        p.timerCallback();
        EXPECT_EQ (knob->modulationStart, -0.25f);
        EXPECT_EQ (knob->modulationEnd, 0.5f);
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 1) << "a read span is restarted";

        // A span turned the wrong way round shrinks to its low value: 0.3 to 0.1 is shown as 0.3
        // to 0.3. The flag is still 1 from the tick before, and the new span is read all the same.
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({ 0.3f, 0.1f }));
        p.timerCallback();
        EXPECT_EQ (knob->modulationEnd, 0.3f) << "high below low reads as low";

        t.resetFlag[(size_t) slot].store (0);
        // An empty span gives the knob nothing to show, so the tick must not ask for a restart.
        t.range[(size_t) slot].store (RealtimeTrackData::pack ({}));
        p.timerCallback();
        EXPECT_EQ (t.resetFlag[(size_t) slot].load(), 0) << "an empty span is left alone";
    }
    // A real span for the play mode: the tick has to leave its flag at 0, since nothing on the
    // page has read it.
    t.resetFlag[10].store (0);
    t.range[10].store (RealtimeTrackData::pack ({ -0.5f, 0.5f }));
    p.timerCallback();
    EXPECT_EQ (t.resetFlag[10].load(), 0) << "the play mode's span is not shown";

    p.start.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (p.start.highlight, 1.0f);
    for (int i = 0; i < 10; ++i)
        p.timerCallback();
    // Each tick takes a thirtieth off, so ten ticks bring 1 down to about 0.667. The tolerance
    // covers the error of ten float subtractions.
    EXPECT_NEAR (p.start.highlight, 1.0f - 10.0f / 30.0f, 1e-4f);
}

TEST (BrenvikSamplePage, RightClickOrderAndLayout)
{
    SamplePage f;
    auto& p = *f.page;
    int shown = 0;
    // Counts the menus in place of showing them, and answers 0, JUCE's result for a menu closed
    // without a choice.
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.tune, Sound_SampleTune },       { &p.playMode, Sound_SamplePlayMode }, { &p.bitReduction, Sound_SampleBitReduction },
        { &p.start, Sound_SampleStart },     { &p.length, Sound_SampleLength },     { &p.loop, Sound_SampleLoopPos },
        { &p.sampleSlot, Sound_SampleSlot }, { &p.level, Sound_SampleLevel },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        // Cleared for each control, so that 1 afterwards means exactly one menu for this click.
        shown = 0;
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    shown = 0;
    // The controls start 8 pixels in from the page's edge, so a point 3 pixels in lies in the
    // margin.
    p.rightClick.handleRightClick (p.getScreenPosition() + juce::Point<int> (3, 3));
    EXPECT_EQ (shown, 0) << "between controls";

    // 676 x 222: area 660 x 206; the graph column 360 wide at 308; columns of 75 on the left.
    struct Box
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    };
    // Four columns of 75 from x 8 end at 308, where the graph column begins; 308 + 360 + 8 makes
    // up the 676. The overlay has the graph's own bounds, so that its markers line up with the
    // waveform.
    const Box boxes[] = {
        { &p.slotList, { 318, 16, 340, 21 } },   { &p.graph, { 308, 41, 360, 173 } },      { &p.overlay, { 308, 41, 360, 173 } },
        { &p.tuneLabel, { 8, 8, 75, 20 } },      { &p.tune, { 8, 28, 75, 58 } },           { &p.playModeLabel, { 83, 8, 75, 20 } },
        { &p.playMode, { 85, 37, 71, 21 } },     { &p.bitReduction, { 158, 28, 75, 56 } }, { &p.sampleSlotLabel, { 233, 8, 75, 20 } },
        { &p.sampleSlot, { 233, 28, 75, 56 } },  { &p.startLabel, { 8, 114, 75, 20 } },    { &p.start, { 8, 134, 75, 58 } },
        { &p.lengthLabel, { 83, 114, 75, 21 } }, { &p.length, { 83, 135, 75, 61 } },       { &p.loop, { 158, 135, 75, 59 } },
        { &p.levelLabel, { 233, 114, 75, 21 } }, { &p.level, { 233, 135, 75, 57 } },
    };
    for (const auto& b : boxes)
        EXPECT_EQ (b.c->getBounds(), b.bounds) << b.c->getName();
    // The backing covers the whole graph column from y 8 to 214, with the slot list and the graph
    // both inside it.
    EXPECT_EQ (SamplePanel::graphBacking (676, 222), juce::Rectangle<int> (308, 8, 360, 206));

    // Narrower than 376: the graph column takes the whole width.
    p.setSize (300, 222);
    // 376 is the 360 of the graph column plus two margins of 8. At 300 the column gets 300 - 16 =
    // 284, and nothing is left for the knobs, whose width becomes 0.
    EXPECT_EQ (p.graph.getBounds(), juce::Rectangle<int> (8, 41, 284, 173));
    EXPECT_EQ (p.tune.getWidth(), 0);
    EXPECT_EQ (SamplePanel::graphBacking (300, 222), juce::Rectangle<int> (8, 8, 284, 206));
    // 400 leaves 24 pixels for the four left columns together, and 10 is less than the two margins
    // of 8, so the space to share out runs short well before 0.
    for (auto size : { juce::Point<int> (676, 222), juce::Point<int> (400, 120), juce::Point<int> (120, 40), juce::Point<int> (10, 10),
                       juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikSamplePage, Pictures)
{
    SamplePage f;
    auto& p = *f.page;
    // Start 20 and length 70 put the end at 90, and the loop near 40 falls between them, so the
    // markers stand apart in the picture.
    f.fromInstrument (f.sound(), Sound_SampleStart, 20 << 8);
    f.fromInstrument (f.sound(), Sound_SampleLength, 70 << 8);
    f.fromInstrument (f.sound(), Sound_SampleLoopPos, (40 << 8) + 1);
    // The slot gets a file but no overview yet, which is the state the first picture shows.
    f.slot (2, 0x2222);
    f.fromInstrument (f.sound(), Sound_SampleSlot, 2 << 8);
    expectMatchesGolden (p, "BrenvikSamplePageNoOverview");

    f.cacheOverview (0x2222, ramp (360));
    // The second picture needs the waveform, and it arrives with a notice after the caching call
    // has returned.
    ASSERT_TRUE (waitUntil ([&] { return p.graph.getOverview().has_value(); }));
    f.playPosition (12000);
    p.timerCallback();
    const auto image = p.createComponentSnapshot (p.getLocalBounds());
    const auto& lf = houseLookAndFeel();
    // 2 pixels in is still left of the waveform, which begins at 10, so no peak can cover the
    // pixel.
    EXPECT_EQ (image.getPixelAt (p.graph.getX() + 2, p.graph.getY() + 5), lf.getHueShades (10).darkest) << "the overlay's left edge";
    expectMatchesGolden (p, "BrenvikSamplePage");
}
} // namespace tltest
