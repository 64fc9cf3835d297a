// The read completion's path: device bytes -> container builder -> upgrade chain -> reader, for
// the simulated instrument's records of every version and for arbitrary bytes.

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikSerializer.h"

#include "VessikTestSupport.h"

#include <cstring>
#include <memory>
#include <random>

namespace
{
using namespace Vessik;
using namespace VessikTest;
using SimVessik::Kind;
using SimVessik::Order;

// Every byte is cleared, padding included, so T has to be a plain record for which memset is
// valid. The heap keeps large records off the stack.
template <typename T>
std::unique_ptr<T> zeroed()
{
    auto d = std::make_unique<T>();
    std::memset (d.get(), 0, sizeof (T));
    return d;
}

/** Builder, chain and reader of one kind, on device bytes; false when the record is dropped. */
bool readKitBytes (const Bytes& device)
{
    // The order of the && terms matters. A null container stops the line before it is
    // dereferenced, and the v10 member is read only once the chain has reported success. The kit
    // that is read into lives until the end of the statement and is then dropped, since only the
    // result counts.
    auto c = makeKitStorageContainer (device.data(), device.size());
    return c && Serializer::upgradeKit (c.get()) && Serializer::readKit (zeroed<kit_t>().get(), &c->v10);
}
bool readSoundBytes (const Bytes& device)
{
    auto c = makeSoundStorageContainer (device.data(), device.size());
    return c && Serializer::upgradeSound (c.get()) && Serializer::readSound (zeroed<sound_t>().get(), &c->v5);
}
bool readFxBytes (const Bytes& device)
{
    auto c = makeFxSetupStorageContainer (device.data(), device.size());
    return c && Serializer::upgradeFxSetup (c.get()) && Serializer::readFxParams (zeroed<fxSetup_t>().get(), &c->v4);
}
bool readCvBytes (const Bytes& device)
{
    auto c = makeCvSetupStorageContainer (device.data(), device.size());
    return c && Serializer::upgradeCvSetup (c.get()) && Serializer::readCvParams (zeroed<cvSetup_t>().get(), &c->v5);
}

TEST (VessikReadPipeline, DeviceRecordsOfEveryVersionRead)
{
    const struct
    {
        Kind kind;
        bool (*read) (const Bytes&);
    } kinds[] = {
        { Kind::kit, readKitBytes }, { Kind::sound, readSoundBytes }, { Kind::fxSetup, readFxBytes }, { Kind::cvSetup, readCvBytes }
    };
    StorageOutputCapture out; // the pattern bytes draw many warnings; only the results count here
    for (const auto& k : kinds)
        for (auto v : SimVessik::versionsOf (k.kind))
            EXPECT_TRUE (k.read (SimVessik::makeRecord (k.kind, v, Order::device))) << SimVessik::kindName (k.kind) << " v" << v;

    // Settings and globals pass through no container or chain here. The device bytes are swapped
    // straight into a native record of the one version that is tested, and the reader gets that
    // copy, not the raw bytes.
    auto settings = SimVessik::makeRecord (Kind::projectSettings, 5, Order::device);
    projectSettingsStorage_v5_t s;
    byteSwapProjectSettingsStorage_v5 (reinterpret_cast<const projectSettingsStorage_v5_t*> (settings.data()), &s);
    EXPECT_TRUE (Serializer::readSettings (zeroed<projectSettings_t>().get(), &s));

    auto globals = SimVessik::makeRecord (Kind::projectGlobals, 11, Order::device);
    auto g = zeroed<projectGlobalsStorage_v11_t>();
    byteSwapProjectGlobalsStorage_v11 (reinterpret_cast<const projectGlobalsStorage_v11_t*> (globals.data()), g.get());
    EXPECT_TRUE (Serializer::readGlobals (zeroed<projectGlobals_t>().get(), g.get()));
}

/** A chain that fails leaves a record it could not move at all exactly as it was; one that
    succeeds leaves a current record. */
template <typename Container>
void checkChainOn (Container& c, bool (*chain) (Container*), std::uint32_t (*versionOf) (const Container&), std::uint32_t current)
{
    // A byte copy, rather than an assignment, also carries padding and whichever version's layout
    // the container holds, so the later memcmp compares the whole object.
    Container before;
    std::memcpy (&before, &c, sizeof c);
    const bool ok = chain (&c);
    if (ok)
    {
        EXPECT_EQ (versionOf (c), current);
    }
    else
    {
        // A failed chain must not leave the current version number behind, or a caller could take
        // a half-upgraded record for a finished one.
        EXPECT_NE (versionOf (c), current);
        // An unchanged version means that no step took effect, so every byte must match the copy.
        // If a kit went from 3 to 5 and then stopped, its bytes may differ, and only the version
        // check above applies.
        if (versionOf (c) == versionOf (before))
        {
            EXPECT_EQ (std::memcmp (&c, &before, sizeof c), 0);
        }
    }
}

TEST (VessikReadPipeline, ArbitraryBytesEndCurrentOrUntouched)
{
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random (59);
    StorageOutputCapture out;
    for (int round = 0; round < 400; ++round)
    {
        Bytes bytes (2410);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t> (random());
        // Small version words in either byte order reach the steps; the rest tests the refusals.
        const auto version = static_cast<std::uint8_t> (round % 12);
        // Even rounds write a small big-endian number over the first word: round 10 gives 00 00 00
        // 0A. Odd rounds leave the word random.
        if (round % 2 == 0)
            bytes[0] = bytes[1] = bytes[2] = 0, bytes[3] = version;
        // The remainder runs from 0 to 2410, so the size covers the empty record and the full
        // buffer but never passes the end of the bytes.
        const auto size = static_cast<std::size_t> (random() % 2411);

        // The container type is named explicitly because a lambda converts to a function pointer
        // only when the parameter type is already known; deduction from the lambda would fail. A
        // null container just skips the check.
        if (auto kit = makeKitStorageContainer (bytes.data(), size))
            checkChainOn<kitStorageContainer_t> (
                *kit, &Serializer::upgradeKit, [] (const kitStorageContainer_t& k) { return k.version; }, 10);
        if (auto fx = makeFxSetupStorageContainer (bytes.data(), size))
            checkChainOn<fxSetupStorageContainer_t> (
                *fx, &Serializer::upgradeFxSetup, [] (const fxSetupStorageContainer_t& f) { return f.version; }, 4);
        if (auto cv = makeCvSetupStorageContainer (bytes.data(), size))
            checkChainOn<cvSetupStorageContainer_t> (
                *cv, &Serializer::upgradeCvSetup, [] (const cvSetupStorageContainer_t& f) { return f.version; }, 5);
        // Sounds are tested one stage further: once the chain reports success, the reader must
        // accept the v5 member, whatever the field values are.
        if (auto sound = makeSoundStorageContainer (bytes.data(), size))
        {
            if (Serializer::upgradeSound (sound.get()))
            {
                EXPECT_TRUE (Serializer::readSound (zeroed<sound_t>().get(), &sound->v5));
            }
        }
        // The whole buffer goes through builder, chain and reader, regardless of the size drawn
        // above. The result is ignored, as either answer is allowed for random bytes; the call
        // only has to return.
        readKitBytes (bytes);
    }
}

} // namespace
