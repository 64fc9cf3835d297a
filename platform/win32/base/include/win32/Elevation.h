#pragma once
// Administrator rights and the "runas" relaunch. A process runs elevated when its environment holds
// TANDEMLINK_ELEVATED=1; runElevated starts the running executable (or the one set for tests) with the
// parameters and that marker. TANDEMLINK_ELEVATION=decline in the caller's environment refuses the
// start as a declined elevation prompt does (ERROR_CANCELLED).
#include "win32/Types.h"

#include <string>

namespace win32
{
constexpr DWORD ERROR_CANCELLED = 1223;

/** Thrown when the membership test itself fails; holds the error code. */
struct AdminCheckError
{
    DWORD code = 0;
};

/** True when the calling process has administrator rights. Throws AdminCheckError when the test
    cannot be made. */
bool isUserAdmin();

/** Replaces the membership test (tests); nullptr restores the real one. The probe may throw. */
using AdminProbe = bool (*)();
void setAdminProbeForTesting (AdminProbe probe);

/** A process started by runElevated. */
struct ElevatedProcess
{
    int pid = -1;
};

/** Starts the running executable elevated with the parameters, passed as one argument; does not wait.
    False (with the last error set) when it could not be started or the elevation was declined. */
bool runElevated (const std::string& parameters, ElevatedProcess* started = nullptr);

/** Waits up to timeoutMs for the process to end; true with its exit code when it ended, false when
    it still runs after the timeout (it is left running and reaped later) or cannot be waited for. */
bool waitForElevatedExit (ElevatedProcess& process, DWORD timeoutMs, DWORD& exitCode);

/** The executable runElevated starts instead of the running one (tests); empty restores it. */
void setElevatedExecutableForTesting (const std::string& path);
} // namespace win32
