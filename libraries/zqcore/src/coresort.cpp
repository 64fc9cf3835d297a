// The library's in-place sort, binary search and pseudo-random generator (both flavours).
#include "zqcore/coresort.h"

namespace Core
{

namespace
{
uint32_t gSeed = 5323;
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

void qsort (void* base, uint64_t count, uint64_t elementSize, Comparator comparator) { sortItems (base, count, elementSize, comparator); }

void* bsearch (const void* key, const void* base, uint64_t count, uint64_t elementSize, Comparator comparator, int64_t* index)
{
    return binarySearch (key, base, count, elementSize, comparator, index);
}

} // namespace Core
