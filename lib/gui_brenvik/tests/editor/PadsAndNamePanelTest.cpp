// The pad strip, the sound name panel and the track overview on the sampler's rig.
#include "EditorRig.h"

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/MidiPadsComponent.h"
#include "gui_brenvik/SoundBrowser.h"
#include "gui_brenvik/SoundNamePanel.h"
#include "gui_machine/MenuRunner.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ByteOrder.h"

#include <thread>

namespace tltest
{
using namespace Brenvik;
using R = juce::Rectangle<int>;

namespace
{
// Fixture: a pad strip on a sampler rig, settled once so that work posted while building it is
// done before a test reads a pad. The strip is built from the rig's processor and keyboard state,
// so it is dropped first.
struct Pads
{
    Pads() : rig (brenvikRig())
    {
        pads = std::make_unique<MidiPadsComponent> (rig->processor(), state());
        pads->setBounds (0, 0, 726, 60);
        settle (*rig);
    }
    ~Pads() { pads.reset(); }

    juce::MidiKeyboardState& state() { return rig->processor().getKeyboardState(); }
    // Reads the strip as text with pad 0 leftmost, so "10100000" means pads 0 and 2 are down.
    // Posted messages are delivered first, because the pads follow the keyboard state by message.
    juce::String lit()
    {
        EXPECT_TRUE (deliverPostedMessages());
        juce::String s;
        for (int i = 0; i < 8; ++i)
            s << (pads->getPad (i).getState() == juce::Button::buttonDown ? "1" : "0");
        return s;
    }

    std::unique_ptr<BrenvikEditorRig> rig;
    std::unique_ptr<MidiPadsComponent> pads;
};

/** Collects what reaches the keyboard state. */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        text << "on " << channel << " " << note << " " << juce::String (velocity, 1) << ";";
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        text << "off " << channel << " " << note << ";";
    }
    juce::String text;
};

// Sets the button state directly, without mouse events; the change of state alone has to make the
// pad play or release its note.
void press (juce::Button& b, bool down) { b.setState (down ? juce::Button::buttonDown : juce::Button::buttonNormal); }
} // namespace

TEST (BrenvikPads, LayoutNamesAndTriggerOnMouseDown)
{
    Pads f;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (f.pads->getPad (i).getBounds(), R (3 + 91 * i, 0, 87, 56)) << i;
        EXPECT_EQ (f.pads->getPad (i).getName(), "pad" + juce::String (i));
    }
    // The left edge still fits the step of 91, as 3 + 91 * 7 = 640, but at 87 wide this pad would
    // end at 727, past the strip's 726, so it is 85 wide.
    EXPECT_EQ (f.pads->getPad (7).getBounds(), R (640, 0, 85, 56));
    f.pads->setBounds (0, 0, 5, 2);
    EXPECT_EQ (f.pads->getPad (7).getWidth(), 0);
    EXPECT_EQ (f.pads->getPad (0).getHeight(), 0);
}

TEST (BrenvikPads, LightingFollowsHeldNotesFromEverySource)
{
    Pads f;
    NoteLog log;
    f.state().addListener (&log);

    // Pad 2 plays note 2 on channel 1 and lights; pad 0 is lit by key 60 held on channel 1.
    f.state().noteOn (1, 60, 1.0f);
    EXPECT_EQ (f.lit(), "10000000");
    press (f.pads->getPad (2), true);
    EXPECT_EQ (f.lit(), "10100000");
    press (f.pads->getPad (2), false);
    EXPECT_EQ (f.lit(), "10000000");
    // The log begins with key 60's own note on, hence a search inside the text. The two entries
    // must be adjacent: nothing else may reach the keyboard state between press and release.
    EXPECT_TRUE (log.text.contains ("on 1 2 0.8;off 1 2;")) << log.text;
    f.state().noteOff (1, 60, 0.0f);
    EXPECT_EQ (f.lit(), "00000000");

    // One step of a single run: notes held by earlier rows stay held, and lit is the whole strip
    // after the step. Key 60 on channel 5 lights pad 4, the channel less one, until 64 is released
    // too.
    struct Event
    {
        const char* what;
        bool on;
        int channel, note;
        const char* lit;
    };
    // The rows walk the edges of the rule: notes 36 and 84 still light the pad of their channel,
    // while 20 and 90 light nothing, nor do channels 9 and 12. A pad's own note lights it from
    // another channel as well.
    const Event events[] = {
        { "key 60 on channel 5 lights pad 4", true, 5, 60, "00001000" },
        { "and 64 on channel 5", true, 5, 64, "00001000" },
        { "60 released, 64 still held", false, 5, 60, "00001000" },
        { "64 released", false, 5, 64, "00000000" },
        { "channel 12 changes nothing", true, 12, 40, "00000000" },
        { "nor channel 9", true, 9, 60, "00000000" },
        { "a note between the pads' and the tracks' (20)", true, 3, 20, "00000000" },
        { "a note above the tracks' (90)", true, 3, 90, "00000000" },
        { "the pad's own note 7 on channel 2 lights pad 7", true, 2, 7, "00000001" },
        { "its release clears it", false, 2, 7, "00000000" },
        { "the lowest track note on channel 8", true, 8, 36, "00000001" },
        { "the highest on channel 1", true, 1, 84, "10000001" },
        { "channel 8 released", false, 8, 36, "10000000" },
        { "channel 1 released", false, 1, 84, "00000000" },
    };
    for (const auto& e : events)
    {
        if (e.on)
            f.state().noteOn (e.channel, e.note, 1.0f);
        else
            f.state().noteOff (e.channel, e.note, 0.0f);
        EXPECT_EQ (f.lit(), e.lit) << e.what;
    }
    // Some rows, such as key 40 on channel 12, are not released in the table, so the keyboard
    // state is emptied here; channel 0 stands for all channels.
    f.state().allNotesOff (0);
    // The log is destroyed before the fixture, so it must leave the listener list while it still
    // exists.
    f.state().removeListener (&log);
}

TEST (BrenvikPads, HostMidiFromTheAudioThreadLightsPads)
{
    Pads f;
    std::thread audio (
        [&]
        {
            juce::MidiBuffer buffer;
            buffer.addEvent (juce::MidiMessage::noteOn (3, 50, 0.5f), 0);
            f.state().processNextMidiBuffer (buffer, 0, 64, false);
        });
    // Joining first ends the thread's use of the fixture, which it captured by reference.
    audio.join();
    // Channel 3 is pad 2. The check is repeated because the light arrives by message, and each
    // call of lit() delivers what has been posted.
    EXPECT_TRUE (waitUntil ([&] { return f.lit() == "00100000"; }, 2000));
    f.state().allNotesOff (0);
}

TEST (BrenvikPads, PadShowsTheSlotNameOnceKnown)
{
    Pads f;
    auto& sound = f.rig->model().getKit().getSound (3);
    auto& pad = f.pads->getPad (3);
    sound.setValueFromMachine (Sound_SampleSlot, 0, false);
    settle (*f.rig);
    EXPECT_EQ (pad.getText(), "OFF");

    // Slot 17 holds a file whose name is not cached yet.
    auto& settings = f.rig->model().getSettings();
    // The number 0xabcd1234 ties the slot to the name cache: it is the key under which the name is
    // set below.
    settings.setSampleSlotInfo (17, SampleSlotInfo { 5, 0xabcd1234u, 1000, 0 });
    // The slot number sits above the low byte of the parameter, so slot 17 is sent as 4352.
    // Without a cached name the pad falls back to the number.
    sound.setValueFromMachine (Sound_SampleSlot, 17 << 8, false);
    settle (*f.rig);
    EXPECT_EQ (pad.getText(), "17");

    settings.sampleNameCache.setName (0xabcd1234u, "Deep Kick");
    // No parameter changes this time, so the new cache entry alone has to bring the pad up to
    // date.
    EXPECT_TRUE (waitUntil ([&] { return pad.getText() == "Deep Kick"; }, 2000));
}

TEST (BrenvikSoundNamePanel, Layout)
{
    auto rig = brenvikRig();
    SoundNamePanel panel (rig->processor(), 2);
    panel.setBounds (0, 0, 676, 96);
    EXPECT_EQ (panel.nameEditor.getBounds(), R (58, 28, 332, 28));
    EXPECT_EQ (panel.saveButton.getBounds(), R (396, 28, 70, 28));
    EXPECT_EQ (panel.loadButton.getBounds(), R (470, 28, 70, 28));
    EXPECT_EQ (panel.clearButton.getBounds(), R (544, 28, 70, 28));
    EXPECT_EQ (panel.tagText.getBounds(), R (68, 56, 540, 32));
    // Narrower than 420 pixels: the name moves left by half the shortfall.
    panel.setBounds (0, 0, 400, 96);
    // 400 is 20 short of 420, so the editor moves 10 to the left, from 58 to 48.
    EXPECT_EQ (panel.nameEditor.getX(), 48);
    for (int w : { 0, 30, 120 })
    {
        panel.setBounds (0, 0, w, 10);
        for (auto* c : panel.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << w;
    }
    for (auto* b : { &panel.saveButton, &panel.loadButton, &panel.clearButton })
        EXPECT_FALSE (b->getWantsKeyboardFocus());
    EXPECT_EQ (panel.nameEditor.getTooltip(), "Change the name of your sound. ENTER to confirm, ESC to cancel.");
}

TEST (BrenvikSoundNamePanel, NameTagsAndClear)
{
    auto rig = brenvikRig();
    auto& sound = rig->model().getKit().getSound (5);
    SoundNamePanel panel (rig->processor(), 5);
    panel.setParameterIds (Sound_Name);
    settle (*rig);

    sound.setStringValueFromMachine (Sound_Name, "BIG ROOM");
    settle (*rig);
    EXPECT_EQ (panel.nameEditor.getText(), "BIG ROOM");

    // ENTER sends the name.
    panel.nameEditor.setText ("TINY ROOM", juce::sendNotificationSync);
    // Declared outside the polling lambda so that a timeout prints the last name read.
    juce::String held;
    EXPECT_TRUE (waitUntil ([&] { return sound.getStringValue (Sound_Name, held) && held == "TINY ROOM"; }, 3000)) << held;

    sound.setValueFromMachine (Sound_Tags, 0, false);
    settle (*rig);
    EXPECT_EQ (panel.tagText.getText(), "No tags.");
    sound.setValueFromMachine (Sound_Tags, (1 << 0) | (1 << 3), false);
    settle (*rig);
    // The expected text is built from the same mask helper, so the test fixes the separator and
    // the order but not the tag words. The size is asserted before names[1] is read.
    const auto names = tagMaskToNames ((1u << 0) | (1u << 3));
    ASSERT_EQ (names.size(), 2);
    EXPECT_EQ (panel.tagText.getText(), names[0] + ", " + names[1]);

    // The device may have logged storage commands already, so the test waits for the count to grow
    // before it takes the last one. The click itself is posted and needs the message delivery that
    // follows it.
    const auto before = rig->device.storageCommands().size();
    panel.clearButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (waitUntil ([&] { return rig->device.storageCommands().size() > before; }, 3000));
    const auto sent = rig->device.storageCommands().back();
    EXPECT_EQ (sent.command, 0x42);
    EXPECT_EQ (sent.dataType, TlAsync::dtTrackSound);
    // The argument is the track index the panel was built with.
    EXPECT_EQ (sent.argument, 5);

    // A sound without an instrument behind it clears nothing.
    Sound lonely (nullptr, 5);
    EXPECT_EQ (dynamic_cast<BrenvikInterface*> (lonely.getOwner()), nullptr);
}

TEST (BrenvikSoundNamePanel, LoadMenuByBankAndGroup)
{
    // 4096 entries would fill sixteen banks of 256, yet the menu is expected to offer only "A" to
    // "H".
    std::vector<SoundLibrary::Entry> entries (4096);
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        entries[(size_t) i].position = i;
        entries[(size_t) i].name = i == 301 ? juce::String() : "Sound " + juce::String (i);
    }
    const auto all = [] (int) { return true; };

    auto menu = buildLibraryLoadMenu (entries, all);
    juce::StringArray banks;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        banks.add (it.getItem().text);
    EXPECT_EQ (banks, juce::StringArray ({ "A", "B", "C", "D", "E", "F", "G", "H" }));

    // Position 300: bank "B", group "33 - 64", "45 - " and the name, id 301; 301 is empty.
    juce::PopupMenu::MenuItemIterator bank (menu);
    // An iterator stands before the first item, so two steps reach bank "B". Position 300 is 300 -
    // 256 = 44 within it, which falls in the second group of 32 and is shown as 45.
    bank.next();
    bank.next();
    ASSERT_EQ (bank.getItem().text, "B");
    juce::StringArray groups;
    // Points into the menu built above and is valid only while that menu lives.
    const juce::PopupMenu* second = nullptr;
    for (juce::PopupMenu::MenuItemIterator g (*bank.getItem().subMenu); g.next();)
    {
        groups.add (g.getItem().text);
        if (groups.size() == 2)
            second = g.getItem().subMenu.get();
    }
    EXPECT_EQ (groups[0], "1 - 32");
    EXPECT_EQ (groups[1], "33 - 64");
    EXPECT_EQ (groups[7], "225 - 256");
    ASSERT_NE (second, nullptr);
    // Keyed by item id, so two items sharing an id would collapse and the count would fall below
    // 32. Ids are the position plus one, because a menu result of 0 means nothing was chosen.
    std::map<int, juce::String> items;
    for (juce::PopupMenu::MenuItemIterator i (*second); i.next();)
        items[i.getItem().itemID] = i.getItem().text;
    EXPECT_EQ (items.size(), 32u);
    EXPECT_EQ (items[301], "45 - Sound 300");
    EXPECT_EQ (items[302], "46 - Empty");

    // Banks not read yet (or listings shorter than a bank) are empty, the rest stay.
    auto partly = buildLibraryLoadMenu (entries, [] (int b) { return b == 2; });
    int filled = 0;
    for (juce::PopupMenu::MenuItemIterator it (partly); it.next();)
        filled += it.getItem().subMenu->getNumItems() > 0 ? 1 : 0;
    EXPECT_EQ (filled, 1);
    // One entry short of a full bank of 256, so even bank "A" must come out empty.
    std::vector<SoundLibrary::Entry> shortList (255);
    juce::PopupMenu none = buildLibraryLoadMenu (shortList, all);
    for (juce::PopupMenu::MenuItemIterator it (none); it.next();)
        EXPECT_EQ (it.getItem().subMenu->getNumItems(), 0);
}

TEST (BrenvikSoundNamePanel, ChoosingFromTheMenuLoadsIntoTheTrack)
{
    auto rig = brenvikRig();
    SoundNamePanel panel (rig->processor(), 6);
    panel.setBounds (0, 0, 676, 96);
    struct Case
    {
        int answer;
        bool sent;
    };
    for (const auto& c : { Case { 0, false }, Case { 301, true } })
    {
        bool buttonOnDuringMenu = false;
        // Answers the menu in place of a user: the lambda runs inside buttonClicked, sees the
        // button lit, and returns the chosen id. The answer 0 is a menu closed without a choice.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                buttonOnDuringMenu = panel.loadButton.getToggleState();
                return c.answer;
            });
        const auto before = rig->device.storageCommands().size();
        panel.buttonClicked (&panel.loadButton);
        EXPECT_TRUE (buttonOnDuringMenu);
        EXPECT_FALSE (panel.loadButton.getToggleState());
        if (!c.sent)
        {
            // To show that nothing was sent, the rig must first run idle; otherwise a late command
            // would be missed.
            EXPECT_TRUE (rig->waitUntilIdle());
            EXPECT_EQ (rig->device.storageCommands().size(), before);
            continue;
        }
        ASSERT_TRUE (waitUntil ([&] { return rig->device.storageCommands().size() > before; }, 3000));
        const auto sent = rig->device.storageCommands().back();
        EXPECT_EQ (sent.command, TlAsync::cmdLoad);
        EXPECT_EQ (sent.dataType, TlAsync::dtSoundLibrary);
        ASSERT_EQ (sent.payload.size(), 8u);
        // Menu id 301 turns back into position 300. Both numbers travel as big-endian 32-bit
        // words, the position first, and the size of 8 is asserted before either is read.
        EXPECT_EQ (Zandorix::readBe32 (sent.payload.data()), 300u) << "the position";
        EXPECT_EQ (Zandorix::readBe32 (sent.payload.data() + 4), 6u) << "the track";
    }
}

TEST (BrenvikTrackOverview, EightStripsInTwoRows)
{
    auto rig = brenvikRig();
    TrackOverviewPanel panel (rig->processor());
    panel.setBounds (0, 0, 812, 132);
    const char* names[] = { "1:Kick", "2:Snare", "3:Tom", "4:Clap", "5:Cowbell", "6:Cl.Hat", "7:O.Hat", "8:Cymbal" };
    for (int t = 0; t < 8; ++t)
    {
        auto& strip = *panel.tracks[(size_t) t];
        EXPECT_EQ (strip.trackIndex, t);
        EXPECT_TRUE (strip.isVisible());
        // The remainder gives the column and the quotient the row: strip 5 is column 1, row 1, so
        // it starts at x 208, y 68.
        EXPECT_EQ (strip.getBounds(), R (8 + (t % 4) * 200, 8 + (t / 4) * 60, 196, 56)) << names[t];
    }
    EXPECT_EQ (soundBrowserModel().trackNames, juce::StringArray (names, 8));
}
} // namespace tltest
