// The destination model of each source type, and the knobs' parameter menu answered through the menu
// runner: its items, their texts, and what choosing them writes.
#include "gui_ardelon/DestinationData.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "ardelon_model/ArdelonDataObjects.h"
#include "ardelon_storage/ArdelonParameterIds.h"

#include "gui_machine/MenuRunner.h"

#include <gtest/gtest.h>

using namespace Ardelon;

namespace
{
/** "Section: index index ..." lines of a source's destinations, by storage index. */
juce::StringArray sectionsOf (const MachineDataObject& object, int sourceType)
{
    // The lines keep the order in which the data hands out sections and ids, so comparing them
    // checks the order as well as the content.
    juce::StringArray lines;
    const DestinationData data (object, sourceType);
    for (const auto& [section, ids] : data.getSections())
    {
        juce::String line = section + ":";
        for (const auto& id : ids)
        {
            // An id without a destination number would most likely show as -1 in the line and so
            // fail the comparison.
            int n = -1;
            object.getModulationDestination (id, n);
            line << " " << n;
        }
        lines.add (line);
    }
    return lines;
}

/** Item id and text of every item, submenus as "name/" before theirs. */
juce::StringArray itemsOf (juce::PopupMenu& menu, const juce::String& prefix = {})
{
    juce::StringArray out;
    // The iterator stays on one level by default, so submenus are entered by the recursion below,
    // which adds their name to the prefix. An entry then reads like "LFO/2 LFO Dest1 (Filter
    // Freq)".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            out.add (prefix + "---");
        else if (item.subMenu != nullptr)
            out.addArray (itemsOf (*item.subMenu, prefix + item.text + "/"));
        else
            out.add (prefix + juce::String (item.itemID) + " " + item.text);
    }
    return out;
}
} // namespace

TEST (DestinationData, EachSourceHasItsSectionsInTextOrder)
{
    Sound sound (nullptr);
    // These two lines open the list of all three source types; each type then adds its own
    // sections.
    const juce::StringArray amp { "Amp: 2 3 4 5", "EQ: 10 11" };
    auto lfo = amp;
    lfo.add ("Filter: 13 14 15 16 20 29");
    // "None" sits alone in its own section, which the rows never show.
    auto lfoShown = sectionsOf (sound, 0);
    // The section is asserted before it is removed, because removeString does nothing when the
    // string is absent.
    EXPECT_TRUE (lfoShown.contains ("META: 0"));
    lfoShown.removeString ("META: 0");
    EXPECT_EQ (lfoShown.joinIntoString ("\n"), lfo.joinIntoString ("\n"));
    auto env = amp;
    // Compared with the LFO source, the envelope loses filter destination 20 and gains the LFO
    // section. There 34 stands between 28 and 30, since the order follows the texts and not the
    // indices.
    env.addArray ({ "Filter: 13 14 15 16 29", "LFO: 26 27 28 34 30 31 32 33 37 38" });
    auto envShown = sectionsOf (sound, 1);
    envShown.removeString ("META: 0");
    EXPECT_EQ (envShown.joinIntoString ("\n"), env.joinIntoString ("\n"));
    auto control = amp;
    // Only this source type reaches the Env section, and it has the Filter and LFO sections in
    // full.
    control.addArray ({ "Env: 17 18 19 21 22 23 24 35 36", "Filter: 13 14 15 16 20 29", "LFO: 26 27 28 34 30 31 32 33 37 38" });
    auto controlShown = sectionsOf (sound, 2);
    controlShown.removeString ("META: 0");
    EXPECT_EQ (controlShown.joinIntoString ("\n"), control.joinIntoString ("\n"));
    // Source types 0 to 2 have destinations. Type 3 yields no sections, and an unknown section
    // name yields an empty list.
    EXPECT_TRUE (DestinationData (sound, 3).getSections().empty());
    EXPECT_TRUE (DestinationData (sound, 0).getDestinations ("Nowhere").isEmpty());
}

TEST (ModulationPopupMenu, ItemsAreGroupedByNameAndShowTheSlotsTargets)
{
    Sound sound (nullptr);
    // The slot gets a target first, so that its menu text has a name to show in brackets: 13 * 256
    // stands for destination 13.
    ASSERT_TRUE (sound.setValueFromMachine (Preset_LfoDest1, 13 * 256, false)); // Filter Freq
    ModulationPopupMenu menu (sound);
    menu.buildMenu (Preset_DistDrive);
    const auto items = itemsOf (menu.getMenu());
    ASSERT_GE (items.size(), 2);
    EXPECT_EQ (items[0], "1 Reset to default value");
    EXPECT_EQ (items[1], "---");
    const juce::StringArray groups { "Control In A/", "Control In B/", "Env/", "LFO/" };
    // The loop below notes each group when its first item appears, so the result is the order of
    // the submenus, which must be alphabetical.
    juce::StringArray order;
    for (const auto& i : items)
        for (const auto& g : groups)
            if (i.startsWith (g) && !order.contains (g))
                order.add (g);
    EXPECT_EQ (order, groups) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains ("LFO/2 LFO Dest1 (Filter Freq)")) << items.joinIntoString ("\n");
    const auto slotOf = [&] (int item) { return menu.getItemMap().at (item); };
    // Item ids follow the slots and not the menu position: LFO has 2 and 3 although its submenu
    // comes last. Id 1 is the reset item.
    EXPECT_EQ (slotOf (2), Preset_LfoDest1);
    EXPECT_EQ (slotOf (3), Preset_LfoDest2);
    EXPECT_EQ (slotOf (4), Preset_EnvDest1);
    EXPECT_EQ (slotOf (5), Preset_EnvDest2);
    EXPECT_EQ (slotOf (6), Preset_ControlVoltageDestA);
    EXPECT_EQ (slotOf (7), Preset_ControlVoltageDestB);
    EXPECT_EQ (slotOf (8), Preset_ExpressionDestA);
    EXPECT_EQ (slotOf (9), Preset_ExpressionDestB);
    // The control slots are grouped by input, so ids 6 and 8 share one submenu and 7 and 9 the
    // other.
    for (const auto& [item, group] : std::map<int, juce::String> { { 6, "Control In A/" },
                                                                   { 8, "Control In A/" },
                                                                   { 7, "Control In B/" },
                                                                   { 9, "Control In B/" },
                                                                   { 4, "Env/" },
                                                                   { 5, "Env/" },
                                                                   { 3, "LFO/" } })
    {
        bool found = false;
        // The space after the number makes the match exact, so 3 cannot match an id such as 30.
        for (const auto& i : items)
            found = found || i.startsWith (group + juce::String (item) + " ");
        EXPECT_TRUE (found) << item << " in " << group;
    }

    // A parameter the object does not know: the reset item and its separator only.
    menu.buildMenu (juce::Identifier ("NotAParameter"));
    // This is the same menu object as before, so the check also shows that buildMenu drops the
    // items of the previous call.
    EXPECT_EQ (itemsOf (menu.getMenu()), juce::StringArray ({ "1 Reset to default value", "---" }));
}

TEST (ModulationPopupMenu, ChoosingASlotWritesTheParametersDestinationAndResetWritesItsDefault)
{
    Sound sound (nullptr);
    ModulationPopupMenu menu (sound);
    int answer = 3;
    // The answer is captured by reference, so each later assignment changes what the next menu
    // returns. Item 3 is the second LFO slot.
    ScopedMenuRunner runner ([&] (juce::PopupMenu&) { return answer; });
    menu.showMenu (Preset_DistDrive);
    int value = -1;
    ASSERT_TRUE (sound.getValue (Preset_LfoDest2, value));
    int destination = -1;
    ASSERT_TRUE (sound.getModulationDestination (Preset_DistDrive, destination));
    // The slot stores the destination number times 256; Drive is destination 2, so it holds 512.
    EXPECT_EQ (value, destination * 256);
    EXPECT_EQ (destination, 2);

    // Drive is moved to 777 first, so that the reset has something to change.
    ASSERT_TRUE (sound.setValueFromMachine (Preset_DistDrive, 777, false));
    answer = 1;
    menu.showMenu (Preset_DistDrive);
    // The two start values differ, so the comparison cannot pass when both lookups leave them
    // untouched.
    int drive = -1, defaultDrive = -2;
    sound.getValue (Preset_DistDrive, drive);
    sound.getDefaultValue (Preset_DistDrive, defaultDrive);
    EXPECT_EQ (drive, defaultDrive);

    // Dismissed: nothing changes.
    answer = 0;
    // The slot still holds 512 from the first choice. Setting it to 0 makes a wrongly applied
    // choice visible, as that would bring 512 back.
    sound.setValueFromMachine (Preset_LfoDest2, 0, false);
    menu.showMenu (Preset_DistDrive);
    sound.getValue (Preset_LfoDest2, value);
    EXPECT_EQ (value, 0);
}
