/*
 * Drags a mixer level and clicks a mute button with real pointer events, then checks the realtime
 * writes that reach the instrument. The panel has to be on the desktop and showing before any
 * input is sent, and each write is awaited from a count taken before the gesture.
 */
#include "EditorTestEnvironment.h"

#include "gui_harness/XTestInput.h"
#include "gui_korrim/MixerPanel.h"

namespace tltest
{
using namespace Korrim;

// Real pointer input through the X server and the framework's dispatch, on a desktop window.
TEST (XTestMixerE2E, DraggingALevelAndClickingMReachTheInstrument)
{
    XTestInput input;
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();

    auto rig = startedRig();
    MixerPanel panel (rig->processor());
    panel.setBounds (40, 40, 666, 330);
    panel.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    panel.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return panel.isShowing() && panel.getPeer() != nullptr; }, 5000));
    rig->tick();
    auto& strip = *panel.strips[0];
    ASSERT_EQ (strip.level.getValue(), 100);

    // Taken before the drag so that the wait below looks only at writes the drag caused.
    auto before = rig->numRealtimeWrites();
    const auto handle = XTestInput::onScreen (strip.level, { 6, 10 });
    // The pointer's arrival shows that the window is mapped where the input goes.
    ASSERT_TRUE (input.moveToUntil (handle, [&] { return strip.level.isMouseOver (true); }));
    input.drag (handle, handle + juce::Point<int> (0, 80));
    // Waiting for the release as well keeps the level from moving after it is read into `dragged`.
    const auto buttonHeld = [] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); };
    EXPECT_TRUE (waitUntil ([&] { return strip.level.getValue() < 100 && !buttonHeld(); }, 5000)) << "the drag and its release arrived";
    const int dragged = (int) strip.level.getValue();
    EXPECT_LT (dragged, 100) << "the drag moved the level down";
    // The level travels in the high byte: a level of 60 would be sent as 60 << 8 = 15360.
    EXPECT_TRUE (
        rig->waitForRealtimeWrite (before, [&] (const RealtimeWrite& w)
                                   { return w.dataType == 14 && w.index == 0 && w.parameter == 10 && w.value == (dragged << 8); }));

    before = rig->numRealtimeWrites();
    ASSERT_TRUE (input.moveToUntil (XTestInput::centreOf (strip.mute), [&] { return strip.mute.isMouseOver(); }));
    input.click (XTestInput::centreOf (strip.mute));
    EXPECT_TRUE (waitUntil ([&] { return strip.mute.getToggleState(); }, 5000));
    // The mute state is shifted the same way, so on is 1 << 8 = 256.
    EXPECT_TRUE (rig->waitForRealtimeWrite (before, [] (const RealtimeWrite& w)
                                            { return w.dataType == 25 && w.index == 0 && w.parameter == 9 && w.value == 256; }));
    // Takes the window down while panel and rig are both still alive.
    panel.removeFromDesktop();
}
} // namespace tltest
