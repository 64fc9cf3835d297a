// The whole system under the editor, started as the demo starts it: the device host with a simulated
// Korrim, the engine master with its slave, and KorrimPlugin in vst2_host with its editor in an X
// window (xvfb-run -a). Places come from the editor itself (editor-bounds); the waits are on the
// instrument's log (devhost "writes") and on what the window shows.
#include "EngineRig.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

using namespace enginee2e;
using namespace systemeditor;

namespace
{
constexpr int kitLevelType = 14, levelItem = 10;
} // namespace

TEST (KorrimSystemEditor, AFaderDraggedReachesTheInstrumentAndAKnobTurnedThereMovesIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_EQ (std::system ("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing: run scripts/bootstrap";
    if (!enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    EngineRig rig;
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    quietPreferences (rig.homeFolder());

    const auto& home = rig.homeFolder();
    std::vector<std::string> environment { "HOME=" + home,
                                           "XDG_CONFIG_HOME=" + home + "/.config",
                                           "XDG_CONFIG_DIRS=" + home + "/common",
                                           "PATH=/usr/bin:/bin",
                                           "TL_NO_OPENGL=1",
                                           std::string ("DISPLAY=") + std::getenv ("DISPLAY") };
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    InteractiveHost host ({ TL_KORRIM_PLUGIN, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");

    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE (waitFor ([&] { return (origin = windowOrigin()).has_value(); }, 20000));

    // The kit tab, once the editor shows the instrument's kit; then track 1's fader on it.
    std::optional<Bounds> fader;
    ASSERT_TRUE (waitFor (
        [&]
        {
            if ((fader = boundsOf (host, "level1")))
                return true;
            auto click = [&] (const Bounds& b) {
                xdotool ("mousemove " + std::to_string (origin->x + b.centreX()) + " " + std::to_string (origin->y + b.y + b.h / 2) +
                         " click 1");
            };
            // The welcome notice, where it shows, is answered first.
            if (const auto welcome = boundsOf (host, "Continue"))
                click (*welcome);
            else if (const auto kitTab = boundsOf (host, "KIT"))
                click (*kitTab);
            host.command ("editor-idle 200", 10000);
            return false;
        },
        60000))
        << rig.slaveLog();

    // Pressed on the fader and dragged further down, as a hand moves. Tried again until the plug-in,
    // which finds the engine and the instrument on its own, has its connection; each try from another
    // place, so that each sets a new value.
    std::size_t writesBefore = 0;
    auto newWrites = [&]
    {
        auto all = parseWrites (rig.control ("writes 1"));
        return std::vector<Item> (all.begin() + (long) std::min (writesBefore, all.size()), all.end());
    };
    auto levelWritten = [&]
    {
        for (const auto& w : newWrites())
            if (w.dataType == kitLevelType && w.index == 0 && w.parameter == levelItem)
                return true;
        return false;
    };
    const int x = origin->x + fader->centreX();
    const int top = origin->y + fader->y;
    int attempt = 0;
    const bool reached = waitFor (
        [&]
        {
            writesBefore = parseWrites (rig.control ("writes 1")).size();
            const int pressed = top + fader->h * (attempt++ % 2 == 0 ? 3 : 2) / 4;
            std::string drag = "mousemove " + std::to_string (x) + " " + std::to_string (pressed) + " mousedown 1";
            for (int step = 1; step <= 4; ++step)
                drag += " sleep 0.05 mousemove " + std::to_string (x) + " " + std::to_string (pressed + step * fader->h / 20);
            drag += " sleep 0.1 mouseup 1";
            xdotool (drag);
            return waitFor (levelWritten, 3000);
        },
        90000);
    ASSERT_TRUE (reached) << "the instrument got no level of track 1 (the fader at " << fader->x << "," << fader->y << " " << fader->w
                          << "x" << fader->h << "); its writes:\n"
                          << rig.control ("writes 1") << rig.slaveLog();
    host.command ("editor-idle 300", 10000);
    // Only track 1's level went out: no other kit parameter changed.
    int dragged = -1;
    for (const auto& w : newWrites())
    {
        EXPECT_TRUE (w.dataType == kitLevelType && w.index == 0 && w.parameter == levelItem)
            << "unexpected write " << w.dataType << " " << w.index << " " << w.parameter << " " << w.value;
        dragged = w.value >> 8;
    }
    EXPECT_GE (dragged, 0);
    EXPECT_LT (dragged, 100) << "dragged down";

    // Turned to the top on the instrument: the window's fader handle rises to the top of its track.
    ASSERT_EQ (rig.control ("turn 1 14 0 10 " + std::to_string (127 << 8)), "ok");
    const auto png = tempPath ("system-editor.png", &::testing::Test::HasFailure);
    int handle;
    const bool risen = handleRisesToTheTop (host, png, *fader, 10000, handle);
    EXPECT_TRUE (risen) << "the handle stands at row " << handle << " of " << fader->y << ".." << fader->y + fader->h;
    const auto afterTurn = newWrites();
    EXPECT_FALSE (!afterTurn.empty() && afterTurn.back().value == (127 << 8)) << "the instrument's own change is not sent back";

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
