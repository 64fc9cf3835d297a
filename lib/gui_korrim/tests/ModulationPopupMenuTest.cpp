/*
 * Checks the modulation popup menu from end to end without opening a window: a scripted runner
 * receives the built menu and answers with an item id. The answer runs through the menu's own
 * result handling into the kit, and rig ticks follow before a test looks at the simulated device's
 * log. Helpers flatten menus into strings and pick a real parameter with a destination, so no test
 * hard-codes a destination number. The ids in play are 0 for dismissed, 1 to 12 for scenes, 13 to
 * 24 for performance macros, 25 for the LFO, 30 for reset, and from 200 and 300 for the velocity
 * and aftertouch slots. The last test covers the parameter group tables by themselves.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/MenuRunner.h"
#include "gui_korrim/ModulationPopupMenu.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
using namespace Korrim;

namespace
{
/** "text" per item, "-" for a separator, "text>" for a sub-menu, "(text)" for a greyed one. */
juce::StringArray topLevel (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.add ("-");
        else if (item.subMenu != nullptr)
        {
            // A sub-menu counts as greyed when none of its items is enabled, so an empty one is
            // shown in brackets too.
            bool any = false;
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                any = any || sub.getItem().isEnabled;
            out.add (any ? item.text + ">" : "(" + item.text + ")");
        }
        else
            out.add (item.text);
    }
    return out;
}

// Gives "id text" for each item of the named sub-menu. The list stays empty when no item has that
// name or the item has no sub-menu, so a size check also proves that the sub-menu exists.
juce::StringArray subItems (const juce::PopupMenu& menu, const juce::String& name)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name && it.getItem().subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                out.add (juce::String (sub.getItem().itemID) + " " + sub.getItem().text);
    return out;
}

/** The first parameter of the prefix that has a modulation destination on the object. */
juce::Identifier modulatable (MachineDataObject& object, const juce::String& prefix, int& dest)
{
    // Destination 0 is passed over, so a hit can't be confused with an unset slot. Without a hit
    // the returned identifier is invalid and dest may hold anything, which is why callers test
    // isValid() before they rely on dest.
    for (const auto* id : allParameterIds())
        if (id->toString().startsWith (prefix) && object.getModulationDestination (*id, dest) && dest > 0)
            return *id;
    return {};
}

int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    // The start value lies outside what a 16-bit field can hold, so a getValue that writes nothing
    // shows up as a failed comparison.
    int v = -99999;
    o.getValue (id, v);
    return v;
}

// Counts the messages in the port's log with command 0x10 and the given data type, starting at
// index from. Here 16 goes with the performance setup and 17 with the scene setup.
std::size_t countWrites (SimKorrim::KorrimDevice& d, std::uint8_t dataType, std::size_t from = 0)
{
    std::size_t n = 0;
    // The log is copied once, so the size and the elements read in the loop belong to the same
    // state even if more messages arrive meanwhile.
    const auto log = d.port().received();
    for (std::size_t i = from; i < log.size(); ++i)
        n += log[i].command == 0x10 && log[i].dataType == dataType ? 1 : 0;
    return n;
}

struct MenuFixture
{
    // The rig must be declared before kit, because members are initialised in declaration order
    // and the reference is taken from the rig's model.
    MenuFixture() : rig (startedRig()), kit (rig->model().getKit()) {}

    /** Shows the menu for a parameter, answering `choice`; returns what the runner saw. */
    juce::PopupMenu choose (ModulationPopupMenu& menu, const juce::Identifier& id, int choice)
    {
        juce::PopupMenu seen;
        // The runner has to be alive when showMenu() is called. It captures seen and choice by
        // reference, and both outlive it.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                // The menu is copied here so that the caller can still inspect it after the
                // callback and showMenu() have returned.
                seen = m;
                return choice;
            });
        menu.setParameterId (id);
        EXPECT_EQ (menu.showMenu(), choice);
        // The ticks give the rig time to pass on what the choice changed before a test counts
        // writes.
        rig->tick (3);
        return seen;
    }

    std::unique_ptr<KorrimEditorRig> rig;
    Kit& kit;
};
} // namespace

TEST (ModulationPopupMenu, TopLevelAndSubMenusPerTrack)
{
    MenuFixture f;
    // Two entries in scene index 2 make its label read "Add to Scene 3 (2)": labels count from
    // one, and the bracket holds the number of entries.
    f.kit.sceneSetup.addEntry ({ 2, 0, 1, 0 });
    f.kit.sceneSetup.addEntry ({ 2, 5, 7, 0 });

    // The last argument decides whether the effects track offers the LFO sub-menu, as the two
    // effects menus below show.
    ModulationPopupMenu track3 (&f.kit, 3, true), effects (&f.kit, 12, true), effectsLfoPage (&f.kit, 12, false);
    int dest = 0;
    const auto soundId = modulatable (f.kit.getSound (3), "Sound_", dest);
    ASSERT_TRUE (soundId.isValid());

    // Answer 0 dismisses the menu, so it can be inspected without changing the kit.
    const auto m3 = f.choose (track3, soundId, 0);
    EXPECT_EQ (topLevel (m3).joinIntoString ("|"), "Reset to default value|-|Scene>|Performance>|LFO>|Velocity>|Aftertouch>");
    const auto scenes = subItems (m3, "Scene");
    ASSERT_EQ (scenes.size(), 12);
    EXPECT_EQ (scenes[0], "1 Add to Scene 1 (0)");
    EXPECT_EQ (scenes[2], "3 Add to Scene 3 (2)");
    // Performance ids follow the scene ids: macro index 11 gives 13 + 11 = 24.
    EXPECT_EQ (subItems (m3, "Performance")[11], "24 Add to Performance 12 (0)");
    EXPECT_EQ (subItems (m3, "Velocity").size(), 4);
    // The part from " (" on is cut off because it depends on what the slot currently points to.
    // The id is 300 + 3 for the fourth slot.
    EXPECT_EQ (subItems (m3, "Aftertouch")[3].upToFirstOccurrenceOf (" (", false, false), "303 Destination 4");
    EXPECT_EQ (subItems (m3, "LFO").size(), 1);

    const auto fxId = modulatable (f.kit.getFx(), "FX_", dest);
    ASSERT_TRUE (fxId.isValid());
    // Track 12 is the effects track, which gets no velocity or aftertouch sub-menus.
    EXPECT_EQ (topLevel (f.choose (effects, fxId, 0)).joinIntoString ("|"), "Reset to default value|-|Scene>|Performance>|LFO>");
    EXPECT_EQ (topLevel (f.choose (effectsLfoPage, fxId, 0)).joinIntoString ("|"), "Reset to default value|-|Scene>|Performance>");
}

TEST (ModulationPopupMenu, DestinationNamesFollowTheSlots)
{
    MenuFixture f;
    auto& sound = f.kit.getSound (3);
    int dest = 0;
    const auto soundId = modulatable (sound, "Sound_", dest);
    ASSERT_TRUE (soundId.isValid());
    ModulationPopupMenu menu (&f.kit, 3, true);

    // Id 201 is 200 + 1, the second velocity slot, so the B destination must change.
    f.choose (menu, soundId, 201);
    // A destination is stored in the high byte: destination 5 would be kept as 5 << 8 = 1280.
    EXPECT_EQ (valueOf (sound, Sound_VelocityBDestination), dest << 8);
    // The menu is shown again because the slot names are read when it is built. The first one was
    // built before the slot was written.
    const auto velocity = subItems (f.choose (menu, soundId, 0), "Velocity");
    EXPECT_EQ (velocity[1], "201 Destination 2 (" + sound.getDisplayName (soundId) + ")");
    // An unnamed destination still gets its item, so ids keep matching slot numbers.
    EXPECT_EQ (ModulationPopupMenu::makeDestinationMenu (5, { "a", "" }).getNumItems(), 2);
}

TEST (ModulationPopupMenu, ResultsWriteTheSetupsAndSlots)
{
    MenuFixture f;
    auto& device = f.rig->device;
    int dest = 0;
    const auto soundId = modulatable (f.kit.getSound (3), "Sound_", dest);
    int fxDest = 0;
    const auto fxId = modulatable (f.kit.getFx(), "FX_", fxDest);
    ASSERT_TRUE (soundId.isValid() && fxId.isValid());
    ModulationPopupMenu track3 (&f.kit, 3, true), effects (&f.kit, 12, true);

    // Nothing for a dismissed menu or the reset, which the page does itself.
    const auto scenesBefore = f.kit.sceneSetup.getEntries();
    const auto velocityBefore = valueOf (f.kit.getSound (3), Sound_VelocityADestination);
    // The whole log is measured here and not one data type, so a stray message of any kind would
    // fail the test.
    const auto writesBefore = device.port().received().size();
    for (int choice : { 0, 30 })
        f.choose (track3, soundId, choice);
    EXPECT_EQ (f.kit.sceneSetup.getEntries(), scenesBefore);
    EXPECT_EQ (valueOf (f.kit.getSound (3), Sound_VelocityADestination), velocityBefore);
    EXPECT_EQ (device.port().received().size(), writesBefore);

    // A performance item adds {macro, track, destination, 1} and sends the setup once.
    const auto perfWrites = countWrites (device, 16);
    // Id 17 stands for macro index 17 - 13 = 4.
    f.choose (track3, soundId, 17);
    EXPECT_TRUE (f.kit.performanceSetup.findEntry (4, 3, dest) == PerformanceEntry ({ 4, 3, dest, 1 }));
    ASSERT_TRUE (waitUntil ([&] { return countWrites (device, 16) > perfWrites; }));
    // The wait above ends at the first new write, so this exact count is what would catch a second
    // one.
    EXPECT_EQ (countWrites (device, 16), perfWrites + 1);

    // Choosing a scene twice keeps one entry, holding the value of the second choice.
    f.kit.getSound (3).setValueFromGui2 (soundId, 1000);
    f.choose (track3, soundId, 1);
    f.kit.getSound (3).setValueFromGui2 (soundId, 2000);
    f.choose (track3, soundId, 1);
    EXPECT_EQ (f.kit.sceneSetup.countEntries (0), 1);
    // The comparison uses the parameter's current value and not a literal 2000, so it holds
    // however the setter stores the number.
    EXPECT_EQ (f.kit.sceneSetup.findEntry (0, 3, dest)->value, valueOf (f.kit.getSound (3), soundId));

    // The effects' LFO item writes FX_LfoDest; its velocity ids do nothing.
    f.choose (effects, fxId, 25);
    EXPECT_EQ (valueOf (f.kit.getFx(), FX_LfoDest), fxDest << 8);
    const auto velocity3 = valueOf (f.kit.getSound (12), Sound_VelocityADestination);
    f.choose (effects, fxId, 200);
    EXPECT_EQ (valueOf (f.kit.getSound (12), Sound_VelocityADestination), velocity3);
}

TEST (ModulationPopupMenu, AFullSetupRefusesAFurtherEntry)
{
    MenuFixture f;
    // Each entry gets its own scene, track and destination, so none replaces another: i = 13 gives
    // scene 1, track 1, destination 113. The 48 entries fill the setup, with four in each scene.
    for (int i = 0; i < ModulationPopupMenu::maxEntries; ++i)
        f.kit.sceneSetup.addEntry ({ i % 12, i / 12, 100 + i, 0 });
    int dest = 0;
    const auto soundId = modulatable (f.kit.getSound (3), "Sound_", dest);
    ModulationPopupMenu menu (&f.kit, 3, true);

    const auto seen = f.choose (menu, soundId, 0);
    // Index 2 comes after the reset item and the separator. Only the scene setup is full, so the
    // performance sub-menu stays enabled.
    EXPECT_EQ (topLevel (seen)[2], "(Scene)");
    EXPECT_EQ (topLevel (seen)[3], "Performance>");

    // A result that would make a 49th entry is refused, not kept where the instrument never sees it.
    const auto writes = countWrites (f.rig->device, 17);
    // The runner can answer with a greyed item's id, which a user could not pick. This reaches the
    // check in the result handling itself. Id 2 is scene index 1.
    f.choose (menu, soundId, 2);
    EXPECT_EQ (f.kit.sceneSetup.getEntries().size(), static_cast<size_t> (ModulationPopupMenu::maxEntries));
    EXPECT_FALSE (f.kit.sceneSetup.findEntry (1, 3, dest).has_value());
    // Extra ticks give a delayed write the chance to show up before the count is compared.
    f.rig->tick (3);
    EXPECT_EQ (countWrites (f.rig->device, 17), writes);
}

TEST (ParameterGroups, CategoriesAndNames)
{
    // The vectors are compared in order, so they fix the sequence of the groups as well as the
    // set. Categories 1 and 3 are 0 and 2 with group 16 added at the end, and unknown categories
    // give an empty list.
    const struct
    {
        int category;
        std::vector<int> groups;
    } categories[] = {
        { 0, { 8, 1, 4, 2 } },
        { 1, { 8, 1, 4, 2, 16 } },
        { 2, { 32, 64, 128, 256 } },
        { 3, { 32, 64, 128, 256, 16 } },
        { 5, {} },
        { -1, {} },
    };
    for (const auto& c : categories)
        EXPECT_EQ (getParameterGroups (c.category), c.groups) << c.category;

    juce::StringArray names;
    for (int g : getParameterGroups (1))
        names.add (getParameterGroupName (g, 0));
    // Group 8 is named after the machine, here machine 0, while the others have fixed names.
    EXPECT_EQ (names.joinIntoString (","), "BD Hard,Sample,Filter,Amp,Lfo");
    names.clear();
    for (int g : getParameterGroups (3))
        names.add (getParameterGroupName (g, 0));
    EXPECT_EQ (names.joinIntoString (","), "Delay,Reverb,Dist,Compressor,Lfo");

    // Groups are single bits, so 3, which combines 1 and 2, is an error just like 0. For group 8
    // the machine must lie in 0 to 47.
    const struct
    {
        int group, machine;
        const char* name;
    } cases[] = {
        { 512, 0, "Empty" }, { 3, 0, "Error" }, { 0, 0, "Error" }, { 8, -1, "Error" }, { 8, 48, "Error" }, { 8, 1 << 30, "Error" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (getParameterGroupName (c.group, c.machine), c.name) << c.group << " " << c.machine;
    EXPECT_FALSE (getParameterGroupName (8, 47).isEmpty());
}
} // namespace tltest
