// The shared panels on a model of no instrument: four tracks, a library of 8 banks, a pool, settings
// with an edit track, sample slots and files, and tag names of the model's own.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GuiTestEnvironment.h"
#include "gui_machine/MixerControls.h"
#include "gui_shared/SoundTags.h"
#include "gui_shared/SoundDragDescription.h"
#include "gui_shared/SoundSaving.h"
#include "gui_shared/tables/SampleTable.h"
#include "support/TestUtil.h"
#include "gui_shared/tables/SoundExplorerTable.h"
#include "gui_shared/tables/SoundSlotsTable.h"
#include "gui_shared/tables/TrackComponent.h"
#include "gui_shared/tables/VaultbayTable.h"

namespace
{
// Takes the place of the machine for both the library and the pool. Each request is kept as text
// in the order it came and answered with true, so the tests can compare whole sequences of calls.
struct Recorder : MachineSoundLibraryIfc, MachineSoundPoolIfc
{
    bool saveTrackSoundToLibrary (int t, int p) override { return add ("save", t, p); }
    bool loadLibrarySoundToTrack (int t, int p) override { return add ("load", t, p); }
    bool copyPoolSoundToLibrary (int s, int p) override { return add ("poolToLib", s, p); }
    bool copyLibrarySoundToPool (int p, int s) override { return add ("libToPool", p, s); }
    bool removeLibrarySound (int p) override { return add ("remove", p, -1); }
    void updateSoundLibraryBankAsync (int b) override { add ("read", b, -1); }
    bool saveTrackSoundToPool (int t, int s) override { return add ("trackToPool", t, s); }
    bool loadPoolSoundToTrack (int t, int s) override { return add ("poolLoad", t, s); }
    bool removePoolSound (int s) override { return add ("poolRemove", s, -1); }
    void updateSoundPoolAsync() override { add ("poolRead", 0, -1); }
    // Writes the request's name and its numbers, leaving out a negative second one: ("load", 3,
    // 2047) becomes "load:3,2047" and ("read", 0, -1) becomes "read:0".
    bool add (const char* what, int a, int b)
    {
        calls.push_back (std::string (what) + ":" + std::to_string (a) + (b >= 0 ? "," + std::to_string (b) : ""));
        return true;
    }
    std::vector<std::string> calls;
};

const juce::Identifier activeEditTrack { "Settings_ActiveEditTrack" };

/** Settings of a four-track model: only the edit track the tables read. */
struct StubSettings : MachineDataObject
{
    // Tracks count from 0, so 3 is "TR 4", the last one. Tests later write 4 to select a track
    // that doesn't exist.
    StubSettings() { addValue (activeEditTrack, 3); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

struct StubSound : MachineDataObject
{
    // The hyphen matters: the track strip test checks that a name containing one is shown whole.
    StubSound() { addStringValue (juce::Identifier ("Sound_Name"), "WOBBLE-BASS"); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

struct Timers : MachineDataUpdateTimer::Provider
{
    MachineDataUpdateTimer& getMachineDataUpdateTimer() override { return timer; }
    MachineDataUpdateTimer timer;
};

// One name for each bit of a 32-bit tag mask, so bit 3 reads as "T3".
juce::StringArray numberedTags()
{
    juce::StringArray names;
    for (int i = 0; i < 32; ++i)
        names.add ("T" + juce::String (i));
    return names;
}

/** Tracks "TR 1" to "TR 4"; machine type 1 fits every track, type 10 + t only track t. */
SoundBrowserModel fourTracks()
{
    SoundBrowserModel m;
    m.trackNames = { "TR 1", "TR 2", "TR 3", "TR 4" };
    // Type 12 fits track 2 and type 13 fits track 3. The range of the track isn't checked: type 1
    // also fits track 4 here, and so does type 14. Where the tests expect track 4 to be refused,
    // the refusal therefore has to come from the panels.
    m.soundFits = [] (int machineType, int track) { return machineType == 1 || machineType == 10 + track; };
    m.tagNames = numberedTags();
    return m;
}

// Reads the top level only; the iterator doesn't enter submenus unless told to.
std::vector<std::string> menuTexts (juce::PopupMenu& menu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.push_back (it.getItem().text.toStdString());
    return texts;
}

// Gives each test a library of 8 times 256 sounds, positions 0 to 2047, in which only the last
// bank has been listed. Two of its sounds are in use: "LAST" at 2047, which fits every track, and
// "THIRD" at 7 * 256 + 3 = 1795, which fits track 2. The pool starts without a listing, which the
// saving test relies on.
struct StubModel : ::testing::Test
{
    StubModel()
    {
        TlAsyncSoundBankListing listing {};
        for (int i = 0; i < 256; ++i)
        {
            // Entries left at 0xff count as unused and appear in neither the filtered rows nor the
            // load menu.
            listing.entries[i].slot = 0xff;
            listing.entries[i].position = (uint16_t) (7 * 256 + i);
        }
        // The slot number is what the model's fit rule receives as machine type: 1 suits all four
        // tracks, while 12 below is 10 + 2.
        listing.entries[255].slot = 1;
        listing.entries[255].value = 1u << 3;
        std::strncpy (listing.entries[255].name, "LAST", sizeof listing.entries[255].name);
        listing.entries[3].slot = 12; // fits TR 3 alone
        std::strncpy (listing.entries[3].name, "THIRD", sizeof listing.entries[3].name);
        // Takes the place of position 2046. Since the library drops it, that row must stay unused
        // although the entry itself names a slot.
        listing.entries[254].position = 9000; // past this library's end: dropped
        listing.entries[254].slot = 2;
        library.setBankEntries (listing);
        // The listing is passed on through posted messages, which have to run before a test looks
        // at the library. EXPECT is used because an ASSERT can't return from a constructor.
        EXPECT_TRUE (tltest::deliverPostedMessages());
    }
    // Declared before the library and the pool because both are given its address; it is built
    // first and destroyed last.
    Recorder recorder;
    SoundLibrary library { &recorder, 8, SoundLibrary::PastEnd::drop };
    SoundPool pool { &recorder };
    StubSettings settings;
    const SoundBrowserModel model = fourTracks();
};
} // namespace

TEST_F (StubModel, ExplorerTableShowsTheLastBankOfAnEightBankLibrary)
{
    SoundExplorerTable table { library, &pool, &settings, model };
    table.setBounds (0, 0, 698, 400);
    // Banks count from 0, so 7 is the last of eight and 8 has no rows. The table takes up a new
    // bank when updateContent is called.
    table.bank = 7;
    table.updateContent();
    ASSERT_EQ (table.getRows().size(), 256u);
    EXPECT_EQ (table.getRows().back().position, 2047);
    EXPECT_EQ (table.getRows().back().name, "LAST");
    EXPECT_FALSE (table.getRows()[254].used) << "the entry past the end changed nothing";
    table.bank = 8;
    table.updateContent();
    EXPECT_TRUE (table.getRows().empty());

    recorder.calls.clear();
    // 100 is the menu's "Load to Sound Pool" entry. The position 9000 is brought down to 2047
    // before the request goes out, and the sound lands in pool slot 0.
    table.applyMenuResult (100, 9000); // a position past the end reads as the library's last
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "libToPool:2047,0" }));
}

TEST_F (StubModel, ExplorerTableFiltersMenusAndLoadsByTheModelsTracks)
{
    SoundExplorerTable table { library, &pool, &settings, model };
    table.setBounds (0, 0, 698, 400);
    table.bank = 7;
    struct Case
    {
        int track;
        std::vector<int> positions;
    };
    // Track 0 sees "LAST" alone, and track 2 sees "THIRD" as well. Track 4 gets nothing, although
    // the model's rule would accept type 1 for it: the number of track names sets the limit.
    for (const auto& c : { Case { 0, { 2047 } }, Case { 2, { 7 * 256 + 3, 2047 } }, Case { 4, {} } })
    {
        table.trackFilter = c.track;
        table.updateContent();
        std::vector<int> positions;
        for (const auto& r : table.getRows())
            positions.push_back (r.position);
        EXPECT_EQ (positions, c.positions) << "track " << c.track;
    }

    using Entries = std::vector<std::pair<int, juce::String>>;
    // A track's menu id is its number plus 1, since a popup menu returns 0 when nothing is chosen.
    // Pool loading has the separate id 100.
    EXPECT_EQ (SoundExplorerTable::menuEntries (1, model), (Entries { { 1, "Load sound into TR 1" },
                                                                      { 2, "Load sound into TR 2" },
                                                                      { 3, "Load sound into TR 3" },
                                                                      { 4, "Load sound into TR 4" },
                                                                      { 100, "Load to Sound Pool" } }));
    EXPECT_EQ (SoundExplorerTable::menuEntries (13, model), (Entries { { 4, "Load sound into TR 4" }, { 100, "Load to Sound Pool" } }));
    // Type 14 would need track 4, which this model doesn't have, so just the pool entry is left.
    EXPECT_EQ (SoundExplorerTable::menuEntries (14, model), (Entries { { 100, "Load to Sound Pool" } }));

    recorder.calls.clear();
    // Id 4 means track 3, which gives "load:3,3". The second argument is a library position, not a
    // row of the bank on show.
    table.applyMenuResult (4, 3);
    table.applyMenuResult (5, 3); // no fifth track
    // Filter 4 from the loop above left the table empty. With -1 the whole bank is listed again,
    // and row 255 is position 2047.
    table.trackFilter = -1;
    table.updateContent();
    table.loadPatch (255); // "LAST" into the edit track, 3
    // With the edit track beyond the last track, loadPatch sends no request, which is why the
    // expected list ends after two entries.
    settings.setValueFromGui2 (activeEditTrack, 4);
    table.loadPatch (255);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "load:3,3", "load:3,2047" }));
}

TEST_F (StubModel, SlotsTableBuildsOnTheSharedPoolAndLibrary)
{
    std::vector<SoundPool::Entry> entries (128);
    entries[2] = { true, false, 1, "POOLED", 1 << 3 };
    pool.setEntries (entries);
    SoundSlotsTable table { pool, library, &settings, model };
    table.setBounds (0, 0, 462, 400);
    table.refresh();
    ASSERT_EQ (table.getNumRows(), 128);
    EXPECT_EQ (table.getRows()[2].name, "POOLED");

    std::vector<std::string> shown;
    // Replaces the real popup: the texts on offer are noted, and 4 is returned as if the user had
    // picked the fourth track.
    table.menuRunner = [&] (juce::PopupMenu& menu)
    {
        shown = menuTexts (menu);
        return 4;
    };
    recorder.calls.clear();
    table.selectRow (2);
    table.showMenuForSelection();
    EXPECT_EQ (shown, (std::vector<std::string> { "Load sound into track 1", "Load sound into track 2", "Load sound into track 3",
                                                  "Load sound into track 4" }));
    table.loadRow (2); // into the edit track, 3
    settings.setValueFromGui2 (activeEditTrack, 4);
    table.loadRow (2);
    // The first entry comes from the menu, where id 4 means track 3, and the second from loadRow
    // with edit track 3. The loadRow call with edit track 4 adds nothing.
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "poolLoad:3,2", "poolLoad:3,2" }));
}

TEST_F (StubModel, TrackStripShowsItsSoundAndLoadsOnlyWhatFits)
{
    Timers timers;
    StubSound sound;
    TrackComponent strip (&timers, sound, 2, settings, pool, library, "TR 3", model);
    strip.setBounds (0, 0, 120, 60);
    EXPECT_EQ (strip.nameLabel.getText(), "TR 3");
    // Before the update the name label shows the track's name. Afterwards the track name moves to
    // the track label and the sound's name takes its place.
    strip.soundNameHandler->update();
    EXPECT_EQ (strip.trackLabel.getText(), "TR 3 ");
    EXPECT_EQ (strip.nameLabel.getText(), " WOBBLE-BASS") << "a name holding \"-\" comes back whole";

    // Builds a drag holding one library sound, so that a case needs to give just its position and
    // machine type.
    auto libraryItem = [] (int position, int machineType) {
        return SoundDrag::makeLibraryItems ({ { position, 0, "S", true, machineType } });
    };
    struct Case
    {
        int machineType, track, state;
    };
    // The last case is the telling one: type 1 satisfies the fit rule for any number, yet track 4
    // is refused because there is no such track.
    for (const auto& c : { Case { 12, 2, TrackComponent::fits }, Case { 12, 1, TrackComponent::refused },
                           Case { 1, 3, TrackComponent::fits }, Case { 1, 4, TrackComponent::refused } })
        EXPECT_EQ (TrackComponent::dropStateFor (libraryItem (0, c.machineType), c.track, model), c.state)
            << c.machineType << " " << c.track;

    using Details = juce::DragAndDropTarget::SourceDetails;
    recorder.calls.clear();
    // The strip belongs to track 2, so type 11 is turned down without a request. The next sound
    // fits, and its position 3000 is cut to 2047. The pool sound of type 1 fits as well and is
    // loaded from slot 5.
    strip.itemDropped (Details (libraryItem (5, 11), nullptr, {})); // fits TR 2 only
    strip.itemDropped (Details (libraryItem (3000, 12), nullptr, {}));
    strip.itemDropped (Details (SoundDrag::makePoolItems ({ { 5, 5, "P", true, 1 } }), nullptr, {}));
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "load:2,2047", "poolLoad:2,5" })) << "positions end at this library's last";

    // Pressing the mouse on the strip makes its track the edit track, changing the setting from 3
    // to 2. The strip's own active mark follows at its next update.
    strip.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &strip, &strip,
                                       juce::Time(), {}, juce::Time(), 1, false));
    int edited = -1;
    ASSERT_TRUE (settings.getValue (activeEditTrack, edited));
    EXPECT_EQ (edited, 2);
    strip.update();
    EXPECT_TRUE (strip.isActiveTrack);
}

TEST_F (StubModel, SavesWaitForTheirListingsThenTakeTheFirstFreeEntry)
{
    StubSound sound;
    recorder.calls.clear();
    // attemptSave records here which listing it has asked for. The caller keeps the value between
    // attempts, so a repeated attempt waits without sending the same request again.
    int poolAsked = -1, bankAsked = -1;
    EXPECT_TRUE (SoundSaving::attemptSave (sound, 2, pool, library, true, poolAsked).waiting);
    // The last argument but one picks the target: true for the pool, false for the library. Bank 7
    // is already listed, but the search for a free entry starts at bank 0, so that bank is
    // requested first.
    EXPECT_TRUE (SoundSaving::attemptSave (sound, 2, pool, library, false, bankAsked).waiting) << "banks 0 to 6 are not read";
    EXPECT_TRUE (SoundSaving::attemptSave (sound, 2, pool, library, true, poolAsked).waiting);
    EXPECT_EQ (bankAsked, 0);
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "poolRead:0", "read:0" })) << "each listing asked for once";

    std::vector<SoundPool::Entry> entries (128);
    entries[0] = { true, false, 1, "USED", 0 };
    pool.setEntries (entries);
    recorder.calls.clear();
    // Slot 0 is in use, so the first save goes to slot 1 and asks for a fresh pool listing. No
    // listing arrives before the second attempt, yet slot 1 already counts as taken and slot 2 is
    // used.
    EXPECT_EQ (SoundSaving::attemptSave (sound, 2, pool, library, true, poolAsked).message, SoundSaving::poolSavedText (1, "WOBBLE-BASS"));
    EXPECT_EQ (SoundSaving::attemptSave (sound, 2, pool, library, true, poolAsked).message, SoundSaving::poolSavedText (2, "WOBBLE-BASS"))
        << "a slot saved into a moment ago is taken";
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "trackToPool:2,1", "poolRead:0", "trackToPool:2,2", "poolRead:0" }));

    // The load menu: this library's eight banks, sounds that fit the track.
    const auto menu = SoundSaving::buildLoadMenu (library.getEntries(), 2, library.getNumBanks(), model);
    std::vector<std::string> banks, items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        banks.push_back (it.getItem().text.toStdString());
        for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
            items.push_back (std::to_string (sub.getItem().itemID) + " " + sub.getItem().text.toStdString());
    }
    // Banks without a fitting sound are left out, so of the eight just the last one, "H", remains.
    EXPECT_EQ (banks, (std::vector<std::string> { "H" }));
    // The item id is the library position plus 1, which keeps 0 free for a dismissed menu: 1795
    // gives 1796 and 2047 gives 2048. The number in the text counts from 1 within the bank, so
    // entry 3 reads "4.".
    EXPECT_EQ (items, (std::vector<std::string> { "1796 4. THIRD", "2048 256. LAST" }));
    EXPECT_EQ (SoundSaving::buildLoadMenu (library.getEntries(), 4, library.getNumBanks(), model).getNumItems(), 0) << "no fifth track";
}

namespace
{
/** Slots 1 and 2 hold files, one of them named; a parent, a folder and a file; every request as text. */
struct StubSamples
{
    // The hash is 16 times the slot number: 0x10 for slot 1 and 0x20 for slot 2. Other slots
    // return false and leave the outputs untouched.
    bool getSlotFile (int slot, uint32_t& hash, uint32_t& size) const
    {
        if (slot < 1 || slot > 2)
            return false;
        hash = (uint32_t) slot * 0x10;
        size = 100;
        return true;
    }
    // Only hash 0x10 has a name. For others the placeholder is still written, although the result
    // is false.
    bool getSampleName (uint32_t hash, juce::String& name) const
    {
        name = hash == 0x10 ? juce::String ("ONE") : juce::String ("<wait>");
        return hash == 0x10;
    }
    std::vector<SampleFiles::File> getFiles() const
    {
        SampleFiles::File parent, folder, file;
        parent.isParent = parent.isDirectory = true;
        folder.id = 7;
        folder.isDirectory = folder.hasName = true;
        folder.name = "KITS";
        // This file keeps hasName unset, so the file table has to show its placeholder.
        file.id = 8;
        file.hash = 0x30;
        file.size = 300;
        return { parent, folder, file };
    }
    bool add (const juce::String& call)
    {
        calls.add (call);
        return true;
    }
    // Both views hand out this one broadcaster, and the tables unregister from it when they are
    // destroyed, so the stub has to outlive them.
    SafeChangeBroadcaster changes;
    juce::StringArray calls;
};

// The tables own their views through unique_ptr. The view therefore just refers to the stub, which
// stays with the test so that it can read the recorded calls.
struct SlotsView : SampleSlots
{
    explicit SlotsView (StubSamples& s) : stub (s) {}
    bool getSlotFile (int slot, uint32_t& h, uint32_t& z) const override { return stub.getSlotFile (slot, h, z); }
    bool getSampleName (uint32_t h, juce::String& n) const override { return stub.getSampleName (h, n); }
    std::vector<SafeChangeBroadcaster*> getChangeSources() override { return { &stub.changes }; }
    StubSamples& stub;
};

struct FilesView : SampleFiles
{
    explicit FilesView (StubSamples& s) : stub (s) {}
    std::vector<File> getFiles() const override { return stub.getFiles(); }
    void enterDirectory (uint32_t id) override { stub.add ("enter " + juce::String (id)); }
    bool loadSampleToSlot (int s, uint32_t h, uint32_t z) override
    {
        return stub.add ("load " + juce::String (s) + " " + juce::String (h) + " " + juce::String (z));
    }
    bool removeSampleFromSlot (int s) override { return stub.add ("clear " + juce::String (s)); }
    bool startSamplePreview (uint32_t h, uint32_t, uint8_t t) override
    {
        return stub.add ("preview " + juce::String (h) + " " + juce::String (t));
    }
    // Not recorded, because a button reports a stop for each state other than down. The expected
    // call lists thus contain starts only.
    bool stopSamplePreview() override { return true; }
    std::vector<SafeChangeBroadcaster*> getChangeSources() override { return { &stub.changes }; }
    StubSamples& stub;
};
} // namespace

TEST (StubSampleStorage, SlotAndFileTablesReadTheSeam)
{
    StubSamples stub;
    SampleTable slots (std::make_unique<FilesView> (stub), std::make_unique<SlotsView> (stub), 3);
    EXPECT_EQ (slots.getRows()[0].name, "OFF");
    EXPECT_EQ (slots.getRows()[1].name, "ONE");
    EXPECT_EQ (slots.getRows()[2].name, "<wait>");
    EXPECT_EQ (slots.getRows()[2].hash, 0x20u);
    slots.clearSlot (2);
    // The table gives up ownership of the cell component it returns, so the test holds it. Being
    // declared after the table, it is also destroyed before it.
    std::unique_ptr<juce::Component> preview (slots.refreshComponentForCell (1, 4, false, nullptr));
    ASSERT_NE (preview, nullptr);
    // Setting the state starts the preview just as a press would: slot 1 has hash 0x10, and the
    // table was made for track 3, hence "preview 16 3".
    dynamic_cast<juce::Button&> (*preview).setState (juce::Button::buttonDown);

    VaultbayTable files (std::make_unique<FilesView> (stub), 1);
    // Called directly, so the test doesn't have to wait for the table's timer.
    files.reloadListing();
    const auto rows = files.getRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].name, "..");
    EXPECT_EQ (rows[1].name, "KITS");
    EXPECT_EQ (rows[2].name, "<wait>");
    files.openRow (1);
    // Entering the folder only marks the table for a reload on its timer, so row 2 is still the
    // file from the same listing: hash 0x30 is 48 and the size is 300.
    files.openRow (2);
    EXPECT_EQ (stub.calls, juce::StringArray ({ "clear 2", "preview 16 3", "enter 7", "load -1 48 300" }));
}

TEST (SharedTags, ButtonsAndMaskTextsTakeTheModelsNames)
{
    const auto names = numberedTags();
    TagButtons buttons (names);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (buttons.getButton (i).getButtonText(), names[i]) << i;
    // 0x80000009 has bits 0, 3 and 31 set, so both ends of the mask are covered, and the names
    // come out in rising bit order.
    EXPECT_EQ (tagMaskToNames (0x80000009u, names), juce::StringArray ({ "T0", "T3", "T31" }));

    const juce::StringArray few { "Only", "Two" };
    TagButtons shortList (few);
    EXPECT_EQ (shortList.getButton (1).getButtonText(), "Two");
    EXPECT_EQ (shortList.getButton (31).getButtonText(), "") << "a missing name leaves the button blank";
    // All 32 bits are set but two names exist; bits without a name are skipped and don't add empty
    // strings.
    EXPECT_EQ (tagMaskToNames (0xffffffffu, few), few);
}

TEST (SharedMixerControls, RangesAndResetValues)
{
    VolumeSlider level;
    PanSlider pan;
    MuteButton mute;
    // The volume covers 0 to 127 and the pan -64 to 63, 128 whole steps each. A double click
    // resets the volume to 100, not to its maximum, and the pan to its centre.
    EXPECT_EQ (level.getRange(), juce::Range<double> (0.0, 127.0));
    EXPECT_EQ (level.getDoubleClickReturnValue(), 100.0);
    EXPECT_EQ (pan.getRange(), juce::Range<double> (-64.0, 63.0));
    EXPECT_EQ (pan.getDoubleClickReturnValue(), 0.0);
    EXPECT_TRUE (mute.getClickingTogglesState());
    EXPECT_EQ (mute.getButtonText(), "M");
}
