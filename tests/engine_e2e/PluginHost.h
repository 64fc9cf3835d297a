// vst2_host with a plug-in against the engine rig, reading commands from a pipe, and the helpers its
// answers are read with; the host runs in the rig's HOME and ends when the object goes.
#pragma once

#include "HostRunner.h"
#include "support/TestUtil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace enginee2e
{
/** vst2_host with the plug-in at 48 kHz, 256 frames a block, in real time, reading its commands
    from a pipe; each command's lines are collected up to "done: N". */
class PluginHost : public InteractiveHost
{
public:
    PluginHost (const std::string& home, const std::string& plugin)
        : InteractiveHost ({ plugin, "--rate", "48000", "--block", "256", "--realtime", "-" }, pluginHostEnvironment (home))
    {
    }
};

inline std::vector<std::string> split (const std::string& line, char by)
{
    std::vector<std::string> out;
    std::stringstream s (line);
    std::string part;
    while (std::getline (s, part, by))
        out.push_back (part);
    return out;
}

inline size_t lineCount (const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

/** Turns a knob on the instrument (turn sends it) and waits up to timeoutMs until the host's
    parameter `index` holds `target`. A value the plug-in wrote or read just before the turn may reach
    the instrument or the plug-in after it and stand as the newer one, so while the parameter is not
    there the knob is turned again every 2.5 s, as a user would. `last` is the parameter's last "param"
    line; false when a turn failed, the host went away or the parameter did not get there. */
inline bool turnReachesHostParameter (InteractiveHost& host, const std::function<bool()>& turn, int index, double target, int timeoutMs,
                                      std::string& last)
{
    const std::string prefix = "param\t" + std::to_string (index) + "\t";
    bool hostGone = false;
    auto holdsTarget = [&]
    {
        const auto lines = host.command ("idle 5", 10000) ? host.command ("param " + std::to_string (index), 10000) : std::nullopt;
        hostGone = !lines;
        for (const auto& line : lines.value_or (std::vector<std::string> {}))
            if (line.rfind (prefix, 0) == 0)
            {
                last = line;
                const auto fields = split (line, '\t');
                return fields.size() > 3 && std::fabs (std::stod (fields[3]) - target) <= 1.0e-4;
            }
        return hostGone;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (turn())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        if (tltest::waitUntil (holdsTarget, (int) std::min<long long> (left, 2500)))
            return !hostGone;
    }
    return false;
}
} // namespace enginee2e
