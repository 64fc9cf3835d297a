// The "Sound Browser" section: its layout, the library's filters and the four track strips.

#include "gui_faltrum/SoundBrowser.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "synth/SynthTestSupport.h"

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
struct Fixture
{
    Fixture() : rig (startedFaltrumRig()), browser (rig->processor())
    {
        browser.setBounds (0, 0, 1200, 728);
        pumpMessages (30);
    }

    SoundExplorerPanel& explorer() { return *browser.explorer; }

    void tags (uint32_t mask)
    {
        explorer().tagButtons->tagMask = mask;
        explorer().tagButtons->sendChangeMessage();
        pumpMessages (20);
    }

    std::unique_ptr<FaltrumEditorRig> rig;
    SoundBrowser browser;
};
} // namespace

TEST (FaltrumSoundBrowser, LayoutAtTheEditorsWidth)
{
    Fixture f;
    auto& b = f.browser;
    EXPECT_EQ (b.trackSoundsHeading.getText(), "KIT TRACK SOUNDS");
    EXPECT_EQ (b.trackSoundsHeading.getBounds(), R (11, 2, 472, 24));
    EXPECT_EQ (b.trackOverview->getBounds(), R (3, 26, 480, 62));
    EXPECT_EQ (b.poolHeading.getText(), "PROJECT SOUND POOL");
    EXPECT_EQ (b.poolHeading.getBounds(), R (11, 100, 472, 24));
    EXPECT_EQ (b.slotsPanel->getBounds(), R (3, 124, 480, 406));
    EXPECT_EQ (b.slotsPanel->table->getBounds(), R (0, 0, 480, 406));
    EXPECT_EQ (b.libraryHeading.getText(), "VAULTBAY SOUND LIBRARY");
    EXPECT_EQ (b.libraryHeading.getBounds(), R (503, 2, 694, 24));
    EXPECT_EQ (b.explorer->getBounds(), R (499, 26, 698, 504));
    EXPECT_EQ (b.poolHeading.findColour (0x200110E), juce::Colour (0xff285765));
    EXPECT_EQ (b.libraryHeading.findColour (0x200110E), juce::Colour (0xff24604e));

    const int xs[] = { 8, 125, 242, 359 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.trackOverview->tracks[(size_t) i]->getBounds(), R (xs[i], 8, 113, 46)) << i;

    for (const int w : { 0, 5, 40 })
    {
        b.setSize (w, 100);
        for (auto* c : { (juce::Component*) &b.trackSoundsHeading, (juce::Component*) b.trackOverview.get(),
                         (juce::Component*) &b.libraryHeading, (juce::Component*) b.explorer.get() })
            EXPECT_GE (c->getWidth(), 0) << w;
    }
}

TEST (FaltrumSoundBrowser, FiltersFoldAwayAndNameTheActiveTags)
{
    Fixture f;
    auto& e = f.explorer();
    EXPECT_EQ (e.table.getBounds(), R (0, 156, 698, 348));
    EXPECT_EQ (e.bankButtons.getBounds(), R (2, 30, 694, 24));
    EXPECT_EQ (e.tagButtons->getBounds(), R (2, 58, 694, 88));
    EXPECT_TRUE (e.activeFiltersHeading.getBounds().isEmpty());
    EXPECT_TRUE (e.tagButtons->wideLayout);
    EXPECT_EQ (e.table.bank, 0) << "the first bank is chosen at the start";

    f.tags (0);
    EXPECT_EQ (e.activeFiltersText.getText(), "");
    f.tags (1u | (1u << 31));
    EXPECT_EQ (e.table.tagMask, 1u | (1u << 31));
    EXPECT_EQ (e.activeFiltersText.getText(), tagMaskToNames (1u | (1u << 31), soundTagNames).joinIntoString (", "));
    EXPECT_TRUE (e.activeFiltersText.getText().contains (", "));

    e.hideFilterButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (e.filtersHidden());
    EXPECT_EQ (e.table.getBounds(), R (0, 36, 698, 468));
    EXPECT_TRUE (e.bankButtons.getBounds().isEmpty());
    EXPECT_TRUE (e.tagButtons->getBounds().isEmpty());
    EXPECT_EQ (e.activeFiltersHeading.getBounds(), R (224, 2, 80, 24));
    EXPECT_EQ (e.activeFiltersText.getBounds(), R (304, 2, 292, 24));
    EXPECT_EQ (e.hideFilterButton.getBounds(), R (2, 2, 102, 24));
    EXPECT_EQ (e.clearFiltersButton.getBounds(), R (596, 2, 96, 24));

    // Clearing empties tags, mask and text; the bank stays.
    e.bankButtons.selectedBank = 5;
    e.bankButtons.sendChangeMessage();
    pumpMessages (20);
    e.clearFiltersButton.setToggleState (false, juce::dontSendNotification);
    e.buttonClicked (&e.clearFiltersButton);
    EXPECT_EQ (e.table.tagMask, 0u);
    EXPECT_EQ (e.tagButtons->tagMask, 0u);
    EXPECT_EQ (e.activeFiltersText.getText(), "");
    EXPECT_EQ (e.table.bank, 5);

    e.hideFilterButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (e.table.getBounds(), R (0, 156, 698, 348));
}

TEST (FaltrumSoundBrowser, BankChoiceReachesTheTableWithinTheLibrarysBanks)
{
    Fixture f;
    auto& e = f.explorer();
    struct Case
    {
        int chosen, expected;
    };
    for (const auto c : { Case { -1, -1 }, Case { 0, 0 }, Case { 7, 7 }, Case { 8, 7 }, Case { 15, 7 }, Case { -5, -1 } })
    {
        e.bankButtons.selectedBank = c.chosen;
        e.bankButtons.sendChangeMessage();
        pumpMessages (20);
        EXPECT_EQ (e.table.bank, c.expected) << c.chosen;
    }
}

TEST (FaltrumSoundBrowser, HideFilterButtonDrawsItsStateText)
{
    SoundExplorerPanel::HideFilterButton button;
    EXPECT_EQ (button.getName(), "Hide Filters");
    EXPECT_EQ (button.getButtonText(), "HIDE FILTERS");
    EXPECT_TRUE (button.getClickingTogglesState());
    button.setSize (102, 24);
    for (const bool on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false, 1.0f);
        int lit = 0;
        for (int x = 0; x < 102; ++x)
            for (int y = 0; y < 24; ++y)
                lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT (lit, 20) << on;
    }
}
