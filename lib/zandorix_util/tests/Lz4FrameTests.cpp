#include "zandorix/Lz4Frame.h"

#include <gtest/gtest.h>

TEST(Lz4Frame, RoundTrip)
{
    Lz4FrameCompressor c;
    std::vector<std::uint8_t> in(401, 7), frame, out;
    ASSERT_GT(lz4CompressFrame(c, in.data(), in.data() + in.size(), frame), 0u);
    EXPECT_EQ(lz4DecompressFrame(frame.data(), frame.data() + frame.size(), out), in.size());
    EXPECT_EQ(out, in);
}
