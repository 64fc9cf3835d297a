// The FM pages' seeded fixture: the edit track it picks is held as the instrument holds it, the
// track times 256, so that seeded renders reach every track as well as values past them.

#include "FaltrumEditorPages.h"

#include "faltrum_model/Settings.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "support/FaltrumEditorRig.h"

#include <gtest/gtest.h>

#include <set>

TEST (FaltrumEditorSnapshotFixture, SeededEditTracksReachEveryTrack)
{
    tltest::FaltrumEditorRig rig;
    ASSERT_TRUE (rig.waitUntilRead());
    std::set<int> tracks;
    int others = 0;
    for (std::uint32_t seed = 1; seed <= 64; ++seed)
    {
        FaltrumEditorPages::applyRandomFixture (rig, seed);
        int v = -99999;
        ASSERT_TRUE (rig.processor().getSettings().getValue (Faltrum::Settings_ActiveEditTrack, v));
        const int track = Faltrum::trackOfSetting (v);
        if (v % Faltrum::trackSettingStep == 0 && track >= 0 && track < Faltrum::numTracks)
            tracks.insert (track);
        else
            ++others;
    }
    EXPECT_EQ (tracks, (std::set<int> { 0, 1, 2, 3 }));
    EXPECT_GT (others, 0) << "some seeds pick a value past the tracks or between two";
}
