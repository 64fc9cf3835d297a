/*
 * Renders the sound browser's components and compares them with stored pictures, then feeds the
 * whole page listings of random bytes. The second test looks for broken limits rather than exact
 * results: names, positions and track fits are checked, and drags and drops are pushed through
 * every strip and both tables. Each rig gets its device contents through prepareDevice, and posted
 * messages and ticks run before anything is read or drawn.
 */
#include "EditorTestEnvironment.h"

#include <random>

#include "gui_korrim/SoundBrowser.h"
#include "gui_korrim/SoundBrowserGallery.h"
#include "gui_shared/SoundDragDescription.h"
#include "korrim_storage/KorrimMachineTable.h"
#include "sim_korrim/SimKorrimRecords.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
namespace
{
/** Everything of a record overwritten with random bytes. */
void scramble (SimKorrim::KorrimDevice& d, std::uint8_t dataType, std::uint16_t argument, std::mt19937& random)
{
    // Starts from the existing record so that its length stays the same and only the contents
    // become nonsense.
    auto bytes = d.record (dataType, argument);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t> (random());
    d.setRecord (dataType, argument, std::move (bytes));
}

bool printable (const juce::String& s)
{
    // Rejects control characters below 0x20 and DEL (0x7f); an empty name passes.
    for (auto c : s)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

// The pictures of the browser's components on the showcase project, against their goldens.
TEST (SoundBrowserPictures, GalleryMatchesTheGoldens)
{
    auto rig = startedRig ({ juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); } });
    for (const auto& e : Korrim::SoundBrowserGallery::entries())
    {
        SCOPED_TRACE (e.name);
        auto c = e.create (rig->processor());
        // Size comes before messages and ticks, so layout and first data are in place when the
        // picture is taken.
        c->setSize (e.width, e.height);
        EXPECT_TRUE (deliverPostedMessages());
        rig->tick (2);
        expectMatchesGolden (RenderHarness::snapshot (*c, e.width, e.height), e.name);
    }
}

// Pool and library listings of random bytes: machine types past 47 fit nothing, positions stay in
// range, names are printable, and the page draws and takes drops without a fault.
TEST (SoundBrowserPictures, RandomListingsStayInRange)
{
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (seed);
        KorrimEditorRigOptions options;
        options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d)
        {
            SimKorrim::applyRandomFixture (d, seed);
            // A fixed seed gives the same bytes on each run, so a failure can be repeated from the
            // traced seed. Both listings draw from one generator, so swapping the two calls
            // changes the data.
            std::mt19937 random (seed);
            scramble (d, SimKorrim::soundPoolListing, 0, random);
            scramble (d, SimKorrim::soundBankListing, 0, random);
        };
        auto rig = startedRig (options);
        SoundBrowser page (rig->processor());
        page.setSize (1200, 728);
        EXPECT_TRUE (deliverPostedMessages());
        rig->tick (2);
        // The image is thrown away: random contents have no golden, and the point is that painting
        // gets through them.
        RenderHarness::snapshot (page, 1200, 728);

        auto& pool = *page.slotsPanel->table;
        auto& library = page.explorerPanel->table;
        ASSERT_EQ (pool.getNumRows(), 128);
        for (const auto& r : pool.getRows())
        {
            EXPECT_TRUE (printable (r.name)) << r.name;
            if (r.machineType > 47 || r.machineType < 0)
            {
                for (int t = 0; t < 12; ++t)
                    EXPECT_FALSE (Korrim::machineFitsTrack (r.machineType, t)) << r.machineType;
            }
        }
        for (const auto& r : library.getRows())
        {
            EXPECT_TRUE (printable (r.name)) << r.name;
            // Positions count through 16 banks of 256, so the highest is 16 * 256 - 1 = 4095.
            // Dividing by 256 gives the bank, for example 300 / 256 = 1, which must be the one on
            // display.
            EXPECT_GE (r.position, 0);
            EXPECT_LE (r.position, 4095);
            EXPECT_EQ (r.position / 256, library.bank);
            if (r.machineType > 47)
            {
                EXPECT_EQ (Korrim::SoundExplorerTable::menuEntries (r.machineType).size(), 1u);
            }
        }

        // Everything dragged at once onto every strip and both tables: loads only what fits.
        juce::SparseSet<int> all;
        // The end of a juce::Range is exclusive, so this covers every row.
        all.addRange ({ 0, library.getNumRows() });
        const auto libraryItems = library.getDragSourceDescription (all);
        juce::SparseSet<int> allSlots;
        allSlots.addRange ({ 0, 128 });
        const auto poolItems = pool.getDragSourceDescription (allSlots);
        for (auto& strip : page.overviewPanel->tracks)
            for (const auto& d : { libraryItems, poolItems })
            {
                juce::DragAndDropTarget::SourceDetails details (d, nullptr, {});
                strip->itemDragEnter (details);
                strip->itemDropped (details);
            }
        // A move comes before each drop, as in a real drag, where the table learns the target row
        // first.
        pool.itemDragMove ({ libraryItems, nullptr, { 30, 40 } });
        pool.itemDropped ({ libraryItems, nullptr, { 30, 40 } });
        // Runs the table's pending update at once instead of leaving it to the message loop.
        pool.handleUpdateNowIfNeeded();
        library.itemDragMove ({ poolItems, nullptr, { 30, 40 } });
        library.itemDropped ({ poolItems, nullptr, { 30, 40 } });
        library.flushDrop();
        EXPECT_TRUE (deliverPostedMessages());
        RenderHarness::snapshot (page, 1200, 728);
    }
}
} // namespace tltest
