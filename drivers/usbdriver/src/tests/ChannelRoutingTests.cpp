/*
 * Runs ChannelRouting over small interleaved blocks of 32-bit samples and compares the block,
 * which apply() rewrites in place, with the values expected. Parameterised cases cover remapping,
 * masking, both together and modes that leave the block alone; two plain tests cover the state
 * after reset() and a channel count above 32. Each test calls reset() first and then changes only
 * the entries it is about, so the rest of the map stays identity and the rest of the masks stay
 * all ones.
 */
#include "ChannelRouting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{

struct RoutingCase
{
    const char* name;
    uint32_t mode;
    uint32_t channels;
    // Written over the identity map: { 2, 0 } makes position 2 of each frame take sample 0, so 1,
    // 2, 3 becomes 1, 2, 1.
    std::vector<std::pair<uint32_t, uint32_t>> mapChanges; // index, source
    std::vector<std::pair<uint32_t, int32_t>> maskChanges; // index, mask
    // Whole frames, sample by sample; the length has to be a multiple of channels, since the frame
    // count comes from an integer division.
    std::vector<int32_t> input;
    std::vector<int32_t> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure instead
// of the raw bytes of the struct.
void PrintTo (const RoutingCase& c, std::ostream* os) { *os << c.name; }

class ChannelRoutingCases : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P (ChannelRoutingCases, AppliesModeToEveryFrame)
{
    const RoutingCase& c = GetParam();
    ChannelRouting r;
    // Has to precede the changes below, because it rewrites the map and the masks.
    r.reset();
    for (auto [i, s] : c.mapChanges)
        r.map[i] = s;
    for (auto [i, m] : c.maskChanges)
        r.mask[i] = m;
    // One guard sample on each side catches writes outside the block.
    std::vector<int32_t> buffer (c.input.size() + 2, 0x5A5A5A5A);
    std::copy (c.input.begin(), c.input.end(), buffer.begin() + 1);
    r.mode = c.mode;
    r.channels = c.channels;
    // Six samples in two channels give three frames; the test for zero keeps a case without
    // channels from dividing by zero.
    r.frames = c.channels ? uint32_t (c.input.size() / c.channels) : 0;
    r.samples = buffer.data() + 1;
    r.apply();
    EXPECT_EQ (std::vector<int32_t> (buffer.begin() + 1, buffer.end() - 1), c.expected);
    EXPECT_EQ (buffer.front(), 0x5A5A5A5A);
    EXPECT_EQ (buffer.back(), 0x5A5A5A5A);
}

// The lambda turns each case name into the test's suffix, so names must be unique and valid in an
// identifier. RemapSwapsPairs also shows that a frame is read before it is overwritten: otherwise
// 1, 2 would end as 2, 2.
INSTANTIATE_TEST_SUITE_P (
    Table, ChannelRoutingCases,
    ::testing::Values (RoutingCase { "RemapSwapsPairs", 1, 2, { { 0, 1 }, { 1, 0 } }, {}, { 1, 2, 3, 4, 5, 6 }, { 2, 1, 4, 3, 6, 5 } },
                       RoutingCase { "RemapDuplicates", 1, 3, { { 2, 0 } }, {}, { 1, 2, 3, 4, 5, 6 }, { 1, 2, 1, 4, 5, 4 } },
                       // The mask of the source sample applies; mask[0] plays no part.
                       RoutingCase { "RemapAndMaskBySource", 3, 2, { { 0, 1 } }, { { 0, 0 } }, { 1, 2, 3, 4 }, { 2, 2, 4, 4 } },
                       RoutingCase {
                           "RemapAndMaskKeepsUnmasked", 3, 2, { { 0, 1 }, { 1, 0 } }, { { 1, 0 } }, { 1, 2, 3, 4 }, { 0, 1, 0, 3 } },
                       RoutingCase { "MaskSilencesFourth", 2, 4, {}, { { 3, 0 } }, { 1, 2, 3, 4, 5, 6, 7, 8 }, { 1, 2, 3, 0, 5, 6, 7, 0 } },
                       RoutingCase { "MaskPartialBits", 2, 2, {}, { { 0, int32_t (0xFFFFFF00) } }, { 0x123456, 7 }, { 0x123400, 7 } },
                       RoutingCase { "ModeNoneLeavesBlock", 0, 2, { { 0, 1 } }, {}, { 1, 2 }, { 1, 2 } },
                       RoutingCase { "ModeAboveThreeLeavesBlock", 4, 2, { { 0, 1 } }, { { 0, 0 } }, { 1, 2 }, { 1, 2 } },
                       // A map entry at or past the channel count takes the sample of its own position.
                       RoutingCase { "EntryPastChannelsIsIdentity", 1, 2, { { 0, 31 }, { 1, 0 } }, {}, { 1, 2, 3, 4 }, { 1, 1, 3, 3 } },
                       RoutingCase { "EntryAtChannelsIsIdentityWithMask", 3, 2, { { 1, 2 } }, { { 1, 0 } }, { 1, 2 }, { 1, 0 } }),
    [] (const ::testing::TestParamInfo<RoutingCase>& info) { return std::string (info.param.name); });

TEST (ChannelRouting, ResetIsIdentityAndApplyChangesNothing)
{
    ChannelRouting r;
    r.reset();
    for (uint32_t n = 0; n < 32; ++n)
    {
        EXPECT_EQ (r.map[n], n);
        EXPECT_EQ (r.mask[n], -1);
    }
    EXPECT_EQ (r.mode, 0u);
    EXPECT_EQ (r.samples, nullptr);
    r.apply(); // no pointer: nothing to touch

    int32_t block[4] = { 1, 2, 3, 4 };
    r.samples = block;
    r.channels = 2;
    r.frames = 2;
    r.mode = ChannelRouting::kRemapAndMask;
    r.apply();
    EXPECT_EQ (block[0], 1);
    EXPECT_EQ (block[3], 4);
}

TEST (ChannelRouting, MoreThan32ChannelsAreLeftAlone)
{
    ChannelRouting r;
    r.reset();
    // With this swap a remap would show at once: the first two samples, 0 and 1, would trade
    // places.
    r.map[0] = 1;
    r.map[1] = 0;
    std::vector<int32_t> block (33 * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int32_t (i);
    std::vector<int32_t> before = block;
    r.samples = block.data();
    r.channels = 33;
    r.frames = 2;
    for (uint32_t mode = 1; mode <= 3; ++mode)
    {
        r.mode = mode;
        r.apply();
        EXPECT_EQ (block, before) << "mode " << mode;
    }
}

} // namespace
