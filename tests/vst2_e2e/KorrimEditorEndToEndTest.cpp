// KorrimPlugin's editor opened by the command-line host in a process of its own, with an engine on
// the engine's own port serving a simulated drum machine. Needs an X display (xvfb-run -a).
#include "EditorEndToEndSupport.h"
#include "HostRunner.h"
#include "SystemEditorSupport.h"
#include "TemporaryHome.h"

#include "gui_harness/RenderHarness.h"

#include "ipc/IpcMessages.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "sim_korrim_device/KorrimShowcase.h"
#include "zandorix/GlobalPreferences.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <thread>

namespace
{
const std::string plugin = TL_KORRIM_PLUGIN;
const juce::File goldenDir { TL_EDITOR_GOLDEN_DIR };
const juce::File outputDir { TL_EDITOR_OUTPUT_DIR };

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);

/** The simulated drum machine, its showcase applied, behind the fake slave. */
struct Instrument : editore2e::BridgedInstrument<SimKorrim::KorrimDevice>
{
    explicit Instrument (tltest::FakeSlave& s) : BridgedInstrument (s, [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); }) {}
};

void expectLooksLike (const juce::Image& image, const juce::String& golden)
{
    editore2e::expectLooksLike (image, goldenDir, outputDir, golden);
}

using editore2e::HostWithoutLeakChecker;
using editore2e::quietPreferences;

using systemeditor::boundsOf;
using systemeditor::Bounds;
using systemeditor::handleRisesToTheTop;
using systemeditor::windowOrigin;
using tltest::haveXdotool;
using tltest::xdotool;

/** The engine on its own port and the simulated drum machine behind a fake slave. */
struct EngineWithInstrument
{
    EngineWithInstrument()
    {
        cfg.uid = tltest::uniqueUid();
        cfg.basePort = tltest::findFreePortBlock (3);
        cfg.numInputs = cfg.numOutputs = 12;
        slave = std::make_unique<tltest::FakeSlave> (cfg);
        instrument = std::make_unique<Instrument> (*slave);
        master = std::make_unique<tltest::FakeEngineMaster> (kEngineMessagePort);
        master->setDevices ({ DeviceDescription { cfg.uid, 8, "Korrim", 112, 0, 0 } });
        master->setConnectionData (cfg.uid, slave->connectionData());
        started = slave->start() && master->start();
    }
    tltest::FakeSlave::Config cfg;
    std::unique_ptr<tltest::FakeSlave> slave;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<tltest::FakeEngineMaster> master;
    bool started = false;
};
} // namespace

TEST (KorrimEditorEndToEnd, TheHostOpensSizesShowsAndClosesTheEditor)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    tltest::FakeSlave::Config cfg;
    cfg.uid = tltest::uniqueUid();
    cfg.basePort = tltest::findFreePortBlock (3);
    cfg.numInputs = cfg.numOutputs = 12;
    tltest::FakeSlave slave (cfg);
    Instrument instrument (slave);
    tltest::FakeEngineMaster master (kEngineMessagePort);
    master.setDevices ({ DeviceDescription { cfg.uid, 8, "Korrim", 112, 0, 0 } });
    master.setConnectionData (cfg.uid, slave.connectionData());
    ASSERT_TRUE (slave.start());
    if (!master.start())
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");

    quietPreferences();
    // Once in software and once through OpenGL: both paint the window.
    for (const char* noOpenGl : { "1", "0" })
    {
        SCOPED_TRACE (std::string ("TL_NO_OPENGL=") + noOpenGl);
        setenv ("TL_NO_OPENGL", noOpenGl, 1);
        const auto png = tempPath ("editor.png");
        HostRun run;
        {
            const HostWithoutLeakChecker noLeakChecker;
            run = runHost ({ plugin, "--rate", "48000", "--block", "256", "info", "process", "4", "editor", "3000", png }, 60000);
        }
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("has_editor"), "1");
        EXPECT_EQ (run.value ("editor_rect"), "1200x708");
        EXPECT_EQ (run.value ("editor_closed"), "1");

        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png.path()));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1200);
        EXPECT_EQ (image.getHeight(), 708);
        // A painted editor, not an empty window: many colours, the dark house background among them.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 20u);
        // In software the window shows what the editor renders in process on the same records.
        if (std::string (noOpenGl) == "1")
            expectLooksLike (image, "KorrimEditor");
    }
    unsetenv ("TL_NO_OPENGL");
}

// Real pointer input through the X server into the host's window: a level dragged there reaches the
// instrument, and a level turned on the instrument moves it there.
TEST (KorrimEditorEndToEnd, ALevelDraggedInTheWindowReachesTheInstrumentAndComesBack)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_TRUE (haveXdotool()) << "xdotool is missing: run scripts/bootstrap";
    EngineWithInstrument rig;
    if (!rig.started)
        TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");
    auto& instrument = *rig.instrument;
    quietPreferences();

    const juce::ScopedJuceInitialiser_GUI juce; // images of the window

    auto environment = pluginHostEnvironment (TemporaryHome::home);
    environment.push_back ("TL_NO_OPENGL=1");
    if (const char* xauthority = std::getenv ("XAUTHORITY"))
        environment.push_back (std::string ("XAUTHORITY=") + xauthority);
    const HostWithoutLeakChecker noLeakChecker;
    InteractiveHost host ({ plugin, "--rate", "48000", "--block", "256", "-" }, environment);
    ASSERT_TRUE (host.running());
    const auto opened = host.command ("editor-open", 30000);
    ASSERT_TRUE (opened.has_value());
    ASSERT_EQ (InteractiveHost::valueOf (*opened, "editor_open"), "1");
    std::optional<juce::Point<int>> origin;
    ASSERT_TRUE (tltest::waitUntil ([&] { return (origin = windowOrigin()).has_value(); }, 20000));
    auto clickAt = [&] (const Bounds& b)
    { xdotool ("mousemove " + std::to_string (origin->x + b.centreX()) + " " + std::to_string (origin->y + b.y + b.h / 2) + " click 1"); };

    const auto before = instrument.writes().size();
    auto levelWrites = [&]
    {
        std::vector<int> values;
        const auto all = instrument.writes();
        for (auto i = before; i < all.size(); ++i)
            if (all[i].dataType == 14 && all[i].index == 0 && all[i].parameter == 10)
                values.push_back (all[i].value);
        return values;
    };
    // The lowest level written: a later drag starts above the moved handle and raises it again.
    auto lowestLevel = [&]
    {
        const auto written = levelWrites();
        return written.empty() ? std::numeric_limits<int>::max() : *std::min_element (written.begin(), written.end()) >> 8;
    };
    // The editor opens on the edit track's tab once the first update ticks ran: the kit tab is chosen
    // until track 1's level fader shows, then the fader is pressed and dragged down in steps, as a hand
    // moves. Tried again (each time from another place) until a level below the showcase's is written:
    // a tab switch in the middle of a drag ends it early, and the plug-in finds the engine on its own.
    std::optional<Bounds> fader;
    int attempt = 0;
    const bool reached = tltest::waitUntil (
        [&]
        {
            fader = boundsOf (host, "level1");
            if (!fader)
            {
                if (const auto welcome = boundsOf (host, "Continue"))
                    clickAt (*welcome);
                else if (const auto kitTab = boundsOf (host, "KIT"))
                    clickAt (*kitTab);
                host.command ("editor-idle 200", 10000);
                return false;
            }
            const int x = origin->x + fader->centreX();
            const int pressed = origin->y + fader->y + fader->h * (attempt++ % 2 == 0 ? 3 : 2) / 4;
            std::string drag = "mousemove " + std::to_string (x) + " " + std::to_string (pressed) + " mousedown 1";
            for (int step = 1; step <= 4; ++step)
                drag += " sleep 0.05 mousemove " + std::to_string (x) + " " + std::to_string (pressed + step * fader->h / 20);
            drag += " sleep 0.1 mouseup 1";
            xdotool (drag);
            return tltest::waitUntil ([&] { return lowestLevel() < 100; }, 3000);
        },
        90000);
    ASSERT_TRUE (reached) << "the instrument got no lower level of track 1 (" << levelWrites().size() << " level writes)";
    const int dragged = lowestLevel();
    EXPECT_LT (dragged, 100) << "dragged down from the showcase's level";
    EXPECT_GE (dragged, 0);

    // Turned to the top on the instrument: the window's fader handle rises to the top of its track.
    instrument.device.turnKnob (14, 0, 10, 127 << 8);
    const auto png = tempPath ("dragged.png", &::testing::Test::HasFailure);
    int handle;
    const bool risen = handleRisesToTheTop (host, png, *fader, 10000, handle);
    EXPECT_TRUE (risen) << "the handle stands at row " << handle << " of " << fader->y << ".." << fader->y + fader->h;

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
}
