/*
 * Drives a simulated USB bus through a port's physical device object and checks the statuses,
 * lengths and bytes that come back. In the fixture, plug attaches a TinyDevice, and configure,
 * which needs plug first, selects the configuration and keeps the pipe handles. Requests go out
 * through callPdo, which does not wait, or through USB::submitUrbAndWait, which does; pending pipe
 * transfers then move only as a test steps the bus by hand. The model fills its IN data with the
 * number of the unit it was asked in, so a byte in the buffer tells when its packet was served.
 * The frame catch-up arithmetic is tested on its own, without a bus.
 */
#include "usb/SubmitUrb.h"
#include "usb/UsbBus.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kernel;

namespace
{

// A small device: configuration 1 with interface 0 (iso IN 0x81, 52 bytes) and interface 1
// (interrupt IN 0x82, 60 bytes; bulk OUT 0x03, 64 bytes). Vendor IN request 0 answers 8 bytes.
class TinyDevice : public usb::UsbDeviceModel
{
public:
    explicit TinyDevice (bool hs) : hs (hs) {}
    bool highSpeed() const override { return hs; }
    std::vector<uint8_t> deviceDescriptor() const override
    {
        // Multi-byte fields are low byte first, so 0x00, 0x02 after the type byte is USB version
        // 2.00. The first byte, 18, has to match the number of bytes in the list.
        return { 18, 1, 0x00, 0x02, 0xFF, 0, 0, 64, 0x1B, 0x2A, 0x08, 0x00, 0x03, 0x00, 1, 2, 0, 1 };
    }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        // Bytes 2 and 3 are the total length of the whole block, low byte first, and are left 0
        // here to be filled in from the vector's size. The blocks add up to 9 + 9 + 7 + 9 + 7 + 7
        // = 48 bytes.
        std::vector<uint8_t> c = { 9, 2, 0, 0, 2, 1, 0,    0x80, 50, 9, 4, 0, 0,    1,    0xFF, 0, 0, 0, 7, 5,    0x81, 0x01, 52, 0,
                                   1, 9, 4, 1, 0, 2, 0xFF, 0,    0,  0, 7, 5, 0x82, 0x03, 60,   0, 1, 7, 5, 0x03, 0x02, 64,   0,  0 };
        // Only the low byte is patched, which holds as long as the block stays under 256 bytes.
        c[2] = uint8_t (c.size());
        return c;
    }
    std::vector<uint8_t> stringDescriptor (uint8_t, uint16_t) const override { return {}; }
    std::optional<size_t> controlRequest (const usb::SetupPacket& s, uint8_t* data) override
    {
        if (s.bmRequestType == (usb::kDirectionIn | usb::kRequestTypeVendor) && s.bRequest == 0)
        {
            // Both the loop and the returned count are limited by wLength, so a request for fewer
            // than 8 bytes gets just the beginning of the pattern 0x10, 0x11 and so on.
            for (int i = 0; i < 8 && i < s.wLength; ++i)
                data[i] = uint8_t (0x10 + i);
            return std::min<size_t> (8, s.wLength);
        }
        return std::nullopt;
    }
    // An empty result means the endpoint has nothing for this unit, which leaves a transfer
    // waiting; a number is the count of bytes written, at most max. The frame argument counts
    // whatever unit the bus polls in: frames in the full-speed test, microframes in the high-speed
    // one.
    std::optional<size_t> in (uint8_t ep, uint64_t frame, uint8_t* data, size_t max) override
    {
        if (ep == 0x82 && frame % 2)
            return std::nullopt; // data every other unit
        // The isochronous answer is 49 bytes, shorter than the endpoint's 52, so a test can tell
        // the length really received from the size of the packet slot.
        size_t n = std::min<size_t> (ep == 0x81 ? 49 : 60, max);
        std::memset (data, int (frame & 0xFF), n);
        return n;
    }
    bool out (uint8_t, uint64_t, const uint8_t* data, size_t length) override
    {
        // Bytes of successive packets and transfers are appended without a boundary, so a test
        // compares the whole stream sent so far.
        received.insert (received.end(), data, data + length);
        return true;
    }
    bool hs;
    std::vector<uint8_t> received;
};

// Sends a URB and returns at once with the driver's status. On STATUS_PENDING the result arrives
// later in iosb and event, so these, the URB and its buffer have to stay alive until the request
// completes.
NTSTATUS callPdo (PDEVICE_OBJECT pdo, PURB urb, IO_STATUS_BLOCK* iosb, KEVENT* event)
{
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, event, iosb);
    // The URB travels in the stack location of the driver about to be called, so it has to be
    // stored before IoCallDriver makes that location the current one.
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = urb;
    return IoCallDriver (pdo, irp);
}

struct BusFixture : ::testing::Test
{
    sim::ManualClock clock { 1'000'000 };
    std::unique_ptr<usb::UsbBus> bus;
    std::shared_ptr<TinyDevice> device;
    int port = 0;
    PDEVICE_OBJECT pdo = nullptr;
    // The select-configuration request, owned by the fixture once configure has succeeded. A test
    // that frees it early must set this to null, or TearDown frees it a second time.
    URB_SELECT_CONFIGURATION* select = nullptr;
    std::vector<uint8_t> config;

    // The manual clock is installed before plug creates a bus, so no bus in these tests begins on
    // another clock.
    void SetUp() override { sim::setClock (&clock); }
    void plug (bool hs)
    {
        bus = std::make_unique<usb::UsbBus>();
        device = std::make_shared<TinyDevice> (hs);
        port = bus->attach (device);
        pdo = bus->physicalDevice (port);
        ASSERT_NE (pdo, nullptr);
    }
    // Selects the configuration with both interfaces and reads the pipe handles out of the
    // interface records the request returns. The request is kept in select instead of being freed
    // here.
    void configure()
    {
        // Stored in a member because the descriptor pointers in the list below point into these
        // bytes; a local vector would leave them dangling after the return.
        config = device->configurationDescriptor (0);
        auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config.data());
        // The entry with a null descriptor ends the list, hence three entries for two interfaces.
        USBD_INTERFACE_LIST_ENTRY list[3] = {
            { const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, config.size(), c, 0, 0, -1)), nullptr },
            { const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, config.size(), c, 1, 0, -1)), nullptr },
            { nullptr, nullptr }
        };
        ASSERT_NE (list[1].InterfaceDescriptor, nullptr);
        USHORT size = 0;
        PURB urb = usb::createConfigurationRequest (c, list, &size);
        // With 64-bit pointers each pipe record takes 24 bytes: interface 0 with one pipe needs 24
        // + 24 = 48, interface 1 with two needs 24 + 48 = 72, and 40 bytes precede them, 160 in
        // all.
        EXPECT_EQ (size, 40 + 48 + 72);
        ASSERT_EQ (USB::submitUrbAndWait (urb, pdo), STATUS_SUCCESS);
        select = &urb->UrbSelectConfiguration;
        EXPECT_EQ (list[0].Interface->NumberOfPipes, 1u);
        EXPECT_EQ (list[1].Interface->Pipes[1].EndpointAddress, 0x03);
        EXPECT_EQ (list[1].Interface->Pipes[0].PipeType, UsbdPipeTypeInterrupt);
        iso = list[0].Interface->Pipes[0].PipeHandle;
        interruptIn = list[1].Interface->Pipes[0].PipeHandle;
        bulkOut = list[1].Interface->Pipes[1].PipeHandle;
    }
    // The order matters: the bus goes first, then the system threads are joined, and only then is
    // the clock removed, so none of them is left running on a clock that is about to be destroyed.
    // IRPs are counted last, when nothing remains that could still complete one.
    void TearDown() override
    {
        if (select)
            ExFreePool (reinterpret_cast<PURB> (select));
        bus.reset();
        sim::joinSystemThreads();
        sim::setClock (nullptr);
        EXPECT_EQ (sim::liveIrpCount(), 0);
    }
    USBD_PIPE_HANDLE iso = nullptr, interruptIn = nullptr, bulkOut = nullptr;
};

// The real-time frame clock on a loaded machine: a wake-up late by less than 50 ms catches up its
// whole frames and keeps its grid, so late wake-ups, however many, cost it no time; a longer stall
// is caught up by 50 ms only.
TEST (BusClock, LateWakeUpsCatchUpOnTheGridAndALongStallGoesOnFromTheWakeUp)
{
    using std::chrono::microseconds;
    // The expected count is one frame for the tick itself plus one for each whole millisecond
    // late, up to 51: 3900 us gives 1 + 3 = 4. At 50900 us the count is 51 and the grid is kept;
    // 51000 us would need 52, so the count stays at 51 and the clock restarts from the wake-up.
    // Waking 300 us early still serves one frame.
    const struct
    {
        int64_t lateUs;
        uint64_t frames;
        bool fromWakeUp;
    } cases[] = {
        { -300, 1, false }, { 0, 1, false },      { 900, 1, false },    { 1000, 2, false },  { 1700, 2, false },
        { 3900, 4, false }, { 50000, 51, false }, { 50900, 51, false }, { 51000, 51, true }, { 400000, 51, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lateUs);
        const usb::UsbBus::CatchUp got = usb::UsbBus::catchUp (microseconds (c.lateUs));
        EXPECT_EQ (got.frames, c.frames);
        EXPECT_EQ (got.fromWakeUp, c.fromWakeUp);
    }

    // The clock's loop, each wake-up 0.3 to 2.9 ms past its tick: after ten seconds it has served
    // as many frames as whole milliseconds went by, give or take the one in hand.
    int64_t nextUs = 0, nowUs = 0, served = 0;
    for (int wake = 0; nowUs < 10000000; ++wake)
    {
        nextUs += 1000;
        // The lateness follows a fixed pattern, 300, 1000, 1700, 2400, 500 us and so on, which
        // makes the run repeatable. The maximum keeps simulated time from going backwards.
        nowUs = std::max (nowUs, nextUs + 300 + wake * 700 % 2600);
        const usb::UsbBus::CatchUp got = usb::UsbBus::catchUp (microseconds (nowUs - nextUs));
        // Only got.frames - 1 ticks are added because the top of the loop adds the next one. On
        // the second wake-up the tick is 2000 and the time 3000: two frames are served, the tick
        // becomes 3000, and the third pass begins at 4000.
        nextUs = got.fromWakeUp ? nowUs : nextUs + (int64_t (got.frames) - 1) * 1000;
        served += int64_t (got.frames);
    }
    EXPECT_NEAR (double (served), double (nowUs / 1000), 1.0);
}

TEST_F (BusFixture, DescriptorsVendorRequestAndStall)
{
    plug (false);
    uint8_t buffer[1033] = {};
    URB urb {};
    auto& d = urb.UrbControlDescriptorRequest;
    d.Hdr.Length = sizeof (d);
    d.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    d.DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
    d.TransferBuffer = buffer;
    d.TransferBufferLength = sizeof buffer;
    ASSERT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_SUCCESS);
    // The buffer is far larger than the descriptor, and the bus writes the count actually
    // transferred back into the length field.
    EXPECT_EQ (d.TransferBufferLength, 48u);
    EXPECT_EQ (buffer[5], 1);

    URB v {};
    auto& r = v.UrbControlVendorClassRequest;
    r.Hdr.Length = sizeof (r);
    r.Hdr.Function = URB_FUNCTION_VENDOR_DEVICE;
    r.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = 32;
    ASSERT_EQ (USB::submitUrbAndWait (&v, pdo), STATUS_SUCCESS);
    EXPECT_EQ (r.TransferBufferLength, 8u);
    // The model's pattern starts at 0x10, so the last of its 8 bytes is 0x10 + 7.
    EXPECT_EQ (buffer[7], 0x17);
    // An unknown request stalls, and the caller learns it (not a success).
    r.Request = 99;
    // The length has to be set again, since the previous completion replaced it with the
    // transferred count.
    r.TransferBufferLength = 4;
    EXPECT_EQ (USB::submitUrbAndWait (&v, pdo), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (r.Hdr.Status, USBD_STATUS_STALL_PID);
    // Unknown functions and short blocks are refused.
    URB bad {};
    bad.UrbHeader.Length = 8;
    bad.UrbHeader.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    EXPECT_EQ (USB::submitUrbAndWait (&bad, pdo), STATUS_INVALID_PARAMETER);
    bad.UrbHeader.Function = 0x7777;
    // The length is now sufficient, so the unknown function code is the sole reason for the
    // refusal.
    bad.UrbHeader.Length = sizeof (URB);
    EXPECT_EQ (USB::submitUrbAndWait (&bad, pdo), STATUS_INVALID_PARAMETER);
    {
        // A thread may not block at DISPATCH_LEVEL, so the waiting helper has to refuse. The URB
        // is the one that succeeded above, which leaves the level as the only cause.
        sim::ScopedIrql dispatch (DISPATCH_LEVEL);
        EXPECT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_INVALID_LEVEL);
    }
    EXPECT_EQ (USB::submitUrbAndWait (nullptr, pdo), STATUS_INVALID_PARAMETER);
}

TEST_F (BusFixture, IsochronousInOnePacketPerFrameFromTheStartFrame)
{
    plug (false);
    configure();
    bus->stepFrames (10);
    // The packet records trail the URB as an array of variable length, so the block is allocated
    // as bytes sized for four packets instead of as a plain structure.
    std::vector<uint8_t> storage (isoUrbSize (4));
    auto* x = reinterpret_cast<URB_ISOCH_TRANSFER*> (storage.data());
    uint8_t data[4 * 52];
    x->Hdr.Length = USHORT (storage.size());
    x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    x->PipeHandle = iso;
    x->TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    x->TransferBuffer = data;
    x->TransferBufferLength = sizeof data;
    x->NumberOfPackets = 4;
    for (int i = 0; i < 4; ++i)
        x->IsoPacket[i].Offset = ULONG (52 * i);
    // The bus has been stepped ten frames, so the start lies ahead and frame 11 must pass without
    // a packet.
    x->StartFrame = 12;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    ASSERT_EQ (callPdo (pdo, reinterpret_cast<PURB> (x), &iosb, &done), STATUS_PENDING);
    bus->stepFrames (4); // frames 11..14: packets at 12, 13, 14
    EXPECT_EQ (KeReadStateEvent (&done), 0);
    // Frame 15 serves the fourth and last packet, and only then does the whole request complete.
    bus->stepFrames (1);
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (iosb.Status, STATUS_SUCCESS);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (x->IsoPacket[i].Length, 49u);
        // Each packet lands at its own 52-byte offset although only 49 bytes arrived, and its fill
        // byte is the frame it was served in: 12, 13, 14, 15.
        EXPECT_EQ (data[52 * i], 12 + i);
    }
    // A request for frames already gone fails at once.
    x->StartFrame = bus->frame();
    // A notification event stays signalled until it is cleared, so reusing it without this would
    // show the earlier completion.
    KeClearEvent (&done);
    callPdo (pdo, reinterpret_cast<PURB> (x), &iosb, &done);
    // Read without stepping the bus, so the request must have completed inside the call.
    EXPECT_EQ (iosb.Status, STATUS_UNSUCCESSFUL);
    EXPECT_EQ (x->Hdr.Status, USBD_STATUS_BAD_START_FRAME);
    EXPECT_EQ (bus->stats (port).lateIsoRequests, 1u);
}

// A device with one isochronous OUT endpoint (0x01, 64 bytes) on interface 0, which notes the
// submission microframe the bus names before each packet it serves.
class IsoOutDevice : public TinyDevice
{
public:
    IsoOutDevice() : TinyDevice (false) {}
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        if (index != 0)
            return {};
        std::vector<uint8_t> c = { 9, 2, 0, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 0xFF, 0, 0, 0, 7, 5, 0x01, 0x01, 64, 0, 1 };
        c[2] = uint8_t (c.size());
        return c;
    }
    // Each call adds one entry, so submittedIn lists the packets in the order they were served,
    // each with its transfer's submission microframe.
    void isochronousOutSubmitted (uint8_t endpoint, uint64_t microframe) override
    {
        EXPECT_EQ (endpoint, 0x01);
        submittedIn.push_back (microframe);
    }
    std::vector<uint64_t> submittedIn;
};

// Every packet of an isochronous OUT transfer is served with the microframe its transfer was
// submitted in, however far ahead its start frame lies; a later transfer with its own.
TEST_F (BusFixture, IsochronousOutPacketsCarryTheirSubmissionMicroframe)
{
    // The fixture's plug is not used because it attaches a TinyDevice. The member select stays
    // null as well, so this test frees its own selection request.
    bus = std::make_unique<usb::UsbBus>();
    auto isoOut = std::make_shared<IsoOutDevice>();
    port = bus->attach (isoOut);
    pdo = bus->physicalDevice (port);
    ASSERT_NE (pdo, nullptr);
    config = isoOut->configurationDescriptor (0);
    auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config.data());
    USBD_INTERFACE_LIST_ENTRY list[2] = {
        { const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, config.size(), c, 0, 0, -1)), nullptr }, { nullptr, nullptr }
    };
    ASSERT_NE (list[0].InterfaceDescriptor, nullptr);
    USHORT size = 0;
    PURB selection = usb::createConfigurationRequest (c, list, &size);
    ASSERT_EQ (USB::submitUrbAndWait (selection, pdo), STATUS_SUCCESS);
    // The handle is copied out before the request is freed, because the interface record it is
    // read from lies inside that request.
    USBD_PIPE_HANDLE out = list[0].Interface->Pipes[0].PipeHandle;
    ExFreePool (selection);

    // Keeps everything a pending transfer refers to in one object, which has to outlive the
    // completion. Each transfer has its own, as both are pending at the same time.
    struct Transfer
    {
        std::vector<uint8_t> storage = std::vector<uint8_t> (isoUrbSize (3));
        uint8_t data[3 * 64] = {};
        KEVENT done;
        IO_STATUS_BLOCK iosb {};
    };
    auto submit = [&] (Transfer& t, ULONG startFrame)
    {
        auto* x = reinterpret_cast<URB_ISOCH_TRANSFER*> (t.storage.data());
        x->Hdr.Length = USHORT (t.storage.size());
        x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
        x->PipeHandle = out;
        x->TransferFlags = 0; // out
        x->TransferBuffer = t.data;
        x->TransferBufferLength = sizeof t.data;
        x->NumberOfPackets = 3;
        for (int i = 0; i < 3; ++i)
        {
            x->IsoPacket[i].Offset = ULONG (64 * i);
            x->IsoPacket[i].Length = 64;
        }
        x->StartFrame = startFrame;
        KeInitializeEvent (&t.done, NotificationEvent, FALSE);
        return callPdo (pdo, reinterpret_cast<PURB> (x), &t.iosb, &t.done);
    };
    bus->stepFrames (10);
    const uint64_t first = bus->microframe();
    Transfer early, later;
    ASSERT_EQ (submit (early, 16), STATUS_PENDING);
    // Moves on by less than a frame, so the two submissions get different microframes while both
    // start frames are still ahead.
    bus->step (3);
    const uint64_t second = bus->microframe();
    // The first transfer occupies frames 16 to 18, so this one follows directly at 19 and ends
    // with 21, within the twelve frames stepped next.
    ASSERT_EQ (submit (later, 19), STATUS_PENDING);
    bus->stepFrames (12);
    ASSERT_EQ (KeReadStateEvent (&early.done), 1);
    ASSERT_EQ (KeReadStateEvent (&later.done), 1);
    EXPECT_EQ (isoOut->submittedIn, (std::vector<uint64_t> { first, first, first, second, second, second }));
    EXPECT_EQ (isoOut->received.size(), 6u * 64);
}

TEST_F (BusFixture, InterruptInAcrossMicroframesAndBulkOut)
{
    plug (true);
    configure();
    uint8_t data[150] = {};
    URB urb {};
    auto& t = urb.UrbBulkOrInterruptTransfer;
    t.Hdr.Length = sizeof (t);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = interruptIn;
    t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
    t.TransferBuffer = data;
    // 150 bytes at 60 per packet take three packets: 60, 60 and 30. The model answers in even
    // microframes only, so they come in 2, 4 and 6.
    t.TransferBufferLength = sizeof data;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    ASSERT_EQ (callPdo (pdo, &urb, &iosb, &done), STATUS_PENDING);
    bus->step (4); // microframes 1..4: data at 2 and 4
    EXPECT_EQ (KeReadStateEvent (&done), 0);
    bus->step (2); // 6: the last 30 bytes, a short packet
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (t.TransferBufferLength, 150u);
    EXPECT_EQ (data[0], 2);
    EXPECT_EQ (data[60], 4);
    // The last byte belongs to the third packet, so it carries 6, while offsets 0 and 60 begin the
    // first and second packets.
    EXPECT_EQ (data[149], 6);

    uint8_t outData[100];
    for (int i = 0; i < 100; ++i)
        outData[i] = uint8_t (i);
    t.PipeHandle = bulkOut;
    t.TransferFlags = 0;
    t.TransferBuffer = outData;
    t.TransferBufferLength = 100;
    KeClearEvent (&done);
    ASSERT_EQ (callPdo (pdo, &urb, &iosb, &done), STATUS_PENDING);
    // One step is enough for all 100 bytes although the endpoint takes 64 at a time, so the bus
    // serves more than one bulk packet per microframe.
    bus->step (1);
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (device->received, std::vector<uint8_t> (outData, outData + 100));

    // A stalled pipe halts until it is reset.
    bus->injectFault (port, usb::Fault::stallEndpoint, 0x03);
    // The first submission meets the injected stall and leaves the pipe halted; the second fails
    // because of the halt, which is the status checked after it.
    EXPECT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (t.Hdr.Status, USBD_STATUS_HALTED);
    URB reset {};
    reset.UrbPipeRequest.Hdr.Length = sizeof (URB_PIPE_REQUEST);
    reset.UrbPipeRequest.Hdr.Function = URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL;
    reset.UrbPipeRequest.PipeHandle = bulkOut;
    EXPECT_EQ (USB::submitUrbAndWait (&reset, pdo), STATUS_SUCCESS);
    // The address of an unrelated object stands in for a handle; the bus must reject it as a
    // parameter error.
    reset.UrbPipeRequest.PipeHandle = &reset; // not a pipe
    EXPECT_EQ (USB::submitUrbAndWait (&reset, pdo), STATUS_INVALID_PARAMETER);
}

TEST_F (BusFixture, PendingTransfersEndWhenTheDeviceLeavesOrThePipeIsAborted)
{
    plug (true);
    configure();
    // Both URBs share this buffer, which works because the first has ended before the second is
    // sent.
    uint8_t data[64];
    URB a {}, b {};
    for (URB* u : { &a, &b })
    {
        auto& t = u->UrbBulkOrInterruptTransfer;
        t.Hdr.Length = sizeof (t);
        t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        t.PipeHandle = interruptIn;
        t.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
        t.TransferBuffer = data;
        t.TransferBufferLength = sizeof data;
    }
    KEVENT ea, eb;
    KeInitializeEvent (&ea, NotificationEvent, FALSE);
    KeInitializeEvent (&eb, NotificationEvent, FALSE);
    IO_STATUS_BLOCK ia {}, ib {};
    ASSERT_EQ (callPdo (pdo, &a, &ia, &ea), STATUS_PENDING);
    URB abort {};
    abort.UrbPipeRequest.Hdr.Length = sizeof (URB_PIPE_REQUEST);
    abort.UrbPipeRequest.Hdr.Function = URB_FUNCTION_ABORT_PIPE;
    abort.UrbPipeRequest.PipeHandle = interruptIn;
    // The bus is never stepped here, so the first transfer can end only through the abort, and its
    // status is already set when the abort returns.
    EXPECT_EQ (USB::submitUrbAndWait (&abort, pdo), STATUS_SUCCESS);
    EXPECT_EQ (ia.Status, STATUS_CANCELLED);
    EXPECT_EQ (a.UrbHeader.Status, USBD_STATUS_CANCELED);

    // The abort ends the transfer but not the pipe, which accepts a new one without a reset.
    ASSERT_EQ (callPdo (pdo, &b, &ib, &eb), STATUS_PENDING);
    ExFreePool (reinterpret_cast<PURB> (select));
    select = nullptr;
    // Detaching completes what is still pending before it returns, so the second transfer's status
    // can be read right away. A further detach finds the port empty and returns false.
    EXPECT_TRUE (bus->detach (port));
    EXPECT_EQ (ib.Status, STATUS_DEVICE_NOT_CONNECTED);
    EXPECT_EQ (b.UrbHeader.Status, USBD_STATUS_DEVICE_GONE);
    EXPECT_FALSE (bus->detach (port));
}

TEST_F (BusFixture, CyclePortEnumeratesTheDeviceAgain)
{
    struct Counter : usb::UsbBus::Listener
    {
        // Atomic because the re-enumeration reports on a thread of its own while the test polls
        // the counts.
        std::atomic<int> arrived { 0 }, left { 0 };
        void deviceArrived (int, PDEVICE_OBJECT, const std::string&) override { ++arrived; }
        void deviceLeft (int, PDEVICE_OBJECT) override { ++left; }
    } counter;
    plug (false);
    // Set after plug, so the first attachment is not counted and exactly one departure and one
    // arrival are expected.
    bus->setListener (&counter);
    // Held, as a driver holds the device object it sends to: the re-enumeration may delete it before
    // the second cycle below is built.
    ObReferenceObject (pdo);
    ULONG portStatus = 0;
    for (ULONG code : { IOCTL_INTERNAL_USB_GET_PORT_STATUS, IOCTL_INTERNAL_USB_CYCLE_PORT })
    {
        KEVENT done;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        IO_STATUS_BLOCK iosb {};
        PIRP irp = IoBuildDeviceIoControlRequest (code, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
        IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = &portStatus;
        EXPECT_EQ (IoCallDriver (pdo, irp), STATUS_SUCCESS);
    }
    EXPECT_EQ (portStatus, USBD_PORT_ENABLED | USBD_PORT_CONNECTED);
    {
        // A second cycle finds the port going away, or, once the re-enumeration deleted the device it
        // is sent to, that device gone.
        KEVENT done;
        KeInitializeEvent (&done, NotificationEvent, FALSE);
        IO_STATUS_BLOCK iosb {};
        PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_CYCLE_PORT, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
        const NTSTATUS second = IoCallDriver (pdo, irp);
        EXPECT_TRUE (second == STATUS_DEVICE_NOT_CONNECTED || second == STATUS_NO_SUCH_DEVICE) << std::hex << second;
    }
    ObDereferenceObject (pdo);
    // Polls in real time, for at least 1 second (500 times 2 ms) before giving up, since the
    // worker is a real thread and does not depend on the manual clock.
    for (int i = 0; i < 500 && counter.arrived < 1; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    EXPECT_EQ (counter.left, 1);
    EXPECT_EQ (counter.arrived, 1);
    EXPECT_NE (bus->physicalDevice (port), nullptr);
    bus->detach (port); // joins the re-enumeration first
    // The listener is a local object and the bus lives until TearDown, so the pointer has to be
    // removed before this scope ends.
    bus->setListener (nullptr);
}

// The port's device taken with a reference across its cycle: the cycle's worker deletes it, but its
// memory stays that device's, so the new enumeration's device is made elsewhere and nothing read
// through the held one meets it. The old device is freed with the reference.
TEST_F (BusFixture, AReferencedPhysicalDeviceOutlivesTheCycleThatDeletesIt)
{
    struct Arrivals : usb::UsbBus::Listener
    {
        std::mutex mutex;
        std::condition_variable changed;
        PDEVICE_OBJECT arrived = nullptr;
        void deviceArrived (int, PDEVICE_OBJECT physicalDevice, const std::string&) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            arrived = physicalDevice;
            changed.notify_all();
        }
    } arrivals;
    plug (false);
    // Nothing is attached to the next port, so there is no device to reference and the result is
    // null.
    EXPECT_EQ (bus->referencePhysicalDevice (port + 1), nullptr);
    bus->setListener (&arrivals);
    // Taken before the cycle as the baseline: one more while the held device and its successor
    // coexist, and back to this value once the reference is dropped.
    const int live = sim::liveDeviceObjectCount();
    PDEVICE_OBJECT held = bus->referencePhysicalDevice (port);
    ASSERT_EQ (held, pdo);
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_CYCLE_PORT, held, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    ASSERT_EQ (IoCallDriver (held, irp), STATUS_SUCCESS);
    PDEVICE_OBJECT again;
    {
        std::unique_lock<std::mutex> lock (arrivals.mutex);
        // The predicate covers an arrival reported before the wait begins, which a bare wait would
        // miss, as well as spurious wake-ups.
        ASSERT_TRUE (arrivals.changed.wait_for (lock, std::chrono::seconds (30), [&] { return arrivals.arrived != nullptr; }));
        again = arrivals.arrived;
    }
    EXPECT_EQ (bus->physicalDevice (port), again);
    // The held device still occupies its memory, so the successor cannot have the same address.
    // Without the reference an equal address would prove nothing.
    EXPECT_NE (again, held);
    EXPECT_EQ (sim::liveDeviceObjectCount(), live + 1); // the deleted device and its successor
    ObDereferenceObject (held);
    EXPECT_EQ (sim::liveDeviceObjectCount(), live);
    bus->detach (port); // joins the re-enumeration first
    bus->setListener (nullptr);
}

// The synchronous helper against a stack that answers late or never (the clock is stepped by hand).
TEST_F (BusFixture, SubmitAndWaitWaitsTwiceThenCancels)
{
    plug (false);
    URB v {};
    uint8_t buffer[8];
    auto& r = v.UrbControlVendorClassRequest;
    r.Hdr.Length = sizeof (r);
    r.Hdr.Function = URB_FUNCTION_VENDOR_DEVICE;
    r.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    r.TransferBuffer = buffer;
    r.TransferBufferLength = 8;

    // Moves the clock in 100 ms steps while the caller waits; returns the time moved when it returned.
    std::atomic<bool> finished { false };
    // Time moves only when the caller is seen blocked, so each 100 ms step is one the caller can
    // notice, and the sum measures how long it was willing to wait. If it is not blocked, the loop
    // looks at finished again without moving the clock.
    auto advanceUntil = [&] (int64_t limitMs)
    {
        int64_t moved = 0;
        while (!finished.load() && moved < limitMs)
        {
            // One step per look of the caller at the clock; it may have finished instead of waiting again.
            if (!sim::waitForBlockedThreadsFor (1, 50))
                continue;
            clock.advanceMs (100);
            moved += 100;
        }
        return moved;
    };

    // Answered after 1.5 s: the second wait sees it, and the request's own status comes back.
    bus->injectFault (port, usb::Fault::holdControlRequests);
    // A plain variable is enough: the caller thread writes it and the test reads it only after
    // join.
    NTSTATUS result = STATUS_PENDING;
    std::thread caller (
        [&]
        {
            result = USB::submitUrbAndWait (&v, pdo);
            finished = true;
        });
    // Fifteen steps bring the caller past its first wait and into the second, where it must still
    // be waiting.
    advanceUntil (1500);
    EXPECT_FALSE (finished.load());
    bus->releaseHeldControlRequests (port);
    caller.join();
    EXPECT_EQ (result, STATUS_SUCCESS);

    // Never answered: cancelled after about two seconds, and the cancelled status comes back.
    finished = false;
    bus->injectFault (port, usb::Fault::holdControlRequests);
    std::thread caller2 (
        [&]
        {
            result = USB::submitUrbAndWait (&v, pdo);
            finished = true;
        });
    int64_t moved = advanceUntil (5000);
    caller2.join();
    EXPECT_GE (moved, 2000);
    // The 400 ms above the two seconds leave room for up to four extra steps taken before the
    // caller notices that its time is up.
    EXPECT_LE (moved, 2400);
    EXPECT_EQ (result, STATUS_CANCELLED);
    // The cancellation shows in both places, as the helper's return value and as the URB's own
    // status.
    EXPECT_EQ (r.Hdr.Status, USBD_STATUS_CANCELED);
}

} // namespace
