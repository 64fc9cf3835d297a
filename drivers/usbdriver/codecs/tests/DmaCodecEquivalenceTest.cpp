// Differential tests: every fast routine against the scalar routine of its slot, on random input,
// at every alignment, with junk in the vector registers; plus the format properties that hold for
// every slot and set (trailers and unused lanes ignored, low bytes ignored, decode inverts encode).
#include "CodecTestSupport.h"
#include "codecs/DmaCodecs.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codectest;

namespace
{

constexpr SetKind kAllSets[] = { SetKind::scalar, SetKind::integer, SetKind::sse2 };
// Covers aligned, 4-byte and 8-byte aligned and odd addresses within one 16-byte step. Source and
// destination vary independently, which gives 100 pairs per set and round.
constexpr size_t kMisalignments[] = { 0, 1, 2, 3, 4, 7, 8, 9, 12, 15 };

// The bytes are the usable part of the output alone; decodeWith checks the guards before it
// returns. Results from different alignments can therefore be compared directly.
struct DecodeResult
{
    int32_t returned;
    std::vector<uint8_t> storage; // output with its guards
};

// Runs one decoder slot of a set on a private copy of the block, so each call can choose its own
// alignment and a write to the source is noticed.
DecodeResult decodeWith (SetKind set, int slot, const std::vector<uint8_t>& block, size_t srcMisalign, size_t dstMisalign)
{
    GuardedBuffer src (kDmaBlockBytes, srcMisalign);
    std::memcpy (src.data(), block.data(), kDmaBlockBytes);
    GuardedBuffer dst (4 * size_t (kDmaDecoderSlots[slot].count), dstMisalign);
    DmaCodecCall call;
    // The fill changes with the source misalignment, so a routine that reads scratch before
    // writing it tends to disagree with the reference.
    for (auto& word : call.scratch) // nobody may rely on the scratch words
        word = 0xDEADBEEFBAADF00Dull * (srcMisalign + 1);
    call.source = src.data();
    call.destination = dst.data();
    const DmaCodecTableType& table = tableOf (set);
    const int32_t n = runDecoder (table, table.decoders[slot], &call);
    // These checks are non-fatal because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE (dst.guardsIntact()) << setName (set);
    EXPECT_EQ (std::memcmp (src.data(), block.data(), kDmaBlockBytes), 0) << "the source is read only";
    // compare the written part only: the misalignment moves it within the storage
    return { n, std::vector<uint8_t> (dst.data(), dst.data() + dst.size()) };
}

struct EncodeResult
{
    uint32_t returned;
    int32_t carry;
    std::vector<uint8_t> bytes; // the 964-byte span, canaries where nothing was written
};

EncodeResult encodeWith (SetKind set, int slot, const std::vector<uint8_t>& host, int32_t carry, size_t srcMisalign, size_t dstMisalign)
{
    GuardedBuffer src (host.size(), srcMisalign);
    std::memcpy (src.data(), host.data(), host.size());
    // Sized for the longer interrupt layout whatever the slot. A bulk encoder fills only its 10
    // frames, 480 bytes, and the rest must stay canary.
    GuardedBuffer dst (kDmaInterruptEncodeBytes, dstMisalign);
    DmaCodecCall call;
    for (auto& word : call.scratch)
        word = 0xDEADBEEFBAADF00Dull * (dstMisalign + 1);
    call.source = src.data();
    call.destination = dst.data();
    // Points at the by-value parameter, so the codec updates this copy. The caller's carry stays
    // unchanged and can be passed to the next set; the new value is returned in the result.
    call.carry = &carry;
    const DmaCodecTableType& table = tableOf (set);
    const uint32_t n = runEncoder (table, table.encoders[slot], &call);
    EXPECT_TRUE (dst.guardsIntact()) << setName (set);
    return { n, carry, std::vector<uint8_t> (dst.data(), dst.data() + dst.size()) };
}

// One 4-byte sample per channel and frame: 10 frames of 8 channels take 320 bytes.
size_t hostBytes (const DmaEncoderSlotInfo& info) { return size_t (info.frames * info.channels) * 4; }

/// Sets every trailer word and every unused lane of a decoder block to ones.
void dirtyIgnoredBits (int slot, std::vector<uint8_t>& block)
{
    const DmaDecoderSlotInfo& info = kDmaDecoderSlots[slot];
    // A half is 32 words, one bit per lane in each: 24 words of sample bits, then 8 trailer words.
    const size_t halfBytes = 32 * size_t (info.wordBytes);
    // With 5 lanes in one-byte words this gives 0xE0, the top three bits. With all 8 lanes in use
    // it is 0, and only the trailers get dirtied.
    const uint32_t unusedLanes = ~((1u << info.lanes) - 1u) & (info.wordBytes == 1 ? 0xFFu : 0xFFFFu);
    for (int half = 0; half < 2 * info.frames; ++half)
    {
        uint8_t* p = block.data() + half * halfBytes;
        for (int j = 0; j < 32; ++j)
        {
            // Trailer words are ignored whole, so they take ones in every bit; sample words take
            // them only in the unused lanes.
            const uint32_t mask = j >= 24 ? (info.wordBytes == 1 ? 0xFFu : 0xFFFFu) : unusedLanes;
            p[info.wordBytes * j] |= uint8_t (mask);
            if (info.wordBytes == 2)
                p[2 * j + 1] |= uint8_t (mask >> 8);
        }
    }
}

// The parameter is the index into kDmaDecoderSlots, so every test of this fixture runs once per
// slot.
class DecoderSlot : public ::testing::TestWithParam<int>
{
};

class EncoderSlot : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P (DecoderSlot, FastSetsMatchTheScalarRoutineAtEveryAlignment)
{
    const int slot = GetParam();
    // A fixed seed per slot makes a failure repeatable while the slots still see different data.
    std::mt19937 rng (1000u + unsigned (slot));
    for (int round = 0; round < 6; ++round)
    {
        const auto block = randomBytes (rng, kDmaBlockBytes);
        // The scalar result at alignment 0 is the reference for all 200 fast runs of the round.
        const DecodeResult reference = decodeWith (SetKind::scalar, slot, block, 0, 0);
        EXPECT_EQ (reference.returned, kDmaDecoderSlots[slot].count);
        // Samples are 24 bits, left-justified in 32, so the lowest byte of each must be 0.
        for (size_t i = 0; i < reference.storage.size(); i += 4)
            ASSERT_EQ (reference.storage[i], 0) << "low byte of sample " << i / 4;
        for (SetKind set : { SetKind::integer, SetKind::sse2 })
            for (size_t srcOff : kMisalignments)
                for (size_t dstOff : kMisalignments)
                {
                    const DecodeResult fast = decodeWith (set, slot, block, srcOff, dstOff);
                    ASSERT_EQ (fast.returned, reference.returned) << setName (set);
                    ASSERT_EQ (fast.storage, reference.storage)
                        << setName (set) << " src+" << srcOff << " dst+" << dstOff << " round " << round;
                }
    }
}

TEST_P (DecoderSlot, TrailerWordsAndUnusedLanesChangeNothing)
{
    const int slot = GetParam();
    std::mt19937 rng (2000u + unsigned (slot));
    auto block = randomBytes (rng, kDmaBlockBytes);
    // clear what the decoder must ignore, then set it all: the output must not move
    const DmaDecoderSlotInfo& info = kDmaDecoderSlots[slot];
    auto clean = block;
    const size_t halfBytes = 32 * size_t (info.wordBytes);
    // With two-byte words a half is 64 bytes, and its trailer is the 16 bytes from offset 48.
    for (int half = 0; half < 2 * info.frames; ++half)
        std::memset (clean.data() + half * halfBytes + 24 * info.wordBytes, 0, 8 * size_t (info.wordBytes));
    auto dirty = clean;
    // Both blocks hold the same bits in the used lanes, so a difference in output can come only
    // from bits the decoder has to ignore. The dirty block is also read from a misaligned address.
    dirtyIgnoredBits (slot, dirty);
    for (SetKind set : kAllSets)
        EXPECT_EQ (decodeWith (set, slot, clean, 0, 0).storage, decodeWith (set, slot, dirty, 5, 0).storage) << setName (set);
}

// The output bytes, the return value and the outgoing carry must all agree. The carry matters
// because for the lane-4 entries it becomes the first lane-4 sample of the next call, so an error
// there would appear one call later.
TEST_P (EncoderSlot, FastSetsMatchTheScalarRoutineIncludingTheCarry)
{
    const int slot = GetParam();
    const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
    std::mt19937 rng (3000u + unsigned (slot));
    for (int round = 0; round < 6; ++round)
    {
        const auto host = randomBytes (rng, hostBytes (info));
        // A random incoming carry makes a routine that ignores it fail on the lane-4 entries.
        const auto carry = int32_t (rng());
        const EncodeResult reference = encodeWith (SetKind::scalar, slot, host, carry, 0, 0);
        EXPECT_EQ (reference.returned, info.count);
        if (info.lane4 == DmaLane4::plain)
        {
            EXPECT_EQ (reference.carry, carry) << "plain entries leave the carry alone";
        }
        for (SetKind set : { SetKind::integer, SetKind::sse2 })
            for (size_t srcOff : kMisalignments)
                for (size_t dstOff : kMisalignments)
                {
                    const EncodeResult fast = encodeWith (set, slot, host, carry, srcOff, dstOff);
                    ASSERT_EQ (fast.returned, reference.returned) << setName (set);
                    ASSERT_EQ (fast.carry, reference.carry) << setName (set);
                    ASSERT_EQ (fast.bytes, reference.bytes)
                        << setName (set) << " src+" << srcOff << " dst+" << dstOff << " round " << round;
                }
    }
}

TEST_P (EncoderSlot, WritesOnlyItsFramesAndKeepsUnusedLanesZero)
{
    const int slot = GetParam();
    const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
    std::mt19937 rng (4000u + unsigned (slot));
    const auto host = randomBytes (rng, hostBytes (info));
    // Each output byte holds one bit per lane, so 5 lanes give the mask 0x1F and the upper three
    // bits must be 0.
    const uint8_t usedLanes = uint8_t ((1u << info.lanes) - 1u);
    for (SetKind set : kAllSets)
    {
        SCOPED_TRACE (setName (set));
        const EncodeResult r = encodeWith (set, slot, host, int32_t (rng()), 0, 0);
        // Marks the bytes that belong to frames. What stays unmarked is the gaps at 432 and 914 in
        // the interrupt layout, or everything from byte 480 on in the bulk layout.
        std::vector<bool> written (kDmaInterruptEncodeBytes, false);
        for (int f = 0; f < info.frames; ++f)
            for (size_t i = 0; i < 48; ++i)
            {
                const size_t at = encodedFrameOffset (info, f) + i;
                written[at] = true;
                ASSERT_EQ (r.bytes[at] & ~usedLanes, 0) << "byte " << at;
            }
        for (size_t i = 0; i < kDmaInterruptEncodeBytes; ++i)
        {
            if (!written[i])
            {
                ASSERT_EQ (r.bytes[i], kCanary) << "byte " << i << " is not the encoder's";
            }
        }
    }
}

// Encoders send only the top 24 bits of a sample. Just the output bytes are compared, because
// gatherLanes passes the carry on as a full 32-bit sample and its low byte may differ between the
// two runs.
TEST_P (EncoderSlot, LowSampleBytesAreIgnored)
{
    const int slot = GetParam();
    const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
    std::mt19937 rng (5000u + unsigned (slot));
    auto host = randomBytes (rng, hostBytes (info));
    auto cleared = host;
    // Samples are little-endian, so byte 0 of each group of four is the low one.
    for (size_t i = 0; i < cleared.size(); i += 4)
        cleared[i] = 0;
    for (SetKind set : kAllSets)
        EXPECT_EQ (encodeWith (set, slot, host, 0x1200, 0, 0).bytes, encodeWith (set, slot, cleared, 0x1200, 0, 0).bytes) << setName (set);
}

// The range excludes its end, so a slot added to the table is tested without a change here. Slot
// names become test names and must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (AllSlots, DecoderSlot, ::testing::Range (0, kDmaDecoderSlotCount),
                          [] (const auto& info) { return std::string (kDmaDecoderSlots[info.param].name); });
INSTANTIATE_TEST_SUITE_P (AllSlots, EncoderSlot, ::testing::Range (0, kDmaEncoderSlotCount),
                          [] (const auto& info) { return std::string (kDmaEncoderSlots[info.param].name); });

// Each pair runs through all nine combinations of encoder set and decoder set, so two sets that
// share no code still have to agree on the format.
TEST (DmaRoundTrip, DecodingWhatTheEncoderWroteGivesBackTheTopTwentyFourBits)
{
    // plain bulk encoder slot per channel count, and the decoder of the same count
    const struct
    {
        int encoder;
        int decoder;
    } pairs[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 8, 4 }, { 9, 5 }, { 10, 6 }, { 11, 7 } };
    std::mt19937 rng (77);
    for (const auto& p : pairs)
    {
        const DmaEncoderSlotInfo& enc = kDmaEncoderSlots[p.encoder];
        const auto host = randomBytes (rng, hostBytes (enc));
        for (SetKind encSet : kAllSets)
            for (SetKind decSet : kAllSets)
            {
                SCOPED_TRACE (std::string (enc.name) + " " + setName (encSet) + "/" + setName (decSet));
                const EncodeResult encoded = encodeWith (encSet, p.encoder, host, 0, 0, 0);
                // the in-stream frame has 8 trailer bytes after each 24-byte half
                std::vector<uint8_t> block (kDmaBlockBytes, 0x5A);
                // The encoder packs its halves without trailers, so they are spread out here: half
                // 1 of frame 1 moves from byte 72 to byte 96. Only 8 of the 10 encoded frames fit
                // in a decoder block.
                for (int f = 0; f < 8; ++f)
                    for (int h = 0; h < 2; ++h)
                        std::memcpy (block.data() + 64 * f + 32 * h, encoded.bytes.data() + 48 * f + 24 * h, 24);
                const DecodeResult decoded = decodeWith (decSet, p.decoder, block, 0, 0);
                // The decoded samples line up with the first 8 host frames. The low byte comes
                // back as 0 because the encoder dropped it.
                for (size_t i = 0; i < decoded.storage.size(); ++i)
                    ASSERT_EQ (decoded.storage[i], i % 4 == 0 ? 0 : host[i]) << "byte " << i;
            }
    }
}
