#pragma once
// The process's environment variables, as Windows offers them: readers and writers on any thread
// take one lock, so a variable changed while another thread reads it is never torn.
#include <optional>
#include <string>

namespace win32
{
/** Sets `name` to `value`, or removes it where `value` is null. False when the name is empty or
    holds '='. */
bool SetEnvironmentVariableA (const char* name, const char* value);

/** The value of `name`, copied; nothing when it is not set. */
std::optional<std::string> GetEnvironmentVariableA (const char* name);
} // namespace win32
