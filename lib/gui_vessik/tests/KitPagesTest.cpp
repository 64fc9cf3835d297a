/*
 * Tests the pages of the kit tab (mixer, poly configuration, voice routing and performance macros)
 * against a running rig, in both directions. One way, a control is set with a synchronous
 * notification and the stored value is read on the next line. The other way, a value is stored as
 * the instrument would report it, and the rig is ticked so that the page picks it up. That a page
 * does not write is shown by an unchanged stored value or by a count of realtime writes closed off
 * with a marker. Layout tests compare pixel bounds at chosen sizes, and the last test reads the
 * drawn colours.
 */
#include "VessikTestEnvironment.h"

#include "GuiTestEnvironment.h"

#include "gui_vessik/MixerPanel.h"
#include "gui_vessik/ModulationContents.h"
#include "gui_vessik/PerformancePanel.h"
#include "gui_vessik/PolyConfig.h"
#include "gui_vessik/VoiceRouting.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
// Each test builds its pages as locals on this rig, so they are gone before the rig is destroyed.
class KitPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { rig = startedVessikRig(); }

    Kit& kit() { return rig->model().getKit(); }
    Settings& settings() { return rig->model().getSettings(); }

    /** A value as the instrument reports it, seen by the pages after the next polls. */
    void fromDevice (MachineDataObject& object, const juce::Identifier& id, int value)
    {
        // A failed assertion returns from this helper alone; the calling test carries on.
        ASSERT_TRUE (object.setValueFromMachine (id, value, false)) << id.toString();
        rig->tick (2);
    }
    /** The same, stored as it comes (no clamping to the registered range), as a hostile instrument may. */
    void plainFromDevice (MachineDataObject& object, const juce::Identifier& id, int value)
    {
        ASSERT_TRUE (object.setPlainValueFromMachine (id, value)) << id.toString();
        rig->tick (2);
    }

    /** Writes a kit level as a marker and waits until it is the only realtime write since `from`. */
    void expectOnlyTheMarkerAfter (std::size_t from)
    {
        // 77 << 8 is 19712, level 77 in the stored scale of 256 per step.
        kit().setValueFromGui2 (Kit_TrackLevel1, 77 << 8);
        ASSERT_TRUE (rig->waitForRealtimeWrite (from, [] (const RealtimeWrite& w) { return w.dataType == 14; }));
        // Take `from` before the step under test. A write by the page would make the count from +
        // 2 or more.
        EXPECT_EQ (rig->numRealtimeWrites(), from + 1);
    }

    std::unique_ptr<VessikEditorRig> rig;
};
} // namespace

//==============================================================================
TEST_F (KitPagesTest, MixerStripsConvertLevelPanAndMute)
{
    MixerPanel mixer (rig->processor());
    mixer.setSize (332, 288);
    rig->tick (2);
    // Index 1 is the second track. Its strip works on three objects: the level is in the kit, the
    // pan in the track's sound and the mute in the settings.
    auto& strip = *mixer.tracks[1];
    auto& sound = kit().getSound (1);

    // Levels are stored at 256 per step, so 25600 shows as 100 and the top value 127 is stored as
    // 32512.
    fromDevice (kit(), Kit_TrackLevel2, 25600);
    EXPECT_EQ (strip.level.getValue(), 100.0);
    strip.level.setValue (127.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_TrackLevel2), 32512);
    // Moved off the default first, so that the double click has something to restore.
    strip.level.setValue (0.0, juce::sendNotificationSync);
    doubleClickOn (strip.level);
    EXPECT_EQ (strip.level.getValue(), 100.0);
    EXPECT_EQ (valueOf (kit(), Kit_TrackLevel2), 25600);

    fromDevice (sound, Sound_AmpPan, 16384);
    EXPECT_EQ (strip.pan.getValue(), 0.0);
    // The pan shows the stored step less 64: -64 is stored as 0, 63 as 127 * 256 = 32512 and 10 as
    // 74 * 256 = 18944. The centre is 16384.
    for (const auto& [shown, stored] : { std::pair { -64, 0 }, std::pair { 63, 32512 }, std::pair { 10, 74 << 8 } })
    {
        strip.pan.setValue (shown, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (sound, Sound_AmpPan), stored) << shown;
    }
    doubleClickOn (strip.pan);
    EXPECT_EQ (strip.pan.getValue(), 0.0);
    EXPECT_EQ (valueOf (sound, Sound_AmpPan), 16384);

    // Mutes: on above 128 (the instrument's record gives 256 for muted).
    for (const auto& [stored, on] : { std::pair { 128, false }, std::pair { 129, true }, std::pair { 256, true }, std::pair { 0, false },
                                      std::pair { 40000, true }, std::pair { -5, false } })
    {
        // Stored without clamping, because 40000 and -5 have to reach the button as they are.
        plainFromDevice (settings(), Settings_TrackMute2, stored);
        EXPECT_EQ (strip.mute.getToggleState(), on) << stored;
        // Showing 129 as muted must not turn the stored value into 256; that happens on a click
        // alone.
        EXPECT_EQ (valueOf (settings(), Settings_TrackMute2), stored) << "not written back";
    }
    // The loop ended on -5, which shows as not muted, so this is a real change and the button
    // notifies.
    strip.mute.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (settings(), Settings_TrackMute2), 256);
    strip.mute.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (settings(), Settings_TrackMute2), 0);

    // The other strips stay on their own parameters.
    mixer.tracks[3]->level.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_TrackLevel4), 5 << 8);
    EXPECT_EQ (valueOf (kit(), Kit_TrackLevel2), 25600);
}

TEST_F (KitPagesTest, EffectsStripFollowsItsLevelAndMuteAndItsPanWritesNothing)
{
    MixerPanel mixer (rig->processor());
    mixer.setSize (332, 288);
    rig->tick (2);
    auto& fx = *mixer.fx;
    EXPECT_EQ (fx.name.getText(), "FX");

    // The effects strip stands next to track 4. Remembering that track's pan shows whether the
    // effects knob has reached a neighbour's sound.
    const int trackFourPan = valueOf (kit().getSound (3), Sound_AmpPan);
    const auto writes = rig->numRealtimeWrites();
    fx.pan.setValue (-40.0, juce::sendNotificationSync);
    fx.pan.setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit().getSound (3), Sound_AmpPan), trackFourPan);
    expectOnlyTheMarkerAfter (writes);
    // The opposite direction: a pan reported for track 4 must leave the effects knob at its last
    // value, 12.
    fromDevice (kit().getSound (3), Sound_AmpPan, 0);
    EXPECT_EQ (fx.pan.getValue(), 12.0) << "follows no parameter";

    fromDevice (kit(), Kit_TrackLevelFx, 50 << 8);
    EXPECT_EQ (fx.level.getValue(), 50.0);
    fx.level.setValue (60.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_TrackLevelFx), 60 << 8);
    // The effects mute goes by the same values as the track mutes: 256 shows as on, and switching
    // off writes 0.
    plainFromDevice (settings(), Settings_TrackMuteFx, 256);
    EXPECT_TRUE (fx.mute.getToggleState());
    fx.mute.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (settings(), Settings_TrackMuteFx), 0);
}

TEST_F (KitPagesTest, MixerLayoutAndNames)
{
    MixerPanel mixer (rig->processor());
    mixer.setSize (332, 288);
    // Slots are 62 wide after a margin of 8, and a strip is inset by 2 on either side, which gives
    // 8 + 62 * t + 2 and a width of 58.
    const int xs[] = { 10, 72, 134, 196 };
    for (int t = 0; t < 4; ++t)
    {
        auto& strip = *mixer.tracks[(std::size_t) t];
        EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (xs[t], 10, 58, 268)) << t;
        EXPECT_EQ (strip.getName(), "Track" + juce::String (t));
        EXPECT_EQ (strip.getComponentID(), "MixerChannel");
        EXPECT_EQ (strip.name.getText(), "Track " + juce::String (t + 1));
    }
    // The fifth slot is set against the right margin and does not follow the fourth: 332 - 8 - 62
    // + 2 = 264, where steps of 62 would give 258.
    EXPECT_EQ (mixer.fx->getBounds(), juce::Rectangle<int> (264, 10, 58, 268));
    EXPECT_EQ (mixer.fx->getName(), "Fx");
    EXPECT_EQ (mixer.fx->getComponentID(), "MixerChannel");

    auto& strip = *mixer.tracks[0];
    EXPECT_EQ (strip.name.getBounds(), juce::Rectangle<int> (0, 0, 58, 24));
    EXPECT_EQ (strip.mute.getBounds(), juce::Rectangle<int> (18, 29, 22, 22));
    EXPECT_EQ (strip.pan.getBounds(), juce::Rectangle<int> (2, 56, 54, 16));
    EXPECT_EQ (strip.level.getBounds(), juce::Rectangle<int> (23, 80, 12, 268 - 76 - 12));
    EXPECT_EQ (strip.level.getTooltip(), "Change the volume of the track.");
    EXPECT_EQ (strip.mute.getTooltip(), "Toggle to mute this track.");

    // Narrower than five slots: the effects strip takes what is left of the fifth, at the right end.
    mixer.setSize (300, 288);
    // The inner width is 284. Four slots take 248 and leave 36, or 32 once inset.
    EXPECT_EQ (mixer.fx->getBounds(), juce::Rectangle<int> (300 - 8 - 36 + 2, 10, 32, 268));
    mixer.setSize (200, 20);
    EXPECT_EQ (mixer.fx->getWidth(), 0);
    EXPECT_EQ (mixer.tracks[3]->getWidth(), 0);
    // The inner width is 184, so after two slots of 62 the third gets 60, or 56 once inset, and
    // nothing is left for the others. The margins use up the whole height of 20.
    EXPECT_EQ (mixer.tracks[2]->getBounds(), juce::Rectangle<int> (134, 10, 56, 0));
}

//==============================================================================
TEST_F (KitPagesTest, PolyInfoTextFollowsGroupAndTrackSounds)
{
    struct Case
    {
        int group;
        bool trackSounds;
        const char* text;
    };
    // Bit k of the group stands for track k + 1, and the number of set bits is the number of
    // notes: 7 is tracks 1 to 3 with three notes, 10 is tracks 2 and 4. A single bit such as 8
    // shares voices with nobody and reads like 0. Bits above the lowest four are ignored, so 0x73
    // reads like 3.
    const Case cases[] = {
        { 3, false,
          "Tracks 3, 4 play monophonic notes only.\n\nTracks 1, 2 can play up to 2-note poly chords. Poly notes will play with "
          "the sound from the triggered source track." },
        { 7, true,
          "Track 4 plays monophonic notes only.\n\nTracks 1, 2, 3 can play up to 3-note poly chords. Poly notes will play with "
          "the sound from the (borrowed) track voices." },
        { 10, false,
          "Tracks 1, 3 play monophonic notes only.\n\nTracks 2, 4 can play up to 2-note poly chords. Poly notes will play "
          "with the sound from the triggered source track." },
        { 0, false, "All tracks play monophonic notes only." },
        { 8, true, "All tracks play monophonic notes only." },
        { 15, false, "All tracks play up to 4-note poly chords. \n\nPoly notes will play with the sound from the triggered source track." },
        { 15, true, "All tracks play up to 4-note poly chords. \n\nPoly notes will play with the sound from the (borrowed) track voices." },
        { 0x73, false,
          "Tracks 3, 4 play monophonic notes only.\n\nTracks 1, 2 can play up to 2-note poly chords. Poly notes will play "
          "with the sound from the triggered source track." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PolyConfig::infoText (c.group, c.trackSounds), c.text) << c.group;

    PolyConfig poly (rig->processor(), kit());
    poly.setSize (312, 480);
    fromDevice (kit(), Kit_PolyUseTrackSounds, 1);
    fromDevice (kit(), Kit_PolyGroup, 7);
    EXPECT_EQ (poly.info.getText(), PolyConfig::infoText (7, true));
    EXPECT_TRUE (poly.trackSounds.getToggleState());
    // Group 7 has bits 0 to 2 set, which lights the first three buttons.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (poly.voiceButtons[(std::size_t) k]->getToggleState(), k < 3) << k;
    poly.trackSounds.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyUseTrackSounds), 0);
    EXPECT_EQ (poly.info.getText(), PolyConfig::infoText (7, true)) << "composed again when the instrument reports";
    rig->tick (2);
    EXPECT_EQ (poly.info.getText(), PolyConfig::infoText (7, false));
}

TEST_F (KitPagesTest, PolyButtonsAndKnobsWritePlainValues)
{
    PolyConfig poly (rig->processor(), kit());
    poly.setSize (312, 480);
    // Starting from bit 0, the third button adds bit 2: 1 + 4 = 5. Switching it off takes away
    // that bit alone and leaves 1.
    fromDevice (kit(), Kit_PolyGroup, 1);
    auto& voice3 = *poly.voiceButtons[2];
    voice3.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyGroup), 5);
    voice3.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyGroup), 1);

    // Another mode comes first, so that lighting the fourth button is a change and the earlier
    // choice has to go out.
    fromDevice (kit(), Kit_PolyMode, 1);
    auto& unison = *poly.allocationButtons[3];
    unison.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyMode), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (poly.allocationButtons[(std::size_t) i]->getToggleState()) << i;

    fromDevice (kit(), Kit_PolyMode, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (poly.allocationButtons[(std::size_t) i]->getToggleState(), i == 2) << i;
    // Lighting a button for a reported mode must not count as a click.
    EXPECT_EQ (valueOf (kit(), Kit_PolyMode), 2) << "not written back";

    // A mode outside 0..3 lights nothing and is left as it is.
    poly.onDataChanged (&kit(), Kit_PolyMode, 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (poly.allocationButtons[(std::size_t) i]->getToggleState()) << i;

    // Detune and spread are stored as shown, without the factor of 256 that levels and macro
    // values have.
    poly.detune.setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyUnisonDetune), 90);
    // Moving the knob sets its highlight to full strength; the timer calls further down fade it
    // again.
    EXPECT_FLOAT_EQ (poly.detune.highlight, 1.0f);
    poly.spread.setValue (17.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_PolyUnisonPanSpread), 17);
    fromDevice (kit(), Kit_PolyUnisonPanSpread, 100);
    EXPECT_EQ (poly.spread.getValue(), 100.0);
    // The timer is called by hand, so the fade does not depend on real time passing.
    for (int i = 0; i < 30; ++i)
        poly.timerCallback();
    EXPECT_LT (poly.detune.highlight, 0.05f);
}

TEST_F (KitPagesTest, PolyLayout)
{
    PolyConfig poly (rig->processor(), kit());
    poly.setSize (312, 480); // w 296, columns of 74
    EXPECT_EQ (poly.trackSounds.getBounds(), juce::Rectangle<int> (8, 8, 296, 16));
    EXPECT_EQ (poly.heading.getBounds(), juce::Rectangle<int> (8, 32, 296, 32));
    for (int k = 0; k < 4; ++k)
    {
        // A button is its 74 wide column less 2 on either side, in both rows.
        EXPECT_EQ (poly.voiceButtons[(std::size_t) k]->getBounds(), juce::Rectangle<int> (8 + 74 * k + 2, 66, 70, 28)) << k;
        EXPECT_EQ (poly.allocationButtons[(std::size_t) k]->getBounds(), juce::Rectangle<int> (8 + 74 * k + 2, 298, 70, 28)) << k;
    }
    EXPECT_EQ (poly.infoCaption.getBounds(), juce::Rectangle<int> (8, 120, 296, 32));
    EXPECT_EQ (poly.info.getBounds(), juce::Rectangle<int> (8, 152, 296, 50));
    // The caption gets no room of its own in this layout.
    EXPECT_TRUE (poly.trackSoundsCaption.getBounds().isEmpty());
    EXPECT_EQ (poly.allocationHeading.getBounds(), juce::Rectangle<int> (8, 268, 296, 24));
    EXPECT_EQ (poly.detuneCaption.getBounds(), juce::Rectangle<int> (24, 380, 132, 16));
    EXPECT_EQ (poly.detune.getBounds(), juce::Rectangle<int> (24, 400, 132, 52));
    EXPECT_EQ (poly.spreadCaption.getBounds(), juce::Rectangle<int> (156, 380, 132, 16));
    EXPECT_EQ (poly.spread.getBounds(), juce::Rectangle<int> (156, 400, 132, 52));
    // The row is joined into one bar: the end buttons are connected on their inner side only.
    EXPECT_EQ (poly.allocationButtons[0]->getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (poly.allocationButtons[3]->getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    poly.setSize (10, 10);
    EXPECT_EQ (poly.spread.getWidth(), 0);
}

//==============================================================================
TEST_F (KitPagesTest, RoutingShowsTheMasks)
{
    VoiceRouting routing (rig->processor());
    // The page has a size of its own before anyone lays it out.
    EXPECT_EQ (routing.getWidth(), 400);
    EXPECT_EQ (routing.getHeight(), 146);
    struct Case
    {
        int main, fx;
        bool global;
        const char* mainOn; // per voice: 1 on
        const char* fxOn;
    };
    // A set bit takes a voice off the bus, and the strings run from voice 0: mask 5 has bits 0 and
    // 2 and gives "0101", mask 6 gives "1001". Only the lowest four bits count, so 0x35 reads like
    // 5 and 0x100 like 0. A main mask of -1 means global whatever the effects mask holds, while -1
    // in the effects mask alone just turns its four buttons off.
    const Case cases[] = {
        { -1, 0, true, "", "" },          { 5, 0, false, "0101", "1111" },        { 0, -1, false, "1111", "0000" },
        { 15, 6, false, "0000", "1001" }, { 0x35, 0x100, false, "0101", "1111" }, { -1, 15, true, "", "" },
    };
    for (const auto& c : cases)
    {
        kit().setPlainValueFromMachine (Kit_VoiceMuteFromMainMask, c.main);
        kit().setPlainValueFromMachine (Kit_VoiceMuteFromFxMask, c.fx);
        // Called directly, so the masks show without waiting for a poll.
        routing.updateButtons();
        const auto what = juce::String (c.main) + "/" + juce::String (c.fx);
        EXPECT_EQ (routing.globalToggle.getToggleState(), c.global) << what;
        EXPECT_EQ (routing.mainLabel.isVisible(), !c.global) << what;
        EXPECT_TRUE (routing.globalToggle.isVisible());
        for (std::size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (routing.mainButtons[k]->isVisible(), !c.global) << what;
            EXPECT_EQ (routing.fxButtons[k]->isVisible(), !c.global) << what;
            // The strings are empty in the global cases, and indexing them by voice would read
            // past their end.
            if (!c.global)
            {
                EXPECT_EQ (routing.mainButtons[k]->getToggleState(), c.mainOn[k] == '1') << what << " main " << k;
                EXPECT_EQ (routing.fxButtons[k]->getToggleState(), c.fxOn[k] == '1') << what << " fx " << k;
            }
        }
        EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromMainMask), c.main) << "shown, never written back";
    }
}

TEST_F (KitPagesTest, RoutingClicksWriteTheMasks)
{
    VoiceRouting routing (rig->processor());
    fromDevice (kit(), Kit_VoiceMuteFromMainMask, -1);
    fromDevice (kit(), Kit_VoiceMuteFromFxMask, -1);
    EXPECT_TRUE (routing.globalToggle.getToggleState());
    EXPECT_FALSE (routing.mainButtons[0]->isVisible());

    routing.globalToggle.setToggleState (false, juce::sendNotificationSync);
    // Leaving global clears both masks, which puts every voice on both buses.
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromMainMask), 0);
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromFxMask), 0);
    // The buttons follow the stored masks at the next poll, so they are checked after the ticks.
    rig->tick (2);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_TRUE (routing.mainButtons[k]->getToggleState() && routing.fxButtons[k]->getToggleState() &&
                     routing.fxButtons[k]->isVisible());

    fromDevice (kit(), Kit_VoiceMuteFromMainMask, 5);
    routing.mainButtons[1]->setToggleState (false, juce::sendNotificationSync);
    // Switching voice 1 off adds its bit: 5 + 2 = 7.
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromMainMask), 7);

    // Every voice off the effects bus (-1): switching one on clears its bit of all four.
    fromDevice (kit(), Kit_VoiceMuteFromFxMask, -1);
    EXPECT_FALSE (routing.fxButtons[2]->getToggleState());
    routing.fxButtons[2]->setToggleState (true, juce::sendNotificationSync);
    // The lowest four bits of -1 are 15, and without bit 2 they leave 11. Clearing the bit in -1
    // itself would give -5 and keep the high bits.
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromFxMask), 11);
    rig->tick (2);
    EXPECT_TRUE (routing.fxButtons[2]->getToggleState());
    EXPECT_FALSE (routing.fxButtons[0]->getToggleState());

    // Back to global: both masks become -1 again, and the voice buttons hide after the poll.
    routing.globalToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromMainMask), -1);
    EXPECT_EQ (valueOf (kit(), Kit_VoiceMuteFromFxMask), -1);
    rig->tick (2);
    EXPECT_FALSE (routing.fxButtons[0]->isVisible());
}

TEST_F (KitPagesTest, RoutingLayout)
{
    VoiceRouting routing (rig->processor());
    routing.setSize (332, 200); // w 316, columns of 77
    EXPECT_EQ (routing.globalToggle.getBounds(), juce::Rectangle<int> (8, 8, 316, 24));
    EXPECT_EQ (routing.mainLabel.getBounds(), juce::Rectangle<int> (18, 44, 306, 16));
    EXPECT_EQ (routing.fxLabel.getBounds(), juce::Rectangle<int> (18, 104, 306, 16));
    for (std::size_t k = 0; k < 4; ++k)
    {
        // The columns start at 16, and a button is its column of 77 less 2 on either side.
        EXPECT_EQ (routing.mainButtons[k]->getBounds(), juce::Rectangle<int> (16 + 77 * (int) k + 2, 62, 73, 24)) << k;
        EXPECT_EQ (routing.fxButtons[k]->getBounds(), juce::Rectangle<int> (16 + 77 * (int) k + 2, 122, 73, 24)) << k;
    }
    routing.setSize (400, 146); // 18 left for the effects row
    // The row starts at 120 and the page ends at 146 - 8 = 138. The 18 left, less 2 above and
    // below, make 14.
    EXPECT_EQ (routing.fxButtons[0]->getHeight(), 14);
}

//==============================================================================
TEST_F (KitPagesTest, MacroKnobsConvertByTheirRange)
{
    PerformancePanel page (rig->processor());
    page.setSize (500, 600);
    auto& knob = *page.macroKnobs[2];
    // 16384 is step 64. A bipolar knob subtracts 64 and shows 0; after the switch to unipolar the
    // same stored value shows as 64.
    fromDevice (kit(), getPerformanceValueId (2), 16384);
    fromDevice (kit(), getPerformanceBipolarId (2), 1);
    EXPECT_TRUE (knob.isBipolar());
    EXPECT_EQ (knob.getMinimum(), -64.0);
    EXPECT_EQ (knob.getValue(), 0.0);
    fromDevice (kit(), getPerformanceBipolarId (2), 0);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getValue(), 64.0);

    struct Case
    {
        bool bipolar;
        double shown;
        int stored;
    };
    // Both ranges cover the same stored span: 63 in the bipolar range is (63 + 64) * 256 = 32512,
    // the same as 127 in the unipolar one.
    for (const auto& c : { Case { true, -64, 0 }, Case { true, 63, 32512 }, Case { false, 127, 32512 }, Case { false, 0, 0 } })
    {
        fromDevice (kit(), getPerformanceBipolarId (2), c.bipolar ? 1 : 0);
        knob.setValue (c.shown, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (kit(), getPerformanceValueId (2)), c.stored) << c.bipolar << " " << c.shown;
    }

    // The registered default (0) is every knob's double-click value, in the knob's own range.
    for (const auto& [bipolar, stored] : { std::pair { false, 0 }, std::pair { true, 16384 } })
    {
        fromDevice (kit(), getPerformanceBipolarId (2), bipolar ? 1 : 0);
        // Away from 0 first, so that the double click makes a change and writes. The shown 0 is
        // stored as 0 when unipolar and as 64 * 256 = 16384 when bipolar.
        knob.setValue (30.0, juce::sendNotificationSync);
        doubleClickOn (knob);
        EXPECT_EQ (knob.getValue(), 0.0);
        EXPECT_EQ (valueOf (kit(), getPerformanceValueId (2)), stored) << bipolar;
    }
    EXPECT_FLOAT_EQ (knob.highlight, 1.0f);

    // A flag other than 0 and 1 counts as bipolar and is not written back.
    page.onDataChanged (&kit(), getPerformanceBipolarId (4), 7);
    EXPECT_TRUE (page.macroKnobs[4]->isBipolar());
    EXPECT_NE (valueOf (kit(), getPerformanceBipolarId (4)), 7);
}

TEST_F (KitPagesTest, SelectingAMacroRetargetsTheDestinations)
{
    PerformancePanel page (rig->processor());
    page.setSize (500, 600);
    // Named before the selection, since the info bar takes its text when a macro is selected.
    ASSERT_TRUE (kit().setStringValueFromMachine (getPerformanceNameId (6), "SEVENTH"));
    rig->tick (2);
    EXPECT_EQ (page.infoBar.getText(), "MACRO A");
    EXPECT_TRUE (page.macroButtons[0]->getToggleState());
    EXPECT_EQ (page.destinations->depthIds[0], getPerformanceDepthId (0, 0));

    page.buttonClicked (page.macroButtons[6].get());
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ (page.macroButtons[i]->getToggleState(), i == 6) << i;
    EXPECT_EQ (page.infoBar.getText(), "SEVENTH");
    EXPECT_EQ (page.destinations->bipolarId.get(), getPerformanceBipolarId (6));
    // Asserted before front() and back() are used. Index 6 reads "7" in the identifiers, and the
    // five destinations run from A to E.
    ASSERT_EQ (page.destinations->depthIds.size(), 5u);
    EXPECT_EQ (page.destinations->depthIds.front().toString(), "Kit_Performance7ADepth");
    EXPECT_EQ (page.destinations->trackIds.back().toString(), "Kit_Performance7ETrack");

    // The destination editor writes the selected macro only.
    page.destinations->trackSelectors[4]->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), getPerformanceTrackId (6, 4)), 2);
    // Macro 0 was selected before; its destination must not follow the editor any more.
    EXPECT_NE (valueOf (kit(), getPerformanceTrackId (0, 4)), 2);

    // The bar keeps its text when the name changes afterwards.
    ASSERT_TRUE (kit().setStringValueFromMachine (getPerformanceNameId (6), "RENAMED"));
    rig->tick (2);
    // The button follows the name in the kit, unlike the bar.
    EXPECT_EQ (page.macroButtons[6]->getButtonText(), "RENAMED");
    EXPECT_EQ (page.infoBar.getText(), "SEVENTH");
}

TEST_F (KitPagesTest, DoubleClickRenamesAMacroOnEnterOnly)
{
    PerformancePanel page (rig->processor());
    page.setSize (500, 600);
    juce::String before;
    ASSERT_TRUE (kit().getStringValue (getPerformanceNameId (1), before));

    auto& button = *page.macroButtons[1];
    page.mouseDoubleClick (mouseEventAt (button, 2));
    EXPECT_EQ (page.nameEditor.getBounds(), button.getBounds());
    // The page remembers whose name is being edited; the key handlers get nothing but the editor.
    EXPECT_EQ (page.editedNameId, getPerformanceNameId (1));
    page.nameEditor.setText ("ESCAPED");
    page.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); // answered through the message loop
    // Empty bounds are how the page hides the editor, so they also tell that the edit has ended.
    EXPECT_TRUE (waitUntil ([&] { return page.nameEditor.getBounds().isEmpty(); }));
    juce::String now;
    kit().getStringValue (getPerformanceNameId (1), now);
    EXPECT_EQ (now, before);

    page.mouseDoubleClick (mouseEventAt (button, 2));
    page.nameEditor.setText ("FOCUS");
    // Losing the focus closes the editor and drops the text, just as ESCAPE does.
    page.textEditorFocusLost (page.nameEditor);
    kit().getStringValue (getPerformanceNameId (1), now);
    EXPECT_EQ (now, before);
    EXPECT_TRUE (page.nameEditor.getBounds().isEmpty());

    page.mouseDoubleClick (mouseEventAt (button, 2));
    page.nameEditor.setText ("LEAD");
    page.nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntil ([&] { return page.nameEditor.getBounds().isEmpty(); }));
    kit().getStringValue (getPerformanceNameId (1), now);
    EXPECT_EQ (now, "LEAD");

    // ENTER on the hidden editor, and a double click beside every button, write nothing.
    page.nameEditor.setText ("HIDDEN");
    // No edit is open here, so the key must not write to the macro that was edited last.
    page.textEditorReturnKeyPressed (page.nameEditor);
    page.mouseDoubleClick (mouseEventAt (page.infoBar, 2));
    EXPECT_TRUE (page.nameEditor.getBounds().isEmpty());
    kit().getStringValue (getPerformanceNameId (1), now);
    EXPECT_EQ (now, "LEAD");
}

TEST_F (KitPagesTest, DoubleClicksInsideTheOpenNameEditorKeepWhatWasTyped)
{
    PerformancePanel page (rig->processor());
    page.setSize (500, 600);
    auto& button = *page.macroButtons[2];
    page.mouseDoubleClick (mouseEventAt (button, 2));
    ASSERT_EQ (page.nameEditor.getBounds(), button.getBounds());
    // With the old name selected, the inserted text replaces it as typing would.
    page.nameEditor.selectAll();
    page.nameEditor.insertTextAtCaret ("NEW LEAD");

    // A double click to select a word reaches the editor and, as listener of its children, the page.
    for (const auto at : { button.getBounds().getCentre(), button.getBounds().getTopLeft() + juce::Point<int> (6, 6) })
    {
        // The editor's own component under the point (the page itself is not on the screen here).
        auto* target = page.nameEditor.getComponentAt (page.nameEditor.getLocalPoint (&page, at));
        ASSERT_TRUE (target == &page.nameEditor || page.nameEditor.isParentOf (target));
        const auto local = target->getLocalPoint (&page, at).toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The click names the editor's component as its source, not the page, as JUCE reports it
        // to a listener. The 2 is the number of clicks.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), local, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target,
                                  target, now, local, now, 2, false);
        target->mouseDoubleClick (e);
        // Taking this for a double click on the macro button underneath would open the editor
        // again and replace the typed text with the stored name.
        page.mouseDoubleClick (e);
        EXPECT_EQ (page.nameEditor.getText(), "NEW LEAD");
        EXPECT_EQ (page.nameEditor.getBounds(), button.getBounds());
        EXPECT_EQ (page.editedNameId, getPerformanceNameId (2));
    }

    // ENTER writes what was typed.
    page.textEditorReturnKeyPressed (page.nameEditor);
    EXPECT_TRUE (page.nameEditor.getBounds().isEmpty());
    juce::String now;
    kit().getStringValue (getPerformanceNameId (2), now);
    EXPECT_EQ (now, "NEW LEAD");
}

TEST_F (KitPagesTest, PerformanceLayout)
{
    PerformancePanel page (rig->processor());
    page.setSize (508, 600); // w 492, columns of 98
    for (int k = 0; k < 5; ++k)
    {
        // 492 / 5 is 98 in whole pixels. The button is inset by 2 on either side, while the knob
        // uses the full column.
        EXPECT_EQ (page.macroButtons[(std::size_t) k]->getBounds(), juce::Rectangle<int> (8 + 98 * k + 2, 11, 94, 28)) << k;
        EXPECT_EQ (page.macroKnobs[(std::size_t) k]->getBounds(), juce::Rectangle<int> (8 + 98 * k, 61, 98, 52)) << k;
        EXPECT_EQ (page.macroButtons[(std::size_t) k + 5]->getY(), 143 + 3) << k;
        EXPECT_EQ (page.macroKnobs[(std::size_t) k + 5]->getY(), 143 + 2 + 34 + 17) << k;
    }
    EXPECT_EQ (page.infoBar.getBounds(), juce::Rectangle<int> (8, 279, 492, 24));
    // The destinations take the rest of the height: 303 + 289 = 592, which is 8 short of the
    // bottom.
    EXPECT_EQ (page.destinations->getBounds(), juce::Rectangle<int> (8, 303, 492, 289));
    page.setSize (700, 1000); // columns of 136: the buttons keep 100
    // The column leaves 132 for a button limited to 100, so 16 go to either side to centre it.
    EXPECT_EQ (page.macroButtons[1]->getBounds(), juce::Rectangle<int> (8 + 136 + 2 + 16, 11, 100, 28));
    // 689 would be left below 303, but the height stops at 500.
    EXPECT_EQ (page.destinations->getHeight(), 500);
    page.setSize (10, 10);
    EXPECT_EQ (page.destinations->getHeight(), 0);
}

TEST_F (KitPagesTest, ToggleButtonsDrawInTheirHue)
{
    auto& lf = houseLookAndFeel();
    PolyConfig poly (rig->processor(), kit());
    poly.setHue (10);
    poly.setSize (312, 480);
    auto& b = *poly.voiceButtons[0];
    // Only the drawing matters here, so the kit is not told of the change.
    b.setToggleState (true, juce::dontSendNotification);
    auto on = b.createComponentSnapshot (b.getLocalBounds());
    // This pixel lies in the button's fill and the corner in its border. Lit, both take shades of
    // the hue; unlit, both are grey.
    EXPECT_EQ (on.getPixelAt (10, 14), lf.getHueShades (10).medium);
    EXPECT_EQ (on.getPixelAt (0, 0), lf.getHueShades (10).darkest);
    b.setToggleState (false, juce::dontSendNotification);
    auto off = b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_EQ (off.getPixelAt (10, 14), juce::Colour (0xff1e1e1e));
    EXPECT_EQ (off.getPixelAt (0, 0), juce::Colour (0xff404040));

    PerformancePanel page (rig->processor());
    page.setHue (12);
    page.setSize (500, 600);
    auto& m = *page.macroButtons[3];
    auto offMacro = m.createComponentSnapshot (m.getLocalBounds());
    // A macro button keeps its hue in the border while unlit, unlike the voice buttons; its fill
    // is the same grey.
    EXPECT_EQ (offMacro.getPixelAt (0, 0), lf.getHueShades (12).medium);
    EXPECT_EQ (offMacro.getPixelAt (4, 4), juce::Colour (0xff1e1e1e));
}
} // namespace tltest
