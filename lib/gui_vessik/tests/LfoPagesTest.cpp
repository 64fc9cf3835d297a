/*
 * Checks the LFO page of the CV track and that of a sound track in both directions: values
 * reported by the instrument must reach the controls, and control edits must land in the model in
 * the right encoding. LfoFixture builds and binds both pages on one rig and stops their timers, so
 * each test decides when ticks, posted messages and highlight fading happen. Further tests cover
 * right-click menus, layouts and golden pictures. Multiplier texts and icon outlines are tested
 * without a page.
 */
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/LFOPanel.h"
#include "gui_vessik/MultiplierKnob.h"
#include "gui_vessik/TrackLFOPanel.h"
#include "vessik_model/Cv.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
/** The ten identifiers of one LFO in binding order. */
struct LfoIds
{
    // The functions below fill these by position and all ten share one type, so two swapped
    // entries still compile and simply bind the wrong controls.
    juce::Identifier waveform, depth1, depth2, dest1, dest2, speed, mult, start, fade, trig;
};
// Built on first use: the identifiers are globals of another translation unit.
LfoIds cvLfo1()
{
    return { CV_Lfo1Waveform, CV_Lfo1Depth1, CV_Lfo1Depth2, CV_Lfo1Dest1, CV_Lfo1Dest2,
             CV_Lfo1Speed,    CV_Lfo1Mult,   CV_Lfo1Start,  CV_Lfo1Fade,  CV_Lfo1Trig };
}
LfoIds soundLfo1()
{
    return { Sound_Lfo1Waveform, Sound_Lfo1Depth1, Sound_Lfo1Depth2, Sound_Lfo1Dest1, Sound_Lfo1Dest2,
             Sound_Lfo1Speed,    Sound_Lfo1Mult,   Sound_Lfo1Start,  Sound_Lfo1Fade,  Sound_Lfo1Trig };
}
LfoIds soundLfo2()
{
    return { Sound_Lfo2Waveform, Sound_Lfo2Depth1, Sound_Lfo2Depth2, Sound_Lfo2Dest1, Sound_Lfo2Dest2,
             Sound_Lfo2Speed,    Sound_Lfo2Mult,   Sound_Lfo2Start,  Sound_Lfo2Fade,  Sound_Lfo2Trig };
}

// Unpacks the set in the order that setParameterIds expects. A track page needs this call before
// its second destination box is usable, because until then both boxes sit on destination 1.
void bind (LfoPage& page, const LfoIds& i)
{
    page.setParameterIds (i.waveform, i.depth1, i.depth2, i.dest1, i.dest2, i.speed, i.mult, i.start, i.fade, i.trig);
}

/** Both pages side by side: the CV track's LFO 1 and track 1's LFO 1. */
struct LfoFixture : SoundPageFixture
{
    // The members are initialised in declaration order, so cv and sound must stay declared above
    // the pages that take their addresses.
    LfoFixture()
        : cv (kit().getCv()),
          sound (kit().getSound (0)),
          cvPage (rig->processor(), &cv, 6, 0x200, 23),
          trackPage (rig->processor(), &sound, 1, 0xe00)
    {
        bind (cvPage, cvLfo1());
        bind (trackPage, soundLfo1());
        cvPage.setBounds (0, 0, 600, 300);
        trackPage.setBounds (0, 0, 900, 130);
        // With the timers stopped no callback runs between two steps of a test. The highlight test
        // depends on this, since it counts its own fadeHighlights calls.
        cvPage.stopTimer();
        trackPage.stopTimer();
        rig->tick();
    }
    MachineDataObject& cv;
    Vessik::Sound& sound;
    LFOPanel cvPage;
    TrackLFOPanel trackPage;
};

// Turns a highlight back into the number of fade steps since it was lit, at 1/30 per step. A
// highlight of about 0.8333 gives 0.1667 * 30 = 5, and the rounding absorbs the float error of
// repeated subtraction.
int highlightSteps (BaseKnob& knob) { return (int) std::lround ((1.0f - knob.highlight) * 30.0f); }
} // namespace

TEST (LfoMultiplier, TextsAndIconOutlines)
{
    // The texts repeat every twelve indexes: 0, 12 and 24 all read 1, and 11, 23 and 35 all read
    // 2k. Within a group the number doubles per index, so 5 gives 32 and 9 gives 512, and from 10
    // on it is written in k.
    const struct
    {
        int index;
        const char* text;
    } texts[] = { { 0, "1" }, { 5, "32" }, { 9, "512" }, { 10, "1k" }, { 11, "2k" }, { 12, "1" }, { 23, "2k" }, { 24, "1" }, { 35, "2k" } };
    for (const auto& t : texts)
        EXPECT_EQ (multiplierText (t.index), t.text) << t.index;

    // Points of the common coordinate space inside and outside each filled outline.
    const struct
    {
        int index;
        std::vector<juce::Point<float>> inside, outside;
    } icons[] = {
        { 0, { { 84.2f, 284.0f }, { 30.0f, 334.0f }, { 126.0f, 242.0f } }, { { 84.0f, 230.0f }, { 84.0f, 340.0f }, { 30.0f, 284.0f } } },
        { 11, { { 84.2f, 284.0f } }, { { 84.0f, 230.0f } } },
        { 12, { { 50.3f, 284.9f }, { 50.3f, 251.0f }, { 84.0f, 284.9f } }, { { 50.3f, 245.0f }, { 90.0f, 284.9f }, { 80.0f, 255.0f } } },
        { 24,
          { { 41.5f, 250.0f }, { 136.3f, 250.0f }, { 88.8f, 350.0f }, { 88.7f, 380.0f }, { 35.0f, 310.0f } },
          { { 88.9f, 250.0f }, { 88.9f, 320.0f }, { 60.0f, 380.0f }, { 41.5f, 197.0f }, { 88.7f, 388.0f } } },
        { 35, { { 88.7f, 380.0f } }, { { 88.9f, 320.0f } } },
    };
    for (const auto& icon : icons)
    {
        const auto path = syncModeIcon (icon.index);
        // An empty path contains no point and would pass every outside check, so the loop stops
        // here instead of going on.
        ASSERT_FALSE (path.isEmpty()) << icon.index;
        // The winding rule decides whether areas covered by more than one sub-path count as
        // filled, so the point checks below depend on it.
        EXPECT_TRUE (path.isUsingNonZeroWinding());
        for (auto p : icon.inside)
            EXPECT_TRUE (path.contains (p)) << icon.index << " " << p.toString();
        for (auto p : icon.outside)
            EXPECT_FALSE (path.contains (p)) << icon.index << " " << p.toString();
    }
    // 36 is the first index after the third group of twelve (24 to 35) and has no icon.
    EXPECT_TRUE (syncModeIcon (36).isEmpty());

    // Drawn: the knob fills its icon in front of the text.
    auto knob = makeMultiplierKnob ("Multiplier", 35);
    knob->setSizeMode (1);
    // One index from each group of twelve, so each of the three icons is drawn once. All three
    // have the text 1.
    for (int index : { 0, 12, 24 })
    {
        knob->setValue (index, juce::dontSendNotification);
        const auto image = RenderHarness::snapshot (*knob, 150, 54);
        // Counts the pixels that are not fully transparent, whether they belong to text or icon.
        // The shape of the icon is covered by the point checks above.
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (lit, 0) << index;
    }
}

TEST (LfoPages, BindingWatchesAndDoubleClickDefaults)
{
    LfoFixture f;
    EXPECT_EQ (f.cvPage.destinationA.getParameterId(), CV_Lfo1Dest1);
    EXPECT_EQ (f.cvPage.destinationB.getParameterId(), CV_Lfo1Dest2);
    EXPECT_EQ (f.trackPage.destinationB.getParameterId(), Sound_Lfo1Dest2);
    // Deliberately left without bind() to pin down the state straight after construction.
    TrackLFOPanel unbound (f.rig->processor(), &f.sound, 1, 0xe00);
    EXPECT_EQ (unbound.destinationA.getParameterId(), Sound_Lfo1Dest1);
    EXPECT_EQ (unbound.destinationB.getParameterId(), Sound_Lfo1Dest1) << "both boxes on destination 1 until bound";

    // Deriving from the panel gives the test access to its ids list, and the inherited
    // constructors let the probe be built like the real page.
    struct Probe : TrackLFOPanel
    {
        using TrackLFOPanel::TrackLFOPanel;
        const std::vector<juce::Identifier>& watched() const { return ids; }
    } probe (f.rig->processor(), &f.sound, 1, 0xe00);
    bind (probe, soundLfo1());
    // This is not the order of LfoIds: speed, multiplier and fade come before the start phase, and
    // the depths come last. The two destinations are absent. Comparing whole vectors checks the
    // order as well as the content.
    const std::vector<juce::Identifier> order = { Sound_Lfo1Waveform, Sound_Lfo1Speed, Sound_Lfo1Mult,   Sound_Lfo1Fade,
                                                  Sound_Lfo1Start,    Sound_Lfo1Trig,  Sound_Lfo1Depth1, Sound_Lfo1Depth2 };
    EXPECT_EQ (probe.watched(), order);

    // Reads the default from the sound's own registration, so the expected values below follow the
    // model when a default changes there.
    const auto registered = [&] (const juce::Identifier& id)
    {
        int v = 0;
        EXPECT_TRUE (f.sound.getDefaultValue (id, v)) << id.toString();
        return v;
    };
    f.report (f.sound, Sound_Lfo1Speed, 100 << 8); // the instrument's value is not the double-click value
    // Fade and speed are stored as (shown + 64) * 256, so a stored 16384 means 0 on the knob. The
    // multiplier is index * 256 and the depths are used unscaled. A return value given in stored
    // units would throw the first three controls far out of range.
    const struct
    {
        juce::Slider* control;
        double expected;
    } cases[] = {
        { &f.trackPage.fadeSlider, (double) (registered (Sound_Lfo1Fade) / 256 - 64) },
        { &f.trackPage.speedKnob, (double) (registered (Sound_Lfo1Speed) / 256 - 64) },
        { f.trackPage.multiplierKnob.get(), (double) (registered (Sound_Lfo1Mult) / 256) },
        { &f.trackPage.depthAKnob, (double) registered (Sound_Lfo1Depth1) },
        { &f.trackPage.depthBKnob, (double) registered (Sound_Lfo1Depth2) },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.control->isDoubleClickReturnEnabled()) << c.control->getName();
        EXPECT_EQ (c.control->getDoubleClickReturnValue(), c.expected) << c.control->getName();
    }
}

TEST (LfoPages, InstrumentValuesReachTheControls)
{
    LfoFixture f;
    // One row sends a raw device value to one page and reads back what a control shows. The reader
    // takes the common base LfoPage, so the same lambda type serves both pages.
    struct Case
    {
        const char* what;
        bool cvPage;
        juce::Identifier id;
        int device;
        std::function<double (LfoPage&)> shown;
        double expected;
    };
    const auto mult = [] (LfoPage& p) { return p.multiplierKnob->getValue(); };
    // Worked values: 5888 / 256 = 23 and 8960 / 256 = 35 for the multipliers, 16384 / 256 - 64 = 0
    // for the speed centre and 32512 / 256 - 64 = 63 for the fade. Depths arrive unscaled, so
    // 12345 stays 12345. The start phase goes out as 40 and then 41 on the same page, so the
    // display row cannot pass on the value left by the knob row.
    const Case cases[] = {
        { "CV multiplier at its top", true, CV_Lfo1Mult, 5888, mult, 23 },
        { "track multiplier at its top", false, Sound_Lfo1Mult, 8960, mult, 35 },
        { "multiplier index 5", true, CV_Lfo1Mult, 1280, mult, 5 },
        { "speed centre", true, CV_Lfo1Speed, 16384, [] (LfoPage& p) { return p.speedKnob.getValue(); }, 0 },
        { "speed lowest", false, Sound_Lfo1Speed, 0, [] (LfoPage& p) { return p.speedKnob.getValue(); }, -64 },
        { "fade", true, CV_Lfo1Fade, 32512, [] (LfoPage& p) { return p.fadeSlider.getValue(); }, 63 },
        { "start phase knob", false, Sound_Lfo1Start, 40 << 8, [] (LfoPage& p) { return p.startPhaseKnob.getValue(); }, 40 },
        { "start phase display", false, Sound_Lfo1Start, 41 << 8, [] (LfoPage& p) { return (double) p.display.graph.startPhase; }, 41 },
        { "depth 1 raw", true, CV_Lfo1Depth1, 12345, [] (LfoPage& p) { return p.depthAKnob.getValue(); }, 12345 },
        { "depth 2 raw", false, Sound_Lfo1Depth2, 32766, [] (LfoPage& p) { return p.depthBKnob.getValue(); }, 32766 },
    };
    for (const auto& c : cases)
    {
        auto& page = c.cvPage ? static_cast<LfoPage&> (f.cvPage) : static_cast<LfoPage&> (f.trackPage);
        f.report (c.cvPage ? f.cv : static_cast<MachineDataObject&> (f.sound), c.id, c.device);
        EXPECT_DOUBLE_EQ (c.shown (page), c.expected) << c.what;
    }
}

TEST (LfoPages, WaveformAndTriggerModeFromTheInstrumentWithoutBroadcasts)
{
    LfoFixture f;
    const int triggerBefore = valueOf (f.cv, CV_Lfo1Trig), waveformBefore = valueOf (f.cv, CV_Lfo1Waveform);
    f.report (f.cv, CV_Lfo1Waveform, 3 << 8);
    f.report (f.cv, CV_Lfo1Trig, 512);
    // Runs whatever the two reports posted, so a late write-back from the controls would show up
    // in the model checks below.
    EXPECT_TRUE (deliverPostedMessages());
    auto& p = f.cvPage;
    EXPECT_EQ (p.waveformRow.getWaveform(), 3);
    EXPECT_EQ (p.display.graph.waveform, 3);
    EXPECT_EQ (p.triggerRow.selectedIndex, 2);
    // 512 is index 2 in the high byte, and the row must behave like radio buttons: button 2 is on
    // and the others are off.
    for (int i = 0; i < p.triggerRow.getNumButtons(); ++i)
        EXPECT_EQ (p.triggerRow.getChoice (i)->getToggleState(), i == 2) << i;
    EXPECT_EQ (p.display.graph.triggerMode, 2);
    EXPECT_EQ (valueOf (f.cv, CV_Lfo1Trig), 512);
    EXPECT_NE (triggerBefore, -99999);
    EXPECT_EQ (valueOf (f.cv, CV_Lfo1Waveform), 3 << 8) << "nothing written back (was " << waveformBefore << ")";

    // The start-phase line shows for a trigger mode other than 0 and a waveform other than 6.
    f.report (f.cv, CV_Lfo1Start, 64 << 8);
    // Reports both values on each call, so a picture does not depend on the one before it. That
    // matters below, where two calls are arguments of one function and may run in either order.
    const auto drawnWith = [&] (int waveform, int trigger)
    {
        f.report (f.cv, CV_Lfo1Waveform, waveform << 8);
        f.report (f.cv, CV_Lfo1Trig, trigger << 8);
        return RenderHarness::snapshot (p.display, p.display.getWidth(), p.display.getHeight());
    };
    // Counts the pixels whose colours differ by more than 24, which leaves out faint differences.
    // Both images must have the same size, as they do when they come from the same display.
    const auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += RenderHarness::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 24 ? 1 : 0;
        return n;
    };
    const int height = p.display.getHeight();
    // A line over the full height changes roughly one pixel per row. Asking for more than half of
    // the rows leaves room for places where it meets the curve or blends in.
    EXPECT_GT (differing (drawnWith (3, 2), drawnWith (3, 0)), height / 2) << "a line across the display";
    EXPECT_EQ (differing (drawnWith (6, 2), drawnWith (6, 0)), 0) << "none on the random waveform";
}

TEST (LfoPages, UserEditsWriteTheirEncodings)
{
    LfoFixture f;
    struct Case
    {
        const char* what;
        std::function<void (LfoPage&)> edit;
        juce::Identifier id;
        int written;
    };
    // These are the inverse of the scalings for incoming values: speed and fade store (shown + 64)
    // * 256, so -64 gives 0, 63 gives 127 * 256 = 32512 and -10 gives 54 * 256. Multiplier and
    // start phase store the number times 256, and depths store it unchanged. The synchronous
    // notification lets the model be read right after the edit.
    const Case cases[] = {
        { "speed lowest", [] (LfoPage& p) { p.speedKnob.setValue (-64, juce::sendNotificationSync); }, CV_Lfo1Speed, 0 },
        { "speed highest", [] (LfoPage& p) { p.speedKnob.setValue (63, juce::sendNotificationSync); }, CV_Lfo1Speed, 32512 },
        { "multiplier 5", [] (LfoPage& p) { p.multiplierKnob->setValue (5, juce::sendNotificationSync); }, CV_Lfo1Mult, 1280 },
        { "start phase", [] (LfoPage& p) { p.startPhaseKnob.setValue (33, juce::sendNotificationSync); }, CV_Lfo1Start, 33 << 8 },
        { "fade", [] (LfoPage& p) { p.fadeSlider.setValue (-10, juce::sendNotificationSync); }, CV_Lfo1Fade, 54 << 8 },
        { "depth A", [] (LfoPage& p) { p.depthAKnob.setValue (20000, juce::sendNotificationSync); }, CV_Lfo1Depth1, 20000 },
        { "depth B", [] (LfoPage& p) { p.depthBKnob.setValue (7, juce::sendNotificationSync); }, CV_Lfo1Depth2, 7 },
    };
    for (const auto& c : cases)
    {
        c.edit (f.cvPage);
        EXPECT_EQ (valueOf (f.cv, c.id), c.written) << c.what;
    }
    EXPECT_EQ (f.cvPage.display.graph.startPhase, 33) << "the display follows the start phase at once";

    // A trigger-row click writes the index and leaves the display until the value comes back.
    f.cvPage.triggerRow.getChoice (3)->triggerClick();
    // triggerClick only posts the click, so the button acts when the messages are delivered.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (f.cv, CV_Lfo1Trig), 3 << 8);
    EXPECT_EQ (f.cvPage.display.graph.triggerMode, 0);
    // The tick brings the written value back, and that return path is what moves the display. The
    // waveform click below differs: its display follows without a tick.
    f.rig->tick();
    EXPECT_EQ (f.cvPage.display.graph.triggerMode, 3);

    // A waveform-row click moves the display and writes the index.
    f.cvPage.waveformRow.getButton (4).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (valueOf (f.cv, CV_Lfo1Waveform), 4 << 8);
    EXPECT_EQ (f.cvPage.display.graph.waveform, 4);

    // The track page writes the same encodings on its sound.
    f.trackPage.speedKnob.setValue (63, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Speed), 32512);
    f.trackPage.multiplierKnob->setValue (35, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Mult), 8960);
}

TEST (LfoPages, HighlightsFromUserEditsOnlyOnTheTrackPages)
{
    LfoFixture f;
    // Forty steps of 1/30 take even a fully lit knob from 1 to about -0.33, so every knob starts
    // out dark.
    for (auto* page : { static_cast<LfoPage*> (&f.cvPage), static_cast<LfoPage*> (&f.trackPage) })
        for (int i = 0; i < 40; ++i)
            page->fadeHighlights();
    ASSERT_LT (f.cvPage.speedKnob.highlight, 0.0f);

    // The model still changes here; only the highlight must stay dark. The report that follows
    // uses 20, not 10, so it is a real change of value.
    f.cvPage.speedKnob.setValue (10, juce::sendNotificationSync);
    EXPECT_LT (f.cvPage.speedKnob.highlight, 0.0f) << "a user edit does not light the CV page's knob";
    f.report (f.cv, CV_Lfo1Speed, 20 << 8);
    EXPECT_FLOAT_EQ (f.cvPage.speedKnob.highlight, 1.0f) << "an instrument change does";

    f.trackPage.speedKnob.setValue (10, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.trackPage.speedKnob.highlight, 1.0f);
    // Both speed knobs stand at 1 before this loop, so five calls must leave each of them exactly
    // five steps down.
    for (int i = 0; i < 5; ++i)
    {
        f.cvPage.fadeHighlights();
        f.trackPage.fadeHighlights();
    }
    EXPECT_EQ (highlightSteps (f.cvPage.speedKnob), 5);
    EXPECT_EQ (highlightSteps (f.trackPage.speedKnob), 5);
    // Six knobs fade on each page.
    EXPECT_EQ (f.trackPage.fadeHighlights(), 1);
    // The call above returned 1 because only the speed knob was still lit; it stands at 24/30
    // after six steps. Lighting these other five makes six, which shows that the return value
    // counts the knobs still fading.
    for (auto* k : { static_cast<BaseKnob*> (&f.trackPage.startPhaseKnob), static_cast<BaseKnob*> (&f.trackPage.fadeSlider),
                     static_cast<BaseKnob*> (f.trackPage.multiplierKnob.get()), static_cast<BaseKnob*> (&f.trackPage.depthAKnob),
                     static_cast<BaseKnob*> (&f.trackPage.depthBKnob) })
        k->highlight = 1.0f;
    EXPECT_EQ (f.trackPage.fadeHighlights(), 6);
}

TEST (LfoPages, KnobsFollowTheMouseWheelPreference)
{
    LfoFixture f;
    // Going through both states means at least one pass really changes the preference, whatever it
    // was at the start.
    for (bool on : { true, false })
    {
        f.rig->preferences->setSliderMouseWheel (on);
        // The shared value tells its listeners asynchronously.
        waitUntil ([&] { return f.trackPage.depthBKnob.isScrollWheelEnabled() == on; }, 2000);
        // The wait ends on one knob or on its timeout, and its result is not used. These checks
        // cover all six knobs of both pages and name the one that lags.
        for (auto* page : { static_cast<LfoPage*> (&f.cvPage), static_cast<LfoPage*> (&f.trackPage) })
            for (auto* knob : { static_cast<BaseKnob*> (&page->startPhaseKnob), static_cast<BaseKnob*> (page->multiplierKnob.get()),
                                static_cast<BaseKnob*> (&page->speedKnob), static_cast<BaseKnob*> (&page->fadeSlider),
                                static_cast<BaseKnob*> (&page->depthAKnob), static_cast<BaseKnob*> (&page->depthBKnob) })
                EXPECT_EQ (knob->isScrollWheelEnabled(), on) << knob->name;
    }
}

TEST (LfoPages, RightClickOrderOfBothPages)
{
    LfoFixture f;
    // Each row pairs a point on the page with the parameter whose menu must open there; a null
    // identifier means that no menu opens. The lookup and the actual press are both tested. A
    // failed assertion leaves only this lambda, so the second page is still checked.
    const auto check = [] (LfoPage& p, const std::vector<std::pair<juce::Point<int>, juce::Identifier>>& cases)
    {
        MenuRecorder menus (p);
        for (const auto& [at, id] : cases)
        {
            EXPECT_EQ (p.findRightClickTarget (at), id) << at.toString();
            // Clearing first makes the count below belong to this press alone.
            menus.shown.clear();
            pressAt (p, at);
            ASSERT_EQ (menus.shown.size(), id.isNull() ? 0u : 1u) << at.toString() << " " << id.toString();
            if (!menus.shown.empty())
            {
                EXPECT_EQ (menus.shown[0].id, id);
            }
        }
    };
    // Bounds are relative to the parent, so for a direct child of the page this gives a point in
    // page coordinates.
    const auto centre = [] (const juce::Component& c) { return c.getBounds().getCentre(); };
    auto& cv = f.cvPage;
    const auto d = cv.display.getBounds();
    // On the CV page the destination boxes open the menu of their depth, not of the destination.
    // The display is split by height: offsets up to 19 from its top belong to the waveform, and
    // from 20 on to the start phase. With its top at 36, that puts the border between y 55 and 56.
    check (cv, { { centre (*cv.multiplierKnob), CV_Lfo1Mult },
                 { centre (cv.speedKnob), CV_Lfo1Speed },
                 { centre (cv.startPhaseKnob), CV_Lfo1Start },
                 { centre (cv.destinationA), CV_Lfo1Depth1 },
                 { centre (cv.destinationB), CV_Lfo1Depth2 },
                 { centre (cv.depthAKnob), CV_Lfo1Depth1 },
                 { centre (cv.depthBKnob), CV_Lfo1Depth2 },
                 { { d.getCentreX(), d.getY() + 19 }, CV_Lfo1Waveform },
                 { { d.getCentreX(), d.getY() + 20 }, CV_Lfo1Start },
                 { centre (cv.fadeSlider), CV_Lfo1Fade },
                 { centre (cv.triggerRow), CV_Lfo1Trig },
                 { centre (cv.waveformRow), {} },
                 { centre (cv.speedCaption), {} },
                 { centre (cv.destinationACaption), {} } });

    auto& t = f.trackPage;
    const auto e = t.display.getBounds();
    // Unlike on the CV page, the destination boxes here open the menus of their own parameters.
    // The display is again split into waveform at the top and start phase at the bottom.
    check (t, { { centre (*t.multiplierKnob), Sound_Lfo1Mult },
                { centre (t.speedKnob), Sound_Lfo1Speed },
                { centre (t.startPhaseKnob), Sound_Lfo1Start },
                { centre (t.destinationA), Sound_Lfo1Dest1 },
                { centre (t.destinationB), Sound_Lfo1Dest2 },
                { centre (t.depthAKnob), Sound_Lfo1Depth1 },
                { centre (t.depthBKnob), Sound_Lfo1Depth2 },
                { { e.getCentreX(), e.getY() + 5 }, Sound_Lfo1Waveform },
                { { e.getCentreX(), e.getBottom() - 5 }, Sound_Lfo1Start },
                { centre (t.fadeSlider), Sound_Lfo1Fade },
                { centre (t.triggerRow), Sound_Lfo1Trig },
                { centre (t.waveformRow), {} },
                { centre (t.depthACaption), {} } });
}

TEST (LfoPages, TrackMenusCarryTheirMasks)
{
    LfoFixture f;
    // Declared outside the blocks because each recorder ends with its block, while the two menus
    // are compared afterwards.
    juce::StringArray lfo1Lines, lfo2Lines;
    {
        MenuRecorder menus (f.trackPage);
        pressAt (f.trackPage, f.trackPage.destinationA.getBounds().getCentre());
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.shown[0].id, Sound_Lfo1Dest1);
        EXPECT_EQ (menus.shown[0].mask, 0xe00);
        lfo1Lines = menus.lines;
    }
    // The panel needs binding to the LFO 2 parameters and real bounds before the press; without a
    // size its controls have no distinct centres to click on.
    TrackLFOPanel lfo2 (f.rig->processor(), &f.sound, 1, 0x200);
    bind (lfo2, soundLfo2());
    lfo2.setBounds (0, 0, 900, 130);
    {
        MenuRecorder menus (lfo2);
        pressAt (lfo2, lfo2.speedKnob.getBounds().getCentre());
        ASSERT_EQ (menus.shown.size(), 1u);
        EXPECT_EQ (menus.shown[0].id, Sound_Lfo2Speed);
        EXPECT_EQ (menus.shown[0].mask, 0x200);
        lfo2Lines = menus.lines;
    }
    // 0xe00 has three bits set and its menu offers these three submenus. The LFO 2 page passes
    // 0x200, one of those bits, and keeps only Performance, so it does not offer LFO 2 itself.
    for (const char* sub : { "LFO 2>", "User Envelope>", "Performance>" })
        EXPECT_TRUE (lfo1Lines.contains (sub)) << sub << ": " << lfo1Lines.joinIntoString (", ");
    for (const char* sub : { "LFO 2>", "User Envelope>" })
        EXPECT_FALSE (lfo2Lines.contains (sub)) << sub << ": " << lfo2Lines.joinIntoString (", ");
    EXPECT_TRUE (lfo2Lines.contains ("Performance>"));
}

TEST (LfoPages, Layouts)
{
    LfoFixture f;
    auto& c = f.cvPage;
    expectBounds (c.waveformRow, { 8, 8, 300, 20 }, "waveform row");
    expectBounds (c.display, { 16, 36, 284, 88 }, "display");
    expectBounds (c.triggerRow, { 12, 132, 296, 20 }, "trigger row");
    expectBounds (c.destinationA, { 8, 209, 476, 21 }, "box A");
    expectBounds (c.depthAKnob, { 494, 204, 88, 32 }, "depth A");
    expectBounds (c.destinationB, { 8, 261, 476, 21 }, "box B");
    expectBounds (c.depthBKnob, { 494, 256, 88, 32 }, "depth B");
    expectBounds (c.speedKnob, { 357, 24, 44, 54 }, "Speed");
    expectBounds (c.multiplierCaption, { 457, 8, 120, 16 }, "Multiplier caption");
    expectBounds (*c.multiplierKnob, { 442, 24, 150, 54 }, "Multiplier");
    expectBounds (c.startPhaseKnob, { 357, 96, 44, 54 }, "Start Phase");
    expectBounds (c.fadeSlider, { 442, 96, 150, 54 }, "Fade");
    expectBounds (c.destinationBCaption, { 8, 240, 584, 12 }, "Destination B caption");
    // The backdrop spans the three stacked elements: it runs from the top of the waveform row at 8
    // to the bottom of the trigger row at 132 + 20 = 152. On the track page the same sum is 102 +
    // 20 = 122.
    EXPECT_EQ (c.backdropArea(), juce::Rectangle<int> (8, 8, 300, 144));

    auto& t = f.trackPage;
    expectBounds (t.waveformRow, { 8, 8, 178, 20 }, "track waveform row");
    expectBounds (t.display, { 16, 38, 162, 54 }, "track display");
    expectBounds (t.triggerRow, { 8, 102, 174, 20 }, "track trigger row");
    expectBounds (t.destinationA, { 194, 53, 146, 21 }, "track box A");
    expectBounds (t.depthAKnob, { 344, 43, 60, 56 }, "track depth A");
    expectBounds (t.destinationB, { 408, 53, 146, 21 }, "track box B");
    expectBounds (t.startPhaseKnob, { 618, 43, 66, 54 }, "track Start Phase");
    expectBounds (t.fadeSlider, { 684, 43, 66, 55 }, "track Fade");
    expectBounds (t.speedKnob, { 750, 43, 66, 54 }, "track Speed");
    // The caption is wider than its knob but shares its centre: 789 + 60 = 849 and 816 + 33 = 849.
    // The four knobs from Start Phase on are columns 66 wide, starting at 618, 684, 750 and 816.
    expectBounds (t.multiplierCaption, { 789, 23, 120, 20 }, "track Multiplier caption");
    expectBounds (*t.multiplierKnob, { 816, 43, 66, 56 }, "track Multiplier");
    EXPECT_EQ (t.backdropArea(), juce::Rectangle<int> (8, 8, 178, 114));

    // Columns that do not fit get what remains, down to 0.
    t.setSize (500, 130);
    // With a width of 500 the usable area ends at 492, so the caption starting at 404 keeps 88.
    // Depth B and Speed would start beyond 492 and end up with no width.
    expectBounds (t.destinationBCaption, { 404, 23, 88, 20 }, "narrowed Destination B caption");
    EXPECT_EQ (t.depthBKnob.getWidth(), 0);
    EXPECT_EQ (t.speedKnob.getWidth(), 0);
    // Each point is a width and height pair, going down to an empty page. Subtracting margins from
    // such sizes must not leave a child with a negative extent.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (200, 60) })
    {
        c.setSize (size.x, size.y);
        t.setSize (size.x, size.y);
        for (auto* page : { static_cast<juce::Component*> (&c), static_cast<juce::Component*> (&t) })
            for (auto* child : page->getChildren())
                EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << size.toString() << " " << child->getBounds().toString();
    }
}

TEST (LfoPagesPictures, CvAndTrackPages)
{
    LfoFixture f;
    // These values differ per parameter, so a mixed-up binding shows in the picture. Multiplier 14
    // lies in the second group of icons (12 to 23); the track picture uses 26 from the third.
    f.cv.setValueFromMachine (CV_Lfo1Waveform, 1 << 8, false);
    f.cv.setValueFromMachine (CV_Lfo1Trig, 1 << 8, false);
    f.cv.setValueFromMachine (CV_Lfo1Start, 32 << 8, false);
    f.cv.setValueFromMachine (CV_Lfo1Mult, 14 << 8, false);
    f.cvPage.setHue (12);
    const auto cvPicture = pictureOf (f.cvPage, *f.rig, 600, 300);
    const auto shade = houseLookAndFeel().getHueShades (12).darkest;
    // The point (10, 31) lies in the gap between the waveform row, which ends at 28, and the
    // display, which starts at 36, so only the backdrop is visible there. The point (4, 4) lies
    // outside the backdrop, which starts at 8.
    EXPECT_LE (RenderHarness::channelDistance (cvPicture.getPixelAt (10, 31), shade), 4) << "the backdrop";
    EXPECT_GT (RenderHarness::channelDistance (cvPicture.getPixelAt (4, 4), shade), 4);
    expectMatchesGolden (cvPicture, "VessikCvLfoPanel");

    f.sound.setValueFromMachine (Sound_Lfo1Mult, 26 << 8, false);
    f.trackPage.setHue (12);
    const auto trackPicture = pictureOf (f.trackPage, *f.rig, 900, 130);
    // The same idea on the track page: y 32 falls between the row ending at 28 and the display
    // starting at 38, while x 190 is right of the backdrop's edge at 186 and left of destination
    // box A at 194.
    EXPECT_LE (RenderHarness::channelDistance (trackPicture.getPixelAt (10, 32), shade), 4) << "the backdrop";
    EXPECT_GT (RenderHarness::channelDistance (trackPicture.getPixelAt (190, 100), shade), 4);
    expectMatchesGolden (trackPicture, "VessikTrackLfo1Panel");
}
} // namespace tltest
