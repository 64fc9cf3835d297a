#include "win32/Avrt.h"

#include "win32/LastError.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wchar.h>

namespace win32
{
namespace
{
struct TaskProfile
{
    const wchar_t* name;
    int realTimeBase; // SCHED_FIFO priority at AVRT_PRIORITY_NORMAL
    int niceBase;     // nice value at AVRT_PRIORITY_NORMAL
};

constexpr TaskProfile taskProfiles[] = {
    { L"Audio", 10, -5 },
    { L"Pro Audio", 20, -10 },
};

struct Task
{
    pid_t threadId = 0;
    DWORD index = 0;
    const TaskProfile* profile = nullptr;
    int previousPolicy = SCHED_OTHER;
    sched_param previousParam {};
    int previousNice = 0;
    mmcss::Granted granted;
};

std::mutex registryMutex;
std::set<Task*> liveTasks;
DWORD nextTaskIndex = 1;
mmcss::Faults faults;

pid_t currentThreadId() { return static_cast<pid_t> (::syscall (SYS_gettid)); }

// A thread that ends still in a task leaves it, as the scheduler service does on Windows.
struct ThreadExitReaper
{
    pid_t threadId = currentThreadId();

    ~ThreadExitReaper()
    {
        std::lock_guard<std::mutex> lock (registryMutex);
        for (auto it = liveTasks.begin(); it != liveTasks.end();)
        {
            if ((*it)->threadId == threadId)
            {
                delete *it;
                it = liveTasks.erase (it);
            }
            else
                ++it;
        }
    }
};

bool trySetRealTime (int priority)
{
    sched_param param {};
    param.sched_priority = std::clamp (priority, sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO));
    return ::pthread_setschedparam (::pthread_self(), SCHED_FIFO, &param) == 0;
}

bool trySetNice (pid_t tid, int value) { return ::setpriority (PRIO_PROCESS, static_cast<id_t> (tid), std::clamp (value, -20, 19)) == 0; }

int readNice (pid_t tid)
{
    errno = 0;
    const int value = ::getpriority (PRIO_PROCESS, static_cast<id_t> (tid));
    return errno == 0 ? value : 0;
}

// Looks up a live task that belongs to the calling thread; sets the last error otherwise.
Task* ownTask (HANDLE handle)
{
    auto* task = static_cast<Task*> (handle);
    if (task == nullptr || liveTasks.count (task) == 0 || task->threadId != currentThreadId())
    {
        SetLastError (ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return task;
}

bool applyGrant (Task& task, int relative)
{
    if (task.granted.scheduling == mmcss::Scheduling::RealTime)
    {
        const int wanted = task.profile->realTimeBase + 5 * relative;
        if (!trySetRealTime (wanted))
            return false;
        task.granted.realTimePriority = std::clamp (wanted, sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO));
        return true;
    }
    if (task.granted.scheduling == mmcss::Scheduling::Nice)
    {
        const int wanted = std::clamp (task.profile->niceBase - 2 * relative, -20, 19);
        if (!trySetNice (task.threadId, wanted))
            return false;
        task.granted.niceValue = wanted;
        return true;
    }
    return true; // nothing was granted, so there is nothing to adjust
}
} // namespace

HANDLE AvSetMmThreadCharacteristicsW (const wchar_t* taskName, DWORD* taskIndex)
{
    std::lock_guard<std::mutex> lock (registryMutex);
    if (faults.join != 0)
    {
        SetLastError (faults.join);
        return nullptr;
    }
    if (taskName == nullptr || taskIndex == nullptr)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const TaskProfile* profile = nullptr;
    for (const auto& p : taskProfiles)
        if (::wcscmp (p.name, taskName) == 0)
            profile = &p;
    if (profile == nullptr)
    {
        SetLastError (ERROR_INVALID_TASK_NAME);
        return nullptr;
    }

    static thread_local ThreadExitReaper reaper;
    (void) reaper;
    auto task = std::make_unique<Task>();
    task->threadId = currentThreadId();
    task->profile = profile;
    ::pthread_getschedparam (::pthread_self(), &task->previousPolicy, &task->previousParam);
    task->previousNice = readNice (task->threadId);

    if (trySetRealTime (profile->realTimeBase))
    {
        task->granted.scheduling = mmcss::Scheduling::RealTime;
        task->granted.realTimePriority = profile->realTimeBase;
    }
    else if (trySetNice (task->threadId, profile->niceBase))
    {
        task->granted.scheduling = mmcss::Scheduling::Nice;
        task->granted.niceValue = profile->niceBase;
    }

    task->index = nextTaskIndex++;
    *taskIndex = task->index;
    liveTasks.insert (task.get());
    SetLastError (ERROR_SUCCESS);
    return task.release();
}

BOOL AvSetMmThreadPriority (HANDLE handle, AVRT_PRIORITY priority)
{
    std::lock_guard<std::mutex> lock (registryMutex);
    Task* task = ownTask (handle);
    if (task == nullptr)
        return FALSE_;
    if (faults.priority != 0)
    {
        SetLastError (faults.priority);
        return FALSE_;
    }
    if (priority < AVRT_PRIORITY_VERYLOW || priority > AVRT_PRIORITY_CRITICAL)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (!applyGrant (*task, static_cast<int> (priority)))
    {
        SetLastError (ERROR_PRIVILEGE_NOT_HELD);
        return FALSE_;
    }
    return TRUE_;
}

BOOL AvRevertMmThreadCharacteristics (HANDLE handle)
{
    std::lock_guard<std::mutex> lock (registryMutex);
    Task* task = ownTask (handle);
    if (task == nullptr)
        return FALSE_;
    if (faults.revert != 0)
    {
        SetLastError (faults.revert);
        return FALSE_;
    }
    if (task->granted.scheduling == mmcss::Scheduling::RealTime)
        ::pthread_setschedparam (::pthread_self(), task->previousPolicy, &task->previousParam);
    if (task->granted.scheduling != mmcss::Scheduling::None)
        trySetNice (task->threadId, task->previousNice);
    liveTasks.erase (task);
    delete task;
    return TRUE_;
}

namespace mmcss
{
bool queryGranted (HANDLE handle, Granted& out)
{
    std::lock_guard<std::mutex> lock (registryMutex);
    auto* task = static_cast<Task*> (handle);
    if (liveTasks.count (task) == 0)
        return false;
    out = task->granted;
    return true;
}

void setFaultsForTesting (const Faults& f)
{
    std::lock_guard<std::mutex> lock (registryMutex);
    faults = f;
}
} // namespace mmcss
} // namespace win32
