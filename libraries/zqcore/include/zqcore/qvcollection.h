// The client library's reference-counted root object and its containers.
#pragma once

#include "zqcore/corebase.h"

#include <cstddef>

class QVObject
{
public:
    QVObject() = default;
    QVObject (const QVObject&) {}
    QVObject& operator= (const QVObject&) { return *this; }

    // -1, 0 or 1 against another object or a key object; 0 in the base.
    virtual int compare (const QVObject* other) const;
    // Called by QVCollection::broadcast; false in the base, which no class here overrides.
    virtual bool notify (int32_t a, int32_t b);
    virtual ~QVObject() = default;
    // Whether the object matches a key; true in the base.
    virtual bool matches (const QVObject* key) const;

    int32_t retain();
    int32_t release();
    int32_t refCount() const { return __atomic_load_n (&mRefCount, __ATOMIC_SEQ_CST); }

    static void* operator new (size_t size) noexcept;
    static void operator delete (void* p) noexcept;

private:
    volatile int32_t mRefCount = 0;
};

class QVCollection : public QVObject
{
public:
    static constexpr int32_t kSizeLimit = 32767; // no growth from this capacity on: at most 40,960 items

    QVCollection();
    ~QVCollection() override;
    QVCollection (const QVCollection&) = delete;
    QVCollection& operator= (const QVCollection&) = delete;

    virtual int32_t count() const { return mCount; }
    virtual void reserved() {}
    virtual bool add (QVObject* item);
    virtual void remove (QVObject* item);
    virtual int32_t find (const QVObject* key) const;
    virtual QVObject* findItem (const QVObject* key) const;
    virtual bool contains (const QVObject* item) const;
    virtual int32_t indexOf (const QVObject* item) const;

    QVObject* get (int32_t index) const;
    void removeAll();
    void grow (int32_t requested);
    int32_t broadcast (int32_t a, int32_t b);
    int32_t capacity() const { return mCapacity; }

protected:
    bool append (QVObject* item); // stores at the end without the size limit (the caller grew)

    int32_t mCapacity = 0;
    int32_t mCount = 0;
    QVObject** mItems = nullptr;
};

class QVSortedCollection : public QVCollection
{
public:
    QVSortedCollection() = default;

    bool add (QVObject* item) override;
    int32_t find (const QVObject* key) const override;
    virtual bool addUnsorted (QVObject* item);
    virtual void sort();
    bool setSorted (bool sorted);
    bool isSorted() const { return mSorted; }

private:
    bool mSorted = true;
};
