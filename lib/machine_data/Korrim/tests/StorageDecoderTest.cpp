/*
 * Feeds hand-built byte buffers to the record decoders and checks the returned flag together with
 * the exact text printed, which tells one reason for refusal from another. Buffers are filled at
 * fixed byte offsets, so the tests also pin down the stored layout. Length is tested first with
 * records that are too short, then come padded, older and wrongly framed records, and last the
 * entry count of a directory listing. Each stdout capture has to be read back before the next one
 * starts.
 */
#include "KorrimTestBytes.h"

#include "korrim_storage/KorrimStorageDecoder.h"

#include <gtest/gtest.h>

#include <memory>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using KorrimTest::DeviceBytes;
using KorrimTest::zeroed;

namespace
{

// Builds a sound record with its magic, version, name and closing word. The closing word sits at
// 164 in version 3 and at 168 in the other versions, which makes the records 168 and 172 bytes
// long.
DeviceBytes deviceSound (std::uint32_t version, std::size_t size)
{
    DeviceBytes d (size);
    d.u32 (0, 0xBEEFBACE).u32 (4, version).text (12, "HAT");
    const std::size_t trailer = version == 3 ? 164 : 168;
    // A buffer too small for the closing word goes without it: for version 3 and 167 bytes, 164 +
    // 4 exceeds the size.
    if (trailer + 4 <= size)
        d.u32 (trailer, 0xBACEF00C);
    return d;
}

TEST (KorrimStorageDecoder, RecordsShorterThanTheirLayoutAreRefused)
{
    struct Case
    {
        const char* what;
        std::size_t size;
        std::uint32_t version;
        const char* output;
    };
    // The version word decides how many bytes are needed. The same 2682 bytes are a whole version
    // 5 kit but 13 short of a version 0 kit, and with 3 bytes not even the version can be read, so
    // the message asks for 4.
    const Case kitCases[] = {
        { "v5 one byte short", 2681, 5, "ERROR! Kit record too short: 2681 of 2682 bytes\n" },
        { "v0 needs its 2695 bytes", 2682, 0, "ERROR! Kit record too short: 2682 of 2695 bytes\n" },
        { "v3 without its tail", 2600, 3, "ERROR! Kit record too short: 2600 of 2647 bytes\n" },
        { "no version", 3, 5, "ERROR! Kit record too short: 3 of 4 bytes\n" },
    };
    for (const auto& c : kitCases)
    {
        DeviceBytes d (c.size);
        if (c.size >= 4)
            d.u32 (0, c.version);
        auto kit = std::make_unique<Korrim::kitParams_t>();
        CaptureStdout();
        EXPECT_FALSE (Korrim::decodeKit (d.data(), d.size(), *kit)) << c.what;
        EXPECT_EQ (GetCapturedStdout(), c.output) << c.what;
    }

    auto sound = zeroed<Korrim::soundParams_t>();
    const auto shortSound = deviceSound (3, 167);
    CaptureStdout();
    EXPECT_FALSE (Korrim::decodeSound (shortSound.data(), shortSound.size(), sound));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Sound record too short: 167 of 168 bytes\n");

    auto settings = zeroed<Korrim::projectSettings_t>();
    DeviceBytes settingsBytes (2086);
    CaptureStdout();
    EXPECT_FALSE (Korrim::decodeSettings (settingsBytes.data(), settingsBytes.size(), settings));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Project settings record too short: 2086 of 2087 bytes\n");

    auto globals = zeroed<Korrim::projectGlobals_t>();
    CaptureStdout();
    // A null pointer counts as an empty record whatever size is claimed, hence "0 of 80" in the
    // message.
    EXPECT_FALSE (Korrim::decodeGlobals (nullptr, 80, globals));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Project globals record too short: 0 of 80 bytes\n");

    auto fx = zeroed<Korrim::fxParams_t>();
    Korrim::perfSceneEntry_t entries[48];
    CaptureStdout();
    // The settings buffer only lends its bytes here. The decoders go by the length passed, which
    // is one byte short in each of the three calls.
    EXPECT_FALSE (Korrim::decodeFxParams (settingsBytes.data(), 107, fx));
    EXPECT_FALSE (Korrim::decodePerformanceEntries (settingsBytes.data(), 228, entries));
    EXPECT_FALSE (Korrim::decodeSceneEntries (settingsBytes.data(), 191, entries));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Effect record too short: 107 of 108 bytes\n"
                                    "ERROR! Performance record too short: 228 of 229 bytes\n"
                                    "ERROR! Scene record too short: 191 of 192 bytes\n");
}

TEST (KorrimStorageDecoder, DecodesPaddedAndOlderRecords)
{
    // A version-5 kit in a response padded to the largest kit.
    DeviceBytes kitBytes (2695);
    // The kit needs 2682 bytes and gets 2695; the 13 extra ones must be ignored. The 0xFF byte,
    // read as signed, is the active scene of -1 expected below.
    kitBytes.u32 (0, 5).text (4, "PADDED").u16 (2591, 0x00FF).u16 (2647, 1);
    // Sounds start at byte 46 and are 168 bytes apart, with the version 4 bytes in, so track 1 has
    // it at 46 + 168 + 4 = 218. Their magic and trailer are left unset, and the kit must still
    // decode.
    for (int t = 0; t < 12; ++t)
        kitBytes.u32 (46 + 168 * t + 4, 3);
    auto kit = std::make_unique<Korrim::kitParams_t>();
    std::memset (kit.get(), 0, sizeof (Korrim::kitParams_t));
    EXPECT_TRUE (Korrim::decodeKit (kitBytes.data(), kitBytes.size(), *kit));
    EXPECT_STREQ (kit->name, "PADDED");
    EXPECT_EQ (+kit->activeScene, -1);

    // A version-1 sound goes through the chain.
    auto old = deviceSound (1, 172);
    // Parameter words start at byte 28, so this sets stored word 10 at byte 48. It is expected in
    // slot 19, because decoded slots are not in stored order.
    old.u8 (124, 4).u16 (28 + 2 * 10, 0x0100);
    auto sound = zeroed<Korrim::soundParams_t>();
    EXPECT_TRUE (Korrim::decodeSound (old.data(), old.size(), sound));
    EXPECT_EQ (+sound.machineType, 4);
    EXPECT_EQ (+sound.legacyFxSend, 1);
    EXPECT_EQ (+sound.envResetMask, 2);
    EXPECT_EQ (+sound.params[19], 0x0100);

    // A sound of an unknown version is refused by the chain.
    const auto future = deviceSound (4, 172);
    CaptureStdout();
    EXPECT_FALSE (Korrim::decodeSound (future.data(), future.size(), sound));
    EXPECT_EQ (GetCapturedStdout(), "Not fully upgraded! (missing code?)\n");

    // A sound whose framing words are wrong is refused.
    auto badTrailer = deviceSound (3, 168);
    badTrailer.u32 (164, 0xBACEF00D);
    CaptureStdout();
    EXPECT_FALSE (Korrim::decodeSound (badTrailer.data(), badTrailer.size(), sound));
    auto badMagic = deviceSound (3, 168);
    badMagic.u8 (0, 0);
    EXPECT_FALSE (Korrim::decodeSound (badMagic.data(), badMagic.size(), sound));
    // An older sound is checked by the upgrade step and not by the framing check for version 3.
    // The step refuses it, the version stays at 2, and so the third message differs from the first
    // two.
    auto badOld = deviceSound (2, 172);
    badOld.u8 (171, 0);
    EXPECT_FALSE (Korrim::decodeSound (badOld.data(), badOld.size(), sound));
    EXPECT_EQ (GetCapturedStdout(), "ERROR! Sound record with a wrong magic or trailer\n"
                                    "ERROR! Sound record with a wrong magic or trailer\n"
                                    "Not fully upgraded! (missing code?)\n");

    // An effect record of another version never reaches the reader.
    DeviceBytes fxBytes (108);
    // The length is the full 108 bytes, so the version is the reason for the refusal.
    fxBytes.u32 (0, 1);
    auto fx = zeroed<Korrim::fxParams_t>();
    CaptureStdout();
    EXPECT_FALSE (Korrim::decodeFxParams (fxBytes.data(), fxBytes.size(), fx));
    EXPECT_EQ (GetCapturedStdout(), "Not fully upgraded! (missing code?)\n");
}

// A count above the capacity of 512 yields 0 and is not clamped: 513 gives 0, and so does
// 0xFFFFFFFF, which would be -1 as a signed number.
TEST (KorrimStorageDecoder, DirectoryListingCountUpToItsCapacity)
{
    struct Case
    {
        std::uint32_t count;
        int usable;
    };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 511, 511 }, { 512, 512 }, { 513, 0 }, { 0xFFFFFFFF, 0 } };
    auto listing = std::make_unique<Korrim::TlAsyncSampleFsDirListing>();
    for (const auto& c : cases)
    {
        listing->header[1] = c.count;
        EXPECT_EQ (Korrim::sampleFsDirEntryCount (*listing), c.usable) << c.count;
    }
}

} // namespace
