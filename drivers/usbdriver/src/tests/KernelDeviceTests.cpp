// Creation, Plug and Play, removal and power of the kernel device on the rig.
#include "QVDevice.h"
#include "UsbDriverRig.h"
#include "DispatchMutexHold.h"

#include "KeDispatchLock.h"
#include "AudioSubDevice.h"
#include "MidiSubDevice.h"
#include "zqcore/zqthread.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sim = kernel::sim;

namespace
{
const GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// The bound only ends a test whose condition never comes.
constexpr int kWaitMs = 30000;

bool deviceListed (PDRIVER_OBJECT driver, PDEVICE_OBJECT device)
{
    const auto devices = sim::driverDevices (driver);
    return std::find (devices.begin(), devices.end(), device) != devices.end();
}

// A main thread held (outside the kernel's waits) before it runs its loop, until the test lets it go.
struct HeldMainThread
{
    std::mutex mutex;
    std::condition_variable letGo;
    bool released = false;
    std::atomic<Core::ZqThread*> thread { nullptr }; // counted while set
    std::atomic<bool> loopRan { false };
    std::atomic<bool> ended { false };

    void release()
    {
        std::lock_guard<std::mutex> lock (mutex);
        released = true;
        letGo.notify_all();
    }
};
HeldMainThread* gHeldMainThread = nullptr;

void noWake (Core::ZqThread*, void*) {}

intptr_t heldMainThreadBody (void* context, Core::ZqThread* thread)
{
    HeldMainThread& held = *gHeldMainThread;
    {
        std::unique_lock<std::mutex> lock (held.mutex);
        thread->retain();
        held.thread = thread;
        held.letGo.wait (lock, [&] { return held.released; });
    }
    held.loopRan = thread->runMessageLoop (context, mainThreadStartedEvent (context), nullptr, noWake, nullptr, 1000);
    held.ended = true;
    return 0;
}

struct KernelDevice : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    void plug (const char* instrument = "korrim")
    {
        port = rig.attach (instrument);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
    }
    void TearDown() override { EXPECT_EQ (rig.unload(), 0u); }
};
} // namespace

TEST_F (KernelDevice, AddDeviceCreatesTheDeviceItsThreadsAndTheInterface)
{
    rig.setDword ("", "DRIVERSETUPACTIVE", 2);
    rig.setDword ("", "FWUPDATER", 0);
    plug();
    EXPECT_EQ (kd->deviceObject()->DeviceType, 0x8002u);
    EXPECT_EQ (kd->deviceObject()->Flags & DO_DEVICE_INITIALIZING, 0u);
    EXPECT_NE (kd->deviceObject()->Flags & DO_DIRECT_IO, 0u);
    EXPECT_NE (kd->deviceObject()->Flags & DO_POWER_PAGABLE, 0u);
    EXPECT_TRUE (sim::hasDebugLine ("Core::ZqThread::ZqThread DriverMainThread"));
    EXPECT_TRUE (sim::hasDebugLine ("mDriverSetupActive:2"));
    EXPECT_EQ (kd->driverSetupActive(), 2u);
    uint32_t v = 9;
    EXPECT_TRUE (rig.getDword ("", "DRIVERSETUPACTIVE", &v));
    EXPECT_EQ (v, 0u);
    EXPECT_TRUE (rig.getDword ("", "DRIVERSETUP_REENUM", &v));
    EXPECT_EQ (v, 0u);
    EXPECT_TRUE (rig.getDword ("", "FWUPDATER", &v));
    EXPECT_EQ (v, 0u);
    auto interfaces = sim::enabledDeviceInterfaces (kInterface);
    ASSERT_EQ (interfaces.size(), 1u);
    EXPECT_NE (interfaces[0].path.find ("vid_1935&pid_0008"), std::string::npos) << interfaces[0].path;
    EXPECT_EQ (kd->workThread().state(), KernelThread::running);
    EXPECT_TRUE (kd->started());
    EXPECT_TRUE (kd->canAcceptIoRequests());
    EXPECT_EQ (kd->deviceDescriptor().idProduct, 8);
    EXPECT_EQ (kd->ioCount(), 1);
    EXPECT_EQ (kd->devicePowerState(), 1u);
}

// A client that opens the device the moment its interface arrives reaches the kernel device, which
// turns it away until the device has started; it never gets a handle from the bare device below.
TEST_F (KernelDevice, AnOpenerAtTheInterfacesArrivalWaitsForTheStart)
{
    struct Seen
    {
        int arrivals = 0;
        NTSTATUS open = STATUS_PENDING;
        ULONG topType = 0;
    } seen;
    const int listener = sim::addDeviceInterfaceListener (
        [&seen] (const sim::DeviceInterface& i, bool arrived)
        {
            if (!arrived || !(i.interfaceClass == kInterface) || seen.arrivals++)
                return;
            PDEVICE_OBJECT top = IoGetAttachedDeviceReference (i.physicalDevice);
            seen.topType = top->DeviceType;
            ObDereferenceObject (top);
            PFILE_OBJECT file = nullptr;
            seen.open = sim::createFile (i.physicalDevice, "", UserMode, &file);
            if (NT_SUCCESS (seen.open))
                sim::closeFile (file);
        });
    plug();
    sim::removeDeviceInterfaceListener (listener);
    EXPECT_EQ (seen.arrivals, 1);
    EXPECT_EQ (seen.topType, 0x8002u);
    EXPECT_EQ (seen.open, STATUS_DELETE_PENDING);
    EXPECT_TRUE (sim::hasDebugLine ("ALERT QVKernelDevice::onCreate called while !canAcceptIoRequests()"));
    // Once started, the same open gets a file of the kernel device.
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "", &file), STATUS_SUCCESS);
    EXPECT_NE (file->FsContext, nullptr);
    rig.close (file);
}

TEST_F (KernelDevice, FirmwareUpdaterValueIsReadThenReset)
{
    rig.setDword ("", "FWUPDATER", 1);
    plug();
    EXPECT_TRUE (sim::hasDebugLine ("...FirmwareUpdaterOpen is 1"));
    EXPECT_EQ (kd->firmwareUpdaterOpen(), 1u);
    EXPECT_TRUE (kd->started());
    uint32_t v = 9;
    EXPECT_TRUE (rig.getDword ("", "FWUPDATER", &v));
    EXPECT_EQ (v, 0u);
}

TEST_F (KernelDevice, AMainThreadThatNeverLoopsIsRefusedAfter101Polls)
{
    // The thread starts, says so, and ends without running its loop.
    setMainThreadBodyForTests (
        [] (void* context, Core::ZqThread*) -> intptr_t
        {
            Core::eventSet (mainThreadStartedEvent (context));
            return 0;
        });
    int64_t before = rig.clock().interruptTime();
    port = rig.attach ("korrim");
    setMainThreadBodyForTests (nullptr);
    EXPECT_EQ (rig.kernelDevice (port), nullptr);
    EXPECT_TRUE (sim::hasDebugLine ("Dispatch_AddKernelDevice timeout while waiting for main thread"));
    EXPECT_TRUE (sim::hasDebugLine ("the function driver did not start the device (0xC0000001)"));
    // 100 pauses of 100 ms between the 101 polls (the first may be the wait for the thread's start;
    // other threads' sleeps move the manual clock too).
    EXPECT_GE (rig.clock().interruptTime() - before, 99 * 100 * 10'000);
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kInterface).empty());
}

// The main thread reaches its loop only after the polls gave up: the refusal still ends it.
TEST_F (KernelDevice, AMainThreadLateForItsLoopIsEndedWhenRefused)
{
    HeldMainThread held;
    gHeldMainThread = &held;
    setMainThreadBodyForTests (heldMainThreadBody);
    std::atomic<bool> attached { false };
    std::thread attaching (
        [&]
        {
            port = rig.attach ("korrim");
            attached = true;
        });
    // Each poll waits up to 100 ms for the thread's start, on a clock the test moves.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            if (sim::hasDebugLine ("Dispatch_AddKernelDevice timeout while waiting for main thread"))
                return true;
            rig.clock().advanceMs (100);
            return false;
        },
        kWaitMs));
    // The thread goes on once AddDevice is past its polls: the clock then moves only by its sleeps
    // (waiting for the end), and it waits in the kernel only for the start.
    const int64_t polled = rig.clock().interruptTime();
    EXPECT_TRUE (waitUntil ([&] { return rig.clock().interruptTime() > polled || sim::blockedThreadCountSinceWake() > 0; }, kWaitMs));
    held.release();
    const bool returned = waitUntil ([&] { return attached.load(); }, kWaitMs);
    EXPECT_TRUE (returned) << "AddDevice still waits for a main thread that runs its loop";
    if (!returned)
    {
        // Ends the loop the refusal left running, so that the attach returns.
        waitUntil (
            [&]
            {
                if (Core::ZqThread* t = held.thread)
                    t->quitMessageLoop();
                return attached.load();
            },
            kWaitMs);
    }
    attaching.join();
    setMainThreadBodyForTests (nullptr);
    ASSERT_NE (held.thread.load(), nullptr);
    EXPECT_TRUE (held.loopRan);
    EXPECT_TRUE (held.ended);
    EXPECT_FALSE (held.thread.load()->isRunning());
    held.thread.load()->release();
    gHeldMainThread = nullptr;
    EXPECT_EQ (rig.kernelDevice (port), nullptr);
    EXPECT_TRUE (sim::hasDebugLine ("the function driver did not start the device (0xC0000001)"));
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kInterface).empty());
}

TEST_F (KernelDevice, HighSpeedAndFrameNumberComeFromTheBusInterface)
{
    plug ("korrim2");
    EXPECT_TRUE (kd->highSpeed());
    EXPECT_TRUE (kd->device()->highSpeedBus());
    rig.bus().stepFrames (5);
    EXPECT_EQ (kd->getCurrentFrameNumber(), rig.bus().frame());
    int other = rig.attach ("korrim");
    ASSERT_NE (rig.kernelDevice (other), nullptr);
    EXPECT_FALSE (rig.kernelDevice (other)->highSpeed());
}

namespace
{
struct PnpCase
{
    const char* name;
    bool started;
    UCHAR minor;
    NTSTATUS status;
    bool stopPending, removePending;
    const char* log;
};
} // namespace

TEST_F (KernelDevice, PlugAndPlayRequestsByState)
{
    const PnpCase cases[] = {
        { "query stop, started", true, IRP_MN_QUERY_STOP_DEVICE, STATUS_UNSUCCESSFUL, false, false, nullptr },
        { "query stop, stopped", false, IRP_MN_QUERY_STOP_DEVICE, STATUS_SUCCESS, false, false, nullptr },
        { "cancel stop, started", true, IRP_MN_CANCEL_STOP_DEVICE, STATUS_SUCCESS, false, false, nullptr },
        { "query remove, started", true, IRP_MN_QUERY_REMOVE_DEVICE, STATUS_SUCCESS, false, true, nullptr },
        { "query remove, stopped", false, IRP_MN_QUERY_REMOVE_DEVICE, STATUS_SUCCESS, false, false, nullptr },
        { "cancel remove, started", true, IRP_MN_CANCEL_REMOVE_DEVICE, STATUS_SUCCESS, false, false, nullptr },
        { "stop", true, IRP_MN_STOP_DEVICE, STATUS_SUCCESS, false, false, "IRP_MN_STOP_DEVICE" },
        { "resource requirements", true, IRP_MN_QUERY_RESOURCE_REQUIREMENTS, STATUS_NOT_SUPPORTED, false, false, nullptr },
    };
    for (const PnpCase& c : cases)
    {
        plug();
        if (!c.started)
        {
            ASSERT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_STOP_DEVICE), STATUS_SUCCESS);
        }
        ASSERT_EQ (kd->started(), c.started) << c.name;
        sim::clearDebugLines();
        EXPECT_EQ (sim::sendPnp (rig.physicalDevice (port), c.minor), c.status) << c.name;
        EXPECT_EQ (kd->stopPending(), c.stopPending) << c.name;
        EXPECT_EQ (kd->removePending(), c.removePending) << c.name;
        if (c.log)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log)) << c.name;
        }
        EXPECT_EQ (kd->ioCount(), 1) << c.name;
        rig.detach (port);
    }
}

TEST_F (KernelDevice, QueryRemoveWithAnOpenFileDoesNotWaitAndCancelClearsIt)
{
    plug();
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "\\CONTROL", &file), STATUS_SUCCESS);
    EXPECT_EQ (kd->ioCount(), 3); // the open and its control file
    EXPECT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_QUERY_REMOVE_DEVICE), STATUS_SUCCESS);
    EXPECT_TRUE (kd->removePending());
    EXPECT_FALSE (kd->canAcceptIoRequests());
    PFILE_OBJECT refused = nullptr;
    EXPECT_EQ (rig.open (port, "", &refused), STATUS_DELETE_PENDING);
    EXPECT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_CANCEL_REMOVE_DEVICE), STATUS_SUCCESS);
    EXPECT_FALSE (kd->removePending());
    rig.close (file);
    EXPECT_EQ (kd->ioCount(), 1);
}

TEST_F (KernelDevice, CapabilitiesGainSurpriseRemovalAndRemovable)
{
    plug();
    DEVICE_CAPABILITIES caps {};
    caps.Size = sizeof caps;
    caps.DeviceD2 = 1;
    IO_STACK_LOCATION p {};
    p.Parameters.DeviceCapabilities.Capabilities = &caps;
    EXPECT_EQ (sim::sendPnp (rig.physicalDevice (port), IRP_MN_QUERY_CAPABILITIES, &p), STATUS_SUCCESS);
    EXPECT_EQ (caps.SurpriseRemovalOK, 1u);
    EXPECT_EQ (caps.Removable, 1u);
    EXPECT_EQ (caps.DeviceD2, 1u);                                   // the lower driver's answer stays
    EXPECT_EQ (caps.DeviceState[PowerSystemWorking], PowerDeviceD0); // as the bus filled it
}

TEST_F (KernelDevice, SurpriseRemovalDisablesTheInterfaceAndTearsDown)
{
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    ASSERT_EQ (sim::enabledDeviceInterfaces (kInterface).size(), 1u);
    rig.detach (port);
    EXPECT_TRUE (sim::hasDebugLine ("IRP_MN_SURPRISE_REMOVAL"));
    EXPECT_TRUE (sim::hasDebugLine ("SURPRISE_REMOVE exit status:00000000"));
    EXPECT_TRUE (sim::hasDebugLine ("QVKernelDevice::enableDeviceInterface Clear symbolic link"));
    EXPECT_TRUE (sim::hasDebugLine ("**IRP_MN_REMOVE_DEVICE**"));
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kInterface).empty());
    EXPECT_FALSE (deviceListed (rig.driver(), fdo));
}

TEST_F (KernelDevice, RemovalWaitsForTheLastCloseWithoutATimeout)
{
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "\\IO_ASIO", &file), STATUS_SUCCESS);
    int64_t before = rig.clock().interruptTime();
    EXPECT_EQ (sim::removeDevice (rig.physicalDevice (port)), STATUS_SUCCESS);
    // Still there while the file is open; no time passed waiting for it.
    EXPECT_TRUE (deviceListed (rig.driver(), fdo));
    EXPECT_TRUE (kd->removed());
    EXPECT_EQ (kd->ioCount(), 1);
    EXPECT_EQ (rig.clock().interruptTime(), before);
    EXPECT_FALSE (sim::hasDebugLine ("MainThread:"));
    rig.close (file);
    EXPECT_TRUE (sim::hasDebugLine ("MainThread:"));
    EXPECT_FALSE (deviceListed (rig.driver(), fdo));
}

TEST_F (KernelDevice, RemovalWithNothingOutstandingTearsDownAtOnce)
{
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    EXPECT_EQ (sim::removeDevice (rig.physicalDevice (port)), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("Thread terminate requested"));
    EXPECT_FALSE (deviceListed (rig.driver(), fdo));
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kInterface).empty());
}

TEST_F (KernelDevice, RequestsAfterRemovalAreRefused)
{
    plug();
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "", &file), STATUS_SUCCESS);
    PDEVICE_OBJECT fdo = kd->deviceObject();
    ASSERT_EQ (sim::removeDevice (rig.physicalDevice (port)), STATUS_SUCCESS);
    sim::clearDebugLines();
    EXPECT_EQ (rig.sendTo (fdo, IRP_MJ_INTERNAL_DEVICE_CONTROL, 0, nullptr, 0x220013), STATUS_DEVICE_REMOVED);
    EXPECT_TRUE (sim::hasDebugLine ("ALERT QVKernelDevice::onInternalIrp called while device is marked as removed"));
    rig.close (file);
    EXPECT_FALSE (deviceListed (rig.driver(), fdo));
}

// Power ---------------------------------------------------------------------------------------------

TEST_F (KernelDevice, SystemSleepAsksForD3AndCompletesWithItsStatus)
{
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    EXPECT_EQ (rig.sendPower (port, SystemPowerState, PowerSystemSleeping3), STATUS_SUCCESS);
    EXPECT_EQ (kd->devicePowerState(), 4u);
    EXPECT_TRUE (kd->powerDown());
    EXPECT_EQ (sim::reportedDevicePower (fdo), PowerDeviceD3);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::stopStream called from QVKernelDevice::PwrSetDevicePowerState"));
    EXPECT_EQ (kd->ioCount(), 2); // held while in a low-power state
    // A powered-down kernel device takes no opens.
    PFILE_OBJECT file = nullptr;
    EXPECT_EQ (rig.open (port, "", &file), STATUS_UNSUCCESSFUL);
    EXPECT_TRUE (sim::hasDebugLine ("ALERT QVKernelDevice::onCreate called while power down"));

    // Back to work: D0, then one port cycle from the work thread, and a new kernel device.
    EXPECT_EQ (rig.sendPower (port, SystemPowerState, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_TRUE (sim::hasDebugLine ("QVKernelDevice::PwrPowerIrp_CompletionToD0"));
    QVKernelDevice* fresh = rig.waitForNewKernelDevice (port, kd);
    ASSERT_NE (fresh, nullptr);
    EXPECT_EQ (sim::countDebugLines ("before IoCallDriver cycle port"), 1u);
    EXPECT_TRUE (sim::hasDebugLine ("DO_WORK_CYCLE_PORT after D0"));
    EXPECT_TRUE (sim::hasDebugLine ("IoCallDriver cycle port returned :00000000"));
    EXPECT_FALSE (fresh->powerDown());
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST_F (KernelDevice, WorkingStateInD0PassesDown)
{
    plug();
    sim::clearDebugLines();
    EXPECT_EQ (rig.sendPower (port, SystemPowerState, PowerSystemWorking), STATUS_SUCCESS);
    EXPECT_FALSE (sim::hasDebugLine ("PoCallDriver(m_pLowerDriver, pIrp) returned"));
    EXPECT_EQ (kd->ioCount(), 1);
}

TEST_F (KernelDevice, D2HoldsOneCountUntilD0)
{
    plug();
    EXPECT_EQ (rig.sendPower (port, DevicePowerState, PowerDeviceD2), STATUS_SUCCESS);
    EXPECT_EQ (kd->ioCount(), 2);
    EXPECT_FALSE (kd->powerDown());
    EXPECT_FALSE (sim::hasDebugLine ("QVDevice::stopStream called from QVKernelDevice::PwrSetDevicePowerState"));
    EXPECT_EQ (kd->devicePowerState(), 3u);
    // Without the work thread the port cycle after D0 is dropped (logged), so the count is ours to see.
    kd->workThread().terminate();
    EXPECT_EQ (rig.sendPower (port, DevicePowerState, PowerDeviceD0), STATUS_SUCCESS);
    EXPECT_EQ (kd->devicePowerState(), 1u);
    EXPECT_EQ (kd->ioCount(), 1);
    EXPECT_TRUE (sim::hasDebugLine ("KernelThread::queueCmd(char iCode:1) - atomicRead(&mState) != THREAD_STATE_RUNNING"));
}

TEST_F (KernelDevice, D0CompletionAtDispatchLevelOnlyQueuesTheCycle)
{
    plug();
    // The completion may run at DISPATCH_LEVEL: it must not wait there.
    sim::clearBugChecks();
    EXPECT_EQ (rig.sendPower (port, DevicePowerState, PowerDeviceD3), STATUS_SUCCESS);
    {
        sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        // A request sent at DISPATCH_LEVEL completes inline in the simulated bus.
        PDEVICE_OBJECT top = IoGetAttachedDeviceReference (rig.physicalDevice (port));
        PIRP irp = IoAllocateIrp (top->StackSize, FALSE);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
        next->MajorFunction = IRP_MJ_POWER;
        next->MinorFunction = IRP_MN_SET_POWER;
        next->Parameters.Power.Type = DevicePowerState;
        next->Parameters.Power.State.DeviceState = PowerDeviceD0;
        // The dispatch routine runs unlocked here (logged), the completion only queues work.
        IoSetCompletionRoutine (
            irp, [] (PDEVICE_OBJECT, PIRP, PVOID) -> NTSTATUS { return STATUS_MORE_PROCESSING_REQUIRED; }, nullptr, TRUE, TRUE, TRUE);
        IoCallDriver (top, irp);
        IoFreeIrp (irp);
        ObDereferenceObject (top);
    }
    EXPECT_TRUE (sim::hasDebugLine ("ASSERT KeDispatchLock::lock - IRQ Level is:2 caller:Dispatch_ProcessPowerIrp::action::power"));
    EXPECT_TRUE (sim::hasDebugLine ("KernelThread::queueCmd cmd:1 from:QVKernelDevice::PwrPowerIrp_CompletionToD0"));
    EXPECT_TRUE (sim::bugChecks().empty()) << sim::bugChecks().front();
    ASSERT_NE (rig.waitForNewKernelDevice (port, kd), nullptr);
}

TEST_F (KernelDevice, TheWorkThreadReleasingTheLastCountTearsDownOnAThreadOfItsOwn)
{
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    sim::waitForPnpWork(); // the removal below takes the manager's lock: its thread must not wait for ours
    // The work thread waits for the lock we hold (without a count of our own) while the device is
    // removed under it: its release is the last.
    DispatchMutexHold holder (kd, "test holder");
    ASSERT_TRUE (kd->workThread().queueCmd (0, "test"));
    ASSERT_TRUE (tltest::waitUntil (
        [] { return sim::hasDebugLine ("(QVKernelDevice::onThreadWork) - Mutex appears to be locked by:test holder"); }, kWaitMs));
    ASSERT_EQ (sim::removeDevice (rig.physicalDevice (port)), STATUS_SUCCESS); // the lock is ours: it nests
    EXPECT_TRUE (deviceListed (rig.driver(), fdo));
    EXPECT_EQ (kd->ioCount(), 1); // only the work thread's request
    holder.release();
    // Torn down inline, the work thread would wait for its own end.
    EXPECT_TRUE (tltest::waitUntil ([&] { return !deviceListed (rig.driver(), fdo); }, kWaitMs));
    EXPECT_TRUE (sim::hasDebugLine ("MainThread:"));
}

TEST_F (KernelDevice, ARemovalRepeatedBeforeTheTearDownKeepsTheCount)
{
    // A removed device stays attached until its last file closes; the unplug that follows sends a
    // removal again, which must not give up the base reference a second time.
    plug();
    PDEVICE_OBJECT fdo = kd->deviceObject();
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (rig.open (port, "\\IO_ASIO", &file), STATUS_SUCCESS);
    ASSERT_EQ (sim::removeDevice (rig.physicalDevice (port)), STATUS_SUCCESS);
    EXPECT_EQ (kd->ioCount(), 1);
    sim::clearDebugLines();
    EXPECT_TRUE (rig.detach (port));
    EXPECT_TRUE (sim::hasDebugLine ("ALERT QVKernelDevice::removeDevice called for a removed device"));
    EXPECT_EQ (kd->ioCount(), 1);
    EXPECT_TRUE (deviceListed (rig.driver(), fdo));
    rig.close (file);
    EXPECT_FALSE (deviceListed (rig.driver(), fdo));
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST_F (KernelDevice, BusRelationsWaitForTheEndOfASetup)
{
    rig.setDword ("", "DRIVERSETUPACTIVE", 1);
    plug();
    IO_STACK_LOCATION p {};
    p.Parameters.QueryDeviceRelations.Type = BusRelations;
    sim::clearDebugLines();
    sim::sendPnp (rig.physicalDevice (port), IRP_MN_QUERY_DEVICE_RELATIONS, &p);
    EXPECT_TRUE (sim::hasDebugLine ("IRP_MN_QUERY_DEVICE_RELATIONS Setup:1"));
    EXPECT_TRUE (sim::hasDebugLine ("...No Subdevices - mDriverSetupActive is true"));
    EXPECT_EQ (kd->driverSetupActive(), 1u);
    // The installer asks for a re-enumeration: the set-up ends and the value is reset.
    rig.setDword ("", "DRIVERSETUP_REENUM", 1);
    sim::clearDebugLines();
    ULONG_PTR information = 0;
    sim::sendPnp (rig.physicalDevice (port), IRP_MN_QUERY_DEVICE_RELATIONS, &p, &information);
    EXPECT_EQ (kd->driverSetupActive(), 0u);
    // The children are reported now: the MIDI child, then the system audio child.
    auto* relations = reinterpret_cast<PDEVICE_RELATIONS> (information);
    ASSERT_NE (relations, nullptr);
    ASSERT_EQ (relations->Count, 2u);
    ASSERT_NE (kd->midiSubDevice(), nullptr);
    EXPECT_EQ (relations->Objects[0], static_cast<MidiSubDevice*> (kd->midiSubDevice())->deviceObject());
    ASSERT_NE (kd->audioSubDevice (0), nullptr);
    EXPECT_EQ (relations->Objects[1], static_cast<AudioSubDevice*> (kd->audioSubDevice (0))->deviceObject());
    for (ULONG i = 0; i < relations->Count; ++i)
        ObDereferenceObject (relations->Objects[i]);
    ExFreePool (relations);
    uint32_t v = 9;
    EXPECT_TRUE (rig.getDword ("", "DRIVERSETUP_REENUM", &v));
    EXPECT_EQ (v, 0u);
    EXPECT_EQ (kd->ioCount(), 1);
}
