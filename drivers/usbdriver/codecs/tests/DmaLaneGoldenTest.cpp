// Hand-made fixtures of the lane format, checked against every codec set.
#include "CodecTestSupport.h"
#include "codecs/DmaCodecs.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codectest;

namespace
{

// Runs each test once per codec set against the same literal values, so the sets are held to one
// bit layout and not merely to each other. A unit holds one bit of each lane, with the most
// significant audio bit in unit 0. Lane k carries channel 2k in half A and channel 2k + 1 in half
// B. A half has 32 units on the decoder side, of which the first 24 carry audio, and 24 bytes on
// the encoder side.
class LaneGolden : public ::testing::TestWithParam<SetKind>
{
protected:
    const DmaCodecTableType& table() const { return tableOf (GetParam()); }

    /// Decodes one block with a decoder slot; returns the output samples.
    std::vector<uint32_t> decode (int slot, const std::vector<uint8_t>& block, int32_t* returned = nullptr)
    {
        const int32_t count = kDmaDecoderSlots[slot].count;
        // The count is in samples of four bytes and the buffer is exactly that long, so a write
        // beyond the row's count damages a guard.
        GuardedBuffer out (4 * size_t (count), 0);
        DmaCodecCall call;
        call.source = block.data();
        call.destination = out.data();
        const int32_t n = runDecoder (table(), table().decoders[slot], &call);
        if (returned != nullptr)
            *returned = n;
        EXPECT_TRUE (out.guardsIntact());
        std::vector<uint32_t> samples (static_cast<size_t> (count));
        std::memcpy (samples.data(), out.data(), 4 * samples.size());
        return samples;
    }

    /// Encodes host samples with an encoder slot into a canary-filled buffer of 964 bytes.
    std::vector<uint8_t> encode (int slot, const std::vector<uint32_t>& host, int32_t* carry = nullptr, uint32_t* returned = nullptr)
    {
        // Bulk slots get the interrupt-sized buffer too, so anything they write past their own 480
        // bytes shows up as a lost canary.
        GuardedBuffer out (kDmaInterruptEncodeBytes, 0);
        DmaCodecCall call;
        call.source = host.data();
        call.destination = out.data();
        // Slots 12 to 17 read the carry and replace it, so it goes in by pointer. The tests of
        // other slots in this class that use this helper leave it null.
        call.carry = carry;
        const uint32_t n = runEncoder (table(), table().encoders[slot], &call);
        if (returned != nullptr)
            *returned = n;
        EXPECT_TRUE (out.guardsIntact());
        return std::vector<uint8_t> (out.data(), out.data() + out.size());
    }

    // One call's worth of silence with interleaved channels: channel c of frame f is element f *
    // channels + c. A test then sets just the samples it wants to follow.
    static std::vector<uint32_t> hostFrames (const DmaEncoderSlotInfo& slot)
    {
        return std::vector<uint32_t> (size_t (slot.frames * slot.channels), 0u);
    }
};

std::vector<uint8_t> blockWithBit (size_t byte, int bit)
{
    std::vector<uint8_t> block (kDmaBlockBytes, 0);
    block[byte] = uint8_t (1u << bit);
    return block;
}

/// Expected count of non-zero bytes among the first n.
size_t nonZero (const std::vector<uint8_t>& bytes, size_t n)
{
    size_t c = 0;
    for (size_t i = 0; i < n; ++i)
        c += bytes[i] != 0;
    return c;
}

} // namespace

TEST_P (LaneGolden, SingleBitsOfTheTwoChannelBlockLandInTheirSamples)
{
    struct Case
    {
        size_t byte;
        int bit;
        size_t element;
        uint32_t value;
    };
    // The expected value is 0x80000000 shifted right by the unit number, so unit 22 gives 0x200.
    // Byte 64 * 7 + 32 + 22 lies in frame 7, half B, which makes it element 7 * 2 + 1 = 15.
    const Case cases[] = {
        { 0, 0, 0, 0x80000000u },                                            // unit 0 of half A of frame 0: sign bit of channel 0
        { 23, 0, 0, 0x00000100u },                                           // unit 23: the lowest audio bit
        { 32, 0, 1, 0x80000000u },                                           // half B: channel 1
        { 96, 0, 3, 0x80000000u },                                           // frame 1, half B: element 3
        { 1, 0, 0, 0x40000000u },  { 64 * 7 + 32 + 22, 0, 15, 0x00000200u }, // last frame, channel 1, unit 22
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.byte);
        int32_t n = 0;
        const auto out = decode (0, blockWithBit (c.byte, c.bit), &n);
        EXPECT_EQ (n, 16);
        // The silent elements are checked as well, which catches a bit that lands twice or in a
        // neighbouring channel.
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ (out[i], i == c.element ? c.value : 0u) << "element " << i;
    }
}

TEST_P (LaneGolden, ThirtyTwoChannelContainerTakesTheSecondByteForLanesEightUp)
{
    // bit 15 of unit 0 of half B of frame 0: lane 15, channel 31
    const auto block = blockWithBit (65, 7);
    // Units take two bytes here, low byte first. Half B therefore begins at byte 32 x 2 = 64, and
    // bit 7 of byte 65 is bit 15 of its first unit.
    const auto full = decode (15, block);
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ (full[i], i == 31 ? 0x80000000u : 0u) << "element " << i;
    for (uint32_t v : decode (14, block)) // 30 channels: lane 15 is unused
        EXPECT_EQ (v, 0u);

    // unit 23 of half A of frame 3, first byte bit 0: lowest audio bit of channel 0 of frame 3
    const auto low = decode (8, blockWithBit (128 * 3 + 46, 0));
    // A frame is 128 bytes in this container and unit 23 starts at 2 x 23 = 46. Slot 8 has 18
    // channels, so frame 3 begins at element 54.
    for (size_t i = 0; i < low.size(); ++i)
        EXPECT_EQ (low[i], i == 3 * 18 ? 0x100u : 0u) << "element " << i;
}

TEST_P (LaneGolden, AllOnesDecodesToFullNegativeSamplesWithALowByteOfZero)
{
    // This also sets the eight units of each half that carry no audio. They must not leak into the
    // low byte, hence 0xFFFFFF00 and not all ones.
    const std::vector<uint8_t> ones (kDmaBlockBytes, 0xFF);
    for (int slot = 0; slot < kDmaDecoderSlotCount; ++slot)
    {
        SCOPED_TRACE (kDmaDecoderSlots[slot].name);
        int32_t n = 0;
        const auto out = decode (slot, ones, &n);
        EXPECT_EQ (n, kDmaDecoderSlots[slot].count);
        for (uint32_t v : out)
            EXPECT_EQ (v, 0xFFFFFF00u);
    }
}

TEST_P (LaneGolden, TwoChannelEncoderPlacesSignAndLowestBit)
{
    const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[0];
    auto host = hostFrames (slot);
    host[0] = 0x80000000u;
    uint32_t n = 0;
    auto out = encode (0, host, nullptr, &n);
    // 10 frames x 2 channels x 4 bytes of host data. The layout written is longer: ten frames of
    // 48 bytes, 480 in all.
    EXPECT_EQ (n, 80u);
    EXPECT_EQ (out[0], 0x01);
    EXPECT_EQ (nonZero (out, 480), 1u);
    for (size_t i = 480; i < out.size(); ++i)
        ASSERT_EQ (out[i], kCanary) << "byte " << i << " is the transfer layer's";

    host[0] = 0;
    host[1] = 0x00000100u; // channel 1, lowest sent bit: last byte of half B
    out = encode (0, host);
    // Half B starts 24 bytes into the frame, and bit 8 of the sample is the last of the 24 sent,
    // so it lands in byte 24 + 23 = 47.
    EXPECT_EQ (out[47], 0x01);
    EXPECT_EQ (nonZero (out, 480), 1u);

    std::fill (host.begin(), host.end(), 0xFFu); // bits 7..0 are never sent
    out = encode (0, host);
    EXPECT_EQ (nonZero (out, 480), 0u);
}

TEST_P (LaneGolden, AllOnesFillsExactlyTheLanesOfTheChannelCount)
{
    const struct
    {
        // Two channels make a lane and each lane is one bit of the byte: 10 channels fill lanes 0
        // to 4, which is 0x1F, and 14 channels fill lanes 0 to 6, which is 0x7F. The bits of
        // unused lanes must stay 0.
        int slot;
        uint8_t expected;
    } cases[] = { { 11, 0xFF }, { 8, 0x1F }, { 0, 0x01 }, { 3, 0x0F }, { 10, 0x7F } };
    for (const auto& c : cases)
    {
        const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[c.slot];
        SCOPED_TRACE (slot.name);
        auto host = hostFrames (slot);
        std::fill (host.begin(), host.end(), 0xFFFFFFFFu);
        const auto out = encode (c.slot, host);
        for (size_t i = 0; i < 480; ++i)
            ASSERT_EQ (out[i], c.expected) << "byte " << i;
        EXPECT_EQ (out[480], kCanary);
    }
}

TEST_P (LaneGolden, InterruptLayoutStepsOverTheGapsAndNeverWritesThem)
{
    const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[4];
    auto host = hostFrames (slot);
    // Frames 9 and 19 are the first ones after a gap. Nine frames of 48 bytes end at 432, so with
    // two gap bytes frame 9 begins at 434. Ten frames later, at 914, comes the second gap, and
    // frame 19 begins at 916 and ends the layout at 964.
    host[9 * 6] = 0x80000000u;
    host[19 * 6] = 0x80000000u;
    uint32_t n = 0;
    const auto out = encode (4, host, nullptr, &n);
    // Host bytes again, 20 x 6 x 4, and not the 964 bytes that the layout spans.
    EXPECT_EQ (n, 480u);
    for (size_t gap : { size_t (432), size_t (433), size_t (914), size_t (915) })
        EXPECT_EQ (out[gap], kCanary) << "gap byte " << gap;
    for (size_t i = 0; i < kDmaInterruptEncodeBytes; ++i)
    {
        if (i == 432 || i == 433 || i == 914 || i == 915)
            continue;
        EXPECT_EQ (out[i], (i == 434 || i == 916) ? 0x01 : 0x00) << "byte " << i;
    }
}

TEST_P (LaneGolden, MirrorEncoderSendsTheCarryAndThePairHalfAFrameLate)
{
    const int slotIndex = 13; // mirror of host pair 2/3
    const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[slotIndex];
    auto host = hostFrames (slot);
    // Lane 4 repeats one host pair, here channels 2 and 3, which still go out on lane 1 as usual.
    // Half B sends the even channel in its own frame. Half A sends the odd channel one frame late,
    // so the first frame has to take it from the carry.
    host[2] = 0x80000000u;         // channel 2 of frame 0
    host[9 * 8 + 3] = 0x12345678u; // channel 3 of the last frame: the next carry
    int32_t carry = int32_t (0xA5C3F1EEu);
    const auto out = encode (slotIndex, host, &carry);

    uint32_t spelled = 0; // lane 4 of half A of frame 0, most significant bit first
    for (int j = 0; j < 24; ++j)
        spelled = (spelled << 1) | ((out[j] >> 4) & 1u);
    // Only the upper 24 bits of the carry are sent, so 0xA5C3F1EE appears without its last byte.
    EXPECT_EQ (spelled, 0xA5C3F1u);
    EXPECT_EQ (out[0] & 0x0F, 0x02);  // lane 1 of half A: channel 2
    EXPECT_EQ (out[24], 0x10);        // lane 4 of half B: channel 2 of the same frame
    EXPECT_EQ (carry, 0x12345678);    // kept whole, low byte included
    EXPECT_EQ (out[48] & 0x10, 0x00); // frame 1's half A lane 4: channel 3 of frame 0, zero
}

TEST_P (LaneGolden, ShiftedEncoderPutsHostChannelNineIntoTheNextFrame)
{
    const int slotIndex = 16;
    const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[slotIndex];
    auto host = hostFrames (slot);
    host[8] = 0x80000000u; // channel 8 of frame 0 -> device channel 9 of frame 0
    host[9] = 0x40000000u; // channel 9 of frame 0 -> device channel 8 of frame 1
    // Channel 9 of the last frame has no later frame in this call. It goes into the carry and
    // leaves no mark in the output, which is why two non-zero bytes are expected below and not
    // three.
    host[9 * 10 + 9] = 0x00000100u;
    int32_t carry = 0; // stream start
    const auto out = encode (slotIndex, host, &carry);
    for (int j = 0; j < 24; ++j)
        EXPECT_EQ (out[j] & 0x10, 0) << "device channel 8 of the first frame is the zero carry";
    EXPECT_EQ (out[24], 0x10);
    // 0x40000000 is the second bit sent, so it sits one byte into half A of frame 1.
    EXPECT_EQ (out[48 + 1], 0x10);
    EXPECT_EQ (nonZero (out, 480), 2u);
    EXPECT_EQ (carry, 0x100);
}

TEST_P (LaneGolden, TheCarryJoinsConsecutiveCallsOfTheLaneFourEntries)
{
    // slot, host channel sent late on lane 4 of half A
    const struct
    {
        int slot;
        int lateChannel;
    } cases[] = { { 12, 1 }, { 13, 3 }, { 14, 5 }, { 15, 7 }, { 16, 9 }, { 17, 9 } };
    for (const auto& c : cases)
    {
        const DmaEncoderSlotInfo& slot = kDmaEncoderSlots[c.slot];
        SCOPED_TRACE (slot.name);
        std::vector<uint32_t> first = hostFrames (slot), second = hostFrames (slot);
        // The low byte is zero because it would not be sent; this lets the 24 bits read back be
        // compared with the whole value.
        const uint32_t late = 0xC0FFEE00u;
        // The late channel in the last frame of the call: element 9 x 8 + 1 = 73 for slot 12, and
        // 19 x 10 + 9 = 199 for slot 17 with its 20 frames.
        first[size_t ((slot.frames - 1) * slot.channels + c.lateChannel)] = late;
        int32_t carry = 0; // stream start
        const auto out1 = encode (c.slot, first, &carry);
        for (int j = 0; j < 24; ++j)
            ASSERT_EQ (out1[j] & 0x10, 0) << "device channel 8 of the first frame of a stream is 0";
        EXPECT_EQ (uint32_t (carry), late);
        // The same carry variable goes into the second call. Its host samples are all zero, so
        // bits on lane 4 can come only from the carry. Clearing it between calls would lose one
        // sample of the stream.
        const auto out2 = encode (c.slot, second, &carry);
        uint32_t spelled = 0;
        for (int j = 0; j < 24; ++j)
            spelled = (spelled << 1) | ((out2[j] >> 4) & 1u);
        EXPECT_EQ (spelled << 8, late);
        // The second call ended on a zero late sample, which must have replaced the old carry.
        EXPECT_EQ (carry, 0);
    }
}

TEST_P (LaneGolden, SizeQueryReturnsTheRowCountAndNullPointersTouchNothing)
{
    for (int slot = 0; slot < kDmaDecoderSlotCount; ++slot)
    {
        EXPECT_EQ (table().decoders[slot](nullptr), kDmaDecoderSlots[slot].count) << kDmaDecoderSlots[slot].name;
        std::vector<uint8_t> block (kDmaBlockBytes, 0x33);
        DmaCodecCall call;
        // With no destination the call acts as a size query and still reports the full count.
        call.source = block.data();
        EXPECT_EQ (runDecoder (table(), table().decoders[slot], &call), kDmaDecoderSlots[slot].count);
    }
    for (int slot = 0; slot < kDmaEncoderSlotCount; ++slot)
    {
        const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
        EXPECT_EQ (table().encoders[slot](nullptr), info.count) << info.name;
        // Each channel takes 4 bytes per frame, so 10 bulk frames make 40 and 20 interrupt frames
        // make 80.
        EXPECT_EQ (info.count, uint32_t (info.layout == DmaLayout::bulk ? 40 : 80) * uint32_t (info.channels));
        // A call that encodes nothing must not advance the stream. The host samples are all ones,
        // so an encoder that stored its late sample anyway would turn 77 into -1.
        int32_t carry = 77;
        std::vector<uint32_t> host (size_t (info.frames * info.channels), 0xFFFFFFFFu);
        DmaCodecCall call;
        call.source = host.data();
        call.carry = &carry;
        EXPECT_EQ (runEncoder (table(), table().encoders[slot], &call), info.count);
        EXPECT_EQ (carry, 77);
    }
}

TEST_P (LaneGolden, MissingSourceGivesSilenceWithinTheLayoutOnly)
{
    for (int slot = 0; slot < kDmaDecoderSlotCount; ++slot)
    {
        const DmaDecoderSlotInfo& info = kDmaDecoderSlots[slot];
        SCOPED_TRACE (info.name);
        // The buffer begins filled with canaries, so each zero found afterwards was written by the
        // decoder across the whole range it reports.
        GuardedBuffer out (4 * size_t (info.count), 3);
        DmaCodecCall call;
        call.destination = out.data();
        EXPECT_EQ (runDecoder (table(), table().decoders[slot], &call), info.count);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out.data()[i], 0);
        EXPECT_TRUE (out.guardsIntact());
    }
    for (int slot = 0; slot < kDmaEncoderSlotCount; ++slot)
    {
        const DmaEncoderSlotInfo& info = kDmaEncoderSlots[slot];
        SCOPED_TRACE (info.name);
        // Twice the block size is 1024 bytes, longer than either layout, which leaves a tail that
        // must keep its canaries.
        GuardedBuffer out (kDmaBlockBytes * 2, 5);
        // The carry has a bit above its low byte: 1234 >> 8 is 4, which would set lane 4 in byte
        // 21 of the first frame if it were sent. Silence means it is neither sent nor replaced.
        int32_t carry = 1234;
        DmaCodecCall call;
        call.destination = out.data();
        call.carry = &carry;
        EXPECT_EQ (runEncoder (table(), table().encoders[slot], &call), info.count);
        EXPECT_EQ (carry, 1234);
        // Zeros are checked frame by frame, since the gaps between interrupt frames must not be
        // cleared along with them.
        for (int f = 0; f < info.frames; ++f)
            for (size_t i = 0; i < 48; ++i)
                ASSERT_EQ (out.data()[encodedFrameOffset (info, f) + i], 0);
        const size_t end = info.layout == DmaLayout::bulk ? kDmaBulkEncodeBytes : kDmaInterruptEncodeBytes;
        for (size_t i = end; i < out.size(); ++i)
            ASSERT_EQ (out.data()[i], kCanary) << "byte " << i;
        if (info.layout == DmaLayout::interrupt)
        {
            for (size_t gap : { size_t (432), size_t (433), size_t (914), size_t (915) })
                EXPECT_EQ (out.data()[gap], kCanary);
        }
    }
}

// The TEST_P bodies run only through this instantiation. A new codec set needs a value here to be
// held to the fixtures, and setName puts the set into the test name.
INSTANTIATE_TEST_SUITE_P (AllSets, LaneGolden, ::testing::Values (SetKind::scalar, SetKind::integer, SetKind::sse2),
                          [] (const auto& info) { return std::string (setName (info.param)); });
