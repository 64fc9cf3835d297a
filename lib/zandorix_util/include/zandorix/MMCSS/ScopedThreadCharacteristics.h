#pragma once
#include <memory>

/** Puts the calling thread into a multimedia scheduler task with a relative priority for as long
    as the object lives. Create and destroy it on the same thread. */
class ScopedThreadCharacteristics
{
public:
    enum TaskType : int
    {
        Audio = 0,
        ProAudio = 1,
    };

    enum Priority : int
    {
        Low = 0,
        Normal = 1,
        High = 2,
        Critical = 3,
    };

    /** Throws std::invalid_argument "Unknown task type." (nothing changed) or "Unknown priority."
        (the task stays joined until the thread ends); every other failure is logged only. */
    ScopedThreadCharacteristics (TaskType taskType, Priority priority);
    ~ScopedThreadCharacteristics();

    ScopedThreadCharacteristics (const ScopedThreadCharacteristics&) = delete;
    ScopedThreadCharacteristics& operator= (const ScopedThreadCharacteristics&) = delete;

    /** True while the thread is in a task. */
    bool hasTask() const;

    class ScopedThreadCharacteristicsImpl;

private:
    std::unique_ptr<ScopedThreadCharacteristicsImpl> impl;
};
