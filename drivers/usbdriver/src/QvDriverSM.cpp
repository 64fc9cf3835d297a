/*
 * Keeps the driver's shared block, the table of client file slots and the contiguous transfer
 * buffers. A client gets a slot from fileCreate, maps the block through mapToUser and registers
 * threads, which the driver then wakes through events. Notices collect in the slot as one 64-bit
 * code and value pair until the client takes them. A spin lock in each registration keeps the
 * thread and event objects referenced while a signal uses them. create must succeed before any
 * slot is used, and term takes the whole object down.
 */
#include "QvDriverSM.h"

#include <cstring>
#include <new>

namespace
{
constexpr ULONG kTagDriverSM = 0x4D537651; // "QvSM"
constexpr SIZE_T kPage = 4096;
// Rounds the block size up to whole pages: 5000 bytes would give (5000 + 4095) / 4096 = 2 pages,
// so 8192 bytes.
constexpr SIZE_T kBlockPagesBytes = (QvDriverSM::kBlockBytes + kPage - 1) / kPage * kPage;
} // namespace

// ClientCallbackInfo --------------------------------------------------------------------------------

void ClientCallbackInfo::init()
{
    mpThread = nullptr;
    mWow64Event = nullptr;
    mBoostPriority = 0;
    mPriorityBeforeBoost = 0;
    KeInitializeSpinLock (&mSignalLock);
}

// Turns the client's handles into referenced objects, so the pointers stay valid even after the
// client closes its handles. A null thread or event handle is the request to unregister.
void ClientCallbackInfo::registerClient (HANDLE thread, HANDLE event, bool boost, KPROCESSOR_MODE mode)
{
    if (!thread || !event)
    {
        DbgPrint ("ClientCallbackInfo::registerClient close\n");
        unregister();
        return;
    }
    DbgPrint ("ClientCallbackInfo::registerClient init\n");
    // A second registration changes nothing; the first has to be unregistered before another
    // thread can take its place.
    if (mpThread)
    {
        DbgPrint ("ClientCallbackInfo::registerClient already registered - exit\n");
        return;
    }
    PVOID threadObject = nullptr;
    if (!NT_SUCCESS (ObReferenceObjectByHandle (thread, 0, *PsThreadType, mode, &threadObject, nullptr)))
        return;
    auto* t = static_cast<PKTHREAD> (threadObject);
    mBoostPriority = boost ? 1 : 0;
    if (boost)
    {
        DbgPrint ("   current prio is %d\n", int (KeQueryPriorityThread (t)));
        // KeSetPriorityThread returns the priority it replaces, which unregister later puts back.
        mPriorityBeforeBoost = KeSetPriorityThread (t, 31);
        DbgPrint ("   old prio is %d\n", int (mPriorityBeforeBoost));
        DbgPrint ("   new prio is %d\n", int (KeQueryPriorityThread (t)));
    }
    PVOID eventObject = nullptr;
    // The thread is registered even if the event can't be referenced; a signal then has no event
    // to set.
    if (!NT_SUCCESS (ObReferenceObjectByHandle (event, 0, *ExEventObjectType, mode, &eventObject, nullptr)))
        eventObject = nullptr;

    KIRQL irql;
    // The handles are resolved before this point because ObReferenceObjectByHandle needs
    // PASSIVE_LEVEL, while holding the lock raises the processor to DISPATCH_LEVEL. Only the two
    // pointers are published under it.
    KeAcquireSpinLock (&mSignalLock, &irql);
    mpThread = t;
    mWow64Event = static_cast<PKEVENT> (eventObject);
    KeReleaseSpinLock (&mSignalLock, irql);
    if (eventObject)
        DbgPrint ("mWow64Event : %p\n", eventObject);
}

void ClientCallbackInfo::unregister()
{
    // Detach first: a signal running now holds the lock, one starting later finds nothing.
    KIRQL irql;
    KeAcquireSpinLock (&mSignalLock, &irql);
    PKTHREAD thread = mpThread;
    PKEVENT event = mWow64Event;
    mpThread = nullptr;
    mWow64Event = nullptr;
    KeReleaseSpinLock (&mSignalLock, irql);

    // The references are dropped outside the lock, on local copies that signal can no longer
    // reach.
    if (event)
        ObDereferenceObject (event);
    if (thread)
    {
        // The old priority is restored while the thread reference is still held, as the object may
        // go away with that reference.
        if (mBoostPriority == 1)
        {
            DbgPrint ("   revert thread prio from %d\n", int (KeQueryPriorityThread (thread)));
            KeSetPriorityThread (thread, mPriorityBeforeBoost);
        }
        ObDereferenceObject (thread);
    }
    mBoostPriority = 0;
}

void ClientCallbackInfo::signal (bool reboost)
{
    KIRQL irql;
    KeAcquireSpinLock (&mSignalLock, &irql);
    if (reboost && mpThread)
    {
        const KPRIORITY now = KeQueryPriorityThread (mpThread);
        // A thread found at priority 15, for example, goes back to 31, and one already at 31 is
        // left alone.
        if (now <= 30)
        {
            KeSetPriorityThread (mpThread, 31);
            DbgPrint ("reboost from %d to %d\n", int (now), 31);
        }
    }
    // The event is set with the lock held, so unregister can't drop its reference in between. The
    // last argument FALSE says that no wait follows, which permits the call at DISPATCH_LEVEL.
    if (mWow64Event)
        KeSetEvent (mWow64Event, 0, FALSE);
    KeReleaseSpinLock (&mSignalLock, irql);
}

// KeFile --------------------------------------------------------------------------------------------

void KeFile::init()
{
    mcNotificationThread.init();
    mcAudioThread.init();
    mLevelInfoAttachCount = 0;
}

void KeFile::stcNotify (ULONG code, ULONG value)
{
    // Code and value change in one exchange, so a take never finds a code without its value; a notice
    // without a value keeps the one pending (a stream start's rate, read by the client as the new rate).
    uint64_t* both = codeAndValue();
    uint64_t seen = __atomic_load_n (both, __ATOMIC_SEQ_CST);
    uint64_t next;
    do
    {
        // Codes are flags that add up: with code 1 pending, a notice (4, 48000) leaves code 5 and
        // value 48000, and a further (2, 0) leaves code 7 with 48000 kept. A failed exchange
        // reloads seen, so the next round merges into the newest state.
        const uint64_t kept = value ? uint64_t (value) << 32 : seen & 0xFFFFFFFF00000000u;
        next = kept | ((seen | code) & 0xFFFFFFFFu);
    } while (!__atomic_compare_exchange_n (both, &seen, next, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    // The event follows the store, so the woken client finds the notice in place.
    signalNotificationEvent();
}

void KeFile::signalNotificationEvent() { mcNotificationThread.signal (false); }

// The 8-byte alignment of the code and the value right behind it let both be handled as one 64-bit
// word.
uint64_t* KeFile::codeAndValue()
{
    static_assert (offsetof (KeFile, mNotificationValue) == offsetof (KeFile, mNotificationCode) + 4);
    return reinterpret_cast<uint64_t*> (&mNotificationCode); // the code in the low half, the value in the high
}

// Taking also clears, so a notice is handed out once, whichever of the two readers comes first.
uint64_t KeFile::takeCodeAndValue() { return __atomic_exchange_n (codeAndValue(), uint64_t (0), __ATOMIC_SEQ_CST); }

void KeFile::getNotificationCode (ZqIOCTL* request)
{
    const uint64_t both = takeCodeAndValue();
    const auto code = ULONG (both & 0xFFFFFFFFu);
    if (code)
        DbgPrint ("KeFile::getNotificationCode returned :%d\n", int (code));
    // Code 5 with value 48000 (0xBB80) is returned as 0x0000BB8000000005.
    request->mResult = both; // code in the low half, value in the high half
}

void KeFile::takeNotification (void* out8)
{
    const uint64_t both = takeCodeAndValue();
    const ULONG words[2] = { ULONG (both & 0xFFFFFFFFu), ULONG (both >> 32) };
    // out8 must have room for 8 bytes; the copy works for an address of any alignment.
    std::memcpy (out8, words, sizeof words);
}

void KeFile::registerAudioThread (HANDLE thread, HANDLE event, KPROCESSOR_MODE mode)
{
    // The audio thread is the boosted registration, which is why signalAudioThread asks for the
    // re-boost and the notification signal does not.
    mcAudioThread.registerClient (thread, event, true, mode);
}

void KeFile::registerNotificationThread (HANDLE thread, HANDLE event, KPROCESSOR_MODE mode)
{
    mcNotificationThread.registerClient (thread, event, false, mode);
}

void KeFile::unregisterThreads()
{
    mcAudioThread.unregister();
    mcNotificationThread.unregister();
}

void KeFile::signalAudioThread() { mcAudioThread.signal (true); }

void KeFile::unmapFromUser()
{
    // A user mapping has to be undone in the process that owns it, and before its MDL is freed.
    // Both pointers end up null, so a second call does nothing.
    if (mpUserMdl && mpUserAddress)
    {
        DbgPrint ("..need to unmap memory\n");
        MmUnmapLockedPages (mpUserAddress, mpUserMdl);
    }
    mpUserAddress = nullptr;
    if (mpUserMdl)
        IoFreeMdl (mpUserMdl);
    mpUserMdl = nullptr;
}

// QvDriverSM ----------------------------------------------------------------------------------------

QvDriverSM* QvDriverSM::create()
{
    // The block takes whole pages of its own; the private part lives apart and is never mapped.
    auto* block = static_cast<QvDriverSMBlock*> (ExAllocatePoolWithTag (NonPagedPool, kBlockPagesBytes, kTagDriverSM));
    PMDL mdl = block ? IoAllocateMdl (block, ULONG (kBlockPagesBytes), FALSE, FALSE, nullptr) : nullptr;
    void* self = mdl ? ExAllocatePoolWithTag (NonPagedPool, sizeof (QvDriverSM), kTagDriverSM) : nullptr;
    // Each allocation is tried only if the one before it succeeded, so a null self stands for a
    // failure at any step and the earlier ones are undone here.
    if (!self)
    {
        if (mdl)
            IoFreeMdl (mdl);
        if (block)
            ExFreePoolWithTag (block, kTagDriverSM);
        DbgPrint ("QvDriverSM::create allocation failed\n");
        return nullptr;
    }
    MmBuildMdlForNonPagedPool (mdl);
    // Clears the whole pages and not just the block, because a mapping exposes the tail of the
    // last page too.
    std::memset (block, 0, kBlockPagesBytes);
    std::memset (self, 0, sizeof (QvDriverSM));
    // Constructed in pool memory, so term has to call the destructor itself before it frees the
    // pool.
    auto* sm = new (self) QvDriverSM();
    sm->mpBlock = block;
    sm->mpBlockMdl = mdl;
    for (KeFile& f : sm->mFiles)
        f.init();
    block->mVersion = QvDriverSMBlock::kVersion;
    // The log line is passed as an argument to "%s", so a percent sign in it is not taken as a
    // format.
    sm->mCaptureGeometry = AudioSM::init (block->mAudio, 2, 0, 44100, 0, [] (const char* line) { DbgPrint ("%s", line); });
    return sm;
}

void QvDriverSM::term (QvDriverSM* sm)
{
    if (!sm)
    {
        DbgPrint ("QvDriverSM::term() this is NULL\n");
        return;
    }
    for (KeFile& f : sm->mFiles)
        f.unregisterThreads();
    // Copied out first, since the members can't be read once the destructor has run.
    QvDriverSMBlock* block = sm->mpBlock;
    PMDL mdl = sm->mpBlockMdl;
    sm->~QvDriverSM();
    if (mdl)
        IoFreeMdl (mdl);
    if (block)
        ExFreePoolWithTag (block, kTagDriverSM);
    ExFreePoolWithTag (sm, kTagDriverSM);
}

KeFile* QvDriverSM::fileCreate()
{
    for (ULONG i = 0; i < kFiles; ++i)
    {
        KeFile& f = mFiles[i];
        if (f.mInUse)
            continue;
        // Wipes what the slot's last user left, including pending notices. The in-use mark is set
        // after this, or the wipe would clear it.
        std::memset (static_cast<void*> (&f), 0, sizeof f);
        f.init();
        f.mInUse = 1;
        DbgPrint ("%s %d %p\n", "QvDriverSM::fileCreate", int (i), static_cast<void*> (&f));
        return &f;
    }
    DbgPrint ("QvDriverSM::fileCreate -no free entries\n");
    return nullptr;
}

void QvDriverSM::fileClose (KeFile* file)
{
    DbgPrint ("%s %p\n", "QvDriverSM::fileClose", static_cast<void*> (file));
    if (!isDriverFile (file))
    {
        DbgPrint ("QvDriverSM::fileClose file not found\n");
        return;
    }
    DbgPrint ("QvDriverSM::fileClose found file\n");
    file->unmapFromUser();
    file->mInUse = 0;
}

// Compares addresses only and reads the matching table entry, so a stale or foreign pointer is not
// dereferenced.
bool QvDriverSM::isDriverFile (const KeFile* file) const
{
    for (const KeFile& f : mFiles)
        if (&f == file)
            return f.mInUse != 0;
    return false;
}

NTSTATUS QvDriverSM::mapToUser (QvDriverSM* sm, KeFile* file, ZqIOCTL* request)
{
    if (!sm)
        return STATUS_NO_SUCH_DEVICE;
    if (!sm->isDriverFile (file))
        return STATUS_NO_SUCH_FILE;
    if (!request)
        return STATUS_INVALID_PARAMETER;
    // Cleared before the checks, so a refused request carries no address back.
    request->mResult = 0;
    if (request->mParam1 != ZqIOCTL::kMemoryDriverBlock)
    {
        DbgPrint ("QvDriverSM::mapToUser - unknown memory type %d\n", int (request->mParam1));
        return STATUS_INVALID_PARAMETER;
    }
    // The client has to name the exact block size, which turns away one built with a different
    // layout.
    if (request->mParam2 != kBlockBytes)
    {
        DbgPrint ("QvDriverSM::mapToUser size mismatch pBuffer->mParam2:%d cSize:%d\n", int (request->mParam2), int (kBlockBytes));
        return STATUS_INVALID_PARAMETER;
    }
    // A slot has one mapping at most; asking again returns the same address.
    if (file->mpUserMdl && file->mpUserAddress)
    {
        DbgPrint ("QvDriverSM::mapToUser - already mapped\n");
        request->mResult = uint64_t (reinterpret_cast<uintptr_t> (file->mpUserAddress));
        return STATUS_SUCCESS;
    }
    PMDL mdl = IoAllocateMdl (sm->mpBlock, kBlockBytes, FALSE, TRUE, nullptr);
    if (!mdl)
        return STATUS_INSUFFICIENT_RESOURCES;
    MmBuildMdlForNonPagedPool (mdl);
    PVOID address = nullptr;
    // For UserMode this call reports failure by raising an exception, which is turned into the
    // null address tested below.
    try
    {
        address = MmMapLockedPagesSpecifyCache (mdl, UserMode, MmCached, nullptr, FALSE, HighPagePriority);
    }
    catch (const kernel::NtException&)
    {
        DbgPrint ("...MmMapLockedPagesSpecifyCache exception\n");
        address = nullptr;
    }
    // A failed mapping is reported as a failure, never as success with a null address.
    if (!address)
    {
        IoFreeMdl (mdl);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    // Stored together only after success, so unmapFromUser finds either a complete mapping or
    // none.
    file->mpUserMdl = mdl;
    file->mpUserAddress = address;
    request->mResult = uint64_t (reinterpret_cast<uintptr_t> (address));
    DbgPrint ("QvDriverSM::mapToUser\n");
    return STATUS_SUCCESS;
}

void QvDriverSM::notifyFiles (ULONG code, ULONG value)
{
    for (KeFile& f : mFiles)
        if (f.mInUse)
            f.stcNotify (code, value);
}

// ContiguousMemory ----------------------------------------------------------------------------------

PVOID ContiguousMemory::allocateSpecifyCache (ULONG64 highestPhysical, ULONG64 size, LONG cacheType)
{
    // A buffer of 8192 bytes also serves a request for 4096 of the same cache type, with its
    // contents left as they are; only a new buffer is zeroed.
    if (mpAddress && mSize >= size && mCacheType == cacheType)
        return mpAddress;
    // Has to come before the new cache type is stored, because free picks the matching release
    // routine by the old one.
    free();
    mCacheType = cacheType;
    PHYSICAL_ADDRESS highest;
    highest.QuadPart = LONGLONG (highestPhysical);
    PVOID p = nullptr;
    if (cacheType == MmCached)
        p = MmAllocateContiguousMemory (SIZE_T (size), highest);
    else
    {
        PHYSICAL_ADDRESS zero;
        // Zero as lowest address and as boundary sets no lower limit and no boundary restriction.
        zero.QuadPart = 0;
        p = MmAllocateContiguousMemorySpecifyCache (SIZE_T (size), zero, highest, zero, MEMORY_CACHING_TYPE (cacheType));
    }
    if (!p)
    {
        DbgPrint ("ALERT MmAllocateContiguousMemorySpecifyCache failed\n");
        free();
        return nullptr;
    }
    mpAddress = p;
    mSize = size;
    mPhysicalAddress = ULONG64 (MmGetPhysicalAddress (p).QuadPart);
    std::memset (p, 0, SIZE_T (size));
    return p;
}

void ContiguousMemory::free()
{
    if (mpAddress)
    {
        if (mCacheType == MmCached)
            MmFreeContiguousMemory (mpAddress);
        else
            MmFreeContiguousMemorySpecifyCache (mpAddress, SIZE_T (mSize), MEMORY_CACHING_TYPE (mCacheType));
    }
    mpAddress = nullptr;
    mSize = 0;
    mPhysicalAddress = 0;
    mCacheType = MmCached;
}
