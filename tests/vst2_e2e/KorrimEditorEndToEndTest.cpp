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

using systemeditor::brightestRow;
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

        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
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
        std::remove (png.c_str());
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

    setenv ("TL_NO_OPENGL", "1", 1);
    const auto png = tempPath ("dragged.png");
    const HostWithoutLeakChecker noLeakChecker;
    HostRun run;
    std::thread host ([&] { run = runHost ({ plugin, "editor", "20000", png }, 60000); });
    struct Joiner
    {
        std::thread& t;
        ~Joiner()
        {
            if (t.joinable())
                t.join();
        }
    } joiner { host };

    // The host's window lies at the screen's origin (no window manager), the editor fills it.
    std::string window;
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            window = xdotool ("search --name '^vst2_host editor$'");
            return !window.empty();
        },
        20000));
    // Track 1's level fader on the kit tab at 100 %: its column, its track's rows and the handle at the
    // showcase's level.
    constexpr int kitTabX = 443, tabY = 62;
    constexpr int faderX = 37, faderTop = 276, faderBottom = 396, handleY = 290;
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
    // The lowest level written: a second drag starts above the moved handle and raises it again.
    auto lowestLevel = [&]
    {
        const auto written = levelWrites();
        return written.empty() ? std::numeric_limits<int>::max() : *std::min_element (written.begin(), written.end()) >> 8;
    };
    // The editor opens on the edit track's tab once the first update ticks ran; the kit tab, then the
    // handle down by 60 pixels in steps, as a hand moves. Tried again while the editor is still opening
    // (a tab switch in the middle of a drag ends it early, with a level near the showcase's).
    std::string drag = "mousemove " + std::to_string (faderX) + " " + std::to_string (handleY) + " mousedown 1";
    for (int dy = 10; dy <= 60; dy += 10)
        drag += " sleep 0.05 mousemove " + std::to_string (faderX) + " " + std::to_string (handleY + dy);
    drag += " sleep 0.1 mouseup 1";
    for (int attempt = 0; attempt < 4 && lowestLevel() >= 100; ++attempt)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        xdotool ("mousemove " + std::to_string (kitTabX) + " " + std::to_string (tabY) + " click 1");
        std::this_thread::sleep_for (std::chrono::milliseconds (800));
        xdotool (drag);
        tltest::waitUntil ([&] { return lowestLevel() < 100; }, 4000);
    }
    ASSERT_FALSE (levelWrites().empty()) << "the instrument got no level of track 1";
    const int dragged = lowestLevel();
    EXPECT_LT (dragged, 100) << "dragged down from the showcase's level";
    EXPECT_GE (dragged, 0);

    // Turned to the top on the instrument: the window's fader follows.
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    instrument.device.turnKnob (14, 0, 10, 127 << 8);

    host.join();
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
    ASSERT_TRUE (image.isValid());
    const int handle = brightestRow (image, faderX, faderTop, faderBottom);
    EXPECT_LT (handle, handleY - 10) << "the fader stands above where the drag began (" << handle << ")";
    if (::testing::Test::HasFailure())
        std::printf ("window kept: %s\n", png.c_str());
    else
        std::remove (png.c_str());
    unsetenv ("TL_NO_OPENGL");
}
