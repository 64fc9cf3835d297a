// The container builders: the version selects the converter, short input is padded with zeros,
// extra bytes are ignored and an unknown version converts only its version word.

#include "vessik_storage/VessikByteOrder.h"

#include "VessikTestSupport.h"

#include <cstring>
#include <functional>

namespace
{
using namespace VessikTest;
using SimVessik::Kind;
using SimVessik::Order;

/** One builder as bytes in, container bytes out. */
struct Builder
{
    Kind kind;
    std::size_t containerSize;
    std::function<Bytes (const Bytes&, std::size_t)> build;
};

template <typename Container>
Bytes bytesOf (const std::shared_ptr<Container>& c)
{
    if (!c)
        return {};
    return Bytes (c->bytes, c->bytes + sizeof (c->bytes));
}

const Builder builders[] = {
    { Kind::kit, 2410, [] (const Bytes& b, std::size_t n) { return bytesOf (Vessik::makeKitStorageContainer (b.data(), n)); } },
    { Kind::sound, 366, [] (const Bytes& b, std::size_t n) { return bytesOf (Vessik::makeSoundStorageContainer (b.data(), n)); } },
    { Kind::fxSetup, 260, [] (const Bytes& b, std::size_t n) { return bytesOf (Vessik::makeFxSetupStorageContainer (b.data(), n)); } },
    { Kind::cvSetup, 252, [] (const Bytes& b, std::size_t n) { return bytesOf (Vessik::makeCvSetupStorageContainer (b.data(), n)); } },
};

TEST (VessikContainers, EveryVersionBuildsItsHostRecordAndNothingElse)
{
    for (const auto& builder : builders)
        for (auto v : SimVessik::versionsOf (builder.kind))
        {
            SCOPED_TRACE (std::string (SimVessik::kindName (builder.kind)) + " v" + std::to_string (v));
            const auto device = SimVessik::makeRecord (builder.kind, v, Order::device);
            const auto host = SimVessik::makeRecord (builder.kind, v, Order::host);

            // The caller's buffer is at least the container's size; the bytes after the record are noise.
            Bytes input (builder.containerSize + 64, 0x5C);
            std::memcpy (input.data(), device.data(), device.size());
            const auto c = builder.build (input, input.size());
            ASSERT_EQ (c.size(), builder.containerSize);
            EXPECT_TRUE (sameBytes (c.data(), host));
            EXPECT_TRUE (zeroFrom (c.data(), host.size(), c.size()));
        }
}

TEST (VessikContainers, KitOfVersionTenReadsItsVersionAndEmbeddedMagicNumbers)
{
    auto device = SimVessik::makeRecord (Kind::kit, 10, Order::device);
    ASSERT_EQ (device[3], 0x0A);
    const auto c = Vessik::makeKitStorageContainer (device.data(), device.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (c->version, 10u);
    for (const auto& s : c->v10.sounds)
    {
        EXPECT_EQ (s.magic, 0xBEEFBABAu);
        EXPECT_EQ (s.endMagic, 0xBABEFACEu);
        EXPECT_EQ (s.version, 5u);
    }
    EXPECT_EQ (c->v10.fxSetup.version, 4u);
    EXPECT_EQ (c->v10.cvSetup.version, 5u);
}

TEST (VessikContainers, SoundVersionIsFoundByItsMagicNumber)
{
    // Version 5: the 350-byte layout, bytes 350 to 365 empty.
    auto v5 = SimVessik::makeRecord (Kind::sound, 5, Order::device);
    v5.resize (366, 0x77);
    auto c = Vessik::makeSoundStorageContainer (v5.data(), v5.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (c->v5.version, 5u);
    EXPECT_TRUE (zeroFrom (c->bytes, 350, 366));

    // No magic, 00 00 00 02 at 224: the 354-byte layout.
    auto v2 = SimVessik::makeRecord (Kind::sound, 2, Order::device);
    c = Vessik::makeSoundStorageContainer (v2.data(), v2.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (c->v2.version, 2u);
    EXPECT_EQ (c->v2.params[0], host16 (&SimVessik::makeRecord (Kind::sound, 2, Order::host)[0]));

    // An unknown version behind the magic number: only the version word, at byte 4.
    Bytes v7 (366, 0x33);
    const std::uint8_t head[8] = { 0xBE, 0xEF, 0xBA, 0xBA, 0x00, 0x00, 0x00, 0x07 };
    std::memcpy (v7.data(), head, 8);
    c = Vessik::makeSoundStorageContainer (v7.data(), v7.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (c->bytes[4], 7);
    EXPECT_TRUE (zeroFrom (c->bytes, 0, 4));
    EXPECT_TRUE (zeroFrom (c->bytes, 5, 366));

    // No magic and a version above 3 at 224: only that word.
    Bytes v9 (366, 0x33);
    v9[0] = 0;
    v9[224] = v9[225] = v9[226] = 0;
    v9[227] = 9;
    c = Vessik::makeSoundStorageContainer (v9.data(), v9.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (host32 (c->bytes + 224), 9u);
    EXPECT_TRUE (zeroFrom (c->bytes, 0, 224));
    EXPECT_TRUE (zeroFrom (c->bytes, 228, 366));
}

TEST (VessikContainers, SoundVersionThreeWithoutMagicTakesThe366ByteLayout)
{
    auto device = SimVessik::makeRecord (Kind::sound, 3, Order::device);
    const auto host = SimVessik::makeRecord (Kind::sound, 3, Order::host);
    device[0] = 0x01; // magic spoilt
    device[224] = device[225] = device[226] = 0;
    device[227] = 3;
    const auto c = Vessik::makeSoundStorageContainer (device.data(), device.size());
    ASSERT_TRUE (c);
    EXPECT_EQ (c->bytes[3], 0x01); // converted as the 32-bit magic word
    EXPECT_EQ (host32 (c->bytes + 224), 3u);
    EXPECT_EQ (0, std::memcmp (c->bytes + 228, host.data() + 228, 366 - 228));
}

TEST (VessikContainers, ShortInputIsPaddedWithZeros)
{
    // 200 bytes of a sound without magic: the padding gives version 0 at 224.
    const auto device = SimVessik::makeRecord (Kind::sound, 0, Order::device);
    const auto host = SimVessik::makeRecord (Kind::sound, 0, Order::host);
    auto c = Vessik::makeSoundStorageContainer (device.data(), 200);
    ASSERT_TRUE (c);
    EXPECT_EQ (c->v0.version, 0u);
    EXPECT_EQ (0, std::memcmp (c->bytes, host.data(), 200));
    EXPECT_TRUE (zeroFrom (c->bytes, 200, 366));

    // 300 bytes of a version-3 sound: the padding converts to zeros.
    const auto v3 = SimVessik::makeRecord (Kind::sound, 3, Order::device);
    const auto v3host = SimVessik::makeRecord (Kind::sound, 3, Order::host);
    c = Vessik::makeSoundStorageContainer (v3.data(), 300);
    ASSERT_TRUE (c);
    EXPECT_EQ (c->v3.version, 3u);
    EXPECT_EQ (0, std::memcmp (c->bytes, v3host.data(), 300));
    EXPECT_TRUE (zeroFrom (c->bytes, 300, 366));

    // Nothing at all reads as version 0 of every kind.
    for (const auto& builder : builders)
    {
        SCOPED_TRACE (SimVessik::kindName (builder.kind));
        const auto empty = builder.build ({}, 0);
        ASSERT_EQ (empty.size(), builder.containerSize);
        EXPECT_TRUE (zeroFrom (empty.data(), 0, empty.size()));
    }
}

TEST (VessikContainers, UnknownVersionsConvertOnlyTheirVersionWord)
{
    const struct
    {
        Kind kind;
        std::uint32_t version;
    } cases[] = { { Kind::kit, 11 }, { Kind::kit, 0x0A000000 }, { Kind::fxSetup, 5 }, { Kind::cvSetup, 6 } };
    for (const auto& c : cases)
        for (const auto& builder : builders)
            if (builder.kind == c.kind)
            {
                SCOPED_TRACE (std::string (SimVessik::kindName (c.kind)) + " v" + std::to_string (c.version));
                Bytes input (builder.containerSize, 0x99);
                input[0] = static_cast<std::uint8_t> (c.version >> 24);
                input[1] = static_cast<std::uint8_t> (c.version >> 16);
                input[2] = static_cast<std::uint8_t> (c.version >> 8);
                input[3] = static_cast<std::uint8_t> (c.version);
                const auto out = builder.build (input, input.size());
                EXPECT_EQ (host32 (out.data()), c.version);
                EXPECT_TRUE (zeroFrom (out.data(), 4, out.size()));
            }
}

TEST (VessikContainers, RecordsWithoutContainerArePaddedBeforeConversion)
{
    const auto device = SimVessik::makeRecord (Kind::projectSettings, 5, Order::device);
    const auto host = SimVessik::makeRecord (Kind::projectSettings, 5, Order::host);
    Vessik::projectSettingsStorage_v5_t s;
    std::memset (&s, 0xEE, sizeof s);
    // The response ends in the middle of songMode (16 to 19).
    Vessik::byteOrder::convertPadded (*Vessik::byteOrder::projectSettingsLayout (5), device.data(), 18, &s);
    const auto* b = reinterpret_cast<const std::uint8_t*> (&s);
    EXPECT_EQ (0, std::memcmp (b, host.data(), 16));
    EXPECT_EQ (b[16], 0); // the two missing bytes of the big-endian word are its low bytes
    EXPECT_EQ (b[17], 0);
    EXPECT_EQ (b[18], device[17]);
    EXPECT_EQ (b[19], device[16]);
    EXPECT_TRUE (zeroFrom (b, 20, sizeof s));

    // A full response converts straight.
    Vessik::byteOrder::convertPadded (*Vessik::byteOrder::projectSettingsLayout (5), device.data(), device.size(), &s);
    EXPECT_TRUE (sameBytes (b, host));
}

} // namespace
