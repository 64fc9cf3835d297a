// The kit and sound editor, its track and effects tabs, the sample assignment page and the global
// settings page on the simulated instrument.
#include "EditorTestEnvironment.h"

#include "gui_korrim/GlobalConfig.h"
#include "gui_korrim/MidiSettingsPanels.h"
#include "gui_shared/GlobalSlotPanel.h"
#include "gui_korrim/KorrimKitSoundEditor.h"
#include "gui_korrim/LfoPanels.h"
#include "gui_korrim/SamplePanel.h"
#include "gui_korrim/AmpEnvelopePanel.h"
#include "gui_korrim/EffectPanels.h"
#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/MixerConfigPanel.h"
#include "gui_korrim/ModulationTabContent.h"
#include "gui_korrim/SampleSelectionComponent.h"
#include "gui_korrim/SoundNamePanel.h"
#include "gui_korrim/SynthPanel.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;

namespace
{
// Keeps the order of the input, so comparing the joined text checks the sequence of the
// identifiers as well as their presence.
juce::StringArray names (const std::vector<juce::Identifier>& ids)
{
    juce::StringArray out;
    for (const auto& id : ids)
        out.add (id.toString());
    return out;
}

// The showcase is handed over through the prepareDevice hook in the options, not applied to the
// returned rig. The caller owns the rig and has to declare it before any editor built on
// rig->processor(): locals are destroyed in reverse order, so the editor then goes first, while
// its processor is still there.
std::unique_ptr<KorrimEditorRig> showcaseRig()
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    return startedRig (options);
}
} // namespace

TEST (KorrimKitSoundEditor, TabsFollowTheEditTrackAndTheKitName)
{
    auto rig = showcaseRig();
    KorrimKitSoundEditor editor (rig->processor());
    editor.setSize (1200, 728);
    auto& bar = editor.getTabs().getTabbedButtonBar();
    // One kit tab, twelve track tabs and one effects tab. Raw track n therefore sits at tab index
    // n + 1, and raw value 12 lands on "FX" at index 13. The cases below rely on this offset.
    ASSERT_EQ (bar.getNumTabs(), 14);
    juce::StringArray expected { "KIT" };
    for (const auto* n : { "BD 1", "SD 2", "RS 3", "CP 4", "BT 5", "LT 6", "MT 7", "HT 8", "CH 9", "OH 10", "CY 11", "CB 12", "FX" })
        expected.add (n);
    // The placeholder "KIT" in the expected text is replaced by whatever the first tab shows, so
    // this line checks only tabs 1 to 13 and their order. The title of the kit tab depends on the
    // loaded kit and gets its own check once a known name has been set.
    EXPECT_EQ (bar.getTabNames().joinIntoString (","), expected.joinIntoString (",").replace ("KIT", bar.getTabNames()[0]));

    rig->model().getKit().setStringValueFromMachine (Kit_Name, "Deep kit");
    // Raw track 2 belongs to tab index 3, "RS 3". The name and the track are both set before the
    // tick, so the checks after it cover two independent updates. The kit name is expected in
    // upper case behind "KIT - ".
    rig->model().getSettings().setValueFromMachine (Settings_ActiveEditTrack, 2, false);
    rig->tick (2);
    EXPECT_EQ (bar.getTabNames()[0], "KIT - DEEP KIT");
    EXPECT_EQ (bar.getCurrentTabName(), "RS 3");

    // Raw track numbers 0..12 select tab value + 1; anything else changes nothing.
    struct Case
    {
        int value;
        const char* tab;
    };
    // The order of the cases matters. 0 first selects "BD 1", and the three invalid values after
    // it must leave that tab in place: with the + 1 offset, 13 would point to index 14 past the
    // end and -1 to the kit tab at index 0. The closing 11 shows that a valid value still works
    // after the rejected ones.
    const Case cases[] = { { 12, "FX" }, { 0, "BD 1" }, { 13, "BD 1" }, { -1, "BD 1" }, { 200, "BD 1" }, { 11, "CB 12" } };
    for (const auto& c : cases)
    {
        // The callback is called directly, so the tab must have changed by the time it returns,
        // and no tick is needed between the cases.
        editor.onEditTrackChanged (Settings_ActiveEditTrack, c.value);
        EXPECT_EQ (bar.getCurrentTabName(), juce::String (c.tab)) << c.value;
    }
}

TEST (KorrimKitSoundEditor, SelectedTabSetsTheSelectedTrackAndTheKeyboardTab)
{
    auto rig = showcaseRig();
    KorrimKitSoundEditor editor (rig->processor());
    auto& state = rig->processor().getVolatileState();
    struct Case
    {
        int tab, track;
    };
    // Track tabs 1 to 12 give track = tab - 1, for example tab 7 gives 6. The kit tab and the
    // effects tab have no track and give -1, so tab 13 must not turn into 12. Neighbouring cases
    // name different tabs because the tab bar reports nothing when the current index is set again.
    for (const auto& c : { Case { 12, 11 }, Case { 13, -1 }, Case { 1, 0 }, Case { 0, -1 }, Case { 7, 6 } })
    {
        editor.getTabs().getTabbedButtonBar().setCurrentTabIndex (c.tab);
        // Posted messages are run before the state is read, so a tab change that is passed on
        // through the message queue has arrived by then.
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (state.getSelectedTrack(), c.track) << c.tab;
        EXPECT_EQ (state.kitEditorTab.load(), c.tab);
    }
}

TEST (KorrimKitSoundEditor, EveryPageGetsItsIdentifiersInOrder)
{
    auto rig = showcaseRig();
    KorrimKitSoundEditor editor (rig->processor());
    // The argument counts tracks from 0, so 4 is the tab titled "BT 5". The same number is used
    // for getSound (4) further down, which is how the page and the model are compared for one
    // track.
    auto* track = editor.getTrackTab (4);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->track, 4);
    auto* fx = editor.getFxTab();
    ASSERT_NE (fx, nullptr);
    auto join = [] (std::initializer_list<juce::Identifier> list)
    { return names (std::vector<juce::Identifier> (list)).joinIntoString (","); };

    // The pages, each with the identifiers it bound, in the order the tab hands them over.
    ASSERT_TRUE (track->synthPage && track->soundNamePage && track->mixerConfigPage && track->filterEnvelopePage &&
                 track->ampEnvelopePage && track->velocityPage && track->aftertouchPage);
    // The case table below reads the identifiers through these pointers while it is being built. A
    // missing page has to end the test here, before one of them is dereferenced.
    ASSERT_TRUE (fx->compressor && fx->distortion && fx->delay && fx->reverb);
    struct Case
    {
        zandorix::Panel* page;
        juce::String bound;
        const char* ids;
        int hue;
    };
    auto* name = track->soundNamePage;
    auto* config = track->mixerConfigPage;
    auto* env = track->filterEnvelopePage;
    auto* amp = track->ampEnvelopePage;
    // Each row compares the identifiers a page really holds, read member by member, with the
    // expected parameter names. Two identifiers that are swapped fail just like a missing one,
    // because the comparison is on the joined text. The velocity and aftertouch rows leave both
    // texts empty, so for them only the hue is checked.
    const Case cases[] = {
        { name, join ({ name->nameId, name->sampleFlagId, name->synthFlagId }),
          "Sound_Name,Sound_ChromaticEnabledSample,Sound_ChromaticEnabledSynth", 9 },
        { config, join ({ config->parameterId }), "Sound_VelocityVolMode", 8 },
        { env,
          join ({ env->attackId, env->decayId, env->sustainId, env->releaseId, env->restartId, env->resonanceId, env->frequencyId,
                  env->envDepthId, env->filterTypeId }),
          "Sound_FilterAttack,Sound_FilterDecay,Sound_FilterSustain,Sound_FilterRelease,Sound_FilterEnvRestart,Sound_FilterResonance,"
          "Sound_FilterFrequency,Sound_FilterEnvDepth,Sound_FilterType",
          11 },
        { amp,
          join ({ amp->attackId, amp->holdId, amp->decayId, amp->overdriveId, amp->panId, amp->accentId, amp->levelId, amp->reverbSendId,
                  amp->delaySendId }),
          "Sound_AmpAttack,Sound_AmpHold,Sound_AmpDecay,Sound_AmpOverdrive,Sound_AmpPan,Sound_AccentLevel,Sound_AmpVolume,"
          "Sound_AmpReverbSend,Sound_AmpDelaySend",
          13 },
        { fx->compressor,
          join ({ fx->compressor->thresholdId, fx->compressor->makeupGainId, fx->compressor->mixId, fx->compressor->ratioId,
                  fx->compressor->sidechainEqId, fx->compressor->attackId, fx->compressor->releaseId, fx->compressor->volumeId }),
          "FX_CompressorThreshold,FX_CompressorMakeupGain,FX_CompressorMix,FX_CompressorRatio,FX_CompressorSidechainEq,"
          "FX_CompressorAttack,FX_CompressorRelease,FX_CompressorVolume",
          10 },
        { fx->distortion,
          join ({ fx->distortion->amountId, fx->distortion->symmetryId, fx->distortion->delayRoutingId, fx->distortion->reverbRoutingId }),
          "FX_DistAmount,FX_DistSymmetry,FX_DelayDistComp,FX_ReverbDistComp", 13 },
        { fx->delay,
          join ({ fx->delay->timeId, fx->delay->feedbackId, fx->delay->highPassId, fx->delay->lowPassId, fx->delay->widthId,
                  fx->delay->pingPongId, fx->delay->reverbSendId, fx->delay->volumeId, fx->delay->overdriveId }),
          "FX_DelayTime,FX_DelayFeedback,FX_DelayHpFilter,FX_DelayLpFilter,FX_DelayWidth,FX_DelayPingPong,FX_DelayReverbSend,"
          "FX_DelayVolume,FX_DelayOverdrive",
          11 },
        { fx->reverb,
          join ({ fx->reverb->preDelayId, fx->reverb->decayTimeId, fx->reverb->shelvingFrequencyId, fx->reverb->shelvingGainId,
                  fx->reverb->lowPassId, fx->reverb->highPassId, fx->reverb->volumeId }),
          "FX_ReverbPreDelay,FX_ReverbDecayTime,FX_ReverbShelvingFrequency,FX_ReverbShelvingGain,FX_ReverbLpFilter,FX_ReverbHpFilter,"
          "FX_ReverbVolume",
          14 },
        { track->velocityPage, {}, "", 12 },
        { track->aftertouchPage, {}, "", 12 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.bound, juce::String (c.ids));
        EXPECT_EQ (c.page->hue, c.hue) << c.ids;
    }
    // Both pages share hue 12 and have no identifiers in the table above, so this line is what
    // tells them apart: their first depth parameter must differ.
    EXPECT_NE (track->velocityPage->depthIds[0], track->aftertouchPage->depthIds[0]);

    // The machine page shows the track's current machine and every machine panel it holds takes hue 14.
    int machine = -1;
    // The machine type is read from the model and not written as a constant, so the test holds for
    // whatever machine the showcase puts on track 4. The start value of -1 is overwritten by a
    // successful read.
    ASSERT_TRUE (rig->model().getKit().getSound (4).getValue (Sound_MachineType, machine));
    rig->tick (2);
    EXPECT_EQ (track->synthPage->getCurrentType(), machine);
    ASSERT_FALSE (track->synthPage->getPanels().empty());
    for (const auto& entry : track->synthPage->getPanels())
    {
        // The panels are held through a common base type, so the hue is reached with a cast at run
        // time. A panel that does not derive from HasHue is passed over.
        if (auto* hued = dynamic_cast<HasHue*> (entry.second.get()))
        {
            EXPECT_EQ (hued->hue, 14) << entry.first;
        }
    }

    // The pages follow the instrument.
    const double panBefore = amp->pan.getValue();
    // 100 << 8 is 25600. The test compares only with the value noted before, so it shows that the
    // control follows the model without fixing how the raw number is scaled for display.
    rig->model().getKit().getSound (4).setValueFromMachine (Sound_AmpPan, 100 << 8, false);
    rig->tick (2);
    EXPECT_NE (amp->pan.getValue(), panBefore);
}

// The sample and LFO pages get their identifiers in order.
TEST (KorrimKitSoundEditor, ListingPagesGetTheirIdentifiersInOrder)
{
    auto rig = showcaseRig();
    KorrimKitSoundEditor editor (rig->processor());
    auto* track = editor.getTrackTab (4);
    struct Case
    {
        // There is one constructor per page type because the identifiers are fetched through the
        // concrete type, while the row afterwards keeps just a Panel pointer. The null test is
        // needed here since the table is built before the loop asserts that the page exists; a
        // null page leaves the list empty.
        Case (SamplePanel* p, const char* i, int h) : page (p), ids (i), hue (h)
        {
            if (p != nullptr)
                got = p->getParameterIds();
        }
        Case (LfoPage* p, const char* i, int h) : page (p), ids (i), hue (h)
        {
            if (p != nullptr)
                got = p->getParameterIds();
        }
        zandorix::Panel* page;
        const char* ids;
        int hue;
        std::vector<juce::Identifier> got;
    };
    // The track LFO and the effects LFO are expected to list the same eight parameters in the same
    // order, differing only in the prefix Sound_ or FX_.
    const Case cases[] = {
        { track->samplePage,
          "Sound_SampleTune,Sound_SampleFineTune,Sound_SampleBitReduction,Sound_SampleStart,Sound_SampleEnd,Sound_SampleLoop,"
          "Sound_SampleLevel,Sound_SampleSlot",
          10 },
        { track->lfoPage,
          "Sound_LfoSpeed,Sound_LfoMult,Sound_LfoFade,Sound_LfoTrig,Sound_LfoStart,Sound_LfoWaveform,Sound_LfoDest,Sound_LfoDepth", 12 },
        { editor.getFxTab()->lfo, "FX_LfoSpeed,FX_LfoMult,FX_LfoFade,FX_LfoTrig,FX_LfoStart,FX_LfoWaveform,FX_LfoDest,FX_LfoDepth", 12 },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.page, nullptr);
        EXPECT_EQ (names (c.got).joinIntoString (","), juce::String (c.ids));
        EXPECT_EQ (c.page->hue, c.hue) << c.ids;
    }
}

TEST (KorrimKitSoundEditor, TrackAndEffectsTabLayout)
{
    auto rig = showcaseRig();
    KorrimKitSoundEditor editor (rig->processor());
    auto* track = editor.getTrackTab (0);
    track->setSize (1200, 712);
    using R = juce::Rectangle<int>;
    // The numbers follow from gaps of 4 pixels. In the top row 4 + 916 = 920, the next panel
    // starts at 924 and ends at 1196, which leaves 4 at the right edge of 1200. The row ends at 8
    // + 84 = 92, so the panels below start at 96.
    EXPECT_EQ (track->soundSettingsPanel.getBounds(), R (4, 8, 916, 84));
    EXPECT_EQ (track->configurationPanel.getBounds(), R (924, 8, 272, 84));
    EXPECT_EQ (track->synthPanel.getBounds(), R (4, 96, 676, 118));
    EXPECT_EQ (track->sampleTabs.getBounds(), R (4, 218, 676, 216));
    // The left column ends at 438 + 150 = 588, the same line as the two envelope panels with 96 +
    // 492. A change to one height in the left column has to be balanced by another to keep the
    // bottoms level.
    EXPECT_EQ (track->modulatorsTabs.getBounds(), R (4, 438, 676, 150));
    EXPECT_EQ (track->filterEnvelopePanel.getBounds(), R (684, 96, 236, 492));
    EXPECT_EQ (track->ampEnvelopePanel.getBounds(), R (924, 96, 272, 492));
    track->setSize (100, 50); // too small: every size clamped, none negative
    for (auto* c : track->getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);

    auto* fx = editor.getFxTab();
    fx->setSize (1200, 712);
    // This gives 631. The two panels that take up the remaining height both end at 611: distortion
    // with 408 + 203 and compressor with 288 + 323. The other effects panels have fixed heights.
    const int inner = 712 - 81;
    EXPECT_EQ (fx->delayPanel.getBounds(), R (4, 8, 800, 196));
    EXPECT_EQ (fx->reverbPanel.getBounds(), R (4, 208, 800, 196));
    EXPECT_EQ (fx->distortionPanel.getBounds(), R (4, 408, 800, inner - 428));
    EXPECT_EQ (fx->lfoPanel.getBounds(), R (808, 8, 388, 276));
    EXPECT_EQ (fx->compressorPanel.getBounds(), R (808, 288, 388, inner - 308));
}

TEST (KorrimKitSoundEditor, NoTabsUnderAForeignLookAndFeel)
{
    auto rig = showcaseRig();
    juce::LookAndFeel_V4 plain;
    // The default look and feel is shared by the whole process, so the old one is remembered and
    // set again at the end; otherwise later tests would run with this one, which is a local
    // object.
    auto* previous = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&plain);
    {
        // The inner block destroys the editor while the plain look and feel is still the default,
        // before the old one returns. The check is an EXPECT, which does not leave the function,
        // so the restoring line runs even when it fails.
        KorrimKitSoundEditor editor (rig->processor());
        EXPECT_EQ (editor.getTabs().getNumTabs(), 0);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (previous);
}

// ---------------------------------------------------------------------------------------------------------------------

TEST (SampleSelectionComponent, RowAndSlotValueFollowEachOtherWithoutEcho)
{
    auto rig = showcaseRig();
    auto& sound = rig->model().getKit().getSound (1);
    SampleSelectionComponent page (rig->processor(), sound, Sound_SampleSlot);
    page.setSize (600, 300);
    // The page splits its width of 600 inside a border of 1 pixel: the slot table covers 1 to 299,
    // and the storage table follows without a gap and ends at 599.
    EXPECT_EQ (page.slotTable.getBounds(), juce::Rectangle<int> (1, 1, 298, 298));
    EXPECT_EQ (page.storageTable.getBounds(), juce::Rectangle<int> (299, 1, 300, 298));
    rig->tick (2);

    // Reads the model afresh on each call, so the checks see the stored value and not the state of
    // the table.
    auto slotOf = [&]
    {
        int v = -1;
        sound.getValue (Sound_SampleSlot, v);
        return v;
    };

    // From the instrument: row 5, scrolled into view, nothing written back.
    const auto writes = rig->numRealtimeWrites();
    // A slot is stored as row * 256, so 1280 means row 5. The write counter was read just before
    // this line, after the first tick, so writes from the start-up are not counted as an echo.
    sound.setValueFromMachine (Sound_SampleSlot, 1280, false);
    rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 5);
    EXPECT_EQ (page.slotTable.getNumSelectedRows(), 1);
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
    // Row 120 is 30720 and lies far below row 5 in a table 298 pixels high, so selecting it is not
    // enough: the table has to scroll as well.
    sound.setValueFromMachine (Sound_SampleSlot, 120 * 256, false);
    rig->tick (2);
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 120);
    const auto visible = page.slotTable.getViewport()->getViewArea();
    // The view area is in the coordinates of the scrolled content, where row 120 reaches from 120
    // to 121 row heights. Both edges must lie inside, so a row that is cut off does not count as
    // visible.
    EXPECT_TRUE (visible.getY() <= 120 * page.slotTable.getRowHeight() && visible.getBottom() >= 121 * page.slotTable.getRowHeight());

    // From the table: selecting row 7 writes 1792; clearing the selection writes nothing.
    page.slotTable.selectRow (7);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (slotOf(), 7 * 256);
    page.slotTable.deselectAllRows();
    EXPECT_TRUE (deliverPostedMessages());
    // An empty selection has no row to store, so the value stays at 1792 and does not fall back to
    // 0, which would be row 0.
    EXPECT_EQ (slotOf(), 7 * 256);
    // A value beyond the rows leaves the selection empty.
    page.onDataChanged (&sound, Sound_SampleSlot, 300 * 256);
    EXPECT_EQ (page.slotTable.getNumSelectedRows(), 0);
}

TEST (SampleSelectionComponent, ThreeFilesDroppedOnRow126ReachTheInstrument)
{
    auto rig = showcaseRig();
    SampleSelectionComponent page (rig->processor(), rig->model().getKit().getSound (0), Sound_SampleSlot);
    page.setSize (600, 300);
    auto& table = page.slotTable;
    // The row has to be on screen first, because the drop position below is worked out from the
    // scroll position this call leaves behind.
    table.scrollToEnsureRowIsOnscreen (126);
    auto* viewport = table.getViewport();
    // Turns the row into a point of the table: the top of the viewport, plus the top of the row in
    // the scrolled content, minus the distance scrolled, plus 2 pixels to land inside the row and
    // not on its border.
    const juce::Point<int> at { 10, viewport->getY() + 126 * table.getRowHeight() - viewport->getViewPositionY() + 2 };
    // A dragged sample is an array of name, hash and size. The numbers are 64 bits wide because a
    // hash such as 0xa0b0c0d0 does not fit into a signed 32-bit value.
    juce::Array<juce::var> files { juce::Array<juce::var> { "a.wav", (juce::int64) 0x01020304, (juce::int64) 1000 },
                                   juce::Array<juce::var> { "b.wav", (juce::int64) 0xa0b0c0d0, (juce::int64) 2000 },
                                   juce::Array<juce::var> { "c.wav", (juce::int64) 5, (juce::int64) 3000 } };
    // Storage commands sent before the drop are skipped by starting from this count.
    const auto before = rig->device.storageCommands().size();
    // The move comes before the drop, as in a real drag; it is the step that makes the table note
    // its target row.
    table.itemDragMove ({ files, nullptr, at });
    table.itemDropped ({ files, nullptr, at });

    std::vector<TlSim::PortTransaction> loads;
    // waitUntil may call this many times, so the list is emptied and built again from the first
    // command after the drop. Appending to the old list would count a load twice.
    const auto collect = [&]
    {
        loads.clear();
        const auto all = rig->device.storageCommands();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].command == 67 && all[i].dataType == 34)
                loads.push_back (all[i]);
        return loads.size() >= 2;
    };
    ASSERT_TRUE (waitUntil (collect, 5000));
    // Two loads are enough to end the wait above, but a wrong third one could still be on its way.
    // Waiting for the rig to be idle and collecting once more makes the count of exactly two
    // meaningful.
    ASSERT_TRUE (rig->waitUntilIdle());
    collect();
    ASSERT_EQ (loads.size(), 2u);
    // The files take consecutive slots from the target row on. The third would need slot 128, past
    // the last one, and is left out.
    EXPECT_EQ (loads[0].argument, 126);
    EXPECT_EQ (loads[1].argument, 127);
    // The hash comes first and the size second, both with the highest byte first: 1000 is 0x3e8
    // and 2000 is 0x7d0. Just these eight bytes of the payload are compared.
    const std::vector<uint8_t> first { 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x03, 0xe8 };
    const std::vector<uint8_t> second { 0xa0, 0xb0, 0xc0, 0xd0, 0x00, 0x00, 0x07, 0xd0 };
    EXPECT_EQ (std::vector<uint8_t> (loads[0].payload.begin(), loads[0].payload.begin() + 8), first);
    EXPECT_EQ (std::vector<uint8_t> (loads[1].payload.begin(), loads[1].payload.begin() + 8), second);
}

// ---------------------------------------------------------------------------------------------------------------------

TEST (GlobalConfig, SevenPanelsInFourColumns)
{
    auto rig = showcaseRig();
    GlobalConfig page (rig->processor());
    page.setSize (1200, 728);
    using R = juce::Rectangle<int>;
    struct Case
    {
        // Held by reference, so the loop at the end of the test reads the widths after the second
        // setSize and not a copy of the first layout.
        Zandorix::StaticPanel& panel;
        const char* title;
        R bounds;
    };
    // The columns start at 5, 305, 605 and 905: 296 pixels wide with a gap of 4, the last one 290
    // wide so that it ends at 1195. Stacked panels keep the same gap, for example 36 + 200 + 4 =
    // 240.
    const Case cases[] = {
        { page.globalSlotPanel, "GLOBAL SLOT", R (5, 36, 296, 200) },
        { page.midiSyncPanel, "MIDI SYNC", R (5, 240, 296, 200) },
        { page.clickPanel, "CLICK TRACK", R (5, 444, 296, 182) },
        { page.midiChannelsPanel, "MIDI CHANNELS", R (305, 36, 296, 596) },
        { page.midiPortConfigPanel, "MIDI PORT CONFIG", R (605, 36, 296, 396) },
        { page.sequencerConfigPanel, "SEQUENCER CONFIG", R (605, 436, 296, 196) },
        { page.voiceRoutingPanel, "VOICE ROUTING", R (905, 36, 290, 596) },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.panel.getBounds(), c.bounds) << c.title;
        EXPECT_EQ (c.panel.getName(), juce::String (c.title));
        ASSERT_NE (c.panel.getContent(), nullptr);
    }
    EXPECT_EQ (page.globalSlot->hue, 9);
    EXPECT_EQ (page.midiChannels->hue, 4);
    page.setSize (10, 10); // narrower than the margins: nothing negative
    for (const auto& c : cases)
        EXPECT_GE (c.panel.getWidth(), 0);
}
} // namespace tltest
