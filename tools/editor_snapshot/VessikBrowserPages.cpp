/*
 * Renders the kit sound editor tabs, the sound browser and the track strips to an image from a
 * simulated instrument. render starts a fresh rig for each call, optionally replaces the listings
 * with seeded random ones, builds the component by name, and takes the snapshot after ticks and
 * pending messages have run. The listings go in before the component is built. The list that find
 * searches and the names make accepts have to be kept in step.
 */
#include "VessikBrowserPages.h"

#include "PageBackdrop.h"
#include "gui_harness/RenderHarness.h"
#include "gui_vessik/KitSoundEditor.h"
#include "gui_vessik/SoundBrowser.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/VessikInterface.h"

#include <cstring>

namespace VessikBrowserPages
{
namespace
{
/** A random listing name: empty, a full 16 characters, bytes past ASCII or plain letters. */
void randomName (juce::Random& random, char (&name)[listingNameLength])
{
    // Clearing the whole array ends shorter names with a zero; a name of full length fills it and
    // has no terminator, so readers must bound their scan. Kinds 2 and 3 get 1 to
    // listingNameLength - 1 characters, and kind 2 alone draws bytes 0x80 to 0xff.
    std::memset (name, 0, sizeof (name));
    const int kind = random.nextInt (4);
    const int length = kind == 0 ? 0 : kind == 1 ? listingNameLength : 1 + random.nextInt (listingNameLength - 1);
    for (int i = 0; i < length; ++i)
        name[i] = (char) (kind == 2 ? 0x80 + random.nextInt (128) : 'A' + random.nextInt (26));
}

/** Random pool and library listings, including banks the instrument never sent. */
void randomise (Vessik::VessikInterface& model, int seed)
{
    // One generator feeds pool and library in turn, so a seed repeats the same picture. Adding or
    // reordering a draw changes everything drawn after it.
    juce::Random random (seed);
    std::vector<SoundPool::Entry> pool (SoundPool::numEntries);
    for (auto& e : pool)
    {
        char name[listingNameLength];
        randomName (random, name);
        e.used = random.nextBool();
        e.slot = random.nextInt (256);
        // strnlen stops at the array's end, which a name of full length needs.
        e.name = juce::String::fromUTF8 (name, (int) strnlen (name, sizeof (name)));
        e.value = random.nextInt();
    }
    model.getSoundPool().setEntries (pool);
    // Three banks across the range are filled; the others keep what the instrument gave.
    for (int bank : { 0, 3, 15 })
    {
        TlAsyncSoundBankListing listing;
        std::memset (&listing, 0, sizeof (listing));
        for (int i = 0; i < 256; ++i)
        {
            auto& e = listing.entries[i];
            e.slot = (std::uint8_t) random.nextInt (256);
            // The position counts through the whole library: entry 5 of bank 3 is 3 * 256 + 5 =
            // 773, and the last of bank 15 is 4095, which fits 16 bits. The slot above is drawn at
            // random, so it can repeat within a bank.
            e.position = (std::uint16_t) (bank * 256 + i);
            e.value = (std::uint32_t) random.nextInt();
            randomName (random, e.name);
        }
        model.getSoundLibrary().setBankEntries (listing);
    }
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    if (name.startsWith ("VessikKitSoundEditor"))
    {
        auto editor = std::make_unique<KitSoundEditor> (p);
        // The digit at the end of the name is the tab: "VessikKitSoundEditor5" opens tab 5. A name
        // without digits gives 0, and a number past the last tab is clamped to it.
        const int tab = name.getTrailingIntValue();
        editor->getTabs().setCurrentTabIndex (juce::jlimit (0, KitSoundEditor::numTabs - 1, tab));
        return editor;
    }
    if (name == "VessikSoundBrowser" || name == "VessikSoundBrowserHiddenFilters")
    {
        auto browser = std::make_unique<SoundBrowser> (p);
        // Set without notifying listeners, and before render gives the view its first size, so the
        // state is already there at the first layout.
        if (name.endsWith ("HiddenFilters"))
            browser->libraryPanel->hideFilterButton.setToggleState (true, juce::dontSendNotification);
        return browser;
    }
    if (name == "VessikTracksPanel")
        return std::make_unique<TracksPanel> (p);
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikKitSoundEditor0", 1200, 728, "synth kit editor: the Kit tab" },
        { "VessikKitSoundEditor1", 1200, 728, "synth kit editor: the TR 1 tab" },
        { "VessikKitSoundEditor2", 1200, 728, "synth kit editor: the TR 2 tab" },
        { "VessikKitSoundEditor3", 1200, 728, "synth kit editor: the TR 3 tab" },
        { "VessikKitSoundEditor4", 1200, 728, "synth kit editor: the TR 4 tab" },
        { "VessikKitSoundEditor5", 1200, 728, "synth kit editor: the FX tab" },
        { "VessikKitSoundEditor6", 1200, 728, "synth kit editor: the CV tab" },
        { "VessikSoundBrowser", 1200, 652, "synth sound browser: tracks, pool, library" },
        { "VessikSoundBrowserHiddenFilters", 1200, 652, "synth sound browser with the filters folded" },
        { "VessikTracksPanel", 480, 62, "synth sound browser: the four track strips" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    // The pointer leads into the static list, so it stays valid and the caller must not delete it.
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int seed, int ticks)
{
    // Declared before the view so that it is destroyed after it; the page was built on this rig's
    // processor.
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    if (seed != 0)
        randomise (rig.model(), seed);
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    // The count is held between 1 and 1000, so a request for 0 still ticks once.
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Does nothing if the size is unchanged; it restores the requested size should the ticks or
    // messages have altered it.
    view.setSize (width, height);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikBrowserPages
