/*
 * Checks the simulated I/O manager by sending packets through small drivers and comparing what
 * they record with what is expected. The fixture tests start a device stack of two drivers:
 * requests enter at the upper one, go down to the lower one, and completions come back up through
 * countUp. The drivers report through the globals gHeld, gUpperCompletions and gPnp, which the
 * fixture resets before each of its tests. The remaining tests work without the fixture: some send
 * or cancel packets they allocate themselves, some run threads against one device or driver, and
 * the last ones cover memory mappings and event handles per process.
 */
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kernel;

namespace
{

// A lower driver that completes "echo" requests at once and keeps "hold" requests pending with a
// cancel routine; an upper driver that forwards everything and counts completions on its way up.
constexpr ULONG kEcho = CTL_CODE (FILE_DEVICE_UNKNOWN, 1, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr ULONG kHold = CTL_CODE (FILE_DEVICE_UNKNOWN, 2, METHOD_BUFFERED, FILE_ANY_ACCESS);
constexpr ULONG kProbe = CTL_CODE (FILE_DEVICE_UNKNOWN, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);

// The packet that lowerControl left pending. There is one slot, so a test must finish one held
// request before it sends the next.
PIRP gHeld = nullptr;
int gUpperCompletions = 0;
// What the upper driver saw, in order: names of opened files, minor codes of Plug and Play
// requests and system power states.
std::vector<std::string> gPnp;

// Entered with the cancel spin lock held and the previous level saved in the packet. The lock must
// be released before the completion, which runs other drivers' routines.
void cancelHeld (PDEVICE_OBJECT, PIRP irp)
{
    IoReleaseCancelSpinLock (irp->CancelIrql);
    gHeld = nullptr;
    irp->IoStatus.Status = STATUS_CANCELLED;
    irp->IoStatus.Information = 0;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
}

// Any control code other than kHold and kProbe is handled as an echo, which lets a test send a
// packet with no code set.
NTSTATUS lowerControl (PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    if (s->Parameters.DeviceIoControl.IoControlCode == kHold)
    {
        // A packet for which STATUS_PENDING is returned must be marked pending too. The cancel
        // routine is set last: from then on a cancel may complete the packet, and storing gHeld
        // later would overwrite the null that cancelHeld wrote.
        IoMarkIrpPending (irp);
        gHeld = irp;
        IoSetCancelRoutine (irp, cancelHeld);
        return STATUS_PENDING;
    }
    if (s->Parameters.DeviceIoControl.IoControlCode == kProbe)
    {
        // The caller's own buffer, as a driver locks it for a "caller's buffer" request.
        PMDL mdl = IoAllocateMdl (irp->UserBuffer, s->Parameters.DeviceIoControl.OutputBufferLength, FALSE, FALSE, irp);
        NTSTATUS status = STATUS_SUCCESS;
        // A failed probe is raised as an exception, not returned. It is turned into a status here
        // so that the packet is completed on both paths.
        try
        {
            MmProbeAndLockPages (mdl, irp->RequestorMode, IoWriteAccess);
            MmUnlockPages (mdl);
        }
        catch (const kernel::NtException& e)
        {
            status = e.status;
        }
        IoFreeMdl (mdl);
        irp->IoStatus.Status = status;
        irp->IoStatus.Information = 0;
        IoCompleteRequest (irp, IO_NO_INCREMENT);
        return status;
    }
    // A buffered request uses one system buffer for input and output, so the bytes are changed in
    // place. Taking the smaller length keeps the loop inside both: 4 bytes in and room for 8 out
    // give n = 4.
    auto* b = static_cast<UCHAR*> (irp->AssociatedIrp.SystemBuffer);
    ULONG n = std::min (s->Parameters.DeviceIoControl.InputBufferLength, s->Parameters.DeviceIoControl.OutputBufferLength);
    for (ULONG i = 0; i < n; ++i)
        b[i] = UCHAR (b[i] + 1);
    irp->IoStatus.Status = STATUS_SUCCESS;
    // For a buffered request this is the number of bytes copied back to the caller, not just a
    // report.
    irp->IoStatus.Information = n;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

// Only these four requests are answered. Others complete with the status they came with, which is
// how a stop query comes back as not supported.
NTSTATUS lowerPnp (PDEVICE_OBJECT, PIRP irp)
{
    NTSTATUS status = irp->IoStatus.Status;
    UCHAR minor = IoGetCurrentIrpStackLocation (irp)->MinorFunction;
    if (minor == IRP_MN_START_DEVICE || minor == IRP_MN_REMOVE_DEVICE || minor == IRP_MN_SURPRISE_REMOVAL ||
        minor == IRP_MN_QUERY_REMOVE_DEVICE)
        status = STATUS_SUCCESS;
    irp->IoStatus.Status = status;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS lowerPower (PDEVICE_OBJECT, PIRP irp)
{
    PoStartNextPowerIrp (irp);
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

NTSTATUS lowerEntry (PDRIVER_OBJECT d, PUNICODE_STRING)
{
    d->MajorFunction[IRP_MJ_DEVICE_CONTROL] = lowerControl;
    d->MajorFunction[IRP_MJ_PNP] = lowerPnp;
    d->MajorFunction[IRP_MJ_POWER] = lowerPower;
    return STATUS_SUCCESS;
}

const GUID kClass = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// The upper device's extension. pdo identifies the device for which the interface is registered,
// while lower is the next device down and takes the forwarded packets; in these tests they are the
// same device.
struct Upper
{
    PDEVICE_OBJECT lower;
    PDEVICE_OBJECT pdo;
    // The buffer is allocated when the interface is registered at start and belongs to the driver,
    // which frees it on removal.
    UNICODE_STRING link;
};

// When the lower driver left the packet pending, upperForward returned STATUS_PENDING as well, so
// this driver's own stack location must carry the pending mark too.
NTSTATUS countUp (PDEVICE_OBJECT, PIRP irp, PVOID)
{
    ++gUpperCompletions;
    if (irp->PendingReturned)
        IoMarkIrpPending (irp);
    return STATUS_CONTINUE_COMPLETION;
}

// The location is copied, not skipped, because the completion routine needs a location of its own
// below this driver's. The three TRUE values call countUp on success, error and cancel.
NTSTATUS upperForward (PDEVICE_OBJECT device, PIRP irp)
{
    auto* u = static_cast<Upper*> (device->DeviceExtension);
    IoCopyCurrentIrpStackLocationToNext (irp);
    IoSetCompletionRoutine (irp, countUp, nullptr, TRUE, TRUE, TRUE);
    return IoCallDriver (u->lower, irp);
}

// Completes the request here without passing it down; the lower driver has no entry for these
// requests. FileName.Length counts bytes, so it is halved to get characters.
NTSTATUS upperCreateClose (PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    if (s->MajorFunction == IRP_MJ_CREATE)
        gPnp.push_back ("create " + sim::toUtf8 (s->FileObject->FileName.Buffer, s->FileObject->FileName.Length / 2));
    irp->IoStatus.Status = STATUS_SUCCESS;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return STATUS_SUCCESS;
}

NTSTATUS upperPnp (PDEVICE_OBJECT device, PIRP irp)
{
    auto* u = static_cast<Upper*> (device->DeviceExtension);
    UCHAR minor = IoGetCurrentIrpStackLocation (irp)->MinorFunction;
    // Logged as the plain minor code: 0 is start, 1 query remove, 2 remove, 5 query stop, 6 cancel
    // stop and 23 surprise removal.
    gPnp.push_back ("pnp " + std::to_string (minor));
    if (minor == IRP_MN_START_DEVICE)
    {
        IoRegisterDeviceInterface (u->pdo, &kClass, nullptr, &u->link);
        IoSetDeviceInterfaceState (&u->link, TRUE);
    }
    if (minor == IRP_MN_REMOVE_DEVICE)
    {
        // The interface is withdrawn by its name, so the name's buffer can be freed only after
        // this call.
        IoSetDeviceInterfaceState (&u->link, FALSE);
        ExFreePool (u->link.Buffer);
        // No completion routine is needed here, so the location is skipped and countUp does not
        // see the removal.
        IoSkipCurrentIrpStackLocation (irp);
        NTSTATUS status = IoCallDriver (u->lower, irp);
        // u lives in the device's extension, so the detach has to come before the delete.
        IoDetachDevice (u->lower);
        IoDeleteDevice (device);
        return status;
    }
    return upperForward (device, irp);
}

NTSTATUS upperPower (PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION s = IoGetCurrentIrpStackLocation (irp);
    // The number is the value of the enumeration, not the name of the sleep state:
    // PowerSystemWorking is 1 and PowerSystemSleeping3 is 4, so "power S4" stands for sleeping
    // state 3. Device power requests are not logged.
    if (s->Parameters.Power.Type == SystemPowerState)
        gPnp.push_back ("power S" + std::to_string (int (s->Parameters.Power.State.SystemState)));
    // Must be called while this driver's stack location is still the current one, so before the
    // skip.
    PoStartNextPowerIrp (irp);
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (static_cast<Upper*> (device->DeviceExtension)->lower, irp);
}

NTSTATUS upperAdd (PDRIVER_OBJECT d, PDEVICE_OBJECT pdo)
{
    PDEVICE_OBJECT fdo;
    NTSTATUS status = IoCreateDevice (d, sizeof (Upper), nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &fdo);
    if (!NT_SUCCESS (status))
        return status;
    auto* u = static_cast<Upper*> (fdo->DeviceExtension);
    u->pdo = pdo;
    u->lower = IoAttachDeviceToDeviceStack (fdo, pdo);
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

NTSTATUS upperEntry (PDRIVER_OBJECT d, PUNICODE_STRING)
{
    d->MajorFunction[IRP_MJ_CREATE] = upperCreateClose;
    d->MajorFunction[IRP_MJ_CLOSE] = upperCreateClose;
    d->MajorFunction[IRP_MJ_CLEANUP] = upperCreateClose;
    d->MajorFunction[IRP_MJ_DEVICE_CONTROL] = upperForward;
    d->MajorFunction[IRP_MJ_PNP] = upperPnp;
    d->MajorFunction[IRP_MJ_POWER] = upperPower;
    d->DriverExtension->AddDevice = upperAdd;
    return STATUS_SUCCESS;
}

// Loads both drivers and creates the bottom device; each test starts the stack itself with an
// instance id of its own.
struct IoFixture : ::testing::Test
{
    PDRIVER_OBJECT bus = nullptr, function = nullptr;
    PDEVICE_OBJECT pdo = nullptr;
    // Interface paths in the order of their changes, with true for an arrival and false for a
    // withdrawal.
    std::vector<std::pair<std::string, bool>> changes;
    int listener = 0;

    void SetUp() override
    {
        gHeld = nullptr;
        gUpperCompletions = 0;
        gPnp.clear();
        ASSERT_EQ (sim::loadDriver ("bus", lowerEntry, &bus), STATUS_SUCCESS);
        ASSERT_EQ (sim::loadDriver ("fn", upperEntry, &function), STATUS_SUCCESS);
        ASSERT_EQ (IoCreateDevice (bus, 0, nullptr, FILE_DEVICE_BUS_EXTENDER, 0, FALSE, &pdo), STATUS_SUCCESS);
        listener = sim::addDeviceInterfaceListener ([this] (const sim::DeviceInterface& i, bool arrived)
                                                    { changes.emplace_back (i.path, arrived); });
    }
    void TearDown() override
    {
        // The listener captures this fixture, so it is removed before anything below can report a
        // change to it.
        sim::removeDeviceInterfaceListener (listener);
        // Null when SetUp failed before creating the device. lowerPnp does not delete it on
        // removal, so it is deleted here, before its driver is unloaded.
        if (pdo)
            IoDeleteDevice (pdo);
        sim::unloadDriver (function);
        sim::unloadDriver (bus);
        EXPECT_EQ (sim::liveIrpCount(), 0);
    }
};

TEST_F (IoFixture, StartPublishesInterfaceAndRemovalWithdrawsIt)
{
    ASSERT_EQ (sim::startDevice (function, pdo, "USB\\VID_2A1B&PID_0008\\7"), STATUS_SUCCESS);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_TRUE (changes[0].second);
    // The path is derived from the instance id: lower case, each backslash turned into #, then the
    // class GUID in braces.
    EXPECT_EQ (changes[0].first, "\\\\?\\usb#vid_2a1b&pid_0008#7#{F6960B6C-24CC-4323-881B-32364113ED92}");
    ASSERT_EQ (sim::enabledDeviceInterfaces (kClass).size(), 1u);
    std::string rest;
    // What follows the interface path is handed back as the name to open within the device. It has
    // to begin with a backslash, so the path with "X" appended finds nothing.
    EXPECT_EQ (sim::findInterfaceDevice (changes[0].first + "\\IO_ASIO", &rest), pdo);
    EXPECT_EQ (rest, "\\IO_ASIO");
    EXPECT_EQ (sim::findInterfaceDevice (changes[0].first + "X", nullptr), nullptr);

    sim::surpriseRemoveDevice (pdo);
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_FALSE (changes[1].second);
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kClass).empty());
    // Start, working power state, surprise removal, remove. A surprise removal asks no permission,
    // so there is no query remove (1) in between.
    std::vector<std::string> expected = { "pnp 0", "power S1", "pnp 23", "pnp 2" };
    EXPECT_EQ (gPnp, expected);
}

TEST_F (IoFixture, BufferedControlThroughTwoDriversWithCompletionOnTheWayUp)
{
    ASSERT_EQ (sim::startDevice (function, pdo, "USB\\VID_2A1B&PID_0008\\1"), STATUS_SUCCESS);
    PDEVICE_OBJECT dev = sim::findInterfaceDevice (sim::enabledDeviceInterfaces (kClass)[0].path, nullptr);
    PFILE_OBJECT file = nullptr;
    ASSERT_EQ (sim::createFile (dev, "\\CONTROL", UserMode, &file), STATUS_SUCCESS);
    EXPECT_EQ (gPnp.back(), "create \\CONTROL");
    UCHAR in[4] = { 1, 2, 3, 4 }, out[8] = {};
    ULONG_PTR info = 0;
    // The start request also went through upperForward and was counted, so the count begins again
    // here.
    gUpperCompletions = 0;
    // The driver answers fewer bytes than the output could hold; only those are copied.
    EXPECT_EQ (sim::deviceControl (file, kEcho, in, 4, out, 8, &info, UserMode), STATUS_SUCCESS);
    // The lower driver reports min (4, 8) = 4 bytes. Each is raised by one, so 1 becomes 2 and 4
    // becomes 5, while out[4] keeps its initial 0.
    EXPECT_EQ (info, 4u);
    EXPECT_EQ (out[0], 2);
    EXPECT_EQ (out[3], 5);
    EXPECT_EQ (out[4], 0);
    EXPECT_EQ (gUpperCompletions, 1);
    // A user-mode caller's output buffer can be locked during its request, and only then.
    EXPECT_EQ (sim::deviceControl (file, kProbe, nullptr, 0, out, 8, &info, UserMode), STATUS_SUCCESS);
    PMDL later = IoAllocateMdl (out, 8, FALSE, FALSE, nullptr);
    EXPECT_THROW (MmProbeAndLockPages (later, UserMode, IoWriteAccess), kernel::NtException);
    IoFreeMdl (later);
    sim::closeFile (file);
    sim::surpriseRemoveDevice (pdo);
}

TEST_F (IoFixture, PendingRequestIsCancelledAndCompletesOnce)
{
    ASSERT_EQ (sim::startDevice (function, pdo, "USB\\VID_2A1B&PID_0008\\2"), STATUS_SUCCESS);
    gUpperCompletions = 0;
    // Returns the upper driver's device with a reference, which is dropped at the end of the test.
    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (pdo);
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    // The packet belongs to the I/O manager, which fills iosb, sets the event and frees the packet
    // on completion. It must not be touched after the cancel.
    PIRP irp = IoBuildDeviceIoControlRequest (kHold, top, nullptr, 0, nullptr, 0, FALSE, &done, &iosb);
    ASSERT_NE (irp, nullptr);
    EXPECT_EQ (IoCallDriver (top, irp), STATUS_PENDING);
    EXPECT_EQ (KeReadStateEvent (&done), 0);
    ASSERT_EQ (gHeld, irp);
    // TRUE means that a cancel routine was found and called. cancelHeld completes the packet
    // inside this call, so the event is already set on return.
    EXPECT_TRUE (IoCancelIrp (irp));
    EXPECT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (iosb.Status, STATUS_CANCELLED);
    EXPECT_EQ (gUpperCompletions, 1);
    ObDereferenceObject (top);
    sim::surpriseRemoveDevice (pdo);
    // A second completion of the packet would be recorded here.
    EXPECT_TRUE (sim::bugChecks().empty());
}

TEST_F (IoFixture, OrderlyStopRemoveAndPowerRequests)
{
    ASSERT_EQ (sim::startDevice (function, pdo, "USB\\VID_2A1B&PID_0008\\3"), STATUS_SUCCESS);
    gPnp.clear();
    // The lower driver does not answer QUERY_STOP: the stop is refused and cancelled.
    EXPECT_EQ (sim::stopDevice (pdo), STATUS_NOT_SUPPORTED);
    EXPECT_EQ (sim::setSystemPower (pdo, PowerSystemSleeping3), STATUS_SUCCESS);
    // The callback is a plain function pointer and cannot capture locals, so its results go to
    // statics. The count is set to zero by hand because statics outlive one run of the test.
    static int callbacks;
    static POWER_STATE seen;
    callbacks = 0;
    POWER_STATE d0;
    d0.DeviceState = PowerDeviceD0;
    // STATUS_PENDING is the success value of this call, even though the callback has already run
    // when it returns.
    EXPECT_EQ (PoRequestPowerIrp (
                   pdo, IRP_MN_SET_POWER, d0,
                   [] (PDEVICE_OBJECT, UCHAR, POWER_STATE s, PVOID, PIO_STATUS_BLOCK io)
                   {
                       ++callbacks;
                       seen = s;
                       EXPECT_EQ (io->Status, STATUS_SUCCESS);
                   },
                   nullptr, nullptr),
               STATUS_PENDING);
    EXPECT_EQ (callbacks, 1);
    EXPECT_EQ (seen.DeviceState, PowerDeviceD0);
    EXPECT_EQ (sim::removeDevice (pdo), STATUS_SUCCESS);
    // The refused stop gives query stop (5) and cancel stop (6), the sleep request S4, the orderly
    // removal query remove (1) and remove (2). The D0 request leaves no entry because upperPower
    // logs system states only.
    std::vector<std::string> expected = { "pnp 5", "pnp 6", "power S4", "pnp 1", "pnp 2" };
    EXPECT_EQ (gPnp, expected);
    EXPECT_TRUE (sim::enabledDeviceInterfaces (kClass).empty());
}

TEST (IoIrp, CompletionRoutineCanKeepThePacketForReuse)
{
    sim::clearBugChecks();
    PIRP irp = IoAllocateIrp (1, FALSE);
    ASSERT_NE (irp, nullptr);
    PDRIVER_OBJECT d = nullptr;
    ASSERT_EQ (sim::loadDriver ("one", lowerEntry, &d), STATUS_SUCCESS);
    PDEVICE_OBJECT dev = nullptr;
    ASSERT_EQ (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &dev), STATUS_SUCCESS);
    static int kept;
    kept = 0;
    // The owner fills in the location that the receiving driver will see as its current one.
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    // Both buffer lengths stay 0, so lowerControl computes n = 0 and does not touch the missing
    // system buffer.
    next->Parameters.DeviceIoControl.IoControlCode = kEcho;
    IoSetCompletionRoutine (
        irp,
        [] (PDEVICE_OBJECT caller, PIRP, PVOID) -> NTSTATUS
        {
            ++kept;
            EXPECT_EQ (caller, nullptr); // the packet's owner has no location of its own
            // Stops the completion here and leaves the packet with its owner, who can send it
            // again and must free it.
            return STATUS_MORE_PROCESSING_REQUIRED;
        },
        nullptr, TRUE, TRUE, TRUE);
    IoCallDriver (dev, irp);
    EXPECT_EQ (kept, 1);
    // Re-armed, the packet goes down again and completes without the old routine.
    IoReuseIrp (irp, STATUS_SUCCESS);
    // The reuse cleared the control code and the lengths, so lowerControl takes this as an echo of
    // no bytes.
    IoGetNextIrpStackLocation (irp)->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    EXPECT_EQ (IoCallDriver (dev, irp), STATUS_SUCCESS);
    EXPECT_EQ (kept, 1);
    // StackCount + 1: with one location, 2 means that no driver holds the packet.
    EXPECT_EQ (irp->CurrentLocation, 2);
    EXPECT_TRUE (sim::bugChecks().empty());
    IoFreeIrp (irp);
    IoDeleteDevice (dev);
    sim::unloadDriver (d);
}

// A packet completed to its owner and completed again, with no send in between, stops the machine;
// one sent down again after its completion may complete again.
TEST (IoIrp, SecondCompletionWithoutASendBugChecks)
{
    sim::clearBugChecks();
    PDRIVER_OBJECT d = nullptr;
    ASSERT_EQ (sim::loadDriver ("one", lowerEntry, &d), STATUS_SUCCESS);
    PDEVICE_OBJECT dev = nullptr;
    ASSERT_EQ (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &dev), STATUS_SUCCESS);
    PIRP irp = IoAllocateIrp (1, FALSE);
    ASSERT_NE (irp, nullptr);
    // The second round shows that a new send makes a further completion legal.
    for (int send = 0; send < 2; ++send)
    {
        IoGetNextIrpStackLocation (irp)->MajorFunction = IRP_MJ_DEVICE_CONTROL;
        IoGetNextIrpStackLocation (irp)->Parameters.DeviceIoControl.IoControlCode = kEcho;
        IoCallDriver (dev, irp);
    }
    EXPECT_TRUE (sim::bugChecks().empty());
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    ASSERT_EQ (sim::bugChecks().size(), 1u);
    // rfind with position 0 matches at the start of the text only, so 0 means that the record
    // begins with these words.
    EXPECT_EQ (sim::bugChecks()[0].rfind ("MULTIPLE_IRP_COMPLETE_REQUESTS IoCompleteRequest of", 0), 0u);
    const auto records = sim::bugChecksSince (0);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].code, "MULTIPLE_IRP_COMPLETE_REQUESTS");
    EXPECT_EQ (sim::bugChecksSince (sim::bugCheckMark()).size(), 0u);
    // The bug check was provoked on purpose; clearing it keeps it out of later tests that expect
    // an empty list.
    sim::clearBugChecks();
    IoFreeIrp (irp);
    IoDeleteDevice (dev);
    sim::unloadDriver (d);
}

// A client's request takes the top of a device's stack while a function driver's device is attached
// and removed above it on another thread (a hot-plug's removal beside a file's open or close): the
// top it gets is referenced, so it stays a device until the client lets it go.
TEST (IoStack, TheTopTakenWhileUpperDevicesComeAndGoStaysReferenced)
{
    // Limits the check at the end to bug checks recorded from here on, whatever earlier tests left
    // behind.
    const uint64_t mark = sim::bugCheckMark();
    PDRIVER_OBJECT d = nullptr;
    ASSERT_EQ (sim::loadDriver ("one", lowerEntry, &d), STATUS_SUCCESS);
    PDEVICE_OBJECT pdo = nullptr;
    ASSERT_EQ (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_BUS_EXTENDER, 0, FALSE, &pdo), STATUS_SUCCESS);
    std::atomic<bool> done { false };
    std::thread churn (
        [&]
        {
            for (int i = 0; i < 200000; ++i)
            {
                PDEVICE_OBJECT fdo = nullptr;
                // The break still leads to done = true, so the clients' loops end even when a
                // creation fails.
                if (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &fdo) != STATUS_SUCCESS)
                    break;
                IoAttachDeviceToDeviceStack (fdo, pdo);
                IoDetachDevice (pdo);
                // A client may hold a reference at this moment, so the device may go away only
                // when that reference is dropped.
                IoDeleteDevice (fdo);
            }
            done = true;
        });
    std::atomic<size_t> uppers { 0 }, takes { 0 }, wrong { 0 };
    std::vector<std::thread> clients;
    for (int c = 0; c < 3; ++c)
        clients.emplace_back (
            [&]
            {
                while (!done)
                {
                    PDEVICE_OBJECT top = IoGetAttachedDeviceReference (pdo);
                    ++takes;
                    if (top && top != pdo)
                    {
                        ++uppers;
                        // The churn thread may have deleted this device already, so only the
                        // reference taken above keeps these fields readable.
                        if (top->DeviceType != DEVICE_TYPE (FILE_DEVICE_UNKNOWN) || top->DriverObject != d)
                            ++wrong;
                    }
                    if (top)
                        ObfDereferenceObject (top);
                }
            });
    for (auto& t : clients)
        t.join();
    churn.join();
    EXPECT_GT (takes.load(), 0u);
    EXPECT_EQ (wrong.load(), 0u);
    const auto checks = sim::bugChecksSince (mark);
    // The message describes at most the first bug check, since one race may record a great many.
    EXPECT_TRUE (checks.empty()) << checks.size() << " bug checks; " << uppers << " of " << takes << " takes found an upper device\n"
                                 << sim::describeBugChecks ({ checks.begin(), checks.begin() + std::min<size_t> (checks.size(), 1) });
    EXPECT_EQ (pdo->AttachedDevice, nullptr);
    IoDeleteDevice (pdo);
    sim::unloadDriver (d);
}

// The owner cancels a pending packet just as the lower driver takes it to complete it (the driver has
// cleared the cancel routine first): the cancel finds no routine, and the packet completes once, with
// the driver's status, to the owner, whose completion routine reads the cancel flag as drivers do.
TEST (IoIrp, CancelAsTheDriverCompletesThePacketLeavesTheCompletionToTheDriver)
{
    const uint64_t mark = sim::bugCheckMark();
    PDRIVER_OBJECT d = nullptr;
    ASSERT_EQ (sim::loadDriver ("one", lowerEntry, &d), STATUS_SUCCESS);
    PDEVICE_OBJECT dev = nullptr;
    ASSERT_EQ (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &dev), STATUS_SUCCESS);
    // Passed to the completion routine as its context. The members are atomic because the routine
    // runs on the driver's thread; -1 means that it has not run yet.
    struct Owner
    {
        std::atomic<int> completions { 0 };
        std::atomic<int> sawCancel { -1 };
    } owner;
    for (int round = 0; round < 20; ++round)
    {
        PIRP irp = IoAllocateIrp (1, FALSE);
        ASSERT_NE (irp, nullptr);
        PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
        next->MajorFunction = IRP_MJ_DEVICE_CONTROL;
        next->Parameters.DeviceIoControl.IoControlCode = kHold;
        IoSetCompletionRoutine (
            irp,
            [] (PDEVICE_OBJECT, PIRP p, PVOID context) -> NTSTATUS
            {
                auto* o = static_cast<Owner*> (context);
                o->sawCancel = p->Cancel ? 1 : 0;
                ++o->completions;
                return STATUS_MORE_PROCESSING_REQUIRED; // the owner frees it
            },
            &owner, TRUE, TRUE, TRUE);
        owner.completions = 0;
        ASSERT_EQ (IoCallDriver (dev, irp), STATUS_PENDING);
        ASSERT_EQ (gHeld, irp);
        std::atomic<bool> taken { false };
        std::thread driver (
            [&]
            {
                // Swapping the routine out is how the driver claims the packet: whoever gets the
                // old routine back completes it, so cancelHeld can no longer run.
                if (IoSetCancelRoutine (irp, nullptr) == nullptr)
                    return;
                gHeld = nullptr;
                // Set between the claim and the completion, so the cancel on the other thread
                // falls before, during or after the completion. The completion routine may
                // therefore see the cancel flag as 0 or 1, and both are accepted.
                taken = true;
                irp->IoStatus.Status = STATUS_SUCCESS;
                irp->IoStatus.Information = 0;
                IoCompleteRequest (irp, IO_NO_INCREMENT);
            });
        while (!taken)
            std::this_thread::yield();
        // The packet may already be complete here, but it still exists because the completion
        // routine kept it for the owner.
        EXPECT_FALSE (IoCancelIrp (irp)); // no routine left: the driver completes it
        driver.join();
        EXPECT_EQ (owner.completions.load(), 1);
        EXPECT_NE (owner.sawCancel.load(), -1);
        EXPECT_EQ (irp->IoStatus.Status, STATUS_SUCCESS);
        // The cancel sets the flag even when it finds no routine to call and returns FALSE.
        EXPECT_TRUE (irp->Cancel);
        IoFreeIrp (irp);
    }
    EXPECT_TRUE (sim::bugChecksSince (mark).empty());
    IoDeleteDevice (dev);
    sim::unloadDriver (d);
}

// A stop cancels a packet while its owner's completion re-arms it: the reuse clears the packet around
// the cancel, which either lands on the re-armed packet or finds no routine; nothing else is touched.
TEST (IoIrp, CancelWhileTheOwnerReusesThePacket)
{
    const uint64_t mark = sim::bugCheckMark();
    // The packet is never sent, so no driver is needed: the two threads meet in the packet's own
    // fields.
    PIRP irp = IoAllocateIrp (2, FALSE);
    ASSERT_NE (irp, nullptr);
    std::atomic<bool> stop { false };
    std::atomic<int> reuses { 0 };
    std::thread owner (
        [&]
        {
            while (!stop.load())
            {
                IoReuseIrp (irp, STATUS_SUCCESS);
                reuses.fetch_add (1);
            }
        });
    int cancels = 0;
    // Waiting for both counts makes sure that the threads really overlap, even if one starts late.
    while (cancels < 2000 || reuses.load() < 2000)
    {
        EXPECT_FALSE (IoCancelIrp (irp)); // never armed with a cancel routine
        ++cancels;
    }
    stop = true;
    owner.join();
    // With the other thread joined, this last reuse runs alone, so the fields have definite
    // values: no cancel flag, the status passed in, and the current location at 2 + 1 = 3.
    IoReuseIrp (irp, STATUS_CANCELLED);
    EXPECT_FALSE (irp->Cancel);
    EXPECT_EQ (irp->CancelRoutine, nullptr);
    EXPECT_EQ (irp->StackCount, 2);
    EXPECT_EQ (irp->CurrentLocation, 3);
    EXPECT_EQ (irp->IoStatus.Status, STATUS_CANCELLED);
    IoFreeIrp (irp);
    EXPECT_TRUE (sim::bugChecksSince (mark).empty());
}

// Two threads make and delete devices of one driver at once: the driver's list holds exactly those
// still alive, and none once all are deleted.
TEST (IoDevices, DevicesMadeAndDeletedOnTwoThreadsAreListedUntilDeleted)
{
    PDRIVER_OBJECT d = nullptr;
    ASSERT_EQ (sim::loadDriver ("one", lowerEntry, &d), STATUS_SUCCESS);
    constexpr int kEach = 500;
    // One list per thread, so the threads share nothing but the driver's own device list.
    std::vector<PDEVICE_OBJECT> kept[2];
    // Each round creates two devices and deletes the first, so deletions fall between live
    // neighbours. A failed creation just ends the work, and the count after the join reports it.
    auto work = [&] (int t)
    {
        for (int i = 0; i < kEach; ++i)
        {
            PDEVICE_OBJECT gone = nullptr, stays = nullptr;
            if (IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &gone) != STATUS_SUCCESS ||
                IoCreateDevice (d, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &stays) != STATUS_SUCCESS)
                return;
            IoDeleteDevice (gone);
            kept[t].push_back (stays);
        }
    };
    std::thread other (work, 1);
    work (0);
    other.join();
    ASSERT_EQ (kept[0].size() + kept[1].size(), size_t (2 * kEach));
    std::set<PDEVICE_OBJECT> listed, alive (kept[0].begin(), kept[0].end());
    alive.insert (kept[1].begin(), kept[1].end());
    size_t links = 0;
    // The limit ends the walk if the list has become a ring: with 1000 devices it stops after 1001
    // links, and the comparison below fails instead of hanging.
    for (PDEVICE_OBJECT p = d->DeviceObject; p && links <= alive.size(); p = p->NextDevice, ++links)
        listed.insert (p);
    // The count is compared as well as the set, because a device linked twice would disappear in
    // the set.
    EXPECT_EQ (links, alive.size());
    EXPECT_EQ (listed, alive);
    for (PDEVICE_OBJECT p : alive)
        IoDeleteDevice (p);
    EXPECT_EQ (d->DeviceObject, nullptr);
    sim::unloadDriver (d);
}

TEST (IoMapping, LargePoolMapsIntoClientThroughItsMemoryFile)
{
    // Makes process 42 the current one, so the user mapping made below is recorded under that
    // number.
    sim::ScopedProcess client (42);
    const size_t size = 1577040;
    auto* block = static_cast<UCHAR*> (ExAllocatePoolWithTag (NonPagedPool, size, poolTag ("Dump")));
    ASSERT_NE (block, nullptr);
    PMDL mdl = IoAllocateMdl (block, ULONG (size), FALSE, FALSE, nullptr);
    MmBuildMdlForNonPagedPool (mdl);
    void* user = MmMapLockedPagesSpecifyCache (mdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
    // The user mapping has the same address as the driver's block; the client makes its own view
    // from the memory file.
    ASSERT_EQ (user, block);
    // Each new mapping is handed out once, so a second call returns nothing. The file descriptor
    // passes to the caller, who closes it.
    auto maps = sim::takeNewUserMappings (42);
    ASSERT_EQ (maps.size(), 1u);
    EXPECT_TRUE (sim::takeNewUserMappings (42).empty());
    EXPECT_EQ (maps[0].size, size);
    // mmap accepts only page-aligned file offsets, so the view starts at 0 and the block's offset
    // is added to the length and to each access.
    void* view = mmap (nullptr, maps[0].size + maps[0].offset, PROT_READ, MAP_SHARED, maps[0].fd, 0);
    ASSERT_NE (view, MAP_FAILED);
    // Writing the last byte at the driver's address and reading it in the view shows that both are
    // the same memory up to the block's end.
    block[size - 1] = 0x5A;
    EXPECT_EQ (static_cast<UCHAR*> (view)[maps[0].offset + size - 1], 0x5A);
    munmap (view, maps[0].size + maps[0].offset);
    close (maps[0].fd);
    MmUnmapLockedPages (user, mdl);
    EXPECT_EQ (sim::takeRemovedUserMappings (42), std::vector<uint64_t> { uint64_t (uintptr_t (block)) });

    // Small pool blocks cannot be shared: the mapping fails instead of handing out a private address.
    void* small = ExAllocatePoolWithTag (NonPagedPool, 64, poolTag ("Dump"));
    PMDL smallMdl = IoAllocateMdl (small, 64, FALSE, FALSE, nullptr);
    MmBuildMdlForNonPagedPool (smallMdl);
    EXPECT_EQ (MmMapLockedPagesSpecifyCache (smallMdl, UserMode, MmCached, nullptr, FALSE, NormalPagePriority), nullptr);
    IoFreeMdl (smallMdl);
    IoFreeMdl (mdl);
    ExFreePoolWithTag (small, poolTag ("Dump"));
    ExFreePoolWithTag (block, poolTag ("Dump"));
}

// Two processes map the same block (both see it at the driver's address): unmapping in one process
// takes only that process's mapping.
TEST (IoMapping, UnmappingInOneProcessKeepsTheOthersMapping)
{
    const size_t size = 1577040;
    auto* block = static_cast<UCHAR*> (ExAllocatePoolWithTag (NonPagedPool, size, poolTag ("Dump")));
    ASSERT_NE (block, nullptr);
    // One MDL for each process, so that each mapping can be undone by itself.
    PMDL first = IoAllocateMdl (block, ULONG (size), FALSE, FALSE, nullptr);
    PMDL second = IoAllocateMdl (block, ULONG (size), FALSE, FALSE, nullptr);
    MmBuildMdlForNonPagedPool (first);
    MmBuildMdlForNonPagedPool (second);
    void* a = nullptr;
    void* b = nullptr;
    {
        sim::ScopedProcess one (51);
        a = MmMapLockedPagesSpecifyCache (first, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
    }
    {
        sim::ScopedProcess two (52);
        b = MmMapLockedPagesSpecifyCache (second, UserMode, MmCached, nullptr, FALSE, NormalPagePriority);
    }
    // Both mappings have the same address, so the address alone cannot tell them apart; the
    // current process has to decide which one is removed.
    ASSERT_EQ (a, b);
    // Takes the records of both new mappings only to close their descriptors.
    for (uint32_t p : { 51u, 52u })
        for (auto& m : sim::takeNewUserMappings (p))
            close (m.fd);
    {
        sim::ScopedProcess two (52);
        MmUnmapLockedPages (b, second);
    }
    // Only process 52 has unmapped so far, so process 51 must have no removal to report.
    EXPECT_TRUE (sim::takeRemovedUserMappings (51).empty());
    EXPECT_EQ (sim::takeRemovedUserMappings (52), std::vector<uint64_t> { uint64_t (uintptr_t (block)) });
    {
        sim::ScopedProcess one (51);
        MmUnmapLockedPages (a, first);
    }
    EXPECT_EQ (sim::takeRemovedUserMappings (51), std::vector<uint64_t> { uint64_t (uintptr_t (block)) });
    IoFreeMdl (first);
    IoFreeMdl (second);
    ExFreePoolWithTag (block, poolTag ("Dump"));
}

// A client's handle is looked up in the process that is current at the time of the call, so the
// same value works for process 7 and is invalid for process 8.
TEST (IoHandles, ClientEventsResolveOnlyForTheirOwner)
{
    int sets = 0;
    // The callback stands for the client's side of the event and runs at each set, which makes the
    // sets countable.
    HANDLE h = sim::createProcessEvent (7, SynchronizationEvent, [&] { ++sets; });
    PVOID object = nullptr;
    {
        sim::ScopedProcess other (8);
        EXPECT_EQ (ObReferenceObjectByHandle (h, 0, *ExEventObjectType, UserMode, &object, nullptr), STATUS_INVALID_HANDLE);
    }
    {
        sim::ScopedProcess owner (7);
        ASSERT_EQ (ObReferenceObjectByHandle (h, 0, *ExEventObjectType, UserMode, &object, nullptr), STATUS_SUCCESS);
    }
    KeSetEvent (static_cast<PKEVENT> (object), 0, FALSE);
    EXPECT_EQ (sets, 1);
    sim::closeProcessHandles (7);
    // Closing all handles of the process has already taken this one, so there is nothing left to
    // close.
    EXPECT_FALSE (sim::closeProcessHandle (7, h));
    // The driver's reference keeps the event alive after the client's handle went.
    KeSetEvent (static_cast<PKEVENT> (object), 0, FALSE);
    EXPECT_EQ (sets, 2);
    ObDereferenceObject (object);
}

} // namespace
