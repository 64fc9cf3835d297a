/*
 * Drives the sound browser against the simulated instrument: its geometry, the library filters,
 * drag and drop, deletion and the drawing of malformed listings. User actions go in through
 * buttons, key presses or the drop handlers, and the results are read from the tables and from the
 * commands the device's port has received. A test that looks for commands first notes how many
 * have arrived, then examines those past that mark. Clicks, change messages and listings arrive
 * asynchronously, so most checks on them deliver messages or wait first.
 */
#include "VessikTestEnvironment.h"

#include "gui_shared/SoundDragDescription.h"
#include "gui_vessik/SoundBrowser.h"
#include "vessik_model/Settings.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

#include <cstring>

namespace tltest
{
using namespace Vessik;

namespace
{
using Rect = juce::Rectangle<int>;

/** The commands (command, data type, the payload as big-endian 16-bit words) since `from`. */
struct Command
{
    int command;
    int dataType;
    int argument;
    std::vector<int> words;
};

// Lets gtest's PrintToString show a command list in failure messages. Command 67 on type 37 with
// argument 0 and words 1 and 2 prints as "67/37[0](1 2 )".
std::ostream& operator<< (std::ostream& os, const Command& c)
{
    os << c.command << "/" << c.dataType << "[" << c.argument << "](";
    for (auto w : c.words)
        os << w << " ";
    return os << ")";
}

// `from` is an earlier size of the received list, so the result holds what has arrived since then,
// in order of arrival.
std::vector<Command> commandsSince (VessikEditorRig& rig, size_t from)
{
    std::vector<Command> out;
    const auto all = rig.device.port().received();
    for (size_t i = from; i < all.size(); ++i)
    {
        Command c { all[i].command, all[i].dataType, (int) all[i].argument, {} };
        const auto& p = all[i].payload;
        // Two bytes make one word, high byte first: 0x01 0x25 becomes 0x0125, or 293. The o + 1
        // bound drops an odd last byte and copes with an empty payload.
        for (size_t o = 0; o + 1 < p.size(); o += 2)
            c.words.push_back (p[o] << 8 | p[o + 1]);
        out.push_back (c);
    }
    return out;
}

/** Waits for a command of that kind since `from` and returns it. */
std::optional<Command> awaitCommand (VessikEditorRig& rig, size_t from, int command, int dataType)
{
    std::optional<Command> found;
    // Each poll scans again from `from`, so a command that arrived before the call is found too.
    // The first match wins, and after 5000 ms without one the result is empty, which callers must
    // check before using it.
    waitUntil (
        [&]
        {
            for (const auto& c : commandsSince (rig, from))
                if (c.command == command && c.dataType == dataType)
                {
                    found = c;
                    return true;
                }
            return false;
        },
        5000);
    return found;
}

// The source component is null, so a drop handler driven this way has the description and the
// position to work from, and nothing else.
juce::DragAndDropTarget::SourceDetails at (const juce::var& d, juce::Point<int> p) { return { d, nullptr, p }; }

/** The point over row r of a table, as the drop handlers read it. */
juce::Point<int> overRow (juce::TableListBox& t, int r) { return { 30, t.getHeaderHeight() + r * t.getRowHeight() + 8 + 4 }; }

class SoundBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = startedVessikRig();
        browser = std::make_unique<SoundBrowser> (rig->processor());
        // The size is set before messages are delivered and the timer ticks, so the tests start
        // from a laid out browser that has had its first updates.
        browser->setSize (1200, 652);
        EXPECT_TRUE (deliverPostedMessages());
        rig->tick (2);
    }

    VaultbayPoolPanel& library() { return *browser->libraryPanel; }

    // The browser is declared last and so destroyed first, while the processor it refers to still
    // exists.
    std::unique_ptr<VessikEditorRig> rig;
    std::unique_ptr<SoundBrowser> browser;
};
} // namespace

TEST_F (SoundBrowserTest, ColumnsHeadingsAndStrips)
{
    auto& b = *browser;
    // At 1200 by 652 the left column spans x 3 to 483 and the library 491 to 1197, leaving 8
    // pixels between them and 3 at the right edge. Both columns end at y 642: 118 + 524 on the
    // left, 28 + 614 on the right.
    EXPECT_EQ (b.trackHeading.getBounds(), Rect (7, 4, 476, 24));
    EXPECT_EQ (b.tracksPanel->getBounds(), Rect (3, 28, 480, 62));
    EXPECT_EQ (b.poolHeading.getBounds(), Rect (7, 94, 476, 24));
    EXPECT_EQ (b.poolPanel->getBounds(), Rect (3, 118, 480, 524));
    EXPECT_EQ (b.libraryPanel->getBounds(), Rect (491, 28, 706, 614));
    EXPECT_EQ (b.libraryHeading.getY(), 4);
    EXPECT_EQ (b.libraryHeading.getHeight(), 24);
    EXPECT_EQ (b.poolPanel->table->getBounds(), Rect (0, 0, 480, 524));

    const struct
    {
        SmallLabel* label;
        const char* text;
        juce::uint32 colour;
    } headings[] { { &b.trackHeading, "KIT TRACK SOUNDS", 0xff285765 },
                   { &b.poolHeading, "PROJECT SOUND POOL", 0xff285765 },
                   { &b.libraryHeading, "VAULTBAY SOUND LIBRARY", 0xff24604e } };
    for (const auto& h : headings)
    {
        EXPECT_EQ (h.label->getText(), h.text);
        EXPECT_EQ (h.label->findColour (SmallLabel::textColourId), juce::Colour (h.colour)) << h.text;
        EXPECT_EQ (h.label->getFont().getTypefaceName(), "Grotesk Text 75");
        EXPECT_NEAR (h.label->getFont().getHeightInPoints(), 12.0f, 0.01f);
    }

    for (int i = 0; i < 4; ++i)
    {
        auto& strip = *b.tracksPanel->tracks[(size_t) i];
        // Each strip is 115 wide with a gap of 4, hence the step of 119. The fourth runs from 361
        // to 476, which leaves 4 of the panel's 480 pixels on the right as on the left.
        EXPECT_EQ (strip.getBounds(), Rect (4 + 119 * i, 4, 115, 54)) << i;
        EXPECT_EQ (strip.trackIndex, i);
    }
    // Either label may carry the track's name, so the check accepts both.
    EXPECT_TRUE (b.tracksPanel->tracks[3]->nameLabel.getText().contains ("Track 4") ||
                 b.tracksPanel->tracks[3]->trackLabel.getText().contains ("Track 4"));

    // The library column starts at x 491 in the full layout, so in a browser 10 pixels wide it has
    // no room and must come out 0 wide, not negative. Size 0 by 0 checks the same limit with no
    // space at all.
    b.setSize (10, 652);
    EXPECT_EQ (b.tracksPanel->getWidth(), 4);
    EXPECT_EQ (b.libraryPanel->getWidth(), 0);
    b.setSize (0, 0);
    EXPECT_EQ (b.libraryPanel->getWidth(), 0);
}

TEST_F (SoundBrowserTest, LibraryPanelShownAndHidden)
{
    auto& p = library();
    ASSERT_EQ (p.getBounds().getWidth(), 706);
    ASSERT_FALSE (p.filtersHidden());
    EXPECT_EQ (p.hideFilterButton.getName(), "Hide Filters");
    EXPECT_EQ (p.hideFilterButton.getButtonText(), "HIDE FILTERS");
    EXPECT_EQ (p.hideFilterButton.getBounds(), Rect (2, 2, 102, 28));
    EXPECT_EQ (p.clearFiltersButton.getBounds(), Rect (604, 2, 100, 28));
    // The rows stack down the panel: banks from 36 to 60, tags from 66 to 182, then the table from
    // 184 to the panel's full height of 614.
    EXPECT_EQ (p.bankButtons.getBounds(), Rect (4, 36, 698, 24));
    EXPECT_EQ (p.tagButtons.getBounds(), Rect (2, 66, 702, 116));
    EXPECT_EQ (p.table.getBounds(), Rect (0, 184, 706, 430));
    EXPECT_TRUE (p.activeFiltersLabel.getBounds().isEmpty());
    EXPECT_TRUE (p.activeFilterText.getBounds().isEmpty());
    EXPECT_EQ (p.table.getVerticalScrollBar().findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff24604e));
    EXPECT_TRUE (p.tagButtons.wideLayout);

    // Renders the panel anew on each call and returns the pixel in its middle column, so it sees
    // the current layout. `y` is relative to the panel, as are the child bounds passed in.
    auto ruleAt = [&] (int y)
    {
        const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (p.getWidth() / 2, y).getARGB();
    };
    EXPECT_EQ (ruleAt (p.table.getY() + 24), 0xff24604eu);
    EXPECT_EQ (ruleAt (p.bankButtons.getY() - 1), 0xff24604eu);

    // triggerClick posts the click instead of performing it, so the state has to be waited for
    // before the layout is read.
    p.hideFilterButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return p.filtersHidden(); }));
    EXPECT_EQ (p.bankButtons.getBounds(), Rect());
    EXPECT_EQ (p.tagButtons.getBounds(), Rect());
    // Hiding the filters moves the table up from 184 to 32, and it gains those 152 pixels in
    // height: 430 becomes 582, still ending at 614.
    EXPECT_EQ (p.table.getBounds(), Rect (0, 32, 706, 582));
    // The summary of active filters takes the space between the two buttons: the label ends at 304
    // where the text begins, and the text ends at 604 where the clear button begins.
    EXPECT_EQ (p.activeFiltersLabel.getBounds(), Rect (224, 2, 80, 28));
    EXPECT_EQ (p.activeFilterText.getBounds(), Rect (304, 2, 300, 28));
    EXPECT_EQ (p.activeFiltersLabel.getText(), "Active Filters");
    EXPECT_EQ (p.activeFiltersLabel.findColour (SmallLabel::textColourId), juce::Colour (0xff646464));
    EXPECT_EQ (ruleAt (p.table.getY() + 24), 0xff24604eu);

    p.hideFilterButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return !p.filtersHidden(); }));
    EXPECT_EQ (p.table.getBounds(), Rect (0, 184, 706, 430));

    // Tiny sizes never give negative rectangles.
    for (auto size : { Rect (0, 0, 0, 0), Rect (0, 0, 3, 3), Rect (0, 0, 120, 40) })
    {
        p.setBounds (size);
        for (auto* c : p.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << size.toString();
    }
}

TEST_F (SoundBrowserTest, FilterToggleDrawsItsStateText)
{
    auto& button = library().hideFilterButton;
    // The image starts fully transparent and has the button's size of 102 by 28, so a pixel with
    // any alpha was drawn by paintButton.
    juce::Image image (juce::Image::ARGB, 102, 28, true);
    juce::Graphics g (image);
    button.paintButton (g, false, false);
    // The glyph sits in the rightmost 16 pixels, the text from x 4.
    bool textDrawn = false, glyphDrawn = false;
    // The conditional picks which flag to set: x 86 and beyond counts as the glyph (102 less 16),
    // the rest as text.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 102; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                (x >= 86 ? glyphDrawn : textDrawn) = true;
    EXPECT_TRUE (textDrawn);
    EXPECT_TRUE (glyphDrawn);
}

TEST_F (SoundBrowserTest, FiltersNarrowTheLibraryTable)
{
    auto& p = library();
    EXPECT_EQ (p.table.bank, 0) << "construction ends on the first bank";
    EXPECT_TRUE (p.bankButtons.getButton (0).getToggleState());

    // The cases share one panel and run in order, so each expectation includes what the earlier
    // steps left behind. Bank 2, chosen in the third case, therefore still holds in all the later
    // ones. Reordering them changes the expected values.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        int bank;
        uint32_t tagMask;
        juce::String text;
    };
    const std::vector<Case> cases {
        { "bank 16 clamps to 15",
          [&]
          {
              // The field is set directly and the notification called by hand, because no bank
              // button can be clicked to give a value out of range.
              p.bankButtons.selectedBank = 16;
              p.sourceUpdated (p.bankButtons);
          },
          15, 0, "" },
        { "no bank",
          [&]
          {
              // A negative bank comes out as -1, which stands for no bank selected.
              p.bankButtons.selectedBank = -4;
              p.sourceUpdated (p.bankButtons);
          },
          -1, 0, "" },
        { "third bank", [&] { p.bankButtons.getButton (2).triggerClick(); }, 2, 0, "" },
        { "Bass and Lead",
          [&]
          {
              // Tag 1 is clicked before tag 0, yet the text reads "Bass, Lead": names follow the
              // bit order of the mask, not the order of the clicks. Bits 0 and 1 together give the
              // mask 3.
              p.tagButtons.getButton (1).triggerClick();
              p.tagButtons.getButton (0).triggerClick();
          },
          2, 3u, "Bass, Lead" },
        { "Favourite and Keys",
          [&]
          {
              // This mask replaces the two tags before it. Bit 5 is listed as "Keys" and bit 31,
              // the highest, as "Favourite", so the text is again in bit order.
              p.tagButtons.setTagMask ((1u << 31) | (1u << 5));
              p.tagButtons.tagMask = (1u << 31) | (1u << 5);
              p.sourceUpdated (p.tagButtons);
          },
          2, (1u << 31) | (1u << 5), "Keys, Favourite" },
        { "Clear filters keeps the bank", [&] { p.clearFiltersButton.triggerClick(); }, 2, 0, "" },
    };
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (p.table.bank, c.bank) << c.what;
        EXPECT_EQ (p.table.tagMask, c.tagMask) << c.what;
        EXPECT_EQ (p.activeFilterText.getText(), c.text) << c.what;
    }
    // Clearing has to reset the tag buttons' own mask as well as the table's, or the next tag
    // click would bring the old filters back.
    EXPECT_EQ (p.tagButtons.tagMask, 0u);
    EXPECT_EQ ((int) p.table.getRows().size(), p.table.getNumRows());
    for (const auto& row : p.table.getRows())
        EXPECT_EQ (row.bank, 2);
}

TEST_F (SoundBrowserTest, DragAndDropReachesTheInstrument)
{
    auto& library = browser->libraryPanel->table;
    auto& pool = *browser->poolPanel->table;
    auto& strip = *browser->tracksPanel->tracks[2];
    // The drag description is made from row 0, so that row must hold a listed sound before the
    // drag starts.
    ASSERT_TRUE (waitUntil ([&] { return library.getNumRows() > 0 && library.getRows()[0].used; })) << "the first bank's listing";

    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    // Made once and used for both library drags below, the one to the track strip and the one to
    // the pool.
    const auto librarySound = library.getDragSourceDescription (first);

    // A library sound dropped on a track strip loads it into that track.
    auto before = rig->device.port().received().size();
    // The handlers are called in the order of a real drag, with the pointer entering or moving
    // before the drop.
    strip.itemDragEnter (at (librarySound, { 10, 10 }));
    strip.itemDropped (at (librarySound, { 10, 10 }));
    auto load = awaitCommand (*rig, before, 67, 37);
    ASSERT_TRUE (load.has_value()) << ::testing::PrintToString (commandsSince (*rig, before));
    // A lower bound, since the load may carry more words than the two required here.
    EXPECT_GE (load->words.size(), 2u);

    // A strip dropped on a free library slot saves its sound there.
    before = rig->device.port().received().size();
    // Index 2 counts from 0, so this is the strip of track 3, the same one that received the
    // library sound above.
    const auto trackDrag = SoundDrag::makeTrackDescription (2);
    library.itemDragMove (at (trackDrag, overRow (library, 10)));
    library.itemDropped (at (trackDrag, overRow (library, 10)));
    library.flushDrop();
    auto save = awaitCommand (*rig, before, 68, 37);
    ASSERT_TRUE (save.has_value()) << ::testing::PrintToString (commandsSince (*rig, before));
    // The size is tested before row 10 is read, because the rows can be rebuilt between two polls.
    ASSERT_TRUE (waitUntil ([&] { return library.getRows().size() > 10 && library.getRows()[10].used; }))
        << "the library follows the instrument's listing";

    // A library sound dropped on a pool slot copies it there.
    before = rig->device.port().received().size();
    pool.itemDragMove (at (librarySound, overRow (pool, 20)));
    pool.itemDropped (at (librarySound, overRow (pool, 20)));
    // Runs the table's pending asynchronous update at once instead of leaving it to the message
    // loop.
    pool.handleUpdateNowIfNeeded();
    auto copy = awaitCommand (*rig, before, 69, 37);
    ASSERT_TRUE (copy.has_value()) << ::testing::PrintToString (commandsSince (*rig, before));
    ASSERT_TRUE (waitUntil ([&] { return pool.getRows().size() > 20 && pool.getRows()[20].used; }))
        << "the pool follows the instrument's listing";

    // A change of the pool table clears the library's selection.
    library.selectRow (0);
    ASSERT_EQ (library.getNumSelectedRows(), 1);
    // Change messages are delivered asynchronously, so the cleared selection is waited for and not
    // read straight away.
    pool.sendChangeMessage();
    EXPECT_TRUE (waitUntil ([&] { return library.getNumSelectedRows() == 0; }));
}

/** The arguments of the delete commands (0x42) on that data type since `from`. */
std::vector<int> deletedSince (VessikEditorRig& rig, size_t from, int dataType)
{
    // The arguments keep their order of arrival, so callers can compare them with an exact list.
    // In the test below, data type 35 goes with pool deletions and 37 with library deletions.
    std::vector<int> out;
    for (const auto& c : commandsSince (rig, from))
        if (c.command == 0x42 && c.dataType == dataType)
            out.push_back (c.argument);
    return out;
}

// Deleting from the pool and the library asks first; No writes nothing, Yes sends the instrument's
// delete command and the tables follow its new listings.
TEST_F (SoundBrowserTest, DeletionsAskThenReachTheInstrument)
{
    auto& library = browser->libraryPanel->table;
    auto& pool = *browser->poolPanel->table;
    auto& processor = rig->processor();
    auto& notifications = processor.getNotificationManager();
    // Slots 0 and 1 of the pool must be used, and a third row must exist, because the deletions
    // below select rows 0 to 2 and expect a count of two sounds.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            return library.getNumRows() > 0 && library.getRows()[0].used && pool.getRows().size() > 2 && pool.getRows()[0].used &&
                   pool.getRows()[1].used;
        }))
        << "the simulated instrument's pool and first bank";

    // Selects the rows, presses delete and returns the question this raised, or null unless
    // exactly one notification was added. Callers must check for null before answering. The
    // selection is replaced each time, so nothing carries over from an earlier call. The empty
    // pointer is spelled out in full so that both returns give the lambda the same type.
    auto ask = [&] (juce::TableListBox& table, juce::Range<int> rows, const juce::String& question)
    {
        const auto asked = notifications.getNotifications().size();
        juce::SparseSet<int> selection;
        selection.addRange (rows);
        table.setSelectedRows (selection);
        EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        const auto all = notifications.getNotifications();
        if (all.size() != asked + 1)
            return std::shared_ptr<Notification>();
        EXPECT_EQ (all.back()->getText(), question);
        EXPECT_EQ (all.back()->getType(), Notification::Type::Question);
        EXPECT_EQ (all.back()->getButtons(), Notification::Buttons::YesNo);
        return all.back();
    };
    auto jobsDone = [&] { return waitUntil ([&] { return processor.getNumJobs() == 0; }, 5000); };
    // Three rows are selected but the text says 2, because the empty slot is not counted.
    const char* poolQuestion = "Are you sure you want to delete the 2 selected sounds from your Sound Pool?";
    const char* libraryQuestion = "Are you sure you want to delete this sound from your library?";

    // No: the questions' jobs end and nothing reaches the instrument.
    auto before = rig->device.port().received().size();
    // The casts give the list a single element type; the two tables' own pointer types differ and
    // could not be deduced together.
    for (auto* table : { (juce::TableListBox*) &pool, (juce::TableListBox*) &library })
    {
        const bool isPool = table == &pool;
        // The end of a range is exclusive: 0 to 3 selects rows 0, 1 and 2, and 0 to 1 just row 0.
        auto question = ask (*table, isPool ? juce::Range<int> (0, 3) : juce::Range<int> (0, 1), isPool ? poolQuestion : libraryQuestion);
        ASSERT_NE (question, nullptr);
        question->setResponse (Notification::Response::No);
    }
    // Both waits must precede the checks for no deletions. Without them an empty list could just
    // mean that a command had not been sent yet.
    ASSERT_TRUE (jobsDone());
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_TRUE (deletedSince (*rig, before, 35).empty()) << ::testing::PrintToString (commandsSince (*rig, before));
    EXPECT_TRUE (deletedSince (*rig, before, 37).empty()) << ::testing::PrintToString (commandsSince (*rig, before));
    EXPECT_TRUE (pool.getRows()[0].used && pool.getRows()[1].used);
    EXPECT_TRUE (library.getRows()[0].used);

    // Yes on the pool: its two used slots (the empty third is left out), then the listing follows.
    before = rig->device.port().received().size();
    auto poolYes = ask (pool, { 0, 3 }, poolQuestion);
    ASSERT_NE (poolYes, nullptr);
    poolYes->setResponse (Notification::Response::Yes);
    ASSERT_TRUE (waitUntil ([&] { return !pool.getRows()[0].used && !pool.getRows()[1].used; }))
        << ::testing::PrintToString (commandsSince (*rig, before));
    // One command per used slot, in ascending order. An argument of 2 here would mean that the
    // empty slot had been sent as well.
    EXPECT_EQ (deletedSince (*rig, before, 35), (std::vector<int> { 0, 1 }));

    // Yes on the library: its first position goes, and the bank's listing follows.
    before = rig->device.port().received().size();
    auto libraryYes = ask (library, { 0, 1 }, libraryQuestion);
    ASSERT_NE (libraryYes, nullptr);
    libraryYes->setResponse (Notification::Response::Yes);
    ASSERT_TRUE (waitUntil ([&] { return !library.getRows()[0].used; })) << ::testing::PrintToString (commandsSince (*rig, before));
    EXPECT_EQ (deletedSince (*rig, before, 37), (std::vector<int> { 0 }));
    // The mark was retaken after the pool deletion, so this shows that deleting from the library
    // sends nothing for the pool.
    EXPECT_TRUE (deletedSince (*rig, before, 35).empty());
}

// Feeds both models entries with odd names, slots and positions, then draws the browser under
// several filters. Apart from the filter text at the end, the point is that filtering and painting
// get through such data, so no pixels are compared.
TEST_F (SoundBrowserTest, HostileListingsRender)
{
    auto& model = rig->model();
    std::vector<SoundPool::Entry> poolEntries (SoundPool::numEntries);
    const char* names[] = { "", "SIXTEEN CHARS!!!", "\xc3\xa9t\xc3\xa9\xff\xfe", "\x01\x02" };
    for (int i = 0; i < 8; ++i)
    {
        poolEntries[(size_t) i].used = true;
        // Entries 0, 3 and 6 claim slot 255 and so clash with each other and with their place in
        // the list; the others name their own index.
        poolEntries[(size_t) i].slot = i % 3 == 0 ? 255 : i;
        // The four names repeat: empty, 15 characters, accented letters followed by bytes that are
        // not valid UTF-8, and control characters.
        poolEntries[(size_t) i].name = juce::String::fromUTF8 (names[i % 4]);
        // All 32 bits set, which is -1 as an int.
        poolEntries[(size_t) i].value = (int) 0xffffffffu;
    }
    model.getSoundPool().setEntries (poolEntries);

    TlAsyncSoundBankListing listing;
    // Clears the whole structure first, so the bytes after a short name are zero and no field is
    // left uninitialised.
    std::memset (&listing, 0, sizeof (listing));
    for (int i = 0; i < 256; ++i)
    {
        auto& e = listing.entries[i];
        // Every fifth entry claims slot 0xff: 0, 5, 10 and so on up to 255. The others carry their
        // own index.
        e.slot = (std::uint8_t) (i % 5 == 0 ? 0xff : i);
        // The last six positions become 60250 to 60255, which still fit in 16 bits.
        e.position = (std::uint16_t) (i < 250 ? i : 60000 + i); // past the library's end at the tail
        e.value = 0xffffffffu;
        // The smaller of the two lengths keeps the copy within the name field. Every fourth entry
        // from 1 on is then overwritten with Z to its full length, so a reader has to stop at the
        // field's end and not at a zero byte.
        std::memcpy (e.name, names[i % 4], std::min<size_t> (listingNameLength, std::strlen (names[i % 4])));
        if (i % 4 == 1)
            std::memset (e.name, 'Z', listingNameLength); // no terminator
    }
    model.getSoundLibrary().setBankEntries (listing);

    auto& p = library();
    // Covers the first, a middle and the last bank, then no bank at all.
    for (int bank : { 0, 7, 15, -1 })
    {
        p.bankButtons.selectedBank = bank;
        p.sourceUpdated (p.bankButtons);
        // Every tag bit is set, including any without a tag button, so building the filter text
        // has to cope with all 32.
        p.tagButtons.tagMask = 0xffffffffu;
        p.sourceUpdated (p.tagButtons);
        const auto image = browser->createComponentSnapshot (browser->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), 1200) << bank;
    }
    // The loop leaves the full mask in place, and names are listed from bit 0 upwards, so the
    // first one must be "Bass".
    EXPECT_EQ (p.activeFilterText.getText().upToFirstOccurrenceOf (",", false, false), "Bass");
}
} // namespace tltest
