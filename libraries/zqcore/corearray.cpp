#include "zqcore/corearray.h"

namespace Core
{

namespace
{
uint32_t gSeed = 0;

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

void selectionSort (void* lo, void* hi, uint64_t size, Comparator cmp)
{
    auto* l = static_cast<uint8_t*> (lo);
    auto* h = static_cast<uint8_t*> (hi);
    while (h > l)
    {
        uint8_t* largest = l;
        for (uint8_t* p = l + size; p <= h; p += size)
            if (cmp (p, largest) > 0)
                largest = p;
        swapBytes (largest, h, size);
        h -= size;
    }
}

void sortItems (void* base, uint64_t count, uint64_t size, Comparator cmp)
{
    if (!base || count < 2 || size == 0 || !cmp)
        return;
    struct Range
    {
        uint8_t* lo;
        uint8_t* hi;
    };
    Range stack[62];
    int depth = 0;
    uint8_t* lo = static_cast<uint8_t*> (base);
    uint8_t* hi = lo + (count - 1) * size;
    for (;;)
    {
        uint64_t n = uint64_t (hi - lo) / size + 1;
        if (n <= 8)
        {
            selectionSort (lo, hi, size, cmp);
        }
        else
        {
            uint8_t* mid = lo + (n / 2) * size;
            if (cmp (lo, mid) > 0)
                swapBytes (lo, mid, size);
            if (cmp (lo, hi) > 0)
                swapBytes (lo, hi, size);
            if (cmp (mid, hi) > 0)
                swapBytes (mid, hi, size);
            uint8_t* a = lo;
            uint8_t* b = hi;
            for (;;)
            {
                // The two steps run one after the other: the first may bring a up to mid.
                if (mid > a)
                {
                    do
                        a += size;
                    while (a < mid && cmp (a, mid) <= 0);
                }
                if (mid <= a)
                {
                    do
                        a += size;
                    while (a <= hi && cmp (a, mid) <= 0);
                }
                do
                    b -= size;
                while (b > mid && cmp (b, mid) > 0);
                if (b < a)
                    break;
                swapBytes (a, b, size);
                if (mid == b)
                    mid = a;
            }
            b += size;
            if (mid < b)
            {
                do
                    b -= size;
                while (b > mid && cmp (b, mid) == 0);
            }
            if (mid >= b)
            {
                do
                    b -= size;
                while (b > lo && cmp (b, mid) == 0);
            }
            // Parts [lo, b] and [a, hi]; defer the larger so that the stack stays shallow.
            uint64_t lowBytes = b >= lo ? uint64_t (b - lo) : 0;
            uint64_t highBytes = hi >= a ? uint64_t (hi - a) : 0;
            bool lowMany = b > lo;
            bool highMany = hi > a;
            if (lowBytes >= highBytes)
            {
                if (lowMany)
                    stack[depth++] = { lo, b };
                if (highMany)
                {
                    lo = a;
                    continue;
                }
            }
            else
            {
                if (highMany)
                    stack[depth++] = { a, hi };
                if (lowMany)
                {
                    hi = b;
                    continue;
                }
            }
        }
        if (depth == 0)
            return;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}

void* binarySearch (const void* key, const void* base, uint64_t count, uint64_t size, Comparator cmp, int64_t* index)
{
    if (index)
        *index = -1;
    if (!key || !base || !cmp || count == 0 || size == 0)
        return nullptr;
    int64_t low = 0, high = int64_t (count) - 1;
    while (high >= low)
    {
        int64_t mid = (low + high) / 2;
        auto* e = const_cast<uint8_t*> (static_cast<const uint8_t*> (base)) + uint64_t (mid) * size;
        int64_t r = cmp (key, e);
        if (r == 0)
        {
            if (index)
                *index = mid;
            return e;
        }
        if (r < 0)
        {
            if (low + high < 2)
                break;
            high = mid - 1;
        }
        else
        {
            low = mid + 1;
        }
    }
    return nullptr;
}

void randomSeed (uint32_t seed) { gSeed = seed; }

int32_t random()
{
    gSeed = gSeed * 8253729u + 2396403u;
    return int32_t (gSeed % 32767u);
}

uint32_t randomState() { return gSeed; }

} // namespace Core
