/*
 * Supplies the objects around a DirectMusic miniport: a service group that passes one call on to
 * its members, an allocator that tracks each lent event and buffer, a clock, a sink that copies
 * what it receives, and a port that reads capture streams. Events go from GetMessage or makeEvent
 * to a sink, which hands them to the allocator's PutMessage, where chains and packages are taken
 * apart and freed. A port notification queues a DPC, and that calls PutMessage (nullptr) on the
 * registered streams. Mutexes guard the allocator, sink and group state, while a spin lock shared
 * with the DPC guards the port's lists.
 */
#include "portcls/Objects.h"
#include "portcls/PortCls.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace portcls
{
// The well-known COM identifier of IUnknown. It lives inside portcls, so code at global scope has
// to qualify it, as answer does.
const GUID IID_IUnknown { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
}

const GUID IID_IMXF { 0xc096df9e, 0xfb09, 0x11d1, { 0x81, 0xb0, 0x00, 0x60, 0x08, 0x33, 0x16, 0xc1 } };
const GUID IID_IAllocatorMXF { 0xa5f0d62c, 0xb30f, 0x11d2, { 0xb7, 0xa3, 0x00, 0x60, 0x08, 0x33, 0x16, 0xc1 } };
const GUID IID_IMasterClock { 0x0f5eda3f, 0x1c6d, 0x4a3a, { 0x9d, 0x2a, 0x53, 0x3c, 0x10, 0x7a, 0x2d, 0x1e } };
const GUID IID_IServiceSink { 0x22c6ac64, 0x851b, 0x11d0, { 0x9a, 0x7f, 0x00, 0xaa, 0x00, 0x38, 0xac, 0xfe } };
const GUID IID_IServiceGroup { 0x22c6ac65, 0x851b, 0x11d0, { 0x9a, 0x7f, 0x00, 0xaa, 0x00, 0x38, 0xac, 0xfe } };
const GUID IID_IPortDMus { 0xc096df9c, 0xfb09, 0x11d1, { 0x81, 0xb0, 0x00, 0x60, 0x08, 0x33, 0x16, 0xc1 } };

namespace
{

// Each allocation must be freed with the tag it was made with, so events and buffers keep separate
// tags and separate free calls.
constexpr ULONG kEventTag = poolTag ("PcEv");
constexpr ULONG kBufferTag = poolTag ("PcBf");

// Shared QueryInterface tail for objects with one identifier of their own. A successful answer
// carries a reference the caller must release; an unknown identifier clears *object, so a caller
// that ignores the status finds null and not a stale pointer.
template <typename T>
NTSTATUS answer (T* self, const GUID& iid, const GUID& own, PVOID* object)
{
    if (!object)
        return STATUS_INVALID_PARAMETER;
    if (iid == portcls::IID_IUnknown || iid == own)
    {
        *object = self;
        self->AddRef();
        return STATUS_SUCCESS;
    }
    *object = nullptr;
    return STATUS_INVALID_PARAMETER;
}

// Members are serviced in the order they were added.
class ServiceGroup final : public portcls::RefCounted<IServiceGroup>
{
public:
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override
    {
        // Only a non-null object is handled here; a null one falls through to answer, which
        // rejects it.
        if (object && iid == IID_IServiceSink)
        {
            *object = static_cast<IServiceSink*> (this);
            AddRef();
            return STATUS_SUCCESS;
        }
        return answer (this, iid, IID_IServiceGroup, object);
    }
    void RequestService() override
    {
        // The calls run on a copy with the mutex released, because a sink that called AddMember
        // from its RequestService would otherwise block on a mutex its own thread holds. A member
        // added during the round is first serviced in the next one.
        std::vector<PSERVICESINK> now;
        {
            std::lock_guard<std::mutex> lock (mMutex);
            now = mMembers;
        }
        for (PSERVICESINK s : now)
            s->RequestService();
    }
    NTSTATUS AddMember (PSERVICESINK sink) override
    {
        if (!sink)
            return STATUS_INVALID_PARAMETER;
        std::lock_guard<std::mutex> lock (mMutex);
        // The group keeps one reference per entry. Adding the same sink twice makes two entries:
        // it is serviced twice per request and needs two RemoveMember calls.
        sink->AddRef();
        mMembers.push_back (sink);
        return STATUS_SUCCESS;
    }
    void RemoveMember (PSERVICESINK sink) override
    {
        std::lock_guard<std::mutex> lock (mMutex);
        auto it = std::find (mMembers.begin(), mMembers.end(), sink);
        // Only the first matching entry goes, along with its reference. A sink that is not a
        // member is left untouched, since releasing it would drop a reference the group never
        // took.
        if (it != mMembers.end())
        {
            mMembers.erase (it);
            sink->Release();
        }
    }
    void SupportDelayedService() override {}
    void RequestDelayedService (ULONGLONG) override {}
    void CancelDelayedService() override {}

private:
    // Gives back the references taken in AddMember for entries still present. No lock is needed,
    // as the last reference to the group is already gone.
    ~ServiceGroup() override
    {
        for (PSERVICESINK s : mMembers)
            s->Release();
    }
    std::mutex mMutex;
    std::vector<PSERVICESINK> mMembers;
};

} // namespace

NTSTATUS PcNewServiceGroup (PSERVICEGROUP* group, PUNKNOWN outer)
{
    if (!group)
        return STATUS_INVALID_PARAMETER;
    *group = nullptr;
    // Aggregation is refused. *group has been cleared by now, so it is null on this path and when
    // the allocation fails.
    if (outer)
        return STATUS_INVALID_PARAMETER;
    *group = new (std::nothrow) ServiceGroup;
    return *group ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
}

namespace portcls
{

// EventAllocator ---------------------------------------------------------------------------------

EventAllocator::~EventAllocator()
{
    // Outstanding blocks are only reported, not freed, because their holders may still be using
    // them.
    if (!mEvents.empty() || !mBuffers.empty())
        DbgPrint ("EventAllocator: %zu events and %zu buffers not returned\n", mEvents.size(), mBuffers.size());
}

NTSTATUS EventAllocator::QueryInterface (const GUID& iid, PVOID* object)
{
    if (object && iid == IID_IMXF)
    {
        *object = static_cast<IMXF*> (this);
        AddRef();
        return STATUS_SUCCESS;
    }
    return answer (this, iid, IID_IAllocatorMXF, object);
}

// Lends one zeroed event and records its address in mEvents, which is how putOne later recognises
// it. *event is cleared first and set only at the end, so it is null on every failure.
NTSTATUS EventAllocator::GetMessage (PDMUS_KERNEL_EVENT* event)
{
    if (!event)
        return STATUS_INVALID_PARAMETER;
    *event = nullptr;
    {
        std::lock_guard<std::mutex> lock (mMutex);
        // An armed failure is used up by one call and returns before anything is allocated. The
        // chosen status may even be a success code, in which case the caller gets success together
        // with a null event.
        if (mFailCount > 0)
        {
            --mFailCount;
            return mFailStatus;
        }
    }
    auto* e = static_cast<PDMUS_KERNEL_EVENT> (ExAllocatePoolWithTag (NonPagedPool, sizeof (DMUS_KERNEL_EVENT), kEventTag));
    if (!e)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Zeroing leaves pNextEvt, usFlags and the data pointer empty, so an event returned straight
    // away is neither followed as a chain nor searched for a buffer.
    std::memset (e, 0, sizeof (*e));
    e->cbStruct = BYTE (sizeof (DMUS_KERNEL_EVENT));
    {
        std::lock_guard<std::mutex> lock (mMutex);
        mEvents.insert (e);
    }
    *event = e;
    return STATUS_SUCCESS;
}

// Lends a block of kBufferSize bytes whatever amount is needed, and records it so that PutBuffer
// can tell it from a foreign pointer.
NTSTATUS EventAllocator::GetBuffer (PBYTE* buffer)
{
    if (!buffer)
        return STATUS_INVALID_PARAMETER;
    *buffer = static_cast<PBYTE> (ExAllocatePoolWithTag (NonPagedPool, kBufferSize, kBufferTag));
    if (!*buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::lock_guard<std::mutex> lock (mMutex);
    mBuffers.insert (*buffer);
    return STATUS_SUCCESS;
}

NTSTATUS EventAllocator::PutBuffer (PBYTE buffer)
{
    if (!buffer)
        return STATUS_INVALID_PARAMETER;
    {
        std::lock_guard<std::mutex> lock (mMutex);
        // The address leaves the set before the memory is freed. In the other order the pool could
        // hand the same address to a concurrent GetBuffer, and this erase would then remove the
        // new owner's entry.
        if (mBuffers.erase (buffer) == 0)
        {
            ++mBadReturns;
            return STATUS_INVALID_PARAMETER;
        }
    }
    ExFreePoolWithTag (buffer, kBufferTag);
    return STATUS_SUCCESS;
}

// Takes back a single event together with what it carries: a package's inner chain or a separate
// data buffer. pNextEvt is not followed here; PutMessage walks the chain.
void EventAllocator::putOne (PDMUS_KERNEL_EVENT e)
{
    {
        std::lock_guard<std::mutex> lock (mMutex);
        // An address that is not on loan is counted in mBadReturns and not freed, so a second
        // return does not release the block twice.
        if (mEvents.erase (e) == 0)
        {
            ++mBadReturns;
            return;
        }
        // Reverses exactly what charge added, using the byte count stored at that time and not the
        // event's present cbEvent, which may have changed since.
        auto charged = mCharges.find (e);
        if (charged != mCharges.end())
        {
            charged->second.owner->events.fetch_sub (1);
            charged->second.owner->bytes.fetch_sub (charged->second.bytes);
            mCharges.erase (charged);
        }
    }
    // The mutex has been released by now, and has to be: PutMessage and PutBuffer lock it again.
    // Packages inside packages unwind through this recursion.
    if (e->usFlags & DMUS_KEF_PACKAGE_EVENT)
        PutMessage (e->uData.pPackageEvt);
    else if (!eventDataIsInline (*e) && e->uData.pbData)
        PutBuffer (e->uData.pbData);
    ExFreePoolWithTag (e, kEventTag);
}

// Books a lent event against an owner's counters until putOne takes it back.
void EventAllocator::charge (PDMUS_KERNEL_EVENT event, LentEvents* owner, ULONG bytes)
{
    if (!event || !owner)
        return;
    std::lock_guard<std::mutex> lock (mMutex);
    // An event not on loan is ignored, and so is one already charged: emplace keeps the first
    // charge, so the counters rise once and fall once.
    if (mEvents.count (event) == 0 || !mCharges.emplace (event, Charge { owner, bytes }).second)
        return;
    owner->events.fetch_add (1);
    owner->bytes.fetch_add (bytes);
}

// Drops an owner's charges without lowering its counters. Afterwards putOne no longer reaches the
// owner through mCharges, so this must run before the owner is destroyed while its events are
// still out.
void EventAllocator::forget (LentEvents* owner)
{
    std::lock_guard<std::mutex> lock (mMutex);
    for (auto it = mCharges.begin(); it != mCharges.end();)
        it = it->second.owner == owner ? mCharges.erase (it) : std::next (it);
}

NTSTATUS EventAllocator::PutMessage (PDMUS_KERNEL_EVENT event)
{
    while (event)
    {
        // The link is read first because putOne frees the event that holds it.
        PDMUS_KERNEL_EVENT next = event->pNextEvt;
        putOne (event);
        event = next;
    }
    // Success is returned even when events were refused; badReturns is the place to see those. A
    // null event is an empty chain.
    return STATUS_SUCCESS;
}

void EventAllocator::failGetMessages (int count, NTSTATUS status)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mFailCount = count;
    mFailStatus = status;
}

PDMUS_KERNEL_EVENT EventAllocator::makeEvent (const BYTE* bytes, USHORT count, USHORT channelGroup)
{
    // A lent buffer has a fixed size, so longer data cannot be stored.
    if (count > kBufferSize)
        return nullptr;
    PDMUS_KERNEL_EVENT e = nullptr;
    // The extra null test matters because failGetMessages can be armed with a success status.
    if (!NT_SUCCESS (GetMessage (&e)) || !e)
        return nullptr;
    e->cbEvent = count;
    e->usChannelGroup = channelGroup;
    // cbEvent has to be set before this test, which depends on it. Three bytes go into the event
    // itself, while twelve go into a lent buffer.
    if (eventDataIsInline (*e))
    {
        std::memcpy (e->uData.abData, bytes, count);
    }
    else
    {
        PBYTE b = nullptr;
        if (!NT_SUCCESS (GetBuffer (&b)))
        {
            // With a zero count and a data pointer still null from GetMessage, returning the event
            // looks for no buffer.
            e->cbEvent = 0;
            PutMessage (e);
            return nullptr;
        }
        std::memcpy (b, bytes, count);
        e->uData.pbData = b;
    }
    return e;
}

// Wraps a chain in one event, so that returning the wrapper returns the whole chain. If no event
// is available the result is null and the chain still belongs to the caller.
PDMUS_KERNEL_EVENT EventAllocator::makePackage (PDMUS_KERNEL_EVENT chain)
{
    PDMUS_KERNEL_EVENT e = nullptr;
    if (!NT_SUCCESS (GetMessage (&e)) || !e)
        return nullptr;
    e->usFlags = DMUS_KEF_PACKAGE_EVENT;
    e->cbEvent = sizeof (PDMUS_KERNEL_EVENT) + 1; // not inline: the union holds the chain
    e->uData.pPackageEvt = chain;
    return e;
}

size_t EventAllocator::eventsOut() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mEvents.size();
}

size_t EventAllocator::buffersOut() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mBuffers.size();
}

size_t EventAllocator::badReturns() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mBadReturns;
}

// MasterClock ------------------------------------------------------------------------------------

NTSTATUS MasterClock::QueryInterface (const GUID& iid, PVOID* object) { return answer (this, iid, IID_IMasterClock, object); }

// Interrupt time counts in units of 100 ns, so 3 ms later the result is 30,000 higher.
NTSTATUS MasterClock::GetTime (REFERENCE_TIME* time)
{
    if (!time)
        return STATUS_INVALID_PARAMETER;
    *time = REFERENCE_TIME (KeQueryInterruptTime());
    return STATUS_SUCCESS;
}

// RecordingSink ----------------------------------------------------------------------------------

RecordingSink::RecordingSink (IAllocatorMXF* allocator) : mAllocator (allocator)
{
    if (mAllocator)
        mAllocator->AddRef();
}

RecordingSink::~RecordingSink()
{
    if (mAllocator)
        mAllocator->Release();
}

NTSTATUS RecordingSink::QueryInterface (const GUID& iid, PVOID* object) { return answer (this, iid, IID_IMXF, object); }

NTSTATUS RecordingSink::PutMessage (PDMUS_KERNEL_EVENT event)
{
    {
        std::lock_guard<std::mutex> lock (mMutex);
        // A refused call records nothing and keeps nothing: the whole chain stays with the caller.
        // One call uses up one armed failure, however many events it brings.
        if (mFailCount > 0)
        {
            --mFailCount;
            return mFailStatus;
        }
        // The bytes are copied out now because the allocator frees the events further down.
        for (PDMUS_KERNEL_EVENT e = event; e; e = e->pNextEvt)
        {
            const BYTE* data = eventDataIsInline (*e) ? e->uData.abData : e->uData.pbData;
            Event r;
            if (data)
                r.bytes.assign (data, data + e->cbEvent);
            r.channelGroup = e->usChannelGroup;
            r.time = e->ullPresTime100ns;
            mEvents.push_back (std::move (r));
        }
    }
    // On success the chain is consumed by giving it back. Without an allocator it is recorded but
    // not freed, and remains the caller's to return.
    if (mAllocator)
        mAllocator->PutMessage (event);
    return STATUS_SUCCESS;
}

void RecordingSink::failPuts (int count, NTSTATUS status)
{
    std::lock_guard<std::mutex> lock (mMutex);
    mFailCount = count;
    mFailStatus = status;
}

std::vector<RecordingSink::Event> RecordingSink::events() const
{
    std::lock_guard<std::mutex> lock (mMutex);
    return mEvents;
}

void RecordingSink::clear()
{
    std::lock_guard<std::mutex> lock (mMutex);
    mEvents.clear();
}

// DMusPort ---------------------------------------------------------------------------------------

DMusPort::DMusPort()
{
    // The DPC receives this object as its context, so the port must outlive any queued or running
    // DPC; the destructor sees to that.
    KeInitializeDpc (&mDpc, &DMusPort::serviceDpc, this);
    KeInitializeSpinLock (&mLock);
}

DMusPort::~DMusPort()
{
    // A queued DPC is withdrawn and a running one waited for before the groups are released and
    // the members go away.
    KeRemoveQueueDpc (&mDpc);
    KeFlushQueuedDpcs();
    for (PSERVICEGROUP g : mGroups)
        g->Release();
}

NTSTATUS DMusPort::QueryInterface (const GUID& iid, PVOID* object) { return answer (this, iid, IID_IPortDMus, object); }

void DMusPort::Notify (PSERVICEGROUP group)
{
    {
        // The notification is counted before the DPC is queued, so a stream that has been read
        // implies a visible count. A DPC already in the queue is not queued again: three quick
        // calls count as three but may cause one read pass.
        std::lock_guard<std::mutex> lock (mCountMutex);
        mNotified.push_back (group);
    }
    KeInsertQueueDpc (&mDpc, nullptr, nullptr);
}

void DMusPort::RegisterServiceGroup (PSERVICEGROUP group)
{
    if (!group)
        return;
    // One reference is held per registration until the port is destroyed; registering a group
    // twice holds two.
    group->AddRef();
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    mGroups.push_back (group);
    KeReleaseSpinLock (&mLock, old);
}

// No reference is taken on the stream, so it must be removed before its owner lets it go.
void DMusPort::addCaptureStream (IMXF* stream)
{
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    mCapture.push_back (stream);
    KeReleaseSpinLock (&mLock, old);
}

void DMusPort::removeCaptureStream (IMXF* stream)
{
    KIRQL old;
    KeAcquireSpinLock (&mLock, &old);
    auto it = std::find (mCapture.begin(), mCapture.end(), stream);
    if (it != mCapture.end())
        mCapture.erase (it);
    KeReleaseSpinLock (&mLock, old);
    // Flushing has to follow the lock's release: a DPC spinning on mLock could never finish while
    // this thread held it. For the same reason this method must not be called from a stream's
    // PutMessage.
    KeFlushQueuedDpcs();
}

void DMusPort::serviceDpc (PKDPC, PVOID context, PVOID, PVOID)
{
    auto* self = static_cast<DMusPort*> (context);
    // DPC routines already run at DISPATCH_LEVEL, so the variant that leaves the IRQL alone is
    // used. The lock is held throughout the loop, so a stream's PutMessage must not add or remove
    // streams or register groups, as these would wait for the same lock.
    KeAcquireSpinLockAtDpcLevel (&self->mLock);
    for (IMXF* s : self->mCapture)
        s->PutMessage (nullptr);
    KeReleaseSpinLockFromDpcLevel (&self->mLock);
}

size_t DMusPort::notifyCount (PSERVICEGROUP group) const
{
    std::lock_guard<std::mutex> lock (mCountMutex);
    return size_t (std::count (mNotified.begin(), mNotified.end(), group));
}

size_t DMusPort::notifyCount() const
{
    std::lock_guard<std::mutex> lock (mCountMutex);
    return mNotified.size();
}

size_t DMusPort::registeredGroups() const
{
    KIRQL old;
    // The lock routines take a non-const pointer, hence the casts in this const method.
    KeAcquireSpinLock (const_cast<PKSPIN_LOCK> (&mLock), &old);
    size_t n = mGroups.size();
    KeReleaseSpinLock (const_cast<PKSPIN_LOCK> (&mLock), old);
    return n;
}

} // namespace portcls
