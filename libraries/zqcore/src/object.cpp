/*
 * Counts references with atomic operations and lets an optional hook decide when an object dies;
 * without a hook the object deletes itself once its count reaches zero. Storage comes from the
 * Core heap, and the destructor asserts that no reference is left.
 */
#include "zqcore/object.h"

namespace
{
constexpr const char* kSource = "libraries/zqcore/zqobject";
}

Object::~Object() { ZQ_ASSERT (mRefCounter == 0, kSource); }

int64_t Object::handleMessage (uint64_t, ZqRoutine, uint64_t) { return 0; }

int32_t Object::retain() { return atomicInc (&mRefCounter); }

int32_t Object::release()
{
    // Read before the count drops: once it has, another holder's release may free the object.
    const auto hook = mReleaseHook;
    int32_t value = atomicDec (&mRefCounter);
    ZQ_ASSERT (value >= 0, kSource);
    if (hook)
    {
        if (hook (this, value))
            delete this;
    }
    else if (value <= 0)
    {
        delete this;
    }
    return value;
}

// Bypasses both the hook and the delete, so an object whose count reaches zero here stays
// allocated.
int32_t Object::releaseNoDelete() { return atomicDec (&mRefCounter); }

// As a release hook, the false result makes release() keep the object whatever the count.
bool Object::neverDelete (Object*, int32_t) { return false; }

void* Object::operator new (size_t size) noexcept { return Core::memAlloc (size); }
void* Object::operator new[] (size_t size) noexcept { return Core::memAlloc (size); }
void Object::operator delete (void* p) noexcept { Core::memFree (p); }
void Object::operator delete[] (void* p) noexcept { Core::memFree (p); }

namespace Core
{

int32_t atomicRelease (Object* object) { return atomicDec (&object->mRefCounter); }

} // namespace Core
