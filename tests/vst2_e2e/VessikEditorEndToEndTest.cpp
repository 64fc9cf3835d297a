// The synthesizers' editors in the command-line host's X window (xvfb-run -a): VessikPlugin and
// OmbrelPlugin against a fake engine serving a simulated synthesizer, then VessikPlugin on the whole
// system (the device host with a simulated Vessik, the engine and its slave), where track 1's fader of
// the kit mixer is dragged with real pointer input and a level turned on the instrument moves it back.
#include "EngineRig.h"
#include "HostRunner.h"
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
class Instrument
{
public:
    explicit Instrument (tltest::FakeSlave& s) : slave (s)
    {
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave.deliverToEditor (block); });
        bridge = std::thread (
            [this]
            {
                size_t seen = 0;
                while (!stop)
                {
                    const auto frames = slave.framesFromEditor();
                    for (; seen < frames.size(); ++seen)
                        device.receive (frames[seen].data(), frames[seen].size());
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });
    }
    ~Instrument()
    {
        stop = true;
        bridge.join();
    }

    SimVessik::VessikDevice device;

private:
    tltest::FakeSlave& slave;
    std::atomic<bool> stop { false };
    std::thread bridge;
};

std::string xdotool (const std::string& args)
{
    std::string out;
    if (auto* pipe = ::popen (("xdotool " + args + " 2>/dev/null").c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
            out += buffer;
        ::pclose (pipe);
    }
    return out;
}

/** The host's window on the screen: its top-left corner. */
std::optional<juce::Point<int>> windowOrigin()
{
    const auto id = xdotool ("search --name '^vst2_host editor$'");
    if (id.empty())
        return std::nullopt;
    const auto shell = xdotool ("getwindowgeometry --shell " + id.substr (0, id.find ('\n')));
    int x = -1, y = -1;
    std::istringstream lines (shell);
    for (std::string l; std::getline (lines, l);)
    {
        if (l.rfind ("X=", 0) == 0)
            x = std::atoi (l.c_str() + 2);
        else if (l.rfind ("Y=", 0) == 0)
            y = std::atoi (l.c_str() + 2);
    }
    if (x < 0 || y < 0)
        return std::nullopt;
    return juce::Point<int> (x, y);
}

/** The welcome screen and the power plan notice already seen, as on a machine in use: the window then
    shows the editor as the in-process renders do. In the config folder of `home` when given. */
void quietPreferences (const std::string& home = {})
{
    const auto* previous = std::getenv ("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    if (!home.empty())
        ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences preferences (true);
        preferences.setShowWelcomeScreen (false);
        preferences.setWindowsPowerPlanNotificationDismissed (true);
    }
    if (home.empty())
        return;
    if (previous != nullptr)
        ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");
}

/** The row of the brightest pixel in a column between two rows (a fader's handle); -1 for none bright. */
int brightestRow (const juce::Image& image, int x, int top, int bottom)
{
    int best = -1;
    float brightest = 0.8f;
    for (int y = std::max (0, top); y < std::min (bottom, image.getHeight()); ++y)
        if (const auto b = image.getPixelAt (x, y).getBrightness(); b > brightest)
        {
            brightest = b;
            best = y;
        }
    return best;
}

struct Item
{
    int dataType, index, parameter, value;
};

/** The realtime items of the device host's "writes" answer (data type, argument, payload in hex). */
std::vector<Item> parseWrites (const std::string& text)
{
    std::vector<Item> out;
    std::istringstream lines (text);
    for (std::string line; std::getline (lines, line);)
    {
        unsigned dataType = 0, argument = 0;
        char hex[4096] = {};
        if (std::sscanf (line.c_str(), "%u %u %4095s", &dataType, &argument, hex) != 3)
            continue;
        const std::string payload (hex);
        auto word = [&] (size_t at) { return (int) std::stoul (payload.substr (at, 4), nullptr, 16); };
        for (size_t at = 0; at + 12 <= payload.size(); at += 12)
            out.push_back ({ (int) dataType, word (at), word (at + 4), (int16_t) word (at + 8) });
    }
    return out;
}

struct Bounds
{
    int x = 0, y = 0, w = 0, h = 0;
    int centreX() const { return x + w / 2; }
};

/** Where the open editor shows a component; nothing while it does not. */
std::optional<Bounds> boundsOf (InteractiveHost& host, const std::string& id)
{
    const auto out = host.command ("editor-bounds " + id, 10000);
    if (!out)
        return std::nullopt;
    Bounds b;
    const auto text = InteractiveHost::valueOf (*out, "bounds " + id);
    if (std::sscanf (text.c_str(), "%d %d %d %d", &b.x, &b.y, &b.w, &b.h) != 4 || b.w <= 0 || b.h <= 0)
        return std::nullopt;
    return b;
}
} // namespace

TEST (SynthEditorEndToEnd, BothPlugInsShowTheirEditorInTheHostsWindowAsRenderedInProcess)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    const juce::ScopedJuceInitialiser_GUI juce;
    quietPreferences();
    for (const auto& b : builds)
    {
        SCOPED_TRACE (b.name);
        tltest::FakeSlave::Config cfg;
        cfg.uid = tltest::uniqueUid();
        cfg.basePort = tltest::findFreePortBlock (3);
        cfg.numInputs = cfg.numOutputs = 8;
        tltest::FakeSlave slave (cfg);
        Instrument instrument (slave);
        tltest::FakeEngineMaster master (kEngineMessagePort);
        master.setDevices ({ DeviceDescription { cfg.uid, b.productId, b.name, 112, 0, 0 } });
        master.setConnectionData (cfg.uid, slave.connectionData());
        ASSERT_TRUE (slave.start());
        if (!master.start())
            TL_SKIP_OR_FAIL_ON_BUSY_PORT ("the engine's port " << kEngineMessagePort << " is taken");

        setenv ("TL_NO_OPENGL", "1", 1);
        const auto png = tempPath (std::string (b.name) + "-window.png");
        HostRun run;
        {
            const HostWithoutLeakChecker noLeakChecker;
            run = runHost ({ b.plugin, "--rate", "48000", "--block", "256", "info", "process", "4", "editor", "3000", png }, 60000);
        }
        unsetenv ("TL_NO_OPENGL");
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("has_editor"), "1");
        EXPECT_EQ (run.value ("editor_rect"), "1200x728");
        EXPECT_EQ (run.value ("editor_closed"), "1");
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1200);
        EXPECT_EQ (image.getHeight(), 728);

        // The same editor rendered in process by editor_snapshot on the same simulated records.
        const auto reference = tempPath (std::string (b.name) + "-snapshot.png");
        const auto command = std::string (TL_EDITOR_SNAPSHOT) + " " + b.name + "Editor --out '" + reference + "' >/dev/null 2>&1";
        ASSERT_EQ (std::system (command.c_str()), 0) << command;
        outputDir.createDirectory();
        const auto result = RenderHarness::compareWithGolden (
            image, juce::File (reference), outputDir.getChildFile (juce::String (b.name) + "-window-diff.png"), 24, 0.01f);
        EXPECT_TRUE (result.matches) << result.message;
        if (!::testing::Test::HasFailure())
        {
            std::remove (png.c_str());
            std::remove (reference.c_str());
        }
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
    const auto png = tempPath ("synth-system-editor.png");
    auto handleRow = [&]
    {
        if (!host.command ("editor-png " + png, 10000))
            return -1;
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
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
    if (!::testing::Test::HasFailure())
        std::remove (png.c_str());
    else
        std::printf ("window kept: %s\n", png.c_str());
}
