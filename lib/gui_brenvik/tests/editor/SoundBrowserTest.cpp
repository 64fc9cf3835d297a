// The sound browser's library panel on the sampler's rig: its bank and tag filters, their folded
// summary, its layout and its picture.
#include "EditorRig.h"

#include "gui_brenvik/MainContentComponent.h"
#include "gui_brenvik/SoundBrowser.h"
#include "gui_shared/FooterBar.h"
#include "gui_shared/SoundTags.h"
#include "storage_common/ListingRecords.h"

#include <cstring>

namespace tltest
{
using namespace Brenvik;
using R = juce::Rectangle<int>;

namespace
{
// Bit numbers equal tag button indices: the tests press buttons 0 and 22 to filter by these masks.
constexpr std::uint32_t kickBit = 1u << 0, hardBit = 1u << 22;

/** A bank listing: every third position holds a sound, "Kick" on the odd ones, "Hard" on every fourth. */
TlAsyncSoundBankListing bankListing (int bank)
{
    TlAsyncSoundBankListing listing;
    // Clearing everything first gives skipped entries an empty name and no tags, and ends names
    // shorter than the field, since the copy below adds no terminator.
    std::memset (&listing, 0, sizeof (listing));
    for (int i = 0; i < 256; ++i)
    {
        auto& e = listing.entries[i];
        // Positions run on across banks: entry 3 of bank 2 is 515.
        e.position = (std::uint16_t) (bank * 256 + i);
        if (i % 3 != 0)
        {
            // Marks the position as holding no sound. The used entries below take slots 0 to 127,
            // so they cannot hit this value by chance.
            e.slot = 0xff;
            continue;
        }
        e.slot = (std::uint8_t) (i % 128);
        // An odd number is not a multiple of 4, so no sound carries both tags; the test with two
        // tags relies on that to get an empty result.
        e.value = (i % 2 == 1 ? kickBit : 0u) | (i % 4 == 0 ? hardBit : 0u);
        const auto name = "S" + std::to_string (bank) + "-" + std::to_string (i);
        std::memcpy (e.name, name.c_str(), std::min<size_t> (listingNameLength, name.size()));
    }
    return listing;
}

// Fixture: the library panel over two filled banks, "A" and "C", loaded before the panel is built.
// Both follow the same pattern, so a filter gives equal counts in either bank.
struct Library
{
    Library() : rig (brenvikRig())
    {
        auto& library = rig->model().getSoundLibrary();
        for (int bank : { 0, 2 })
            library.setBankEntries (bankListing (bank));
        panel = std::make_unique<SoundExplorerPanel> (rig->processor());
        panel->setBounds (0, 0, 600, 460);
        settle (*rig);
    }
    ~Library() { panel.reset(); }

    /** The rows' banks and tags as they stand after the posted messages. */
    const std::vector<SoundExplorerTable::Row>& rows()
    {
        // Button clicks are posted, so the filters only take effect here. The result refers to the
        // table's own rows, so fetch it again after changing a filter.
        EXPECT_TRUE (deliverPostedMessages());
        return panel->table.getRows();
    }
    // Counts only rows that hold a sound; rows for empty positions are left out.
    std::size_t used()
    {
        std::size_t n = 0;
        for (const auto& r : rows())
            n += r.used ? 1 : 0;
        return n;
    }

    std::unique_ptr<BrenvikEditorRig> rig;
    std::unique_ptr<SoundExplorerPanel> panel;
};
} // namespace

TEST (BrenvikSoundBrowser, BankAndTagFiltersNarrowTheLibraryAndClearKeepsTheBank)
{
    Library l;
    auto& p = *l.panel;
    // Bank "A" at the start, no tags.
    EXPECT_EQ (p.table.bank, 0);
    EXPECT_TRUE (p.bankButtons.getButton (0).getToggleState());
    const auto wholeBank = l.used();
    // Multiples of 3 from 0 to 255: 255 / 3 + 1 = 86.
    EXPECT_EQ (wholeBank, 86u);
    for (const auto& r : l.rows())
        EXPECT_EQ (r.bank, 0);

    p.tagButtons.getButton (0).triggerClick();
    // The odd multiples of 3, from 3 to 255 in steps of 6, are 43. This call also delivers the
    // click, so it must come before the checks of the mask and the label.
    ASSERT_EQ (l.used(), 43u);
    EXPECT_EQ (p.table.tagMask, kickBit);
    for (const auto& r : l.rows())
        EXPECT_NE (r.tags & kickBit, 0u) << r.name;
    EXPECT_EQ (p.filterTextLabel.getText(), tagNames[0]);

    // Bank "C": its sounds, still by the tag.
    p.bankButtons.getButton (2).triggerClick();
    // The count equals that of bank "A", so the bank of each row is checked below to prove the
    // switch.
    ASSERT_EQ (l.used(), 43u);
    EXPECT_EQ (p.table.bank, 2);
    EXPECT_FALSE (p.bankButtons.getButton (0).getToggleState());
    for (const auto& r : l.rows())
        EXPECT_TRUE (r.bank == 2 && (r.tags & kickBit) != 0) << r.name;

    // Two tags: sounds with both.
    p.tagButtons.getButton (22).triggerClick();
    EXPECT_EQ (l.used(), 0u) << "no odd multiple of 4";
    EXPECT_EQ (p.filterTextLabel.getText(), tagNames[0] + ", " + tagNames[22]);

    p.clearFiltersButton.triggerClick();
    // Comparing with bank "A" works because bank "C" also holds 86 sounds.
    EXPECT_EQ (l.used(), wholeBank);
    EXPECT_EQ (p.table.tagMask, 0u);
    EXPECT_EQ (p.table.bank, 2) << "the bank stays";
    EXPECT_FALSE (p.tagButtons.getButton (0).getToggleState());
    EXPECT_FALSE (p.tagButtons.getButton (22).getToggleState());
    EXPECT_EQ (p.filterTextLabel.getText(), "");
}

TEST (BrenvikSoundBrowser, HiddenFiltersShowThePickedTagsAndKeepFiltering)
{
    Library l;
    auto& p = *l.panel;
    p.tagButtons.getButton (22).triggerClick();
    const auto hard = l.used();
    // Sounds sit on multiples of 3 and "Hard" on multiples of 4, so both meet at 0, 12 and so on
    // up to 252, which makes 22.
    EXPECT_EQ (hard, 22u);

    p.hideFiltersButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (p.filtersHidden());
    EXPECT_TRUE (p.bankButtons.getBounds().isEmpty());
    EXPECT_TRUE (p.tagButtons.getBounds().isEmpty());
    EXPECT_EQ (p.activeFiltersLabel.getBounds(), R (224, 2, 80, 24));
    EXPECT_EQ (p.filterTextLabel.getText(), tagNames[22]);
    // The table takes over the room of the bank and tag buttons: it starts at 36 and reaches the
    // panel's bottom, 460.
    EXPECT_EQ (p.table.getBounds(), R (0, 36, 600, 424));
    // Hiding removes the buttons from view but not their effect on the rows.
    EXPECT_EQ (l.used(), hard);

    p.hideFiltersButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (p.filtersHidden());
    EXPECT_TRUE (p.activeFiltersLabel.getBounds().isEmpty());
    EXPECT_EQ (p.tagButtons.getBounds(), R (2, 58, 596, 88));
    EXPECT_TRUE (p.tagButtons.getButton (22).getToggleState());
}

TEST (BrenvikSoundBrowser, LibraryPanelLayout)
{
    auto rig = brenvikRig();
    SoundExplorerPanel p (rig->processor());
    // One panel size with the expected bounds of each part; an empty rectangle means the part
    // takes no room in that state.
    struct Case
    {
        int w, h;
        bool hidden;
        R hide, clear, bank, tags, table, label, text;
    };
    // In the third row "Hide Filters" ends at 104 and 6 pixels stay free at the right, so "Clear
    // filters" gets 150 - 6 - 104 = 40. The tags stop at 98 instead of 146, and the table has no
    // height left.
    const Case cases[] = {
        { 600, 460, false, { 2, 2, 102, 24 }, { 498, 2, 96, 24 }, { 2, 30, 596, 24 }, { 2, 58, 596, 88 }, { 0, 156, 600, 304 }, {}, {} },
        { 600, 460, true, { 2, 2, 102, 24 }, { 498, 2, 96, 24 }, {}, {}, { 0, 36, 600, 424 }, { 224, 2, 80, 24 }, { 304, 2, 194, 24 } },
        // Narrower than 206: "Clear filters" gets what "Hide Filters" leaves.
        { 150, 100, false, { 2, 2, 102, 24 }, { 104, 2, 40, 24 }, { 2, 30, 146, 24 }, { 2, 58, 146, 40 }, { 0, 100, 150, 0 }, {}, {} },
        { 100, 20, true, { 2, 2, 96, 16 }, { 98, 2, 0, 16 }, {}, {}, { 0, 20, 100, 0 }, { 98, 2, 0, 16 }, { 98, 2, 0, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + (c.hidden ? " hidden" : " shown"));
        // Set without notification, so no click handling runs and the layout is asked for by hand
        // below.
        p.hideFiltersButton.setToggleState (c.hidden, juce::dontSendNotification);
        p.setBounds (0, 0, c.w, c.h);
        // setBounds lays out again only when the size changes, and the first two cases share 600 x
        // 460, so the hidden state would otherwise go unnoticed.
        p.resized();
        EXPECT_EQ (p.hideFiltersButton.getBounds(), c.hide);
        EXPECT_EQ (p.clearFiltersButton.getBounds(), c.clear);
        EXPECT_EQ (p.bankButtons.getBounds(), c.bank);
        EXPECT_EQ (p.tagButtons.getBounds(), c.tags);
        EXPECT_EQ (p.table.getBounds(), c.table);
        EXPECT_EQ (p.activeFiltersLabel.getBounds(), c.label);
        EXPECT_EQ (p.filterTextLabel.getBounds(), c.text);
    }
}

TEST (BrenvikSoundBrowser, TheBrowserHoldsTheLibraryPanelBesideTracksAndPool)
{
    auto rig = brenvikRig();
    SoundBrowser browser (rig->processor());
    browser.setBounds (0, 0, 1200, 536);
    // The panel reaches the browser's bottom, 28 + 508 = 536, and ends 3 short of its right edge.
    EXPECT_EQ (browser.libraryPanel.getBounds(), R (611, 28, 586, 508));
    EXPECT_TRUE (browser.libraryPanel.isVisible());
}

TEST (BrenvikSoundBrowser, PoolAndLibraryTablesReachTheFooterInTheEditor)
{
    for (bool keyboard : { false, true })
    {
        SCOPED_TRACE (keyboard ? "keyboard open" : "keyboard closed");
        // The keyboard setting goes in through the rig's setup, before the content is built from
        // the processor.
        auto rig = brenvikRig (false, [&] (SynthPluginState& s) { s.setBool (StateIds::ShowKeyboard, keyboard); });
        MainContentComponent content (rig->processor());
        content.setBounds (0, 0, MainContentComponent::contentWidth, MainContentComponent::designHeight (keyboard));
        auto& browser = content.getSoundBrowser();
        const int shownBottom = content.viewport.getBottom();
        // With the keyboard open, the viewport gives up exactly its height above the footer.
        EXPECT_EQ (shownBottom, content.footer->getY() - (keyboard ? MainContentComponent::keyboardHeight : 0));
        for (juce::Component* table : { (juce::Component*) &browser.poolTable, (juce::Component*) &browser.libraryPanel.table })
        {
            // The tables are nested at different depths, so their areas are converted to the
            // content's coordinates before comparing.
            const auto inContent = content.getLocalArea (table, table->getLocalBounds());
            EXPECT_EQ (inContent.getBottom(), shownBottom) << table->getName();
            // A table squeezed to a sliver could still end at the right line, so its height is
            // checked too.
            EXPECT_GT (inContent.getHeight(), 300) << table->getName();
        }
    }
}

TEST (BrenvikSoundBrowser, TolerantLibraryPanelPicture)
{
    Library l;
    l.panel->tagButtons.getButton (0).triggerClick();
    l.panel->bankButtons.getButton (2).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    const auto image = l.panel->createComponentSnapshot (l.panel->getLocalBounds(), true, 1.0f);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    // Written before the comparison, so the picture is there to look at when the comparison fails.
    RenderHarness::writePng (image, out.getChildFile ("BrenvikSoundLibrary.png"));
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("BrenvikSoundLibrary.png"),
                                                          out.getChildFile ("BrenvikSoundLibrary-diff.png"), 32, 0.01f);
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
