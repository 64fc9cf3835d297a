/*
 * Checks how presets travel between the instrument's big-endian record bytes, the host-order
 * container and the plain preset_t. The way in is presetFrom, then Serializer::test or readPreset;
 * the way out is writePreset, then deviceBytes. Expected results come from one fixed record in
 * text form and from SimArdelon, which builds records of each version and damages them in chosen
 * ways. Name and list blocks pass through converters too, but have to come out unchanged.
 */
#include "ArdelonStorageSupport.h"

#include "ardelon_storage/ArdelonParameterTable.h"
#include "ardelon_storage/ArdelonSerializer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace
{
using namespace ardelontest;
using Ardelon::Serializer;

// A version 3 record typed in from the layout: magic "ZALP", size 134, version 3, the CRC, the name
// "GOLD", then the 47 positions big-endian. Storage index i holds (i << 8) | (0xF0 - i); the control
// inputs (39 to 46) sit at positions 35 to 42 before the second destinations (35 to 38) at 43 to 46.
const char* const goldenVersion3 = "5a414c500000008600000003669710e8474f4c44000000000000000000000000"
                                   "00000000000000000000000000000000000001ef02ee03ed04ec05eb06ea07e9"
                                   "08e809e70ae60be50ce40de30ee20fe110e011df12de13dd14dc15db16da17d9"
                                   "18d819d71ad61bd51cd41dd31ed21fd120d021cf22ce27c928c829c72ac62bc5"
                                   "2cc42dc32ec223cd24cc25cb26ca";

// Builds the preset that goldenVersion3 holds. Index 0 stays 0, as the loop starts at 1. The low
// byte falls while the index rises, so index 1 gives 0x01EF and index 46 gives 0x2EC2. No value
// has two equal bytes, so a missing byte swap shows in each of them.
Ardelon::preset_t goldenPreset()
{
    Ardelon::preset_t p {};
    std::strcpy (p.name, "GOLD");
    for (int i = 1; i < 47; ++i)
        p.value[i] = static_cast<std::int16_t> ((i << 8) | (0xF0 - i));
    return p;
}

// Goes from storage index to logical id to table row. The map throws for an index it does not
// hold, so callers have to stay within 0 to 46.
std::int16_t defaultOf (int storageIndex)
{
    return static_cast<std::int16_t> (Ardelon::getParameter (Ardelon::parameterIdMap.at (storageIndex)).getRange().defaultValue);
}

TEST (ArdelonPresetStorage, Crc32CheckValue)
{
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits.
    EXPECT_EQ (Ardelon::calculateCrc32 (0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ (Ardelon::calculateCrc32 (0, "", 0), 0u);
    const auto record = SimArdelon::presetRecord (SimArdelon::randomPreset (7), 3);
    EXPECT_EQ (Ardelon::calculateCrc32 (0, record.data(), record.size()), SimArdelon::crc32 (record.data(), record.size()));
}

TEST (ArdelonPresetStorage, GoldenVersion3BothWays)
{
    const auto golden = fromHex (goldenVersion3);
    // 16 header bytes, 32 name bytes and 47 values of two bytes make 142. The size field holds 134
    // because it leaves out the 8 bytes of the magic and of the size itself.
    ASSERT_EQ (golden.size(), 142u);

    Ardelon::Preset_storage_container written;
    Serializer::writePreset (goldenPreset(), written);
    EXPECT_EQ (deviceBytes (written), golden);
    // In host order the magic's characters stand reversed.
    EXPECT_EQ (std::memcmp (&written, "PLAZ", 4), 0);
    EXPECT_EQ (written.header.size, 134u);
    EXPECT_EQ (Serializer::test (written), 0);

    const auto host = presetFrom (golden);
    EXPECT_EQ (std::memcmp (host.get(), &written, sizeof written), 0);
    Ardelon::preset_t read {};
    ASSERT_EQ (Serializer::readPreset (read, *host), 0);
    const auto expected = goldenPreset();
    EXPECT_EQ (std::memcmp (&read, &expected, sizeof read), 0);

    // Converting twice gives the bytes back.
    Ardelon::Preset_storage_container back;
    Ardelon::byteSwapPresetStorageContainer (host.get(), &back, true);
    EXPECT_EQ (Bytes (reinterpret_cast<const std::uint8_t*> (&back), reinterpret_cast<const std::uint8_t*> (&back) + 142), golden);
}

TEST (ArdelonPresetStorage, ReadsEveryVersionFromTheInstrumentsRecords)
{
    for (std::uint32_t version = 0; version <= 3; ++version)
    {
        SCOPED_TRACE (version);
        auto preset = SimArdelon::distinctPreset ("SIM V");
        preset.value[9] = -256; // a version 0 byte of -1
        preset.filler = 0x3C;   // what the unread positions hold
        const auto record = SimArdelon::presetRecord (preset, version);
        ASSERT_EQ (record.size(), SimArdelon::presetRecordSize (version));
        const auto host = presetFrom (record);
        EXPECT_EQ (Serializer::test (*host), 0);
        Ardelon::preset_t read {};
        ASSERT_EQ (Serializer::readPreset (read, *host), 0);
        EXPECT_STREQ (read.name, "SIM V");
        EXPECT_EQ (read.value[0], 0);
        for (int i = 1; i < 47; ++i)
        {
            // A negative position means that the version has no place for this index, and the
            // reader has to supply the table default.
            const bool stored = SimArdelon::presetPosition (version, static_cast<std::size_t> (i)) >= 0;
            std::int16_t expected = stored ? preset.value[i] : defaultOf (i);
            // Version 0 keeps just the upper byte of a value, so 0x1234 comes back as 0x1200. The
            // shift keeps the sign: -256 becomes the byte -1 and then -256 again.
            if (version == 0 && stored)
                expected = static_cast<std::int16_t> ((preset.value[i] >> 8) * 256);
            EXPECT_EQ (read.value[i], expected) << "index " << i;
        }
        // The loop takes missing values from the table, so it would follow a changed default. The
        // literal 16384 pins the one that versions 0 to 2 fall back on.
        EXPECT_EQ (read.value[14], version == 3 ? preset.value[14] : 16384); // the filter pan
        EXPECT_EQ (read.value[9], -256);                                     // the gate values are read
    }
}

TEST (ArdelonPresetStorage, RoundTripKeepsValuesAndThirtyTwoCharacterNames)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        auto p = SimArdelon::randomPreset (seed);
        Ardelon::preset_t preset {};
        // Copies no terminator; the zeroed preset already provides it.
        std::memcpy (preset.name, p.name.data(), p.name.size());
        for (int i = 1; i < 47; ++i)
            preset.value[i] = p.value[i];
        preset.value[0] = 1234; // never written
        Ardelon::Preset_storage_container c;
        Serializer::writePreset (preset, c);
        Ardelon::preset_t read {};
        ASSERT_EQ (Serializer::readPreset (read, c), 0);
        EXPECT_EQ (std::string (read.name), p.name);
        EXPECT_EQ (read.value[0], 0);
        for (int i = 1; i < 47; ++i)
            EXPECT_EQ (read.value[i], preset.value[i]);
    }

    Ardelon::preset_t full {};
    std::memcpy (full.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    std::memcpy (full.name + 32, "6789", 4); // beyond the 32 characters: not written
    Ardelon::Preset_storage_container c;
    Serializer::writePreset (full, c);
    EXPECT_EQ (std::memcmp (c.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32), 0); // no terminator
    Ardelon::preset_t read {};
    // The record's name field is full and has no terminator, yet the name read back has to end
    // after 32 characters, because std::string looks for the zero.
    ASSERT_EQ (Serializer::readPreset (read, c), 0);
    EXPECT_EQ (std::string (read.name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
}

TEST (ArdelonPresetStorage, CheckCodesInTheirOrder)
{
    using SimArdelon::Fault;
    const auto sound = SimArdelon::presetRecord (SimArdelon::distinctPreset(), 3);
    struct Case
    {
        const char* what;
        Bytes record;
        int code;
    };
    // These two records carry two faults each, which fixes the order of the checks: a bad magic is
    // reported before a CRC mismatch, and an unknown version before a wrong size.
    auto magicAndCrc = SimArdelon::breakRecord (SimArdelon::breakRecord (sound, Fault::changedValueByte), Fault::badMagic);
    auto version4BadSize = SimArdelon::breakRecord (SimArdelon::breakRecord (sound, Fault::badSize), Fault::version4);
    const Case cases[] = {
        { "sound", sound, 0 },
        { "bad magic", SimArdelon::breakRecord (sound, Fault::badMagic), 1 },
        { "bad magic and CRC", magicAndCrc, 1 },
        { "version 4", SimArdelon::breakRecord (sound, Fault::version4), 3 },
        { "version 4 before the size", version4BadSize, 3 },
        { "size", SimArdelon::breakRecord (sound, Fault::badSize), 2 },
        { "value byte", SimArdelon::breakRecord (sound, Fault::changedValueByte), 4 },
        { "name byte", SimArdelon::breakRecord (sound, Fault::changedNameByte), 4 },
        { "little-endian CRC", SimArdelon::breakRecord (sound, Fault::littleEndianCrc), 4 },
        { "short", SimArdelon::breakRecord (sound, Fault::shortRecord), 4 },
        { "long", SimArdelon::breakRecord (sound, Fault::longRecord), 0 }, // cut to 142 bytes
        { "version 0 in the 142-byte buffer", SimArdelon::presetRecord (SimArdelon::distinctPreset(), 0), 0 },
        { "version 1 little-endian CRC",
          SimArdelon::breakRecord (SimArdelon::presetRecord (SimArdelon::distinctPreset(), 1), Fault::littleEndianCrc), 4 },
        { "version 2 size", SimArdelon::breakRecord (SimArdelon::presetRecord (SimArdelon::distinctPreset(), 2), Fault::badSize), 2 },
    };
    for (const auto& c : cases)
    {
        const auto host = presetFrom (c.record);
        EXPECT_EQ (Serializer::test (*host), c.code) << c.what;
        Ardelon::preset_t untouched;
        // A non-zero fill makes even a write of zeros visible, so the comparison below can show
        // that a rejected record leaves the preset as it was.
        std::memset (&untouched, 0x6B, sizeof untouched);
        const auto before = untouched;
        EXPECT_EQ (Serializer::readPreset (untouched, *host), c.code) << c.what;
        if (c.code != 0)
        {
            EXPECT_EQ (std::memcmp (&untouched, &before, sizeof before), 0) << c.what;
        }
    }
}

TEST (ArdelonPresetStorage, ListAndNameAreCopiedUnchanged)
{
    std::array<std::string, SimArdelon::numSlots> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "Slot " + std::to_string (i) + std::string (i % 40, 'x');
    const auto list = SimArdelon::presetList (names);
    const auto host = Ardelon::makePresetList (list.data(), list.size());
    // The list is made of characters and has no multi-byte words, so there is nothing to swap in
    // either direction.
    EXPECT_EQ (std::memcmp (host.get(), list.data(), 4096), 0);
    Ardelon::TlAsyncPresetList back;
    Ardelon::byteSwapPresetList (host.get(), &back, true);
    EXPECT_EQ (std::memcmp (&back, list.data(), 4096), 0);

    Ardelon::TlAsyncPresetName name, copy;
    std::memcpy (name.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 32);
    Ardelon::byteSwapPresetName (&name, &copy, false);
    EXPECT_EQ (std::memcmp (&name, &copy, 32), 0);
}

TEST (ArdelonPresetStorage, BuildersTakeAnyLengthWithoutLeavingTheirBuffers)
{
    // The fixed seed repeats the same bytes in each run. Lengths up to 300 cover empty input, cut
    // records and input longer than the 142 bytes of a full preset record.
    std::mt19937 random (0xA2D);
    for (std::size_t length = 0; length <= 300; ++length)
    {
        Bytes bytes (length);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t> (random());
        // Start some inputs like real records, so the checks get past the magic.
        if (length >= 4 && length % 3 == 0)
            std::memcpy (bytes.data(), length % 2 == 0 ? "ZALP" : "ZALS", 4);
        // Clears the upper three bytes of the big-endian version word, so the version stays below
        // 256 and has a chance of being a known one. The length test keeps the writes inside the
        // vector.
        if (length >= 12 && length % 5 == 0)
            bytes[8] = bytes[9] = bytes[10] = 0;
        const auto preset = Ardelon::makePresetStorageContainer (bytes.data(), bytes.size());
        const auto settings = Ardelon::makeSettingsStorageContainer (bytes.data(), bytes.size());
        const auto list = Ardelon::makePresetList (bytes.data(), bytes.size());
        // Stops here if a builder returns null, because the pointers are dereferenced right after.
        ASSERT_TRUE (preset && settings && list);
        const int presetCode = Serializer::test (*preset);
        const int settingsCode = Serializer::testSettings (*settings);
        EXPECT_TRUE (presetCode >= 0 && presetCode <= 4);
        EXPECT_TRUE (settingsCode >= 0 && settingsCode <= 4);
        Ardelon::preset_t p {};
        Ardelon::settings_t s {};
        // The returned codes are ignored, since mostly random bytes may well be rejected. What
        // counts is that the reading code runs on such containers as well.
        Serializer::readPreset (p, *preset);
        Serializer::readSettings (s, *settings);
        // Bytes past the input stay zero.
        const auto* raw = reinterpret_cast<const std::uint8_t*> (list.get());
        // Steps by 97 to sample the rest of the 4096 bytes instead of checking each one.
        for (std::size_t i = length; i < 4096; i += 97)
            EXPECT_EQ (raw[i], 0);
    }
    // Null with length 0 still has to yield a container.
    EXPECT_TRUE (Ardelon::makePresetStorageContainer (nullptr, 0));
}

} // namespace
