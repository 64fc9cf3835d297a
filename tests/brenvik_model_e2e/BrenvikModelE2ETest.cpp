// The sampler's interface on the editor's real data side (remote device client, data worker, IO
// processor), opened on a fake engine over loopback sockets whose slave hands the data-port frames
// to the simulated Brenvik and its packets back.

#include "brenvik_model/BrenvikInterface.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "sim_brenvik_device/BrenvikDevice.h"

#include "support/ModelE2ERig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace
{
using namespace Brenvik;

struct BrenvikKind
{
    using Device = SimBrenvik::BrenvikDevice;
    using Interface = BrenvikInterface;
    static tltest::ModelRigInstrument instrument()
    {
        buildParameterMaps(); // before the interface exists
        return { 12, "Brenvik", { 12 } };
    }
    static void startThreads (Interface& brenvik) { brenvik.startDataObjectThreads(); }
    static void stopThreads (Interface&) {}
};
using Rig = tltest::ModelE2ERig<BrenvikKind>;

struct StateListener : TotalRecallState::Listener
{
    void onTotalRecallActiveChanged() override { ++states; }
    void onTotalRecallSessionIdChanged() override { ++sessions; }
    void onTotalRecallProjectDataChanged() override {}
    std::atomic<int> states { 0 }, sessions { 0 };
};

TEST (BrenvikModelEndToEnd, OpeningReadsEverythingAndChangesTravelBothWays)
{
    Rig rig;
    rig.device.setRecord (SimBrenvik::patternSettings, 0, { 0x81 });
    ASSERT_TRUE (rig.open());

    rig.model->updateAll();
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.readsOf (13) == 1 && rig.readsOf (24) == 1 && rig.readsOf (42) == 1; }, 10000));
    ASSERT_TRUE (rig.settle());
    EXPECT_TRUE (rig.device.port().protocolErrors().empty());

    auto& kit = rig.model->getKit();
    EXPECT_EQ (Rig::text (kit, Kit_Name), "SIM KIT");
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (Rig::text (kit.getSound (t), Sound_Name), "SIM SOUND " + std::to_string (t + 1)) << t;
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute1), 256);
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute8), 256);
    EXPECT_EQ (Rig::value (kit, Kit_PatternTrackMute2), 0);
    EXPECT_TRUE (rig.model->getSoundPool().isListingRead());
    EXPECT_TRUE (rig.model->getSoundLibrary().isBankRead (7));
    EXPECT_FALSE (rig.model->getSoundLibrary().isBankRead (8));
    juce::String sample;
    EXPECT_TRUE (rig.model->getSettings().getSampleSlotName (1, sample));
    EXPECT_EQ (sample, "KICK 01");

    // A knob turned on the instrument reaches its Sound.
    int filterId = -1;
    ASSERT_TRUE (kit.getSound (5).getTransmitNumber (Sound_FilterFrequency, filterId));
    rig.device.turnKnob (5, 5, static_cast<std::uint16_t> (filterId), 99 * 256);
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::value (kit.getSound (5), Sound_FilterFrequency) == 99 * 256; }));

    // An edit reaches the instrument as its realtime item.
    ASSERT_TRUE (kit.getSound (2).setValueFromGui2 (Sound_FilterFrequency, 12 * 256));
    const SimBrenvik::RealtimeItem wanted { 5, 2, 2, static_cast<std::uint16_t> (filterId), 12 * 256 };
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            const auto items = rig.device.realtimeItems();
            return std::find (items.begin(), items.end(), wanted) != items.end();
        }));

    // A kit loaded on the instrument is read again.
    auto other = rig.device.record (SimBrenvik::kitRecord);
    SimBrenvik::putName (other, 4, "LOADED KIT");
    rig.device.loadKit (other);
    EXPECT_TRUE (tltest::waitUntil ([&] { return Rig::text (kit, Kit_Name) == "LOADED KIT"; }));
    EXPECT_EQ (rig.readsOf (13), 2u);
    // The instrument kept the edit and the knob: the kit read again answers both.
    EXPECT_EQ (Rig::value (kit.getSound (2), Sound_FilterFrequency), 12 * 256);
    EXPECT_EQ (Rig::value (kit.getSound (5), Sound_FilterFrequency), 99 * 256);

    // Zazoz Uzaver state and session arrive at a registered listener.
    StateListener listener;
    rig.model->getTotalRecallState().addListener (&listener);
    rig.device.setTotalRecallState (5);
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getTotalRecallState().getState() == 5 && listener.states.load() >= 1; }));
    rig.device.setRecord (SimBrenvik::totalRecallSession, 0, { 0x00, 0x00, 0x30, 0x39 });
    rig.device.emitNotification (SimBrenvik::totalRecallSession, 0, 0, 0);
    EXPECT_TRUE (
        tltest::waitUntil ([&] { return rig.model->getTotalRecallState().getSessionId() == 12345 && listener.sessions.load() >= 1; }));
    ASSERT_TRUE (rig.settle());
    rig.model->getTotalRecallState().removeListener (&listener);
}

// A pool save made through the interface is followed by the instrument's notification and a
// fresh listing; a library save by the listing of the position's bank.
TEST (BrenvikModelEndToEnd, StorageCommandsRefreshTheListings)
{
    Rig rig;
    ASSERT_TRUE (rig.open());
    ASSERT_TRUE (rig.model->saveTrackSoundToPool (2, 9));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundPool().getEntry (9).used; }, 10000));
    ASSERT_TRUE (rig.model->saveTrackSoundToLibrary (3, 3000));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.model->getSoundLibrary().getEntry (3000).used; }, 10000));
    EXPECT_TRUE (rig.model->getSoundLibrary().isBankRead (11));
    ASSERT_TRUE (rig.settle());
}

} // namespace
