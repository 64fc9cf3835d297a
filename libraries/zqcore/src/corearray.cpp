#include "zqcore/corearray.h"

namespace Core
{

namespace
{
uint8_t* at (void* base, uint64_t i, uint64_t size) { return static_cast<uint8_t*> (base) + i * size; }
} // namespace

void Array::init (uint64_t elementSize, Comparator comparator)
{
    mCount = 0;
    mComparator = comparator;
    mElementSize = elementSize;
    mCapacity = 0;
    mData = nullptr;
    mSorted = comparator ? 1 : 0;
}

void Array::term()
{
    memFree (mData);
    mCount = 0;
    mComparator = nullptr;
    mElementSize = 0;
    mCapacity = 0;
    mData = nullptr;
    mSorted = 0;
}

void* Array::itemAt (uint64_t index) const { return index < mCount ? at (mData, index, mElementSize) : nullptr; }

bool Array::sort()
{
    if (mSorted || !mComparator)
        return mSorted != 0;
    if (mData)
        sortItems (mData, mCount, mElementSize, mComparator);
    mSorted = 1;
    return true;
}

void* Array::find (const void* key, int64_t* index) const
{
    if (index)
        *index = -1;
    if (!key || !mComparator)
        return nullptr;
    if (mSorted)
        return binarySearch (key, mData, mCount, mElementSize, mComparator, index);
    for (uint64_t i = 0; i < mCount; ++i)
    {
        void* e = at (mData, i, mElementSize);
        if (mComparator (e, key) == 0)
        {
            if (index)
                *index = int64_t (i);
            return e;
        }
    }
    return nullptr;
}

int64_t Array::getIndexOf (const void* item) const
{
    auto p = reinterpret_cast<uintptr_t> (item);
    auto d = reinterpret_cast<uintptr_t> (mData);
    if (!mData || mElementSize == 0 || p < d)
        return -1;
    uint64_t distance = p - d;
    if (distance % mElementSize != 0)
    {
        DbgPrint ("%s pItem not aligned\n", "Core::Array::getIndexOf");
        return -1;
    }
    uint64_t i = distance / mElementSize;
    return i < mCount ? int64_t (i) : -1;
}

bool Array::addUnsorted (const void* items, uint64_t n)
{
    if (!items || n == 0)
        return false;
    if (mCapacity < mCount + n)
    {
        uint64_t grow = mCapacity + n;
        uint64_t quarter = mCapacity + mCapacity / 4;
        uint64_t newCapacity = grow > quarter ? grow : quarter;
        newCapacity = (newCapacity + 15) & ~uint64_t (15);
        if (newCapacity < 16)
            newCapacity = 16;
        if (newCapacity <= mCount)
            return false;
        // Refuse sizes whose byte count would wrap.
        if (mElementSize && newCapacity > UINT64_MAX / mElementSize)
            return false;
        void* block = memAlloc (newCapacity * mElementSize);
        if (!block)
        {
            DbgPrint ("%s out of memory\n", "Core::Array::addUnsorted");
            return false;
        }
        if (mData)
        {
            memCopy (block, mData, mCapacity * mElementSize);
            memFree (mData);
        }
        memZero (at (block, mCapacity, mElementSize), (newCapacity - mCapacity) * mElementSize);
        mData = block;
        mCapacity = newCapacity;
    }
    memCopy (at (mData, mCount, mElementSize), items, n * mElementSize);
    mCount += n;
    mSorted = 0;
    return true;
}

bool Array::add (const void* items, uint64_t n)
{
    bool wasSorted = mSorted != 0;
    bool ok = addUnsorted (items, n);
    if (ok && wasSorted)
        sort();
    return ok;
}

bool Array::addArray (const Array& other)
{
    if (other.mElementSize != mElementSize)
        return false;
    return add (other.mData, other.mCount);
}

bool Array::addArrayUnsorted (const Array& other)
{
    if (other.mElementSize != mElementSize)
        return false;
    return addUnsorted (other.mData, other.mCount);
}

bool Array::remove (const void* item)
{
    int64_t i = getIndexOf (item);
    return i >= 0 && removeAt (uint64_t (i));
}

bool Array::removeAt (uint64_t index)
{
    if (index >= mCount)
        return false;
    uint64_t after = mCount - index - 1;
    if (after)
        memMove (at (mData, index, mElementSize), at (mData, index + 1, mElementSize), after * mElementSize);
    --mCount;
    return true;
}

void HashTable::init (int32_t bucketCount, uint64_t elementSize, Comparator comparator)
{
    mBuckets = nullptr;
    mBucketCount = 0;
    if (bucketCount <= 0)
        bucketCount = 1;
    auto n = uint64_t (bucketCount);
    if (n > UINT64_MAX / sizeof (Array))
        return;
    auto* buckets = static_cast<Array*> (memAlloc (n * sizeof (Array)));
    if (!buckets)
        return;
    for (uint64_t i = 0; i < n; ++i)
    {
        new (&buckets[i]) Array();
        buckets[i].init (elementSize, comparator);
    }
    mBuckets = buckets;
    mBucketCount = bucketCount;
}

void HashTable::term()
{
    if (mBuckets)
    {
        for (int32_t i = 0; i < mBucketCount; ++i)
            mBuckets[i].term();
        memFree (mBuckets);
    }
    mBuckets = nullptr;
    mBucketCount = 0;
}

void* HashTable::find (const void* key, uint64_t hash) const
{
    Array* b = bucket (hash);
    return b ? b->find (key, nullptr) : nullptr;
}

bool HashTable::insert (const void* item, uint64_t hash)
{
    Array* b = bucket (hash);
    return b && b->add (item, 1);
}

bool HashTable::remove (const void* item, uint64_t hash)
{
    Array* b = bucket (hash);
    if (!b || !b->remove (item))
        return false;
    // An emptied bucket gives its storage back, so that a table whose entries come and go does
    // not keep one block per bucket it ever used.
    if (b->count() == 0)
    {
        uint64_t size = b->mElementSize;
        Comparator comparator = b->mComparator;
        b->term();
        b->init (size, comparator);
    }
    return true;
}

} // namespace Core
