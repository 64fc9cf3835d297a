#include "win32/Environment.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace win32
{
namespace
{
std::mutex& environmentLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

bool SetEnvironmentVariableA (const char* name, const char* value)
{
    if (name == nullptr || *name == '\0' || std::strchr (name, '=') != nullptr)
        return false;
    const std::lock_guard<std::mutex> guard (environmentLock());
    return (value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name)) == 0;
}

std::optional<std::string> GetEnvironmentVariableA (const char* name)
{
    if (name == nullptr)
        return std::nullopt;
    const std::lock_guard<std::mutex> guard (environmentLock());
    const char* value = std::getenv (name);
    if (value == nullptr)
        return std::nullopt;
    return std::string (value);
}
} // namespace win32
