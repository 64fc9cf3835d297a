// FaltrumPlugin's editor in vst2_host's X window (xvfb-run -a): opened, sized and closed by the host;
// then on the whole system, as the demo starts it: the device host with a simulated FM synthesizer,
// the engine master with its slave. Places come from the editor itself (editor-bounds); the waits
// are on the instrument's log (devhost "writes") and on what the window shows.
#include "EngineRig.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

using namespace enginee2e;
using namespace systemeditor;

namespace
{
const std::string plugin = TL_FALTRUM_PLUGIN;

// A sound's realtime items: data type 5, the track as argument, the parameter's object id.
constexpr int soundType = 5, mixObject = 164, feedbackObject = 163;

/** The part of a window image a component covers. */
juce::Image crop (const juce::Image& image, const Bounds& b) { return image.getClippedImage ({ b.x, b.y, b.w, b.h }).createCopy(); }

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (FaltrumSystemEditor, TheHostOpensSizesShowsAndClosesTheEditor)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    const juce::ScopedJuceInitialiser_GUI juce;
    EngineRig rig ("faltrum", 0x464e000000000000ull | (uint64_t)::getpid());
    ASSERT_TRUE (rig.hostReady());
    quietPreferences (rig.homeFolder());
    auto environment = pluginHostEnvironment (rig.homeFolder());
    environment.push_back ("TL_NO_OPENGL=1");
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    const auto png = tempPath ("faltrum-editor.png");
    InteractiveHost host ({ plugin, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto info = host.command ("info", 30000);
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*info, "has_editor"), "1");
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");
    EXPECT_EQ (InteractiveHost::valueOf (*opened, "editor_rect"), "1200x614");
    ASSERT_TRUE (host.command ("editor-idle 300", 10000).has_value());
    ASSERT_TRUE (host.command ("editor-png " + png.path(), 10000).has_value());
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 614);
    // A painted editor: many colours, the header's grey among them.
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.insert (image.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 20u);
    EXPECT_EQ (image.getPixelAt (620, 20).getARGB(), 0xff2b2b2bu);
    const auto sections = boundsOf (host, "SectionBtn");
    ASSERT_TRUE (sections.has_value());
    EXPECT_EQ (sections->y, 0);
    EXPECT_GE (sections->x, 1020);

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}

TEST (FaltrumSystemEditor, TheMixDraggedReachesTheInstrumentAndTheFeedbackTurnedThereMovesItsBox)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_EQ (std::system ("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing: run scripts/bootstrap";
    if (!enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    EngineRig rig ("faltrum", 0x464f000000000000ull | (uint64_t)::getpid());
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    quietPreferences (rig.homeFolder());
    auto environment = pluginHostEnvironment (rig.homeFolder());
    environment.push_back ("TL_NO_OPENGL=1");
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    InteractiveHost host ({ plugin, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");

    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE (waitFor ([&] { return (origin = windowOrigin()).has_value(); }, 20000));
    std::optional<Bounds> mix, feedback;
    ASSERT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 100", 10000);
            return (mix = boundsOf (host, "FmMix")).has_value() && (feedback = boundsOf (host, "FmFeedback")).has_value();
        },
        30000));

    // Pressed left of the middle and dragged to the right end, as a hand moves; tried again until the
    // plug-in, which finds the engine and the instrument on its own, has its connection (and has
    // shown the instrument's sound once, so the drag is not undone by the first read).
    std::size_t writesBefore = 0;
    auto newWrites = [&]
    {
        auto all = parseWrites (rig.control ("writes 1"));
        return std::vector<Item> (all.begin() + (long) std::min (writesBefore, all.size()), all.end());
    };
    auto mixWrites = [&]
    {
        std::vector<Item> out;
        for (const auto& w : newWrites())
            if (w.dataType == soundType && w.index == 0 && w.parameter == mixObject)
                out.push_back (w);
        return out;
    };
    const int y = origin->y + mix->y + mix->h / 2;
    int attempt = 0;
    const bool reached = waitFor (
        [&]
        {
            host.command ("editor-idle 200", 10000);
            writesBefore = parseWrites (rig.control ("writes 1")).size();
            const int from = origin->x + mix->x + mix->w * (attempt++ % 2 == 0 ? 2 : 3) / 8;
            std::string drag = "mousemove " + std::to_string (from) + " " + std::to_string (y) + " mousedown 1";
            for (int step = 1; step <= 6; ++step)
                drag += " sleep 0.05 mousemove " + std::to_string (from + step * (origin->x + mix->x + mix->w - 2 - from) / 6) + " " +
                        std::to_string (y);
            drag += " sleep 0.1 mouseup 1";
            xdotool (drag);
            return waitFor ([&] { return !mixWrites().empty() && (mixWrites().back().value >> 8) - 64 > 40; }, 3000);
        },
        90000);
    ASSERT_TRUE (reached) << "the instrument got no mix of track 1 towards Y (the slider at " << mix->x << "," << mix->y << " " << mix->w
                          << "x" << mix->h << "); its writes:\n"
                          << rig.control ("writes 1") << rig.slaveLog();
    for (const auto& w : newWrites())
        EXPECT_TRUE (w.dataType == soundType && w.index == 0 && w.parameter == mixObject)
            << "unexpected write " << w.dataType << " " << w.index << " " << w.parameter << " " << w.value;

    // The feedback turned on the instrument: the box in the window shows another value.
    const auto png = tempPath ("faltrum-system-editor.png", &::testing::Test::HasFailure);
    ASSERT_TRUE (host.command ("editor-png " + png.path(), 10000).has_value());
    const auto before = crop (juce::ImageFileFormat::loadFrom (juce::File (png.path())), *feedback);
    ASSERT_EQ (
        rig.control ("turn 1 " + std::to_string (soundType) + " 0 " + std::to_string (feedbackObject) + " " + std::to_string (97 << 8)),
        "ok");
    const bool moved = waitFor (
        [&]
        {
            if (!host.command ("editor-png " + png.path(), 10000))
                return false;
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
            return image.isValid() && differingPixels (before, crop (image, *feedback)) > 10;
        },
        10000);
    EXPECT_TRUE (moved) << "the feedback box did not change";

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
