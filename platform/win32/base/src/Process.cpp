#include "win32/Process.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace win32
{
namespace
{
bool tracerAttached()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
    {
        if (line.rfind ("TracerPid:", 0) == 0)
            return std::atoi (line.c_str() + 10) != 0;
    }
    return false;
}

std::atomic<DebuggerProbe> debuggerProbe { nullptr };
} // namespace

std::string GetProcessImageFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink ("/proc/self/exe", buffer, sizeof (buffer) - 1);
    if (n <= 0)
        return {};
    return std::string (buffer, static_cast<size_t> (n));
}

bool IsDebuggerPresent()
{
    if (auto probe = debuggerProbe.load())
        return probe();
    return tracerAttached();
}

void setDebuggerProbeForTesting (DebuggerProbe probe) { debuggerProbe.store (probe); }
} // namespace win32
