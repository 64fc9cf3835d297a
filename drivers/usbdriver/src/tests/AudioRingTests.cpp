/*
 * Pins down the shared audio ring that a writer and a reader use without keeping pace with each
 * other, and the smaller pieces beside it. AudioSM::init lays out a ring and returns a Geometry;
 * writeFrames places frames from the ring's own write position, while readFrames goes by a
 * position that the caller holds and it advances. Most ring cases write samples that encode their
 * frame number, then read at a chosen position and check data, position and the two statistics:
 * missing frames and smallest lead. The rest cover sample conversion, the loopback queue, control
 * codes with the shared block's layout, and how far a client may write ahead.
 */
#include "usbdriver/AudioLoopBackQ.h"
#include "usbdriver/AudioSM.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Lines the logger received, shared by the whole file because logLine is a plain function without
// state of its own. A case must clear it before the call it checks, or earlier lines count against
// it.
std::vector<std::string> gLog;
void logLine (const char* line) { gLog.emplace_back (line); }

// A ring with the geometry init returned for it. The two belong together: writes and reads are
// given g, not the header fields inside the ring.
struct Ring
{
    // On the heap because the object is large: 32 channels of 4-byte samples in 4096 frames alone
    // take 524288 bytes.
    std::unique_ptr<AudioSM> ring = std::make_unique<AudioSM>();
    AudioSM::Geometry g;

    explicit Ring (uint32_t channels, uint32_t extra = 0) { g = AudioSM::init (*ring, channels, 0, 48000, extra); }

    // Writes frames whose samples are (frame number << 8) | channel, extra bytes the low byte of the
    // frame number plus the byte index.
    void writeNumbered (uint32_t firstFrame, uint32_t count)
    {
        // firstFrame sets only the sample values; where the frames land follows from the ring's
        // write position. Callers therefore pass the running frame count, so that a sample's value
        // names the position it must be read from.
        std::vector<int32_t> src (size_t (count) * g.channels);
        std::vector<uint8_t> extra (size_t (count) * g.extraBytes);
        for (uint32_t f = 0; f < count; ++f)
        {
            for (uint32_t c = 0; c < g.channels; ++c)
                src[f * g.channels + c] = int32_t (((firstFrame + f) << 8) | c);
            for (uint32_t b = 0; b < g.extraBytes; ++b)
                extra[f * g.extraBytes + b] = uint8_t (firstFrame + f + b);
        }
        AudioSM::writeFrames (*ring, g, src.data(), count, extra.data());
    }
};
} // namespace

TEST (AudioRing, GeometryAndInitWarnings)
{
    // The first three fields go into init, the others are what it must give back. A null log means
    // that init must report nothing.
    struct Case
    {
        uint32_t channels, mono, extra;
        uint32_t frames, wantChannels, wantMono;
        const char* log;
    };
    // The frame counts agree with 524288 bytes divided by the frame size, rounded down to a
    // multiple of 256 and capped at 16384. With 8 channels and 2 extra bytes a frame is 34 bytes:
    // 524288 / 34 = 15420, rounded down to 15360. In the last case 8 + 0xFFFFFFF8 is exactly 2^32,
    // which would be a frame size of 0 in 32 bits.
    const Case cases[] = {
        { 2, 0, 0, 16384, 2, 0, nullptr },
        { 8, 0, 2, 15360, 8, 0, nullptr },
        { 12, 0, 4, 9984, 12, 0, nullptr },
        { 24, 0, 4, 5120, 24, 0, nullptr },
        { 32, 0, 4, 3840, 32, 0, nullptr },
        { 32, 0, 0, 4096, 32, 0, nullptr },
        { 0, 0, 0, 16384, 2, 0, "AudioSM::init nChannels is 0\n" },
        { 33, 0, 0, 16384, 2, 0, "AudioSM::init nChannels is 33\n" },
        { 2, 17, 0, 16384, 2, 16, "AudioSM::init mMonoChannels is 17\n" },
        // A frame bigger than the sample area leaves no ring rather than a wrapped size.
        { 2, 0, 0xFFFFFFF8u, 0, 2, 0, nullptr },
    };
    // One ring serves all cases, so each init also has to replace the geometry the previous case
    // left behind.
    auto ring = std::make_unique<AudioSM>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.channels) + " ch, " + std::to_string (c.extra) + " extra");
        gLog.clear();
        const AudioSM::Geometry g = AudioSM::init (*ring, c.channels, c.mono, 44100, c.extra, logLine);
        EXPECT_EQ (g.frames, c.frames);
        EXPECT_EQ (ring->mFrames, c.frames);
        // A channel count of 0 or 33 falls back to 2, whereas 17 mono channels are cut to 16; the
        // header and the returned geometry must agree on the result.
        EXPECT_EQ (ring->mChannels, c.wantChannels);
        EXPECT_EQ (g.channels, c.wantChannels);
        EXPECT_EQ (ring->mMonoChannels, c.wantMono);
        if (c.log)
            EXPECT_EQ (gLog, std::vector<std::string> { c.log });
        else
            EXPECT_TRUE (gLog.empty());
    }

    // 12 channels of 4 bytes make 48 audio bytes, and 4 extra bytes make 52. The extra bytes are
    // not interleaved: their area starts right after all the audio, at 9984 * 48 = 479232, and
    // ends at 519168.
    AudioSM::init (*ring, 12, 0, 96000, 4);
    EXPECT_EQ (ring->mSampleRate, 96000u);
    EXPECT_EQ (ring->mAudioBytesPerFrame, 48u);
    EXPECT_EQ (ring->mBytesPerFrame, 52u);
    EXPECT_EQ (ring->mAudioBytes, 9984u * 48);
    EXPECT_EQ (ring->mExtraAreaBytes, 9984u * 4);
    EXPECT_EQ (ring->mExtraOffset, 9984u * 48);
    EXPECT_LE (ring->mExtraOffset + ring->mExtraAreaBytes, AudioSM::kSampleAreaBytes);
}

TEST (AudioRing, InitClearsTheRingButKeepsTheStreamingClient)
{
    auto ring = std::make_unique<AudioSM>();
    // A non-zero pattern everywhere shows which bytes init clears and which it leaves: a field
    // that still reads 0x5A was not touched.
    std::memset (ring.get(), 0x5A, sizeof (AudioSM));
    AudioSM::init (*ring, 2, 0, 48000, 0);
    EXPECT_EQ (ring->mWritePosition, 0u);
    EXPECT_EQ (ring->mWriteOffset, 0);
    // The OR is zero only if all three words are zero.
    EXPECT_EQ (ring->mReserved0[0] | ring->mReserved0[1] | ring->mReserved0[2], 0u);
    EXPECT_EQ (ring->mSamples[0], 0);
    // The first and last byte of the sample area, and below the last sample of the last mono ring,
    // catch a clear that stops short.
    EXPECT_EQ (ring->mSamples[AudioSM::kSampleAreaBytes - 1], 0);
    EXPECT_EQ (ring->mMono[15][AudioSM::kMonoRingSamples - 1], 0);
    EXPECT_EQ (ring->mStreamingClientToken, 0x5A5A5A5A5A5A5A5Aull);
    EXPECT_EQ (ring->mStreamingClientMarker, 0x5A5A5A5A5A5A5A5Aull);
}

TEST (AudioRing, ReadAcrossTheEndTakesBothPiecesInOrder)
{
    // Two channels give 16384 frames, so a read of 256 from 16284 takes 100 frames before the end
    // and 156 from the start.
    Ring r (2);
    // Writer runs 16284 + 356 frames: the last 100 before the end and 256 after the start.
    r.writeNumbered (0, 16284);
    r.writeNumbered (16284, 356);
    uint32_t position = 16284;
    // Filled with -1, so a frame the read skipped can't pass for data or for silence.
    std::vector<int32_t> dst (256 * 2, -1);
    AudioSM::readFrames (*r.ring, r.g, &position, dst.data(), 256, audioInt32CopySet, nullptr, nullptr);
    EXPECT_EQ (position, 16284u + 256);
    for (uint32_t f = 0; f < 256; ++f)
        for (uint32_t c = 0; c < 2; ++c)
            ASSERT_EQ (dst[f * 2 + c], int32_t (((16284 + f) << 8) | c)) << "frame " << f;
}

TEST (AudioRing, UnderrunZeroesTheMissingFramesAndCountsThem)
{
    Ring r (2);
    r.writeNumbered (0, 1000);
    uint32_t position = 1000 - 54; // 10 frames short of a 64-frame read
    // Starting values that show how each statistic is kept: the missing count adds to the 5
    // already there, and the smallest lead begins at the largest value so that the first read
    // replaces it.
    uint32_t stats[2] = { 5, 0xFFFFFFFFu };
    std::vector<int32_t> dst (64 * 2, -1);
    AudioSM::readFrames (*r.ring, r.g, &position, dst.data(), 64, audioInt32CopySet, nullptr, stats);
    // The read ends at 946 + 64 = 1010 with 1000 written, so 10 frames are missing: 5 + 10 = 15.
    // The lead is then 0, not a wrapped negative, and the position still moves on by the full 64.
    EXPECT_EQ (stats[0], 15u);
    EXPECT_EQ (stats[1], 0u);
    EXPECT_EQ (position, 1000u + 10);
    for (uint32_t f = 0; f < 54; ++f)
        ASSERT_EQ (dst[f * 2 + 1], int32_t (((946 + f) << 8) | 1));
    for (uint32_t f = 54; f < 64; ++f)
        ASSERT_EQ (dst[f * 2] | dst[f * 2 + 1], 0) << "frame " << f;

    // A reader far behind (more than count missing) never zeroes before its destination.
    position = 5000;
    std::vector<int32_t> small (8 * 2, -1);
    AudioSM::readFrames (*r.ring, r.g, &position, small.data(), 8, audioInt32CopySet, nullptr, stats);
    // Position 5000 lies 4000 frames past the last one written, but only the 8 requested frames
    // count as missing: 15 + 8 = 23.
    EXPECT_EQ (stats[0], 23u);
    EXPECT_EQ (small, std::vector<int32_t> (16, 0));
}

// A client places its blocks by position (its write position plus its output offset), not by time: a
// block written after the reader took its frames is lost alone, and the next block on time is whole.
TEST (AudioRing, AWriterLateForOneBlockLosesThatBlockOnly)
{
    Ring r (2);
    const int32_t offset = 934;
    const uint32_t block = 128;
    // k sets only the sample values; the place comes from the ring's write position plus the
    // offset. Blocks must therefore be written in the order 0, 1, 2. Values start at 1, so no
    // written sample looks like silence.
    auto write = [&] (uint32_t k)
    {
        std::vector<int32_t> src (block * 2);
        for (uint32_t f = 0; f < block; ++f)
            src[f * 2] = src[f * 2 + 1] = int32_t (k * block + f + 1);
        AudioSM::writeFrames (*r.ring, r.g, src.data(), block, nullptr, offset);
    };
    uint32_t stats[2] = { 0, 0xFFFFFFFFu };
    auto read = [&] (uint32_t k)
    {
        // Derived from k on each call, so the reader moves on at its own pace whatever the writer
        // did.
        uint32_t position = uint32_t (offset) + k * block;
        std::vector<int32_t> dst (block * 2, -1);
        AudioSM::readFrames (*r.ring, r.g, &position, dst.data(), block, audioInt32CopySet, nullptr, stats);
        return dst;
    };
    write (0);
    EXPECT_EQ (read (0)[0], 1);
    EXPECT_EQ (read (1), std::vector<int32_t> (block * 2, 0)); // not written yet
    EXPECT_EQ (stats[0], block);
    // Lands at 934 + 128 = 1062, which the reader has already passed, but it still advances the
    // write position to 256. Block 2 therefore starts at 934 + 256 = 1190, just where read (2)
    // looks; leaving the late write out would shift every later block.
    write (1); // too late
    for (uint32_t k = 2; k < 6; ++k)
    {
        write (k);
        const auto got = read (k);
        for (uint32_t f = 0; f < block; ++f)
            ASSERT_EQ (got[f * 2], int32_t (k * block + f + 1)) << "block " << k << " frame " << f;
    }
    // Still the 128 frames of block 1: none of the later blocks was short.
    EXPECT_EQ (stats[0], block);
}

TEST (AudioRing, SmallestLeadIsKept)
{
    Ring r (2);
    r.writeNumbered (0, 2000);
    uint32_t stats[2] = { 0, 0xFFFFFFFFu };
    // The lead is what remains written after the read: 2000 - (1636 + 64) = 300. The second read
    // leaves 500, which must not raise the minimum.
    uint32_t position = 2000 - 364;
    // With neither destination nor copy routine, the read copies no samples but still updates the
    // position and the statistics.
    AudioSM::readFrames (*r.ring, r.g, &position, nullptr, 64, nullptr, nullptr, stats);
    EXPECT_EQ (stats[1], 300u);
    position = 2000 - 564;
    AudioSM::readFrames (*r.ring, r.g, &position, nullptr, 64, nullptr, nullptr, stats);
    EXPECT_EQ (stats[1], 300u);
    EXPECT_EQ (stats[0], 0u);
}

TEST (AudioRing, ExtraBytesAreConsumedByTheReader)
{
    Ring r (8, 2);
    ASSERT_EQ (r.g.frames, 15360u);
    r.writeNumbered (0, 15300);
    r.writeNumbered (15300, 100); // wraps: 60 at the end, 40 at the start
    uint32_t position = 15300;
    std::vector<uint8_t> extra (100 * 2, 0xEE);
    AudioSM::readFrames (*r.ring, r.g, &position, nullptr, 100, nullptr, extra.data(), nullptr);
    for (uint32_t f = 0; f < 100; ++f)
        ASSERT_EQ (extra[f * 2 + 1], uint8_t (15300 + f + 1));
    // The same frames again, all of them still within the 15400 written: the zeros come from the
    // first read clearing the extra bytes it took, not from an underrun.
    position = 15300;
    AudioSM::readFrames (*r.ring, r.g, &position, nullptr, 100, nullptr, extra.data(), nullptr);
    EXPECT_EQ (extra, std::vector<uint8_t> (200, 0));
}

TEST (AudioRing, ScribbledSharedHeaderChangesNoAccess)
{
    // r.g was returned before the header is overwritten and stays outside the ring, so the
    // accesses below must follow it alone.
    Ring r (4, 4);
    r.writeNumbered (0, 300);
    // A client overwrites the geometry it can see.
    r.ring->mFrames = 0xFFFFFFFFu;
    r.ring->mChannels = 1000;
    r.ring->mAudioBytesPerFrame = 0x7FFFFFFF;
    r.ring->mExtraBytes = 0x10000;
    r.ring->mExtraOffset = 0xFFFFFFF0u;
    r.ring->mMonoChannels = 0xFFFF;
    // Starts at frame 300 and replaces every frame of the ring, so the read from 300 finds only
    // frames written after the header changed.
    r.writeNumbered (300, r.g.frames); // a whole ring, wrapping
    uint32_t position = 300;
    std::vector<int32_t> dst (size_t (r.g.frames) * 4);
    std::vector<uint8_t> extra (size_t (r.g.frames) * 4);
    AudioSM::readFrames (*r.ring, r.g, &position, dst.data(), r.g.frames, audioInt32CopySet, extra.data(), nullptr);
    EXPECT_EQ (dst[0], int32_t (300 << 8));
    EXPECT_EQ (dst[dst.size() - 1], int32_t (((300 + r.g.frames - 1) << 8) | 3));
    EXPECT_EQ (extra[0], uint8_t (300));

    // Reads longer than the ring wrap more than once and stay inside it.
    std::vector<int32_t> big (size_t (r.g.frames) * 3 * 4);
    AudioSM::readFrames (*r.ring, r.g, &position, big.data(), r.g.frames * 3, audioInt32CopySet, nullptr, nullptr);
    EXPECT_EQ (big[size_t (r.g.frames) * 4], big[0]);
}

TEST (AudioRing, WriteOffsetPlacesFramesAndCountsAsWritten)
{
    Ring r (2);
    r.writeNumbered (0, 100);
    const int32_t frame[2] = { 7, 8 };
    // The frame goes to 100 + 20 = 120, while the write position advances by the one frame only,
    // to 101.
    AudioSM::writeFrames (*r.ring, r.g, frame, 1, nullptr, 20);
    EXPECT_EQ (r.ring->mWriteOffset, 20);
    EXPECT_EQ (r.ring->mWritePosition, 101u);
    uint32_t position = 120;
    int32_t got[2] = {};
    uint32_t stats[2] = { 0, 0xFFFFFFFFu };
    AudioSM::readFrames (*r.ring, r.g, &position, got, 1, audioInt32CopySet, nullptr, stats);
    EXPECT_EQ (got[0], 7);
    EXPECT_EQ (got[1], 8);
    // The reader counts the offset as written: 101 + 20 = 121, exactly the end of this read, so
    // nothing is missing and the lead is 0.
    EXPECT_EQ (stats[0], 0u);
    EXPECT_EQ (stats[1], 0u);
}

TEST (AudioRing, SampleRoutines)
{
    const int32_t src[] = { 1, -1, 0x7FFFFFFF, 0x00ABCDEF, -0x800000 };
    int32_t dst[5];
    audioInt32CopySet (dst, src, 5);
    EXPECT_EQ (std::memcmp (dst, src, sizeof src), 0);
    // Adds to what the copy left in dst, so each sample doubles; 0x7FFFFFFF twice is 0xFFFFFFFE,
    // or -2, without saturation.
    audioInt32Add (dst, src, 5);
    EXPECT_EQ (dst[0], 2);
    EXPECT_EQ (dst[1], -2);
    EXPECT_EQ (dst[2], -2); // wraps
    // Overwrites dst instead of adding to it: 1 becomes 0x100, whatever the sum before it was.
    audioInt32CopyShift8 (dst, src, 5);
    EXPECT_EQ (dst[0], 0x100);
    EXPECT_EQ (dst[1], -0x100);
    EXPECT_EQ (dst[3], int32_t (0xABCDEF00u));

    // Samples are first limited to the 24-bit range -0x800000 to 0x7FFFFF and then shifted up by
    // 8. 0x800000 becomes 0x7FFFFF and so 0x7FFFFF00; without the limit the shift would turn it
    // into the most negative value.
    struct
    {
        int32_t in, out;
    } clips[] = {
        { -0x800001, int32_t (0x80000000u) },
        { -0x800000, int32_t (0x80000000u) },
        { -1, -0x100 },
        { 0x7FFFFF, 0x7FFFFF00 },
        { 0x800000, 0x7FFFFF00 },
        { 0x7FFFFFFF, 0x7FFFFF00 },
        { int32_t (0x80000000u), int32_t (0x80000000u) },
    };
    for (auto& c : clips)
    {
        int32_t s = c.in;
        audioInt32ClipShift8 (&s, 1);
        EXPECT_EQ (s, c.out) << std::hex << c.in;
    }
}

TEST (AudioLoopBack, WrapsAndCountsFill)
{
    auto q = std::make_unique<AudioLoopBackQ>();
    q->reset();
    std::vector<int32_t> in (8000), out (8000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = int32_t (i + 1);
    // Moves both positions to 8000, close enough to the end of the 8192 slots for the next 500
    // samples to wrap: 192 before the end and 308 from the start.
    q->writeSamples (in.data(), 8000);
    q->readSamples (out.data(), 8000);
    EXPECT_EQ (q->fill(), 0);
    q->writeSamples (in.data(), 500); // slots 8000..8191 then 0..307
    EXPECT_EQ (q->fill(), 500);
    q->readSamples (out.data(), 500);
    EXPECT_EQ (std::vector<int32_t> (out.begin(), out.begin() + 500), std::vector<int32_t> (in.begin(), in.begin() + 500));
    // Null buffers still move the positions: 3 written and 1 read leave a fill of 2.
    q->writeSamples (nullptr, 3);
    q->readSamples (nullptr, 1);
    EXPECT_EQ (q->fill(), 2);
    // 8000 + 500 + 3: the position runs on past 8192 and is not reduced to a slot number.
    EXPECT_EQ (q->mWritePosition, 8503u);
    q->reset();
    EXPECT_EQ (q->fill(), 0);
    // Slot 100 held 293 from the wrapped write, so a zero here shows that reset clears the samples
    // as well as the positions.
    EXPECT_EQ (q->mSamples[100], 0);
}

TEST (DeviceControlCodes, GridAndRecords)
{
    // Windows control codes carry the device type from bit 16 and the function number from bit 2:
    // 0x22004C is type 0x22, function 0x4C / 4 = 19. Both sides of a request must agree on these
    // values.
    EXPECT_EQ (QVIOCTL_READ_DEVICE_STRING, 0x220000u);
    EXPECT_EQ (QVIOCTL_GENERIC_REQUEST, 0x220010u);
    EXPECT_EQ (QVIOCTL_READ_INTERFACE_VERSION, 0x22004Cu);
    EXPECT_EQ (QVIOCTL_READ_UC3_USER_FLASH_UC3, 0x220100u);
    EXPECT_EQ (qvIoctlFunction (QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO), 57u);
    EXPECT_EQ (kQvInterfaceVersion, 0x00200992u);

    auto block = std::make_unique<QvDriverSMBlock>();
    block->mVersion = QvDriverSMBlock::kVersion;
    block->mAudio.mWritePosition = 0x11223344;
    // Read as raw bytes to fix the layout itself: the version is little-endian at the start, and
    // the low byte of the audio write position sits at 0x181024. A member added or resized before
    // it would move it.
    const auto* bytes = reinterpret_cast<const uint8_t*> (block.get());
    EXPECT_EQ (bytes[0], 0x92);
    EXPECT_EQ (bytes[1], 0x09);
    EXPECT_EQ (bytes[2], 0x20);
    EXPECT_EQ (bytes[4 + 0x181020], 0x44);
}

// The client's lead is held to half the ring: the other half holds frames the driver may still read,
// so a longer lead would overwrite them. The wanted count fills up to the capped lead.
TEST (AudioRing, ClientLeadIsCappedAtHalfTheRing)
{
    auto memory = std::make_unique<XSharedMemory>();
    // Filled in by hand with 4096 frames, so half the ring is 2048.
    AudioSM::Geometry g;
    g.frames = 4096;
    g.channels = 2;
    struct Case
    {
        int32_t capture;
        uint32_t write;
        uint32_t lead;
        uint32_t wanted;
    };
    // Wanted is the capped lead less the frames already ahead, and never below 0: 600 - 100 = 500
    // ahead and a lead of 3000 capped to 2048 give 1548. In the wrapping case the unsigned
    // difference is 0x200 = 512, hence 2048 - 512 = 1536.
    const Case cases[] = {
        { 0, 0, 1000, 1000 },                    // below half: the lead as asked
        { 0, 0, 2048, 2048 },                    // at half
        { 0, 0, 2049, 2048 },                    // above half: half
        { 0, 0, 100000, 2048 },                  // far above half
        { 100, 600, 1000, 500 },                 // 500 ahead already
        { 100, 600, 3000, 1548 },                // up to half, not 2500
        { 100, 2148, 3000, 0 },                  // half ahead: nothing more
        { 100, 2148, 2048, 0 },                  // half ahead, half asked
        { 100, 600, 400, 0 },                    // ahead of a short lead
        { 0x7FFFFF00, 0x80000100u, 3000, 1536 }, // the positions wrap
        { -1, 0, 1000, 0 },                      // not attached
    };
    for (const Case& c : cases)
    {
        memory->mCapturePosition = c.capture;
        memory->mAudio.mWritePosition = c.write;
        EXPECT_EQ (XSharedMemory::outputFramesWanted (*memory, g, c.lead), c.wanted)
            << "capture " << c.capture << " write " << c.write << " lead " << c.lead;
    }
    // Half of an empty ring is 0, so no lead can ask for frames.
    g.frames = 0;
    memory->mCapturePosition = 0;
    memory->mAudio.mWritePosition = 0;
    EXPECT_EQ (XSharedMemory::outputFramesWanted (*memory, g, 1000), 0u);
}
