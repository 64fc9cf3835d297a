// The adapter driver's dispatch, its device object on the physical device, subdevice registration and
// the pins that clients open on a registered port ("\<reference>\pin<n>").
#include "PortDMus.h"

#include "kernel/Simulation.h"
#include "portcls/PinRequests.h"
#include "portcls/Port.h"
#include "win32/AsciiCase.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Turns a client's file on "\<reference>\pin<n>" into a live MIDI stream of a registered port.
// PcAddAdapterDevice must build the adapter's state before PcRegisterSubdevice can publish a port,
// and only then can a create request make a pin, kept in the file's FsContext. Control requests
// then write records that become allocator events for a render stream, or read records that the
// pin's sink has copied from a capture stream. The adapter's mutex guards the pin list, while a
// spin lock in the pin guards its capture queue. Device removal first ends the pins, then the
// ports, then waits for requests still inside before it frees the shared state.
constexpr ULONG kExtensionMagic = 0x50636C73; // "Pcls"
constexpr ULONG kPinTag = poolTag ("PcPn");
constexpr ULONG kQueueTag = poolTag ("PcPq");
constexpr ULONG kSubdeviceTag = poolTag ("PcSd");
constexpr ULONG kMaxCategories = 8;
constexpr DEVICE_TYPE kFileDeviceKs = 0x2F;

// STATUS_SUCCESS here means that no failure is injected. Another value is handed out by one
// PcInitializeAdapterDriver call, which swaps success back in.
std::atomic<NTSTATUS> gFailInitialize { STATUS_SUCCESS };
// Counts pins over all adapters: createPin raises it once the pin is constructed, and freePin
// lowers it, so a failed open leaves it unchanged.
std::atomic<int> gLivePins { 0 };
std::mutex gHookMutex;
portcls::sim::SubdeviceRegisteredHook gRegisteredHook;

// Answers a copy taken under the mutex, so the caller runs the hook without holding gHookMutex and
// the hook may itself be replaced meanwhile.
portcls::sim::SubdeviceRegisteredHook registrationHook()
{
    std::lock_guard<std::mutex> lock (gHookMutex);
    return gRegisteredHook;
}

// One registered port with its reference name and device interface links. It is plain zeroed
// memory in the adapter's array; the slot counts as registered only once subdeviceCount covers it,
// and it holds one reference on its port.
struct Subdevice
{
    WCHAR name[64];
    USHORT nameLength; // characters
    portcls::PortDMus* port;
    UNICODE_STRING links[kMaxCategories];
    ULONG linkCount;
    // Indexed by pin id, which is why createPin refuses ids of 32 and above. It counts the pins
    // that have a stream, and is compared with the factory's MaxFilterInstanceCount.
    ULONG openPins[32]; // per pin factory
};

// Declared ahead because the extension lists pins and the sink points back at its pin, while a pin
// holds its sink by value.
struct Pin;

// The adapter's state at the start of its device extension. No constructor runs on this memory:
// PcAddAdapterDevice zeroes it, which gives users, leaving and removed their starting values, and
// that is why the mutex and the pin list are separate heap objects.
struct AdapterExtension
{
    ULONG magic; // read by every request while the removal may clear it (atomically, once published)
    PDEVICE_OBJECT self;
    PDEVICE_OBJECT physical;
    PDEVICE_OBJECT lower;
    PCPFNSTARTDEVICE start;
    ULONG maxObjects;
    ULONG subdeviceCount;
    Subdevice* subdevices;
    // Set under the lock when the removal starts; from then on neither a new pin nor a new
    // subdevice is accepted. It differs from leaving, which keeps requests out altogether.
    bool removed;
    std::mutex* lock;
    std::vector<Pin*>* pins;
    // Requests inside the adapter's state, and whether its removal has begun: the removal frees the
    // lock and the pin list only once no request uses them (the extension itself lives on while an
    // open file holds the device).
    int users;
    bool leaving;
};

// Null stands for a device whose extension does not carry the magic, which includes one whose
// removal has finished while a file still holds it. The callers answer such requests without
// touching the lock or the pins.
AdapterExtension* extensionOf (PDEVICE_OBJECT device)
{
    if (!device || !device->DeviceExtension)
        return nullptr;
    auto* e = static_cast<AdapterExtension*> (device->DeviceExtension);
    return __atomic_load_n (&e->magic, __ATOMIC_SEQ_CST) == kExtensionMagic ? e : nullptr;
}

// A request enters the adapter's state; false once the removal has begun.
bool enter (AdapterExtension* e)
{
    // The count goes up before leaving is read. In the other order the removal could set leaving
    // and see zero users between the two steps, and free the lock under a request that believes it
    // is inside.
    __atomic_add_fetch (&e->users, 1, __ATOMIC_SEQ_CST);
    if (!__atomic_load_n (&e->leaving, __ATOMIC_SEQ_CST))
        return true;
    // The removal may already be waiting for zero, so a refused request has to take its own count
    // back.
    __atomic_sub_fetch (&e->users, 1, __ATOMIC_SEQ_CST);
    return false;
}

// Must be a request's last step with the adapter's lock and pins: once users reaches zero the
// removal may delete both.
void leave (AdapterExtension* e) { __atomic_sub_fetch (&e->users, 1, __ATOMIC_SEQ_CST); }

// From here on no request enters; returns once those inside have left.
void closeToRequests (AdapterExtension* e)
{
    // Stored before users is read, the mirror image of enter(). With sequentially consistent
    // order, either the request sees leaving or this loop sees the request.
    __atomic_store_n (&e->leaving, true, __ATOMIC_SEQ_CST);
    while (__atomic_load_n (&e->users, __ATOMIC_SEQ_CST) != 0)
        std::this_thread::sleep_for (std::chrono::microseconds (100));
}

// One entry of a capture pin's ring, holding its bytes by value so that the event it came from can
// go back to the allocator at once.
struct QueuedEvent
{
    uint64_t time;
    uint16_t group;
    uint8_t count;
    uint8_t bytes[tlks::kMaxRecordBytes];
};

// A capture pin's sink: the stream's events are copied into the pin's queue and given back.
class PinSink final : public IMXF
{
public:
    explicit PinSink (Pin* pin) : mPin (pin) {}
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override
    {
        if (!object)
            return STATUS_INVALID_PARAMETER;
        // Both identifiers answer the same pointer. No reference is taken, since the sink lives
        // exactly as long as the pin that contains it.
        if (iid == portcls::IID_IUnknown || iid == IID_IMXF)
        {
            *object = static_cast<IMXF*> (this);
            return STATUS_SUCCESS;
        }
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    // The pin owns its sink.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    NTSTATUS SetState (KSSTATE) override { return STATUS_SUCCESS; }
    NTSTATUS PutMessage (PDMUS_KERNEL_EVENT event) override;
    NTSTATUS ConnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS DisconnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }

private:
    Pin* mPin;
};

// One open pin. The stream, its state and the pin's place in the list change under the adapter's
// lock. The ring, the drop count and the event are shared with the sink, which runs without that
// lock, and so are guarded by the pin's own spin lock.
struct Pin
{
    AdapterExtension* ext;
    Subdevice* sub;
    PFILE_OBJECT file;
    ULONG pinId;
    bool capture;
    // Holds the reference that NewStream answered. Null means no stream is running, and endStream
    // then has nothing to undo.
    PMXF stream;
    KSSTATE state;
    PinSink sink;
    KSPIN_LOCK lock;
    QueuedEvent* queue;
    // Index of the oldest queued event. With count it describes the ring: the next free entry is
    // (head + count) modulo the capacity.
    ULONG head;
    ULONG count;
    // Pieces lost to a full ring since the last successful read, which reports the number and
    // resets it.
    ULONG dropped;
    PKEVENT event;
    // A render pin's events not yet sent on, and their bytes.
    portcls::LentEvents lent;

    // The parameter is unused and merely tells this constructor from a default one. What matters
    // is that the sink gets the pin's own address, so a pin must not be moved or copied.
    explicit Pin (Pin*) : sink (this) {}
};

// Copies the chain into the pin's ring under the spin lock, wakes the client if something was
// queued, and gives the whole chain back whether or not its data fitted. A null event queues
// nothing and returns nothing.
NTSTATUS PinSink::PutMessage (PDMUS_KERNEL_EVENT event)
{
    Pin* p = mPin;
    bool signal = false;
    KIRQL old;
    KeAcquireSpinLock (&p->lock, &old);
    for (PDMUS_KERNEL_EVENT e = event; e; e = e->pNextEvt)
    {
        // A package holds a pointer to other events rather than bytes, so its data must not be
        // copied. It still goes back to the allocator with the rest of the chain.
        if (e->usFlags & DMUS_KEF_PACKAGE_EVENT)
            continue;
        const BYTE* data = eventDataIsInline (*e) ? e->uData.abData : e->uData.pbData;
        if (!data)
            continue;
        // An event longer than one ring entry is spread over several with the same time and group.
        // If an entry held 16 bytes, an event of 40 would become pieces of 16, 16 and 8. An event
        // without bytes queues nothing.
        for (ULONG done = 0; done < e->cbEvent;)
        {
            const ULONG n = std::min<ULONG> (e->cbEvent - done, tlks::kMaxRecordBytes);
            // When the ring is full the new piece is dropped and the older ones stay, so a reader
            // sees unbroken history up to the loss.
            if (p->count == tlks::kMaxQueuedEvents)
            {
                ++p->dropped;
            }
            else
            {
                // The free entry wraps round the end: with a capacity of 8, head 6 and count 3,
                // the piece goes to entry 1.
                QueuedEvent& q = p->queue[(p->head + p->count) % tlks::kMaxQueuedEvents];
                q.time = uint64_t (e->ullPresTime100ns);
                q.group = e->usChannelGroup;
                q.count = uint8_t (n);
                std::memcpy (q.bytes, data + done, n);
                ++p->count;
                signal = true;
            }
            done += n;
        }
    }
    PKEVENT toSet = signal ? p->event : nullptr;
    KeReleaseSpinLock (&p->lock, old);
    if (toSet)
        KeSetEvent (toSet, IO_NO_INCREMENT, FALSE);
    // The events go back to the allocator that lent them.
    if (event && p->sub && p->sub->port)
        p->sub->port->allocator()->PutMessage (event);
    return STATUS_SUCCESS;
}

// After this call the request belongs to the I/O manager and may be gone, so callers return the
// status and do not touch the request or its buffer again.
NTSTATUS complete (PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

// Hands over the request together with its completion: the lower driver finishes it, so the caller
// must not call complete() as well.
NTSTATUS passDown (AdapterExtension* e, PIRP irp)
{
    IoSkipCurrentIrpStackLocation (irp);
    return IoCallDriver (e->lower, irp);
}

NTSTATUS forwardedDone (PDEVICE_OBJECT, PIRP, PVOID context)
{
    KeSetEvent (static_cast<PKEVENT> (context), IO_NO_INCREMENT, FALSE);
    // Stops the completion here, so the I/O manager leaves the request alone and forwardAndWait's
    // caller can still use it and complete it later.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the request down and waits for it; the caller completes it.
NTSTATUS forwardAndWait (AdapterExtension* e, PIRP irp)
{
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    // The lower driver needs its own copy of the parameters, because skipping the stack location
    // would leave no place for the completion routine.
    IoCopyCurrentIrpStackLocationToNext (irp);
    IoSetCompletionRoutine (irp, &forwardedDone, &done, TRUE, TRUE, TRUE);
    NTSTATUS status = IoCallDriver (e->lower, irp);
    // The wait also keeps the event valid, as it lives on this stack frame and the completion
    // routine sets it. A pending call's real result is in the request, not in the returned value.
    if (status == STATUS_PENDING)
    {
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        status = irp->IoStatus.Status;
    }
    return status;
}

// Pins --------------------------------------------------------------------------------------------

// Ends the pin's stream; the pin itself stays until its file closes (or the device goes).
void endStream (Pin* p)
{
    if (!p->stream)
        return;
    // The port must let go of the stream before it is stopped and released, or it could go on
    // servicing a stream that no longer exists.
    if (p->capture)
        p->sub->port->removeCaptureStream (p->stream);
    p->stream->SetState (KSSTATE_STOP);
    if (p->capture)
        p->stream->DisconnectOutput (&p->sink);
    p->stream->Release();
    p->stream = nullptr;
    // writeEvents gave the allocator a pointer to this record when it charged events to the pin.
    // The record is part of the pin's memory, so the allocator has to be told before that memory
    // is freed.
    p->sub->port->allocator()->forget (&p->lent);
    if (p->sub->openPins[p->pinId] > 0)
        p->sub->openPins[p->pinId]--;
}

// Also takes pins that createPin has built only in part, hence the tests for null. Apart from that
// case the caller holds the adapter's lock and has already taken the pin out of the list.
void freePin (Pin* p)
{
    endStream (p);
    if (p->event)
        ObDereferenceObject (p->event);
    if (p->queue)
        ExFreePoolWithTag (p->queue, kQueueTag);
    // Clears the file's way back to the pin, so later requests on a file that is still open find
    // null instead of freed memory.
    if (p->file)
        p->file->FsContext = nullptr;
    // The pin was constructed in pool memory, so its destructor has to be called by hand before
    // the memory is returned.
    p->~Pin();
    ExFreePoolWithTag (p, kPinTag);
    gLivePins--;
}

// Splits the name at the second backslash. For "\Midi\Pin12" that backslash is at index 5, so the
// reference is "Midi" and the rest is "Pin12", whose digits give 1 and then 12. The outputs are
// meaningful only when it answers true.
bool parsePinName (const std::string& name, std::string& reference, ULONG& pinId)
{
    // "\<reference>\pin<n>"
    if (name.size() < 6 || name[0] != '\\')
        return false;
    const size_t slash = name.find ('\\', 1);
    // A second backslash at index 1 would mean an empty reference.
    if (slash == std::string::npos || slash == 1)
        return false;
    reference = name.substr (1, slash - 1);
    std::string rest = name.substr (slash + 1);
    // Between 4 and 6 characters means "pin" and one to three digits. The number is thus at most
    // 999 and the sum below cannot overflow.
    if (rest.size() < 4 || rest.size() > 6 || win32::asciiLower (rest.substr (0, 3)) != "pin")
        return false;
    ULONG n = 0;
    for (size_t i = 3; i < rest.size(); ++i)
    {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        n = n * 10 + ULONG (rest[i] - '0');
    }
    pinId = n;
    return true;
}

// Compares without regard to ASCII case, so names that differ only in case are the same subdevice.
// The caller holds the adapter's lock, and the pointer stays good because the array is never
// reallocated.
Subdevice* findSubdevice (AdapterExtension* e, const std::string& reference)
{
    const std::string wanted = win32::asciiLower (reference);
    for (ULONG i = 0; i < e->subdeviceCount; ++i)
    {
        Subdevice& s = e->subdevices[i];
        if (win32::asciiLower (kernel::sim::toUtf8 (s.name, s.nameLength)) == wanted)
            return &s;
    }
    return nullptr;
}

// Resolves the name, checks the pin's descriptor, then builds the pin step by step so that freePin
// can undo it from wherever it stops. The file and the list learn of the pin last, when nothing
// can fail any more.
NTSTATUS createPin (AdapterExtension* e, PFILE_OBJECT file)
{
    if (!file)
        return STATUS_INVALID_DEVICE_REQUEST;
    const std::string name = kernel::sim::toUtf8 (file->FileName.Buffer, file->FileName.Length / 2);
    std::string reference;
    ULONG pinId = 0;
    if (!parsePinName (name, reference, pinId))
    {
        DbgPrint ("PortCls: open of \"%s\" refused: not a pin\n", name.c_str());
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    std::lock_guard<std::mutex> guard (*e->lock);
    if (e->removed)
        return STATUS_DELETE_PENDING;
    Subdevice* sub = findSubdevice (e, reference);
    if (!sub)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    const PCFILTER_DESCRIPTOR* d = sub->port->description();
    if (pinId >= d->PinCount || pinId >= 32)
        return STATUS_INVALID_DEVICE_REQUEST;
    const PCPIN_DESCRIPTOR& pd = d->Pins[pinId];
    // Clients can open only pins that accept connections, and at least one data range is needed
    // because the first is passed to NewStream as the format.
    if (pd.KsPinDescriptor.Communication != KSPIN_COMMUNICATION_SINK || pd.KsPinDescriptor.DataRangesCount == 0)
    {
        DbgPrint ("PortCls: pin %u of %s cannot be opened\n", pinId, reference.c_str());
        return STATUS_INVALID_DEVICE_REQUEST;
    }
    if (sub->openPins[pinId] >= pd.MaxFilterInstanceCount)
        return STATUS_INVALID_DEVICE_REQUEST;
    // The flow is seen from the filter: data flowing out of it is what the client reads, so such a
    // pin captures.
    const bool capture = pd.KsPinDescriptor.DataFlow == KSPIN_DATAFLOW_OUT;

    void* memory = ExAllocatePoolWithTag (NonPagedPool, sizeof (Pin), kPinTag);
    if (!memory)
        return STATUS_INSUFFICIENT_RESOURCES;
    Pin* p = new (memory) Pin (nullptr);
    gLivePins++;
    // The fields without initialisers hold whatever the pool memory held, so all that freePin
    // looks at must be set before the first failure can call it.
    p->ext = e;
    p->sub = sub;
    p->file = nullptr;
    p->pinId = pinId;
    p->capture = capture;
    p->stream = nullptr;
    p->state = KSSTATE_STOP;
    KeInitializeSpinLock (&p->lock);
    p->queue = nullptr;
    p->head = p->count = p->dropped = 0;
    p->event = nullptr;
    if (capture)
    {
        p->queue =
            static_cast<QueuedEvent*> (ExAllocatePoolWithTag (NonPagedPool, sizeof (QueuedEvent) * tlks::kMaxQueuedEvents, kQueueTag));
        if (!p->queue)
        {
            freePin (p);
            return STATUS_INSUFFICIENT_RESOURCES;
        }
    }
    PMXF stream = nullptr;
    PSERVICEGROUP group = nullptr;
    ULONGLONG prefetch = 0;
    NTSTATUS status = sub->port->miniport()->NewStream (
        &stream, nullptr, NonPagedPool, pinId, capture ? DMUS_STREAM_MIDI_CAPTURE : DMUS_STREAM_MIDI_RENDER,
        pd.KsPinDescriptor.DataRanges[0], &group, sub->port->allocator(), sub->port->clock(), &prefetch);
    // The pin does not use the service group, so the reference received with it is given up at
    // once, whether or not the stream was made.
    if (group)
        group->Release();
    if (!NT_SUCCESS (status) || !stream)
    {
        DbgPrint ("PortCls: NewStream for pin %u of %s failed: %08X\n", pinId, reference.c_str(), unsigned (status));
        freePin (p);
        // A success status without a stream is still a failure for the opener and must not be
        // passed on as success.
        return NT_SUCCESS (status) ? STATUS_UNSUCCESSFUL : status;
    }
    p->stream = stream;
    // Raised only together with a set stream, since endStream lowers it only for a pin that has
    // one. A failed open therefore does not use up an instance.
    sub->openPins[pinId]++;
    if (capture)
    {
        // The sink is connected before the port learns of the stream, so events read by the port
        // already have somewhere to go.
        stream->ConnectOutput (&p->sink);
        sub->port->addCaptureStream (stream);
    }
    p->file = file;
    file->FsContext = p;
    e->pins->push_back (p);
    return STATUS_SUCCESS;
}

void closePin (AdapterExtension* e, PFILE_OBJECT file)
{
    if (!file || !file->FsContext)
        return;
    std::lock_guard<std::mutex> guard (*e->lock);
    auto* p = static_cast<Pin*> (file->FsContext);
    // The list decides whether a pin is alive: the pointer is only compared, not followed, until
    // it is found there.
    auto it = std::find (e->pins->begin(), e->pins->end(), p);
    if (it == e->pins->end())
        return;
    e->pins->erase (it);
    freePin (p);
}

// Works in two passes over the packed records: the first checks them all and adds up their
// payload, the second builds one chain of events and sends it with a single PutMessage. The caller
// holds the adapter's lock.
NTSTATUS writeEvents (Pin* p, const uint8_t* input, ULONG length)
{
    if (p->capture)
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!input || length == 0 || length > tlks::kMaxWriteBytes)
        return STATUS_INVALID_PARAMETER;
    // Every record is checked before anything is sent.
    ULONG payload = 0;
    for (ULONG at = 0; at < length;)
    {
        tlks::MidiRecordHeader h;
        if (length - at < sizeof h)
            return STATUS_INVALID_PARAMETER;
        std::memcpy (&h, input + at, sizeof h);
        at += sizeof h;
        // The count is compared with what is left rather than added to the position, so a huge
        // value cannot wrap round. The group must fit the event's 16-bit field.
        if (h.count == 0 || h.count > length - at || h.group > 0xFFFF)
            return STATUS_INVALID_PARAMETER;
        at += h.count;
        payload += h.count;
    }
    // A write that would take the queue past its cap is refused whole: none of it is queued.
    const ULONG queued = p->lent.bytes.load();
    // Taking the smaller value first keeps the unsigned subtraction from wrapping if more than the
    // cap is queued. With a cap of 1000 and 900 queued, a payload of 100 passes and 101 is
    // refused.
    if (payload > tlks::kMaxQueuedRenderBytes - std::min (queued, tlks::kMaxQueuedRenderBytes))
    {
        DbgPrint ("PortCls: write of %u bytes to pin %u refused: %u of %u bytes queued\n", unsigned (payload), unsigned (p->pinId),
                  unsigned (queued), unsigned (tlks::kMaxQueuedRenderBytes));
        return STATUS_DEVICE_BUSY;
    }
    portcls::EventAllocator* allocator = p->sub->port->allocator();
    const ULONG chunk = allocator->GetBufferSize();
    PDMUS_KERNEL_EVENT head = nullptr, tail = nullptr;
    for (ULONG at = 0; at < length;)
    {
        tlks::MidiRecordHeader h;
        std::memcpy (&h, input + at, sizeof h);
        at += sizeof h;
        for (ULONG done = 0; done < h.count;)
        {
            // A record longer than one allocator buffer becomes several events with the same time
            // and group: with buffers of 20 bytes, a record of 50 gives 20, 20 and 10. The size
            // always fits cbEvent, because the allocator's buffer size is itself a USHORT.
            const ULONG n = std::min (h.count - done, chunk);
            PDMUS_KERNEL_EVENT ev = nullptr;
            bool ok = NT_SUCCESS (allocator->GetMessage (&ev)) && ev;
            if (ok)
            {
                ev->cbEvent = USHORT (n);
                ev->usChannelGroup = USHORT (h.group);
                ev->ullPresTime100ns = REFERENCE_TIME (h.time);
                ev->pNextEvt = nullptr;
                if (eventDataIsInline (*ev))
                {
                    std::memcpy (ev->uData.abData, input + at + done, n);
                }
                else
                {
                    PBYTE b = nullptr;
                    ok = NT_SUCCESS (allocator->GetBuffer (&b)) && b;
                    if (ok)
                    {
                        std::memcpy (b, input + at + done, n);
                        ev->uData.pbData = b;
                    }
                    else
                    {
                        // With a length of zero the event counts as inline, so its data field is
                        // not taken for the address of a buffer when it goes back.
                        ev->cbEvent = 0;
                        allocator->PutMessage (ev);
                    }
                }
            }
            if (!ok)
            {
                // Gives back the events built so far. Nothing has reached the stream yet, so a
                // write that runs out of memory sends none of its records.
                allocator->PutMessage (head);
                return STATUS_INSUFFICIENT_RESOURCES;
            }
            // Adds these bytes to the pin's account, which the cap above, the queue query and the
            // drain all read.
            allocator->charge (ev, &p->lent, n);
            (tail ? tail->pNextEvt : head) = ev;
            tail = ev;
            done += n;
        }
        at += h.count;
    }
    // The stream takes over the chain, so it is not touched here afterwards.
    return p->stream->PutMessage (head);
}

// Packs as many whole records as fit behind a header, oldest first, and takes them off the ring.
// An empty ring is a success with no records and just the header's length.
NTSTATUS readEvents (Pin* p, uint8_t* output, ULONG length, ULONG_PTR* information)
{
    if (!p->capture)
        return STATUS_INVALID_DEVICE_REQUEST;
    if (!output || length < sizeof (tlks::ReadHeader))
        return STATUS_INVALID_PARAMETER;
    tlks::ReadHeader rh {};
    ULONG at = sizeof rh;
    KIRQL old;
    KeAcquireSpinLock (&p->lock, &old);
    while (p->count > 0)
    {
        const QueuedEvent& q = p->queue[p->head];
        const ULONG size = ULONG (sizeof (tlks::MidiRecordHeader)) + q.count;
        // A record is not split over two reads. The first that does not fit stays at the head of
        // the ring for the next read, and the client can tell a buffer that is too small by
        // getting no records.
        if (length - at < size)
            break;
        const tlks::MidiRecordHeader h { q.time, q.group, q.count };
        std::memcpy (output + at, &h, sizeof h);
        std::memcpy (output + at + sizeof h, q.bytes, q.count);
        at += size;
        rh.records++;
        p->head = (p->head + 1) % tlks::kMaxQueuedEvents;
        p->count--;
    }
    rh.dropped = p->dropped;
    p->dropped = 0;
    KeReleaseSpinLock (&p->lock, old);
    // Written last, though it stands first in the buffer, because the number of records is known
    // only after the loop.
    std::memcpy (output, &rh, sizeof rh);
    *information = at;
    return STATUS_SUCCESS;
}

// Waits, without the adapter's lock, until the render pin's queue is empty or the time is up; the
// pin is looked up anew after every wait, as its device may go meanwhile.
NTSTATUS drainPin (AdapterExtension* e, PIRP irp)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    const ULONG inLength = loc->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outLength = loc->Parameters.DeviceIoControl.OutputBufferLength;
    auto* buffer = static_cast<uint8_t*> (irp->AssociatedIrp.SystemBuffer);
    uint32_t timeoutMs = 0;
    if (inLength != sizeof timeoutMs || outLength != sizeof (uint32_t) || !buffer)
        return complete (irp, STATUS_INVALID_PARAMETER);
    std::memcpy (&timeoutMs, buffer, sizeof timeoutMs);
    // The cap bounds how long a client can hold this thread. A timeout of zero makes a single
    // check and answers at once.
    timeoutMs = std::min (timeoutMs, tlks::kMaxDrainMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        uint32_t left = 0;
        {
            std::lock_guard<std::mutex> guard (*e->lock);
            auto* p = loc->FileObject ? static_cast<Pin*> (loc->FileObject->FsContext) : nullptr;
            // The removal sets this flag before it waits for requests to leave, so a drain in
            // progress ends at its next look instead of holding the removal up for its full
            // timeout.
            if (e->removed)
                return complete (irp, STATUS_DEVICE_REMOVED);
            if (!p || std::find (e->pins->begin(), e->pins->end(), p) == e->pins->end() || p->file != loc->FileObject)
                return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
            if (p->capture)
                return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
            if (!p->stream)
                return complete (irp, STATUS_DEVICE_REMOVED);
            left = p->lent.bytes.load();
            // Running out of time is not an error: the answer is the number of bytes still queued,
            // and zero means that the queue was drained.
            if (left == 0 || std::chrono::steady_clock::now() >= deadline)
            {
                std::memcpy (buffer, &left, sizeof left);
                return complete (irp, STATUS_SUCCESS, sizeof left);
            }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

NTSTATUS pinControl (AdapterExtension* e, PIRP irp)
{
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    // Branches off before the lock is taken, since drainPin sleeps between looks and locks the
    // same mutex itself. Holding it here would deadlock.
    if (loc->Parameters.DeviceIoControl.IoControlCode == tlks::IOCTL_TLKS_DRAIN)
        return drainPin (e, irp);
    std::lock_guard<std::mutex> guard (*e->lock);
    auto* p = loc->FileObject ? static_cast<Pin*> (loc->FileObject->FsContext) : nullptr;
    if (!p || std::find (e->pins->begin(), e->pins->end(), p) == e->pins->end())
        return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    if (e->removed || !p->stream)
        return complete (irp, STATUS_DEVICE_REMOVED);
    const ULONG code = loc->Parameters.DeviceIoControl.IoControlCode;
    const ULONG inLength = loc->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outLength = loc->Parameters.DeviceIoControl.OutputBufferLength;
    auto* buffer = static_cast<uint8_t*> (irp->AssociatedIrp.SystemBuffer);
    switch (code)
    {
        case tlks::IOCTL_TLKS_GET_STATE:
        {
            if (outLength != sizeof (uint32_t) || !buffer)
                return complete (irp, STATUS_INVALID_PARAMETER);
            const uint32_t s = uint32_t (p->state);
            std::memcpy (buffer, &s, sizeof s);
            return complete (irp, STATUS_SUCCESS, sizeof s);
        }
        case tlks::IOCTL_TLKS_SET_STATE:
        {
            uint32_t s = 0;
            if (inLength != sizeof s || !buffer)
                return complete (irp, STATUS_INVALID_PARAMETER);
            std::memcpy (&s, buffer, sizeof s);
            // The value is unsigned, so this one comparison limits it to the four states from stop
            // (0) to run (3).
            if (s > uint32_t (KSSTATE_RUN))
                return complete (irp, STATUS_INVALID_PARAMETER);
            NTSTATUS status = p->stream->SetState (KSSTATE (s));
            // The pin records the new state only if the stream accepted it, so the state query
            // reports the last one that took effect.
            if (NT_SUCCESS (status))
                p->state = KSSTATE (s);
            return complete (irp, status);
        }
        case tlks::IOCTL_TLKS_ENABLE_EVENT:
        {
            uint64_t handle = 0;
            if (inLength != sizeof handle || !buffer || !p->capture)
                return complete (irp, STATUS_INVALID_PARAMETER);
            std::memcpy (&handle, buffer, sizeof handle);
            PVOID object = nullptr;
            // A handle of zero leaves the object null, which switches the notification off and
            // releases the earlier event below.
            if (handle)
            {
                // Checks the handle's type and access with the caller's own mode, and takes a
                // reference that keeps the event alive after the client closes its handle. The pin
                // gives it up when the event is replaced or the pin is freed.
                NTSTATUS status = ObReferenceObjectByHandle (reinterpret_cast<HANDLE> (uintptr_t (handle)), EVENT_MODIFY_STATE,
                                                             *ExEventObjectType, irp->RequestorMode, &object, nullptr);
                if (!NT_SUCCESS (status))
                    return complete (irp, status);
            }
            KIRQL old;
            KeAcquireSpinLock (&p->lock, &old);
            PKEVENT previous = p->event;
            p->event = static_cast<PKEVENT> (object);
            const bool waiting = p->count > 0;
            KeReleaseSpinLock (&p->lock, old);
            if (previous)
                ObDereferenceObject (previous);
            // Events queued before the client registered its event have already had their signal,
            // so without this the client could wait although data is there.
            if (waiting && p->event)
                KeSetEvent (p->event, IO_NO_INCREMENT, FALSE);
            return complete (irp, STATUS_SUCCESS);
        }
        case tlks::IOCTL_TLKS_GET_QUEUED:
        {
            if (inLength != 0 || outLength != sizeof (uint32_t) || !buffer || p->capture)
                return complete (irp, STATUS_INVALID_PARAMETER);
            const uint32_t queued = p->lent.bytes.load();
            std::memcpy (buffer, &queued, sizeof queued);
            return complete (irp, STATUS_SUCCESS, sizeof queued);
        }
        case tlks::IOCTL_TLKS_WRITE_STREAM:
            if (outLength != 0)
                return complete (irp, STATUS_INVALID_PARAMETER);
            return complete (irp, writeEvents (p, buffer, inLength));
        case tlks::IOCTL_TLKS_READ_STREAM:
        {
            ULONG_PTR information = 0;
            if (inLength != 0)
                return complete (irp, STATUS_INVALID_PARAMETER);
            NTSTATUS status = readEvents (p, buffer, outLength, &information);
            return complete (irp, status, information);
        }
        default: return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// Subdevices ---------------------------------------------------------------------------------------

void unregisterSubdevices (AdapterExtension* e)
{
    std::vector<Pin*> pins;
    {
        std::lock_guard<std::mutex> guard (*e->lock);
        e->removed = true;
        // Taking the pins out of the shared list makes a close that comes later find nothing to
        // free.
        pins.swap (*e->pins);
        // An open pin's stream ends now; its file then fails every request.
        for (Pin* p : pins)
            freePin (p);
    }
    for (ULONG i = 0; i < e->subdeviceCount; ++i)
    {
        Subdevice& s = e->subdevices[i];
        for (ULONG l = 0; l < s.linkCount; ++l)
        {
            // The interface is switched off before its name is freed, as the name is what
            // identifies it.
            IoSetDeviceInterfaceState (&s.links[l], FALSE);
            RtlFreeUnicodeString (&s.links[l]);
        }
        s.linkCount = 0;
        if (s.port)
        {
            // The miniport is let go explicitly before the adapter gives up the reference that
            // registration kept on the port.
            s.port->releaseMiniport();
            static_cast<IPort*> (s.port)->Release();
        }
        s.port = nullptr;
    }
    e->subdeviceCount = 0;
}

// Dispatch ------------------------------------------------------------------------------------------

NTSTATUS dispatchCreate (PDEVICE_OBJECT device, PIRP irp)
{
    AdapterExtension* e = extensionOf (device);
    if (!e)
        return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    if (!enter (e))
        return complete (irp, STATUS_DELETE_PENDING);
    // A create request is completed here and not inside createPin, so the adapter's lock is
    // already free when the request finishes.
    const NTSTATUS status = createPin (e, IoGetCurrentIrpStackLocation (irp)->FileObject);
    leave (e);
    return complete (irp, status);
}

NTSTATUS dispatchClose (PDEVICE_OBJECT device, PIRP irp)
{
    AdapterExtension* e = extensionOf (device);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    // After the removal the pin is gone already.
    if (e && loc->MajorFunction == IRP_MJ_CLOSE && enter (e))
    {
        closePin (e, loc->FileObject);
        leave (e);
    }
    return complete (irp, STATUS_SUCCESS);
}

NTSTATUS dispatchDeviceControl (PDEVICE_OBJECT device, PIRP irp)
{
    AdapterExtension* e = extensionOf (device);
    if (!e)
        return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    if (!enter (e))
        return complete (irp, STATUS_DEVICE_REMOVED);
    const NTSTATUS status = pinControl (e, irp);
    leave (e);
    return status;
}

NTSTATUS dispatchPower (PDEVICE_OBJECT device, PIRP irp)
{
    AdapterExtension* e = extensionOf (device);
    PoStartNextPowerIrp (irp);
    // Without a device below there is nobody to pass the request to, so it is completed here.
    if (!e || !e->lower)
        return complete (irp, STATUS_SUCCESS);
    IoSkipCurrentIrpStackLocation (irp);
    return PoCallDriver (e->lower, irp);
}

NTSTATUS dispatchPnp (PDEVICE_OBJECT device, PIRP irp)
{
    AdapterExtension* e = extensionOf (device);
    if (!e)
        return complete (irp, STATUS_INVALID_DEVICE_REQUEST);
    PIO_STACK_LOCATION loc = IoGetCurrentIrpStackLocation (irp);
    switch (loc->MinorFunction)
    {
        case IRP_MN_START_DEVICE:
        {
            // The devices below must be running before the driver's own start routine touches the
            // hardware, so the request goes down first and is completed here afterwards.
            NTSTATUS status = forwardAndWait (e, irp);
            if (NT_SUCCESS (status) && e->start)
                status = e->start (device, irp, nullptr);
            return complete (irp, status);
        }
        case IRP_MN_REMOVE_DEVICE:
        {
            // This comes before closeToRequests so that waiting drains see the removed flag and
            // leave. Only after both steps is nobody using the lock and the list, which are
            // deleted further down.
            unregisterSubdevices (e);
            closeToRequests (e);
            irp->IoStatus.Status = STATUS_SUCCESS;
            NTSTATUS status = passDown (e, irp);
            // Detached only after the request has gone down, since passDown needs the lower device
            // to be there.
            IoDetachDevice (e->lower);
            if (e->subdevices)
                ExFreePoolWithTag (e->subdevices, kSubdeviceTag);
            e->subdevices = nullptr;
            delete e->pins;
            delete e->lock;
            // An open file can keep the device and its extension alive beyond this point. Clearing
            // the magic makes extensionOf turn later requests away before they reach the deleted
            // lock.
            __atomic_store_n (&e->magic, 0u, __ATOMIC_SEQ_CST);
            IoDeleteDevice (device);
            return status;
        }
        case IRP_MN_SURPRISE_REMOVAL:
        case IRP_MN_QUERY_REMOVE_DEVICE:
        case IRP_MN_CANCEL_REMOVE_DEVICE:
        case IRP_MN_QUERY_STOP_DEVICE:
        case IRP_MN_CANCEL_STOP_DEVICE:
        // These change nothing in the adapter itself, but the PnP manager expects a handled
        // request to carry a success status on its way down. Requests not listed go down with
        // their status untouched.
        case IRP_MN_STOP_DEVICE: irp->IoStatus.Status = STATUS_SUCCESS; return passDown (e, irp);
        default: return passDown (e, irp);
    }
}

void defaultUnload (PDRIVER_OBJECT) {}

} // namespace

NTSTATUS PcInitializeAdapterDriver (PDRIVER_OBJECT driver, PUNICODE_STRING, PDRIVER_ADD_DEVICE addDevice)
{
    // The exchange reads and resets in one step, so an injected failure hits a single call even if
    // two drivers initialise at once.
    const NTSTATUS injected = gFailInitialize.exchange (STATUS_SUCCESS);
    if (!NT_SUCCESS (injected))
        return injected;
    if (!driver || !driver->DriverExtension || !addDevice)
        return STATUS_INVALID_PARAMETER;
    driver->DriverExtension->AddDevice = addDevice;
    driver->DriverUnload = &defaultUnload;
    driver->MajorFunction[IRP_MJ_CREATE] = &dispatchCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = &dispatchClose;
    // Shares the close handler, which merely completes a cleanup, so the pin outlives the client's
    // last handle until the close arrives.
    driver->MajorFunction[IRP_MJ_CLEANUP] = &dispatchClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = &dispatchDeviceControl;
    driver->MajorFunction[IRP_MJ_PNP] = &dispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = &dispatchPower;
    return STATUS_SUCCESS;
}

NTSTATUS PcAddAdapterDevice (PDRIVER_OBJECT driver, PDEVICE_OBJECT physicalDevice, PCPFNSTARTDEVICE startDevice, ULONG maxObjects,
                             ULONG deviceExtensionSize)
{
    if (!driver || !physicalDevice || !startDevice || maxObjects == 0)
        return STATUS_INVALID_PARAMETER;
    PDEVICE_OBJECT fdo = nullptr;
    // The extension is made larger than the caller asked for, because the adapter's own state
    // takes the first part of it.
    NTSTATUS status = IoCreateDevice (driver, ULONG (sizeof (AdapterExtension)) + deviceExtensionSize, nullptr, kFileDeviceKs,
                                      FILE_DEVICE_SECURE_OPEN, FALSE, &fdo);
    if (!NT_SUCCESS (status))
        return status;
    auto* e = static_cast<AdapterExtension*> (fdo->DeviceExtension);
    // Only the adapter's part is cleared here.
    std::memset (e, 0, sizeof *e);
    e->subdevices = static_cast<Subdevice*> (ExAllocatePoolWithTag (NonPagedPool, sizeof (Subdevice) * maxObjects, kSubdeviceTag));
    e->lock = new (std::nothrow) std::mutex;
    e->pins = new (std::nothrow) std::vector<Pin*>;
    if (!e->subdevices || !e->lock || !e->pins)
    {
        if (e->subdevices)
            ExFreePoolWithTag (e->subdevices, kSubdeviceTag);
        delete e->lock;
        delete e->pins;
        IoDeleteDevice (fdo);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    std::memset (e->subdevices, 0, sizeof (Subdevice) * maxObjects);
    e->magic = kExtensionMagic;
    e->self = fdo;
    e->physical = physicalDevice;
    e->start = startDevice;
    e->maxObjects = maxObjects;
    e->lower = IoAttachDeviceToDeviceStack (fdo, physicalDevice);
    // Null means that the device could not be attached, so all that was allocated is undone in
    // this branch.
    if (!e->lower)
    {
        ExFreePoolWithTag (e->subdevices, kSubdeviceTag);
        delete e->lock;
        delete e->pins;
        e->magic = 0;
        IoDeleteDevice (fdo);
        return STATUS_NO_SUCH_DEVICE;
    }
    fdo->Flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
    // The I/O manager keeps a new device closed to opens while this flag is set, so it is cleared
    // last, with the state complete.
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// Publishes an initialised port under a name: checks it, fills the next free slot, registers an
// interface link for its categories and only then counts the slot. The failure paths after the
// port is known go through drop, so the miniport does not stay behind.
NTSTATUS PcRegisterSubdevice (PDEVICE_OBJECT device, PCWSTR name, PUNKNOWN unknown)
{
    AdapterExtension* e = extensionOf (device);
    if (!e || !name || !unknown)
        return STATUS_INVALID_PARAMETER;
    size_t length = 0;
    while (name[length])
        ++length;
    // At most 63 characters fit, which leaves the zeroed last element of the name as its
    // terminator.
    if (length == 0 || length >= 64)
        return STATUS_INVALID_PARAMETER;
    PVOID raw = nullptr;
    if (!NT_SUCCESS (unknown->QueryInterface (portcls::IID_IPortClsPort, &raw)) || !raw)
        return STATUS_INVALID_PARAMETER;
    // The pointer answered is the port's IPort face.
    auto* port = static_cast<portcls::PortDMus*> (static_cast<IPort*> (raw));
    // A port that is not registered is of no further use: its miniport is let go with it.
    auto drop = [&] (NTSTATUS s)
    {
        port->releaseMiniport();
        static_cast<IPort*> (port)->Release();
        return s;
    };
    if (!port->initialised())
        return drop (STATUS_INVALID_DEVICE_STATE);
    std::unique_lock<std::mutex> guard (*e->lock);
    if (e->removed)
        return drop (STATUS_DELETE_PENDING);
    if (e->subdeviceCount >= e->maxObjects)
        return drop (STATUS_INSUFFICIENT_RESOURCES);
    const std::string text = kernel::sim::toUtf8 (name, length);
    if (findSubdevice (e, text))
        return drop (STATUS_OBJECT_NAME_COLLISION);
    Subdevice& s = e->subdevices[e->subdeviceCount];
    std::memset (&s, 0, sizeof s);
    std::memcpy (s.name, name, length * sizeof (WCHAR));
    s.nameLength = USHORT (length);
    // UNICODE_STRING lengths are in bytes: a name of 5 characters gives 10. It borrows the slot's
    // name and owns nothing.
    UNICODE_STRING reference { USHORT (length * 2), USHORT (length * 2), s.name };
    const PCFILTER_DESCRIPTOR* d = port->description();
    NTSTATUS status = STATUS_SUCCESS;
    for (ULONG c = 0; c < d->CategoryCount && c < kMaxCategories && NT_SUCCESS (status); ++c)
    {
        UNICODE_STRING link {};
        status = IoRegisterDeviceInterface (e->physical, &d->Categories[c], &reference, &link);
        if (NT_SUCCESS (status))
        {
            // Recorded before it is switched on, so that if the switching fails the clean-up below
            // still finds the link and frees it.
            s.links[s.linkCount++] = link;
            status = IoSetDeviceInterfaceState (&link, TRUE);
        }
    }
    if (!NT_SUCCESS (status))
    {
        for (ULONG l = 0; l < s.linkCount; ++l)
        {
            IoSetDeviceInterfaceState (&s.links[l], FALSE);
            RtlFreeUnicodeString (&s.links[l]);
        }
        std::memset (&s, 0, sizeof s);
        return drop (status);
    }
    s.port = port; // keeps the reference taken above
    // From here findSubdevice sees the slot, which is why the count rises only when the slot is
    // complete.
    e->subdeviceCount++;
    // The hook runs without the lock, since one that opens a pin on the new subdevice would
    // otherwise wait for a mutex this very thread holds.
    guard.unlock();
    if (auto hook = registrationHook())
        hook (device, text);
    return STATUS_SUCCESS;
}

namespace portcls::sim
{
void failNextInitializeAdapterDriver (NTSTATUS status) { gFailInitialize = status; }

void setSubdeviceRegisteredHook (SubdeviceRegisteredHook hook)
{
    std::lock_guard<std::mutex> lock (gHookMutex);
    gRegisteredHook = std::move (hook);
}

size_t subdeviceCount (PDEVICE_OBJECT device)
{
    AdapterExtension* e = extensionOf (device);
    return e ? e->subdeviceCount : 0;
}

int livePinCount() { return gLivePins.load(); }
} // namespace portcls::sim
