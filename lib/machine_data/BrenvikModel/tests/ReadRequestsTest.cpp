/*
 * Checks a device read answer in two stages. The decoders turn raw bytes into containers, refuse
 * answers that are too short and ignore bytes past the expected size. The completions take such a
 * container and hand the result to a callback, or return false without a delivery. An answer of a
 * version the upgrade does not handle still passes decoding and is turned away at completion, so
 * both stages are tested with the same fault images. Host-order images give the expected bytes for
 * device-order input, and captured log or storage output confirms why an answer was refused.
 */
#include "brenvik_model/BrenvikReadRequests.h"
#include "brenvik_model/Kit.h"
#include "brenvik_storage/BrenvikParameterIds.h"

#include "sim_brenvik/SimBrenvikImages.h"
#include "storage_common/StorageOutput.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace Brenvik;
using SimBrenvik::Bytes;
using SimBrenvik::Kind;
using SimBrenvik::Order;

// The vector is taken by value, so the caller's image keeps its own size. The added bytes are
// nonzero, running from 0xA0 to 0xA6 for an extra of 7.
Bytes longer (Bytes b, std::size_t extra)
{
    for (std::size_t i = 0; i < extra; ++i)
        b.push_back (static_cast<std::uint8_t> (0xA0 + i));
    return b;
}

int length (const Bytes& b) { return static_cast<int> (b.size()); }

TEST (BrenvikReads, ContainersDecodeFullAndLongAnswersAndRefuseShortOnes)
{
    // Each container has its own type, so a row wraps both the decoding and the comparison in one
    // function; that lets all kinds share one table and one loop.
    struct Case
    {
        Kind kind;
        std::uint32_t version;
        std::function<bool (const Bytes&, const Bytes&)> decodesTo; // (answer, host image)
    };
    // The null test comes first, so a refused answer fails the expectation instead of being read
    // by memcmp. Callers pass the pointer of a temporary, which lives until the whole return
    // expression is done.
    auto same = [] (const void* decoded, const Bytes& host, std::size_t size)
    { return decoded != nullptr && std::memcmp (decoded, host.data(), size) == 0; };
    const Case cases[] = {
        { Kind::sound, 0,
          [&] (const Bytes& a, const Bytes& h)
          {
              auto c = decodeSoundContainer (a.data(), length (a));
              // Bytes 127 to 131 are not converted: the container holds zeros there.
              auto expected = h;
              // The end of the range is exclusive, so +132 clears up to byte 131. The host image
              // is const here, hence the copy.
              std::fill (expected.begin() + 127, expected.begin() + 132, 0);
              return same (c.get(), expected, 160);
          } },
        { Kind::kit, 5, [&] (const Bytes& a, const Bytes& h) { return same (decodeKitContainer (a.data(), length (a)).get(), h, 2560); } },
        { Kind::kit, 2, [&] (const Bytes& a, const Bytes& h) { return same (decodeKitContainer (a.data(), length (a)).get(), h, 2560); } },
        { Kind::fxSetup, 1,
          [&] (const Bytes& a, const Bytes& h) { return same (decodeFxSetupContainer (a.data(), length (a)).get(), h, 108); } },
        { Kind::projectSettings, 3,
          [&] (const Bytes& a, const Bytes& h) { return same (decodeProjectSettings (a.data(), length (a)).get(), h, 2560); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (SimBrenvik::kindName (c.kind));
        // Both images get the same kind, version and last argument, so they should differ in byte
        // order alone and the host one can serve as the expected result.
        const auto device = SimBrenvik::makeImage (c.kind, c.version, Order::device, 4);
        auto host = SimBrenvik::makeImage (c.kind, c.version, Order::host, 4);
        // A kit embeds eight sounds, and each has the same five unconverted bytes. They are
        // cleared at offsets 127 to 131 from the start of every sound, before the 2560 bytes are
        // compared in one go.
        if (c.kind == Kind::kit)
            for (int t = 0; t < 8; ++t)
                std::fill (host.begin() + long (SimBrenvik::kitSoundAt (t) + 127), host.begin() + long (SimBrenvik::kitSoundAt (t) + 132),
                           0);
        EXPECT_TRUE (c.decodesTo (device, host));
        // Seven surplus bytes at the end must neither cause a refusal nor change the decoded
        // container.
        EXPECT_TRUE (c.decodesTo (longer (device, 7), host));
    }

    // The capture starts after the successful decodes, so the count checked at the end belongs to
    // the refusals below.
    Zandorix::LogCapture log;
    const auto sound = SimBrenvik::makeImage (Kind::sound, 0, Order::device);
    EXPECT_EQ (decodeSoundContainer (sound.data(), 100), nullptr);
    EXPECT_EQ (decodeSoundContainer (sound.data(), 0), nullptr);
    EXPECT_EQ (decodeSoundContainer (nullptr, 160), nullptr);
    const auto kit = SimBrenvik::makeImage (Kind::kit, 5, Order::device);
    // One byte short of the full 2560 is already too little.
    EXPECT_EQ (decodeKitContainer (kit.data(), 2559), nullptr);
    // The kit image only supplies readable memory for these three calls. What matters is the
    // length: 107 where 108 are needed, 2000 where 2560 are needed, and 0 where a single byte
    // would do.
    EXPECT_EQ (decodeFxSetupContainer (kit.data(), 107), nullptr);
    EXPECT_EQ (decodeProjectSettings (kit.data(), 2000), nullptr);
    EXPECT_EQ (decodePatternSettings (kit.data(), 0), nullptr);
    EXPECT_TRUE (log.contains ("answer of 100 bytes refused"));
    EXPECT_TRUE (log.contains ("data type 13: answer of 2559 bytes"));
    // Three sound calls, one kit, one effects setup, one settings and one pattern call give 7, so
    // each refusal logs exactly one message with this word.
    EXPECT_EQ (log.count ("refused"), 7u);
}

TEST (BrenvikReads, OtherVersionsDecodeToTheirVersionAlone)
{
    const auto kit6 = SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitVersion6, Order::device);
    auto kit = decodeKitContainer (kit6.data(), length (kit6));
    ASSERT_NE (kit, nullptr);
    EXPECT_EQ (kit->version, 6u);
    // The version takes the first four bytes. Everything after it must be zero, so no field of an
    // unknown layout reaches a reader under a wrong meaning.
    EXPECT_TRUE (std::all_of (kit->bytes + 4, kit->bytes + 2560, [] (std::uint8_t b) { return b == 0; }));

    const auto fx3 = SimBrenvik::makeFaultImage (SimBrenvik::Fault::fxVersion3, Order::device);
    auto fx = decodeFxSetupContainer (fx3.data(), length (fx3));
    EXPECT_EQ (fx->version, 3u);
    EXPECT_TRUE (std::all_of (fx->bytes + 4, fx->bytes + 108, [] (std::uint8_t b) { return b == 0; }));

    const auto sound1 = SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundVersion1, Order::device);
    auto sound = decodeSoundContainer (sound1.data(), length (sound1));
    EXPECT_EQ (sound->v0.version, 1u);
    // The tags stand for the rest of the sound here: they stay zero although the version was taken
    // over.
    EXPECT_EQ (sound->v0.tags, 0u);
}

TEST (BrenvikReads, PatternSettingsAndSetupRecords)
{
    const std::uint8_t answer[] = { 0x85, 0x11 };
    EXPECT_EQ (decodePatternSettings (answer, 1)->patternMuteMask, 0x85);
    // The mask is the first byte alone; the 0x11 behind it is surplus and is ignored.
    EXPECT_EQ (decodePatternSettings (answer, 2)->patternMuteMask, 0x85);
    EXPECT_EQ (ReadRequestTraits<TlAsyncPatternSettingsSetupData>::dataType, 42);

    const auto device = SimBrenvik::makeImage (Kind::soundSetup, 0, Order::device, 2);
    const auto host = SimBrenvik::makeImage (Kind::soundSetup, 0, Order::host, 2);
    auto setup = ReadRequestTraits<TlAsyncSoundSetupData>::decode (device.data(), length (device));
    // A setup record compares over 49 bytes, against 160 for the stored sound container.
    EXPECT_EQ (std::memcmp (setup.get(), host.data(), 49), 0);
    // These numbers tie each record type to its request. The 13 of the kit container is also the
    // one expected in the refusal message for a short kit answer.
    EXPECT_EQ (ReadRequestTraits<TlAsyncSoundSetupData>::dataType, 6);
    EXPECT_EQ (ReadRequestTraits<TlAsyncKitSetupData>::dataType, 15);
    EXPECT_EQ (ReadRequestTraits<kitStorageContainer_t>::dataType, 13);
    EXPECT_EQ (ReadRequestTraits<soundStorageContainer_t>::dataType, 4);
    EXPECT_EQ (ReadRequestTraits<fxSetupStorageContainer_t>::dataType, 9);
    EXPECT_EQ (ReadRequestTraits<projectSettingsStorage_v3_t>::dataType, 24);
}

class Completions : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the parameter maps exist before a Kit is created or
    // asked for a value by its id. The plain decoding tests do without them.
    void SetUp() override { buildParameterMaps(); }
};

TEST_F (Completions, KitAnswersAreUpgradedReadAndDelivered)
{
    Kit kit;
    const auto device = SimBrenvik::makeReadableImage (Kind::kit, 0, Order::device);
    int delivered = 0;
    StorageOutputCapture capture;
    // The count is checked right after the call, so the callback must have run before the
    // completion returned, and only once.
    EXPECT_TRUE (completeUpdateKit (decodeKitContainer (device.data(), length (device)),
                                    [&] (std::shared_ptr<KitRecord> r)
                                    {
                                        ++delivered;
                                        kit.setFromRecord (*r);
                                    }));
    EXPECT_EQ (delivered, 1);
    EXPECT_EQ (capture.text(), "");
    juce::String name;
    kit.getStringValue (Kit_Name, name);
    EXPECT_EQ (name, "KIT 7");
    // The sound index counts from zero while the names in the image count from one, so index 2
    // gives SOUND 3.
    kit.getSound (2).getStringValue (Sound_Name, name);
    EXPECT_EQ (name, "SOUND 3");
    int level = 0;
    kit.getValue (Kit_TrackLevel2, level);
    // The level is expected as 101 * 256 = 25856, that is, 101 in the upper byte of a 16-bit value
    // and zero in the lower.
    EXPECT_EQ (level, 101 * 256);
}

TEST_F (Completions, RefusedAnswersChangeNothing)
{
    Kit kit;
    // One counter is shared by all five completions below, so its zero at the end shows that no
    // callback ran for any of them.
    int delivered = 0;
    StorageOutputCapture capture;
    const auto kit6 = SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitVersion6, Order::device);
    EXPECT_FALSE (completeUpdateKit (decodeKitContainer (kit6.data(), length (kit6)), [&] (auto) { ++delivered; }));
    EXPECT_EQ (capture.text(), "Not fully upgraded! (missing code?)\n");
    // Clearing between the steps lets each exact comparison see only the message of its own
    // completion.
    capture.clear();

    const auto sound1 = SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundVersion1, Order::device);
    EXPECT_FALSE (completeUpdateSound (decodeSoundContainer (sound1.data(), length (sound1)), 3, [&] (int, auto) { ++delivered; }));
    EXPECT_EQ (capture.text(), "Not fully upgraded! (missing code?)\n");
    capture.clear();

    auto settingsImage = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
    // Overwrites the version at offset 0, turning a readable version 3 image into version 4. The
    // number must survive decoding, since the message expected below quotes it.
    SimBrenvik::put32 (settingsImage, 0, 4, Order::device);
    EXPECT_FALSE (
        completeUpdateSettings (decodeProjectSettings (settingsImage.data(), length (settingsImage)), [&] (auto) { ++delivered; }));
    EXPECT_EQ (capture.text(), "ERROR! Serializer::readSettings() Wrong version: 4\n");

    // A null container is what a refused decode returns, so completions must accept it and report
    // false.
    EXPECT_FALSE (completeUpdateKit (nullptr, [&] (auto) { ++delivered; }));
    EXPECT_FALSE (completeUpdateFxSetup (nullptr, [&] (auto) { ++delivered; }));
    EXPECT_EQ (delivered, 0);
    juce::String name;
    kit.getStringValue (Kit_Name, name);
    EXPECT_EQ (name, "NEW KIT");
}

TEST_F (Completions, SoundFxAndSettingsAnswersAreDelivered)
{
    const auto sound = SimBrenvik::makeReadableImage (Kind::sound, 0, Order::device);
    int track = -1;
    std::shared_ptr<SoundRecord> soundRecord;
    EXPECT_TRUE (completeUpdateSound (decodeSoundContainer (sound.data(), length (sound)), 5,
                                      [&] (int t, std::shared_ptr<SoundRecord> r)
                                      {
                                          track = t;
                                          soundRecord = r;
                                      }));
    // The track number is not part of the answer; the completion passes the caller's 5 on to the
    // callback.
    EXPECT_EQ (track, 5);
    ASSERT_NE (soundRecord, nullptr);
    EXPECT_EQ (std::string (soundRecord->name), "SOUND 1");

    const auto fx = SimBrenvik::makeImage (Kind::fxSetup, 1, Order::device);
    std::shared_ptr<FxRecord> fxRecord;
    EXPECT_TRUE (completeUpdateFxSetup (decodeFxSetupContainer (fx.data(), length (fx)), [&] (auto r) { fxRecord = r; }));
    ASSERT_NE (fxRecord, nullptr);
    EXPECT_EQ (fxRecord->params[25], 8192); // the compressor defaults of the upgrade

    const auto settings = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
    std::shared_ptr<SettingsRecord> settingsRecord;
    EXPECT_TRUE (completeUpdateSettings (decodeProjectSettings (settings.data(), length (settings)), [&] (auto r) { settingsRecord = r; }));
    ASSERT_NE (settingsRecord, nullptr);
    EXPECT_EQ (settingsRecord->globalTempo, SimBrenvik::readableTempo);

    std::shared_ptr<TlAsyncPatternSettingsSetupData> pattern;
    const std::uint8_t one[] = { 0x03 };
    // Pattern settings go to the callback as the decoded object itself, with no separate record
    // type.
    EXPECT_TRUE (completePassThrough<TlAsyncPatternSettingsSetupData> (decodePatternSettings (one, 1), [&] (auto p) { pattern = p; }));
    EXPECT_EQ (pattern->patternMuteMask, 3);
    EXPECT_FALSE (completePassThrough<TlAsyncPatternSettingsSetupData> (nullptr, [&] (auto p) { pattern = p; }));
}

} // namespace
