/*
 * Exercises the voice allocation page on a rig with a simulated instrument, in both directions.
 * Values put into the kit, the settings or the instrument's 21-byte voice configuration record
 * must reach the controls, and control changes must come out as kit or settings values and as
 * bytes of that record. The page follows kit and settings through the rig's poll, so a value is
 * injected first and the rig ticked before the controls are read. Clicks are posted messages and
 * have to be drained before their effect shows. The page's own timer is stopped, which leaves
 * highlights and the voice viewer to explicit timerCallback calls.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/VoiceAllocationPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// Owns the rig and the page built on its processor. The page is declared after the rig, so it is
// destroyed first, while the processor it refers to still exists.
struct VoiceFixture
{
    VoiceFixture() : rig (startedFaltrumRig())
    {
        page = std::make_unique<VoiceAllocationPanel> (rig->processor());
        page->setParameterIds();
        page->stopTimer(); // the tests tick it by hand
        page->setSize (612, 88);
        // The closing tick runs after the ids are set, so a test starts from a page that has been
        // through one poll.
        rig->tick();
    }

    Kit& kit() { return rig->kit(); }
    Settings& settings() { return rig->processor().getSettings(); }
    /** A kit value as the instrument's voice configuration brings it, then the poll. */
    void kitData (const juce::Identifier& id, int value)
    {
        // Setting the kit value alone does not move the controls; the page hears of it during the
        // tick that follows.
        kit().setValueFromMachineClamped (id, value, false);
        rig->tick();
    }
    /** Every track's voice values at 0 (the simulated instrument starts with patterned bytes). */
    void clearVoiceValues()
    {
        // One tick serves all 20 values. The steal mode belongs to the whole pattern rather than
        // to a track and keeps its value.
        for (std::uint64_t t = 0; t < 4; ++t)
            for (const auto* id :
                 { &getLockedVoicesId (t), &getUnisonId (t), &getUnisonSpreadId (t), &getLayerId (t), &getVoiceReuseId (t) })
                kit().setValueFromMachineClamped (*id, 0, false);
        rig->tick();
    }
    /** The instrument's active track, in its stored form: the track times 256. */
    void activeTrackFromInstrument (int track) { fromInstrument (*rig, settings(), Settings_ActiveEditTrack, track * 256); }
    // Both accessors count from 0: trackButton (2) is the button reading "Track 3", while the ids
    // of that track end in 3.
    ActionButton& trackButton (int t) { return *page->trackButtons[(std::size_t) t]; }
    ActionButton& stealButton (int s) { return *page->stealButtons[(std::size_t) s]; }

    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<VoiceAllocationPanel> page;
};

// Lists each item as its id and its text. Item ids are the stored value plus one, because a combo
// box reserves id 0 for no selection: "4 3" is item 4, shown as 3 and stored as 3.
juce::StringArray choices (juce::ComboBox& box)
{
    juce::StringArray out;
    for (int i = 0; i < box.getNumItems(); ++i)
        out.add (juce::String (box.getItemId (i)) + " " + box.getItemText (i));
    return out;
}

// Builds a single click without movement: the press position equals the current one, and c is both
// the event's component and its originator. The position is in c's own coordinates.
juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

/** A press on a child as the page's nested listener gets it. */
void pressChild (VoiceAllocationPanel& page, juce::Component& child, juce::ModifierKeys mods)
{
    // Converting the event moves its position into page coordinates and makes the page the event
    // component, but keeps the child as the original component. That is how the page can still
    // tell which control was hit.
    page.mouseDown (pressOn (child, child.getLocalBounds().getCentre().toFloat(), mods).getEventRelativeTo (&page));
}

/** Counts the change messages a combo box sends. */
struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++count; }
    int count = 0;
};

/** The instrument's 21 voice configuration bytes: steal, then per track locked, unison, spread, layer, reuse. */
juce::uint8 voiceConfigByte (FaltrumEditorRig& rig, int track, int field)
{
    // Reads the record the simulated instrument would serve now, so it shows what has arrived
    // there and not what the kit holds.
    const auto record = rig.device.servedRecord (SimFaltrum::voiceConfig);
    // A negative track selects the steal byte at 0. Otherwise each track takes five bytes after
    // it: track 1, field 2 (spread) is 1 + 5 + 2 = 8.
    const auto at = (std::size_t) (track < 0 ? 0 : 1 + 5 * track + field);
    // A record too short yields 0xff, which matches no value the tests wait for, so waiting goes
    // on instead of reading past the end.
    return at < record.size() ? record[at] : 0xff;
}
} // namespace

// Pins the geometry at 612 x 88 along with the texts and button modes, then shrinks the page to
// check that the layout degrades without invalid sizes.
TEST (FaltrumVoiceAllocationPanel, LayoutAndTooltips)
{
    VoiceFixture f;
    auto& p = *f.page;
    const std::pair<juce::Component*, Rectangle<int>> places[] = {
        { &f.trackButton (0), { 8, 8, 64, 33 } },    { &f.trackButton (1), { 76, 8, 64, 33 } },
        { &f.trackButton (2), { 8, 47, 64, 33 } },   { &f.trackButton (3), { 76, 47, 64, 33 } },
        { &p.lockedLabel, { 140, 8, 90, 20 } },      { &p.lockedVoices, { 147, 36, 76, 28 } },
        { &p.unisonLabel, { 230, 8, 60, 20 } },      { &p.unison, { 234, 36, 52, 28 } },
        { &p.spreadLabel, { 290, 8, 80, 20 } },      { &p.spread, { 290, 28, 80, 52 } },
        { &p.layerLabel, { 370, 8, 80, 20 } },       { &p.layer, { 380, 36, 60, 28 } },
        { &p.reuse, { 450, 5, 154, 19 } },           { &f.stealButton (0), { 450, 34, 36, 20 } },
        { &f.stealButton (1), { 490, 34, 36, 20 } }, { &f.stealButton (2), { 530, 34, 36, 20 } },
        { &f.stealButton (3), { 570, 34, 34, 20 } }, { &p.voiceViewer, { 463, 59, 128, 16 } },
    };
    for (const auto& [c, r] : places)
        EXPECT_EQ (c->getBounds(), r) << c->getName() << " " << c->getTitle();

    EXPECT_EQ (p.lockedLabel.getText(), "Locked Voices");
    EXPECT_EQ (p.spreadLabel.getJustificationType(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (p.reuse.getButtonText(), "Reuse Voice");
    EXPECT_FALSE (p.reuse.vertical);
    EXPECT_TRUE (p.voiceViewer.isOpaque());
    EXPECT_EQ (p.voiceViewer.getTooltip(), "Shows which voices are currently active.");
    EXPECT_EQ (f.trackButton (2).getTooltip(), "Set Track 3 as the currently active track.");
    EXPECT_EQ (f.stealButton (2).getButtonText(), "Low");
    EXPECT_EQ (f.stealButton (2).getTooltip(), "Lowest note is stolen first. Pattern wide parameter.");
    EXPECT_TRUE (p.lockedVoices.getTooltip().contains ("A locked  voice cannot be used"));
    EXPECT_EQ (p.spread.getTooltip(), "Adds pan and detune to the unison voices.");
    EXPECT_EQ (static_cast<juce::Button&> (p.layer).getTooltip().substring (0, 32), "Makes it possible to trig two or");
    // Value 0 is OFF and value n stands for n + 1 voices, so there is no entry reading 1. The ids
    // run from 1 to 8 for values 0 to 7.
    EXPECT_EQ (choices (p.unison), juce::StringArray ({ "1 OFF", "2 2", "3 3", "4 4", "5 5", "6 6", "7 7", "8 8" }));
    EXPECT_EQ (p.spread.getDoubleClickReturnValue(), 32.0);
    for (int i = 0; i < 4; ++i)
    {
        // The two sets of buttons are siblings, so they need different radio groups; with a shared
        // one, lighting a steal button would switch off the track button.
        EXPECT_EQ (f.trackButton (i).getRadioGroupId(), 2);
        EXPECT_TRUE (f.trackButton (i).getClickingTogglesState());
        EXPECT_EQ (f.stealButton (i).getRadioGroupId(), 1);
        // A steal button does not toggle itself when clicked. Its light comes from the kit value
        // alone, as the steal test below shows.
        EXPECT_FALSE (f.stealButton (i).getClickingTogglesState());
    }

    // Short boxes centre in what is left below their labels; nothing gets a negative size.
    p.setSize (612, 60);
    // With 60 pixels of height the box shrinks from 28 to 24 and moves up to 28, exactly where its
    // label ends (8 + 20).
    EXPECT_EQ (p.lockedVoices.getBounds(), Rectangle<int> (147, 28, 76, 24));
    for (const auto& [w, h] : { std::pair<int, int> { 300, 40 }, { 20, 10 }, { 0, 0 } })
    {
        p.setSize (w, h);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << w << "x" << h;
    }
}

// Separates asking for a track from showing it: a click changes the setting, and the page changes
// track when the setting is reported back.
TEST (FaltrumVoiceAllocationPanel, TrackButtonsSwitchOnlyWhenTheSettingsReport)
{
    VoiceFixture f;
    auto& p = *f.page;
    // The rows differ from track to track, so a control left on the previous track's value is
    // noticed. They include both ends of the unison and layer values used here, 0 and 7.
    const struct
    {
        int locked, unison, spread, layer, reuse;
    } tracks[] = { { 1, 0, 10, 2, 0 }, { 0, 7, 20, 5, 1 }, { 2, 3, 30, 0, 0 }, { 0, 1, 127, 7, 1 } };
    for (std::uint64_t t = 0; t < 4; ++t)
    {
        const auto& v = tracks[t];
        f.kit().setValueFromMachineClamped (getLockedVoicesId (t), v.locked, false);
        f.kit().setValueFromMachineClamped (getUnisonId (t), v.unison, false);
        f.kit().setValueFromMachineClamped (getUnisonSpreadId (t), v.spread, false);
        f.kit().setValueFromMachineClamped (getLayerId (t), v.layer, false);
        f.kit().setValueFromMachineClamped (getVoiceReuseId (t), v.reuse, false);
    }
    f.activeTrackFromInstrument (0);
    // The number in brackets is the track's locked voice count, with D in place of 0.
    EXPECT_EQ (f.trackButton (0).getButtonText(), "Track 1 (1)");
    EXPECT_EQ (f.trackButton (1).getButtonText(), "Track 2 (D)");
    EXPECT_EQ (f.trackButton (2).getButtonText(), "Track 3 (2)");
    EXPECT_EQ (f.trackButton (3).getButtonText(), "Track 4 (D)");

    // The controls of each track in turn, as the instrument makes it active.
    for (int t = 3; t >= 0; --t)
    {
        // Counting down ends on track 0, the state from which the click below starts.
        SCOPED_TRACE (t);
        const auto& v = tracks[t];
        f.activeTrackFromInstrument (t);
        EXPECT_EQ (p.getActiveTrack(), t);
        EXPECT_TRUE (f.trackButton (t).getToggleState());
        // The neighbour checked here is the track that was active just before: 0 ahead of 3, then
        // 3 ahead of 2, and so on. It must have gone dark.
        EXPECT_FALSE (f.trackButton ((t + 1) % 4).getToggleState());
        EXPECT_EQ (p.unison.getText(), v.unison == 0 ? juce::String ("OFF") : juce::String (v.unison + 1));
        EXPECT_EQ (p.lockedVoices.getSelectedId(), v.locked + 1);
        EXPECT_EQ (p.spread.getValue(), v.spread);
        EXPECT_EQ (p.layer.face.getMask(), v.layer);
        EXPECT_EQ (p.layer.track, t);
        EXPECT_EQ (p.layer.getParameterId(), getLayerId ((std::uint64_t) t));
        EXPECT_EQ (p.reuse.getToggleState(), v.reuse != 0);
    }

    // Clicking "Track 3" writes 2 x 256; the page stays on track 1 until the settings come back.
    const auto from = f.rig->numRealtimeWrites();
    f.trackButton (2).triggerClick();
    // triggerClick only posts the click, so nothing has been written until the queue is drained.
    drainPostedMessages();
    EXPECT_EQ (valueOf (f.settings(), Settings_ActiveEditTrack), 512);
    // Looks only at the writes made since the count taken before the click, so earlier traffic
    // cannot satisfy the check.
    EXPECT_TRUE (instrumentReceived (*f.rig, from, f.settings(), Settings_ActiveEditTrack, 512));
    EXPECT_EQ (p.getActiveTrack(), 0);
    // OFF is still track 1's unison. After the tick the page shows 4, from the value 3 stored for
    // track 3.
    EXPECT_EQ (p.unison.getText(), "OFF");
    f.rig->tick();
    EXPECT_EQ (p.getActiveTrack(), 2);
    EXPECT_EQ (p.unison.getText(), "4");
    EXPECT_EQ (p.spread.getValue(), 30);

    // Tracks outside 0..3 are ignored.
    for (const int bad : { 4, -1, 99 })
    {
        p.setActiveTrack (bad);
        EXPECT_EQ (p.getActiveTrack(), 2);
    }
    // Track 5 arrives as 5 x 256 = 1280. The page keeps its last valid track and its lit button.
    f.activeTrackFromInstrument (5);
    EXPECT_EQ (p.getActiveTrack(), 2);
    EXPECT_TRUE (f.trackButton (2).getToggleState());
}

// Checks that the page filters by active track on the way in and addresses that same track on the
// way out.
TEST (FaltrumVoiceAllocationPanel, ValuesOfTheActiveTrackOnlyAndWhatTheControlsWrite)
{
    VoiceFixture f;
    auto& p = *f.page;
    // Starting from zeros removes the patterned start values, so no other track holds locked
    // voices that would shorten the locked voices list.
    f.clearVoiceValues();
    f.activeTrackFromInstrument (1);

    // The active track's values move the controls; another track's do not.
    f.kitData (Kit_Unison2, 0);
    EXPECT_EQ (p.unison.getText(), "OFF");
    f.kitData (Kit_Unison2, 7);
    EXPECT_EQ (p.unison.getText(), "8");
    // This value is kept in the kit although the page ignores it; the last check on unison below
    // reads it back as 3.
    f.kitData (Kit_Unison1, 3);
    EXPECT_EQ (p.unison.getText(), "8");
    f.kitData (Kit_UnisonSpread2, 99);
    f.kitData (Kit_UnisonSpread3, 5);
    EXPECT_EQ (p.spread.getValue(), 99);
    f.kitData (Kit_VoiceReuse2, 1);
    EXPECT_TRUE (p.reuse.getToggleState());
    f.kitData (Kit_VoiceReuse4, 0);
    EXPECT_TRUE (p.reuse.getToggleState());
    f.kitData (Kit_Layer2, 9);
    f.kitData (Kit_Layer1, 6);
    EXPECT_EQ (p.layer.face.getMask(), 9);

    // Plain integers go out, in the instrument's voice configuration.
    p.unison.setSelectedId (3, juce::sendNotificationSync);
    // The item id less one is stored: id 3 gives 2. The synchronous notification runs the write
    // before setSelectedId returns, so no draining is needed.
    EXPECT_EQ (valueOf (f.kit(), Kit_Unison2), 2);
    p.spread.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.kit(), Kit_UnisonSpread2), 100);
    // A write lights the knob fully, and one timer step takes 1/30 off, from 1.0 to about 0.967.
    EXPECT_EQ (p.spread.highlight, 1.0f);
    p.timerCallback();
    EXPECT_NEAR (p.spread.highlight, 1.0f - 1.0f / 30.0f, 1e-6);
    p.lockedVoices.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (f.kit(), Kit_LockedVoices2), 3);
    // The button text follows the page's own write at once, without a tick.
    EXPECT_EQ (f.trackButton (1).getButtonText(), "Track 2 (3)");
    // Reuse was set to 1 by the data above, so this click turns it off and the later one turns it
    // on again.
    p.reuse.triggerClick();
    drainPostedMessages();
    EXPECT_EQ (valueOf (f.kit(), Kit_VoiceReuse2), 0);
    // The record reaches the instrument some time after the kit changes, hence the wait. For track
    // 1 the bytes read are 6, 7, 8 and 10; byte 9, the layer, was not written from the page here.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            return voiceConfigByte (*f.rig, 1, 0) == 3 && voiceConfigByte (*f.rig, 1, 1) == 2 && voiceConfigByte (*f.rig, 1, 2) == 100 &&
                   voiceConfigByte (*f.rig, 1, 4) == 0;
        }));
    p.reuse.triggerClick();
    drainPostedMessages();
    EXPECT_EQ (valueOf (f.kit(), Kit_VoiceReuse2), 1);
    // Nothing written on another track's behalf.
    EXPECT_EQ (valueOf (f.kit(), Kit_Unison1), 3);

    // The steal buttons follow the kit 0..3 and write their index.
    for (int s = 0; s < 4; ++s)
    {
        f.kitData (Kit_VoiceAllocationVoiceSteal, s);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (f.stealButton (i).getToggleState(), i == s) << s << " " << i;
    }
    for (const int bad : { 4, -1 })
    {
        // The page is called directly, so it receives 4 and -1 themselves whatever the kit does
        // with such values. Button 3, lit by the last pass of the loop above, has to stay lit.
        p.onDataChanged (&f.kit(), Kit_VoiceAllocationVoiceSteal, bad);
        EXPECT_TRUE (f.stealButton (3).getToggleState()) << bad;
    }
    f.stealButton (1).triggerClick();
    drainPostedMessages();
    EXPECT_EQ (valueOf (f.kit(), Kit_VoiceAllocationVoiceSteal), 1);
    // The kit already holds 1 here, but the buttons wait for the poll to report it.
    EXPECT_TRUE (f.stealButton (3).getToggleState()); // until the value comes back
    f.rig->tick();
    EXPECT_TRUE (f.stealButton (1).getToggleState());
    EXPECT_TRUE (waitUntil ([&] { return voiceConfigByte (*f.rig, -1, 0) == 1; }));
}

// Tests how the list of lockable counts is built: Dynamic, then every count up to what the other
// three tracks leave of eight voices, but never fewer than the track's own count.
TEST (FaltrumVoiceAllocationPanel, LockedVoiceChoices)
{
    VoiceFixture f;
    auto& p = *f.page;
    // The instrument's voice configuration: tracks 1, 2, 3 lock 2, 3 and 1 voices.
    std::vector<std::uint8_t> config (21, 0);
    config[1 + 0] = 2;
    config[1 + 5] = 3;
    config[1 + 10] = 1;
    f.rig->device.replaceRecord (SimFaltrum::voiceConfig, 0, config);
    // Track 3's count is the last non-zero byte of the record. The rest of the test builds on
    // these counts, so it stops here if they do not arrive.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (f.kit(), Kit_LockedVoices3) == 1; }));

    ChangeCounter changes;
    p.lockedVoices.addListener (&changes);
    f.activeTrackFromInstrument (3);
    // The other tracks lock 2 + 3 + 1 = 6, which leaves 2 for track 4.
    EXPECT_EQ (choices (p.lockedVoices), juce::StringArray ({ "1 Dynamic", "2 1", "3 2" }));
    EXPECT_EQ (p.lockedVoices.getText(), "Dynamic");
    EXPECT_EQ (f.trackButton (0).getButtonText(), "Track 1 (2)");
    EXPECT_EQ (f.trackButton (3).getButtonText(), "Track 4 (D)");
    f.activeTrackFromInstrument (1);
    // For track 2 the others lock 2 + 1 + 0 = 3, which leaves 5. Its own 3 voices are not
    // subtracted.
    EXPECT_EQ (choices (p.lockedVoices), juce::StringArray ({ "1 Dynamic", "2 1", "3 2", "4 3", "5 4", "6 5" }));
    EXPECT_EQ (p.lockedVoices.getText(), "3");

    // Another track's count from the instrument changes the texts and what is left to lock.
    f.kitData (Kit_LockedVoices1, 0);
    EXPECT_EQ (f.trackButton (0).getButtonText(), "Track 1 (D)");
    // With track 1 back at 0, only track 3's single voice is taken: 8 - 1 = 7 counts plus Dynamic.
    EXPECT_EQ (p.lockedVoices.getNumItems(), 1 + 7);
    EXPECT_EQ (p.lockedVoices.getText(), "3");

    // More than eight locked in all: the track's own count stays selectable.
    f.kitData (Kit_LockedVoices1, 4);
    f.kitData (Kit_LockedVoices3, 4);
    f.kitData (Kit_LockedVoices2, 3);
    // The others hold 4 + 4 + 0 = 8, so nothing is left, yet the own count of 3 sets the length.
    // Otherwise the box could not show its current value.
    EXPECT_EQ (p.lockableVoices(), 3);
    EXPECT_EQ (choices (p.lockedVoices), juce::StringArray ({ "1 Dynamic", "2 1", "3 2", "4 3" }));
    EXPECT_EQ (p.lockedVoices.getText(), "3");
    f.activeTrackFromInstrument (3);
    // Here the others hold 4 + 3 + 4 = 11, more than eight, and the own count is 0, so only
    // Dynamic remains.
    EXPECT_EQ (choices (p.lockedVoices), juce::StringArray ({ "1 Dynamic" }));

    // Rebuilding only follows the data: no change message, so nothing is written back.
    drainPostedMessages();
    // Combo boxes can send changes asynchronously, so the count means something only once the
    // queue has been drained.
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (valueOf (f.kit(), Kit_LockedVoices4), 0);
    // The counter is destroyed before the fixture, being declared later, so the box must let go of
    // it first.
    p.lockedVoices.removeListener (&changes);
}

// Opens the boxes with a scripted menu in place of a real popup and checks both the entries
// offered and the value written by a choice.
TEST (FaltrumVoiceAllocationPanel, BoxesOpenThroughTheMenuSeam)
{
    VoiceFixture f;
    auto& p = *f.page;
    f.clearVoiceValues();
    f.kitData (Kit_LockedVoices1, 5);
    f.kitData (Kit_Unison2, 3);
    f.activeTrackFromInstrument (1);

    juce::StringArray shown;
    int answer = 0;
    // The callback records the entries and returns the chosen item id, 0 meaning dismissed. It
    // captures answer by reference, so each step below sets its choice before opening a box.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            shown = menuTexts (m);
            return answer;
        });
    p.unison.showPopup();
    // The star marks the ticked entry: value 3 is item 4, shown as 4.
    EXPECT_EQ (shown, juce::StringArray ({ "OFF", "2", "3", "*4", "5", "6", "7", "8" }));
    EXPECT_EQ (valueOf (f.kit(), Kit_Unison2), 3) << "dismissed: nothing written";
    EXPECT_FALSE (p.unison.isPopupActive());

    answer = 1;
    p.unison.showPopup();
    EXPECT_EQ (valueOf (f.kit(), Kit_Unison2), 0);
    EXPECT_EQ (p.unison.getText(), "OFF");

    answer = 4;
    p.lockedVoices.showPopup();
    // Track 1 holds 5 of the eight voices, so 3 is the highest count offered. The answer 4 picks
    // that last entry.
    EXPECT_EQ (shown, juce::StringArray ({ "*Dynamic", "1", "2", "3" }));
    EXPECT_EQ (valueOf (f.kit(), Kit_LockedVoices2), 3);
    EXPECT_EQ (f.trackButton (1).getButtonText(), "Track 2 (3)");
    EXPECT_EQ (valueOf (f.kit(), Kit_LockedVoices1), 5);
}

// The menu must open for a right press on the spread knob and stay shut for the other presses
// tried here.
TEST (FaltrumVoiceAllocationPanel, RightClickOnlyOnTheSpreadKnob)
{
    VoiceFixture f;
    auto& p = *f.page;
    f.activeTrackFromInstrument (2);
    std::vector<juce::StringArray> shown;
    int answer = 0;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            juce::StringArray items;
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
                if (!it.getItem().isSeparator)
                    items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            shown.push_back (items);
            return answer;
        });

    for (juce::Component* c : std::initializer_list<juce::Component*> { &p.spreadLabel, &p.lockedVoices, &p.unison, &f.trackButton (0),
                                                                        &f.stealButton (1), &p.reuse, &p.voiceViewer })
        pressChild (p, *c, juce::ModifierKeys::rightButtonModifier);
    // This point lies on the bare page, right of the layer control (ending at 440) and left of the
    // steal buttons (starting at 450).
    p.mouseDown (pressOn (p, { 445.0f, 70.0f }, juce::ModifierKeys::rightButtonModifier));
    // The left button on the right control must not open the menu either.
    pressChild (p, p.spread, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (shown.empty());

    // The kit's menu (flags 8) offers only the reset, which writes the registered default of this track's spread.
    f.kitData (Kit_UnisonSpread3, 90);
    // The value 90 set beforehand differs from the default 32, so the reset is visible as a
    // change.
    answer = ModulationPopupMenu::resetResult;
    pressChild (p, p.spread, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0], juce::StringArray ({ "1 Reset to default" }));
    EXPECT_EQ (p.menu.getParameterId(), Kit_UnisonSpread3);
    EXPECT_EQ (valueOf (f.kit(), Kit_UnisonSpread3), 32);

    answer = 0;
    f.kitData (Kit_UnisonSpread3, 70);
    pressChild (p, p.spread, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shown.size(), 2u);
    // A dismissed menu leaves the value alone, although it was shown a second time.
    EXPECT_EQ (valueOf (f.kit(), Kit_UnisonSpread3), 70);
}

// Follows the active voices from one byte per track to the pixels of the viewer.
TEST (FaltrumVoiceAllocationPanel, ViewerLightsTheOredVoiceBytes)
{
    VoiceFixture f;
    auto& p = *f.page;
    auto& live = f.rig->processor().getRealtimeStates().activeVoices;
    const std::uint8_t bytes[] = { 0x03, 0x04, 0x00, 0x80 };
    for (std::size_t t = 0; t < 4; ++t)
        live[t].store (bytes[t]);
    p.timerCallback();
    // The bytes are combined bit by bit: 0x03 | 0x04 | 0x00 | 0x80 = 0x87, which lights voices 0,
    // 1, 2 and 7.
    EXPECT_EQ (p.voiceViewer.getVoices(), 0x87);
    EXPECT_FALSE (p.voiceViewer.setVoices (0x87)); // unchanged: no repaint

    // 128 wide: cells of 16, squares of side 12.
    EXPECT_EQ (VoiceAllocationPanel::ActiveVoiceViewer::squareBounds (7, 128, true), Rectangle<int> (113, 1, 14, 14));
    // An unlit square starts two pixels into its cell: 3 x 16 + 2 = 50, with side 16 - 4 = 12. A
    // lit one grows by a pixel on each side, so voice 7 starts at 112 + 1 = 113 with side 14.
    EXPECT_EQ (VoiceAllocationPanel::ActiveVoiceViewer::squareBounds (3, 128, false), Rectangle<int> (50, 2, 12, 12));
    // At width 20 a cell is 2 pixels wide, and 2 - 4 would be negative, so the side stops at 0.
    EXPECT_EQ (VoiceAllocationPanel::ActiveVoiceViewer::squareBounds (5, 20, false), Rectangle<int> (12, 2, 0, 0));
    const auto image = RenderHarness::snapshot (p.voiceViewer, 128, 16);
    for (int v = 0; v < 8; ++v)
    {
        SCOPED_TRACE (v);
        const bool lit = v == 0 || v == 1 || v == 2 || v == 7;
        const int x = v * 16;
        EXPECT_LE (distanceTo (image.getPixelAt (x + 8, 8), lit ? 0xffffffffu : 0xff1e1e1eu), 2); // the square's inside
        // Column 2 is white for both kinds: the outline of an unlit square and the filled area of
        // a lit one.
        EXPECT_LE (distanceTo (image.getPixelAt (x + 2, 8), 0xffffffffu), 2);                     // its left edge either way
        EXPECT_LE (distanceTo (image.getPixelAt (x, 8), 0xff1e1e1eu), 2);                         // the gap between cells
    }

    for (auto& b : live)
        b.store (0);
    // Zero bytes must clear the viewer too, so old voices do not stay lit.
    p.timerCallback();
    EXPECT_EQ (p.voiceViewer.getVoices(), 0);
}

// Compares the whole page with a stored picture, so every value that shows must be fixed before
// the snapshot.
TEST (FaltrumVoiceAllocationPanel, Picture)
{
    VoiceFixture f;
    auto& p = *f.page;
    std::vector<std::uint8_t> config (21, 0);
    config[0] = 2; // steal by the lowest note
    // Each row holds locked, unison, spread, layer and reuse for one track, in the order of the
    // record.
    const std::uint8_t perTrack[4][5] = { { 2, 1, 40, 2, 1 }, { 0, 3, 90, 0, 0 }, { 3, 0, 32, 5, 0 }, { 0, 0, 0, 0, 1 } };
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 5; ++k)
            config[(std::size_t) (1 + 5 * t + k)] = perTrack[t][k];
    f.rig->device.replaceRecord (SimFaltrum::voiceConfig, 0, config);
    // Track 3's locked count of 3 sits at byte 1 + 5 x 2 = 11. Seeing it in the kit tells that the
    // record has been taken over.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (f.kit(), Kit_LockedVoices3) == 3; }));
    f.activeTrackFromInstrument (0);
    f.rig->tick();
    // Bits 0 and 2 here and bits 4 and 5 below combine to 0x35, four lit squares from two tracks.
    f.rig->processor().getRealtimeStates().activeVoices[0].store (0x05);
    f.rig->processor().getRealtimeStates().activeVoices[2].store (0x30);
    // The first call loads the viewer. At 1/30 a step, 40 calls also outlast a full highlight, so
    // no fading state gets into the picture.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    const auto image = snapshotOnWindow (p, 612, 88);
    const auto result =
        RenderHarness::compareWithGolden (image, goldenFile ("FaltrumVoiceAllocationPanel"), outputFile ("FaltrumVoiceAllocationPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
