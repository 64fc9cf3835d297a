// Processor level, dispatcher objects, waits, threads, DPCs, timers, interlocked operations, time and
// floating-point state of the simulated WDM kernel.
#pragma once

#include "kernel/NtDef.h"

constexpr KIRQL PASSIVE_LEVEL = 0;
constexpr KIRQL APC_LEVEL = 1;
constexpr KIRQL DISPATCH_LEVEL = 2;
constexpr KIRQL HIGH_LEVEL = 15;

KIRQL KeGetCurrentIrql();
void KeRaiseIrql (KIRQL newIrql, PKIRQL oldIrql);
void KeLowerIrql (KIRQL newIrql);
KIRQL KeRaiseIrqlToDpcLevel();

// Spin locks ------------------------------------------------------------------------------------
using KSPIN_LOCK = ULONG_PTR;
using PKSPIN_LOCK = KSPIN_LOCK*;
void KeInitializeSpinLock (PKSPIN_LOCK lock);
void KeAcquireSpinLock (PKSPIN_LOCK lock, PKIRQL oldIrql);
void KeReleaseSpinLock (PKSPIN_LOCK lock, KIRQL newIrql);
void KeAcquireSpinLockAtDpcLevel (PKSPIN_LOCK lock);
void KeReleaseSpinLockFromDpcLevel (PKSPIN_LOCK lock);

// Dispatcher objects ----------------------------------------------------------------------------
// Plain structures that callers embed; all their state is guarded by the dispatcher lock.
struct DISPATCHER_HEADER
{
    UCHAR Type;
    UCHAR Reserved[3];
    LONG SignalState;
};

enum EVENT_TYPE
{
    NotificationEvent = 0,
    SynchronizationEvent = 1
};
enum KWAIT_REASON
{
    Executive = 0,
    UserRequest = 6
};
enum TIMER_TYPE
{
    NotificationTimer = 0,
    SynchronizationTimer = 1
};

struct KTHREAD;
using PKTHREAD = KTHREAD*;
using PETHREAD = KTHREAD*;

struct KEVENT
{
    DISPATCHER_HEADER Header;
};
using PKEVENT = KEVENT*;

struct KSEMAPHORE
{
    DISPATCHER_HEADER Header;
    LONG Limit;
};
using PKSEMAPHORE = KSEMAPHORE*;

struct KMUTEX
{
    DISPATCHER_HEADER Header;
    PKTHREAD OwnerThread;
    ULONG Level;
};
using PKMUTEX = KMUTEX*;

struct KDPC;
using PKDPC = KDPC*;
using PKDEFERRED_ROUTINE = void (*) (PKDPC dpc, PVOID deferredContext, PVOID systemArgument1, PVOID systemArgument2);

struct KDPC
{
    PKDEFERRED_ROUTINE DeferredRoutine;
    PVOID DeferredContext;
    PVOID SystemArgument1;
    PVOID SystemArgument2;
    volatile LONG Inserted;
    KDPC* NextQueued;
};

struct KTIMER
{
    DISPATCHER_HEADER Header;
    LONGLONG DueTime; // interrupt time in 100 ns units
    LONG Period;      // milliseconds, 0 for a one-shot timer
    PKDPC Dpc;
    BOOLEAN Inserted;
    KTIMER* NextTimer;
};
using PKTIMER = KTIMER*;

void KeInitializeEvent (PKEVENT event, EVENT_TYPE type, BOOLEAN state);
LONG KeSetEvent (PKEVENT event, KPRIORITY increment, BOOLEAN wait);
LONG KeResetEvent (PKEVENT event);
void KeClearEvent (PKEVENT event);
LONG KeReadStateEvent (PKEVENT event);

void KeInitializeSemaphore (PKSEMAPHORE semaphore, LONG count, LONG limit);
LONG KeReleaseSemaphore (PKSEMAPHORE semaphore, KPRIORITY increment, LONG adjustment, BOOLEAN wait);
LONG KeReadStateSemaphore (PKSEMAPHORE semaphore);

void KeInitializeMutex (PKMUTEX mutex, ULONG level);
LONG KeReleaseMutex (PKMUTEX mutex, BOOLEAN wait);
LONG KeReadStateMutex (PKMUTEX mutex);

// Waits on an event, semaphore, mutex, timer or thread. A null timeout waits without limit; a negative
// one is relative, a positive one absolute system time, both in 100 ns units.
NTSTATUS KeWaitForSingleObject (PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER timeout);
NTSTATUS KeDelayExecutionThread (KPROCESSOR_MODE mode, BOOLEAN alertable, PLARGE_INTEGER interval);

// Threads ---------------------------------------------------------------------------------------
using PKSTART_ROUTINE = void (*) (PVOID startContext);
struct OBJECT_ATTRIBUTES;
struct CLIENT_ID
{
    HANDLE UniqueProcess;
    HANDLE UniqueThread;
};

PKTHREAD KeGetCurrentThread();
PETHREAD PsGetCurrentThread();
NTSTATUS PsCreateSystemThread (PHANDLE threadHandle, ULONG desiredAccess, OBJECT_ATTRIBUTES* attributes, HANDLE processHandle,
                               CLIENT_ID* clientId, PKSTART_ROUTINE startRoutine, PVOID startContext);
// Ends the calling system thread; does not return.
[[noreturn]] NTSTATUS PsTerminateSystemThread (NTSTATUS exitStatus);
KPRIORITY KeSetPriorityThread (PKTHREAD thread, KPRIORITY priority);
KPRIORITY KeQueryPriorityThread (PKTHREAD thread);
constexpr KPRIORITY LOW_REALTIME_PRIORITY = 16;
constexpr KPRIORITY HIGH_PRIORITY = 31;

// DPCs and timers -------------------------------------------------------------------------------
void KeInitializeDpc (PKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context);
BOOLEAN KeInsertQueueDpc (PKDPC dpc, PVOID systemArgument1, PVOID systemArgument2);
BOOLEAN KeRemoveQueueDpc (PKDPC dpc);
void KeFlushQueuedDpcs();

void KeInitializeTimer (PKTIMER timer);
void KeInitializeTimerEx (PKTIMER timer, TIMER_TYPE type);
BOOLEAN KeSetTimer (PKTIMER timer, LARGE_INTEGER dueTime, PKDPC dpc);
BOOLEAN KeSetTimerEx (PKTIMER timer, LARGE_INTEGER dueTime, LONG periodMs, PKDPC dpc);
BOOLEAN KeCancelTimer (PKTIMER timer);
BOOLEAN KeReadStateTimer (PKTIMER timer);

// Time ------------------------------------------------------------------------------------------
void KeQuerySystemTime (PLARGE_INTEGER currentTime);
ULONGLONG KeQueryInterruptTime();
LARGE_INTEGER KeQueryPerformanceCounter (PLARGE_INTEGER performanceFrequency);
ULONG KeQueryTimeIncrement();
ULONG ExSetTimerResolution (ULONG desiredTime, BOOLEAN setResolution);

// Interlocked operations (full barriers) -------------------------------------------------------
inline LONG InterlockedIncrement (volatile LONG* p) { return __atomic_add_fetch (p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement (volatile LONG* p) { return __atomic_sub_fetch (p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange (volatile LONG* p, LONG v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd (volatile LONG* p, LONG v) { return __atomic_fetch_add (p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange (volatile LONG* p, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n (p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONG InterlockedAnd (volatile LONG* p, LONG v) { return __atomic_fetch_and (p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedOr (volatile LONG* p, LONG v) { return __atomic_fetch_or (p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedXor (volatile LONG* p, LONG v) { return __atomic_fetch_xor (p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedIncrement64 (volatile LONG64* p) { return __atomic_add_fetch (p, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedDecrement64 (volatile LONG64* p) { return __atomic_sub_fetch (p, 1, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedExchange64 (volatile LONG64* p, LONG64 v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedExchangeAdd64 (volatile LONG64* p, LONG64 v) { return __atomic_fetch_add (p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedCompareExchange64 (volatile LONG64* p, LONG64 exchange, LONG64 comparand)
{
    __atomic_compare_exchange_n (p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONG64 InterlockedAnd64 (volatile LONG64* p, LONG64 v) { return __atomic_fetch_and (p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedOr64 (volatile LONG64* p, LONG64 v) { return __atomic_fetch_or (p, v, __ATOMIC_SEQ_CST); }
inline LONG64 InterlockedXor64 (volatile LONG64* p, LONG64 v) { return __atomic_fetch_xor (p, v, __ATOMIC_SEQ_CST); }
inline PVOID InterlockedCompareExchangePointer (PVOID volatile* p, PVOID exchange, PVOID comparand)
{
    __atomic_compare_exchange_n (p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline PVOID InterlockedExchangePointer (PVOID volatile* p, PVOID v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }

// Floating-point and SSE state ------------------------------------------------------------------
// KeSaveFloatingPointState keeps the complete x87/MMX/SSE state (an FXSAVE image) in the caller's
// record; KeRestoreFloatingPointState puts it back. Allowed up to DISPATCH_LEVEL.
struct alignas (16) KFLOATING_SAVE
{
    UCHAR Image[512];
    ULONG Magic;
};
using PKFLOATING_SAVE = KFLOATING_SAVE*;
NTSTATUS KeSaveFloatingPointState (PKFLOATING_SAVE save);
NTSTATUS KeRestoreFloatingPointState (PKFLOATING_SAVE save);

namespace kernel
{
// Stores the 512-byte FXSAVE image at `area` rounded up to the next multiple of 16 (the area needs
// 527 bytes), after waiting for pending x87 exceptions.
void fxsaveRoundedUp (void* area);
// Reloads the image stored by fxsaveRoundedUp at the same area, then waits for pending x87 exceptions.
void fxrstorRoundedUp (void* area);
} // namespace kernel
