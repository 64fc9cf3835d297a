// The reference-counted object base and its counted reference, shared by both flavours.
#pragma once

#include "zqcore/corebase.h"

using ZqRoutine = int64_t (*) (uint64_t value);

// Base of every object that several threads hold at once. Allocated with Core::memAlloc (the
// non-paged pool in the kernel, the heap in user mode); a failed allocation gives null.
class Object
{
public:
    using ReleaseHook = bool (*) (Object* object, int32_t newCount);

    Object() = default;
    Object (const Object&) {}
    Object& operator= (const Object&) { return *this; }
    virtual ~Object();

    virtual int64_t reserved1() { return 0; }
    virtual int64_t reserved2() { return 0; }
    virtual int64_t handleMessage (uint64_t code, ZqRoutine routine, uint64_t value);

    int32_t retain();
    int32_t release();
    // Decrements and returns the new count without deleting.
    int32_t releaseNoDelete();
    int32_t refCount() { return atomicRead (&mRefCounter); }
    void setReleaseHook (ReleaseHook hook) { mReleaseHook = hook; }
    static bool neverDelete (Object* object, int32_t newCount);

    static void* operator new (size_t size) noexcept;
    static void* operator new[] (size_t size) noexcept;
    static void operator delete (void* p) noexcept;
    static void operator delete[] (void* p) noexcept;

    volatile int32_t mRefCounter = 0;
    ReleaseHook mReleaseHook = nullptr;
};

namespace Core
{

int32_t atomicRelease (Object* object);

// A counted reference to an Object or subclass.
template <typename T = Object>
class Ref
{
public:
    Ref() = default;
    Ref (T* p) : mPtr (p)
    {
        if (mPtr)
            mPtr->retain();
    }
    Ref (const Ref& o) : Ref (o.mPtr) {}
    ~Ref()
    {
        if (mPtr)
            mPtr->release();
    }
    Ref& operator= (const Ref& o)
    {
        if (o.mPtr != mPtr)
        {
            T* old = mPtr;
            mPtr = o.mPtr;
            if (mPtr)
                mPtr->retain();
            if (old)
                old->release();
        }
        return *this;
    }
    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }

private:
    T* mPtr = nullptr;
};
// The retaining pointer under its user-mode name.
using ObjectRef = Ref<Object>;

} // namespace Core
