// Driver load and unload, request routing by device kind and the dispatch lock.
#include "DriverEntry.h"
#include "KeDispatchLock.h"
#include "UsbDriverRig.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace sim = kernel::sim;

// With DRIVERSETUPACTIVE set to 1, the load empties Parameters and Parameters\MME of their old
// values, deletes the device subkey together with the key nested in it, and then writes Check = 0
// into the three keys looped over below. The old entries have to be planted before rig.load(),
// since the cleanup runs during the load.
TEST (DriverEntry, LoadCleansUpAfterASetupAndWritesTheCheckValues)
{
    UsbDriverRig rig;
    rig.setDword ("", "DRIVERSETUPACTIVE", 1);
    rig.setDword ("Parameters", "LEN", 4);
    rig.setDword ("Parameters\\MME", "Old", 1);
    rig.setDword ("Parameters\\Parameters_1935_0008", "NUM", 3);
    rig.setDword ("Parameters\\Parameters_1935_0008\\Deep", "X", 1);
    rig.setDword ("Parameters_1935_0008", "Keep", 7); // a sibling of Parameters, not inside it
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);

    EXPECT_TRUE (sim::hasDebugLine ("***** UsbDriver (USB) 2.9.96.2 built:"));
    EXPECT_FALSE (rig.keyExists ("Parameters\\Parameters_1935_0008"));
    EXPECT_FALSE (rig.keyExists ("Parameters\\Parameters_1935_0008\\Deep"));
    // 99 is a value that is stored nowhere here, so a later 0 or 7 in v must have come from the
    // registry.
    uint32_t v = 99;
    EXPECT_FALSE (rig.getDword ("Parameters", "LEN", &v));
    EXPECT_FALSE (rig.getDword ("Parameters\\MME", "Old", &v));
    for (const char* key : { "", "Parameters", "Parameters\\MME" })
    {
        // Set again for each key; without it the 0 read from the previous key would hide a Check
        // value that was found but not copied out.
        v = 99;
        EXPECT_TRUE (rig.getDword (key, "Check", &v)) << key;
        EXPECT_EQ (v, 0u) << key;
    }
    // The sibling's name starts with the text "Parameters", so a cleanup that matched on a bare
    // name prefix instead of a whole path component would delete it too.
    EXPECT_TRUE (rig.getDword ("Parameters_1935_0008", "Keep", &v));
    EXPECT_EQ (v, 7u);
    EXPECT_EQ (rig.unload(), 0u);
    EXPECT_TRUE (sim::hasDebugLine ("UNLOAD (USB) 2.9.96.2 built:"));
}

// The counterpart of the test above: with no DRIVERSETUPACTIVE value, the same subkey and its NUM
// = 3 survive the load.
TEST (DriverEntry, WithoutASetupTheParametersStay)
{
    UsbDriverRig rig;
    rig.setDword ("Parameters\\Parameters_1935_0008", "NUM", 3);
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    uint32_t v = 0;
    EXPECT_TRUE (rig.getDword ("Parameters\\Parameters_1935_0008", "NUM", &v));
    EXPECT_EQ (v, 3u);
    EXPECT_EQ (rig.unload(), 0u);
}

// A bug check while the driver is loaded fails the running test with its code, its parameters and the
// debug lines before it, and the unload counts it beside the pool leaks.
TEST (UsbDriverRigChecks, ABugCheckFailsTheTest)
{
    // The rig lives and dies inside the block below, so the count and the report text are copied
    // out to these before it goes.
    static size_t counted;
    static std::string report;
    // The macro passes when the block produces exactly one nonfatal failure containing the quoted
    // text. A second failure, such as one for a leak, would therefore fail this test as well. The
    // second IoCompleteRequest on the same packet is what provokes the bug check.
    EXPECT_NONFATAL_FAILURE (
        {
            UsbDriverRig rig;
            if (rig.load() != STATUS_SUCCESS)
                return;
            DbgPrint ("completing one packet twice\n");
            PIRP irp = IoAllocateIrp (1, FALSE);
            irp->IoStatus.Status = STATUS_SUCCESS;
            IoCompleteRequest (irp, IO_NO_INCREMENT);
            IoCompleteRequest (irp, IO_NO_INCREMENT);
            IoFreeIrp (irp);
            counted = rig.unload();
            report = rig.bugCheckReport();
        },
        "MULTIPLE_IRP_COMPLETE_REQUESTS (IoCompleteRequest of");
    // One bug check and no leaks add up to 1. In the pattern below, \1 repeats the captured thread
    // tag, so the printed line and the bug check must come from the same thread.
    EXPECT_EQ (counted, 1u);
    // The lines before it, and the bug check itself, each after the tag of the thread that printed it.
    EXPECT_TRUE (
        std::regex_search (report, std::regex ("    \\| (t[0-9]+): completing one packet twice\n    \\| \\1: \\(the bug check\\)\n")))
        << report;
    // The record of bug checks is global and outlives the rig, so it is emptied here for the count
    // of 1 at the end to mean the new one alone.
    sim::clearBugChecks();

    // One recorded before the load is not the driver's.
    PIRP irp = IoAllocateIrp (1, FALSE);
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    IoFreeIrp (irp);
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    // The unload returns 0 although the global record still holds one entry: the rig counts what
    // was added since its own load, not the total.
    EXPECT_EQ (rig.unload(), 0u);
    EXPECT_EQ (sim::bugChecks().size(), 1u);
    sim::clearBugChecks();
}

namespace
{
// Loads the driver, attaches one instrument to get a real kernel device, and adds three bare
// device objects so that a request can be sent to every kind of target the dispatch code tells
// apart in these tests.
struct Routing : ::testing::Test
{
    UsbDriverRig rig;
    QVKernelDevice* kd = nullptr;
    PDEVICE_OBJECT unknown = nullptr, audioChild = nullptr, midiChild = nullptr, kernelDevice = nullptr;
    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        kd = rig.kernelDevice (rig.attach ("korrim"));
        ASSERT_NE (kd, nullptr);
        kernelDevice = kd->deviceObject();
        // Its extension is never filled in, and IoCreateDevice hands it out zeroed, so the
        // dispatch code finds no kernel device behind it.
        ASSERT_EQ (IoCreateDevice (rig.driver(), sizeof (KeDeviceExtension), nullptr, 0x9999, 0, FALSE, &unknown), STATUS_SUCCESS);
        // The device types of the two kinds of child.
        ASSERT_EQ (IoCreateDevice (rig.driver(), sizeof (KeDeviceExtension), nullptr, 0x8003, 0, FALSE, &audioChild), STATUS_SUCCESS);
        ASSERT_EQ (IoCreateDevice (rig.driver(), sizeof (KeDeviceExtension), nullptr, 0x8004, 0, FALSE, &midiChild), STATUS_SUCCESS);
        for (PDEVICE_OBJECT child : { audioChild, midiChild })
        {
            // A child's extension leads back to the kernel device. Size, own device object and kd
            // must be in place before the first request, because routing reads them.
            auto* h = static_cast<KeDeviceExtension*> (child->DeviceExtension);
            *h = { sizeof (KeDeviceExtension), child, kd };
        }
        // Lines printed during the load and attach must not satisfy a log check in a test body.
        sim::clearDebugLines();
    }
    void TearDown() override
    {
        // These objects were made by the fixture, so they are deleted before the unload takes its
        // count. The null check matters when an assertion in SetUp stopped it halfway, as TearDown
        // still runs then.
        for (PDEVICE_OBJECT d : { unknown, audioChild, midiChild }) // the kernel device goes with its instrument
            if (d)
                IoDeleteDevice (d);
        EXPECT_EQ (rig.unload(), 0u);
    }
};
} // namespace

TEST_F (Routing, EachKindGetsItsAnswer)
{
    struct Case
    {
        // A pointer to member, resolved with this->*c.device when the row is sent.
        PDEVICE_OBJECT Routing::*device;
        UCHAR major;
        NTSTATUS status;
        // Null means the row makes no claim about the log.
        const char* log;
    };
    const Case cases[] = {
        { &Routing::unknown, IRP_MJ_CREATE, STATUS_INVALID_PARAMETER, "ALERT Dispatch_Create with unknown device" },
        { &Routing::unknown, IRP_MJ_CLOSE, STATUS_INVALID_PARAMETER, "ALERT Dispatch_Close with unknown device" },
        { &Routing::unknown, IRP_MJ_DEVICE_CONTROL, STATUS_INVALID_PARAMETER, "ALERT Dispatch_IOCTL with unknown device" },
        { &Routing::unknown, IRP_MJ_SYSTEM_CONTROL, STATUS_INVALID_PARAMETER, "ALERT Dispatch_SysControl with unknown device" },
        { &Routing::unknown, IRP_MJ_PNP, STATUS_INVALID_PARAMETER, "ERROR: Dispatch_ProcessPnPIrp !cData.mpKernelDevice" },
        { &Routing::unknown, IRP_MJ_POWER, STATUS_INVALID_PARAMETER, nullptr },
        { &Routing::unknown, IRP_MJ_INTERNAL_DEVICE_CONTROL, STATUS_INVALID_PARAMETER, nullptr },
        { &Routing::audioChild, IRP_MJ_CREATE, STATUS_SUCCESS, "Dispatch_Create for AudioSubDevice" },
        { &Routing::audioChild, IRP_MJ_CLOSE, STATUS_SUCCESS, "Dispatch_Close for AudioSubDevice" },
        { &Routing::audioChild, IRP_MJ_DEVICE_CONTROL, STATUS_INVALID_PARAMETER, "Dispatch_IOCTL for AudioSubDevice" },
        { &Routing::audioChild, IRP_MJ_SYSTEM_CONTROL, STATUS_NOT_SUPPORTED, "Dispatch_SysControl for AudioSubDevice" },
        { &Routing::midiChild, IRP_MJ_CREATE, STATUS_SUCCESS, "Dispatch_Create for MidiSubDevice" },
        { &Routing::midiChild, IRP_MJ_DEVICE_CONTROL, STATUS_INVALID_PARAMETER, "Dispatch_IOCTL for MidiSubDevice" },
        { &Routing::midiChild, IRP_MJ_SYSTEM_CONTROL, STATUS_NOT_SUPPORTED, "Dispatch_SysControl for MidiSubDevice" },
        // The kernel device forwards it and answers with the bus driver's status.
        { &Routing::kernelDevice, IRP_MJ_SYSTEM_CONTROL, STATUS_INVALID_DEVICE_REQUEST, "Dispatch_SysControl for KernelDevice" },
    };
    for (const Case& c : cases)
    {
        // Cleared for each row, so a line left by an earlier request cannot pass for this one's.
        sim::clearDebugLines();
        ULONG_PTR information = 0;
        EXPECT_EQ (rig.sendTo (this->*c.device, c.major, 0, &information), c.status) << int (c.major);
        if (c.status != STATUS_SUCCESS)
        {
            EXPECT_EQ (information, 0u) << int (c.major); // no data with a refusal
        }
        if (c.log)
        {
            EXPECT_TRUE (sim::hasDebugLine (c.log)) << c.log;
        }
    }
    // 1 is the idle count of an attached device; a held dispatch lock raises it by one, so
    // anything above 1 here would be a lock that was not released.
    EXPECT_EQ (kd->ioCount(), 1); // every lock taken was given back
}

TEST_F (Routing, InternalRequestsPassDownUntilRemoved)
{
    // The device is still attached, so the one answer ruled out is STATUS_DEVICE_REMOVED; the
    // count after it shows that the request left no reference behind.
    EXPECT_NE (rig.sendTo (kd->deviceObject(), IRP_MJ_INTERNAL_DEVICE_CONTROL, 0, nullptr, 0x220013), STATUS_DEVICE_REMOVED);
    EXPECT_EQ (kd->ioCount(), 1);
}

// The main thread holds the lock while a second thread sends an IOCTL. The name given to lock() is
// what the waiter prints, which is how a stall can be traced to its holder.
TEST_F (Routing, ASecondThreadWaitsForTheHolderByName)
{
    KeDispatchLock holder;
    KeDispatchLock::lock (&holder, kd, "first holder");
    // The idle 1 plus 1 for the holder.
    EXPECT_EQ (kd->ioCount(), 2);
    std::thread second ([&] { rig.sendTo (kd->deviceObject(), IRP_MJ_DEVICE_CONTROL, 0); });
    // Polls in steps of 1 ms up to 5000 times, so a waiter that never reports ends in a failed
    // expectation instead of an endless loop.
    for (int i = 0; i < 5000 && !sim::hasDebugLine ("i'm waiting"); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (sim::hasDebugLine (
        "QVKernelDevice::Dispatch::_acquire (Dispatch_IOCTL) - Mutex appears to be locked by:first holder. i'm waiting..."));
    EXPECT_FALSE (sim::hasDebugLine ("done waiting"));
    // Must come before the join: the second thread cannot finish its request while this lock is
    // held.
    KeDispatchLock::unlock (&holder);
    second.join();
    EXPECT_TRUE (sim::hasDebugLine ("QVKernelDevice::Dispatch::_acquire (Dispatch_IOCTL) - done waiting"));
    EXPECT_EQ (kd->ioCount(), 1);
}

// Four misuses in turn: locking at raised IRQL, locking without a device, locking twice through
// one object, and releasing twice. The first three are logged, and the calls return normally.
TEST_F (Routing, LockMisuseIsLoggedAndNeverStopsTheCaller)
{
    {
        // Raises the level to DISPATCH_LEVEL, the 2 in the expected line, until the block ends.
        // Waiting for a mutex is not allowed at that level, so the lock is refused and holds()
        // stays false.
        sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        KeDispatchLock h;
        KeDispatchLock::lock (&h, kd, "at dispatch");
        EXPECT_FALSE (h.holds());
        EXPECT_TRUE (sim::hasDebugLine ("ASSERT KeDispatchLock::lock - IRQ Level is:2 caller:at dispatch"));
    }
    KeDispatchLock none;
    KeDispatchLock::lock (&none, nullptr, "nobody");
    EXPECT_TRUE (sim::hasDebugLine ("ERROR KeDispatchLock::lock - pKDEV is NULL"));
    KeDispatchLock twice;
    KeDispatchLock::lock (&twice, kd, "one");
    // The second call is turned away and the first hold stays, still under the name "one".
    KeDispatchLock::lock (&twice, kd, "two");
    EXPECT_TRUE (sim::hasDebugLine ("ERROR KeDispatchLock::lock - already locked by:one, called by:two"));
    DispatchData d;
    d.mpDispatchLock = &twice;
    // Unlocks through the pointer in the dispatch data and then clears that pointer, which is what
    // makes the repeated call below harmless.
    releaseDispatchLockEarly (&d);
    EXPECT_FALSE (twice.holds());
    EXPECT_EQ (d.mpDispatchLock, nullptr);
    releaseDispatchLockEarly (&d); // a second time finds nothing
    // Back to the idle count: the refused calls added nothing, and the one real hold was given
    // back once.
    EXPECT_EQ (kd->ioCount(), 1);
}
