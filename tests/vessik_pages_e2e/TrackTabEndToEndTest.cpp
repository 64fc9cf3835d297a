// The sound track tab of track 2 in a window against the simulated synthesizer: a knob dragged with real
// pointer input reaches the instrument, knobs turned on the instrument move the pages, and a save from the
// header's call-out lands in the pool and shows in its listing.

#include "VessikTestEnvironment.h"

#include "GuiTestEnvironment.h"
#include "gui_harness/XTestInput.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_vessik/AmpEnvelopePanel.h"
#include "gui_vessik/OscillatorTunePanel.h"
#include "gui_vessik/SoundNamePanel.h"
#include "gui_vessik/TheTrackTab.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
// Zero-based, so 1 is the second track. The same index picks the tab, the Sound in the kit, the
// argument of a logged item and the low half of its key.
constexpr int track = 1;
// Numbers the instrument knows these knobs by: passed to turnKnob, and the upper 16 bits of a
// realtime item's key. OSC 1's level on this track has the key 61 << 16 | 1 = 3997697.
constexpr std::uint16_t osc1LevelTransmit = 61, osc1PwmSpeedTransmit = 65, ampAttackTransmit = 125;

// Ticks the rig before each check, for conditions that depend on the model taking in what the
// device sent. The condition runs many times, so it must have no side effects.
bool pollUntil (VessikEditorRig& rig, const std::function<bool()>& condition, int timeoutMs = 8000)
{
    return waitUntil (
        [&]
        {
            rig.tick();
            return condition();
        },
        timeoutMs);
}

/** The first call-out box shown over a component, or null. */
CustomCallOutBox* calloutIn (juce::Component& c)
{
    // Looks at direct children only. The box is not owned here and can go away between steps, so
    // callers look it up again instead of keeping the pointer.
    for (auto* child : c.getChildren())
        if (auto* box = dynamic_cast<CustomCallOutBox*> (child))
            return box;
    return nullptr;
}
} // namespace

TEST (TrackTabEndToEnd, KnobsBothWaysAndASaveToThePool)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    auto rig = startedVessikRig();
    houseLookAndFeel();
    // Declared after the rig because it works on the rig's processor, and so is destroyed before
    // it.
    TheTrackTab tab (rig->processor(), track);
    tab.setBounds (20, 20, 1000, 500);
    tab.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    tab.setVisible (true);
    // Screen positions and real pointer input need a window with a peer, so nothing is aimed at
    // the tab before this holds.
    ASSERT_TRUE (waitUntil ([&] { return tab.isShowing() && tab.getPeer() != nullptr; }, 5000));
    rig->tick (2);

    // OSC 1's level dragged up: the instrument gets the new value as track 2's realtime item.
    auto& osc1 = *dynamic_cast<OscillatorTunePanel*> (tab.oscillators->getTabContent (0));
    const double before = osc1.levelKnob.getValue();
    const auto centre = XTestInput::centreOf (osc1.levelKnob);
    // The pointer's arrival shows that the window is mapped where the input goes.
    ASSERT_TRUE (input.moveToUntil (centre, [&] { return osc1.levelKnob.isMouseOver (true); }));
    input.drag (centre, centre + juce::Point<int> (0, -60), 12);
    // The value already changes while the drag is under way. Waiting for the release as well keeps
    // the value read below from being an intermediate one.
    const auto buttonHeld = [] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); };
    EXPECT_TRUE (waitUntil ([&] { return osc1.levelKnob.getValue() != before && !buttonHeld(); }, 5000))
        << "the drag and its release arrived";
    const int dragged = (int) osc1.levelKnob.getValue();
    EXPECT_NE (dragged, (int) before) << "the drag moved the level";
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // A drag may log several values on its way, so the whole log is searched for one item
            // with the final value. Values travel as 256 times what the knob shows: a level of 100
            // is sent as 25600.
            for (const auto& item : rig->device.controllerLog())
                if (item.type == 5 && item.argument == track &&
                    item.key == ((std::uint32_t) osc1LevelTransmit << 16 | (std::uint32_t) track) &&
                    item.value == (std::uint16_t) (dragged * 256))
                    return true;
            return false;
        }))
        << "level " << dragged;

    // Knobs turned on the instrument.
    rig->device.turnKnob (5, track, osc1PwmSpeedTransmit, 12800);
    EXPECT_TRUE (pollUntil (*rig, [&] { return osc1.pwmSpeedKnob.getValue() == 50.0; }));
    EXPECT_GT (osc1.pwmSpeedKnob.highlight, 0.0f) << "the change lights its highlight";
    auto& ampEnvelope = *dynamic_cast<AmpEnvelopePanel*> (tab.envelopes->getTabContent (0));
    // 16384 / 256 = 64 in the attack box, which belongs to another panel than the knob above.
    rig->device.turnKnob (5, track, ampAttackTransmit, 16384);
    EXPECT_TRUE (pollUntil (*rig, [&] { return ampEnvelope.attackBox.getValue() == 64.0; })) << ampEnvelope.attackBox.getValue();

    // Save .. and the pool button of the call-out: command 68 on the pool, then the listing shows the sound.
    auto& header = *dynamic_cast<SoundNamePanel*> (tab.soundSettings->getContent());
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (header.saveButton), [&] { return header.saveButton.isMouseOver(); }));
    input.click (XTestInput::centreOf (header.saveButton));
    ASSERT_TRUE (waitUntil ([&] { return calloutIn (tab) != nullptr; }, 5000));
    // The call-out's content is its first child. The wait above has ensured that there is a box to
    // ask.
    auto* panel = dynamic_cast<TagPanel*> (calloutIn (tab)->getChildComponent (0));
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (panel->poolButton), [&] { return panel->poolButton.isMouseOver(); }))
        << "the call-out is shown where the click goes";
    input.click (XTestInput::centreOf (panel->poolButton));
    // The command has to reach the device before the listing is checked, so a failure tells a save
    // that was never sent from a listing that was not refreshed.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            for (const auto& t : rig->device.storageCommands())
                if (t.command == 68 && t.dataType == 35)
                    return true;
            return false;
        }));
    // The expected name comes from the track's own Sound, so the test does not depend on what the
    // simulated kit calls it.
    juce::String name;
    ASSERT_TRUE (rig->model().getKit().getSound (track).getStringValue (Sound_Name, name));
    EXPECT_TRUE (pollUntil (*rig, [&] { return rig->model().getSoundPool().getEntry (2).name == name; })) << name;

    // The box may have closed by itself after the save, hence the fresh lookup and the null check.
    if (auto* box = calloutIn (tab))
        box->dismiss();
    // Runs messages that are still queued while the tab and the rig they may refer to exist.
    EXPECT_TRUE (deliverPostedMessages());
    tab.removeFromDesktop();
}

TEST (TrackTabEndToEnd, ASilentInstrumentStillGivesTheTabsAndMessagesFromOtherThreads)
{
    VessikEditorRigOptions options;
    // Has to be set before the rig is constructed from these options.
    options.prepareDevice = [] (SimVessik::VessikDevice& d)
    {
        // Requests of these types get no answer at all, so the tabs below have to come up on the
        // model's initial values.
        for (const std::uint8_t type : { 4, 6, 9, 12, 13, 15, 16, 21, 24, 35, 36, 37, 38, 41, 42 })
            d.setAnswerFault (type, SimVessik::AnswerFault::never);
    };
    VessikEditorRig rig (options);
    houseLookAndFeel();
    std::vector<std::unique_ptr<TheTrackTab>> tabs;
    for (int t = 0; t < 4; ++t)
    {
        tabs.push_back (std::make_unique<TheTrackTab> (rig.processor(), t));
        tabs.back()->setBounds (0, 0, 1000, 500);
    }
    rig.tick (2);
    auto& osc1 = *dynamic_cast<OscillatorTunePanel*> (tabs[1]->oscillators->getTabContent (0));
    int initial = 0;
    ASSERT_TRUE (rig.model().getKit().getSound (1).getValue (Sound_Osc1Level, initial));
    // Integer division drops the fraction before the conversion: a stored 25700 would show as 100,
    // not 100.39.
    EXPECT_EQ (osc1.levelKnob.getValue(), (double) (initial / 256)) << "the initial value shows";
    EXPECT_TRUE (RenderHarness::snapshot (*tabs[1], 1000, 500).isValid());

    // Atomic because the flag is shared with a callback posted from another thread. It must
    // outlive that callback, which holds a reference to it.
    std::atomic<bool> handled { false };
    std::thread poster ([&] { juce::MessageManager::callAsync ([&] { handled = true; }); });
    // Joining here works because callAsync only queues the callback and does not wait for it. The
    // callback itself runs on the message thread, during the wait below.
    poster.join();
    EXPECT_TRUE (waitUntil ([&] { return handled.load(); }, 1000));
}
} // namespace tltest
