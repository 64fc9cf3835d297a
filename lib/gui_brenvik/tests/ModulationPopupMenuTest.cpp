// The sampler's knob menu through the menu seam: what it offers for each track and parameter, what
// its LFO item writes, and the page protocol around it.
#include "GuiTestEnvironment.h"

#include "brenvik_model/Kit.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_harness/XTestInput.h"
#include "gui_machine/MenuRunner.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <optional>

namespace tltest
{
namespace
{
using namespace Brenvik;

/** A menu as lines: "30 Reset to default value", "---", "LFO >", "  25 Destination 1 (...)". */
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    // Recursion passes a deeper indent, so items of a submenu appear below its title with two more
    // spaces. Nested menus can then be compared as one flat list, in order.
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and submenu titles are handled before plain items, since their lines leave
        // out the item number that a plain item's line starts with.
        if (item.isSeparator)
            out.add (indent + "---");
        else if (item.subMenu != nullptr)
        {
            out.add (indent + item.text + " >");
            out.addArray (describe (*item.subMenu, indent + "  "));
        }
        else
            out.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)"));
    }
    return out;
}

// Gives the raw stored value, which is the destination number times 256. The start value of -1
// remains visible if the lookup leaves the variable untouched.
int lfoDestOf (Kit& kit, int track)
{
    int v = -1;
    kit.getSound (track).getValue (Sound_LfoDest, v);
    return v;
}

// Asks sound 0 only; the tests use the number for other tracks as well, so they rely on the sounds
// sharing one numbering. A result of -1 means that no number was filled in.
int destinationOf (Kit& kit, const juce::Identifier& id)
{
    int d = -1;
    kit.getSound (0).getModulationDestination (id, d);
    return d;
}
} // namespace

// The menu has a reset item for each parameter tried here, and adds the LFO submenu only for a
// sound's parameter that can be a destination.
TEST (BrenvikModulationMenu, ItemsByTrackAndParameter)
{
    Kit kit;
    const auto tuneName = kit.getSound (0).getDisplayName (Sound_SampleTune);
    const auto noneName = kit.getSound (0).getDisplayName (Sound_None);
    // Guards the expectations below: with empty names the lines for a known and an unknown
    // destination would read the same and prove little.
    ASSERT_TRUE (tuneName.isNotEmpty());
    ASSERT_TRUE (noneName.isNotEmpty());
    const int tuneDestination = destinationOf (kit, Sound_SampleTune);

    struct Case
    {
        const char* what;
        int track;
        juce::Identifier parameter;
        // Left empty where the stored destination has no influence on the expected menu.
        std::optional<int> lfoDest; // written to the addressed sound before the build
        juce::StringArray expected;
    };
    const juce::StringArray resetOnly { "30 Reset to default value" };
    // Builds the four expected lines with the name in parentheses. That name belongs to the
    // destination the LFO has now, not to the knob that was clicked.
    auto withLfo = [] (const juce::String& name) {
        return juce::StringArray { "30 Reset to default value", "---", "LFO >", "  25 Destination 1 (" + name + ")" };
    };
    // The row on the filter frequency shows the difference: the LFO points at tune, so the submenu
    // names tune. In the next one 120 * 256 stores destination 120, which no parameter has, and
    // the name falls back to that of Sound_None.
    const Case cases[] = {
        { "the kit's effects", 16, Sound_SampleTune, std::nullopt, resetOnly },
        { "an LFO knob is no destination", 2, Sound_LfoSpeed, std::nullopt, resetOnly },
        { "the destination's own slot", 2, Sound_LfoDest, std::nullopt, resetOnly },
        { "tune as the LFO's destination", 3, Sound_FilterFrequency, tuneDestination * 256, withLfo (tuneName) },
        { "a number no parameter has", 5, Sound_AmpPan, 120 * 256, withLfo (noneName) },
        { "track 9 addresses track 7", 9, Sound_SampleLevel, tuneDestination * 256, withLfo (tuneName) },
        { "track -3 addresses track 0", -3, Sound_SampleLevel, tuneDestination * 256, withLfo (tuneName) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModulationPopupMenu menu (kit, c.track);
        if (c.lfoDest)
        {
            // Written through the menu's own target, so the rows with tracks 9 and -3 reach the
            // sound the menu will read, without the test working out the clamped track.
            ASSERT_TRUE (menu.getTarget().setValueFromMachine (Sound_LfoDest, *c.lfoDest, false));
        }
        // The parameter decides which items are added, so it has to be set before the build.
        menu.setParameterId (c.parameter);
        menu.buildMenu();
        EXPECT_EQ (describe (menu.getMenu()), c.expected);
        // A second build starts from nothing.
        menu.buildMenu();
        // The size is enough to catch a build that appends to the old items: four lines would
        // become eight, and a lone reset line would become two.
        EXPECT_EQ (describe (menu.getMenu()).size(), c.expected.size());
    }
    // The tracks clamped: 9 wrote track 7's sound, -3 track 0's.
    EXPECT_EQ (&ModulationPopupMenu (kit, 12).getTarget(), &kit.getSound (7));
    // Track 16 alone selects the kit's effects. Its neighbour 17 is clamped to sound 7 like 12, so
    // the test for 16 has to come before the clamp to 0 to 7.
    EXPECT_EQ (&ModulationPopupMenu (kit, 17).getTarget(), &kit.getSound (7));
    EXPECT_EQ (&ModulationPopupMenu (kit, -1).getTarget(), &kit.getSound (0));
    EXPECT_EQ (&ModulationPopupMenu (kit, 16).getTarget(), static_cast<MachineDataObject*> (&kit.getFx()));
}

// An identifier the sound does not know gives an empty name, and an empty name still gives a
// usable item with its number and empty parentheses. The submenu is described on its own here, so
// the line has no indent.
TEST (BrenvikModulationMenu, NoValueGivesEmptyParentheses)
{
    Kit kit;
    ModulationPopupMenu menu (kit, 0);
    EXPECT_EQ (menu.getDestinationName ("NotAParameterOfTheSound"), "");
    EXPECT_EQ (describe (ModulationPopupMenu::createDestinationMenu (juce::StringArray (""))), juce::StringArray ("25 Destination 1 ()"));
}

// showMenu hands the chosen item's number back to the caller and acts on the LFO item itself.
// Dismissal (0) and reset (30) must leave the stored destination as it was.
TEST (BrenvikModulationMenu, ResultsAndWhatTheyWrite)
{
    Kit kit;
    const int startDestination = destinationOf (kit, Sound_SampleStart);
    // A destination of -1 would turn the expected value into -256, so the test stops here if the
    // start parameter has no number.
    ASSERT_GE (startDestination, 0);

    struct Case
    {
        const char* what;
        int track, answer, lfoBefore, lfoAfter;
    };
    // The rows that must not write begin at 3 * 256 = 768, a value that differs from what the
    // first row writes only if start is not destination 3; the first row begins at 0 to show the
    // write.
    const Case cases[] = {
        { "the LFO item makes start the destination", 4, 25, 0, startDestination * 256 },
        { "again when it already is", 4, 25, startDestination * 256, startDestination * 256 },
        { "dismissed", 4, 0, 3 * 256, 3 * 256 },
        { "reset is the page's", 4, 30, 3 * 256, 3 * 256 },
        { "track 20 writes track 7", 20, 25, 0, startDestination * 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ModulationPopupMenu menu (kit, c.track);
        // Repeats the menu's clamp, so track 20 is checked on sound 7. This holds for sounds only:
        // a row with track 16 would address the effects and need its own handling.
        const int addressed = juce::jlimit (0, 7, c.track);
        kit.getSound (addressed).setValueFromMachine (Sound_LfoDest, c.lfoBefore, false);
        int shown = 0;
        // Answers in place of a popup on screen for as long as it is in scope, so it has to exist
        // before showMenu is called. The count proves that the menu was asked for exactly once.
        const ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                ++shown;
                return c.answer;
            });
        menu.setParameterId (Sound_SampleStart);
        EXPECT_EQ (menu.showMenu(), c.answer);
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (lfoDestOf (kit, addressed), c.lfoAfter);
    }
}

// The protocol every page follows, on a small page of two knobs over a sound.
TEST (BrenvikModulationMenu, PageProtocolHitTestsAndResets)
{
    Kit kit;
    auto& sound = kit.getSound (1);
    struct Page : juce::Component
    {
        juce::Slider tune, level;
        juce::Label free;
    } page;
    page.setBounds (0, 0, 300, 100);
    page.addAndMakeVisible (page.tune);
    page.addAndMakeVisible (page.level);
    page.addAndMakeVisible (page.free);
    page.tune.setBounds (10, 10, 50, 50);
    // Tune covers x from 10 up to but not including 60, so a press at x 60 belongs to level alone.
    page.level.setBounds (60, 10, 50, 50); // touches tune's right edge
    page.free.setBounds (200, 10, 50, 50); // no parameter
    ModulationPopupMenu menu (kit, 1);
    // The page's write callback only records here, which lets the test see the identifier and
    // value without changing the sound.
    std::vector<std::pair<juce::Identifier, int>> writes;
    const juce::Identifier unknown ("Sound_NotRegistered");
    // The targets come from a callback and pair each control with its parameter. The sound
    // supplies the default for a reset, and the last callback receives the resulting write.
    ParameterRightClick rightClick (
        page, menu, sound,
        [&] {
            return std::vector<RightClickTarget> { { &page.tune, Sound_SampleTune },
                                                   { &page.level, Sound_SampleLevel },
                                                   { &page.free, unknown } };
        },
        [&] (const juce::Identifier& id, int v) { writes.emplace_back (id, v); });

    // The runner captures both variables by reference, so each case can choose its answer and
    // start its count again without installing a new runner.
    int answer = 30, shown = 0;
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return answer;
        });
    const auto origin = page.getScreenPosition();
    int tuneDefault = 0, levelDefault = 0;
    ASSERT_TRUE (sound.getDefaultValue (Sound_SampleTune, tuneDefault));
    ASSERT_TRUE (sound.getDefaultValue (Sound_SampleLevel, levelDefault));

    struct Case
    {
        const char* what;
        juce::Point<int> at;
        int answer, shown;
        juce::Identifier written;
        int value;
    };
    // A count of 0 means that no menu opened, because the press hit no usable target. A count of 1
    // with no write means that it opened but the choice was not a reset: dismissed with 0, or the
    // LFO item with 25, which the menu handles itself.
    const Case cases[] = {
        { "tune's top-left corner", { 10, 10 }, 30, 1, Sound_SampleTune, tuneDefault },
        { "the shared edge is level's", { 60, 30 }, 30, 1, Sound_SampleLevel, levelDefault },
        { "between controls", { 150, 30 }, 30, 0, {}, 0 },
        { "below tune (bottom edge exclusive)", { 20, 60 }, 30, 0, {}, 0 },
        { "a control without a parameter", { 210, 30 }, 30, 0, {}, 0 },
        { "dismissed", { 20, 20 }, 0, 1, {}, 0 },
        { "the LFO item is the menu's", { 20, 20 }, 25, 1, {}, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writes.clear();
        shown = 0;
        answer = c.answer;
        // The handler takes a screen position, while the table holds points on the page, so the
        // page's origin is added.
        rightClick.handleRightClick (origin + c.at);
        EXPECT_EQ (shown, c.shown);
        if (c.written.isNull())
            EXPECT_TRUE (writes.empty());
        else
        {
            ASSERT_EQ (writes.size(), 1u);
            EXPECT_EQ (writes[0].first, c.written);
            EXPECT_EQ (writes[0].second, c.value);
        }
    }

    // Through the framework's dispatch: a press on a child reaches the page; only the right button opens.
    auto press = [&] (juce::Component& on, juce::ModifierKeys mods)
    {
        // The event names the child and carries a position in the child's own coordinates. Tune's
        // centre is (25, 25) there and (35, 35) on the page, well inside its target.
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto centre = on.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        rightClick.mouseDown (juce::MouseEvent (source, centre, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &on, &on, now, centre, now, 1, false));
    };
    answer = 30;
    shown = 0;
    writes.clear();
    // The left press comes first with the answer already set to reset, and the counters are not
    // cleared in between. The single menu and single write found afterwards must therefore come
    // from the right press.
    press (page.tune, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (shown, 0) << "a left press opens nothing";
    press (page.tune, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (shown, 1);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].first, Sound_SampleTune);
}

// Real presses through the X server: the protocol hears presses on nested children, and only the
// right button opens the menu.
TEST (BrenvikModulationMenu, RealPressesOnNestedChildren)
{
    // Needs an X server that accepts simulated input; without one the test fails with the reason
    // instead of passing unchecked.
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    Kit kit;
    struct Page : juce::Component
    {
        Page()
        {
            // The knob sits inside a group, not directly on the page, so at (30, 30) on the page
            // it is a grandchild whose presses must still be heard.
            addAndMakeVisible (group);
            group.addAndMakeVisible (knob);
            group.setBounds (20, 20, 200, 100);
            knob.setBounds (10, 10, 60, 60);
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        juce::Component group;
        juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    } page;
    ModulationPopupMenu menu (kit, 0);
    std::vector<juce::Identifier> writes;
    ParameterRightClick rightClick (
        page, menu, kit.getSound (0),
        [&] {
            return std::vector<RightClickTarget> { { &page.knob, Sound_AmpPan } };
        },
        [&] (const juce::Identifier& id, int) { writes.push_back (id); });
    int shown = 0;
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return (int) ModulationPopupMenu::resetItem;
        });

    page.setBounds (40, 40, 300, 200);
    page.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    page.setVisible (true);
    // Input can only be aimed once the window exists and is showing, so the test waits up to five
    // seconds before it goes on.
    ASSERT_TRUE (waitUntil ([&] { return page.isShowing() && page.getPeer() != nullptr; }, 5000));
    // The pointer's arrival shows that the window is mapped where the clicks go; a click's release
    // shows that it has been handled.
    struct Releases : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } releases;
    // The flag asks for events from nested children too; without it the releases on the knob would
    // not be counted.
    page.addMouseListener (&releases, true);
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (page.knob), [&] { return page.knob.isMouseOver (true); }));

    input.click (XTestInput::centreOf (page.knob), 1);
    // Waiting for the release before looking at the menu count matters: a check for 0 straight
    // after the click could pass before the press had been handled. The count is cumulative, so
    // the later clicks wait for 2 and 3.
    EXPECT_TRUE (waitUntil ([&] { return releases.count == 1; }, 5000));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown, 0) << "a left press";
    // The point (250, 150) is on the page but outside the group, which ends at (220, 120), so the
    // right button (3) finds no target there.
    input.click (XTestInput::onScreen (page, { 250, 150 }), 3);
    EXPECT_TRUE (waitUntil ([&] { return releases.count == 2; }, 5000));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (shown, 0) << "a right press beside the knob";
    input.click (XTestInput::centreOf (page.knob), 3);
    // Waits for the menu itself first, then for the release and any posted messages, so that a
    // second menu opened late would still show in the final count.
    ASSERT_TRUE (waitUntil ([&] { return shown == 1; }, 3000));
    EXPECT_TRUE (waitUntil ([&] { return releases.count == 3; }, 5000));
    EXPECT_TRUE (deliverPostedMessages());
    // The listener was declared after the page and is destroyed before it, so it is taken off
    // while both still exist.
    page.removeMouseListener (&releases);
    EXPECT_EQ (shown, 1) << "one press, one menu";
    EXPECT_EQ (writes, std::vector<juce::Identifier> { Sound_AmpPan });
    page.removeFromDesktop();
}
} // namespace tltest
