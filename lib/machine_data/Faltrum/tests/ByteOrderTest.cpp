/*
 * Compares the byte order conversions with records that the simulator writes in both orders:
 * converting the device form of a record must give its host form exactly. The table from rows()
 * feeds the round trip test. The later tests change single bytes or words to pin down which fields
 * are left out, what decides the layout, and what the container makers do with unknown versions or
 * short input. The tests share no state of their own.
 */
#include "faltrum_storage/FaltrumByteOrder.h"
#include "storage_common/ListingRecords.h"
#include "vessik_storage/VessikNamedSlot.h"

#include "sim_faltrum/SimFaltrumRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using SimFaltrum::Bytes;
using SimFaltrum::Kind;
using SimFaltrum::makeRecord;
using SimFaltrum::Order;

using Converter = std::function<void (const std::uint8_t* src, std::uint8_t* dst)>;

// Captures the layout by pointer and reads it at each call, so the layout must outlive the
// converter and must not be null.
Converter byLayout (const ::byteOrder::layout_t* layout)
{
    return [layout] (const std::uint8_t* src, std::uint8_t* dst) { ::byteOrder::convert (*layout, src, dst); };
}

struct Row
{
    std::string name;
    Kind kind;
    std::uint32_t version;
    Converter convert;
};

// Twenty-three rows: five sounds, eight kits, two effect setups and eight kinds with one version
// each. A new version needs its loop bound raised here, or the round trip test does not see it.
std::vector<Row> rows()
{
    std::vector<Row> out;
    for (std::uint32_t v = 0; v <= 4; ++v)
        out.push_back ({ "sound " + std::to_string (v), Kind::sound, v, byLayout (Faltrum::byteOrder::soundLayout (v)) });
    for (std::uint32_t v = 0; v <= 7; ++v)
        out.push_back ({ "kit " + std::to_string (v), Kind::kit, v, byLayout (Faltrum::byteOrder::kitLayout (v)) });
    for (std::uint32_t v = 0; v <= 1; ++v)
        out.push_back ({ "effect setup " + std::to_string (v), Kind::fxSetup, v, byLayout (Faltrum::byteOrder::fxSetupLayout (v)) });
    out.push_back ({ "MIDI track", Kind::midiTrack, 0,
                     [] (auto s, auto d)
                     {
                         Faltrum::byteSwapMidiTrack (reinterpret_cast<const Faltrum::midiTrackStorage_t*> (s),
                                                     reinterpret_cast<Faltrum::midiTrackStorage_t*> (d));
                     } });
    out.push_back ({ "voice configuration", Kind::voiceConfig, 0,
                     [] (auto s, auto d)
                     {
                         Faltrum::byteSwapKitVoiceConfig (reinterpret_cast<const Faltrum::kitVoiceConfigStorage_t*> (s),
                                                          reinterpret_cast<Faltrum::kitVoiceConfigStorage_t*> (d));
                     } });
    out.push_back ({ "project settings", Kind::projectSettings, 5,
                     [] (auto s, auto d)
                     {
                         Faltrum::byteSwapProjectSettings_v5 (reinterpret_cast<const Faltrum::projectSettingsStorage_v5_t*> (s),
                                                              reinterpret_cast<Faltrum::projectSettingsStorage_v5_t*> (d));
                     } });
    out.push_back ({ "sound setup", Kind::soundSetup, 0, [] (auto s, auto d) { Faltrum::byteSwapSoundSetupRecord (s, d); } });
    out.push_back ({ "controller record", Kind::controllerRecord, 0, [] (auto s, auto d) { Faltrum::byteSwapControllerRecord (s, d); } });
    out.push_back ({ "listing entry", Kind::listingEntry, 0, [] (auto s, auto d) {
                        byteSwapListingEntry (reinterpret_cast<const TlAsyncListingEntry*> (s), reinterpret_cast<TlAsyncListingEntry*> (d));
                    } });
    out.push_back ({ "sound pool listing", Kind::soundPoolListing, 0, [] (auto s, auto d) {
                        byteSwapSoundPoolListing (reinterpret_cast<const TlAsyncSoundPoolListing*> (s),
                                                  reinterpret_cast<TlAsyncSoundPoolListing*> (d));
                    } });
    out.push_back ({ "sound bank listing", Kind::soundBankListing, 0, [] (auto s, auto d) {
                        byteSwapSoundBankListing (reinterpret_cast<const TlAsyncSoundBankListing*> (s),
                                                  reinterpret_cast<TlAsyncSoundBankListing*> (d));
                    } });
    return out;
}

// Gives the first differing offset, which points to the field in a failure message, and SIZE_MAX
// for equal buffers. If one is a prefix of the other, it gives the shorter length: {1, 2, 3} and
// {1, 2} give 2.
std::size_t firstDifference (const Bytes& a, const Bytes& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? SIZE_MAX : std::min (a.size(), b.size());
}

TEST (FaltrumByteOrder, EveryRecordConvertsToTheSimulatorsHostBytesAndBack)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.name);
        const auto device = makeRecord (row.kind, row.version, Order::device);
        const auto host = makeRecord (row.kind, row.version, Order::host);
        ASSERT_FALSE (device.empty());
        // If the two orders did not differ, a converter that merely copies would pass the checks
        // below.
        if (row.kind != Kind::voiceConfig)
        {
            // bytes only: the same in both orders
            ASSERT_NE (device, host);
        }

        Bytes toHost (device.size(), 0);
        row.convert (device.data(), toHost.data());
        EXPECT_EQ (firstDifference (toHost, host), SIZE_MAX) << "device to host";

        // Swapping bytes is its own inverse, so the same converter takes host bytes back to device
        // bytes.
        Bytes toDevice (host.size(), 0);
        row.convert (host.data(), toDevice.data());
        EXPECT_EQ (firstDifference (toDevice, device), SIZE_MAX) << "host to device";
    }
}

TEST (FaltrumByteOrder, FieldsAConverterLeavesOutStayZero)
{
    struct Gap
    {
        Kind kind;
        std::uint32_t version;
        std::size_t from, to; // inclusive
    };
    // Kit 1's 1956 to 1960 and kit 5's 1952 to 1956 are the first five bytes of the voice block,
    // which kit5To6 does not carry over either. Kit 7's gap starts where its last macro ends: 2057
    // + 9 + 8 × 29 = 2298.
    const Gap gaps[] = {
        { Kind::sound, 4, 288, 297 },
        { Kind::sound, 0, 188, 191 },
        { Kind::sound, 0, 260, 278 },
        { Kind::sound, 1, 264, 278 },
        { Kind::sound, 2, 268, 277 },
        { Kind::sound, 3, 268, 277 },
        { Kind::kit, 0, 1268, 2559 },
        { Kind::kit, 1, 1956, 1960 },
        { Kind::kit, 5, 1952, 1956 },
        { Kind::kit, 7, 2298, 2559 },
        { Kind::projectSettings, 5, 11687, 11775 },
    };
    for (const auto& g : gaps)
    {
        SCOPED_TRACE (std::string (SimFaltrum::kindName (g.kind)) + " " + std::to_string (g.version) + " at " + std::to_string (g.from));
        auto device = makeRecord (g.kind, g.version, Order::device);
        // The filler changes from byte to byte and is cut to 8 bits: offset 188 gets 160 + 188 -
        // 256 = 92. A converter that copied the gap would carry it into the output.
        for (std::size_t i = g.from; i <= g.to; ++i)
            device[i] = static_cast<std::uint8_t> (0xA0 + i);
        Bytes out (device.size(), 0);
        // Kinds other than sound and kit fall through to the project settings layout, so a gap for
        // another kind needs its own branch here.
        const ::byteOrder::layout_t* layout = g.kind == Kind::sound ? Faltrum::byteOrder::soundLayout (g.version)
                                              : g.kind == Kind::kit ? Faltrum::byteOrder::kitLayout (g.version)
                                                                    : &Faltrum::byteOrder::projectSettingsLayout;
        ::byteOrder::convert (*layout, device.data(), out.data());
        for (std::size_t i = g.from; i <= g.to; ++i)
            ASSERT_EQ (out[i], 0) << i;
    }
}

TEST (FaltrumByteOrder, KitsConvertTheirSoundsByTheKitsVersionOnly)
{
    // Kit 3 holds version 2 sounds, kits 4 and 5 version 3: a stray embedded version word changes nothing.
    for (std::uint32_t kit : { 3u, 4u, 5u, 6u })
    {
        auto device = makeRecord (Kind::kit, kit, Order::device);
        auto host = makeRecord (Kind::kit, kit, Order::host);
        const auto c = SimFaltrum::kitContents (kit);
        // This is the version word of the second sound, 4 bytes in, behind its magic. Both orders
        // get the same value, so the expected bytes stay right, and a converter that chose the
        // sound layout by this word would go wrong in kits 3 to 5.
        SimFaltrum::Writer (device, Order::device).value32 (c.soundsAt + c.soundSize + 4, 4);
        SimFaltrum::Writer (host, Order::host).value32 (c.soundsAt + c.soundSize + 4, 4);
        Bytes out (device.size(), 0);
        ::byteOrder::convert (*Faltrum::byteOrder::kitLayout (kit), device.data(), out.data());
        EXPECT_EQ (out, host) << kit;
    }
    // Macro depths are swapped in kits 6 and 7 only: in kits 3 to 5 the block is bytes.
    const auto v5 = makeRecord (Kind::kit, 5, Order::device);
    Bytes out (v5.size(), 0);
    ::byteOrder::convert (*Faltrum::byteOrder::kitLayout (5), v5.data(), out.data());
    // 209 is 9 + 8 × 25: the settings byte, eight controllers and eight macros. Depths are still
    // single bytes in these kits, so there is nothing to swap.
    EXPECT_TRUE (std::equal (v5.begin() + 1978, v5.begin() + 1978 + 209, out.begin() + 1978));
    const auto v7 = makeRecord (Kind::kit, 7, Order::device);
    ::byteOrder::convert (*Faltrum::byteOrder::kitLayout (7), v7.data(), out.data());
    // The 17 bytes are the macro's name and the byte after it, which puts the depth at 2083; its
    // two bytes trade places.
    const std::size_t depth = 2057 + 9 + 17; // first depth of macro 1
    EXPECT_EQ (out[depth], v7[depth + 1]);
    EXPECT_EQ (out[depth + 1], v7[depth]);
}

TEST (FaltrumByteOrder, NamedSlotSwapsOnlyItsValue)
{
    Vessik::namedSlot_t src {};
    src.byte = 7;
    src.value = 0x1234;
    for (int i = 0; i < 16; ++i)
        src.bytes[i] = static_cast<std::uint8_t> (i + 1);
    Vessik::namedSlot_t dst {};
    Vessik::byteSwapNamedSlot (&src, &dst);
    EXPECT_EQ (dst.byte, 7);
    EXPECT_EQ (dst.value, 0x3412);
    EXPECT_EQ (std::memcmp (dst.bytes, src.bytes, 16), 0);
    EXPECT_EQ (Vessik::byteSwapNamedSlot (nullptr, &dst), &dst);
}

TEST (FaltrumByteOrder, DispatchConvertsByTheVersionWordAndOnlyThatForUnknownVersions)
{
    // Just the bytes and their length are passed, so the version has to come from the record
    // itself: the word at offset 0 in kits and effect setups, at 4 in sounds.
    for (std::uint32_t v = 0; v <= 7; ++v)
    {
        const auto device = makeRecord (Kind::kit, v, Order::device);
        const auto host = makeRecord (Kind::kit, v, Order::host);
        const auto kit = Faltrum::makeKitStorageContainer (device.data(), device.size());
        EXPECT_EQ (std::memcmp (kit->raw, host.data(), host.size()), 0) << "kit " << v;
    }
    for (std::uint32_t v = 0; v <= 4; ++v)
    {
        const auto device = makeRecord (Kind::sound, v, Order::device);
        const auto host = makeRecord (Kind::sound, v, Order::host);
        const auto sound = Faltrum::makeSoundStorageContainer (device.data(), device.size());
        EXPECT_EQ (std::memcmp (sound->raw, host.data(), host.size()), 0) << "sound " << v;
        // Older sounds are shorter than the container, for example 283 bytes in version 1, and the
        // tail has to be zero.
        for (std::size_t i = host.size(); i < sizeof sound->raw; ++i)
            ASSERT_EQ (sound->raw[i], 0) << "sound " << v << " at " << i;
    }
    for (std::uint32_t v = 0; v <= 1; ++v)
    {
        const auto device = makeRecord (Kind::fxSetup, v, Order::device);
        const auto fx = Faltrum::makeFxSetupStorageContainer (device.data(), device.size());
        EXPECT_EQ (std::memcmp (fx->raw, makeRecord (Kind::fxSetup, v, Order::host).data(), 108), 0) << "effect setup " << v;
    }

    // A future kit: only its version word.
    auto kit9 = makeRecord (Kind::kit, 7, Order::device);
    // The rest is still a filled kit 7, so the zeros expected below show that nothing past the
    // version word was converted on a guess. upgradeKit has no step for version 9 and returns
    // false for such a kit.
    SimFaltrum::Writer (kit9, Order::device).value32 (0, 9);
    const auto kit = Faltrum::makeKitStorageContainer (kit9.data(), kit9.size());
    EXPECT_EQ (kit->version, 9u);
    for (std::size_t i = 4; i < sizeof kit->raw; ++i)
        ASSERT_EQ (kit->raw[i], 0) << i;

    // A future sound: its magic and version word.
    auto sound5 = makeRecord (Kind::sound, 4, Order::device);
    SimFaltrum::Writer (sound5, Order::device).value32 (4, 5);
    const auto sound = Faltrum::makeSoundStorageContainer (sound5.data(), sound5.size());
    EXPECT_EQ (sound->header.magic, SimFaltrum::soundMagic);
    EXPECT_EQ (sound->header.version, 5u);
    for (std::size_t i = 8; i < sizeof sound->raw; ++i)
        ASSERT_EQ (sound->raw[i], 0) << i;

    // The voice configuration is the same in both orders.
    const auto voice = makeRecord (Kind::voiceConfig, 0, Order::device);
    EXPECT_EQ (voice, makeRecord (Kind::voiceConfig, 0, Order::host));
    const auto config = Faltrum::makeKitVoiceConfig (voice.data(), voice.size());
    EXPECT_EQ (std::memcmp (config.get(), voice.data(), 21), 0);
}

TEST (FaltrumByteOrder, ShortOrMissingBytesReadAsZeros)
{
    const auto device = makeRecord (Kind::sound, 4, Order::device);
    const auto host = makeRecord (Kind::sound, 4, Order::host);
    // The 100 bytes include the first 28, which must match the host form, but neither offset 120
    // nor the end magic at 298.
    const auto sound = Faltrum::makeSoundStorageContainer (device.data(), 100);
    EXPECT_EQ (std::memcmp (sound->raw, host.data(), 28), 0);
    EXPECT_EQ (sound->raw[120], 0);
    EXPECT_EQ (sound->v4.endMagic, 0u);

    // No bytes at all count as a zeroed record, so the version reads 0, which is also a real kit
    // version.
    const auto empty = Faltrum::makeKitStorageContainer (nullptr, 0);
    EXPECT_EQ (empty->version, 0u);
    // These are bytes of the sound above, which begins with its magic. BE EF is padded behind to
    // BE EF 00 00 and then swapped, hence the value below.
    const auto two = Faltrum::makeFxSetupStorageContainer (device.data(), 2);
    EXPECT_EQ (two->version, 0xBEEF0000u); // the first two bytes of a big-endian word
}

} // namespace
