// The sample page, its waveform graph and loop toggle on the simulated drum machine.
#include "EditorTestEnvironment.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/SamplePanel.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_model/Settings.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"

namespace tltest
{
using namespace Korrim;
namespace showcase = SimKorrim::SoundShowcase;

namespace
{
// A read that leaves v untouched shows up as -99999 in the failure text, because the result of
// getValue itself is not checked.
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

// The cache's broadcast reaches the page as a posted message, so a test that depends on it must
// call this before looking at the graph.
void settle() { EXPECT_TRUE (tltest::deliverPostedMessages()); }

struct SampleFixture
{
    SampleFixture()
        : rig (startedRig (
              { juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applySoundShowcase (d); } })),
          sound (rig->model().getKit().getSound (showcase::track)),
          page (rig->processor(), sound, Sound_SampleSlot, showcase::track)
    {
        // All eight identifiers have the same type and are told apart by position alone: tune,
        // fine tune, bit reduction, start, end, loop, level, slot.
        page.setParameterIds (Sound_SampleTune, Sound_SampleFineTune, Sound_SampleBitReduction, Sound_SampleStart, Sound_SampleEnd,
                              Sound_SampleLoop, Sound_SampleLevel, Sound_SampleSlot);
        page.setHue (10);
        page.setSize (676, 190);
        // The overview arrives after the slot record.
        EXPECT_TRUE (tltest::waitUntil ([&] { return settings().sampleWaveformCache.contains (showcase::sampleHash); }));
        // The order counts: once the overview is in the cache, the tick brings the sound's values
        // to the page and settle delivers the notifications still queued, so each test starts from
        // a page at rest.
        rig->tick();
        settle();
    }
    Settings& settings() { return rig->model().getSettings(); }
    void echo() { rig->tick(); }

    // The sound refers into the rig's model and the page is built from both, so the declaration
    // order is also the required order of construction. The page is destroyed first.
    std::unique_ptr<KorrimEditorRig> rig;
    Sound& sound;
    SamplePanel page;
};

void expectBounds (const juce::Component& c, juce::Rectangle<int> r, const char* what)
{
    EXPECT_EQ (c.getBounds(), r) << what << ": " << c.getBounds().toString() << " vs " << r.toString();
}

/** A graph alone, drawn in the house look. */
struct GraphProbe
{
    // The graph needs neither page nor rig. It must have its size before draw, which takes the
    // image's dimensions from it.
    GraphProbe (int w, int h) { graph.setSize (w, h); }
    juce::Image draw() { return RenderHarness::snapshot (graph, graph.getWidth(), graph.getHeight(), 1.0f); }
    KorrimSampleGraph graph;
};

// Blending a half-transparent shade can round a channel differently from the expected colour, so
// each may differ by up to 3. Alpha is not compared.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Shades are numbered from light to dark: 0 bright, 1 medium, 2 dark, and any other number the
// darkest. The reference cast throws if the default look and feel is of another type.
juce::Colour hueShade (int hue, int which)
{
    auto& lf = dynamic_cast<LookAndFeelZandorix&> (juce::LookAndFeel::getDefaultLookAndFeel());
    const auto& s = lf.getHueShades (hue);
    return which == 0 ? s.bright : (which == 1 ? s.medium : (which == 2 ? s.dark : s.darkest));
}
} // namespace

TEST (SamplePage, LayoutAtItsWorkedSize)
{
    SampleFixture f;
    auto& p = f.page;
    // The columns are 83 wide and start at 8, so knob k stands at 8 + 83 * k: 8, 91, 174 and 257.
    const BaseKnob* row1[] = { &p.tuneKnob, &p.fineTuneKnob, &p.bitReductionKnob, &p.sampleSlotKnob };
    const int xs[] = { 8, 91, 174, 257 };
    for (int k = 0; k < 4; ++k)
        expectBounds (*row1[k], { xs[k], 28, 83, 54 }, row1[k]->name.toRawUTF8());
    expectBounds (p.startLabel, { 8, 95, 83, 20 }, "start label");
    expectBounds (p.startKnob, { 8, 115, 83, 54 }, "start");
    expectBounds (p.endKnob, { 91, 115, 83, 54 }, "end");
    expectBounds (p.loopLabel, { 174, 95, 83, 20 }, "loop label");
    expectBounds (p.levelKnob, { 257, 115, 83, 54 }, "level");
    // The toggle is centred across its 83 wide column: 174 + (83 - 20) / 2 = 205 in whole pixels.
    expectBounds (p.loopButton, { 205, 127, 20, 20 }, "loop");
    // The selector is inset by 10 on both sides of the graph: 358 to 658 within 348 to 668.
    expectBounds (p.selector, { 358, 16, 300, 20 }, "selector");
    expectBounds (p.graph, { 348, 40, 320, 134 }, "graph");
    // JUCE paints children in order, so the last one lies on top and gets the mouse first.
    EXPECT_EQ (p.getChildComponent (p.getNumChildComponents() - 1), &p.loopButton) << "the toggle is in front";
}

TEST (SamplePage, InstrumentValuesAndTheirConversions)
{
    SampleFixture f;
    auto& p = f.page;
    EXPECT_EQ (p.tuneKnob.getValue(), 5);
    EXPECT_EQ (p.fineTuneKnob.getValue(), -12);
    EXPECT_EQ (p.bitReductionKnob.getValue(), 20);
    EXPECT_EQ (p.sampleSlotKnob.getValue(), showcase::sampleSlot);
    // Item ids are the slot plus 1, since JUCE uses id 0 for no selection. Slot 0, shown as "OFF",
    // therefore has id 1.
    EXPECT_EQ (p.selector.box.getSelectedId(), showcase::sampleSlot + 1);
    EXPECT_FLOAT_EQ (p.graph.start, 12.0f);
    EXPECT_FLOAT_EQ (p.graph.end, 96.0f);
    EXPECT_TRUE (p.loopButton.getToggleState());
    EXPECT_EQ (p.levelKnob.getValue(), 110);

    // Tune outside 40 << 8 .. 88 << 8 shows at the knob's ends; loop is on for any value but 0.
    const struct
    {
        // Tune is shown as (value >> 8) - 64 and limited to 24 either way: 39 << 8 would be -25
        // and shows -24, 127 << 8 would be 63 and shows 24. Fine tune has the same offset, so 1 <<
        // 8 shows -63. Start, end and level are shifted without an offset.
        const juce::Identifier* id;
        int device;
        double shown;
    } cases[] = {
        { &p.tuneId, 0, -24 },          { &p.tuneId, 39 << 8, -24 },   { &p.tuneId, 40 << 8, -24 }, { &p.tuneId, 64 << 8, 0 },
        { &p.tuneId, 88 << 8, 24 },     { &p.tuneId, 127 << 8, 24 },   { &p.loopId, 1, 1 },         { &p.loopId, 0, 0 },
        { &p.loopId, 256, 1 },          { &p.loopId, -5, 1 },          { &p.startId, 0, 0 },        { &p.endId, 120 << 8, 120 },
        { &p.fineTuneId, 1 << 8, -63 }, { &p.levelId, 127 << 8, 127 },
    };
    for (const auto& c : cases)
    {
        p.onDataChanged (&f.sound, *c.id, c.device);
        double shown = 0;
        // Each identifier is read from the widget that displays it. Start and end are taken from
        // the graph, so these cases cover the shaded range and not the two knobs.
        if (*c.id == p.tuneId)
            shown = p.tuneKnob.getValue();
        else if (*c.id == p.loopId)
            shown = p.loopButton.getToggleState() ? 1 : 0;
        else if (*c.id == p.startId)
            shown = p.graph.start;
        else if (*c.id == p.endId)
            shown = p.graph.end;
        else if (*c.id == p.fineTuneId)
            shown = p.fineTuneKnob.getValue();
        else
            shown = p.levelKnob.getValue();
        EXPECT_EQ (shown, c.shown) << c.id->toString() << " " << c.device;
    }
}

TEST (SamplePage, EditsWriteTheirDeviceValues)
{
    SampleFixture f;
    auto& p = f.page;
    const struct
    {
        // These are the reverse conversions: tune -24 writes (64 - 24) << 8, fine tune 63 writes
        // 127 * 256 = 32512, and a fraction is cut off, so 7.9 writes 7 << 8.
        BaseKnob* knob;
        double value;
        const juce::Identifier* id;
        int device;
    } cases[] = {
        { &p.tuneKnob, -24, &p.tuneId, 40 << 8 },      { &p.tuneKnob, 24, &p.tuneId, 88 << 8 },
        { &p.fineTuneKnob, 63, &p.fineTuneId, 32512 }, { &p.bitReductionKnob, 7.9, &p.bitReductionId, 7 << 8 },
        { &p.startKnob, 30, &p.startId, 30 << 8 },     { &p.endKnob, 60, &p.endId, 60 << 8 },
        { &p.levelKnob, 127, &p.levelId, 127 << 8 },
    };
    for (const auto& c : cases)
    {
        p.knobValueChanged (*c.knob, c.value);
        EXPECT_EQ (valueOf (f.sound, *c.id), c.device) << c.id->toString();
    }
    // No tick has run since the edits, so the graph cannot have got these values from the echo.
    EXPECT_FLOAT_EQ (p.graph.start, 30.0f) << "the graph follows the knobs at once";
    EXPECT_FLOAT_EQ (p.graph.end, 60.0f);

    // The loop toggle writes only 0 or 256.
    p.onDataChanged (&f.sound, Sound_SampleLoop, 1);
    // The toggle starts from the raw value 1, which counts as on. The first click therefore writes
    // 0, and the second writes 256 and does not bring the 1 back.
    clickOn (p.loopButton);
    EXPECT_EQ (valueOf (f.sound, Sound_SampleLoop), 0);
    clickOn (p.loopButton);
    EXPECT_EQ (valueOf (f.sound, Sound_SampleLoop), 256);
}

TEST (SamplePage, SlotKnobSelectorAndWaveform)
{
    SampleFixture f;
    auto& p = f.page;
    // The size is asserted because the next lines index entry 7.
    ASSERT_EQ (p.graph.overview.size(), (size_t) showcase::overviewLength) << "the slot's overview";
    // The graph stores raw bytes that hold signed samples. The cast restores the sign before
    // widening, so a byte of 0x80 reads as -128 and not 128. In each pair the first byte is the
    // part below the centre line and the second the part above.
    EXPECT_EQ ((int) static_cast<std::int8_t> (p.graph.overview[7].first), showcase::overviewBelow (7));
    EXPECT_EQ ((int) static_cast<std::int8_t> (p.graph.overview[7].second), showcase::overviewAbove (7));
    // Item texts are found by position, which equals the slot number because "OFF" takes position
    // 0.
    EXPECT_EQ (p.selector.box.getItemText (showcase::sampleSlot), juce::String ("003: ") + showcase::sampleName);

    // Turning the slot knob selects the item at once; the waveform follows the echo.
    p.knobValueChanged (p.sampleSlotKnob, 5);
    EXPECT_EQ (p.selector.box.getSelectedId(), 6);
    EXPECT_EQ (valueOf (f.sound, Sound_SampleSlot), 5 << 8);
    // The old slot's overview stays visible until the echo arrives, although the selector has
    // already moved on.
    EXPECT_FALSE (p.graph.overview.empty());
    // The handler was called directly and did not move the knob. This sets it to where a real turn
    // would have left it before the echo is processed.
    p.sampleSlotKnob.setValue (5, juce::dontSendNotification);
    f.echo();
    EXPECT_TRUE (p.graph.overview.empty()) << "slot 5 has no record";

    // Choosing the current slot writes nothing; "OFF" writes 0.
    ASSERT_TRUE (f.rig->waitForRealtimeWrite (0, [] (const RealtimeWrite& w) { return w.value == (5 << 8); }));
    // The slot write above has been waited for and the queue emptied, so it cannot be mistaken for
    // a write caused by choosing the same slot again.
    settle();
    const auto before = f.rig->numRealtimeWrites();
    // The id is set silently and the handler then called by hand, so it runs exactly once and
    // before the next line.
    p.selector.box.setSelectedId (6, juce::dontSendNotification);
    p.comboBoxChanged (&p.selector.box);
    settle();
    EXPECT_EQ (f.rig->numRealtimeWrites(), before);
    EXPECT_EQ (valueOf (f.sound, Sound_SampleSlot), 5 << 8);
    // Id 1 is slot 0, so "OFF" writes 0 << 8.
    p.selector.box.setSelectedId (1, juce::dontSendNotification);
    p.comboBoxChanged (&p.selector.box);
    EXPECT_EQ (valueOf (f.sound, Sound_SampleSlot), 0);

    // An overview that arrives later is drawn on the cache's broadcast.
    p.onDataChanged (&f.sound, Sound_SampleSlot, showcase::sampleSlot << 8);
    // A drawn overview is needed first. Otherwise the empty graph below could be left over from
    // "OFF" and would not show that the uncached sample cleared it.
    ASSERT_FALSE (p.graph.overview.empty());
    sampleFileRecord_t record {};
    // Word 1 of the record is the key under which the cache is searched. The header below repeats
    // it, and the 1000, at the same positions so that the two match.
    record.words[1] = 0x77777777;
    record.words[2] = 1000;
    f.settings().setSampleSlotInfo (9, record);
    p.onDataChanged (&f.sound, Sound_SampleSlot, 9 << 8);
    EXPECT_TRUE (p.graph.overview.empty()) << "not cached yet";
    std::uint32_t header[4] = { 0, 0x77777777, 1000, 0 };
    std::uint8_t below[360] {}, above[360] {};
    above[0] = 100;
    // The record's upper half comes first.
    f.settings().sampleWaveformCache.setWaveform (reinterpret_cast<const std::uint8_t*> (header), above, below, 360);
    // Neither a tick nor a data change happens between filling the cache and this check, so the
    // graph can have been updated only by the delivered broadcast.
    settle();
    ASSERT_EQ (p.graph.overview.size(), 360u);
    // The 100 was put into the upper half and must come out as the second byte of the pair, which
    // would expose swapped halves.
    EXPECT_EQ (p.graph.overview[0].second, 100);
}

TEST (SamplePage, OffShowsNoOverviewWhateverTheCachesHold)
{
    SampleFixture f;
    auto& p = f.page;
    ASSERT_FALSE (p.graph.overview.empty()) << "the showcase slot has a sample";
    // Even a record for slot 0 that names a cached sample draws nothing: "OFF" is no sample.
    sampleFileRecord_t record {};
    // Slot 0 now points at a sample that really is cached. A page that merely looked up the record
    // would find an overview and draw it.
    record.words[1] = showcase::sampleHash;
    f.settings().setSampleSlotInfo (0, record);
    // This confirms the premise: with an empty cache the graph would be blank for the wrong
    // reason.
    ASSERT_TRUE (f.settings().sampleWaveformCache.contains (showcase::sampleHash));

    p.selector.box.setSelectedId (1, juce::dontSendNotification);
    p.comboBoxChanged (&p.selector.box);
    f.echo();
    settle();
    EXPECT_EQ (valueOf (f.sound, Sound_SampleSlot), 0);
    EXPECT_EQ (p.sampleSlotKnob.getValue(), 0);
    EXPECT_TRUE (p.graph.overview.empty());
    // The zero is delivered once more straight to the page, to cover the path from the instrument
    // besides the one from the selector.
    p.onDataChanged (&f.sound, Sound_SampleSlot, 0);
    EXPECT_TRUE (p.graph.overview.empty()) << "the instrument's echo of OFF";
}

TEST (SamplePage, GraphDrawsOverviewShadingAndMarkers)
{
    GraphProbe g (320, 134);
    // With a height of 134 the centre line lies at y = 67, which the pixel positions below are
    // measured from.
    g.graph.setHue (10);
    const auto bright = hueShade (10, 0), darkest = hueShade (10, 3);
    {
        // Start 0 and end 120: no shading; the start marker at x = 10, none for the end.
        const auto img = g.draw();
        EXPECT_EQ (img.getPixelAt (10, 100), bright) << "start marker";
        EXPECT_EQ (img.getPixelAt (309, 100), darkest) << "no end marker at 120";
        EXPECT_EQ (img.getPixelAt (100, 100), darkest) << "unshaded";
        EXPECT_NE (img.getPixelAt (100, 67), darkest) << "centre line";
    }
    {
        // Start 60 and end 30: shaded left of the end and right of the start, clear between.
        g.graph.start = 60;
        g.graph.end = 30;
        const auto img = g.draw();
        // The shading is half-transparent black laid over the background, so the expected colour
        // is computed the same way.
        const auto shaded = darkest.overlaidWith (juce::Colour (0x80000000));
        EXPECT_TRUE (near (img.getPixelAt (40, 120), shaded)) << "left of end";
        EXPECT_EQ (img.getPixelAt (120, 120), darkest) << "between";
        EXPECT_TRUE (near (img.getPixelAt (250, 120), shaded)) << "right of start";
        // Marker positions are fractional, so they are rounded to the nearest pixel before
        // sampling.
        EXPECT_EQ (img.getPixelAt ((int) std::lrint (g.graph.markerPosition (60)), 60), bright) << "start marker";
        EXPECT_EQ (img.getPixelAt ((int) std::lrint (g.graph.markerPosition (30)), 60), bright) << "end marker";
    }
    {
        // A full-scale overview: 127 rises to near 49 % above the centre, -128 falls 49 % below.
        g.graph.start = 0;
        g.graph.end = 120;
        // 49 % of 134 is about 65.7 pixels. The wave thus starts just under y = 1, which stays
        // background, while the points 60 pixels above and below the centre are well inside it.
        g.graph.overview.assign (360, { static_cast<std::uint8_t> (-128), 127 });
        const auto img = g.draw();
        const auto white = juce::Colour (0xfff0f0f0);
        EXPECT_EQ (img.getPixelAt (150, 67 - 60), white);
        EXPECT_EQ (img.getPixelAt (150, 67 + 60), white);
        EXPECT_EQ (img.getPixelAt (150, 1), darkest) << "above the 49 % line";
    }
}

TEST (SamplePage, HandlesDragStartAndEndThroughThePage)
{
    SampleFixture f;
    auto& p = f.page;
    auto& g = p.graph;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Positions are in the graph's own coordinates, as the graph receives the events directly. The
    // release carries no button, unlike the press and the drag.
    const auto event = [&] (juce::Point<int> at, bool down)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, at.toFloat(),
                                 down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &g, &g, now, at.toFloat(), now, 1, false);
    };
    g.mouseDown (event (g.startHandle().getCentre(), true));
    // The drag leaves the height at which the handle was grabbed, and the value still follows from
    // x alone. Cutting the position to a whole pixel must not change the resulting step of 40.
    g.mouseDrag (event ({ (int) g.markerPosition (40), 5 }, true));
    g.mouseUp (event ({ (int) g.markerPosition (40), 5 }, false));
    EXPECT_EQ (valueOf (f.sound, Sound_SampleStart), 40 << 8);
    EXPECT_EQ (p.startKnob.getValue(), 40);

    g.mouseDown (event (g.endHandle().getCentre(), true));
    // x = 400 lies beyond the graph's right edge at 320. The checks follow without a release, so
    // the value has to be written while the drag is still going on.
    g.mouseDrag (event ({ 400, 100 }, true));
    EXPECT_EQ (valueOf (f.sound, Sound_SampleEnd), 120 << 8) << "clamped to 120";
    EXPECT_EQ (p.endKnob.getValue(), 120);
}

TEST (SamplePage, RightClickTargetsAndLoopButtonLook)
{
    SampleFixture f;
    auto& p = f.page;
    const struct
    {
        // The centre of each widget is looked up in page coordinates. The selector, the graph and
        // a plain label give an empty identifier even though the first two display parameters.
        juce::Component* c;
        juce::Identifier id;
    } cases[] = {
        { &p.tuneKnob, Sound_SampleTune },
        { &p.fineTuneKnob, Sound_SampleFineTune },
        { &p.bitReductionKnob, Sound_SampleBitReduction },
        { &p.startKnob, Sound_SampleStart },
        { &p.endKnob, Sound_SampleEnd },
        { &p.loopButton, Sound_SampleLoop },
        { &p.sampleSlotKnob, Sound_SampleSlot },
        { &p.levelKnob, Sound_SampleLevel },
        { &p.selector, {} },
        { &p.graph, {} },
        { &p.tuneLabel, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.findRightClickTarget (c.c->getBounds().getCentre()), c.id) << c.id.toString();

    // On: the hue's first colour with a dark icon; off: grey with a black one.
    auto& b = p.loopButton;
    // The state is set without a notification, so the look changes but nothing is written to the
    // sound.
    b.setToggleState (true, juce::dontSendNotification);
    auto img = RenderHarness::snapshot (b, 20, 20, 1.0f);
    // The corner pixel shows the button's background, while (9, 6) lies on the icon.
    EXPECT_EQ (img.getPixelAt (1, 1), hueShade (10, 0));
    EXPECT_EQ (img.getPixelAt (9, 6), hueShade (10, 3)) << "icon's arrow head";
    b.setToggleState (false, juce::dontSendNotification);
    img = RenderHarness::snapshot (b, 20, 20, 1.0f);
    EXPECT_EQ (img.getPixelAt (1, 1), juce::Colour (0xff666666));
    EXPECT_EQ (img.getPixelAt (9, 6), juce::Colour (0xff000000));
}

TEST (SamplePage, RendersWithTheInstrumentsSample)
{
    SampleFixture f;
    auto& p = f.page;
    // The image is taken before the timer calls below, so it shows the page as the fixture left
    // it.
    const auto image = RenderHarness::snapshot (p, p.getWidth(), p.getHeight(), 1.0f);
    expectMatchesGolden (image, "SamplePanel");

    // Settled, neither the highlight timer nor the poll lights or repaints a knob.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    // Polling after the fade must not light a knob again, because none of the values has changed.
    f.rig->tick (5);
    EXPECT_EQ (VoiceScheme::fadeHighlights (
                   { &p.tuneKnob, &p.fineTuneKnob, &p.bitReductionKnob, &p.startKnob, &p.endKnob, &p.levelKnob, &p.sampleSlotKnob }),
               0);
    // The overview is drawn: white above and below the centre line after the start, shaded before it.
    const int cy = p.graph.getY() + p.graph.getHeight() / 2;
    // The showcase start is 12, so step 16 lies inside the played range and clear of the start
    // marker itself.
    const int afterStart = p.graph.getX() + (int) p.graph.markerPosition (16);
    EXPECT_EQ (image.getPixelAt (afterStart, cy - 8), juce::Colour (0xfff0f0f0));
    EXPECT_EQ (image.getPixelAt (afterStart, cy + 8), juce::Colour (0xfff0f0f0));
    // Pixel 14 lies between the zero position at 10 and the start marker. The wave is drawn there
    // as well but appears darkened, since the shading is laid over it and does not replace it.
    EXPECT_TRUE (near (image.getPixelAt (p.graph.getX() + 14, cy + 8), juce::Colour (0xfff0f0f0).overlaidWith (juce::Colour (0x80000000))));
}
} // namespace tltest
