// Kernel utility classes of the driver: counted list members and a fixed list of them, a counted wide
// string with its own buffer, a byte reader, pool and object-reference wrappers, a checked wait and
// the holder of a client buffer locked into system space.
#pragma once

#include "zqcore/core.h"
#include "zqcore/corestream.h"

// Reference-counted base of every list member. Release never deletes: the owner asks canDelete.
class ListItem
{
public:
    ListItem() = default;
    virtual ~ListItem() = default;
    virtual bool canDelete() { return atomicRead (&mRefCount) <= 0; }

    int32_t retain() { return atomicInc (&mRefCount); }
    int32_t release() { return atomicDec (&mRefCount); }
    int32_t refCount() { return atomicRead (&mRefCount); }

    static void* operator new (size_t size) noexcept { return Core::memAlloc (size); }
    static void operator delete (void* p) noexcept { Core::memFree (p); }

private:
    volatile int32_t mRefCount = 0;
};

// Up to 64 members, packed at the front in the order they were added. The owner serialises access.
class ObjectList : public ListItem
{
public:
    static constexpr int32_t kCapacity = 64;

    ObjectList() = default;
    ~ObjectList() override;
    ObjectList (const ObjectList&) = delete;
    ObjectList& operator= (const ObjectList&) = delete;

    bool add (ListItem* member);
    ListItem* get (int32_t index) const;
    int32_t count() const { return mCount; }
    // True when the owner object of a client file (null when there is no file) is a member.
    bool containsOwner (const ListItem* fileOwner) const;
    ListItem* remove (ListItem* member);
    void removeAndDelete (ListItem* member);
    void clear();

private:
    int32_t mCount = 0;
    ListItem* mMembers[kCapacity] = {};
};

// A counted wide string with a non-paged buffer of its own; its first member has the layout of the
// system's counted string, so get() goes to the system's string routines as it is.
class KeUnicodeString
{
public:
    explicit KeUnicodeString (uint32_t capacity);
    ~KeUnicodeString();
    KeUnicodeString (const KeUnicodeString&) = delete;
    KeUnicodeString& operator= (const KeUnicodeString&) = delete;

    PWSTR buffer() const { return mString.Buffer; }
    UNICODE_STRING* get() { return &mString; }
    uint16_t length() const { return mString.Length; }
    uint16_t maximumLength() const { return mString.MaximumLength; }

    void append (PCWSTR text);
    void appendString (const KeUnicodeString& other);
    void assign (PCWSTR text);
    void setInteger (uint32_t value);

private:
    void appendCounted (PCUNICODE_STRING other);
    void clearText();

    UNICODE_STRING mString {};
};

void* KeAllocateMemory (uint64_t size);
void KeFreeMemory (void* block);
void KeRetainObject (void* object, const char* caller);
void KeReleaseObject (void* object, const char* caller);
// A referenced object for a handle of the expected type in the given access mode, else null.
void* KeRetainObjectByHandle (HANDLE handle, POBJECT_TYPE type, KPROCESSOR_MODE mode);

// Waits for a dispatcher object. Above PASSIVE_LEVEL only a poll (timeout 0) up to DISPATCH_LEVEL is
// allowed; anything else is logged and refused with STATUS_INVALID_LEVEL without waiting. A negative
// timeout waits without limit.
NTSTATUS KeWaitForEvent (void* object, int32_t timeoutMs, int32_t callerId);

namespace Core
{
// Paged pool, only below DISPATCH_LEVEL; null at DISPATCH_LEVEL and above.
void* memAllocPaged (uint64_t size);
void memFreePaged (void* p);
// An 8-bit copy of a wide text, freed with Core::memFree; null for a null text or a failed conversion.
char* unicodeToAnsi (PCWSTR text, uint16_t* size16, uint32_t* size32);
} // namespace Core

// A client buffer locked into system space, shared by the owner and by users at DISPATCH_LEVEL.
class KeSharedMem
{
public:
    KeSharedMem();
    ~KeSharedMem();
    KeSharedMem (const KeSharedMem&) = delete;
    KeSharedMem& operator= (const KeSharedMem&) = delete;

    // Locks the client's pages (probed in the client's access mode) and maps them; the owner's use
    // counts 1. Null when the buffer is null, cannot be probed or cannot be mapped.
    void* attach (void* clientBuffer, uint32_t size, KPROCESSOR_MODE mode = UserMode);
    // One more use, or null when the memory is gone or being given back.
    void* lock (int32_t* count);
    void unlock (void* memory);
    // Drops the owner's use, waits until every user has unlocked, then unlocks the pages.
    void terminate();

    void* memory() const { return m_pSharedMemory; }
    int32_t lockCount() { return atomicRead (&m_iSharedMemoryLockCounter); }

private:
    void* volatile m_pSharedMemory = nullptr;
    volatile int32_t m_iSharedMemoryLockCounter = 0;
    PMDL m_pMdl = nullptr;
    KEVENT m_cSharedMemoryLockEvent;
    bool m_bMapped = false;
    volatile int32_t m_iDraining = 0;
};
