/*
 * Feeds byte streams of realtime records through a ring buffer into PrivateDataDecoder and checks
 * the modulation states that it writes. Most tests use a RealtimeRig, which joins a link with its
 * ring, the decoder and the states; feeding it writes bytes and runs one pass, while some tests
 * write the ring and run the pass separately. LFO records carry voice masks, LFO values and filter
 * levels, whereas input records carry velocity and controllers that are weighed with depths and
 * destinations from the track's sound. The later tests cover broken streams, lost chunks, threads,
 * flushing of the publisher, allocation and timing.
 */
#include "RealtimeRig.h"

#include "AllocationCounter.h"

#include "plugin_base/SamplePublisher.h"

#include "faltrum_model/Kit.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "sim_faltrum/SimFaltrumPrivateData.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

using namespace Faltrum;
using SimFaltrum::RealtimeRecord;
using faltrumtest::RealtimeRig;

namespace
{
// Tolerance for ranges that are the result of several float additions and divisions.
constexpr float eps = 1.0e-6f;

/** Depth (device value) and destination (sound parameter number) in stored form. */
int stored (int deviceValue) { return deviceValue * 256; }

// Counts the numbers whose range has moved away from 0 at either end. Contributions that cancel
// out exactly are not counted, so the tests use it to show that nothing beyond the expected
// numbers was touched.
int modulatedNumbers (const TrackModulationState& s)
{
    int n = 0;
    for (int i = 0; i < numModulationNumbers; ++i)
        n += s.getRange (i).low != 0.0f || s.getRange (i).high != 0.0f;
    return n;
}
} // namespace

TEST (FaltrumPrivateDataDecoder, RecordsChangeTheStatesAsTheTableSays)
{
    // One record and what it must leave behind in fresh states. The velocity is optional because
    // just the input records are expected to set it.
    struct Row
    {
        const char* name;
        RealtimeRecord record;
        int activeVoices;                 // track 0
        int lfo1, lfo2;                   // track 0
        int number;                       // the one modulated number of track 0, -1 for none
        float low, high;                  // its range
        float activity;                   // track 0
        std::optional<float> velocity {}; // track 0
    };

    // Fills track 0's mask and LFO 1 of the listed voices. Each voice entry is output,
    // destination, amount: { 30, 20, 127 } shows 30 as the LFO value and modulates number 20 by
    // 127/127 = 1.0.
    auto lfo = [] (std::uint8_t mask, std::vector<std::pair<int, RealtimeRecord::Lfo>> voices)
    {
        auto r = RealtimeRecord::lfoRecord();
        r.voiceMask[0] = mask;
        for (const auto& [v, l] : voices)
            r.lfo[(size_t) v][0] = l;
        return r;
    };
    auto withLfo2 = [] (RealtimeRecord r, int voice, RealtimeRecord::Lfo l)
    {
        r.lfo[(size_t) voice][1] = l;
        return r;
    };
    // The filter level is stored per voice without a track index; the voice mask decides which
    // track it reaches.
    auto withFilter = [] (RealtimeRecord r, int voice, std::int8_t level)
    {
        r.filterLevel[(size_t) voice] = level;
        return r;
    };
    auto selector = [] (RealtimeRecord r, std::uint8_t s)
    {
        r.selector = s;
        return r;
    };
    // Voice 2 gets velocity 10 as a decoy: with mask 0x06 the decoder must take voice 1, and
    // reading the wrong one would give 10/127.
    auto input = [] (std::uint8_t mask, std::uint8_t velocityOfVoice1)
    {
        auto r = RealtimeRecord::inputRecord();
        r.voiceMask[0] = mask;
        r.velocity[1] = velocityOfVoice1;
        r.velocity[2] = 10;
        return r;
    };

    // LFO amounts and filter levels are divided by 127, but sound depths by 128, so amount -64
    // gives -64/127 while depth 64 gives exactly 0.5. Valid destinations reach up to 79, and the
    // filter envelope goes to number 55. Selector 2 leaves the mask and the LFO values at 0 but
    // still raises the activity.
    const Row rows[] = {
        { "LFO of the lowest voice of 0x06", lfo (0x06, { { 1, { 30, 20, 127 } }, { 2, { -30, 21, -127 } } }), 0x06, 30, 0, 20, 0.0f, 1.0f,
          1.0f },
        { "destination 0 sets the output only", lfo (0x01, { { 0, { 50, 0, 127 } } }), 0x01, 50, 0, -1, 0, 0, 1.0f },
        { "destination 80 adds nothing", lfo (0x01, { { 0, { 5, 80, 127 } } }), 0x01, 5, 0, -1, 0, 0, 1.0f },
        { "destination 0xFD (negative) adds nothing", lfo (0x01, { { 0, { 6, -3, 127 } } }), 0x01, 6, 0, -1, 0, 0, 1.0f },
        { "an output of -128 reads -127", lfo (0x01, { { 0, { -128, 0, 0 } } }), 0x01, -127, 0, -1, 0, 0, 1.0f },
        { "amount -64 on 79", lfo (0x01, { { 0, { 0, 79, -64 } } }), 0x01, 0, 0, 79, -64.0f / 127.0f, 0.0f, 1.0f },
        { "LFO 1 and 2 on 55 and the filter envelope clamp at each addition",
          withFilter (withLfo2 (lfo (0x01, { { 0, { 1, 55, 127 } } }), 0, { 2, 55, 127 }), 0, 100), 0x01, 1, 2, 55, 0.0f, 1.0f, 1.0f },
        { "the filter envelope alone modulates 55", withFilter (lfo (0x04, {}), 2, -127), 0x04, 0, 0, 55, -1.0f, 0.0f, 1.0f },
        { "no voice: mask 0 is taken, nothing else", withFilter (lfo (0x00, { { 0, { 9, 20, 127 } } }), 0, 127), 0x00, 0, 0, -1, 0, 0,
          0.0f },
        { "selector 2 applies the filter envelope only", withFilter (selector (lfo (0x01, { { 0, { 9, 20, 127 } } }), 2), 0, 127), 0, 0, 0,
          55, 0.0f, 1.0f, 1.0f },
        { "input record: velocity of the lowest voice", input (0x06, 127), 0, 0, 0, 30, 0.0f, 0.5f, 1.0f, 1.0f },
        { "input record without a voice", input (0x00, 127), 0, 0, 0, -1, 0, 0, 0.0f, 0.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A fresh rig for each row keeps one row's masks and ranges out of the next.
        RealtimeRig rig;
        // Velocity slot A: depth 64 (16384 stored) to parameter 30.
        rig.link.set (0, getVelocityDepthId (0), stored (64));
        // This slot is set for the LFO rows too; their count of modulated numbers then also proves
        // that an LFO record does not apply velocity.
        rig.link.set (0, getVelocityDestinationId (0), stored (30));
        ASSERT_TRUE (rig.feed (row.record.bytes()));
        EXPECT_EQ (rig.lastPass.records, 1);
        EXPECT_EQ (rig.states.activeVoices[0].load(), row.activeVoices);
        EXPECT_EQ (rig.states.lfoValue[0][0].load(), row.lfo1);
        EXPECT_EQ (rig.states.lfoValue[0][1].load(), row.lfo2);
        EXPECT_EQ (rig.states.trackActivity[0].load(), row.activity);
        // A row without a velocity makes no claim about it.
        if (row.velocity)
        {
            EXPECT_FLOAT_EQ (rig.states.velocity[0].load(), *row.velocity);
        }
        const auto& track = rig.states.tracks[0];
        EXPECT_EQ (modulatedNumbers (track), row.number < 0 ? 0 : 1);
        if (row.number >= 0)
        {
            EXPECT_NEAR (track.getRange (row.number).low, row.low, eps);
            EXPECT_NEAR (track.getRange (row.number).high, row.high, eps);
        }
        // The masks of tracks 1 to 3 are 0 in each row, so nothing may spill over from track 0.
        for (int t = 1; t < numTracks; ++t)
        {
            EXPECT_EQ (modulatedNumbers (rig.states.tracks[(size_t) t]), 0);
            EXPECT_EQ (rig.states.trackActivity[(size_t) t].load(), 0.0f);
        }
    }
}

TEST (FaltrumPrivateDataDecoder, AMaskOfZeroIsTakenAndTheLastValuesStay)
{
    RealtimeRig rig;
    auto r = RealtimeRecord::lfoRecord();
    // Bit 3 of the mask stands for voice 3, which is why the values go into lfo[3].
    r.voiceMask[1] = 0x08;
    r.lfo[3][0].output = 40;
    r.lfo[3][1].output = -40;
    rig.feed (r.bytes());
    r.voiceMask[1] = 0;
    // The changed output must not show up: with no voice in the mask the old 40 stays, although
    // the mask itself becomes 0.
    r.lfo[3][0].output = 1;
    rig.feed (r.bytes());
    EXPECT_EQ (rig.states.activeVoices[1].load(), 0);
    EXPECT_EQ (rig.states.lfoValue[1][0].load(), 40);
    EXPECT_EQ (rig.states.lfoValue[1][1].load(), -40);

    // An input record leaves the masks as the last LFO record gave them.
    r.voiceMask[1] = 0x08;
    rig.feed (r.bytes());
    auto in = RealtimeRecord::inputRecord();
    in.voiceMask[1] = 0x01;
    rig.feed (in.bytes());
    EXPECT_EQ (rig.states.activeVoices[1].load(), 0x08);
}

TEST (FaltrumPrivateDataDecoder, ControllersAreTakenOfTheTrackAndWeighedWithItsSound)
{
    struct Case
    {
        std::uint8_t pitchBend, modWheel, breath, aftertouch;
        float bend, wheel, breath_, touch;
    };
    // Pitch bend is centred on 64 and divided by 127, so it runs from -64/127 to 63/127 and does
    // not reach 1.0 at either end. The other controllers are plain byte / 127.
    const Case cases[] = {
        { 64, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f },
        { 0, 127, 127, 127, -64.0f / 127.0f, 1.0f, 1.0f, 1.0f },
        { 127, 1, 64, 100, 63.0f / 127.0f, 1.0f / 127.0f, 64.0f / 127.0f, 100.0f / 127.0f },
        { 255, 200, 128, 255, 63.0f / 127.0f, 1.0f, 1.0f, 1.0f }, // bytes above 127 read as 127
    };
    for (const auto& c : cases)
    {
        RealtimeRig rig;
        auto r = RealtimeRecord::inputRecord();
        // 0x80 is voice 7 alone, so the velocity below has to be at index 7 to be found.
        r.voiceMask[3] = 0x80;
        r.controllers[3] = { c.pitchBend, c.modWheel, c.breath, c.aftertouch };
        r.velocity[7] = 127;
        rig.feed (r.bytes());
        EXPECT_FLOAT_EQ (rig.states.pitchBend[3].load(), c.bend) << (int) c.pitchBend;
        EXPECT_FLOAT_EQ (rig.states.modWheel[3].load(), c.wheel);
        EXPECT_FLOAT_EQ (rig.states.breath[3].load(), c.breath_);
        EXPECT_FLOAT_EQ (rig.states.aftertouch[3].load(), c.touch);
        EXPECT_FLOAT_EQ (rig.states.velocity[3].load(), 1.0f);
        EXPECT_EQ (rig.states.pitchBend[0].load(), 0.0f); // a track without a voice keeps its values
    }

    // Every source and slot, added in order A to D and velocity to aftertouch, clamping each time:
    // A and B push parameter 40 to 1.0, C takes 0.5 off; without the clamp it would end at 1.48.
    RealtimeRig rig;
    // The number passed to the id functions is the slot, 0 to 3 for A to D. Three sources share
    // parameter 40 through slots A, B and C.
    rig.link.set (2, getModWheelDepthId (0), stored (127));
    rig.link.set (2, getModWheelDestinationId (0), stored (40));
    rig.link.set (2, getBreathDepthId (1), stored (127));
    rig.link.set (2, getBreathDestinationId (1), stored (40));
    rig.link.set (2, getAftertouchDepthId (2), stored (-64));
    rig.link.set (2, getAftertouchDestinationId (2), stored (40));
    rig.link.set (2, getPitchBendDepthId (3), stored (-128));
    rig.link.set (2, getPitchBendDestinationId (3), stored (41));
    // A depth without a destination ("None") modulates nothing.
    rig.link.set (2, getVelocityDepthId (3), stored (100));
    auto r = RealtimeRecord::inputRecord();
    r.voiceMask[2] = 0x01;
    // The order is pitch bend, modulation wheel, breath, aftertouch. A bend byte of 0 reads as
    // -64/127, which the depth of -128 (-1.0) turns positive.
    r.controllers[2] = { 0, 127, 127, 127 };
    r.velocity[0] = 127;
    rig.feed (r.bytes());
    const auto& track = rig.states.tracks[2];
    // 127/128 is added twice and cut to 1.0, then 64/128 is taken off, which leaves 0.5. The
    // result depends on the order, so applying slot C first would end at 1.0.
    EXPECT_NEAR (track.getRange (40).high, 0.5f, eps);
    EXPECT_NEAR (track.getRange (41).high, 64.0f / 127.0f, eps); // -1.0 × -64/127
    EXPECT_EQ (modulatedNumbers (track), 2);
}

TEST (FaltrumPrivateDataDecoder, OnlyInputRecordsLookUpSoundValuesFortyForEachTrackWithAVoice)
{
    RealtimeRig rig;
    auto lfo = RealtimeRecord::lfoRecord();
    // Each track has a voice here, so the missing lookups are due to the kind of record and not to
    // empty masks.
    lfo.voiceMask = { 1, 1, 1, 1 };
    auto other = lfo;
    other.selector = 7;
    auto input = RealtimeRecord::inputRecord();
    // Two tracks have voices. Five sources with four slots, each with a depth and a destination,
    // make 40 lookups per track and 80 in total; the two voices in 0x30 do not double it.
    input.voiceMask = { 0x01, 0x00, 0x30, 0x00 };
    rig.feed (SimFaltrum::stream ({ lfo, other }));
    EXPECT_EQ (rig.link.lookups.load(), 0);
    rig.feed (input.bytes());
    EXPECT_EQ (rig.link.lookups.load(), 80);
}

TEST (FaltrumPrivateDataDecoder, TheProcessorsLinkReadsTheSoundOfTheTrack)
{
    PrivateDataFifo ring;
    Kit kit (nullptr);
    // This test uses the link that reads a real Kit in place of the rig's, with the decoder, ring
    // and states put together by hand.
    KitDecoderLink link (ring, kit, nullptr);
    TlRealtimeStates states;
    PrivateDataDecoder decoder (link, states);
    kit.getSound (1).takeValueFromMachine (getVelocityDepthId (0), stored (64), false);
    kit.getSound (1).takeValueFromMachine (getVelocityDestinationId (0), stored (12), false);
    auto r = RealtimeRecord::inputRecord();
    // Tracks 0 and 1 share voice 0 and its velocity, so only their sounds can make the results
    // differ: sound 1 sends 127/127 × 64/128 = 0.5 to parameter 12, and sound 0 was given no
    // destination.
    r.voiceMask = { 0x01, 0x01, 0x00, 0x00 };
    r.velocity[0] = 127;
    const auto bytes = r.bytes();
    ASSERT_TRUE (ring.write (bytes.data(), (int32_t) bytes.size()));
    decoder.runPass();
    EXPECT_NEAR (states.tracks[1].getRange (12).high, 0.5f, eps);
    EXPECT_EQ (modulatedNumbers (states.tracks[0]), 0);
    int v = 0;
    // Tracks run from 0 to 3; a number on either side of that must be refused with false.
    EXPECT_FALSE (link.getSoundValue (4, getVelocityDepthId (0), v));
    EXPECT_FALSE (link.getSoundValue (-1, getVelocityDepthId (0), v));
}

TEST (FaltrumPrivateDataDecoder, StreamsAreCutIntoRecordsWhereverTheyBreak)
{
    // The output value serves as the record's identity, so a test can tell which record was
    // decoded last.
    auto record = [] (std::int8_t output)
    {
        auto r = RealtimeRecord::lfoRecord();
        r.voiceMask[0] = 1;
        r.lfo[0][0].output = output;
        return r;
    };

    // Bytes before the first marker are dropped.
    {
        RealtimeRig rig;
        rig.feed (SimFaltrum::concat ({ SimFaltrum::garbage (37, 5), record (11).bytes() }));
        EXPECT_EQ (rig.lastPass.records, 1);
        EXPECT_EQ (rig.states.lfoValue[0][0].load(), 11);
    }
    // A record split 40/40 over two batches is decoded once, when its last byte arrives.
    {
        RealtimeRig rig;
        // Cuts the 80-byte record in the middle. The decoder must hold the first half between
        // passes without changing any state.
        const auto halves = SimFaltrum::cutAt (record (12).bytes(), { 40 });
        rig.feed (halves[0]);
        EXPECT_EQ (rig.lastPass.records, 0);
        EXPECT_EQ (rig.decoder.getRecordFill(), 40);
        EXPECT_EQ (rig.states.activeVoices[0].load(), 0);
        rig.feed (halves[1]);
        EXPECT_EQ (rig.lastPass.records, 1);
        EXPECT_EQ (rig.decoder.getRecordFill(), 0);
        EXPECT_EQ (rig.states.lfoValue[0][0].load(), 12);
        // An empty feed must not decode the finished record a second time.
        rig.feed ({});
        EXPECT_EQ (rig.decoder.getNumRecordsDecoded(), 1u);
    }
    // Any cut of a stream with garbage between the records decodes every record.
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
    {
        RealtimeRig rig;
        std::vector<SimFaltrum::Bytes> parts;
        // The garbage before record i is i % 7 bytes long, so record 0 and each seventh one after
        // it follow directly on the previous record.
        for (int i = 0; i < 50; ++i)
            parts.push_back (
                SimFaltrum::concat ({ SimFaltrum::garbage ((size_t) i % 7, seed + (uint32_t) i), record ((std::int8_t) i).bytes() }));
        for (const auto& chunk : SimFaltrum::cutRandomly (SimFaltrum::concat (parts), 97, seed))
            ASSERT_TRUE (rig.feed (chunk));
        EXPECT_EQ (rig.decoder.getNumRecordsDecoded(), 50u) << "seed " << seed;
        EXPECT_EQ (rig.states.lfoValue[0][0].load(), 49);
    }
}

TEST (FaltrumPrivateDataDecoder, AfterAChunkTheFullRingRefusedItResynchronisesOnTheNextMarker)
{
    // 120 records in chunks of 2048 bytes, which cut records anywhere. The fourth chunk does not fit
    // beside the first three (8192 > 8191 bytes) and is lost whole.
    std::vector<RealtimeRecord> records;
    for (int i = 0; i < 120; ++i)
    {
        auto r = RealtimeRecord::lfoRecord();
        r.voiceMask[0] = 1;
        // The modulo keeps the output within a signed byte and the destination within 1 to 79, so
        // the records themselves are valid and the only fault in the stream is the gap.
        r.lfo[0][0] = { (std::int8_t) (i % 100), (std::int8_t) (1 + i % 79), 1 };
        records.push_back (r);
    }
    // 120 records of 80 bytes are 9600 bytes, so four cuts give four chunks of 2048 and a last one
    // of 1408.
    const auto chunks = SimFaltrum::cutAt (SimFaltrum::stream (records), { 2048, 4096, 6144, 8192 });
    RealtimeRig rig;
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE (rig.link.ring.write (chunks[(size_t) c].data(), 2048));
    // The write is all or nothing: the unchanged fill of 6144 below shows that no part of the
    // refused chunk was stored.
    EXPECT_FALSE (rig.link.ring.write (chunks[3].data(), 2048));
    EXPECT_EQ (rig.link.ring.getNumReady(), 6144);
    rig.decoder.runPass();
    // 6144 bytes: records 0 to 75 whole and 64 bytes of record 76 kept.
    EXPECT_EQ (rig.decoder.getNumRecordsDecoded(), 76u);
    EXPECT_EQ (rig.decoder.getRecordFill(), 64);

    // The chunk after the gap starts 32 bytes into record 102: its first 16 bytes complete record
    // 76, the rest of record 102 is skipped, and records 103 to 119 follow whole.
    rig.feed (chunks[4]);
    // The 1 is a record joined from 64 bytes of record 76 and 16 bytes of record 102. It has the
    // right length and counts as decoded, so its values can be a mixture; that is why the bounds
    // are checked at the end.
    EXPECT_EQ (rig.decoder.getNumRecordsDecoded(), 76u + 1u + 17u);
    EXPECT_EQ (rig.decoder.getRecordFill(), 0);
    EXPECT_EQ (rig.states.lfoValue[0][0].load(), 119 % 100);
    EXPECT_TRUE (faltrumtest::withinBounds (rig.states));
}

TEST (FaltrumPrivateDataDecoder, AStreamFromTheAudioThreadArrivesWholeAndInOrderAcrossTheWrap)
{
    // The writer retries a refused chunk, as a stream that the decoder keeps up with would arrive.
    constexpr int numRecords = 2000;
    std::vector<RealtimeRecord> records;
    for (int i = 0; i < numRecords; ++i)
    {
        auto r = RealtimeRecord::lfoRecord();
        // Each record gives one voice to one track and leaves the other masks at 0. Record 5 puts
        // voice 5 on track 1.
        r.voiceMask[i % 4] = (std::uint8_t) (1u << (i % 8));
        r.lfo[(size_t) (i % 8)][0] = { (std::int8_t) (i % 120), (std::int8_t) (1 + i % 79), 1 };
        records.push_back (r);
    }
    // The stream is 160000 bytes long, about twenty times what the ring holds, so the positions
    // wrap many times.
    const auto chunks = SimFaltrum::cutRandomly (SimFaltrum::stream (records), 2048, 77);
    RealtimeRig rig;
    std::atomic<bool> done { false };
    std::thread writer (
        [&]
        {
            for (const auto& c : chunks)
                while (!rig.link.ring.write (c.data(), (int32_t) c.size()))
                    std::this_thread::yield();
            done = true;
        });
    // The passes run on the test's own thread, which keeps one writer and one reader on the ring.
    // Waiting for done as well as the count makes sure that the writer has left its loop.
    const bool all = tltest::waitUntil (
        [&]
        {
            rig.decoder.runPass();
            return done && rig.decoder.getNumRecordsDecoded() >= (std::uint64_t) numRecords;
        },
        20000);
    // Joined before the ASSERT, because a failed ASSERT returns from the test and destroying a
    // joinable std::thread ends the program.
    writer.join();
    rig.decoder.runPass();
    ASSERT_TRUE (all);
    EXPECT_EQ (rig.decoder.getNumRecordsDecoded(), (std::uint64_t) numRecords);
    EXPECT_EQ (rig.decoder.getRecordFill(), 0);
    // The last record of each track came last; the very last one gave every mask.
    for (int t = 0; t < 4; ++t)
    {
        // The last four records are 1996 to 1999 and belong to tracks 0 to 3 in that order. Track
        // 3 ends with output 1999 % 120 = 79 and voice 7, which is mask 0x80.
        const int last = numRecords - 4 + t;
        EXPECT_EQ (rig.states.lfoValue[(size_t) t][0].load(), last % 120) << t;
        EXPECT_EQ (rig.states.activeVoices[(size_t) t].load(), t == 3 ? 1u << (last % 8) : 0u) << t;
    }
}

TEST (FaltrumPrivateDataDecoder, APassServesThePublishersPendingFlushOfDirectionTwoOnly)
{
    // Adds up the sample counts it receives, so the checks below compare running totals and not
    // single deliveries.
    struct Counter : SampleSubscriberIfc
    {
        std::atomic<int> received { 0 };
        void receiveSamples (const float*, int count) override { received += count; }
    };
    double now = 0.0;
    SamplePublisher publisher (false, [&] { return now; });
    auto out = std::make_shared<Counter>();
    auto display = std::make_shared<Counter>();
    publisher.subscribe (1, 0, 0, out);
    publisher.subscribe (2, 0, 0, display);
    publisher.runPass();
    RealtimeRig rig;
    // The link lends the decoder the publisher, and through it a decoder pass can serve a pending
    // flush.
    rig.link.publisher = &publisher;
    const std::vector<float> samples (100, 0.5f);

    // Without a flush pending a pass leaves the streams alone.
    publisher.publish (2, 0, 0, samples.data(), 100);
    rig.decoder.runPass();
    publisher.runPass();
    EXPECT_EQ (display->received.load(), 100);

    // With one pending, the display's unread samples are dropped and its direction resumes; the
    // publisher stays paused until the audio code ends blocks of the others.
    publisher.flush();
    publisher.runPass();
    // These 100 samples are the unread ones: they are published before the decoder pass serves the
    // flush and must not reach the display.
    publisher.publish (2, 0, 0, samples.data(), 100);
    rig.decoder.runPass();
    // Ending a block of direction 0 is not enough. Direction 1 still has to end one, so the 10
    // samples published next are lost and out stays at 0.
    publisher.endBlock (0);
    publisher.publish (1, 0, 0, samples.data(), 10);
    publisher.runPass();
    EXPECT_EQ (out->received.load(), 0);
    publisher.endBlock (1);
    publisher.publish (1, 0, 0, samples.data(), 10);
    publisher.publish (2, 0, 0, samples.data(), 7);
    publisher.runPass();
    EXPECT_EQ (out->received.load(), 10);
    // 100 from before the flush and 7 from after it; the 100 in between are missing.
    EXPECT_EQ (display->received.load(), 107);
}

TEST (FaltrumPrivateDataDecoder, APassAllocatesNothingAndWaitsWhatIsLeftOfThePollInterval)
{
    double now = 0.0, step = 0.0;
    // The clock returns the current time and then moves on by step, so a pass that reads it more
    // than once sees time go by without any real waiting.
    RealtimeRig rig (
        [&]
        {
            const double t = now;
            now += step;
            return t;
        });
    rig.link.set (0, getVelocityDepthId (0), stored (64));
    rig.link.set (0, getVelocityDestinationId (0), stored (30));
    auto lfo = RealtimeRecord::lfoRecord();
    lfo.voiceMask = { 1, 2, 4, 8 };
    lfo.lfo[0][0] = { 3, 20, 50 };
    auto input = RealtimeRecord::inputRecord();
    input.voiceMask = { 1, 2, 4, 8 };
    // Four whole records, 30 bytes of garbage and the first 50 bytes of a fifth record. Ending on
    // an open record makes the next pass start in the middle of one.
    const auto bytes = SimFaltrum::concat (
        { SimFaltrum::stream ({ lfo, input, lfo, input }), SimFaltrum::garbage (30, 1), SimFaltrum::cutAt (lfo.bytes(), { 50 })[0] });
    rig.feed (bytes); // warms up
    rig.decoder.getNumRecordsDecoded();

    ASSERT_TRUE (rig.link.ring.write (bytes.data(), (int32_t) bytes.size()));
    AllocationCounter::reset();
    // Counting is on around the pass alone, so allocations by the ring write, the test framework
    // or the warm-up are left out.
    AllocationCounter::setCounting (true);
    const auto pass = rig.decoder.runPass();
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);
    // The open record of the warm-up is completed with the first 30 bytes, the rest of that record
    // skipped: 1 + 3 records.
    EXPECT_EQ (pass.records, 4);
    EXPECT_EQ (pass.waitMs, PrivateDataDecoder::pollIntervalMs);

    step = 10.0;
    // The wait is the poll interval less the time the pass took, so a slower pass waits for less.
    EXPECT_EQ (rig.decoder.runPass().waitMs, 23);
    step = 50.0;
    // A pass that outlasts the interval gives 0 and not a negative wait.
    EXPECT_EQ (rig.decoder.runPass().waitMs, 0);
}

TEST (FaltrumPrivateDataDecoder, HostileStreamsKeepEveryValueInItsRange)
{
    for (std::uint32_t seed : { 1u, 2u, 3u, 20261227u })
    {
        RealtimeRig rig;
        for (int t = 0; t < 4; ++t)
            for (std::uint64_t slot = 0; slot < 4; ++slot)
            {
                // The four slots of a track push the same number in the same direction. At full
                // velocity they would add up to about 3.97 without the clamp, and 55 receives the
                // filter envelope as well.
                rig.link.set (t, getVelocityDepthId (slot), stored (127));
                rig.link.set (t, getVelocityDestinationId (slot), stored (55));
                rig.link.set (t, getPitchBendDepthId (slot), stored (-128));
                rig.link.set (t, getPitchBendDestinationId (slot), stored (76));
            }
        const auto chunks = SimFaltrum::cutRandomly (SimFaltrum::hostileStream (200000, seed), 2048, seed);
        int n = 0;
        for (const auto& c : chunks)
        {
            // The result is ignored on purpose: a refused chunk is one more gap that the decoder
            // has to get over.
            rig.link.ring.write (c.data(), (int32_t) c.size());
            if (++n % 3 == 0)
            {
                rig.decoder.runPass();
                // Asks for numbers up to 199, far past 79, and moves through the tracks as n
                // grows: 3, 2, 1, 0 for n = 3, 6, 9, 12.
                rig.states.tracks[(size_t) (n % 4)].getParameterModulation (n % 200);
                rig.states.timerCallback();
                ASSERT_TRUE (faltrumtest::withinBounds (rig.states)) << "seed " << seed << " chunk " << n;
            }
        }
        // Guards against an empty success: had the decoder thrown the whole stream away, the
        // bounds would hold without proving anything.
        EXPECT_GT (rig.decoder.getNumRecordsDecoded(), 100u);
    }
}

TEST (FaltrumPrivateDataDecoder, TheThreadPollsTheRingUntilItIsStopped)
{
    RealtimeRig rig;
    EXPECT_EQ (rig.decoder.getThreadName(), "PrivateDataDecoder");
    // Started before the bytes are written, so the thread has to find them by polling; the test
    // sends it no signal.
    rig.decoder.startThread();
    auto r = RealtimeRecord::lfoRecord();
    r.voiceMask[2] = 0x10;
    const auto bytes = r.bytes();
    ASSERT_TRUE (rig.link.ring.write (bytes.data(), (int32_t) bytes.size()));
    EXPECT_TRUE (tltest::waitUntil ([&] { return rig.decoder.getNumRecordsDecoded() == 1; }));
    // Read as soon as the count reaches 1, so the decoder has to store the states before it counts
    // the record.
    EXPECT_EQ (rig.states.activeVoices[2].load(), 0x10);
    // True means that the thread ended within the timeout. It has to be stopped before the rig
    // goes, since it works on the rig's ring and states.
    EXPECT_TRUE (rig.decoder.stopThread (PrivateDataDecoder::stopTimeoutMs));
}
