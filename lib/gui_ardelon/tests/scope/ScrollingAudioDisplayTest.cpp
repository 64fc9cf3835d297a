// The display without a GL context: groups advancing together, freeze, the frame's batches, the
// viewport, hostile samples, frames built against relayouts, and the software renderer's picture.
#include "GuiTestEnvironment.h"
#include "ScopeTestSupport.h"

#include "gui_ardelon/ScrollingAudioDisplay.h"
#include "gui_harness/RenderHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace
{
using namespace Ardelon;
using Pair = WaveformPathGeneratorBase::Pair;

// Makes a generator ready for use: the settings are written under its mutex, then rebuildBuffers
// sizes its ring from them. At the fixture's scale of 1 the tests treat width as the number of
// points in the ring, so 200 points fill a generator of width 200. The result is returned as the
// base type, whichever kind was asked for.
template <typename G>
std::shared_ptr<WaveformPathGeneratorBase> generator (int group, int width, int lane = 1, bool line = false,
                                                      juce::uint32 colour = 0xffff0000)
{
    auto g = std::make_shared<G> (group);
    const std::lock_guard<std::mutex> l (g->getMutex());
    g->area = { 0, 0, width, 40 };
    g->lane = lane;
    g->lineMode = line;
    g->traceColour = juce::Colour (colour);
    g->rebuildBuffers();
    return g;
}

struct DisplayFixture
{
    // The display needs a size before anything else, since updateGenerators consumes nothing while
    // it has none.
    DisplayFixture() { display.setSize (200, 100); }
    void add (const std::shared_ptr<WaveformPathGeneratorBase>& g) { display.addGenerator (g); }
    ScrollingAudioDisplay display { 1.0f, false };
};

// A group moves by the smallest number of complete points that its members have waiting, so traces
// that belong together stay aligned in time. Group 0 holds a with 12 / 4 = 3 points and b with 21
// / 4 = 5, so both move by 3. In group 1, slow has two points waiting but stuck has none, so
// neither moves.
TEST (ScrollingAudioDisplay, AGroupAdvancesByTheFewestWholePointsOfItsMembers)
{
    DisplayFixture f;
    auto a = generator<AudioPathGenerator> (0, 10), b = generator<AudioPathGenerator> (0, 10);
    auto slow = generator<UnipolarPathGenerator> (1, 10), stuck = generator<UnipolarPathGenerator> (1, 10);
    for (auto& g : { a, b, slow, stuck })
        f.add (g);
    // This has to come before the override below: the display passes the value on to its
    // generators and would replace the 0 given to stuck.
    f.display.setSamplesPerPoint (4);
    {
        const std::lock_guard<std::mutex> l (stuck->getMutex());
        stuck->setSamplesPerPoint (0); // holds its group back
    }
    scopetest::feed (*a, 0.5f, 12); // three points
    scopetest::feed (*b, 0.5f, 21); // five points and a bit
    scopetest::feed (*slow, 0.5f, 8);
    f.display.updateGenerators();
    EXPECT_EQ (a->getWritePosition(), 3);
    EXPECT_EQ (b->getWritePosition(), 3);
    // Three points of four samples were taken from the 21, which leaves 9; the surplus stays in
    // the FIFO for a later frame.
    EXPECT_EQ (b->getNumReady(), 9);
    EXPECT_EQ (slow->getWritePosition(), 0);
    EXPECT_EQ (slow->getNumReady(), 8);

    // A display without size consumes nothing.
    f.display.setSize (0, 0);
    f.display.updateGenerators();
    EXPECT_EQ (b->getNumReady(), 9);
}

TEST (ScrollingAudioDisplay, FrozenTheRingsFillButThePictureStaysUntilUnfrozen)
{
    DisplayFixture f;
    auto g = generator<UnipolarPathGenerator> (1, 4);
    f.add (g);
    f.display.setSamplesPerPoint (48);
    // 48 samples at 48 samples per point make exactly one point, so nothing is left over between
    // the steps.
    const auto pointOf = [&] (float v) { scopetest::feed (*g, v, 48); };
    pointOf (1.0f);
    f.display.updateGenerators();
    // A unipolar trace maps a sample v to 2v - 1, so 1.0 stays at 1.0 and fills the newest vertex
    // at the back.
    ASSERT_FLOAT_EQ (g->getVertices().back().first, 1.0f);

    f.display.setFrozen (true);
    pointOf (0.5f);
    pointOf (0.25f);
    f.display.updateGenerators();
    EXPECT_EQ (g->getNumReady(), 0) << "the FIFO keeps draining";
    // One point from before the freeze and two from during it; the ring holds four, so the
    // position has not wrapped yet.
    EXPECT_EQ (g->getWritePosition(), 3) << "the ring keeps filling";
    EXPECT_FLOAT_EQ (g->getVertices().back().first, 1.0f) << "the picture is frozen";

    // Un-frozen with nothing new arriving, the next frame already shows the newest point.
    f.display.setFrozen (false);
    f.display.updateGenerators();
    // The newest sample, 0.25, gives 2 x 0.25 - 1 = -0.5. The vertices are refreshed from the ring
    // even though this update finds the FIFO empty.
    EXPECT_FLOAT_EQ (g->getVertices().back().first, -0.5f);
}

// Passes a hand-made ring through fillVertices and buildBatches and compares the result number by
// number. The filled and the line traces end up in separate batches, and the traces of one kind
// share a batch, so the indices of a later trace have to be offset by the vertices already there.
TEST (ScrollingAudioDisplay, BatchesHoldFilledSegmentsAsQuadsAndLinesAsPairs)
{
    // The audio generator swaps the two values of a pair: (-0.5, 0.5) becomes the vertex pair
    // (0.5, -0.5), upper edge first.
    const std::vector<Pair> ring = { { -0.5f, 0.5f }, { 0.0f, 1.0f }, { -1.0f, 0.25f } };
    auto filled = generator<AudioPathGenerator> (0, 3, 2, false, 0x80336699);
    auto line = generator<UnipolarPathGenerator> (1, 3, 1, true, 0xffeb9f6a);
    auto flat = generator<UnipolarPathGenerator> (1, 3, 0, true);
    for (auto* g : { filled.get(), line.get(), flat.get() })
        g->fillVertices (ring.data(), 3, 0);
    // Not drawn: hidden, no height, a single point.
    auto hidden = generator<AudioPathGenerator> (0, 3);
    hidden->fillVertices (ring.data(), 3, 0);
    hidden->visible = false;
    auto flatArea = generator<AudioPathGenerator> (0, 3);
    {
        const std::lock_guard<std::mutex> l (flatArea->getMutex());
        // The height is taken away without rebuilding the buffers, so the ring stays usable and
        // the missing height alone has to keep the trace out of the batch.
        flatArea->area = { 0, 0, 3, 0 };
    }
    flatArea->fillVertices (ring.data(), 3, 0);
    // A segment needs two neighbouring points, so a ring of one has nothing to draw.
    auto onePoint = generator<AudioPathGenerator> (0, 1);
    onePoint->fillVertices (ring.data(), 1, 0);

    const ScrollingAudioDisplay::GroupMap groups { { 0, { filled, hidden, flatArea, onePoint } }, { 1, { line, flat } } };
    const auto b = ScrollingAudioDisplay::buildBatches (groups);

    // Three points make two segments. A filled segment takes four vertices and six indices, giving
    // 8 and 12 for the one drawable audio trace. A line segment takes two of each, and there are
    // two line traces, so both counts are 2 x 2 x 2 = 8. Anything more would come from a trace
    // that must not be drawn.
    ASSERT_EQ (b.filledVertices.size(), 8u);
    ASSERT_EQ (b.filledIndices.size(), 12u);
    ASSERT_EQ (b.lineVertices.size(), 8u);
    ASSERT_EQ (b.lineIndices.size(), 8u);
    // The vertices of a quad run left lower, left upper, right lower, right upper, so the
    // triangles 0 1 2 and 1 2 3 share the diagonal from 1 to 2. The second quad repeats the
    // pattern, offset by four.
    EXPECT_EQ (b.filledIndices, (std::vector<uint32_t> { 0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7 }));
    EXPECT_EQ (b.lineIndices, (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6, 7 }));

    // Audio pairs (0.5, -0.5), (1, 0), (0.25, -1) in the upper lane: y = 0.495 v + 0.5; x from -1 by 2/3.
    struct Expected
    {
        float x, y;
    };
    const Expected quads[] = { { -1.0f, 0.2525f },     { -1.0f, 0.7475f },       { -1.0f / 3.0f, 0.5f },  { -1.0f / 3.0f, 0.995f },
                               { -1.0f / 3.0f, 0.5f }, { -1.0f / 3.0f, 0.995f }, { 1.0f / 3.0f, 0.005f }, { 1.0f / 3.0f, 0.62375f } };
    // The x step is 2 / 3 for three points, counted from -1, so the last point sits at 1/3 and not
    // at the right edge. Neighbouring segments repeat the shared point, which is why entries 2 and
    // 3 equal entries 4 and 5.
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (b.filledVertices[i].position[0], quads[i].x, 1e-5f) << i;
        EXPECT_NEAR (b.filledVertices[i].position[1], quads[i].y, 1e-5f) << i;
    }
    // Unipolar firsts 2 x second - 1: 0, 1, -0.5 at full height (0.99 v), then the flat lane.
    const Expected lines[] = { { -1.0f, 0.0f }, { -1.0f / 3.0f, 0.99f }, { -1.0f / 3.0f, 0.99f }, { 1.0f / 3.0f, -0.495f },
                               { -1.0f, 0.0f }, { -1.0f / 3.0f, 0.0f },  { -1.0f / 3.0f, 0.0f },  { 1.0f / 3.0f, 0.0f } };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (b.lineVertices[i].position[0], lines[i].x, 1e-5f) << i;
        EXPECT_NEAR (b.lineVertices[i].position[1], lines[i].y, 1e-5f) << i;
    }

    const auto& v = b.filledVertices[0];
    EXPECT_EQ (v.position[2], 0.0f);
    for (float n : v.normal)
        EXPECT_EQ (n, 0.5f);
    // juce::Colour takes its number as alpha, red, green, blue, while a vertex stores red, green,
    // blue, alpha from 0 to 1. So 0x80336699 has its leading 0x80 in the last component.
    EXPECT_NEAR (v.colour[0], 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR (v.colour[1], 0x66 / 255.0f, 1e-6f);
    EXPECT_NEAR (v.colour[2], 0x99 / 255.0f, 1e-6f);
    EXPECT_NEAR (v.colour[3], 0x80 / 255.0f, 1e-6f);
    EXPECT_EQ (v.textureCoord[0], 0.5f);
    EXPECT_EQ (v.textureCoord[1], 0.5f);
    EXPECT_NEAR (b.lineVertices[0].colour[0], 0xeb / 255.0f, 1e-6f);
    EXPECT_EQ (b.lineVertices[0].colour[3], 1.0f);
}

TEST (ScrollingAudioDisplay, LanesAndViewport)
{
    struct Lane
    {
        int lane;
        float v, y;
    };
    // Lane 1 spans the full height as 0.99 v; lanes 2 and 3 squeeze it to 0.495 v and shift it by
    // +0.5 or -0.5. The factor leaves a small gap, so the lowest point of lane 2 at 0.005 and the
    // highest of lane 3 at -0.005 do not meet. Other lane numbers, here 0 and 4, collapse to the
    // centre line.
    const Lane lanes[] = { { 1, 1.0f, 0.99f },   { 1, -0.5f, -0.495f }, { 2, 1.0f, 0.995f }, { 2, -1.0f, 0.005f },
                           { 3, 1.0f, -0.005f }, { 3, -1.0f, -0.995f }, { 0, 0.7f, 0.0f },   { 4, -0.7f, 0.0f } };
    for (const auto& l : lanes)
        EXPECT_NEAR (ScrollingAudioDisplay::laneY (l.lane, l.v), l.y, 1e-6f) << l.lane << " " << l.v;

    struct Viewport
    {
        float scale;
        double rendering;
        int w, h, vw, vh;
    };
    // The size in physical pixels is the logical size times both scales, rounded: 1680 x 1.2 =
    // 2016, and 10 x 1.4 x 2 = 28. A scale of 0.8 on a rendering scale of 1.25 cancels out, and a
    // width of zero stays zero.
    const Viewport viewports[] = { { 1.0f, 1.0, 1680, 300, 1680, 300 },
                                   { 1.2f, 1.0, 1680, 300, 2016, 360 },
                                   { 0.5f, 1.0, 5, 3, 2, 2 }, // 2.5 and 1.5: halves to even
                                   { 0.8f, 1.25, 7, 9, 7, 9 },
                                   { 1.4f, 2.0, 0, 10, 0, 28 } };
    for (const auto& v : viewports)
    {
        const auto size = ScrollingAudioDisplay::viewportSize (v.scale, v.rendering, v.w, v.h);
        EXPECT_EQ (size.x, v.vw) << v.scale << " " << v.rendering << " " << v.w;
        EXPECT_EQ (size.y, v.vh);
    }
}

// Sends values that ordinary min, max and scaling code can stumble over through the three kinds of
// generator, draws several frames, and then checks that the bad points leave no lasting trace. At
// 48 samples per point a block is one point, so the first loop writes 100 points for rings of 200.
TEST (ScrollingAudioDisplay, HostileSamplesStayInsideTheArraysAndLaterSamplesDrawNormally)
{
    DisplayFixture f;
    auto audio = generator<AudioPathGenerator> (0, 200, 2);
    auto bipolar = generator<BipolarPathGenerator> (1, 200, 1, true);
    auto unipolar = generator<UnipolarPathGenerator> (1, 200, 3, true);
    for (auto& g :
         { std::static_pointer_cast<WaveformPathGeneratorBase> (audio), std::static_pointer_cast<WaveformPathGeneratorBase> (bipolar),
           std::static_pointer_cast<WaveformPathGeneratorBase> (unipolar) })
        f.add (g);
    f.display.setSamplesPerPoint (48);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float kinds[] = { nan, inf, -inf, 1e30f, -1e30f, std::numeric_limits<float>::denorm_min() };
    std::vector<float> block (48);
    // Even rounds fill the block with a single kind, moving on to the next kind every second
    // round; odd rounds cycle through the six kinds within the block. A chunk of nothing but NaN
    // and a chunk with NaN among finite values are therefore both covered.
    for (int i = 0; i < 100; ++i)
    {
        // Chunks of one kind, and chunks of all kinds mixed.
        for (size_t k = 0; k < block.size(); ++k)
            block[k] = i % 2 == 0 ? kinds[(size_t) (i / 2) % 6] : kinds[k % 6];
        for (auto* g : { (WaveformPathGeneratorBase*) audio.get(), (WaveformPathGeneratorBase*) bipolar.get(),
                         (WaveformPathGeneratorBase*) unipolar.get() })
            g->receiveSamples (block.data(), (int) block.size());
    }
    for (int frame = 0; frame < 5; ++frame)
    {
        const auto image = RenderHarness::snapshot (f.display, 200, 100);
        ASSERT_TRUE (image.isValid());
        const auto b = f.display.buildFrame();
        // The bound of 4 is wider than the visible range from -1 to 1: a point may lie outside the
        // picture, but it has to stay finite and must not run away.
        for (const auto& v : b.lineVertices)
            ASSERT_TRUE (std::isfinite (v.position[1]) && std::abs (v.position[1]) <= 4.0f);
        for (const auto& v : b.filledVertices)
            ASSERT_TRUE (std::isfinite (v.position[1]) && std::abs (v.position[1]) <= 4.0f);
    }

    // A ring's worth of ordinary samples replaces every hostile point.
    for (int i = 0; i < 200; ++i)
    {
        scopetest::feed (*audio, 0.5f, 48);
        scopetest::feed (*bipolar, -0.5f, 48);
        scopetest::feed (*unipolar, 0.5f, 48);
        f.display.updateGenerators();
    }
    // A steady 0.5 gives the pair (0.5, 0), because the filled audio band reaches down to zero.
    // The bipolar trace passes -0.5 through unchanged, and the unipolar one maps 0.5 to 2 x 0.5 -
    // 1 = 0.
    for (const auto& p : audio->getVertices())
        EXPECT_EQ (p, Pair (0.5f, 0.0f));
    for (const auto& p : bipolar->getVertices())
        EXPECT_FLOAT_EQ (p.first, -0.5f);
    for (const auto& p : unipolar->getVertices())
        EXPECT_FLOAT_EQ (p.first, 0.0f);
}

// One thread feeds, advances and builds frames while this one keeps changing the widths of the
// same generators. A ring resized in the middle of a frame would show up as an index beyond the
// vertices of its batch.
TEST (ScrollingAudioDisplay, FramesBuiltDuringRelayoutsAndHueChangesStayInsideTheirArrays)
{
    DisplayFixture f;
    std::vector<std::shared_ptr<WaveformPathGeneratorBase>> all;
    for (int i = 0; i < 6; ++i)
    {
        all.push_back (i % 2 == 0 ? std::shared_ptr<WaveformPathGeneratorBase> (generator<AudioPathGenerator> (0, 150))
                                  : std::shared_ptr<WaveformPathGeneratorBase> (generator<UnipolarPathGenerator> (1, 150, 1, true)));
        f.add (all.back());
    }
    // With 2 samples per point, the 64 samples fed per round are 32 points, so the rings keep
    // moving while they are being resized.
    f.display.setSamplesPerPoint (2);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread render (
        [&]
        {
            // A failing ASSERT returns from this lambda alone: the thread ends, the frame count
            // stands still and the test goes on to its join.
            while (!stop.load())
            {
                for (auto& g : all)
                    scopetest::feed (*g, (float) (frames.load() % 7) / 7.0f, 64);
                f.display.updateGenerators();
                const auto b = f.display.buildFrame();
                // Every index refers to a vertex of its own batch.
                for (auto i : b.filledIndices)
                    ASSERT_LT (i, b.filledVertices.size());
                for (auto i : b.lineIndices)
                    ASSERT_LT (i, b.lineVertices.size());
                ++frames;
            }
        });
    // Relayouts as the panel makes them (display mutex, then the generator's) and, as a careless caller
    // would, under the generator's mutex alone; until both sides have done their share, however the
    // machine shares its time between the two threads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    // There are six generators, so the parity of i picks the kind as well: even rounds relayout
    // audio traces under both mutexes, odd rounds unipolar traces under their own mutex.
    for (int i = 0; i < 3000 || frames.load() < 200; ++i)
    {
        auto& g = *all[(size_t) i % all.size()];
        // Widths from 1 to 400 in a scattered order: i = 0 gives 1, i = 1 gives 38 and i = 11
        // gives 8. Since 37 and 400 share no factor, 400 rounds visit every width once, and the
        // rings both grow and shrink between frames.
        const int width = 1 + (i * 37) % 400;
        if (i % 2 == 0)
        {
            // Display first, generator second: taking the two in the opposite order could deadlock
            // against a thread that holds the display's mutex and waits for the generator's.
            const std::lock_guard<std::mutex> dl (f.display.getMutex());
            const std::lock_guard<std::mutex> gl (g.getMutex());
            g.area = { 0, 0, width, 50 };
            g.traceColour = juce::Colour ((juce::uint32) (0xff000000 | (unsigned) i));
            g.rebuildBuffers();
        }
        else
        {
            const std::lock_guard<std::mutex> gl (g.getMutex());
            g.area = { 0, 0, width, 50 };
            g.rebuildBuffers();
        }
        // The way out when the render thread stalls; the frame count after the join then reports
        // it.
        if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    // The flag has to be set before the join, which would otherwise wait for ever. No ASSERT
    // stands between the start of the thread and this point, because returning with a joinable
    // std::thread ends the whole program.
    stop = true;
    render.join();
    EXPECT_GE (frames.load(), 200);
}

TEST (ScrollingAudioDisplay, TheSoftwareRendererDrawsTheBatchesOverTheBackground)
{
    DisplayFixture f;
    f.display.setBackgroundColour (juce::Colour (0xff101010));
    // Both colours are opaque, so a pixel inside a trace shows the trace's own colour without any
    // background mixed in.
    auto upper = generator<AudioPathGenerator> (0, 200, 2, false, 0xffe04040);
    auto line = generator<UnipolarPathGenerator> (1, 200, 1, true, 0xff40e040);
    f.add (upper);
    f.add (line);
    f.display.setSamplesPerPoint (16);
    // 200 points of 16 samples fill the whole ring, so the middle column at x = 100 is certain to
    // show the trace. No update is called here: the snapshot's own frame takes the samples from
    // the FIFOs.
    scopetest::feed (*upper, 0.5f, 200 * 16); // band from 0 to 0.5 in the upper half
    scopetest::feed (*line, 0.25f, 200 * 16); // 2 x 0.25 - 1 = -0.5 at full height
    const auto image = RenderHarness::snapshot (f.display, 200, 100);
    // Upper lane: y = 0.495 v + 0.5 runs from 0.5 to 0.7475, rows 12.6 to 25 of 100.
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (100, 18), juce::Colour (0xffe04040)), 8);
    // Row 40 lies below the band, whose lower edge is at row 25, and row 5 above its upper edge at
    // 12.6, so both show bare background.
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (100, 40), juce::Colour (0xff101010)), 8);
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (100, 5), juce::Colour (0xff101010)), 8);
    // The line at y = -0.495: rows 73.75 to 75.75.
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (100, 74), juce::Colour (0xff40e040)), 8);
    // Ten rows below the line, a trace wrongly filled instead of stroked towards the bottom would
    // be seen here.
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (100, 85), juce::Colour (0xff101010)), 8);
    // The outline.
    EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (0, 50), juce::Colour (ScrollingAudioDisplay::outlineColour)), 8);
}
} // namespace
