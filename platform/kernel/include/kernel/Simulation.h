// Controls of the simulated kernel for the device host and for tests: the clock, pool accounting and
// failure injection, captured debug output, processor level, alerts and system-thread joining.
#pragma once

#include "win32/Utf.h"
#include "kernel/Wdm.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kernel::sim
{

// Time source of the kernel: interrupt time and system time in 100 ns units, and the performance counter.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual int64_t interruptTime() = 0; // 100 ns units since boot
    virtual int64_t systemTime() = 0;    // 100 ns units since 1601-01-01
    virtual int64_t performanceCounter() = 0;
    virtual int64_t performanceFrequency() = 0;
    // A manual clock moves only when told; waits then never time out on their own.
    virtual bool isManual() const { return false; }
    // Called by KeDelayExecutionThread on a manual clock: true when the sleep is done by moving the clock.
    virtual bool sleepByAdvancing (int64_t /*interval100ns*/) { return false; }
};

// Steady clock of the host, 10 MHz performance counter.
class RealClock : public Clock
{
public:
    int64_t interruptTime() override;
    int64_t systemTime() override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override { return 10'000'000; }
};

// A clock that tests step by hand. Advancing wakes waits whose time-out has passed and fires due timers.
class ManualClock : public Clock
{
public:
    explicit ManualClock (int64_t startInterruptTime = 0, int64_t frequency = 10'000'000);
    int64_t interruptTime() override;
    int64_t systemTime() override;
    int64_t performanceCounter() override;
    int64_t performanceFrequency() override;
    bool isManual() const override { return true; }
    bool sleepByAdvancing (int64_t interval100ns) override;

    void advance (int64_t interval100ns);
    void advanceMs (int64_t ms) { advance (ms * 10'000); }
    void setFrequency (int64_t frequency);
    // When set (the default), KeDelayExecutionThread returns at once and moves the clock by its interval.
    void setSleepAdvances (bool on) { sleepAdvances = on; }

private:
    std::atomic<int64_t> now;
    std::atomic<int64_t> frequency;
    std::atomic<bool> sleepAdvances { true };
};

// Installs a clock (null: the real clock). The caller keeps it alive while installed.
void setClock (Clock* clock);
Clock& clock();

// Blocks until at least `count` threads wait in a kernel wait that began after the manual clock last
// moved or a thread was last alerted: a thread woken by either counts again only once it has looked at
// the new time and waits anew, so a test that steps the clock after this call steps it once per look.
void waitForBlockedThreads (int count);
// The same for at most `timeoutMs` of real time: false when the count was not reached (the waiter a test
// steps the clock for may have finished instead).
bool waitForBlockedThreadsFor (int count, int timeoutMs);
// Threads in a kernel wait, and (as above) those whose wait began after the last move or alert.
int blockedThreadCount();
int blockedThreadCountSinceWake();

// Processor level of the calling thread, for tests that run code as a DPC would.
void setCurrentIrql (KIRQL irql);
class ScopedIrql
{
public:
    explicit ScopedIrql (KIRQL irql);
    ~ScopedIrql();
    ScopedIrql (const ScopedIrql&) = delete;
    ScopedIrql& operator= (const ScopedIrql&) = delete;

private:
    KIRQL previous;
};

// Alerts a thread: its next or current alertable wait ends with STATUS_ALERTED (or STATUS_USER_APC).
void alertThread (PKTHREAD thread, bool asUserApc = false);

// Waits until every system thread started so far has ended and left its host thread.
void joinSystemThreads();
int liveSystemThreadCount();

// Makes the next `count` PsCreateSystemThread calls fail with STATUS_INSUFFICIENT_RESOURCES.
void failSystemThreadCreations (int count);

// A new event object reached through a handle, as a client's event handle would be. A user handle
// resolves in both modes, a kernel handle only in kernel mode. ZwClose ends it.
HANDLE createEventHandle (EVENT_TYPE type, bool signalled, bool userHandle);

// Priority bookkeeping: the last priority set per thread.
KPRIORITY recordedPriority (PKTHREAD thread);

// Rule violations that a real kernel would stop the machine for (wait at DISPATCH_LEVEL, paged pool at
// DISPATCH_LEVEL, bad pool free, ...). Each is also printed with DbgPrint as "*** BUGCHECK ...".
std::vector<std::string> bugChecks();
void clearBugChecks();

// One recorded bug check: its code (the first word), its parameters and the debug lines before it.
struct BugCheckRecord
{
    uint64_t serial = 0;
    std::string code;
    std::string parameters;
    std::vector<std::string> log;
};
// A mark before a stretch of work; bugChecksSince returns those recorded after it and not cleared.
uint64_t bugCheckMark();
std::vector<BugCheckRecord> bugChecksSince (uint64_t mark);
// "BUGCHECK <code> (<parameters>)" and the indented log lines, per record.
std::string describeBugChecks (const std::vector<BugCheckRecord>& records);
// Prints the description of every bug check since the mark to standard error and returns them; the
// device host and the rigs call it beside the pool-leak report.
std::vector<BugCheckRecord> reportBugChecks (uint64_t sinceMark = 0);

// Debug print capture ---------------------------------------------------------------------------
// Complete lines (without their '\n') in the order printed; the last 100000 are kept.
std::vector<std::string> debugLines();
void clearDebugLines();
size_t countDebugLines (const std::string& substring);
bool hasDebugLine (const std::string& substring);
// Echo every line to standard error as well (also with the environment variable TL_KERNEL_DBGPRINT=1).
void setDebugEcho (bool on);
// Formats like DbgPrint into a string.
std::string formatDebug (const char* format, ...);
std::string formatDebugV (const char* format, __builtin_va_list args);

// Pool accounting -------------------------------------------------------------------------------
struct PoolBlock
{
    uint64_t serial;
    ULONG tag;
    POOL_TYPE type;
    size_t size;
    const void* address;
};
// A mark before a stretch of work; leaks are the blocks allocated after it and still live.
uint64_t poolMark();
std::vector<PoolBlock> poolLiveBlocks (uint64_t sinceMark = 0);
size_t poolLiveBytes();
// Prints "POOL LEAK tag 'Abcd' size %zu at %p" per live block allocated after the mark and returns them;
// the device host calls it after a driver's unload.
std::vector<PoolBlock> reportPoolLeaks (uint64_t sinceMark = 0);
std::string tagText (ULONG tag);

// Failure injection: allocations for which the predicate answers true fail (null). Null clears it.
using PoolFailurePredicate = std::function<bool (POOL_TYPE type, size_t size, ULONG tag)>;
void setPoolFailure (PoolFailurePredicate predicate);
// Lets `skip` allocations succeed, then fails the next `count` (count < 0: all).
void failPoolAllocations (int skip, int count);
struct ScopedPoolFailure
{
    ScopedPoolFailure (int skip, int count) { failPoolAllocations (skip, count); }
    ~ScopedPoolFailure() { setPoolFailure (nullptr); }
};

// Timer resolution requests (ExSetTimerResolution): the resolution currently requested, 0 when none.
ULONG requestedTimerResolution();

// User memory of the current process for one request: user-mode probes succeed only inside the
// current process's ranges. The first form is host memory at its own address; the second names the
// address the client knows and the host memory that holds its bytes (the MDL's system address).
void registerUserRange (const void* base, size_t size);
void registerUserRange (uint64_t userAddress, const void* system, size_t size);
void unregisterUserRange (const void* base);
void unregisterUserRange (uint64_t userAddress);

// Blocks a client process lent the kernel until it gives them back: in that process,
// [userAddress, userAddress + size) resolves to `view`, the host's mapping. `release` runs once the
// block is withdrawn (given back or the client ended) and no locked MDL holds it any more, so a
// driver's locked view stays valid until its unlock. False for an empty, wrapping or overlapping block.
bool lendUserRange (uint32_t process, uint64_t userAddress, size_t size, void* view, std::function<void()> release);
bool withdrawUserRange (uint32_t process, uint64_t userAddress);
// Withdraws every block of the process and drops its request ranges (the client ended).
void withdrawUserRanges (uint32_t process);
size_t lentRangeCount (uint32_t process);
// Lent views still mapped, withdrawn or not.
size_t lentViewCount();
// Makes the next `count` system mappings of locked pages fail.
void failSystemMappings (int count);

// Text helpers for the 16-bit characters of the kernel.
using win32::toUtf16;
using win32::toUtf8;

} // namespace kernel::sim

namespace kernel::sim
{

// Client processes of the device host. Requests made on behalf of a client run with its process id as
// the current process (0: the system); a user-mode handle reference resolves only that client's handles.
uint32_t currentProcess();
void setCurrentProcess (uint32_t process);
class ScopedProcess
{
public:
    explicit ScopedProcess (uint32_t process) : previous (currentProcess()) { setCurrentProcess (process); }
    ~ScopedProcess() { setCurrentProcess (previous); }
    ScopedProcess (const ScopedProcess&) = delete;
    ScopedProcess& operator= (const ScopedProcess&) = delete;

private:
    uint32_t previous;
};

// An event owned by a client; `onSet` runs (outside kernel locks) every time the kernel sets it.
HANDLE createProcessEvent (uint32_t process, EVENT_TYPE type, std::function<void()> onSet);
// A thread object standing for one of the client's threads (reached by handle, e.g. to raise its
// priority); the priority a driver sets is kept in the object.
HANDLE createProcessThreadToken (uint32_t process);
// Closes one handle of the client, false when it is not the client's.
bool closeProcessHandle (uint32_t process, HANDLE handle);
// Closes every handle the client still holds (the client ended).
void closeProcessHandles (uint32_t process);
// Puts an object under reference counting (one reference held by the caller).
void registerKernelObject (void* body, POBJECT_TYPE type, void (*destroy) (void*));

// Driver memory mapped into a client: large pool blocks are backed by memory files; a user-mode
// mapping records the file, offset and size for the client of the current process.
struct UserMapping
{
    uint32_t process;
    uint64_t address; // the address the driver was given (a token for the client)
    size_t size;
    int fd;        // owned by the kernel while the mapping lives
    size_t offset; // of the address within the file
};
// Mappings made for the client since the last call (each with a duplicated fd the caller must close),
// and the addresses of mappings removed since then.
std::vector<UserMapping> takeNewUserMappings (uint32_t process);
std::vector<uint64_t> takeRemovedUserMappings (uint32_t process);
// Removes every mapping of a client (the client ended); the driver's unmapping later is harmless.
void dropUserMappings (uint32_t process);
size_t userMappingCount (uint32_t process);
// Mappings of every client still live.
size_t userMappingCount();
// Handles open in the object manager (kernel and client handles).
size_t liveHandleCount();

} // namespace kernel::sim

#include "kernel/Io.h"

namespace kernel::sim
{

// Device interfaces enabled by drivers, as clients enumerate them.
struct DeviceInterface
{
    std::string path; // "\\?\usb#vid_..." (the symbolic link as a client spells it)
    GUID interfaceClass;
    PDEVICE_OBJECT physicalDevice;
    std::string instanceId; // device instance ("USB\VID_2A1B&PID_0008\1")
    uint32_t devInst;       // a number per device instance, new with every arrival
};
std::vector<DeviceInterface> enabledDeviceInterfaces();
std::vector<DeviceInterface> enabledDeviceInterfaces (const GUID& interfaceClass);
// Called after an interface is enabled (arrived true) or disabled, from the thread that changed it.
using DeviceInterfaceListener = std::function<void (const DeviceInterface& which, bool arrived)>;
int addDeviceInterfaceListener (DeviceInterfaceListener listener);
void removeDeviceInterfaceListener (int id);
std::string guidText (const GUID& guid); // "{F6960B6C-24CC-4323-881B-32364113ED92}"
bool parseGuid (const std::string& text, GUID* guid);

// The device an interface path (compared without regard to case) names, with the remainder of the path
// after it (its file name, e.g. "\IO_ASIO"); null when no enabled interface matches.
PDEVICE_OBJECT findInterfaceDevice (const std::string& path, std::string* remainder);

// Opens a file on a device stack: sends IRP_MJ_CREATE with a new file object named `fileName` in the
// current process's mode. Returns the status; on success *file holds the object (closed by closeFile).
NTSTATUS createFile (PDEVICE_OBJECT device, const std::string& fileName, KPROCESSOR_MODE mode, PFILE_OBJECT* file);
// Sends IRP_MJ_CLEANUP and IRP_MJ_CLOSE and frees the file object.
void closeFile (PFILE_OBJECT file);
// A buffered device-control request on the file's device, waited for. `output` receives up to
// `outputLength` bytes; *information the count the driver reported (never more than outputLength).
// From a user-mode caller, `userBuffer` is the address of its output buffer in its own process (0: the
// output buffer itself): the IRP's UserBuffer, resolving to `output` for the request's duration.
NTSTATUS deviceControl (PFILE_OBJECT file, ULONG code, const void* input, ULONG inputLength, void* output, ULONG outputLength,
                        ULONG_PTR* information, KPROCESSOR_MODE mode, uint64_t userBuffer = 0);

// The Plug and Play manager -------------------------------------------------------------------------
// Runs a driver's entry; the driver object lives until unloadDriver.
NTSTATUS loadDriver (const std::string& serviceName, PDRIVER_INITIALIZE entry, PDRIVER_OBJECT* driver);
// Calls DriverUnload (when every device is gone) and frees the driver object.
void unloadDriver (PDRIVER_OBJECT driver);

// A physical device reported by a bus driver: the PnP manager offers it to the function driver
// (AddDevice), then sends START_DEVICE and the working power state.
NTSTATUS startDevice (PDRIVER_OBJECT functionDriver, PDEVICE_OBJECT physicalDevice, const std::string& instanceId);
// An orderly stop: QUERY_STOP, then STOP (CANCEL_STOP when refused). Then START again with restartDevice.
NTSTATUS stopDevice (PDEVICE_OBJECT physicalDevice);
NTSTATUS restartDevice (PDEVICE_OBJECT physicalDevice);
// An orderly removal: QUERY_REMOVE, then REMOVE (CANCEL_REMOVE when refused).
NTSTATUS removeDevice (PDEVICE_OBJECT physicalDevice);
// The device went away: SURPRISE_REMOVAL, then REMOVE.
void surpriseRemoveDevice (PDEVICE_OBJECT physicalDevice);
// A system power change sent to the device's stack (S0 working: D0, else D3 by the driver's choice).
NTSTATUS setSystemPower (PDEVICE_OBJECT physicalDevice, SYSTEM_POWER_STATE state);
// A Plug and Play request with this minor function, sent to the top of the stack and waited for.
NTSTATUS sendPnp (PDEVICE_OBJECT physicalDevice, UCHAR minor, IO_STACK_LOCATION* parameters = nullptr, ULONG_PTR* information = nullptr);
// Child devices: a bus driver's BusRelations invalidation is handled on the manager's thread, which
// starts each new child with the driver registered for one of its hardware ids (compared without
// regard to case; a trailing '*' matches any rest) and removes children that vanished; removing a parent removes its children first.
void registerHardwareDriver (const std::string& hardwareId, PDRIVER_OBJECT driver);
void unregisterHardwareDriver (PDRIVER_OBJECT driver);
// Waits until every invalidation queued so far has been handled.
void waitForPnpWork();
// The started children of a parent, as the last enumeration found them.
std::vector<PDEVICE_OBJECT> childDevices (PDEVICE_OBJECT parent);
// Device relations invalidated by drivers (IoInvalidateDeviceRelations), counted per type.
int invalidatedRelations (DEVICE_RELATION_TYPE type);
// The last power state a device reported with PoSetPowerState.
DEVICE_POWER_STATE reportedDevicePower (PDEVICE_OBJECT device);

// The live IRPs (allocated and not freed), for leak checks.
int liveIrpCount();
// Device objects created and not yet freed (a deleted device lives on while it is referenced).
int liveDeviceObjectCount();
// The driver's devices (its DeviceObject list), read under the lock its devices are made and deleted under.
std::vector<PDEVICE_OBJECT> driverDevices (PDRIVER_OBJECT driver);
// Calls `visit` with the device attached directly above `device` (null when none) under the lock that
// attaching and detaching take: the device it is given is neither detached nor deleted meanwhile.
void visitAttachedDevice (PDEVICE_OBJECT device, const std::function<void (PDEVICE_OBJECT above)>& visit);

} // namespace kernel::sim
