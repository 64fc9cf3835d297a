// Real frames on the display's own OpenGL context: the trace is drawn where its lane puts it, over
// the background.
#include "GuiTestEnvironment.h"

#include "gui_ardelon/ScrollingAudioDisplay.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace
{
using namespace Ardelon;
using namespace juce::gl;

TEST (ScrollingAudioDisplayGl, AFrameDrawsTheTraceInItsLaneOverTheBackground)
{
    constexpr int width = 240, height = 120;
    auto display = std::make_unique<ScrollingAudioDisplay> (1.0f, true);
    ASSERT_TRUE (display->usesOpenGL());
    display->setBackgroundColour (juce::Colour (0xff000000));
    auto g = std::make_shared<AudioPathGenerator> (0);
    {
        // The generator's settings are written under its own mutex, and rebuildBuffers comes last
        // so that it sees the new area.
        const std::lock_guard<std::mutex> l (g->getMutex());
        g->area = { 0, 0, width, height };
        g->lane = 2; // upper half
        g->traceColour = juce::Colour (0xffffffff);
        g->rebuildBuffers();
    }
    display->addGenerator (g);
    display->setSamplesPerPoint (16);
    // 240 columns of 16 samples are 3840 samples, one point for each column at scale 1.
    std::vector<float> samples ((size_t) width * 16, 0.5f);
    g->receiveSamples (samples.data(), (int) samples.size());

    std::mutex pixelsLock;
    std::vector<juce::uint8> pixels;
    std::atomic<int> viewportHeight { 0 }, viewportWidth { 0 };
    display->afterFrame = [&]
    {
        // Early frames are skipped until the display has counted three.
        if (display->getNumFramesRendered() < 3)
            return;
        GLint vp[4] = {};
        glGetIntegerv (GL_VIEWPORT, vp);
        // Four bytes per pixel keep every row a multiple of GL's default pack alignment of 4, so
        // the rows follow each other without padding, as the index in brightShare assumes.
        std::vector<juce::uint8> read ((size_t) (vp[2] * vp[3] * 4));
        glReadPixels (0, 0, vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, read.data());
        // The slow read-back goes into a local buffer first; the lock covers just the hand-over to
        // the waiting test.
        const std::lock_guard<std::mutex> l (pixelsLock);
        pixels = std::move (read);
        viewportWidth = vp[2];
        viewportHeight = vp[3];
    };

    juce::Component window;
    window.setSize (width, height);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    window.addAndMakeVisible (*display);
    display->setBounds (0, 0, width, height);

    const bool drawn = tltest::waitUntil (
        [&]
        {
            const std::lock_guard<std::mutex> l (pixelsLock);
            return !pixels.empty();
        },
        30000);
    // The callback refers to locals of this test, so the context is detached before the assertion
    // below can return early.
    display->detachContext();
    ASSERT_TRUE (drawn) << "no frame within 30 s";

    const std::lock_guard<std::mutex> l (pixelsLock);
    const int vw = viewportWidth.load(), vh = viewportHeight.load();
    ASSERT_GT (vw, 0);
    // Rows counted from the bottom: the band from y = 0.5 (v = 0) to y = 0.7475 (v = 0.5) lies between
    // 75 % and 87 % of the height; the lower half is background.
    const auto brightShare = [&] (double fromShare, double toShare)
    {
        int bright = 0, total = 0;
        // In a viewport of 240 x 120 the shares 0.77 to 0.85 give rows 92 to 101, and x runs from
        // 24 to 237, clear of the left and right edges.
        for (int row = (int) (fromShare * vh); row < (int) (toShare * vh); ++row)
            for (int x = vw / 10; x < vw - 2; ++x)
            {
                const auto* p = &pixels[(size_t) ((row * vw + x) * 4)];
                bright += p[0] > 128 && p[1] > 128 && p[2] > 128 ? 1 : 0;
                ++total;
            }
        // An empty range yields 0 instead of a division by zero.
        return total > 0 ? (double) bright / total : 0.0;
    };
    EXPECT_GT (brightShare (0.77, 0.85), 0.9);
    EXPECT_LT (brightShare (0.05, 0.45), 0.01);
    EXPECT_LT (brightShare (0.9, 0.98), 0.01);
    // Declared before window, the display would otherwise outlive its parent at the end of the
    // scope.
    display.reset();
}
} // namespace
