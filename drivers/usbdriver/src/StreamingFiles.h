// The client files taking part in streaming: 64 slots with a state each, moved by interlocked
// compare-and-set, and a spin lock that a real-time pass holds while it has the attached files pinned.
#pragma once

#include "kernel/Wdm.h"

#include <cstdint>

class QVDevice;
class QVDeviceFile;
struct XSharedMemory;

class StreamingFiles
{
public:
    static constexpr int32_t kSlots = 64;
    enum : int32_t
    {
        kFileState_Free = 0,
        kFileState_Ready = 1,
        kFileState_Attached = 2,
        kFileState_Locked = 3,
    };
    struct Slot
    {
        volatile int32_t mFileState;
        QVDeviceFile* volatile mpFile;
    };

    void init();
    bool attachFile (QVDeviceFile* file);
    // Takes the file out of its slot; returns the number of occupied slots after it.
    int32_t removeFile (QVDeviceFile* file);
    void dpcAttachReadyFiles (uint32_t readPosition, uint32_t writePosition);
    void lock (QVDeviceFile* singleInstanceFile);
    void unlock();
    void term();
    // The notes of the real-time lock are logged once per stream start.
    void resetNotes() { mNoted = 0; }

    // The pinned files in slot order, valid while locked.
    int32_t lockedCount() const { return mCountLocked; }
    QVDeviceFile* lockedFile (int32_t i) const { return i >= 0 && i < mCountLocked ? mLocked[i] : nullptr; }
    XSharedMemory* assignedMemory() const { return mpAssignedMemory; }
    int32_t fileCount() const { return __atomic_load_n (&mFileCount, __ATOMIC_SEQ_CST); }
    KSPIN_LOCK* spinLock() { return &mLock; }

    Slot mSlots[kSlots];

private:
    int32_t mCountLocked = 0;
    XSharedMemory* mpAssignedMemory = nullptr;
    QVDeviceFile* mLocked[kSlots] = {};
    KSPIN_LOCK mLock = 0;
    volatile int32_t mFileCount = 0;
    uint8_t mNoted = 0;
};

// The scoped lock of one real-time pass.
class StreamingFilesLocker
{
public:
    explicit StreamingFilesLocker (QVDevice* device);
    ~StreamingFilesLocker() { release(); }
    StreamingFilesLocker (const StreamingFilesLocker&) = delete;
    StreamingFilesLocker& operator= (const StreamingFilesLocker&) = delete;

    StreamingFiles* files() const { return mpFiles; }
    void release();

private:
    StreamingFiles* mpFiles = nullptr;
    bool mAtDpcLevel = false;
    KIRQL mOldIrql = PASSIVE_LEVEL;
};
