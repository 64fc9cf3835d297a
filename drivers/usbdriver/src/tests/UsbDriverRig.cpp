/*
 * Runs a driver inside a simulated kernel for tests. The constructor points the shared registry
 * store at a fresh folder and installs the rig's clock; load() then runs the driver's entry and
 * puts a simulated bus under it, which attach() and detach() need. Requests go either through the
 * simulator's file calls or as hand-built IRPs that are sent and waited for. unload() takes the
 * bus away first, waits for the driver's devices to go, and counts leaks and bug checks against
 * marks taken in load(). The registry store, the clock hook and the AddDevice counter belong to
 * the process, so two rigs alive at once would disturb each other.
 */
#include "UsbDriverRig.h"

#include "DriverEntry.h"

#include "sim_usb/Instrument.h"
#include "win32/Registry.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

#ifdef TL_RIG_FAILS_TESTS
#include <gtest/gtest.h>
#endif

namespace
{
// An empty sub key gives the service key itself with no trailing backslash; "A" gives the service
// key followed by "\A".
std::string servicePath (const std::string& subKey)
{
    return subKey.empty() ? std::string (UsbDriverRig::kServiceKey) : std::string (UsbDriverRig::kServiceKey) + "\\" + subKey;
}

// Counts the driver's AddDevice calls, so that a new kernel device is recognised even when it was
// made in the memory its predecessor left.
PDRIVER_ADD_DEVICE gDriverAddDevice = nullptr;
// Never reset, not even by a new load(), so a value means something only when compared with an
// earlier one.
std::atomic<int> gAddedDevices { 0 };

// Counts before the driver runs, so the number has already risen when the new device shows up on a
// stack. A call that the driver fails is counted too.
NTSTATUS countingAddDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice)
{
    ++gAddedDevices;
    return gDriverAddDevice (driver, physicalDevice);
}

// Completion routine of the hand-built IRPs. STATUS_MORE_PROCESSING_REQUIRED stops completion here
// and leaves the IRP with its sender, which still reads the status from it and frees it.
NTSTATUS signalDone (PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent (static_cast<PKEVENT> (context), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}
} // namespace

UsbDriverRig::UsbDriverRig() : mClock (1'000'000)
{
    static int serial = 0;
    // Process id and serial keep rigs apart: the third rig of process 812 uses
    // "tl-usbdrv-rig-812-3". Whatever an earlier process with the same id left there is removed
    // first.
    mFolder = std::filesystem::temp_directory_path() / ("tl-usbdrv-rig-" + std::to_string (::getpid()) + "-" + std::to_string (++serial));
    std::filesystem::remove_all (mFolder);
    win32::RegistryStore::shared().setFolder (mFolder);
    // The installer's part: the service key exists.
    win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, kServiceKey, true);
    kernel::sim::setClock (&mClock);
    kernel::sim::clearDebugLines();
}

UsbDriverRig::~UsbDriverRig()
{
    // unload() sets mDriver to null on both of its paths, so a test that has already unloaded does
    // not do it twice.
    if (mDriver)
        unload();
    if (!mThreadsAbandoned)
        kernel::sim::joinSystemThreads();
    // The hook points at mClock, a member, so it must be gone before the members are destroyed.
    kernel::sim::setClock (nullptr);
    setMainThreadBodyForTests (nullptr);
    // The overload with an error code reports a failed removal instead of throwing
    // filesystem_error out of a destructor, which would end the process.
    std::error_code ignored;
    std::filesystem::remove_all (mFolder, ignored);
}

NTSTATUS UsbDriverRig::load()
{
    // Both marks precede the driver's entry, so what DriverEntry itself allocates or reports
    // counts in unload().
    mPoolMark = kernel::sim::poolMark();
    mBugCheckMark = kernel::sim::bugCheckMark();
    NTSTATUS s = kernel::sim::loadDriver (UsbDriver::kServiceName, UsbDriver::DriverEntry, &mDriver);
    if (!NT_SUCCESS (s))
        return s;
    // AddDevice is swapped before the bus learns of the driver, so no device the bus adds escapes
    // the count.
    gDriverAddDevice = mDriver->DriverExtension->AddDevice;
    mDriver->DriverExtension->AddDevice = countingAddDevice;
    mBus = std::make_unique<usb::UsbBus>();
    mBus->setFunctionDriver (mDriver);
    return s;
}

size_t UsbDriverRig::unload()
{
    mBus.reset(); // detaches every instrument
    // As the system does, unload only once the driver deleted its devices: a device thread may still
    // finish a request of a removed device and hand its tear-down to a thread of its own.
    for (int i = 0; i < 10000 && !kernel::sim::driverDevices (mDriver).empty(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // Reached after the devices are gone or after 10000 sleeps of a millisecond, about ten seconds
    // at the least.
    if (!kernel::sim::driverDevices (mDriver).empty())
    {
        // A device that was never torn down keeps its threads running: joining them would wait for
        // ever. The driver stays loaded and the caller sees more than its leaks.
        std::fprintf (stderr, "UsbDriverRig: the driver still has a device at its unload\n");
        mDriver = nullptr;
        mThreadsAbandoned = true;
        // The extra 1 keeps the result above zero even when no block leaked and nothing
        // bug-checked.
        return kernel::sim::reportPoolLeaks (mPoolMark).size() + reportBugChecks() + 1;
    }
    kernel::sim::unloadDriver (mDriver);
    mDriver = nullptr;
    // Joined before the leaks are counted, as a thread still running could yet free its blocks.
    kernel::sim::joinSystemThreads();
    return kernel::sim::reportPoolLeaks (mPoolMark).size() + reportBugChecks();
}

size_t UsbDriverRig::reportBugChecks()
{
    // The mark stays where load() put it, so the records cover the whole time since then.
    const auto records = kernel::sim::reportBugChecks (mBugCheckMark);
    mBugCheckReport = kernel::sim::describeBugChecks (records);
#ifdef TL_RIG_FAILS_TESTS
    // ADD_FAILURE marks the running test as failed but lets it go on, so the unload still finishes
    // and returns its count.
    if (!records.empty())
        ADD_FAILURE() << "the driver bug-checked while loaded:\n" << mBugCheckReport;
#endif
    return records.size();
}

int UsbDriverRig::attach (const std::string& instrument)
{
    std::string error;
    auto model = TlSim::Usb::createInstrument (instrument, &error);
    // A name that yields no model gives -1, and the error text is dropped.
    if (!model)
        return -1;
    return mBus->attach (model, "0000000000000001");
}

bool UsbDriverRig::detach (int port) { return mBus->detach (port); }

// There is no bus before a successful load() and after unload(); the answer is then null rather
// than a crash.
PDEVICE_OBJECT UsbDriverRig::physicalDevice (int port) const { return mBus ? mBus->physicalDevice (port) : nullptr; }

QVKernelDevice* UsbDriverRig::kernelDevice (int port) const { return findKernelDevice (port, nullptr); }

QVKernelDevice* UsbDriverRig::findKernelDevice (int port, bool* started) const
{
    // Referenced, as a cycle of the port on the bus's worker may delete it meanwhile and make the next
    // enumeration's device in its memory.
    PDEVICE_OBJECT pdo = mBus ? mBus->referencePhysicalDevice (port) : nullptr;
    if (!pdo)
        return nullptr;
    QVKernelDevice* kd = nullptr;
    // As the driver's tear-down detaches the device before it deletes it, a device read while it is
    // attached is whole.
    kernel::sim::visitAttachedDevice (pdo,
                                      [&] (PDEVICE_OBJECT above)
                                      {
                                          // The cast is valid only for the driver's own device, so
                                          // the type and the extension are checked first; anything
                                          // else leaves the result null.
                                          if (!above || above->DeviceType != kKernelDeviceType || !above->DeviceExtension)
                                              return;
                                          kd = static_cast<QVKernelDevice*> (above->DeviceExtension);
                                          if (started)
                                              *started = kd->started();
                                      });
    ObDereferenceObject (pdo);
    // emplace() keeps an existing entry, so the count stays that of the first sighting. The
    // returned pointer carries no reference: it is good only while the device stays attached.
    if (kd)
        mFirstSeen.emplace (kd, gAddedDevices.load());
    return kd;
}

QVKernelDevice* UsbDriverRig::waitForNewKernelDevice (int port, QVKernelDevice* old, int ms)
{
    auto seen = mFirstSeen.find (old);
    // An `old` that was never recorded, null included, takes the present count as its baseline.
    const int oldSeenAt = seen == mFirstSeen.end() ? gAddedDevices.load() : seen->second;
    for (int i = 0; i < ms; ++i)
    {
        bool started = false;
        QVKernelDevice* kd = findKernelDevice (port, &started);
        // Example: `old` was first seen at count 1 and its successor reuses the address. The
        // pointers are equal, but the count is now 2, so the device is accepted once it is
        // started.
        if (kd && started && (kd != old || gAddedDevices.load() > oldSeenAt))
        {
            mFirstSeen[kd] = gAddedDevices.load(); // the new device, even at the old address
            return kd;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return nullptr;
}

NTSTATUS UsbDriverRig::open (int port, const std::string& name, PFILE_OBJECT* file)
{
    return kernel::sim::createFile (physicalDevice (port), name, UserMode, file);
}

void UsbDriverRig::close (PFILE_OBJECT file) { kernel::sim::closeFile (file); }

NTSTATUS UsbDriverRig::deviceControl (PFILE_OBJECT file, ULONG code, const void* input, ULONG inputLength, void* output, ULONG outputLength,
                                      ULONG_PTR* information, uint64_t userBuffer)
{
    return kernel::sim::deviceControl (file, code, input, inputLength, output, outputLength, information, UserMode, userBuffer);
}

NTSTATUS UsbDriverRig::sendPower (int port, POWER_STATE_TYPE type, ULONG state)
{
    // The reference keeps the top device alive until the request is done; it is given back at the
    // end.
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (physicalDevice (port));
    if (!top)
        return STATUS_NO_SUCH_DEVICE;
    PIRP irp = IoAllocateIrp (top->StackSize, FALSE);
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    irp->IoStatus.Status = STATUS_SUCCESS;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_POWER;
    next->MinorFunction = IRP_MN_SET_POWER;
    next->Parameters.Power.Type = type;
    // State is a union, so the type decides which member is written.
    if (type == DevicePowerState)
        next->Parameters.Power.State.DeviceState = DEVICE_POWER_STATE (state);
    else
        next->Parameters.Power.State.SystemState = SYSTEM_POWER_STATE (state);
    // Called on success, error and cancel alike, so the event is set however the request ends.
    IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
    // Without STATUS_PENDING the request has already completed. The final status is read from the
    // IRP, since the returned value may only say pending.
    if (IoCallDriver (top, irp) == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS s = irp->IoStatus.Status;
    IoFreeIrp (irp);
    ObDereferenceObject (top);
    return s;
}

// Takes no reference on the device, so the caller has to keep it alive during the call.
NTSTATUS UsbDriverRig::sendTo (PDEVICE_OBJECT device, UCHAR major, UCHAR minor, ULONG_PTR* information, ULONG ioctl)
{
    PIRP irp = IoAllocateIrp (CCHAR (device->StackSize + 1), FALSE);
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    // A driver that leaves Information alone hands this value back, which tells it apart from one
    // that wrote 0.
    irp->IoStatus.Information = 0x5A5A;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = major;
    next->MinorFunction = minor;
    next->Parameters.DeviceIoControl.IoControlCode = ioctl;
    IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
    NTSTATUS returned = IoCallDriver (device, irp);
    if (returned == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    NTSTATUS s = irp->IoStatus.Status;
    if (information)
        *information = irp->IoStatus.Information;
    IoFreeIrp (irp);
    return s;
}

void UsbDriverRig::setDword (const std::string& subKey, const std::string& name, uint32_t value)
{
    // The key is created along with the value, so callers need not call createKey() first.
    win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, servicePath (subKey), true);
    win32::RegistryValue v;
    v.name = name;
    v.type = win32::REG_DWORD;
    v.data.resize (4);
    std::memcpy (v.data.data(), &value, 4);
    win32::RegistryStore::shared().setValue (win32::Hive::LocalMachine, servicePath (subKey), v);
}

bool UsbDriverRig::getDword (const std::string& subKey, const std::string& name, uint32_t* value)
{
    win32::RegistryValue v;
    // A missing value, another type or a size other than four bytes gives false and leaves
    // `*value` untouched.
    if (win32::RegistryStore::shared().getValue (win32::Hive::LocalMachine, servicePath (subKey), name, v) !=
            win32::RegistryStore::Result::Ok ||
        v.type != win32::REG_DWORD || v.data.size() != 4)
        return false;
    std::memcpy (value, v.data.data(), 4);
    return true;
}

bool UsbDriverRig::keyExists (const std::string& subKey)
{
    return win32::RegistryStore::shared().keyExists (win32::Hive::LocalMachine, servicePath (subKey));
}

void UsbDriverRig::createKey (const std::string& subKey)
{
    win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, servicePath (subKey), true);
}
