/*
 * Drives the destination boxes against a running rig and checks what their menus offer, what a
 * choice writes and which text the button shows. A press only posts the popup, so the tests
 * install a menu runner, press, and then deliver the posted messages; the runner's answer plays
 * the part of the user's choice. The category mask index decides which groups appear, the target
 * track decides which entries they hold, and a parameter stores the destination number times 256.
 * Value changes made behind the box's back need rig ticks, or a direct onDataChanged call, before
 * the text is checked.
 */
#include "VessikTestEnvironment.h"

#include "gui_machine/MenuRunner.h"
#include "gui_vessik/DestinationBox.h"
#include "vessik_model/VessikParameterIds.h"

#include <set>

namespace tltest
{
using namespace Vessik;

namespace
{
class DestinationBoxTest : public ::testing::Test
{
protected:
    // A fresh rig for each test, so values written by one test do not reach the next; kit() may be
    // used only after this.
    void SetUp() override { rig = startedVessikRig(); }

    Kit& kit() { return rig->model().getKit(); }

    /** Clicks the box and lets its deferred popup run, answered by `answer` (given the menu). */
    void clickAndAnswer (juce::Component& box, std::function<int (juce::PopupMenu&)> answer)
    {
        // The runner has to outlive the delivery below, since the popup asks for its answer there
        // and not during the press.
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& menu)
            {
                ++menusShown;
                // Recorded before the answer is given, so a test can still inspect the menu's top
                // level after it has closed.
                shown = menuLines (menu);
                return answer (menu);
            });
        pressOn (box);
        EXPECT_TRUE (deliverPostedMessages());
    }

    static juce::StringArray titles (const juce::StringArray& lines)
    {
        juce::StringArray out;
        // The tick mark comes last, so it has to go first: "Filter>*" becomes "Filter>" and then
        // "Filter".
        for (auto l : lines)
            out.add (l.trimCharactersAtEnd ("*").trimCharactersAtEnd (">"));
        return out;
    }

    /** The item of the menu (or a submenu) with this text; 0 when none. */
    static int itemId (const juce::PopupMenu& menu, const juce::String& text)
    {
        // The search goes into submenus and takes the first match. Items that open a submenu are
        // passed over, so a group title is never mistaken for a choice; the 0 for no match is also
        // what a dismissed menu answers.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu == nullptr)
                return it.getItem().itemID;
        return 0;
    }

    std::unique_ptr<VessikEditorRig> rig;
    int menusShown = 0;
    juce::StringArray shown;
};
} // namespace

TEST_F (DestinationBoxTest, GroupSetsAndTracksChooseTheSubmenus)
{
    struct Case
    {
        int index, track;
        juce::StringArray expected;
    };
    // Each row gives a mask index, a track and the top level it must produce. Tracks 0 to 3 are
    // sounds, 4 is the effects and 5 the CV track. The last two rows have no groups, and "None" is
    // still offered.
    const Case cases[] = {
        { 7, 4, { "None", "LFO 1", "LFO 2", "External", "Chorus", "Delay", "Reverb" } },
        { 12, 5, { "None", "Env Filter", "Env User", "LFO 1", "LFO 2", "CV A", "CV B", "CV C", "CV D" } },
        { 0, 0, { "None", "Osc 1", "Osc 2", "Osc", "Noise", "Amp", "Env Filter", "Filter" } },
        { 2, 1, { "None", "Osc 1", "Osc 2", "Osc", "Noise", "Amp", "Filter" } },
        { 6, 4, { "None", "LFO 1", "External", "Chorus", "Delay", "Reverb" } },
        { 10, 5, { "None", "CV A", "CV B", "CV C", "CV D" } },
        { 13, 0, { "None" } },
        { -1, 4, { "None" } },
    };
    for (const auto& c : cases)
    {
        // The looked-up object has to match the track, or the entries would be found in an object
        // that does not hold them.
        auto& object = c.track == 4 ? static_cast<MachineDataObject&> (kit().getFx())
                                    : (c.track == 5 ? static_cast<MachineDataObject&> (kit().getCv()) : kit().getSound (c.track));
        DestinationBox box (rig->processor(), &object, c.track == 4 ? FX_Lfo1Dest1 : (c.track == 5 ? CV_Lfo1Dest1 : Sound_Lfo1Dest1));
        box.setSize (200, 28);
        box.categoryMaskIndex = c.index;
        box.targetTrack = c.track;
        menusShown = 0;
        // The answer 0 dismisses the menu, which must still clear the open state checked below.
        clickAndAnswer (box, [] (juce::PopupMenu&) { return 0; });
        EXPECT_EQ (menusShown, 1);
        EXPECT_EQ (titles (shown), c.expected) << c.index << "/" << c.track;
        EXPECT_FALSE (box.menuActive);
        EXPECT_FALSE (box.button.isOpen());
    }
}

TEST_F (DestinationBoxTest, EveryListedDestinationIsRegisteredByItsObject)
{
    MachineDataObject* objects[] = { &kit().getSound (0), &kit().getFx(), &kit().getCv() };
    // Columns 0, 1 and 2 stand for tracks 0, 4 and 5, hence column + 3 for the last two. One sound
    // is enough here for the sound lists.
    for (const auto& group : destinationGroups())
        for (int column = 0; column < 3; ++column)
            for (const auto& id : group.forTrack (column == 0 ? 0 : column + 3))
            {
                // Starts at -1, so a lookup that leaves the number alone fails the range check as
                // well.
                int n = -1;
                EXPECT_TRUE (objects[column]->getModulationDestination (id, n)) << group.title << " " << id.toString();
                EXPECT_GE (n, 0) << id.toString();
                // The lookup has to work both ways: if two parameters shared a number, the reverse
                // lookup could not return both.
                EXPECT_EQ (objects[column]->findIdByModulationDestination (n), id) << id.toString();
            }
    EXPECT_EQ (destinationGroupMask (4), 0x3FF);
    EXPECT_EQ (destinationGroupMask (12), 0x4360);
    EXPECT_EQ (destinationGroupMask (13), 0);
    // The groups offered by each category mask index; any other index offers none.
    const int masks[] = { 0xBF, 0x1FF, 0x9F, 0x1BF, 0x3FF, 0x3C00, 0x3D00, 0x3F00, 0x4020, 0x4160, 0x4000, 0x4120, 0x4360 };
    // Bits select groups in menu order. Index 2 gives 0x9F, which is bits 0 to 4 and bit 7, and
    // the submenu test lists six titles for it. Bit 14 alone (index 10) yields the four CV
    // submenus.
    for (int index = 0; index < 13; ++index)
        EXPECT_EQ (destinationGroupMask (index), masks[index]) << index;
    for (int index : { -1, 14, 100 })
        EXPECT_EQ (destinationGroupMask (index), 0) << index;
}

TEST_F (DestinationBoxTest, TheCurrentEntryIsTickedAndAChoiceWritesItsNumber)
{
    auto& sound = kit().getSound (2);
    int filter = -1, pan = -1, none = -1;
    ASSERT_TRUE (sound.getModulationDestination (Sound_Filter2Resonance, filter));
    ASSERT_TRUE (sound.getModulationDestination (Sound_AmpPan, pan));
    ASSERT_TRUE (sound.getModulationDestination (Sound_None, none));
    // Destination numbers sit in the upper byte of the value: number 5 would be stored as 1280.
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_Lfo2Dest1, filter * 256));

    DestinationBox box (rig->processor(), &sound, Sound_Lfo2Dest1);
    box.setSize (200, 28);
    box.categoryMaskIndex = 4;
    box.targetTrack = 2;
    clickAndAnswer (box,
                    [&] (juce::PopupMenu& menu)
                    {
                        // The tick has to appear twice, on the entry inside the submenu and on the
                        // submenu's own title, which is checked after the menu has closed.
                        const auto* sub = findSubMenu (menu, "Filter");
                        EXPECT_NE (sub, nullptr);
                        if (sub != nullptr)
                        {
                            EXPECT_TRUE (menuLines (*sub).contains (sound.getDisplayName (Sound_Filter2Resonance) + "*"));
                        }
                        // Item ids are the destination number plus one, because a popup menu keeps
                        // 0 for being dismissed; number 0 could otherwise not be chosen.
                        EXPECT_EQ (itemId (menu, "None"), none + 1);
                        return itemId (menu, sound.getDisplayName (Sound_AmpPan));
                    });
    EXPECT_TRUE (shown.contains ("Filter>*"));
    EXPECT_FALSE (shown.contains ("Amp>*"));
    // The id is turned back into the number before writing, so the one added for the menu must not
    // show up in the stored value.
    EXPECT_EQ (valueOf (sound, Sound_Lfo2Dest1), pan * 256);
    EXPECT_EQ (box.button.getButtonText(), sound.getDisplayName (Sound_AmpPan));

    clickAndAnswer (box, [&] (juce::PopupMenu& menu) { return itemId (menu, "None"); });
    EXPECT_EQ (valueOf (sound, Sound_Lfo2Dest1), none * 256);
    rig->tick (2);
    EXPECT_EQ (box.button.getButtonText(), sound.getDisplayName (Sound_None));
}

TEST_F (DestinationBoxTest, EntriesTheLookupObjectLacksAreGreyedUnderNonZeroNumbers)
{
    // CV lists looked up in a sound: the sound holds none of them.
    auto& sound = kit().getSound (0);
    // Index 12 and track 5 ask for CV lists while the lookup object is a sound, so the menu is
    // built from identifiers the object cannot number.
    DestinationBox box (rig->processor(), &sound, Sound_Lfo1Dest1);
    box.setSize (200, 28);
    box.categoryMaskIndex = 12;
    box.targetTrack = 5;
    const int before = valueOf (sound, Sound_Lfo1Dest1);
    std::set<int> ids;
    bool anyEnabled = false;
    int entries = 0;
    clickAndAnswer (box,
                    [&] (juce::PopupMenu& menu)
                    {
                        const auto* cvA = findSubMenu (menu, "CV A");
                        EXPECT_NE (cvA, nullptr);
                        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                            if (it.getItem().subMenu == nullptr && it.getItem().text != "None")
                            {
                                ++entries;
                                ids.insert (it.getItem().itemID);
                                anyEnabled = anyEnabled || it.getItem().isEnabled;
                            }
                        return *ids.begin(); // a greyed entry, answered anyway
                    });
    // Env Filter, Env User, LFO 1 and LFO 2 list eight entries each and the four CV groups seven
    // each, 60 in all.
    EXPECT_EQ (entries, 8 + 8 + 8 + 8 + 4 * 7);
    // As many distinct ids as entries means that none is shared, even though the object supplies
    // no numbers to build them from.
    EXPECT_EQ (static_cast<int> (ids.size()), entries);
    EXPECT_EQ (ids.count (0), 0u);
    EXPECT_FALSE (anyEnabled);
    // Greying alone does not protect the value, since the runner answers with a greyed id; the box
    // itself has to ignore it.
    EXPECT_EQ (valueOf (sound, Sound_Lfo1Dest1), before);
}

TEST_F (DestinationBoxTest, AGroupWithoutEntriesForTheTrackIsAnEmptySubmenu)
{
    DestinationBox box (rig->processor(), &kit().getFx(), FX_Lfo1Dest1);
    box.setSize (200, 28);
    // Index 4 offers the sound groups too, but the effects track has no oscillator entries. The
    // group stays in the menu with nothing in it and is not left out.
    box.categoryMaskIndex = 4;
    box.targetTrack = 4;
    clickAndAnswer (box,
                    [] (juce::PopupMenu& menu)
                    {
                        const auto* osc1 = findSubMenu (menu, "Osc 1");
                        EXPECT_NE (osc1, nullptr);
                        if (osc1 != nullptr)
                        {
                            EXPECT_TRUE (menuLines (*osc1).isEmpty());
                        }
                        const auto* lfo1 = findSubMenu (menu, "LFO 1");
                        EXPECT_NE (lfo1, nullptr);
                        if (lfo1 != nullptr)
                        {
                            EXPECT_EQ (menuLines (*lfo1).size(), 6);
                        }
                        return 0;
                    });
    // Position 0 is "None", so the first group comes at 1.
    EXPECT_EQ (titles (shown)[1], "Osc 1");
}

TEST_F (DestinationBoxTest, OnlyOneLeftPressOnAnEnabledBoxOpensOnePopup)
{
    DestinationBox box (rig->processor(), &kit().getSound (0), Sound_Lfo1Dest1);
    box.setSize (200, 28);
    {
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                ++menusShown;
                EXPECT_TRUE (box.button.isOpen());
                // This press arrives from inside the popup's own callback, when the box is already
                // marked open. If it posted another popup, the count would go past 1.
                pressOn (box); // while open
                return 0;
            });
        pressOn (box);
        // The box is marked active and open at the press, before any popup exists; that is what
        // turns away the second press while the first is still waiting.
        EXPECT_TRUE (box.menuActive);
        EXPECT_TRUE (box.button.isOpen());
        pressOn (box); // while pending
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (menusShown, 1);

        // The runner stays installed, so a popup opened by the right button would be counted.
        pressOn (box, juce::ModifierKeys::rightButtonModifier);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (menusShown, 1);
        EXPECT_FALSE (box.menuActive);

        juce::Component parent;
        parent.addAndMakeVisible (box);
        // Disabling the parent is enough, because a JUCE component counts as enabled only while
        // its parents are enabled too.
        parent.setEnabled (false);
        pressOn (box);
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (menusShown, 1);
        EXPECT_FALSE (box.menuActive);
    }
}

TEST_F (DestinationBoxTest, ABoxDeletedBeforeItsPopupShowsNothing)
{
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++menusShown;
            return 0;
        });
    auto box = std::make_unique<DestinationBox> (rig->processor(), &kit().getSound (0), Sound_Lfo1Dest1);
    pressOn (*box);
    // The press has already posted its popup. Delivering the message after the box is gone must
    // neither show a menu nor touch the deleted box.
    box.reset();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (menusShown, 0);
}

TEST_F (DestinationBoxTest, AValueOfNoParameterShowsWhatTheLookupAnswers)
{
    // The effects answer an unknown number with their none parameter.
    auto& fx = kit().getFx();
    DestinationBox box (rig->processor(), &fx, FX_Lfo1Dest1);
    EXPECT_EQ (box.button.getButtonText(), "None");
    int delay = -1;
    ASSERT_TRUE (fx.getModulationDestination (FX_DelayFeedback, delay));
    // Called directly, so the text is checked without waiting for a tick and without changing the
    // stored value.
    box.onDataChanged (&fx, FX_Lfo1Dest1, delay * 256);
    EXPECT_EQ (box.button.getButtonText(), fx.getDisplayName (FX_DelayFeedback));
    // 127 is used as a number no effects parameter owns. The expected text comes from the same
    // lookup the box relies on.
    box.onDataChanged (&fx, FX_Lfo1Dest1, 127 * 256);
    EXPECT_EQ (box.button.getButtonText(), fx.getDisplayName (fx.findIdByModulationDestination (127)));

    // An object without a none parameter answers nothing: the text stays.
    ASSERT_TRUE (kit().findIdByModulationDestination (127).isNull());
    DestinationBox kitBox (rig->processor(), &kit(), getPerformanceDestinationId (0, 0));
    // The lookup gives a null identifier here, so there is no name to show and the earlier "None"
    // has to survive.
    kitBox.onDataChanged (&kit(), getPerformanceDestinationId (0, 0), 127 * 256);
    EXPECT_EQ (kitBox.button.getButtonText(), "None");
}

TEST_F (DestinationBoxTest, SetParameterIdWatchesOnlyTheNewIdentifier)
{
    auto& sound = kit().getSound (0);
    int a = -1, b = -1;
    ASSERT_TRUE (sound.getModulationDestination (Sound_NoiseLevel, a));
    ASSERT_TRUE (sound.getModulationDestination (Sound_AmpVolume, b));
    DestinationBox box (rig->processor(), &sound, Sound_Lfo1Dest1);
    // Moves the box from the first destination to the second; the first must no longer reach it.
    box.setParameterId (Sound_Lfo1Dest2);
    EXPECT_EQ (box.getParameterId(), Sound_Lfo1Dest2);
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_Lfo1Dest2, a * 256));
    rig->tick (2);
    EXPECT_EQ (box.button.getButtonText(), sound.getDisplayName (Sound_NoiseLevel));
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_Lfo1Dest1, b * 256));
    rig->tick (2);
    // The write to the old identifier has been polled by now. Had the box still been listening to
    // it, the text would name the amp volume.
    EXPECT_EQ (box.button.getButtonText(), sound.getDisplayName (Sound_NoiseLevel));
}

TEST_F (DestinationBoxTest, APerformanceBoxFollowsItsTrackIntoTheEffects)
{
    auto& fx = kit().getFx();
    // The box starts out bound to a sound parameter although its object is the kit, so it has no
    // destination yet and currentDestination is -1.
    PerformanceDestinationBox box (rig->processor(), &kit(), 4, 0);
    box.setSize (258, 28);
    EXPECT_EQ (box.getParameterId(), Sound_Lfo1Dest1);
    EXPECT_EQ (box.currentDestination, -1);
    EXPECT_EQ (box.button.getButtonText(), "None");

    int chorus = -1;
    ASSERT_TRUE (fx.getModulationDestination (FX_ChorusWidth, chorus));
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceDestinationId (0, 0), chorus * 256));
    box.setParameterId (getPerformanceDestinationId (0, 0));
    rig->tick (2);
    EXPECT_EQ (box.currentDestination, chorus);
    // The number was taken from the effects, but the box still looks it up in a sound. Whether the
    // sound knows it is left open, so the text is compared only if it does.
    const auto soundId = kit().getSound (0).findIdByModulationDestination (chorus);
    if (!soundId.isNull())
    {
        EXPECT_EQ (box.button.getButtonText(), kit().getSound (0).getDisplayName (soundId));
    }

    // The stored number stays the same; only the object that names it changes. These fields are
    // set directly, and refresh is called before the text is checked.
    box.targetTrack = 4;
    box.categoryMaskIndex = 7;
    box.refresh();
    EXPECT_EQ (box.button.getButtonText(), fx.getDisplayName (FX_ChorusWidth));

    int delay = -1;
    ASSERT_TRUE (fx.getModulationDestination (FX_DelayTime, delay));
    clickAndAnswer (box, [&] (juce::PopupMenu& menu) { return itemId (menu, fx.getDisplayName (FX_DelayTime)); });
    EXPECT_EQ (titles (shown), juce::StringArray ({ "None", "LFO 1", "LFO 2", "External", "Chorus", "Delay", "Reverb" }));
    EXPECT_TRUE (shown.contains ("Chorus>*"));
    EXPECT_EQ (box.currentDestination, delay);
    // The choice goes to the kit's performance parameter, while its number and name come from the
    // effects.
    EXPECT_EQ (valueOf (kit(), getPerformanceDestinationId (0, 0)), delay * 256);
    EXPECT_EQ (box.button.getButtonText(), fx.getDisplayName (FX_DelayTime));
}
} // namespace tltest
