#pragma once
// Logging for the ipc library: the house logger when it is available, otherwise a plain stderr
// fallback with the same call-site prefix so that the library builds on its own.
#if __has_include("zandorix/ZandorixLogger.h")
#include "zandorix/ZandorixLogger.h"
#define IPC_LOG_TRACE(...) TL_LOG_TRACE(__VA_ARGS__)
#define IPC_LOG_DEBUG(...) TL_LOG_DEBUG(__VA_ARGS__)
#define IPC_LOG_INFO(...) TL_LOG_INFO(__VA_ARGS__)
#define IPC_LOG_WARN(...) TL_LOG_WARN(__VA_ARGS__)
#define IPC_LOG_ERROR(...) TL_LOG_ERROR(__VA_ARGS__)
#else
#include <fmt/format.h>
#include <cstdio>
#include <cstdlib>
namespace ipc_detail
{
inline const char* baseName (const char* path)
{
    const char* b = path;
    for (const char* p = path; *p != 0; ++p)
        if (*p == '/' || *p == '\\')
            b = p + 1;
    return b;
}
template <typename... Args>
void log (const char* level, const char* file, int line, const char* func, fmt::format_string<Args...> f, Args&&... args)
{
    if (std::getenv ("TL_IPC_LOG_STDERR") == nullptr)
        return;
    std::fprintf (stderr, "%s %s\n", level,
                  (fmt::format ("{:>20}:{:<5} {}: ", baseName (file), line, func) + fmt::format (f, std::forward<Args> (args)...)).c_str());
}
} // namespace ipc_detail
#define IPC_LOG_TRACE(...) ::ipc_detail::log ("trace", __FILE__, __LINE__, __func__, __VA_ARGS__)
#define IPC_LOG_DEBUG(...) ::ipc_detail::log ("debug", __FILE__, __LINE__, __func__, __VA_ARGS__)
#define IPC_LOG_INFO(...) ::ipc_detail::log ("info", __FILE__, __LINE__, __func__, __VA_ARGS__)
#define IPC_LOG_WARN(...) ::ipc_detail::log ("warning", __FILE__, __LINE__, __func__, __VA_ARGS__)
#define IPC_LOG_ERROR(...) ::ipc_detail::log ("error", __FILE__, __LINE__, __func__, __VA_ARGS__)
#endif
