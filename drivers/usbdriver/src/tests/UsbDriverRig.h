// The driver in the simulated kernel on a manual clock, with instruments on a stepped USB bus and
// files and device controls sent as a client sends them. The registry lives in a temporary folder.
#pragma once

#include "QVKernelDevice.h"

#include "kernel/Simulation.h"
#include "support/TestUtil.h"
#include "usb/UsbBus.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

// Waits until the condition holds; the bound only ends a test whose condition never comes.
template <typename Condition>
bool waitUntil (Condition condition, int ms = 30000)
{
    return tltest::waitUntil (condition, ms);
}

class UsbDriverRig
{
public:
    static constexpr const char* kServiceKey = "System\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB";

    // Prepares the registry and the clock; load() runs DriverEntry.
    UsbDriverRig();
    ~UsbDriverRig();
    UsbDriverRig (const UsbDriverRig&) = delete;
    UsbDriverRig& operator= (const UsbDriverRig&) = delete;

    NTSTATUS load();
    // Detaches every instrument, unloads the driver and returns the pool blocks left behind plus the
    // bug checks recorded since load(). In the unit tests a bug check also fails the running test.
    size_t unload();
    // The description of the bug checks the last unload found (empty when none).
    const std::string& bugCheckReport() const { return mBugCheckReport; }

    int attach (const std::string& instrument);
    bool detach (int port);
    PDEVICE_OBJECT physicalDevice (int port) const;
    // The kernel device on the port's stack, null when none is attached.
    QVKernelDevice* kernelDevice (int port) const;
    // Polls (in real time, at most `ms`) until the port has a started kernel device other than `old`:
    // another object, or one the driver added after `old` was first seen (it may reuse its memory).
    QVKernelDevice* waitForNewKernelDevice (int port, QVKernelDevice* old, int ms = 5000);

    NTSTATUS open (int port, const std::string& name, PFILE_OBJECT* file);
    void close (PFILE_OBJECT file);
    // `userBuffer`: the output buffer's address as the client knows it (0: the output buffer itself).
    NTSTATUS deviceControl (PFILE_OBJECT file, ULONG code, const void* input, ULONG inputLength, void* output, ULONG outputLength,
                            ULONG_PTR* information, uint64_t userBuffer = 0);
    // A power request of this type and state sent to the top of the port's stack and waited for.
    NTSTATUS sendPower (int port, POWER_STATE_TYPE type, ULONG state);
    // A request with the given major function sent to one device object and waited for.
    NTSTATUS sendTo (PDEVICE_OBJECT device, UCHAR major, UCHAR minor, ULONG_PTR* information = nullptr, ULONG ioctl = 0);

    // Registry of the machine: DWORD values under the service key (sub path may be empty).
    void setDword (const std::string& subKey, const std::string& name, uint32_t value);
    bool getDword (const std::string& subKey, const std::string& name, uint32_t* value);
    bool keyExists (const std::string& subKey);
    void createKey (const std::string& subKey);

    usb::UsbBus& bus() { return *mBus; }
    kernel::sim::ManualClock& clock() { return mClock; }
    PDRIVER_OBJECT driver() const { return mDriver; }

private:
    size_t reportBugChecks();
    // The kernel device on the port's stack and (when asked) whether it is started, read while it is attached.
    QVKernelDevice* findKernelDevice (int port, bool* started) const;

    std::filesystem::path mFolder;
    kernel::sim::ManualClock mClock;
    PDRIVER_OBJECT mDriver = nullptr;
    std::unique_ptr<usb::UsbBus> mBus;
    uint64_t mPoolMark = 0;
    uint64_t mBugCheckMark = 0;
    std::string mBugCheckReport;
    bool mThreadsAbandoned = false; // a device outlived the unload: its threads are left to the process's end
    // Each kernel device as first returned, with the driver's AddDevice count at that moment.
    mutable std::map<const QVKernelDevice*, int> mFirstSeen;
};
