/*
 * Fills the byte ring past its capacity, then drains and refills it so that data crosses the end
 * of its storage, checking the accepted counts and the byte order at the seam.
 */
#include "midi/MidiByteRing.h"

#include <gtest/gtest.h>

#include <vector>

TEST (MidiByteRing, WrapsAndRefusesWhenFull)
{
    auto* r = new MidiByteRing;
    ASSERT_NE (r, nullptr);
    r->reset();
    std::vector<UCHAR> in (MidiByteRing::kSize + 1);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = UCHAR (i * 7);
    EXPECT_EQ (r->write (in.data(), ULONG (in.size())), MidiByteRing::kSize);
    EXPECT_EQ (r->write (in.data(), 1), 0u);
    UCHAR out[100];
    EXPECT_EQ (r->read (out, 100), 100u);
    EXPECT_EQ (out[99], UCHAR (99 * 7));
    // The write wraps around the end of the data area.
    EXPECT_EQ (r->write (in.data(), 100), 100u);
    EXPECT_EQ (r->read (nullptr, MidiByteRing::kSize - 200), MidiByteRing::kSize - 200);
    std::vector<UCHAR> rest (300);
    // Of kSize bytes, 100 were read, 100 added and kSize - 200 skipped, so 200 remain and the
    // request for 300 comes back short.
    EXPECT_EQ (r->read (rest.data(), 300), 200u);
    EXPECT_EQ (rest[99], UCHAR ((MidiByteRing::kSize - 1) * 7));
    EXPECT_EQ (rest[100], in[0]);
    EXPECT_EQ (rest[199], in[99]);
    EXPECT_EQ (r->size(), 0u);
    delete r;
}
