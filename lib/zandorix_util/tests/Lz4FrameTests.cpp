/*
 * Checks LZ4 frame compression and decompression against exact bytes, round trips and damaged
 * input, and then the small byte output streams. Test data goes through the compressor into a
 * vector and back through decompress, with a few frames built by hand or by the LZ4 library to
 * cover forms the compressor may not produce. Compression appends to its output, whereas
 * decompression replaces it and leaves it empty on refusal. Both return a byte count, and 0 from
 * decompression can mean either a refused frame or an empty one.
 */
#include "zandorix/Lz4Frame.h"
#include "zandorix/VectorOutputStream.h"

#include <gtest/gtest.h>
#include <lz4frame.h>

#include <random>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The first term repeats every 13 bytes and the second changes only every 997, so long matches
// exist. For example, index 2 gives 14 % 13 + 0 = 1, and index 997 gives 11 + 1 = 12.
Bytes compressibleBytes (std::size_t n)
{
    Bytes b (n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t> ((i * 7) % 13 + (i / 997) % 3);
    return b;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Such data hardly
// compresses at all.
Bytes randomBytes (std::size_t n)
{
    std::mt19937 rng (1234);
    Bytes b (n);
    for (auto& x : b)
        x = static_cast<std::uint8_t> (rng());
    return b;
}

// Uses a new compressor for each call, so frames made here share no state.
Bytes compress (const Bytes& in)
{
    Lz4FrameCompressor c;
    Bytes frame;
    EXPECT_GT (lz4CompressFrame (c, in.data(), in.data() + in.size(), frame), 0u);
    return frame;
}

std::size_t decompress (const Bytes& frame, Bytes& out) { return lz4DecompressFrame (frame.data(), frame.data() + frame.size(), out); }

// Frame header for 64 KiB linked blocks without checksums or content size, and the end mark.
const Bytes frameHeader { 0x04, 0x22, 0x4D, 0x18, 0x40, 0x40, 0xC0 };
const Bytes endMark { 0x00, 0x00, 0x00, 0x00 };
} // namespace

TEST (Lz4Frame, EmptyInputIsHeaderAndEndMarkOnly)
{
    Lz4FrameCompressor c;
    Bytes frame;
    // Seven header bytes plus four for the end mark make 11. Null pointers are accepted for an
    // empty range.
    ASSERT_EQ (lz4CompressFrame (c, nullptr, nullptr, frame), 11u);
    Bytes expected = frameHeader;
    expected.insert (expected.end(), endMark.begin(), endMark.end());
    EXPECT_EQ (frame, expected);

    // Starts with old content to show that decompression clears the vector even when the frame
    // holds no data.
    Bytes out { 1, 2, 3 };
    EXPECT_EQ (decompress (frame, out), 0u);
    EXPECT_TRUE (out.empty());
}

TEST (Lz4Frame, DecodesHandWrittenFrameWithStoredBlock)
{
    Bytes frame = frameHeader;
    // The size field is little-endian, 0x80000005: the top bit marks a stored block and the
    // remaining bits give the length 5.
    const Bytes block { 0x05, 0x00, 0x00, 0x80, 'h', 'e', 'l', 'l', 'o' }; // size 5, stored uncompressed
    frame.insert (frame.end(), block.begin(), block.end());
    frame.insert (frame.end(), endMark.begin(), endMark.end());
    Bytes out;
    ASSERT_EQ (decompress (frame, out), 5u);
    EXPECT_EQ (std::string (out.begin(), out.end()), "hello");
}

TEST (Lz4Frame, RoundTrips)
{
    struct Case
    {
        const char* name;
        Bytes data;
    };
    // The sizes lie on and just past the 1024-byte chunk limit, and 1 MiB spans 16 blocks of 64
    // KiB, which tests matches and state carried across blocks.
    const Case cases[] = {
        { "1 byte", { 42 } },
        { "401 compressible", compressibleBytes (401) },
        { "401 random", randomBytes (401) },
        { "exactly one chunk", compressibleBytes (1024) },
        { "one chunk and one byte", randomBytes (1025) },
        { "1 MiB compressible", compressibleBytes (1 << 20) },
        { "1 MiB random", randomBytes (1 << 20) },
    };
    Lz4FrameCompressor compressor; // one compressor serves many frames
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Bytes frame;
        const auto size = lz4CompressFrame (compressor, c.data.data(), c.data.data() + c.data.size(), frame);
        ASSERT_GT (size, 0u);
        // Equal only because the vector started empty; the return value counts the bytes added,
        // not the total size.
        ASSERT_EQ (size, frame.size());
        EXPECT_TRUE (std::equal (frameHeader.begin(), frameHeader.end(), frame.begin()));
        Bytes out;
        ASSERT_EQ (decompress (frame, out), c.data.size());
        EXPECT_EQ (out, c.data);
    }
}

TEST (Lz4Frame, CompressionAppendsToTheOutput)
{
    Lz4FrameCompressor c;
    const Bytes in = compressibleBytes (3000);
    Bytes out { 0xAA, 0xBB };
    const auto size = lz4CompressFrame (c, in.data(), in.data() + in.size(), out);
    ASSERT_EQ (out.size(), size + 2);
    EXPECT_EQ (out[0], 0xAA);
    Bytes back;
    // Skips the two bytes that were there first, since a frame must begin with its magic number.
    EXPECT_EQ (lz4DecompressFrame (out.data() + 2, out.data() + out.size(), back), in.size());
}

TEST (Lz4Frame, RefusesTruncatedFrames)
{
    for (const Bytes& data : { compressibleBytes (401), randomBytes (5000), Bytes {} })
    {
        const Bytes frame = compress (data);
        // The cuts fall inside the magic number, right after it, before the last header byte,
        // after the full header, halfway through, and one byte short of the complete end mark.
        for (std::size_t cut :
             { std::size_t { 1 }, std::size_t { 4 }, std::size_t { 6 }, std::size_t { 7 }, frame.size() / 2, frame.size() - 1 })
        {
            if (cut >= frame.size())
                continue;
            SCOPED_TRACE ("size " + std::to_string (data.size()) + " cut at " + std::to_string (cut));
            // Copy to an exactly sized buffer so that the sanitizers see any read past its end.
            const Bytes truncated (frame.begin(), frame.begin() + static_cast<std::ptrdiff_t> (cut));
            Bytes out { 9 };
            EXPECT_EQ (decompress (truncated, out), 0u);
            EXPECT_TRUE (out.empty());
        }
    }
}

TEST (Lz4Frame, RefusesTrailingBytes)
{
    const Bytes data = compressibleBytes (2000);
    Bytes oneExtra = compress (data);
    oneExtra.push_back (0);
    // Two complete frames in a row are refused as well: the input must be exactly one frame with
    // nothing after it.
    Bytes twoFrames = compress (data);
    const Bytes second = compress (data);
    twoFrames.insert (twoFrames.end(), second.begin(), second.end());
    for (const Bytes* frame : { &oneExtra, &twoFrames })
    {
        Bytes out;
        EXPECT_EQ (decompress (*frame, out), 0u);
        EXPECT_TRUE (out.empty());
    }
}

TEST (Lz4Frame, RefusesGarbageAndCorruptBlocks)
{
    Bytes out;
    const Bytes garbage { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    EXPECT_EQ (decompress (garbage, out), 0u);
    EXPECT_EQ (lz4DecompressFrame (nullptr, nullptr, out), 0u);

    // A block that claims more bytes than the frame holds.
    Bytes lying = frameHeader;
    // The little-endian field 0x80001000 announces 4096 stored bytes, but only one follows.
    const Bytes block { 0x00, 0x10, 0x00, 0x80, 'x' };
    lying.insert (lying.end(), block.begin(), block.end());
    EXPECT_EQ (decompress (lying, out), 0u);
    EXPECT_TRUE (out.empty());

    // A block larger than the frame's maximum block size.
    Bytes oversized = frameHeader;
    // The field 0x80010001 announces 65537 stored bytes, one more than the 65536 that the header
    // allows. The payload and end mark that follow are complete, so the block size is the only
    // reason to refuse the frame.
    const Bytes big { 0x01, 0x00, 0x01, 0x80 };
    oversized.insert (oversized.end(), big.begin(), big.end());
    oversized.resize (oversized.size() + 65537, 0);
    oversized.insert (oversized.end(), endMark.begin(), endMark.end());
    EXPECT_EQ (decompress (oversized, out), 0u);
}

TEST (Lz4Frame, DecompressesFramesWithFourMiBBlocks)
{
    // Five MiB does not fit in one 4 MiB block, so the frame needs two. Its blocks are far larger
    // than the 64 KiB ones used by our own compressor.
    const Bytes data = randomBytes (5 * 1024 * 1024);
    LZ4F_preferences_t prefs {};
    prefs.frameInfo.blockSizeID = LZ4F_max4MB;
    Bytes frame (LZ4F_compressFrameBound (data.size(), &prefs));
    const auto n = LZ4F_compressFrame (frame.data(), frame.size(), data.data(), data.size(), &prefs);
    ASSERT_FALSE (LZ4F_isError (n));
    // The bound is only an upper limit. The unused end must be cut off, since trailing bytes would
    // get the frame refused.
    frame.resize (n);
    Bytes out;
    ASSERT_EQ (decompress (frame, out), data.size());
    EXPECT_EQ (out, data);
}

namespace
{
// Accepts failAt bytes and refuses every one after that, keeping what it accepted for inspection.
// It overrides only writeByte and flush, so the inherited write has to deliver its data through
// writeByte.
class FailingStream : public Zandorix::AbstractOutputStream
{
public:
    explicit FailingStream (int failAt) : failAt (failAt) {}
    bool writeByte (std::uint8_t b) override
    {
        if (static_cast<int> (written.size()) == failAt)
            return false;
        written.push_back (b);
        return true;
    }
    bool flush() override { return true; }
    int failAt;
    Bytes written;
};
} // namespace

TEST (OutputStreams, WriteStopsAtFirstFailureAndAcceptsEmptyWrites)
{
    const std::uint8_t data[] = { 1, 2, 3, 4, 5 };
    FailingStream s (3);
    EXPECT_TRUE (s.write (data, 0));
    // The length is signed, and a negative one counts as nothing to write, which is a success.
    EXPECT_TRUE (s.write (data, -4));
    EXPECT_TRUE (s.written.empty());
    // With failAt at 3 the fourth byte is refused. The write reports failure, but the three bytes
    // already accepted stay written.
    EXPECT_FALSE (s.write (data, 5));
    EXPECT_EQ (s.written, (Bytes { 1, 2, 3 }));
}

TEST (OutputStreams, VectorStreamAppendsToCallersVector)
{
    Bytes target { 9 };
    {
        // The stream writes into the caller's vector and must not outlive it. The inner scope ends
        // the stream before the vector is checked, and the 9 that was there first must remain.
        Zandorix::VectorOutputStream s (target);
        const std::uint8_t data[] = { 1, 2, 3 };
        EXPECT_TRUE (s.writeByte (0));
        EXPECT_TRUE (s.write (data, 3));
        EXPECT_TRUE (s.flush());
    }
    EXPECT_EQ (target, (Bytes { 9, 0, 1, 2, 3 }));
    static_assert (!std::is_copy_constructible_v<Zandorix::VectorOutputStream>);
}
