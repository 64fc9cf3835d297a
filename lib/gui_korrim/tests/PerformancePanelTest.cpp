/*
 * Tests the performance page against a running rig with a simulated device. Faders write macro
 * values into the kit, edit buttons filter the table to one macro, and the add and clear buttons
 * change the performance setup, which is then sent to the device. A test acts on a control, lets
 * the fixture settle, and then reads the kit, the table or the device. Macro values and setup
 * entries are separate data, and clearing the entries must leave the values alone.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/PerformancePanel.h"
#include "gui_korrim/VoiceIds.h"
#include "korrim_model/Kit.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;

namespace
{
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

std::size_t countWrites (SimKorrim::KorrimDevice& d, std::uint8_t dataType)
{
    std::size_t n = 0;
    for (const auto& t : d.port().received())
        n += t.command == 0x10 && t.dataType == dataType ? 1 : 0;
    return n;
}

struct PerformanceFixture
{
    // The order of the members matters: kit and panel both come from the rig, and the panel is
    // destroyed before it.
    PerformanceFixture() : rig (startedRig()), kit (rig->model().getKit()), panel (rig->processor())
    {
        panel.setBounds (0, 0, 1000, 400);
        rig->tick();
    }
    // Must follow an action before its result is checked: the ticks move the rig along, then the
    // posted messages, such as those behind button clicks, are delivered.
    void settle()
    {
        rig->tick (3);
        EXPECT_TRUE (deliverPostedMessages());
    }
    std::unique_ptr<KorrimEditorRig> rig;
    Kit& kit;
    PerformancePanel panel;
};
} // namespace

TEST (PerformancePanel, Layout)
{
    PerformanceFixture f;
    // An edit button covers the top right corner of its performance button: both end at x = 176,
    // as 8 + 168 and 148 + 28.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { f.panel.table.get(), { 690, 8, 302, 360 } },          { f.panel.addEmptyButton.get(), { 914, 370, 76, 20 } },
        { f.panel.clearAllButton.get(), { 834, 370, 76, 20 } }, { f.panel.performanceButtons[0].get(), { 8, 267, 168, 126 } },
        { f.panel.editButtons[0].get(), { 148, 267, 28, 28 } }, { &f.panel.performanceButtons[0]->slider, { 8, 8, 20, 110 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds);
}

TEST (PerformancePanel, FadersWriteAndFollowTheMacroValues)
{
    PerformanceFixture f;
    auto& slider = f.panel.performanceButtons[2]->slider;
    // A fader step is worth 256 in the kit, fractions included: 10.5 * 256 = 2688 and 127 * 256 =
    // 32512.
    const struct
    {
        double fader;
        int written;
    } cases[] = { { 127.0, 32512 }, { 10.5, 2688 }, { 0.0, 0 } };
    for (const auto& c : cases)
    {
        // The synchronous notification runs the slider's listeners before setValue returns.
        slider.setValue (c.fader, juce::sendNotificationSync);
        f.settle();
        EXPECT_EQ (valueOf (f.kit, getPerformanceValueId (2)), c.written) << c.fader;
    }

    // A value from the kit moves the fader and writes nothing back.
    f.panel.performanceButtons[2]->onDataChanged (nullptr, getPerformanceValueId (2), 16384);
    // 16384 / 256 = 64 on the fader. The kit still holds the 0 from the last case above, so
    // anything else there would mean that the fader wrote back.
    f.panel.onDataChanged (nullptr, getPerformanceValueId (2), 16384);
    EXPECT_EQ (slider.getValue(), 64.0);
    EXPECT_EQ (valueOf (f.kit, getPerformanceValueId (2)), 0);
    f.panel.onDataChanged (nullptr, getPerformanceValueId (5), 0x7fffffff); // clamped
    EXPECT_EQ (f.panel.performanceButtons[5]->slider.getValue(), 127.0);
}

TEST (PerformancePanel, EditButtonsAddEmptyAndClearAll)
{
    PerformanceFixture f;
    // This entry belongs to macro 0, so it must vanish from the table once the filter is on macro
    // 11.
    f.kit.performanceSetup.addEntry ({ 0, 1, 5, 1 });
    f.settle();
    clickOn (*f.panel.editButtons[11]);
    f.settle();
    EXPECT_TRUE (f.panel.addEmptyButton->isEnabled());
    EXPECT_EQ (f.panel.table->filter, 11);
    EXPECT_EQ (f.panel.table->getNumRows(), 0);

    clickOn (*f.panel.addEmptyButton);
    f.settle();
    ASSERT_EQ (f.panel.table->getNumRows(), 1);
    // An empty entry takes its macro from the filter and has zero for track, destination and
    // value.
    EXPECT_TRUE (f.panel.table->getRows()[0] == PerformanceEntry ({ 11, 0, 0, 0 }));
    // The knob scale is signed, so a stored 0 appears as -64 and not as the middle.
    EXPECT_EQ (PerformanceTable::knobOf (f.panel.table->getRows()[0].value), -64);

    // A macro value set before the clear shows at the end that only the entries are removed: 40 <<
    // 8 = 10240 must survive.
    f.kit.setValueFromGui2 (getPerformanceValueId (0), 40 << 8);
    const auto before = countWrites (f.rig->device, 16);
    clickOn (*f.panel.clearAllButton);
    f.settle();
    // The filter is still on macro 11, yet macro 0's entry is gone too: the clear ignores the
    // filter.
    EXPECT_TRUE (f.kit.performanceSetup.getEntries().empty());
    EXPECT_TRUE (waitUntil ([&] { return countWrites (f.rig->device, 16) > before; }));
    // The setup is sent at its full size even when it has no entries.
    EXPECT_EQ (f.rig->device.record (16, 0).size(), 229u);
    EXPECT_EQ (valueOf (f.kit, getPerformanceValueId (0)), 40 << 8);
}

TEST (PerformancePanel, ShowcaseMatchesGolden)
{
    KorrimEditorRigOptions options;
    // The device has to be filled through the options, since the rig is already started when
    // startedRig returns. That is why the fixture isn't used here.
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    auto rig = startedRig (options);
    PerformancePanel panel (rig->processor());
    panel.setBounds (0, 0, 1000, 400);
    // Track and macro are set but the destination is 0, so the image also covers a row without a
    // target.
    rig->model().getKit().performanceSetup.addEntry ({ 3, 2, 0, 0 });
    rig->model().getKit().setValueFromGui2 (getPerformanceValueId (1), 100 << 8);
    // The panel must have taken in both changes before the snapshot, or the image would depend on
    // timing.
    rig->tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    expectMatchesGolden (RenderHarness::snapshot (panel, 1000, 400), "KorrimPerformance");
}
} // namespace tltest
