/*
 * Tests the sound browser page: its layout at several widths, the library filters, and what its
 * tables and menus send to a simulated instrument holding the showcase project. The command tests
 * note how many transactions the device port has received, act on the page, and then examine those
 * that came after. That works only if earlier traffic has drained, so they wait for idle first.
 * Deletions pass through a question in the notification manager, and the tests answer it
 * themselves. The tests call table and button handlers directly where no real mouse is needed.
 */
#include "EditorTestEnvironment.h"

#include <chrono>
#include <thread>

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/SoundBrowser.h"
#include "gui_shared/SoundDragDescription.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
namespace
{
KorrimEditorRigOptions showcase()
{
    // The device is filled by prepareDevice, so the page finds the showcase sounds when it first
    // reads the listings.
    return { juce::AudioProcessor::wrapperType_VST, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); } };
}

struct Command
{
    // Numbers recur in pairs below: 35 and 36 go with the pool, 37 and 38 with the library.
    int command;
    int dataType;
    int argument;
    std::vector<uint32_t> words; // the payload as big-endian words
};

// Lets ::testing::PrintToString show a whole list of commands in a failure message.
std::ostream& operator<< (std::ostream& os, const Command& c)
{
    os << c.command << "/" << c.dataType << "[" << c.argument << "](";
    for (auto w : c.words)
        os << w << " ";
    return os << ")";
}

/** The transactions (reads and commands) that arrived since `from`, as command / data type / the
    payload words. */
std::vector<Command> commandsSince (KorrimEditorRig& rig, size_t from)
{
    std::vector<Command> out;
    const auto all = rig.device.port().received();
    for (size_t i = from; i < all.size(); ++i)
    {
        Command c { all[i].command, all[i].dataType, all[i].argument, {} };
        const auto& p = all[i].payload;
        for (size_t o = 0; o < p.size(); o += 4)
        {
            uint32_t w = 0;
            // Bytes are joined high byte first: 00 00 00 02 becomes 2. If the payload length is no
            // multiple of four, the last word is built from the bytes left, without padding.
            for (size_t k = o; k < std::min (p.size(), o + 4); ++k)
                w = w << 8 | p[k];
            c.words.push_back (w);
        }
        out.push_back (c);
    }
    return out;
}

/** Waits until commands of these command / data type pairs have arrived (in that order) and the
    editor is quiet, and returns everything that came. */
std::vector<Command> awaitCommands (KorrimEditorRig& rig, size_t from, std::vector<std::pair<int, int>> wanted)
{
    auto arrived = [&]
    {
        // Matches a subsequence: k moves on only when the next wanted pair turns up, so other
        // transactions may come in between. The count starts afresh on each poll because the list
        // has grown.
        size_t k = 0;
        for (const auto& c : commandsSince (rig, from))
            if (k < wanted.size() && c.command == wanted[k].first && c.dataType == wanted[k].second)
                ++k;
        return k == wanted.size();
    };
    // An expectation rather than an assertion, so that on a timeout the caller still gets the list
    // and can print what did arrive.
    EXPECT_TRUE (waitUntil (arrived, 5000));
    EXPECT_TRUE (rig.waitUntilIdle());
    return commandsSince (rig, from);
}

/** Whether the wanted command / data type pairs came in that order. */
bool cameInOrder (const std::vector<Command>& got, const std::vector<std::pair<int, int>>& wanted)
{
    // The same subsequence match on a finished list; an empty `wanted` is met by anything.
    size_t k = 0;
    for (const auto& c : got)
        if (k < wanted.size() && c.command == wanted[k].first && c.dataType == wanted[k].second)
            ++k;
    return k == wanted.size();
}

juce::MouseEvent rightClickAt (juce::Component& c)
{
    // Press position and time equal the current ones and the click count is 1, so this is a click
    // without a drag. The double-click handlers are handed the same event, as they are called
    // directly.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto p = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1,
                             false);
}

// The source component is null, so the drop handlers have only the description and the position to
// work with.
juce::DragAndDropTarget::SourceDetails at (const juce::var& d, juce::Point<int> p) { return { d, nullptr, p }; }

/** The point over row r of a table, as the drop handlers read it (they look 8 pixels higher). */
juce::Point<int> overRow (juce::TableListBox& t, int r) { return { 30, t.getHeaderHeight() + r * t.getRowHeight() + 8 + 4 }; }
} // namespace

TEST (SoundBrowserPage, LayoutAt1200AndCollapsed)
{
    auto rig = startedRig (showcase());
    SoundBrowser page (rig->processor());
    page.setSize (1200, 728);
    // Headings start 8 pixels to the right of the panel they name and are 8 narrower, so their
    // right edges agree: 11 + 472 = 3 + 480.
    EXPECT_EQ (page.trackHeading.getBounds(), juce::Rectangle<int> (11, 36, 472, 24));
    EXPECT_EQ (page.overviewPanel->getBounds(), juce::Rectangle<int> (3, 60, 480, 174));
    EXPECT_EQ (page.poolHeading.getBounds(), juce::Rectangle<int> (11, 246, 472, 24));
    EXPECT_EQ (page.slotsPanel->getBounds(), juce::Rectangle<int> (3, 270, 480, 360));
    EXPECT_EQ (page.libraryHeading.getBounds(), juce::Rectangle<int> (503, 36, 694, 24));
    EXPECT_EQ (page.explorerPanel->getBounds(), juce::Rectangle<int> (499, 60, 698, 570));
    EXPECT_EQ (page.trackHeading.getText(), "KIT TRACK SOUNDS");
    EXPECT_EQ (page.poolHeading.getText(), "PROJECT SOUND POOL");
    EXPECT_EQ (page.libraryHeading.getText(), "VAULTBAY SOUND LIBRARY");
    EXPECT_EQ (page.poolHeading.findColour (SmallLabel::textColourId), juce::Colour (0xff285765));
    EXPECT_EQ (page.libraryHeading.findColour (SmallLabel::textColourId), juce::Colour (0xff24604e));

    // The pool panel: "Clear" in the bottom-right cell, the table above it.
    auto& pool = *page.slotsPanel;
    EXPECT_EQ (pool.clearButton->getBounds(), juce::Rectangle<int> (402, 330, 76, 28));
    EXPECT_EQ (pool.table->getBounds(), juce::Rectangle<int> (0, 0, 480, 328));

    // Strips in pad order: inner 468 x 162, cells 117 x 54, track 1 bottom left, track 12 top right.
    auto& tracks = page.overviewPanel->tracks;
    // The 480 x 174 panel loses 6 on each side, and each cell 2 more. Track 1 is thus at x = 6 + 2
    // and y = 6 + 2 * 54 + 2 = 116, and track 4 at x = 6 + 3 * 117 + 2 = 359.
    EXPECT_EQ (tracks[0]->getBounds(), juce::Rectangle<int> (8, 116, 113, 50));
    EXPECT_EQ (tracks[3]->getBounds(), juce::Rectangle<int> (359, 116, 113, 50));
    EXPECT_EQ (tracks[4]->getBounds(), juce::Rectangle<int> (8, 62, 113, 50));
    EXPECT_EQ (tracks[11]->getBounds(), juce::Rectangle<int> (359, 8, 113, 50));
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ (tracks[(size_t) t]->trackIndex, t);

    // Too narrow for anything: every width collapses to 0, none negative.
    for (int w : { 6, 0 })
    {
        page.setSize (w, 728);
        for (auto* c : std::initializer_list<juce::Component*> { &page.trackHeading, page.overviewPanel.get(), &page.poolHeading,
                                                                 page.slotsPanel.get(), &page.libraryHeading, page.explorerPanel.get() })
            EXPECT_EQ (c->getWidth(), 0) << w;
        for (auto& s : tracks)
            EXPECT_GE (s->getWidth(), 0);
        EXPECT_GE (pool.clearButton->getWidth(), 0);
        EXPECT_GE (page.explorerPanel->clearFiltersButton.getWidth(), 0);
    }
}

TEST (SoundBrowserPage, FilterPanelLayoutShownHiddenAndNarrow)
{
    auto rig = startedRig (showcase());
    SoundExplorerPanel panel (rig->processor());
    panel.setSize (698, 570);
    EXPECT_EQ (panel.hideFiltersButton.getBounds(), juce::Rectangle<int> (2, 2, 102, 24));
    EXPECT_EQ (panel.clearFiltersButton.getBounds(), juce::Rectangle<int> (596, 2, 96, 24));
    EXPECT_EQ (panel.bankButtons.getBounds(), juce::Rectangle<int> (2, 30, 694, 24));
    EXPECT_EQ (panel.tagButtons.getBounds(), juce::Rectangle<int> (2, 58, 694, 88));
    EXPECT_EQ (panel.voiceButtons.getBounds(), juce::Rectangle<int> (2, 150, 694, 24));
    EXPECT_EQ (panel.table.getBounds(), juce::Rectangle<int> (0, 184, 698, 386));
    // The summary labels have no room of their own while the filters are shown.
    EXPECT_TRUE (panel.activeFiltersLabel.getBounds().isEmpty());
    EXPECT_TRUE (panel.tagButtons.wideLayout);
    // Voice buttons: cells of 694 / 12 = 57, each reduced by 1.
    EXPECT_EQ (panel.voiceButtons.getButton (0).getBounds(), juce::Rectangle<int> (1, 1, 55, 22));
    // Whole-number cells put button 11 at 11 * 57 + 1 = 628; the 10 pixels left over from 694 stay
    // unused at the right.
    EXPECT_EQ (panel.voiceButtons.getButton (11).getBounds(), juce::Rectangle<int> (628, 1, 55, 22));
    EXPECT_EQ (panel.voiceButtons.getButton (1).getButtonText(), "SD 2");

    clickOn (panel.hideFiltersButton);
    EXPECT_TRUE (panel.filtersHidden());
    EXPECT_EQ (panel.activeFiltersLabel.getBounds(), juce::Rectangle<int> (224, 2, 80, 24));
    // The summary text fills the space up to "Clear filters", as 304 + 292 = 596.
    EXPECT_EQ (panel.filterTextLabel.getBounds(), juce::Rectangle<int> (304, 2, 292, 24));
    for (auto* c : std::initializer_list<juce::Component*> { &panel.bankButtons, &panel.tagButtons, &panel.voiceButtons })
        EXPECT_TRUE (c->getBounds().isEmpty());
    // The table takes over the height of the hidden rows: its top moves from 184 to 36, and its
    // height grows by the same 148 to 534.
    EXPECT_EQ (panel.table.getBounds(), juce::Rectangle<int> (0, 36, 698, 534));

    // Narrower than 206: "Clear filters" gets what "Hide Filters" leaves, down to nothing.
    struct Case
    {
        int width, clearX, clearWidth;
    };
    // The clear button's right edge stays 6 inside the panel and its left edge does not go below
    // 104, where "Hide Filters" ends. At 150 that leaves 144 - 104 = 40, at 108 nothing. The
    // filters are still hidden here, so the summary text is squeezed as well.
    for (const auto& c : { Case { 206, 104, 96 }, Case { 150, 104, 40 }, Case { 108, 104, 0 }, Case { 60, 58, 0 }, Case { 3, 2, 0 } })
    {
        panel.setSize (c.width, 570);
        EXPECT_EQ (panel.clearFiltersButton.getX(), c.clearX) << c.width;
        EXPECT_EQ (panel.clearFiltersButton.getWidth(), c.clearWidth) << c.width;
        EXPECT_GE (panel.filterTextLabel.getWidth(), 0) << c.width;
    }
}

TEST (SoundBrowserPage, FiltersChooseWhatTheLibraryTableShows)
{
    auto rig = startedRig (showcase());
    SoundExplorerPanel panel (rig->processor());
    panel.setSize (698, 570);
    // The bank listing arrives through posted messages and ticks; the rows below are there only
    // after both.
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick (2);

    // Bank A of the simulated library after the first bank message.
    auto& table = panel.table;
    EXPECT_EQ (panel.bankButtons.selectedBank, 0);
    EXPECT_TRUE (panel.bankButtons.getButton (0).getToggleState());
    EXPECT_EQ (table.bank, 0);
    // Without a filter all 256 positions of the bank are listed, the empty ones included.
    ASSERT_EQ (table.getNumRows(), 256);
    EXPECT_EQ (SoundExplorerTable::positionText (table.getRows()[0].bank, table.getRows()[0].patch), "A001");
    EXPECT_EQ (table.getRows()[0].name, "FACTORY BD");
    EXPECT_EQ (table.getRows()[5].name, "MY SD");
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ (table.getRows()[(size_t) r].writeProtected, r < 4) << r;
    // The lock glyph is drawn in column "WP" of a write-protected row only.
    auto lockGlyphs = [&] (int row)
    {
        // Paints one cell into a recorder instead of an image, so the lock can be counted as a
        // glyph operation.
        auto rec = RenderHarness::record (50, 20, [&] (juce::Graphics& g) { table.paintCell (g, row, 4, 50, 20, false); });
        return rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph).size();
    };
    EXPECT_EQ (lockGlyphs (0), 1u);
    EXPECT_EQ (lockGlyphs (4), 0u);

    // Voices: BD 1 then SD 2 leaves only SD 2 lit, filtered to track 1; SD 2 again clears it.
    auto& voices = panel.voiceButtons;
    // The voice buttons act as a group with at most one lit, and clicking the lit one turns the
    // filter off.
    clickOn (voices.getButton (0));
    clickOn (voices.getButton (1));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (voices.getButton (0).getToggleState());
    EXPECT_TRUE (voices.getButton (1).getToggleState());
    EXPECT_EQ (voices.selectedVoice, 1);
    // The filter holds a track index counted from 0, so "SD 2" is 1; -1 stands for no filter.
    EXPECT_EQ (table.trackFilter, 1);
    // Machine types 0..3 sit on SD 2; 4 and 5 (RS) do not; empty positions are hidden.
    EXPECT_EQ (table.getNumRows(), 4);
    clickOn (voices.getButton (1));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (voices.getButton (1).getToggleState());
    EXPECT_EQ (table.trackFilter, -1);
    EXPECT_EQ (table.getNumRows(), 256);

    // Tags 0 and 22, a voice and bank B; then "Clear filters" keeps the bank only.
    clickOn (panel.tagButtons.getButton (0));
    clickOn (panel.tagButtons.getButton (22));
    EXPECT_TRUE (deliverPostedMessages());
    // Each tag button owns the bit of its index, so tags 0 and 22 give 1 + 4194304.
    EXPECT_EQ (table.tagMask, 1u | (1u << 22));
    EXPECT_EQ (panel.filterTextLabel.getText(), "Kick, Hard");
    EXPECT_EQ (table.getNumRows(), 0);
    clickOn (panel.hideFiltersButton); // hidden filters show the summary and keep filtering
    EXPECT_TRUE (panel.filterTextLabel.isVisible());
    EXPECT_GT (panel.filterTextLabel.getWidth(), 0);
    EXPECT_EQ (table.getNumRows(), 0);
    clickOn (panel.hideFiltersButton);
    // Sets a voice on top of the tags, so that "Clear filters" has both kinds to reset.
    clickOn (voices.getButton (4));
    clickOn (panel.bankButtons.getButton (1));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (table.bank, 1);
    clickOn (panel.clearFiltersButton);
    EXPECT_TRUE (deliverPostedMessages());
    // The bank chooses what is listed rather than narrowing it, so clearing leaves it on B, and
    // all 256 rows of that bank come back.
    EXPECT_EQ (table.bank, 1);
    EXPECT_EQ (table.tagMask, 0u);
    EXPECT_EQ (panel.tagButtons.tagMask, 0u);
    EXPECT_EQ (table.trackFilter, -1);
    EXPECT_EQ (voices.selectedVoice, -1);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (voices.getButton (i).getToggleState());
    EXPECT_EQ (panel.filterTextLabel.getText(), "");
    EXPECT_EQ (table.getNumRows(), 256);
}

TEST (SoundBrowserPage, HideFilterButtonLabelAndGlyph)
{
    SoundExplorerPanel::HideFilterButton b;
    b.setSize (102, 24);
    EXPECT_EQ (b.getName(), "Hide Filters");
    for (bool on : { false, true })
    {
        // The text may change with the toggle state, so the layout is checked for both; no
        // listener needs to hear of it.
        b.setToggleState (on, juce::dontSendNotification);
        auto rec = RenderHarness::recordComponent (b);
        const auto glyphs = rec.opsOfKind (RenderHarness::DrawOp::Kind::glyph);
        ASSERT_FALSE (glyphs.empty());
        // The arrow glyph comes last, right after the text box.
        EXPECT_GE (glyphs.back().bounds.getX(), (float) (4 + b.textBox().getWidth()) - 1.0f) << on;
        EXPECT_LE (b.textBox().getRight(), 102 - 4);
    }
}

TEST (SoundBrowserPage, CommandsReachTheInstrument)
{
    auto rig = startedRig (showcase());
    SoundBrowser page (rig->processor());
    page.setSize (1200, 728);
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick (2);
    auto& model = rig->model();
    // Double-clicks load into the active edit track. With 3 set here, pool row 2 must send the
    // words 2 and 3, and library row 4 the words 4 and 3.
    ASSERT_TRUE (model.getSettings().setValueFromGui2 (Korrim::Settings_ActiveEditTrack, 3));
    auto& pool = *page.slotsPanel->table;
    auto& library = page.explorerPanel->table;
    ASSERT_TRUE (pool.getRows()[2].used);
    ASSERT_EQ (library.getNumRows(), 256);

    // One user action and what it must cause: `kinds` lists command and data type pairs in order,
    // and `firstWords` the start of the first command's payload.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<int, int>> kinds;
        std::vector<uint32_t> firstWords; // of the first command
        int argument = -1;                // of the first command, when checked
    };
    // The steps run in this order on one rig, so the changes a step makes to the device are still
    // there for the ones after it.
    const std::vector<Step> steps {
        { "pool double-click", [&] { pool.cellDoubleClicked (2, 2, rightClickAt (pool)); }, { { 67, 35 } }, { 2, 3 } },
        { "library double-click", [&] { library.cellDoubleClicked (4, 2, rightClickAt (library)); }, { { 67, 37 } }, { 4, 3 } },
        { "library to pool through the menu",
          [&]
          {
              // The runner answers the popup with item 100 instead of showing it, and has to live
              // until mouseDown returns. The expected words 5 and 6 are the library position and
              // the pool slot that receives it.
              Korrim::ScopedMenuRunner runner ([] (juce::PopupMenu&) { return 100; });
              library.selectRow (5);
              library.mouseDown (rightClickAt (library));
          },
          { { 69, 37 } },
          { 5, 6 } },
        { "pool menu loads into track 9",
          [&]
          {
              // The track items of the menu count from 1, so item 9 is sent as track index 8.
              Korrim::ScopedMenuRunner runner ([] (juce::PopupMenu&) { return 9; });
              pool.selectRow (1);
              pool.mouseDown (rightClickAt (pool));
          },
          { { 67, 35 } },
          { 1, 8 } },
        { "pool to library drop",
          [&]
          {
              // The range 0 to 1 excludes its end and selects row 0 alone. Dropped on row 10, it
              // must send the words 0 and 10.
              juce::SparseSet<int> sel;
              sel.addRange ({ 0, 1 });
              const auto d = pool.getDragSourceDescription (sel);
              library.itemDragMove (at (d, overRow (library, 10)));
              library.itemDropped (at (d, overRow (library, 10)));
              // Carries out the drop now, so that the commands awaited next have been issued.
              library.flushDrop();
          },
          { { 69, 35 }, { 32, 38 } }, // then bank A is read
          { 0, 10 } },
        { "track to pool drop",
          [&]
          {
              // A track's sound is described by its index alone, so no component is needed as the
              // drag source. Dropping track 2 on row 20 sends the words 2 and 20.
              const auto d = SoundDrag::makeTrackDescription (2);
              pool.itemDragMove (at (d, overRow (pool, 20)));
              pool.itemDropped (at (d, overRow (pool, 20)));
              pool.handleUpdateNowIfNeeded();
          },
          { { 68, 35 }, { 32, 36 } }, // then the pool is read
          { 2, 20 } },
        { "trash button",
          [&]
          {
              // With no existing component passed in, the table creates one and the caller owns
              // it, hence the unique_ptr.
              std::unique_ptr<juce::Component> trash (pool.refreshComponentForCell (1, 4, false, nullptr));
              ASSERT_NE (dynamic_cast<juce::Button*> (trash.get()), nullptr);
              pool.buttonClicked (dynamic_cast<juce::Button*> (trash.get()));
          },
          { { 66, 35 }, { 32, 36 } },
          {},
          1 },
    };
    // What was queued before a step (the page's reads; the active track set above, which the settings
    // send from a queue of their own) has gone out before the step counts what arrives, so that it sees
    // only its own commands.
    const auto nothingQueued = [&]
    {
        // Each of these objects keeps its own count of unsent updates, so settings, kit and all
        // twelve track sounds are asked in turn.
        if (model.getSettings().getNumUnsentUpdates() != 0 || model.getKitObject().getNumUnsentUpdates() != 0)
            return false;
        for (int track = 0; track < 12; ++track)
            if (model.getTrackSound (track).getNumUnsentUpdates() != 0)
                return false;
        return true;
    };
    for (const auto& s : steps)
    {
        ASSERT_TRUE (rig->waitUntilIdle (10000, nothingQueued)) << s.what;
        // Counted only after the queues are empty; a late write from the step before would
        // otherwise appear as got[0].
        const auto before = rig->device.port().received().size();
        s.act();
        const auto got = awaitCommands (*rig, before, s.kinds);
        ASSERT_FALSE (got.empty()) << s.what;
        EXPECT_TRUE (cameInOrder (got, s.kinds)) << s.what << ": " << ::testing::PrintToString (got);
        // cameInOrder lets other transactions come in between, so the very first one is compared
        // separately.
        EXPECT_EQ (got[0].command, s.kinds[0].first) << s.what << ": " << ::testing::PrintToString (got);
        EXPECT_EQ (got[0].dataType, s.kinds[0].second) << s.what;
        // Only as many words as the step names are compared, so longer payloads are fine. std::min
        // keeps the range inside a short payload, which then fails because the lengths differ.
        EXPECT_EQ (
            std::vector<uint32_t> (got[0].words.begin(), got[0].words.begin() + (long) std::min (got[0].words.size(), s.firstWords.size())),
            s.firstWords)
            << s.what << ": " << ::testing::PrintToString (got);
    }
}

TEST (SoundBrowserPage, LibraryDeletionsAskFirstAndDeleteOnlyOnYes)
{
    auto rig = startedRig (showcase());
    SoundBrowser page (rig->processor());
    page.setSize (1200, 728);
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick (2);
    auto& library = page.explorerPanel->table;
    auto& notifications = rig->processor().getNotificationManager();
    // Answers the newest notification. The assertion leaves only this lambda, so the test itself
    // carries on after a failure here.
    auto answer = [&] (Notification::Response r)
    {
        auto all = notifications.getNotifications();
        ASSERT_FALSE (all.empty());
        EXPECT_EQ (all.back()->getType(), Notification::Type::Question);
        all.back()->setResponse (r);
    };

    // No: nothing reaches the instrument.
    auto before = rig->device.port().received().size();
    // The rig may already hold notices, so the test looks for one more instead of exactly one.
    const auto asked = notifications.getNotifications().size();
    library.selectRow (5);
    library.deleteKeyPressed (5);
    ASSERT_EQ (notifications.getNotifications().size(), asked + 1);
    EXPECT_EQ (notifications.getNotifications().back()->getText(), "Are you sure you want to delete this sound from your library?");
    answer (Notification::Response::No);
    EXPECT_TRUE (rig->waitUntilIdle());
    // Command 66 is the removal; reads may still arrive and are not counted against the answer No.
    for (const auto& c : commandsSince (*rig, before))
        EXPECT_NE (c.command, 66) << ::testing::PrintToString (c);

    // Yes: the position asked about is removed and its bank read, although the filter changed.
    before = rig->device.port().received().size();
    library.selectRow (4);
    library.deleteKeyPressed (4);
    // Changes what the rows stand for while the question is open. The removal must still name
    // position 4, so it has to be remembered from the moment of asking instead of looked up by row
    // afterwards.
    library.tagMask = 1u << 9;
    library.updateContent();
    answer (Notification::Response::Yes);
    const auto got = awaitCommands (*rig, before, { { 66, 37 }, { 32, 38 } });
    EXPECT_TRUE (cameInOrder (got, { { 66, 37 }, { 32, 38 } })) << ::testing::PrintToString (got);
    ASSERT_FALSE (got.empty());
    EXPECT_EQ (got[0].argument, 4) << ::testing::PrintToString (got);

    // The pool's "Clear" asks too, and removes the selected used slots on Yes.
    auto& pool = *page.slotsPanel->table;
    juce::SparseSet<int> sel;
    // The end is exclusive, so rows 3 to 7 are selected, yet the question must count only the
    // three in use.
    sel.addRange ({ 3, 8 }); // slots 3..5 hold sounds, 6 and 7 are empty
    pool.setSelectedRows (sel);
    before = rig->device.port().received().size();
    clickOn (*page.slotsPanel->clearButton);
    EXPECT_EQ (notifications.getNotifications().back()->getText(),
               "Are you sure you want to delete the 3 selected sounds from your Sound Pool?");
    answer (Notification::Response::Yes);
    // Each slot gets a removal of its own, and the pool must be read again after the last one.
    const auto removed = awaitCommands (*rig, before, { { 66, 35 }, { 66, 35 }, { 66, 35 }, { 32, 36 } });
    std::vector<uint32_t> slots;
    // Collects the slot numbers in order of arrival, leaving out the listing read and anything
    // else that came.
    for (const auto& c : removed)
        if (c.command == 66 && c.dataType == 35)
            slots.push_back ((uint32_t) c.argument);
    EXPECT_EQ (slots, (std::vector<uint32_t> { 3, 4, 5 })) << ::testing::PrintToString (removed);
}

// The overview's change callback (which nothing registers with the tables) highlights the strips
// the first selected sound fits; its settings listener keeps the active edit track.
TEST (SoundBrowserPage, OverviewHighlightsWhereTheSelectedSoundFits)
{
    auto rig = startedRig (showcase());
    SoundBrowser page (rig->processor());
    page.setSize (1200, 728);
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick (2);
    auto& overview = *page.overviewPanel;
    auto& pool = *page.slotsPanel->table;
    auto highlighted = [&]
    {
        // Gathers track indices counted from 0, so RS 3 and CP 4 appear as 2 and 3.
        std::vector<int> lit;
        for (int t = 0; t < 12; ++t)
            if (overview.tracks[(size_t) t]->trackAndName->highlighted)
                lit.push_back (t);
        return lit;
    };
    // The callback is called by hand with the table as its source; having no selection is treated
    // differently from selecting an empty slot, which clears the strips.
    overview.sourceUpdated (pool); // nothing selected: nothing changes
    EXPECT_TRUE (highlighted().empty());
    pool.selectRow (4); // machine type 4, RS Hard: RS 3 and CP 4
    overview.sourceUpdated (pool);
    EXPECT_EQ (highlighted(), (std::vector<int> { 2, 3 }));
    pool.selectRow (40); // empty slot: highlights cleared
    overview.sourceUpdated (pool);
    EXPECT_TRUE (highlighted().empty());
    auto& library = page.explorerPanel->table;
    // Passing the library shows that the same callback serves both tables.
    library.selectRow (1); // machine type 1: BD 1 .. CP 4
    overview.sourceUpdated (library);
    EXPECT_EQ (highlighted(), (std::vector<int> { 0, 1, 2, 3 }));

    ASSERT_TRUE (rig->model().getSettings().setValueFromGui2 (Korrim::Settings_ActiveEditTrack, 7));
    // The overview hears of the new edit track through its settings listener, which the ticks give
    // a chance to run.
    rig->tick (2);
    EXPECT_EQ (overview.activeEditTrack, 7);
    EXPECT_TRUE (overview.tracks[7]->isActiveTrack);
}
} // namespace tltest
