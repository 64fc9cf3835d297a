// The driver's shared memory: the block every client maps (version word and capture ring), the 16
// driver-file slots, the per-handle record and the client thread registrations.
#pragma once

#include "kernel/Wdm.h"
#include "usbdriver/AudioSM.h"
#include "usbdriver/DeviceControls.h"

class QVDeviceFile;

// A client thread the driver wakes through an event; a boosted thread runs at priority 31.
struct ClientCallbackInfo
{
    PKTHREAD mpThread;
    PKEVENT mWow64Event;
    UCHAR mBoostPriority;
    KPRIORITY mPriorityBeforeBoost;
    KSPIN_LOCK mSignalLock; // held by a signal while it uses the pointers

    void init();
    void registerClient (HANDLE thread, HANDLE event, bool boost, KPROCESSOR_MODE mode);
    void unregister();
    // At up to DISPATCH_LEVEL: re-boosts a lowered thread (when boosting) and sets the event.
    void signal (bool reboost);
};

struct KeFile
{
    UCHAR mInUse;
    ULONG mIsFirmwareUpdateFile;
    UCHAR mIsDriverFile;
    LONG mLevelInfoAttachCount;
    PMDL mpUserMdl;
    PVOID mpUserAddress;
    ClientCallbackInfo mcNotificationThread;
    QVDeviceFile* mpDeviceFile;
    void* mpControlFile;
    alignas (8) ULONG mNotificationCode; // set and taken together with the value, in one exchange
    ULONG mNotificationValue;
    ClientCallbackInfo mcAudioThread;
    int mOpenKind; // the kernel device's open kind of the handle

    void init();
    void stcNotify (ULONG code, ULONG value);
    void signalNotificationEvent();
    void getNotificationCode (ZqIOCTL* request);
    void takeNotification (void* out8);
    void registerAudioThread (HANDLE thread, HANDLE event, KPROCESSOR_MODE mode = UserMode);
    void registerNotificationThread (HANDLE thread, HANDLE event, KPROCESSOR_MODE mode = UserMode);
    void unregisterThreads();
    void signalAudioThread();
    void unmapFromUser();

private:
    uint64_t* codeAndValue();
    uint64_t takeCodeAndValue();
};

class QvDriverSM
{
public:
    static constexpr ULONG kBlockBytes = sizeof (QvDriverSMBlock);
    static constexpr ULONG kFiles = 16;

    static QvDriverSM* create();
    // Releases everything at device removal; null is logged and ignored.
    static void term (QvDriverSM* sm);

    KeFile* fileCreate();
    void fileClose (KeFile* file);
    bool isDriverFile (const KeFile* file) const;
    // Generic request 1; STATUS_NO_SUCH_DEVICE without a block.
    static NTSTATUS mapToUser (QvDriverSM* sm, KeFile* file, ZqIOCTL* request);
    void notifyFiles (ULONG code, ULONG value);

    QvDriverSMBlock* block() { return mpBlock; }
    AudioSM& captureRing() { return mpBlock->mAudio; }
    // The capture ring's geometry as the driver set it; never read back from the block.
    AudioSM::Geometry& captureGeometry() { return mCaptureGeometry; }
    KeFile* slot (ULONG index) { return index < kFiles ? &mFiles[index] : nullptr; }

private:
    QvDriverSM() = default;

    QvDriverSMBlock* mpBlock = nullptr;
    PMDL mpBlockMdl = nullptr;
    AudioSM::Geometry mCaptureGeometry;
    KeFile mFiles[kFiles];
};

// A physically contiguous buffer of the transfer rings, kept while big enough.
struct ContiguousMemory
{
    ULONG64 mSize = 0;
    PVOID mpAddress = nullptr;
    ULONG64 mPhysicalAddress = 0;
    LONG mCacheType = MmCached;

    ContiguousMemory() = default;
    ~ContiguousMemory() { free(); }
    ContiguousMemory (const ContiguousMemory&) = delete;
    ContiguousMemory& operator= (const ContiguousMemory&) = delete;

    PVOID allocateSpecifyCache (ULONG64 highestPhysical, ULONG64 size, LONG cacheType);
    PVOID allocate (ULONG64 size) { return allocateSpecifyCache (~0ull, size, MmCached); }
    void free();
};
