/*
 * Drives stored sounds, kits and effect setups of older versions through the Serializer's upgrade
 * functions and checks that they arrive at sound version 4, kit version 7 and effect setup version
 * 1. Records in device order enter through the make...Container functions, while records in host
 * order are copied straight into a container's raw bytes. The upgrade rewrites the container in
 * place, so a test that needs the old values keeps its own copy or a second container. The result
 * is then inspected through the newest view of the same bytes, and several tests also pass it to
 * the matching read function.
 */
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "storage_common/StorageOutput.h"

#include "FaltrumTestRecords.h"
#include "sim_faltrum/SimFaltrumRecords.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
using namespace Faltrum;
using SimFaltrum::Bytes;
using SimFaltrum::Kind;
using SimFaltrum::Order;

// Copies instead of casting because record fields need not be aligned. The bytes are taken as they
// are, so the record must already be in host order.
std::int16_t word16 (const std::uint8_t* p, std::size_t at)
{
    std::int16_t v;
    std::memcpy (&v, p + at, 2);
    return v;
}

// Same approach as word16; it is needed for the sound's end magic at offset 298, which is not a
// multiple of 4.
std::uint32_t word32 (const std::uint8_t* p, std::size_t at)
{
    std::uint32_t v;
    std::memcpy (&v, p + at, 4);
    return v;
}

/** What upgrading printed, from the storage messages and the drum machine's name check. */
class Output
{
public:
    // GoogleTest allows a single stdout capture at a time, so two Output objects must not overlap;
    // the loops create theirs inside the body for this reason.
    Output() { ::testing::internal::CaptureStdout(); }
    std::string text()
    {
        // GetCapturedStdout ends the capture and may be called once per CaptureStdout, so the text
        // is kept for later calls. Anything printed to stdout after the first call is no longer
        // collected here.
        if (!taken)
        {
            direct = ::testing::internal::GetCapturedStdout();
            taken = true;
        }
        // Direct prints come first and the storage messages after them, whatever order they were
        // printed in.
        return direct + capture.text();
    }
    // Ends the capture even when a failed ASSERT leaves the test before text() was called;
    // otherwise stdout would stay redirected and the next Output could not start.
    ~Output() { text(); }

private:
    StorageOutputCapture capture;
    std::string direct;
    bool taken = false;
};

// The name field starts at offset 4, right after the version. A readable, terminated name replaces
// the pattern bytes of makeRecord so that tests can compare it as a string.
Bytes deviceKit (std::uint32_t version, const char* name = "KIT NAME")
{
    auto bytes = SimFaltrum::makeRecord (Kind::kit, version, Order::device);
    SimFaltrum::Writer (bytes, Order::device).name (4, name);
    return bytes;
}

class FaltrumUpgrades : public ::testing::Test
{
protected:
    // Runs before the test body, so nothing printed here can end up in a test's Output.
    void SetUp() override { FaltrumTest::buildMapsQuietly(); }
};

TEST_F (FaltrumUpgrades, SoundStepsFromEveryVersionReachVersionFour)
{
    for (std::uint32_t v = 0; v <= 4; ++v)
    {
        SCOPED_TRACE ("sound " + std::to_string (v));
        const auto device = SimFaltrum::makeRecord (Kind::sound, v, Order::device);
        // A second container from the same bytes stays at the old version as the reference.
        // Reading its tags and name through v4 works only because these fields have the same
        // offsets in all the sound versions tried here.
        const auto source = makeSoundStorageContainer (device.data(), device.size());
        auto sound = makeSoundStorageContainer (device.data(), device.size());
        Output out;
        ASSERT_TRUE (Serializer::upgradeSound (sound.get()));
        EXPECT_EQ (out.text(), "");
        const auto& s = sound->v4;
        EXPECT_EQ (s.version, 4u);
        EXPECT_EQ (s.magic, soundMagic);
        EXPECT_EQ (s.endMagic, soundEndMagic);
        EXPECT_EQ (s.tags, source->v4.tags);
        EXPECT_EQ (std::memcmp (s.name, source->v4.name, 16), 0);
        // The conditions overlap on purpose: a record passes through each step from its own
        // version upwards. A version 0 sound must therefore show the effects of all four steps, a
        // version 3 sound only those of the last.
        if (v <= 1)
        {
            EXPECT_EQ (s.slots[71], 16128);
            EXPECT_EQ (s.slots[72], 9984);
            EXPECT_EQ (s.portamentoAmount, 100);
            EXPECT_EQ (s.portamentoType, 0);
            if (v == 0)
            {
                EXPECT_EQ (s.transpose, 0);
            }
        }
        if (v <= 2)
        {
            for (int slot = 73; slot <= 76; ++slot)
                EXPECT_EQ (s.slots[slot], 16384) << slot;
            // Slot 50 holds the filter type, which the step from 2 to 3 brings below 1024.
            EXPECT_LT (s.slots[50], 1024);
        }
        if (v <= 3)
        {
            EXPECT_EQ (s.playMode, 0);
            EXPECT_EQ (s.mono_note_priority, 0);
        }
        else
            EXPECT_EQ (std::memcmp (sound->raw, source->raw, 302), 0); // already current: unchanged

        // The upgraded sound reads.
        auto decoded = FaltrumTest::zeroed<sound_t>();
        StorageOutputCapture quiet;
        EXPECT_TRUE (Serializer::readSound (decoded.get(), &sound->v4));
    }
}

TEST_F (FaltrumUpgrades, SoundStepsMoveTheirFields)
{
    // 0 -> 1: transpose (263) becomes 0.
    auto v0 = SimFaltrum::makeRecord (Kind::sound, 0, Order::host);
    // A value other than 0, so that the check below proves the step wrote the field.
    v0[263] = 9;
    soundStorageContainer_t sound {};
    std::memcpy (sound.raw, v0.data(), v0.size());
    ASSERT_TRUE (Serializer::upgradeSound (&sound));
    EXPECT_EQ (sound.v4.transpose, 0);

    // 1 -> 2 -> 3 -> 4: velocityVolMode and the modulation entries follow their moves.
    auto v1 = SimFaltrum::makeRecord (Kind::sound, 1, Order::host);
    v1[190] = 3;                    // velocityVolMode
    v1[191] = 1;                    // envResetMask
    // Each modulation group takes 8 bytes, as depth and slot pairs, so group 2, entry 1 is at 192
    // + 16 + 2 = 210. The byte 0xFE is -2 as a signed value and widens to -2 * 256 = -512 in
    // version 4.
    v1[192 + 8 * 2 + 2 * 1] = 0xFE; // mod wheel entry B depth -2
    v1[192 + 8 * 2 + 2 * 1 + 1] = 72;
    v1[233] = 4; // defaultArpMode
    v1[263] = 5; // transpose
    std::memcpy (sound.raw, v1.data(), v1.size());
    // The container still holds the longer version 4 sound from the previous upgrade, so the bytes
    // behind the shorter record are cleared to keep old data out of this case.
    std::memset (sound.raw + v1.size(), 0, sizeof sound.raw - v1.size());
    ASSERT_TRUE (Serializer::upgradeSound (&sound));
    EXPECT_EQ (sound.v4.velocityVolMode, 3);
    EXPECT_EQ (sound.v4.envResetMask, 1);
    EXPECT_EQ (sound.v4.modulation[2].entries[1].depth, -512);
    EXPECT_EQ (sound.v4.modulation[2].entries[1].slot, 72);
    EXPECT_EQ (sound.v4.defaultArpMode, 4);
    EXPECT_EQ (sound.v4.transpose, 5);
    EXPECT_EQ (sound.v4.portamentoAmount, 100);

    // 2 -> 3: a filter type of 1024 or more becomes 768, lower ones stay.
    for (std::int16_t type : { (std::int16_t) 0x0500, (std::int16_t) 0x0400, (std::int16_t) 0x03FF })
    {
        auto v2 = SimFaltrum::makeRecord (Kind::sound, 2, Order::host);
        // Slot 50 lies at 28 + 2 * 50 = 128. The inputs 1280 and 1024 must become 768 while 1023
        // stays, which pins the limit from both sides.
        std::memcpy (v2.data() + 28 + 2 * 50, &type, 2);
        std::memcpy (sound.raw, v2.data(), v2.size());
        std::memset (sound.raw + v2.size(), 0, sizeof sound.raw - v2.size());
        ASSERT_TRUE (Serializer::upgradeSound (&sound));
        EXPECT_EQ (sound.v4.slots[50], type >= 1024 ? 768 : type);
    }

    // 3 -> 4: a velocity depth byte of -2 becomes -512; 230..233 move to 250..253.
    auto v3 = SimFaltrum::makeRecord (Kind::sound, 3, Order::host);
    // The same offset can mean another field in another version: 190 and 191 are velocityVolMode
    // and envResetMask in version 1, but the first modulation pair in version 3. Likewise 263
    // changes from transpose to portamentoAmount.
    v3[190] = 0xFE;
    v3[191] = 3;
    v3[231] = 11; // defaultArpSpeed
    v3[263] = 42; // portamentoAmount
    std::memcpy (sound.raw, v3.data(), v3.size());
    std::memset (sound.raw + v3.size(), 0, sizeof sound.raw - v3.size());
    ASSERT_TRUE (Serializer::upgradeSound (&sound));
    EXPECT_EQ (sound.v4.modulation[0].entries[0].depth, -512);
    EXPECT_EQ (sound.v4.modulation[0].entries[0].slot, 3);
    EXPECT_EQ (sound.v4.defaultArpSpeed, 11);
    EXPECT_EQ (sound.v4.portamentoAmount, 42);
    // The end magic must fill the last four of the 302 bytes of a version 4 sound.
    EXPECT_EQ (word32 (sound.raw, 298), soundEndMagic);
}

TEST_F (FaltrumUpgrades, SoundWithAWrongMagicStopsAtItsVersion)
{
    auto v1 = SimFaltrum::makeRecord (Kind::sound, 1, Order::host);
    // Flipping all bits of one byte guarantees a mismatch whatever the magic is.
    v1[279] ^= 0xFF; // end magic
    soundStorageContainer_t sound {};
    std::memcpy (sound.raw, v1.data(), v1.size());
    Output out;
    EXPECT_FALSE (Serializer::upgradeSound (&sound));
    EXPECT_EQ (out.text(), "Not fully upgraded! (missing code?)\n");
    EXPECT_EQ (sound.header.version, 1u);
    // A refused step must leave no partial result: the version and all bytes stay as they were.
    EXPECT_EQ (std::memcmp (sound.raw, v1.data(), v1.size()), 0);
}

TEST_F (FaltrumUpgrades, KitsOfEveryVersionReachVersionSeven)
{
    for (std::uint32_t v = 0; v <= 7; ++v)
    {
        SCOPED_TRACE ("kit " + std::to_string (v));
        const auto device = deviceKit (v);
        auto kit = makeKitStorageContainer (device.data(), device.size());
        Output out;
        ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
        EXPECT_EQ (out.text(), "");
        EXPECT_EQ (kit->version, 7u);
        EXPECT_STREQ (kit->v7.name, "KIT NAME");
        // Sounds and the effect setup carry versions of their own inside the kit, so the kit steps
        // have to bring them along as well.
        for (const auto& s : kit->v7.sounds)
        {
            EXPECT_EQ (s.version, 4u);
            EXPECT_EQ (s.endMagic, soundEndMagic);
        }
        EXPECT_EQ (kit->v7.fx.version, 1u);

        auto decoded = FaltrumTest::zeroed<kit_t>();
        StorageOutputCapture quiet;
        EXPECT_TRUE (Serializer::readKit (decoded.get(), &kit->v7));
    }
}

TEST_F (FaltrumUpgrades, AVersionTwoKitGetsItsMacrosAndKeepsItsName)
{
    auto device = SimFaltrum::makeRecord (Kind::kit, 2, Order::device); // a name of pattern bytes
    auto kit = makeKitStorageContainer (device.data(), device.size());
    // Saved before the upgrade, because the container is rewritten in place. The comparison uses
    // memcmp since pattern bytes need not contain a terminator.
    char name[16];
    std::memcpy (name, kit->v7.name, 16);
    ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (std::memcmp (kit->v7.name, name, 16), 0);
    const std::uint8_t controllers[] = { 29, 30, 31, 32, 97, 102, 43, 33 };
    EXPECT_EQ (kit->v7.macros.settings, 0);
    for (int m = 0; m < 8; ++m)
    {
        const auto& macro = kit->v7.macros.macros[m];
        EXPECT_EQ (kit->v7.macros.cc[m], controllers[m]);
        // The numbering in the names starts at zero, from "MACRO0" to "MACRO7".
        EXPECT_EQ (std::string (macro.name), "MACRO" + std::to_string (m));
        EXPECT_EQ (macro.byte, 0);
        for (const auto& e : macro.entries)
        {
            EXPECT_EQ (e.depth, 0);
            EXPECT_EQ (e.slot, 0);
        }
    }
    // Steps 1 -> 2 and on: the mute masks of a version 1 kit become -1.
    const auto v1 = deviceKit (1);
    kit = makeKitStorageContainer (v1.data(), v1.size());
    ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
    // As a signed 16-bit value, -1 has all bits set, so the mask covers all tracks.
    EXPECT_EQ (kit->v7.track_mute_from_main_mask, -1);
    EXPECT_EQ (kit->v7.track_mute_from_fx_mask, -1);
}

TEST_F (FaltrumUpgrades, VersionFiveKitGetsItsVoiceConfigurationAndWideMacros)
{
    auto host = SimFaltrum::makeRecord (Kind::kit, 5, Order::host);
    SimFaltrum::Writer (host, Order::host).name (4, "FIVE");
    // Offset of the voice block in a version 5 kit. Its four-byte track entries start at 1958 and
    // end at 1973, directly before the mute mask read from 1974 below.
    const std::size_t voice = 1952;
    host[voice + 5] = 2; // voiceSteal
    for (int t = 0; t < 4; ++t)
    {
        // The values differ between tracks and mostly between fields, so a mix-up shows: track 3
        // gets 4, 3, 43 and 1.
        host[voice + 6 + 4 * t] = (std::uint8_t) (t + 1);  // lockedVoices
        host[voice + 7 + 4 * t] = (std::uint8_t) (t);      // unison
        host[voice + 8 + 4 * t] = (std::uint8_t) (40 + t); // unisonSpread
        host[voice + 9 + 4 * t] = (std::uint8_t) (t & 1);  // voice_reuse
    }
    // Macros start 9 bytes into the block at 1978 and take 25 bytes each: 16 for the name, one
    // single byte, then depth and slot pairs. The fourth macro starts at 2062, so its first depth
    // is at 2079.
    host[1978 + 9 + 25 * 3 + 17] = 0xFE; // macro 4, entry A depth -2
    host[1978 + 9 + 25 * 3 + 18] = 72;
    host[1978 + 9 + 25 * 3 + 19] = 5;
    kitStorageContainer_t kit {};
    std::memcpy (kit.raw, host.data(), host.size());
    const auto macroName = std::string (reinterpret_cast<const char*> (host.data() + 1978 + 9 + 25 * 3), 16);
    const auto fx = std::vector<std::uint8_t> (host.begin() + 1156, host.begin() + 1156 + 108);

    ASSERT_TRUE (Serializer::upgradeKit (&kit));
    EXPECT_STREQ (kit.v7.name, "FIVE");
    const auto& v = kit.v7.voiceConfig;
    EXPECT_EQ (v.voiceSteal, 2);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (v.voicePerTrack[t].lockedVoices, t + 1);
        EXPECT_EQ (v.voicePerTrack[t].unison, t);
        EXPECT_EQ (v.voicePerTrack[t].unisonSpread, 40 + t);
        // The record is given no layer value above; the upgrade supplies 1 for each track.
        EXPECT_EQ (v.voicePerTrack[t].layer, 1);
        EXPECT_EQ (v.voicePerTrack[t].voice_reuse, t & 1);
    }
    const auto& macro = kit.v7.macros.macros[3];
    // The length of 16 is given explicitly because the name consists of pattern bytes and may lack
    // a terminator.
    EXPECT_EQ (std::string (macro.name, 16), macroName);
    EXPECT_EQ (macro.entries[0].depth, -512);
    EXPECT_EQ (macro.entries[0].slot, 72);
    // Depths widen by a factor of 256 here too, so 5 becomes 1280.
    EXPECT_EQ (macro.entries[1].depth, 5 * 256);
    EXPECT_EQ (std::memcmp (&kit.v7.fx, fx.data(), 108), 0);
    EXPECT_EQ (kit.v7.track_mute_from_main_mask, word16 (host.data(), 1974));
}

TEST_F (FaltrumUpgrades, KitNamesAndRefusedStepsInTheChain)
{
    {
        // The outcome depends on the text of the name: "KIT NAME" survives from version 0 in the
        // test above, whereas "Kit zero" is replaced by "NEW KIT". A version 2 kit keeps even
        // pattern bytes, so the replacement happens in an earlier step.
        const auto device = deviceKit (0, "Kit zero");
        auto kit = makeKitStorageContainer (device.data(), device.size());
        ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
        EXPECT_STREQ (kit->v7.name, "NEW KIT");
        // Effect setup 0 -> 1 inside the first step.
        EXPECT_EQ (kit->v7.fx.slots[8], 0);
        EXPECT_EQ (kit->v7.fx.slots[24], 25600);
    }
    {
        // A version 1 sound with a wrong end magic: the kit stops at version 2.
        auto host = SimFaltrum::makeRecord (Kind::kit, 2, Order::host);
        // Only the third sound is damaged. One bad sound is enough to refuse the step for the
        // whole kit, and the comparison below shows that the other sounds are not left converted
        // either.
        host[28 + 283 * 2 + 279] ^= 0x55;
        kitStorageContainer_t kit {};
        std::memcpy (kit.raw, host.data(), host.size());
        Output out;
        EXPECT_FALSE (Serializer::upgradeKit (&kit));
        EXPECT_EQ (out.text(), "Not fully upgraded! (missing code?)\n");
        EXPECT_EQ (kit.version, 2u);
        EXPECT_EQ (std::memcmp (kit.raw, host.data(), host.size()), 0);
    }
    {
        auto device = deviceKit (7);
        // The rest of the record is a proper version 7 kit, so the unknown version alone causes
        // the refusal. The container still accepts it and keeps the 9.
        SimFaltrum::Writer (device, Order::device).value32 (0, 9);
        auto kit = makeKitStorageContainer (device.data(), device.size());
        Output out;
        EXPECT_FALSE (Serializer::upgradeKit (kit.get()));
        EXPECT_EQ (out.text(), "Not fully upgraded! (missing code?)\n");
        EXPECT_EQ (kit->version, 9u);
    }
}

TEST_F (FaltrumUpgrades, EffectSetupZeroBecomesOne)
{
    const auto v0 = SimFaltrum::makeRecord (Kind::fxSetup, 0, Order::device);
    auto fx = makeFxSetupStorageContainer (v0.data(), v0.size());
    const auto before = *fx;
    ASSERT_TRUE (Serializer::upgradeFxSetup (fx.get()));
    EXPECT_EQ (fx->v1.version, 1u);
    EXPECT_EQ (fx->v1.slots[8], 0);
    EXPECT_EQ (fx->v1.slots[24], 25600);
    // Slot 7 borders on the rewritten slot 8 and must keep its value.
    EXPECT_EQ (fx->v1.slots[7], before.v1.slots[7]);
    EXPECT_EQ (std::memcmp (fx->v1.unread, before.v1.unread, 8), 0);

    const auto v1 = SimFaltrum::makeRecord (Kind::fxSetup, 1, Order::device);
    fx = makeFxSetupStorageContainer (v1.data(), v1.size());
    const auto current = *fx;
    ASSERT_TRUE (Serializer::upgradeFxSetup (fx.get()));
    // A setup that is already current counts as success and must not change in any of its 108
    // bytes.
    EXPECT_EQ (std::memcmp (fx->raw, current.raw, 108), 0);

    fxSetupStorageContainer_t future {};
    future.version = 2;
    EXPECT_FALSE (Serializer::upgradeFxSetup (&future));
}

TEST_F (FaltrumUpgrades, AnyLengthAndVersionGivesAContainerOrARefusal)
{
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 rng (0xB17E);
    std::vector<std::uint8_t> bytes (20000);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t> (rng());
    const std::uint32_t versions[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFF };
    Output out;
    // Tries each length up to 3000, then steps of 97 up to 19975. Since 97 and the 11 versions
    // share no divisor, the long records still go through all the versions.
    for (std::size_t length = 0; length <= bytes.size(); length += (length < 3000 ? 1 : 97))
    {
        const auto version = versions[length % std::size (versions)];
        std::vector<std::uint8_t> received (bytes.begin(), bytes.begin() + (std::ptrdiff_t) length);
        if (length >= 8)
        {
            // Versions are written most significant byte first, as in device order. Both places
            // are filled because kits and effect setups start with the version, while a sound has
            // it at offset 4.
            for (int i = 0; i < 4; ++i)
                received[(size_t) i] = static_cast<std::uint8_t> (version >> (24 - 8 * i)); // kit and effect version
            for (int i = 0; i < 4; ++i)
                received[(size_t) (4 + i)] = static_cast<std::uint8_t> (version >> (24 - 8 * i)); // sound version
        }
        const auto* data = received.empty() ? nullptr : received.data();

        auto kit = makeKitStorageContainer (data, length);
        // Either result is accepted for random bytes; the rule under test is that whatever the
        // upgrade accepts, the reader accepts too.
        if (Serializer::upgradeKit (kit.get()))
        {
            auto decoded = FaltrumTest::zeroed<kit_t>();
            EXPECT_TRUE (Serializer::readKit (decoded.get(), &kit->v7));
        }
        auto sound = makeSoundStorageContainer (data, length);
        if (Serializer::upgradeSound (sound.get()))
        {
            auto decoded = FaltrumTest::zeroed<sound_t>();
            EXPECT_TRUE (Serializer::readSound (decoded.get(), &sound->v4));
        }
        auto fx = makeFxSetupStorageContainer (data, length);
        if (Serializer::upgradeFxSetup (fx.get()))
        {
            fxParams_t decoded {};
            EXPECT_TRUE (Serializer::readFxParams (&decoded, &fx->v1));
        }
        // The voice configuration has no upgrade step, and reading it must succeed for any length,
        // including null data of length 0.
        auto voice = makeKitVoiceConfig (data, length);
        kitVoiceConfigStorage_t config {};
        EXPECT_TRUE (Serializer::readKitVoiceConfig (&config, voice.get()));
    }
    // One Output spans the whole loop and gathers many messages, so the test only looks for at
    // least one refusal. It makes sure the loop did not merely see accepted records.
    EXPECT_NE (out.text().find ("Not fully upgraded! (missing code?)\n"), std::string::npos);
}

} // namespace
