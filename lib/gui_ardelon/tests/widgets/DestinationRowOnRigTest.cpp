// The destination row on the editor rig: the processor's preset object read from the simulated Ardelon,
// a destination chosen in the box reaching the instrument as a realtime item, and the private data the
// slave hands out reaching the processor's decoder.
#include "gui_ardelon/DestinationTrack.h"

#include "ardelon_storage/ArdelonParameterIds.h"

#include "support/ArdelonEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace Ardelon;

TEST (ArdelonEditorRig, ARowShowsTheInstrumentsDestinationAndSendsTheChosenOne)
{
    tltest::ArdelonEditorRig rig ({ juce::AudioProcessor::wrapperType_VST,
                                    [] (SimArdelon::ArdelonDevice& d)
                                    {
                                        auto preset = d.currentPreset();
                                        preset.value[32] = 13 * 256; // LFO Dest1: Filter Freq
                                        d.setCurrentPreset (preset, d.currentVersion());
                                    },
                                    {} });
    ASSERT_TRUE (rig.waitUntilRead());
    DestinationTrack row (&rig.processor(), "Dest 1", rig.model().getSound(), 0, {}, true, 0.25f);
    row.setParameterIds (Preset_LfoDepth1, Preset_LfoDest1);
    rig.tick (2);
    EXPECT_EQ (row.box.getSelectedId(), 13);

    const auto before = rig.numRealtimeWrites();
    row.box.setSelectedId (15, juce::sendNotificationSync); // Filter Reso
    EXPECT_TRUE (rig.waitForRealtimeWrite (before, [] (const tltest::RealtimeWrite& w) { return w.dataType == 4 && w.value == 15 * 256; }))
        << rig.numRealtimeWrites();

    // Private data from the slave's block hook reaches the decoder once the processor streams.
    rig.processor().prepareToPlay (48000.0, 256);
    std::vector<uint8_t> record (80, 0);
    record[0] = 0xE0;
    record[79] = 0xEF;
    for (int i = 0; i < 20; ++i)
        rig.queuePrivateData (record);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.processor().getNumDecodedRecords() > 0; }, 10000));
    rig.processor().releaseResources();
}
