#include "zandorix/MMCSS/ScopedThreadCharacteristics.h"

#include "zandorix/ZandorixLogger.h"

#include "win32/Avrt.h"
#include "win32/LastError.h"

#include <stdexcept>

namespace
{
struct TaskName
{
    const wchar_t* wide;
    const char* text;
};

constexpr TaskName taskNames[] = {
    { L"Audio", "Audio" },
    { L"Pro Audio", "Pro Audio" },
};

constexpr win32::AVRT_PRIORITY priorities[] = {
    win32::AVRT_PRIORITY_LOW,
    win32::AVRT_PRIORITY_NORMAL,
    win32::AVRT_PRIORITY_HIGH,
    win32::AVRT_PRIORITY_CRITICAL,
};
} // namespace

class ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl
{
public:
    ScopedThreadCharacteristicsImpl (TaskType taskType, Priority priority)
    {
        if (taskType != Audio && taskType != ProAudio)
            throw std::invalid_argument ("Unknown task type.");
        const TaskName& name = taskNames[taskType];

        task = win32::AvSetMmThreadCharacteristicsW (name.wide, &taskIndex);
        if (task == nullptr)
        {
            TL_LOG_ERROR ("Failed to set thread characteristics to '{}'. Error: {}", name.text, win32::GetLastError());
            return;
        }
        TL_LOG_DEBUG ("Thread characteristics set to '{}' for thread with index {}.", name.text, taskIndex);

        if (priority < Low || priority > Critical)
        {
            // Leave the task again: a refused argument must not leave the thread boosted.
            win32::AvRevertMmThreadCharacteristics (task);
            task = nullptr;
            throw std::invalid_argument ("Unknown priority.");
        }
        const win32::AVRT_PRIORITY value = priorities[priority];
        if (win32::AvSetMmThreadPriority (task, value))
            TL_LOG_DEBUG ("Relative thread priority set to {} for thread with index {}.", static_cast<int> (value), taskIndex);
        else
            TL_LOG_ERROR ("Failed to set relative thread priority to {}. Error: {} ", static_cast<int> (value), win32::GetLastError());
    }

    ~ScopedThreadCharacteristicsImpl()
    {
        if (task == nullptr)
            return;
        if (win32::AvRevertMmThreadCharacteristics (task))
            TL_LOG_DEBUG ("Thread characteristics reverted for thread with index {}.", taskIndex);
        else
            TL_LOG_ERROR ("Failed to revert thread characteristics. Error: {}", win32::GetLastError());
    }

    win32::HANDLE task = nullptr;
    win32::DWORD taskIndex = 0;
};

ScopedThreadCharacteristics::ScopedThreadCharacteristics (TaskType taskType, Priority priority)
    : impl (std::make_unique<ScopedThreadCharacteristicsImpl> (taskType, priority))
{
}

ScopedThreadCharacteristics::~ScopedThreadCharacteristics() = default;

bool ScopedThreadCharacteristics::hasTask() const { return impl != nullptr && impl->task != nullptr; }
