// Controls of the simulated kernel for the device host and for tests: the clock, pool accounting and
// failure injection, captured debug output, processor level, alerts and system-thread joining.
#pragma once

#include "kernel/Wdm.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kernel::sim {

// Time source of the kernel: interrupt time and system time in 100 ns units, and the performance counter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t interruptTime() = 0;  // 100 ns units since boot
    virtual int64_t systemTime() = 0;     // 100 ns units since 1601-01-01
    virtual int64_t performanceCounter() = 0;
    virtual int64_t performanceFrequency() = 0;
    // A manual clock moves only when told; waits then never time out on their own.
    virtual bool isManual() const { return false; }
    // Called by KeDelayExecutionThread on a manual clock: true when the sleep is done by moving the clock.
    virtual bool sleepByAdvancing(int64_t /*interval100ns*/) { return false; }
};

// Steady clock of the host, 10 MHz performance counter.
class RealClock : public Clock {
public:
    int64_t interruptTime() override;
    int64_t systemTime() override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override { return 10'000'000; }
};

// A clock that tests step by hand. Advancing wakes waits whose time-out has passed and fires due timers.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t startInterruptTime = 0, int64_t frequency = 10'000'000);
    int64_t interruptTime() override;
    int64_t systemTime() override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override;
    bool isManual() const override { return true; }
    bool sleepByAdvancing(int64_t interval100ns) override;

    void advance(int64_t interval100ns);
    void advanceMs(int64_t ms) { advance(ms * 10'000); }
    void setFrequency(int64_t frequency);
    // When set (the default), KeDelayExecutionThread returns at once and moves the clock by its interval.
    void setSleepAdvances(bool on) { sleepAdvances = on; }

private:
    std::atomic<int64_t> now;
    std::atomic<int64_t> frequency;
    std::atomic<bool> sleepAdvances{true};
};

// Installs a clock (null: the real clock). The caller keeps it alive while installed.
void setClock(Clock* clock);
Clock& clock();

// Blocks until at least `count` threads wait in a kernel wait (tests advance a manual clock after it).
void waitForBlockedThreads(int count);
int blockedThreadCount();

// Processor level of the calling thread, for tests that run code as a DPC would.
void setCurrentIrql(KIRQL irql);
class ScopedIrql {
public:
    explicit ScopedIrql(KIRQL irql);
    ~ScopedIrql();
    ScopedIrql(const ScopedIrql&) = delete;
    ScopedIrql& operator=(const ScopedIrql&) = delete;

private:
    KIRQL previous;
};

// Alerts a thread: its next or current alertable wait ends with STATUS_ALERTED (or STATUS_USER_APC).
void alertThread(PKTHREAD thread, bool asUserApc = false);

// Waits until every system thread started so far has ended and left its host thread.
void joinSystemThreads();
int liveSystemThreadCount();

// Makes the next `count` PsCreateSystemThread calls fail with STATUS_INSUFFICIENT_RESOURCES.
void failSystemThreadCreations(int count);

// A new event object reached through a handle, as a client's event handle would be. A user handle
// resolves in both modes, a kernel handle only in kernel mode. ZwClose ends it.
HANDLE createEventHandle(EVENT_TYPE type, bool signalled, bool userHandle);

// Priority bookkeeping: the last priority set per thread.
KPRIORITY recordedPriority(PKTHREAD thread);

// Rule violations that a real kernel would stop the machine for (wait at DISPATCH_LEVEL, paged pool at
// DISPATCH_LEVEL, bad pool free, ...). Each is also printed with DbgPrint as "*** BUGCHECK ...".
std::vector<std::string> bugChecks();
void clearBugChecks();

// Debug print capture ---------------------------------------------------------------------------
// Complete lines (without their '\n') in the order printed; the last 100000 are kept.
std::vector<std::string> debugLines();
void clearDebugLines();
size_t countDebugLines(const std::string& substring);
bool hasDebugLine(const std::string& substring);
// Echo every line to standard error as well (also with the environment variable TL_KERNEL_DBGPRINT=1).
void setDebugEcho(bool on);
// Formats like DbgPrint into a string.
std::string formatDebug(const char* format, ...);
std::string formatDebugV(const char* format, __builtin_va_list args);

// Pool accounting -------------------------------------------------------------------------------
struct PoolBlock {
    uint64_t serial;
    ULONG tag;
    POOL_TYPE type;
    size_t size;
    const void* address;
};
// A mark before a stretch of work; leaks are the blocks allocated after it and still live.
uint64_t poolMark();
std::vector<PoolBlock> poolLiveBlocks(uint64_t sinceMark = 0);
size_t poolLiveBytes();
// Prints "POOL LEAK tag 'Abcd' size %zu at %p" per live block allocated after the mark and returns them;
// the device host calls it after a driver's unload.
std::vector<PoolBlock> reportPoolLeaks(uint64_t sinceMark = 0);
std::string tagText(ULONG tag);

// Failure injection: allocations for which the predicate answers true fail (null). Null clears it.
using PoolFailurePredicate = std::function<bool(POOL_TYPE type, size_t size, ULONG tag)>;
void setPoolFailure(PoolFailurePredicate predicate);
// Lets `skip` allocations succeed, then fails the next `count` (count < 0: all).
void failPoolAllocations(int skip, int count);
struct ScopedPoolFailure {
    ScopedPoolFailure(int skip, int count) { failPoolAllocations(skip, count); }
    ~ScopedPoolFailure() { setPoolFailure(nullptr); }
};

// Timer resolution requests (ExSetTimerResolution): the resolution currently requested, 0 when none.
ULONG requestedTimerResolution();

// Memory a user-mode client lent the kernel: user-mode probes succeed only inside registered ranges.
void registerUserRange(const void* base, size_t size);
void unregisterUserRange(const void* base);
// Makes the next `count` system mappings of locked pages fail.
void failSystemMappings(int count);

// Text helpers for the 16-bit characters of the kernel.
std::u16string toUtf16(const std::string& utf8);
std::string toUtf8(const char16_t* text, size_t length = size_t(-1));

}  // namespace kernel::sim
