// BrenvikPlugin's editor on the whole system, as the demo starts it: the device host with a simulated
// sampler, the engine master with its slave, the plug-in in vst2_host's X window (xvfb-run -a).
// Places come from the editor itself (editor-bounds); the waits are on the instrument's log (devhost
// "writes") and on what the window shows.
#include "EngineRig.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace enginee2e;
using namespace systemeditor;

namespace
{
const std::string plugin = TL_BRENVIK_PLUGIN;

// The kit's track level (data type 14, the track as index) and the settings' edit track (data type 25).
constexpr int kitType = 14, levelObject = 10, settingsType = 25, editTrackObject = 15;
} // namespace

TEST (BrenvikSystemEditor, TheLevelDraggedReachesTheInstrumentAndItsTrackAndLevelChangesShowInTheWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_TRUE (::tltest::haveXdotool()) << "xdotool is missing: run scripts/bootstrap";
    if (!enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    EngineRig rig ("brenvik", 0x4253000000000000ull | (uint64_t (uint32_t (::getpid())) << 8) | 0x31u);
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
    auto click = [&] (const Bounds& b)
    { xdotool ("mousemove " + std::to_string (origin->x + b.centreX()) + " " + std::to_string (origin->y + b.y + b.h / 2) + " click 1"); };

    // Track 3 chosen on the instrument: once the plug-in has its connection and the instrument's
    // settings, the editor opens "TR 3". Later reads of the same settings switch nothing.
    ASSERT_EQ (rig.control ("turn 1 " + std::to_string (settingsType) + " 0 " + std::to_string (editTrackObject) + " 2"), "ok");
    ASSERT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 200", 10000);
            return boundsOf (host, "TrackTab3").has_value();
        },
        90000))
        << "the editor did not follow the instrument to track 3\n"
        << rig.slaveLog();

    // The mixer on "FX/MASTER", then track 1's level on it.
    std::optional<Bounds> fader;
    ASSERT_TRUE (waitFor (
        [&]
        {
            if ((fader = boundsOf (host, "MixerLevel1")))
                return true;
            if (const auto tab = boundsOf (host, "FX/MASTER"))
                click (*tab);
            host.command ("editor-idle 200", 10000);
            return false;
        },
        60000));

    // Pressed in the fader's lower half and dragged further down, as a hand moves; tried again (each
    // time from another place, so each sets a new value) until the level reaches the instrument.
    std::size_t writesBefore = 0;
    auto newWrites = [&]
    {
        auto all = parseWrites (rig.control ("writes 1"));
        return std::vector<Item> (all.begin() + (long) std::min (writesBefore, all.size()), all.end());
    };
    auto levelWritten = [&]
    {
        for (const auto& w : newWrites())
            if (w.dataType == kitType && w.index == 0 && w.parameter == levelObject)
                return true;
        return false;
    };
    const int x = origin->x + fader->centreX();
    const int top = origin->y + fader->y;
    int attempt = 0;
    const bool reached = waitFor (
        [&]
        {
            host.command ("editor-idle 100", 10000);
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
    int dragged = -1;
    for (const auto& w : newWrites())
    {
        EXPECT_TRUE (w.dataType == kitType && w.index == 0 && w.parameter == levelObject)
            << "unexpected write " << w.dataType << " " << w.index << " " << w.parameter << " " << w.value;
        dragged = w.value >> 8;
    }
    EXPECT_GE (dragged, 0);
    EXPECT_LT (dragged, 64) << "pressed low and dragged down";

    // Turned to the top on the instrument: the window's fader handle rises to the top of its track,
    // and the change is not sent back.
    const auto png = tempPath ("brenvik-system-editor.png", &::testing::Test::HasFailure);
    ASSERT_TRUE (host.command ("editor-png " + png.path(), 10000).has_value());
    const int dropped =
        brightestRow (juce::ImageFileFormat::loadFrom (juce::File (png.path())), fader->centreX(), fader->y, fader->y + fader->h);
    EXPECT_GT (dropped, fader->y + fader->h / 2) << "the dragged handle stands low";
    writesBefore = parseWrites (rig.control ("writes 1")).size();
    ASSERT_EQ (rig.control ("turn 1 " + std::to_string (kitType) + " 0 " + std::to_string (levelObject) + " " + std::to_string (127 << 8)),
               "ok");
    int handle;
    const bool risen = handleRisesToTheTop (host, png, *fader, 30000, handle);
    EXPECT_TRUE (risen) << "the handle stands at row " << handle << " of " << fader->y << ".." << fader->y + fader->h;
    for (const auto& w : newWrites())
        EXPECT_FALSE (w.dataType == kitType && w.value == (127 << 8)) << "the instrument's own change was sent back";

    // Another track chosen there while the mixer shows: its tab opens.
    ASSERT_EQ (rig.control ("turn 1 " + std::to_string (settingsType) + " 0 " + std::to_string (editTrackObject) + " 5"), "ok");
    EXPECT_TRUE (waitFor (
        [&]
        {
            host.command ("editor-idle 100", 10000);
            return boundsOf (host, "TrackTab6").has_value();
        },
        30000))
        << "the editor did not follow the instrument to track 6";
    EXPECT_FALSE (boundsOf (host, "MixerLevel1").has_value());

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
