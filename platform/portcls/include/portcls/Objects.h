// The port class library's own objects that a DirectMusic miniport is handed: the event allocator,
// the master clock and the port's notification path, plus a recording sink for capture output. Each
// is made with one reference held by its creator.
#pragma once

#include "portcls/PortCls.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace portcls
{

// Base for the reference counting of these objects.
template <typename Interface>
class RefCounted : public Interface
{
public:
    ULONG AddRef() override { return ULONG (InterlockedIncrement (&mRefs)); }
    ULONG Release() override
    {
        LONG n = InterlockedDecrement (&mRefs);
        if (n == 0)
            delete this;
        return ULONG (n);
    }
    LONG refs() const { return __atomic_load_n (&mRefs, __ATOMIC_SEQ_CST); }

protected:
    virtual ~RefCounted() = default;

private:
    volatile LONG mRefs = 1;
};

// Events lent on behalf of one party (a render pin) and their data bytes, counted down as the
// events come back to the allocator.
struct LentEvents
{
    std::atomic<uint32_t> events { 0 };
    std::atomic<uint32_t> bytes { 0 };
};

// Events and their long-data buffers come from the non-paged pool and are counted, so that a test
// sees every one it lent out come back. Events returned twice or unknown ones are counted too.
class EventAllocator final : public RefCounted<IAllocatorMXF>
{
public:
    static constexpr USHORT kBufferSize = 256;

    // Counts the event (lent out already) and `bytes` against `owner` until it comes back.
    void charge (PDMUS_KERNEL_EVENT event, LentEvents* owner, ULONG bytes);
    // The owner goes away: events still out are no longer counted against it.
    void forget (LentEvents* owner);

    EventAllocator() = default;

    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    NTSTATUS SetState (KSSTATE) override { return STATUS_SUCCESS; }
    NTSTATUS PutMessage (PDMUS_KERNEL_EVENT event) override;
    NTSTATUS ConnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS DisconnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS GetMessage (PDMUS_KERNEL_EVENT* event) override;
    USHORT GetBufferSize() override { return kBufferSize; }
    NTSTATUS GetBuffer (PBYTE* buffer) override;
    NTSTATUS PutBuffer (PBYTE buffer) override;

    // The next `count` GetMessage calls fail: with `status`, or with success and no event when
    // `status` is STATUS_SUCCESS.
    void failGetMessages (int count, NTSTATUS status);

    // A filled event for tests: its bytes inline or in a buffer (at most kBufferSize bytes).
    PDMUS_KERNEL_EVENT makeEvent (const BYTE* bytes, USHORT count, USHORT channelGroup = 1);
    // A package event whose packaged chain is `chain`.
    PDMUS_KERNEL_EVENT makePackage (PDMUS_KERNEL_EVENT chain);

    size_t eventsOut() const;
    size_t buffersOut() const;
    size_t badReturns() const;

private:
    ~EventAllocator() override;
    void putOne (PDMUS_KERNEL_EVENT event);

    mutable std::mutex mMutex;
    std::unordered_set<const void*> mEvents;
    std::unordered_set<const void*> mBuffers;
    struct Charge
    {
        LentEvents* owner;
        ULONG bytes;
    };
    std::unordered_map<const void*, Charge> mCharges;
    size_t mBadReturns = 0;
    int mFailCount = 0;
    NTSTATUS mFailStatus = STATUS_SUCCESS;
};

// The master clock on the kernel's interrupt time.
class MasterClock final : public RefCounted<IMasterClock>
{
public:
    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    NTSTATUS GetTime (REFERENCE_TIME* time) override;
};

// A capture sink that records what reaches it and gives the events back to the allocator.
class RecordingSink final : public RefCounted<IMXF>
{
public:
    struct Event
    {
        std::vector<BYTE> bytes;
        USHORT channelGroup;
        REFERENCE_TIME time;
    };

    explicit RecordingSink (IAllocatorMXF* allocator);

    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    NTSTATUS SetState (KSSTATE) override { return STATUS_SUCCESS; }
    NTSTATUS PutMessage (PDMUS_KERNEL_EVENT event) override;
    NTSTATUS ConnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS DisconnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }

    // The next `count` PutMessage calls fail with `status` and leave the event with the caller.
    void failPuts (int count, NTSTATUS status);
    std::vector<Event> events() const;
    void clear();

private:
    ~RecordingSink() override;

    IAllocatorMXF* mAllocator;
    mutable std::mutex mMutex;
    std::vector<Event> mEvents;
    int mFailCount = 0;
    NTSTATUS mFailStatus = STATUS_SUCCESS;
};

// The DirectMusic port's side of the streams: it keeps the registered service groups, and Notify
// queues a DPC that calls PutMessage(nullptr) on every capture stream entered with addCaptureStream.
class DMusPort final : public RefCounted<IPortDMus>
{
public:
    DMusPort();

    NTSTATUS QueryInterface (const GUID& iid, PVOID* object) override;
    void Notify (PSERVICEGROUP group) override;
    void RegisterServiceGroup (PSERVICEGROUP group) override;

    // The port does not reference its capture streams; removal waits for a running service DPC.
    void addCaptureStream (IMXF* stream);
    void removeCaptureStream (IMXF* stream);

    size_t notifyCount (PSERVICEGROUP group) const;
    size_t notifyCount() const;
    size_t registeredGroups() const;

private:
    ~DMusPort() override;
    static void serviceDpc (PKDPC dpc, PVOID context, PVOID, PVOID);

    KDPC mDpc;
    KSPIN_LOCK mLock;
    std::vector<IMXF*> mCapture;
    std::vector<PSERVICEGROUP> mGroups;
    mutable std::mutex mCountMutex;
    std::vector<PSERVICEGROUP> mNotified;
};

} // namespace portcls
