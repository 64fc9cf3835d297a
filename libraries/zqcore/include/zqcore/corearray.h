// Growable arrays of fixed-size elements, hash tables of such arrays, an in-place sort, a binary
// search and the library's pseudo-random generator.
#pragma once

#include "zqcore/core.h"
#include "zqcore/coresort.h"

namespace Core
{

class Array
{
public:
    void init (uint64_t elementSize, Comparator comparator);
    void term();
    void* itemAt (uint64_t index) const;
    bool sort();
    void* find (const void* key, int64_t* index) const;
    int64_t getIndexOf (const void* item) const;
    bool add (const void* items, uint64_t n);
    bool addUnsorted (const void* items, uint64_t n);
    bool addArray (const Array& other);
    bool addArrayUnsorted (const Array& other);
    bool remove (const void* item);
    bool removeAt (uint64_t index);

    uint64_t count() const { return mCount; }
    uint64_t capacity() const { return mCapacity; }
    bool isSorted() const { return mSorted != 0; }
    void* data() const { return mData; }

    uint64_t mCount = 0;
    Comparator mComparator = nullptr;
    uint64_t mElementSize = 0;
    uint64_t mCapacity = 0;
    void* mData = nullptr;
    uint8_t mSorted = 0;
};

class HashTable
{
public:
    void init (int32_t bucketCount, uint64_t elementSize, Comparator comparator);
    void term();
    void* find (const void* key, uint64_t hash) const;
    bool insert (const void* item, uint64_t hash);
    bool remove (const void* item, uint64_t hash);
    int32_t bucketCount() const { return mBucketCount; }
    Array* bucket (uint64_t hash) const { return mBuckets ? &mBuckets[hash % uint64_t (mBucketCount)] : nullptr; }

    Array* mBuckets = nullptr;
    int32_t mBucketCount = 0;
};

} // namespace Core
