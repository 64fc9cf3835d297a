// The MIDI child of the kernel device on the rig, with a small binder driver loaded on it as the MIDI
// driver binds: the bind record, the call functions, the USB view, the notifications and the removal.
#include "AjDeviceGroups.h"
#include "KeDispatchLock.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "kernel/Simulation.h"
#include "sim_usb/Instrument.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/UsbMidiBindRecord.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim = kernel::sim;

namespace
{
// The binder: an FDO on the child that binds at start and unbinds when told the child goes.
struct Binder
{
    PDEVICE_OBJECT fdo = nullptr;
    PDEVICE_OBJECT lower = nullptr;
    UsbMidiBindRecord record {};
    NTSTATUS bindStatus = STATUS_PENDING;
    std::mutex mutex;
    std::vector<uint32_t> notifications;
    std::vector<uint8_t> packets;
    std::atomic<int> packetCalls { 0 };
    std::atomic<int> removes { 0 };
    // A held delivery stays in the packet entry until the unbind returns (or a while has passed) and
    // keeps whether the unbind had returned while it was still inside.
    std::atomic<bool> holdPackets { false };
    std::atomic<bool> insidePackets { false };
    std::atomic<bool> unbindReturned { false };
    std::atomic<int> unboundWhileInside { -1 };
};
Binder* gBinder = nullptr;
usb::UsbBus* gBus = nullptr;

// Lets the stepped bus serve frames until the event is set (at most a few thousand frames).
void waitServing (PKEVENT event)
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    for (int i = 0; i < 5000; ++i)
    {
        KeFlushQueuedDpcs();
        if (KeWaitForSingleObject (event, Executive, KernelMode, FALSE, &zero) == STATUS_SUCCESS)
            return;
        if (gBus)
            gBus->stepFrames (1);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

void onNotify (void* context, uint32_t code, uint32_t)
{
    auto* b = static_cast<Binder*> (context);
    {
        std::lock_guard<std::mutex> lock (b->mutex);
        b->notifications.push_back (code);
    }
    if (code == QV_MIDI_NOTIFY_REMOVED && b->record.controlCall)
        b->record.controlCall (b->record.usbContext, 2, 0, nullptr);
}
void onPackets (void* context, const uint8_t* bytes, uint32_t count)
{
    auto* b = static_cast<Binder*> (context);
    if (b->holdPackets)
    {
        b->insidePackets = true;
        tltest::waitUntil ([b] { return b->unbindReturned.load(); }, 300);
        b->unboundWhileInside = b->unbindReturned ? 1 : 0;
    }
    std::lock_guard<std::mutex> lock (b->mutex);
    b->packets.insert (b->packets.end(), bytes, bytes + count);
    ++b->packetCalls;
}
void onFixed (void*, const uint8_t*) {}
void onCounted (void*, const uint8_t*, uint32_t) {}

// An internal request sent down from the binder's FDO and waited for.
NTSTATUS sendInternal (PDEVICE_OBJECT lower, ULONG code, void* userBuffer, void* argument1)
{
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (code, lower, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    irp->UserBuffer = userBuffer;
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = argument1;
    if (IoCallDriver (lower, irp) == STATUS_PENDING)
        waitServing (&done);
    return iosb.Status;
}

// A bulk transfer from the binder on one of the child's small handles, sent without waiting; what the
// child's pause flag read when it completed is kept.
struct Transfer
{
    uint8_t data[64] {};
    URB urb {};
    KEVENT done;
    IO_STATUS_BLOCK iosb {};
    MidiSubDevice* child = nullptr;
    std::atomic<int> pausedAtCompletion { -1 };

    NTSTATUS send (PDEVICE_OBJECT lower, MidiSubDevice* c, uintptr_t handle, bool in, KIRQL irql = PASSIVE_LEVEL)
    {
        child = c;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        urb.UrbHeader.Length = sizeof (URB_BULK_OR_INTERRUPT_TRANSFER);
        urb.UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        urb.UrbBulkOrInterruptTransfer.PipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (handle);
        urb.UrbBulkOrInterruptTransfer.TransferFlags = in ? USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK : 0;
        urb.UrbBulkOrInterruptTransfer.TransferBuffer = data;
        urb.UrbBulkOrInterruptTransfer.TransferBufferLength = in ? sizeof data : 4;
        PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, lower, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
        if (!irp)
            return STATUS_INSUFFICIENT_RESOURCES;
        IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = &urb;
        IoSetCompletionRoutine (
            irp,
            [] (PDEVICE_OBJECT, PIRP, PVOID context) -> NTSTATUS
            {
                auto* t = static_cast<Transfer*> (context);
                t->pausedAtCompletion = t->child->mPauseRequests;
                return STATUS_CONTINUE_COMPLETION;
            },
            this, TRUE, TRUE, TRUE);
        KIRQL old = PASSIVE_LEVEL;
        if (irql > PASSIVE_LEVEL)
            KeRaiseIrql (irql, &old);
        const NTSTATUS s = IoCallDriver (lower, irp);
        if (irql > PASSIVE_LEVEL)
            KeLowerIrql (old);
        return s;
    }
    bool completed()
    {
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        return KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, &zero) == STATUS_SUCCESS;
    }
};

NTSTATUS bind (Binder& b, UsbMidiBindRecord& r, uint32_t version = QV_INTERFACE_VERSION)
{
    std::memset (&r, 0, sizeof r);
    r.self = &r;
    r.context = &b;
    r.notify = &onNotify;
    r.version = version;
    r.onMidiInDual = r.onMidiIn4 = r.onMidiIn1 = &onFixed;
    r.onMidiInCounted = &onCounted;
    r.onMidiInPackets = &onPackets;
    return sendInternal (b.lower, MidiSubDevice::kBindCode, &r, nullptr);
}

NTSTATUS binderPnp (PDEVICE_OBJECT, PIRP irp)
{
    Binder& b = *gBinder;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    const UCHAR minor = stack->MinorFunction;
    if (minor == IRP_MN_START_DEVICE)
    {
        KEVENT done;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        IoCopyCurrentIrpStackLocationToNext (irp);
        IoSetCompletionRoutine (
            irp,
            [] (PDEVICE_OBJECT, PIRP, PVOID e) -> NTSTATUS
            {
                KeSetEvent (static_cast<PKEVENT> (e), IO_NO_INCREMENT, FALSE);
                return STATUS_MORE_PROCESSING_REQUIRED;
            },
            &done, TRUE, TRUE, TRUE);
        if (IoCallDriver (b.lower, irp) == STATUS_PENDING)
            KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        b.bindStatus = bind (b, b.record);
        irp->IoStatus.Status = STATUS_SUCCESS;
        IoCompleteRequest (irp, IO_NO_INCREMENT);
        return STATUS_SUCCESS;
    }
    IoSkipCurrentIrpStackLocation (irp);
    NTSTATUS s = IoCallDriver (b.lower, irp);
    if (minor == IRP_MN_REMOVE_DEVICE)
    {
        ++b.removes;
        IoDetachDevice (b.lower);
        IoDeleteDevice (b.fdo);
        b.fdo = nullptr;
    }
    return s;
}

NTSTATUS binderPass (PDEVICE_OBJECT, PIRP irp)
{
    IoSkipCurrentIrpStackLocation (irp);
    return IoCallDriver (gBinder->lower, irp);
}

NTSTATUS binderPower (PDEVICE_OBJECT, PIRP irp)
{
    PoStartNextPowerIrp (irp);
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (gBinder->lower, irp);
}

NTSTATUS binderAdd (PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo)
{
    Binder& b = *gBinder;
    NTSTATUS s = IoCreateDevice (driver, 0, nullptr, FILE_DEVICE_UNKNOWN, 0, FALSE, &b.fdo);
    if (!NT_SUCCESS (s))
        return s;
    b.lower = IoAttachDeviceToDeviceStack (b.fdo, pdo);
    b.fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

NTSTATUS binderEntry (PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    driver->MajorFunction[IRP_MJ_PNP] = binderPnp;
    driver->MajorFunction[IRP_MJ_POWER] = binderPower;
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = binderPass;
    driver->DriverExtension->AddDevice = binderAdd;
    return STATUS_SUCCESS;
}

struct MidiChild : ::testing::Test
{
    UsbDriverRig rig;
    Binder binder;
    PDRIVER_OBJECT binderDriver = nullptr;
    int port = -1;
    QVKernelDevice* kd = nullptr;
    MidiSubDevice* child = nullptr;
    std::shared_ptr<TlSim::Usb::Instrument> instrument;

    void SetUp() override
    {
        gBinder = &binder;
        gBus = nullptr;
        ASSERT_EQ (rig.load(), STATUS_SUCCESS);
        ASSERT_EQ (sim::loadDriver ("TlMidiBinderTest", binderEntry, &binderDriver), STATUS_SUCCESS);
        sim::registerHardwareDriver ("USB\\VID_1935&PID_0008&MIDI_03", binderDriver);
    }
    void TearDown() override
    {
        gBus = nullptr;
        if (port >= 0)
            rig.detach (port);
        sim::waitForPnpWork();
        sim::unregisterHardwareDriver (binderDriver);
        sim::unloadDriver (binderDriver);
        EXPECT_EQ (rig.unload(), 0u);
        gBinder = nullptr;
    }
    void plug (const char* name = "korrim")
    {
        port = rig.attach (name);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        // The system asks a started device for its children.
        IoInvalidateDeviceRelations (rig.physicalDevice (port), BusRelations);
        sim::waitForPnpWork();
        gBus = &rig.bus();
        child = static_cast<MidiSubDevice*> (kd->midiSubDevice());
        instrument = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
    }
    void serve (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            KeFlushQueuedDpcs();
            rig.bus().stepFrames (1);
        }
        KeFlushQueuedDpcs();
    }
    void locked (void (*body) (QVDevice*), QVDevice* d)
    {
        KeDispatchLock lock;
        KeDispatchLock::lock (&lock, kd, "test");
        body (d);
        KeDispatchLock::unlock (&lock);
    }
    std::vector<uint32_t> notifications()
    {
        std::lock_guard<std::mutex> lock (binder.mutex);
        return binder.notifications;
    }
};
} // namespace

TEST_F (MidiChild, TheChildIsEnumeratedAndTheBinderIsBound)
{
    plug();
    ASSERT_NE (child, nullptr);
    EXPECT_STREQ (child->hardwareId(), "USB\\VID_1935&PID_0008&MIDI_03");
    const auto children = sim::childDevices (rig.physicalDevice (port));
    ASSERT_EQ (children.size(), 1u);
    EXPECT_EQ (children[0], child->deviceObject());
    ASSERT_EQ (binder.bindStatus, STATUS_SUCCESS);
    const UsbMidiBindRecord& r = binder.record;
    EXPECT_EQ (r.usbContext, kd);
    EXPECT_EQ (r.usbDeviceObject, kd->lowerDriver());
    EXPECT_NE (r.dataCall, nullptr);
    EXPECT_NE (r.controlCall, nullptr);
    EXPECT_EQ (r.vendorId, 0x1935);
    EXPECT_EQ (r.productId, 8);
    EXPECT_EQ (r.interfaceNumber, 3u);
    EXPECT_EQ (r.alternateSetting, 0u);
    EXPECT_EQ (r.inEndpoint, 0x83u);
    EXPECT_EQ (r.outEndpoint, 0x03u);

    UsbMidiBindRecord again;
    EXPECT_EQ (bind (binder, again, 2099601), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (bind (binder, again), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (again.usbContext, nullptr);
    EXPECT_EQ (reinterpret_cast<const UsbMidiBindRecord*> (kd->midiLink())->context, &binder);

    ULONG status = 9;
    EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_GET_PORT_STATUS, nullptr, &status), STATUS_SUCCESS);
    EXPECT_EQ (status, 3u);
    EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_GET_PORT_STATUS, nullptr, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_RESET_PORT, nullptr, nullptr), STATUS_SUCCESS);
    EXPECT_EQ (sendInternal (binder.lower, 0x220099, nullptr, nullptr), STATUS_INVALID_PARAMETER);
}

TEST_F (MidiChild, OutputLeavesOnTheMidiEndpointAndInputReachesTheRawEntry)
{
    plug();
    ASSERT_EQ (binder.bindStatus, STATUS_SUCCESS);
    const UsbMidiBindRecord& r = binder.record;
    // The channel runs while a client streams: start the stream the way the engine does.
    QVDevice* d = kd->device();
    ASSERT_NE (d, nullptr);
    locked ([] (QVDevice* x) { x->mAj.streamingStarted(); }, d);
    ASSERT_TRUE (d->mAj.running());
    const uint8_t note[] = { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C };
    EXPECT_EQ (r.dataCall (r.usbContext, QV_MIDI_DATA_SEND_PORT0, sizeof note, const_cast<uint8_t*> (note)), sizeof note);
    EXPECT_EQ (r.dataCall (r.usbContext, QV_MIDI_DATA_GET_FREE, 0, nullptr), 16384u);
    EXPECT_EQ (r.dataCall (r.usbContext, 9, 0, nullptr), 0u);
    std::vector<uint8_t> received;
    for (int i = 0; i < 200 && received.size() < 8; ++i)
    {
        serve (1);
        auto more = instrument->takeMidiReceived();
        received.insert (received.end(), more.begin(), more.end());
    }
    EXPECT_EQ (received, (std::vector<uint8_t> { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0xFD }));

    instrument->sendMidi ({ 0x0B, 0xB0, 0x07, 0x64 });
    for (int i = 0; i < 200 && binder.packetCalls == 0; ++i)
        serve (1);
    {
        std::lock_guard<std::mutex> lock (binder.mutex);
        EXPECT_EQ (binder.packets, (std::vector<uint8_t> { 0x0B, 0xB0, 0x07, 0x64 }));
    }
    locked ([] (QVDevice* x) { x->mAj.stop(); }, d);
    EXPECT_FALSE (d->mAj.running());
}

TEST_F (MidiChild, TheUsbViewSynthesisesSelectionAndDescriptorsAndForwardsTransfers)
{
    plug();
    ASSERT_NE (child, nullptr);
    // Select configuration asking for 12 pipes: at most 10 are answered.
    std::vector<uint8_t> block (offsetof (URB_SELECT_CONFIGURATION, Interface.Pipes) + 12 * sizeof (USBD_PIPE_INFORMATION));
    auto* select = reinterpret_cast<URB*> (block.data());
    select->UrbHeader.Length = USHORT (block.size());
    select->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    select->UrbSelectConfiguration.Interface.InterfaceNumber = 3;
    select->UrbSelectConfiguration.Interface.NumberOfPipes = 12;
    ASSERT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, select), STATUS_SUCCESS);
    const USBD_INTERFACE_INFORMATION& info = select->UrbSelectConfiguration.Interface;
    EXPECT_EQ (reinterpret_cast<uintptr_t> (select->UrbSelectConfiguration.ConfigurationHandle), 1u);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (info.InterfaceHandle), 2u);
    EXPECT_EQ (info.NumberOfPipes, 10u);
    EXPECT_EQ (reinterpret_cast<uintptr_t> (info.Pipes[0].PipeHandle), 3u);
    const uint8_t firstPipe = info.Pipes[0].EndpointAddress;
    EXPECT_TRUE (firstPipe == 0x83 || firstPipe == 0x03);
    select->UrbSelectConfiguration.Interface.InterfaceNumber = 9;
    EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, select), STATUS_INVALID_PARAMETER);

    // The configuration descriptor: 8 bytes go to the device, 9 get the header only, the total the MIDI interface.
    auto descriptor = [&] (uint32_t length, std::vector<uint8_t>& out)
    {
        out.assign (length, 0xEE);
        URB urb {};
        urb.UrbHeader.Length = sizeof (URB_CONTROL_DESCRIPTOR_REQUEST);
        urb.UrbHeader.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        urb.UrbControlDescriptorRequest.DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
        urb.UrbControlDescriptorRequest.TransferBuffer = out.data();
        urb.UrbControlDescriptorRequest.TransferBufferLength = length;
        NTSTATUS s = sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, &urb);
        out.resize (urb.UrbControlDescriptorRequest.TransferBufferLength);
        return s;
    };
    std::vector<uint8_t> bytes;
    ASSERT_EQ (descriptor (8, bytes), STATUS_SUCCESS);
    ASSERT_EQ (bytes.size(), 8u);
    const uint16_t realTotal = uint16_t (bytes[2] | bytes[3] << 8);
    ASSERT_EQ (descriptor (9, bytes), STATUS_SUCCESS);
    ASSERT_EQ (bytes.size(), 9u);
    const uint16_t total = uint16_t (bytes[2] | bytes[3] << 8);
    EXPECT_EQ (bytes[0], 9);
    EXPECT_EQ (bytes[1], 2);
    EXPECT_EQ (bytes[4], 1);
    EXPECT_LT (total, realTotal);
    ASSERT_EQ (descriptor (total, bytes), STATUS_SUCCESS);
    ASSERT_EQ (bytes.size(), total);
    EXPECT_EQ (bytes[9 + 1], 4); // an interface descriptor
    EXPECT_EQ (bytes[9 + 2], 3); // interface 3

    // A bulk transfer on handle 3 reaches the device on the MIDI interface's first pipe.
    if (firstPipe == 0x03)
    {
        uint8_t packet[4] = { 0x0F, 0xF8, 0, 0 };
        URB urb {};
        urb.UrbHeader.Length = sizeof (URB_BULK_OR_INTERRUPT_TRANSFER);
        urb.UrbHeader.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        urb.UrbBulkOrInterruptTransfer.PipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (3));
        urb.UrbBulkOrInterruptTransfer.TransferBuffer = packet;
        urb.UrbBulkOrInterruptTransfer.TransferBufferLength = 4;
        EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, &urb), STATUS_SUCCESS);
        EXPECT_EQ (instrument->takeMidiReceived(), (std::vector<uint8_t> { 0x0F, 0xF8, 0, 0 }));
    }
    URB odd {};
    odd.UrbHeader.Length = sizeof (URB_HEADER);
    odd.UrbHeader.Function = 0x0042;
    EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, &odd), STATUS_INVALID_PARAMETER);
}

TEST_F (MidiChild, OneOtherMakersDeviceGetsTheRealConfigurationDescriptor)
{
    plug();
    ASSERT_NE (child, nullptr);
    QVDevice* d = kd->device();
    auto descriptor = [&] (uint32_t length)
    {
        std::vector<uint8_t> out (length, 0xEE);
        URB urb {};
        urb.UrbHeader.Length = sizeof (URB_CONTROL_DESCRIPTOR_REQUEST);
        urb.UrbHeader.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        urb.UrbControlDescriptorRequest.DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
        urb.UrbControlDescriptorRequest.TransferBuffer = out.data();
        urb.UrbControlDescriptorRequest.TransferBufferLength = length;
        EXPECT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, &urb), STATUS_SUCCESS);
        out.resize (urb.UrbControlDescriptorRequest.TransferBufferLength);
        return out;
    };
    const std::vector<uint8_t> header = descriptor (8);
    ASSERT_EQ (header.size(), 8u);
    const uint16_t realTotal = uint16_t (header[2] | header[3] << 8);
    ASSERT_NE (descriptor (9)[4], header[4]); // the instrument's own answer is the MIDI interface alone

    // With that device's identity every length goes to the device: the real header and the whole set.
    const UsbDeviceId own = d->settings().mIdentity;
    d->settings().mIdentity =
        UsbDeviceId (UsbDeviceGroups::kFullDescriptorMidiIf.vendor, UsbDeviceGroups::kFullDescriptorMidiIf.product, 1);
    const std::vector<uint8_t> first = descriptor (9);
    ASSERT_EQ (first.size(), 9u);
    EXPECT_EQ (std::vector<uint8_t> (first.begin(), first.begin() + 8), header);
    const std::vector<uint8_t> all = descriptor (realTotal);
    d->settings().mIdentity = own;
    ASSERT_EQ (all.size(), realTotal);
    EXPECT_EQ (std::vector<uint8_t> (all.begin(), all.begin() + 8), header);
}

// The MIDI driver frees itself once its unbind returns: an input delivery already inside its entry on
// another thread must have left it by then.
TEST_F (MidiChild, TheUnbindReturnsOnlyOnceAnInputDeliveryInsideTheMidiDriverHasLeftIt)
{
    plug();
    ASSERT_EQ (binder.bindStatus, STATUS_SUCCESS);
    const UsbMidiBindRecord r = binder.record;
    binder.holdPackets = true;
    const uint8_t packet[] = { 0x0B, 0xB0, 0x07, 0x64 };
    std::thread delivery ([&] { kd->midiInRaw (packet, sizeof packet); });
    ASSERT_TRUE (tltest::waitUntil ([&] { return binder.insidePackets.load(); }));
    EXPECT_EQ (r.controlCall (r.usbContext, 2, 0, nullptr), 1u);
    binder.unbindReturned = true;
    delivery.join();
    EXPECT_EQ (binder.unboundWhileInside, 0);
    EXPECT_FALSE (kd->midiBound());

    // Unbound, input reaches the MIDI driver no more.
    binder.holdPackets = false;
    kd->midiInRaw (packet, sizeof packet);
    EXPECT_EQ (binder.packetCalls, 1);
}

TEST_F (MidiChild, NotificationsFollowConfigurationAndRemoval)
{
    plug();
    ASSERT_EQ (binder.bindStatus, STATUS_SUCCESS);
    EXPECT_TRUE (notifications().empty()); // the configuration came before the bind
    const int countWhileBound = kd->ioCount();
    ASSERT_TRUE (rig.detach (port));
    port = -1;
    sim::waitForPnpWork();
    EXPECT_EQ (notifications(), (std::vector<uint32_t> { QV_MIDI_NOTIFY_REMOVED }));
    EXPECT_EQ (binder.removes, 1);
    EXPECT_GT (countWhileBound, 0);
}

// A client thread that still holds the child sends its requests once the removal has ended the child;
// the flag between the threads orders them only in time. Each request gets its refusal.
TEST_F (MidiChild, RequestsRoutedToTheChildAfterItsRemovalAreRefused)
{
    plug();
    ASSERT_NE (child, nullptr);
    PDEVICE_OBJECT device = child->deviceObject();
    ObReferenceObject (device); // as a client's open file holds it
    struct Case
    {
        UCHAR major;
        NTSTATUS status;
    };
    const Case cases[] = {
        { IRP_MJ_CREATE, STATUS_SUCCESS },
        { IRP_MJ_CLOSE, STATUS_SUCCESS },
        { IRP_MJ_DEVICE_CONTROL, STATUS_INVALID_PARAMETER },
        { IRP_MJ_INTERNAL_DEVICE_CONTROL, STATUS_INVALID_PARAMETER },
        { IRP_MJ_POWER, STATUS_INVALID_PARAMETER },
        { IRP_MJ_PNP, STATUS_INVALID_PARAMETER },
    };
    // The packets are made before the removal: nothing the client does then meets the removal's thread.
    std::vector<PIRP> irps;
    for (const Case& c : cases)
    {
        PIRP irp = IoAllocateIrp (CCHAR (device->StackSize + 1), FALSE);
        irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
        irp->IoStatus.Information = 0x5A5A;
        IoGetNextIrpStackLocation (irp)->MajorFunction = c.major;
        irps.push_back (irp);
    }
    std::atomic<bool> removed { false };
    std::thread client (
        [&]
        {
            tltest::waitUntil ([&] { return removed.load (std::memory_order_relaxed); });
            for (PIRP irp : irps)
                IoCallDriver (device, irp);
        });
    EXPECT_TRUE (rig.detach (port));
    port = -1;
    sim::waitForPnpWork();
    removed.store (true, std::memory_order_relaxed);
    client.join();

    for (size_t i = 0; i < irps.size(); ++i)
    {
        EXPECT_EQ (irps[i]->IoStatus.Status, cases[i].status) << int (cases[i].major);
        if (cases[i].status != STATUS_SUCCESS)
        {
            EXPECT_EQ (irps[i]->IoStatus.Information, 0u) << int (cases[i].major);
        }
        IoFreeIrp (irps[i]);
    }
    EXPECT_TRUE (sim::hasDebugLine ("Dispatch_Create for MidiSubDevice"));
    ObDereferenceObject (device);
}

TEST_F (MidiChild, AChannelChangeHoldsForwardedRequestsAndGivesBackThePendingOnes)
{
    plug();
    ASSERT_NE (child, nullptr);
    QVDevice* d = kd->device();
    static StreamFormat format;
    format = d->streamFormat();
    format.rate = 48000;
    format.inChannels = format.outChannels = 2;
    format.inRes = format.outRes = 16;
    locked ([] (QVDevice* x) { x->setChannels (format); }, d);

    // The handle of the MIDI interface's IN pipe, as a selection answers it.
    std::vector<uint8_t> block (offsetof (URB_SELECT_CONFIGURATION, Interface.Pipes) + 4 * sizeof (USBD_PIPE_INFORMATION));
    auto* select = reinterpret_cast<URB*> (block.data());
    select->UrbHeader.Length = USHORT (block.size());
    select->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    select->UrbSelectConfiguration.Interface.InterfaceNumber = 3;
    select->UrbSelectConfiguration.Interface.NumberOfPipes = 4;
    ASSERT_EQ (sendInternal (binder.lower, IOCTL_INTERNAL_USB_SUBMIT_URB, nullptr, select), STATUS_SUCCESS);
    uintptr_t inHandle = 0, outHandle = 0;
    for (ULONG i = 0; i < select->UrbSelectConfiguration.Interface.NumberOfPipes; ++i)
    {
        const USBD_PIPE_INFORMATION& p = select->UrbSelectConfiguration.Interface.Pipes[i];
        if (p.EndpointAddress == 0x83)
            inHandle = reinterpret_cast<uintptr_t> (p.PipeHandle);
        else if (p.EndpointAddress == 0x03)
            outHandle = reinterpret_cast<uintptr_t> (p.PipeHandle);
    }
    ASSERT_NE (inHandle, 0u);
    ASSERT_NE (outHandle, 0u);

    // A read on the MIDI IN pipe waits for the instrument.
    Transfer pending;
    ASSERT_EQ (pending.send (binder.lower, child, inHandle, true), STATUS_PENDING);
    serve (20);
    ASSERT_FALSE (pending.completed());

    // 24 bits: the device restarts. The read comes back cancelled while forwarding is held, and the
    // hold ends with the change.
    format.inRes = format.outRes = 24;
    locked ([] (QVDevice* x) { x->setChannels (format); }, d);
    EXPECT_EQ (d->streamFormat().inRes, 24u);
    serve (5);
    ASSERT_TRUE (pending.completed());
    EXPECT_EQ (pending.iosb.Status, STATUS_CANCELLED);
    EXPECT_EQ (pending.pausedAtCompletion, 1);
    EXPECT_EQ (child->mPauseRequests, 0);

    // Held, a request from above PASSIVE_LEVEL is refused as busy without reaching the device.
    child->pauseRequests();
    Transfer busy;
    EXPECT_EQ (busy.send (binder.lower, child, outHandle, false, DISPATCH_LEVEL), STATUS_DEVICE_BUSY);
    EXPECT_EQ (busy.iosb.Status, STATUS_DEVICE_BUSY);
    child->resumeRequests();
    serve (5);
    EXPECT_TRUE (instrument->takeMidiReceived().empty());

    // Forwarding goes on: the next read gets the instrument's packet.
    Transfer next;
    ASSERT_EQ (next.send (binder.lower, child, inHandle, true), STATUS_PENDING);
    instrument->sendMidi ({ 0x09, 0x90, 0x3C, 0x40 });
    for (int i = 0; i < 200 && !next.completed(); ++i)
        serve (1);
    ASSERT_TRUE (next.completed());
    EXPECT_EQ (next.iosb.Status, STATUS_SUCCESS);
    EXPECT_EQ (next.urb.UrbBulkOrInterruptTransfer.TransferBufferLength, 4u);
    EXPECT_EQ (std::vector<uint8_t> (next.data, next.data + 4), (std::vector<uint8_t> { 0x09, 0x90, 0x3C, 0x40 }));
}

TEST_F (MidiChild, ControlBytesAndSettingsRequestsFromAClient)
{
    constexpr uint32_t kClient = 7301;
    constexpr uint64_t kArea = 0x7A2000000000ull;
    plug();
    uint8_t bytes[44] = {};
    auto released = std::make_shared<bool> (false);
    ASSERT_TRUE (sim::lendUserRange (kClient, kArea, sizeof bytes, bytes, [released] { *released = true; }));
    PFILE_OBJECT file = nullptr;
    {
        sim::ScopedProcess p (kClient);
        ASSERT_EQ (rig.open (port, "\\CONTROL", &file), STATUS_SUCCESS);
    }
    auto control = [&] (ULONG code, ULONG length)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR information = 0;
        return rig.deviceControl (file, code, nullptr, 0, bytes, length, &information, kArea);
    };
    // The channel is stopped: control bytes are taken without sending; a korrim keeps no settings record.
    EXPECT_EQ (control (QVIOCTL_SEND_CPORT, 3), STATUS_SUCCESS);
    EXPECT_EQ (control (QVIOCTL_WRITE_AJDATA, 44), STATUS_INVALID_DEVICE_STATE);
    EXPECT_EQ (control (QVIOCTL_READ_AJDATA, 44), STATUS_INVALID_DEVICE_STATE);
    {
        sim::ScopedProcess p (kClient);
        rig.close (file);
    }
    // The block goes back whole: no view of it is still locked by the driver.
    EXPECT_TRUE (sim::withdrawUserRange (kClient, kArea));
    EXPECT_TRUE (*released);
    EXPECT_EQ (sim::lentRangeCount (kClient), 0u);
    sim::closeProcessHandles (kClient);
    sim::dropUserMappings (kClient);
    sim::takeRemovedUserMappings (kClient);
}
