// The effects processor's editor on the whole system: the device host with a simulated Ardelon (both
// products), the engine master with its slave, and ArdelonPlugin in vst2_host with its editor in an X
// window (xvfb-run -a). A Drive dragged in the window reaches the instrument, a Drive turned there
// moves the knob, and the preset list is read from the instrument.
#include "EngineRig.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"

#include "DevhostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace enginee2e;
using namespace systemeditor;

namespace
{
constexpr int presetValueType = 4, driveItem = 21;

/** The pixels of an area of the window's picture, to see whether it changed. */
std::vector<juce::uint32> pixelsOf (const juce::Image& image, const Bounds& b)
{
    std::vector<juce::uint32> out;
    for (int y = b.y; y < b.y + b.h && y < image.getHeight(); ++y)
        for (int x = b.x; x < b.x + b.w && x < image.getWidth(); ++x)
            out.push_back (image.getPixelAt (x, y).getARGB());
    return out;
}
} // namespace

class ArdelonSystemEditor : public ::testing::TestWithParam<const char*>
{
};

TEST_P (ArdelonSystemEditor, ADriveDraggedReachesTheInstrumentAndOneTurnedThereMovesTheKnob)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_EQ (std::system ("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing: run scripts/bootstrap";
    if (!enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    const std::string kind = GetParam();
    EngineRig rig (kind, 0x414c450000000000ull | ((uint64_t)::getpid() << 4) | (kind == "ardelon2" ? 2u : 1u));
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    quietPreferences (rig.homeFolder());
    // The slave offers the instrument once its latency measurement has ended.
    ASSERT_TRUE (waitFor ([&] { return rig.masterLog().find ("Slave process ready") != std::string::npos; }, 60000)) << rig.masterLog();

    const auto& home = rig.homeFolder();
    std::vector<std::string> environment { "HOME=" + home,
                                           "XDG_CONFIG_HOME=" + home + "/.config",
                                           "XDG_CONFIG_DIRS=" + home + "/common",
                                           "PATH=/usr/bin:/bin",
                                           "TL_NO_OPENGL=1",
                                           std::string ("DISPLAY=") + std::getenv ("DISPLAY") };
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    if (const char* asan = std::getenv ("ASAN_OPTIONS"))
        environment.push_back (std::string ("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
    InteractiveHost host ({ TL_ARDELON_PLUGIN, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");
    EXPECT_EQ (InteractiveHost::valueOf (*opened, "editor_rect"), "1200x743");

    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE (waitFor ([&] { return (origin = windowOrigin()).has_value(); }, 20000));
    std::optional<Bounds> knob;
    ASSERT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 50", 10000);
            return (knob = boundsOf (host, "Drive")).has_value();
        },
        30000));

    // The editor's first update: the instrument's preset, settings and preset list have been read.
    ASSERT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 100", 10000);
            const auto listing = rig.control ("transactions 1");
            return countTransactions (listing, 0x20, 3) >= 1 && countTransactions (listing, 0x20, 6) >= 1 &&
                   countTransactions (listing, 0x20, 8) >= 1;
        },
        90000))
        << rig.control ("transactions 1") << rig.masterLog();

    // Turned to the middle on the instrument: the knob moves (and lights up) in the window.
    const auto png = tempPath ("ardelon-system-editor-" + kind + ".png", &::testing::Test::HasFailure);
    auto picture = [&]
    {
        if (!host.command ("editor-png " + png.path(), 10000))
            return juce::Image();
        return juce::ImageFileFormat::loadFrom (juce::File (png.path()));
    };
    host.command ("editor-idle 300", 10000);
    const auto before = picture();
    ASSERT_TRUE (before.isValid());
    EXPECT_EQ (before.getWidth(), 1200);
    EXPECT_EQ (before.getHeight(), 743);
    ASSERT_EQ (rig.control ("turn 1 4 0 " + std::to_string (driveItem) + " 16384"), "ok");
    EXPECT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 100", 10000);
            const auto now = picture();
            return now.isValid() && pixelsOf (now, *knob) != pixelsOf (before, *knob);
        },
        15000))
        << "the Drive knob did not move";
    host.command ("editor-idle 1500", 10000); // the highlight fades

    // Pressed on the knob and dragged up, as a hand turns it: the instrument gets higher Drive values.
    std::size_t writesBefore = 0;
    auto newDrives = [&]
    {
        std::vector<int> out;
        const auto all = parseWrites (rig.control ("writes 1"));
        for (std::size_t i = std::min (writesBefore, all.size()); i < all.size(); ++i)
            if (all[i].dataType == presetValueType && all[i].index == 0 && all[i].parameter == driveItem)
                out.push_back ((std::uint16_t) all[i].value);
        return out;
    };
    const int x = origin->x + knob->centreX();
    const int y = origin->y + knob->y + knob->h / 2;
    const bool reached = waitFor (
        [&]
        {
            writesBefore = parseWrites (rig.control ("writes 1")).size();
            std::string drag = "mousemove " + std::to_string (x) + " " + std::to_string (y) + " mousedown 1";
            for (int step = 1; step <= 5; ++step)
                drag += " sleep 0.05 mousemove " + std::to_string (x) + " " + std::to_string (y - step * 6);
            drag += " sleep 0.1 mouseup 1";
            xdotool (drag);
            return waitFor ([&] { return !newDrives().empty(); }, 3000);
        },
        60000);
    ASSERT_TRUE (reached) << "the instrument got no Drive; its writes:\n" << rig.control ("writes 1") << rig.slaveLog();
    host.command ("editor-idle 300", 10000);
    for (const int v : newDrives())
        EXPECT_GT (v, 16384) << "dragged up from the middle";

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}

INSTANTIATE_TEST_SUITE_P (BothProducts, ArdelonSystemEditor, ::testing::Values ("ardelon", "ardelon2"));
