#include "zqcore/corearray.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
int64_t compareInts (const void* a, const void* b) { return int64_t (*static_cast<const int32_t*> (a)) - *static_cast<const int32_t*> (b); }

struct Array32
{
    Core::Array a;
    explicit Array32 (Core::Comparator c = compareInts) { a.init (4, c); }
    ~Array32() { a.term(); }
    int32_t at (uint64_t i) { return *static_cast<int32_t*> (a.itemAt (i)); }
};
} // namespace

TEST (CoreArray, SortedFlagFollowsAddsAndSorts)
{
    Array32 s;
    EXPECT_TRUE (s.a.isSorted());
    int32_t v[] = { 5, 1, 3 };
    ASSERT_TRUE (s.a.addUnsorted (v, 3));
    EXPECT_FALSE (s.a.isSorted());
    int64_t index = 7;
    EXPECT_EQ (*static_cast<int32_t*> (s.a.find (&v[2], &index)), 3); // linear scan
    EXPECT_EQ (index, 2);
    EXPECT_TRUE (s.a.sort());
    EXPECT_EQ (s.at (0), 1);
    int32_t four = 4;
    ASSERT_TRUE (s.a.add (&four, 1));
    EXPECT_TRUE (s.a.isSorted());
    EXPECT_EQ (s.at (2), 4);
    EXPECT_EQ (s.a.find (&four, &index), s.a.itemAt (2));
    EXPECT_EQ (index, 2);
    int32_t missing = 2;
    EXPECT_EQ (s.a.find (&missing, &index), nullptr);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (s.a.find (nullptr, &index), nullptr);
    EXPECT_FALSE (s.a.add (nullptr, 1));
    EXPECT_FALSE (s.a.add (v, 0));

    Array32 noComparator (nullptr);
    EXPECT_FALSE (noComparator.a.isSorted());
    noComparator.a.add (v, 3);
    EXPECT_FALSE (noComparator.a.sort());
    EXPECT_EQ (noComparator.a.find (&v[0], nullptr), nullptr); // cannot be searched
}

TEST (CoreArray, GrowthSequenceAndZeroedTail)
{
    Array32 s (nullptr);
    std::vector<uint64_t> capacities;
    for (int32_t i = 0; i < 200; ++i)
    {
        uint64_t before = s.a.capacity();
        s.a.add (&i, 1);
        if (s.a.capacity() != before)
            capacities.push_back (s.a.capacity());
    }
    EXPECT_EQ (capacities, (std::vector<uint64_t> { 16, 32, 48, 64, 80, 112, 144, 192, 240 }));
    auto* raw = static_cast<int32_t*> (s.a.data());
    for (uint64_t i = s.a.count(); i < s.a.capacity(); ++i)
        EXPECT_EQ (raw[i], 0);

    Array32 bulk (nullptr);
    std::vector<int32_t> hundred (100, 1);
    bulk.a.add (hundred.data(), 100);
    EXPECT_EQ (bulk.a.capacity(), 112u);

    // A failed growth leaves the array as it was.
    {
        kernel::sim::ScopedPoolFailure fail (0, 1);
        std::vector<int32_t> more (20, 2);
        EXPECT_FALSE (bulk.a.add (more.data(), 20));
    }
    EXPECT_EQ (bulk.a.count(), 100u);
    EXPECT_EQ (bulk.a.capacity(), 112u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::Array::addUnsorted out of memory"));

    Array32 other (nullptr);
    other.a.add (hundred.data(), 3);
    EXPECT_TRUE (bulk.a.addArray (other.a));
    EXPECT_EQ (bulk.a.count(), 103u);
    Core::Array bytes;
    bytes.init (1, nullptr);
    EXPECT_FALSE (bulk.a.addArrayUnsorted (bytes));
    bytes.term();
}

TEST (CoreArray, IndexOfAndRemoval)
{
    Array32 s (nullptr);
    int32_t v[] = { 10, 20, 30 };
    s.a.add (v, 3);
    auto* base = static_cast<char*> (s.a.data());
    kernel::sim::clearDebugLines();
    EXPECT_EQ (s.a.getIndexOf (base), 0);
    EXPECT_EQ (s.a.getIndexOf (base + 2), -1);
    EXPECT_EQ (kernel::sim::countDebugLines ("Core::Array::getIndexOf pItem not aligned"), 1u);
    EXPECT_EQ (s.a.getIndexOf (base + 12), -1); // just past the last
    EXPECT_EQ (s.a.getIndexOf (base - 4), -1);
    EXPECT_EQ (kernel::sim::countDebugLines ("not aligned"), 1u);

    EXPECT_TRUE (s.a.removeAt (2)); // the last: count only
    EXPECT_EQ (s.a.count(), 2u);
    EXPECT_EQ (s.at (1), 20);
    EXPECT_FALSE (s.a.removeAt (2));
    EXPECT_TRUE (s.a.remove (s.a.itemAt (0)));
    EXPECT_EQ (s.at (0), 20);
    EXPECT_EQ (s.a.itemAt (1), nullptr);
}

TEST (CoreSort, BinarySearchBounds)
{
    int32_t one[] = { 5 }, two[] = { 5, 9 };
    int32_t smaller = 1, larger = 10, nine = 9;
    int64_t index = 0;
    EXPECT_EQ (Core::binarySearch (&smaller, one, 1, 4, compareInts, &index), nullptr);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (Core::binarySearch (&smaller, two, 2, 4, compareInts, &index), nullptr);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (Core::binarySearch (&larger, two, 2, 4, compareInts, &index), nullptr);
    EXPECT_EQ (Core::binarySearch (&nine, two, 2, 4, compareInts, &index), &two[1]);
    EXPECT_EQ (index, 1);
    EXPECT_EQ (Core::binarySearch (&nine, two, 0, 4, compareInts, &index), nullptr);
    EXPECT_EQ (Core::binarySearch (&nine, nullptr, 2, 4, compareInts, &index), nullptr);
}

namespace
{
int64_t compare3 (const void* a, const void* b)
{
    auto* x = static_cast<const uint8_t*> (a);
    auto* y = static_cast<const uint8_t*> (b);
    return int64_t ((x[0] << 16) | (x[1] << 8) | x[2]) - int64_t ((y[0] << 16) | (y[1] << 8) | y[2]);
}
} // namespace

TEST (CoreSort, SortsAnyShapeLikeTheStandardSort)
{
    Core::randomSeed (12345);
    struct Shape
    {
        const char* name;
        std::vector<int32_t> values;
    };
    std::vector<Shape> shapes;
    shapes.push_back ({ "nine equal", std::vector<int32_t> (9, 4) });
    std::vector<int32_t> reverse (1000);
    for (int i = 0; i < 1000; ++i)
        reverse[size_t (i)] = 1000 - i;
    shapes.push_back ({ "1000 reversed", reverse });
    for (int n : { 2, 3, 8, 9, 17, 100, 5000 })
    {
        std::vector<int32_t> r (static_cast<size_t> (n));
        for (auto& x : r)
            x = Core::random() % 50;
        shapes.push_back ({ "random", r });
    }
    std::vector<int32_t> organ;
    for (int i = 0; i < 300; ++i)
        organ.push_back (i < 150 ? i : 300 - i);
    shapes.push_back ({ "organ pipe", organ });
    for (auto& s : shapes)
    {
        std::vector<int32_t> expected = s.values;
        std::sort (expected.begin(), expected.end());
        Core::sortItems (s.values.data(), s.values.size(), 4, compareInts);
        EXPECT_EQ (s.values, expected) << s.name << " " << expected.size();
    }

    std::vector<uint8_t> triples;
    for (int i = 0; i < 200; ++i)
    {
        triples.push_back (uint8_t (Core::random()));
        triples.push_back (uint8_t (Core::random()));
        triples.push_back (uint8_t (Core::random()));
    }
    Core::sortItems (triples.data(), 200, 3, compare3);
    for (size_t i = 1; i < 200; ++i)
        EXPECT_LE (compare3 (&triples[(i - 1) * 3], &triples[i * 3]), 0);

    int32_t untouched[] = { 3, 1 };
    Core::sortItems (untouched, 2, 0, compareInts);
    Core::sortItems (untouched, 1, 4, compareInts);
    Core::sortItems (untouched, 2, 4, nullptr);
    EXPECT_EQ (untouched[0], 3);
}

TEST (CoreHashTable, BucketsAndZeroCount)
{
    Core::HashTable t;
    t.init (0, 4, compareInts);
    EXPECT_EQ (t.bucketCount(), 1);
    t.term();

    t.init (13, 4, compareInts);
    for (int32_t k : { 1, 14, 27, 5 })
        EXPECT_TRUE (t.insert (&k, uint64_t (k)));
    int32_t k = 14;
    auto* found = static_cast<int32_t*> (t.find (&k, 14));
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (t.bucket (1)->count(), 3u);
    EXPECT_TRUE (t.remove (found, 14));
    EXPECT_EQ (t.find (&k, 14), nullptr);
    t.term();
    EXPECT_FALSE (t.insert (&k, 1));
    EXPECT_EQ (t.find (&k, 1), nullptr);

    kernel::sim::ScopedPoolFailure fail (0, 1);
    t.init (4, 4, compareInts);
    EXPECT_EQ (t.bucketCount(), 0);
    EXPECT_FALSE (t.insert (&k, 1));
}

TEST (CoreRandom, GeneratorSequence)
{
    Core::randomSeed (1);
    EXPECT_EQ (Core::random(), 857);
    EXPECT_EQ (Core::randomState(), 10650132u);
    EXPECT_EQ (Core::random(), 21545);
    EXPECT_EQ (Core::randomState(), 2505058695u);
    for (int i = 0; i < 1000; ++i)
    {
        int32_t r = Core::random();
        EXPECT_GE (r, 0);
        EXPECT_LE (r, 32766);
    }
}
