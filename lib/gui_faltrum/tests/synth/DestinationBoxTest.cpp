/*
 * Checks the box that picks a modulation destination for one parameter of a sound: how its menu is
 * grouped and ticked, what a choice writes, when the button's text follows and which presses open
 * the menu. A menu result is the destination number plus 1, since 0 means dismissed, and the
 * parameter holds the number in its high byte. BoxFixture builds the box on a started rig, and a
 * scoped runner answers the menu in place of a user. Values set directly in the sound need a tick
 * before the button shows them, and presses need the posted messages to run.
 */
#include "SynthTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/DestinationBox.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;

namespace
{
// Builds a single click by hand at a point inside the 120 x 20 box; the modifiers decide which
// button the box sees as pressed.
juce::MouseEvent pressOn (juce::Component& c, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (5.0f, 5.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

/** Runs the message loop until everything posted before this call has run. */
void drainPosted()
{
    bool done = false;
    // Messages run in the order they were posted, so this callback comes after those already
    // queued. Messages that they post in turn may still be waiting.
    juce::MessageManager::callAsync ([&done] { done = true; });
    EXPECT_TRUE (waitUntil ([&] { return done; }));
}

struct BoxFixture
{
    BoxFixture() : rig (startedFaltrumRig()), sound (rig->sound (0))
    {
        // Both destination parameters start at 0, so each test begins with "None" whatever the
        // rig's sound held.
        EXPECT_TRUE (sound.setValueFromGui2 (Sound_Lfo1Dest, 0));
        EXPECT_TRUE (sound.setValueFromGui2 (Sound_VelocityADestination, 0));
        box = std::make_unique<DestinationBox> (&rig->processor(), sound, Sound_Lfo1Dest);
        box->setSize (120, 20);
        // Lets the box poll once, so its button shows the starting value before a test reads it.
        rig->tick();
    }

    /** Shows the menu through the seam answering `choice`; returns what it showed. */
    juce::PopupMenu choose (int choice)
    {
        juce::PopupMenu seen;
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu& m)
            {
                // Copied because the caller inspects the menu after showMenu() has returned.
                seen = m;
                return choice;
            });
        // Calls the menu directly instead of through a mouse press, so nothing is posted and the
        // choice has been handled on return.
        box->showMenu();
        return seen;
    }

    // The order of these members matters: the sound is a reference into the rig, and the box,
    // declared last, is destroyed before both.
    std::unique_ptr<FaltrumEditorRig> rig;
    Sound& sound;
    std::unique_ptr<DestinationBox> box;
};

// Gives null when the menu is empty or its first item is not the italic row. The row belongs to
// the menu, so the pointer is good only while that menu exists.
const DestinationBox::ItalicComponent* noneRow (const juce::PopupMenu& menu)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    if (!it.next())
        return nullptr;
    return dynamic_cast<const DestinationBox::ItalicComponent*> (it.getItem().customComponent.get());
}
} // namespace

TEST (FaltrumDestinationBox, GroupsTheirTitlesAndModulationNumbers)
{
    auto rig = startedFaltrumRig();
    auto& sound = rig->sound (0);
    auto numbers = [&] (std::uint32_t bit)
    {
        std::vector<int> out;
        for (const auto& id : DestinationBox::getGroupIds (bit))
        {
            // Stays -1 if the lookup fails, which no expected list contains.
            int m = -1;
            EXPECT_TRUE (sound.getModulationDestination (id, m)) << id.toString();
            out.push_back (m);
        }
        return out;
    };
    // Both ends of a range are included, so { 55, 63 } gives nine numbers. The lists are compared
    // in order, so the order of a group's ids counts too.
    auto span = [] (std::initializer_list<std::pair<int, int>> ranges)
    {
        std::vector<int> out;
        for (auto [from, to] : ranges)
            for (int i = from; i <= to; ++i)
                out.push_back (i);
        return out;
    };
    EXPECT_EQ (numbers (1), span ({ { 17, 24 }, { 27, 35 }, { 38, 38 }, { 42, 53 } }));
    EXPECT_EQ (numbers (4), span ({ { 55, 63 } }));
    EXPECT_EQ (numbers (2), span ({ { 64, 73 } }));
    EXPECT_EQ (numbers (8), span ({ { 1, 3 }, { 5, 8 }, { 9, 11 }, { 13, 16 } }));
    EXPECT_EQ (numbers (0x8000), std::vector<int> { 0 });
    const std::pair<std::uint32_t, const char*> titles[] = { { 1, "Fm" }, { 4, "Filter" }, { 2, "Amp" }, { 8, "Lfos" } };
    for (auto [bit, title] : titles)
        EXPECT_EQ (DestinationBox::getGroupName (bit), title);
    // A group is matched by its exact value and not as a mask: 3 combines the bits of Fm and Amp
    // but gives no ids and the name "Error".
    for (std::uint32_t other : { 0u, 3u, 16u, 0x4000u, 0x10000u })
    {
        EXPECT_TRUE (DestinationBox::getGroupIds (other).empty()) << other;
        EXPECT_EQ (DestinationBox::getGroupName (other), "Error") << other;
    }
    EXPECT_EQ (sound.getDisplayName (Sound_FmWaveform), "SYN Harmonics");
    EXPECT_EQ (sound.getDisplayName (Sound_None), "None");
}

TEST (FaltrumDestinationBox, MenuByModeWithTicksAndTheNoneRow)
{
    BoxFixture f;
    EXPECT_EQ (f.box->getButton().getButtonText(), "None");

    // Mode 0 leaves out the Lfos group, mode 1 adds it and mode 2 keeps only the "None" row, the
    // custom item with id 1.
    const std::pair<int, const char*> modes[] = { { 0, "[custom 1]|Fm>|Filter>|Amp>" },
                                                  { 1, "[custom 1]|Fm>|Filter>|Amp>|Lfos>" },
                                                  { 2, "[custom 1]" } };
    for (auto [mode, texts] : modes)
    {
        f.box->groupMode = mode;
        const auto menu = f.box->buildMenu();
        EXPECT_EQ (menuTexts (menu).joinIntoString ("|"), texts) << mode;
        ASSERT_NE (noneRow (menu), nullptr);
        EXPECT_TRUE (noneRow (menu)->selected);
    }
    f.box->groupMode = 0;
    // The group covers numbers 55 to 63, so there are nine rows, and the first has id 55 + 1 = 56.
    const auto filter = subItems (f.box->buildMenu(), "Filter");
    ASSERT_EQ (filter.size(), 9);
    EXPECT_EQ (filter[0], "56 " + f.sound.getDisplayName (Sound_FilterFrequency));

    // The low byte is ignored: 56 × 256 + 100 ticks the resonance and its group.
    ASSERT_TRUE (f.sound.setValueFromMachine (Sound_Lfo1Dest, 56 * 256 + 100, false));
    ASSERT_EQ (valueOf (f.sound, Sound_Lfo1Dest), 56 * 256 + 100);
    // The high byte is 56, so the row with id 57 is ticked. No tick of the rig is needed here: the
    // menu reads the sound when it is built, while the button's text below waits for the poll.
    const auto ticked = f.box->buildMenu();
    EXPECT_EQ (menuTexts (ticked).joinIntoString ("|"), "[custom 1]|Fm>|*Filter>|Amp>");
    EXPECT_EQ (subItems (ticked, "Filter")[1], "*57 " + f.sound.getDisplayName (Sound_FilterResonance));
    EXPECT_FALSE (noneRow (ticked)->selected);
    f.rig->tick();
    EXPECT_EQ (f.box->getButton().getButtonText(), f.sound.getDisplayName (Sound_FilterResonance));
}

TEST (FaltrumDestinationBox, ChoicesWriteAndTheTextFollows)
{
    BoxFixture f;
    f.choose (56); // the filter frequency
    // Id 56 is number 55, stored as 55 * 256 = 14080.
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Dest), 14080);
    EXPECT_EQ (f.box->getButton().getButtonText(), f.sound.getDisplayName (Sound_FilterFrequency)); // at once
    f.rig->tick();

    f.choose (0); // dismissed
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Dest), 14080);
    EXPECT_EQ (f.box->getButton().getButtonText(), f.sound.getDisplayName (Sound_FilterFrequency));

    f.choose (1); // "None": the text waits for the echo
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Dest), 0);
    EXPECT_EQ (f.box->getButton().getButtonText(), f.sound.getDisplayName (Sound_FilterFrequency));
    f.rig->tick();
    EXPECT_EQ (f.box->getButton().getButtonText(), "None");

    // Another destination parameter shows its own value at the next tick.
    ASSERT_TRUE (f.sound.setValueFromGui2 (Sound_VelocityADestination, 69 << 8));
    // Changing the parameter does not refresh the text by itself; the old "None" stays until the
    // tick. Number 69 is the pan.
    f.box->setParameterId (Sound_VelocityADestination);
    EXPECT_EQ (f.box->getButton().getButtonText(), "None");
    f.rig->tick();
    EXPECT_EQ (f.box->getButton().getButtonText(), f.sound.getDisplayName (Sound_AmpPan));
    f.choose (65);
    EXPECT_EQ (valueOf (f.sound, Sound_VelocityADestination), 64 << 8);
    // After the switch a choice goes to the new parameter alone, and the first one keeps its 0.
    EXPECT_EQ (valueOf (f.sound, Sound_Lfo1Dest), 0);
}

TEST (FaltrumDestinationBox, PressesOpenTheMenuOnlyWhenTheyShould)
{
    BoxFixture f;
    int shown = 0;
    ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            // The button has to look open while the menu is up; returning 0 then dismisses it
            // without a write.
            EXPECT_TRUE (f.box->getButton().isOpen());
            return 0;
        });

    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::rightButtonModifier));
    drainPosted();
    EXPECT_EQ (shown, 0);
    EXPECT_FALSE (f.box->menuActive);

    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::leftButtonModifier));
    // Set by the press itself, before the posted show has run. This is what makes the box ignore
    // the second press, so one menu appears and not two.
    EXPECT_TRUE (f.box->menuActive);
    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::leftButtonModifier)); // while open
    drainPosted();
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (f.box->menuActive);
    EXPECT_FALSE (f.box->getButton().isOpen());

    // The flag was cleared when the menu closed, so a new press opens it again.
    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::leftButtonModifier)); // after it closed
    drainPosted();
    EXPECT_EQ (shown, 2);

    f.box->setEnabled (false);
    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::leftButtonModifier));
    drainPosted();
    EXPECT_EQ (shown, 2);
    f.box->setEnabled (true);

    // A box deleted before its posted show shows nothing.
    f.box->mouseDown (pressOn (*f.box, juce::ModifierKeys::leftButtonModifier));
    // The show is already queued at this point, so it has to notice that its box is gone.
    f.box.reset();
    drainPosted();
    EXPECT_EQ (shown, 2);
}

TEST (FaltrumDestinationBox, NoneRowLooks)
{
    DestinationBox::ItalicComponent selected (true), plain (false);
    int w = 0, h = 0;
    plain.getIdealSize (w, h);
    EXPECT_EQ (w, 20);
    EXPECT_EQ (h, 21);
    EXPECT_EQ (selected.textColour().getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (plain.textColour().getARGB(), 0xffa0a0a0u);

    // The row needs a size of its own before the snapshot, since no menu lays it out here.
    plain.setSize (120, 21);
    plain.setHighlighted (true);
    const auto image = plain.createComponentSnapshot (plain.getLocalBounds(), true, 1.0f);
    // A pixel near the top right corner shows the highlight's fill.
    EXPECT_EQ (image.getPixelAt (118, 1).getARGB(), 0xff646464u);
    plain.setHighlighted (false);
    const auto unlit = plain.createComponentSnapshot (plain.getLocalBounds(), true, 1.0f);
    // Without the highlight the row paints nothing at that pixel, so whatever is behind it shows
    // through.
    EXPECT_EQ (unlit.getPixelAt (118, 1).getAlpha(), 0);
}
} // namespace tltest
