/*
 * Checks how the stream cuts written bytes into frames of at most 1023 bytes and what it does when
 * the sink refuses one. The tests write through a sink that records the frames it accepts and can
 * be switched to refuse, then compare frames, pending bytes and the flushed count.
 */
#include "ipc/IpcAsyncOutputStream.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingSink : IpcAsyncOutputStream::AsyncInterface
{
    bool accept = true;
    std::vector<std::vector<uint8_t>> frames;
    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        // A refused frame is not recorded, so frames holds only what was accepted.
        if (!accept)
            return false;
        frames.emplace_back (bytes, bytes + count);
        return true;
    }
};
} // namespace

TEST (IpcAsyncOutputStream, TwentyFiveHundredBytesLeaveAsFramesOf1023And1023And454)
{
    RecordingSink sink;
    IpcAsyncOutputStream out (sink);
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE (out.writeByte ((uint8_t) i));
    // Filling a frame sends it at once: 2 * 1023 = 2046 bytes are gone, and 454 wait for flush().
    ASSERT_EQ (sink.frames.size(), 2u);
    EXPECT_TRUE (out.flush());
    ASSERT_EQ (sink.frames.size(), 3u);
    EXPECT_EQ (sink.frames[0].size(), 1023u);
    EXPECT_EQ (sink.frames[1].size(), 1023u);
    EXPECT_EQ (sink.frames[2].size(), 454u);
    // The second frame begins with byte number 1023, which is 255 after the cast, so no byte was
    // lost or repeated at the boundary.
    EXPECT_EQ (sink.frames[1][0], (uint8_t) 1023);
    EXPECT_EQ (sink.frames[2].back(), (uint8_t) 2499);
    EXPECT_EQ (out.getFlushedCount(), 2500u);
    EXPECT_TRUE (out.flush()); // nothing pending
    EXPECT_EQ (sink.frames.size(), 3u);
}

TEST (IpcAsyncOutputStream, ARefusedFlushKeepsThePendingBytes)
{
    RecordingSink sink;
    IpcAsyncOutputStream out (sink);
    const uint8_t packet[5] = { 1, 2, 3, 4, 5 };
    ASSERT_TRUE (out.write (packet, 5));
    sink.accept = false;
    EXPECT_FALSE (out.flush());
    EXPECT_EQ (out.getNumPending(), 5u);
    EXPECT_EQ (out.getFlushedCount(), 0u);
    sink.accept = true;
    EXPECT_TRUE (out.flush());
    ASSERT_EQ (sink.frames.size(), 1u);
    EXPECT_EQ (sink.frames[0], std::vector<uint8_t> (packet, packet + 5));

    // A full buffer that cannot be flushed refuses further bytes instead of growing past a frame.
    sink.accept = false;
    for (int i = 0; i < 1022; ++i)
        ASSERT_TRUE (out.writeByte (0));
    EXPECT_FALSE (out.writeByte (0)); // the 1023rd fills the frame and its flush is refused
    EXPECT_FALSE (out.writeByte (0));
    // The 1023rd byte was stored although its write returned false; only the one after it was
    // dropped.
    EXPECT_EQ (out.getNumPending(), 1023u);
}
