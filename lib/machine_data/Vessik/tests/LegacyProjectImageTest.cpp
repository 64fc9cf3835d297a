// The legacy whole-project image, section by section, against the simulated images.

#include "vessik_storage/VessikLegacyProjectImage.h"

#include "sim_vessik/SimVessikLegacyImage.h"

#include "VessikTestSupport.h"

#include <cstring>

namespace
{
using namespace VessikTest;
using SimVessik::Order;

// Checks the layout table of the old project images and the conversion from host to device order.
// The table is compared row by row with the simulator's, then each version's image is converted
// and compared as a whole. The remaining cases cover a single reversed word, a version with no
// converter, and sizes that are too short or too long. The converter returns the destination on
// success and null on refusal.
TEST (VessikLegacyImage, SectionTableAgreesWithTheSimulatorsTable)
{
    const auto& rows = SimVessik::legacyImageTable();
    ASSERT_EQ (rows.size(), Vessik::numLegacyProjectImageVersions);
    for (const auto& r : rows)
    {
        SCOPED_TRACE ("image version " + std::to_string (r.version));
        Vessik::legacyImageSections_t s;
        // Two lookups describe a version: this one fills in the offsets and total size, the other
        // returns the header size and the record version used in each section.
        ASSERT_TRUE (Vessik::legacyProjectImageSections (r.version, s));
        const auto* v = Vessik::legacyProjectImageVersions (r.version);
        ASSERT_NE (v, nullptr);
        EXPECT_EQ (s.size, r.size);
        EXPECT_EQ (Vessik::legacyProjectImageSize (r.version), r.size);
        EXPECT_EQ (v->headerSize, r.headerSize);
        EXPECT_EQ (s.patterns, r.patternsAt);
        EXPECT_EQ (v->patternVersion, r.patternVersion);
        EXPECT_EQ (s.kits, r.kitsAt);
        EXPECT_EQ (v->kitVersion, r.kitVersion);
        EXPECT_EQ (v->splitKits, r.split);
        EXPECT_EQ (s.songs, r.songsAt);
        EXPECT_EQ (v->songVersion, r.songVersion);
        EXPECT_EQ (s.soundPoolWord, r.soundPoolWordAt);
        EXPECT_EQ (s.sounds, r.soundsAt);
        EXPECT_EQ (v->soundVersion, r.soundVersion);
        EXPECT_EQ (s.settings, r.settingsAt);
        EXPECT_EQ (v->settingsVersion, r.settingsVersion);
        EXPECT_EQ (s.globals, r.globalsAt);
        EXPECT_EQ (v->globalsVersion, r.globalsVersion);
        EXPECT_EQ (s.closingWord, r.closingWordAt);
    }
    EXPECT_EQ (rows.front().size, 1982222u);
    // The last version's image fills the buffer size exactly, so a buffer of that size is enough
    // for it.
    EXPECT_EQ (rows.back().size, Vessik::legacyProjectImageBufferSize);
    // A version outside the table gives size 0 and a null pointer, so callers must test for these
    // before using the result.
    EXPECT_EQ (Vessik::legacyProjectImageSize (22), 0u);
    EXPECT_EQ (Vessik::legacyProjectImageVersions (22), nullptr);
}

TEST (VessikLegacyImage, EveryVersionConvertsIntoTheDeviceImage)
{
    Bytes buffer (Vessik::legacyProjectImageBufferSize);
    for (std::uint32_t version = 0; version < Vessik::numLegacyProjectImageVersions; ++version)
    {
        SCOPED_TRACE ("image version " + std::to_string (version));
        const auto host = SimVessik::makeLegacyImage (version, Order::host);
        const auto device = SimVessik::makeLegacyImage (version, Order::device);
        // The buffer is shared by all versions. Without clearing, the end of an earlier image
        // could remain behind a shorter one and fail the zero check.
        std::fill (buffer.begin(), buffer.end(), 0);
        ASSERT_EQ (Vessik::byteSwapLegacyProjectImage (host.data(), host.size(), buffer.data(), buffer.size()), buffer.data());
        EXPECT_TRUE (sameBytes (buffer.data(), device));
        EXPECT_TRUE (zeroFrom (buffer.data(), device.size(), buffer.size()));
    }
}

TEST (VessikLegacyImage, SplitKitWordIsReversed)
{
    auto host = SimVessik::makeLegacyImage (5, Order::host);
    // Four different bytes make the reversal visible; zeros or a repeated byte would look the same
    // either way round.
    const std::uint8_t word[4] = { 0x01, 0x02, 0x03, 0x04 };
    std::memcpy (&host[1619452], word, 4);
    Bytes buffer (Vessik::legacyProjectImageBufferSize, 0);
    ASSERT_NE (Vessik::byteSwapLegacyProjectImage (host.data(), host.size(), buffer.data(), buffer.size()), nullptr);
    const Bytes reversed = { 0x04, 0x03, 0x02, 0x01 };
    EXPECT_TRUE (sameBytes (&buffer[1619452], reversed));
}

TEST (VessikLegacyImage, VersionWithoutConverterWritesOnlyItsVersionWord)
{
    // Version 21 in the other byte order.
    Bytes image (Vessik::legacyProjectImageBufferSize, 0x42);
    // On a little-endian host these bytes read as 0x15000000, not 21, so no converter matches.
    const std::uint8_t word[4] = { 0x00, 0x00, 0x00, 0x15 };
    std::memcpy (&image[4], word, 4);
    Bytes buffer (Vessik::legacyProjectImageBufferSize, 0);
    // The return value is the buffer even here, so a non-null result does not prove that the image
    // was converted.
    ASSERT_EQ (Vessik::byteSwapLegacyProjectImage (image.data(), image.size(), buffer.data(), buffer.size()), buffer.data());
    const Bytes reversed = { 0x15, 0x00, 0x00, 0x00 };
    EXPECT_TRUE (sameBytes (&buffer[4], reversed));
    // The input holds 0x42 in these bytes, so zeros show that the word before the version was not
    // copied either.
    EXPECT_TRUE (zeroFrom (buffer.data(), 0, 4));
    EXPECT_TRUE (zeroFrom (buffer.data(), 8, buffer.size()));
}

TEST (VessikLegacyImage, ShortImagesAreRefusedAndLongOnesConvertTheirVersionsBytes)
{
    auto host = SimVessik::makeLegacyImage (0, Order::host);
    const auto device = SimVessik::makeLegacyImage (0, Order::device);
    Bytes buffer (Vessik::legacyProjectImageBufferSize, 0);

    // One byte short of its version's size: nothing written.
    EXPECT_EQ (Vessik::byteSwapLegacyProjectImage (host.data(), host.size() - 1, buffer.data(), buffer.size()), nullptr);
    EXPECT_TRUE (zeroFrom (buffer.data(), 0, buffer.size()));
    // A destination too small for the version: nothing written either.
    EXPECT_EQ (Vessik::byteSwapLegacyProjectImage (host.data(), host.size(), buffer.data(), host.size() - 1), nullptr);
    EXPECT_TRUE (zeroFrom (buffer.data(), 0, buffer.size()));
    // Fewer than 8 bytes have no version word.
    EXPECT_EQ (Vessik::byteSwapLegacyProjectImage (host.data(), 7, buffer.data(), buffer.size()), nullptr);
    EXPECT_EQ (Vessik::byteSwapLegacyProjectImage (nullptr, 0, buffer.data(), buffer.size()), nullptr);

    // Bytes after the version's image are not converted.
    host.resize (host.size() + 1000, 0x6B);
    ASSERT_NE (Vessik::byteSwapLegacyProjectImage (host.data(), host.size(), buffer.data(), buffer.size()), nullptr);
    EXPECT_TRUE (sameBytes (buffer.data(), device));
    EXPECT_TRUE (zeroFrom (buffer.data(), device.size(), buffer.size()));
}

} // namespace
