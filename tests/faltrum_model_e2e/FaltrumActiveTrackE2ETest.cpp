// End to end: the active track between the voice allocation page, the settings object and the
// simulated FM synthesizer, through the device host, the engine and the slave of the device rig.

#include "GuiTestEnvironment.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/VoiceAllocationPanel.h"
#include "support/FaltrumEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Faltrum;
using tltest::waitUntil;

namespace
{
struct ActiveTrackWorld
{
    ActiveTrackWorld() : rig (std::make_unique<tltest::FaltrumEditorRig>())
    {
        EXPECT_TRUE (rig->waitUntilRead());
        rig->tick();
        page = std::make_unique<VoiceAllocationPanel> (rig->processor());
        page->setParameterIds();
        page->stopTimer();
        page->setSize (612, 88);
        rig->tick();
    }

    /** The active track byte of the settings record the instrument serves. */
    int instrumentsActiveTrack() const { return rig->device.servedRecord (SimFaltrum::settingsRecord).at (7); }

    int settingsValue()
    {
        int v = -1;
        rig->processor().getSettings().getValue (Settings_ActiveEditTrack, v);
        return v;
    }

    /** Lets the message loop deliver what was posted before (a click's action). */
    static bool drain()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });
        return waitUntil ([&] { return done; });
    }

    std::unique_ptr<tltest::FaltrumEditorRig> rig;
    std::unique_ptr<VoiceAllocationPanel> page;
};
} // namespace

// Each track button sets the instrument's active track; the settings record read back afterwards
// keeps the page on that track.
TEST (FaltrumActiveTrackEndToEnd, TrackButtonsSetTheInstrumentsActiveTrack)
{
    ActiveTrackWorld w;
    for (const int track : { 2, 1, 3, 0 })
    {
        SCOPED_TRACE (track);
        w.page->trackButtons[(std::size_t) track]->triggerClick();
        ASSERT_TRUE (w.drain());
        EXPECT_TRUE (waitUntil ([&] { return w.instrumentsActiveTrack() == track; }))
            << "the instrument's active track is " << w.instrumentsActiveTrack();
        w.rig->tick();
        EXPECT_EQ (w.page->getActiveTrack(), track);

        // A fresh read of the settings record brings the same track back (7 x 256, a MIDI
        // track, stands in until it arrives).
        w.rig->processor().getSettings().setValueFromMachine (Settings_ActiveEditTrack, 1792, false);
        w.rig->model().updateAllFromMachineAsync();
        EXPECT_TRUE (waitUntil ([&] { return w.settingsValue() != 1792; }, 10000));
        EXPECT_EQ (w.settingsValue(), track * 256);
        w.rig->tick();
        EXPECT_EQ (w.page->getActiveTrack(), track);
    }
}

// A track chosen on the instrument reaches the page through its notification.
TEST (FaltrumActiveTrackEndToEnd, TrackChosenOnTheInstrumentMovesThePage)
{
    ActiveTrackWorld w;
    for (const int track : { 3, 1 })
    {
        SCOPED_TRACE (track);
        w.rig->device.turnKnob (SimFaltrum::settingsParameter, 0, 15, std::uint16_t (track * 256));
        ASSERT_TRUE (waitUntil ([&] { return w.settingsValue() == track * 256; }));
        w.rig->tick();
        EXPECT_EQ (w.page->getActiveTrack(), track);
        EXPECT_TRUE (w.page->trackButtons[(std::size_t) track]->getToggleState());
    }
}
