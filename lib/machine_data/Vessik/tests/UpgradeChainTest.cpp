// The upgrade chains and their steps, on the simulated instrument's records of every version
// (host order) and on small hand-made records.

#include "vessik_storage/VessikSerializer.h"

#include "VessikTestSupport.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
using namespace Vessik;
using namespace VessikTest;
using SimVessik::Kind;
using SimVessik::Order;

// Builds a container with the simulated record of one version at its front. The rest stays zero,
// so other values found behind a short record come from the upgrade. The container must be at
// least as large as the record, as the copy has no bound of its own. The caller owns the result.
template <typename Container>
std::unique_ptr<Container> container (Kind kind, std::uint32_t version)
{
    auto c = std::make_unique<Container>();
    std::memset (c.get(), 0, sizeof (Container));
    const auto record = SimVessik::makeRecord (kind, version, Order::host);
    std::memcpy (c->bytes, record.data(), record.size());
    return c;
}

// Takes the container's whole byte array, not just the record in it, so a comparison also catches
// writes behind the record's end.
template <typename Container>
Bytes bytesOf (const Container& c)
{
    return Bytes (c.bytes, c.bytes + sizeof c.bytes);
}

// Resumes one character after the start of the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
std::size_t count (const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + 1))
        ++n;
    return n;
}

// Copies in host byte order, to match the Order::host records, and needs no alignment at p.
void put32 (std::uint8_t* p, std::uint32_t v) { std::memcpy (p, &v, 4); }

// The closing line of a chain that gives up on a record. A null container is refused without it.
const std::string notUpgraded = "Not fully upgraded! (missing code?)\n";

// A record already at the current version must give true with no byte changed and nothing printed.
// A null container gives false, equally silent.
TEST (VessikUpgradeChains, CurrentRecordsPassUnchanged)
{
    StorageOutputCapture out;
    auto kit = container<kitStorageContainer_t> (Kind::kit, 10);
    const auto kitBefore = bytesOf (*kit);
    EXPECT_TRUE (Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (bytesOf (*kit), kitBefore);

    auto sound = container<soundStorageContainer_t> (Kind::sound, 5);
    const auto soundBefore = bytesOf (*sound);
    EXPECT_TRUE (Serializer::upgradeSound (sound.get()));
    EXPECT_EQ (bytesOf (*sound), soundBefore);

    auto fx = container<fxSetupStorageContainer_t> (Kind::fxSetup, 4);
    const auto fxBefore = bytesOf (*fx);
    EXPECT_TRUE (Serializer::upgradeFxSetup (fx.get()));
    EXPECT_EQ (bytesOf (*fx), fxBefore);

    auto cv = container<cvSetupStorageContainer_t> (Kind::cvSetup, 5);
    const auto cvBefore = bytesOf (*cv);
    EXPECT_TRUE (Serializer::upgradeCvSetup (cv.get()));
    EXPECT_EQ (bytesOf (*cv), cvBefore);
    EXPECT_EQ (out.text(), "");

    EXPECT_FALSE (Serializer::upgradeKit (nullptr));
    EXPECT_FALSE (Serializer::upgradeSound (nullptr));
    EXPECT_FALSE (Serializer::upgradeFxSetup (nullptr));
    EXPECT_FALSE (Serializer::upgradeCvSetup (nullptr));
    EXPECT_EQ (out.text(), "");
}

TEST (VessikUpgradeChains, EveryStoredVersionReachesTheCurrentOne)
{
    // Pairs a kind with a lambda, because the container type and the entry function differ between
    // kinds. The lambda copies the captured text out before its capture ends, so that the loop can
    // search it afterwards.
    const struct
    {
        Kind kind;
        std::function<bool (std::uint32_t, std::string&)> run;
    } kinds[] = {
        { Kind::kit,
          [] (std::uint32_t v, std::string& text)
          {
              auto c = container<kitStorageContainer_t> (Kind::kit, v);
              StorageOutputCapture out;
              const bool ok = Serializer::upgradeKit (c.get()) && c->version == 10;
              text = out.text();
              return ok;
          } },
        { Kind::sound,
          [] (std::uint32_t v, std::string& text)
          {
              auto c = container<soundStorageContainer_t> (Kind::sound, v);
              StorageOutputCapture out;
              // The version is read through v5 because its place depends on the format: byte 224,
              // behind the params, in an old sound, and byte 4, behind the magic, in the current
              // one.
              const bool ok = Serializer::upgradeSound (c.get()) && c->v5.version == 5 && c->v5.endMagic == soundEndMagic;
              text = out.text();
              return ok;
          } },
        { Kind::fxSetup,
          [] (std::uint32_t v, std::string& text)
          {
              auto c = container<fxSetupStorageContainer_t> (Kind::fxSetup, v);
              StorageOutputCapture out;
              const bool ok = Serializer::upgradeFxSetup (c.get()) && c->version == 4;
              text = out.text();
              return ok;
          } },
        { Kind::cvSetup,
          [] (std::uint32_t v, std::string& text)
          {
              auto c = container<cvSetupStorageContainer_t> (Kind::cvSetup, v);
              StorageOutputCapture out;
              const bool ok = Serializer::upgradeCvSetup (c.get()) && c->version == 5;
              text = out.text();
              return ok;
          } },
    };
    for (const auto& k : kinds)
        for (auto v : SimVessik::versionsOf (k.kind))
        {
            std::string text;
            EXPECT_TRUE (k.run (v, text)) << SimVessik::kindName (k.kind) << " v" << v;
            // A true result isn't enough, so the text is searched for failure lines as well. Other
            // lines, such as one about a replaced name, are let through.
            EXPECT_EQ (text.find ("failed"), std::string::npos) << text;
            EXPECT_EQ (text.find ("Not fully"), std::string::npos) << text;
        }
}

// Follows one kit through the whole chain from version 0 to 10 and checks the result mostly by
// byte offsets, so that a shifted member is noticed too. The upgrade works in place, which is why
// original keeps a second copy of the input to compare with.
TEST (VessikUpgradeChains, KitVersionZeroEndsAsTheCurrentLayout)
{
    const auto original = SimVessik::makeRecord (Kind::kit, 0, Order::host);
    const auto from = SimVessik::kitContents (0);
    const auto to = SimVessik::kitContents (10);
    auto kit = container<kitStorageContainer_t> (Kind::kit, 0);
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
    const std::uint8_t* k = kit->bytes;

    EXPECT_EQ (host32 (k), 10u);
    EXPECT_STREQ (reinterpret_cast<const char*> (k + 4), "NEW KIT"); // the pattern name is no name
    EXPECT_TRUE (sameBytes (k + 20, Bytes (original.begin() + 20, original.begin() + 32))) << "track levels";
    for (std::size_t t = 0; t < 4; ++t)
    {
        // A current sound takes 350 bytes and an old one 354, so the two sides step by different
        // amounts.
        const auto* sound = k + to.soundsAt + 350 * t;
        const auto* old = original.data() + from.soundsAt + 354 * t;
        EXPECT_EQ (host32 (sound), soundMagic);
        EXPECT_EQ (host32 (sound + 4), 5u);
        EXPECT_EQ (host32 (sound + 346), soundEndMagic);
        // The old params start at byte 0, the current ones at 28, behind magic, version, tags and
        // name: 4 + 4 + 4 + 16.
        EXPECT_EQ (host16 (sound + 28), host16 (old)) << "params[0]";
        EXPECT_EQ (host16 (sound + 28 + 2 * 60), host16 (old + 2 * 60)) << "params[60]";
        EXPECT_EQ (host16 (sound + 28 + 2 * 100), 0x4000) << "noise colour";
        EXPECT_TRUE (sameBytes (sound + 244, Bytes (old + 236, old + 338))) << "modulation block of sound " << t;
    }
    const auto* fx = k + to.fxAt;
    EXPECT_EQ (host32 (fx), 4u);
    EXPECT_EQ (host16 (fx + 4), host16 (original.data() + from.fxAt + 4)) << "fx params[0]";
    // Bytes 24 to 55 of the setup must be zero, whatever the old record held in these params.
    EXPECT_TRUE (zeroFrom (fx, 4 + 2 * 10, 4 + 2 * 26)) << "fx params[10..25]";
    // A destination takes four bytes: a 16-bit depth, the track, then the parameter id. Track 4 is
    // the effect track itself.
    EXPECT_EQ (fx[156 + 2], 4) << "velocity destination track";
    EXPECT_EQ (fx[156 + 3], fxNoneSlot);
    EXPECT_EQ (fx[258], 2);
    const auto* cv = k + to.cvAt;
    EXPECT_EQ (host32 (cv), 5u);
    EXPECT_EQ (host16 (cv + 4 + 2 * 60), 0x4000);
    EXPECT_EQ (host16 (cv + 4 + 2 * 67), 0x2000);
    EXPECT_EQ (cv[148 + 3], cvNoneSlot);
    EXPECT_EQ (cv[250], 2);

    // Blocks 10 and 11 get fixed contents: the names "IN1" and "IN2" padded with zeros to 16
    // bytes, and five destinations with depth 0, track 0 and id 96. The number in the name is b -
    // 9, so block 10 gives 1.
    for (int b = 10; b < 12; ++b)
    {
        const auto* block = k + to.perfAt + 38 * std::size_t (b);
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (block)), "IN" + std::to_string (b - 9));
        EXPECT_TRUE (zeroFrom (block, 4, 16));
        for (int d = 0; d < 5; ++d)
        {
            EXPECT_EQ (host16 (block + 16 + 4 * d), 0);
            EXPECT_EQ (block[16 + 4 * d + 2], 0);
            EXPECT_EQ (block[16 + 4 * d + 3], 96);
        }
        EXPECT_EQ (block[36], 0);
        EXPECT_EQ (block[37], 0);
    }
    // A version 0 kit ends up with these fixed values, whereas kits of versions 4 to 7 bring their
    // own seven bytes along.
    const Bytes poly = { 0, 0, 0, 16, 64, 0xFF, 0xFF };
    EXPECT_TRUE (sameBytes (k + to.tailAt, poly));
    // The mask 1 is also what the step from version 9 makes of index 0.
    EXPECT_EQ (host16 (k + 2407), 1) << "quickPerfSelection";
    EXPECT_EQ (k[2409], 0) << "perfMuteMode";
    EXPECT_EQ (count (out.text(), "failed"), 0u) << out.text();
}

// Checks versions 0 and 2, which share the old offsets, param by param, and then version 4, which
// already has the current header but a longer run of params.
TEST (VessikUpgradeChains, OldSoundsMoveToTheCurrentLayout)
{
    for (std::uint32_t from : { 0u, 2u })
    {
        const auto original = SimVessik::makeRecord (Kind::sound, from, Order::host);
        auto sound = container<soundStorageContainer_t> (Kind::sound, from);
        StorageOutputCapture out;
        ASSERT_TRUE (Serializer::upgradeSound (sound.get())) << from;
        const auto* s = sound->bytes;
        const auto* old = original.data();
        EXPECT_EQ (host32 (s + 8), 0u) << "tags";
        EXPECT_TRUE (sameBytes (s + 12, Bytes { 'N', 'E', 'W', ' ', 'S', 'O', 'U', 'N', 'D', 0, 0, 0, 0, 0, 0, 0 }));
        for (int k = 0; k < numSoundParams; ++k)
        {
            const auto word = host16 (s + 28 + 2 * k);
            // The step from version 0 may halve these depths, so they are left to the test of that
            // step. From version 2 they must come through unchanged.
            const bool halved = from == 0 && ((k >= 72 && k <= 75) || (k >= 92 && k <= 95));
            if (k == 100)
            {
                EXPECT_EQ (word, 0x4000);
            }
            else if ((k >= 18 && k <= 20) || k == 44 || (k >= 96 && k <= 99) || k >= 101)
            {
                // These params are cleared on the way, with 44 standing alone among them, whatever
                // the old record held.
                EXPECT_EQ (word, 0) << "params[" << k << "]";
            }
            else if (!halved)
            {
                EXPECT_EQ (word, host16 (old + 2 * k)) << "params[" << k << "]";
            }
        }
        EXPECT_TRUE (sameBytes (s + 236, Bytes (old + 228, old + 232))) << "first four setup bytes";
        // Old sounds bring four setup bytes along. The fifth, the resonance boost, starts at zero.
        EXPECT_TRUE (zeroFrom (s, 240, 244)) << "resonance boost and spare";
        EXPECT_TRUE (sameBytes (s + 244, Bytes (old + 236, old + 338))) << "modulation block";
        EXPECT_EQ (host32 (s + 346), soundEndMagic);
    }

    const auto v4 = SimVessik::makeRecord (Kind::sound, 4, Order::host);
    auto sound = container<soundStorageContainer_t> (Kind::sound, 4);
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::upgradeSound (sound.get()));
    EXPECT_EQ (host32 (sound->bytes + 8), host32 (v4.data() + 8)) << "tags kept from version 4";
    // The version 4 setup starts at 28 + 2 * 112 = 252 and the current one at 28 + 2 * 104 = 236,
    // so what follows the params moves down by 16 bytes. Here the fifth byte, the resonance boost,
    // is kept as well.
    EXPECT_TRUE (sameBytes (sound->bytes + 236, Bytes (v4.data() + 252, v4.data() + 257))) << "five setup bytes";
    EXPECT_TRUE (sameBytes (sound->bytes + 244, Bytes (v4.data() + 260, v4.data() + 362)));
}

// Compares the parts that the steps carry over unchanged, at the offsets kitContents gives for the
// old and the current version. The destinations of the performance blocks are left out, because
// the rule for version 6 kits can change their parameter ids.
TEST (VessikUpgradeChains, KitPartsMoveToTheirNewPlaces)
{
    for (std::uint32_t from : { 4u, 5u, 6u, 7u })
    {
        const auto original = SimVessik::makeRecord (Kind::kit, from, Order::host);
        const auto was = SimVessik::kitContents (from);
        const auto now = SimVessik::kitContents (10);
        auto kit = container<kitStorageContainer_t> (Kind::kit, from);
        StorageOutputCapture out;
        ASSERT_TRUE (Serializer::upgradeKit (kit.get())) << from;
        const auto* k = kit->bytes;
        EXPECT_TRUE (sameBytes (k + now.tailAt, Bytes (original.begin() + long (was.tailAt), original.begin() + long (was.tailAt + 7))))
            << "poly bytes from v" << from;
        for (std::size_t b = 0; b < 10; ++b)
        {
            const auto* block = k + now.perfAt + 38 * b;
            const auto* old = original.data() + was.perfAt + 38 * b;
            EXPECT_TRUE (sameBytes (block, Bytes (old, old + 16))) << "block " << b << " name from v" << from;
            EXPECT_TRUE (sameBytes (block + 36, Bytes (old + 36, old + 38))) << "block " << b << " value and flag";
        }
        const auto* fx = k + now.fxAt;
        const auto* oldFx = original.data() + was.fxAt;
        EXPECT_EQ (host32 (fx), 4u);
        // Stops at param 9, since the effect chain clears 10 to 25.
        EXPECT_TRUE (sameBytes (fx + 4, Bytes (oldFx + 4, oldFx + 24))) << "fx params[0..9] from v" << from;
        const auto* cv = k + now.cvAt;
        const auto* oldCv = original.data() + was.cvAt;
        EXPECT_EQ (host32 (cv), 5u);
        // Stops at param 35, since the CV chain halves old depths from 36 on.
        EXPECT_TRUE (sameBytes (cv + 4, Bytes (oldCv + 4, oldCv + 4 + 2 * 36))) << "cv params[0..35] from v" << from;
        EXPECT_TRUE (sameBytes (k + 20, Bytes (original.begin() + 20, original.begin() + 32))) << "track levels";
    }
}

// One refused sound must fail the whole kit: a single failure line, then the closing line, and the
// container left byte for byte as it was. A count of 1 also shows that the chain doesn't go on
// after the failure.
TEST (VessikUpgradeChains, FailedSoundInsideAKitStopsTheChain)
{
    auto kit = container<kitStorageContainer_t> (Kind::kit, 1);
    // The third sound starts at 32 + 354 * 2 = 740 and its version lies 224 bytes in, at byte 964.
    put32 (kit->bytes + 32 + 354 * 2 + 224, 0); // the third sound says version 0
    const auto before = bytesOf (*kit);
    StorageOutputCapture out;
    EXPECT_FALSE (Serializer::upgradeKit (kit.get()));
    EXPECT_EQ (count (out.text(), "Track sound upgrade failed\n"), 1u) << out.text();
    EXPECT_EQ (out.text().substr (out.text().size() - notUpgraded.size()), notUpgraded);
    EXPECT_EQ (bytesOf (*kit), before) << "a failed step leaves the record";

    // The same in the later sound steps, with their own text.
    auto kit4 = container<kitStorageContainer_t> (Kind::kit, 4);
    // Sounds in a version 4 kit take 366 bytes and have the version behind the 4-byte magic, so
    // this is byte 402, in the second sound.
    put32 (kit4->bytes + 32 + 366 + 4, 7);
    StorageOutputCapture out4;
    EXPECT_FALSE (Serializer::upgradeKit (kit4.get()));
    // The search is case-sensitive, and the capital S tells this message from the one expected
    // above.
    EXPECT_EQ (out4.text().find ("Track Sound upgrade failed\n") != std::string::npos, true) << out4.text();
    EXPECT_EQ (kit4->version, 4u);
}

// The step halves the distance of a depth from 0x4000, taken as signed 16-bit and rounded toward
// zero. 0x7FFF gives 16384 + 16383 / 2 = 24575, 0x4001 falls back to 0x4000, and 0x8000, which is
// -32768, gives 16384 - 24576 = -8192, or 0xE000. With destination 44 the depth stays as it is.
TEST (VessikUpgradeChains, SoundStepZeroHalvesDepthsUnlessTheDestinationIsFortyFour)
{
    const struct
    {
        std::uint16_t destination, depth, expected;
    } cases[] = {
        { 0, 0, 8192 },        { 0, 0x7FFF, 24575 },   { 0, 0x4001, 0x4000 },  { 0, 0x4000, 0x4000 },
        { 0, 0x8000, 0xE000 }, { 44, 0x1234, 0x1234 }, { 45, 0x6000, 0x5000 },
    };
    for (const auto& c : cases)
        for (int j = 0; j < 4; ++j)
        {
            // Param 68 + j holds the destination for the depth in 72 + j, and 88 + j the one for
            // 92 + j. The rest is zero, so the version reads 0, as this step needs.
            soundStorageContainer_t s;
            std::memset (&s, 0, sizeof s);
            s.v0.params[68 + j] = c.destination; // envelope
            s.v0.params[72 + j] = c.depth;
            s.v0.params[88 + j] = c.destination; // LFO
            s.v0.params[92 + j] = c.depth;
            // The target is a separate record, since a step refuses to write over its own source.
            soundStorage_v1_t next;
            std::memset (&next, 0, sizeof next);
            ASSERT_TRUE (upgrade (&next, &s.v0));
            EXPECT_EQ (next.params[72 + j], c.expected) << c.destination << " " << c.depth;
            EXPECT_EQ (next.params[92 + j], c.expected) << c.destination << " " << c.depth;
            EXPECT_EQ (next.version, 1u);
        }
}

// Compares the printed text exactly, so an extra line from a step fails the test just as a missing
// one does. The last block is the counterpart: a damaged sound that must still be accepted.
TEST (VessikUpgradeChains, SoundRefusals)
{
    { // version -1: the line, then no step accepts it
        soundStorageContainer_t s;
        std::memset (&s, 0, sizeof s);
        // The message prints the version as a signed number, hence -1.
        s.v0.version = 0xFFFFFFFF;
        StorageOutputCapture out;
        EXPECT_FALSE (Serializer::upgradeSound (&s));
        EXPECT_EQ (out.text(), "upgrade(snd v1, snd v0): versionId=-1\n" + notUpgraded);
    }
    { // old format with an unknown version
        soundStorageContainer_t s;
        std::memset (&s, 0, sizeof s);
        s.v0.version = 7;
        StorageOutputCapture out;
        EXPECT_FALSE (Serializer::upgradeSound (&s));
        EXPECT_EQ (out.text(), notUpgraded);
    }
    { // version 4 with a damaged end magic
        auto s = container<soundStorageContainer_t> (Kind::sound, 4);
        // One flipped bit is enough for the chain to turn the sound down, and the container must
        // then stay untouched.
        s->v4.endMagic ^= 1;
        const auto before = bytesOf (*s);
        StorageOutputCapture out;
        EXPECT_FALSE (Serializer::upgradeSound (s.get()));
        EXPECT_EQ (out.text(), notUpgraded);
        EXPECT_EQ (bytesOf (*s), before);
    }
    { // version 3 with damaged magics: written anew by the step to 4
        auto s = container<soundStorageContainer_t> (Kind::sound, 3);
        // In contrast to version 4 above, bad magics don't stop a version 3 sound, so zeroing both
        // must still lead to version 5.
        s->v3.magic = 0;
        s->v3.endMagic = 0;
        StorageOutputCapture out;
        EXPECT_TRUE (Serializer::upgradeSound (s.get()));
        EXPECT_EQ (s->v5.version, 5u);
    }
}

TEST (VessikUpgradeChains, SoundStepsKeepAndReplaceNames)
{
    auto s = container<soundStorageContainer_t> (Kind::sound, 2);
    // Copies seven bytes, so that characters stand behind the NUL. They must not survive: the
    // final name is zero from there to its 16th byte.
    std::memcpy (s->v2.name, "PAD\0xyz", 7);
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::upgradeSound (s.get()));
    EXPECT_TRUE (
        sameBytes (reinterpret_cast<const std::uint8_t*> (s->v5.name), Bytes { 'P', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }))
        << "cut at the NUL by the step to 5";
    EXPECT_EQ (out.text(), "");

    auto bad = container<soundStorageContainer_t> (Kind::sound, 3);
    // A lower-case letter isn't allowed in a name. It replaces the whole name but doesn't fail the
    // upgrade, and the single line printed is for 'p', not for 'a' or 'd'.
    std::memcpy (bad->v3.name, "pad", 4);
    ASSERT_TRUE (Serializer::upgradeSound (bad.get()));
    EXPECT_STREQ (bad->v5.name, "NEW SOUND");
    EXPECT_EQ (out.text(), "Invalid char in name: 'p' (0x70)\n");
}

// A different value in each param shows which slot a result came from, and as none is zero, a zero
// in the result means the step cleared it. The effect depths lie below 0x4000 and the CV depths
// above it, so halving is tried from both sides.
TEST (VessikUpgradeChains, EffectAndCvSteps)
{
    fxSetupStorageContainer_t fx;
    std::memset (&fx, 0, sizeof fx);
    // The version word stays zero from the memset, so the chain starts at its first step.
    for (int k = 0; k < numLegacyParams; ++k)
        fx.v0.params[k] = static_cast<std::uint16_t> (0x1000 + k);
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::upgradeFxSetup (&fx));
    EXPECT_EQ (fx.v4.params[9], 0x1009);
    EXPECT_EQ (fx.v4.params[10], 0);
    EXPECT_EQ (fx.v4.params[25], 0);
    EXPECT_EQ (fx.v4.params[26], 0x1000 + 26);
    // Params 68 and 73 are the neighbours of the halved range 69 to 72 and mark its edges.
    EXPECT_EQ (fx.v4.params[68], 0x1000 + 68);
    // 0x1045 lies 12219 below 0x4000. Half of that, rounded toward zero, is 6109, so the result is
    // 0x2823.
    EXPECT_EQ (fx.v4.params[69], 0x4000 + (0x1000 + 69 - 0x4000) / 2) << "LFO depths halved";
    EXPECT_EQ (fx.v4.params[72], 0x4000 + (0x1000 + 72 - 0x4000) / 2);
    EXPECT_EQ (fx.v4.params[73], 0);
    EXPECT_EQ (fx.v4.aftertouchMod.destinations[4].track, 4);
    EXPECT_EQ (fx.v4.aftertouchMod.destinations[4].paramId, fxNoneSlot);
    EXPECT_EQ (fx.v4.extra[0], 2);
    EXPECT_EQ (fx.v4.extra[1], 0);

    cvSetupStorageContainer_t cv;
    std::memset (&cv, 0, sizeof cv);
    for (int k = 0; k < numLegacyParams; ++k)
        cv.v0.params[k] = static_cast<std::uint16_t> (0x7000 + k);
    ASSERT_TRUE (Serializer::upgradeCvSetup (&cv));
    EXPECT_EQ (cv.v5.params[35], 0x7000 + 35);
    // 0x7024 lies 12324 above 0x4000, so the result is 0x4000 + 6162 = 0x5812.
    EXPECT_EQ (cv.v5.params[36], 0x4000 + (0x7000 + 36 - 0x4000) / 2);
    EXPECT_EQ (cv.v5.params[59], 0x4000 + (0x7000 + 59 - 0x4000) / 2);
    // From here on the params get fixed values that don't depend on the old record.
    EXPECT_EQ (cv.v5.params[60], 0x4000);
    EXPECT_EQ (cv.v5.params[67], 0x2000);
    EXPECT_EQ (cv.v5.params[68], 0);
    EXPECT_EQ (cv.v5.velocityMod.destinations[0].paramId, cvNoneSlot);
    EXPECT_EQ (cv.v5.extra[0], 2);
    EXPECT_EQ (out.text(), "");
}

// The upgrade reports success although the effect setup isn't carried over: its 260 bytes come out
// as zero, the version word included.
TEST (VessikUpgradeChains, KitFiveWithAVersionThreeEffectSetupEndsWithAZeroSetup)
{
    auto kit = container<kitStorageContainer_t> (Kind::kit, 5);
    // The effect setup follows the four sounds, at 32 + 4 * 366 = 1496 in a version 5 kit. With
    // sounds of 350 bytes it ends up at 32 + 4 * 350 = 1432.
    put32 (kit->bytes + 1496, 3);
    StorageOutputCapture out;
    ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
    EXPECT_TRUE (zeroFrom (kit->bytes, 1432, 1432 + 260));
}

// The id becomes 96, as in the new IN blocks, when the track is 0 to 3, the depth is 0 and the id
// is 0 or 1. The cases that keep their id break one of these conditions: { 2, 5, 1 } the depth, {
// 4, 0, 1 } the track, { 1, 0, 2 } the id.
TEST (VessikUpgradeChains, KitSixPerformanceDestinationRule)
{
    const struct
    {
        std::int8_t track;
        std::int16_t depth;
        std::int8_t paramId, expected;
    } cases[] = {
        { 2, 0, 1, 96 }, { 2, 5, 1, 1 },  { 0, 0, 0, 96 }, { 3, 0, 1, 96 },
        { 4, 0, 1, 1 },  { -1, 0, 0, 0 }, { 1, 0, 2, 2 },  { 1, 0, -1, -1 },
    };
    for (const auto& c : cases)
    {
        auto kit = container<kitStorageContainer_t> (Kind::kit, 6);
        auto& d = kit->v6.perfParams[9].destinations[3];
        d.track = c.track;
        d.depth = c.depth;
        d.paramId = c.paramId;
        StorageOutputCapture out;
        ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
        EXPECT_EQ (kit->v10.perfParams[9].destinations[3].paramId, c.expected) << int (c.track) << " " << c.depth << " " << int (c.paramId);
    }
}

// The mask is 1 shifted left by the low five bits of the index and cut to 16 bits. Index 35 acts
// as 3 and gives 8, while 16 shifts the bit out of the mask and 0xFF acts as 31, so both give 0.
TEST (VessikUpgradeChains, KitNineQuickPerformanceIndexBecomesABit)
{
    const struct
    {
        std::uint8_t index;
        std::uint16_t mask;
    } cases[] = { { 0, 1 }, { 3, 8 }, { 15, 0x8000 }, { 16, 0 }, { 31, 0 }, { 35, 8 }, { 0xFF, 0 } };
    for (const auto& c : cases)
    {
        auto kit = container<kitStorageContainer_t> (Kind::kit, 9);
        kit->v9.quickPerfSelection = static_cast<std::int8_t> (c.index);
        kit->v9.perfMuteMode = 1;
        StorageOutputCapture out;
        ASSERT_TRUE (Serializer::upgradeKit (kit.get()));
        EXPECT_EQ (static_cast<std::uint16_t> (kit->v10.quickPerfSelection), c.mask) << int (c.index);
        // The mute mode must pass through the same step unchanged.
        EXPECT_EQ (kit->v10.perfMuteMode, 1);
    }
}

// Calls single steps directly. They refuse by returning false without printing, and the target
// must keep its bytes.
TEST (VessikUpgradeSteps, RefuseNullOverlapAndOtherVersions)
{
    auto kit = container<kitStorageContainer_t> (Kind::kit, 9);
    kitStorage_v10_t next;
    // The target is filled with 0xA5 rather than zero, so that a stray write of zeros would show
    // as well.
    std::memset (&next, 0xA5, sizeof next);
    const Bytes untouched (sizeof next, 0xA5);
    StorageOutputCapture out;
    EXPECT_FALSE (upgrade (&next, static_cast<const kitStorage_v9_t*> (nullptr)));
    EXPECT_FALSE (upgrade (static_cast<kitStorage_v10_t*> (nullptr), &kit->v9));
    // The container's versions lie over the same bytes, so a step in place would overwrite fields
    // it still has to read.
    EXPECT_FALSE (upgrade (&kit->v10, &kit->v9)) << "same memory";
    kit->v9.version = 8;
    EXPECT_FALSE (upgrade (&next, &kit->v9));
    EXPECT_TRUE (sameBytes (reinterpret_cast<const std::uint8_t*> (&next), untouched));

    soundStorageContainer_t s;
    std::memset (&s, 0, sizeof s);
    s.v1.version = 1;
    put32 (s.bytes, soundMagic); // a new-format first word is never an old sound
    soundStorage_v2_t s2;
    EXPECT_FALSE (upgrade (&s2, &s.v1));
    EXPECT_EQ (out.text(), "");

    kitStorageContainer_t future;
    std::memset (&future, 0, sizeof future);
    // Version 11 is beyond the current one. The chain refuses it with its closing line, while the
    // single steps above stay silent.
    future.version = 11;
    EXPECT_FALSE (Serializer::upgradeKit (&future));
    EXPECT_EQ (out.text(), notUpgraded);
}

} // namespace
