// The scalar set: plain per-bit loops that every faster set must match exactly.
#include "codecs/DmaCodecs.h"

#include "LaneFormat.h"

namespace
{

// Undoes a bit-plane layout. A device frame is two halves of 32 words, and bit k of word j is bit
// 23 - j of the 24-bit sample in lane k. The first half fills the even channels and the second the
// odd ones, so lane k of half h becomes channel 2k + h. Both word sizes consume 512 bytes per
// call: 8 frames of 64 bytes or 4 frames of 128.
template <int kLanes, int kWordBytes>
int32_t laneDecodeScalar (DmaCodecCall* call)
{
    constexpr int channels = 2 * kLanes;
    constexpr int frames = kWordBytes == 1 ? 8 : 4;
    constexpr int32_t count = channels * frames;
    constexpr size_t halfBytes = 32 * kWordBytes;
    // The returned count is a compile-time constant in samples and comes back even when the call
    // is not ready, so it does not tell the caller whether anything was written.
    if (!decoderCallReady (call, count * sizeof (int32_t)))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (int f = 0; f < frames; ++f)
    {
        uint32_t samples[channels] = {};
        for (int h = 0; h < 2; ++h)
        {
            // With one-byte words, frame 1 and half 1 start at (2 * 1 + 1) * 32 = byte 96.
            const uint8_t* half = in + (2 * f + h) * halfBytes;
            for (int j = 0; j < 24; ++j) // words 24..31 are the trailer
            {
                // Two-byte words are little-endian: lanes 0..7 sit in the first byte, lanes 8..15
                // in the second.
                const uint32_t word = kWordBytes == 1 ? half[j] : uint32_t (half[2 * j] | (half[2 * j + 1] << 8));
                // The most significant bit arrives first, so after 24 words the sample stands in
                // bits 23..0. Word bits from kLanes upwards are ignored.
                for (int k = 0; k < kLanes; ++k)
                    samples[2 * k + h] = (samples[2 * k + h] << 1) | ((word >> k) & 1u);
            }
        }
        // Left-justifies the sample in 32 bits with a zero low byte: 0x123456 is stored as
        // 0x12345600.
        for (int ch = 0; ch < channels; ++ch)
            store32 (out + 4 * (f * channels + ch), samples[ch] << 8);
    }
    return count;
}

// The reverse of laneDecodeScalar for one-byte words. gatherLanes sorts a host frame into the
// lanes of halves A and B, then each output byte collects one bit position from all used lanes.
template <int kChannels, DmaLayout kLayout, DmaLane4 kLane4 = DmaLane4::plain, int kPair = 0>
uint32_t laneEncodeScalar (DmaCodecCall* call)
{
    constexpr int frames = encoderFrames<kLayout>();
    // Counts host bytes consumed, not samples as the decoders do; it too is returned when the call
    // is not ready.
    constexpr uint32_t count = uint32_t (frames * kChannels * 4);
    // Lanes from lanesUsed upwards keep zero bits in the output, because a and b start at zero for
    // every plane.
    constexpr int lanesUsed = filledLanes<kChannels, kLane4>();
    if (!encoderCallReady<kLayout> (call))
        return count;

    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // The carry links successive frames, so the frames must be gathered in ascending order.
    uint32_t carry = loadCarry (call);
    for (int f = 0; f < frames; ++f)
    {
        LaneSamples lanes;
        gatherLanes<kChannels, kLane4, kPair> (in + 4 * f * kChannels, carry, lanes);
        uint8_t* frame = out + encodedFrameOffset<kLayout> (f);
        // Writes 48 bytes per frame, half A in bytes 0..23 and half B in 24..47. The top sample
        // bit goes first and bits 7..0 are dropped: 0x80000000 in lane 2 of half A sets just bit 2
        // of frame[0].
        for (int j = 0; j < 24; ++j)
        {
            uint32_t a = 0;
            uint32_t b = 0;
            for (int k = 0; k < lanesUsed; ++k)
            {
                a |= ((lanes.a[k] >> (31 - j)) & 1u) << k;
                b |= ((lanes.b[k] >> (31 - j)) & 1u) << k;
            }
            frame[j] = uint8_t (a);
            frame[24 + j] = uint8_t (b);
        }
    }
    // The carry has to survive until the next call, whose first frame starts from it. Plain
    // layouts have nothing to hand over and skip the store.
    if (kLane4 != DmaLane4::plain)
        storeCarry (call, carry);
    return count;
}

// Block format: four 128-byte device blocks of 32 values, ordered by channel (value c*F + f is
// channel c of frame f, F = 32 / N frames per block). Device to host the values are taken as they are.
template <int kChannels>
int32_t blockDecode (DmaCodecCall* call)
{
    // kChannels must divide 32, otherwise part of each block would be left out.
    constexpr int perBlock = 32 / kChannels;
    // 4 blocks of 32 values, whatever the channel count.
    constexpr int32_t count = 128;
    if (!decoderCallReady (call, count * sizeof (int32_t)))
        return count;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // Transposes each block from channel order to interleaved frames. With 8 channels, channel 2
    // of frame 3 is read from value 2 * 4 + 3 = 11 and written to value 3 * 8 + 2 = 26.
    for (int block = 0; block < 4; ++block)
        for (int c = 0; c < kChannels; ++c)
            for (int f = 0; f < perBlock; ++f)
                store32 (out + 128 * block + 4 * (f * kChannels + c), load32 (in + 128 * block + 4 * (c * perBlock + f)));
    return count;
}

// Host to device: five blocks of 32 values, each value the host sample's bits 31..8 in 3 bytes,
// little-endian: 480 bytes per call.
template <int kChannels>
uint32_t blockEncode (DmaCodecCall* call)
{
    constexpr int perBlock = 32 / kChannels;
    // Host bytes consumed: 5 blocks * 32 values * 4 bytes. The 480 bytes produced are not what is
    // returned.
    constexpr uint32_t count = 640;
    if (!encoderCallReady<DmaLayout::bulk> (call))
        return count;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (int block = 0; block < 5; ++block)
        for (int c = 0; c < kChannels; ++c)
            for (int f = 0; f < perBlock; ++f)
            {
                // The shift discards the low host byte without rounding.
                const uint32_t value = load32 (in + 128 * block + 4 * (f * kChannels + c)) >> 8;
                // A device block is 32 * 3 = 96 bytes. With 16 channels, channel 5 of frame 1 is
                // value 5 * 2 + 1 = 11 and takes bytes 33..35 of its block.
                uint8_t* p = out + 96 * block + 3 * (c * perBlock + f);
                p[0] = uint8_t (value);
                p[1] = uint8_t (value >> 8);
                p[2] = uint8_t (value >> 16);
            }
    return count;
}

} // namespace

int32_t dmaDecodeBlock08 (DmaCodecCall* call) { return blockDecode<8> (call); }
int32_t dmaDecodeBlock16 (DmaCodecCall* call) { return blockDecode<16> (call); }
int32_t dmaDecodeBlock32 (DmaCodecCall* call) { return blockDecode<32> (call); }
uint32_t dmaEncodeBlock08 (DmaCodecCall* call) { return blockEncode<8> (call); }
uint32_t dmaEncodeBlock16 (DmaCodecCall* call) { return blockEncode<16> (call); }
uint32_t dmaEncodeBlock32 (DmaCodecCall* call) { return blockEncode<32> (call); }

// The template argument is the lane count, half the channel count. One-byte words carry at most
// eight lanes, which is enough for 16 channels.
int32_t dmaDecode16To02At32Bit (DmaCodecCall* call) { return laneDecodeScalar<1, 1> (call); }
int32_t dmaDecode16To04At32Bit (DmaCodecCall* call) { return laneDecodeScalar<2, 1> (call); }
int32_t dmaDecode16To06At32Bit (DmaCodecCall* call) { return laneDecodeScalar<3, 1> (call); }
int32_t dmaDecode16To08At32Bit (DmaCodecCall* call) { return laneDecodeScalar<4, 1> (call); }
int32_t dmaDecode16To10At32Bit (DmaCodecCall* call) { return laneDecodeScalar<5, 1> (call); }
int32_t dmaDecode16To12At32Bit (DmaCodecCall* call) { return laneDecodeScalar<6, 1> (call); }
int32_t dmaDecode16To14At32Bit (DmaCodecCall* call) { return laneDecodeScalar<7, 1> (call); }
int32_t dmaDecode16To16At32Bit (DmaCodecCall* call) { return laneDecodeScalar<8, 1> (call); }
// From 18 channels on, nine or more lanes need two-byte words, and a call yields 4 frames instead
// of 8.
int32_t dmaDecode32To18At32Bit (DmaCodecCall* call) { return laneDecodeScalar<9, 2> (call); }
int32_t dmaDecode32To20At32Bit (DmaCodecCall* call) { return laneDecodeScalar<10, 2> (call); }
int32_t dmaDecode32To22At32Bit (DmaCodecCall* call) { return laneDecodeScalar<11, 2> (call); }
int32_t dmaDecode32To24At32Bit (DmaCodecCall* call) { return laneDecodeScalar<12, 2> (call); }
int32_t dmaDecode32To26At32Bit (DmaCodecCall* call) { return laneDecodeScalar<13, 2> (call); }
int32_t dmaDecode32To28At32Bit (DmaCodecCall* call) { return laneDecodeScalar<14, 2> (call); }
int32_t dmaDecode32To30At32Bit (DmaCodecCall* call) { return laneDecodeScalar<15, 2> (call); }
int32_t dmaDecode32To32At32Bit (DmaCodecCall* call) { return laneDecodeScalar<16, 2> (call); }

using L4 = DmaLane4;
constexpr DmaLayout kBulk = DmaLayout::bulk;
constexpr DmaLayout kIrq = DmaLayout::interrupt;

uint32_t dmaEncode02To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<2, kBulk> (call); }
uint32_t dmaEncode04To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<4, kBulk> (call); }
uint32_t dmaEncode06To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<6, kBulk> (call); }
uint32_t dmaEncode08To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<8, kBulk> (call); }
// The layout argument changes the frames per call and the frame offsets; the bit planes within a
// frame are built the same way.
uint32_t dmaEncode06To16At32BitInterrupt (DmaCodecCall* call) { return laneEncodeScalar<6, kIrq> (call); }
uint32_t dmaEncode08To16At32BitInterrupt (DmaCodecCall* call) { return laneEncodeScalar<8, kIrq> (call); }
uint32_t dmaEncode10To16At32BitInterrupt (DmaCodecCall* call) { return laneEncodeScalar<10, kIrq> (call); }
uint32_t dmaEncode16To16At32BitInterrupt (DmaCodecCall* call) { return laneEncodeScalar<16, kIrq> (call); }
uint32_t dmaEncode10To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<10, kBulk> (call); }
uint32_t dmaEncode12To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<12, kBulk> (call); }
uint32_t dmaEncode14To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<14, kBulk> (call); }
uint32_t dmaEncode16To16At32Bit (DmaCodecCall* call) { return laneEncodeScalar<16, kBulk> (call); }
// The last argument selects a channel pair. In the matching SSE2 loadLanes, pair p reads channels
// 2p and 2p + 1 for lane 4, so with 8 channels p must stay within 0..3.
uint32_t dmaEncode08To16At32BitMirror0 (DmaCodecCall* call) { return laneEncodeScalar<8, kBulk, L4::mirror, 0> (call); }
uint32_t dmaEncode08To16At32BitMirror1 (DmaCodecCall* call) { return laneEncodeScalar<8, kBulk, L4::mirror, 1> (call); }
uint32_t dmaEncode08To16At32BitMirror2 (DmaCodecCall* call) { return laneEncodeScalar<8, kBulk, L4::mirror, 2> (call); }
uint32_t dmaEncode08To16At32BitMirror3 (DmaCodecCall* call) { return laneEncodeScalar<8, kBulk, L4::mirror, 3> (call); }
// In the matching SSE2 loadLanes, lane 4 pairs channel 9 of the previous frame in half A with
// channel 8 of the current frame in half B, which is why a carry is needed.
uint32_t dmaEncode10To16At32BitShifted (DmaCodecCall* call) { return laneEncodeScalar<10, kBulk, L4::shifted> (call); }
uint32_t dmaEncode10To16At32BitShiftedInterrupt (DmaCodecCall* call) { return laneEncodeScalar<10, kIrq, L4::shifted> (call); }
