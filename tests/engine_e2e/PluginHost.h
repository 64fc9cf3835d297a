// vst2_host with a plug-in against the engine rig, reading commands from a pipe, and the helpers its
// answers are read with; the host runs in the rig's HOME and ends when the object goes.
#pragma once

#include "HostRunner.h"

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
} // namespace enginee2e
