#include "zqcore/keutil.h"

namespace
{
constexpr ULONG kDriverTag = poolTag ("TlKe");
constexpr ULONG kPagedTag = poolTag ("TlKp");
} // namespace

// ObjectList -------------------------------------------------------------------------------------

ObjectList::~ObjectList() { clear(); }

bool ObjectList::add (ListItem* member)
{
    if (!member || mCount >= kCapacity)
        return false;
    mMembers[mCount++] = member;
    member->retain();
    return true;
}

ListItem* ObjectList::get (int32_t index) const
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return mMembers[index];
}

bool ObjectList::containsOwner (const ListItem* fileOwner) const
{
    if (!fileOwner)
        return false;
    for (int32_t i = 0; i < mCount; ++i)
        if (mMembers[i] == fileOwner)
            return true;
    return false;
}

ListItem* ObjectList::remove (ListItem* member)
{
    for (int32_t i = 0; i < mCount; ++i)
    {
        if (mMembers[i] != member)
            continue;
        member->release();
        for (int32_t j = i; j + 1 < mCount; ++j)
            mMembers[j] = mMembers[j + 1];
        mMembers[--mCount] = nullptr;
        return member;
    }
    return nullptr;
}

void ObjectList::removeAndDelete (ListItem* member)
{
    ListItem* m = remove (member);
    if (m && m->canDelete())
        delete m;
}

void ObjectList::clear()
{
    for (int32_t i = 0; i < mCount; ++i)
    {
        ListItem* m = mMembers[i];
        m->release();
        if (m->canDelete())
            delete m;
        mMembers[i] = nullptr;
    }
    for (ListItem*& m : mMembers)
        m = nullptr;
    mCount = 0;
}

// KeUnicodeString --------------------------------------------------------------------------------

KeUnicodeString::KeUnicodeString (uint32_t capacity)
{
    uint64_t size = 2 * uint64_t (capacity) + 8;
    if (size > 0xFFFE)
        size = 0xFFFF;
    mString.Buffer = static_cast<PWSTR> (Core::memAlloc (size));
    mString.Length = 0;
    if (mString.Buffer)
    {
        Core::memZero (mString.Buffer, size);
        mString.MaximumLength = uint16_t (size);
    }
    else
    {
        mString.MaximumLength = 0;
    }
}

KeUnicodeString::~KeUnicodeString() { Core::memFree (mString.Buffer); }

void KeUnicodeString::append (PCWSTR text)
{
    if (mString.Buffer && text)
        RtlAppendUnicodeToString (&mString, text);
}

void KeUnicodeString::appendCounted (PCUNICODE_STRING other)
{
    if (mString.Buffer && other)
        RtlAppendUnicodeStringToString (&mString, other);
}

void KeUnicodeString::appendString (const KeUnicodeString& other) { appendCounted (&other.mString); }

void KeUnicodeString::clearText()
{
    Core::memZero (mString.Buffer, mString.MaximumLength);
    mString.Length = 0;
}

void KeUnicodeString::assign (PCWSTR text)
{
    if (!mString.Buffer)
        return;
    clearText();
    append (text);
}

void KeUnicodeString::setInteger (uint32_t value)
{
    if (!mString.Buffer)
        return;
    clearText();
    RtlIntegerToUnicodeString (value, 10, &mString);
}

char* Core::unicodeToAnsi (PCWSTR text, uint16_t* size16, uint32_t* size32)
{
    if (size16)
        *size16 = 0;
    if (size32)
        *size32 = 0;
    if (!text)
        return nullptr;
    UNICODE_STRING u;
    RtlInitUnicodeString (&u, text);
    uint64_t bytes = uint64_t (u.Length) + 2;
    auto* buffer = static_cast<char*> (memAlloc (bytes));
    if (!buffer)
        return nullptr;
    memZero (buffer, bytes);
    ANSI_STRING a { 0, uint16_t (bytes > 0xFFFF ? 0xFFFF : bytes), buffer };
    if (!NT_SUCCESS (RtlUnicodeStringToAnsiString (&a, &u, FALSE)))
    {
        memFree (buffer);
        return nullptr;
    }
    if (size16)
        *size16 = uint16_t (bytes);
    if (size32)
        *size32 = uint32_t (bytes);
    return buffer;
}

// Pool and references ----------------------------------------------------------------------------

void* KeAllocateMemory (uint64_t size) { return ExAllocatePoolWithTag (NonPagedPool, size, kDriverTag); }

void KeFreeMemory (void* block)
{
    if (block)
        ExFreePoolWithTag (block, kDriverTag);
}

void* Core::memAllocPaged (uint64_t size)
{
    if (KeGetCurrentIrql() >= DISPATCH_LEVEL)
        return nullptr;
    return ExAllocatePoolWithTag (PagedPool, size, kPagedTag);
}

void Core::memFreePaged (void* p)
{
    if (p)
        ExFreePoolWithTag (p, kPagedTag);
}

void KeRetainObject (void* object, const char*)
{
    if (object)
        ObfReferenceObject (object);
}

void KeReleaseObject (void* object, const char*)
{
    if (object)
        ObfDereferenceObject (object);
}

void* KeRetainObjectByHandle (HANDLE handle, POBJECT_TYPE type, KPROCESSOR_MODE mode)
{
    if (!handle)
        return nullptr;
    PVOID object = nullptr;
    if (!NT_SUCCESS (ObReferenceObjectByHandle (handle, 0, type, mode, &object, nullptr)))
        return nullptr;
    return object;
}

NTSTATUS KeWaitForEvent (void* object, int32_t timeoutMs, int32_t callerId)
{
    KIRQL irql = KeGetCurrentIrql();
    if (!(irql == PASSIVE_LEVEL || (irql <= DISPATCH_LEVEL && timeoutMs == 0)))
    {
        // Refused without waiting: the caller must not read this as the event having fired.
        DbgPrint ("KeWaitForEvent - invalid IRQ Level %d / timeout %d /ID %d", int (irql), timeoutMs, callerId);
        return STATUS_INVALID_LEVEL;
    }
    LARGE_INTEGER timeout;
    timeout.QuadPart = -int64_t (timeoutMs) * 10'000;
    return KeWaitForSingleObject (object, Executive, KernelMode, FALSE, timeoutMs < 0 ? nullptr : &timeout);
}

// KeSharedMem ------------------------------------------------------------------------------------

KeSharedMem::KeSharedMem() { KeInitializeEvent (&m_cSharedMemoryLockEvent, NotificationEvent, FALSE); }

KeSharedMem::~KeSharedMem() { terminate(); }

void* KeSharedMem::attach (void* clientBuffer, uint32_t size, KPROCESSOR_MODE mode)
{
    if (!clientBuffer)
        return nullptr;
    PMDL mdl = IoAllocateMdl (clientBuffer, size, FALSE, FALSE, nullptr);
    if (!mdl)
        return nullptr;
    try
    {
        MmProbeAndLockPages (mdl, mode, IoModifyAccess);
    }
    catch (const kernel::NtException&)
    {
        IoFreeMdl (mdl);
        return nullptr;
    }
    void* address;
    bool mapped = false;
    if (mdl->MdlFlags & (MDL_MAPPED_TO_SYSTEM_VA | MDL_SOURCE_IS_NONPAGED_POOL))
    {
        address = mdl->MappedSystemVa;
    }
    else
    {
        address = MmMapLockedPagesSpecifyCache (mdl, KernelMode, MmCached, nullptr, FALSE, HighPagePriority);
        mapped = address != nullptr;
    }
    if (!address)
    {
        MmUnlockPages (mdl);
        IoFreeMdl (mdl);
        return nullptr;
    }
    m_pMdl = mdl;
    m_bMapped = mapped;
    m_iDraining = 0;
    m_iSharedMemoryLockCounter = 1;
    atomicExchangePointer (&m_pSharedMemory, address);
    return address;
}

namespace
{
void* loadPointer (void* volatile* p) { return __atomic_load_n (p, __ATOMIC_SEQ_CST); }
} // namespace

void* KeSharedMem::lock (int32_t* count)
{
    void* memory = loadPointer (&m_pSharedMemory);
    if (!memory)
        return nullptr;
    int32_t n = atomicInc (&m_iSharedMemoryLockCounter);
    if (count)
        *count = n;
    if (n < 2)
    {
        DbgPrint ("%s failed. atomicInc(&m_iSharedMemoryLockCounter):%d <= 1\n", "KeSharedMem::lock", n);
        // The memory is being given back: take the use back so that the count stays where it was.
        if (loadPointer (&m_pSharedMemory))
            unlock (nullptr);
        else
            atomicDec (&m_iSharedMemoryLockCounter);
        return nullptr;
    }
    // Once the owner gives the memory back no new use starts, so that its wait ends.
    if (atomicRead (&m_iDraining))
    {
        unlock (memory);
        return nullptr;
    }
    if (!loadPointer (&m_pSharedMemory))
    {
        DbgPrint ("%s failed. m_pSharedMemory is NULL\n", "KeSharedMem::lock");
        atomicDec (&m_iSharedMemoryLockCounter);
        return nullptr;
    }
    return memory;
}

void KeSharedMem::unlock (void* memory)
{
    void* current = loadPointer (&m_pSharedMemory);
    if (memory != current)
        DbgPrint ("ERROR %s pTheMemory(%p) != m_pSharedMemory(%p).\n", "KeSharedMem::unlock", memory, current);
    if (!current)
        return;
    if (atomicDec (&m_iSharedMemoryLockCounter) <= 0)
    {
        atomicExchangePointer (&m_pSharedMemory, nullptr);
        KeSetEvent (&m_cSharedMemoryLockEvent, 0, FALSE);
    }
}

void KeSharedMem::terminate()
{
    const char* self = "KeSharedMem::terminate";
    void* memory = loadPointer (&m_pSharedMemory);
    if (memory)
    {
        atomicSet (&m_iDraining, 1);
        unlock (memory);
        NTSTATUS s = KeWaitForEvent (&m_cSharedMemoryLockEvent, 0, 18);
        if (s != STATUS_SUCCESS)
        {
            DbgPrint ("Info: KeWaitForEvent(&m_cSharedMemoryLockEvent, 0, 18) in %s returned status:%08X\n", self, s);
            s = KeWaitForEvent (&m_cSharedMemoryLockEvent, 1, 19);
            if (s != STATUS_SUCCESS)
            {
                DbgPrint ("Warning: KeWaitForEvent(&m_cSharedMemoryLockEvent, 1, 19) in %s returned status:%08X\n", self, s);
                s = KeWaitForEvent (&m_cSharedMemoryLockEvent, 10, 20);
                if (s != STATUS_SUCCESS)
                {
                    DbgPrint ("Warning: KeWaitForEvent(&m_cSharedMemoryLockEvent, 10, 20) in %s returned status:%08X\n", self, s);
                    s = KeWaitForEvent (&m_cSharedMemoryLockEvent, -1, 21);
                    DbgPrint ("Info: KeWaitForEvent(&m_cSharedMemoryLockEvent, -1, 21) in %s returned status:%08X\n", self, s);
                }
            }
            DbgPrint ("Info: KeWaitForEvent(...) in %s returned status:%08X\n", self, s);
        }
    }
    atomicExchangePointer (&m_pSharedMemory, nullptr);
    if (m_pMdl)
    {
        if (m_bMapped)
            MmUnmapLockedPages (nullptr, m_pMdl);
        MmUnlockPages (m_pMdl);
        IoFreeMdl (m_pMdl);
        m_pMdl = nullptr;
        m_bMapped = false;
    }
}
