// The "Sound Browser" section: its layout, the library's filters and the four track strips.

#include "gui_faltrum/SoundBrowser.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "synth/SynthTestSupport.h"
#include "zandorix/ByteOrder.h"

#include <utility>
#include <vector>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// The members are built in declaration order, so the rig and its processor exist before the
// browser that is made from them, and on destruction the browser goes first. Swapping the two
// declarations would leave the browser built from a rig that does not exist yet.
struct Fixture
{
    Fixture() : rig (startedFaltrumRig()), browser (rig->processor())
    {
        browser.setBounds (0, 0, 1200, 728);
        EXPECT_TRUE (deliverPostedMessages()) << "what the browser posted while it was made";
    }

    SoundExplorerPanel& explorer() { return *browser.explorer; }

    /** The tag buttons announce a mask; waits until the explorer has taken it. */
    void tags (uint32_t mask)
    {
        // The mask is written into the buttons by hand and then announced, because setting the
        // field alone tells nobody. The change message is delivered asynchronously, so the posted
        // messages are run before the table's own mask is compared.
        explorer().tagButtons->tagMask = mask;
        explorer().tagButtons->sendChangeMessage();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_TRUE (waitUntil ([&] { return explorer().table.tagMask == mask; })) << mask;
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
    // The left column runs from x = 3 to 483 and the right one from 499 to 1197, which leaves 16
    // pixels between them and 3 at the right edge. Both end at y = 530: 124 + 406 for the pool, 26
    // + 504 for the library.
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

    // The strips are 113 wide with 4 between them, so each starts 117 after the last. The fourth
    // ends at 359 + 113 = 472, 8 pixels short of the overview's width of 480, matching the 8 on
    // the left.
    const int xs[] = { 8, 125, 242, 359 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (b.trackOverview->tracks[(size_t) i]->getBounds(), R (xs[i], 8, 113, 46)) << i;

    // All of these widths are smaller than the 480 pixels of the left column, so a layout that
    // subtracts fixed widths has nothing left to share out and must stop at zero.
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
    // The table takes what the filters leave of the explorer's 504 pixels: 156 + 348 with the
    // filters shown and 36 + 468 with them hidden, so folding gives it 120 more.
    EXPECT_EQ (e.table.getBounds(), R (0, 156, 698, 348));
    EXPECT_EQ (e.bankButtons.getBounds(), R (2, 30, 694, 24));
    EXPECT_EQ (e.tagButtons->getBounds(), R (2, 58, 694, 88));
    EXPECT_TRUE (e.activeFiltersHeading.getBounds().isEmpty());
    EXPECT_TRUE (e.tagButtons->wideLayout);
    EXPECT_EQ (e.table.bank, 0) << "the first bank is chosen at the start";

    f.tags (0);
    EXPECT_EQ (e.activeFiltersText.getText(), "");
    // The lowest and the highest bit of the 32-bit mask are set together, so both ends of the name
    // table are exercised. The shift is done on an unsigned value because bit 31 would be the sign
    // bit of an int.
    f.tags (1u | (1u << 31));
    EXPECT_EQ (e.table.tagMask, 1u | (1u << 31));
    EXPECT_EQ (e.activeFiltersText.getText(), tagMaskToNames (1u | (1u << 31), soundTagNames).joinIntoString (", "));
    EXPECT_TRUE (e.activeFiltersText.getText().contains (", "));

    // The synchronous notification runs the button's listeners inside this call, so the new layout
    // can be read on the following lines without running the message loop.
    e.hideFilterButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (e.filtersHidden());
    EXPECT_EQ (e.table.getBounds(), R (0, 36, 698, 468));
    EXPECT_TRUE (e.bankButtons.getBounds().isEmpty());
    EXPECT_TRUE (e.tagButtons->getBounds().isEmpty());
    // While the filters are hidden the top row holds the heading, the tag names and the clear
    // button edge to edge: 224 + 80 = 304, and 304 + 292 = 596.
    EXPECT_EQ (e.activeFiltersHeading.getBounds(), R (224, 2, 80, 24));
    EXPECT_EQ (e.activeFiltersText.getBounds(), R (304, 2, 292, 24));
    EXPECT_EQ (e.hideFilterButton.getBounds(), R (2, 2, 102, 24));
    EXPECT_EQ (e.clearFiltersButton.getBounds(), R (596, 2, 96, 24));

    // Clearing empties tags, mask and text; the bank stays.
    e.bankButtons.selectedBank = 5;
    // Bank 5 differs from the bank 0 chosen at the start, so the later check that clearing keeps
    // the bank cannot pass merely because the bank was reset to its first value.
    e.bankButtons.sendChangeMessage();
    EXPECT_TRUE (waitUntil ([&] { return e.table.bank == 5; })) << "the table shows bank " << e.table.bank;
    e.clearFiltersButton.setToggleState (false, juce::dontSendNotification);
    // The handler is called directly instead of through a click, so its work is finished on return
    // and the masks and text are compared without waiting.
    e.buttonClicked (&e.clearFiltersButton);
    EXPECT_EQ (e.table.tagMask, 0u);
    EXPECT_EQ (e.tagButtons->tagMask, 0u);
    EXPECT_EQ (e.activeFiltersText.getText(), "");
    EXPECT_EQ (e.table.bank, 5);

    e.hideFilterButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (e.table.getBounds(), R (0, 156, 698, 348));
}

TEST (FaltrumSoundBrowser, EightBankButtonsForTheLibrarysEightBanks)
{
    Fixture f;
    auto& e = f.explorer();
    auto& banks = e.bankButtons;
    // A wrong count ends the test here, before the loop asks for buttons by index up to 7.
    ASSERT_EQ (banks.getNumButtons(), 8);
    const auto row = banks.getBounds();
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto& b = banks.getButton (i);
        EXPECT_EQ (b.getButtonText(), juce::String::charToString ((juce::juce_wchar) ('A' + i)));
        EXPECT_TRUE (b.isVisible());
        EXPECT_GT (b.getWidth(), 0);
        // A button's right edge is measured inside the bank row, while the row's bounds are in the
        // explorer's coordinates, so the row's x is added before the two are compared.
        EXPECT_LE (banks.getX() + b.getRight(), row.getRight());
    }
    EXPECT_GT (banks.getButton (7).getRight(), row.getWidth() * 7 / 8) << "the eight fill the row";

    // Each button shows its own bank.
    for (const int i : { 3, 7, 0 })
    {
        // A triggered click is posted and handled later by the message loop, which is why the
        // table's bank is waited for. Bank 0 comes last because the table starts on it, so
        // pressing it first would prove nothing.
        banks.getButton (i).triggerClick();
        EXPECT_TRUE (waitUntil ([&] { return e.table.bank == i; })) << "bank " << i << ", the table shows " << e.table.bank;
        EXPECT_EQ (banks.selectedBank, i);
    }

    // A selection from elsewhere still stays within the library's banks.
    for (const auto& [chosen, expected] : { std::pair<int, int> { 15, 7 }, { -5, -1 } })
    {
        // Values past the end stop at the last bank, so 15 becomes 7, but a negative choice
        // becomes -1 and not 0. The two ends are therefore not handled alike.
        banks.selectedBank = chosen;
        banks.sendChangeMessage();
        EXPECT_TRUE (waitUntil ([&] { return e.table.bank == expected; })) << chosen << ": the table shows bank " << e.table.bank;
    }
}

TEST (FaltrumSoundBrowser, HideFilterButtonDrawsItsStateText)
{
    SoundExplorerPanel::HideFilterButton button;
    EXPECT_EQ (button.getName(), "Hide Filters");
    EXPECT_EQ (button.getButtonText(), "HIDE FILTERS");
    EXPECT_TRUE (button.getClickingTogglesState());
    button.setSize (102, 24);
    // Each state's render, left of its arrow, is its text as the house font writes it.
    const juce::Font font = juce::Font ("Grotesk Text 75", 20.0f, juce::Font::plain).withPointHeight (11.0f);
    juce::Image renders[2];
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "filters hidden" : "filters shown");
        const juce::String text (on ? "SHOW FILTERS" : "HIDE FILTERS");
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), false, 1.0f);
        // The expected picture starts out fully transparent and is as large as the snapshot, which
        // is taken at scale 1, so the same coordinates name the same pixel in both images.
        juce::Image expected (juce::Image::ARGB, 102, 24, true);
        {
            juce::Graphics g (expected);
            g.setColour (juce::Colour (0xfff0f0f0));
            g.setFont (font);
            g.drawText (text, 4, 0, 94, 24, juce::Justification::centredLeft, true);
        }
        // The text starts at x = 4, and rounding its width down keeps the compared columns within
        // the text, clear of the arrow. The box ends at 4 + 94 = 98, so the check that follows
        // makes sure the text fits without being shortened.
        const int textRight = 4 + (int) std::floor (font.getStringWidthFloat (text));
        ASSERT_LT (textRight, 98);
        int lit = 0, differing = 0;
        for (int x = 0; x < textRight; ++x)
            for (int y = 0; y < 24; ++y)
            {
                // Counting bright pixels guards the comparison: two blank images would also show
                // no difference, so the render must have visibly drawn something as well as match.
                lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
                differing += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
            }
        EXPECT_GT (lit, 20);
        EXPECT_EQ (differing, 0) << "the render does not read " << text;
        renders[on ? 1 : 0] = image;
    }
    int changed = 0;
    // Only the first 40 columns are compared, so the difference has to come from the start of the
    // text, where the two captions have different words, and not from the arrow.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 24; ++y)
            changed += renders[0].getPixelAt (x, y) != renders[1].getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 20) << "\"SHOW\" and \"HIDE\" differ";
}

// The track strips name the active track as the instrument holds it, the track times 256: a click on
// a strip makes it the instrument's active track, and the strip of the reported track is the one lit.
TEST (FaltrumSoundBrowser, TrackStripsSetAndShowTheInstrumentsActiveTrack)
{
    Fixture f;
    auto& strips = f.browser.trackOverview->tracks;
    auto& settings = f.rig->processor().getSettings();
    for (const int track : { 2, 3, 0 })
    {
        SCOPED_TRACE (track);
        auto& strip = *strips[(size_t) track];
        const auto now = juce::Time::getCurrentTime();
        // The press is built by hand with the strip as both the event's component and its origin,
        // and handed straight to it. No release follows, so the track has to change on the press
        // itself.
        strip.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                           juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip, now, {}, now, 1,
                                           false));
        // The setting and the device's record use different forms: track 3 is held here as 768,
        // while the entry at index 7 of the served record is the plain 3.
        EXPECT_EQ (valueOf (settings, Settings_ActiveEditTrack), track * 256);
        EXPECT_TRUE (waitUntil ([&] { return f.rig->device.servedRecord (SimFaltrum::settingsRecord).at (7) == track; }));
        f.rig->tick();
        // All four strips are checked on each round, so a strip left lit from the previous track
        // fails the test too.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (strips[(size_t) t]->isActiveTrack, t == track) << t;
    }
}

// A pool or library sound loaded from the tables goes to the instrument's active track, which the
// setting holds as the track times 256.
TEST (FaltrumSoundBrowser, TablesLoadIntoTheActiveTrack)
{
    FaltrumEditorRigOptions options;
    // The sounds are put on the simulated device through the rig's options, so they are there for
    // the first reading. The shared fixture starts its rig without options and could not do this.
    options.prepareDevice = [] (SimFaltrum::FaltrumDevice& d) { d.storeSoundsAtSlotZero ("POOLZERO", "VAULTZERO"); };
    auto rig = std::make_unique<FaltrumEditorRig> (std::move (options));
    ASSERT_TRUE (rig->waitUntilRead());
    rig->tick();
    SoundBrowser browser (rig->processor());
    browser.setBounds (0, 0, 1200, 728);
    auto& slots = *browser.slotsPanel->table;
    auto& explorer = browser.explorer->table;
    ASSERT_TRUE (waitUntil (
        [&]
        {
            // Messages are pumped inside the condition so the listings can fill while it waits.
            // Each list is tested for being empty before its first row is looked at.
            pumpMessages (5);
            return !slots.getRows().empty() && slots.getRows()[0].used && !explorer.getRows().empty() && explorer.getRows()[0].used;
        }))
        << "the pool and library listings hold slot 0";

    constexpr std::uint8_t cmdLoad = 0x43, poolType = 36, libraryType = 38;
    auto loads = [&] (std::uint8_t type)
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out; // {slot, track}
        // The payload is two big-endian 32-bit numbers, the slot and then the track. Its size is
        // checked first, because the second number is read from offset 4.
        for (const auto& t : rig->device.port().received())
            if (t.command == cmdLoad && t.dataType == type && t.payload.size() == 8)
                out.emplace_back (Zandorix::readBe32 (t.payload.data()), Zandorix::readBe32 (t.payload.data() + 4));
        return out;
    };
    auto& settings = rig->processor().getSettings();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
    for (const int track : { 3, 1, 2, 0 })
    {
        SCOPED_TRACE (track);
        ASSERT_TRUE (settings.setValueFromMachine (Settings_ActiveEditTrack, track * 256, false));
        // The port's list is read from its beginning every time, so the expected loads pile up
        // with it: after tracks 3 and 1 both hold {0, 3} and {0, 1}. The message carries the plain
        // track, not the stored 768 or 256.
        expected.emplace_back (0u, (std::uint32_t) track);
        slots.loadRow (0);
        ASSERT_TRUE (waitUntil ([&] { return loads (poolType).size() == expected.size(); }));
        EXPECT_EQ (loads (poolType), expected);
        explorer.loadPatch (0);
        ASSERT_TRUE (waitUntil ([&] { return loads (libraryType).size() == expected.size(); }));
        EXPECT_EQ (loads (libraryType), expected);
    }
}
