#pragma once
// Process and thread queries: the image file name, whether a debugger is attached, the calling
// thread's id.
#include "win32/Types.h"

#include <string>

namespace win32
{
/** Full path of the running executable ("" when it cannot be read). */
std::string GetProcessImageFileName();

/** True when a debugger (a tracer) is attached to this process. */
bool IsDebuggerPresent();

/** Kernel thread id of the calling thread (async-signal-safe). */
DWORD GetCurrentThreadId();

/** Replaces the debugger probe (tests); nullptr restores the real one. */
using DebuggerProbe = bool (*)();
void setDebuggerProbeForTesting (DebuggerProbe probe);
} // namespace win32
