// The sampler's private data: framing of the byte stream, decoding of a record into the realtime
// state, the modulation pairs with their reset, and the trig decay. Records are built by the
// simulated instrument's image writer, in its byte order.
#include "plugin_base/Brenvik/BrenvikRealtimeState.h"

#include "sim_brenvik/SimBrenvikImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Brenvik;
using SimBrenvik::Order;

namespace
{
// The four bytes of one track, in the order they stand in the record. Both modulation values are
// signed, and a full 127 corresponds to 1.0.
struct TrackFields
{
    // 0 means no destination, and values past 47 are ignored by the decoder.
    std::uint8_t lfoDestination = 0;
    std::int8_t lfoModulation = 0;
    std::uint8_t lfoDisplay = 0;
    // Has no destination of its own: the cases below find it on parameter 18, the filter
    // frequency.
    std::int8_t filterModulation = 0;
};

/** A private data record in the instrument's byte order; every field the processor reads is set. */
struct Record
{
    std::uint32_t number = 1;
    // Written unsigned but read back as signed 16-bit values, so 0xFFFF comes out as -1.
    std::array<std::uint16_t, 8> playPositions {};
    std::array<TrackFields, 8> tracks {};
    std::uint16_t gainReduction = 0;
    // Bit t belongs to track t.
    std::uint8_t trigMask = 0;
    std::uint8_t endMarker = 0xEF;

    // Starts from the simulator's image and overwrites the fields at fixed offsets: number at 1,
    // positions from 5, track fields from 21, gain reduction at 53, trig mask at 55 and end marker
    // at 79. Bytes 56 to 78 stay as makeImage left them.
    SimBrenvik::Bytes bytes() const
    {
        auto b = SimBrenvik::makeImage (SimBrenvik::Kind::privateData, 0, Order::device);
        SimBrenvik::put32 (b, 1, number, Order::device);
        for (int t = 0; t < 8; ++t)
        {
            SimBrenvik::put16 (b, 5 + 2 * (size_t) t, playPositions[(size_t) t], Order::device);
            const auto& f = tracks[(size_t) t];
            // Eight 2-byte positions end at 5 + 16 = 21, and each track then takes four bytes.
            // Track 3 starts at 33, and track 7 ends just before the gain reduction.
            const size_t at = 21 + 4 * (size_t) t;
            SimBrenvik::put8 (b, at, f.lfoDestination);
            SimBrenvik::put8 (b, at + 1, (std::uint8_t) f.lfoModulation);
            SimBrenvik::put8 (b, at + 2, f.lfoDisplay);
            SimBrenvik::put8 (b, at + 3, (std::uint8_t) f.filterModulation);
        }
        SimBrenvik::put16 (b, 53, gainReduction, Order::device);
        SimBrenvik::put8 (b, 55, trigMask);
        SimBrenvik::put8 (b, 79, endMarker);
        return b;
    }
};

// Hands the stream over in pieces and returns how many records were decoded. The last piece may be
// shorter: 80 bytes in pieces of 37 go as 37, 37 and 6. piece must be above 0 or the loop does not
// advance.
int feed (PrivateDataAssembler& a, RealtimeState& s, const SimBrenvik::Bytes& bytes, size_t piece)
{
    int decoded = 0;
    for (size_t at = 0; at < bytes.size(); at += piece)
        decoded += decodePrivateDataBytes (a, bytes.data() + at, (int) std::min (piece, bytes.size() - at), s);
    return decoded;
}

// Each call uses a new assembler, so no framing carries over between records, while s keeps what
// earlier records left in it.
int decode (RealtimeState& s, const Record& r)
{
    PrivateDataAssembler a;
    return feed (a, s, r.bytes(), 80);
}

SimBrenvik::Bytes concat (std::initializer_list<SimBrenvik::Bytes> parts)
{
    SimBrenvik::Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}
} // namespace

// The other tests rely on the simulator and the processor agreeing on the record's size and
// markers, so a mismatch is reported here first.
TEST (BrenvikPrivateData, TheSimulatedRecordHasTheProcessorsLayout)
{
    EXPECT_EQ (SimBrenvik::recordSize (SimBrenvik::Kind::privateData), (size_t) PrivateDataAssembler::recordSize);
    const auto b = Record {}.bytes();
    EXPECT_EQ (b[0], 0xE0);
    EXPECT_EQ (b[79], 0xEF);
}

// Garbage around records is skipped and only it is lost, at any cut of the stream; a record whose
// end marker is wrong changes nothing.
TEST (BrenvikPrivateData, FramingSkipsGarbageAndTakesRecordsCutAnywhere)
{
    Record a, b, bad;
    a.number = 7;
    a.playPositions[2] = 0x1234;
    b.number = 8;
    b.playPositions[2] = 0xFFFF; // −1
    bad.number = 9;
    bad.playPositions[2] = 0x0101;
    bad.endMarker = 0xEE;
    // Contains the end marker 0xEF but not the start marker 0xE0, so a stray end marker must not
    // complete anything.
    const SimBrenvik::Bytes junk { 0x01, 0xEF, 0x7F, 0x00, 0x33 };
    const auto stream = concat ({ junk, a.bytes(), junk, b.bytes(), junk, bad.bytes() });
    // The stream is 3 * 5 + 3 * 80 = 255 bytes. Pieces of 79 and 81 are one off the record size,
    // which moves the cut through the records, and the last size passes everything in one call.
    for (const size_t piece : { (size_t) 1, (size_t) 3, (size_t) 37, (size_t) 79, (size_t) 81, stream.size() })
    {
        SCOPED_TRACE (piece);
        RealtimeState s;
        PrivateDataAssembler assembler;
        EXPECT_EQ (feed (assembler, s, stream, piece), 2);
        // Number 8 and position -1 come from the second good record. Values from the bad record, 9
        // and 0x0101, would show that it was applied.
        EXPECT_EQ (s.getLastRecordNumber(), 8u);
        EXPECT_EQ (s.getPlayPosition (2), -1);
        EXPECT_FALSE (assembler.isRecordOpen());
    }
}

TEST (BrenvikPrivateData, ARecordSetsPositionsDisplayValuesGainReductionAndTrigs)
{
    Record r;
    // Four different bytes, so a wrong byte order changes the number.
    r.number = 0x01020304;
    for (int t = 0; t < 8; ++t)
    {
        // Each track gets its own value, e.g. 7001 for track 7, so mixed-up tracks are noticed.
        r.playPositions[(size_t) t] = (std::uint16_t) (1000 * t + 1);
        r.tracks[(size_t) t].lfoDisplay = (std::uint8_t) (10 + t);
    }
    r.gainReduction = 0xFF00; // −256
    r.trigMask = 0b10000101;
    RealtimeState s;
    ASSERT_EQ (decode (s, r), 1);
    EXPECT_EQ (s.getLastRecordNumber(), 0x01020304u);
    for (int t = 0; t < 8; ++t)
    {
        EXPECT_EQ (s.getPlayPosition (t), 1000 * t + 1) << t;
        EXPECT_EQ (s.getLfoDisplayValue (t), 10 + t) << t;
        EXPECT_FLOAT_EQ (s.getTrigLevel (t), (t == 0 || t == 2 || t == 7) ? 1.0f : 0.0f) << t;
    }
    EXPECT_EQ (s.getCompressorGainReduction(), -256);
    // Track indices outside 0 to 7 read as zero.
    EXPECT_EQ (s.getPlayPosition (8), 0);
    EXPECT_EQ (s.getTrigLevel (-1), 0.0f);
}

// The modulation cases: what one record leaves as the parameter's pair, the modulation itself
// being back at 0 after every record.
TEST (BrenvikPrivateData, ModulationIsClampedAndKeptAsThePairUntilRead)
{
    struct Case
    {
        const char* what;
        TrackFields fields;
        int parameter;
        RealtimeTrackData::Range pair;
    };
    // In the first case 100/127 + 100/127 is about 1.57 and is clamped to 1.0. A pair includes 0,
    // so a purely positive modulation gives (0, x) and a purely negative one (x, 0).
    const Case cases[] = {
        { "LFO and filter envelope on the filter frequency add up, clamped", { 18, 100, 0, 100 }, 18, { 0.0f, 1.0f } },
        { "both negative, clamped", { 18, -100, 0, -100 }, 18, { -1.0f, 0.0f } },
        { "LFO alone", { 30, 64, 0, 0 }, 30, { 0.0f, 64.0f / 127.0f } },
        { "filter envelope alone", { 0, 50, 0, -30 }, 18, { -30.0f / 127.0f, 0.0f } },
        { "destination 0 is none", { 0, 100, 0, 0 }, 0, { 0.0f, 0.0f } },
        { "destination past 47 is ignored", { 48, 100, 0, 0 }, 47, { 0.0f, 0.0f } },
        { "destination 200 is ignored", { 200, -100, 0, 0 }, 18, { 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Record r;
        r.tracks[3] = c.fields;
        RealtimeState s;
        ASSERT_EQ (decode (s, r), 1);
        auto& track = s.getTrack (3);
        // All parameters are checked, not only the expected one, so a value that lands on a wrong
        // destination fails too.
        for (int p = 0; p < RealtimeTrackData::numParameters; ++p)
        {
            EXPECT_EQ (track.getModulation (p), 0.0f) << p;
            const auto expected = p == c.parameter ? c.pair : RealtimeTrackData::Range {};
            const auto got = track.peekRange (p);
            EXPECT_FLOAT_EQ (got.low, expected.low) << p;
            EXPECT_FLOAT_EQ (got.high, expected.high) << p;
        }
        // Track 3 alone was modulated, so the others must keep an empty pair.
        for (const int t : { 0, 1, 2, 4, 5, 6, 7 })
            EXPECT_EQ (s.getTrack (t).peekRange (18), RealtimeTrackData::Range {}) << t;
    }
}

TEST (BrenvikPrivateData, ThePairWidensOverRecordsAndStartsAnewAfterARead)
{
    RealtimeState s;
    Record r;
    r.tracks[0] = { 18, 100, 0, 100 };
    decode (s, r);
    // The first record left (0, 1). This one is negative and only lowers the low end, giving
    // (-40/127, 1).
    r.tracks[0] = { 0, 0, 0, -40 };
    decode (s, r);
    r.tracks[0] = {};
    decode (s, r); // no modulation: the pair stays until a reader takes it
    auto& track = s.getTrack (0);
    EXPECT_EQ (track.peekRange (18), (RealtimeTrackData::Range { -40.0f / 127.0f, 1.0f }));

    // Reading returns the pair and sets the flag, but the pair itself is cleared only when the
    // next record is decoded.
    EXPECT_EQ (track.readRange (18), (RealtimeTrackData::Range { -40.0f / 127.0f, 1.0f }));
    EXPECT_EQ (track.resetFlag[18].load(), 1);
    decode (s, r); // read and no modulation since: (0, 0)
    EXPECT_EQ (track.peekRange (18), RealtimeTrackData::Range {});
    EXPECT_EQ (track.resetFlag[18].load(), 0);

    r.tracks[0] = { 0, 0, 0, 20 };
    decode (s, r);
    track.readRange (18);
    r.tracks[0] = { 0, 0, 0, 10 };
    decode (s, r); // read, then new modulation: the pair starts from (0, 0)
    // The 20/127 from before the read is gone. Without the restart the high end would still be
    // 20/127 instead of 10/127.
    EXPECT_EQ (track.peekRange (18), (RealtimeTrackData::Range { 0.0f, 10.0f / 127.0f }));
    // Index 48 is past the last destination and gives an empty pair.
    EXPECT_EQ (track.readRange (48), RealtimeTrackData::Range {});
}

TEST (BrenvikPrivateData, TrigLevelsHalveEachTickAndReachZeroAfterEight)
{
    RealtimeState s;
    Record r;
    r.trigMask = 0b00010000;
    decode (s, r);
    // Seven halvings of 1.0 give 0.0078125. The eighth would give 0.00390625 but ends at exactly 0
    // instead of fading on.
    const float expected[] = { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.0f };
    for (const float e : expected)
    {
        s.decayTrigLevels();
        EXPECT_FLOAT_EQ (s.getTrigLevel (4), e);
    }
    // A further tick leaves a level of zero unchanged.
    s.decayTrigLevels();
    EXPECT_EQ (s.getTrigLevel (4), 0.0f);
    decode (s, r); // a new trig starts at 1.0 again
    EXPECT_EQ (s.getTrigLevel (4), 1.0f);
}
