#include "SystemEditorSupport.h"

#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace systemeditor
{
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
} // namespace systemeditor
