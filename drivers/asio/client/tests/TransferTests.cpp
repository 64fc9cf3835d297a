// Host buffer blocks, sample buffers and the six transfer routines between them and the rings.
#include "TestSupport.h"

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// The fixture runs the client's transfer routines against a fake driver's shared ring and checks
// samples and positions on both sides. The product number set by device() decides which routines
// the client device picks. A test sets up the driver ring, opens the device, starts it through
// startAt and then calls a routine directly, with no streaming callback involved. Rings are
// interleaved frame by frame, while host blocks hold one whole channel after another in two
// halves. The later tests use BufferBlock and SampleBuffer on their own.
struct TransferTest : ::testing::Test
{
    TempRegistry registry;
    InstalledDriver fake;
    RecordingOwner owner;

    // A streaming device with the driver's input ring of ringChannels and a host block of frames.
    FakeDevice& device (uint16_t product, uint32_t ringChannels, uint32_t outChannels)
    {
        FakeDevice& d = fake.driver.add ("\\\\?\\usb#dev", 1);
        d.data.idProduct = product;
        AudioSM::init (d.block->mAudio, ringChannels, 0, 48000, 0);
        owner.format.outChannels = outChannels;
        return d;
    }
    // Sample c of frame f in the driver's ring.
    static int32_t pattern (uint32_t f, uint32_t c) { return int32_t ((c + 1) << 24 | f); }
    // Writes from the start of the ring and publishes the frames by setting the write position
    // last. The pattern puts channel + 1 in the top byte, so even channel 0, frame 0 is 0x01000000
    // and cannot be mistaken for silence.
    static void fillRing (FakeDevice& d, uint32_t frames)
    {
        AudioSM& r = d.block->mAudio;
        auto* s = reinterpret_cast<int32_t*> (r.mSamples);
        for (uint32_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < r.mChannels; ++c)
                s[f * r.mChannels + c] = pattern (f, c);
        r.mWritePosition = frames;
    }
    static void startAt (OpenDevice& d, RecordingOwner& owner, StreamFormat f)
    {
        d->setStreamFormat (f);
        ASSERT_TRUE (d->start (&owner, false));
        // Reading has to begin at frame 0, where fillRing puts its first sample, whatever position
        // the start left behind.
        d->clientBlock()->readPosition = 0;
    }
};

TEST_F (TransferTest, FirstGenerationInputsTakeTheRingChannelsInTheOrderOfTheEnabledInputs)
{
    struct Case
    {
        const char* name;
        std::vector<int> enabled;
        // Ring channels go to enabled inputs in order. With 0, 2, 4 and 6 enabled, input 2 is the
        // second one and takes ring channel 1, so its frame 21 reads 0x02000015.
        std::vector<int> ringChannelOfInput; // -1: silent
    } cases[] = {
        { "inputs 0 to 3", { 0, 1, 2, 3 }, { 0, 1, 2, 3, -1, -1, -1, -1 } },
        { "inputs 0, 2, 4, 6", { 0, 2, 4, 6 }, { 0, -1, 1, -1, 2, -1, 3, -1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeDevice& fd = device (4, 4, 2);
        OpenDevice d (fd);
        ASSERT_EQ (d->inputRoutine(), &transferInputLink1);
        d->setProfileChannels (8, 2);
        uint8_t in[16] = {}, out[16] = {};
        for (int i : c.enabled)
            in[i] = 1;
        startAt (d, owner, owner.format);
        d->setChannelFlags (in, out); // after the start, which reads the driver's map
        fillRing (fd, 64);
        BufferBlock block;
        block.reset (true);
        block.allocate (0, 8, 64, true);
        // The nonzero fill shows that a silent input is written with zeros and not just left
        // alone.
        for (uint32_t i = 0; i < 8 * 64; ++i)
            block.half[1][i] = 77;
        d->inputRoutine() (d.device, &block, 1, nullptr, nullptr);
        for (int i = 0; i < 8; ++i)
            for (uint32_t f = 0; f < 64; f += 21)
                EXPECT_EQ (block.half[1][i * 64 + f], c.ringChannelOfInput[i] < 0 ? 0 : pattern (f, uint32_t (c.ringChannelOfInput[i])))
                    << "input " << i << " frame " << f;
        EXPECT_EQ (d->clientBlock()->readPosition, 64u);
        // Streaming stops while the driver's files still work. The unplug then frees instance 1
        // for the device that the next case adds.
        d->stopStreaming();
        fake.driver.unplug (1); // its files fail from now on; the device closes them at the end of the case
    }
}

// The channels the device says it carries: on the first link the enabled channels take the stream's
// channels one by one; on the second link and the generic path channel c carries stream channel c,
// up to the last one of the stream.
TEST_F (TransferTest, StreamedChannelsAreTheEnabledOnesOnTheFirstLinkAndEveryStreamChannelOtherwise)
{
    struct Case
    {
        const char* name;
        uint16_t product; // 4: first generation, 12: second, 0x99: generic
        uint32_t ringChannels, outChannels;
        std::vector<int> enabledIn, enabledOut;
        // On the first link the stream's width ends the list: of inputs 0, 2, 4, 6 and 7, a
        // four-channel ring carries the first four, and two output channels carry 1 and 3 but not
        // 5. The second link carries 10 and 12 channels although the profile is set to 8 and 8.
        std::vector<int> carriedIn, carriedOut;
    } cases[] = {
        { "first link", 4, 4, 2, { 0, 2, 4, 6, 7 }, { 1, 3, 5 }, { 0, 2, 4, 6 }, { 1, 3 } },
        { "second link", 12, 10, 12, {}, {}, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "generic", 0x99, 2, 2, {}, {}, { 0, 1 }, { 0, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeDevice& fd = device (c.product, c.ringChannels, c.outChannels);
        OpenDevice d (fd);
        d->setProfileChannels (8, 8);
        StreamFormat f = owner.format;
        f.inChannels = c.ringChannels;
        f.outChannels = c.outChannels;
        startAt (d, owner, f);
        uint8_t in[16] = {}, out[16] = {};
        for (int i : c.enabledIn)
            in[i] = 1;
        for (int i : c.enabledOut)
            out[i] = 1;
        if (c.product == 4)
            d->setChannelFlags (in, out); // after the start, which reads the driver's map
        // Both arrays are left unset, so streamedChannels has to write all 16 entries, the zeros
        // included, for the comparison to hold.
        uint8_t carriedIn[16], carriedOut[16];
        ASSERT_TRUE (d->streamedChannels (true, carriedIn));
        ASSERT_TRUE (d->streamedChannels (false, carriedOut));
        uint8_t expectedIn[16] = {}, expectedOut[16] = {};
        for (int i : c.carriedIn)
            expectedIn[i] = 1;
        for (int i : c.carriedOut)
            expectedOut[i] = 1;
        EXPECT_EQ (std::vector<uint8_t> (carriedIn, carriedIn + 16), std::vector<uint8_t> (expectedIn, expectedIn + 16));
        EXPECT_EQ (std::vector<uint8_t> (carriedOut, carriedOut + 16), std::vector<uint8_t> (expectedOut, expectedOut + 16));
        d->stopStreaming();
        fake.driver.unplug (1); // its files fail from now on; the device closes them at the end of the case
    }
}

TEST_F (TransferTest, OutputSamplesReachTheRingShiftedOrDividedByTheirPath)
{
    struct Case
    {
        const char* name;
        uint16_t product; // 4: first generation, 12: second, 0x99: generic
        OutputRoutine routine;
        // The input -257 tells the two conversions apart: dividing by 256 cuts toward zero and
        // gives -1, while shifting right by 8 rounds down and gives -2. A positive sample such as
        // 0x12345600 gives 0x123456 either way.
        int32_t expected;
    } cases[] = {
        { "first generation divides", 4, transferOutputLink1, -1 },
        { "second generation shifts", 12, transferOutputLink2, -2 },
        { "generic shifts", 0x99, transferOutputGeneric, -2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeDevice& fd = device (c.product, 2, 2);
        OpenDevice d (fd);
        EXPECT_EQ (d->outputRoutine(), c.routine);
        d->setProfileChannels (2, 2);
        uint8_t in[16] = {}, out[16] = { 1, 1 };
        startAt (d, owner, owner.format);
        d->setChannelFlags (in, out);
        BufferBlock block, extra;
        block.allocate (0, 2, 32, true);
        extra.allocate (0, 1, 32, true);
        for (uint32_t i = 0; i < 64; ++i)
            block.half[0][i] = -257;
        block.half[0][32 + 5] = 0x12345600; // channel 1, frame 5
        // The start may already have moved the write position, so the checks are relative to it.
        // It counts frames without wrapping at the ring's end; the remainder by the ring's frames
        // gives the slot.
        const uint32_t before = d->clientBlock()->ring.mWritePosition;
        d->outputRoutine() (d.device, &block, 0, 0, &extra, nullptr);
        const auto* ring = reinterpret_cast<const int32_t*> (d->clientBlock()->ring.mSamples);
        EXPECT_EQ (ring[(before % d->localGeometry().frames) * 2], c.expected);
        EXPECT_EQ (ring[((before + 5) % d->localGeometry().frames) * 2 + 1], 0x123456);
        EXPECT_EQ (d->clientBlock()->ring.mWritePosition, before + 32);
        d->stopStreaming();
        fake.driver.unplug (1); // its files fail from now on; the device closes them at the end of the case
    }
}

TEST_F (TransferTest, AnotherClientsExclusiveInputGivesSilenceWhileTheRingAdvances)
{
    FakeDevice& fd = device (12, 2, 2);
    OpenDevice d (fd);
    startAt (d, owner, owner.format);
    fillRing (fd, 128);
    BufferBlock block;
    block.allocate (0, 2, 64, true);
    // This client's own claim keeps its input.
    ASSERT_TRUE (d->claimExclusiveInput (true));
    d->inputRoutine() (d.device, &block, 0, nullptr, nullptr);
    EXPECT_EQ (block.half[0][3], pattern (3, 0));
    // Another client's claim silences it.
    fd.block->mAudio.mStreamingClientToken = 0xABCDEF;
    d->inputRoutine() (d.device, &block, 0, nullptr, nullptr);
    // The block still holds the pattern from the first call, so zeros in both channels prove that
    // silence was written.
    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ (block.half[0][i], 0);
    // Two calls of 64 frames each count, the silenced one included, so the client does not fall
    // behind the driver and read old samples once the claim ends.
    EXPECT_EQ (d->clientBlock()->readPosition, 128u);
    d->stopStreaming();
}

TEST_F (TransferTest, ARingWiderThanTheHostBlockIsNotCopiedIntoIt)
{
    FakeDevice& fd = device (12, 8, 2);
    OpenDevice d (fd);
    startAt (d, owner, owner.format);
    fillRing (fd, 64);
    BufferBlock block;
    block.allocate (0, 2, 64, true);
    // Eight ring channels do not fit a two-channel block. The copy is skipped, but the 64 frames
    // are still consumed.
    d->inputRoutine() (d.device, &block, 0, nullptr, nullptr);
    EXPECT_EQ (block.half[0][0], 0);
    EXPECT_EQ (d->clientBlock()->readPosition, 64u);
    d->stopStreaming();
}

TEST_F (TransferTest, ChannelsOutsideTheBlockGiveTheSilenceBufferOrNothing)
{
    BufferBlock input, output;
    input.reset (true);
    input.allocate (0, 10, 16, true);
    output.reset (false);
    output.allocate (0, 10, 16, true);
    // A bogus non-null start value shows that getChannel writes the pointer even when it returns
    // false.
    int32_t* p = reinterpret_cast<int32_t*> (1);
    EXPECT_FALSE (input.getChannel (0, 40, false, &p));
    EXPECT_EQ (p, input.silence);
    EXPECT_NE (p, nullptr);
    EXPECT_FALSE (output.getChannel (0, 40, false, &p));
    EXPECT_EQ (p, nullptr);
    // With the third argument true, the channel number is not used and the start of the half comes
    // back, even for channel 40.
    EXPECT_TRUE (output.getChannel (1, 40, true, &p));
    EXPECT_EQ (p, output.half[1]);
    EXPECT_TRUE (output.getChannel (1, 3, false, &p));
    EXPECT_EQ (p, output.half[1] + 3 * 16);
    EXPECT_EQ (output.channelList (2), nullptr);
    EXPECT_EQ (output.channelList (0)[3], output.half[0] + 3 * 16);
    // The list goes on past the ten allocated channels, and entries there are null.
    EXPECT_EQ (output.channelList (0)[12], nullptr);
    // A smaller allocation keeps the buffers; a larger one replaces them.
    int32_t* kept = output.half[0];
    // 2 x 16 samples fit the space made for 10 x 16, so the pointer stays valid. After the larger
    // allocation below, pointers taken earlier must not be used; capacity counts bytes, 16 x 64 x
    // 4 = 4096.
    output.allocate (0, 2, 16, true);
    EXPECT_EQ (output.half[0], kept);
    output.allocate (0, 16, 64, true);
    EXPECT_EQ (output.capacity, 16u * 64 * 4);
}

TEST_F (TransferTest, InterleavingTurnsChannelMajorIntoFrameMajor)
{
    BufferBlock b;
    b.allocate (0, 2, 3, true);
    const int32_t channelMajor[6] = { 0x100, 0x200, 0x300, -0x100, -0x200, -0x300 };
    std::memcpy (b.half[0], channelMajor, sizeof channelMajor);
    b.interleave (0);
    EXPECT_EQ (std::vector<int32_t> (b.scratch, b.scratch + 6), (std::vector<int32_t> { 0x100, -0x100, 0x200, -0x200, 0x300, -0x300 }));
    // Reads half 0 again, not the scratch of the previous call, and drops the low 8 bits on the
    // way: 0x100 becomes 1.
    b.interleaveShifted (0);
    EXPECT_EQ (std::vector<int32_t> (b.scratch, b.scratch + 6), (std::vector<int32_t> { 1, -1, 2, -2, 3, -3 }));
    // Takes its input from the scratch that interleaveShifted just filled, so the order of these
    // calls matters. Shifting back up by 8 restores the samples exactly, since their low 8 bits
    // were zero.
    b.deinterleaveShifted (1);
    EXPECT_EQ (std::vector<int32_t> (b.half[1], b.half[1] + 6), std::vector<int32_t> (channelMajor, channelMajor + 6));
}

TEST_F (TransferTest, SampleBuffersAllocateByWidthAndMixHalves)
{
    SampleBuffer a, b;
    EXPECT_FALSE (a.allocate (0, 4));
    EXPECT_FALSE (a.allocate (16, 0));
    const struct
    {
        uint8_t bits;
        // Four samples take 2 bytes each at 16 bits, 3 at 20 and 24, and 4 at 32. A width of 12 is
        // accepted but yields no bytes, so a true result does not promise usable data.
        uint32_t bytes;
    } widths[] = { { 16, 8 }, { 20, 12 }, { 24, 12 }, { 32, 16 }, { 12, 0 } };
    for (auto& w : widths)
    {
        ASSERT_TRUE (a.allocate (w.bits, 4));
        EXPECT_EQ (a.bytes, w.bytes);
    }
    ASSERT_TRUE (a.allocate (24, 2));
    ASSERT_TRUE (b.allocate (24, 2));
    const uint8_t x[6] = { 0x7F, 0xFF, 0xFE, 0x80, 0x00, 0x00 }; // big-endian 0x7FFFFE, -0x800000
    const uint8_t y[6] = { 0x00, 0x00, 0x02, 0x80, 0x00, 0x00 };
    std::memcpy (a.data, x, 6);
    std::memcpy (b.data, y, 6);
    a.mixHalf (b);
    // Both sides are halved and added: 0x3FFFFF + 1 = 0x400000. Two samples at the negative limit,
    // -0x800000, give the limit again and do not overflow.
    const uint8_t mixed[6] = { 0x40, 0x00, 0x00, 0x80, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (a.data, mixed, 6), 0);
    ASSERT_TRUE (a.allocate (16, 1));
    ASSERT_TRUE (b.allocate (16, 1));
    const int16_t s = -3, t = 5;
    std::memcpy (a.data, &s, 2);
    std::memcpy (b.data, &t, 2);
    a.mixHalf (b);
    int16_t r;
    std::memcpy (&r, a.data, 2);
    // Each side is halved before the addition, and the shift rounds down: -2 + 2 = 0, where
    // halving the sum would give 1. These 16-bit samples are in the machine's own byte order,
    // unlike the big-endian 24-bit ones.
    EXPECT_EQ (r, int16_t ((-3 >> 1) + (5 >> 1)));
}

} // namespace
