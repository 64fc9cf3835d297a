// The preset editor tab and its preset strip on the simulated Ardelon: section layout and hues, the
// strip's layout, the preset list and its menus, loading, saving, renaming, clearing and the effect
// switch as the instrument receives them, the input gain, processing mode and meters, and hostile
// preset names.
#include "EditorTestSupport.h"

#include "gui_ardelon/CharacterPanel.h"
#include "gui_ardelon/EnvelopeFollowerPanel.h"
#include "gui_ardelon/EqualizerPanel.h"
#include "gui_ardelon/FilterPanel.h"
#include "gui_ardelon/LFOPanel.h"
#include "gui_ardelon/ModulationPanel.h"
#include "gui_ardelon/PresetEditor.h"
#include "gui_ardelon/PresetNamePanel.h"
#include "gui_ardelon/WaveformPanel.h"

#include "gui_harness/RenderHarness.h"
#include "gui_machine/CustomTabButton.h"

#include <cmath>

using namespace Ardelon;
using editortest::makeRig;
using editortest::RigSetup;
using editortest::settle;
using R = juce::Rectangle<int>;

namespace
{
struct Strip
{
    // Builds the strip on its own, outside the editor. By default it edits the instrument's
    // current sound; a test can hand in another object, which must outlive the strip. The settle
    // at the end lets the first values arrive, so tests may read the texts straight away.
    explicit Strip (tltest::ArdelonEditorRig& r, MachineDataObject* presetObject = nullptr)
        : rig (r), panel (r.processor(), presetObject != nullptr ? *presetObject : r.model().getSound())
    {
        panel.setBounds (0, 0, 1190, 30);
        settle (rig);
    }
    tltest::ArdelonEditorRig& rig;
    PresetNamePanel panel;
};

/** Every item of a menu and its sub-menus: (id, text, ticked), and each sub-menu as (0, title, ticked). */
std::vector<std::tuple<int, juce::String, bool>> flatten (const juce::PopupMenu& menu)
{
    // Walks depth first: a sub-menu's title comes just before its items, so positions in the
    // result can be computed.
    std::vector<std::tuple<int, juce::String, bool>> out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are left out so that they do not shift those positions.
        if (item.isSeparator)
            continue;
        if (item.subMenu != nullptr)
        {
            // Titles are recorded with id 0, which lets callers tell them from slot items.
            out.emplace_back (0, item.text, item.isTicked);
            for (auto& sub : flatten (*item.subMenu))
                out.push_back (sub);
        }
        else
        {
            out.emplace_back (item.itemID, item.text, item.isTicked);
        }
    }
    return out;
}

/** A preset object without a name value. */
struct NamelessObject : MachineDataObject
{
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return false; }
};

// Counts the name writes since the rig was made, so callers compare with a count taken beforehand.
// The optional string ends up with the newest name and stays untouched if there was none.
int storedNameWrites (tltest::ArdelonEditorRig& rig, juce::String* last = nullptr)
{
    int n = 0;
    for (const auto& w : rig.device.receivedWrites())
        if (w.dataType == SimArdelon::presetName)
        {
            ++n;
            // strnlen is limited by the payload's size, because a name that fills the payload may
            // have no terminating zero.
            if (last != nullptr)
                *last = juce::String (reinterpret_cast<const char*> (w.payload.data()),
                                      strnlen (reinterpret_cast<const char*> (w.payload.data()), w.payload.size()));
        }
    return n;
}
} // namespace

TEST (PresetEditor, SectionsTheirPlacesAndHues)
{
    auto rig = makeRig();
    PresetEditor editor (rig->processor());
    editor.setBounds (0, 0, 1200, 662);
    settle (*rig);

    struct Case
    {
        juce::Component* section;
        const char* title;
        R bounds;
        int hue;
    };
    // Neighbours are 4 apart and the outer edges line up: 5 + 542 + 4 = 551 for the second column,
    // 551 + 644 = 1195 at the right, and 450 + 208 = 238 + 420 = 658 at the bottom.
    const Case cases[] = {
        { &editor.characterSection, "CHARACTER", R (5, 38, 542, 196), 13 },
        { &editor.filterSection, "FILTER (2-POLE MULTIMODE)", R (551, 38, 498, 196), 11 },
        { &editor.equalizerSection, "EQUALIZER", R (1053, 38, 142, 196), 10 },
        { &editor.waveformSection, "WAVEFORM & METERING", R (5, 238, 542, 420), 9 },
        { &editor.modulators, "MODULATORS", R (551, 238, 644, 208), 12 },
        { &editor.followerSection, "ENVELOPE FOLLOWER", R (551, 450, 644, 208), 12 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.section->getName(), c.title);
        EXPECT_EQ (c.section->getBounds(), c.bounds) << c.title;
        EXPECT_TRUE (c.section->isVisible()) << c.title;
    }
    EXPECT_EQ (editor.getPresetNamePanel().getBounds(), R (5, 4, 1190, 30));

    EXPECT_EQ (editor.characterSection.getContent(), &editor.getCharacterPanel());
    EXPECT_EQ (editor.filterSection.getContent(), &editor.getFilterPanel());
    EXPECT_EQ (editor.equalizerSection.getContent(), &editor.getEqualizerPanel());
    EXPECT_EQ (editor.waveformSection.getContent(), &editor.getWaveformPanel());
    EXPECT_EQ (editor.followerSection.getContent(), &editor.getEnvelopeFollowerPanel());
    const std::pair<HasHue*, int> hues[] = {
        { &editor.getCharacterPanel(), 13 },       { &editor.getFilterPanel(), 11 }, { &editor.getEqualizerPanel(), 10 },
        { &editor.getWaveformPanel(), 9 },         { &editor.getLfoPanel(), 12 },    { &editor.getModulationPanel(), 12 },
        { &editor.getEnvelopeFollowerPanel(), 12 }
    };
    for (const auto& [panel, hue] : hues)
        EXPECT_EQ (panel->hue, hue);

    // MODULATORS: "LFO" then "MORE", the LFO shown.
    auto& tabs = editor.modulators.getTabButtons();
    ASSERT_EQ (tabs.getNumButtons(), 2);
    EXPECT_EQ (tabs.getButton (0)->getButtonText(), "LFO");
    EXPECT_EQ (tabs.getButton (1)->getButtonText(), "MORE");
    EXPECT_EQ (editor.modulators.getTabContent (0), &editor.getLfoPanel());
    EXPECT_EQ (editor.modulators.getTabContent (1), &editor.getModulationPanel());
    EXPECT_EQ (editor.modulators.currentIndex, 0);
    EXPECT_TRUE (editor.getLfoPanel().isVisible());

    // The sections edit the instrument's current preset: a Drive turned there reaches the character knob.
    const int drive = tonetest::objectIdOf (Preset_DistDrive, rig->model().getSound());
    // The turn is made on the simulated instrument, so the value has to travel through the model
    // and a posted change message to the knob. That is why the wait ticks the rig and delivers
    // messages on each pass.
    rig->device.turnKnob (SimArdelon::presetValue, (std::uint16_t) drive, 12800);
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            rig->tick();
            EXPECT_TRUE (tltest::deliverPostedMessages());
            return std::abs (editor.getCharacterPanel().drive.getValue() - 12800.0) < 1.0;
        },
        5000))
        << editor.getCharacterPanel().drive.getValue();
}

TEST (PresetNamePanel, StripLayout)
{
    auto rig = makeRig();
    Strip s (*rig);
    auto& p = s.panel;
    struct Case
    {
        juce::Component* c;
        R bounds;
    };
    // The meters are 15 high but only 9 apart (4 and 13), so the two of a pair overlap by 6. The
    // output pair gets what is left: 1190 - 1112 = 78.
    const Case cases[] = {
        { &p.presetHeading, R (0, 3, 60, 24) },
        { &p.presetList, R (60, 3, 344, 24) },
        { &p.saveButton, R (408, 3, 74, 24) },
        { &p.clearButton, R (486, 3, 74, 24) },
        { &p.renameButton, R (562, 3, 68, 24) },
        { &p.activeButton, R (690, 5, 60, 20) },
        { &p.inputHeading, R (762, 0, 30, 30) },
        { &p.inputGain, R (796, 4, 72, 22) },
        { p.inputLeft.get(), R (882, 4, 80, 15) },
        { p.inputRight.get(), R (882, 13, 80, 15) },
        { &p.processingMode, R (972, 5, 72, 20) },
        { &p.outputHeading, R (1060, 0, 36, 30) },
        // The output meters get the 78 pixels that are left.
        { p.outputLeft.get(), R (1112, 4, 78, 15) },
        { p.outputRight.get(), R (1112, 13, 78, 15) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getName() << " " << c.c->getBounds().toString();
    EXPECT_FALSE (p.nameEditor.isVisible());
    EXPECT_EQ (p.nameEditor.getBounds(), p.presetList.getBounds());

    // Narrower than the left block: the block is centred, the right part gets nothing.
    p.setBounds (0, 0, 500, 30);
    // The left block is 630 wide (562 + 68). Centred in 500 it starts at (500 - 630) / 2 = -65,
    // which puts the list at -65 + 60 = -5.
    EXPECT_EQ (p.presetList.getBounds(), R (-5, 3, 344, 24));
    EXPECT_EQ (p.outputRight->getWidth(), 0);

    // Texts and tooltips.
    EXPECT_EQ (p.saveButton.getTooltip(), "Click on this button to save your preset.");
    EXPECT_EQ (p.clearButton.getTooltip(), "Click on this button to reset the preset.");
    EXPECT_EQ (p.inputGain.getTooltip(), "Amount of pre-effect gain (dB) into the plugin.");
    EXPECT_EQ (p.outputHeading.getTooltip(), "Amount of post-effect gain (dB) out of the plugin.");
    EXPECT_EQ (p.processingMode.getTooltip(), "Sets the audio processing mode.");
    EXPECT_EQ (p.inputRight->getTooltip(), "This meter displays the plugin's right input channel level after the pre-effect gain.");
    EXPECT_EQ (p.outputLeft->getTooltip(), "This meter displays the plugin's left output channel level.");
    EXPECT_FALSE (p.saveButton.getWantsKeyboardFocus());
    EXPECT_FALSE (p.clearButton.getWantsKeyboardFocus());
}

TEST (PresetNamePanel, TheBoxShowsSlotAndNameAndTheMenusEverySlot)
{
    RigSetup setup;
    setup.slotNames[0] = "FIRST";
    setup.slotNames[40] = "FORTY ONE";
    setup.slotNames[127] = "LAST";
    setup.currentName = "LEAD DRIVE";
    setup.currentSlot = 4;
    auto rig = makeRig (setup);
    Strip s (*rig);
    auto& p = s.panel;
    EXPECT_EQ (p.presetList.getSelectedId(), PresetNamePanel::currentItemId);
    EXPECT_EQ (p.presetList.getText(), "5. LEAD DRIVE");

    const auto items = flatten (*p.presetList.getRootMenu());
    // One item for the current preset, then four banks of a title and 32 slots each: 1 + 4 x 33 =
    // 133.
    ASSERT_EQ (items.size(), 1u + 4u * 33u);
    EXPECT_EQ (items[0], std::make_tuple (99, juce::String ("5. LEAD DRIVE"), false));
    const char* titles[] = { "1-32", "33-64", "65-96", "97-128" };
    for (int bank = 0; bank < 4; ++bank)
        EXPECT_EQ (items[1 + (size_t) bank * 33], std::make_tuple (0, juce::String (titles[bank]), false));
    EXPECT_EQ (items[2], std::make_tuple (100, juce::String ("1. FIRST"), false));
    // Slot 40 is the ninth of the second bank: past the current item (1), the first bank (33) and
    // the second title (1) comes 40 - 32 = 8, so position 43. Its id is 100 + 40 = 140.
    EXPECT_EQ (std::get<1> (items[1 + 33 + 1 + 8]), "41. FORTY ONE");
    EXPECT_EQ (std::get<0> (items[1 + 33 + 1 + 8]), 140);
    EXPECT_EQ (items.back(), std::make_tuple (227, juce::String ("128. LAST"), false));

    // No slot: "::: " and the name; the slot follows the instrument.
    rig->model().getSettings().setValueFromMachine (Settings_Preset, -1, false);
    settle (*rig);
    EXPECT_EQ (p.presetList.getText(), "::: LEAD DRIVE");
    // These values go straight into the model, so the simulated instrument's own slot stays as it
    // was.
    rig->model().getSettings().setValueFromMachine (Settings_Preset, 16, false);
    settle (*rig);
    EXPECT_EQ (p.presetList.getText(), "17. LEAD DRIVE");

    // A preset object without a name shows "---".
    NamelessObject nameless;
    // The second strip shares the model's settings, so it still shows slot 17; only its name has
    // no source.
    Strip other (*rig, &nameless);
    EXPECT_EQ (other.panel.presetList.getText(), "17. ---");
}

TEST (PresetNamePanel, OnlyASlotsItemLoadsIt)
{
    RigSetup setup;
    setup.slotNames[11] = "TWELVE";
    auto rig = makeRig (setup);
    Strip s (*rig);
    auto& box = s.panel.presetList;

    // numCommands waits until the rig is idle, so commands from reading the slots are not taken
    // for the load looked for below.
    auto from = editortest::numCommands (*rig);
    box.setSelectedId (111, juce::sendNotificationSync);
    EXPECT_TRUE (editortest::waitForCommand (*rig, from, 0x43, 11));
    // The box returns to the item of the current preset at once; the new name arrives only when
    // the instrument has answered.
    EXPECT_EQ (box.getSelectedId(), PresetNamePanel::currentItemId);
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            return box.getText().endsWith (". TWELVE");
        },
        5000))
        << box.getText();

    // The shown item, a cleared box or anything outside the slots sends nothing.
    from = editortest::numCommands (*rig);
    box.setSelectedId (PresetNamePanel::currentItemId, juce::sendNotificationSync);
    // JUCE does not notify when the selected id stays the same, so the handler is also called
    // directly.
    s.panel.comboBoxChanged (&box);
    box.clear (juce::sendNotificationSync);
    s.panel.comboBoxChanged (&box);
    s.panel.updatePresetList();
    // 228 is 100 + 128, one past the last slot. It is added to the menu because a combo box
    // reports 0 for an id it has no item for, and the upper limit would go untested.
    box.getRootMenu()->addItem (228, "beyond");
    box.setSelectedId (228, juce::sendNotificationSync);
    EXPECT_EQ (editortest::numCommands (*rig), from);

    // The first and last slots do.
    s.panel.updatePresetList();
    box.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_TRUE (editortest::waitForCommand (*rig, from, 0x43, 0));
    box.setSelectedId (227, juce::sendNotificationSync);
    EXPECT_TRUE (editortest::waitForCommand (*rig, from, 0x43, 127));
}

TEST (PresetNamePanel, TheSaveMenuTicksTheCurrentSlotAndSavesTheChoice)
{
    RigSetup setup;
    setup.currentName = "TO KEEP";
    setup.currentSlot = 40;
    auto rig = makeRig (setup);
    Strip s (*rig);

    const auto items = flatten (s.panel.buildSaveMenu());
    // Four banks of 33 and, unlike the box's list, no item for the current preset in front.
    ASSERT_EQ (items.size(), 4u * 33u);
    for (const auto& [id, text, ticked] : items)
    {
        // Slot 40 has id 140 and lies in 33-64, so exactly that title and that item are ticked.
        const bool wanted = (id == 0 && text == "33-64") || id == 140;
        EXPECT_EQ (ticked, wanted) << id << " " << text;
    }
    // The banks' edges: exactly the bank that holds the slot is ticked, with the slot's item.
    struct Edge
    {
        int slot;
        const char* bank;
    };
    // Slots 31 and 32 sit on either side of a bank border, 0 and 127 at the outer ends.
    for (const auto& e : { Edge { 0, "1-32" }, Edge { 31, "1-32" }, Edge { 32, "33-64" }, Edge { 127, "97-128" } })
    {
        SCOPED_TRACE (e.slot);
        // The menu is built from the model on each call, so no settling is needed between the
        // change and the check.
        ASSERT_TRUE (rig->model().getSettings().setValueFromMachine (Settings_Preset, e.slot, false));
        int tickedBanks = 0, tickedItems = 0;
        for (const auto& [id, text, ticked] : flatten (s.panel.buildSaveMenu()))
        {
            if (!ticked)
                continue;
            if (id == 0)
            {
                ++tickedBanks;
                EXPECT_EQ (text, juce::String (e.bank));
            }
            else
            {
                ++tickedItems;
                EXPECT_EQ (id, PresetNamePanel::firstSlotId + e.slot);
            }
        }
        EXPECT_EQ (tickedBanks, 1);
        EXPECT_EQ (tickedItems, 1);
    }
    ASSERT_TRUE (rig->model().getSettings().setValueFromMachine (Settings_Preset, 40, false));

    // Dismissed or "no choice": nothing.
    auto from = editortest::numCommands (*rig);
    // JUCE returns 0 for a dismissed menu; 999 lies above the last slot's id, 227.
    for (int answer : { 0, 999 })
    {
        // The runner answers the menu in the user's place and lives for one round, so the next
        // answer gets its own.
        ScopedMenuRunner runner ([answer] (juce::PopupMenu&) { return answer; });
        s.panel.saveButton.triggerClick();
        EXPECT_TRUE (tltest::deliverPostedMessages());
    }
    EXPECT_EQ (editortest::numCommands (*rig), from);

    // The first item of "1-32" saves slot 0, and the list is read again.
    int shown = 0;
    ScopedMenuRunner runner (
        [&shown] (juce::PopupMenu&)
        {
            ++shown;
            return 100;
        });
    s.panel.saveButton.triggerClick();
    // Id 100 is slot 0, so the save command (0x44) carries argument 0.
    EXPECT_TRUE (editortest::waitForCommand (*rig, from, 0x44, 0));
    EXPECT_EQ (shown, 1);
    // The list shows the name once the read has landed and its change message has been delivered.
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            const auto items = flatten (*s.panel.presetList.getRootMenu());
            // The pool entry and the menu are checked together, because the pool changes first and
            // the menu follows. Position 2 comes after the current item and the title 1-32.
            return rig->model().getSoundPool().getEntry (0).name == "TO KEEP" && items.size() > 2 && std::get<1> (items[2]) == "1. TO KEEP";
        },
        5000));
    const auto menu = flatten (*s.panel.presetList.getRootMenu());
    ASSERT_GT (menu.size(), 2u);
    EXPECT_EQ (std::get<1> (menu[2]), "1. TO KEEP");
}

TEST (PresetNamePanel, RenameEditsOnlyTheNameAndWritesACommittedOne)
{
    RigSetup setup;
    setup.currentName = "OLD NAME";
    setup.currentSlot = 16;
    auto rig = makeRig (setup);
    Strip s (*rig);
    auto& p = s.panel;
    ASSERT_EQ (p.presetList.getText(), "17. OLD NAME");
    // Taken after the strip is up, so that only writes caused by renaming count later.
    const int before = storedNameWrites (*rig);

    p.renameButton.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_TRUE (p.nameEditor.isVisible());
    EXPECT_EQ (p.nameEditor.getText(), "OLD NAME");
    EXPECT_EQ (p.textBeforeRename, "17. OLD NAME");
    ASSERT_NE (p.nameEditor.getCurrentTextEditor(), nullptr);

    // A second press closes it and writes nothing.
    p.renameButton.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_FALSE (p.nameEditor.isVisible());
    EXPECT_EQ (storedNameWrites (*rig), before);

    // A committed edit is the instrument's new name, at most 32 characters long.
    p.renameButton.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    // A label deletes its text editor when it closes, so the pointer must be fetched again for
    // each opening.
    auto* editor = p.nameEditor.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // With all selected, the inserted text replaces the old name; otherwise the 32-character limit
    // would apply to both together.
    editor->selectAll();
    editor->insertTextAtCaret ("NEW NAME FOR THE INSTRUMENT THAT IS FAR TOO LONG");
    EXPECT_EQ (editor->getText().length(), PresetNamePanel::maxNameLength);
    // false keeps the typed text, which commits it; true would throw it away.
    p.nameEditor.hideEditor (false);
    juce::String written;
    EXPECT_TRUE (tltest::waitUntil ([&] { return storedNameWrites (*rig, &written) > before; }, 5000));
    EXPECT_EQ (written, "NEW NAME FOR THE INSTRUMENT THAT");
    EXPECT_FALSE (p.nameEditor.isVisible());
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            return p.presetList.getText() == "17. NEW NAME FOR THE INSTRUMENT THAT";
        },
        5000))
        << p.presetList.getText();

    // Without a slot the editor starts empty.
    rig->model().getSettings().setValueFromMachine (Settings_Preset, -1, false);
    settle (*rig);
    p.renameButton.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (p.nameEditor.getText(), "");
    p.renameButton.triggerClick();
}

TEST (PresetNamePanel, ClearReloadsAndActiveWaitsForTheInstrument)
{
    auto rig = makeRig();
    Strip s (*rig);
    auto& p = s.panel;

    auto from = editortest::numCommands (*rig);
    p.clearButton.triggerClick();
    // Clearing sends the load command with 0xFFFF in place of a slot number.
    EXPECT_TRUE (editortest::waitForCommand (*rig, from, 0x43, 0xFFFF));

    // The effect is switched on in the model first, so that the press has a definite state to
    // reverse.
    rig->model().getSettings().setValueFromMachine (Settings_Active, 1, false);
    settle (*rig);
    ASSERT_TRUE (p.activeButton.getToggleState());
    const auto writes = rig->numRealtimeWrites();
    const int active = tonetest::objectIdOf (Settings_Active, rig->model().getSettings());
    p.activeButton.triggerClick();
    EXPECT_TRUE (rig->waitForRealtimeWrite (writes, [&] (const tltest::RealtimeWrite& w)
                                            { return w.dataType == 7 && w.parameter == active && w.value == 0; }));
    // The press asks for 0 but does not toggle the button itself: it stays on until the
    // instrument's value comes back, which the wait below sees.
    EXPECT_TRUE (p.activeButton.getToggleState()) << "it shows the instrument's state";
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            return !p.activeButton.getToggleState();
        },
        5000));
}

TEST (PresetNamePanel, InputGainProcessingModeAndMeters)
{
    // The braces fill RigSetup by position: plug-in, no slot names, name X, slot 0, no seed, then
    // the state. A new field in the middle would shift them.
    auto rig = makeRig ({ false, {}, "X", 0, 0, [] (ArdelonPluginState& s) { s.setInputTrimGainDb (-4.5); } });
    Strip s (*rig);
    auto& p = s.panel;
    auto& state = rig->processor().getArdelonState();

    auto& knob = p.inputGain;
    EXPECT_DOUBLE_EQ (knob.getValue(), -4.5);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), -12.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.1);
    EXPECT_EQ (knob.decimals, 1);
    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.0);
    // Typed values snap to steps of 0.1 (5.34 to 5.3) and are held between -12 and 12, so 13
    // becomes 12. The state must get the adjusted value, not the typed one.
    for (const auto& [typed, stored] :
         std::vector<std::pair<double, double>> { { 5.34, 5.3 }, { 13.0, 12.0 }, { -20.0, -12.0 }, { 0.0, 0.0 } })
    {
        knob.setValue (typed, juce::sendNotificationSync);
        EXPECT_NEAR (state.getInputTrimGainDb(), stored, 1e-9) << typed;
        EXPECT_FLOAT_EQ (knob.highlight, 1.0f);
    }
    knob.setValue (6.0, juce::sendNotificationSync);
    // 6 dB is a factor of 10^(6/20), about 1.995. The processor may take it over a little later,
    // hence the wait.
    EXPECT_TRUE (
        tltest::waitUntil ([&] { return std::abs (rig->processor().getTrimGain() - std::pow (10.0f, 6.0f / 20.0f)) < 1e-4f; }, 2000));

    // "Side" stores mode 3; "L/R" 0.
    ASSERT_EQ (p.processingMode.getNumItems(), 4);
    // Item ids start at 1 and modes at 0, so id 4, at index 3, stores mode 3.
    EXPECT_EQ (p.processingMode.getItemText (3), "Side");
    p.processingMode.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (state.getInt (ChannelProcessingMode, -1), 3);
    p.processingMode.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (state.getInt (ChannelProcessingMode, -1), 0);

    // Meters: dB scale from -70 to 0 with the warning from -3, bars 5 thick, fed by their own streams.
    // The processor's publisher runs its thread: end it so that the passes below are the only ones,
    // and let the first take the meters' subscriptions.
    auto& publisher = rig->processor().getSamplePublisher();
    ASSERT_TRUE (publisher.stop (5000));
    publisher.runPass();
    for (auto* m : { p.inputLeft.get(), p.inputRight.get(), p.outputLeft.get(), p.outputRight.get() })
    {
        EXPECT_TRUE (m->dbScale);
        EXPECT_TRUE (m->showPeakLabel);
        EXPECT_TRUE (m->peakLabel.isVisible());
        EXPECT_EQ (m->barThickness, 5);
        EXPECT_FLOAT_EQ (m->minDb, -70.0f);
        EXPECT_FLOAT_EQ (m->maxDb, 0.0f);
        EXPECT_FLOAT_EQ (m->warningDb, -3.0f);
        // Clears what the running publisher may have left, so the first round starts from silence.
        m->pendingPeak = 0.0f;
    }
    // The two given samples are followed by zeros. The peak is the largest magnitude, so -0.5 wins
    // over 0.25 and 0.5 is expected.
    const float block[64] = { 0.25f, -0.5f };
    const float quiet[64] = {};
    const std::pair<std::pair<int, int>, PlainLevelMeter*> streams[] = { { { 0, 0 }, p.inputLeft.get() },
                                                                         { { 0, 1 }, p.inputRight.get() },
                                                                         { { 1, 0 }, p.outputLeft.get() },
                                                                         { { 1, 1 }, p.outputRight.get() } };
    // One stream at a time carries the signal while the other three carry silence, so a meter
    // wired to the wrong stream shows up as a second 0.5 or a missing one.
    for (const auto& [key, meter] : streams)
    {
        for (const auto& [other, m] : streams)
            publisher.publish (other.first, 0, other.second, m == meter ? block : quiet, 64);
        publisher.endBlock (0);
        publisher.endBlock (1);
        publisher.runPass();
        // exchange reads the peak and sets it back to 0 in one step, so it cannot leak into the
        // next round.
        for (const auto& [other, m] : streams)
            EXPECT_FLOAT_EQ (m->pendingPeak.exchange (0.0f), m == meter ? 0.5f : 0.0f) << key.first << "/" << key.second;
    }
}

TEST (PresetNamePanel, TheGainKnobAndModeBoxFollowAStateLoadWhileOpen)
{
    auto rig = makeRig ({ false,
                          {},
                          "X",
                          0,
                          0,
                          [] (ArdelonPluginState& s)
                          {
                              s.setInputTrimGainDb (-4.5);
                              s.setInt (ChannelProcessingMode, 2);
                          } });
    auto& processor = rig->processor();
    juce::MemoryBlock saved;
    // Saved before the strip exists, so it holds the trim and mode set above.
    processor.getStateInformation (saved);
    Strip s (*rig);
    auto& p = s.panel;
    ASSERT_DOUBLE_EQ (p.inputGain.getValue(), -4.5);
    ASSERT_EQ (p.processingMode.getSelectedItemIndex(), 2);

    // The user turns and chooses, then reverts to the saved project: the strip shows the project's
    // values, and the processor plays them.
    p.inputGain.setValue (6.0, juce::sendNotificationSync);
    p.processingMode.setSelectedId (4, juce::sendNotificationSync);
    settle (*rig);
    ASSERT_EQ (processor.getArdelonState().getInt (ChannelProcessingMode, -1), 3);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            // An exact comparison works here because -4.5 has an exact binary form.
            return p.inputGain.getValue() == -4.5 && p.processingMode.getSelectedItemIndex() == 2;
        },
        5000))
        << p.inputGain.getValue() << " / " << p.processingMode.getSelectedItemIndex();
    // One more round, so that a change sent back by the knob or the box would have reached the
    // state before it is checked.
    settle (*rig);
    EXPECT_EQ (processor.getArdelonState().getInt (ChannelProcessingMode, -1), 2) << "the box wrote nothing back";
    EXPECT_DOUBLE_EQ (processor.getArdelonState().getInputTrimGainDb(), -4.5);
    // -4.5 dB is 10^(-0.225), about 0.596; the gain in use must follow the load as well, not just
    // the knob.
    EXPECT_FLOAT_EQ (processor.getTrimGain(), (float) std::pow (10.0, -4.5 / 20.0));

    // A host state from elsewhere, with another trim and "L/R".
    auto& state = processor.getArdelonState();
    // The second state is made on the same processor: set the wanted values, save them, then move
    // to others. Without that last step the load would change nothing and the wait would pass at
    // once.
    state.setInputTrimGainDb (9.0);
    state.setInt (ChannelProcessingMode, 0);
    juce::MemoryBlock other;
    processor.getStateInformation (other);
    state.setInputTrimGainDb (-1.0);
    state.setInt (ChannelProcessingMode, 1);
    settle (*rig);
    processor.setStateInformation (other.getData(), (int) other.getSize());
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            settle (*rig);
            return p.inputGain.getValue() == 9.0 && p.processingMode.getSelectedItemIndex() == 0;
        },
        5000))
        << p.inputGain.getValue() << " / " << p.processingMode.getSelectedItemIndex();
}

TEST (PresetNamePanel, TheRightInputPeakLabelResetsBothInputPeaksOnly)
{
    auto rig = makeRig();
    Strip s (*rig);
    auto& p = s.panel;
    auto click = [&] (juce::Component& target)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // The panel's handler is called directly, with the target as the event's component; that
        // is how it tells the labels apart.
        const juce::MouseEvent e (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 1, false);
        p.mouseUp (e);
    };
    auto setAll = [&]
    {
        for (auto* m : { p.inputLeft.get(), p.inputRight.get(), p.outputLeft.get(), p.outputRight.get() })
        {
            m->peakDb = -6.0f;
            m->setPeakText (-6.0f);
        }
    };
    setAll();
    // The right label is clicked for the inputs and the left one for the outputs; either must
    // reset its whole pair and leave the other pair at -6.0.
    click (p.inputRight->peakLabel);
    EXPECT_EQ (p.inputLeft->peakLabel.getText(), "-Inf.");
    EXPECT_EQ (p.inputRight->peakLabel.getText(), "-Inf.");
    EXPECT_TRUE (std::isinf (p.inputLeft->peakDb));
    EXPECT_EQ (p.outputLeft->peakLabel.getText(), "-6.0");
    EXPECT_EQ (p.outputRight->peakLabel.getText(), "-6.0");

    setAll();
    click (p.outputLeft->peakLabel);
    EXPECT_EQ (p.outputRight->peakLabel.getText(), "-Inf.");
    EXPECT_EQ (p.inputLeft->peakLabel.getText(), "-6.0");

    // A click elsewhere (the bar, the panel) resets nothing.
    setAll();
    click (*p.inputRight->meter);
    click (p);
    EXPECT_EQ (p.inputRight->peakLabel.getText(), "-6.0");
}

TEST (PresetNamePanel, HostilePresetNamesShowAsDeviceCharactersOfAtMost32)
{
    RigSetup setup;
    setup.slotNames[0] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // 32 bytes, no terminating zero in the list
    // The length 12 takes in the literal's closing zero: six high bytes and five characters make
    // 11.
    setup.slotNames[1] = std::string ("\x80\x81\x9f\xa0\xe9\xff HIGH", 12);
    // The literal is split because a hex escape takes as many hex digits as follow: \x7f joined to
    // CTRL would swallow the C. The count is 4 + 4 + 3 = 11.
    setup.slotNames[2] = std::string ("\x01\x07\x1b\x7f"
                                      "CTRL\t\r\n",
                                      11);
    // Six bytes and 28 digits make 34, two more than a name may have, with an escape sequence in
    // front.
    setup.currentName = std::string ("\x1b[2J\x90\xfe"
                                     "0123456789012345678901234567",
                                     34);
    setup.currentSlot = 2;
    auto rig = makeRig (setup);
    Strip s (*rig);
    auto& p = s.panel;

    auto checkName = [] (const juce::String& name, const juce::String& where)
    {
        EXPECT_LE (name.length(), PresetNamePanel::maxNameLength) << where;
        // Control characters below 0x20 must have gone; the loop walks decoded characters, not
        // bytes.
        for (auto t = name.getCharPointer(); !t.isEmpty(); ++t)
            EXPECT_GE ((int) *t, 0x20) << where;
    };
    // Titles have id 0 and no slot number. For the others the text up to the first full stop and
    // space is cut off, so only the name is measured.
    for (const auto& [id, text, ticked] : flatten (*p.presetList.getRootMenu()))
        if (id != 0)
            checkName (text.fromFirstOccurrenceOf (". ", false, false), text);
    for (const auto& [id, text, ticked] : flatten (p.buildSaveMenu()))
        if (id != 0)
            checkName (text.fromFirstOccurrenceOf (". ", false, false), text);
    checkName (p.presetList.getText().fromFirstOccurrenceOf (". ", false, false), "box");
    EXPECT_TRUE (p.presetList.getText().startsWith ("3. "));
    EXPECT_EQ (std::get<1> (flatten (*p.presetList.getRootMenu())[2]), "1. ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");

    p.renameButton.triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    checkName (p.nameEditor.getText(), "name editor");
    p.renameButton.triggerClick();
    // The result is not compared; painting such names only has to finish.
    RenderHarness::snapshot (p, 1190, 30, 1.0f);
}
