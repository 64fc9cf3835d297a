// The "ASSIGN SAMPLES" tab on the sampler's processor with the simulated Brenvik: its layout and
// drawing, following the instrument's track, assigning slots, loading dropped files, hostile values.
#include "GuiTestEnvironment.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/SampleSelectionComponent.h"
#include "machine_data/DeviceString.h"
#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace tltest
{
namespace
{
using namespace Brenvik;
using SimBrenvik::BrenvikDevice;

constexpr std::uint8_t sampleSlotsType = 34, loadCommand = 0x43;

struct Page
{
    explicit Page (BrenvikEditorRigOptions options = {}) : rig (std::move (options))
    {
        EXPECT_TRUE (rig.waitUntilRead());
        page = std::make_unique<SampleSelectionComponent> (rig.processor());
        page->setBounds (0, 0, 1200, 694);
        rig.tick();
    }
    ~Page() { page.reset(); }

    Sound& sound (int track) { return rig.model().getKit().getSound (track); }
    int slotValue (int track)
    {
        int v = -1;
        sound (track).getValue (Sound_SampleSlot, v);
        return v;
    }
    /** The instrument edits `track`; the page sees it on the next poll. */
    bool instrumentEdits (int track)
    {
        rig.setEditTrackOnInstrument (track);
        const bool arrived = waitUntil (
            [&]
            {
                int v = -1;
                return rig.model().getSettings().getValue (Settings_ActiveEditTrack, v) && v == track;
            },
            5000);
        rig.tick();
        return arrived;
    }
    /** Runs the message loop until the slot list's change messages have been delivered. */
    void deliver() { EXPECT_TRUE (tltest::deliverPostedMessages()); }
    /** Delivers the posted messages and waits until every write they made has reached the instrument,
        so that items counted from here are the next step's only. */
    void settle()
    {
        EXPECT_TRUE (rig.waitUntilIdle (10000,
                                        [&]
                                        {
                                            for (int track = 0; track < 8; ++track)
                                                if (sound (track).getNumUnsentUpdates() != 0)
                                                    return false;
                                            return rig.model().getSettings().getNumUnsentUpdates() == 0;
                                        }));
    }

    BrenvikEditorRig rig;
    std::unique_ptr<SampleSelectionComponent> page;
};

/** The page with one track whose slot the instrument has not reported yet. */
struct PageWithAnUnknownSlot : SampleSelectionComponent
{
    using SampleSelectionComponent::SampleSelectionComponent;
    bool readTrackSlot (int& value) const override
    {
        return getCurrentTrack() != unknownTrack && SampleSelectionComponent::readTrackSlot (value);
    }
    int unknownTrack = -1;
};

std::vector<SimBrenvik::RealtimeItem> slotWrites (BrenvikEditorRig& rig, std::size_t from)
{
    std::vector<SimBrenvik::RealtimeItem> out;
    for (const auto& item : rig.instrumentItems (from))
        if (item.dataType == 5)
            out.push_back (item);
    return out;
}
} // namespace

TEST (BrenvikSampleAssign, LayoutAndDrawing)
{
    Page p;
    auto& page = *p.page;
    EXPECT_EQ (page.storageTable.getBounds(), juce::Rectangle<int> (2, 30, 595, 470));
    EXPECT_EQ (page.slotTable.getBounds(), juce::Rectangle<int> (603, 30, 595, 470));

    // Each subtraction stops at 0.
    page.setSize (100, 100);
    EXPECT_EQ (page.storageTable.getBounds(), juce::Rectangle<int> (2, 30, 45, 0));
    page.setSize (1200, 694);

    // The stored files and the slots' names arrive before the picture is taken.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            p.rig.tick();
            const auto rows = page.storageTable.getRows();
            return rows.size() == 2 && rows[1].name.isNotEmpty() && page.slotTable.getRows()[1].name == "KICK 01";
        },
        5000));
    p.deliver();
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
    const juce::Colour header (SampleSelectionComponent::headerColour), title (SampleSelectionComponent::titleColour);
    EXPECT_EQ (image.getPixelAt (300, 6), header) << "the left header bar";
    EXPECT_EQ (image.getPixelAt (1190, 24), header) << "the right header bar";
    EXPECT_EQ (image.getPixelAt (1, 400), title) << "the left outline";
    EXPECT_EQ (image.getPixelAt (602, 400), title) << "the right outline's left edge";
    int titlePixels = 0;
    for (int x = 11; x < 80; ++x)
        for (int y = 8; y < 22; ++y)
            titlePixels += image.getPixelAt (x, y).getRed() > 0x50 ? 1 : 0;
    EXPECT_GT (titlePixels, 20) << "VAULTBAY drawn in the title colour";
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    RenderHarness::writePng (image, out.getChildFile ("BrenvikSampleAssign.png"));
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("BrenvikSampleAssign.png"),
                                                          out.getChildFile ("BrenvikSampleAssign-diff.png"), 32, 0.02f);
    EXPECT_TRUE (result.matches) << result.message;
}

TEST (BrenvikSampleAssign, FollowsTheInstrumentsTrackAndAssignsTheClickedSlot)
{
    Page p;
    auto& page = *p.page;
    ASSERT_TRUE (p.sound (3).setValueFromMachine (Sound_SampleSlot, 12 << 8, false));
    ASSERT_TRUE (p.instrumentEdits (3));
    EXPECT_EQ (page.getCurrentTrack(), 3);
    EXPECT_EQ (page.slotTable.getTrack(), 3);
    EXPECT_EQ (page.storageTable.getTrack(), 3);
    EXPECT_EQ (page.slotTable.getNumSelectedRows(), 1);
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 12);

    // Far rows scroll into view: below the view it becomes the last row, above it the first.
    ASSERT_TRUE (p.sound (4).setValueFromMachine (Sound_SampleSlot, 100 << 8, false));
    ASSERT_TRUE (p.instrumentEdits (4));
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 100);
    const auto visible = [&] (int row)
    {
        const auto r = page.slotTable.getRowPosition (row, true);
        return r.getY() >= page.slotTable.getViewport()->getY() && r.getBottom() <= page.slotTable.getViewport()->getBottom();
    };
    EXPECT_TRUE (visible (100));
    ASSERT_TRUE (p.instrumentEdits (3));
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 12);
    EXPECT_TRUE (visible (12));
    p.deliver();

    struct Case
    {
        int row, value;
    };
    for (const auto c : { Case { 7, 7 << 8 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (c.row);
        const auto from = p.rig.instrumentItems().size();
        page.slotTable.selectRow (c.row); // as a click on the row does
        p.deliver();
        EXPECT_EQ (p.slotValue (3), c.value);
        ASSERT_TRUE (waitUntil ([&] { return !slotWrites (p.rig, from).empty(); }, 5000));
        const auto writes = slotWrites (p.rig, from);
        EXPECT_EQ (writes.back().index, 3) << "track 3's sound";
        EXPECT_EQ (writes.back().value, c.value);
        EXPECT_EQ (p.slotValue (4), 100 << 8) << "the other track keeps its slot";
    }

    // No row selected is no choice: nothing is written (not -256, which would unassign the sample).
    // The choice of row 9 has reached the instrument before the writes are counted.
    const auto chosen = p.rig.instrumentItems().size();
    page.slotTable.selectRow (9);
    p.deliver();
    ASSERT_TRUE (waitUntil (
        [&]
        {
            const auto writes = slotWrites (p.rig, chosen);
            return !writes.empty() && writes.back().value == 9 << 8;
        },
        5000));
    p.settle();
    const auto from = p.rig.instrumentItems().size();
    page.slotTable.deselectAllRows();
    p.settle();
    EXPECT_EQ (p.slotValue (3), 9 << 8);
    for (const auto& w : slotWrites (p.rig, from))
        ADD_FAILURE() << "written after the deselection: sound " << w.index << ", value " << w.value;
}

TEST (BrenvikSampleAssign, AClickOnTheRowOfAnEarlierSlotAssignsIt)
{
    // The row shown for the edited track goes stale when its slot changes after the page showed it:
    // the instrument reports the track before its sound, or picks another sample on the track.
    Page p;
    auto& page = *p.page;
    ASSERT_TRUE (p.sound (2).setValueFromMachine (Sound_SampleSlot, 5 << 8, false));
    ASSERT_TRUE (p.sound (6).setValueFromMachine (Sound_SampleSlot, 5 << 8, false));
    ASSERT_TRUE (p.instrumentEdits (2));
    ASSERT_EQ (page.slotTable.getSelectedRow (0), 5);
    p.deliver();
    struct Case
    {
        const char* what;
        int track, slotLater;
    };
    for (const auto& c :
         { Case { "the next track's sound arrives after the track", 6, 9 }, Case { "another sample picked on the instrument", 6, 40 } })
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (p.instrumentEdits (c.track));
        p.deliver();
        ASSERT_TRUE (p.sound (c.track).setValueFromMachine (Sound_SampleSlot, c.slotLater << 8, false));
        p.rig.tick();
        p.deliver();
        EXPECT_EQ (page.slotTable.getSelectedRow (0), c.slotLater) << "the row of the slot the track has";

        // The user clicks the row of slot 5: the track gets slot 5.
        const auto from = p.rig.instrumentItems().size();
        page.slotTable.selectRow (5); // as a click on the row does
        p.deliver();
        EXPECT_EQ (p.slotValue (c.track), 5 << 8);
        EXPECT_TRUE (waitUntil (
            [&]
            {
                for (const auto& w : slotWrites (p.rig, from))
                    if (w.index == c.track && w.value == 5 << 8)
                        return true;
                return false;
            },
            5000));
    }
    EXPECT_EQ (p.slotValue (2), 5 << 8) << "the first track keeps its slot";
}

TEST (BrenvikSampleAssign, AClickWhileTheTracksSlotIsNotYetKnownAssignsIt)
{
    // The instrument reports the track before its sound: the row of the track before must not stay
    // selected, or a click on that row would change nothing and be lost.
    Page p;
    auto owned = std::make_unique<PageWithAnUnknownSlot> (p.rig.processor());
    auto& page = *owned;
    page.unknownTrack = 6;
    page.setBounds (0, 0, 1200, 694);
    p.page = std::move (owned);
    ASSERT_TRUE (p.sound (2).setValueFromMachine (Sound_SampleSlot, 5 << 8, false));
    ASSERT_TRUE (p.sound (6).setValueFromMachine (Sound_SampleSlot, 9 << 8, false));
    ASSERT_TRUE (p.instrumentEdits (2));
    ASSERT_EQ (page.slotTable.getSelectedRow (0), 5);
    p.deliver();

    ASSERT_TRUE (p.instrumentEdits (6));
    p.deliver();
    EXPECT_EQ (page.slotTable.getNumSelectedRows(), 0) << "no row stands for a slot not known";

    const auto from = p.rig.instrumentItems().size();
    page.slotTable.selectRow (5); // as a click on the row does
    p.deliver();
    EXPECT_EQ (p.slotValue (6), 5 << 8);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            for (const auto& w : slotWrites (p.rig, from))
                if (w.index == 6 && w.value == 5 << 8)
                    return true;
            return false;
        },
        5000));
    p.rig.tick (3);
    EXPECT_EQ (page.slotTable.getSelectedRow (0), 5) << "the picked row stays while the slot is still not known";
    EXPECT_EQ (p.slotValue (2), 5 << 8) << "the first track keeps its slot";
}

TEST (BrenvikSampleAssign, HostileTracksAndSlotsSelectNothingAndWriteNothing)
{
    Page p;
    auto& page = *p.page;
    ASSERT_TRUE (p.sound (2).setValueFromMachine (Sound_SampleSlot, 5 << 8, false));
    ASSERT_TRUE (p.instrumentEdits (2));
    ASSERT_EQ (page.slotTable.getSelectedRow (0), 5);
    p.deliver();

    // Track values outside 0..7 are ignored: the page stays on track 2 with its selection.
    for (int track : { 8, 15, -1 })
    {
        SCOPED_TRACE (track);
        page.onDataChanged (&p.rig.model().getSettings(), Settings_ActiveEditTrack, track);
        EXPECT_EQ (page.getCurrentTrack(), 2);
        EXPECT_EQ (page.slotTable.getSelectedRow (0), 5);
    }
    // Another identifier is not the page's.
    page.onDataChanged (&p.rig.model().getSettings(), Settings_TrackMute1, 4);
    EXPECT_EQ (page.getCurrentTrack(), 2);

    // Slot values the list has no row for select no row and write nothing.
    for (int value : { -256, 200 << 8, 128 << 8 })
    {
        SCOPED_TRACE (value);
        page.slotTable.selectRow (5);
        p.settle();
        p.sound (6).setValueFromMachine (Sound_SampleSlot, value, false);
        int stored = 0;
        p.sound (6).getValue (Sound_SampleSlot, stored);
        const auto from = p.rig.instrumentItems().size();
        page.onDataChanged (&p.rig.model().getSettings(), Settings_ActiveEditTrack, 6);
        p.settle();
        if (!juce::isPositiveAndBelow (stored >> 8, 128))
        {
            EXPECT_EQ (page.slotTable.getNumSelectedRows(), 0);
        }
        EXPECT_TRUE (slotWrites (p.rig, from).empty());
    }
}

TEST (BrenvikSampleAssign, DroppedFilesLoadIntoConsecutiveSlotsAtTheInstrument)
{
    const std::vector<BrenvikDevice::StoredFile> files {
        { 20, 0xA1B2C3D4, 1000, "SNARE \xC4", false },
        { 21, 0x00000102, 2000, "HAT", false },
        { 22, 0xFFFF0001, 3000, "RIDE", false },
        { 23, 0, 0, "LOOPS", true },
    };
    Page p ({ juce::AudioProcessor::wrapperType_VST, [&] (BrenvikDevice& d) { d.setStoredFiles (2, files); } });
    auto& page = *p.page;
    auto& storage = page.storageTable;
    ASSERT_TRUE (waitUntil ([&] { return storage.getRows().size() >= files.size() && storage.getRows()[2].name.isNotEmpty(); }, 5000));

    // The rows of the three files, by name; the folder is never part of a drag.
    juce::SparseSet<int> selection;
    for (int r = 0; r < storage.getNumRows(); ++r)
        selection.addRange ({ r, r + 1 });
    const auto description = storage.getDragSourceDescription (selection);
    ASSERT_TRUE (description.isArray());
    ASSERT_EQ (description.size(), 3) << juce::JSON::toString (description);

    auto& slots = page.slotTable;
    auto dropAt = [&] (juce::Point<int> at)
    {
        juce::DragAndDropTarget::SourceDetails details (description, &storage.getList(), at);
        if (slots.isInterestedInDragSource (details))
        {
            slots.itemDragMove (details);
            slots.itemDropped (details);
        }
    };
    auto dropOn = [&] (int row)
    {
        slots.scrollToEnsureRowIsOnscreen (row);
        dropAt (slots.getRowPosition (row, true).getCentre());
    };
    const auto before = p.rig.device.storageCommands().size();
    dropOn (0);
    dropAt ({ -5, 60 });
    EXPECT_EQ (p.rig.device.storageCommands().size(), before) << "no drop on OFF or outside the rows";

    dropOn (126);
    ASSERT_TRUE (waitUntil ([&] { return p.rig.device.storageCommands().size() >= before + 2; }, 5000));
    const auto commands = p.rig.device.storageCommands();
    std::vector<std::pair<int, std::vector<std::uint8_t>>> loads;
    for (auto i = before; i < commands.size(); ++i)
        if (commands[i].command == loadCommand && commands[i].dataType == sampleSlotsType)
            loads.emplace_back (commands[i].argument, std::vector<std::uint8_t> (commands[i].payload.begin(), commands[i].payload.end()));
    const std::vector<std::pair<int, std::vector<std::uint8_t>>> expected {
        { 126, { 0xA1, 0xB2, 0xC3, 0xD4, 0x00, 0x00, 0x03, 0xE8 } },
        { 127, { 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x07, 0xD0 } },
    };
    EXPECT_EQ (loads, expected) << "the third file has no row";
}

// Listings of no entries, of 511, and one whose count claims more than the record holds; names in
// the device's character set.
TEST (BrenvikSampleAssign, HostileListingsAndNames)
{
    std::vector<BrenvikDevice::StoredFile> many;
    for (std::uint32_t i = 0; i < 511; ++i)
        many.push_back ({ 100 + i, 0x70000000 + i, 1000, "F" + std::to_string (i), false });
    const std::string highName = "CAF\xC9 \x80\xFF";
    struct Case
    {
        const char* what;
        std::vector<BrenvikDevice::StoredFile> files;
        int count;
        std::size_t rows;
    };
    const Case cases[] = {
        { "no entries", {}, 0, 0 },
        { "511 entries", many, -1, 511 },
        { "a count beyond the record", { { 40, 0x1234, 10, highName, false } }, 100000, 0 },
        { "a name with bytes above 0x7f", { { 40, 0x1234, 10, highName, false } }, -1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Page p ({ juce::AudioProcessor::wrapperType_VST, [&] (BrenvikDevice& d) { d.setStoredFiles (2, c.files, c.count); } });
        auto& storage = p.page->storageTable;
        const bool settled = waitUntil (
            [&]
            {
                const auto rows = storage.getRows();
                return rows.size() == c.rows && (rows.empty() || rows.back().name.isNotEmpty());
            },
            c.rows == 0 ? 500 : 5000);
        EXPECT_TRUE (settled || c.rows == 0) << storage.getRows().size();
        EXPECT_EQ (storage.getRows().size(), c.rows);
        if (c.rows == 1)
        {
            EXPECT_EQ (storage.getRows()[0].name, DeviceString::fromDevice (highName));
        }
        // Nothing is selected by a listing, and drawing every row is safe.
        EXPECT_EQ (storage.getList().getNumSelectedRows(), 0);
        (void) p.page->createComponentSnapshot (p.page->getLocalBounds());
    }
}
} // namespace tltest
