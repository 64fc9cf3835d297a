/*
 * Exercises the modulation popup menu against a started rig, first the entries each flag set
 * yields, then the slots its results write. A shared helper installs a menu runner that copies the
 * menu it is given and answers with a fixed result, so one call to showMenu() runs build, display
 * and handling without a user. Results number the slots: 2 and 4 are the LFO destinations, while
 * the other sources take four consecutive numbers from a multiple of ten. The value written is
 * modulationValue, which holds the target's destination number shifted left by eight.
 */
#include "SynthTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ModulationPopupMenu.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;

namespace
{
/** Shows the menu through the seam answering `choice`; returns what it showed. */
juce::PopupMenu showAnswering (ModulationPopupMenu& menu, int choice)
{
    // Holds a copy, so a caller can still inspect the entries after the runner is gone and the
    // menu has been rebuilt.
    juce::PopupMenu seen;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu& m)
        {
            seen = m;
            return choice;
        });
    EXPECT_EQ (menu.showMenu(), choice);
    return seen;
}

/** Every slot the menu writes, by result. */
struct Slot
{
    int result;
    // Kept by reference, so the identifier named in the table has to outlive the Slot.
    const juce::Identifier& id;
};
} // namespace

TEST (FaltrumModulationPopupMenu, StructureByFlags)
{
    auto rig = startedFaltrumRig();
    struct Case
    {
        int flags;
        const char* texts;
    };
    // The expected text joins the top-level entries with "|", where "-" is a separator and ">" a
    // submenu. 0x200 brings the sources without the LFOs, 0x1000 brings LFO 1 alone, and 8 brings
    // no source, which leaves just the reset entry and its separator.
    const Case cases[] = {
        { 0xFFFF, "Reset to default|-|LFO 1>|LFO 2>|Pitch Bend>|Velocity>|Mod Wheel>|Breath>|Aftertouch>" },
        { 0x200, "Reset to default|-|Pitch Bend>|Velocity>|Mod Wheel>|Breath>|Aftertouch>" },
        { 0x1000, "Reset to default|-|LFO 1>" },
        { 8, "Reset to default|-" },
    };
    for (const auto& c : cases)
    {
        ModulationPopupMenu menu (&rig->kit(), c.flags, 0);
        menu.buildMenu();
        EXPECT_EQ (menuTexts (menu.getMenu()).joinIntoString ("|"), c.texts) << std::hex << c.flags;
    }

    ModulationPopupMenu all (&rig->kit(), 0xFFFF, 0);
    all.buildMenu();
    for (const auto* title : { "LFO 1", "LFO 2" })
        EXPECT_EQ (subItems (all.getMenu(), title).size(), 1) << title;
    // The name in parentheses depends on the stored data, so the text is cut before it and only
    // number and position are compared.
    EXPECT_EQ (subItems (all.getMenu(), "LFO 2")[0].upToFirstOccurrenceOf (" (", false, false), "4 Destination 1");
    const std::pair<const char*, int> firsts[] = {
        { "Pitch Bend", 140 }, { "Velocity", 120 }, { "Mod Wheel", 130 }, { "Breath", 150 }, { "Aftertouch", 160 }
    };
    for (const auto& [title, first] : firsts)
    {
        const auto items = subItems (all.getMenu(), title);
        ASSERT_EQ (items.size(), 4) << title;
        // Both numbers grow with the index: for Breath, i = 2 gives "152 Destination 3 (".
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (items[i].startsWith (juce::String (first + i) + " Destination " + juce::String (i + 1) + " (")) << items[i];
    }
}

TEST (FaltrumModulationPopupMenu, WalkThroughOnTheRig)
{
    auto rig = startedFaltrumRig();
    auto& sound = rig->sound (1);
    int number = -1;
    ASSERT_TRUE (sound.getModulationDestination (Sound_FilterFrequency, number));
    ASSERT_EQ (number, 55);
    // Clearing the slot first makes "None" the expected name and lets the later write show.
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_ModWheelBDestination, 0));
    const int otherTrack = valueOf (rig->sound (0), Sound_ModWheelBDestination);

    ModulationPopupMenu menu (&rig->kit(), 0xFFFF, 1);
    menu.setParameterId (Sound_FilterFrequency);
    menu.modulationValue = number << 8;
    const auto first = showAnswering (menu, 131);
    // The copy was taken before the answer was handled, so it still reads "None", although the
    // slot already holds 55 << 8 = 14080.
    EXPECT_EQ (subItems (first, "Mod Wheel")[1], "131 Destination 2 (None)");
    EXPECT_EQ (valueOf (sound, Sound_ModWheelBDestination), 14080);
    EXPECT_EQ (valueOf (rig->sound (0), Sound_ModWheelBDestination), otherTrack);

    // Answering 0 stores nothing but builds the menu again, and the slot written above now carries
    // the filter's name.
    const auto again = showAnswering (menu, 0);
    EXPECT_EQ (subItems (again, "Mod Wheel")[1], "131 Destination 2 (" + sound.getDisplayName (Sound_FilterFrequency) + ")");

    ASSERT_TRUE (sound.setValueFromGui2 (Sound_Lfo1Dest, 69 << 8));
    menu.buildMenu();
    EXPECT_EQ (subItems (menu.getMenu(), "LFO 1")[0], "2 Destination 1 (" + sound.getDisplayName (Sound_AmpPan) + ")");
    // An empty display name would let the comparison above pass on "()", so it is ruled out here.
    EXPECT_TRUE (sound.getDisplayName (Sound_AmpPan).isNotEmpty());

    // A slot whose number names no parameter reads "None".
    int unnamed = 1;
    while (unnamed < 128 && sound.findIdByModulationDestination (unnamed) != Sound_None)
        ++unnamed;
    ASSERT_LT (unnamed, 128);
    ASSERT_TRUE (sound.setValueFromMachine (Sound_BreathCDestination, unnamed << 8, false));
    menu.buildMenu();
    EXPECT_EQ (subItems (menu.getMenu(), "Breath")[2], "152 Destination 3 (None)");
}

TEST (FaltrumModulationPopupMenu, ResultsWriteTheirSlotAndNothingElse)
{
    auto rig = startedFaltrumRig();
    auto& sound = rig->sound (2);
    const Slot slots[] = {
        { 2, Sound_Lfo1Dest },
        { 4, Sound_Lfo2Dest },
        { 120, Sound_VelocityADestination },
        { 123, Sound_VelocityDDestination },
        { 130, Sound_ModWheelADestination },
        { 142, Sound_PitchBendCDestination },
        { 151, Sound_BreathBDestination },
        { 163, Sound_AftertouchDDestination },
    };
    // Collects all 22 slots, two for the LFOs and four for each of five sources, so that a write
    // to a wrong slot is seen even if the table does not list that slot.
    std::vector<juce::Identifier> all { Sound_Lfo1Dest, Sound_Lfo2Dest };
    for (std::uint64_t i = 0; i < 4; ++i)
        for (auto getter : { getVelocityDestinationId, getModWheelDestinationId, getPitchBendDestinationId, getBreathDestinationId,
                             getAftertouchDestinationId })
            all.push_back (getter (i));
    auto snapshot = [&]
    {
        std::vector<int> v;
        for (auto& id : all)
            v.push_back (valueOf (sound, id));
        return v;
    };
    for (auto& id : all)
        ASSERT_TRUE (sound.setValueFromGui2 (id, 0)) << id.toString();

    ModulationPopupMenu menu (&rig->kit(), 0xFFFF, 2);
    menu.modulationValue = 57 << 8;
    for (const auto& s : slots)
    {
        const auto before = snapshot();
        menu.handleMenuResult (s.result);
        const auto after = snapshot();
        // Only the slot belonging to the result may change, to 57 << 8 = 14592; the other 21 must
        // equal their earlier reading.
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ (after[i], all[i] == s.id ? 57 << 8 : before[i]) << s.result << " " << all[i].toString();
        // Back to zero, so the next result starts from the same state and its write is visible.
        ASSERT_TRUE (sound.setValueFromGui2 (s.id, 0));
    }

    // Dismissed, reset, slot numbers past D and groups that name no source store nothing.
    const auto before = snapshot();
    // 3 and 5 lie beside the LFO results, 124 and 129 are in the Velocity group beyond its fourth
    // slot, and 110 and 170 are just outside the groups 120 to 160.
    for (int r : { 0, 1, 3, 5, 124, 129, 110, 170, 1000, -1 })
        menu.handleMenuResult (r);
    showAnswering (menu, 0);
    EXPECT_EQ (snapshot(), before);
}

TEST (FaltrumModulationPopupMenu, TrackOutsideTheKitShowsEmptyNamesAndStoresNothing)
{
    auto rig = startedFaltrumRig();
    std::vector<int> before;
    for (int t = 0; t < 4; ++t)
        before.push_back (valueOf (rig->sound (t), Sound_VelocityADestination));

    for (int track : { -1, 4, 8 })
    {
        ModulationPopupMenu menu (&rig->kit(), 0xFFFF, track);
        menu.modulationValue = 55 << 8;
        // On a valid track 120 would write Velocity A, which is why that slot is the one compared
        // on all four tracks below.
        const auto shown = showAnswering (menu, 120);
        EXPECT_EQ (subItems (shown, "LFO 1")[0], "2 Destination 1 ()") << track;
        EXPECT_EQ (subItems (shown, "Velocity")[0], "120 Destination 1 ()") << track;
        menu.handleMenuResult (2);
    }
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (valueOf (rig->sound (t), Sound_VelocityADestination), before[(std::size_t) t]) << t;
    // An empty name still gets its entry, so the positions of the following slots do not shift.
    EXPECT_EQ (ModulationPopupMenu::makeDestinationSubmenu (5, { "a", "" }).getNumItems(), 2);
}
} // namespace tltest
