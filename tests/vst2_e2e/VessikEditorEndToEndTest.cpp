// The synthesizers' editors in the command-line host's X window (xvfb-run -a): VessikPlugin and
// OmbrelPlugin against a fake engine serving a simulated synthesizer, then VessikPlugin on the whole
// system (the device host with a simulated Vessik, the engine and its slave), where track 1's fader of
// the kit mixer is dragged with real pointer input and a level turned on the instrument moves it back.
#include "EditorEndToEndSupport.h"
#include "EngineRig.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"
#include "TemporaryHome.h"

#include "gui_harness/RenderHarness.h"
#include "ipc/IpcMessages.h"
#include "sim_vessik_device/VessikDevice.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"
#include "vessik_storage/VessikParameterTable.h"
#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace
{
const juce::File outputDir { TL_EDITOR_OUTPUT_DIR };

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** The kit's level of track 1: data type 14, index 0, the level row's transmit number. */
constexpr int kitDataType = 14;
const int trackLevelTransmit = Vessik::parameterRow (30).transmitNumber;

struct Build
{
    const char* name;
    std::string plugin;
    int productId;
    bool keyboard;
};
const Build builds[] = { { "Vessik", TL_VESSIK_PLUGIN, 4, false }, { "Ombrel", TL_OMBREL_PLUGIN, 6, true } };

/** A simulated synthesizer behind a fake slave's data channel. */
using Instrument = editore2e::BridgedInstrument<SimVessik::VessikDevice>;

using systemeditor::boundsOf;
using systemeditor::Bounds;
using systemeditor::parseWrites;
using systemeditor::windowOrigin;
using systemeditor::xdotool;

/** The row of the brightest pixel in a column between two rows (a fader's handle); -1 for none bright. */
int brightestRow (const juce::Image& image, int x, int top, int bottom) { return systemeditor::brightestRow (image, x, top, bottom, 0.8f); }
} // namespace

TEST (SynthEditorEndToEnd, BothPlugInsShowTheirEditorInTheHostsWindowAsRenderedInProcess)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    const juce::ScopedJuceInitialiser_GUI juce;
    editore2e::quietPreferences();
    for (const auto& b : builds)
    {
        SCOPED_TRACE (b.name);
        tltest::FakeSlave::Config cfg;
        cfg.uid = tltest::uniqueUid();
        cfg.basePort = tltest::findFreePortBlock (3);
        cfg.numInputs = cfg.numOutputs = 8;
        tltest::FakeSlave slave (cfg);
        // The pattern project, as editor_snapshot's rig serves it.
        Instrument instrument (slave, [] (SimVessik::VessikDevice& d) { d.serveProject (SimVessik::Project::pattern); });
        tltest::FakeEngineMaster master (kEngineMessagePort);
        master.setDevices ({ DeviceDescription { cfg.uid, b.productId, b.name, 112, 0, 0 } });
        master.setConnectionData (cfg.uid, slave.connectionData());
        ASSERT_TRUE (slave.start());
        if (!master.start())
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");

        // The window is taken after 3 s and then each second until 11 s: a loaded machine may still be
        // reading the records or painting at the first one. The first that shows the rendering counts.
        setenv ("TL_NO_OPENGL", "1", 1);
        std::vector<std::string> args { b.plugin,  "--rate", "48000",       "--block",     "256", "info",
                                        "process", "4",      "editor-open", "editor-idle", "3000" };
        // The shots and the reference are kept for a look when the case fails.
        std::vector<tltest::ScopedTempPath> pngs;
        for (int shot = 0; shot < 9; ++shot)
        {
            if (shot > 0)
                args.insert (args.end(), { "editor-idle", "1000" });
            pngs.push_back (tempPath (std::string (b.name) + "-window-" + std::to_string (shot) + ".png", &::testing::Test::HasFailure));
            args.insert (args.end(), { "editor-png", pngs.back() });
        }
        args.push_back ("editor-close");
        HostRun run;
        {
            const HostWithoutLeakChecker noLeakChecker;
            run = runHost (args, 90000);
        }
        unsetenv ("TL_NO_OPENGL");
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("has_editor"), "1");
        EXPECT_EQ (run.value ("editor_rect"), "1200x728");
        EXPECT_EQ (run.value ("editor_closed"), "1");

        // The same editor rendered in process by editor_snapshot on the same simulated records.
        const auto reference = tempPath (std::string (b.name) + "-snapshot.png", &::testing::Test::HasFailure);
        const auto command = std::string (TL_EDITOR_SNAPSHOT) + " " + b.name + "Editor --out '" + reference.path() + "' >/dev/null 2>&1";
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
        outputDir.createDirectory();
        RenderHarness::GoldenResult result;
        for (const auto& png : pngs)
        {
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
            ASSERT_TRUE (image.isValid()) << png.path();
            EXPECT_EQ (image.getWidth(), 1200);
            EXPECT_EQ (image.getHeight(), 728);
            result = RenderHarness::compareWithGolden (image, juce::File (reference.path()),
                                                       outputDir.getChildFile (juce::String (b.name) + "-window-diff.png"), 24, 0.01f);
            if (result.matches)
                break;
        }
        EXPECT_TRUE (result.matches) << result.message;
    }
}

TEST (SynthEditorEndToEnd, TheKitMixersFaderDraggedReachesTheInstrumentAndALevelTurnedThereMovesIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_EQ (std::system ("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing: run scripts/bootstrap";
    if (!enginee2e::enginePortFree (30000))
        GTEST_SKIP() << "port 46000 is in use (another engine runs)";
    const juce::ScopedJuceInitialiser_GUI juce; // images of the window
    enginee2e::EngineRig rig ("vessik", 0x1a2b3c4d5e6f0411ull);
    ASSERT_TRUE (rig.hostReady());
    ASSERT_TRUE (rig.startMaster());
    systemeditor::quietPreferences (rig.homeFolder());

    const auto& home = rig.homeFolder();
    std::vector<std::string> environment { "HOME=" + home,
                                           "XDG_CONFIG_HOME=" + home + "/.config",
                                           "XDG_CONFIG_DIRS=" + home + "/common",
                                           "PATH=/usr/bin:/bin",
                                           "TL_NO_OPENGL=1",
                                           std::string ("DISPLAY=") + std::getenv ("DISPLAY") };
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    const HostWithoutLeakChecker noLeakChecker;
    InteractiveHost host ({ TL_VESSIK_PLUGIN, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");
    EXPECT_EQ (InteractiveHost::valueOf (*opened, "editor_rect"), "1200x728");

    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE (enginee2e::waitFor ([&] { return (origin = windowOrigin()).has_value(); }, 20000));
    auto clickAt = [&] (const Bounds& b)
    { xdotool ("mousemove " + std::to_string (origin->x + b.centreX()) + " " + std::to_string (origin->y + b.y + b.h / 2) + " click 1"); };
    // The Kit tab, once the editor has had its first update (it opens on the instrument's edit track);
    // then track 1's strip of the kit mixer on it.
    std::optional<Bounds> strip;
    ASSERT_TRUE (enginee2e::waitFor (
        [&]
        {
            if ((strip = boundsOf (host, "Track0")))
                return true;
            if (const auto kitTab = boundsOf (host, "Kit"))
                clickAt (*kitTab);
            host.command ("editor-idle 200", 10000);
            return false;
        },
        60000))
        << rig.slaveLog();

    // The fader's column and rows in the strip: below the name, mute and pan rows.
    const int faderX = strip->centreX();
    const int faderTop = strip->y + 80, faderBottom = strip->y + strip->h - 4;
    const auto png = tempPath ("synth-system-editor.png", &::testing::Test::HasFailure);
    auto handleRow = [&]
    {
        if (!host.command ("editor-png " + png.path(), 10000))
            return -1;
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
        return image.isValid() ? brightestRow (image, faderX, faderTop, faderBottom) : -1;
    };
    // A middle level turned on the instrument shows before the drag: the editor has had its first
    // update with the instrument's values, and its connection is up.
    auto turnLevel = [&] (int level)
    { return rig.control ("turn 1 14 0 " + std::to_string (trackLevelTransmit) + " " + std::to_string (level << 8)) == "ok"; };
    const int faderRange = faderBottom - faderTop;
    int before = -1;
    ASSERT_TRUE (enginee2e::waitFor (
        [&]
        {
            if (!turnLevel (64))
                return false;
            for (int i = 0; i < 10; ++i)
            {
                before = handleRow();
                if (before > faderTop + faderRange / 4 && before < faderBottom - faderRange / 4)
                    return true;
                host.command ("editor-idle 100", 10000);
            }
            return false;
        },
        60000))
        << "the fader never showed the instrument's level (handle row " << before << " in " << faderTop << ".." << faderBottom << ")";

    // Pressed below the handle and dragged further down, as a hand moves; tried again (each time from
    // lower down) until the plug-in has its connection and the write arrives.
    std::size_t writesBefore = 0;
    auto levelWrites = [&]
    {
        std::vector<int> values;
        const auto all = parseWrites (rig.control ("writes 1"));
        for (auto i = std::min (writesBefore, all.size()); i < all.size(); ++i)
            if (all[i].dataType == kitDataType && all[i].index == 0 && all[i].parameter == trackLevelTransmit)
                values.push_back (all[i].value);
        return values;
    };
    int attempt = 0;
    const bool reached = enginee2e::waitFor (
        [&]
        {
            writesBefore = parseWrites (rig.control ("writes 1")).size();
            const int range = faderBottom - before;
            const int pressed = before + range * (attempt++ % 2 == 0 ? 1 : 2) / 3;
            const int x = origin->x + faderX;
            std::string drag = "mousemove " + std::to_string (x) + " " + std::to_string (origin->y + pressed) + " mousedown 1";
            for (int step = 1; step <= 4; ++step)
                drag += " sleep 0.05 mousemove " + std::to_string (x) + " " + std::to_string (origin->y + pressed + step * range / 16);
            drag += " sleep 0.1 mouseup 1";
            xdotool (drag);
            return enginee2e::waitFor ([&] { return !levelWrites().empty(); }, 3000);
        },
        90000);
    ASSERT_TRUE (reached) << "the instrument got no level of track 1 (strip at " << strip->x << "," << strip->y << " " << strip->w << "x"
                          << strip->h << "); its writes:\n"
                          << rig.control ("writes 1") << rig.slaveLog();
    host.command ("editor-idle 300", 10000);
    // The level went down from where the instrument had it: the handle stands lower in the window.
    const int after = handleRow();
    std::string written;
    for (const int v : levelWrites())
        written += " " + std::to_string (v >> 8);
    EXPECT_GT (after, before) << "the handle was dragged down; levels written:" << written << "; strip " << strip->x << "," << strip->y
                              << " " << strip->w << "x" << strip->h;
    for (const int v : levelWrites())
        EXPECT_LT (v >> 8, 64) << "a level below the instrument's";

    // Turned to the top on the instrument: the window's fader handle rises above where it began.
    ASSERT_TRUE (turnLevel (127));
    int handle = -1;
    const bool risen = enginee2e::waitFor (
        [&]
        {
            handle = handleRow();
            return handle >= 0 && handle < std::min (before, after) && handle < faderTop + (faderBottom - faderTop) / 4;
        },
        10000);
    EXPECT_TRUE (risen) << "the handle stands at row " << handle << " (before the drag " << before << ", after " << after << ")";

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
