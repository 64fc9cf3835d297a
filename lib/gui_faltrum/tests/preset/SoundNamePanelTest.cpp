// The PRESET SOUND SETTINGS tab: the name, the tabs, Clear and Load at the simulated instrument, the
// tag panel's saves (read listings and held ones), their notices, and the save call-out's placement.

#include "gui_faltrum/SoundNamePanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/MenuRunner.h"
#include "gui_shared/MainContentBase.h"
#include "synth/SynthTestSupport.h"
#include "zandorix/ByteOrder.h"
#include "zandorix/NotificationManager.h"

#include <gtest/gtest.h>

#include <set>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;
using Transaction = TlSim::PortTransaction;

namespace
{
constexpr int track = 2;
// Matched against the command and data type of what the simulated instrument received. Read and
// save use the same command for pool and library, and the data type below tells the two apart.
constexpr std::uint8_t cmdRead = 0x20, cmdLoad = 0x43, cmdSaveTo = 0x44, cmdClear = 0x42;
constexpr std::uint8_t poolType = 36, libraryType = 38;

// The clock function takes no arguments and captures nothing, so the time it returns lives here
// and a test moves it forward by hand.
juce::int64 fakeNow = 0;
juce::int64 fakeClock() { return fakeNow; }

// Puts a named sound in slot 0 of both the pool and the library, which makes 1 the first free
// place in each. holdListings is captured by value because the callback runs after this function
// has returned.
FaltrumEditorRigOptions withSoundsAtZero (bool holdListings = false)
{
    FaltrumEditorRigOptions o;
    o.prepareDevice = [holdListings] (SimFaltrum::FaltrumDevice& d)
    {
        d.storeSoundsAtSlotZero ("POOLZERO", "VAULTZERO");
        d.holdListings (holdListings);
    };
    return o;
}

std::unique_ptr<FaltrumEditorRig> startedRig (FaltrumEditorRigOptions o)
{
    auto rig = std::make_unique<FaltrumEditorRig> (std::move (o));
    // A helper that returns a value cannot use ASSERT, so a failed read is only recorded and the
    // rig is handed back anyway.
    EXPECT_TRUE (rig->waitUntilRead());
    rig->tick();
    return rig;
}

/** The listings are held from the start: the rig waits for everything else. */
std::unique_ptr<FaltrumEditorRig> rigWithHeldListings()
{
    auto rig = std::make_unique<FaltrumEditorRig> (withSoundsAtZero (true));
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // Done when the pool's request and one for each library bank are held. Failing that,
            // it is enough that some are held and the worker's pending reads are just those, since
            // then nothing else is left to wait for.
            return rig->device.numHeldListingRequests() >= 1 + numLibraryBanks ||
                   (rig->device.numHeldListingRequests() > 0 &&
                    rig->processor().getWorker().getNumPendingReadRequests() == (int) rig->device.numHeldListingRequests());
        },
        15000));
    EXPECT_TRUE (deliverPostedMessages());
    rig->tick();
    return rig;
}

// Returns copies of the matching transactions in the order received, counted from the start of the
// rig. Tests that look for a new one therefore compare with a count taken earlier.
std::vector<Transaction> commands (FaltrumEditorRig& rig, std::uint8_t command, std::uint8_t dataType)
{
    std::vector<Transaction> out;
    for (auto& t : rig.device.port().received())
        if (t.command == command && t.dataType == dataType)
            out.push_back (t);
    return out;
}

std::uint32_t be32 (const std::vector<std::uint8_t>& b, size_t at)
{
    // A payload too short for four bytes at this offset gives 0xFFFFFFFF, which matches no
    // expected place or track, so the test fails instead of reading past the end.
    return at + 4 <= b.size() ? Zandorix::readBe32 (b.data() + at) : 0xFFFFFFFF;
}

juce::String soundName (FaltrumEditorRig& rig, int t)
{
    juce::String name;
    rig.sound (t).getStringValue (Sound_Name, name);
    return name;
}

// Keeps only notices that begin like a save's result, so other notifications of the rig do not
// disturb the counts and the order the tests check.
std::vector<juce::String> saveTexts (FaltrumEditorRig& rig)
{
    std::vector<juce::String> out;
    for (auto& n : rig.processor().getNotificationManager().getNotifications())
        if (n->getText().startsWith ("Sound saved") || n->getText().startsWith ("There is no space") ||
            n->getText().startsWith ("The sound could not"))
            out.push_back (n->getText());
    return out;
}

/** A panel on track 2 of a started rig, at the snapshot's size, its name shown. */
struct Panel
{
    explicit Panel (FaltrumEditorRigOptions o = {}) : rig (startedRig (std::move (o))), panel (rig->processor(), track)
    {
        // The ids come before the tick: a panel without them shows no name, as the unbound panel
        // in a later test confirms.
        panel.setParameterIds();
        panel.setBounds (0, 0, 288, 140);
        rig->tick();
    }
    // Comes before the panel so that the processor the panel was built on outlives it.
    std::unique_ptr<FaltrumEditorRig> rig;
    SoundNamePanel panel;
};
} // namespace

TEST (SoundNamePanel, LayoutTextsAndTabs)
{
    Panel f;
    auto& p = f.panel;
    // The buttons are 44 wide with gaps of 4: 136, 184 and 232. The tabs below use the same gap: 8
    // + 60 + 4 = 72 and 72 + 52 + 4 = 128. The Portamento page is one pixel higher than the other
    // two.
    const std::pair<juce::Component*, R> cells[] = {
        { p.nameLabel.get(), R (8, 8, 124, 28) },    { p.saveButton.get(), R (136, 8, 44, 28) }, { p.loadButton.get(), R (184, 8, 44, 28) },
        { p.clearButton.get(), R (232, 8, 44, 28) }, { &p.portamentoTab, R (8, 44, 60, 16) },    { &p.scalingTab, R (72, 44, 52, 16) },
        { &p.otherTab, R (128, 44, 48, 16) },        { &p.portamentoPage, R (10, 62, 268, 71) }, { &p.scalingPage, R (10, 62, 268, 70) },
        { &p.otherPage, R (10, 62, 268, 70) },
    };
    for (const auto& [c, expected] : cells)
        EXPECT_EQ (c->getBounds(), expected) << c->getBounds().toString();
    // Smaller than the fixed layout, whose top row alone reaches to x 276, so the sizes have to be
    // limited at 0.
    p.setSize (100, 30);
    for (auto* c : p.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);

    EXPECT_EQ (p.nameLabel->getBorderSize(), juce::BorderSize<int> (4));
    const std::pair<juce::Button*, std::pair<const char*, const char*>> texts[] = {
        { p.loadButton.get(), { "Load...", "Load sound from list." } },
        { p.clearButton.get(), { "Clear", "Clear / reset the sound to default settings." } },
        { p.saveButton.get(), { "Save...", "Save the sound to the first available position in the Vaultbay Sound Library." } },
        { &p.portamentoTab, { "Portamento", "" } },
        { &p.scalingTab, { "Scaling", "" } },
        { &p.otherTab, { "Other", "" } },
    };
    for (const auto& [b, t] : texts)
    {
        EXPECT_EQ (b->getButtonText(), t.first);
        EXPECT_EQ (b->getTooltip(), t.second);
    }
    EXPECT_EQ (p.nameLabel->getTooltip(), "Change the name of your sound. ENTER to confirm, ESC to cancel.");
    EXPECT_FALSE (p.saveButton->getWantsKeyboardFocus());
    for (auto* tab : { &p.portamentoTab, &p.scalingTab, &p.otherTab })
    {
        EXPECT_EQ (tab->getRadioGroupId(), 1);
        EXPECT_EQ (tab->hue, 14);
    }

    // Builds one letter per visible page. Comparing the whole string also catches two pages shown
    // at once, or none.
    auto shown = [&]
    {
        return juce::String (p.portamentoPage.isVisible() ? "P" : "") + (p.scalingPage.isVisible() ? "S" : "") +
               (p.otherPage.isVisible() ? "O" : "");
    };
    auto toggled = [&]
    {
        return juce::String (p.portamentoTab.getToggleState() ? "P" : "") + (p.scalingTab.getToggleState() ? "S" : "") +
               (p.otherTab.getToggleState() ? "O" : "");
    };
    EXPECT_EQ (shown(), "P");
    EXPECT_EQ (toggled(), "P");
    // The click is only posted, so the messages have to be delivered before the pages are looked
    // at.
    p.otherTab.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown(), "O");
    EXPECT_EQ (toggled(), "O");
    // A second click on the selected tab must not switch it off, which would leave no page
    // visible.
    p.otherTab.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown(), "O") << "the active tab stays";
    EXPECT_EQ (toggled(), "O");
    p.scalingTab.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown(), "S");
    EXPECT_EQ (toggled(), "S");
}

TEST (SoundNamePanel, ShowsTheNameAndWritesACommittedEdit)
{
    Panel f;
    auto& label = *f.panel.nameLabel;
    EXPECT_EQ (label.getText(), juce::String (SimFaltrum::FaltrumDevice::initialSoundName (track)));
    // Taken before the name changes, and compared after the rig is idle, so a write that was still
    // queued would be counted.
    const auto writes = f.rig->device.receivedWrites().size();
    f.rig->sound (track).setStringValueFromMachine (Sound_Name, "FROM DEVICE");
    f.rig->tick();
    EXPECT_EQ (label.getText(), "FROM DEVICE");
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (f.rig->device.receivedWrites().size(), writes) << "a shown name is not written back";

    // Typed text goes through the name filter: upper case, the device's characters, 16 at most.
    f.panel.addToDesktop (0);
    // The label's editor takes the keyboard focus, which JUCE gives only to a component that is
    // showing, so the panel is put on the desktop for this part.
    f.panel.setVisible (true);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Emptied first so the result comes from the inserted text alone. insertTextAtCaret runs the
    // input filter as typing does: the text is put in upper case, *, { and } are dropped, and the
    // rest is cut after 16 characters, at the A.
    editor->setText ({}, false);
    editor->insertTextAtCaret ("deep bass*{} with a long tail");
    EXPECT_EQ (editor->getText(), "DEEP BASS WITH A");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (label.getText(), "DEEP BASS WITH A");
    EXPECT_EQ (soundName (*f.rig, track), "DEEP BASS WITH A");

    label.showEditor();
    editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Changes the editor's text before Escape, so that a cancel which kept the edit would show in
    // the label and in the sound.
    editor->insertTextAtCaret ("x");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (label.getText(), "DEEP BASS WITH A") << "Escape cancels";
    EXPECT_EQ (soundName (*f.rig, track), "DEEP BASS WITH A");
    f.panel.removeFromDesktop();

    // Without setParameterIds nothing is shown or written.
    SoundNamePanel unbound (f.rig->processor(), track);
    f.rig->tick();
    EXPECT_EQ (unbound.nameLabel->getText(), "");
    // The label does notify its listeners here, synchronously, so the unchanged name of the sound
    // shows that the unbound panel passes nothing on.
    unbound.nameLabel->setText ("OTHER", juce::sendNotificationSync);
    EXPECT_EQ (soundName (*f.rig, track), "DEEP BASS WITH A");
}

TEST (SoundNamePanel, ClearSendsOneHeaderOnlyCommandForTheTrack)
{
    Panel f;
    auto before = f.rig->device.port().received();
    std::uint32_t lastSeq = 0;
    // Only transactions with a channel in the low three bits count. The highest sequence number
    // among them is the one the clear command has to exceed.
    for (auto& t : before)
        if ((t.channelByte & 0x07) != 0)
            lastSeq = std::max (lastSeq, t.seqNr);
    f.panel.clearButton->triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*f.rig, cmdClear, 4).size() == 1; }));
    const auto clear = commands (*f.rig, cmdClear, 4).front();
    EXPECT_EQ (clear.argument, track);
    // The track travels in the header's argument, so there is nothing left for a payload.
    EXPECT_TRUE (clear.payload.empty());
    EXPECT_NE (clear.channelByte & 0x07, 0) << "on the request channel";
    EXPECT_GT (clear.seqNr, lastSeq) << "the interface's next sequence number";
    EXPECT_EQ (commands (*f.rig, cmdClear, 4).size(), 1u);
    // The instrument cleared the sound and reports it; the page shows the default sound's name.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // The page is updated by the rig's tick, so the wait has to tick each time it looks;
            // the name arrives some time after the command.
            f.rig->tick();
            return f.panel.nameLabel->getText() != juce::String (SimFaltrum::FaltrumDevice::initialSoundName (track));
        },
        8000));
}

TEST (SoundNamePanel, LoadMenuListsEveryPositionAndLoadsTheChosenOne)
{
    Panel f (withSoundsAtZero());
    // Without this wait the menu could be built from a library not read yet, and position 1 would
    // be listed as Empty.
    ASSERT_TRUE (waitUntil ([&] { return f.rig->model().getSoundLibrary().getEntry (0).name == "VAULTZERO"; }));
    juce::PopupMenu seen;
    bool toggledWhileShown = false;
    // An item's id is the library position plus 1, because 0 means that the menu was dismissed.
    // Position 40 of bank B is 256 + 39 = 295, so its id is 296.
    int answer = 296;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            seen = m;
            // Read inside the runner, the only moment the menu counts as open. After showLoadMenu
            // returns the button must be off again.
            toggledWhileShown = f.panel.loadButton->getToggleState();
            return answer;
        });
    f.panel.showLoadMenu();
    EXPECT_TRUE (toggledWhileShown);
    EXPECT_FALSE (f.panel.loadButton->getToggleState());
    EXPECT_EQ (menuTexts (seen), juce::StringArray ({ "A>", "B>", "C>", "D>", "E>", "F>", "G>", "H>" }));
    const auto* bankB = submenu (seen, "B");
    ASSERT_NE (bankB, nullptr);
    EXPECT_EQ (menuTexts (*bankB), juce::StringArray ({ "1 - 32>", "33 - 64>", "65 - 96>", "97 - 128>", "129 - 160>", "161 - 192>",
                                                        "193 - 224>", "225 - 256>" }));
    const auto group = subItems (*bankB, "33 - 64");
    ASSERT_EQ (group.size(), 32);
    // The texts give the id, then the number within the bank: 256 + 32 + 1 = 289 for number 33.
    // The last item of bank H has 7 * 256 + 255 + 1 = 2048.
    EXPECT_EQ (group[0], "289 33 - Empty");
    EXPECT_EQ (group[39 - 32], "296 40 - Empty");
    EXPECT_EQ (subItems (*submenu (seen, "A"), "1 - 32")[0], "1 1 - VAULTZERO");
    EXPECT_EQ (subItems (*submenu (seen, "H"), "225 - 256")[31], "2048 256 - Empty");

    ASSERT_TRUE (waitUntil ([&] { return commands (*f.rig, cmdLoad, libraryType).size() == 1; }));
    const auto load = commands (*f.rig, cmdLoad, libraryType).front();
    // The payload is two big-endian words of four bytes, the position counted from 0 and then the
    // track.
    EXPECT_EQ (be32 (load.payload, 0), 295u);
    EXPECT_EQ (be32 (load.payload, 4), (std::uint32_t) track);
    EXPECT_EQ (load.payload.size(), 8u);

    answer = 0;
    f.panel.showLoadMenu();
    // A load sent by mistake could still be on its way, so the count is checked only after the rig
    // is idle.
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (commands (*f.rig, cmdLoad, libraryType).size(), 1u) << "a dismissed menu loads nothing";

    const auto options = f.panel.loadMenuOptions();
    EXPECT_EQ (options.getMinimumWidth(), 44);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
}

TEST (SoundNamePanel, LoadMenuOfAnUnreadLibraryOffersEmptyPositions)
{
    // Entries with a position and no name, as before any listing has arrived. They must still be
    // offered, each marked Empty.
    std::vector<SoundLibrary::Entry> unread (2048);
    for (int i = 0; i < 2048; ++i)
        unread[(size_t) i].position = i;
    const auto menu = SoundNamePanel::buildLoadMenu (unread);
    int groups = 0, items = 0, named = 0;
    // Walks bank, group and item, counting in the loop headers: 8 banks of 8 groups give 64, and
    // 32 items in each give 2048.
    for (juce::PopupMenu::MenuItemIterator bank (menu); bank.next();)
        for (juce::PopupMenu::MenuItemIterator g (*bank.getItem().subMenu); g.next(); ++groups)
            for (juce::PopupMenu::MenuItemIterator item (*g.getItem().subMenu); item.next(); ++items)
                named += item.getItem().text.endsWith (" - Empty") ? 0 : 1;
    EXPECT_EQ (groups, 64);
    EXPECT_EQ (items, 2048);
    EXPECT_EQ (named, 0);
    // A short listing: the eight banks, none with groups.
    const auto shortMenu = SoundNamePanel::buildLoadMenu (std::vector<SoundLibrary::Entry> (100));
    // 100 entries do not even fill bank A's 256, so the banks are listed without going into the
    // entries.
    EXPECT_EQ (menuTexts (shortMenu).size(), 8);
    EXPECT_EQ (shortMenu.getNumItems(), 8);
}

TEST (TagPanel, LayoutFollowsTheTagsAndWritesTheWholeMask)
{
    auto rig = startedRig ({});
    TagPanel panel (rig->processor(), track);
    EXPECT_EQ (panel.getBounds(), R (0, 0, 400, 220));
    // The two buttons share the width of 400 with a gap of 4 between them: (400 - 4) / 2 = 198,
    // and the second starts at 202.
    EXPECT_EQ (panel.poolButton.getBounds(), R (0, 0, 198, 24));
    EXPECT_EQ (panel.libraryButton.getBounds(), R (202, 0, 198, 24));
    EXPECT_EQ (panel.tags.getBounds(), R (0, 28, 404, 208));
    EXPECT_EQ (panel.poolButton.getTooltip(), "");
    EXPECT_EQ (panel.tags.getButton (31).getButtonText(), soundTagNames[31]);

    struct Counter : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }
        int count = 0;
    } counter;
    panel.addChangeListener (&counter);
    // The tags are one number with a bit per button: bits 3 and 17 give 8 + 131072 = 131080.
    rig->sound (track).takeValueFromMachine (Sound_Tags, (1 << 3) | (1 << 17), false);
    rig->tick();
    EXPECT_EQ (panel.tags.tagMask, (1u << 3) | (1u << 17));
    EXPECT_TRUE (panel.tags.getButton (17).getToggleState());
    EXPECT_TRUE (waitUntil ([&] { return counter.count >= 1; }));
    // The first message has arrived by now. Delivering whatever is still posted lets a second one
    // be counted if there is one.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (counter.count, 1) << "one change message per delivery";

    // Adds bit 5, which is 32, to the mask. Bits 3 and 17 have to be in the written value too,
    // since it replaces the whole number: 131080 + 32 = 131112.
    panel.tags.getButton (5).triggerClick();
    EXPECT_TRUE (waitUntil ([&] { return valueOf (rig->sound (track), Sound_Tags) == ((1 << 3) | (1 << 5) | (1 << 17)); }))
        << "the whole mask is written";
    // The counter is declared after the panel and destroyed before it, so it has to be taken off
    // the panel's list first.
    panel.removeChangeListener (&counter);
}

TEST (TagPanel, SavesGoToTheFirstFreePlaceAndReadTheListingAgain)
{
    auto rig = startedRig (withSoundsAtZero());
    // Both listings must be in the model before the first click, as a save waits for its listing
    // and slot 0 must be known as taken.
    ASSERT_TRUE (waitUntil ([&] { return rig->model().getSoundPool().getEntry (0).name == "POOLZERO"; }));
    ASSERT_TRUE (waitUntil ([&] { return rig->model().getSoundLibrary().getEntry (0).name == "VAULTZERO"; }));
    fakeNow = 1000000;
    // Set before the click, because the notice measures its time from there.
    SoundSaving::setClockForTesting (fakeClock);
    TagPanel panel (rig->processor(), track);
    const auto name = soundName (*rig, track);
    // The start of the rig already read the listings, so the reads after a save are recognised by
    // a higher count.
    const auto poolReads = commands (*rig, cmdRead, poolType).size();
    const auto bankReads = commands (*rig, cmdRead, libraryType).size();

    panel.poolButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, poolType).size() == 1; }));
    const auto save = commands (*rig, cmdSaveTo, poolType).front();
    EXPECT_EQ (be32 (save.payload, 0), (std::uint32_t) track);
    EXPECT_EQ (be32 (save.payload, 4), 1u) << "slot 0 holds a sound";
    // The save command alone does not show the sound in the model; the new listing does.
    EXPECT_TRUE (waitUntil ([&] { return commands (*rig, cmdRead, poolType).size() > poolReads; })) << "the pool is read again";
    ASSERT_EQ (saveTexts (*rig), std::vector<juce::String> { "Sound saved to Sound Pool position 002 - " + name });

    auto notice = rig->processor().getNotificationManager().getNotifications().back();
    EXPECT_EQ (notice->getType(), Notification::Type::Info);
    EXPECT_EQ (notice->getButtons(), Notification::Buttons::Close);
    fakeNow += 2999;
    // The notice's timer function is called directly. At 2999 after the click it must not ask to
    // close, and one more makes 3000, where it does.
    EXPECT_NE (notice->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss);
    fakeNow += 1;
    EXPECT_EQ (notice->getTimerFunction()(), Notification::TimerFunctionResult::Dismiss) << "closed three seconds after the click";

    panel.libraryButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, libraryType).size() == 1; }));
    const auto librarySave = commands (*rig, cmdSaveTo, libraryType).front();
    EXPECT_EQ (be32 (librarySave.payload, 0), (std::uint32_t) track);
    EXPECT_EQ (be32 (librarySave.payload, 4), 1u);
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // The argument of a library read is the bank. The new place, 1, lies in bank 0, so the
            // last read must be of that bank.
            const auto reads = commands (*rig, cmdRead, libraryType);
            return reads.size() > bankReads && reads.back().argument == 0;
        }))
        << "bank 0 is read again";
    EXPECT_EQ (saveTexts (*rig).back(), "Sound saved to Vaultbay Library position A:002 - " + name);
    // Gives the real clock back, since the setting is not tied to this rig and would reach the
    // tests that run after it.
    SoundSaving::setClockForTesting (nullptr);

    // Read again, the saved sounds are listed and the next save takes the next place.
    ASSERT_TRUE (waitUntil ([&] { return rig->model().getSoundPool().getEntry (1).name == name; }));
    // The save had reserved slot 1. Once a listing shows the sound there the reservation is
    // dropped, and the slot is taken by its entry instead.
    EXPECT_FALSE (rig->model().getSoundPool().isReserved (1));
    panel.poolButton.triggerClick();
    ASSERT_TRUE (waitUntil ([&] { return commands (*rig, cmdSaveTo, poolType).size() == 2; }));
    EXPECT_EQ (be32 (commands (*rig, cmdSaveTo, poolType)[1].payload, 4), 2u);
}

TEST (TagPanel, HeldListingsKeepTheStoredSoundsAndTwoQuickSavesTakeTwoPlaces)
{
    auto rig = rigWithHeldListings();
    ASSERT_FALSE (rig->model().getSoundPool().isListingRead());
    // Two panels for different tracks on one processor, so both choose from the same pool and
    // library. Without a reservation both would find place 1 free.
    TagPanel first (rig->processor(), track), second (rig->processor(), 0);
    first.poolButton.triggerClick();
    second.poolButton.triggerClick();
    first.libraryButton.triggerClick();
    second.libraryButton.triggerClick();
    // To show that nothing is sent there is no event to wait for, so messages are pumped for a
    // fixed time before the checks.
    pumpMessages (200);
    EXPECT_TRUE (commands (*rig, cmdSaveTo, poolType).empty()) << "nothing is saved into a listing not read";
    EXPECT_TRUE (commands (*rig, cmdSaveTo, libraryType).empty());
    EXPECT_TRUE (saveTexts (*rig).empty());

    // Holding is switched off before the held listings are released, so the listings asked for
    // again after the saves are answered as well.
    rig->device.holdListings (false);
    rig->device.releaseListings();
    ASSERT_TRUE (waitUntil (
        [&] { return commands (*rig, cmdSaveTo, poolType).size() == 2 && commands (*rig, cmdSaveTo, libraryType).size() == 2; }, 10000));
    for (const std::uint8_t type : { poolType, libraryType })
    {
        const auto saves = commands (*rig, cmdSaveTo, type);
        // Compared as a set because it does not matter which of the two tracks got place 1. The
        // assertion above made sure there are two saves to index.
        std::set<std::uint32_t> places { be32 (saves[0].payload, 4), be32 (saves[1].payload, 4) };
        EXPECT_EQ (places, (std::set<std::uint32_t> { 1u, 2u })) << "data type " << int (type) << ": place 0 survives, two places";
    }
    EXPECT_TRUE (waitUntil (
        [&]
        {
            return rig->model().getSoundPool().getEntry (0).name == "POOLZERO" &&
                   rig->model().getSoundLibrary().getEntry (0).name == "VAULTZERO" &&
                   rig->model().getSoundPool().getEntry (2).name.isNotEmpty() &&
                   rig->model().getSoundLibrary().getEntry (2).name.isNotEmpty();
        }));
    // Two panels with two saves each give four notices, which may come after the commands.
    EXPECT_TRUE (waitUntil ([&] { return saveTexts (*rig).size() == 4; }));
    for (const auto& text : saveTexts (*rig))
        EXPECT_TRUE (text.startsWith ("Sound saved to Sound Pool position 00") ||
                     text.startsWith ("Sound saved to Vaultbay Library position A:00"))
            << text;
}

TEST (TagPanel, FullListingsAFailedSendAndTheTexts)
{
    // Stand-alone sounds that accept any transmission. Only the name matters to the save: one has
    // it and the other does not.
    struct NamedSound : MachineDataObject
    {
        NamedSound() { addStringValue (Sound_Name, "WOBBLE"); }
        bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
    } sound;
    struct Unnamed : MachineDataObject
    {
        bool transmitToMachine (const juce::Identifier&, int32_t) override { return true; }
    } unnamed;
    // Built without an interface to an instrument. Places can be chosen from the entries, but a
    // save has nowhere to go and fails.
    SoundPool pool (nullptr);
    SoundLibrary library (nullptr, numLibraryBanks, SoundLibrary::PastEnd::drop);
    int asked = -1;

    std::vector<SoundPool::Entry> used (128);
    for (auto& e : used)
        e = { true, false, 1, "TAKEN", 0 };
    pool.setEntries (used);
    // The fifth argument picks the pool when true and the library when false. The last is added to
    // the index in texts, so index 0 reads 001.
    EXPECT_EQ (SoundSaving::attemptSave (sound, 0, pool, library, true, asked, 1).message,
               "There is no space in the Sound Pool to save your patch! Make some room.");
    EXPECT_TRUE (SoundSaving::attemptSave (unnamed, 0, pool, library, true, asked, 1).nothing) << "no name: nothing at all";

    // A nameless entry with its flag set is taken; the first really free one is chosen, but the save
    // has no instrument to go to: an error, never "saved".
    used[5] = { false, true, 5, "", 0 };
    // A default entry and therefore free. Slot 5 before it has no name but its flag set and is
    // passed over, so the failure text has to name index 6.
    used[6] = {};
    pool.setEntries (used);
    const auto failed = SoundSaving::attemptSave (sound, 0, pool, library, true, asked, 1);
    EXPECT_EQ (failed.type, Notification::Type::Error);
    EXPECT_EQ (failed.message, SoundSaving::poolFailedText (6, 1));
    EXPECT_FALSE (failed.message.startsWith ("Sound saved"));

    // One listing object is refilled for each bank. Only the positions differ between the passes,
    // counted through the whole library: entry 44 of bank 1 has position 256 + 44 = 300.
    TlAsyncSoundBankListing bank {};
    for (int b = 0; b < numLibraryBanks; ++b)
    {
        for (int i = 0; i < 256; ++i)
        {
            auto& e = bank.entries[i];
            e = {};
            e.slot = 1;
            e.position = (std::uint16_t) (256 * b + i);
        }
        library.setBankEntries (bank);
    }
    // With every entry of every bank in use no place is found, so the answer is about space and
    // not about the missing instrument.
    EXPECT_EQ (SoundSaving::attemptSave (sound, 0, pool, library, false, asked, 1).message,
               "There is no space in the Vaultbay to save your patch! Make some room.");

    // The bank letter is the index divided by 256 and the number is the remainder plus 1: 300 is
    // 256 + 44 and gives B:045, 2047 is 7 * 256 + 255 and gives H:256.
    const std::pair<int, const char*> places[] = { { 0, "A:001" }, { 300, "B:045" }, { 2047, "H:256" } };
    for (const auto& [index, text] : places)
        EXPECT_EQ (SoundSaving::librarySavedText (index, "NAME", 1),
                   juce::String ("Sound saved to Vaultbay Library position ") + text + " - NAME");
    EXPECT_EQ (SoundSaving::poolSavedText (0, "NAME", 1), "Sound saved to Sound Pool position 001 - NAME");
}

TEST (TagPanel, ASavedSlotStaysTakenUntilAListingShowsIt)
{
    // Accepts every request and does nothing, not even when a new listing is asked for. The pool's
    // entries therefore change only where the test sets them.
    struct Recorder : MachineSoundPoolIfc
    {
        bool saveTrackSoundToPool (int, int) override { return true; }
        bool loadPoolSoundToTrack (int, int) override { return true; }
        bool removePoolSound (int) override { return true; }
        void updateSoundPoolAsync() override {}
    } ifc;
    SoundPool pool (&ifc);
    pool.setEntries (std::vector<SoundPool::Entry> (128));
    ASSERT_TRUE (pool.saveTrackSound (0, 3));
    // A listing the instrument answered before the save reached it: slot 3 still looks free.
    pool.setEntries (std::vector<SoundPool::Entry> (128));
    // The reservation has to outlast this listing, or the next save would choose slot 3 again and
    // overwrite the sound on its way there.
    EXPECT_TRUE (pool.isReserved (3));
    std::vector<SoundPool::Entry> after (128);
    // The entry now shows a sound in slot 3, which is what ends the reservation.
    after[3] = { true, false, 3, "SAVED", 0 };
    pool.setEntries (after);
    EXPECT_FALSE (pool.isReserved (3));
    ASSERT_TRUE (pool.saveTrackSound (0, 4));
    // No listing comes between the save and the clear, so the reservation is removed by clearSlot
    // itself.
    ASSERT_TRUE (pool.clearSlot (4));
    EXPECT_FALSE (pool.isReserved (4)) << "a cleared slot is free again";
}

TEST (SoundNamePanel, SaveCallOutPointsAtTheSaveButtonInTheMainContentAtEveryZoom)
{
    auto rig = startedRig ({});
    for (const float zoom : { 0.8f, 1.4f })
    {
        juce::Component editor;
        editor.setSize (1200, 900);
        MainContentBase content;
        content.setBounds (0, 0, 1000, 700);
        // The zoom is a transform on the content only, so the panel and the call-out inside it
        // keep unzoomed coordinates. The loop takes one factor below 1 and one above.
        content.setTransform (juce::AffineTransform::scale (zoom));
        editor.addAndMakeVisible (content);
        SoundNamePanel panel (rig->processor(), track);
        panel.setBounds (300, 200, 288, 140);
        content.addAndMakeVisible (panel);

        auto* callback = dynamic_cast<CustomCallOutBoxCallback*> (panel.showSavePanel());
        ASSERT_NE (callback, nullptr);
        // As a child of the content the call-out is zoomed along with the button it points at.
        EXPECT_EQ (callback->callout.getParentComponent(), &content) << zoom;
        EXPECT_NE (dynamic_cast<TagPanel*> (callback->content.get()), nullptr);
        EXPECT_TRUE (callback->isTimerRunning());
        EXPECT_EQ (callback->getTimerInterval(), 200);
        EXPECT_TRUE (callback->callout.isCurrentlyModal());
        // The arrow's tip touches the Save button's area in the content's own (unzoomed) space.
        const auto save = R (300 + 136, 200 + 8, 44, 28).toFloat().expanded (1.0f);
        EXPECT_TRUE (save.contains (callback->callout.getTargetPoint())) << zoom << ": " << callback->callout.getTargetPoint().toString();
        // The call-out is a child of the content, which ends with this pass of the loop. Its modal
        // state is ended and the posted messages delivered while the content still exists.
        callback->callout.exitModalState (0);
        EXPECT_TRUE (deliverPostedMessages());
    }
}
