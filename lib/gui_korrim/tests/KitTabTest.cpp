/*
 * Tests the kit page against a simulated instrument: its layout, the buttons that send kit
 * commands, the load menu, saving to an empty slot and editing the name. A button's triggerClick
 * only posts a message, so the tests call deliverPostedMessages and then wait until the
 * transaction shows up at the instrument. Small helpers sort that traffic by command and data
 * type: 13 for kit commands, 41 for the list of kit names and 15 for the record that carries the
 * current kit's name. Tests that expect nothing to happen compare the counts before and after.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/KitTab.h"
#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/MixerPanel.h"
#include "gui_korrim/PerformancePanel.h"
#include "gui_korrim/ScenePanel.h"
#include "gui_korrim/VoiceRoutingPanel.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"
#include "zandorix/NotificationManager.h"

namespace tltest
{
using namespace Korrim;

namespace
{
// Copies the kit commands in the order the instrument got them, so tests can check both their
// number and their sequence.
std::vector<TlSim::PortTransaction> kitCommands (SimKorrim::KorrimDevice& d)
{
    std::vector<TlSim::PortTransaction> out;
    for (const auto& t : d.storageCommands())
        if (t.dataType == 13)
            out.push_back (t);
    return out;
}

// Counts the read requests (command 0x20) for one data type. Tests compare two counts, because
// reads made at the start are included.
std::size_t readsOf (SimKorrim::KorrimDevice& d, std::uint8_t dataType)
{
    std::size_t n = 0;
    for (const auto& t : d.port().receivedWithCommand (0x20))
        n += t.dataType == dataType ? 1 : 0;
    return n;
}

// The same count for writes, command 0x10.
std::size_t writesOf (SimKorrim::KorrimDevice& d, std::uint8_t dataType)
{
    std::size_t n = 0;
    for (const auto& t : d.port().receivedWithCommand (0x10))
        n += t.dataType == dataType ? 1 : 0;
    return n;
}

/** A kit name listing with the first `filled` slots named. */
SimKorrim::Bytes kitListing (int filled)
{
    // 128 slots of 16 bytes, slot i starting at byte i * 16. Slots left at zero come out as
    // unnamed, and even "KIT 128" with its 7 characters stays inside its slot.
    SimKorrim::Bytes b (128 * 16, 0);
    for (int i = 0; i < filled; ++i)
    {
        const auto name = "KIT " + std::to_string (i + 1);
        std::copy (name.begin(), name.end(), b.begin() + i * 16);
    }
    return b;
}

// Asks the model, not the name field, so a test can compare the two.
juce::String kitName (KorrimEditorRig& rig)
{
    juce::String name;
    rig.model().getKit().getStringValue (Kit_Name, name);
    return name;
}

// The rig is declared first, so it exists before the tab takes its processor and is destroyed
// after the tab.
struct KitTabFixture
{
    explicit KitTabFixture (KorrimEditorRigOptions options = {}) : rig (startedRig (std::move (options))), tab (rig->processor())
    {
        tab.setBounds (0, 0, 1200, 650);
        rig->tick();
    }
    std::unique_ptr<KorrimEditorRig> rig;
    KitTab tab;
};
} // namespace

// Pins the positions at 1200 by 650. The buttons are 72 wide at a pitch of 80, starting at x =
// 234. The panels keep a gap of 4 between them: the mixer ends at 802 and routing starts at 806,
// the upper row ends at 336 and the lower starts at 340.
TEST (KitTab, LayoutPanelsAndTheirPages)
{
    KitTabFixture f;
    auto& t = f.tab;
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &t.caption, { 8, 8, 22, 50 } },
        { t.nameField.get(), { 34, 18, 192, 30 } },
        { t.loadButton.get(), { 234, 18, 72, 30 } },
        { t.reloadButton.get(), { 314, 18, 72, 30 } },
        { t.saveButton.get(), { 394, 18, 72, 30 } },
        { t.clearButton.get(), { 474, 18, 72, 30 } },
        { t.saveToEmptyButton.get(), { 554, 18, 72, 30 } },
        { &t.mixerPanel, { 6, 60, 796, 276 } },
        { &t.routingPanel, { 806, 60, 388, 276 } },
        { &t.scenesPanel, { 6, 340, 592, 256 } },
        { &t.performancePanel, { 602, 340, 592, 256 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getName();

    const struct
    {
        Zandorix::StaticPanel& panel;
        const char* title;
        HasHue* page;
        int hue;
    } panels[] = {
        { t.routingPanel, "VOICE ROUTING", t.routing, 4 },
        { t.scenesPanel, "SCENES MACROS", t.scenes, 6 },
        { t.performancePanel, "PERFORMANCE MACROS", t.performance, 8 },
        { t.mixerPanel, "LEVEL MIXER", t.mixer, 4 },
    };
    for (const auto& p : panels)
    {
        EXPECT_EQ (p.panel.getHeading().getText(), p.title);
        EXPECT_EQ (p.page->hue, p.hue) << p.title;
        // The page and the panel's content must be one object seen through two base classes, which
        // is why the check casts across from HasHue to Component.
        EXPECT_EQ (dynamic_cast<juce::Component*> (p.page), p.panel.getContent()) << p.title;
    }
    EXPECT_EQ (t.saveToEmptyButton->getTooltip(), "Save kit to an empty slot");
    EXPECT_EQ (t.nameField->getTooltip(), "Change the name of your kit. ENTER to confirm, ESC to cancel.");
    // Clicking a button must not take the keyboard focus from the control that has it.
    for (auto* b : { t.reloadButton.get(), t.saveButton.get(), t.clearButton.get(), t.loadButton.get(), t.saveToEmptyButton.get() })
        EXPECT_FALSE (b->getWantsKeyboardFocus());

    // Rows shrink to what remains and never below zero.
    for (auto size : { juce::Point<int> { 1200, 400 }, juce::Point<int> { 300, 100 }, juce::Point<int> { 0, 0 } })
    {
        t.setSize (size.x, size.y);
        for (auto* c : t.getChildren())
        {
            EXPECT_GE (c->getWidth(), 0) << size.toString();
            EXPECT_GE (c->getHeight(), 0) << size.toString();
        }
    }
    t.setSize (1200, 400);
    EXPECT_EQ (t.mixerPanel.getHeight(), 276);
    EXPECT_EQ (t.scenesPanel.getHeight(), 9); // 400 - 107 - 280 = 13 left for the third row, less the gap
}

// Each of the three buttons must send exactly one command without argument or payload: 64 for
// reload, 65 for save and 66 for clear.
TEST (KitTab, CommandsReachTheInstrument)
{
    KitTabFixture f;
    auto& d = f.rig->device;
    const auto namesRead = readsOf (d, 41);

    f.tab.reloadButton->triggerClick();
    f.tab.saveButton->triggerClick();
    f.tab.clearButton->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    // Waits for at least three commands, and the exact count is checked afterwards, so a surplus
    // command fails instead of ending the wait.
    ASSERT_TRUE (waitUntil ([&] { return kitCommands (d).size() >= 3; }));
    const auto sent = kitCommands (d);
    ASSERT_EQ (sent.size(), 3u);
    const std::uint8_t expected[] = { 64, 65, 66 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sent[i].command, expected[i]);
        EXPECT_EQ (sent[i].argument, 0);
        EXPECT_TRUE (sent[i].payload.empty());
    }
    // "Save" reads the kit names again; the others do not.
    EXPECT_TRUE (waitUntil ([&] { return readsOf (d, 41) == namesRead + 1; }));
    // Once the rig is idle the count is checked again, to catch a second read that came after the
    // first wait had ended.
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (readsOf (d, 41), namesRead + 1);
    // "Clear" brings the instrument's empty kit back.
    EXPECT_TRUE (waitUntil ([&] { return kitName (*f.rig) == "NEW KIT"; }));
}

// Goes through the menu's structure first, then answers it with different results and checks which
// command, if any, goes out.
TEST (KitTab, LoadMenuListsTheKitsAndLoadsTheChosenOne)
{
    KitTabFixture f;
    auto& d = f.rig->device;
    // Makes slot 36 the active kit, so that the ticks can be checked somewhere other than in the
    // first block.
    d.loadKit (36, d.record (13, 0));
    ASSERT_TRUE (waitUntil ([&] { return f.rig->model().getActiveKitIndex() == 36; }));

    // The 128 kits are split into eight submenus of sixteen. Index 36 lies in block 2, "33 - 48",
    // so that submenu and its item with ID 37 are the ticked ones.
    const auto menu = f.tab.buildKitMenu();
    int block = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++block)
    {
        const auto& sub = it.getItem();
        EXPECT_EQ (sub.text, juce::String (block * 16 + 1) + " - " + juce::String (block * 16 + 16));
        ASSERT_NE (sub.subMenu, nullptr);
        EXPECT_EQ (sub.isTicked, block == 2) << sub.text;
        int i = block * 16;
        for (juce::PopupMenu::MenuItemIterator items (*sub.subMenu); items.next(); ++i)
        {
            const auto& item = items.getItem();
            // IDs start at 1 because a PopupMenu returns 0 when it is dismissed.
            EXPECT_EQ (item.itemID, i + 1);
            EXPECT_EQ (item.text, f.rig->model().getKitName (i));
            EXPECT_EQ (item.isTicked, i == 36) << i;
        }
        EXPECT_EQ (i, block * 16 + 16);
    }
    EXPECT_EQ (block, 8);
    EXPECT_EQ (f.rig->model().getKitName (0), "001 NEW KIT");
    EXPECT_EQ (f.rig->model().getKitName (39), "040 --");

    // Taken before the dismissed menus: the later check for before + 1 then also proves that none
    // of them sent anything.
    const auto before = kitCommands (d).size();
    for (int result : { 0, -1, 129 })
    {
        // Dismissed, or no item of the menu: nothing is sent.
        ScopedMenuRunner dismiss ([result] (juce::PopupMenu&) { return result; });
        f.tab.loadButton->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    bool toggledWhileOpen = false;
    {
        ScopedMenuRunner choose (
            [&] (juce::PopupMenu&)
            {
                // The load button stays lit while its menu is open and must be off again once the
                // menu has closed.
                toggledWhileOpen = f.tab.loadButton->getToggleState();
                return 40;
            });
        f.tab.loadButton->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
    }
    EXPECT_TRUE (toggledWhileOpen);
    EXPECT_FALSE (f.tab.loadButton->getToggleState());
    ASSERT_TRUE (waitUntil ([&] { return kitCommands (d).size() == before + 1; }));
    EXPECT_EQ (kitCommands (d).back().command, 67);
    // The menu's result counts from 1 and the command's argument from 0, so item 40 loads slot 39.
    EXPECT_EQ (kitCommands (d).back().argument, 39);
    EXPECT_TRUE (waitUntil ([&] { return f.rig->model().getActiveKitIndex() == 39; }));

    // The first and the last kit of the menu load slots 0 and 127.
    for (const auto& [result, slot] : { std::pair { 1, 0 }, std::pair { 128, 127 } })
    {
        SCOPED_TRACE (result);
        const auto sent = kitCommands (d).size();
        {
            // The init-capture makes a plain copy, since a lambda in C++17 can't capture a
            // structured binding by name.
            ScopedMenuRunner choose ([result = result] (juce::PopupMenu&) { return result; });
            f.tab.loadButton->triggerClick();
            EXPECT_TRUE (deliverPostedMessages());
        }
        ASSERT_TRUE (waitUntil ([&] { return kitCommands (d).size() == sent + 1; }));
        EXPECT_EQ (kitCommands (d).back().command, 67);
        EXPECT_EQ (kitCommands (d).back().argument, slot);
        // Waits for the load to come back to the model, so that the next round starts from a
        // settled state.
        EXPECT_TRUE (waitUntil ([&, slot = slot] { return f.rig->model().getActiveKitIndex() == slot; }));
    }
}

// Fills the first slots of the list and expects the save to go to the one after them: with 5 named
// kits that is index 5, the sixth slot. 0 and 127 test the two ends, and with 128 there is no slot
// left.
TEST (KitTab, SaveToEmptyTakesTheFirstSlotListedAsFree)
{
    const struct
    {
        int filled;
        int slot; // -1: nothing is sent
    } cases[] = { { 5, 5 }, { 0, 0 }, { 127, 127 }, { 128, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.filled);
        KorrimEditorRigOptions options;
        options.prepareDevice = [&c] (SimKorrim::KorrimDevice& d) { d.setRecord (41, 0, kitListing (c.filled)); };
        KitTabFixture f (options);
        auto& d = f.rig->device;
        // The click has to wait for the complete list, as without it no slot counts as free.
        ASSERT_TRUE (waitUntil ([&] { return f.rig->model().getKitNames().size() == 128; }));
        const auto namesRead = readsOf (d, 41);
        f.tab.saveToEmptyButton->triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
        if (c.slot < 0)
        {
            // With no free slot nothing may be sent, and the user gets a notification instead.
            EXPECT_TRUE (kitCommands (d).empty());
            const auto notes = f.rig->processor().getNotificationManager().getVisibleNotifications();
            ASSERT_FALSE (notes.empty()) << "a full list is said so";
            EXPECT_EQ (notes.back()->getText(), KitTab::kitsFullText);
            continue;
        }
        ASSERT_TRUE (waitUntil ([&] { return kitCommands (d).size() == 1; }));
        // Command 68 carries the target slot, counted from 0.
        EXPECT_EQ (kitCommands (d)[0].command, 68);
        EXPECT_EQ (kitCommands (d)[0].argument, c.slot);
        // The save must be followed by a new read of the names, or the slot just used would still
        // be listed as free.
        EXPECT_TRUE (waitUntil ([&] { return readsOf (d, 41) == namesRead + 1; }));
        // Only the end is compared, because the listed name starts with the slot number.
        EXPECT_TRUE (waitUntil ([&] { return f.rig->model().getKitName (c.slot).endsWith ("NEW KIT"); }));
    }
}

TEST (KitTab, SaveToEmptyBeforeTheKitListHasComeSaysSoAndSendsNothing)
{
    // An instrument that never links: the editor has no list of its kits.
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { d.setLinked (false); };
    // Built directly and not through startedRig, which would report a failure since nothing can be
    // read here.
    KorrimEditorRig rig (options);
    KitTab tab (rig.processor());
    tab.setBounds (0, 0, 1200, 650);
    // The precondition of the test: no names at all, which must lead to a different message than a
    // full list.
    ASSERT_TRUE (rig.model().getKitNames().isEmpty());
    tab.saveToEmptyButton->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (kitCommands (rig.device).empty());
    const auto notes = rig.processor().getNotificationManager().getVisibleNotifications();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->getText(), KitTab::kitListUnreadText);
    EXPECT_EQ (notes[0]->getButtons(), Notification::Buttons::Close);
}

TEST (KitTab, FreeSlotRule)
{
    // Only an entry whose name reads "--" is free; without the full list nothing is.
    auto listed = [] (std::initializer_list<const char*> first)
    {
        juce::StringArray names;
        for (auto* n : first)
            names.add (n);
        // Pads the list to 128 entries with names that are not free, so a case's answer depends
        // only on the entries it gives.
        for (int i = names.size(); i < 128; ++i)
            names.add (juce::String::formatted ("%03d KIT", i + 1));
        return names;
    };
    const struct
    {
        juce::StringArray names;
        int slot;
    } cases[] = {
        { {}, -1 },                               // before the list has arrived
        { listed ({ "001 A", "002 --" }), 1 },    //
        { listed ({ "--" }), 0 },                 // four characters or fewer are tested whole
        { listed ({ "001 ", "", "003 X" }), -1 }, // empty names are kits too
        { listed ({ "001 A", "002 ---", "003 --" }), 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KitTab::firstEmptySlot (c.names), c.slot) << c.names.joinIntoString ("|").substring (0, 40);
    // An entry reads "--" here, yet the list has only 127 names, so the answer must still be -1: a
    // list that is not complete is not used.
    auto short127 = listed ({});
    short127.remove (127);
    short127.set (100, "101 --");
    EXPECT_EQ (KitTab::firstEmptySlot (short127), -1);
}

// Covers both directions of the name field. A name from the instrument is shown without a write,
// and a typed name is cleaned up, stored and sent, or refused.
TEST (KitTab, NameFieldFollowsTheKitAndSendsEdits)
{
    KitTabFixture f;
    auto& d = f.rig->device;
    f.rig->tick (2);
    EXPECT_EQ (f.tab.nameField->getText(), "NEW KIT");
    // Anything still posted is handled before the baseline, so it can't be counted as a write
    // caused by the new name.
    EXPECT_TRUE (deliverPostedMessages());
    const auto before = writesOf (d, 15);

    // A name from the instrument is shown, never written back.
    f.rig->model().getKit().setStringValueFromMachine (Kit_Name, "HOUSE BASICS");
    f.rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (f.tab.nameField->getText(), "HOUSE BASICS");
    EXPECT_EQ (writesOf (d, 15), before);

    // Lower case becomes upper case and 22 letters are cut to 16. The empty text and the one made
    // of a euro sign and braces are refused.
    const struct
    {
        const char* typed;
        const char* sent; // nullptr: refused, the shown name stays
    } cases[] = {
        { "MY KIT", "MY KIT" }, { "lower case", "LOWER CASE" }, { "ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOP" },
        { "", nullptr },        { "\xe2\x82\xac{}", nullptr },
    };
    // Carried from case to case: after a refusal the field must still show the last accepted name,
    // here "ABCDEFGHIJKLMNOP".
    juce::String expected = "HOUSE BASICS";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto writes = writesOf (d, 15);
        // The text is passed as UTF-8 explicitly, because a juce::String made from a plain char
        // pointer expects ASCII.
        f.tab.nameField->setText (juce::CharPointer_UTF8 (c.typed), juce::sendNotificationSync);
        if (c.sent != nullptr)
            expected = c.sent;
        EXPECT_EQ (f.tab.nameField->getText(), expected);
        EXPECT_EQ (kitName (*f.rig), expected);
        if (c.sent != nullptr)
        {
            ASSERT_TRUE (waitUntil ([&] { return writesOf (d, 15) > writes; }));
            const auto setup = d.record (15, 0);
            ASSERT_GE (setup.size(), 16u);
            // The name fills the first 16 bytes of the record, and one of full length has no
            // terminating zero, so the search for the end is limited to 16.
            EXPECT_EQ (
                std::string (reinterpret_cast<const char*> (setup.data()), strnlen (reinterpret_cast<const char*> (setup.data()), 16)),
                c.sent);
        }
        else
        {
            // A write that was only posted would go unnoticed without this.
            EXPECT_TRUE (deliverPostedMessages());
            EXPECT_EQ (writesOf (d, 15), writes);
        }
    }
}

TEST (KitTab, EnterSendsTheEditedNameEscapeKeepsTheOld)
{
    KitTabFixture f;
    auto& d = f.rig->device;
    // On screen, so that the editor keeps the keyboard focus while the key goes in.
    f.tab.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.tab.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return f.tab.isShowing() && f.tab.getPeer() != nullptr; }, 5000));
    f.tab.toFront (true);
    f.rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    auto& field = *f.tab.nameField;
    // The order matters: Escape comes first because it expects the original "NEW KIT", which the
    // second case replaces with "KEPT".
    const struct
    {
        int key;
        const char* typed;
        const char* shown;
    } cases[] = { { juce::KeyPress::escapeKey, "DISCARDED", "NEW KIT" }, { juce::KeyPress::returnKey, "kept", "KEPT" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto writes = writesOf (d, 15);
        field.showEditor();
        auto* editor = field.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The typed text replaces the shown name instead of being added to it, as the expected
        // "KEPT" shows.
        editor->insertTextAtCaret (c.typed); // through the field's input filter
        // Return and Escape close the editor, so the pointer must not be used after this; the
        // field is asked again below.
        editor->keyPressed (juce::KeyPress (c.key));
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (field.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (field.getText(), c.shown);
        EXPECT_EQ (kitName (*f.rig), c.shown);
        if (c.key == juce::KeyPress::escapeKey)
        {
            EXPECT_EQ (writesOf (d, 15), writes);
        }
        else
        {
            EXPECT_TRUE (waitUntil ([&] { return writesOf (d, 15) > writes; }));
        }
    }
    // Takes the tab off the desktop while both it and the rig still exist.
    f.tab.removeFromDesktop();
}

// Compares the whole page with its stored picture, with the instrument filled from the fixed
// showcase.
TEST (KitTab, ShowcaseMatchesGolden)
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    auto rig = startedRig (options);
    KitTab tab (rig->processor());
    tab.setBounds (0, 0, 1200, 650);
    // The values must have reached the controls before the picture is taken.
    rig->tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    expectMatchesGolden (RenderHarness::snapshot (tab, 1200, 650), "KorrimKitTab");
}
} // namespace tltest

namespace tltest
{
using namespace Korrim;

// Kit names of random bytes: every entry is listed under its number, the field shows only what the
// instrument's set can show, and nothing crashes.
TEST (RandomFixtureE2E, KitTabTakesAnyKitNameList)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE (seed);
        KorrimEditorRigOptions options;
        options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d)
        {
            SimKorrim::applyRandomFixture (d, seed);
            SimKorrim::Bytes listing (128 * 16);
            // Multiplying the seed sets the three starting values far apart. Unsigned arithmetic
            // wraps by definition, so a seed gives the same listing everywhere.
            std::uint32_t x = seed * 2654435761u;
            // Takes the top byte of each step, because the low bits of such a generator repeat
            // after a short period.
            for (auto& b : listing)
                b = static_cast<std::uint8_t> ((x = x * 1103515245u + 12345u) >> 24);
            d.setRecord (41, 0, listing);
        };
        auto rig = startedRig (options);
        KitTab tab (rig->processor());
        tab.setBounds (0, 0, 1200, 650);
        rig->tick (3);
        // The picture is not kept; painting the page with these names is the test.
        RenderHarness::snapshot (tab, 1200, 650);
        int items = 0;
        const auto menu = tab.buildKitMenu();
        // The iterator also walks into the submenus, so it returns their parent entries too; those
        // are skipped and only kits are counted.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu == nullptr)
            {
                // The number in front must be the position in the list, whatever the bytes of the
                // name are.
                EXPECT_TRUE (it.getItem().text.startsWith (juce::String::formatted ("%03d ", items + 1))) << it.getItem().text;
                ++items;
            }
        EXPECT_EQ (items, 128);
        // Random names may leave no slot free, so -1 is accepted; any other answer has to point at
        // an entry that is listed as free.
        const int free = KitTab::firstEmptySlot (rig->model().getKitNames());
        EXPECT_TRUE (free == -1 || rig->model().getKitName (free).endsWith (" --"));
    }
}
} // namespace tltest
