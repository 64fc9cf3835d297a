/*
 * Checks the conversion of whole project images, versions 0 to 6, from device order to host order.
 * The tables here give the section offsets independently of the converter, and the tests place
 * markers there, convert and read them back. Further tests run scrambled images through twice,
 * check sub-records with small byte fixtures, and feed sources of wrong size or version to the
 * entry point that takes outside data. The converted image has one fixed size for every version,
 * with zeros behind the version's own end.
 */
#include "KorrimTestBytes.h"
#include "LayoutChecks.h"

#include "korrim_storage/KorrimLegacyProjectImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using KorrimTest::DeviceBytes;

namespace
{

// Written out by hand from the image's section sizes, not from the converter's tables.
struct expectedLayout
{
    std::uint32_t version;
    // Record sizes that differ between versions; songs, at 1304 bytes, and globals, at 80, keep
    // theirs.
    std::size_t patternSize, kitSize, soundSize, settingsSize;
    // Offsets from the start of the image, in the order in which the sections follow each other;
    // imageSize is the end of the closing word.
    std::size_t patterns, firstKit, wordAfterFirstKit, kits, songs, wordAfterSongs, sounds, settings, globals, closingWord, imageSize;
    std::size_t globalsMasks; // offset of the two 16-bit masks inside a globals record
};

// The sums can be followed by hand. In version 0, 129 patterns give 24 + 129 * 13190 = 1701534,
// the first kit ends at 1704229, a word follows, and 128 kits end at 2049193. Then come 17 songs,
// a word, 128 sounds, the settings, four globals records and the closing word. Only version 5 has
// its masks at 49 and not at 50.
const expectedLayout expectedLayouts[] = {
    { 0, 13190, 2695, 172, 2082, 24, 1701534, 1704229, 1704233, 2049193, 2071361, 2071365, 2093381, 2095463, 2095783, 2095787, 50 },
    { 1, 13190, 2695, 172, 2082, 24, 1701534, 1704229, 1704233, 2049193, 2071361, 2071365, 2093381, 2095463, 2095783, 2095787, 50 },
    { 2, 13190, 2695, 172, 2082, 24, 1701534, 1704229, 1704233, 2049193, 2071361, 2071365, 2093381, 2095463, 2095783, 2095787, 50 },
    { 3, 13190, 2647, 168, 2082, 24, 1701534, 1704181, 1704185, 2043001, 2065169, 2065173, 2086677, 2088759, 2089079, 2089083, 50 },
    { 4, 13190, 2681, 168, 2087, 24, 1701534, 1704215, 1704219, 2047387, 2069555, 2069559, 2091063, 2093150, 2093470, 2093474, 50 },
    { 5, 13205, 2682, 168, 2087, 24, 1703469, 1706151, 1706155, 2049451, 2071619, 2071623, 2093127, 2095214, 2095534, 2095538, 49 },
    { 6, 13205, 2682, 168, 2087, 24, 1703469, 1706151, 1706155, 2049451, 2071619, 2071623, 2093127, 2095214, 2095534, 2095538, 50 },
};

// A fixed xorshift sequence, so a failure can be repeated. The added 1 keeps the state from being
// zero for seed 0, from which the shifts would never get away.
std::vector<std::uint8_t> scrambled (std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes (size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t> (x);
    }
    return bytes;
}

std::uint32_t hostU32 (const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    // memcpy, because many section offsets are odd and cannot be read through a pointer to a wider
    // type.
    std::uint32_t v;
    std::memcpy (&v, bytes.data() + offset, 4);
    return v;
}

std::uint16_t hostU16 (const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint16_t v;
    std::memcpy (&v, bytes.data() + offset, 2);
    return v;
}

std::vector<std::uint8_t> convert (const std::vector<std::uint8_t>& source)
{
    std::vector<std::uint8_t> image;
    std::uint32_t version = 99;
    // EXPECT and not ASSERT, since the function returns a value. After a failure the caller's
    // check of the image size stops the test.
    EXPECT_EQ (Korrim::convertLegacyProjectImage (source.data(), source.size(), image, version), Korrim::legacyImageResult_t::converted);
    return image;
}

TEST (KorrimLegacyImage, SectionOffsetsOfEveryVersion)
{
    for (const auto& e : expectedLayouts)
    {
        SCOPED_TRACE (e.version);
        const auto* l = Korrim::legacyProjectImageLayout (e.version);
        // The layout is dereferenced next, so a null result has to end the test here.
        ASSERT_NE (l, nullptr);
        EXPECT_EQ (l->patternSize, e.patternSize);
        EXPECT_EQ (l->kitSize, e.kitSize);
        EXPECT_EQ (l->soundSize, e.soundSize);
        EXPECT_EQ (l->settingsSize, e.settingsSize);
        EXPECT_EQ (l->patterns, e.patterns);
        EXPECT_EQ (l->firstKit, e.firstKit);
        EXPECT_EQ (l->wordAfterFirstKit, e.wordAfterFirstKit);
        EXPECT_EQ (l->kits, e.kits);
        EXPECT_EQ (l->songs, e.songs);
        EXPECT_EQ (l->wordAfterSongs, e.wordAfterSongs);
        EXPECT_EQ (l->sounds, e.sounds);
        EXPECT_EQ (l->settings, e.settings);
        EXPECT_EQ (l->globals, e.globals);
        EXPECT_EQ (l->closingWord, e.closingWord);
        EXPECT_EQ (l->imageSize, e.imageSize);
    }
    // 7 is the first number past the known versions; both lookups answer it with null.
    EXPECT_EQ (Korrim::legacyProjectImageLayout (7), nullptr);
    EXPECT_EQ (Korrim::legacyProjectImageConverter (7), nullptr);
}

// Big-endian markers at the sections' offsets come out in host order; byte fields come out as they went
// in; everything after the version's end stays zero.
TEST (KorrimLegacyImage, ConverterWorksAtTheSectionOffsets)
{
    for (const auto& e : expectedLayouts)
    {
        SCOPED_TRACE (e.version);
        DeviceBytes src (e.imageSize);
        // The markers have different bytes within a word, so a missing swap or a wrong offset
        // shows. Several stand where a record keeps its version, such as 0xA000 in a kit, and must
        // be swapped like any other word.
        src.u32 (0, 0xA1B2C3D4).u32 (4, e.version).text (8, "0123456789abcdef");
        src.u32 (e.patterns, 0x50A77E01).u16 (e.patterns + 4, 0x1357);                   // first pattern, first step word
        // 128 times the size is the 129th and last pattern. A wrong record size would move this
        // marker even if the first pattern were right.
        src.u32 (e.patterns + 128 * e.patternSize, 0x50A77E81);                          // last pattern
        src.u32 (e.firstKit, 0x00000000 + e.version).text (e.firstKit + 4, "first kit"); // kit version, name
        src.u32 (e.wordAfterFirstKit, 0x11223344);
        src.u32 (e.kits, 0x0000A000).u32 (e.kits + 127 * e.kitSize, 0x0000A07F);
        src.u32 (e.songs, 0x5016A000).u16 (e.songs + 20, 0x2468).u32 (e.songs + 16 * 1304, 0x5016A010);
        src.u32 (e.wordAfterSongs, 0x55667788);
        src.u32 (e.sounds, Korrim::soundMagic).text (e.sounds + 12, "kick");
        // The trailer fills the last four bytes of a sound, so this checks the end of the sound
        // section.
        src.u32 (e.sounds + 127 * e.soundSize + e.soundSize - 4, Korrim::soundTrailer);
        src.u32 (e.settings, 0x5E770000).u16 (e.settings + 4, 1200).u8 (e.settings + 22, 0x7F);
        src.u32 (e.globals, 0x610BA100).u16 (e.globals + e.globalsMasks, 0x0FFF).u16 (e.globals + e.globalsMasks + 2, 0x0ACE);
        // Byte 79 of the fourth globals record is the last one before the closing word.
        src.u32 (e.globals + 3 * 80, 0x610BA103).u8 (e.globals + 3 * 80 + 79, 0x4F);
        src.u32 (e.closingWord, 0xC105ED00);

        const auto out = convert (src.bytes);
        // Must hold before the reads below, which use offsets into the output without a bounds
        // check.
        ASSERT_EQ (out.size(), Korrim::legacyProjectImageSize);
        EXPECT_EQ (hostU32 (out, 0), 0xA1B2C3D4u);
        EXPECT_EQ (hostU32 (out, 4), e.version);
        EXPECT_EQ (std::memcmp (out.data() + 8, "0123456789abcdef", 16), 0);
        EXPECT_EQ (hostU32 (out, e.patterns), 0x50A77E01u);
        EXPECT_EQ (hostU16 (out, e.patterns + 4), 0x1357u);
        EXPECT_EQ (hostU32 (out, e.patterns + 128 * e.patternSize), 0x50A77E81u);
        EXPECT_EQ (hostU32 (out, e.firstKit), e.version);
        EXPECT_EQ (std::memcmp (out.data() + e.firstKit + 4, "first kit", 9), 0);
        EXPECT_EQ (hostU32 (out, e.wordAfterFirstKit), 0x11223344u);
        EXPECT_EQ (hostU32 (out, e.kits), 0x0000A000u);
        EXPECT_EQ (hostU32 (out, e.kits + 127 * e.kitSize), 0x0000A07Fu);
        EXPECT_EQ (hostU32 (out, e.songs), 0x5016A000u);
        EXPECT_EQ (hostU16 (out, e.songs + 20), 0x2468u);
        EXPECT_EQ (hostU32 (out, e.songs + 16 * 1304), 0x5016A010u);
        EXPECT_EQ (hostU32 (out, e.wordAfterSongs), 0x55667788u);
        EXPECT_EQ (hostU32 (out, e.sounds), Korrim::soundMagic);
        EXPECT_EQ (std::memcmp (out.data() + e.sounds + 12, "kick", 4), 0);
        EXPECT_EQ (hostU32 (out, e.sounds + 127 * e.soundSize + e.soundSize - 4), Korrim::soundTrailer);
        EXPECT_EQ (hostU32 (out, e.settings), 0x5E770000u);
        EXPECT_EQ (hostU16 (out, e.settings + 4), 1200u);
        EXPECT_EQ (out[e.settings + 22], 0x7F);
        EXPECT_EQ (hostU32 (out, e.globals), 0x610BA100u);
        EXPECT_EQ (hostU16 (out, e.globals + e.globalsMasks), 0x0FFFu);
        EXPECT_EQ (hostU16 (out, e.globals + e.globalsMasks + 2), 0x0ACEu);
        EXPECT_EQ (hostU32 (out, e.globals + 3 * 80), 0x610BA103u);
        EXPECT_EQ (out[e.globals + 3 * 80 + 79], 0x4F);
        EXPECT_EQ (hostU32 (out, e.closingWord), 0xC105ED00u);
        // The output keeps its full size for shorter versions too: a version 3 image ends at
        // 2089083 and the rest must be zero.
        for (std::size_t i = e.imageSize; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0) << "byte " << i;
    }
}

TEST (KorrimLegacyImage, ConvertingTwiceGivesTheImageBack)
{
    std::vector<std::uint8_t> once (Korrim::legacyProjectImageSize), twice (Korrim::legacyProjectImageSize);
    // Calls the converter for v directly, so the scrambled version word in the image plays no part
    // in choosing it.
    for (std::uint32_t v = 0; v < Korrim::numLegacyProjectImageVersions; ++v)
    {
        SCOPED_TRACE (v);
        const auto src = scrambled (Korrim::legacyProjectImageSize, v);
        // The buffers are shared by the rounds and would otherwise still hold the result of the
        // previous version.
        std::fill (once.begin(), once.end(), 0);
        std::fill (twice.begin(), twice.end(), 0);
        auto convert = Korrim::legacyProjectImageConverter (v);
        convert (reinterpret_cast<const Korrim::legacyProjectImage_t*> (src.data()),
                 reinterpret_cast<Korrim::legacyProjectImage_t*> (once.data()));
        convert (reinterpret_cast<const Korrim::legacyProjectImage_t*> (once.data()),
                 reinterpret_cast<Korrim::legacyProjectImage_t*> (twice.data()));
        const auto size = Korrim::legacyProjectImageLayout (v)->imageSize;
        // A converter that only copied would pass the comparison below, so the first pass has to
        // change something.
        EXPECT_NE (std::memcmp (once.data(), src.data(), size), 0);
        EXPECT_EQ (std::memcmp (twice.data(), src.data(), size), 0);
    }
}

TEST (KorrimLegacyImage, EveryLayoutCoversItsRecordOnce)
{
    std::size_t count = 0;
    const auto* const* layouts = Korrim::byteOrder::legacyLayouts (count);
    // The exact count makes a layout that is added or lost show up here.
    ASSERT_EQ (count, 18u);
    for (std::size_t l = 0; l < count; ++l)
    {
        KorrimTest::expectCoversRecordOnce (*layouts[l]);
    }
}

// Byte fixtures of the sub-records, device order in, host order expected, and back.
struct recordCase
{
    const char* name;
    std::size_t size;
    // Pairs of offset and bytes. Bytes that no pair names are zero on both sides.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> device; // bytes placed in the source
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> host;   // the same places after conversion
    // Plain byte pointers, so that records of different types fit into one table; the call
    // template supplies the function.
    void (*convert) (const std::uint8_t*, std::uint8_t*);
};

// Wraps a typed swap function F as one that takes byte pointers. Each pair of T and F gives a
// function of its own, whose address goes into the table; the returned pointer is not needed.
template <typename T, T* (*F) (const T*, T*)>
void call (const std::uint8_t* s, std::uint8_t* d)
{
    F (reinterpret_cast<const T*> (s), reinterpret_cast<T*> (d));
}

TEST (KorrimLegacyImage, SubRecordFixtures)
{
    using namespace Korrim;
    // The byte order in the host column tells the field width: 1 2 3 4 becoming 4 3 2 1 is one
    // 32-bit word, 2 1 4 3 is two 16-bit words, and an unchanged run is bytes. In a pattern the
    // track blocks start at 4, so 4 + 12 * 648 is the thirteenth, and the blocks end at 4 + 13 *
    // 648 = 8428, or at 8441 with blocks of 649 bytes.
    const recordCase cases[] = {
        // Track blocks: layout 2 has two words at 579, layout 3 one word and two bytes.
        { "track layout 2",
          649,
          { { 0, { 0x12, 0x34 } }, { 128, { 1, 2 } }, { 579, { 0x11, 0x22, 0x33, 0x44 } }, { 583, { 9, 8 } } },
          { { 0, { 0x34, 0x12 } }, { 128, { 1, 2 } }, { 579, { 0x22, 0x11, 0x44, 0x33 } }, { 583, { 9, 8 } } },
          call<patternTrack_v5_t, byteSwapPatternTrack_v5> },
        { "track layout 3",
          649,
          { { 579, { 0x11, 0x22, 0x33, 0x44 } }, { 647, { 5, 6 } } },
          { { 579, { 0x22, 0x11, 0x33, 0x44 } }, { 647, { 5, 6 } } },
          call<patternTrack_v6_t, byteSwapPatternTrack_v6> },
        { "track layout 1",
          648,
          { { 126, { 0xAB, 0xCD } }, { 581, { 0x01, 0x02 } }, { 583, { 7, 7 } } },
          { { 126, { 0xCD, 0xAB } }, { 581, { 0x02, 0x01 } }, { 583, { 7, 7 } } },
          call<patternTrack_v0_t, byteSwapPatternTrack_v0> },
        { "pattern layout 1",
          13190,
          { { 0, { 1, 2, 3, 4 } },
            { 4 + 12 * 648, { 0xAA, 0xBB } },
            { 8428, { 1, 2, 3 } },
            { 13180, { 1, 2, 3, 4 } },
            { 13184, { 5, 6 } } },
          { { 0, { 4, 3, 2, 1 } },
            { 4 + 12 * 648, { 0xBB, 0xAA } },
            { 8428, { 1, 2, 3 } },
            { 13180, { 2, 1, 4, 3 } },
            { 13184, { 5, 6 } } },
          call<patternStorage_v0_t, byteSwapPattern_v0> },
        { "pattern layout 2",
          13205,
          { { 4 + 12 * 649, { 0xAA, 0xBB } },
            { 8441, { 1, 2 } },
            { 13193, { 1, 2, 3, 4 } },
            { 13197, { 9, 8, 7, 6, 5 } },
            { 13202, { 0xCA, 0xFE, 0x77 } } },
          { { 4 + 12 * 649, { 0xBB, 0xAA } },
            { 8441, { 1, 2 } },
            { 13193, { 2, 1, 4, 3 } },
            { 13197, { 9, 8, 7, 6, 5 } },
            { 13202, { 0xFE, 0xCA, 0x77 } } },
          call<patternStorage_v5_t, byteSwapPattern_v5> },
        { "pattern layout 3",
          13205,
          { { 4 + 579, { 0x11, 0x22, 0x33, 0x44 } }, { 13202, { 0xCA, 0xFE, 0x77 } } },
          { { 4 + 579, { 0x22, 0x11, 0x33, 0x44 } }, { 13202, { 0xFE, 0xCA, 0x77 } } },
          call<patternStorage_v6_t, byteSwapPattern_v6> },
        { "song",
          1304,
          { { 0, { 1, 2, 3, 4 } },
            { 4, { 5, 6 } },
            { 20, { 7, 8 } },
            { 274, { 9, 10 } },
            { 276, { 0x0A, 0x0B, 0x0C, 0x0D } },
            { 1296, { 1, 2, 3, 4 } },
            { 1300, { 5, 6, 7, 8 } } },
          { { 0, { 4, 3, 2, 1 } },
            { 4, { 5, 6 } },
            { 20, { 8, 7 } },
            { 274, { 10, 9 } },
            { 276, { 0x0B, 0x0A, 0x0C, 0x0D } },
            { 1296, { 2, 1, 3, 4 } },
            { 1300, { 6, 5, 8, 7 } } },
          call<songStorage_t, byteSwapSong> },
        { "settings 0",
          2082,
          { { 0, { 0, 0, 0, 0 } },
            { 4, { 0x00, 0x78 } },
            { 6, { 1, 2, 3, 4, 5, 6 } },
            { 12, { 1, 2, 3, 4, 5, 6 } },
            { 18, { 1, 2, 3, 4 } },
            { 22, { 7, 8, 9, 10 } },
            { 26, { 1, 2, 3, 4 } },
            { 2070, { 5, 6, 7, 8 } },
            { 2074, { 1, 2, 3, 4, 5, 6, 7, 8 } } },
          { { 0, { 0, 0, 0, 0 } },
            { 4, { 0x78, 0x00 } },
            { 6, { 1, 2, 3, 4, 5, 6 } },
            { 12, { 2, 1, 4, 3, 6, 5 } },
            { 18, { 4, 3, 2, 1 } },
            { 22, { 7, 8, 9, 10 } },
            { 26, { 4, 3, 2, 1 } },
            { 2070, { 8, 7, 6, 5 } },
            { 2074, { 1, 2, 3, 4, 5, 6, 7, 8 } } },
          call<projectSettingsStorage_v0_t, byteSwapProjectSettingsStorage_v0> },
        { "settings 1",
          2087,
          { { 22, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, { 31, { 1, 2, 3, 4 } }, { 2079, { 5, 6 } } },
          { { 22, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, { 31, { 4, 3, 2, 1 } }, { 2079, { 5, 6 } } },
          call<projectSettingsStorage_v1_t, byteSwapProjectSettingsStorage_v1> },
        { "globals 1",
          80,
          { { 0, { 0, 0, 0, 1 } }, { 4, { 9 } }, { 48, { 0x31 } }, { 49, { 0x12, 0x34, 0x56, 0x78 } }, { 53, { 0x42 } }, { 79, { 0x43 } } },
          { { 0, { 1, 0, 0, 0 } }, { 4, { 9 } }, { 48, { 0x31 } }, { 49, { 0x34, 0x12, 0x78, 0x56 } }, { 53, { 0x42 } }, { 79, { 0x43 } } },
          call<projectGlobalsStorage_v1_t, byteSwapProjectGlobalsStorage_v1> },
        { "globals 0",
          80,
          { { 49, { 0x31 } }, { 50, { 0x12, 0x34, 0x56, 0x78 } }, { 54, { 0x42 } } },
          { { 49, { 0x31 } }, { 50, { 0x34, 0x12, 0x78, 0x56 } }, { 54, { 0x42 } } },
          call<projectGlobalsStorage_v0_t, byteSwapProjectGlobalsStorage_v0> },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The targets start as 0xEE and not as zero, so a byte that the converter fails to write
        // cannot pass for a zero it wrote.
        std::vector<std::uint8_t> device (c.size, 0), host (c.size, 0xEE), expected (c.size, 0), back (c.size, 0xEE);
        for (const auto& [offset, bytes] : c.device)
            std::copy (bytes.begin(), bytes.end(), device.begin() + std::ptrdiff_t (offset));
        for (const auto& [offset, bytes] : c.host)
            std::copy (bytes.begin(), bytes.end(), expected.begin() + std::ptrdiff_t (offset));
        c.convert (device.data(), host.data());
        EXPECT_EQ (host, expected);
        // Starts from the expected bytes and not from host, so an error in the first direction
        // does not spoil the check of the second.
        c.convert (expected.data(), back.data());
        EXPECT_EQ (back, device);
    }
}

TEST (KorrimLegacyImage, GlobalsOneMasksReadOneByteEarlier)
{
    DeviceBytes src (80);
    // In this layout the masks are at 49 and 51, while the layout of version 0 has them at 50 and
    // 52, as the two globals fixtures above also show.
    src.u16 (49, 0x0123).u16 (51, 0x0456);
    Korrim::projectGlobalsStorage_v1_t host {};
    Korrim::byteSwapProjectGlobalsStorage_v1 (reinterpret_cast<const Korrim::projectGlobalsStorage_v1_t*> (src.data()), &host);
    EXPECT_EQ (host.trackMuteFromMainMask, 0x0123);
    EXPECT_EQ (host.trackMuteFromFxMask, 0x0456);
}

// Each source is held in a buffer of exactly its size, so a read past its end shows under the sanitizers.
TEST (KorrimLegacyImage, OutsideImagesAreCheckedBeforeConversion)
{
    using R = Korrim::legacyImageResult_t;
    struct Case
    {
        const char* name;
        std::size_t size;
        // In the order in which the bytes stand in the source at offset 4.
        std::uint8_t versionBytes[4];
        R result;
        // The number expected back; it is not compared for unknown versions or for sources under 8
        // bytes.
        std::uint32_t version;
    };
    // The version is accepted in either byte order: 5 0 0 0 counts as version 5. The bytes 0 0 1 0
    // read as 256 or 65536, and neither is known. The sizes lie right at the limit, as version 3
    // needs 2089083 bytes and fails with 2089082, while a longer source is accepted.
    const Case cases[] = {
        { "empty", 0, {}, R::truncated, 0 },
        { "no version", 7, {}, R::truncated, 0 },
        { "header only", 8, { 0, 0, 0, 3 }, R::truncated, 3 },
        { "version 3 one byte short", 2089082, { 0, 0, 0, 3 }, R::truncated, 3 },
        { "version 0 one byte short", 2095786, { 0, 0, 0, 0 }, R::truncated, 0 },
        { "version 6 one byte short", 2095537, { 0, 0, 0, 6 }, R::truncated, 6 },
        { "version 7", 2095787, { 0, 0, 0, 7 }, R::unknownVersion, 0 },
        { "version 7 stored swapped", 2095787, { 7, 0, 0, 0 }, R::unknownVersion, 0 },
        { "version 0x00000100", 2095787, { 0, 0, 1, 0 }, R::unknownVersion, 0 },
        { "all ones", 2095787, { 0xFF, 0xFF, 0xFF, 0xFF }, R::unknownVersion, 0 },
        { "version 3 exactly", 2089083, { 0, 0, 0, 3 }, R::converted, 3 },
        { "version 3 padded", 2095787, { 0, 0, 0, 3 }, R::converted, 3 },
        { "version 5 stored swapped", 2095538, { 5, 0, 0, 0 }, R::converted, 5 },
        { "version 0", 2095787, { 0, 0, 0, 0 }, R::converted, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The empty case still gets one byte of memory, but is passed on with size 0; a null
        // pointer is tried separately at the end.
        auto source = std::make_unique<std::uint8_t[]> (c.size == 0 ? 1 : c.size);
        std::fill (source.get(), source.get() + c.size, 0x5A);
        if (c.size >= 8)
            std::memcpy (source.get() + 4, c.versionBytes, 4);
        // Starts with content, so that the check for an empty image after a refusal proves that
        // the call cleared it.
        std::vector<std::uint8_t> image { 1, 2, 3 };
        std::uint32_t version = 0;
        EXPECT_EQ (Korrim::convertLegacyProjectImage (source.get(), c.size, image, version), c.result);
        if (c.result == R::unknownVersion)
        {
            // The function that only reads the version has to turn down the same sources.
            EXPECT_FALSE (Korrim::readLegacyProjectImageVersion (source.get(), c.size, version));
        }
        else if (c.size >= 8)
        {
            // The version is reported even for a truncated source, as long as its 8 header bytes
            // are there: the header-only case gives 3.
            EXPECT_EQ (version, c.version);
        }
        if (c.result != R::converted)
        {
            EXPECT_TRUE (image.empty());
            continue;
        }
        ASSERT_EQ (image.size(), Korrim::legacyProjectImageSize);
        // The version comes out in the other byte order; bytes past the version's end stay zero.
        EXPECT_EQ (image[4], c.versionBytes[3]);
        EXPECT_EQ (image[7], c.versionBytes[0]);
        const auto end = Korrim::legacyProjectImageLayout (c.version)->imageSize;
        // The closing word is four equal fill bytes, so swapping does not change it, and its last
        // byte shows that the conversion ran to the end of the image.
        EXPECT_EQ (image[end - 1], 0x5A);
        for (std::size_t i = end; i < image.size(); ++i)
            ASSERT_EQ (image[i], 0) << "byte " << i;
    }
    std::vector<std::uint8_t> image;
    std::uint32_t version = 0;
    // A size of 100 would be enough to read a version, so the null pointer has to be noticed
    // before the size is relied on.
    EXPECT_EQ (Korrim::convertLegacyProjectImage (nullptr, 100, image, version), R::truncated);
}

} // namespace
