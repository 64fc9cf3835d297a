/*
 * Runs the upgrades of kit and FX setup images and compares the result with a copy taken
 * beforehand, because the upgrade works in place. The whole upgrades come first: current images,
 * older ones, then images that no step accepts. After that single steps are called with bad
 * arguments and with good ones. A StorageOutputCapture is set up before the calls, since silence
 * on success and a message on failure are part of what is checked.
 */
#include "brenvik_storage/BrenvikSerializer.h"

#include "BrenvikTestSupport.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace BrenvikTest;
using SimBrenvik::Kind;
using SimBrenvik::Order;

// Values that params 17 to 25 must hold once an FX setup has gone from version 1 to 2. Entry i
// belongs to params[17 + i], so the last one, 32512, is expected in params[25].
const std::int16_t compressorDefaults[9] = { 8192, 6144, 8192, 16384, 768, 0, 20480, 0, 32512 };

// Compares the bytes from "from" up to but not including "to", counted from the start of both
// images. The length is an unsigned difference, so "to" must not be below "from".
bool sameBytes (const void* a, const void* b, std::size_t from, std::size_t to)
{
    return std::memcmp (static_cast<const std::uint8_t*> (a) + from, static_cast<const std::uint8_t*> (b) + from, to - from) == 0;
}

TEST (BrenvikUpgrades, CurrentVersionsPassUnchangedAndSilently)
{
    auto kit = hostKit (SimBrenvik::makeImage (Kind::kit, 5, Order::device, 3));
    const auto before = *kit;
    auto fx = hostFx (SimBrenvik::makeImage (Kind::fxSetup, 2, Order::device, 3));
    const auto fxBefore = *fx;
    StorageOutputCapture capture;
    EXPECT_TRUE (Brenvik::Serializer::upgradeKit (kit.get()));
    EXPECT_TRUE (Brenvik::Serializer::upgradeFxSetup (fx.get()));
    EXPECT_EQ (capture.text(), "");
    EXPECT_EQ (std::memcmp (kit.get(), &before, sizeof before), 0);
    EXPECT_EQ (std::memcmp (fx.get(), &fxBefore, sizeof fxBefore), 0);
}

TEST (BrenvikUpgrades, KitsOfEveryVersionEndAtFive)
{
    for (std::uint32_t version = 0; version <= 5; ++version)
    {
        SCOPED_TRACE ("kit v" + std::to_string (version));
        auto kit = hostKit (SimBrenvik::makeReadableImage (Kind::kit, version, Order::device, 21));
        const auto before = *kit;
        StorageOutputCapture capture;
        ASSERT_TRUE (Brenvik::Serializer::upgradeKit (kit.get()));
        EXPECT_EQ (capture.text(), "");
        const auto& v5 = kit->v5;
        EXPECT_EQ (v5.version, 5u);
        EXPECT_EQ (v5.fxSetup.version, 2u);
        // Name, levels, sounds and MIDI tracks are carried unchanged.
        EXPECT_TRUE (sameBytes (kit.get(), &before, 4, 1316));
        // The range above starts at 4 to leave out the version word. The gap from 1316 to 1424 is
        // the embedded FX setup, 108 bytes, which may change and is checked by value below.
        EXPECT_TRUE (sameBytes (kit.get(), &before, 1424, 2288));
        // Delay and reverb survive; a setup older than 2 gets the compressor defaults.
        EXPECT_TRUE (sameBytes (kit.get(), &before, 1316 + 4, 1316 + 4 + 17 * 2));
        for (int i = 0; i < 9; ++i)
        {
            // Reading through before.v2 serves versions 2 to 5 alike, because the embedded setup
            // starts at byte 1316 in each. A version 1 kit must get 8192 at i = 0; a version 3 kit
            // keeps its own params[17].
            const std::int16_t expected = version < 2 ? compressorDefaults[i] : before.v2.fxSetup.params[17 + i];
            EXPECT_EQ (v5.fxSetup.params[17 + i], expected) << i;
        }
        if (version < 2)
        {
            EXPECT_EQ (v5.fxSetup.params[26], 0);
        }
        // Masks: -1 for kits that had none, kept from version 3 on.
        if (version < 3)
        {
            EXPECT_EQ (v5.track_mute_from_main_mask, -1);
            EXPECT_EQ (v5.track_mute_from_fx_mask, -1);
        }
        else
        {
            EXPECT_EQ (v5.track_mute_from_main_mask, SimBrenvik::readableMainMask);
            EXPECT_EQ (v5.track_mute_from_fx_mask, SimBrenvik::readableFxMask);
        }
        // And the result reads.
        auto record = cleared<Brenvik::KitRecord>();
        EXPECT_TRUE (Brenvik::Serializer::readKit (record.get(), kit.get()));
        EXPECT_EQ (capture.text(), "");
    }
}

TEST (BrenvikUpgrades, FxSetupOfVersionOneKeepsDelayAndReverb)
{
    auto fx = hostFx (SimBrenvik::makeImage (Kind::fxSetup, 1, Order::device, 8));
    const auto before = *fx;
    StorageOutputCapture capture;
    ASSERT_TRUE (Brenvik::Serializer::upgradeFxSetup (fx.get()));
    EXPECT_EQ (capture.text(), "");
    EXPECT_EQ (fx->version, 2u);
    for (int j = 0; j <= 16; ++j)
        EXPECT_EQ (fx->v2.params[j], before.v1.params[j]) << j;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (fx->v2.params[17 + i], compressorDefaults[i]) << i;
    EXPECT_EQ (fx->v2.params[26], 0);
    // The old values count again from 27 on; of the params checked here, the step replaces only 17
    // to 26.
    for (int j = 27; j < 48; ++j)
        EXPECT_EQ (fx->v2.params[j], before.v1.params[j]) << j;
}

TEST (BrenvikUpgrades, ImagesNoStepReachesEndNotFullyUpgraded)
{
    struct Case
    {
        const char* what;
        SimBrenvik::Fault fault;
        std::uint32_t endsAt;
    };
    // endsAt is the version the image must still have after the refusal. The version 1 kit stays
    // at 1 because its step also wants a matching setup version; 6 and 3 lie above the newest
    // versions, 5 and 2.
    const Case cases[] = {
        { "kit v1 holding FX v0", SimBrenvik::Fault::kitV1HoldingFxV0, 1 },
        { "kit v6", SimBrenvik::Fault::kitVersion6, 6 },
        { "FX v3", SimBrenvik::Fault::fxVersion3, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto device = SimBrenvik::makeFaultImage (c.fault, Order::device);
        StorageOutputCapture capture;
        if (SimBrenvik::faultKind (c.fault) == Kind::kit)
        {
            auto kit = hostKit (device);
            const auto before = *kit;
            EXPECT_FALSE (Brenvik::Serializer::upgradeKit (kit.get()));
            EXPECT_EQ (kit->version, c.endsAt);
            EXPECT_EQ (std::memcmp (kit.get(), &before, sizeof before), 0);
        }
        else
        {
            auto fx = hostFx (device);
            EXPECT_FALSE (Brenvik::Serializer::upgradeFxSetup (fx.get()));
            EXPECT_EQ (fx->version, c.endsAt);
        }
        EXPECT_EQ (capture.text(), "Not fully upgraded! (missing code?)\n");
    }
    // A kit v0 holding a v1 setup stops at once too.
    auto device = SimBrenvik::makeImage (Kind::kit, 0, Order::device);
    // The image is still in device order here, so the setup's version word has to be written in
    // that order, and before hostKit.
    SimBrenvik::put32 (device, SimBrenvik::kitFxAt, 1, Order::device);
    auto kit = hostKit (device);
    StorageOutputCapture capture;
    EXPECT_FALSE (Brenvik::Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (kit->version, 0u);
}

TEST (BrenvikUpgrades, StepsRefuseMissingSameOrWrongImagesAndWriteNothing)
{
    using Brenvik::Serializer::upgradeFxSetupStep;
    using Brenvik::Serializer::upgradeKitStep;
    auto v2 = hostKit (SimBrenvik::makeImage (Kind::kit, 2, Order::device));
    auto v3 = hostKit (SimBrenvik::makeImage (Kind::kit, 3, Order::device));
    // Filled with 0xAB so that a refused step which still writes something shows up when out is
    // compared with this buffer.
    std::vector<std::uint8_t> untouched (2560, 0xAB);
    auto fresh = [&] { return std::vector<std::uint8_t> (untouched); };
    auto asKit = [] (std::vector<std::uint8_t>& b) { return reinterpret_cast<Brenvik::kitStorageContainer_t*> (b.data()); };

    StorageOutputCapture capture;
    auto out = fresh();
    EXPECT_FALSE (upgradeKitStep (&asKit (out)->v3, static_cast<const Brenvik::kitStorage_v2_t*> (nullptr)));
    EXPECT_FALSE (upgradeKitStep (static_cast<Brenvik::kitStorage_v3_t*> (nullptr), &v2->v2));
    EXPECT_FALSE (upgradeKitStep (&asKit (out)->v4, &v2->v3)); // a v2 image to the step from 3
    EXPECT_FALSE (upgradeKitStep (&asKit (out)->v1, &v3->v0));
    EXPECT_EQ (out, untouched);
    // The same buffer as new and old image.
    auto same = hostKit (SimBrenvik::makeImage (Kind::kit, 3, Order::device));
    const auto sameBefore = *same;
    // The image does hold version 3, which this step asks for, so the shared address is what makes
    // it refuse. Old and new image need separate buffers.
    EXPECT_FALSE (upgradeKitStep (&same->v4, &same->v3));
    EXPECT_EQ (std::memcmp (same.get(), &sameBefore, sizeof sameBefore), 0);
    // A kit step whose embedded FX setup has the wrong version.
    auto v0 = hostKit (SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitV1HoldingFxV0, Order::device));
    // Despite its name, v0 holds a version 1 kit. That version fits the step; the version 0 setup
    // inside the kit is what makes it refuse.
    EXPECT_FALSE (upgradeKitStep (&asKit (out)->v2, &v0->v1));
    EXPECT_EQ (out, untouched);

    auto fx0 = hostFx (SimBrenvik::makeImage (Kind::fxSetup, 0, Order::device));
    std::vector<std::uint8_t> fxOut (108, 0xAB);
    auto* fxDst = reinterpret_cast<Brenvik::fxSetupStorageContainer_t*> (fxOut.data());
    EXPECT_FALSE (upgradeFxSetupStep (&fxDst->v2, &fx0->v1));
    EXPECT_FALSE (upgradeFxSetupStep (&fx0->v1, &fx0->v0));
    EXPECT_EQ (fxOut, std::vector<std::uint8_t> (108, 0xAB));
    // The same fx0 is accepted here, so the two refusals above came from the wrong version and the
    // shared buffer, not from a bad image.
    EXPECT_TRUE (upgradeFxSetupStep (&fxDst->v1, &fx0->v0));
    EXPECT_EQ (fxDst->version, 1u);
    EXPECT_EQ (capture.text(), "");

    // A successful kit step leaves its old image as it was and no reserved bytes in the new one.
    const auto v2Before = *v2;
    // Zeros instead of 0xAB, since the 268 bytes from 2292 to the end at 2560 must be zero whether
    // the step writes them or leaves them alone.
    auto good = std::vector<std::uint8_t> (2560, 0);
    ASSERT_TRUE (upgradeKitStep (&asKit (good)->v3, &v2->v2));
    EXPECT_EQ (std::memcmp (v2.get(), &v2Before, sizeof v2Before), 0);
    EXPECT_EQ (asKit (good)->v3.track_mute_from_main_mask, -1);
    EXPECT_EQ (std::vector<std::uint8_t> (good.begin() + 2292, good.end()), std::vector<std::uint8_t> (268, 0));
}

} // namespace
