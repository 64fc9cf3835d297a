/*
 * Checks the readers that turn host-order storage records into working records: settings, sounds,
 * FX setups and kits, and the default records that replace parts which can't be read. Most tests
 * take a device image from the simulator, change a few bytes, convert it to host order through a
 * helper, read it into a cleared record, and compare fields and printed text. Values out of range
 * are replaced by the field's default and reported, and the read still succeeds. A wrong version
 * or a null pointer makes the read fail, the first with a message, the second without.
 */
#include "brenvik_storage/BrenvikSerializer.h"

#include "BrenvikTestSupport.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace BrenvikTest;
using Brenvik::SettingsRecord;
using SimBrenvik::Kind;
using SimBrenvik::Order;

// Registration happens during static initialisation, so the environment is set up before the first
// test. gtest owns the object, and the variable only gives the call a place to run.
const auto* const maps = ::testing::AddGlobalTestEnvironment (new MapsBuilt);

// Name fields are 16 bytes and a full one has no NUL, so the length has to be limited to 16 to
// avoid reading past the field.
std::string nameOf (const char* field) { return std::string (field, strnlen (field, 16)); }

// ---- settings

TEST (BrenvikSerializer, ReadableSettingsReadWithoutAWord)
{
    const auto device = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device, 5);
    // Made from the same seed as the device image, so it gives the expected values without going
    // through the converter.
    const auto host = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::host, 5);
    auto src = hostSettings (device);
    // Starts from a cleared record, so a field the reader skips stays zero and is not mistaken for
    // a value it read.
    auto dst = cleared<SettingsRecord>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
    // A record whose values are all in range must give no output at all.
    EXPECT_EQ (capture.text(), "");
    EXPECT_EQ (dst->globalTempo, SimBrenvik::readableTempo);
    EXPECT_EQ (dst->activeTrack, 5);
    EXPECT_EQ (dst->activePattern, 17);
    EXPECT_EQ (dst->clickVolume, 100);
    EXPECT_EQ (dst->midiAutoChannel, 10);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (dst->midiChannel[i], 15 - i) << i;
    // The FX channel follows the 16 track channels: the stored bytes start at 26, and 26 + 16 = 42
    // is its place.
    EXPECT_EQ (dst->midiChannel[Brenvik::FX_TRACK], 14);
    EXPECT_EQ (dst->midiMuteOutputConf, 2);
    EXPECT_EQ (dst->stepRecordMode, 1);
    EXPECT_EQ (dst->samplerThreshold, 77);
    // These two come from one stored byte, the high four bits giving prePostMode and the low four
    // internalOutputMode, so 1 and 2 correspond to 0x12.
    EXPECT_EQ (dst->prePostMode, 1);
    EXPECT_EQ (dst->internalOutputMode, 2);
    EXPECT_EQ (dst->usb_to_main_volume, 2);
    EXPECT_EQ (dst->track_mute_from_main_mask, SimBrenvik::readableMainMask);
    EXPECT_EQ (dst->track_mute_from_fx_mask, SimBrenvik::readableFxMask);
    // The mute mask is taken without a range check and is signed, so the image's 16 bits are cast
    // the same way before comparing.
    EXPECT_EQ (dst->trackMuteMask, static_cast<std::int16_t> (SimBrenvik::get16 (host, 12, Order::host)));
    EXPECT_EQ (dst->trackSoloMask, 0);
    // Samples the first, second, middle and last of 128 slots. With 16 bytes each from byte 70
    // they end at 70 + 2048 = 2118, where the next setting is stored.
    for (int n : { 0, 1, 64, 127 })
    {
        EXPECT_EQ (dst->sampleSlots[n].sampleId, SimBrenvik::get32 (host, SimBrenvik::settingsSampleSlotAt (n), Order::host));
        EXPECT_EQ (dst->sampleSlots[n].reserved, SimBrenvik::get32 (host, SimBrenvik::settingsSampleSlotAt (n) + 12, Order::host));
    }
}

// One change to a readable record with its effect. The text must match exactly, so an empty output
// also states that no warning appears.
struct SettingsCase
{
    const char* what;
    std::function<void (SimBrenvik::Bytes&)> store; // into a device image
    // Widening to 32 bits lets signed and unsigned fields of different sizes share one signature,
    // and lets a case combine two fields in one number.
    std::function<std::int32_t (const SettingsRecord&)> field;
    std::int32_t expected;
    std::string output;
};

// Takes an int, so that cases can write negative values directly: -1 is stored as 0xFF.
void put8 (SimBrenvik::Bytes& b, std::size_t at, int v) { SimBrenvik::put8 (b, at, static_cast<std::uint8_t> (v)); }

TEST (BrenvikSerializer, SettingsRangeChecks)
{
    // Makes a function that writes one byte. Offset and value are captured by value, because the
    // parameters are gone by the time the case runs.
    auto byte = [] (std::size_t at, int v) { return [at, v] (SimBrenvik::Bytes& b) { put8 (b, at, v); }; };
    // The same for 16-bit values, written in device order since they go into the image before it
    // is converted.
    auto word = [] (std::size_t at, int v)
    { return [at, v] (SimBrenvik::Bytes& b) { SimBrenvik::put16 (b, at, static_cast<std::uint16_t> (v), Order::device); }; };
    const std::string w = "WARNING: '";
    // A bad value gives the default, not the nearest limit: tempo 3599 becomes 14400, not 3600.
    // Tempo 36000 exceeds 32767, so it passes only if the field is read as unsigned. The tempo,
    // the masks and the nibble byte have no entry in the byte table of the next test.
    const SettingsCase cases[] = {
        { "tempo below", word (4, 3599), [] (auto& r) { return r.globalTempo; }, 14400, w + "src->globalTempo' < min value 3600\n" },
        { "tempo above", word (4, 36001), [] (auto& r) { return r.globalTempo; }, 14400, w + "src->globalTempo' > max value 36000\n" },
        { "tempo high but unsigned", word (4, 36000), [] (auto& r) { return r.globalTempo; }, 36000, "" },
        { "pattern negative", byte (11, -1), [] (auto& r) { return r.activePattern; }, 0, w + "src->activePattern' < min value 0\n" },
        { "pattern 127 (lower bound only)", byte (11, 127), [] (auto& r) { return r.activePattern; }, 127, "" },
        { "click volume negative", byte (22, -5), [] (auto& r) { return r.clickVolume; }, 64, w + "src->clickVolume' < min value 0\n" },
        { "click numerator", byte (19, 16), [] (auto& r) { return r.clickNumerator; }, 3, w + "src->clickNumerator' > max value 15\n" },
        { "auto channel", byte (25, 16), [] (auto& r) { return r.midiAutoChannel; }, 9, w + "src->midiAutoChannel' > max value 15\n" },
        { "audio track channel", byte (26 + 3, 16), [] (auto& r) { return r.midiChannel[3]; }, 3,
          w + "src->midiChannel[3]' > max value 15\n" },
        { "MIDI track channel", byte (26 + 12, -2), [] (auto& r) { return r.midiChannel[12]; }, -1,
          w + "src->midiChannel[12]' < min value -1\n" },
        { "FX channel", byte (42, 16), [] (auto& r) { return r.midiChannel[Brenvik::FX_TRACK]; }, 8,
          w + "src->midiChannel[FX_TRACK]' > max value 15\n" },
        { "pre/post 0x11", byte (2118, 0x11), [] (auto& r) { return r.prePostMode * 10 + r.internalOutputMode; }, 11, "" },
        { "pre/post 0x13", byte (2118, 0x13), [] (auto& r) { return r.prePostMode * 10 + r.internalOutputMode; }, 11,
          w + "src->pre_post_and_internal_output_mode & 15' > max value 2\n" },
        { "pre/post 0x25", byte (2118, 0x25), [] (auto& r) { return r.prePostMode * 10 + r.internalOutputMode; }, 1,
          w + "src->pre_post_and_internal_output_mode >> 4' > max value 1\n" + w +
              "src->pre_post_and_internal_output_mode & 15' > max value 2\n" },
        { "pre/post 0xF1 (negative high nibble)", byte (2118, 0xF1), [] (auto& r) { return r.prePostMode * 10 + r.internalOutputMode; }, 1,
          w + "src->pre_post_and_internal_output_mode >> 4' < min value 0\n" },
        { "sampler threshold negative", byte (68, -1), [] (auto& r) { return r.samplerThreshold; }, 0,
          w + "src->samplerThreshold' < min value 0\n" },
        { "main mask -1 refused", word (2120, 0xFFFF), [] (auto& r) { return r.track_mute_from_main_mask; }, 0,
          w + "src->track_mute_from_main_mask' < min value 0\n" },
        { "main mask 1024", word (2120, 1024), [] (auto& r) { return r.track_mute_from_main_mask; }, 0,
          w + "src->track_mute_from_main_mask' > max value 1023\n" },
        { "main mask 1023", word (2120, 1023), [] (auto& r) { return r.track_mute_from_main_mask; }, 1023, "" },
        { "FX mask 512", word (2122, 512), [] (auto& r) { return r.track_mute_from_fx_mask; }, 0,
          w + "src->track_mute_from_fx_mask' > max value 511\n" },
        { "solo mask always 0", word (14, 0x7FFF), [] (auto& r) { return r.trackSoloMask; }, 0, "" },
        { "mute mask unchecked", word (12, 0xFFFF), [] (auto& r) { return r.trackMuteMask; }, -1, "" },
        { "step record", byte (2124, 2), [] (auto& r) { return r.stepRecordMode; }, 0, w + "src->stepRecordMode' > max value 1\n" },
    };
    // The pre/post cases join two nibbles as tens and units. For 0x25 the high nibble 2 becomes 0
    // and the low nibble 5 becomes 1, giving 1. The byte is signed, so 0xF1 is -15 and shifted
    // right by four gives -1, which fails the lower bound.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
        // The change is made to the device image, so the value passes through the byte order
        // conversion as a stored record would.
        c.store (device);
        auto src = hostSettings (device);
        auto dst = cleared<SettingsRecord>();
        StorageOutputCapture capture;
        // Out-of-range values do not make the read fail; the warning is the only sign that a value
        // was replaced.
        EXPECT_TRUE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
        EXPECT_EQ (c.field (*dst), c.expected);
        EXPECT_EQ (capture.text(), c.output);
    }
}

// Each byte field of the settings record at its place, with its range and the default that replaces a
// value outside it; "lower bound only" fields are signed bytes that cannot exceed their maximum.
TEST (BrenvikSerializer, EverySettingsByteHasItsPlaceRangeAndDefault)
{
    // Describes one byte field by its place and rule, from which the loop below derives the values
    // to store and the results to expect.
    struct Check
    {
        // Becomes part of the expected warning after "src->", so it has to match the name the
        // reader prints, brackets included.
        const char* name;
        std::size_t offset;
        int minimum, maximum;
        // Set where the maximum is 127. One more would be 128, which a signed byte holds as -128,
        // so it would fail the lower bound and not the upper.
        bool lowerBoundOnly;
        int defaultValue;
        std::function<std::int32_t (const SettingsRecord&)> field;
    };
    const Check checks[] = {
        { "patternTempoEnabled", 6, 0, 1, false, 1, [] (const SettingsRecord& r) { return r.patternTempoEnabled; } },
        { "activeTrack", 7, 0, 15, false, 0, [] (const SettingsRecord& r) { return r.activeTrack; } },
        { "activeParamPage", 8, 0, 7, false, 0, [] (const SettingsRecord& r) { return r.activeParamPage; } },
        { "activeScalePage", 9, 0, 3, false, 0, [] (const SettingsRecord& r) { return r.activeScalePage; } },
        { "activeBank", 10, 0, 7, false, 0, [] (const SettingsRecord& r) { return r.activeBank; } },
        { "activePattern", 11, 0, 127, true, 0, [] (const SettingsRecord& r) { return r.activePattern; } },
        { "midiTurboSpeed", 16, 0, 11, false, 0, [] (const SettingsRecord& r) { return r.midiTurboSpeed; } },
        { "gridMode", 17, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.gridMode; } },
        { "clickEnabled", 18, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.clickEnabled; } },
        { "clickNumerator", 19, 0, 15, false, 3, [] (const SettingsRecord& r) { return r.clickNumerator; } },
        { "clickDenominator", 20, 0, 4, false, 2, [] (const SettingsRecord& r) { return r.clickDenominator; } },
        { "clickPreroll", 21, 0, 16, false, 0, [] (const SettingsRecord& r) { return r.clickPreroll; } },
        { "clickVolume", 22, 0, 127, true, 64, [] (const SettingsRecord& r) { return r.clickVolume; } },
        { "clickTonalEnabled", 23, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.clickTonalEnabled; } },
        { "clickPitch", 24, 0, 127, true, 64, [] (const SettingsRecord& r) { return r.clickPitch; } },
        { "midiAutoChannel", 25, -1, 15, false, 9, [] (const SettingsRecord& r) { return r.midiAutoChannel; } },
        { "midiChannel[FX_TRACK]", 42, -1, 15, false, 8, [] (const SettingsRecord& r) { return r.midiChannel[Brenvik::FX_TRACK]; } },
        { "midiProgramChangeRxChannel", 43, -1, 15, false, -1, [] (const SettingsRecord& r) { return r.midiProgramChangeRxChannel; } },
        { "midiProgramChangeTxChannel", 44, -1, 15, false, -1, [] (const SettingsRecord& r) { return r.midiProgramChangeTxChannel; } },
        { "midiOutPortCfg", 45, 0, 2, false, 0, [] (const SettingsRecord& r) { return r.midiOutPortCfg; } },
        { "midiThruPortCfg", 46, 0, 2, false, 0, [] (const SettingsRecord& r) { return r.midiThruPortCfg; } },
        { "midiInputFilter", 47, 0, 3, false, 3, [] (const SettingsRecord& r) { return r.midiInputFilter; } },
        { "midiOutputFilter", 48, 0, 3, false, 1, [] (const SettingsRecord& r) { return r.midiOutputFilter; } },
        { "midiEncoderOutputType", 49, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiEncoderOutputType; } },
        { "midiSyncIn", 50, 0, 1, false, 1, [] (const SettingsRecord& r) { return r.midiSyncIn; } },
        { "midiSyncOut", 51, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiSyncOut; } },
        { "midiTransportIn", 52, 0, 1, false, 1, [] (const SettingsRecord& r) { return r.midiTransportIn; } },
        { "midiTransportOut", 53, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiTransportOut; } },
        { "midiProgramChangeIn", 54, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiProgramChangeIn; } },
        { "midiProgramChangeOut", 55, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiProgramChangeOut; } },
        { "midiNoteInputEnabled", 56, 0, 1, false, 1, [] (const SettingsRecord& r) { return r.midiNoteInputEnabled; } },
        { "midiParamInputEnabled", 57, 0, 1, false, 1, [] (const SettingsRecord& r) { return r.midiParamInputEnabled; } },
        { "midiNoteOutputConf", 60, 0, 2, false, 1, [] (const SettingsRecord& r) { return r.midiNoteOutputConf; } },
        { "midiEncoderOutputConf", 62, 0, 2, false, 1, [] (const SettingsRecord& r) { return r.midiEncoderOutputConf; } },
        { "midiMuteOutputConf", 63, 0, 2, false, 1, [] (const SettingsRecord& r) { return r.midiMuteOutputConf; } },
        { "midiOutputToTrkChannel", 64, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.midiOutputToTrkChannel; } },
        { "quantizedLiveRecord", 66, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.quantizedLiveRecord; } },
        { "stepRecordMode", 2124, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.stepRecordMode; } },
        { "samplerSource", 67, 0, 8, false, 2, [] (const SettingsRecord& r) { return r.samplerSource; } },
        { "samplerThreshold", 68, 0, 127, true, 0, [] (const SettingsRecord& r) { return r.samplerThreshold; } },
        { "samplerMonitor", 69, 0, 1, false, 0, [] (const SettingsRecord& r) { return r.samplerMonitor; } },
        { "usb_to_main_volume", 2119, 0, 3, false, 0, [] (const SettingsRecord& r) { return r.usb_to_main_volume; } },
    };
    for (const auto& c : checks)
    {
        SCOPED_TRACE (c.name);
        struct Stored
        {
            int value, expected;
            std::string output;
        };
        const std::string warning = std::string ("WARNING: 'src->") + c.name + "'";
        // Both limits must pass without a word, and the value just below the minimum must give the
        // default. For activeTrack, with 0 to 15 and default 0, the values are 0, 15, -1 and, from
        // the step below, 16.
        std::vector<Stored> stored = { { c.minimum, c.minimum, "" },
                                       { c.maximum, c.maximum, "" },
                                       { c.minimum - 1, c.defaultValue, warning + " < min value " + std::to_string (c.minimum) + "\n" } };
        if (!c.lowerBoundOnly)
            stored.push_back ({ c.maximum + 1, c.defaultValue, warning + " > max value " + std::to_string (c.maximum) + "\n" });
        for (const auto& s : stored)
        {
            SCOPED_TRACE (s.value);
            // A new image for each value, so one stored value can't affect the next.
            auto device = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
            put8 (device, c.offset, s.value);
            auto src = hostSettings (device);
            auto dst = cleared<SettingsRecord>();
            StorageOutputCapture capture;
            EXPECT_TRUE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
            EXPECT_EQ (c.field (*dst), s.expected);
            EXPECT_EQ (capture.text(), s.output);
        }
    }
}

// Stores a bad channel in one track at a time and checks the replacement as well as all the other
// channels, which a wrong index in the reader would disturb.
TEST (BrenvikSerializer, EveryTracksMidiChannelOutOfRangeGetsItsOwnDefault)
{
    // The audio tracks default to their own channel, the MIDI tracks to OFF.
    const int defaults[16] = { 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1 };
    // Holds the channels of an unchanged image as the reference for the tracks that are not
    // modified.
    auto plain = cleared<SettingsRecord>();
    {
        auto src = hostSettings (SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device));
        ASSERT_TRUE (Brenvik::Serializer::readSettings (plain.get(), src.get()));
    }
    // 16 is the first value above the range and -2 the first below it, as -1 is a legal channel.
    // That makes two reads for each of the 16 tracks.
    for (int track = 0; track < 16; ++track)
        for (const auto& [stored, bound] : { std::pair<int, const char*> { 16, "' > max value 15\n" }, { -2, "' < min value -1\n" } })
        {
            SCOPED_TRACE ("track " + std::to_string (track) + " stores " + std::to_string (stored));
            auto device = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
            put8 (device, 26 + (std::size_t) track, stored);
            auto src = hostSettings (device);
            auto dst = cleared<SettingsRecord>();
            StorageOutputCapture capture;
            EXPECT_TRUE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
            EXPECT_EQ (dst->midiChannel[track], defaults[track]);
            EXPECT_EQ (capture.text(), "WARNING: 'src->midiChannel[" + std::to_string (track) + "]" + bound);
            for (int other = 0; other < 16; ++other)
                if (other != track)
                {
                    EXPECT_EQ (dst->midiChannel[other], plain->midiChannel[other]) << "track " << other << " keeps its stored channel";
                }
            // The FX channel is stored right after the last track's byte, so it is checked
            // separately from the loop.
            EXPECT_EQ (dst->midiChannel[Brenvik::FX_TRACK], plain->midiChannel[Brenvik::FX_TRACK]);
        }
}

// Puts several bad values into one image. The warnings must come in the order of the fields, here
// those stored at bytes 4, 29, 42 and 2118.
TEST (BrenvikSerializer, SettingsFaultImageReportsInFieldOrder)
{
    auto src = hostSettings (SimBrenvik::makeFaultImage (SimBrenvik::Fault::settingsOutOfRange, Order::device));
    auto dst = cleared<SettingsRecord>();
    StorageOutputCapture capture;
    EXPECT_TRUE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
    const auto& text = capture.text();
    const auto tempo = text.find ("'src->globalTempo' > max value 36000");
    const auto channel = text.find ("'src->midiChannel[3]' > max value 15");
    const auto fx = text.find ("'src->midiChannel[FX_TRACK]' < min value -1");
    const auto prePost = text.find ("'src->pre_post_and_internal_output_mode >> 4' > max value 1");
    // The positions are asserted first because npos is the largest value: a missing message would
    // otherwise count as one that comes very late.
    ASSERT_NE (tempo, std::string::npos);
    ASSERT_NE (channel, std::string::npos);
    ASSERT_NE (fx, std::string::npos);
    ASSERT_NE (prePost, std::string::npos);
    EXPECT_LT (tempo, channel);
    EXPECT_LT (channel, fx);
    EXPECT_LT (fx, prePost);
    // The replacements do not influence one another: each field gets its own default although
    // others in the record are bad too.
    EXPECT_EQ (dst->globalTempo, 14400);
    EXPECT_EQ (dst->midiChannel[3], 3);
    EXPECT_EQ (dst->midiChannel[Brenvik::FX_TRACK], 8);
}

// A reader accepts one version and refuses others with a line that names the version it found. The
// settings and sound parts also check that the destination was left as it was.
TEST (BrenvikSerializer, WrongVersionsAreRefusedWithTheirLine)
{
    {
        auto device = SimBrenvik::makeReadableImage (Kind::projectSettings, 3, Order::device);
        // The version is the first 32-bit word of the record, so it can be overwritten without
        // touching another field.
        SimBrenvik::put32 (device, 0, 2, Order::device);
        auto src = hostSettings (device);
        auto dst = cleared<SettingsRecord>();
        StorageOutputCapture capture;
        EXPECT_FALSE (Brenvik::Serializer::readSettings (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readSettings() Wrong version: 2\n");
        // Still the cleared value and not the default 14400, so the reader gave up before storing
        // the tempo.
        EXPECT_EQ (dst->globalTempo, 0);
    }
    {
        auto src = hostSound (SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundVersion1, Order::device));
        auto dst = cleared<Brenvik::SoundRecord>();
        StorageOutputCapture capture;
        EXPECT_FALSE (Brenvik::Serializer::readSound (dst.get(), &src->v0));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readSound() Wrong version: 1\n");
        EXPECT_EQ (dst->tags, 0u);
    }
    {
        // The image is otherwise readable, so the version alone causes the refusal. readKit() does
        // not upgrade an older kit by itself.
        auto src = hostKit (SimBrenvik::makeReadableImage (Kind::kit, 4, Order::device));
        auto dst = cleared<Brenvik::KitRecord>();
        StorageOutputCapture capture;
        EXPECT_FALSE (Brenvik::Serializer::readKit (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readKit() Wrong version: 4\n");
    }
    {
        // Readers take FX setups of version 2, as the slot test further down shows, so version 1
        // is refused here.
        auto device = SimBrenvik::makeImage (Kind::fxSetup, 1, Order::device);
        auto src = hostFx (device);
        auto dst = cleared<Brenvik::FxRecord>();
        StorageOutputCapture capture;
        EXPECT_FALSE (Brenvik::Serializer::readFxParams (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readFxParams() Wrong version: 1\n");
    }
}

// A null in either place returns false before anything is printed, which sets it apart from a
// wrong version. The same holds for the default makers, the name check and the upgrade functions.
TEST (BrenvikSerializer, NullArgumentsAreRefusedSilently)
{
    Brenvik::projectSettingsStorage_v3_t settings {};
    Brenvik::kitStorageContainer_t kit {};
    Brenvik::soundStorage_v0_t sound {};
    Brenvik::fxSetupStorageContainer_t fx {};
    // Four pairs, matching the four modulation entries of a sound.
    Brenvik::modulationAssignment_t pairs[4] {};
    auto settingsRecord = cleared<SettingsRecord>();
    auto kitRecord = cleared<Brenvik::KitRecord>();
    Brenvik::SoundRecord soundRecord {};
    Brenvik::FxRecord fxRecord {};
    Brenvik::ModulationAssignment assignments[4] {};
    // One capture spans all the calls, so a message from any of them fails the comparison at the
    // end.
    StorageOutputCapture capture;
    using namespace Brenvik::Serializer;
    EXPECT_FALSE (readSettings (nullptr, &settings));
    EXPECT_FALSE (readSettings (settingsRecord.get(), nullptr));
    EXPECT_FALSE (readKit (nullptr, &kit));
    EXPECT_FALSE (readKit (kitRecord.get(), nullptr));
    EXPECT_FALSE (readSound (nullptr, &sound));
    EXPECT_FALSE (readSound (&soundRecord, nullptr));
    EXPECT_FALSE (readFxParams (nullptr, &fx));
    EXPECT_FALSE (readFxParams (&fxRecord, nullptr));
    EXPECT_FALSE (readModulationAssignments (nullptr, pairs));
    EXPECT_FALSE (readModulationAssignments (assignments, nullptr));
    EXPECT_FALSE (Brenvik::makeDefaultSoundRecord (nullptr, 0));
    EXPECT_FALSE (Brenvik::makeDefaultFxRecord (nullptr));
    EXPECT_FALSE (Brenvik::makeDefaultMidiTrackRecord (nullptr));
    EXPECT_FALSE (Brenvik::checkName (nullptr));
    EXPECT_FALSE (upgradeKit (nullptr));
    EXPECT_FALSE (upgradeFxSetup (nullptr));
    EXPECT_EQ (capture.text(), "");
}

// ---- names

TEST (BrenvikSerializer, NameCharacters)
{
    // 26 letters, 9 further single-byte characters, 10 digits and 15 signs including the space
    // make 60. The bytes above 127 are escapes, so the encoding of the source text does not
    // matter. The literal is split before the digits because a hex escape would otherwise take
    // them in as part of its number.
    const std::string accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC5\xC4\xD6\xDC\xDF\xC6\xD8\xC7\xD1"
                                 "0123456789~!@#$%^&()_+-= ";
    ASSERT_EQ (accepted.size(), 60u);
    int count = 0;
    // Starts at 1 because a zero byte ends the name and is covered by the empty name below.
    for (int c = 1; c < 256; ++c)
    {
        // The rest of the array is zero, so the name consists of this one character.
        char name[16] = { static_cast<char> (c) };
        const bool ok = Brenvik::checkName (name);
        EXPECT_EQ (ok, accepted.find (static_cast<char> (c)) != std::string::npos) << c;
        count += ok ? 1 : 0;
    }
    EXPECT_EQ (count, 60);

    // An empty name is valid. The readers keep it and do not put the default name in its place.
    char empty[16] = {};
    EXPECT_TRUE (Brenvik::checkName (empty));
    char full[16];
    // All 16 bytes are used, so the check has to stop at the field's length and not look for a
    // NUL.
    std::memcpy (full, "ABCDEFGHIJKLMNOP", 16); // no NUL
    EXPECT_TRUE (Brenvik::checkName (full));
    char endsAtNul[16] = { 'A', 'B', 0, 'c', 'd' }; // what follows the NUL is not read
    EXPECT_TRUE (Brenvik::checkName (endsAtNul));
    // One character outside the set is enough to refuse the whole name, here the lower-case
    // letters after a valid capital.
    char lower[16] = { 'K', 'i', 'c', 'k' };
    EXPECT_FALSE (Brenvik::checkName (lower));
}

// ---- sounds

TEST (BrenvikSerializer, ReadableSoundReadsEveryField)
{
    // Expected values come straight from the host image by byte offset, so the test does not
    // depend on the storage structs for them.
    const auto host = SimBrenvik::makeReadableImage (Kind::sound, 0, Order::host, 3);
    auto src = hostSound (SimBrenvik::makeReadableImage (Kind::sound, 0, Order::device, 3));
    auto dst = cleared<Brenvik::SoundRecord>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Brenvik::Serializer::readSound (dst.get(), &src->v0));
    EXPECT_EQ (capture.text(), "");
    EXPECT_EQ (dst->tags, SimBrenvik::get32 (host, 8, Order::host));
    EXPECT_EQ (nameOf (dst->name), "SOUND 1");
    // 33 words are stored from byte 28, so slot k is at 28 + 2 * k and the last one, slot 32, at
    // 92.
    for (int k = 0; k <= 32; ++k)
        EXPECT_EQ (static_cast<std::uint16_t> (dst->params[k]),
                   SimBrenvik::get16 (host, 28 + 2 * static_cast<std::size_t> (k), Order::host))
            << k;
    // The working record has 35 slots but the stored sound fills 33, so the last two stay zero.
    EXPECT_EQ (dst->params[33], 0);
    EXPECT_EQ (dst->params[34], 0);
    // The LFO destination sits in the high byte, so 0x0A00 is destination 10.
    EXPECT_EQ (dst->params[4], 0x0A00);
    EXPECT_EQ (dst->machineType, 0);
    EXPECT_EQ (dst->velocityVolMode, 0);
    EXPECT_EQ (dst->envResetMask, 2);
    // Amounts are stored as signed bytes and scaled by 256 when read, so a stored 3 becomes 768
    // and -2 becomes -512. Destinations are slot numbers and are not scaled.
    const int amounts[4] = { 3 * 256, -2 * 256, 5 * 256, 256 };
    const int destinations[4] = { 7, 18, 32, 0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (dst->modulation[i].amount, amounts[i]);
        EXPECT_EQ (dst->modulation[i].destination, destinations[i]);
    }
    // The sample information takes 16 bytes from 132, right after the gap that the byte order
    // conversion leaves alone.
    EXPECT_EQ (dst->sample.sampleId, SimBrenvik::get32 (host, 132, Order::host));
    EXPECT_EQ (dst->sample.fileHash, SimBrenvik::get32 (host, 136, Order::host));
    EXPECT_EQ (dst->sample.fileSize, SimBrenvik::get32 (host, 140, Order::host));
    EXPECT_EQ (dst->sample.reserved, SimBrenvik::get32 (host, 144, Order::host));
}

TEST (BrenvikSerializer, SoundFieldsOutsideTheirRules)
{
    // Holds a function with expectations in place of one number, since these cases check names as
    // well as integers.
    struct Case
    {
        const char* what;
        std::function<void (SimBrenvik::Bytes&)> store;
        std::function<void (const Brenvik::SoundRecord&)> check;
        std::string output;
    };
    const std::string w = "WARNING: '";
    // The rules differ by field. The machine type has an upper limit only, so -1 is kept while 2
    // becomes 0. A name with a bad character is replaced as a whole by "SOUND" without a message.
    // The LFO destination is not checked: 0x2801, destination 40 with a low byte of 1, arrives
    // unchanged.
    const Case cases[] = {
        { "machine type 2", [] (auto& b) { put8 (b, 124, 2); }, [] (auto& r) { EXPECT_EQ (r.machineType, 0); },
          w + "src->setupParameters.machineType' > max value 1\n" },
        { "machine type -1 accepted", [] (auto& b) { put8 (b, 124, -1); }, [] (auto& r) { EXPECT_EQ (r.machineType, -1); }, "" },
        { "velocity mode 2", [] (auto& b) { put8 (b, 125, 2); }, [] (auto& r) { EXPECT_EQ (r.velocityVolMode, 1); },
          w + "src->setupParameters.velocityVolMode' > max value 1\n" },
        { "reset mask 4", [] (auto& b) { put8 (b, 126, 4); }, [] (auto& r) { EXPECT_EQ (r.envResetMask, 0); },
          w + "src->setupParameters.envResetMask' > max value 3\n" },
        { "reset mask -1", [] (auto& b) { put8 (b, 126, -1); }, [] (auto& r) { EXPECT_EQ (r.envResetMask, 0); },
          w + "src->setupParameters.envResetMask' < min value 0\n" },
        { "lower-case name", [] (auto& b) { SimBrenvik::putName (b, 12, "Kick"); }, [] (auto& r) { EXPECT_EQ (nameOf (r.name), "SOUND"); },
          "" },
        { "empty name", [] (auto& b) { SimBrenvik::putName (b, 12, ""); }, [] (auto& r) { EXPECT_EQ (nameOf (r.name), ""); }, "" },
        { "16-character name", [] (auto& b) { SimBrenvik::putName (b, 12, "ABCDEFGHIJKLMNOP"); },
          [] (auto& r) { EXPECT_EQ (nameOf (r.name), "ABCDEFGHIJKLMNOP"); }, "" },
        { "LFO destination 40 kept", [] (auto& b) { SimBrenvik::put16 (b, 28 + 8, 0x2801, Order::device); },
          [] (auto& r) { EXPECT_EQ (r.params[4], 0x2801); }, "" },
        { "LFO destination 32 with a low byte", [] (auto& b) { SimBrenvik::put16 (b, 28 + 8, 0x2007, Order::device); },
          [] (auto& r) { EXPECT_EQ (r.params[4], 0x2007); }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = SimBrenvik::makeReadableImage (Kind::sound, 0, Order::device);
        c.store (device);
        auto src = hostSound (device);
        auto dst = cleared<Brenvik::SoundRecord>();
        StorageOutputCapture capture;
        // None of these cases makes the read fail, whether the value is replaced or kept.
        EXPECT_TRUE (Brenvik::Serializer::readSound (dst.get(), &src->v0));
        c.check (*dst);
        EXPECT_EQ (capture.text(), c.output);
    }
}

TEST (BrenvikSerializer, SoundWithoutSampleSlotAndModulationOutsideTheSlots)
{
    {
        auto src = hostSound (SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundWithoutSlot, Order::device));
        auto dst = cleared<Brenvik::SoundRecord>();
        ASSERT_TRUE (Brenvik::Serializer::readSound (dst.get(), &src->v0));
        // A sample id with all bits set stands for no sample slot. The default sound uses the same
        // value, and the remaining fields are zero with it.
        EXPECT_EQ (dst->sample.sampleId, 0xFFFFFFFFu);
        EXPECT_EQ (dst->sample.fileHash, 0u);
        EXPECT_EQ (dst->sample.fileSize, 0u);
        EXPECT_EQ (dst->sample.reserved, 0u);
    }
    {
        auto src = hostSound (SimBrenvik::makeFaultImage (SimBrenvik::Fault::soundModulationOut, Order::device));
        auto dst = cleared<Brenvik::SoundRecord>();
        ASSERT_TRUE (Brenvik::Serializer::readSound (dst.get(), &src->v0));
        // The amount survives even though its destination is out of range: -5 * 256 = -1280.
        EXPECT_EQ (dst->modulation[0].amount, -1280);
        EXPECT_EQ (dst->modulation[0].destination, 0); // 40
        EXPECT_EQ (dst->modulation[1].destination, 0); // -3
        // 32 is the last slot a stored sound fills, and it is still accepted as a destination.
        EXPECT_EQ (dst->modulation[2].destination, 32);
    }
}

// ---- FX setups

TEST (BrenvikSerializer, FxStorageIndexesMoveToTheirSlots)
{
    // A plain image will do in place of a readable one, because the parameter words are copied
    // without range checks and no warning is expected.
    const auto host = SimBrenvik::makeImage (Kind::fxSetup, 2, Order::host, 9);
    auto src = hostFx (SimBrenvik::makeImage (Kind::fxSetup, 2, Order::device, 9));
    auto dst = cleared<Brenvik::FxRecord>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Brenvik::Serializer::readFxParams (dst.get(), src.get()));
    EXPECT_EQ (capture.text(), "");
    // Reads stored word j from the host image. The words follow the 4-byte version, so word 1 is
    // at byte 6 and word 26 at byte 56.
    auto stored = [&] (int j)
    { return static_cast<std::int16_t> (SimBrenvik::get16 (host, 4 + 2 * static_cast<std::size_t> (j), Order::host)); };
    // Word 0 keeps its index while words 1 to 26 move up by 8, so word 1 lands in slot 9 and word
    // 26 in slot 34. The slots between are cleared, which agrees with the FX map, where they have
    // no row.
    EXPECT_EQ (dst->params[0], stored (0));
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ (dst->params[slot], 0) << slot;
    for (int j = 1; j <= 26; ++j)
        EXPECT_EQ (dst->params[j + 8], stored (j)) << j;
}

// ---- kits

TEST (BrenvikSerializer, ReadableKitReadsEveryPart)
{
    // Another seed than in the sound and settings tests. The host image again supplies the values
    // that are not fixed by the readable image.
    const auto host = SimBrenvik::makeReadableImage (Kind::kit, 5, Order::host, 11);
    auto src = hostKit (SimBrenvik::makeReadableImage (Kind::kit, 5, Order::device, 11));
    auto dst = cleared<Brenvik::KitRecord>();
    StorageOutputCapture capture;
    ASSERT_TRUE (Brenvik::Serializer::readKit (dst.get(), src.get()));
    EXPECT_EQ (capture.text(), "");
    EXPECT_EQ (nameOf (dst->name), "KIT 7");
    for (int t = 0; t < 8; ++t)
    {
        // Levels carry their value in the high byte, so track 2 holds 102 * 256 = 26112.
        EXPECT_EQ (dst->trackLevel[t], (100 + t) * 256);
        EXPECT_EQ (nameOf (dst->sounds[t].name), "SOUND " + std::to_string (t + 1));
        // The low byte differs from track to track, so sounds read from the wrong place or in the
        // wrong order would show.
        EXPECT_EQ (dst->sounds[t].params[12], 0x0500 + t + 1);
        const auto midi = SimBrenvik::kitMidiTrackAt (t);
        // Slot 9 of a MIDI track is stored at 4 + 2 * 9 = 22 bytes from the track's start. Unlike
        // the FX setup, its words are not moved to other slots.
        EXPECT_EQ (static_cast<std::uint16_t> (dst->midiTracks[t].params[9]), SimBrenvik::get16 (host, midi + 4 + 18, Order::host));
        EXPECT_EQ (dst->midiTracks[t].params[4], 0x0500);
        EXPECT_EQ (dst->midiTracks[t].params[33], 0);
        EXPECT_EQ (dst->midiTracks[t].value, static_cast<std::int16_t> (SimBrenvik::get16 (host, midi + 100, Order::host)));
    }
    // Inside a kit the FX words move as they do in a separate setup: stored word 1 arrives in slot
    // 9.
    EXPECT_EQ (static_cast<std::uint16_t> (dst->fx.params[9]), SimBrenvik::get16 (host, SimBrenvik::kitFxAt + 4 + 2, Order::host));
    EXPECT_EQ (dst->track_mute_from_main_mask, SimBrenvik::readableMainMask);
    EXPECT_EQ (dst->track_mute_from_fx_mask, SimBrenvik::readableFxMask);
}

// One part with a wrong version does not spoil the kit. readKit() still succeeds, puts the default
// record in place of that part and keeps the others.
TEST (BrenvikSerializer, KitPartsThatFailGetTheirDefaults)
{
    // The references are made by the same functions as the defaults and compared as whole records,
    // so each field of the replaced part has to match.
    Brenvik::SoundRecord defaultSound {};
    Brenvik::makeDefaultSoundRecord (&defaultSound, 0);
    Brenvik::MidiTrackRecord defaultMidi {};
    Brenvik::makeDefaultMidiTrackRecord (&defaultMidi);
    Brenvik::FxRecord defaultFx {};
    Brenvik::makeDefaultFxRecord (&defaultFx);
    {
        auto src = hostKit (SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitV1ThirdSound, Order::device));
        auto dst = cleared<Brenvik::KitRecord>();
        StorageOutputCapture capture;
        ASSERT_TRUE (Brenvik::Serializer::readKit (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readSound() Wrong version: 1\n");
        EXPECT_EQ (std::memcmp (&dst->sounds[2], &defaultSound, sizeof defaultSound), 0);
        // The sounds on either side of the replaced one keep their stored names.
        EXPECT_EQ (nameOf (dst->sounds[1].name), "SOUND 2");
        EXPECT_EQ (nameOf (dst->sounds[3].name), "SOUND 4");
    }
    {
        auto src = hostKit (SimBrenvik::makeFaultImage (SimBrenvik::Fault::kitMidiTrack5V2, Order::device));
        auto dst = cleared<Brenvik::KitRecord>();
        StorageOutputCapture capture;
        ASSERT_TRUE (Brenvik::Serializer::readKit (dst.get(), src.get()));
        // A MIDI track of the wrong version is replaced without a message, whereas sounds and FX
        // setups report theirs.
        EXPECT_EQ (capture.text(), "");
        EXPECT_EQ (std::memcmp (&dst->midiTracks[5], &defaultMidi, sizeof defaultMidi), 0);
        EXPECT_EQ (dst->midiTracks[4].params[4], 0x0500);
    }
    {
        auto device = SimBrenvik::makeReadableImage (Kind::kit, 5, Order::device);
        // The embedded setup starts with its own version word, so this changes that part and
        // leaves the kit's version alone.
        SimBrenvik::put32 (device, SimBrenvik::kitFxAt, 1, Order::device);
        auto src = hostKit (device);
        auto dst = cleared<Brenvik::KitRecord>();
        StorageOutputCapture capture;
        ASSERT_TRUE (Brenvik::Serializer::readKit (dst.get(), src.get()));
        EXPECT_EQ (capture.text(), "ERROR! Serializer::readFxParams() Wrong version: 1\n");
        EXPECT_EQ (std::memcmp (&dst->fx, &defaultFx, sizeof defaultFx), 0);
    }
}

// Covers the fields that belong to the kit itself. Bad levels and masks are replaced with a
// warning, a bad name without one.
TEST (BrenvikSerializer, KitLevelsMasksAndNames)
{
    struct Case
    {
        const char* what;
        std::function<void (SimBrenvik::Bytes&)> store;
        std::function<void (const Brenvik::KitRecord&)> check;
        std::string output;
    };
    auto word = [] (std::size_t at, int v)
    { return [at, v] (SimBrenvik::Bytes& b) { SimBrenvik::put16 (b, at, static_cast<std::uint16_t> (v), Order::device); }; };
    const std::string w = "WARNING: '";
    // Track levels are 16-bit words from byte 20, so 20 + 4 is track 2 and 20 + 14 is track 7. The
    // limit 32512 is 127 * 256 and the default 25600 is 100 * 256. The masks accept -1 and fall
    // back to it, unlike the same masks in the settings, which refuse -1 and fall back to 0.
    const Case cases[] = {
        { "level above", word (20 + 4, 32513), [] (auto& r) { EXPECT_EQ (r.trackLevel[2], 25600); },
          w + "src->trackLevel[2]' > max value 32512\n" },
        { "level negative", word (20 + 14, -1), [] (auto& r) { EXPECT_EQ (r.trackLevel[7], 25600); },
          w + "src->trackLevel[7]' < min value 0\n" },
        { "masks -1 accepted",
          [] (auto& b)
          {
              SimBrenvik::put16 (b, 2288, 0xFFFF, Order::device);
              SimBrenvik::put16 (b, 2290, 0xFFFF, Order::device);
          },
          [] (auto& r)
          {
              EXPECT_EQ (r.track_mute_from_main_mask, -1);
              EXPECT_EQ (r.track_mute_from_fx_mask, -1);
          },
          "" },
        { "main mask 1024", word (2288, 1024), [] (auto& r) { EXPECT_EQ (r.track_mute_from_main_mask, -1); },
          w + "src->track_mute_from_main_mask' > max value 1023\n" },
        { "FX mask -2", word (2290, -2), [] (auto& r) { EXPECT_EQ (r.track_mute_from_fx_mask, -1); },
          w + "src->track_mute_from_fx_mask' < min value -1\n" },
        { "lower-case name", [] (auto& b) { SimBrenvik::putName (b, 4, "Kick drum"); },
          [] (auto& r) { EXPECT_EQ (nameOf (r.name), "KIT"); }, "" },
        { "empty name", [] (auto& b) { SimBrenvik::putName (b, 4, ""); }, [] (auto& r) { EXPECT_EQ (nameOf (r.name), ""); }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = SimBrenvik::makeReadableImage (Kind::kit, 5, Order::device);
        c.store (device);
        auto src = hostKit (device);
        auto dst = cleared<Brenvik::KitRecord>();
        StorageOutputCapture capture;
        EXPECT_TRUE (Brenvik::Serializer::readKit (dst.get(), src.get()));
        c.check (*dst);
        EXPECT_EQ (capture.text(), c.output);
    }
    // Lower-case names in the kit and every sound.
    auto src = hostKit (SimBrenvik::makeFaultImage (SimBrenvik::Fault::lowerCaseNames, Order::device));
    // Bad names in the kit and its sounds are replaced independently, and the default sound name
    // carries no track number.
    auto dst = cleared<Brenvik::KitRecord>();
    StorageOutputCapture capture;
    Brenvik::Serializer::readKit (dst.get(), src.get());
    EXPECT_EQ (nameOf (dst->name), "KIT");
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ (nameOf (dst->sounds[t].name), "SOUND");
}

// ---- default records

TEST (BrenvikSerializer, DefaultRecordsComeFromTheTable)
{
    // Defaults are written into zeroed records, so slots for which the table has no row are
    // expected to read 0.
    Brenvik::SoundRecord sound {};
    ASSERT_TRUE (Brenvik::makeDefaultSoundRecord (&sound, 0));
    EXPECT_EQ (sound.machineType, 0);
    // The same value that replaces a stored velocity mode out of range.
    EXPECT_EQ (sound.velocityVolMode, 1);
    EXPECT_EQ (sound.sample.sampleId, 0xFFFFFFFFu);
    // The two middle entries point to slots 18 and 19 by default, but with amounts of 0.
    const int destinations[4] = { 0, 18, 19, 0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (sound.modulation[i].amount, 0);
        EXPECT_EQ (sound.modulation[i].destination, destinations[i]);
    }
    // slot:                    0  1    2  3   4  5  6  7  8   9  10 11 12 13 14   15 16
    const int expected[35] = { 0,   112, 4,  64, 0,  0, 0,  0, 64,  64, 3, 0, 0, 0,  120, 0, 100, 1,
                               127, 0,   64, 0,  64, 0, 64, 0, 127, 64, 0, 0, 0, 64, 110, 0, 0 };
    // The list gives whole steps, stored in the high byte. Slots 9 to 16 come from the rows of
    // machine type 0, such as 64 for tune at slot 9 and 100 for level at slot 16.
    for (int k = 0; k < 35; ++k)
        EXPECT_EQ (sound.params[k], expected[k] * 256) << k;

    Brenvik::SoundRecord other {};
    // Machine type 1 has no parameter rows, so slots 9 to 16 stay 0, while the common slots keep
    // their defaults, such as 112 at slot 1.
    Brenvik::makeDefaultSoundRecord (&other, 1);
    for (int k = 9; k <= 16; ++k)
        EXPECT_EQ (other.params[k], 0) << k;
    EXPECT_EQ (other.params[1], 112 * 256);
    EXPECT_EQ (other.machineType, 1);

    Brenvik::FxRecord fx {};
    ASSERT_TRUE (Brenvik::makeDefaultFxRecord (&fx));
    // Slots 1 to 8 have no FX row and stay 0; the first real default is 23 at slot 9 and the last
    // is 127 at slot 33.
    const int fxExpected[35] = { 0,  0,  0,  0,  0,  0,   0, 0,  0,  23, 0,  64, 32, 32, 96, 0,   110, 8,
                                 16, 64, 32, 32, 96, 110, 1, 32, 24, 32, 64, 3,  0,  80, 0,  127, 0 };
    for (int k = 0; k < 35; ++k)
        EXPECT_EQ (fx.params[k], fxExpected[k] * 256) << k;

    Brenvik::MidiTrackRecord midi {};
    // Set beforehand to show that making the defaults resets this field too, not just the
    // parameter slots.
    midi.value = 7;
    ASSERT_TRUE (Brenvik::makeDefaultMidiTrackRecord (&midi));
    EXPECT_EQ (midi.params[2], 3 * 256); // the MIDI track's multiplier row
    EXPECT_EQ (midi.params[8], 64 * 256);
    EXPECT_EQ (midi.params[13], 32 * 256);
    EXPECT_EQ (midi.params[25], 70 * 256);
    EXPECT_EQ (midi.params[32], 77 * 256);
    EXPECT_EQ (midi.value, 0);
}

} // namespace
