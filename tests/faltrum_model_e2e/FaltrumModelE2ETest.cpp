// The FM synthesizer's device interface on the editor's real data side (remote device client, data
// worker, IO processor), opened on a fake engine over loopback sockets whose slave hands the
// data-port frames to the simulated Faltrum and its packets back.

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumParameterIds.h"

#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"

#include "support/ModelE2ERig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
using namespace Faltrum;

struct FaltrumKind
{
    using Device = SimFaltrum::FaltrumDevice;
    using Interface = FaltrumInterface;
    static tltest::ModelRigInstrument instrument() { return { 20, "Faltrum", { 20, 28 } }; }
    // The processor starts the kit's and the settings' threads when the instrument opens.
    static void startThreads (Interface& faltrum)
    {
        faltrum.getKit().startThread();
        faltrum.getSettings().startThread();
    }
    static void stopThreads (Interface& faltrum)
    {
        faltrum.getSettings().stopThread (5000);
        faltrum.getKit().stopThread (5000);
    }
};

/** The readers report the simulator's patterned fields: kept out of the test's output. */
struct QuietStorageOutput
{
    StorageOutputCapture quiet;
};

class Rig : private QuietStorageOutput, public tltest::ModelE2ERig<FaltrumKind>
{
};

int16_t be16At (const std::vector<uint8_t>& b, size_t at) { return int16_t (b[at] << 8 | b[at + 1]); }

TEST (FaltrumModelEndToEnd, OpeningReadsEverythingAndValuesTravelBothWays)
{
    Rig rig;
    ASSERT_TRUE (rig.open());

    rig.model->updateAllFromMachineAsync();
    ASSERT_TRUE (tltest::waitUntil (
        [&] {
            return rig.readsOf (13) == 1 && rig.readsOf (25) == 1 && rig.readsOf (36) == 1 && rig.readsOf (6) == 4 && rig.readsOf (38) == 8;
        },
        10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    // The objects hold the instrument's records.
    auto& kit = rig.model->getKit();
    const auto kitRecord = rig.device.kit();
    EXPECT_EQ (Rig::text (kit, Kit_Name), "SIM KIT");
    const juce::Identifier* levels[] = { &Kit_TrackLevel1, &Kit_TrackLevel2, &Kit_TrackLevel3, &Kit_TrackLevel4 };
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (be16At (kitRecord, 20 + 2 * size_t (t)), SimFaltrum::FaltrumDevice::initialTrackLevel (t));
        EXPECT_EQ (Rig::value (kit, *levels[t]), SimFaltrum::FaltrumDevice::initialTrackLevel (t)) << t;
        EXPECT_EQ (Rig::text (kit.getSound (t), Sound_Name), SimFaltrum::FaltrumDevice::initialSoundName (t)) << t;
    }
    EXPECT_TRUE (rig.model->getSoundPool().isListingRead());
    for (int b = 0; b < 8; ++b)
        EXPECT_TRUE (rig.model->getSoundLibrary().isBankRead (b)) << b;

    // A value changed on the instrument reaches its object.
    rig.device.turnKnob (14, 2, 10, 3000); // track level of track 3
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::value (kit, Kit_TrackLevel3) == 3000; }));

    // An edit reaches the instrument as its realtime write {track, object id, value}.
    ASSERT_TRUE (kit.setValueFromGui2 (Kit_TrackLevel2, 7000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.device.currentValue (14, 1, 10) == 7000; }));
    // ...which the instrument keeps in its kit: the next read of the kit holds it.
    EXPECT_EQ (be16At (rig.device.kit(), 22), 7000);
    EXPECT_EQ (be16At (rig.device.servedRecord (13), 22), 7000);
}

TEST (FaltrumModelEndToEnd, PoolSaveChangesTheListingAndItsNotificationRefreshesThePool)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    rig.model->updateSoundPoolAsync();
    ASSERT_TRUE (rig.settle());
    EXPECT_FALSE (rig.model->getSoundPool().getEntries()[5].used);

    ASSERT_TRUE (rig.model->saveTrackSoundToPool (1, 5)); // the command alone; notification 37 refreshes
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            const auto e = rig.model->getSoundPool().getEntries()[5];
            return e.used && e.name == "SIM SOUND 2";
        }));
    EXPECT_GE (rig.readsOf (36), 2u);

    ASSERT_TRUE (rig.model->getSoundLibrary().saveTrackSound (0, 300));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundLibrary().getEntry (300).name == "SIM SOUND 1"; }));
}

TEST (FaltrumModelEndToEnd, SilentInstrumentLeavesTheObjectsAsTheyWere)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    auto& kit = rig.model->getKit();
    const auto nameBefore = Rig::text (kit, Kit_Name);
    const int levelBefore = Rig::value (kit, Kit_TrackLevel1);
    rig.device.setAnswerFault (SimFaltrum::kitRecord, SimFaltrum::AnswerFault::never);
    rig.device.setAnswerFault (SimFaltrum::trackSound, SimFaltrum::AnswerFault::never);
    rig.device.replaceRecord (SimFaltrum::kitRecord, 0, rig.device.kit()); // notification 13
    rig.device.replaceRecord (SimFaltrum::trackSound, 0, rig.device.servedRecord (SimFaltrum::trackSound, 0));
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (13) == 1 && rig.readsOf (4) == 1; }));
    // The reads stay pending; nothing of the objects changes meanwhile.
    EXPECT_EQ (rig.worker->getNumPendingReadRequests(), 2);
    EXPECT_EQ (Rig::text (kit, Kit_Name), nameBefore);
    EXPECT_EQ (Rig::value (kit, Kit_TrackLevel1), levelBefore);
    EXPECT_EQ (Rig::text (kit.getSound (0), Sound_Name), "NEW SOUND");
}

} // namespace
