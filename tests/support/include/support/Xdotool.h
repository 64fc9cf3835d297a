#pragma once
// Windows on the test's X display seen from outside, through xdotool: a call's output, and where a
// window with a given title lies on the screen.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace tltest
{
inline bool haveXdotool() { return std::system ("command -v xdotool >/dev/null 2>&1") == 0; }

/** One xdotool call (arguments as the shell reads them); its standard output. */
inline std::string xdotool (const std::string& args)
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

/** A window on the screen: its id and its outer rectangle. */
struct ScreenWindow
{
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

/** The first window whose title matches the pattern (a regular expression, quoted for the shell),
    visible ones only if asked; nothing while there is none. */
inline std::optional<ScreenWindow> findWindow (const std::string& titlePattern, bool onlyVisible = false)
{
    const auto ids = xdotool (std::string ("search ") + (onlyVisible ? "--onlyvisible " : "") + "--name '" + titlePattern + "'");
    if (ids.empty())
        return std::nullopt;
    ScreenWindow w;
    w.id = ids.substr (0, ids.find ('\n'));
    int found = 0;
    std::istringstream lines (xdotool ("getwindowgeometry --shell " + w.id));
    for (std::string l; std::getline (lines, l);)
    {
        const auto value = [&] { return std::atoi (l.c_str() + l.find ('=') + 1); };
        if (l.rfind ("X=", 0) == 0)
            w.x = value(), ++found;
        else if (l.rfind ("Y=", 0) == 0)
            w.y = value(), ++found;
        else if (l.rfind ("WIDTH=", 0) == 0)
            w.width = value(), ++found;
        else if (l.rfind ("HEIGHT=", 0) == 0)
            w.height = value(), ++found;
    }
    if (found != 4 || w.x < 0 || w.y < 0 || w.width <= 0 || w.height <= 0)
        return std::nullopt;
    return w;
}
} // namespace tltest
