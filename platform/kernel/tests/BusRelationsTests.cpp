// The PnP manager's bus relations: a bus invalidates its relations, the manager starts each new child
// with the driver registered for its hardware id, removes vanished ones, and removes the children
// before their parent.
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A bus with a parent device whose children come and go; the children answer their hardware id.
struct Bus
{
    // Used directly as a driver object, without loadDriver: SetUp fills in just the two dispatch
    // entries that the tests need.
    DRIVER_OBJECT driver {};
    PDEVICE_OBJECT parent = nullptr;
    // busPnp answers the relations query from this list, so a test makes a child appear or vanish
    // by editing it and invalidating. The position also gives the name in the log.
    std::vector<PDEVICE_OBJECT> children;
    std::vector<std::string> log;
    bool refuseRelations = false;
};
// Dispatch routines receive only a device and a packet, so they reach the fixture's bus through
// this pointer. It must be set before a packet can arrive and stay set until the last removal in
// TearDown.
Bus* gBus = nullptr;

// Compares pointers without reading through them, so a device that has left the list can still be
// passed; it comes out as "gone".
const char* nameOf (PDEVICE_OBJECT d)
{
    for (size_t i = 0; i < gBus->children.size(); ++i)
        if (gBus->children[i] == d)
            return i == 0 ? "child0" : i == 1 ? "child1" : "child";
    return d == gBus->parent ? "parent" : "gone";
}

// Serves the parent and the children alike, telling them apart by comparing with gBus->parent. A
// request that matches no branch completes with the status it arrived with.
NTSTATUS busPnp (PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    NTSTATUS status = irp->IoStatus.Status;
    if (device == gBus->parent && s->MinorFunction == IRP_MN_QUERY_DEVICE_RELATIONS &&
        s->Parameters.QueryDeviceRelations.Type == BusRelations)
    {
        if (gBus->refuseRelations)
            status = STATUS_INSUFFICIENT_RESOURCES;
        else
        {
            size_t n = gBus->children.size();
            // The answer must come from pool because the block passes to whoever sent the query,
            // which frees it. DEVICE_RELATIONS already holds one pointer, so the size is also
            // enough for an empty list.
            auto* r = static_cast<PDEVICE_RELATIONS> (
                ExAllocatePoolWithTag (PagedPool, sizeof (DEVICE_RELATIONS) + sizeof (PDEVICE_OBJECT) * n, poolTag ("BRel")));
            r->Count = ULONG (n);
            for (size_t i = 0; i < n; ++i)
            {
                // Each device in the answer carries a reference that the receiver of the list
                // drops; without it the drop would take away a reference someone else relies on.
                ObReferenceObject (gBus->children[i]);
                r->Objects[i] = gBus->children[i];
            }
            irp->IoStatus.Information = reinterpret_cast<ULONG_PTR> (r);
            status = STATUS_SUCCESS;
        }
    }
    else if (device != gBus->parent && s->MinorFunction == IRP_MN_QUERY_ID)
    {
        const std::u16string id = s->Parameters.QueryId.IdType == BusQueryHardwareIDs ? u"USB\\VID_1935&PID_0008&MI_03" : u"7";
        // Hardware ids are a list of strings closed by an extra zero, hence two terminators. The
        // id "7" takes (1 + 2) * 2 = 6 bytes and simply leaves its second zero unused.
        auto* text = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, (id.size() + 2) * 2, poolTag ("BId ")));
        std::memcpy (text, id.data(), id.size() * 2);
        text[id.size()] = text[id.size() + 1] = 0;
        irp->IoStatus.Information = reinterpret_cast<ULONG_PTR> (text);
        status = STATUS_SUCCESS;
    }
    else if (s->MinorFunction == IRP_MN_START_DEVICE || s->MinorFunction == IRP_MN_REMOVE_DEVICE ||
             s->MinorFunction == IRP_MN_SURPRISE_REMOVAL || s->MinorFunction == IRP_MN_QUERY_REMOVE_DEVICE)
    {
        // The name is looked up when the packet arrives, so a child already taken off the list is
        // logged as "remove gone". Surprise removals and queries succeed without a log entry.
        if (s->MinorFunction == IRP_MN_REMOVE_DEVICE)
            gBus->log.push_back (std::string ("remove ") + nameOf (device));
        status = STATUS_SUCCESS;
    }
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS completePower (PDEVICE_OBJECT, PIRP irp)
{
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

// The child's function driver: a device on each child that passes Plug and Play down.
struct Function
{
    PDEVICE_OBJECT lower;
};
// Shared by the function devices on all children, so an entry tells what happened but not to which
// child.
std::vector<std::string> gFunctionLog;

// Logs start on the way down, before the bus has answered, and remove on the way back up. The
// minor code and the lower device are read first because the packet may no longer exist once
// IoCallDriver returns.
NTSTATUS functionPnp (PDEVICE_OBJECT device, PIRP irp)
{
    auto* f = static_cast<Function*> (device->DeviceExtension);
    const UCHAR minor = IoGetCurrentIrpStackLocation (irp)->MinorFunction;
    PDEVICE_OBJECT lower = f->lower;
    if (minor == IRP_MN_START_DEVICE)
        gFunctionLog.push_back ("start");
    IoSkipCurrentIrpStackLocation (irp);
    NTSTATUS status = IoCallDriver (lower, irp);
    // The lower driver handles the removal first; then the device is detached and deleted. The
    // extension goes with the device, so nothing may use f after this.
    if (minor == IRP_MN_REMOVE_DEVICE)
    {
        gFunctionLog.push_back ("remove");
        IoDetachDevice (lower);
        IoDeleteDevice (device);
    }
    return status;
}

NTSTATUS functionPower (PDEVICE_OBJECT device, PIRP irp)
{
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (static_cast<Function*> (device->DeviceExtension)->lower, irp);
}

NTSTATUS functionAdd (PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    PDEVICE_OBJECT fdo = nullptr;
    NTSTATUS status = IoCreateDevice (driver, sizeof (Function), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &fdo);
    if (!NT_SUCCESS (status))
        return status;
    // The attach returns the device that was on top until now, which is where functionPnp and
    // functionPower send their packets. It has to be stored before the device is opened to
    // requests by clearing the initializing flag.
    static_cast<Function*> (fdo->DeviceExtension)->lower = IoAttachDeviceToDeviceStack (fdo, pdo);
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    gFunctionLog.push_back ("add");
    return STATUS_SUCCESS;
}

NTSTATUS functionEntry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->DriverExtension->AddDevice = functionAdd;
    driver->MajorFunction[IRP_MJ_PNP] = functionPnp;
    driver->MajorFunction[IRP_MJ_POWER] = functionPower;
    return STATUS_SUCCESS;
}

// Sets up one parent device and a loaded function driver that is not yet registered for any
// hardware id. Each test registers its own pattern, adds children and calls invalidate.
class PnpBusRelations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBus = &bus;
        gFunctionLog.clear();
        // Taken before the first device is created, so that TearDown counts the blocks left over
        // from this test alone.
        mark = kernel::sim::poolMark();
        bus.driver.MajorFunction[IRP_MJ_PNP] = busPnp;
        bus.driver.MajorFunction[IRP_MJ_POWER] = completePower;
        ASSERT_EQ (IoCreateDevice (&bus.driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &bus.parent), STATUS_SUCCESS);
        bus.parent->Flags &= ~DO_DEVICE_INITIALIZING;
        ASSERT_EQ (kernel::sim::loadDriver ("ChildDriver", functionEntry, &function), STATUS_SUCCESS);
    }
    void TearDown() override
    {
        // Some tests have already removed the parent, so the status is not checked here.
        kernel::sim::removeDevice (bus.parent);
        // Work still queued for the manager's thread may refer to the devices, so it has to finish
        // before they are deleted.
        kernel::sim::waitForPnpWork();
        // busPnp answers a removal without deleting the device, so the bus's devices are deleted
        // here. A test that takes a child off the list must delete it itself.
        for (PDEVICE_OBJECT c : bus.children)
            IoDeleteDevice (c);
        IoDeleteDevice (bus.parent);
        kernel::sim::unregisterHardwareDriver (function);
        kernel::sim::unloadDriver (function);
        EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());
        EXPECT_EQ (kernel::sim::liveDeviceObjectCount(), 0);
        gBus = nullptr;
    }
    PDEVICE_OBJECT addChild()
    {
        PDEVICE_OBJECT c = nullptr;
        EXPECT_EQ (IoCreateDevice (&bus.driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &c), STATUS_SUCCESS);
        c->Flags &= ~DO_DEVICE_INITIALIZING;
        bus.children.push_back (c);
        return c;
    }
    // Waiting for the manager's thread makes the call synchronous, so a test can check the logs
    // straight afterwards.
    void invalidate()
    {
        IoInvalidateDeviceRelations (bus.parent, BusRelations);
        kernel::sim::waitForPnpWork();
    }
    Bus bus;
    PDRIVER_OBJECT function = nullptr;
    uint64_t mark = 0;
};

} // namespace

TEST_F (PnpBusRelations, NewChildStartsWithItsDriverAndAVanishedOneIsRemoved)
{
    // Registered in lower case while busPnp reports upper case, so the match has to ignore case.
    kernel::sim::registerHardwareDriver ("usb\\vid_1935&pid_0008&mi_03", function);
    PDEVICE_OBJECT child = addChild();
    invalidate();
    EXPECT_EQ (gFunctionLog, (std::vector<std::string> { "add", "start" }));
    EXPECT_EQ (kernel::sim::childDevices (bus.parent), std::vector<PDEVICE_OBJECT> { child });
    EXPECT_NE (child->AttachedDevice, nullptr);
    // A second look at the same children changes nothing.
    invalidate();
    EXPECT_EQ (gFunctionLog.size(), 2u);
    bus.children.clear();
    invalidate();
    EXPECT_EQ (gFunctionLog.back(), "remove");
    // The list was emptied before the removal arrived, so nameOf no longer finds the child.
    EXPECT_EQ (bus.log, (std::vector<std::string> { "remove gone" }));
    EXPECT_TRUE (kernel::sim::childDevices (bus.parent).empty());
    IoDeleteDevice (child);
}

TEST_F (PnpBusRelations, ChildrenGoBeforeTheirParent)
{
    kernel::sim::registerHardwareDriver ("USB\\VID_1935&PID_*", function);
    addChild();
    addChild();
    invalidate();
    ASSERT_EQ (kernel::sim::childDevices (bus.parent).size(), 2u);
    kernel::sim::surpriseRemoveDevice (bus.parent);
    // Children are removed in list order, the parent last.
    EXPECT_EQ (bus.log, (std::vector<std::string> { "remove child0", "remove child1", "remove parent" }));
    EXPECT_EQ (std::count (gFunctionLog.begin(), gFunctionLog.end(), "remove"), 2);
}

TEST_F (PnpBusRelations, ChildWithoutADriverOrARefusedQueryStartsNothing)
{
    // The bus reports VID_1935, so this pattern does not match and the child gets no driver.
    kernel::sim::registerHardwareDriver ("USB\\VID_2A1B&PID_*", function);
    addChild();
    invalidate();
    EXPECT_TRUE (gFunctionLog.empty());
    EXPECT_TRUE (kernel::sim::childDevices (bus.parent).empty());
    // Now the pattern would match, which leaves the refused query as the only reason for nothing
    // to start.
    kernel::sim::unregisterHardwareDriver (function);
    kernel::sim::registerHardwareDriver ("USB\\VID_1935&PID_0008&MI_03", function);
    bus.refuseRelations = true;
    invalidate();
    EXPECT_TRUE (gFunctionLog.empty());
}

TEST_F (PnpBusRelations, OrderlyRemovalOfTheParentRemovesItsChildrenFirst)
{
    kernel::sim::registerHardwareDriver ("USB\\VID_1935&PID_0008&MI_03", function);
    addChild();
    invalidate();
    ASSERT_EQ (kernel::sim::removeDevice (bus.parent), STATUS_SUCCESS);
    EXPECT_EQ (bus.log, (std::vector<std::string> { "remove child0", "remove parent" }));
    EXPECT_TRUE (kernel::sim::childDevices (bus.parent).empty());
}

// A device deleted right after it invalidated its relations, as a bus device that leaves at once: the
// manager's thread, holding the queued reference, finds it being deleted (asked or not, as it comes)
// and frees it with that reference.
TEST_F (PnpBusRelations, ADeviceDeletedRightAfterItsInvalidationIsFreedByTheManager)
{
    const int live = kernel::sim::liveDeviceObjectCount();
    // Whether the manager's thread gets to the device before or after the delete depends on
    // timing, so the sequence is repeated.
    for (int i = 0; i < 20; ++i)
    {
        PDEVICE_OBJECT leaving = nullptr;
        ASSERT_EQ (IoCreateDevice (&bus.driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &leaving), STATUS_SUCCESS);
        leaving->Flags &= ~DO_DEVICE_INITIALIZING;
        IoInvalidateDeviceRelations (leaving, BusRelations);
        IoDeleteDevice (leaving);
        kernel::sim::waitForPnpWork();
        EXPECT_EQ (kernel::sim::liveDeviceObjectCount(), live);
    }
    EXPECT_TRUE (bus.log.empty());
}
