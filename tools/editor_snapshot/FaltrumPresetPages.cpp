/*
 * Renders the preset pages of track 1: the sound name panel, the tag panel and a picture of the
 * opened load menu. The simulated instrument gets two stored sounds before it is read, and the
 * track's sound gets a few tags before a page is built. The menu is not opened as a window: its
 * first levels are copied into columns and painted side by side with the look and feel's own menu
 * drawing.
 */
#include "FaltrumPresetPages.h"

#include "PageBackdrop.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/SoundNamePanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"
#include "support/TestUtil.h"

namespace FaltrumPresetPages
{
namespace
{
constexpr int itemHeight = 28, columnWidth = 160, shownItems = 10;

/** The load menu opened down to its first group: the banks, bank A's groups, the group's first items. */
class LoadMenuPicture : public juce::Component
{
public:
    // Copies texts and submenu flags out of the menu, which is a local and is gone when the
    // constructor returns; painting needs only the columns.
    explicit LoadMenuPicture (const std::vector<SoundLibrary::Entry>& listing)
    {
        const auto menu = Faltrum::SoundNamePanel::buildLoadMenu (listing);
        auto add = [this] (const juce::PopupMenu& m, int limit)
        {
            std::vector<std::pair<juce::String, bool>> column;
            // The size test comes after next(), so at most limit items are taken and a shorter
            // menu gives a shorter column.
            for (juce::PopupMenu::MenuItemIterator it (m); it.next() && (int) column.size() < limit;)
                column.emplace_back (it.getItem().text, it.getItem().subMenu != nullptr);
            columns.push_back (std::move (column));
        };
        add (menu, shownItems);
        // A new iterator starts again at the first item. Only that item is followed, so if it has
        // no submenu the picture ends with the columns added so far.
        juce::PopupMenu::MenuItemIterator banks (menu);
        if (banks.next() && banks.getItem().subMenu != nullptr)
        {
            const auto& bankA = *banks.getItem().subMenu;
            add (bankA, shownItems);
            juce::PopupMenu::MenuItemIterator groups (bankA);
            if (groups.next() && groups.getItem().subMenu != nullptr)
                add (*groups.getItem().subMenu, shownItems);
        }
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = getLookAndFeel();
        for (size_t c = 0; c < columns.size(); ++c)
        {
            const auto& column = columns[c];
            juce::Graphics::ScopedSaveState state (g);
            // The saved state undoes this shift at the end of each pass, so the offsets do not add
            // up: column 2 starts at 320.
            g.setOrigin ((int) c * columnWidth, 0);
            const int h = (int) column.size() * itemHeight;
            lf.drawPopupMenuBackground (g, columnWidth, h);
            // The first row of each column is drawn highlighted, which marks the path that leads
            // to the next column.
            for (size_t i = 0; i < column.size(); ++i)
                lf.drawPopupMenuItem (g, { 0, (int) i * itemHeight, columnWidth, itemHeight }, false, true, i == 0, false, column[i].second,
                                      column[i].first, {}, nullptr, nullptr);
        }
    }

private:
    std::vector<std::vector<std::pair<juce::String, bool>>> columns;
};
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> list {
        { "FaltrumSoundNamePanel", 288, 140, "FM PRESET SOUND SETTINGS tab of track 1 (--seed 0/1/2: Portamento, Scaling, Other)" },
        { "FaltrumTagPanel", 400, 220, "FM save panel of track 1: the tags and the pool and library saves" },
        { "FaltrumLoadMenu", 3 * columnWidth, shownItems * itemHeight, "FM load menu opened to bank A's first group" },
    };
    return list;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks, int seed)
{
    tltest::FaltrumEditorRigOptions options;
    // Has to be set before the rig is constructed, as the options are moved into it there.
    options.prepareDevice = [] (SimFaltrum::FaltrumDevice& d) { d.storeSoundsAtSlotZero ("POOL SOUND", "VAULT SOUND"); };
    tltest::FaltrumEditorRig rig (std::move (options));
    if (!rig.waitUntilRead())
        return {};
    // Sets bits 0, 9 and 31, so the tags shown include both the lowest and the highest bit of the
    // 32.
    rig.sound (0).takeValueFromMachine (Faltrum::Sound_Tags, (1 << 0) | (1 << 9) | (1 << 31), false);
    const juce::String name (page.name);
    std::unique_ptr<juce::Component> made;
    if (name == "FaltrumSoundNamePanel")
    {
        auto panel = std::make_unique<Faltrum::SoundNamePanel> (rig.processor(), 0);
        panel->setParameterIds();
        juce::Button* tabs[] = { &panel->portamentoTab, &panel->scalingTab, &panel->otherTab };
        // The seed is held to 0 to 2, so 7 picks the last tab. The synchronous notification runs
        // the button's listeners before the panel is polled.
        tabs[juce::jlimit (0, 2, seed)]->setToggleState (true, juce::sendNotificationSync);
        made = std::move (panel);
    }
    else if (name == "FaltrumTagPanel")
        made = std::make_unique<Faltrum::TagPanel> (rig.processor(), 0);
    else
    {
        // The listing once read: position 0 holds the instrument's stored sound.
        tltest::waitUntil ([&] { return rig.model().getSoundLibrary().getEntry (0).name.isNotEmpty(); }, 5000);
        // The entries are fetched after the wait and copied into columns at once, so sounds that
        // arrive later do not show in the picture.
        made = std::make_unique<LoadMenuPicture> (rig.model().getSoundLibrary().getEntries());
    }
    PageBackdrop backdrop (std::move (made));
    backdrop.setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, ticks));
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumPresetPages
