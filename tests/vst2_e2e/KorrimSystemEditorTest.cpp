// The whole system under the editor, started as the demo starts it: the device host with a simulated
// Korrim, the engine master with its slave, and KorrimPlugin in vst2_host with its editor in an X
// window (xvfb-run -a). Places come from the editor itself (editor-bounds); the waits are on the
// instrument's log (devhost "writes") and on what the window shows.
#include "EngineRig.h"
#include "HostRunner.h"

#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

using namespace enginee2e;

namespace
{
constexpr int kitLevelType = 14, levelItem = 10;

struct Item
{
    int dataType, index, parameter, value;
    bool operator== (const Item& o) const
    {
        return dataType == o.dataType && index == o.index && parameter == o.parameter && value == o.value;
    }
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

/** The row of the brightest pixel in a column of an area (a fader's handle). */
int brightestRow (const juce::Image& image, int x, int top, int bottom)
{
    int best = -1;
    float brightest = -1.0f;
    for (int y = std::max (0, top); y < std::min (bottom, image.getHeight()); ++y)
        if (const auto b = image.getPixelAt (x, y).getBrightness(); b > brightest)
        {
            brightest = b;
            best = y;
        }
    return best;
}

/** The welcome screen and the power plan notice already seen, in the engine's home, as on a machine
    in use. */
void quietPreferences (const std::string& home)
{
    // The preferences live in the config folder, which the config variable names before HOME does.
    const auto* previous = std::getenv ("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlobalPreferences preferences (true);
        preferences.setShowWelcomeScreen (false);
        preferences.setWindowsPowerPlanNotificationDismissed (true);
    }
    if (previous != nullptr)
        ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");
}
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
    const auto png = tempPath ("system-editor.png");
    int handle = -1;
    const bool risen = waitFor (
        [&]
        {
            if (!host.command ("editor-png " + png, 10000))
                return false;
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
            if (!image.isValid())
                return false;
            handle = brightestRow (image, fader->centreX(), fader->y, fader->y + fader->h);
            return handle >= 0 && handle < fader->y + fader->h / 4;
        },
        10000);
    EXPECT_TRUE (risen) << "the handle stands at row " << handle << " of " << fader->y << ".." << fader->y + fader->h;
    const auto afterTurn = newWrites();
    EXPECT_FALSE (!afterTurn.empty() && afterTurn.back().value == (127 << 8)) << "the instrument's own change is not sent back";

    const auto closed = host.command ("editor-close", 30000);
    ASSERT_TRUE (closed.has_value());
    EXPECT_EQ (InteractiveHost::valueOf (*closed, "editor_closed"), "1");
    if (!::testing::Test::HasFailure())
        std::remove (png.c_str());
    else
        std::printf ("window kept: %s\n", png.c_str());
}
