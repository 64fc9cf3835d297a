#pragma once
// The sanitizers' options of this process, for a child that gets an environment of its own: its
// reports go where this process's go (the test world's report folder), under the same suppressions.
#include <cstdlib>
#include <string>
#include <vector>

namespace tltest
{
/** "NAME=value" for each sanitizer option variable this process has. */
inline std::vector<std::string> sanitizerOptions()
{
    std::vector<std::string> options;
    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS" })
        if (const char* value = std::getenv (name))
            options.push_back (std::string (name) + "=" + value);
    return options;
}
} // namespace tltest
