#include "EditorTestEnvironment.h"

#include "gui_korrim/MacroTables.h"
#include "gui_korrim/ModulationPopupMenu.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace tltest
{
using namespace Korrim;

namespace
{
std::size_t countWrites (SimKorrim::KorrimDevice& d, std::uint8_t dataType)
{
    std::size_t n = 0;
    for (const auto& t : d.port().received())
        n += t.command == 0x10 && t.dataType == dataType ? 1 : 0;
    return n;
}

template <typename Table>
struct TableFixture
{
    TableFixture() : rig (startedRig()), kit (rig->model().getKit()), table (rig->processor()) { table.setBounds (0, 0, 302, 360); }

    /** Lets the setup's notice reach the table and lays its rows out. */
    void settle()
    {
        rig->tick (3);
        EXPECT_TRUE (tltest::deliverPostedMessages());
        table.updateContent();
        table.resized();
    }

    template <typename C>
    C* cell (int row, int column)
    {
        auto* c = table.getCellComponent (column, row);
        if (auto* wrapped = dynamic_cast<ConstrainedComponent*> (c))
            return dynamic_cast<C*> (wrapped->getChild());
        return dynamic_cast<C*> (c);
    }

    std::unique_ptr<KorrimEditorRig> rig;
    Kit& kit;
    Table table;
};

juce::StringArray menuNames (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        out.add (it.getItem().text + (it.getItem().subMenu != nullptr && it.getItem().subMenu->getNumItems() == 0 ? "()" : ""));
    return out;
}
} // namespace

TEST (MacroTables, KnobMapping)
{
    const struct
    {
        int value, knob;
    } cases[] = { { 64 << 8, 0 }, { 0, -64 }, { 127 << 8, 63 }, { (64 << 8) + 255, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (SceneTable::knobOf (c.value), c.knob) << c.value;
    EXPECT_EQ (SceneTable::valueOf (0), 16384);
    EXPECT_EQ (SceneTable::valueOf (-64), 0);
    EXPECT_EQ (PerformanceTable::valueOf (63), 127 << 8);
}

TEST (MacroTables, RowsShowTheirEntriesAndSendNothing)
{
    TableFixture<SceneTable> f;
    f.kit.sceneSetup.addEntry ({ 2, 12, 0, 0 });
    f.kit.sceneSetup.addEntry ({ 4, 40, 999, 200 << 8 }); // out of range track and parameter
    f.kit.sceneSetup.addEntry ({ 4, 3, 0, 64 << 8 });
    const auto writes = countWrites (f.rig->device, 17);
    f.settle();
    ASSERT_EQ (f.table.getNumRows(), 3);

    auto* grid = f.cell<MacroIdxComponent> (0, SceneTable::indexColumn);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->getIndex(), 2);
    EXPECT_EQ (f.cell<juce::ComboBox> (0, SceneTable::trackColumn)->getText(), "FX");
    EXPECT_EQ (f.cell<juce::ComboBox> (0, SceneTable::parameterColumn)->getText(), "None");
    EXPECT_EQ (f.cell<juce::ComboBox> (1, SceneTable::trackColumn)->getText(), "FX");        // clamped
    EXPECT_EQ (f.cell<juce::ComboBox> (1, SceneTable::parameterColumn)->getSelectedId(), 0); // shows the "None" prompt
    auto* knob = f.cell<BaseKnob> (0, SceneTable::valueColumn);
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getValue(), -64.0);
    EXPECT_EQ (f.cell<BaseKnob> (1, SceneTable::valueColumn)->getValue(), 63.0);

    f.table.filter = 4;
    f.table.refreshEntries();
    f.settle();
    EXPECT_EQ (f.table.getNumRows(), 2);
    EXPECT_EQ (f.cell<juce::ComboBox> (1, SceneTable::trackColumn)->getText(), "CP 4");

    f.settle();
    EXPECT_EQ (countWrites (f.rig->device, 17), writes);
    EXPECT_EQ (f.kit.sceneSetup.getEntries().size(), 3u);
}

TEST (MacroTables, EditsWriteTheEntryAndSendOnce)
{
    TableFixture<SceneTable> f;
    f.kit.sceneSetup.addEntry ({ 0, 3, 5, 0 });
    f.kit.sceneSetup.addEntry ({ 1, 5, 0, 0 });
    f.settle();
    auto& device = f.rig->device;

    auto send = [&] (const char* what, auto action)
    {
        SCOPED_TRACE (what);
        const auto before = countWrites (device, 17);
        action();
        f.settle();
        EXPECT_TRUE (waitUntil ([&] { return countWrites (device, 17) > before; }));
        EXPECT_EQ (countWrites (device, 17), before + 1);
    };

    send ("track", [&] { f.cell<juce::ComboBox> (0, SceneTable::trackColumn)->setSelectedId (2, juce::sendNotificationSync); });
    EXPECT_EQ (f.kit.sceneSetup.getEntries()[0].track, 1);

    send ("knob", [&] { f.table.knobValueChanged (*f.cell<BaseKnob> (0, SceneTable::valueColumn), 0.0); });
    EXPECT_EQ (f.kit.sceneSetup.getEntries()[0].value, 16384);

    send ("parameter", [&]
          { f.cell<juce::ComboBox> (0, SceneTable::parameterColumn)->setSelectedId (SceneTable::noneItem, juce::sendNotificationSync); });
    EXPECT_EQ (f.kit.sceneSetup.getEntries()[0].parameter, 0);

    // The sent record: 48 entries of four bytes, unused ones 0xFF in track, parameter and index.
    const auto record = device.record (17, 0);
    ASSERT_EQ (record.size(), 192u);
    EXPECT_EQ (record[4 * 2 + 1], 0xFF);
    EXPECT_EQ (record[4 * 47 + 3], 0xFF);

    f.table.selectRow (0);
    f.table.selectRow (1, false, false);
    send ("delete", [&] { f.table.deleteKeyPressed (1); });
    EXPECT_TRUE (f.kit.sceneSetup.getEntries().empty());
    EXPECT_EQ (f.table.getNumRows(), 0);
}

TEST (MacroTables, ParameterMenusByTrack)
{
    TableFixture<SceneTable> scenes;
    scenes.kit.getSound (0).setValueFromGui2 (Sound_MachineType, 0);
    scenes.settle();
    EXPECT_EQ (menuNames (scenes.table.makeParameterMenu (12, 0)).joinIntoString (","), "None,Delay,Reverb,Dist,Compressor,Lfo");
    const auto drum = menuNames (scenes.table.makeParameterMenu (0, 0));
    EXPECT_EQ (drum.joinIntoString (","), "None,BD Hard,Sample,Filter,Amp,Lfo");

    // A machine without parameters: greyed group in the scene table, none in the performance table.
    PerformanceTable performance (scenes.rig->processor());
    scenes.kit.getSound (5).setValueFromGui2 (Sound_MachineType, disabledMachineType);
    scenes.settle();
    const auto disabledName = getParameterGroupName (8, disabledMachineType);
    EXPECT_TRUE (menuNames (scenes.table.makeParameterMenu (5, 0)).contains (disabledName + "()"));
    EXPECT_FALSE (menuNames (performance.makeParameterMenu (5, 0)).contains (disabledName + "()"));
    EXPECT_FALSE (menuNames (performance.makeParameterMenu (5, 0)).contains (disabledName));
    EXPECT_EQ (performance.getHeader().getColumnName (1), "Macro");
    EXPECT_EQ (performance.getHeader().getColumnName (4), "Depth");
}
} // namespace tltest
