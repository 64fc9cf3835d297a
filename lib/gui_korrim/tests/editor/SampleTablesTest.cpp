// The sample slot table, the storage table and the slot box on a recording file-system interface.
#include "EditorTestEnvironment.h"

#include "gui_shared/AsyncUpdaterWithCappedFrequency.h"
#include "gui_korrim/SampleComboBox.h"
#include "gui_shared/tables/SampleTable.h"
#include "gui_shared/tables/VaultbayTable.h"

#include <cstring>

namespace tltest
{
namespace
{
/** Every request of the tables, as text. */
struct RecordingFileSystem : Korrim::MachineSampleFileSystemIfc
{
    // Stores the request as text and reports success, so the caller goes on as if the instrument
    // had accepted it. Numbers are written in decimal: the hash 0xabc shows up as 2748 in the
    // expected lists.
    bool loadSampleToSlot (int slot, uint32_t hash, uint32_t size) override
    {
        calls.add ("load " + juce::String (slot) + " " + juce::String (hash) + " " + juce::String (size));
        return true;
    }
    bool removeSampleFromSlot (int slot) override
    {
        calls.add ("clear " + juce::String (slot));
        return true;
    }
    bool startSamplePreview (uint32_t hash, uint32_t size, uint8_t track) override
    {
        calls.add ("preview " + juce::String (hash) + " " + juce::String (size) + " " + juce::String (track));
        return true;
    }
    bool stopSamplePreview() override
    {
        calls.add ("stop");
        return true;
    }
    // Only notes the request and delivers no listing. A test that wants rows has to pass one to
    // setDirectoryListing itself.
    void updateSampleDirListingAsync (uint32_t directory) override { calls.add ("list " + juce::String (directory)); }
    // One list for all kinds of request, in the order they arrive. Tests compare it as a whole, so
    // an extra, missing or swapped request fails.
    juce::StringArray calls;
};

// The order of the members matters: fileSystem receives the address of device, so device is
// declared first, built first and destroyed last.
struct Fixture
{
    Fixture()
    {
        // Slot 1 named, slot 2 waiting for its name, slot 3 empty ("---"), slot 4 of size 0.
        record (1, 0x1111, 4000);
        // Names are stored by hash and not by slot. Slot 1 shows "Kick A" because its record
        // carries 0x1111, and slot 2 stays at "<wait>" as long as nothing is stored for 0x2222.
        settings.sampleNameCache.setName (0x1111, "Kick A");
        record (2, 0x2222, 5000);
        record (3, 0, 0);
        record (4, 0x4444, 0);
        settings.sampleNameCache.setName (0x4444, "Silent");
    }
    // Fills in just the hash and the size; the rest of the record stays zero from the braces.
    // Slots for which this is not called, from 5 upwards, have no record, which the table shows
    // differently from the zero record of slot 3.
    void record (int slot, uint32_t hash, uint32_t size)
    {
        Korrim::sampleFileRecord_t r {};
        r.words[1] = hash;
        r.words[2] = size;
        settings.setSampleSlotInfo (slot, r);
    }
    RecordingFileSystem device;
    Korrim::SampleFileSystem fileSystem { &device };
    Korrim::Settings settings { nullptr };
};

// Builds one dragged item in the layout the slot table accepts: text, hash, size. The 64-bit
// numbers hold an unsigned 32-bit hash without a change of sign.
juce::var sampleItem (const juce::String& name, juce::int64 hash, juce::int64 size) { return juce::Array<juce::var> { name, hash, size }; }

} // namespace

TEST (SampleTable, RowsButtonsAndTheirRules)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 3);
    table.setSize (340, 400);
    EXPECT_EQ (table.getTimerInterval(), 500) << "the reload's tick";
    const auto& rows = table.getRows();
    // The row number is the slot number, with row 0 standing for "OFF". The count is asserted
    // because the cases index into the rows.
    ASSERT_EQ ((int) rows.size(), 128);

    struct Case
    {
        int row;
        const char* name;
        bool preview, remove;
    };
    // Rows 3 and 5 both have nothing to play but are not alike. Slot 3 has a record with hash 0,
    // reads "---" and offers no button, while slot 5 has no record, stays blank and still offers
    // the remove button.
    const Case cases[] = {
        { 0, "OFF", false, false },   // never a button on "OFF"
        { 1, "Kick A", true, true },  // a named sample
        { 2, "<wait>", true, true },  // record without its name yet
        { 3, "---", false, false },   // an empty slot
        { 4, "Silent", false, true }, // size 0: nothing to preview
        { 5, "", false, true },       // no record at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (rows[(size_t) c.row].name, juce::String (c.name));
        // With no existing component passed in, the table returns a new one or null, and the
        // caller owns it; the unique_ptr frees it. Column 4 holds the preview button and column 5
        // the remove button.
        std::unique_ptr<juce::Component> preview (table.refreshComponentForCell (c.row, 4, false, nullptr));
        std::unique_ptr<juce::Component> remove (table.refreshComponentForCell (c.row, 5, false, nullptr));
        EXPECT_EQ (preview != nullptr, c.preview);
        EXPECT_EQ (remove != nullptr, c.remove);
        // The name column is painted by the table itself and must not receive a component.
        EXPECT_EQ (table.refreshComponentForCell (c.row, 2, false, nullptr), nullptr);
    }
}

// The columns of both tables: id, title and width.
TEST (SampleTable, ColumnsOfTheSlotAndStorageTables)
{
    struct Column
    {
        int id;
        const char* title;
        int width;
    };
    auto expectColumns = [] (juce::TableHeaderComponent& header, std::initializer_list<Column> columns)
    {
        // The count is asserted before the columns are read by index. An ASSERT inside a lambda
        // leaves only the lambda, so a wrong count in one table does not keep the other from being
        // checked.
        ASSERT_EQ (header.getNumColumns (true), (int) columns.size());
        int index = 0;
        for (const auto& c : columns)
        {
            // Index and id are different things here: the slot table uses the ids 1, 2, 4 and 5,
            // so "Preview" has index 2 but id 4. The buttons are requested by id, which is why the
            // ids are fixed by this test.
            EXPECT_EQ (header.getColumnIdOfIndex (index++, true), c.id);
            EXPECT_EQ (header.getColumnName (c.id), c.title) << c.id;
            EXPECT_EQ (header.getColumnWidth (c.id), c.width) << c.id;
        }
    };
    Fixture f;
    SampleTable slots (f.fileSystem, f.settings, 3);
    expectColumns (slots.getHeader(), { { 1, "Pos", 28 }, { 2, "Name", 200 }, { 4, "Preview", 55 }, { 5, "Remove", 55 } });
    RecordingFileSystem device;
    Korrim::SampleFileSystem fileSystem (&device);
    VaultbayTable storage (fileSystem, 2);
    expectColumns (storage.getList().getHeader(), { { 1, "", 28 }, { 2, "Name", 204 }, { 3, "Preview", 60 } });
}

TEST (SampleTable, ThreeFilesOnRow126LoadTwoSlotsAndOnlySampleItemsCount)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 0);
    table.setSize (340, 400);

    juce::Array<juce::var> three { sampleItem ("a", 10, 100), sampleItem ("b", 11, 110), sampleItem ("c", 12, 120) };
    // One valid item among three that must be skipped: a plain text, an array whose first element
    // is not text, and an array with only two elements. The valid one is second but is expected in
    // slot 20, the target row, so a skipped item uses up no slot.
    juce::Array<juce::var> withJunk { juce::var ("a text"), sampleItem ("x", 7, 70), juce::Array<juce::var> { 1, 2, 3 },
                                      juce::Array<juce::var> { "short", 1 } };
    struct Case
    {
        const char* what;
        int row; // -1: a point left of the table
        juce::var description;
        juce::StringArray expected;
    };
    // A drop on row 0 is refused as a whole: three files there do not move on to slots 1 to 3. On
    // row 126 the first two fit and the third is dropped, since 127 is the last slot.
    const Case cases[] = {
        { "three on 126", 126, three, { "load 126 10 100", "load 127 11 110" } },
        { "on OFF", 0, three, {} },
        { "beside the table", -1, three, {} },
        { "not an array", 10, juce::var ("file"), {} },
        // Items that are not [name, hash, size] with a text name are skipped, as a sound's drag would be.
        { "mixed items", 20, withJunk, { "load 20 7 70" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        f.device.calls.clear();
        // Used for the case with row -1: an x of -3 lies left of the table, so no row is hit
        // although the y is within its height.
        juce::Point<int> at { -3, 40 };
        if (c.row >= 0)
        {
            table.scrollToEnsureRowIsOnscreen (c.row);
            auto* viewport = table.getViewport();
            // Top of the viewport plus the row's place in the content, less the distance scrolled;
            // the extra 2 pixels put the point inside the row.
            at = { 10, viewport->getY() + c.row * table.getRowHeight() - viewport->getViewPositionY() + 2 };
        }
        table.itemDragMove (juce::DragAndDropTarget::SourceDetails (c.description, nullptr, at));
        // The target row follows the position alone. It is also set for row 0 and for an item that
        // is not an array; whether anything is loaded is decided at the drop.
        EXPECT_EQ (table.getDropRow(), c.row);
        table.itemDropped (juce::DragAndDropTarget::SourceDetails (c.description, nullptr, at));
        EXPECT_EQ (f.device.calls, c.expected);
        // The drop must clear the target even when it loaded nothing, otherwise the row would stay
        // marked.
        EXPECT_EQ (table.getDropRow(), -1);
    }
    // The names are there straight after the drop, without waiting for a reload. They can only
    // come from the dragged items, as the recording device sends nothing back.
    EXPECT_EQ (table.getRows()[126].name, "a");
    EXPECT_EQ (table.getRows()[127].name, "b");
}

TEST (SampleTable, DragOverOffPaintsItRedAndLeavingClearsTheTarget)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 0);
    table.setSize (340, 400);
    // The table has not been scrolled, so 2 pixels below the top of the viewport is row 0. The
    // description is empty because the target row depends on the point alone.
    table.itemDragMove (juce::DragAndDropTarget::SourceDetails ({}, nullptr, { 10, table.getViewport()->getY() + 2 }));
    ASSERT_EQ (table.getDropRow(), 0);
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        // The inner block ends the drawing before the pixel is read from the image.
        juce::Graphics g (image);
        table.paintRowBackground (g, 0, 20, 10, false);
    }
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffff0000));
    table.itemDragExit ({ {}, nullptr, {} });
    EXPECT_EQ (table.getDropRow(), -1);
}

TEST (SampleTable, RemoveAndDeleteNeverClearOffAndDeleteNeedsASelectedRow)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 0);
    table.setSize (340, 400);

    // The row passed in is not enough. Slot 4 is filled and could be cleared, yet without a
    // selected row the call must do nothing.
    table.deleteKeyPressed (4); // nothing selected
    table.selectRow (0);
    table.deleteKeyPressed (0); // "OFF" is no slot
    // Calls the clearing itself, without the key handling in front of it, so slot 0 is shown to be
    // protected at this level too.
    table.clearSlot (0);
    EXPECT_TRUE (f.device.calls.isEmpty()) << f.device.calls.joinIntoString (", ").toStdString();

    table.selectRow (4);
    table.deleteKeyPressed (4);
    std::unique_ptr<juce::Component> remove (table.refreshComponentForCell (1, 5, false, nullptr));
    ASSERT_NE (remove, nullptr);
    // triggerClick posts the click and does not run it at once, so the request is recorded only
    // after the messages have been delivered. That is why "clear 1" is expected behind "clear 4".
    dynamic_cast<juce::Button&> (*remove).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (f.device.calls, juce::StringArray ({ "clear 4", "clear 1" }));
}

TEST (SampleTable, PreviewHoldsWhilePressedAndStopsWhenTheButtonGoes)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 7);
    table.setSize (340, 400);
    // Kept as a plain pointer because ownership goes back to the table when the button is passed
    // in again below; a unique_ptr would delete it a second time.
    auto* preview = dynamic_cast<juce::Button*> (table.refreshComponentForCell (1, 4, false, nullptr));
    ASSERT_NE (preview, nullptr);
    // Pressing starts the preview and leaving the pressed state stops it. The second press leaves
    // it running on purpose, so that the last "stop" can come only from the button being removed.
    preview->setState (juce::Button::buttonDown);
    preview->setState (juce::Button::buttonOver);
    preview->setState (juce::Button::buttonDown);
    // A reload takes the button away while it is held: the preview ends with it.
    table.refreshComponentForCell (3, 4, false, preview);
    // Row 3 is an empty slot without a preview button, so the table deletes the one it was given,
    // and the pointer must not be used after that. 4369 is 0x1111, 4000 the size, and 7 the track
    // passed to the table's constructor.
    EXPECT_EQ (f.device.calls, juce::StringArray ({ "preview 4369 4000 7", "stop", "preview 4369 4000 7", "stop" }));
}

TEST (SampleTable, ANameArrivingLaterShowsAtTheNextReload)
{
    Fixture f;
    SampleTable table (f.fileSystem, f.settings, 0);
    EXPECT_EQ (table.getRows()[2].name, "<wait>");
    // Only the cache changes and the table is not told. It has to notice on its own 500 ms timer,
    // so the limit of 3000 ms leaves room for several ticks.
    f.settings.sampleNameCache.setName (0x2222, "Snare B");
    EXPECT_TRUE (waitUntil ([&] { return table.getRows()[2].name == "Snare B"; }, 3000));
}

// ---------------------------------------------------------------------------------------------------------------------

namespace
{
/** A listing of directory 5: its parent, a folder and two files. */
Korrim::TlAsyncSampleFsDirListing listing()
{
    Korrim::TlAsyncSampleFsDirListing l;
    // Clears the whole structure, so fields that are not set below are zero.
    std::memset (&l, 0, sizeof (l));
    l.header[0] = 5;
    // The number of valid entries. An entry beyond it is all zero, and since kind 0 means a file,
    // the count is what keeps such entries out of the rows.
    l.header[1] = 4;
    // Kind 2 is the parent, 1 a folder and 0 a file. Names are not part of an entry; they arrive
    // separately and are matched by the id in words[0].
    auto entry = [&] (int i, uint32_t id, uint32_t hash, uint32_t size, uint8_t kind)
    {
        l.entries[i].words[0] = id;
        l.entries[i].words[1] = hash;
        l.entries[i].words[2] = size;
        l.entries[i].bytes[0] = kind;
    };
    entry (0, 2, 0, 0, 2);         // ".."
    entry (1, 9, 0, 0, 1);         // a folder
    entry (2, 21, 0xabc, 3000, 0); // a file with its name
    entry (3, 22, 0xdef, 4000, 0); // a file still without one
    return l;
}

Korrim::TlAsyncSampleFsFileInfo fileName (uint32_t id, const char* name)
{
    Korrim::TlAsyncSampleFsFileInfo info;
    std::memset (&info, 0, sizeof (info));
    info.header[0] = id;
    // A length byte, then the name.
    info.name[0] = (char) std::strlen (name);
    // Copies at most the size of the field less 2, starting at index 1, so the last byte keeps the
    // zero from the memset and the text is terminated.
    std::strncpy (info.name + 1, name, sizeof (info.name) - 2);
    return info;
}
} // namespace

TEST (VaultbayTable, ListsFoldersAndFilesOpensLoadsAndDragsOnlyFiles)
{
    RecordingFileSystem device;
    Korrim::SampleFileSystem fileSystem (&device);
    // Names exist for the ids 9 and 21 but not for 22, so the last file starts out as "<wait>".
    fileSystem.setFileName (fileName (9, "Drums"));
    fileSystem.setFileName (fileName (21, "Kick.wav"));
    fileSystem.setDirectoryListing (listing());
    VaultbayTable table (fileSystem, 2);
    table.setSize (300, 300);
    EXPECT_EQ (table.getTimerInterval(), 100) << "the reload's tick";
    ASSERT_TRUE (waitUntil ([&] { return table.getNumRows() == 4; }, 2000));

    // A copy, so these checks all look at one state even if the timer reloads the table. Later
    // checks call getRows() again to see the changes.
    const auto rows = table.getRows();
    // This entry never received a name: ".." comes from its kind.
    EXPECT_EQ (rows[0].name, "..");
    EXPECT_EQ (rows[1].name, "Drums");
    EXPECT_TRUE (rows[1].isFolder);
    EXPECT_EQ (rows[2].name, "Kick.wav");
    EXPECT_EQ (rows[3].name, "<wait>");

    // Folder rows have no preview button.
    for (int r = 0; r < 4; ++r)
    {
        std::unique_ptr<juce::Component> b (table.refreshComponentForCell (r, 3, false, nullptr));
        EXPECT_EQ (b != nullptr, r >= 2) << r;
    }

    // A drag holds the selected files only ("<wait>" names included), ascending.
    juce::SparseSet<int> all;
    // The end of the range is not included, so this selects rows 0 to 3, the parent and the folder
    // among them. Only the two files may end up in the drag.
    all.addRange ({ 0, 4 });
    const auto drag = table.getDragSourceDescription (all);
    ASSERT_TRUE (drag.isArray());
    ASSERT_EQ (drag.size(), 2);
    EXPECT_EQ (drag[0][0].toString(), "Kick.wav");
    EXPECT_EQ ((juce::int64) drag[0][1], 0xabc);
    EXPECT_EQ ((juce::int64) drag[0][2], 3000);
    EXPECT_EQ (drag[1][0].toString(), "<wait>");
    juce::SparseSet<int> folders;
    folders.addRange ({ 0, 2 });
    // The size is also 0 for a value that is not an array, so either form of an empty result is
    // accepted.
    EXPECT_EQ (table.getDragSourceDescription (folders).size(), 0);

    // The name arrives: the row follows within a tick, the row count (and scroll position) kept.
    fileSystem.setFileName (fileName (22, "Snare.wav"));
    EXPECT_TRUE (waitUntil ([&] { return table.getRows()[3].name == "Snare.wav"; }, 2000));

    // Double-click a file loads it with slot -1; a folder empties the table and asks for its listing.
    table.cellDoubleClicked (2, 2,
                             juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &table, &table,
                                               juce::Time(), {}, juce::Time(), 2, false));
    // Row 1 is the folder with id 9, which is the number in "list 9". The file opened by the
    // double-click gives "load -1 2748 3000", with 2748 being 0xabc.
    table.returnKeyPressed (1);
    EXPECT_EQ (device.calls, juce::StringArray ({ "load -1 2748 3000", "list 9" }));
    // The rows go away and stay away here, because the recording device never answers the request
    // with a listing.
    EXPECT_TRUE (waitUntil ([&] { return table.getNumRows() == 0; }, 2000));
}

TEST (VaultbayTable, PreviewStopsOnAnyStateButDownAndWhenTheButtonGoes)
{
    RecordingFileSystem device;
    Korrim::SampleFileSystem fileSystem (&device);
    fileSystem.setDirectoryListing (listing());
    VaultbayTable table (fileSystem, 11);
    ASSERT_TRUE (waitUntil ([&] { return table.getNumRows() == 4; }, 2000));
    auto* b = dynamic_cast<juce::Button*> (table.refreshComponentForCell (2, 3, false, nullptr));
    ASSERT_NE (b, nullptr);
    b->setState (juce::Button::buttonDown);
    b->setState (juce::Button::buttonOver); // hovering after the press
    b->setState (juce::Button::buttonDown);
    // For a folder row the table deletes the button it is given and returns null, and deleting
    // null does nothing. Had it returned a component, this would free it. Either way b must not be
    // used afterwards.
    delete table.refreshComponentForCell (1, 3, false, b); // a folder row now: the held button goes
    EXPECT_EQ (device.calls, juce::StringArray ({ "preview 2748 3000 11", "stop", "preview 2748 3000 11", "stop" }));
}

// ---------------------------------------------------------------------------------------------------------------------

TEST (SampleComboBox, TextsSelectionAndCappedRebuilds)
{
    Fixture f;
    SampleComboBox<Korrim::Settings> box (&f.settings);
    box.triggerAsyncUpdate();
    ASSERT_TRUE (waitUntil ([&] { return box.rebuilds == 1; }, 1000));
    // One item per slot, "OFF" included. An item's id is its slot plus 1, because a combo box uses
    // id 0 for "nothing selected"; slot 127 therefore has id 128.
    EXPECT_EQ (box.box.getNumItems(), 128);
    EXPECT_EQ (box.box.getItemText (0), "000: OFF");
    EXPECT_EQ (box.box.getItemText (1), "001: Kick A");
    EXPECT_EQ (box.box.getItemText (3), "003: ---");
    // Slot 5 has no record. The box shows "<wait>" for it, where the slot table leaves the name
    // blank.
    EXPECT_EQ (box.box.getItemText (5), "005: <wait>");
    EXPECT_EQ (box.box.getItemId (127), 128);
    EXPECT_EQ (box.box.getSelectedId(), 0);

    // A single trigger: one rebuild, the limiter idle again after its window.
    EXPECT_TRUE (waitUntil ([&] { return !box.isTimerRunning(); }));
    EXPECT_EQ (box.rebuilds, 1);

    // Fifty triggers within 30 ms: one at once and one at the end of the window; the selection stays.
    box.box.setSelectedId (6, juce::dontSendNotification);
    const auto start = juce::Time::getMillisecondCounter();
    // Messages are delivered at i = 0, 10, 20, 30 and 40, so triggers reach the limiter at several
    // moments and are not merged into one by the queue alone. The first delivery rebuilds at once,
    // the others share one rebuild at the end of the window.
    for (int i = 0; i < 50; ++i)
    {
        box.triggerAsyncUpdate();
        if (i % 10 == 0)
        {
            EXPECT_TRUE (deliverPostedMessages());
        }
    }
    // The count of 3 rests on the burst staying short, so a slow run is reported here. The
    // unsigned difference stays right if the counter wraps.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 100u);
    // Idle again once the window has passed: no rebuild follows.
    EXPECT_TRUE (waitUntil ([&] { return box.rebuilds >= 3 && !box.isTimerRunning(); }));
    // One rebuild from the first trigger and two from the burst. The wait above accepts 3 or more,
    // so this exact check is what rules out a fourth.
    EXPECT_EQ (box.rebuilds, 3);
    EXPECT_EQ (box.box.getSelectedId(), 6);
}

TEST (SampleComboBox, TriggersFromAnotherThreadAreDelivered)
{
    Fixture f;
    SampleComboBox<Korrim::Settings> box (&f.settings);
    std::thread t ([&] { box.triggerAsyncUpdate(); });
    // The thread uses box by reference, so it must have ended before the test goes on. The rebuild
    // is then awaited on the test's own thread.
    t.join();
    EXPECT_TRUE (waitUntil ([&] { return box.rebuilds == 1; }, 1000));
    EXPECT_TRUE (waitUntil ([&] { return !box.isTimerRunning(); })) << "the limiter idle after its window";
}
} // namespace tltest
