/*
 * Drives the modulation popup menu without a user: a scoped runner receives the built menu,
 * records its lines and answers with an item number. The page kind fixes the object that a source
 * choice writes into, 1 to 4 for the sounds, 5 for the effects and 6 for CV, while the mask
 * decides which source submenus appear. The item number selects the source and its slot, and
 * destinationValue is what gets stored there. The tests then read the objects back, or check the
 * texts the menu makes from their values.
 */
#include "VessikTestEnvironment.h"

#include "gui_machine/MenuRunner.h"
#include "gui_vessik/ModulationPopupMenu.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
class ModulationMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { rig = startedVessikRig(); }

    Kit& kit() { return rig->model().getKit(); }

    int number (const MachineDataObject& object, const juce::Identifier& id)
    {
        // An unknown id fails the expectation but lets the test go on.
        int n = -1;
        EXPECT_TRUE (object.getModulationDestination (id, n)) << id.toString();
        return n;
    }

    /** Runs the menu of a page of `kind`, answering `answer`; the menu's lines are kept. */
    int run (ModulationPopupMenu& menu, int answer)
    {
        // The runner lasts only until this function returns, so each menu run installs its own.
        // Its lambda replaces the kept lines, which therefore describe the latest run.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& shown)
            {
                lines = menuLines (shown);
                return answer;
            });
        return menu.showMenu();
    }

    std::unique_ptr<VessikEditorRig> rig;
    juce::StringArray lines;
};

juce::StringArray afterSeparator (const juce::StringArray& lines)
{
    // Starts at 2 to skip the reset item and the separator. The ">" that marks a submenu is cut so
    // plain titles can be compared.
    juce::StringArray out;
    for (int i = 2; i < lines.size(); ++i)
        out.add (lines[i].upToLastOccurrenceOf (">", false, false));
    return out;
}
} // namespace

// Bit 0x200 brings the submenus from Performance to Aftertouch, 0x1000 and 0x400 together add the
// two LFOs, and 0x2000 and 0x800 together the two envelopes. 0x3E00 is all five bits. The order of
// the submenus stays the same whichever are left out.
TEST_F (ModulationMenuTest, SourceMaskChoosesTheSubmenus)
{
    struct Case
    {
        int mask;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { 0, {} },
        { 0x1600, { "LFO 1", "LFO 2", "Performance", "Velocity", "Mod Wheel", "Pitch Bend", "Breath", "Aftertouch" } },
        { 0x3E00,
          { "LFO 1", "LFO 2", "Filter Envelope", "User Envelope", "Performance", "Velocity", "Mod Wheel", "Pitch Bend", "Breath",
            "Aftertouch" } },
        { 0x200, { "Performance", "Velocity", "Mod Wheel", "Pitch Bend", "Breath", "Aftertouch" } },
        { 0x2800, { "Filter Envelope", "User Envelope" } },
        { 0x1FF, {} }, // bits without a meaning
    };
    for (const auto& c : cases)
    {
        ModulationPopupMenu menu (5, &kit(), c.mask);
        EXPECT_EQ (run (menu, 0), 0);
        ASSERT_GE (lines.size(), 2);
        EXPECT_EQ (lines[0], "Reset to default");
        EXPECT_EQ (lines[1], "-");
        EXPECT_EQ (afterSeparator (lines), c.expected) << juce::String::toHexString (c.mask);
    }
}

TEST_F (ModulationMenuTest, ItemNumbersAndTextsFollowTheTargetsAsTheObjectsHoldThem)
{
    auto& sound = kit().getSound (1);
    const int filter = number (sound, Sound_Filter1Frequency);
    // Sound 1 is the object of page kind 2, so this value supplies the name behind item 3 of the
    // LFO 1 submenu.
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_Lfo1Dest2, filter * 256));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceNameId (2), juce::String ("WOBBLE")));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceNameId (9), juce::String ("SIXTEEN-CHARS-AB")));
    const int chorus = number (kit().getFx(), FX_ChorusDepth);
    // Slots 1, 2 and 3 of macro 2 get tracks 4, 1 and 5, which the texts show as Fx, T2 and Cv.
    // The track also decides whose destination names apply: the chorus number comes from the
    // effects, the filter number from a sound.
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceTrackId (2, 1), 4));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceDestinationId (2, 1), chorus * 256));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceTrackId (2, 2), 1));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceDestinationId (2, 2), filter * 256));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceTrackId (2, 3), 5));

    ModulationPopupMenu menu (2, &kit(), 0x3E00);
    menu.buildMenu();
    const auto filterName = sound.getDisplayName (Sound_Filter1Frequency);
    const auto* lfo1 = findSubMenu (menu.menu, "LFO 1");
    ASSERT_NE (lfo1, nullptr);
    EXPECT_EQ (itemsWithIds (*lfo1)[1], "3 Destination B (" + filterName + ")");
    EXPECT_EQ (itemsWithIds (*lfo1)[0].upToFirstOccurrenceOf (" ", false, false), "2");

    const std::pair<const char*, int> firstItems[] = { { "LFO 2", 4 },      { "Filter Envelope", 10 }, { "User Envelope", 12 },
                                                       { "Velocity", 120 }, { "Mod Wheel", 130 },      { "Pitch Bend", 140 },
                                                       { "Breath", 150 },   { "Aftertouch", 160 } };
    for (const auto& [title, first] : firstItems)
    {
        const auto* sub = findSubMenu (menu.menu, title);
        ASSERT_NE (sub, nullptr) << title;
        const auto items = itemsWithIds (*sub);
        // The whole "or" is the condition: LFOs and envelopes have two destinations, the other
        // sources five. Velocity therefore runs from 120 to 124, and Filter Envelope has just 10
        // and 11.
        EXPECT_EQ (items.size(), juce::String (title).startsWith ("L") || juce::String (title).endsWith ("Envelope") ? 2 : 5) << title;
        for (int i = 0; i < items.size(); ++i)
            EXPECT_TRUE (items[i].startsWith (juce::String (first + i) + " Destination ")) << items[i];
    }

    const auto* performance = findSubMenu (menu.menu, "Performance");
    ASSERT_NE (performance, nullptr);
    const auto macros = menuLines (*performance);
    ASSERT_EQ (macros.size(), 10);
    EXPECT_EQ (macros[2], "WOBBLE>");
    EXPECT_EQ (macros[9], "SIXTEEN-CHARS-AB>");
    const auto* third = findSubMenu (*performance, "WOBBLE");
    ASSERT_NE (third, nullptr);
    // Macro 2 owns items 40 to 44, so its slot 1 is item 41, the number the performance choice
    // test answers with.
    const auto slots = itemsWithIds (*third);
    ASSERT_EQ (slots.size(), 5);
    EXPECT_EQ (slots[1], "41 Destination 2 (" + kit().getFx().getDisplayName (FX_ChorusDepth) + ", Fx)");
    EXPECT_EQ (slots[2], "42 Destination 3 (" + filterName + ", T2)");
    EXPECT_TRUE (slots[3].endsWith (", Cv)")) << slots[3];
    EXPECT_TRUE (slots[4].startsWith ("44 Destination 5 (")) << slots[4];
}

TEST_F (ModulationMenuTest, AKitPageFindsNoValuesForItsSourceRows)
{
    // Kind 7 has no sound, effects or CV object to read source destinations from, so the items are
    // still listed but with empty brackets.
    ModulationPopupMenu menu (7, &kit(), 0x1000);
    menu.buildMenu();
    const auto* lfo1 = findSubMenu (menu.menu, "LFO 1");
    ASSERT_NE (lfo1, nullptr);
    EXPECT_EQ (menuLines (*lfo1), juce::StringArray ({ "Destination A ()", "Destination B ()" }));
}

// For kinds 1 to 6 the stored track is the kind minus 1, so kind 5 stores track 4. A performance
// slot belongs to the kit and can point at any track, which is why the track has to be written
// along with the destination.
TEST_F (ModulationMenuTest, APerformanceChoiceWritesTheKindsTrackThenTheDestination)
{
    struct Case
    {
        int kind, track;
    };
    for (const auto& c : { Case { 2, 1 }, Case { 5, 4 }, Case { 6, 5 }, Case { 1, 0 } })
    {
        // Track 3 and destination 0 are not among the expected results, so a choice that wrote
        // nothing would fail in every case.
        ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceTrackId (2, 1), 3));
        ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceDestinationId (2, 1), 0));
        ModulationPopupMenu menu (c.kind, &kit(), 0x3E00);
        menu.setParameterId ("Sound_AmpPan");
        menu.destinationValue = 17 * 256;
        EXPECT_EQ (run (menu, 41), 41);
        EXPECT_EQ (valueOf (kit(), getPerformanceTrackId (2, 1)), c.track) << c.kind;
        EXPECT_EQ (valueOf (kit(), getPerformanceDestinationId (2, 1)), 17 * 256) << c.kind;
    }
}

// The same item number reaches a different parameter on each kind of page: item 10 or 11 is an
// envelope destination in a sound or in CV. For the five-slot sources the last digit is the slot,
// so 122 is velocity slot 2 and 134 is mod wheel slot 4.
TEST_F (ModulationMenuTest, SourceChoicesWriteIntoTheKindsObject)
{
    struct Case
    {
        int kind, item;
        // Points into the kit that the rig owns, so it stays valid while the test runs.
        MachineDataObject* object;
        juce::Identifier written;
    };
    const Case cases[] = {
        { 1, 2, &kit().getSound (0), Sound_Lfo1Dest1 },
        { 4, 13, &kit().getSound (3), Sound_Env2Dest2 },
        { 3, 10, &kit().getSound (2), Sound_EnvFilterDest1 },
        { 5, 5, &kit().getFx(), FX_Lfo2Dest2 },
        { 5, 122, &kit().getFx(), getFxVelocityDestinationId (2) },
        { 6, 134, &kit().getCv(), getCvModWheelDestinationId (4) },
        { 6, 11, &kit().getCv(), CV_Env1Dest2 },
        { 2, 143, &kit().getSound (1), getSoundPitchBendDestinationId (3) },
        { 2, 150, &kit().getSound (1), getSoundBreathDestinationId (0) },
        { 2, 164, &kit().getSound (1), getSoundAftertouchDestinationId (4) },
    };
    for (const auto& c : cases)
    {
        ModulationPopupMenu menu (c.kind, &kit(), 0x3E00);
        const int before = valueOf (*c.object, c.written);
        // Picks 9 * 256 unless the object already holds it, then 10 * 256, so that the write
        // always shows as a change.
        menu.destinationValue = before == 9 * 256 ? 10 * 256 : 9 * 256;
        run (menu, c.item);
        EXPECT_EQ (valueOf (*c.object, c.written), menu.destinationValue) << c.item << " " << c.written.toString();
    }
}

TEST_F (ModulationMenuTest, DismissResetAndAKitPageChangeNoSourceValue)
{
    // Collects the values of all ids in the kit, the effects, CV and four sounds, so a write to
    // the wrong object is noticed as well.
    auto snapshot = [this]
    {
        std::vector<int> values;
        std::vector<MachineDataObject*> objects { &kit(), &kit().getFx(), &kit().getCv() };
        for (int t = 0; t < 4; ++t)
            objects.push_back (&kit().getSound (t));
        for (auto* o : objects)
            for (const auto& id : o->getIds())
                values.push_back (valueOf (*o, id));
        return values;
    };
    const auto before = snapshot();
    // Item 0 dismisses the menu and item 1 is the reset, while kinds 0 and 7 have no object for a
    // source choice. The menu still returns the number chosen, so a returned item does not mean
    // that something was stored. One snapshot serves all four cases because none may change a
    // value.
    for (const auto& [kind, item] : { std::pair { 2, 0 }, std::pair { 2, 1 }, std::pair { 0, 2 }, std::pair { 7, 120 } })
    {
        ModulationPopupMenu menu (kind, &kit(), 0x3E00);
        menu.destinationValue = 33 * 256;
        EXPECT_EQ (run (menu, item), item);
        EXPECT_EQ (snapshot(), before) << kind << " " << item;
    }
}

TEST_F (ModulationMenuTest, TheParameterIdIsReplacedWhole)
{
    ModulationPopupMenu menu (1, &kit(), 0);
    EXPECT_TRUE (menu.getParameterId().isNull());
    menu.setParameterId ("Sound_AmpPan");
    EXPECT_EQ (menu.getParameterId(), Sound_AmpPan);
    // An empty identifier clears the earlier one instead of being ignored.
    menu.setParameterId ({});
    EXPECT_TRUE (menu.getParameterId().isNull());
}
} // namespace tltest
