#pragma once
// The editor on the whole system, seen from outside: the device host's log of realtime items, where
// the open editor in vst2_host shows a component, pointer input through xdotool, the host's window
// on the screen and the preferences of a machine in use.

#include "HostRunner.h"
#include "support/TestUtil.h"
#include "support/Xdotool.h"

#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace systemeditor
{
struct Item
{
    int dataType, index, parameter, value;
    bool operator== (const Item& o) const
    {
        return dataType == o.dataType && index == o.index && parameter == o.parameter && value == o.value;
    }
};

/** The realtime items of the device host's "writes" answer (data type, argument, payload in hex). */
inline std::vector<Item> parseWrites (const std::string& text)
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
inline std::optional<Bounds> boundsOf (InteractiveHost& host, const std::string& id)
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

using ::tltest::xdotool;

/** The host's window on the screen: its top-left corner. */
inline std::optional<juce::Point<int>> windowOrigin()
{
    const auto window = ::tltest::findWindow ("^vst2_host editor$");
    if (!window)
        return std::nullopt;
    return juce::Point<int> (window->x, window->y);
}

/** The row of the brightest pixel in a column of an area (a fader's handle); -1 when none is brighter
    than `above`. */
inline int brightestRow (const juce::Image& image, int x, int top, int bottom, float above = -1.0f)
{
    int best = -1;
    float brightest = above;
    for (int y = std::max (0, top); y < std::min (bottom, image.getHeight()); ++y)
        if (const auto b = image.getPixelAt (x, y).getBrightness(); b > brightest)
        {
            brightest = b;
            best = y;
        }
    return best;
}

/** Takes pictures of the open editor into `png` until the fader's handle (its brightest row) stands in
    the top quarter of its track, or `timeoutMs` passes; `handle` is where it stood last (-1: nowhere). */
inline bool handleRisesToTheTop (InteractiveHost& host, const std::string& png, const Bounds& fader, int timeoutMs, int& handle)
{
    handle = -1;
    return ::tltest::waitUntil (
        [&]
        {
            if (!host.command ("editor-png " + png, 10000))
                return false;
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
            if (!image.isValid())
                return false;
            handle = brightestRow (image, fader.centreX(), fader.y, fader.y + fader.h);
            return handle >= 0 && handle < fader.y + fader.h / 4;
        },
        timeoutMs);
}

/** The welcome screen and the power plan notice already seen, in the engine's home, as on a machine
    in use. */
inline void quietPreferences (const std::string& home)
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
