/*
 * Implements a DirectMusic miniport that ties a port-class port to one port index of a USB MIDI
 * adapter. The object is reference counted and holds counted references to its port, service group
 * and adapter, which the destructor drops. Init stores the port and makes the service group, and
 * setAdapter supplies the adapter and index. NewStream hands all of these except the group to a
 * new DMusStream, so both calls belong before it. Two interlocked counters limit the capture and
 * render streams; NewStream raises them and streamEnded lowers them.
 */
#include "midi/MidiMiniport.h"

#include "midi/USBMidiAdapter.h"

const GUID IID_IMidiMiniportLink { 0xAE795353, 0xDFD9, 0x4871, { 0x8B, 0xEB, 0xA3, 0x60, 0x6C, 0x13, 0xBF, 0xE8 } };

NTSTATUS MidiMiniport::create (PUNKNOWN* miniport, const GUID&, PUNKNOWN, POOL_TYPE)
{
    if (!miniport)
        return STATUS_INVALID_PARAMETER;
    *miniport = nullptr;
    auto* m = new MidiMiniport;
    if (!m)
        return STATUS_INSUFFICIENT_RESOURCES;
    // This takes the reference that the caller receives through *miniport and must release.
    m->AddRef();
    *miniport = static_cast<IMiniportDMus*> (m);
    return STATUS_SUCCESS;
}

MidiMiniport::~MidiMiniport()
{
    if (mServiceGroup)
        mServiceGroup->Release();
    if (mPort)
        mPort->Release();
    if (mAdapter)
        mAdapter->Release();
}

NTSTATUS MidiMiniport::QueryInterface (const GUID& iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    // The class has more than one interface base, so each IID needs the pointer to its own base; a
    // plain cast of this would hand out the wrong vtable.
    if (iid == portcls::IID_IUnknown || iid == IID_IMiniport || iid == IID_IMiniportDMus)
        *object = static_cast<IMiniportDMus*> (this);
    else if (iid == IID_IMidiMiniportLink)
        *object = static_cast<IMidiMiniportLink*> (this);
    else
    {
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    AddRef();
    return STATUS_SUCCESS;
}

ULONG MidiMiniport::AddRef() { return ULONG (InterlockedIncrement (&mRefs)); }

ULONG MidiMiniport::Release()
{
    // The result is kept in a local because no member may be read once the object has deleted
    // itself.
    LONG n = InterlockedDecrement (&mRefs);
    if (n == 0)
        delete this;
    return ULONG (n);
}

NTSTATUS MidiMiniport::GetDescription (PCPCFILTER_DESCRIPTOR* description)
{
    if (!description)
        return STATUS_INVALID_PARAMETER;
    *description = &kMidiFilterDescriptor;
    return STATUS_SUCCESS;
}

NTSTATUS MidiMiniport::DataRangeIntersection (ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID, PULONG) { return STATUS_INVALID_PARAMETER; }

NTSTATUS MidiMiniport::Init (PUNKNOWN, PRESOURCELIST, PPORTDMUS port, PSERVICEGROUP* serviceGroup)
{
    if (serviceGroup)
        *serviceGroup = nullptr;
    if (!port)
        return STATUS_INVALID_PARAMETER;
    // The port is stored and referenced before the group is made, so the failure path below has to
    // undo both.
    mPort = port;
    mPort->AddRef();
    __atomic_store_n (&mNumRenderStreams, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n (&mNumCaptureStreams, 0, __ATOMIC_SEQ_CST);
    NTSTATUS status = PcNewServiceGroup (&mServiceGroup, nullptr);
    if (NT_SUCCESS (status) && !mServiceGroup)
        status = STATUS_INSUFFICIENT_RESOURCES;
    if (NT_SUCCESS (status))
    {
        if (serviceGroup)
        {
            mServiceGroup->AddRef();
            *serviceGroup = mServiceGroup;
        }
        mPort->RegisterServiceGroup (mServiceGroup);
        return STATUS_SUCCESS;
    }
    // Clearing the two pointers after the release keeps the destructor from releasing them a
    // second time.
    if (mServiceGroup)
        mServiceGroup->Release();
    mServiceGroup = nullptr;
    mPort->Release();
    mPort = nullptr;
    if (serviceGroup)
        *serviceGroup = nullptr;
    return status;
}

void MidiMiniport::Service() {}

NTSTATUS MidiMiniport::NewStream (PMXF* stream, PUNKNOWN, POOL_TYPE, ULONG, DMUS_STREAM_TYPE streamType, PCKSDATAFORMAT,
                                  PSERVICEGROUP* serviceGroup, PALLOCATORMXF allocator, PMASTERCLOCK clock, PULONGLONG schedulePreFetch)
{
    if (!stream || !allocator || !clock)
        return STATUS_INVALID_PARAMETER;
    *stream = nullptr;
    bool capture;
    if (streamType == DMUS_STREAM_MIDI_CAPTURE)
    {
        // The limit is tested before anything is created; with kMaxStreamsPerKind streams already
        // counted, the request is refused.
        if (captureStreams() > kMaxStreamsPerKind - 1)
            return STATUS_INVALID_DEVICE_REQUEST;
        capture = true;
    }
    else if (streamType == DMUS_STREAM_MIDI_RENDER)
    {
        if (renderStreams() > kMaxStreamsPerKind - 1)
            return STATUS_INVALID_DEVICE_REQUEST;
        capture = false;
    }
    else
    {
        return STATUS_INVALID_PARAMETER;
    }
    DMusStream* s = nullptr;
    if (!NT_SUCCESS (DMusStream::create (this, mAdapter, mPortIndex, capture, allocator, mPort, clock, &s)) || !s)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Counted after creation has succeeded, so a failed create needs no correction. The matching
    // decrement is in streamEnded, which must get the same capture value.
    InterlockedIncrement (capture ? &mNumCaptureStreams : &mNumRenderStreams);
    s->AddRef();
    *stream = s;
    if (serviceGroup)
    {
        *serviceGroup = s->serviceGroup();
        if (*serviceGroup)
            (*serviceGroup)->AddRef();
    }
    if (schedulePreFetch)
        *schedulePreFetch = 0;
    return STATUS_SUCCESS;
}

void MidiMiniport::setAdapter (USBMidiAdapter* adapter, ULONG portIndex)
{
    // The new adapter is referenced before the old one is released. If both are the same object,
    // the reverse order could drop its last reference and leave mAdapter dangling.
    if (adapter)
        adapter->AddRef();
    if (mAdapter)
        mAdapter->Release();
    mAdapter = adapter;
    mPortIndex = portIndex;
}

void MidiMiniport::streamEnded (bool capture) { InterlockedDecrement (capture ? &mNumCaptureStreams : &mNumRenderStreams); }
