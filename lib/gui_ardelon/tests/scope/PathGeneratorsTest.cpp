// The sample FIFO, the chunk sizes, the reduction of chunks to points, the four vertex styles and
// the ring's sizing.
#include "ScopeTestSupport.h"

#include "gui_ardelon/WaveformPathGeneratorBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace
{
using namespace Ardelon;
using Pair = WaveformPathGeneratorBase::Pair;

TEST (SampleSubscriber, DeliveriesEnterWholeOrNotAtAll)
{
    struct Case
    {
        const char* what;
        std::vector<int> deliveries;
        int held;
    };
    // The ring has 8192 places but holds at most 8191 samples, since a completely full ring would
    // look the same as an empty one. That is why 8000 + 192 is refused and 8000 + 191 fits.
    const Case cases[] = {
        { "the most it holds", { 8191 }, 8191 },
        { "a whole ring never enters", { 8192 }, 0 },
        { "more than the ring", { 10000 }, 0 },
        { "one that does not fit is dropped whole", { 8000, 192 }, 8000 },
        { "one that fits exactly after others", { 8000, 191 }, 8191 },
        { "empty and negative deliveries", { 0, -5, 3 }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SampleSubscriber s;
        // Counts of zero or less come with a null pointer, so receiveSamples has to return before
        // it touches the data.
        for (int n : c.deliveries)
            if (n > 0)
                scopetest::feed (s, 0.25f, n);
            else
                s.receiveSamples (nullptr, n);
        EXPECT_EQ (s.getNumReady(), c.held);
    }
}

TEST (SampleSubscriber, ReadsAreAllOrNothingAndKeepOrderAcrossTheWrap)
{
    SampleSubscriber s;
    std::vector<float> block (5000), out (5000);
    std::iota (block.begin(), block.end(), 0.0f);
    s.receiveSamples (block.data(), 5000);
    ASSERT_TRUE (s.read (out.data(), 5000));
    // The next delivery wraps past the end of the ring.
    std::iota (block.begin(), block.end(), 10000.0f);
    // The first block left both positions at 5000. This one fills the 3192 places up to the end
    // and puts the other 1808 at the start.
    s.receiveSamples (block.data(), 5000);
    // One more than is held: the read must fail and take nothing, which the unchanged count on the
    // next line confirms.
    EXPECT_FALSE (s.read (out.data(), 5001));
    EXPECT_EQ (s.getNumReady(), 5000);
    ASSERT_TRUE (s.read (out.data(), 5000));
    EXPECT_EQ (out, block);
    EXPECT_EQ (s.getNumReady(), 0);
}

TEST (WaveformPathGenerator, ChunkSizeFollowsSamplesPerPointAndTheSignalsRate)
{
    struct Case
    {
        int samplesPerPoint, rate, chunk;
    };
    // The chunk is samplesPerPoint * rate / 48000 with the fraction dropped: 1024 * 22050 / 48000
    // = 470.4 gives 470, and 16 * 1500 / 48000 = 0.5 gives 0. A result above the FIFO's capacity,
    // such as 21333, also becomes 0.
    const Case
        cases
            [] = {
                { 64, 48000, 64 }, { 256, 48000, 256 }, { 1024, 48000, 1024 }, { 64, 1500, 2 },
                { 256, 1500, 8 },  { 1024, 1500, 32 },  { 1024, 96000, 2048 }, { 1024, 22050, 470 },
                { 0, 48000, 0 },   { 16, 1500, 0 },     { 1024, 1000000, 0 }, // a chunk the FIFO can never hold
            };
    for (const auto& c : cases)
    {
        AudioPathGenerator g (0);
        g.setSourceRate (c.rate);
        g.setSamplesPerPoint (c.samplesPerPoint);
        EXPECT_EQ (g.getChunkSize(), c.chunk) << c.samplesPerPoint << " at " << c.rate;
    }
}

TEST (WaveformPathGenerator, ChunksReduceToClampedMinimumAndMaximum)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::vector<float> chunk;
        Pair point;
    };
    // The minimum is limited from below at -1 and the maximum from above at 1, and the maximum is
    // then no lower than the minimum. For samples from 1.5 to 3 the maximum is cut to 1 and lifted
    // back to 1.5. NaNs are skipped, and a chunk with nothing else gives zero.
    const Case cases[] = {
        { "inside the range", { 0.2f, -0.5f, 0.7f, 0.1f }, { -0.5f, 0.7f } },
        { "clipped both ways", { -3.0f, 0.0f, 2.0f, 0.0f }, { -1.0f, 1.0f } },
        { "all above 1: the minimum twice", { 1.5f, 2.0f, 1.75f, 3.0f }, { 1.5f, 1.5f } },
        { "all below -1", { -3.0f, -2.0f, -2.5f, -4.0f }, { -1.0f, -1.0f } },
        { "infinities", { -inf, inf, 0.0f, 0.0f }, { -1.0f, 1.0f } },
        { "numbers beside a NaN", { nan, 0.5f, -0.25f, nan }, { -0.25f, 0.5f } },
        { "nothing but NaN", { nan, nan, nan, nan }, { 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        UnipolarPathGenerator g (1);
        // At the default rate this makes chunks of 4, so the one delivery below yields exactly one
        // point.
        g.setSamplesPerPoint (4);
        {
            // The mutex guards the area and the buffers. The area is set before the rebuild, which
            // takes the ring's size from its width, and the lock is released before points are
            // pulled.
            const std::lock_guard<std::mutex> l (g.getMutex());
            g.area = { 0, 0, 3, 10 };
            g.rebuildBuffers();
        }
        g.receiveSamples (c.chunk.data(), 4);
        ASSERT_TRUE (g.pullPoints (1));
        EXPECT_EQ (g.getRing()[0], c.point);
        EXPECT_EQ (g.getWritePosition(), 1);
    }
}

TEST (WaveformPathGenerator, PullingConsumesWholeChunksAlsoWithoutARing)
{
    AudioPathGenerator g (0);
    g.setSamplesPerPoint (4);
    scopetest::feed (g, 0.5f, 10);
    // No area yet: the samples go, no point is stored.
    EXPECT_FALSE (g.pullPoints (5));
    // Two chunks of 4 were taken from the 10 samples, and the incomplete rest of 2 stays for
    // later.
    EXPECT_EQ (g.getNumReady(), 2);

    {
        const std::lock_guard<std::mutex> l (g.getMutex());
        g.area = { 0, 0, 3, 10 };
        g.rebuildBuffers();
    }
    scopetest::feed (g, 0.5f, 18); // 20 held: five chunks
    EXPECT_TRUE (g.pullPoints (4));
    EXPECT_EQ (g.getNumReady(), 4);
    // 4 modulo 3 is 1, so the fourth point has overwritten the first.
    EXPECT_EQ (g.getWritePosition(), 1); // four points around a ring of three

    AudioPathGenerator empty (0);
    scopetest::feed (empty, 0.5f, 100);
    EXPECT_FALSE (empty.pullPoints (10)) << "a chunk size of 0 never advances";
    EXPECT_EQ (empty.getNumReady(), 100);
}

TEST (WaveformPathGenerator, EachStyleTurnsTheRingIntoPairsOldestFirst)
{
    // Each pair is a chunk's minimum and maximum. The set has a tie in size, a pair above zero and
    // one below, because the styles treat these differently.
    const std::vector<Pair> ring = { { -0.8f, 0.5f }, { -0.5f, 0.5f }, { 0.2f, 0.6f }, { -0.3f, -0.1f } };
    const int writePosition = 1; // ring[1] is the oldest point
    auto check = [&] (WaveformPathGeneratorBase& g, std::vector<Pair> expected, const char* what)
    {
        SCOPED_TRACE (what);
        // Works on the ring passed in, so no area, samples or lock are needed. Reading starts at
        // the write position, giving the order 1, 2, 3, 0.
        g.fillVertices (ring.data(), (int) ring.size(), writePosition);
        ASSERT_EQ (g.getVertices().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR (g.getVertices()[i].first, expected[i].first, 1e-6f) << i;
            EXPECT_NEAR (g.getVertices()[i].second, expected[i].second, 1e-6f) << i;
        }
    };
    AudioPathGenerator audio (0);
    // Maximum first, then minimum, stretched to include zero so that the trace reaches the centre
    // line: (0.2, 0.6) becomes (0.6, 0.0).
    check (audio, { { 0.5f, -0.5f }, { 0.6f, 0.0f }, { 0.0f, -0.3f }, { 0.5f, -0.8f } }, "audio");
    EnvFollowerPathGenerator follower (1);
    // The maximum and its mirror image; the minimum is ignored.
    check (follower, { { 0.5f, -0.5f }, { 0.6f, -0.6f }, { -0.1f, 0.1f }, { 0.5f, -0.5f } }, "follower");
    BipolarPathGenerator bipolar (1);
    // The value further from zero, with a tie going to the maximum, so (-0.8, 0.5) gives -0.8. The
    // second number lies 0.01 lower and gives the line its thickness.
    check (bipolar, { { 0.5f, 0.49f }, { 0.6f, 0.59f }, { -0.3f, -0.31f }, { -0.8f, -0.81f } }, "bipolar");
    UnipolarPathGenerator unipolar (1);
    // Maps the maximum from 0..1 to -1..1 as 2 * max - 1, so 0.6 gives 0.2 and -0.1 gives -1.2
    // without clamping. The second number again lies 0.01 lower.
    check (unipolar, { { 0.0f, -0.01f }, { 0.2f, 0.19f }, { -1.2f, -1.21f }, { 0.0f, -0.01f } }, "unipolar");
}

TEST (WaveformPathGenerator, RebuildSizesTheRingAndTakesTheColourOnlyWithAnArea)
{
    // The point count is width times scale, rounded and capped at 16384. 588 * 1.2 = 705.6 gives
    // 706, while 1.5 and 2.5 both give 2 and 3.5 gives 4.
    struct Case
    {
        int width;
        float scale;
        size_t points;
    };
    // Halves go to the even neighbour.
    const Case cases[] = { { 588, 1.0f, 588 }, { 588, 1.2f, 706 }, { 3, 0.5f, 2 },
                           { 5, 0.5f, 2 },     { 7, 0.5f, 4 },     { 1000000, 100.0f, 16384 } };
    for (const auto& c : cases)
    {
        AudioPathGenerator g (0);
        const std::lock_guard<std::mutex> l (g.getMutex());
        g.area = { 0, 0, c.width, 10 };
        g.scale = c.scale;
        g.rebuildBuffers();
        EXPECT_EQ (g.getRing().size(), c.points) << c.width << " x " << c.scale;
        EXPECT_EQ (g.getVertices().size(), c.points);
    }

    AudioPathGenerator g (0);
    const std::lock_guard<std::mutex> l (g.getMutex());
    g.traceColour = juce::Colour (0xff123456);
    g.area = { 0, 0, 10, 0 };
    g.rebuildBuffers();
    EXPECT_EQ (g.getDrawingColour(), juce::Colour (0xffff0000)) << "a zero-high area keeps the colour it had";
    EXPECT_EQ (g.getRing().size(), 10u);
    g.area = { 0, 0, 10, 1 };
    g.rebuildBuffers();
    EXPECT_EQ (g.getDrawingColour(), juce::Colour (0xff123456));
}

TEST (WaveformPathGenerator, ANarrowerRingAtTheWritePositionStartsAgainAtZero)
{
    AudioPathGenerator g (0);
    g.setSamplesPerPoint (1);
    // Takes the lock just for the resize, so that pullPoints runs with the mutex free.
    const auto relayout = [&] (int width)
    {
        const std::lock_guard<std::mutex> l (g.getMutex());
        g.area = { 0, 0, width, 10 };
        g.rebuildBuffers();
    };
    relayout (6);
    scopetest::feed (g, 0.5f, 4);
    ASSERT_TRUE (g.pullPoints (4));
    ASSERT_EQ (g.getWritePosition(), 4);

    relayout (5); // still past the position: kept
    // Position 4 is still a valid index in a ring of five, so drawing goes on from there.
    EXPECT_EQ (g.getWritePosition(), 4);
    relayout (4); // the position would be one past the end
    EXPECT_EQ (g.getWritePosition(), 0);
    // The opposite sign tells this point from the 0.5 samples fed before, proving that index 0 was
    // newly written.
    scopetest::feed (g, -0.5f, 1);
    ASSERT_TRUE (g.pullPoints (1));
    EXPECT_EQ (g.getRing()[0], Pair (-0.5f, -0.5f));
    EXPECT_EQ (g.getWritePosition(), 1);
}

TEST (WaveformPathGenerator, AResetEmptiesTheFifoAndRestartsTheRing)
{
    AudioPathGenerator g (0);
    g.setSamplesPerPoint (2);
    {
        const std::lock_guard<std::mutex> l (g.getMutex());
        g.area = { 0, 0, 8, 10 };
        g.rebuildBuffers();
    }
    scopetest::feed (g, 0.5f, 10);
    // Leaves 4 of the 10 samples waiting and the write position at 3, so the reset has both to
    // clear.
    ASSERT_TRUE (g.pullPoints (3));
    g.flushed();
    EXPECT_EQ (g.getNumReady(), 0);
    EXPECT_EQ (g.getWritePosition(), 0);
}
} // namespace
