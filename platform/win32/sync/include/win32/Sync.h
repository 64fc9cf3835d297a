// The user-mode synchronisation, thread, timing, debugger-output and profile-file calls of Win32 that
// the drivers' runtime library uses. Handles of this layer and of the device layer share one table:
// CloseHandle and the waits take either.
#pragma once

#include "win32/Process.h"
#include "win32/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32
{

using UINT = uint32_t;
using LONG = int32_t;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_IO_COMPLETION = 0xC0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Performance counter and multimedia timer -------------------------------------------------------------
BOOL QueryPerformanceCounter (int64_t* counter);
BOOL QueryPerformanceFrequency (int64_t* frequency);
DWORD timeGetTime();
UINT timeBeginPeriod (UINT period); // 0 (TIMERR_NOERROR)
UINT timeEndPeriod (UINT period);
// Test seam: replaces the counter (null restores the system's); the frequency stays 10 MHz.
void setPerformanceCounterSource (int64_t (*source)());
// Outstanding timeBeginPeriod requests of this process for a period.
int timerPeriodRequests (UINT period);

// Threads ----------------------------------------------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD (*) (void* parameter);
void Sleep (DWORD milliseconds);
BOOL SwitchToThread();
HANDLE CreateThread (void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId);
[[noreturn]] void ExitThread (DWORD exitCode); // threads of CreateThread only
BOOL GetExitCodeThread (HANDLE thread, DWORD* exitCode);
HANDLE GetCurrentThread(); // a pseudo handle for the calling thread
DWORD GetCurrentProcessId();
// Priorities: TIME_CRITICAL and HIGHEST ask for SCHED_FIFO, falling back to a nice value; what was
// granted is recorded and readable with grantedThreadScheduling.
BOOL SetThreadPriority (HANDLE thread, int priority);
int GetThreadPriority (HANDLE thread);
struct ThreadScheduling
{
    int priority = THREAD_PRIORITY_NORMAL;
    bool realtime = false; // SCHED_FIFO granted
    int nice = 0;          // the nice value applied when not real-time
};
bool grantedThreadScheduling (HANDLE thread, ThreadScheduling* out);

// Thread-local slots
DWORD TlsAlloc();
BOOL TlsFree (DWORD index);
void* TlsGetValue (DWORD index);
BOOL TlsSetValue (DWORD index, void* value);

// Waitable objects ----------------------------------------------------------------------------------
HANDLE CreateSemaphoreA (void* attributes, LONG initialCount, LONG maximumCount, const char* name);
BOOL ReleaseSemaphore (HANDLE semaphore, LONG releaseCount, LONG* previousCount);
// A named mutex is shared by every process of this user (0600 object under /dev/shm); its name goes
// when its last handle closes, also when holders died. Abandonment is reported as WAIT_ABANDONED.
HANDLE CreateMutexA (void* attributes, BOOL initialOwner, const char* name);
HANDLE OpenMutexA (DWORD access, BOOL inherit, const char* name);
BOOL ReleaseMutex (HANDLE mutex);
// Events: a local eventfd; when the device host is reachable the event is registered with it under
// the same handle value, so a driver given the handle can signal it.
HANDLE CreateEventA (void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent (HANDLE event);
BOOL ResetEvent (HANDLE event);
DWORD WaitForSingleObject (HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx (HANDLE handle, DWORD milliseconds, BOOL alertable);
BOOL CloseHandle (HANDLE handle);

// Debugger output ----------------------------------------------------------------------------------
// Never blocks and never allocates: the text goes into a fixed ring that a writer thread drains into
// the capture (and into the file named by TANDEMLINK_DEBUG_OUTPUT when set). Pieces longer than
// 4096 bytes are cut.
void OutputDebugStringA (const char* text);
// Drains the ring now and returns every piece captured since the last call, one entry per call.
std::vector<std::string> takeDebugOutput();

// Profile (settings) files -------------------------------------------------------------------------
DWORD GetPrivateProfileStringA (const char* section, const char* key, const char* defaultValue, char* out, DWORD size,
                                const char* fileName);
UINT GetPrivateProfileIntA (const char* section, const char* key, int defaultValue, const char* fileName);
DWORD GetPrivateProfileSectionA (const char* section, char* out, DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA (const char* section, const char* key, const char* value, const char* fileName);

// For the device layer -------------------------------------------------------------------------------
namespace sync
{
// A foreign object in the shared handle table: waitable through fd (an eventfd, -1 when not
// waitable); onClose runs once at CloseHandle and says whether the close succeeded.
struct ForeignObject
{
    int fd = -1;
    bool manualReset = false;
    std::function<bool()> onClose;
};
HANDLE addForeign (HANDLE value, ForeignObject object); // null when the value is taken
// The eventfd behind an event handle (-1 when it is none).
int eventDescriptor (HANDLE event);
// Registers events with the driver host: returns the host's handle value for the descriptor, or null
// when no host is reachable. onClose is what CloseHandle must also do.
using EventPublisher = HANDLE (*) (int fd, bool manualReset, std::function<bool()>* onClose);
void setEventPublisher (EventPublisher publisher);
// Asked by CloseHandle for a value this table does not hold (the device layer asks its host, which
// sets the device call's status); without one the close fails with ERROR_INVALID_HANDLE.
using UnknownHandleCloser = bool (*) (HANDLE handle);
void setUnknownHandleCloser (UnknownHandleCloser closer);
} // namespace sync

} // namespace win32
