// The private data decoder (record framing across passes, field decoding, modulation values and
// ranges, the published samples) and the bus coding of the audio thread.
#include "ArdelonRecordBuilder.h"

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "plugin_base/SamplePublisher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using namespace Ardelon;
using ardelontest::concat;
using ardelontest::WireRecord;

// The decoder's state for one stream. It lives across calls of feed, so a record may begin in one
// call and end in the next; decoded counts the accepted records, and counter is handed to the
// decoder by reference.
struct Decoding
{
    PrivateDataValues values;
    PrivateDataAssembler assembler;
    uint32_t counter = 0;
    int decoded = 0;

    void feed (const std::vector<uint8_t>& bytes, SamplePublisher* publisher = nullptr, float gain = 1.0f)
    {
        // The assembler calls back with the bytes of each framed record. These are swapped into a
        // host-order record and then decoded into values.
        assembler.feed (bytes.data(), (int) bytes.size(),
                        [&] (const uint8_t* wire)
                        {
                            PrivateDataRecord r;
                            byteSwapPrivateDataRecord (wire, r);
                            // The start marker is tested first, so a record without it never
                            // reaches the decoder. A refused record is not counted.
                            if (r.startMarker == privateDataStartMarker && decodePrivateDataRecord (r, values, publisher, gain, counter))
                                ++decoded;
                        });
    }
};

TEST (ArdelonPrivateData, ByteSwapReadsEveryFieldOfAHandWrittenRecord)
{
    std::vector<uint8_t> wire (80, 0);
    // The table covers bytes 0 to 28, up to the end of the first modulation entry; the rest of the
    // 80 bytes stays zero apart from the two set below. It is written by hand so that the byte
    // swap is not checked against the record builder.
    const uint8_t head[] = { 0xE0, 0x01, 0x02, 0x03, 0x04,                   // counter 0x01020304
                             0x7F, 0xFF,                                     // follower 32767
                             0x80, 0x00,                                     // envelope -32768
                             0x00, 0x10, 0xFF, 0xFE,                         // LFO output 16, position -2
                             0x12, 0x34, 0x00, 0x05,                         // status 0x1234, 5
                             0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0xFF, 0xFF, // controls 1, 2, 3, -1
                             0xF9,                                           // flags: -7
                             0x05, 0x40, 0x00 };                             // entry: destination 5, +16384
    std::copy (std::begin (head), std::end (head), wire.begin());
    // Entries take three bytes from offset 26, so the eighth starts at 26 + 7 * 3 = 47. Reading it
    // back shows that the stride holds up to the last one.
    wire[26 + 21] = 0x2F; // the eighth entry's destination
    wire[79] = 0xEF;
    PrivateDataRecord r;
    byteSwapPrivateDataRecord (wire.data(), r);
    EXPECT_EQ (r.startMarker, 0xE0);
    EXPECT_EQ (r.counter, 0x01020304u);
    EXPECT_EQ (r.envelopeFollower, 32767);
    EXPECT_EQ (r.envelope, -32768);
    EXPECT_EQ (r.lfoOutput, 16);
    EXPECT_EQ (r.lfoPosition, -2);
    EXPECT_EQ (r.status13, 0x1234);
    EXPECT_EQ (r.status15, 5);
    EXPECT_EQ (r.controlA1, 1);
    EXPECT_EQ (r.controlB1, 2);
    EXPECT_EQ (r.controlA2, 3);
    EXPECT_EQ (r.controlB2, -1);
    EXPECT_EQ (r.flags, -7);
    EXPECT_EQ (r.modulation[0].destination, 5);
    EXPECT_EQ (r.modulation[0].offset, 16384);
    EXPECT_EQ (r.modulation[7].destination, 0x2F);
    EXPECT_EQ (r.endMarker, 0xEF);
}

TEST (ArdelonPrivateData, StatusValuesInTheProcessorsOrderWithTheFlagsSignExtended)
{
    WireRecord w;
    w.follower = 100;
    w.envelope = 200;
    w.lfoOutput = 300;
    w.lfoPosition = -400;
    w.flags = 0xF8; // -8: footswitch A and B bits set
    w.status13 = 13;
    w.status15 = 15;
    w.controlA1 = 17;
    w.controlB1 = 19;
    w.controlA2 = 21;
    w.controlB2 = -23;
    Decoding d;
    d.feed (w.bytes());
    ASSERT_EQ (d.decoded, 1);
    // The flags come fifth here although they follow the controls on the wire. The byte 0xF8 must
    // arrive as -8, not as 248, and every value differs, so a swapped pair would show.
    const int16_t expected[numStatusValues] = { 100, 200, 300, -400, -8, 13, 15, 17, 19, 21, -23 };
    for (int i = 0; i < numStatusValues; ++i)
        EXPECT_EQ (d.values.getStatus (i), expected[i]) << i;
    // An index outside the table reads as 0 on either side.
    EXPECT_EQ (d.values.getStatus (-1), 0);
    EXPECT_EQ (d.values.getStatus (numStatusValues), 0);
}

TEST (ArdelonPrivateData, ByteStreamsAreFramedAndDecodedOnce)
{
    WireRecord a, b, badEnd;
    a.counter = 7;
    a.envelope = 1000;
    b.counter = 8;
    b.envelope = 2000;
    // An envelope that must not appear in the results, because the record's end marker is wrong.
    badEnd.envelope = 9999;
    badEnd.endMarker = 0xEE;
    const auto ra = a.bytes(), rb = b.bytes();
    // Holds an end marker, 0xEF, but no start marker, so the assembler must skip it all without
    // taking it for the end of a record.
    const std::vector<uint8_t> garbage { 0x00, 0x11, 0xEF, 0x7F, 0xFF };

    struct Case
    {
        const char* name;
        std::vector<std::vector<uint8_t>> passes;
        int decoded;
        int16_t envelope;
    };
    const std::vector<Case> cases {
        { "one record", { ra }, 1, 1000 },
        { "split across two passes", { { ra.begin(), ra.begin() + 33 }, { ra.begin() + 33, ra.end() } }, 1, 1000 },
        { "split before its last byte", { { ra.begin(), ra.end() - 1 }, { ra.end() - 1, ra.end() } }, 1, 1000 },
        { "garbage before the marker", { concat ({ garbage, ra }) }, 1, 1000 },
        { "two records with garbage between", { concat ({ ra, garbage, rb }) }, 2, 2000 },
        { "a wrong end marker changes nothing", { concat ({ ra, badEnd.bytes() }) }, 1, 1000 },
        { "garbage only", { garbage, garbage }, 0, 0 },
        { "nothing", { {} }, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // One decoder per case, fed pass by pass, so leftovers carry over between passes but not
        // between cases.
        Decoding d;
        for (const auto& pass : c.passes)
            d.feed (pass);
        EXPECT_EQ (d.decoded, c.decoded) << c.name;
        // Status 1 is the envelope, so this shows which record was decoded last; with none decoded
        // it stays 0.
        EXPECT_EQ (d.values.getStatus (1), c.envelope) << c.name;
    }

    // The record counter follows the instrument's.
    Decoding d;
    d.feed (concat ({ ra, rb }));
    // The second record carries 8, so the value comes from the latest record and not from counting
    // them.
    EXPECT_EQ (d.counter, 8u);
}

// An entry moves its destination by offset / 32767, and the range covers that value together with
// 0. Offset 16384 gives {0, 0.50002}. Adding 32767 to it would give about 1.5, which is clamped to
// 1.0, and -32768 lies just below -1 and is clamped to -1.0.
TEST (ArdelonPrivateData, ModulationEntriesWidenTheRangesOfTheirDestinations)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint8_t, int16_t>> entries;
        int destination;
        float minimum, maximum;
    };
    // The skipped destinations are checked on the slot they might spill into: 48 on slot 47, just
    // below the limit, and 0x85, which is 5 with bit 7 set, on slot 5.
    const std::vector<Case> cases {
        { "one entry", { { 5, 16384 } }, 5, 0.0f, 16384.0f / 32767.0f },
        { "+32767 on 0.5 is clamped to 1.0", { { 5, 16384 }, { 5, 32767 } }, 5, 0.0f, 1.0f },
        { "negative below -1 is clamped", { { 9, -32768 }, { 9, -32768 } }, 9, -1.0f, 0.0f },
        { "the last slot", { { 47, 3276 } }, 47, 0.0f, 3276.0f / 32767.0f },
        { "destination 0 is an empty entry", { { 0, 30000 } }, 0, 0.0f, 0.0f },
        { "destination 48 is skipped", { { 48, 30000 } }, 47, 0.0f, 0.0f },
        { "bit 7 is skipped", { { 0x85, 30000 } }, 5, 0.0f, 0.0f },
        { "an unmodulated slot keeps {0, 0}", { { 5, 1000 } }, 6, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        WireRecord w;
        w.modulation = c.entries;
        Decoding d;
        d.feed (w.bytes());
        // A record with a skipped entry still counts as decoded; only the entry is ignored.
        ASSERT_EQ (d.decoded, 1) << c.name;
        const auto r = d.values.getRange (c.destination);
        EXPECT_FLOAT_EQ (r.minimum, c.minimum) << c.name;
        EXPECT_FLOAT_EQ (r.maximum, c.maximum) << c.name;
        for (int s = 0; s < numModulationSlots; ++s)
            EXPECT_EQ (d.values.getModulation (s), 0.0f) << c.name << " slot " << s; // the values are folded into the ranges
    }
}

TEST (ArdelonPrivateData, ARangeHoldsTheExtremesUntilAResetRequestStartsItAgainFromZero)
{
    Decoding d;
    const auto record = [] (int16_t offset)
    {
        WireRecord w;
        w.modulation = { { 12, offset } };
        return w.bytes();
    };
    // The offsets lie on both sides of zero, so after two records the range must be {-0.5, 0.25},
    // rounded. The second must not drop the first one's minimum.
    d.feed (record (-16384));
    d.feed (record (8192));
    EXPECT_FLOAT_EQ (d.values.getRange (12).minimum, -16384.0f / 32767.0f);
    EXPECT_FLOAT_EQ (d.values.getRange (12).maximum, 8192.0f / 32767.0f);

    // The range is read again only after another record has been fed. Its minimum must then be 0
    // and not the old -0.5, and its maximum 4096 / 32767, about 0.125.
    d.values.requestRangeReset (12);
    d.feed (record (4096));
    EXPECT_FLOAT_EQ (d.values.getRange (12).minimum, 0.0f);
    EXPECT_FLOAT_EQ (d.values.getRange (12).maximum, 4096.0f / 32767.0f);

    // A reset on a record without modulation leaves {0, 0}.
    d.values.requestRangeReset (12);
    d.feed (WireRecord().bytes());
    EXPECT_FLOAT_EQ (d.values.getRange (12).minimum, 0.0f);
    EXPECT_FLOAT_EQ (d.values.getRange (12).maximum, 0.0f);

    // Out-of-range slots read as {0, 0} and ignore requests.
    d.values.requestRangeReset (-1);
    d.values.requestRangeReset (numModulationSlots);
    EXPECT_EQ (d.values.getRange (numModulationSlots).maximum, 0.0f);
    EXPECT_EQ (d.values.getModulation (-3), 0.0f);
}

// Keeps all samples published to one channel. The lock covers both methods, so samples may arrive
// on another thread while get makes its copy.
class Collector : public SampleSubscriberIfc
{
public:
    void receiveSamples (const float* s, int n) override
    {
        const std::lock_guard<std::mutex> l (lock);
        samples.insert (samples.end(), s, s + n);
    }
    std::vector<float> get()
    {
        const std::lock_guard<std::mutex> l (lock);
        return samples;
    }

private:
    std::mutex lock;
    std::vector<float> samples;
};

TEST (ArdelonPrivateData, FourSignalsArePublishedAsPrivateDataTimesTheOutputGain)
{
    SamplePublisher publisher (false);
    std::vector<std::shared_ptr<Collector>> channels;
    for (int ch = 0; ch < 4; ++ch)
    {
        channels.push_back (std::make_shared<Collector>());
        publisher.subscribe (2, 0, ch, channels.back());
    }
    // The test drives the publisher by hand: one pass after subscribing and one after the records
    // have been fed.
    publisher.runPass();

    WireRecord on, off;
    on.envelope = 16384;
    on.follower = -32767;
    on.lfoOutput = 32767;
    // The two flag bytes differ in bit 0 alone, so the trigger signal has to come from that bit
    // and not from the flags being non-zero.
    on.flags = 0x09;  // trigger and footswitch A
    off.flags = 0x08; // footswitch only: no trigger
    Decoding d;
    // Both records go in as one stream with gain 0.5. The second leaves its other signals at 0, so
    // each channel's second sample is 0.
    d.feed (concat ({ on.bytes(), off.bytes() }), &publisher, 0.5f);
    publisher.runPass();

    const float g = 0.5f;
    // In channel order. The first envelope sample is 16384 / 32767 * 0.5, about 0.25, and the
    // trigger is a full 1.0 before the gain.
    const std::vector<std::vector<float>> expected {
        { 16384.0f / 32767.0f * g, 0.0f }, // envelope
        { -1.0f * g, 0.0f },               // follower
        { 1.0f * g, 0.0f },                // trigger
        { 1.0f * g, 0.0f },                // LFO output
    };
    for (int ch = 0; ch < 4; ++ch)
    {
        const auto got = channels[(size_t) ch]->get();
        // One sample per record on each channel; the assertion also protects the indexing below.
        ASSERT_EQ (got.size(), 2u) << ch;
        for (size_t i = 0; i < 2; ++i)
            EXPECT_FLOAT_EQ (got[i], expected[(size_t) ch][i]) << ch << " " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Bus coding

juce::AudioBuffer<float> bufferOf (std::vector<std::vector<float>> channels)
{
    // The first channel sets the length, so there must be at least one channel and no other may be
    // shorter.
    juce::AudioBuffer<float> b ((int) channels.size(), (int) channels[0].size());
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, channels[(size_t) ch][(size_t) i]);
    return b;
}

TEST (ArdelonBusCoding, TrimFactorsAreTenToTheDecibelsOverTwentyInDoublePrecision)
{
    EXPECT_EQ (ArdelonAudioProcessor::trimGainFor (0.0), 1.0f);
    // Compared exactly: 10^(-6 / 20) = 10^-0.3, about 0.501, worked out in double and rounded to
    // float once. A calculation in float could differ in the last bit.
    EXPECT_EQ (ArdelonAudioProcessor::trimGainFor (-6.0), (float) std::pow (10.0, -0.3));
    EXPECT_EQ (ArdelonAudioProcessor::trimGainFor (12.0), (float) std::pow (10.0, 0.6));
    EXPECT_EQ (ArdelonAudioProcessor::trimGainFor (-20.0), 0.1f);
}

TEST (ArdelonBusCoding, InputIsTrimmedThenCodedAndTheOutputDecodedBack)
{
    auto in = bufferOf ({ { 1.0f, 0.5f, -0.25f, 0.0f }, { 0.0f, 0.5f, 0.25f, -1.0f } });
    ArdelonAudioProcessor::encodeBus (in, 0.5f, true);
    // After the trim, mid is (L + R) / 2 and side is (L - R) / 2. The first sample, 1 and 0, is
    // trimmed to 0.5 and 0 and gives 0.25 and 0.25.
    const float mid[] = { 0.25f, 0.25f, 0.0f, -0.25f };
    const float side[] = { 0.25f, 0.0f, -0.125f, 0.25f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (in.getSample (0, i), mid[i]) << i;
        EXPECT_FLOAT_EQ (in.getSample (1, i), side[i]) << i;
    }
    ArdelonAudioProcessor::decodeBus (in, true);
    // Left is mid + side and right is mid - side, so the first sample becomes 0.5 and 0. The trim
    // is not undone: these are the trimmed inputs, half of the originals.
    const float left[] = { 0.5f, 0.25f, -0.125f, 0.0f };
    const float right[] = { 0.0f, 0.25f, 0.125f, -0.5f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (in.getSample (0, i), left[i]) << i;
        EXPECT_FLOAT_EQ (in.getSample (1, i), right[i]) << i;
    }

    // Without coding: the trim alone, and the output untouched.
    auto plain = bufferOf ({ { 1.0f, -1.0f }, { 0.5f, 0.25f } });
    ArdelonAudioProcessor::encodeBus (plain, 2.0f, false);
    EXPECT_EQ (plain.getSample (0, 0), 2.0f);
    EXPECT_EQ (plain.getSample (1, 1), 0.5f);
    ArdelonAudioProcessor::decodeBus (plain, false);
    // Still the trimmed -1.0 * 2.0, as decoding must not touch an uncoded bus.
    EXPECT_EQ (plain.getSample (0, 1), -2.0f);

    // One channel: trimmed, not coded.
    auto mono = bufferOf ({ { 0.5f, -0.5f } });
    // Coding is requested here, but it needs a second channel; 0.5 * 0.5 = 0.25 shows that the
    // trim is applied all the same.
    ArdelonAudioProcessor::encodeBus (mono, 0.5f, true);
    EXPECT_EQ (mono.getSample (0, 0), 0.25f);
    ArdelonAudioProcessor::decodeBus (mono, true);
    EXPECT_EQ (mono.getSample (0, 1), -0.25f);
}

TEST (ArdelonBusCoding, EncodingThenDecodingGivesTheInputBackWithinRounding)
{
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    juce::Random random (90);
    juce::AudioBuffer<float> b (2, 256), original (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            original.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    b.makeCopyOf (original);
    // With a trim of 1.0, any difference left over comes from the coding alone.
    ArdelonAudioProcessor::encodeBus (b, 1.0f, true);
    ArdelonAudioProcessor::decodeBus (b, true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR (b.getSample (ch, i), original.getSample (ch, i), 1.0e-6f) << ch << " " << i;
}
} // namespace
