/*
 * Drives the kit name strip against a simulated instrument and checks what it sends, what it shows
 * and where its parts sit. Tests put name listings straight into the model, call the strip's
 * handlers and read the commands the device has recorded. Sending is asynchronous, so a test notes
 * how many commands are recorded before it acts and waits for new ones from there. Where nothing
 * may be sent, a reload follows as a marker: it has to be the first thing that arrives. The last
 * test also covers the tab around the strip.
 */
#include "VessikTestEnvironment.h"

#include "gui_machine/MenuRunner.h"
#include "gui_vessik/KitTab.h"
#include "gui_vessik/MixerPanel.h"
#include "gui_vessik/PerformancePanel.h"
#include "gui_vessik/PolyConfig.h"
#include "gui_vessik/VoiceRouting.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

#include <cstring>

namespace tltest
{
using namespace Vessik;

namespace
{
// Storage commands of other data types are recorded in the same list; filtering on this value
// keeps them out of the counts.
constexpr std::uint8_t kitDataType = 13;

class KitNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = startedVessikRig();
        strip = std::make_unique<KitName> (rig->processor());
        // The same bounds the tab gives the strip at a width of 700, as the layout test below
        // confirms.
        strip->setBounds (6, 12, 688, 64);
    }

    Kit& kit() { return rig->model().getKit(); }

    /** Hands the model a kit name listing, as its listing job would. */
    void giveListing (const std::function<void (TlAsyncKitNameListing&)>& fill)
    {
        auto listing = std::make_shared<TlAsyncKitNameListing>();
        // Slots a test does not name must read as empty names, so the whole record is zeroed
        // before it is filled.
        std::memset (listing.get(), 0, sizeof (TlAsyncKitNameListing));
        fill (*listing);
        rig->model().handleResult (RecordPtr<TlAsyncKitNameListing> (listing));
    }

    static juce::String nameOf (const MachineDataObject& object)
    {
        juce::String text;
        object.getStringValue (Kit_Name, text);
        return text;
    }

    // A text shorter than the slot is padded with zeros; one that fills the slot is left without a
    // terminating zero.
    static void name (TlAsyncKitNameListing& l, int slot, const char* text) { std::strncpy (l.names[slot], text, sizeof (l.names[slot])); }

    /** The kit commands the instrument received from `from` on, once `count` of them have arrived. */
    std::vector<TlSim::PortTransaction> commandsAfter (std::size_t from, std::size_t count)
    {
        std::vector<TlSim::PortTransaction> kitCommands;
        // The wait may run out without the count being reached, and its result is dropped. Callers
        // therefore assert the size before they index. More than `count` commands can come back
        // when several arrived together.
        waitUntil (
            [&]
            {
                // The condition runs again on each poll and reads the whole list anew, so without
                // clearing, a command would be counted repeatedly.
                kitCommands.clear();
                const auto all = rig->device.storageCommands();
                // `from` counts commands of all types, so it has to be taken from
                // storageCommands().size() and not from an earlier filtered result.
                for (std::size_t i = from; i < all.size(); ++i)
                    if (all[i].dataType == kitDataType)
                        kitCommands.push_back (all[i]);
                return kitCommands.size() >= count;
            },
            5000);
        return kitCommands;
    }

    // Declared before the strip and so destroyed after it: the strip is built on this rig's
    // processor.
    std::unique_ptr<VessikEditorRig> rig;
    std::unique_ptr<KitName> strip;
};
} // namespace

TEST_F (KitNameTest, ButtonsSendTheKitCommandsThroughTheChannelsCounter)
{
    const auto from = rig->device.storageCommands().size();
    // The simulated instrument holds kits in slots 0..7 and nothing above: slot 8 is the first free one.
    for (auto* b : { &strip->reloadButton, &strip->saveButton, &strip->clearButton, &strip->saveToEmptyButton })
        strip->buttonClicked (b);
    const auto got = commandsAfter (from, 4);
    ASSERT_EQ (got.size(), 4u);
    struct Expected
    {
        std::uint8_t command;
        std::uint16_t argument;
    };
    // In the order of the clicks: reload, save, clear, save to empty. The first three carry no
    // slot; the last carries the zero-based free slot.
    const Expected expected[] = { { 64, 0 }, { 65, 0 }, { 66, 0 }, { 68, 8 } };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (got[i].command, expected[i].command) << i;
        EXPECT_EQ (got[i].argument, expected[i].argument) << i;
        EXPECT_TRUE (got[i].payload.empty()) << i;
        // The first command has no predecessor, and i - 1 would wrap around.
        if (i > 0)
        {
            // The number has to rise but need not rise by one, so commands of other types may lie
            // in between.
            EXPECT_GT (got[i].seqNr, got[i - 1].seqNr) << "one counter for every sender";
        }
    }
    // The kit saved to slot 8 shows in the listing read again afterwards.
    EXPECT_TRUE (waitUntil ([&] { return rig->model().getKitNames()[8].isNotEmpty(); }, 5000));
}

TEST_F (KitNameTest, SaveToEmptyTakesTheFirstSlotListedEmptyOrDashes)
{
    // Fills all 128 slots with one name and then replaces the given ones, so that a case states
    // its exceptions alone.
    auto listing = [] (std::initializer_list<std::pair<int, const char*>> except, const char* others)
    {
        juce::StringArray names;
        for (int i = 0; i < 128; ++i)
            names.add (others);
        for (const auto& [slot, text] : except)
            names.set (slot, text);
        return names;
    };
    struct Case
    {
        const char* what;
        juce::StringArray names;
        int expected;
    };
    // The lowest free slot wins: with 5 reading "--" and 6 empty the answer is 5. Only an empty
    // name or exactly "--" is free, so "--A" in slot 3 is passed over for slot 9, and "- -" counts
    // as a name. A listing of two names covers slots 0 and 1, which makes 2 the first one not
    // listed. With nothing free the result is -1.
    const Case cases[] = {
        { "slots 0-4 named, 5 reads --", listing ({ { 5, "--" }, { 6, "" } }, "KIT"), 5 },
        { "slot 0 empty", listing ({ { 0, "" } }, "KIT"), 0 },
        { "only the last free", listing ({ { 127, "" } }, "- -"), 127 },
        { "a name that merely starts with dashes", listing ({ { 3, "--A" }, { 9, "--" } }, "KIT"), 9 },
        { "every slot named", listing ({}, "FULL"), -1 },
        { "a short listing: the first slot not listed", juce::StringArray ({ "A", "B" }), 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KitName::firstFreeSlot (c.names), c.expected) << c.what;
}

TEST_F (KitNameTest, SaveToEmptySendsTheFreeSlotAtTheInstrument)
{
    giveListing (
        [] (TlAsyncKitNameListing& l)
        {
            for (int i = 0; i < 128; ++i)
                name (l, i, i == 5 ? "--" : "KIT");
        });
    const auto from = rig->device.storageCommands().size();
    strip->buttonClicked (&strip->saveToEmptyButton);
    const auto got = commandsAfter (from, 1);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].command, 68);
    // The argument is the zero-based slot, as in the listing.
    EXPECT_EQ (got[0].argument, 5);
}

TEST_F (KitNameTest, SaveToEmptyWithEverySlotNamedSendsNothing)
{
    giveListing (
        [] (TlAsyncKitNameListing& l)
        {
            for (int i = 0; i < 128; ++i)
                name (l, i, "FULL");
        });
    const auto from = rig->device.storageCommands().size();
    strip->buttonClicked (&strip->saveToEmptyButton);
    strip->buttonClicked (&strip->reloadButton); // a marker that does arrive
    const auto got = commandsAfter (from, 1);
    // Had the save sent anything, it would stand before the marker, and either the count or the
    // command below would differ.
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].command, 64);
}

TEST_F (KitNameTest, LoadMenuListsEverySlotAndTicksTheActiveKit)
{
    giveListing (
        [] (TlAsyncKitNameListing& l)
        {
            name (l, 0, "FIRST");
            name (l, 17, "ACTIVE");
            name (l, 18, "--");
            std::memcpy (l.names[19], "SIXTEEN CHARS!!!", 16); // no terminating zero
            name (l, 20, "CAF\xc9");                           // a byte above 127
        });
    // The cast picks the overload that takes the active slot; a plain int is not the type the
    // model receives it in.
    rig->model().handleResult (static_cast<signed char> (17));

    const auto menu = strip->buildLoadMenu();
    // In these lines ">" marks a sub menu and "*" a tick. Slot 17 is shown as number 18, so the
    // heading "17 - 32" is ticked along with the slot's own item.
    EXPECT_EQ (menuLines (menu),
               juce::StringArray ({ "1 - 16>", "17 - 32>*", "33 - 48>", "49 - 64>", "65 - 80>", "81 - 96>", "97 - 112>", "113 - 128>" }));
    const auto* second = findSubMenu (menu, "17 - 32");
    ASSERT_NE (second, nullptr);
    const auto lines = menuLines (*second);
    // The 16 lines are slots 16 to 31, so lines[1] is slot 17. Slot 16 was left zeroed and reads
    // "empty".
    ASSERT_EQ (lines.size(), 16);
    EXPECT_EQ (lines[0], "empty");
    EXPECT_EQ (lines[1], "ACTIVE*");
    EXPECT_EQ (lines[2], "--");
    EXPECT_EQ (lines[3], "SIXTEEN CHARS!!!");
    // How the last byte is shown is left open; it must not spoil the letters before it.
    EXPECT_TRUE (lines[4].startsWith ("CAF")) << lines[4];
    // An item's id is its slot plus one, because a popup menu returns 0 when it is dismissed. Slot
    // 16 has id 17 and slot 127 has id 128.
    EXPECT_EQ (itemsWithIds (*second)[0], "17 empty");
    EXPECT_EQ (itemsWithIds (*findSubMenu (menu, "113 - 128"))[15], "128 empty");
    EXPECT_EQ (menuLines (*findSubMenu (menu, "1 - 16"))[0], "FIRST");

    // The third item of "33 - 48" loads slot 34; the button shows pressed while the menu is up.
    const auto from = rig->device.storageCommands().size();
    {
        bool toggledWhileShown = false;
        // The runner stands in for showing the menu: it is handed the menu and returns the id that
        // counts as chosen.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                toggledWhileShown = strip->loadButton.getToggleState();
                // The line starts with the id, so "35 empty" yields 35, which the strip turns into
                // slot 34.
                return itemsWithIds (*findSubMenu (m, "33 - 48"))[2].getIntValue();
            });
        strip->buttonClicked (&strip->loadButton);
        EXPECT_TRUE (toggledWhileShown);
        EXPECT_FALSE (strip->loadButton.getToggleState());
    }
    {
        // Returning 0 is the same as closing the menu without a choice; no load may follow from
        // it.
        ScopedMenuRunner dismissed ([] (juce::PopupMenu&) { return 0; });
        strip->showLoadMenu();
    }
    strip->buttonClicked (&strip->reloadButton); // the marker after the dismissed menu
    // The two expected commands are the load and the marker, so a command from the dismissed menu
    // would stand between them.
    const auto got = commandsAfter (from, 2);
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (got[0].command, 67);
    EXPECT_EQ (got[0].argument, 34);
    EXPECT_EQ (got[1].command, 64);
}

TEST_F (KitNameTest, AnActiveIndexOutsideTheSlotsTicksNothing)
{
    // Stored as a signed char, 128 becomes -128 and 200 becomes -56, so 127 is the one index here
    // that names a slot.
    for (const int active : { -1, -16, 127, 128, 200 })
    {
        rig->model().handleResult (static_cast<signed char> (active));
        const auto menu = strip->buildLoadMenu();
        int ticked = 0;
        // The iterator descends into the sub menus, so ticks on headings and on slots are both
        // counted.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            ticked += it.getItem().isTicked ? 1 : 0;
        const int index = static_cast<signed char> (active);
        // A valid slot gives two ticks: its own item and the heading of its block of sixteen.
        EXPECT_EQ (ticked, index >= 0 && index < 128 ? 2 : 0) << active;
    }
}

TEST_F (KitNameTest, WithoutADeviceInterfaceNothingIsSent)
{
    // Kept so that the kit can be connected again before the marker is sent.
    auto* model = kit().getInterface();
    kit().setInterface (nullptr);
    const auto from = rig->device.storageCommands().size();
    int shown = 0;
    {
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                for (juce::PopupMenu::MenuItemIterator it (m, true); it.next();)
                    if (it.getItem().subMenu == nullptr)
                        shown += it.getItem().text == "empty" ? 1 : 100;
                // A real choice, not a dismissal, so the load gets as far as sending and has to
                // stop there.
                return 5;
            });
        for (auto* b : { &strip->reloadButton, &strip->saveButton, &strip->clearButton, &strip->loadButton, &strip->saveToEmptyButton })
            strip->buttonClicked (b);
    }
    EXPECT_EQ (shown, 128);
    kit().setInterface (model);
    strip->buttonClicked (&strip->reloadButton);
    const auto got = commandsAfter (from, 1);
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].command, 64);
}

TEST_F (KitNameTest, NameEditsCommitOnEnterOnlyAndRenamesOnTheInstrumentAreNotEchoed)
{
    rig->tick (2);
    juce::String before;
    ASSERT_TRUE (kit().getStringValue (Kit_Name, before));
    EXPECT_EQ (strip->nameEditor.getText(), before);

    // Typed text (set without its change message: a headless label takes that as a loss of focus and
    // commits), then the key, which the editor answers through the message loop.
    auto edit = [this] (const juce::String& text, int key)
    {
        strip->nameEditor.showEditor();
        auto* editor = strip->nameEditor.getCurrentTextEditor();
        // A failed assertion leaves this lambda, not the test around it.
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        editor->keyPressed (juce::KeyPress (key));
        EXPECT_TRUE (waitUntil ([this] { return !strip->nameEditor.isBeingEdited(); }));
    };
    edit ("DISCARDED", juce::KeyPress::escapeKey);
    EXPECT_EQ (nameOf (kit()), before);
    EXPECT_EQ (strip->nameEditor.getText(), before);

    edit ("MY KIT", juce::KeyPress::returnKey);
    EXPECT_EQ (nameOf (kit()), "MY KIT");
    EXPECT_FALSE (strip->nameEditor.isBeingEdited());

    // A rename on the instrument shows without a write going back.
    // The name leaves as the kit setup record.
    ASSERT_TRUE (waitUntil (
        [this]
        {
            // The size is checked before six characters are read from the payload; six is the
            // length of "MY KIT".
            for (const auto& w : rig->device.receivedWrites())
                if (w.dataType == 15 && w.payload.size() >= 6 &&
                    juce::String (reinterpret_cast<const char*> (w.payload.data()), 6) == "MY KIT")
                    return true;
            return false;
        }));

    // A rename on the instrument shows without a write going back: only a marker arrives after it.
    rig->tick (2);
    // Counted after the edits above have gone out, so whatever is recorded from here on stems from
    // the rename or the marker.
    const auto writes = rig->device.receivedWrites().size();
    const auto realtime = rig->numRealtimeWrites();
    ASSERT_TRUE (kit().setStringValueFromMachine (Kit_Name, "FROM DEVICE"));
    rig->tick (2);
    EXPECT_EQ (strip->nameEditor.getText(), "FROM DEVICE");
    kit().setValueFromGui2 (Kit_TrackLevel1, 77 << 8);
    ASSERT_TRUE (rig->waitForRealtimeWrite (realtime, [] (const RealtimeWrite& w) { return w.dataType == 14; }));
    const auto after = rig->device.receivedWrites();
    // Type 15 is the kit setup record that carried the name above; finding it here would mean the
    // rename was sent back.
    for (std::size_t i = writes; i < after.size(); ++i)
        EXPECT_EQ (after[i].dataType, 14) << "only the marker's controller item, no kit setup";
}

TEST_F (KitNameTest, LayoutOfTheStripAndTheTab)
{
    strip->setSize (688, 64);
    EXPECT_EQ (strip->caption.getBounds(), juce::Rectangle<int> (8, 18, 26, 28));
    EXPECT_EQ (strip->nameEditor.getBounds(), juce::Rectangle<int> (34, 18, 200, 28));
    const ActionButton* order[] = { &strip->loadButton, &strip->saveButton, &strip->reloadButton, &strip->clearButton,
                                    &strip->saveToEmptyButton };
    // Steps of 80 are a 76 wide button and a gap of 4. The fifth ends at 244 + 320 + 76 = 640,
    // well inside 688.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (order[i]->getBounds(), juce::Rectangle<int> (244 + 80 * i, 18, 76, 28)) << i;
    EXPECT_EQ (strip->loadButton.getButtonText(), "Load ...");
    EXPECT_EQ (strip->saveToEmptyButton.getTooltip(), "Save kit to an empty slot");
    EXPECT_EQ (strip->nameEditor.getTooltip(), "Enter the name of your kit. ENTER to save. ESCAPE to cancel.");

    // A narrow strip clamps its last buttons to what remains.
    strip->setSize (400, 64);
    EXPECT_EQ (strip->loadButton.getBounds(), juce::Rectangle<int> (244, 18, 76, 28));
    // The usable width ends at 390, so the second button keeps 390 - 324 = 66 of its 76. The third
    // would start at 404 and gets nothing.
    EXPECT_EQ (strip->saveButton.getBounds(), juce::Rectangle<int> (324, 18, 66, 28));
    EXPECT_EQ (strip->reloadButton.getWidth(), 0);
    EXPECT_EQ (strip->saveToEmptyButton.getWidth(), 0);

    KitTab tab (rig->processor());
    tab.setSize (700, 600);
    EXPECT_EQ (tab.kitName.getBounds(), juce::Rectangle<int> (6, 12, 688, 64));
    // Sections are 8 apart. The mixer ends at 338 and the poly section starts at 346; in the left
    // column the routing starts at 84 + 312 + 8 = 404 and ends at 588, level with the poly
    // section.
    EXPECT_EQ (tab.mixerSection.getBounds(), juce::Rectangle<int> (6, 84, 332, 312));
    EXPECT_EQ (tab.routingSection.getBounds(), juce::Rectangle<int> (6, 404, 332, 184));
    EXPECT_EQ (tab.polySection.getBounds(), juce::Rectangle<int> (346, 84, 312, 504));
    EXPECT_EQ (tab.performanceSection.getBounds(), juce::Rectangle<int> (666, 84, 28, 504));
    // The performance section gets what lies between 666 and the tab's width less 6, so 672 is the
    // widest tab that leaves it nothing. Its left edge does not move when the tab gets narrower
    // still.
    for (const int W : { 672, 600, 100 })
    {
        tab.setSize (W, 600);
        EXPECT_EQ (tab.performanceSection.getWidth(), 0) << W;
        EXPECT_EQ (tab.performanceSection.getX(), 666) << W;
    }
    tab.setSize (10, 10);
    for (auto* c : tab.getChildren())
        EXPECT_GE (c->getWidth(), 0);

    EXPECT_EQ (tab.polySection.getHeading().getText(), "POLY CONFIG");
    EXPECT_EQ (tab.mixerSection.getHeading().getText(), "LEVEL MIXER");
    EXPECT_EQ (tab.routingSection.getHeading().getText(), "VOICE ROUTING");
    EXPECT_EQ (tab.performanceSection.getHeading().getText(), "PERFORMANCE");
    EXPECT_EQ (tab.mixerSection.getContent(), tab.mixer);
    EXPECT_EQ (tab.poly->hue, 10);
    EXPECT_EQ (tab.routing->hue, 10);
    EXPECT_EQ (tab.mixer->hue, 10);
    EXPECT_EQ (tab.performance->hue, 12);
}
} // namespace tltest
