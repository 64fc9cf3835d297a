// The editor's decoders read what the simulated instrument serves, and find the defaults they
// build themselves.

#include "sim_korrim/SimKorrimObjectStore.h"

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{

// Decodes one kit record and requires both success and an exact match of what the decoder prints.
// With the default empty expectedOutput, a decoder that succeeds but complains still fails the
// test.
std::unique_ptr<Korrim::kitParams_t> decodeKit (const SimKorrim::Bytes& bytes, const char* expectedOutput = "")
{
    auto kit = std::make_unique<Korrim::kitParams_t>();
    // The zero fill gives fields that the decoder leaves unwritten a known value, so callers
    // compare against zero and not leftover memory.
    std::memset (kit.get(), 0, sizeof (Korrim::kitParams_t));
    CaptureStdout();
    EXPECT_TRUE (Korrim::decodeKit (bytes.data(), bytes.size(), *kit));
    // GetCapturedStdout also ends the capture. GoogleTest allows one stdout capture at a time, so
    // it must run before the next CaptureStdout.
    EXPECT_EQ (GetCapturedStdout(), expectedOutput);
    return kit;
}

// Compares a decoded sound with one built by initDefaultTrackSound for the same track and that
// track's default machine type. The legacy effect send and the envelope reset mask are parameters
// because their expected values depend on the version the sound was stored in.
void expectDefaultSound (const Korrim::soundParams_t& sound, int track, std::uint8_t legacyFxSend, std::uint8_t envReset)
{
    Korrim::soundParams_t expected;
    std::memset (&expected, 0, sizeof expected);
    Korrim::initDefaultTrackSound (&expected, track, Korrim::trackDefaultMachineType[static_cast<std::size_t> (track)]);
    // The comparisons below name only a slot at best, so the trace adds the track to each failure
    // message.
    SCOPED_TRACE ("track " + std::to_string (track));
    // The unary plus passes a promoted copy, so an eight-bit field is printed as a number and not
    // as a character.
    EXPECT_EQ (+sound.machineType, expected.machineType);
    for (int s = 0; s < Korrim::numParamSlots; ++s)
        EXPECT_EQ (+sound.params[s], expected.params[s]) << "slot " << s;
    EXPECT_EQ (+sound.velocityVolMode, expected.velocityVolMode);
    EXPECT_EQ (+sound.chromaticEnableMask, expected.chromaticEnableMask);
    EXPECT_EQ (+sound.legacyFxSend, legacyFxSend);
    EXPECT_EQ (+sound.envResetMask, envReset);
    EXPECT_EQ (std::memcmp (&sound.sampleFile, &expected.sampleFile, sizeof expected.sampleFile), 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (+sound.velocityMod[i].depth, expected.velocityMod[i].depth);
        EXPECT_EQ (+sound.velocityMod[i].destination, expected.velocityMod[i].destination);
        EXPECT_EQ (+sound.aftertouchMod[i].depth, expected.aftertouchMod[i].depth);
        EXPECT_EQ (+sound.aftertouchMod[i].destination, expected.aftertouchMod[i].destination);
    }
}

TEST (SimKorrimDecode, DefaultKitMatchesTheEditorsDefaults)
{
    const SimKorrim::ObjectStore store;
    const auto kit = decodeKit (store.read (SimKorrim::kitRecord));
    EXPECT_STREQ (kit->name, "NEW KIT");
    EXPECT_EQ (+kit->activeScene, -1);
    // The selection is a bit mask: 1 has only bit 0 set and stands for index 0, as index 3 would
    // give 8.
    EXPECT_EQ (+kit->quickPerfSelection, 1);
    for (int t = 0; t < 12; ++t)
        expectDefaultSound (kit->sounds[t], t, 0, 0);

    Korrim::fxParams_t fx;
    Korrim::setFxParamsToDefaults (&fx);
    for (int s = 0; s < Korrim::numParamSlots; ++s)
        EXPECT_EQ (+kit->fxParams.params[s], fx.params[s]) << "effect slot " << s;
    // The kit was zeroed before decoding, so 0xFF can only be here if the decoder wrote it; an
    // entry left at zero would name track 0.
    for (const auto& e : kit->perfEntries)
        EXPECT_EQ (+e.track, 0xFF);
}

TEST (SimKorrimDecode, OlderKitsUpgradeToTheSameSounds)
{
    // Version 5 is the current kit layout, so this loop covers each version that has to be
    // upgraded, from one step for version 4 to five steps for version 0.
    for (std::uint32_t version = 0; version <= 4; ++version)
    {
        SCOPED_TRACE ("kit version " + std::to_string (version));
        const auto kit = decodeKit (SimKorrim::makeKitRecord (version));
        for (int t = 0; t < 12; ++t)
            // Sounds stored before version 3 gain the legacy effect send and the filter envelope restart.
            expectDefaultSound (kit->sounds[t], t, version <= 2 ? 1 : 0, version <= 2 ? 2 : 0);
    }
}

// Reads one record of each kind below from the same store, decodes it and spot-checks values, with
// the decoders required to print nothing.
TEST (SimKorrimDecode, EveryRecordDecodesWithoutComplaint)
{
    const SimKorrim::ObjectStore store;
    for (int track = 0; track < 12; ++track)
    {
        // For sound records the index passed to the store is the track, so each of the twelve must
        // match the defaults of its own track.
        const auto bytes = store.read (SimKorrim::soundRecord, static_cast<std::uint32_t> (track));
        Korrim::soundParams_t sound;
        std::memset (&sound, 0, sizeof sound);
        CaptureStdout();
        EXPECT_TRUE (Korrim::decodeSound (bytes.data(), bytes.size(), sound));
        EXPECT_EQ (GetCapturedStdout(), "");
        expectDefaultSound (sound, track, 0, 0);
    }

    // One capture spans the four decoders that follow, so a message from whichever of them fails
    // the check at its end. The EXPECT_TRUE lines tell which decoder refused its record.
    CaptureStdout();
    const auto settingsBytes = store.read (SimKorrim::settingsRecord);
    Korrim::projectSettings_t settings {};
    EXPECT_TRUE (Korrim::decodeSettings (settingsBytes.data(), settingsBytes.size(), settings));
    const auto globalsBytes = store.read (SimKorrim::globalsRecord);
    Korrim::projectGlobals_t globals {};
    EXPECT_TRUE (Korrim::decodeGlobals (globalsBytes.data(), globalsBytes.size(), globals));
    // Index 12 is the effect track, which follows the sound tracks 0 to 11.
    const auto fxBytes = store.read (SimKorrim::fxRecord, 12);
    Korrim::fxParams_t fx {};
    EXPECT_TRUE (Korrim::decodeFxParams (fxBytes.data(), fxBytes.size(), fx));
    Korrim::perfSceneEntry_t entries[48];
    const auto perf = store.read (SimKorrim::performanceRecord);
    EXPECT_TRUE (Korrim::decodePerformanceEntries (perf.data(), perf.size(), entries));
    EXPECT_EQ (GetCapturedStdout(), "");

    EXPECT_EQ (+settings.tempo, 14400);
    EXPECT_EQ (+settings.fixedVelocity, 100);
    EXPECT_EQ (+settings.sampleSlots[0].words[0], 0xFFFFFFFFu);
    // The same word turns up in entry 1 of the directory listing below, so the sample slot and the
    // listing refer to one sample.
    EXPECT_EQ (+settings.sampleSlots[1].words[1], 0x12345678u);
    EXPECT_EQ (+settings.sampleSlots[2].words[0], 0xFFFFFFFFu);
    EXPECT_EQ (+globals.clickNumerator, 3);
    EXPECT_EQ (+globals.midiAutoChannel, 8);
    EXPECT_EQ (+globals.midiProgramChangeRxChannel, -1);
    EXPECT_EQ (+globals.midiPerfChannel, 7);
    EXPECT_EQ (+globals.midiMuteOutputConf, 1);
    EXPECT_EQ (+globals.stepRecordMode, 0);
    EXPECT_EQ (+globals.auto_trk_switch, 1);
    EXPECT_STREQ (globals.name, "GLOBAL SLOT");
    // Each of the thirteen entries must equal its own index, so a table that is shifted or read in
    // the wrong order shows up at once.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (+globals.midiChannel[i], i);
    EXPECT_EQ (+fx.params[9], 5888);

    const auto dirBytes = store.read (SimKorrim::sampleFsDirListing);
    Korrim::TlAsyncSampleFsDirListing wire, dir;
    std::memcpy (&wire, dirBytes.data(), sizeof wire);
    // The record arrives in the instrument's byte order. The swap writes a converted copy to dir,
    // and fields are read from there, not from wire.
    Korrim::byteSwapSampleFsDirListing (&wire, &dir);
    EXPECT_EQ (Korrim::sampleFsDirEntryCount (dir), 2);
    EXPECT_EQ (+dir.entries[1].words[1], 0x12345678u);
}

// These messages are not run through the storage decoders: the test copies the bytes into a wire
// structure and swaps them into a second one before reading fields.
TEST (SimKorrimDecode, SetupMessagesAndListings)
{
    const SimKorrim::ObjectStore store;
    const auto soundSetupBytes = store.read (SimKorrim::soundSetup, 3);
    Korrim::TlAsyncSoundSetupData wire, setup;
    // ASSERT stops the test here on a size mismatch, because the memcpy below reads sizeof wire
    // bytes whatever the response holds.
    ASSERT_EQ (soundSetupBytes.size(), sizeof wire);
    std::memcpy (&wire, soundSetupBytes.data(), sizeof wire);
    Korrim::byteSwapSoundSetupData (&wire, &setup);
    EXPECT_EQ (+setup.track, 3);
    EXPECT_EQ (setup.machineType, 6);
    EXPECT_STREQ (setup.name, "CP 4");
    EXPECT_EQ (+setup.sampleFile.words[0], 0xFFFFFFFFu);
    EXPECT_EQ (setup.velocityMod[1].destination, 20);

    const auto kitSetupBytes = store.read (SimKorrim::kitSetup);
    Korrim::TlAsyncKitSetupData kitWire, kitSetup;
    ASSERT_EQ (kitSetupBytes.size(), sizeof kitWire);
    std::memcpy (&kitWire, kitSetupBytes.data(), sizeof kitWire);
    Korrim::byteSwapKitSetupData (&kitWire, &kitSetup);
    EXPECT_STREQ (kitSetup.name, "NEW KIT");
    EXPECT_EQ (kitSetup.activeScene, -1);

    const auto bankBytes = store.read (SimKorrim::soundBankListing, 3);
    auto bankWire = std::make_unique<Korrim::TlAsyncSoundBankListing>();
    auto bank = std::make_unique<Korrim::TlAsyncSoundBankListing>();
    ASSERT_EQ (bankBytes.size(), sizeof (Korrim::TlAsyncSoundBankListing));
    std::memcpy (bankWire.get(), bankBytes.data(), bankBytes.size());
    Korrim::byteSwapSoundBankListing (bankWire.get(), bank.get());
    // Positions count through banks of 256 sounds: entry 1 of the requested bank 3 is at 3 * 256 +
    // 1 = 769.
    EXPECT_EQ (+bank->entries[1].position, 3 * 256 + 1);
    EXPECT_STREQ (bank->entries[1].name, "BANK SNARE");
    EXPECT_EQ (bank->entries[2].slot, 0xFF);
}

} // namespace
