/*
 * Tests the sound library table against a fake machine interface that writes each command down as
 * text. The fixture fills bank 0 with five sounds, and the tests then set the table's filter
 * fields, drop items on it, run its menu or ask for deletions, and compare the recorded commands.
 * Filter fields take effect at the next updateContent(). Drops act only when flushed and deletions
 * run on a job thread, so a test has to flush or wait before it reads the record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "GuiTestEnvironment.h"
#include "support/TestUtil.h"
#include "gui_shared/SoundDragDescription.h"
#include "gui_korrim/SoundTables.h"

namespace
{
/** Records the library commands as "command:arg,arg". */
struct RecordingLibrary : MachineSoundLibraryIfc
{
    bool saveTrackSoundToLibrary (int t, int p) override { return add ("save", t, p); }
    bool loadLibrarySoundToTrack (int t, int p) override { return add ("load", t, p); }
    bool copyPoolSoundToLibrary (int s, int p) override { return add ("poolToLib", s, p); }
    bool copyLibrarySoundToPool (int p, int s) override { return add ("libToPool", p, s); }
    bool removeLibrarySound (int p) override { return add ("remove", p, -1); }
    void updateSoundLibraryBankAsync (int b) override { add ("read", b, -1); }
    // A negative b leaves out the second argument, so removing 1 gives "remove:1", while a 0 is
    // still written, as in "libToPool:3,0".
    bool add (const char* what, int a, int b)
    {
        const std::lock_guard<std::mutex> l (lock);
        recorded.push_back (std::string (what) + ":" + std::to_string (a) + (b >= 0 ? "," + std::to_string (b) : ""));
        return true;
    }
    // Returns a copy made under the lock, so a test can compare it while a job is still adding
    // commands.
    std::vector<std::string> calls() const
    {
        const std::lock_guard<std::mutex> l (lock);
        return recorded;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> l (lock);
        recorded.clear();
    }

private:
    // A deletion records its commands on the job's thread.
    mutable std::mutex lock;
    std::vector<std::string> recorded;
};

// One used position of a bank listing; index counts from 0 within the bank and must stay below
// 256.
struct Sound
{
    int index;
    const char* name;
    int machineType;
    uint32_t tags;
    bool writeProtected = false;
};

/** A bank listing: the given sounds, every other position empty. */
void list (SoundLibrary& lib, int bank, std::initializer_list<Sound> sounds)
{
    // The listing covers all 256 positions, so a call also sends every position it does not name
    // as empty. Zero initialisation leaves the names of those entries blank.
    TlAsyncSoundBankListing listing {};
    for (int i = 0; i < 256; ++i)
    {
        // 0xff in the slot field marks an empty position; for a used one the same field carries
        // the machine type.
        listing.entries[i].slot = 0xff;
        listing.entries[i].position = (uint16_t) (bank * 256 + i);
    }
    for (const auto& s : sounds)
    {
        auto& e = listing.entries[s.index];
        e.slot = (uint8_t) s.machineType;
        e.flag = s.writeProtected ? 1 : 0;
        e.value = s.tags;
        std::strncpy (e.name, s.name, sizeof e.name);
    }
    lib.setBankEntries (listing);
}

const juce::Identifier activeEditTrack { "Settings_ActiveEditTrack" };
// Stands in for the settings with edit track 5 active, which is why a plain load is recorded as
// "load:5,...".
struct EditTrack : MachineDataObject
{
    EditTrack() { addValue (activeEditTrack, 5); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

juce::DragAndDropTarget::SourceDetails drop (const juce::var& d, int x, int y) { return { d, nullptr, { x, y } }; }

// The table is declared last because it is handed the other members: they are built before it and
// destroyed after it.
struct Library : ::testing::Test
{
    Library()
    {
        table.setBounds (0, 0, 698, 400);
        list (lib, 0,
              { { 0, "KICK ONE", 1, 1u, true },
                { 1, "SNARE", 3, 2u },
                { 2, "BASS TOM", 7, 1u | (1u << 22) },
                { 3, "NOISE", 15, 1u << 22 },
                { 5, "HAT", 9, 1u << 6 } });
        table.bank = 0;
        table.updateContent();
        lib.getEntries(); // settle
        EXPECT_TRUE (tltest::deliverPostedMessages());
        // Forgets whatever the setup recorded, so each test starts from an empty record.
        rec.clear();
    }
    // Gives the library positions in row order. With a filter on these differ from the row
    // numbers: tag 1 puts position 2 in row 1.
    std::vector<int> positions()
    {
        std::vector<int> p;
        for (const auto& r : table.getRows())
            p.push_back (r.position);
        return p;
    }
    RecordingLibrary rec;
    SoundLibrary lib { &rec };
    SoundPool pool { nullptr };
    EditTrack settings;
    Korrim::SoundExplorerTable table { lib, &pool, &settings };
};
} // namespace

TEST_F (Library, Columns)
{
    auto& h = table.getHeader();
    const int widths[] = { 50, 260, 294, 50 };
    const char* titles[] = { "Bank", "Name", "Tags", "WP" };
    for (int id = 1; id <= 4; ++id)
    {
        EXPECT_EQ (h.getColumnWidth (id), widths[id - 1]);
        EXPECT_EQ (h.getColumnName (id), titles[id - 1]);
    }
    EXPECT_EQ (table.getRowHeight(), 20);
    // The bank becomes a letter counted from A and the position a three-digit number counted from
    // 1, so bank 15, position 255 reads "P256".
    EXPECT_EQ (SoundExplorerTable::positionText (0, 0), "A001");
    EXPECT_EQ (SoundExplorerTable::positionText (15, 255), "P256");
}

// A bank or track of -1 and a tag mask of 0 each switch that choice off; without a bank there are
// no rows, while the other two then let everything through. A sound must carry all the tags in the
// mask: 1 finds positions 0 and 2, but adding bit 22 leaves only 2. A machine type can fit several
// tracks, as type 15 at position 3 does with tracks 4 and 8.
TEST_F (Library, Filters)
{
    struct Case
    {
        int bank;
        uint32_t tags;
        int track;
        std::vector<int> positions;
    };
    const Case cases[] = {
        { -1, 0, -1, {} },
        { 0, 0, -1,
          []
          {
              std::vector<int> all;
              for (int i = 0; i < 256; ++i)
                  all.push_back (i);
              return all;
          }() },
        { 0, 1u, -1, { 0, 2 } },
        { 0, 1u | (1u << 22), -1, { 2 } },
        { 0, 1u << 22, 4, { 2, 3 } }, // BT Classic and Noise Gen sit on track 4
        { 0, 0, 8, { 3, 5 } },        // empty positions fit no track
        { 0, 0, 12, {} },             // no such track
        { 1, 1u, -1, {} },
    };
    for (const auto& c : cases)
    {
        table.bank = c.bank;
        table.tagMask = c.tags;
        table.trackFilter = c.track;
        table.updateContent();
        EXPECT_EQ (positions(), c.positions) << c.bank << " " << c.tags << " " << c.track;
    }
    table.bank = 0;
    table.tagMask = 0;
    table.trackFilter = 0;
    table.updateContent();
    // Stops the test here if there are no rows, since the lines below index the first one.
    ASSERT_FALSE (table.getRows().empty());
    EXPECT_EQ (table.getRows()[0].name, "KICK ONE");
    EXPECT_TRUE (table.getRows()[0].writeProtected);
}

TEST_F (Library, DropsOfPoolItemsStopAtATakenRow)
{
    // With no filter every position of the bank has its row, so row numbers and positions are the
    // same below.
    table.tagMask = 0;
    table.updateContent();
    // Rows 10.. are free; make row 11 used.
    list (lib, 0, { { 11, "TAKEN", 1, 0 } });
    table.updateContent();
    rec.clear();
    const auto pool = SoundDrag::makePoolItems ({ { 4, 0, "A", true, 1 }, { 5, 0, "B", true, 1 }, { 6, 0, "C", true, 1 } });
    EXPECT_TRUE (table.isInterestedInDragSource (drop (pool, 0, 0)));
    // Rows are 20 pixels high, so this y lies 11 pixels into row 10.
    table.itemDragMove (drop (pool, 10, 8 + 10 * 20 + table.getHeaderHeight() + 3));
    EXPECT_EQ (table.dropRow, 10);
    // The drop passes 0, 0 on purpose: the target is the row remembered from the last drag move,
    // not the point given here.
    table.itemDropped (drop (pool, 0, 0));
    EXPECT_TRUE (rec.calls().empty()); // nothing inside the drag callback
    table.flushDrop();
    // Item 4 fills row 10, then the walk ends at the taken row 11, so items 5 and 6 are not
    // copied. The bank is read once for the whole drop.
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "poolToLib:4,10", "read:0" }));
    EXPECT_EQ (table.dropRow, -1);
    // The fake library delivers no new listing, so the row counts as used through the drop itself.
    // That is what keeps the next drop off it.
    EXPECT_TRUE (table.getRows()[10].used);

    // A second drop on the row just filled lands nowhere.
    rec.clear();
    table.itemDragMove (drop (pool, 10, 8 + 10 * 20 + table.getHeaderHeight() + 3));
    table.itemDropped (drop (pool, 0, 0));
    table.flushDrop();
    EXPECT_TRUE (rec.calls().empty());
}

TEST_F (Library, TrackDropsAndForeignDescriptions)
{
    const auto track = SoundDrag::makeTrackDescription (7);
    // Runs a whole drop: hover to set the row, drop, then flush. A negative row puts the pointer
    // above the table.
    auto dropAt = [this] (const juce::var& d, int row)
    {
        table.itemDragMove (drop (d, 10, row < 0 ? -50 : 8 + row * 20 + table.getHeaderHeight() + 3));
        table.itemDropped (drop (d, 0, 0));
        table.flushDrop();
    };
    dropAt (track, 0); // used row
    EXPECT_TRUE (rec.calls().empty());
    dropAt (track, -1); // no row
    EXPECT_TRUE (rec.calls().empty());
    juce::Array<juce::var> sampleFile { juce::var ("kick.wav"), juce::var ("12ab"), juce::var (100) };
    // Row 6 is free and takes the track drop just below, so the refusal here comes from the form
    // of the description and not from the row.
    dropAt (juce::Array<juce::var> { juce::var (sampleFile) }, 6);
    EXPECT_TRUE (rec.calls().empty());
    dropAt (track, 6);
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "save:7,6", "read:0" }));

    // The table's own items are refused.
    juce::SparseSet<int> sel;
    // The end of a range is not included, so this selects rows 0 and 1.
    sel.addRange ({ 0, 2 });
    const auto own = table.getDragSourceDescription (sel);
    EXPECT_FALSE (table.isInterestedInDragSource (drop (own, 0, 0)));
    const auto items = SoundDrag::readItems (own, SoundDrag::Form::library);
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[1]->name, "SNARE");
    EXPECT_EQ (items[1]->machineType, 3);
}

TEST_F (Library, MenuEntriesAndLoads)
{
    using Entries = std::vector<std::pair<int, juce::String>>;
    // Item ids are the track index plus 1, and 100 stands for the pool. The machine type decides
    // which tracks are offered.
    EXPECT_EQ (Korrim::SoundExplorerTable::menuEntries (28), (Entries { { 1, "Load sound into BD 1" },
                                                                        { 2, "Load sound into SD 2" },
                                                                        { 3, "Load sound into RS 3" },
                                                                        { 4, "Load sound into CP 4" },
                                                                        { 100, "Load to Sound Pool" } }));
    EXPECT_EQ (Korrim::SoundExplorerTable::menuEntries (7).front().second, "Load sound into BT 5");
    // All twelve tracks plus the pool.
    EXPECT_EQ (Korrim::SoundExplorerTable::menuEntries (16).size(), 13u);
    for (int m : { 29, 47, 255, -1 })
        EXPECT_EQ (Korrim::SoundExplorerTable::menuEntries (m), (Entries { { 100, "Load to Sound Pool" } }));

    std::vector<SoundPool::Entry> entries (128);
    entries[0] = { true, false, 1, "USED", 0 };
    entries[1] = { false, true, 255, "", 0 }; // flagged
    // Slot 0 is used and slot 1 is flagged though not used; both are passed over, which makes 2
    // the first free slot.
    EXPECT_EQ (SoundExplorerTable::firstFreePoolSlot (entries), 2);
    for (auto& e : entries)
        e.used = true;
    EXPECT_EQ (SoundExplorerTable::firstFreePoolSlot (entries), -1);

    table.applyMenuResult (4, 9000);
    table.applyMenuResult (100, 3);
    table.applyMenuResult (0, 3);
    table.applyMenuResult (13, 3);
    // Item 4 loads into track 3, with position 9000 limited to 4095, the last of 16 banks of 256.
    // Item 100 copies to the first free pool slot, 0. Items 0 and 13 name no track and do nothing.
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "load:3,4095", "libToPool:3,0" }));

    rec.clear();
    table.loadPatch (1);   // used: into the active edit track 5
    table.loadPatch (4);   // empty position
    table.loadPatch (999); // no such row
    settings.setValueFromGui2 (activeEditTrack, 12);
    table.loadPatch (1); // the effects track takes no sound
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "load:5,1" }));
}

TEST_F (Library, DeletionsAskAndDeleteTheCopiedPositions)
{
    NotificationManager notifications;
    // One worker runs the jobs one after another, which keeps the order of the recorded commands
    // fixed.
    juce::ThreadPool jobs (1);
    auto processorToken = std::make_shared<int> (0);
    table.setDeletionServices ({ &notifications, &jobs, processorToken, {}, {} });

    auto answerLast = [&] (Notification::Response r)
    {
        // The newest notification is the last in the list. The assertion leaves only this lambda,
        // not the test.
        auto shown = notifications.getNotifications();
        ASSERT_FALSE (shown.empty());
        shown.back()->setResponse (r);
    };
    // What the answer posted and queued has run.
    auto waitJobs = [&]
    {
        // Messages go first, because delivering the answer is what queues the job. Checked the
        // other way round, the pool could look idle before the work had been added.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        EXPECT_TRUE (tltest::waitUntil ([&] { return jobs.getNumJobs() == 0; }));
    };

    juce::SparseSet<int> sel;
    sel.addRange ({ 0, 3 }); // row 0 is write-protected
    EXPECT_EQ (table.positionsToDelete (sel), (std::vector<int> { 1, 2 }));
    table.removePatches (sel);
    // The question counts the 3 selected rows, including the protected one that is left out of the
    // deletion.
    EXPECT_EQ (notifications.getNotifications().back()->getText(),
               "Are you sure you want to delete the 3 selected sounds from your Vaultbay Library?");
    // The filter changes before the answer: the positions asked about are still the ones deleted.
    table.tagMask = 1u << 6;
    table.updateContent();
    answerLast (Notification::Response::Yes);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rec.calls().size() >= 4; }));
    waitJobs();
    // Each removal is followed by its own read of the bank, unlike a drop, which reads once at the
    // end.
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "remove:1", "read:0", "remove:2", "read:0" }));

    rec.clear();
    table.removePatch (5);
    answerLast (Notification::Response::No);
    waitJobs();
    EXPECT_TRUE (rec.calls().empty());

    // The processor gone before the answer: nothing is deleted.
    table.removePatch (5);
    // The token was still held when the question was asked, so it has to be checked again when the
    // answer arrives.
    processorToken.reset();
    answerLast (Notification::Response::Yes);
    waitJobs();
    EXPECT_TRUE (rec.calls().empty());

    // A single write-protected row is not asked about.
    const auto before = notifications.getNotifications().size();
    table.tagMask = 0;
    table.updateContent();
    table.selectRow (0);
    table.deleteKeyPressed (0);
    // Compared with the earlier count, because the list may still hold the questions asked above.
    EXPECT_EQ (notifications.getNotifications().size(), before);
}

TEST_F (Library, MenuOfTheFirstSelectedRowThroughTheRunner)
{
    juce::StringArray shown;
    int answer = 0;
    // Takes the place of the popup: it notes the item texts and returns the preset answer as the
    // chosen id.
    table.menuRunner = [&] (juce::PopupMenu& menu)
    {
        shown.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            shown.add (it.getItem().text);
        return answer;
    };
    // Row 2 is BT Classic: its menu offers BT 5 and the pool; the entry is read again for its type.
    table.selectRow (2);
    answer = 5;
    table.showMenuForSelection();
    EXPECT_EQ (shown, juce::StringArray ({ "Load sound into BT 5", "Load to Sound Pool" }));
    // Item 5 means track 4, and row 2 shows position 2.
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "load:4,2" }));

    // An empty position offers only the pool, and choosing it still copies.
    rec.clear();
    table.selectRow (4);
    answer = 100;
    table.showMenuForSelection();
    EXPECT_EQ (shown, juce::StringArray ({ "Load to Sound Pool" }));
    EXPECT_EQ (rec.calls(), (std::vector<std::string> { "libToPool:4,0" }));

    rec.clear();
    // Cleared by hand, because the runner, which otherwise does it, must not be called here.
    shown.clear();
    table.deselectAllRows();
    table.showMenuForSelection(); // nothing selected: no menu
    EXPECT_TRUE (shown.isEmpty());
    EXPECT_TRUE (rec.calls().empty());
}
