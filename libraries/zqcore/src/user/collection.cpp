// QVObject, QVCollection and QVSortedCollection.
#include "zqcore/qvcollection.h"

#include <cstdlib>

int QVObject::compare (const QVObject*) const { return 0; }
bool QVObject::notify (int32_t, int32_t) { return false; }
bool QVObject::matches (const QVObject*) const { return true; }

int32_t QVObject::retain() { return __atomic_add_fetch (&mRefCount, 1, __ATOMIC_SEQ_CST); }

// Only the call whose decrement yields exactly zero deletes, so two threads releasing together
// cannot both do it. The result comes from the local value because the members are gone by then.
int32_t QVObject::release()
{
    int32_t value = __atomic_sub_fetch (&mRefCount, 1, __ATOMIC_SEQ_CST);
    if (value == 0)
        delete this;
    return value;
}

void* QVObject::operator new (size_t size) noexcept { return Core::memAlloc (size); }
void QVObject::operator delete (void* p) noexcept { Core::memFree (p); }

namespace
{
// The slots are zeroed, so unused entries read as null.
QVObject** newArray (int32_t capacity)
{
    auto bytes = uint64_t (capacity) * sizeof (QVObject*);
    auto* items = static_cast<QVObject**> (Core::memAlloc (bytes));
    if (items)
        Core::memZero (items, bytes);
    return items;
}
} // namespace

QVCollection::QVCollection() : mCapacity (5), mItems (newArray (5))
{
    // With capacity 0, append() refuses items instead of writing through null, and the next add()
    // tries the allocation again through grow (0).
    if (!mItems)
        mCapacity = 0;
}

QVCollection::~QVCollection()
{
    removeAll();
    Core::memFree (mItems);
}

// A request that is no larger than the present capacity becomes five more slots: grow (0) at
// capacity 0 gives 5, while grow (10) at capacity 5 gives 10. If the allocation fails, the old
// array and capacity stay, which callers notice because the count still equals the capacity.
void QVCollection::grow (int32_t requested)
{
    int32_t capacity = requested <= mCapacity ? mCapacity + 5 : requested;
    QVObject** items = newArray (capacity);
    if (!items)
        return;
    for (int32_t i = 0; i < mCount; ++i)
        items[i] = mItems[i];
    Core::memFree (mItems);
    mItems = items;
    mCapacity = capacity;
}

bool QVCollection::append (QVObject* item)
{
    if (mCount >= mCapacity)
        return false; // growth failed
    mItems[mCount++] = item;
    item->retain();
    return true;
}

bool QVCollection::add (QVObject* item)
{
    if (!item)
        return false;
    if (mCount == mCapacity)
    {
        if (mCapacity >= kSizeLimit)
            return false;
        grow (mCapacity * 2);
    }
    return append (item);
}

// Removes the first slot that holds this very pointer and closes the gap, so the order is kept and
// further duplicates stay. The reference is dropped last because that may free the item.
void QVCollection::remove (QVObject* item)
{
    if (!item)
        return;
    for (int32_t i = 0; i < mCount; ++i)
    {
        if (mItems[i] != item)
            continue;
        for (int32_t j = i; j + 1 < mCount; ++j)
            mItems[j] = mItems[j + 1];
        mItems[--mCount] = nullptr;
        item->release();
        return;
    }
}

// The first stored item that accepts the key wins. QVObject::matches() accepts everything, so a
// useful search needs an override.
int32_t QVCollection::find (const QVObject* key) const
{
    if (!key)
        return -1;
    for (int32_t i = 0; i < mCount; ++i)
        if (mItems[i] && mItems[i]->matches (key))
            return i;
    return -1;
}

QVObject* QVCollection::findItem (const QVObject* key) const { return get (find (key)); }

bool QVCollection::contains (const QVObject* item) const { return indexOf (item) >= 0; }

int32_t QVCollection::indexOf (const QVObject* item) const
{
    if (!item)
        return -1;
    for (int32_t i = 0; i < mCount; ++i)
        if (mItems[i] == item)
            return i;
    return -1;
}

QVObject* QVCollection::get (int32_t index) const { return index >= 0 && index < mCount ? mItems[index] : nullptr; }

void QVCollection::removeAll()
{
    for (int32_t i = 0; i < mCount; ++i)
        if (QVObject* item = mItems[i])
        {
            // Cleared before the release, so code run by the item's destructor finds null here and
            // not a dying object.
            mItems[i] = nullptr;
            item->release();
        }
    if (mItems)
        Core::memZero (mItems, uint64_t (mCapacity) * sizeof (QVObject*));
    mCount = 0;
}

int32_t QVCollection::broadcast (int32_t a, int32_t b)
{
    for (int32_t i = 0; i < mCount; ++i)
        if (mItems[i])
            mItems[i]->notify (a, b);
    // This is the number of slots, not the number of notify() calls that returned true.
    return mCount;
}

// Sorted -------------------------------------------------------------------------------------------
bool QVSortedCollection::add (QVObject* item)
{
    if (!item)
        return false;
    if (!mSorted)
        return QVCollection::add (item);
    if (mCount == mCapacity)
        grow (mCapacity * 2);
    if (mCount >= mCapacity)
        return false;
    // Binary search for the insertion point; an equal item found on the way ends it, and the new
    // one goes in front of that. Adding 4 to 1, 3, 5 looks at index 1, then at index 2, and ends
    // with lo = 2, the slot between 3 and 5.
    int32_t lo = 0, hi = mCount - 1, at = -1;
    while (hi >= lo)
    {
        int32_t mid = (lo + hi) / 2;
        int r = mItems[mid]->compare (item);
        if (r == -1)
            lo = mid + 1;
        else if (r == 0)
        {
            at = mid;
            break;
        }
        else
            hi = mid - 1;
    }
    if (at < 0)
        at = lo;
    // Shifts from the end downwards, so no pointer is overwritten before it has been moved.
    for (int32_t j = mCount; j > at; --j)
        mItems[j] = mItems[j - 1];
    mItems[at] = item;
    ++mCount;
    item->retain();
    return true;
}

int32_t QVSortedCollection::find (const QVObject* key) const
{
    if (!key)
        return -1;
    if (!mSorted)
        return QVCollection::find (key);
    int32_t lo = 0, hi = mCount - 1;
    while (hi >= lo)
    {
        int32_t mid = (lo + hi) / 2;
        if (!mItems[mid])
            return -1;
        int r = mItems[mid]->compare (key);
        if (r == -1)
            lo = mid + 1;
        else if (r == 0)
        {
            // The search may land anywhere in a run of equal items; stepping back yields the
            // lowest index.
            while (mid > 0 && mItems[mid - 1] && mItems[mid - 1]->compare (key) == 0)
                --mid;
            return mid;
        }
        else
            hi = mid - 1;
    }
    return -1;
}

bool QVSortedCollection::addUnsorted (QVObject* item)
{
    if (!item)
        return false;
    // Appending may break the order the binary search relies on, so add() and find() use the base
    // class versions until the collection is sorted again.
    mSorted = false;
    return QVCollection::add (item);
}

namespace
{
int compareItems (const void* a, const void* b)
{
    // qsort passes pointers to the slots, hence the extra dereference.
    auto* x = *static_cast<QVObject* const*> (a);
    auto* y = *static_cast<QVObject* const*> (b);
    int r = x->compare (y);
    return r == 1 ? 1 : (r == -1 ? -1 : 0);
}
} // namespace

void QVSortedCollection::sort()
{
    if (mCount > 1)
        std::qsort (mItems, size_t (mCount), sizeof (QVObject*), compareItems);
    mSorted = true;
}

bool QVSortedCollection::setSorted (bool sorted)
{
    if (sorted == mSorted)
        return sorted;
    mSorted = sorted;
    if (sorted)
        sort();
    return sorted;
}
