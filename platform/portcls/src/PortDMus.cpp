/*
 * Implements the port that ties one miniport to its clients. Init obtains the miniport's
 * interface, creates the allocator and clock, initialises the miniport and stores it only after
 * its filter description has been accepted. From then on Notify queues a DPC that asks the
 * registered capture streams to read, with a spin lock guarding the stream and group lists. The
 * owner ends the connection with releaseMiniport, because port and miniport can keep each other
 * alive; the last Release deletes the port.
 */
#include "PortDMus.h"

#include <algorithm>
#include <new>

namespace portcls
{

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to one translation unit.
const GUID IID_IPortClsPort { 0x5D1B0E63, 0x2A47, 0x4C1F, { 0x9E, 0x3B, 0x71, 0x0C, 0x55, 0x8A, 0x14, 0xD2 } };

PortDMus::PortDMus()
{
    KeInitializeDpc (&mDpc, &PortDMus::serviceDpc, this);
    KeInitializeSpinLock (&mLock);
}

PortDMus::~PortDMus()
{
    // The DPC uses this object, so it is withdrawn or waited for before anything is released.
    // Pointers already cleared by releaseMiniport are skipped.
    KeRemoveQueueDpc (&mDpc);
    KeFlushQueuedDpcs();
    if (mMiniportGroup)
        mMiniportGroup->Release();
    if (mMiniport)
        mMiniport->Release();
    for (PSERVICEGROUP g : mGroups)
        g->Release();
    if (mAllocator)
        mAllocator->Release();
    if (mClock)
        mClock->Release();
}

NTSTATUS PortDMus::QueryInterface (const GUID& iid, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    // IPort and IPortDMus are separate bases with different addresses, so each answer needs its
    // own cast. IUnknown is answered through IPort each time, because COM callers compare that
    // pointer to decide whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IPort || iid == IID_IPortClsPort)
        *object = static_cast<IPort*> (this);
    else if (iid == IID_IPortDMus)
        *object = static_cast<IPortDMus*> (this);
    else
    {
        *object = nullptr;
        return STATUS_INVALID_PARAMETER;
    }
    AddRef();
    return STATUS_SUCCESS;
}

ULONG PortDMus::AddRef() { return ULONG (InterlockedIncrement (&mRefs)); }

ULONG PortDMus::Release()
{
    // The count is kept in a local because mRefs no longer exists after the delete.
    LONG n = InterlockedDecrement (&mRefs);
    if (n == 0)
        delete this;
    return ULONG (n);
}

NTSTATUS PortDMus::Init (PDEVICE_OBJECT device, PIRP, PUNKNOWN miniport, PUNKNOWN unknownAdapter, PRESOURCELIST resources)
{
    if (!device || !miniport)
        return STATUS_INVALID_PARAMETER;
    if (mMiniport)
        return STATUS_INVALID_DEVICE_REQUEST; // once per port
    PMINIPORTDMUS m = nullptr;
    // The reference obtained here is the one the port keeps in mMiniport; the failure paths below
    // give it back.
    if (!NT_SUCCESS (miniport->QueryInterface (IID_IMiniportDMus, reinterpret_cast<PVOID*> (&m))) || !m)
        return STATUS_INVALID_PARAMETER;
    mAllocator = new (std::nothrow) EventAllocator;
    mClock = new (std::nothrow) MasterClock;
    if (!mAllocator || !mClock)
    {
        m->Release();
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    PSERVICEGROUP group = nullptr;
    NTSTATUS status = m->Init (unknownAdapter, resources, static_cast<IPortDMus*> (this), &group);
    if (!NT_SUCCESS (status))
    {
        m->Release();
        return status;
    }
    PCPCFILTER_DESCRIPTOR description = nullptr;
    status = m->GetDescription (&description);
    // A description without pins counts as unusable even if the miniport reported success. That
    // case becomes STATUS_INVALID_PARAMETER, while a real failure keeps the miniport's own status.
    if (!NT_SUCCESS (status) || !description || !description->Pins || description->PinCount == 0)
    {
        if (group)
            group->Release();
        m->Release();
        return NT_SUCCESS (status) ? STATUS_INVALID_PARAMETER : status;
    }
    // Stored last, since initialised() tests mMiniport and must stay false while setup can still
    // fail.
    mMiniport = m;
    mMiniportGroup = group;
    mDescription = description;
    return STATUS_SUCCESS;
}

void PortDMus::releaseMiniport()
{
    // The members are cleared before the releases because letting the miniport go may drop the
    // last reference to this port and run its destructor, which must find nulls. Nothing touches
    // the object after the final Release, and a second call does nothing.
    PMINIPORTDMUS m = mMiniport;
    PSERVICEGROUP g = mMiniportGroup;
    mMiniport = nullptr;
    mMiniportGroup = nullptr;
    mDescription = nullptr;
    if (g)
        g->Release();
    if (m)
        m->Release();
}

// The group is ignored, as each pass reads all capture streams. Calls made while the DPC is still
// queued merge into one pass.
void PortDMus::Notify (PSERVICEGROUP) { KeInsertQueueDpc (&mDpc, nullptr, nullptr); }

void PortDMus::RegisterServiceGroup (PSERVICEGROUP group)
{
    if (!group)
        return;
    group->AddRef();
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    mGroups.push_back (group);
    KeReleaseSpinLock (&mLock, old);
}

void PortDMus::addCaptureStream (IMXF* stream)
{
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    mCapture.push_back (stream);
    KeReleaseSpinLock (&mLock, old);
}

void PortDMus::removeCaptureStream (IMXF* stream)
{
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    auto it = std::find (mCapture.begin(), mCapture.end(), stream);
    if (it != mCapture.end())
        mCapture.erase (it);
    KeReleaseSpinLock (&mLock, old);
    // Must come after the lock is released, since the DPC needs that lock to finish.
    KeFlushQueuedDpcs();
}

void PortDMus::serviceDpc (PKDPC, PVOID context, PVOID, PVOID)
{
    auto* self = static_cast<PortDMus*> (context);
    KeAcquireSpinLockAtDpcLevel (&self->mLock);
    // A null event is the request to read. It is made at DISPATCH_LEVEL with mLock held, so
    // streams must neither block nor change the stream list from here.
    for (IMXF* s : self->mCapture)
        s->PutMessage (nullptr);
    KeReleaseSpinLockFromDpcLevel (&self->mLock);
}

} // namespace portcls

// Only the DirectMusic class is known. The new port starts with one reference, which passes to the
// caller; on failure *port is null.
NTSTATUS PcNewPort (PPORT* port, const GUID& classId)
{
    if (!port)
        return STATUS_INVALID_PARAMETER;
    *port = nullptr;
    if (!(classId == CLSID_PortDMus))
        return STATUS_INVALID_PARAMETER;
    auto* p = new (std::nothrow) portcls::PortDMus;
    if (!p)
        return STATUS_INSUFFICIENT_RESOURCES;
    *port = p;
    return STATUS_SUCCESS;
}

// Refuses every class id, leaving *miniport null.
NTSTATUS PcNewMiniport (PMINIPORT* miniport, const GUID&)
{
    if (!miniport)
        return STATUS_INVALID_PARAMETER;
    *miniport = nullptr;
    return STATUS_INVALID_PARAMETER;
}
