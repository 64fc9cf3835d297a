/*
 * Tests the sound pool table, whose 128 rows are the pool's slots, against fake pool and library
 * interfaces. Both fakes add to one shared list, so the order of commands across the two can be
 * compared. The fixture marks slots 0 and 11 as used, and the tests load, drop, open the menu or
 * delete and then compare the list. Drops take effect in a later update and deletions on a job
 * thread after an answer, so each has to be run or waited for first.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "GuiTestEnvironment.h"
#include "support/TestUtil.h"
#include "gui_shared/SoundDragDescription.h"
#include "gui_korrim/SoundTables.h"
#include "zandorix/NotificationManager.h"

namespace
{
// The commands the fakes were given, as "command:arg,arg"; a deletion adds its own on the job's thread.
std::mutex callsLock;
std::vector<std::string> recordedCalls;
// Leaves out a negative second argument, which is also the default: add ("remove", 11) records
// "remove:11".
bool add (const char* what, int a, int b = -1)
{
    const std::lock_guard<std::mutex> l (callsLock);
    recordedCalls.push_back (std::string (what) + ":" + std::to_string (a) + (b >= 0 ? "," + std::to_string (b) : ""));
    return true;
}
std::vector<std::string> calls()
{
    const std::lock_guard<std::mutex> l (callsLock);
    return recordedCalls;
}
// The list outlives a single test, so it has to be emptied before each new expectation; the
// fixture does so after its setup.
void clearCalls()
{
    const std::lock_guard<std::mutex> l (callsLock);
    recordedCalls.clear();
}

struct RecordingPool : MachineSoundPoolIfc
{
    bool saveTrackSoundToPool (int t, int s) override { return add ("trackToPool", t, s); }
    // Recorded with the slot first, the reverse of the parameters: "load:11,1" is slot 11 into
    // track 1.
    bool loadPoolSoundToTrack (int t, int s) override { return add ("load", s, t); }
    bool removePoolSound (int s) override { return add ("remove", s); }
    void updateSoundPoolAsync() override { add ("poolRead", 0); }
};

struct RecordingLibrary : MachineSoundLibraryIfc
{
    bool saveTrackSoundToLibrary (int t, int p) override { return add ("save", t, p); }
    bool loadLibrarySoundToTrack (int t, int p) override { return add ("libLoad", p, t); }
    bool copyPoolSoundToLibrary (int s, int p) override { return add ("poolToLib", s, p); }
    bool copyLibrarySoundToPool (int p, int s) override { return add ("libToPool", p, s); }
    bool removeLibrarySound (int p) override { return add ("libRemove", p); }
    void updateSoundLibraryBankAsync (int b) override { add ("libRead", b); }
};

const juce::Identifier activeEditTrack { "Settings_ActiveEditTrack" };
struct FakeSettings : MachineDataObject
{
    FakeSettings() { addValue (activeEditTrack, 1); }
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
};

juce::DragAndDropTarget::SourceDetails at (const juce::var& d, int x, int y) { return { d, nullptr, { x, y } }; }

struct Pool : ::testing::Test
{
    Pool()
    {
        // Starts with every slot empty, machine type 255, and then fills 0 and 11. The taken slot
        // 11 lies in the path of the drops made at row 10.
        std::vector<SoundPool::Entry> entries (128);
        for (int i = 0; i < 128; ++i)
        {
            entries[(size_t) i].slot = 255;
            entries[(size_t) i].used = false;
        }
        for (int i : { 0, 11 })
        {
            // The tag value has its top bit set, so it is negative as an int. The rows must give
            // it back unchanged as an unsigned mask.
            entries[(size_t) i] = { true, false, 1, "USED " + juce::String (i), (int) (0x80000001u) };
        }
        pool.setEntries (entries);
        table.setBounds (0, 0, 462, 400);
        table.refresh();
        clearCalls();
    }
    /** Drops a description with the pointer over row r (-1: over the header) and runs the update. */
    void dropOn (const juce::var& d, int r)
    {
        // Rows are 20 pixels high and this lands 11 pixels into row r, counted from an unscrolled
        // list. The point may lie far below the 400-pixel table: row 125 is 2511 pixels under the
        // header.
        const int y = r < 0 ? 2 : table.getHeaderHeight() + r * 20 + 8 + 3;
        table.itemDragMove (at (d, 20, y));
        table.itemDropped (at (d, 20, y));
        // This also means a caller must clear the list first if an earlier step recorded anything.
        EXPECT_TRUE (calls().empty()); // nothing inside the drag callback
        // Runs the pending update at once instead of waiting for the message loop; if the drop
        // left none, nothing happens.
        table.handleUpdateNowIfNeeded();
    }
    RecordingPool poolIfc;
    RecordingLibrary libIfc;
    SoundPool pool { &poolIfc };
    SoundLibrary library { &libIfc };
    FakeSettings settings;
    Korrim::SoundSlotsTable table { pool, library, &settings };
};

// Makes one drag item for each library position, named after it, so that a recorded copy can be
// traced to its source.
std::vector<SoundDrag::Item> librarySounds (std::initializer_list<int> positions)
{
    std::vector<SoundDrag::Item> v;
    for (int p : positions)
        v.push_back ({ p, 0, "LIB " + juce::String (p), true, 1 });
    return v;
}
using Calls = std::vector<std::string>;
} // namespace

TEST_F (Pool, ColumnsAndRows)
{
    const int widths[] = { 46, 190, 186, 40 };
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ (table.getHeader().getColumnWidth (id), widths[id - 1]);
    ASSERT_EQ (table.getNumRows(), 128);
    EXPECT_EQ (table.getRows()[11].name, "USED 11");
    EXPECT_EQ (table.getRows()[11].tagMask, 0x80000001u);
    EXPECT_EQ (table.getRows()[5].machineType, 255);
    // Trash buttons only on used rows with a name.
    EXPECT_EQ (table.refreshComponentForCell (5, 4, false, nullptr), nullptr);
    // The caller owns the component returned for a cell, hence the unique_ptr.
    std::unique_ptr<juce::Component> trash (table.refreshComponentForCell (11, 4, false, nullptr));
    ASSERT_NE (trash, nullptr);
    EXPECT_EQ (trash->getComponentID(), "11");
    // The component's ID names the row to remove. In this test the click removes the sound at
    // once, with no question and no job to wait for.
    table.buttonClicked (dynamic_cast<juce::Button*> (trash.get()));
    EXPECT_EQ (calls(), (Calls { "remove:11", "poolRead:0" }));
}

TEST_F (Pool, LibraryDropWalks)
{
    dropOn (SoundDrag::makeLibraryItems (librarySounds ({ 100, 101, 102 })), 10);
    // Each sound keeps its own offset from the drop row: 100 goes to 10, 101 meets the taken slot
    // 11 and is left out, and 102 still goes to 12. A taken row does not end the walk as it does
    // in the library table.
    EXPECT_EQ (calls(), (Calls { "libToPool:100,10", "libToPool:102,12", "poolRead:0" }));
    // The fake pool sends no new entries, so these rows are marked by the drop itself.
    EXPECT_TRUE (table.getRows()[10].used);
    EXPECT_TRUE (table.getRows()[12].used);
    EXPECT_EQ (table.dropRow, -1);

    clearCalls();
    dropOn (SoundDrag::makeLibraryItems (librarySounds ({ 1, 2, 3, 4, 5 })), 125);
    // Sounds 4 and 5 would land on rows 128 and 129, past the last slot, and are left out.
    EXPECT_EQ (calls(), (Calls { "libToPool:1,125", "libToPool:2,126", "libToPool:3,127", "poolRead:0" }));

    // The rows just filled are taken: a second drop cannot overwrite them.
    clearCalls();
    dropOn (SoundDrag::makeLibraryItems (librarySounds ({ 7 })), 10);
    EXPECT_TRUE (calls().empty());
}

TEST_F (Pool, DropsWithoutTargetOrOfForeignForms)
{
    dropOn (SoundDrag::makeLibraryItems (librarySounds ({ 100 })), -1);
    dropOn (SoundDrag::makeTrackDescription (3), -1);
    juce::Array<juce::var> sampleFile { juce::var ("kick.wav"), juce::var ("12ab"), juce::var (100) };
    // Row 20 is free and accepts a track below, so these two are refused for their form alone.
    dropOn (juce::Array<juce::var> { juce::var (sampleFile) }, 20);
    dropOn (juce::var ("text"), 20);
    dropOn (SoundDrag::makeTrackDescription (3), 11); // taken slot
    EXPECT_TRUE (calls().empty());
    dropOn (SoundDrag::makeTrackDescription (3), 20);
    EXPECT_EQ (calls(), (Calls { "trackToPool:3,20", "poolRead:0" }));
    juce::SparseSet<int> sel;
    // The end is not included, so only row 11 is dragged. The table refuses its own items.
    sel.addRange ({ 11, 12 });
    EXPECT_FALSE (table.isInterestedInDragSource (at (table.getDragSourceDescription (sel), 0, 0)));
}

TEST_F (Pool, LoadsGoToDrumTracksOnly)
{
    table.loadRow (11);
    EXPECT_EQ (calls(), (Calls { "load:11,1" }));
    clearCalls();
    table.loadRow (5); // empty slot
    table.loadRow (-1);
    table.loadRow (128);
    // Track indexes run from 0 to 11; one step outside at either end must load nothing, even from
    // a used slot.
    for (int track : { 12, -1 })
    {
        settings.setValueFromGui2 (activeEditTrack, track);
        table.loadRow (11);
    }
    EXPECT_TRUE (calls().empty());
}

TEST_F (Pool, MenuLoadsAUsedSlotIntoTheChosenTrack)
{
    juce::StringArray shown;
    int answer = 0;
    // Replaces the popup, noting each item as "id text" and returning the preset answer.
    table.menuRunner = [&] (juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            shown.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return answer;
    };
    struct Case
    {
        int row;
        int answer;
        bool menuShown;
        Calls calls;
    };
    // The answer 3 is also preset for the rows that offer no menu, so a load there would show that
    // the runner had been asked.
    const Case cases[] = {
        { 11, 3, true, { "load:11,2" } }, // item n loads into track n - 1
        { 11, 12, true, { "load:11,11" } },
        { 11, 0, true, {} },  // dismissed
        { 5, 3, false, {} },  // an empty slot offers nothing
        { -1, 3, false, {} }, // nothing selected
    };
    for (const auto& c : cases)
    {
        clearCalls();
        shown.clear();
        answer = c.answer;
        if (c.row >= 0)
            table.selectRow (c.row);
        else
            table.deselectAllRows();
        table.showMenuForSelection();
        EXPECT_EQ (calls(), c.calls) << c.row << " " << c.answer;
        // A used slot offers all twelve tracks whatever its machine type, here 1, whereas the
        // library's menu depends on the type.
        EXPECT_EQ (shown.size(), c.menuShown ? 12 : 0) << c.row;
        if (c.menuShown)
        {
            EXPECT_EQ (shown[0], "1 Load sound into track 1");
            EXPECT_EQ (shown[11], "12 Load sound into track 12");
        }
    }
}

TEST_F (Pool, DeleteAsksThenRemovesTheSelectedUsedSlots)
{
    NotificationManager notifications;
    juce::ThreadPool jobs (1);
    auto owner = std::make_shared<int> (0);
    table.setDeletionServices ({ &notifications, &jobs, owner, {}, {} });
    auto answerLast = [&] (Notification::Response r) { notifications.getNotifications().back()->setResponse (r); };
    // What the answer posted and queued has run.
    auto settle = [&]
    {
        // Delivering the messages comes first because it is what queues the job; an idle pool
        // before that proves nothing.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        EXPECT_TRUE (tltest::waitUntil ([&] { return jobs.getNumJobs() == 0; }));
    };

    // Nothing used selected: no question.
    table.selectRow (5);
    table.deleteKeyPressed (5);
    table.deselectAllRows();
    table.deleteKeyPressed (0);
    EXPECT_TRUE (notifications.getNotifications().empty());

    juce::SparseSet<int> sel;
    // Covers rows 0 to 11, of which only 0 and 11 are used. The empty ones are dropped from the
    // deletion and from the number in the question.
    sel.addRange ({ 0, 12 });
    table.setSelectedRows (sel);
    EXPECT_EQ (table.slotsToDelete (sel), (std::vector<int> { 0, 11 }));
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey))); // the Delete key asks
    ASSERT_EQ (notifications.getNotifications().size(), 1u);
    EXPECT_EQ (notifications.getNotifications().back()->getText(),
               "Are you sure you want to delete the 2 selected sounds from your Sound Pool?");
    EXPECT_EQ (notifications.getNotifications().back()->getButtons(), Notification::Buttons::YesNo);
    EXPECT_TRUE (calls().empty()); // nothing before the answer
    answerLast (Notification::Response::Yes);
    // The job runs on its own thread, so this waits for the two removals and the read; settling
    // afterwards lets any extra command show up in the comparison.
    EXPECT_TRUE (tltest::waitUntil ([&] { return calls().size() >= 3; }));
    settle();
    // The pool is read once after all the removals, not after each one.
    EXPECT_EQ (calls(), (Calls { "remove:0", "remove:11", "poolRead:0" }));

    clearCalls();
    // Selecting a row this way drops the earlier selection, so the question is about a single
    // sound and is worded for one.
    table.selectRow (11);
    table.deleteKeyPressed (11);
    EXPECT_EQ (notifications.getNotifications().back()->getText(), "Are you sure you want to delete this sound from your Sound Pool?");
    answerLast (Notification::Response::No);
    settle();
    EXPECT_TRUE (calls().empty());

    // The owner gone before the answer: nothing is removed.
    table.deleteKeyPressed (11);
    // The owner existed when the question was asked, so its absence has to be noticed when the
    // answer is handled.
    owner.reset();
    answerLast (Notification::Response::Yes);
    settle();
    EXPECT_TRUE (calls().empty());
}
