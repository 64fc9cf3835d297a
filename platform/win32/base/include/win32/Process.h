#pragma once
// Process queries: the image file name and whether a debugger is attached.
#include <string>

namespace win32
{
/** Full path of the running executable ("" when it cannot be read). */
std::string GetProcessImageFileName();

/** True when a debugger (a tracer) is attached to this process. */
bool IsDebuggerPresent();

/** Replaces the debugger probe (tests); nullptr restores the real one. */
using DebuggerProbe = bool (*)();
void setDebuggerProbeForTesting (DebuggerProbe probe);
} // namespace win32
