/*
 * Tests the scenes page on a running rig, with clicks simulated inside JUCE and once through the X
 * server. At most one scene button is lit, and it follows the kit's active scene, where -1 means
 * none. Edit buttons filter the table and decide whether an empty entry can be added, while
 * changes to the scene setup go to the device as data type 17. As in the fixture, ticks and
 * message delivery must come between an action and its check. The closing tests compare a golden
 * image and load random records into the scene page and the performance table.
 */
#include "EditorTestEnvironment.h"

#include "gui_harness/XTestInput.h"
#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_korrim/ScenePanel.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;

namespace
{
int activeScene (Kit& kit)
{
    // The start value differs from -1, so "nothing was read" can't pass for "no scene is active".
    int v = -99999;
    kit.getValue (Kit_ActiveScene, v);
    return v;
}

// Counts the lit buttons instead of stopping at the first, because the tests must notice two lit
// at once.
int litScenes (const ScenePanel& p)
{
    int n = 0;
    for (auto& b : p.sceneButtons)
        n += b->getToggleState() ? 1 : 0;
    return n;
}

std::size_t countWrites (SimKorrim::KorrimDevice& d, std::uint8_t dataType)
{
    std::size_t n = 0;
    for (const auto& t : d.port().received())
        n += t.command == 0x10 && t.dataType == dataType ? 1 : 0;
    return n;
}

struct SceneFixture
{
    // The panel is built on the rig's processor, so the rig must be declared first and destroyed
    // last.
    SceneFixture() : rig (startedRig()), kit (rig->model().getKit()), panel (rig->processor())
    {
        panel.setBounds (0, 0, 1000, 400);
        rig->tick();
    }
    // Button clicks and table updates are checked after this. The rig ticks come first and the
    // messages posted up to then are delivered after them.
    void settle()
    {
        rig->tick (3);
        EXPECT_TRUE (deliverPostedMessages());
    }
    std::unique_ptr<KorrimEditorRig> rig;
    Kit& kit;
    ScenePanel panel;
};
} // namespace

TEST (ScenePanel, LayoutAtAThousandByFourHundred)
{
    SceneFixture f;
    // The scenes fill the grid from the bottom row up, four to a row: scene 8 is two rows above
    // scene 0, at 266 - 2 * 128 = 10.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { f.panel.table.get(), { 690, 8, 302, 360 } },          { f.panel.addEmptyButton.get(), { 914, 370, 76, 20 } },
        { f.panel.clearAllButton.get(), { 834, 370, 76, 20 } }, { f.panel.sceneButtons[0].get(), { 10, 266, 166, 124 } },
        { f.panel.editButtons[0].get(), { 148, 266, 28, 28 } }, { f.panel.sceneButtons[8].get(), { 10, 10, 166, 124 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getName();

    f.panel.setBounds (0, 0, 5, 5); // degenerate sizes lay out without negative bounds
    for (auto* c : f.panel.getChildren())
        EXPECT_GE (c->getWidth(), 0);
}

TEST (ScenePanel, SceneButtonsActivateAtMostOneScene)
{
    SceneFixture f;
    // Calling the listener directly lights scene 1 on the panel without a click, so the next click
    // has to put out a scene that is already lit.
    f.panel.onDataChanged (nullptr, Kit_ActiveScene, 1);
    EXPECT_TRUE (f.panel.sceneButtons[1]->getToggleState());

    clickOn (*f.panel.sceneButtons[4]);
    f.settle();
    EXPECT_EQ (litScenes (f.panel), 1);
    EXPECT_TRUE (f.panel.sceneButtons[4]->getToggleState());
    EXPECT_EQ (activeScene (f.kit), 4);

    // Clicking the lit scene again turns it off, and the kit goes back to -1.
    clickOn (*f.panel.sceneButtons[4]);
    f.settle();
    EXPECT_EQ (litScenes (f.panel), 0);
    EXPECT_EQ (activeScene (f.kit), -1);

    // 11 is the last valid scene and 12 the first value beyond it. Any value outside 0 to 11
    // lights nothing and must not be used as an index.
    const struct
    {
        int value, lit;
    } cases[] = { { 11, 1 }, { -1, 0 }, { 36, 0 }, { 12, 0 }, { -32768, 0 } };
    for (const auto& c : cases)
    {
        f.panel.onDataChanged (nullptr, Kit_ActiveScene, c.value);
        EXPECT_EQ (litScenes (f.panel), c.lit) << c.value;
    }
    // A valid value after the bad ones shows that the panel still follows the kit.
    f.panel.onDataChanged (nullptr, Kit_ActiveScene, 11);
    EXPECT_TRUE (f.panel.sceneButtons[11]->getToggleState());
}

TEST (ScenePanel, EditButtonsFilterAndAddEmpty)
{
    SceneFixture f;
    f.kit.sceneSetup.addEntry ({ 0, 1, 5, 0 });
    f.kit.sceneSetup.addEntry ({ 2, 3, 6, 0 });
    f.settle();
    // Without a filter there is no scene that a new entry could belong to, so the button is
    // disabled and the table lists all entries.
    EXPECT_FALSE (f.panel.addEmptyButton->isEnabled());
    EXPECT_EQ (f.panel.table->getNumRows(), 2);

    clickOn (*f.panel.editButtons[2]);
    f.settle();
    EXPECT_TRUE (f.panel.addEmptyButton->isEnabled());
    EXPECT_EQ (f.panel.table->getNumRows(), 1);

    const auto writes = countWrites (f.rig->device, 17);
    // Both clicks make the same entry, {2, 0, 0, 0}. The second replaces the first, so scene 2
    // goes from one entry to two and not to three.
    for (int i = 0; i < 2; ++i)
        clickOn (*f.panel.addEmptyButton);
    f.settle();
    EXPECT_EQ (f.kit.sceneSetup.countEntries (2), 2);
    EXPECT_TRUE (f.kit.sceneSetup.findEntry (2, 0, 0) == SceneEntry ({ 2, 0, 0, 0 }));
    // Each click still sends the setup, even though the second one changes nothing in it.
    EXPECT_TRUE (waitUntil ([&] { return countWrites (f.rig->device, 17) >= writes + 2; }));
    EXPECT_EQ (f.panel.table->getNumRows(), 2);

    // A second click on the same edit button removes the filter, so scene 0's entry joins the two
    // of scene 2: three rows.
    clickOn (*f.panel.editButtons[2]);
    f.settle();
    EXPECT_FALSE (f.panel.addEmptyButton->isEnabled());
    EXPECT_EQ (f.panel.table->getNumRows(), 3);

    // "Clear All" empties every scene whatever the filter, and sends the empty setup.
    clickOn (*f.panel.editButtons[0]);
    // Counted just before the clear, so the writes of the earlier adds can't satisfy the wait
    // below.
    const auto beforeClear = countWrites (f.rig->device, 17);
    clickOn (*f.panel.clearAllButton);
    f.settle();
    EXPECT_TRUE (f.kit.sceneSetup.getEntries().empty());
    EXPECT_EQ (f.panel.table->getNumRows(), 0);
    EXPECT_TRUE (waitUntil ([&] { return countWrites (f.rig->device, 17) > beforeClear; }));
    const auto record = f.rig->device.record (17, 0);
    // The record keeps its full size when empty: 192 bytes, or 48 entries of 4. The size is
    // asserted first because the next check indexes into it.
    ASSERT_EQ (record.size(), 192u);
    EXPECT_EQ (record[1], 0xFF);
}

TEST (ScenePanel, AFullSetupDisablesAddEmpty)
{
    SceneFixture f;
    // Tracks start at 1 here, so no entry equals the empty one with track 0. Adding an empty entry
    // would therefore need a new place and couldn't just replace an old one.
    for (int i = 0; i < ModulationPopupMenu::maxEntries; ++i)
        f.kit.sceneSetup.addEntry ({ i % 12, 1 + i / 12, 10 + i, 0 });
    f.settle();
    // Selecting a scene removes the other reason for a disabled button, so only the full setup is
    // left to explain it.
    clickOn (*f.panel.editButtons[3]);
    f.settle();
    EXPECT_FALSE (f.panel.addEmptyButton->isEnabled());
    // Calls the handler directly, past the disabled button, to show that it also refuses by
    // itself.
    f.panel.buttonClicked (f.panel.addEmptyButton.get());
    EXPECT_EQ (f.kit.sceneSetup.getEntries().size(), static_cast<size_t> (ModulationPopupMenu::maxEntries));

    // Removes the entry made for i = 0. With 47 left, the button must come back on without another
    // click on the edit button.
    f.kit.sceneSetup.removeEntry (0, 1, 10);
    f.settle();
    EXPECT_TRUE (f.panel.addEmptyButton->isEnabled());
}

// One scene click through the X server.
TEST (XTestScenesE2E, ClickingASceneActivatesIt)
{
    XTestInput input;
    // Stops here with the reason when input can't be sent, instead of failing later with a
    // timeout.
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    auto rig = startedRig();
    ScenePanel panel (rig->processor());
    panel.setBounds (40, 40, 1000, 400);
    panel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    panel.setVisible (true);
    // The window appears asynchronously, so the test waits until it is showing and has a peer
    // before it asks for screen positions.
    ASSERT_TRUE (waitUntil ([&] { return panel.isShowing() && panel.getPeer() != nullptr; }, 5000));
    rig->tick();

    // The pointer's arrival shows that the window is mapped where the click goes.
    auto& scene = *panel.sceneButtons[6];
    ASSERT_TRUE (input.moveToUntil (XTestInput::onScreen (scene, { 20, 60 }), [&] { return scene.isMouseOver (true); }));
    // The point (20, 60) lies clear of the edit button in the scene's top right corner, which
    // would otherwise take the click.
    input.click (XTestInput::onScreen (scene, { 20, 60 }));
    // The click comes back as an event from the X server, so its effect has to be waited for.
    EXPECT_TRUE (waitUntil ([&] { return scene.getToggleState(); }, 5000));
    rig->tick (3);
    // Checked again after the ticks, because an update from the kit must not put the button out.
    EXPECT_TRUE (panel.sceneButtons[6]->getToggleState());
    EXPECT_EQ (activeScene (rig->model().getKit()), 6);
    panel.removeFromDesktop();
}
} // namespace tltest

namespace tltest
{
using namespace Korrim;

TEST (ScenePanel, ShowcaseMatchesGolden)
{
    KorrimEditorRigOptions options;
    // The records are put into the device through the options, before the rig is up, so the panel
    // starts from the showcase data.
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    auto rig = startedRig (options);
    ScenePanel panel (rig->processor());
    panel.setBounds (0, 0, 1000, 400);
    // The two entries add the cases of the effects track, 12, and of a value in the high byte, 80
    // << 8 = 20480.
    rig->model().getKit().sceneSetup.addEntry ({ 2, 12, 0, 0 });
    rig->model().getKit().sceneSetup.addEntry ({ 9, 1, 0, 80 << 8 });
    rig->tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    expectMatchesGolden (RenderHarness::snapshot (panel, 1000, 400), "KorrimScenes");
}

// Records full of values the pages never expect: scenes and rows stay in range, nothing crashes.
TEST (RandomFixtureE2E, ScenesAndMacroTablesTakeAnyRecord)
{
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (seed);
        KorrimEditorRigOptions options;
        options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d) { SimKorrim::applyRandomFixture (d, seed); };
        auto rig = startedRig (options);
        ScenePanel scenes (rig->processor());
        scenes.setBounds (0, 0, 1000, 400);
        // The table is built by itself, without its panel, as only its rows are of interest here.
        PerformanceTable performance (rig->processor());
        performance.setBounds (0, 0, 302, 360);
        rig->tick (3);
        EXPECT_TRUE (deliverPostedMessages());
        RenderHarness::snapshot (scenes, 1000, 400);
        RenderHarness::snapshot (performance, 302, 360);

        // If nothing is read, this start value falls outside 0 to 11 and the test expects no lit
        // scene.
        int active = -99;
        rig->model().getKit().getValue (Kit_ActiveScene, active);
        int lit = 0;
        for (auto& b : scenes.sceneButtons)
            lit += b->getToggleState() ? 1 : 0;
        // Active scene 7 expects one lit button; 12 or -1 expects none.
        EXPECT_EQ (lit, active >= 0 && active < 12 ? 1 : 0) << active;

        // The casts give both tables a common type, which the braced list needs. A row without a
        // cell component, such as one scrolled out of view, yields null and is skipped.
        for (auto* table : { static_cast<juce::TableListBox*> (scenes.table.get()), static_cast<juce::TableListBox*> (&performance) })
            for (int row = 0; row < table->getModel()->getNumRows(); ++row)
                if (auto* c = dynamic_cast<ConstrainedComponent*> (table->getCellComponent (2, row)))
                    if (auto* box = dynamic_cast<juce::ComboBox*> (c->getChild()))
                    {
                        // JUCE reports id 0 when no item is selected, so the lower bound means
                        // that even an odd stored track has to show as one of the 13 choices.
                        EXPECT_TRUE (box->getSelectedId() >= 1 && box->getSelectedId() <= 13);
                    }
    }
}
} // namespace tltest
