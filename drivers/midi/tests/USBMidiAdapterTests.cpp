#include "support/MidiRig.h"

#include <cstring>

using namespace midi_test;

namespace
{

using Bytes = std::vector<uint8_t>;

void put64 (uint8_t* p, const void* v)
{
    uint64_t x = uint64_t (reinterpret_cast<uintptr_t> (v));
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t (x >> (8 * i));
}
void put32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t (v >> (8 * i));
}

template <typename F>
const void* fn (F f)
{
    return reinterpret_cast<const void*> (f);
}

Bytes ringBytes (DMusStream* s)
{
    Bytes b (s->inputQueue()->size());
    s->inputQueue()->read (b.data(), ULONG (b.size()));
    return b;
}

NTSTATUS completeAndKeep (PDEVICE_OBJECT, PIRP, PVOID) { return STATUS_MORE_PROCESSING_REQUIRED; }

// A bind request with a record of the test's making.
NTSTATUS sendBind (PDEVICE_OBJECT device, UsbMidiBindRecord* record)
{
    PIRP irp = IoAllocateIrp (device->StackSize, FALSE);
    irp->UserBuffer = record;
    IoSetCompletionRoutine (irp, &completeAndKeep, nullptr, TRUE, TRUE, TRUE);
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (irp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = QV_MIDI_BIND_IOCTL;
    NTSTATUS s = IofCallDriver (device, irp);
    IoFreeIrp (irp);
    return s;
}

void noNotify (void*, uint32_t, uint32_t) {}

} // namespace

using UsbMidiLink = MidiRig;

TEST_F (UsbMidiLink, BindRecordGolden)
{
    child->setMidiInterface (3, 1, 0x82, 0x02);
    ASSERT_TRUE (USBMidiAdapter::fetchVidPid (adapter));
    uint8_t got[128];
    std::memcpy (got, &adapter->bindRecord(), 128);

    uint8_t want[128] = {};
    put64 (want + 0, &adapter->bindRecord());
    put64 (want + 8, adapter);
    put64 (want + 16, fn (&USBMidiAdapter::StaticUSBDriverCallback_nodpc));
    want[24] = 0x92, want[25] = 0x09, want[26] = 0x20, want[27] = 0x00;
    put64 (want + 32, fn (&USBMidiAdapter::onMidiInDual));
    put64 (want + 40, fn (&USBMidiAdapter::onMidiIn4));
    put64 (want + 48, fn (&USBMidiAdapter::onMidiIn1));
    put64 (want + 56, fn (&USBMidiAdapter::onMidiInCounted));
    put64 (want + 64, fn (&USBMidiAdapter::onMidiInPackets));
    put64 (want + 72, child);
    put64 (want + 80, child->kernelDevice());
    std::memcpy (want + 88, got + 88, 16); // the child's call functions
    want[104] = 0x1B, want[105] = 0x2A, want[106] = 0x08, want[107] = 0x00;
    put32 (want + 108, 3);
    put32 (want + 112, 1);
    put32 (want + 116, 0x82);
    put32 (want + 120, 0x02);
    EXPECT_EQ (std::memcmp (got, want, 128), 0);
    EXPECT_NE (adapter->bindRecord().dataCall, nullptr);
    EXPECT_NE (adapter->bindRecord().controlCall, nullptr);
    EXPECT_EQ (child->outstandingRequests(), 1);
    // The child keeps a copy of what the adapter sent.
    UsbMidiBindRecord copy = child->boundRecord();
    EXPECT_EQ (std::memcmp (&copy, got, 128), 0);
}

TEST_F (UsbMidiLink, ChildRefusesBadRecords)
{
    const auto base = []
    {
        UsbMidiBindRecord r {};
        r.self = nullptr;
        r.context = &r;
        r.notify = &noNotify;
        r.version = QV_INTERFACE_VERSION;
        return r;
    };
    struct Case
    {
        const char* name;
        std::function<void (UsbMidiBindRecord&)> change;
    } cases[] = {
        { "no context", [] (UsbMidiBindRecord& r) { r.context = nullptr; } },
        { "no notification", [] (UsbMidiBindRecord& r) { r.notify = nullptr; } },
        { "old version", [] (UsbMidiBindRecord& r) { r.version = 2099601; } },
    };
    for (auto& c : cases)
    {
        UsbMidiBindRecord r = base();
        r.self = &r;
        c.change (r);
        EXPECT_EQ (sendBind (child->device(), &r), STATUS_INVALID_PARAMETER) << c.name;
        EXPECT_FALSE (child->bound()) << c.name;
        EXPECT_EQ (r.dataCall, nullptr) << c.name;
    }
    EXPECT_EQ (sendBind (child->device(), nullptr), STATUS_INVALID_PARAMETER);
}

TEST_F (UsbMidiLink, RefusedBindLeavesTheAdapterDetached)
{
    struct Case
    {
        const char* name;
        FakeMidiChild::DeviceState state;
        NTSTATUS status;
    } cases[] = {
        { "removed", FakeMidiChild::DeviceState::Removed, ntStatus (0xC00002B6) },
        { "not started", FakeMidiChild::DeviceState::NotStarted, ntStatus (0xC00002D3) },
        { "not started, bad state", FakeMidiChild::DeviceState::NotStartedBadState, STATUS_INVALID_DEVICE_STATE },
    };
    DMusStream* s = makeStream (0, false);
    for (auto& c : cases)
    {
        child->setDeviceState (c.state);
        EXPECT_FALSE (USBMidiAdapter::fetchVidPid (adapter)) << c.name;
        EXPECT_EQ (child->lastBindStatus(), c.status) << c.name;
        EXPECT_FALSE (adapter->isBound()) << c.name;
        EXPECT_FALSE (USBMidiAdapter::start (adapter)) << c.name;
        EXPECT_FALSE (adapter->isAttached()) << c.name;
    }
    // Unbound answers as detached: sends succeed unsent, room reads 1024, so nothing piles up.
    s->SetState (KSSTATE_RUN);
    put (s, { 0x90, 0x3C, 0x40 });
    EXPECT_TRUE (kernel::sim::hasDebugLine ("DMusStream::on_AJ_MIDI_SEND_MSG - pUSBMidiAdapter is detached from usb driver"));
    EXPECT_EQ (allocator->eventsOut(), 0u);
    EXPECT_EQ (child->dataCalls(), 0);
    EXPECT_EQ (child->startRequests(), 0);
}

// A pended bind counts as refused, and the IRP is reused only after the child gave it back.
TEST_F (UsbMidiLink, PendedBindIsWaitedForAndCountsAsRefused)
{
    child->setPendBind (true);
    std::atomic<bool> done { false };
    bool result = true;
    std::thread binder (
        [&]
        {
            result = USBMidiAdapter::fetchVidPid (adapter);
            done = true;
        });
    EXPECT_TRUE (pumpUntil ([&] { return child->hasPendedBind(); }));
    EXPECT_FALSE (done.load());
    child->completePendedBind (STATUS_CANCELLED);
    binder.join();
    EXPECT_FALSE (result);
    EXPECT_FALSE (adapter->isBound());
    child->setPendBind (false);
    EXPECT_TRUE (USBMidiAdapter::fetchVidPid (adapter));
    EXPECT_EQ (child->bindRequests(), 1);
}

TEST_F (UsbMidiLink, SecondDriverOnABoundChildIsRefused)
{
    attach();
    USBMidiAdapter* second = USBMidiAdapter::create (child->referencedDevice(), nullptr);
    EXPECT_FALSE (USBMidiAdapter::fetchVidPid (second));
    EXPECT_EQ (child->lastBindStatus(), STATUS_UNSUCCESSFUL);
    EXPECT_FALSE (second->isBound());
    second->Release();
    // The first binding is untouched.
    EXPECT_TRUE (child->bound());
    EXPECT_EQ (child->boundRecord().context, adapter);
}

TEST_F (UsbMidiLink, StartAttachesAndTheChildAnswersWithNotification2)
{
    attach();
    EXPECT_TRUE (adapter->isAttached());
    EXPECT_EQ (child->startRequests(), 1);
    // Codes 2 and 3 change nothing, also when they come at a raised level (logged).
    {
        kernel::sim::ScopedIrql irql (DISPATCH_LEVEL);
        child->notify (3);
    }
    EXPECT_TRUE (adapter->isAttached());
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ALERT: USBMidiAdapter::StaticUSBDriverCallback_nodpc called at DPC level"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ALERT: USBMidiAdapter::USBDriverCallback_nodpc called at DPC level"));
    EXPECT_EQ (USBMidiAdapter::callUSBDriver_Dpc (nullptr, 3, 0, nullptr), 0u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("USBMidiAdapter::callUSBDriver_Dpc this is NULL"));
    EXPECT_EQ (USBMidiAdapter::callUSBDriver_Std (nullptr, 1, 0, nullptr), 0u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("USBMidiAdapter::callUSBDriver_Std this is NULL"));
}

TEST_F (UsbMidiLink, PacketRunsReachTheirCables)
{
    attach();
    DMusStream* c0 = makeStream (0, true, true, false);
    DMusStream* c1 = makeStream (1, true, true, false);
    c0->SetState (KSSTATE_RUN);
    c1->SetState (KSSTATE_RUN);
    EXPECT_EQ (adapter->registeredStreams(), 2);
    const Bytes in = { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00, 0x19, 0x91,
                       0x3E, 0x40, 0x0B, 0xB0, 0x07, 0x7F, 0x89, 0x90, 0x01, 0x02, // cable 8: no stream there
                       0x09, 0x90 };                                               // not a whole packet
    child->sendPackets (in);
    EXPECT_EQ (port->notifyCount (c0->serviceGroup()), 2u); // a run of 8 bytes, then one of 4
    EXPECT_EQ (port->notifyCount (c1->serviceGroup()), 1u);
    EXPECT_EQ (ringBytes (c0), (Bytes { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00, 0x0B, 0xB0, 0x07, 0x7F }));
    EXPECT_EQ (ringBytes (c1), (Bytes { 0x19, 0x91, 0x3E, 0x40 }));
}

TEST_F (UsbMidiLink, ByteFormsEnterAsSingleBytePackets)
{
    attach();
    DMusStream* c0 = makeStream (0, true, true, false);
    DMusStream* c1 = makeStream (1, true, true, false);
    c0->SetState (KSSTATE_RUN);
    c1->SetState (KSSTATE_RUN);

    child->sendIn4 ({ 0xFD, 0x90, 0xFD, 0x40 });
    EXPECT_EQ (ringBytes (c0), (Bytes { 0x0F, 0x90, 0, 0, 0x0F, 0x40, 0, 0 }));
    child->sendIn4 ({ 0xFD, 0xFD, 0xFD, 0xFD });
    child->sendIn1 (0xFD);
    child->sendCounted ({});
    EXPECT_EQ (port->notifyCount (c0->serviceGroup()), 1u);

    child->sendIn1 (0xF8);
    EXPECT_EQ (ringBytes (c0), (Bytes { 0x0F, 0xF8, 0, 0 }));
    child->sendDual ({ 0xC2, 0x05, 0xFD, 0xFD, 0xFD, 0xB1, 0x07, 0x10 });
    EXPECT_EQ (ringBytes (c0), (Bytes { 0x0F, 0xC2, 0, 0, 0x0F, 0x05, 0, 0 }));
    EXPECT_EQ (ringBytes (c1), (Bytes { 0x1F, 0xB1, 0, 0, 0x1F, 0x07, 0, 0, 0x1F, 0x10, 0, 0 }));

    Bytes counted (40);
    for (size_t i = 0; i < counted.size(); ++i)
        counted[i] = uint8_t (i);
    child->sendCounted (counted);
    Bytes ring = ringBytes (c0);
    ASSERT_EQ (ring.size(), 160u);
    for (size_t i = 0; i < counted.size(); ++i)
        EXPECT_EQ (ring[i * 4 + 1], counted[i]);

    // The capture reader makes messages of them.
    port->addCaptureStream (c0);
    auto* sink = new portcls::RecordingSink (allocator);
    ASSERT_EQ (c0->ConnectOutput (sink), STATUS_SUCCESS);
    child->sendCounted ({ 0x90, 0x3C });
    child->sendIn1 (0x40);
    ASSERT_TRUE (pumpUntil ([&] { return !sink->events().empty(); }));
    auto events = sink->events();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].bytes, (Bytes { 0x90, 0x3C, 0x40 }));
    EXPECT_EQ (c0->DisconnectOutput (sink), STATUS_SUCCESS);
    sink->Release();
}

TEST_F (UsbMidiLink, SendRequestChecks)
{
    attach();
    DMusStream* s0 = makeStream (0, false);
    DMusStream* s2 = makeStream (2, false);
    ZqMidiMsgData m;
    const uint8_t packet[4] = { 0x09, 0x90, 0x3C, 0x40 };

    setupMidiMsgData (&m, 2, adapter, s2, nullptr, nullptr);
    std::memcpy (m.header.packet, packet, 4);
    m.header.length = 4;
    EXPECT_FALSE (DMusStream::on_AJ_MIDI_SEND_MSG (&m));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("DMusStream::on_AJ_MIDI_SEND_MSG- index out of range :2"));

    m.header.stream = s0;
    EXPECT_TRUE (DMusStream::on_AJ_MIDI_SEND_MSG (&m));
    EXPECT_EQ (child->taken (0), (Bytes (packet, packet + 4)));
    child->setRoom (0, 1500);
    EXPECT_EQ (DMusStream::on_AJ_MIDI_GET_FREE (&m), 1500u);

    struct Case
    {
        const char* line;
        ZqMidiMsgData* msg;
        USBMidiAdapter* adapter;
        DMusStream* stream;
    } cases[] = {
        { "pZqMidiMsgData is NULL", nullptr, adapter, s0 },
        { "pUSBMidiAdapter is NULL", &m, nullptr, s0 },
        { "pDMusStream is NULL", &m, adapter, nullptr },
    };
    for (auto& c : cases)
    {
        m.header.adapter = c.adapter;
        m.header.stream = c.stream;
        kernel::sim::clearDebugLines();
        EXPECT_TRUE (DMusStream::on_AJ_MIDI_SEND_MSG (c.msg)) << c.line;
        EXPECT_EQ (DMusStream::on_AJ_MIDI_GET_FREE (c.msg), 1024u) << c.line;
        EXPECT_EQ (kernel::sim::countDebugLines (c.line), 2u) << c.line;
    }
    EXPECT_EQ (child->taken (0).size(), 4u);
}

TEST_F (UsbMidiLink, DetachDrainsIntoNothingAndTheLastStreamFreesTheAdapter)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    child->setRoom (0, 100);
    put (s, { 0x90, 0x3C, 0x40 });
    put (s, { 0x80, 0x3C, 0x00 });
    EXPECT_EQ (allocator->eventsOut(), 2u);

    detach();
    EXPECT_FALSE (adapter->isAttached());
    EXPECT_EQ (child->stopRequests(), 1);
    EXPECT_EQ (child->outstandingRequests(), 0);
    EXPECT_EQ (adapter->referenceCount(), 1); // the stream's

    clock.advanceMs (20);
    ASSERT_TRUE (pumpUntil ([&] { return allocator->eventsOut() == 0; }));
    EXPECT_TRUE (child->taken (0).empty());
    ZqMidiMsgData m;
    setupMidiMsgData (&m, 0, adapter, s, nullptr, nullptr);
    EXPECT_EQ (DMusStream::on_AJ_MIDI_GET_FREE (&m), 1024u);
    EXPECT_TRUE (DMusStream::on_AJ_MIDI_SEND_MSG (&m));

    // A second removal notice finds nothing bound and takes no reference.
    USBMidiAdapter::StaticUSBDriverCallback_nodpc (adapter, QV_MIDI_NOTIFY_REMOVED, 0);
    EXPECT_EQ (adapter->referenceCount(), 1);

    EXPECT_FALSE (kernel::sim::hasDebugLine ("USBMidiAdapterBase::term"));
    s->SetState (KSSTATE_STOP);
    dropStream (s);
    EXPECT_EQ (kernel::sim::countDebugLines ("USBMidiAdapterBase::term"), 1u);
    EXPECT_EQ (child->stopRequests(), 1); // the cleared record makes the terminate's stop a no-op
}

TEST_F (UsbMidiLink, ReleaseWithoutDetachStopsTheBinding)
{
    attach();
    adapter->Release();
    adapterReleased = true;
    EXPECT_EQ (child->stopRequests(), 1);
    EXPECT_FALSE (child->bound());
}

// The codes of the calls to the USB driver and of its notifications.
TEST (UsbMidiBindCodes, CallsAndNotifications)
{
    const std::pair<uint32_t, uint32_t> codes[] = {
        { QV_MIDI_DATA_SEND_PORT0, 1 }, { QV_MIDI_DATA_SEND_PORT1, 2 },     { QV_MIDI_DATA_GET_FREE, 3 },
        { QV_MIDI_CONTROL_START, 1 },   { QV_MIDI_CONTROL_STOP, 2 },        { QV_MIDI_NOTIFY_REMOVED, 1 },
        { QV_MIDI_NOTIFY_STARTED, 2 },  { QV_MIDI_NOTIFY_UNCONFIGURED, 3 }, { QV_INTERFACE_VERSION, 2099602 },
    };
    for (auto [code, expected] : codes)
        EXPECT_EQ (code, expected);
}
