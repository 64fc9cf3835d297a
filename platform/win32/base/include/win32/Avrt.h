#pragma once
// Multimedia class scheduler (MMCSS) calls. Joining a task asks for real-time scheduling
// (SCHED_FIFO) for the calling thread, falls back to a lower nice value, and else leaves the
// thread as it was; what was granted is recorded in the task and can be queried. Reverting puts
// back the policy, priority and nice value the thread had when it joined.
#include "win32/Types.h"

namespace win32
{
enum AVRT_PRIORITY : int
{
    AVRT_PRIORITY_VERYLOW = -2,
    AVRT_PRIORITY_LOW = -1,
    AVRT_PRIORITY_NORMAL = 0,
    AVRT_PRIORITY_HIGH = 1,
    AVRT_PRIORITY_CRITICAL = 2,
};

/** Joins the calling thread to the task ("Audio" or "Pro Audio"). Returns the task handle and its
    index, or nullptr with the last error set (ERROR_INVALID_TASK_NAME for an unknown task). */
HANDLE AvSetMmThreadCharacteristicsW (const wchar_t* taskName, DWORD* taskIndex);

/** Sets the thread's priority relative to its task. Must be called on the thread that joined. */
BOOL AvSetMmThreadPriority (HANDLE task, AVRT_PRIORITY priority);

/** Leaves the task and restores the thread's previous scheduling. Must run on the joining thread. */
BOOL AvRevertMmThreadCharacteristics (HANDLE task);

namespace mmcss
{
enum class Scheduling
{
    None,     // neither real-time nor a raised nice value could be had: the thread runs as before
    RealTime, // SCHED_FIFO at realTimePriority
    Nice,     // the default policy at niceValue
};

struct Granted
{
    Scheduling scheduling = Scheduling::None;
    int realTimePriority = 0;
    int niceValue = 0;
};

/** What a live task handle was granted; false for an unknown handle. */
bool queryGranted (HANDLE task, Granted& out);

/** Failures to inject (tests): a non-zero code makes the call fail with that last error. */
struct Faults
{
    DWORD join = 0;
    DWORD priority = 0;
    DWORD revert = 0;
};
void setFaultsForTesting (const Faults& faults);
} // namespace mmcss
} // namespace win32
