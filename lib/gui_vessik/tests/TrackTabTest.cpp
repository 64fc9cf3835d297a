// The sound track tab: its sections, tabs and hues, every page's binding read back, the layout and
// the track number's clamp.

#include "AllocationCounter.h"
#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_vessik/AmpEnvelopePanel.h"
#include "gui_vessik/Filter1Panel.h"
#include "gui_vessik/Filter2Panel.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/ModulationContents.h"
#include "gui_vessik/OscillatorCommon.h"
#include "gui_vessik/OscillatorTunePanel.h"
#include "gui_vessik/SoundMixerPanel.h"
#include "gui_vessik/SoundNamePanel.h"
#include "gui_vessik/TheTrackTab.h"
#include "gui_vessik/TrackLFOPanel.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;
using Ids = std::vector<juce::Identifier>;

namespace
{
// Fetches a page by its position and checks its type, so the tests built on it also fix the order
// of the pages within a set. A mismatch is reported with the set's name and the tab number.
template <typename Page>
Page& pageOf (Zandorix::StaticTabSet& set, int tab)
{
    auto* page = dynamic_cast<Page*> (set.getTabContent (tab));
    EXPECT_NE (page, nullptr) << set.getName() << " tab " << tab;
    return *page;
}

// Read from the buttons and not from the pages, in the order shown, so captions and their order
// are compared together.
juce::StringArray tabNames (Zandorix::StaticTabSet& set)
{
    juce::StringArray out;
    for (int i = 0; i < set.getTabButtons().getNumButtons(); ++i)
        out.add (set.getTabButtons().getButton (i)->getButtonText());
    return out;
}

struct TrackTabFixture : SoundPageFixture
{
    // The default track 2 is the third one, counted from zero. That is why tests using this
    // fixture expect Kit_TrackLevel3 and a target track of 2.
    explicit TrackTabFixture (int track = 2) : tab (rig->processor(), track)
    {
        houseLookAndFeel();
        tab.setBounds (0, 0, 1000, 500);
        rig->tick();
    }
    TheTrackTab tab;
};
} // namespace

TEST (TrackTab, SectionsTabsAndHues)
{
    TrackTabFixture f;
    auto& t = f.tab;
    const struct
    {
        Zandorix::StaticTabSet* set;
        const char* title;
        juce::StringArray tabs;
        int hue;
    } sets[] = {
        { t.oscillators.get(), "OSCILLATORS", { "OSC 1", "OSC 2", "COMMON" }, 14 },
        { t.filters.get(), "FILTERS", { "FILTER 1", "FILTER 2" }, 11 },
        { t.envelopes.get(), "ENVELOPES", { "AMP", "FILTER", "USER" }, 11 },
        { t.lfos.get(), "LFOS", { "LFO 1", "LFO 2" }, 12 },
        { t.modulators.get(), "MODULATORS", { "VEL", "PB", "MW", "BRE", "AT" }, 10 },
    };
    // Titles, captions, the selected tab and the hue are checked per set; the hue is checked on
    // each page, because one page left out would be drawn in another colour than its neighbours.
    for (const auto& s : sets)
    {
        EXPECT_EQ (s.set->getName(), s.title);
        EXPECT_EQ (tabNames (*s.set), s.tabs) << s.title;
        EXPECT_EQ (s.set->currentIndex, 0) << s.title << ": the first tab shows";
        for (int i = 0; i < s.set->getNumTabs(); ++i)
        {
            // The content is held as a general component, so the cast crosses over to the hue
            // interface and yields null for a page that does not implement it.
            auto* hued = dynamic_cast<HasHue*> (s.set->getTabContent (i));
            ASSERT_NE (hued, nullptr) << s.title << " " << i;
            EXPECT_EQ (hued->hue, s.hue) << s.title << " " << i;
        }
    }
    EXPECT_EQ (t.amp->getName(), "AMP");
    EXPECT_EQ (t.soundSettings->getName(), "SOUND SETTINGS");
    auto* mixer = dynamic_cast<SoundMixerPanel*> (t.amp->getContent());
    ASSERT_NE (mixer, nullptr);
    EXPECT_EQ (mixer->hue, 13);
    EXPECT_NE (dynamic_cast<SoundNamePanel*> (t.soundSettings->getContent()), nullptr);
    EXPECT_TRUE (t.isOpaque());

    // The controller sources behind their tabs, the velocity page the only bipolar one.
    const std::pair<const char*, bool> sources[] = {
        { "VELOCITY", true }, { "PITCH BEND", false }, { "MOD WHEEL", false }, { "BREATH", false }, { "AFTERTOUCH", false }
    };
    for (int i = 0; i < 5; ++i)
    {
        auto& content = pageOf<SoundModulationTabContent> (*t.modulators, i);
        EXPECT_EQ (content.getName(), sources[i].first);
        // Pages without a bipolar switch must answer with a null identifier, which is what a
        // default-constructed juce::Identifier is.
        EXPECT_EQ (content.getBipolarParameterId(), sources[i].second ? Sound_VelocityBipolar : juce::Identifier()) << i;
        EXPECT_EQ (content.bipolarButton.hue, 10);
    }
}

TEST (TrackTab, EveryPageIsBoundToTheTracksSound)
{
    TrackTabFixture f;
    auto& t = f.tab;
    auto& osc1 = pageOf<OscillatorTunePanel> (*t.oscillators, 0);
    auto& osc2 = pageOf<OscillatorTunePanel> (*t.oscillators, 1);
    // Collects the bound identifiers in the order used by the expected lists below. The two orders
    // must be changed together, since the vectors are compared element by element.
    auto oscIds = [] (OscillatorTunePanel& p) -> Ids
    {
        return { p.levelId,    p.tuneId, p.waveformId, p.pulseWidthId, p.subOscillatorId, p.detuneId,
                 p.pitchModId, p.amId,   p.keytrackId, p.pwmSpeedId,   p.pwmDepthId };
    };
    auto& f1 = pageOf<Filter1Panel> (*t.filters, 0);
    auto& f2 = pageOf<Filter2Panel> (*t.filters, 1);
    auto& ampEnv = pageOf<AmpEnvelopePanel> (*t.envelopes, 0);
    // Serves both the filter and the user envelope, which are the same page type bound to
    // different parameters. The destinations come from the boxes, which keep their own parameter.
    auto envIds = [] (FilterEnvelopePanel& p) -> Ids
    {
        return { p.depth1Id,
                 p.depth2Id,
                 p.destinationA.getParameterId(),
                 p.destinationB.getParameterId(),
                 p.shapeId,
                 p.attackId,
                 p.decayId,
                 p.sustainId,
                 p.releaseId,
                 p.gateLengthId };
    };
    auto lfoIds = [] (TrackLFOPanel& p) -> Ids
    {
        return { p.waveformId,
                 p.depth1Id,
                 p.depth2Id,
                 p.destinationA.getParameterId(),
                 p.destinationB.getParameterId(),
                 p.speedId,
                 p.multiplierId,
                 p.startPhaseId,
                 p.fadeId,
                 p.triggerModeId };
    };
    // The mixer mixes two owners: its sends and volume belong to the sound, while the track level
    // belongs to the kit and so depends on the track number.
    auto& mixer = *dynamic_cast<SoundMixerPanel*> (t.amp->getContent());

    const struct
    {
        const char* page;
        Ids bound, expected;
    } cases[] = {
        { "OSC 1",
          oscIds (osc1),
          { Sound_Osc1Level, Sound_Osc1Tune, Sound_Osc1Waveform, Sound_Osc1PulseWidth, Sound_Osc1SubOscillator, Sound_Osc1Detune,
            Sound_Osc1PitchMod, Sound_Osc1Am, Sound_Osc1Keytrack, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth } },
        { "OSC 2",
          oscIds (osc2),
          { Sound_Osc2Level, Sound_Osc2Tune, Sound_Osc2Waveform, Sound_Osc2PulseWidth, Sound_Osc2SubOscillator, Sound_Osc2Detune,
            Sound_Osc2PitchMod, Sound_Osc2Am, Sound_Osc2Keytrack, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth } },
        { "FILTER 1",
          { f1.resonanceId, f1.frequencyId, f1.envDepthId, f1.keytrackId, f1.overdriveId, f1.boostId },
          { Sound_Filter1Resonance, Sound_Filter1Frequency, Sound_Filter1EnvDepth, Sound_Filter1Keytrack, Sound_FilterOverdrive,
            Sound_ResonanceBoost } },
        { "FILTER 2",
          { f2.resonanceId, f2.frequencyId, f2.envDepthId, f2.keytrackId, f2.typeId },
          { Sound_Filter2Resonance, Sound_Filter2Frequency, Sound_Filter2EnvDepth, Sound_Filter2Keytrack, Sound_Filter2Type } },
        { "AMP envelope",
          { ampEnv.attackId, ampEnv.decayId, ampEnv.sustainId, ampEnv.releaseId, ampEnv.shapeId },
          { Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape } },
        { "FILTER envelope",
          envIds (pageOf<FilterEnvelopePanel> (*t.envelopes, 1)),
          { Sound_EnvFilterDepth1, Sound_EnvFilterDepth2, Sound_EnvFilterDest1, Sound_EnvFilterDest2, Sound_EnvFilterShape,
            Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease, Sound_EnvFilterGateLength } },
        { "USER envelope",
          envIds (pageOf<FilterEnvelopePanel> (*t.envelopes, 2)),
          { Sound_Env2Depth1, Sound_Env2Depth2, Sound_Env2Dest1, Sound_Env2Dest2, Sound_Env2Shape, Sound_Env2Attack, Sound_Env2Decay,
            Sound_Env2Sustain, Sound_Env2Release, Sound_Env2GateLength } },
        { "LFO 1",
          lfoIds (pageOf<TrackLFOPanel> (*t.lfos, 0)),
          { Sound_Lfo1Waveform, Sound_Lfo1Depth1, Sound_Lfo1Depth2, Sound_Lfo1Dest1, Sound_Lfo1Dest2, Sound_Lfo1Speed, Sound_Lfo1Mult,
            Sound_Lfo1Start, Sound_Lfo1Fade, Sound_Lfo1Trig } },
        { "LFO 2",
          lfoIds (pageOf<TrackLFOPanel> (*t.lfos, 1)),
          { Sound_Lfo2Waveform, Sound_Lfo2Depth1, Sound_Lfo2Depth2, Sound_Lfo2Dest1, Sound_Lfo2Dest2, Sound_Lfo2Speed, Sound_Lfo2Mult,
            Sound_Lfo2Start, Sound_Lfo2Fade, Sound_Lfo2Trig } },
        { "mixer",
          { mixer.chorusId, mixer.delayId, mixer.reverbId, mixer.ampVolumeId, mixer.trackLevelId },
          { Sound_FxChorusSend, Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpVolume, Kit_TrackLevel3 } },
    };
    // Whole vectors are compared, so two swapped parameters fail just as a missing one does.
    for (const auto& c : cases)
        EXPECT_EQ (c.bound, c.expected) << c.page;

    // The modulation sources' slots, from the sound's own lookups.
    using Lookup = const juce::Identifier& (*) (std::uint64_t);
    // Each row pairs the depth and destination lookups of one source, in the order of the
    // modulator tabs: row 2 is the mod wheel, tab 2 of the set.
    const std::pair<Lookup, Lookup> lookups[] = {
        { getSoundVelocityDepthId, getSoundVelocityDestinationId },     { getSoundPitchBendDepthId, getSoundPitchBendDestinationId },
        { getSoundModWheelDepthId, getSoundModWheelDestinationId },     { getSoundBreathDepthId, getSoundBreathDestinationId },
        { getSoundAftertouchDepthId, getSoundAftertouchDestinationId },
    };
    for (int tab = 0; tab < 5; ++tab)
    {
        auto& content = pageOf<SoundModulationTabContent> (*t.modulators, tab);
        // Stops before the slot loop indexes the boxes, which would run past the end of a shorter
        // vector.
        ASSERT_EQ (content.destinationBoxes.size(), 5u);
        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_EQ (content.depthIds[(size_t) slot], lookups[tab].first ((std::uint64_t) slot)) << tab << " " << slot;
            const auto& box = *content.destinationBoxes[(size_t) slot];
            EXPECT_EQ (box.getParameterId(), lookups[tab].second ((std::uint64_t) slot)) << tab << " " << slot;
            EXPECT_EQ (box.targetTrack, 2);
            // All five modulator pages share index 4; the LFOs and envelopes below use 0 to 3.
            EXPECT_EQ (box.categoryMaskIndex, 4);
        }
    }

    // The envelopes' and LFOs' destination boxes: the track and their source numbers.
    const std::pair<DestinationBox*, int> boxes[] = {
        { &pageOf<FilterEnvelopePanel> (*t.envelopes, 1).destinationA, 2 },
        { &pageOf<FilterEnvelopePanel> (*t.envelopes, 1).destinationB, 2 },
        { &pageOf<FilterEnvelopePanel> (*t.envelopes, 2).destinationA, 3 },
        { &pageOf<FilterEnvelopePanel> (*t.envelopes, 2).destinationB, 3 },
        { &pageOf<TrackLFOPanel> (*t.lfos, 0).destinationA, 0 },
        { &pageOf<TrackLFOPanel> (*t.lfos, 0).destinationB, 0 },
        { &pageOf<TrackLFOPanel> (*t.lfos, 1).destinationA, 1 },
        { &pageOf<TrackLFOPanel> (*t.lfos, 1).destinationB, 1 },
    };
    // Both boxes of a page must carry the same source number. It does not follow the tab order
    // across sets: the LFOs have 0 and 1, the filter and user envelopes 2 and 3.
    for (const auto& [box, source] : boxes)
    {
        EXPECT_EQ (box->targetTrack, 2) << box->getParameterId().toString();
        EXPECT_EQ (box->categoryMaskIndex, source) << box->getParameterId().toString();
    }
}

// The tab, its mixer and its name panel each keep a track index. All three are compared, because a
// clamp applied in only one of them could show one track's sound beside another's level.
TEST (TrackTab, TrackNumbersOutsideTheSoundTracksAreClampedOnceForSoundAndLevel)
{
    auto rig = startedVessikRig();
    // {track asked for, track bound, its level}
    const struct
    {
        // The lower end is tested with -1, the upper end with 3 as the last valid track and 4 as
        // the first one beyond it. Level identifiers count from one, so bound track 3 goes with
        // Kit_TrackLevel4.
        int asked, bound;
        const juce::Identifier* level;
    } cases[] = { { -1, 0, &Kit_TrackLevel1 },
                  { 0, 0, &Kit_TrackLevel1 },
                  { 3, 3, &Kit_TrackLevel4 },
                  { 4, 3, &Kit_TrackLevel4 },
                  { 7, 3, &Kit_TrackLevel4 } };
    for (const auto& c : cases)
    {
        // A fresh tab for each case, since the track is fixed by the constructor.
        TheTrackTab tab (rig->processor(), c.asked);
        EXPECT_EQ (tab.trackIndex, c.bound) << c.asked;
        auto* mixer = dynamic_cast<SoundMixerPanel*> (tab.amp->getContent());
        ASSERT_NE (mixer, nullptr);
        EXPECT_EQ (mixer->trackIndex, c.bound) << c.asked;
        EXPECT_EQ (mixer->trackLevelId, *c.level) << c.asked << ": never the effect track's level";
        EXPECT_EQ (dynamic_cast<SoundNamePanel*> (tab.soundSettings->getContent())->trackIndex, c.bound);
    }
}

TEST (TrackTab, Layout)
{
    TrackTabFixture f;
    auto& t = f.tab;
    // The sections leave a margin of 8 and gaps of 4. Across: 8 + 704 + 4 = 716, and 716 + 276 =
    // 992. Down the left side: filters end at 298, the amp strip runs from 302 to 334, and the
    // LFOs from 338 to 492.
    const std::pair<juce::Component*, R> at1000x500[] = {
        { t.oscillators.get(), { 8, 8, 704, 136 } },    { t.soundSettings.get(), { 716, 8, 276, 136 } },
        { t.modulators.get(), { 716, 148, 276, 344 } }, { t.lfos.get(), { 8, 338, 704, 154 } },
        { t.envelopes.get(), { 376, 148, 336, 186 } },  { t.filters.get(), { 8, 148, 364, 150 } },
        { t.amp.get(), { 8, 302, 364, 32 } },
    };
    for (const auto& [c, r] : at1000x500)
        expectBounds (*c, r, c->getName().toRawUTF8());

    // With no room at all the margins exceed the size, and each section must collapse to an empty
    // rectangle.
    t.setBounds (0, 0, 0, 0);
    for (const auto& [c, r] : at1000x500)
        EXPECT_TRUE (c->getBounds().isEmpty()) << c->getName();

    // The background in the house colour where no section lies.
    t.setBounds (0, 0, 1000, 500);
    const auto image = RenderHarness::snapshot (t, 1000, 500);
    // x = 3 lies within the left margin of 8, so the tab's own fill shows there.
    EXPECT_EQ (image.getPixelAt (3, 250), t.findColour (0x2000100));
}

namespace
{
/** Counts the repaints that reach it from any visible component below. */
struct RepaintCounter : juce::CachedComponentImage
{
    // Draws nothing: the counter is there for the invalidation calls, not as a cache of pixels.
    void paint (juce::Graphics&) override {}
    // JUCE calls this for a repaint of the whole component and invalidate() for a part of it, so
    // both have to count. Returning true lets the repaint carry on as usual.
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;
};

/** Every timer of a component tree fires once, as the message loop would fire them. */
void fireTimers (juce::Component& c)
{
    // Called directly, whether or not the timer is running, so the number of fade steps is exact
    // and does not depend on the clock. Components that are no timers are passed over.
    if (auto* timer = dynamic_cast<juce::Timer*> (&c))
        timer->timerCallback();
    // Hidden children are visited too, so pages behind an unselected tab also get their callback.
    for (auto* child : c.getChildren())
        fireTimers (*child);
}
} // namespace

TEST (TrackTab, IdleTicksOfTheFourTabsWriteRepaintAndAllocateNothing)
{
    auto rig = startedVessikRig();
    houseLookAndFeel();
    // A common parent for all four tabs, giving one place where the repaints of each of them
    // arrive.
    juce::Component root;
    root.setSize (1000, 500);
    std::vector<std::unique_ptr<TheTrackTab>> tabs;
    for (int track = 0; track < 4; ++track)
    {
        tabs.push_back (std::make_unique<TheTrackTab> (rig->processor(), track));
        root.addAndMakeVisible (*tabs.back());
        tabs.back()->setBounds (root.getLocalBounds());
        // JUCE drops the repaints of invisible components, so a hidden section could repaint on
        // each tick without being counted.
        for (auto* c : tabs.back()->getChildren())
            c->setVisible (true);
    }
    root.setVisible (true);
    rig->tick (3);
    for (int i = 0; i < 40; ++i) // every highlight fades within 30 steps
        fireTimers (root);
    EXPECT_TRUE (deliverPostedMessages());
    // Idle: what opening the tabs asked of the instrument has come back and been handled.
    ASSERT_TRUE (rig->waitUntilIdle());

    // The component takes ownership of the image, so this pointer is valid only until the image is
    // replaced or the root is destroyed.
    auto* counter = new RepaintCounter();
    root.setCachedComponentImage (counter);
    counter->count = 0; // the root's own repaint on taking the image
    // The baselines are taken before allocation counting starts, so anything these calls allocate
    // themselves stays out of the result.
    const auto writes = rig->numRealtimeWrites();
    const auto setupWrites = rig->device.receivedWrites().size();
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    // Several rounds, so that work done only on every second or third tick shows up as well.
    for (int i = 0; i < 5; ++i)
    {
        rig->tick();
        fireTimers (root);
    }
    // Switched off before the checks, whose own allocations would otherwise be counted.
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);
    EXPECT_EQ (counter->count, 0) << "nothing repainted";
    // Writes still on their way must arrive before the totals are compared, or a late one would go
    // unnoticed.
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
    EXPECT_EQ (rig->device.receivedWrites().size(), setupWrites);

    // A change from the instrument does repaint.
    rig->model().getKit().getSound (1).setValueFromMachine (Sound_Osc1Level, 100 * 256, false);
    // The counterpart to the zero above: it proves that the counter does see repaints from a page,
    // here OSC 1 of the second tab, whose level moves to step 100.
    rig->tick();
    EXPECT_GT (counter->count, 0);
    // Deletes the counter, which must not be used after this.
    root.setCachedComponentImage (nullptr);
}

TEST (TrackTabPictures, TrackOneAtTwoSizes)
{
    auto rig = startedVessikRig();
    houseLookAndFeel();
    // Values are polled and posted messages delivered before the first picture, so it shows the
    // instrument's settings and not the state at construction.
    TheTrackTab tab (rig->processor(), 0);
    rig->tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    tab.setBounds (0, 0, 1000, 500);
    expectMatchesGolden (RenderHarness::snapshot (tab, 1000, 500), "VessikTrackTab");
    // The same tab is resized, not rebuilt, so the second picture also shows that nothing from the
    // smaller layout stays behind.
    tab.setBounds (0, 0, 1200, 660);
    expectMatchesGolden (RenderHarness::snapshot (tab, 1200, 660), "VessikTrackTab-1200x660");
}
} // namespace tltest
