// The sound header and its save panel on the simulated synthesizer: name, tags, Reload and Clear,
// the load menus, the saves into the pool and the library with their notices, and the call-out.

#include "SoundPageFixture.h"

#include "GuiTestEnvironment.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_shared/MainContentBase.h"
#include "gui_shared/SoundSaving.h"
#include "gui_vessik/SoundNamePanel.h"
#include "vessik_model/VessikParameterIds.h"
#include "zandorix/ByteOrder.h"
#include "zandorix/NotificationManager.h"

#include <cstring>

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;
using Transaction = TlSim::PortTransaction;

namespace
{
constexpr std::uint8_t cmdReload = 0x40, cmdClear = 0x42, cmdLoad = 0x43, cmdSaveTo = 0x44;
// The pool and the library each have two types: one for the sounds named in load and save
// commands, one for the listings that say which places are taken.
constexpr std::uint8_t soundType = 4, poolType = 35, poolListingType = 36, libraryType = 37, bankListingType = 38;
// Eight leading bytes, of which putEntries sets the first two, then 16 bytes of name.
constexpr int listingEntrySize = 24;

// Time stands still until a test sets it. It lives at file scope because the clock is handed over
// as a plain function, which can't capture a local.
juce::int64 fakeNow = 0;
juce::int64 fakeClock() { return fakeNow; }

/** Writes entries of the instrument's pool listing (bank -1) or of a library bank listing. */
void putEntries (SimVessik::VessikDevice& d, int bank, int from, int to, bool used, const char* name)
{
    const auto type = bank < 0 ? poolListingType : bankListingType;
    // The pool has a single listing under argument 0; casting bank -1 directly would ask for
    // 65535.
    const auto argument = (std::uint16_t) std::max (0, bank);
    // Starts from the record the device already holds, so entries outside from..to - 1 keep their
    // contents when the whole listing is put back.
    auto listing = d.record (type, argument);
    for (int i = from; i < to; ++i)
    {
        auto* e = listing.data() + (size_t) i * listingEntrySize;
        // 0xFF marks an unused entry. A used entry 255 carries the same byte, so there it is the
        // name that shows the place as taken.
        e[0] = used ? (std::uint8_t) i : 0xFF;
        e[1] = 0;
        // Cleared first so that nothing of a longer old name remains. A name of 16 characters
        // fills the field and has no terminating zero.
        std::memset (e + 8, 0, 16);
        std::strncpy (reinterpret_cast<char*> (e + 8), name, 16);
    }
    d.setRecord (type, argument, std::move (listing));
}

std::unique_ptr<VessikEditorRig> rigWith (std::function<void (SimVessik::VessikDevice&)> prepare, bool holdListings = false)
{
    VessikEditorRigOptions o;
    // The callback moves into the rig with the options, so prepare is captured by value rather
    // than by reference to this call's parameter.
    o.prepareDevice = [prepare, holdListings] (SimVessik::VessikDevice& d)
    {
        if (prepare)
            prepare (d);
        d.holdListings (holdListings);
    };
    auto rig = std::make_unique<VessikEditorRig> (std::move (o));
    // While listings are held the first read can't finish, so waiting for it would only time out.
    // A caller that holds them must release them itself.
    if (!holdListings)
    {
        EXPECT_TRUE (rig->waitUntilRead());
    }
    rig->tick();
    return rig;
}

// Filters the device's storage log, keeping its order, so index 0 is the earliest match. The
// copies stay valid while the log goes on growing.
std::vector<Transaction> commands (VessikEditorRig& rig, std::uint8_t command, std::uint8_t dataType)
{
    std::vector<Transaction> out;
    for (auto& t : rig.device.storageCommands())
        if (t.command == command && t.dataType == dataType)
            out.push_back (t);
    return out;
}

std::uint32_t be32 (const std::vector<std::uint8_t>& b, size_t at)
{
    // Reading offset 4 needs a payload of at least 8 bytes. A shorter one gives 0xFFFFFFFF, which
    // no test expects, so it fails the comparison instead of being read past its end.
    return at + 4 <= b.size() ? Zandorix::readBe32 (b.data() + at) : 0xFFFFFFFF;
}

/** The save notices among the processor's notifications. */
std::vector<std::shared_ptr<Notification>> notices (VessikEditorRig& rig)
{
    std::vector<std::shared_ptr<Notification>> out;
    // Matched by the opening words, so unrelated notifications don't count. If the wording of the
    // save texts changes, this filter must change too, or the tests wait in vain.
    for (auto& n : rig.processor().getNotificationManager().getNotifications())
        if (n->getText().startsWith ("Sound saved") || n->getText().startsWith ("There is no space"))
            out.push_back (n);
    return out;
}

juce::String nameOf (const MachineDataObject& sound)
{
    // Stays empty when the sound supplies no text, as the result of the call isn't checked.
    juce::String text;
    sound.getStringValue (Sound_Name, text);
    return text;
}

/** Track 3's header (track index 2) on a started rig. */
struct HeaderFixture : SoundPageFixture
{
    // The base makes the rig and kit first, and sound must stay declared before panel, whose
    // constructor takes its address.
    HeaderFixture() : sound (kit().getSound (2)), panel (rig->processor(), &sound)
    {
        houseLookAndFeel();
        panel.setBounds (0, 0, 272, 120);
        rig->tick (2);
    }
    /** The instrument reports the sound's tags (held unscaled). */
    void reportTags (int mask)
    {
        // The mask is set as it is, one bit for each tag; the tick then gives the panel the chance
        // to take up the change.
        sound.setPlainValueFromMachine (Sound_Tags, mask);
        rig->tick();
    }
    Vessik::Sound& sound;
    SoundNamePanel panel;
};
} // namespace

TEST (SoundNamePanel, LayoutOfTheHeaderAndOfTheSavePanel)
{
    HeaderFixture f;
    const std::pair<juce::Component*, R> header[] = {
        { &f.panel.nameEditor, { 8, 8, 256, 28 } },    { &f.panel.loadButton, { 4, 40, 63, 24 } },
        { &f.panel.saveButton, { 71, 40, 61, 24 } },   { &f.panel.reloadButton, { 136, 40, 61, 24 } },
        { &f.panel.clearButton, { 201, 40, 63, 24 } }, { &f.panel.tagsLabel, { 12, 69, 252, 40 } },
        { &f.panel.showSoundsButton, { 0, 0, 0, 0 } },
    };
    for (const auto& [c, r] : header)
        expectBounds (*c, r, c->getName().toRawUTF8());
    // Far smaller than the layout needs: the tags label would start at y = 69, so it must end with
    // no height rather than a negative one.
    f.panel.setBounds (0, 0, 10, 10);
    for (auto* c : f.panel.getChildren())
        EXPECT_GE (c->getWidth(), 0) << "no negative sizes";
    EXPECT_EQ (f.panel.tagsLabel.getHeight(), 0);

    // No bounds are set here, so the size comes from the panel itself. Two buttons of 198 and a
    // gap of 4 fill its width of 400, while the tag area reaches 4 pixels past the right edge and
    // 16 past the bottom.
    TagPanel tags (f.rig->processor(), 2);
    EXPECT_EQ (tags.getBounds(), R (0, 0, 400, 208));
    expectBounds (tags.poolButton, { 0, 0, 198, 24 }, "pool");
    expectBounds (tags.libraryButton, { 202, 0, 198, 24 }, "library");
    expectBounds (tags.tags, { 0, 28, 404, 196 }, "tags");
    EXPECT_EQ (tags.poolButton.getName(), "SaveToSoundPool");
    EXPECT_EQ (tags.libraryButton.getName(), "SaveToVaultbay");
    EXPECT_FALSE (f.panel.tagPanel.isVisible()) << "the header's own tag panel is never shown";
}

TEST (SoundNamePanel, NameFromTheInstrumentAndTheEditorsCommittedText)
{
    HeaderFixture f;
    EXPECT_EQ (f.panel.nameEditor.getText(), nameOf (f.sound));
    // Counted before the device's report; waiting for idle further down gives a wrongly queued
    // write the time to arrive before the counts are compared.
    const auto writes = f.rig->device.receivedWrites().size();
    f.sound.setStringValueFromMachine (Sound_Name, "FAT BASS");
    f.rig->tick();
    EXPECT_EQ (f.panel.nameEditor.getText(), "FAT BASS");
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (f.rig->device.receivedWrites().size(), writes) << "a device name is shown silently";

    f.panel.nameEditor.showEditor();
    auto* editor = f.panel.nameEditor.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Emptied without a notification. The text is then inserted at the caret, because that way
    // goes through the editor's input filter as typing does, while setText doesn't.
    editor->setText ({}, false);
    // This is 19 characters, or 17 without the braces, so it tests upper-casing, the removal of
    // characters and the limit of 16 together.
    editor->insertTextAtCaret ("wob{ble}-1 and more");
    const auto typed = editor->getText();
    EXPECT_EQ (typed, typed.toUpperCase());
    EXPECT_FALSE (typed.containsAnyOf ("{}"));
    EXPECT_LE (typed.length(), 16);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The model is read only once the editor has closed, when the text has been committed.
    ASSERT_TRUE (waitUntil ([&] { return !f.panel.nameEditor.isBeingEdited(); }));
    EXPECT_EQ (nameOf (f.sound), typed);
    EXPECT_TRUE (typed.startsWith ("WOBBLE")) << typed;
}

TEST (SoundNamePanel, TagsTextAndTheTagButtons)
{
    HeaderFixture f;
    // Bit 0 is Bass, bit 1 Lead, bit 2 Pad and bit 31 Favourite. 0x80000001 therefore names the
    // first and last, and 6 = 2 + 4 names Lead and Pad. The cast is needed because the mask is
    // held as a signed int.
    const std::pair<int, const char*> cases[] = { { 0, "No tags." }, { (int) 0x80000001u, "Bass, Favourite" }, { 6, "Lead, Pad" } };
    for (const auto& [mask, text] : cases)
    {
        f.reportTags (mask);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (f.panel.tagsLabel.getText(), text) << mask;
    }

    // A device value sets the toggles and is not written back.
    TagPanel tags (f.rig->processor(), 2);
    // 5 = 1 + 4, so exactly the buttons for bits 0 and 2 must be on.
    f.reportTags (5);
    EXPECT_TRUE (deliverPostedMessages());
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_EQ (tags.tags.getButton (bit).getToggleState(), bit == 0 || bit == 2) << bit;
    f.rig->tick (2);
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (valueOf (f.sound, Sound_Tags), 5);
    EXPECT_TRUE (f.rig->device.controllerLog().empty()) << "nothing goes back for a device value";

    // Cleared first so that clicking the button of bit 1 gives exactly 2, with no bits left from
    // the report before.
    f.reportTags (0);
    EXPECT_TRUE (deliverPostedMessages());
    tags.tags.getButton (1).triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return valueOf (f.sound, Sound_Tags) == 2; }));
    EXPECT_EQ (tags.tags.getButton (1).getButtonText(), "Lead");
}

TEST (SoundNamePanel, ReloadAndClearAreHeaderOnlyCommandsOnTheTrack)
{
    HeaderFixture f;
    f.panel.reloadButton.triggerClick();
    f.panel.clearButton.triggerClick();
    // triggerClick only posts the click, so the commands reach the device some time later and have
    // to be waited for.
    ASSERT_TRUE (
        waitUntil ([&] { return commands (*f.rig, cmdReload, soundType).size() == 1 && !commands (*f.rig, cmdClear, soundType).empty(); }));
    for (const auto& t : { commands (*f.rig, cmdReload, soundType)[0], commands (*f.rig, cmdClear, soundType)[0] })
    {
        // The track travels in the command's argument, counted from zero, which is why the payload
        // can be empty.
        EXPECT_EQ (t.argument, 2) << int (t.command);
        EXPECT_TRUE (t.payload.empty()) << int (t.command);
    }

    // A sound without a device interface sends nothing.
    Vessik::Sound alone;
    // With a valid track index set, a missing index can't be the reason why nothing is sent.
    alone.setTrackIndex (1);
    SoundNamePanel panel (f.rig->processor(), &alone);
    const auto before = f.rig->device.storageCommands().size();
    panel.reloadButton.triggerClick();
    panel.clearButton.triggerClick();
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (f.rig->device.storageCommands().size(), before);
}

TEST (SoundNamePanel, LoadMenuOfEveryPositionAndShowSoundsOfTheNamedOnes)
{
    HeaderFixture f;
    f.panel.setVisible (true);
    juce::PopupMenu shown;
    bool toggledWhileOpen = false;
    int answer = 0;
    juce::Button* current = &f.panel.loadButton;
    // One runner serves all menus of this test. It captures by reference, so changing answer or
    // current between clicks changes what the next menu returns and which button is watched. The
    // menu is copied because it is inspected after the call has ended.
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            shown = m;
            // Read while the menu call is still running, as the button is lit only for that time.
            toggledWhileOpen = current->getToggleState();
            return answer;
        });

    f.panel.loadButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return shown.getNumItems() > 0; }));
    EXPECT_TRUE (toggledWhileOpen);
    EXPECT_FALSE (f.panel.loadButton.getToggleState());
    const auto banks = menuLines (shown);
    // 16 banks of 8 groups with 32 sounds each make 4096 places, and an item's id is its place
    // counted from one.
    ASSERT_EQ (banks.size(), 16);
    EXPECT_EQ (banks[0], "A>");
    EXPECT_EQ (banks[15], "P>");
    const auto* bankC = findSubMenu (shown, "C");
    ASSERT_NE (bankC, nullptr);
    const auto groups = menuLines (*bankC);
    ASSERT_EQ (groups.size(), 8);
    EXPECT_EQ (groups[0], "1 - 32>");
    EXPECT_EQ (groups[7], "225 - 256>");
    const auto items = itemsWithIds (*findSubMenu (*bankC, "33 - 64"));
    ASSERT_EQ (items.size(), 32);
    // Bank C has index 2, so its position 40 is 2 * 256 + 40 = 552. In the group that starts at 33
    // this is the item at index 7.
    EXPECT_EQ (items[7], "552 40 - Empty");
    const auto firstItems = itemsWithIds (*findSubMenu (*findSubMenu (shown, "A"), "1 - 32"));
    EXPECT_EQ (firstItems[0], "1 1 - LIBRARY SOUND 1");
    EXPECT_TRUE (commands (*f.rig, cmdLoad, libraryType).empty()) << "a dismissed menu loads nothing";

    answer = 552;
    f.panel.loadButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*f.rig, cmdLoad, libraryType).size() == 1; }));
    const auto load = commands (*f.rig, cmdLoad, libraryType)[0];
    // The id counts from one and the command's place from zero, so 552 is sent as 551. The payload
    // holds the place first and then the track.
    EXPECT_EQ (be32 (load.payload, 0), 551u) << "bank C, group 33 - 64, item 40";
    EXPECT_EQ (be32 (load.payload, 4), 2u) << "the track";

    // Show Sounds: the two named sounds of the instrument, in their banks only.
    answer = 0;
    // Emptied so that the wait below sees the new menu and isn't satisfied by the items of the
    // last one.
    shown = {};
    current = &f.panel.showSoundsButton;
    f.panel.showSoundsButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return shown.getNumItems() > 0; }));
    EXPECT_TRUE (toggledWhileOpen);
    EXPECT_EQ (menuLines (shown), juce::StringArray ({ "A>", "P>" }));
    EXPECT_EQ (menuLines (*findSubMenu (shown, "P")), juce::StringArray ({ "225 - 256>" }));
    // Bank P has index 15, so its last sound is 15 * 256 + 256 = 4096.
    EXPECT_EQ (itemsWithIds (*findSubMenu (*findSubMenu (shown, "P"), "225 - 256")), juce::StringArray ({ "4096 256 - LIBRARY SOUND 2" }));
}

TEST (TagPanel, SavesTakeTheFirstFreePlaceAndTellTheUser)
{
    struct Case
    {
        const char* what;
        // When empty, the simulated device keeps its own listings, in which the first two pool
        // places are taken.
        std::function<void (SimVessik::VessikDevice&)> listing;
        bool toPool;
        const char* text; // followed by " - " and the name when a place was found
        // Counted from zero. In the library text it is split into bank and position: 300 = 256 +
        // 44 becomes B:044.
        int place;        // -1: none
    };
    const Case cases[] = {
        { "pool 0 and 1 used", {}, true, "Sound saved to Sound Pool position 002", 2 },
        { "a nameless pool entry with a name", [] (auto& d) { putEntries (d, -1, 2, 3, false, "NAMED"); }, true,
          "Sound saved to Sound Pool position 003", 3 },
        { "library 0..299 used",
          [] (auto& d)
          {
              // Fills all 256 places of bank A and the first 44 of bank B, so the first free place
              // is 300 and the search has to cross into a second bank.
              putEntries (d, 0, 0, 256, true, "USED");
              putEntries (d, 1, 0, 44, true, "USED");
          },
          false, "Sound saved to Vaultbay Library position B:044", 300 },
        { "a full pool", [] (auto& d) { putEntries (d, -1, 0, 128, true, "FULL"); }, true,
          "There is no space in the Sound Pool to save your patch! Make some room.", -1 },
        { "a full library",
          [] (auto& d)
          {
              // Even banks are marked used and odd ones carry only names. Both must count as taken
              // for the library to be full.
              for (int bank = 0; bank < 16; ++bank)
                  putEntries (d, bank, 0, 256, bank % 2 == 0, "FULL");
          },
          false, "There is no space in the Vaultbay to save your patch! Make some room.", -1 },
    };
    houseLookAndFeel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rig = rigWith (c.listing);
        auto& sound = rig->model().getKit().getSound (1);
        sound.setValueFromGui2 (Sound_Name, juce::String ("WOBBLE"));
        TagPanel panel (rig->processor(), 1);
        // The clock is set before the click because the notice measures its three seconds from
        // there: at 3999 only 2999 ms have passed and it stays, at 4000 it goes.
        fakeNow = 1000;
        SoundSaving::setClockForTesting (fakeClock);
        (c.toPool ? panel.poolButton : panel.libraryButton).triggerClick();
        ASSERT_TRUE (waitUntil ([&] { return !notices (*rig).empty(); }));
        const auto note = notices (*rig).back();
        EXPECT_EQ (note->getText(), c.place >= 0 ? juce::String (c.text) + " - WOBBLE" : juce::String (c.text));
        EXPECT_EQ ((int) note->getType(), 3);
        EXPECT_EQ ((int) note->getButtons(), 5);
        fakeNow = 3999;
        EXPECT_EQ (note->getTimerFunction()(), Notification::TimerFunctionResult::Show);
        fakeNow = 4000;
        EXPECT_EQ (note->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss) << "3.0 s after the click";
        SoundSaving::setClockForTesting (nullptr);

        const auto type = c.toPool ? poolType : libraryType;
        if (c.place < 0)
        {
            // The absence of a command proves something only after pending work is done, so the
            // rig must be idle first.
            EXPECT_TRUE (rig->waitUntilIdle());
            EXPECT_TRUE (commands (*rig, cmdSaveTo, type).empty()) << "nothing is stored";
            continue;
        }
        ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, type).size() == 1; }));
        const auto save = commands (*rig, cmdSaveTo, type)[0];
        // A save names the track first and the place second, the reverse of the load command.
        EXPECT_EQ (be32 (save.payload, 0), 1u) << "the track";
        EXPECT_EQ (be32 (save.payload, 4), (std::uint32_t) c.place);
    }
}

TEST (TagPanel, SavesBeforeTheListingIsReadAndTwoQuickSavesTakeTwoPlaces)
{
    auto rig = rigWith ({}, true);
    // Waits until the device is really holding a request, so the clicks below fall in the time
    // when the listing is still unread.
    ASSERT_TRUE (waitUntil ([&] { return rig->device.numHeldListingRequests() > 0; }, 15000));
    EXPECT_TRUE (deliverPostedMessages());
    houseLookAndFeel();
    ASSERT_FALSE (rig->model().getSoundPool().isListingRead());
    TagPanel panel (rig->processor(), 0);
    panel.poolButton.triggerClick();
    panel.poolButton.triggerClick();
    // Gives a save that doesn't wait for the listing the time to reach the device and be noticed.
    pumpMessages (200);
    EXPECT_TRUE (commands (*rig, cmdSaveTo, poolType).empty()) << "an unread listing is read first: every slot would look free";

    // Holding is switched off before the held requests are let go, so that later listing requests
    // are answered too.
    rig->device.holdListings (false);
    rig->device.releaseListings();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, poolType).size() == 2; }, 10000));
    const auto saves = commands (*rig, cmdSaveTo, poolType);
    // Places 0 and 1 are taken in the device's listing, so the two waiting saves get 2 and 3 in
    // the order of the clicks.
    EXPECT_EQ (be32 (saves[0].payload, 4), 2u);
    EXPECT_EQ (be32 (saves[1].payload, 4), 3u) << "the first save's slot is taken until the listing shows it";
    EXPECT_TRUE (waitUntil ([&] { return rig->model().getSoundPool().getEntry (0).name == "POOL SOUND 1"; }));

    // With the listing read, a quick second save still goes to the next slot.
    const auto before = commands (*rig, cmdSaveTo, poolType).size();
    // A name at place 3 shows that the model has caught up with the second save. The next two
    // saves must then take 4 and 5.
    ASSERT_TRUE (waitUntil ([&] { return rig->model().getSoundPool().getEntry (3).name.isNotEmpty(); }, 10000));
    panel.poolButton.triggerClick();
    panel.poolButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, poolType).size() == before + 2; }));
    const auto more = commands (*rig, cmdSaveTo, poolType);
    // The log still holds the two earlier saves, so before is also the index of the first new one.
    EXPECT_EQ (be32 (more[before].payload, 4), 4u);
    EXPECT_EQ (be32 (more[before + 1].payload, 4), 5u);
}

TEST (SoundNamePanel, SaveOpensTheTagPanelInACallOutThatAnotherEditTrackCloses)
{
    HeaderFixture f;
    struct Content : MainContentBase
    {
    } content;
    juce::Component window;
    window.setSize (800, 400);
    window.addAndMakeVisible (content);
    content.setBounds (0, 0, 800, 400);
    content.addAndMakeVisible (f.panel);
    f.panel.setBounds (300, 100, 272, 120);
    window.addToDesktop (0);
    window.setVisible (true);

    // The callback gives access to both the call-out and its content, so the test can check where
    // the box sits and what it shows.
    auto* callback = dynamic_cast<CustomCallOutBoxCallback*> (f.panel.showSavePanel());
    ASSERT_NE (callback, nullptr);
    // A safe pointer turns null when the box is deleted, so its closing can be watched without
    // using a dangling pointer.
    juce::Component::SafePointer<CustomCallOutBox> box (&callback->callout);
    EXPECT_EQ (box->getParentComponent(), &content) << "over the main content";
    EXPECT_NE (dynamic_cast<TagPanel*> (callback->content.get()), nullptr);
    const auto saveArea = getBoundsInMainContentComponent (&f.panel.saveButton);
    const auto tip = box->getTargetPoint();
    // The arrow's tip must touch the save button; one pixel of margin allows for a tip exactly on
    // its edge.
    EXPECT_TRUE (saveArea.toFloat().expanded (1.0f).contains (tip)) << tip.toString() << " " << saveArea.toString();

    // The same edit track again leaves it open, another one closes it.
    int current = 0;
    ASSERT_TRUE (f.rig->model().getSettings().getValue (Settings_ActiveEditTrack, current));
    // Reports the value that is already set, so a box that closed on any report, rather than on a
    // change of track, would fail here.
    f.rig->model().getSettings().setValueFromMachine (Settings_ActiveEditTrack, current, false);
    f.rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_NE (box.getComponent(), nullptr);
    // Picks another of four tracks and wraps round, so 3 becomes 0.
    f.rig->device.setActiveEditTrack ((current + 1) % 4, true);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // The change reaches the model some time after the device makes it, so the rig is
            // ticked on every pass of the wait.
            f.rig->tick();
            return box.getComponent() == nullptr;
        }));

    // A page alone in a window: over its top-level component.
    content.removeChildComponent (&f.panel);
    // Now there is no main content above the panel, and the box must fall back on the outermost
    // component.
    window.addAndMakeVisible (f.panel);
    auto* alone = dynamic_cast<CustomCallOutBoxCallback*> (f.panel.showSavePanel());
    ASSERT_NE (alone, nullptr);
    juce::Component::SafePointer<CustomCallOutBox> aloneBox (&alone->callout);
    EXPECT_EQ (aloneBox->getParentComponent(), &window);
    aloneBox->dismiss();
    EXPECT_TRUE (waitUntil ([&] { return aloneBox.getComponent() == nullptr; }));
    window.removeChildComponent (&f.panel);
}

TEST (SoundNamePanel, ShowSoundsButtonDrawsItsArrowInTheSmallSquare)
{
    HeaderFixture f;
    auto& button = f.panel.showSoundsButton;
    // The colour of the glyph's most opaque pixel, and whether any ink falls outside the 8 x 8 square at (6, 6).
    auto draw = [&] (bool over, bool down)
    {
        // Starts fully transparent, so a pixel with alpha was painted by the button.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        button.setSize (20, 20);
        button.paintButton (g, over, down);
        juce::uint8 brightest = 0, mostOpaque = 0;
        bool outside = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 0)
                    continue;
                // The square covers 6 to 13 in both directions. Two more pixels on each side are
                // allowed for soft edges, so ink from 4 to 15 is accepted.
                if (x < 4 || x > 15 || y < 4 || y > 15)
                    outside = true;
                // Edge pixels are partly transparent, so the colour is taken where the glyph is
                // most solid. One channel is enough for a grey or white glyph.
                if (c.getAlpha() > mostOpaque)
                {
                    mostOpaque = c.getAlpha();
                    brightest = c.getRed();
                }
            }
        return std::make_tuple (brightest, outside, image);
    };
    const auto [idle, idleOutside, idleImage] = draw (false, false);
    const auto [over, overOutside, overImage] = draw (true, false);
    const auto [down, downOutside, downImage] = draw (false, true);
    // 255 * 5 / 7 is about 182, which is 0xb6; the tolerance of 2 covers rounding.
    EXPECT_NEAR (idle, 0xb6, 2) << "white times 5/7";
    EXPECT_NEAR (over, 0xff, 2);
    EXPECT_FALSE (idleOutside || overOutside || downOutside);
    bool differs = false;
    // Both loops end at the first differing pixel, as one is enough to show that the pressed arrow
    // is another glyph.
    for (int y = 0; y < 20 && !differs; ++y)
        for (int x = 0; x < 20 && !differs; ++x)
            differs = idleImage.getPixelAt (x, y) != downImage.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "up arrow while pressed, down arrow otherwise";
}

TEST (SoundNamePanelPictures, HeaderAndSavePanel)
{
    HeaderFixture f;
    // Bits 0, 1 and 31 are set, so the picture shows Bass, Lead and Favourite, the two ends of the
    // mask included.
    f.reportTags ((int) 0x80000003u);
    f.panel.setHue (13);
    expectMatchesGolden (pictureOf (f.panel, *f.rig, 272, 120), "VessikSoundNamePanel");
    TagPanel tags (f.rig->processor(), 2);
    tags.setHue (13);
    expectMatchesGolden (pictureOf (tags, *f.rig, 400, 208), "VessikTagPanel");
}
} // namespace tltest
