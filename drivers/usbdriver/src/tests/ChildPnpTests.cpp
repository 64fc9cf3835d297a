// The answers of the two children to the Plug and Play requests that change nothing, request by
// request; a request the child leaves alone keeps the status it came with.
#include "AudioSubDevice.h"
#include "MidiSubDevice.h"
#include "UsbDriverRig.h"

#include <gtest/gtest.h>

#include <string>

namespace sim = kernel::sim;

namespace
{
// The status a request carries before a driver answers it.
constexpr NTSTATUS kUnanswered = STATUS_INVALID_DEVICE_REQUEST;

// Returning STATUS_MORE_PROCESSING_REQUIRED stops the I/O manager's completion work, so the
// request stays with sendPnp, which still reads its status and frees it.
NTSTATUS signalDone (PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent (static_cast<PKEVENT> (context), 0, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends one request synchronously and returns its final status. The status is preset to
// kUnanswered, so getting that value back is how a test sees that the child left the request
// alone.
NTSTATUS sendPnp (PDEVICE_OBJECT device, UCHAR minor, ULONG_PTR* information = nullptr, BUS_QUERY_ID_TYPE idType = BusQueryDeviceID)
{
    PIRP irp = IoAllocateIrp (CCHAR (device->StackSize + 1), FALSE);
    // The event lives on this stack frame, so the function must not return before signalDone has
    // run.
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    irp->IoStatus.Status = kUnanswered;
    irp->IoStatus.Information = 0;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = minor;
    next->Parameters.QueryId.IdType = idType;
    // The three TRUE values ask for the routine on success, error and cancellation; with one
    // missing, that outcome would never set the event.
    IoSetCompletionRoutine (irp, signalDone, &done, TRUE, TRUE, TRUE);
    // Any other return means the request has already completed and signalDone has run, so there is
    // nothing to wait for.
    if (IoCallDriver (device, irp) == STATUS_PENDING)
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
    // Taken from the request because IoCallDriver may only have returned STATUS_PENDING, and read
    // before IoFreeIrp makes it invalid.
    const NTSTATUS s = irp->IoStatus.Status;
    // When the value is a pointer, freeing the request does not free what it points to; that falls
    // to the caller.
    if (information)
        *information = irp->IoStatus.Information;
    IoFreeIrp (irp);
    return s;
}

// Loads the driver, attaches one instrument and keeps the device objects of its first audio child
// and its MIDI child for the tests.
struct ChildPnp : ::testing::Test
{
    UsbDriverRig rig;
    // Stays negative until a device is attached: TearDown also runs after a failed assertion in
    // SetUp and must not detach a port that was never used.
    int port = -1;
    QVKernelDevice* kd = nullptr;
    PDEVICE_OBJECT audio = nullptr, midi = nullptr;

    void SetUp() override
    {
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        port = rig.attach ("korrim");
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        // The relations are handled by queued work, so the children are looked up only after the
        // wait.
        IoInvalidateDeviceRelations (rig.physicalDevice (port), BusRelations);
        sim::waitForPnpWork();
        auto* audioChild = static_cast<AudioSubDevice*> (kd->audioSubDevice (0));
        auto* midiChild = static_cast<MidiSubDevice*> (kd->midiSubDevice());
        ASSERT_NE (audioChild, nullptr);
        ASSERT_NE (midiChild, nullptr);
        audio = audioChild->deviceObject();
        midi = midiChild->deviceObject();
    }
    void TearDown() override
    {
        if (port >= 0)
            rig.detach (port);
        // Lets the removal finish before the driver is unloaded.
        sim::waitForPnpWork();
        EXPECT_EQ (rig.unload(), 0u);
    }
};

} // namespace

// Both children get the rows in table order on the same device objects, so whatever one request
// changed would still be in place for the next.
TEST_F (ChildPnp, RequestsThatChangeNothing)
{
    struct Row
    {
        UCHAR minor;
        NTSTATUS audio, midi;
    };
    const Row rows[] = {
        { IRP_MN_QUERY_REMOVE_DEVICE, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_CANCEL_REMOVE_DEVICE, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_QUERY_STOP_DEVICE, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_CANCEL_STOP_DEVICE, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_QUERY_INTERFACE, kUnanswered, kUnanswered },
        { IRP_MN_QUERY_CAPABILITIES, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED }, // no capabilities record
        { IRP_MN_QUERY_RESOURCES, kUnanswered, kUnanswered },
        { IRP_MN_QUERY_RESOURCE_REQUIREMENTS, kUnanswered, kUnanswered },
        { IRP_MN_FILTER_RESOURCE_REQUIREMENTS, STATUS_SUCCESS, STATUS_SUCCESS },
        { 14, kUnanswered, kUnanswered },
        { IRP_MN_READ_CONFIG, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_WRITE_CONFIG, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_EJECT, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_SET_LOCK, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_QUERY_PNP_DEVICE_STATE, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_QUERY_BUS_INFORMATION, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED },
        { IRP_MN_DEVICE_USAGE_NOTIFICATION, STATUS_SUCCESS, STATUS_SUCCESS },
        { IRP_MN_QUERY_LEGACY_BUS_INFORMATION, STATUS_NOT_SUPPORTED, STATUS_NOT_SUPPORTED },
        { IRP_MN_DEVICE_ENUMERATED, kUnanswered, kUnanswered },
        { 26, kUnanswered, kUnanswered },
    };
    for (const Row& r : rows)
    {
        // The cast makes the minor code print as a number; a UCHAR would print as a character.
        EXPECT_EQ (sendPnp (audio, r.minor), r.audio) << "audio child, minor " << int (r.minor);
        EXPECT_EQ (sendPnp (midi, r.minor), r.midi) << "MIDI child, minor " << int (r.minor);
    }
}

// The answer to an id query is a string from pool, whose address comes back in the information
// field.
TEST_F (ChildPnp, TheMidiChildsInstanceId)
{
    ULONG_PTR information = 0;
    ASSERT_EQ (sendPnp (midi, IRP_MN_QUERY_ID, &information, BusQueryInstanceID), STATUS_SUCCESS);
    ASSERT_NE (information, 0u);
    const auto* id = reinterpret_cast<const WCHAR*> (information);
    // The string is built up to the terminating zero, so the comparison covers the whole id and
    // not just a prefix.
    EXPECT_EQ (std::u16string (id), u"ID01");
    ExFreePool (reinterpret_cast<void*> (information));
}
