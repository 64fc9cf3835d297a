// The library's in-place sort, binary search and pseudo-random generator, shared by both flavours.
#pragma once

#include "zqcore/corebase.h"

namespace Core
{

// Negative when a sorts before b, 0 when equal, positive after.
using Comparator = int64_t (*) (const void* a, const void* b);

void sortItems (void* base, uint64_t count, uint64_t elementSize, Comparator comparator);
void selectionSort (void* lo, void* hi, uint64_t elementSize, Comparator comparator);
void* binarySearch (const void* key, const void* base, uint64_t count, uint64_t elementSize, Comparator comparator, int64_t* index);

void randomSeed (uint32_t seed);
int32_t random();
uint32_t randomState();

// The same under the user-mode names.
void qsort (void* base, uint64_t count, uint64_t elementSize, Comparator comparator);
void* bsearch (const void* key, const void* base, uint64_t count, uint64_t elementSize, Comparator comparator, int64_t* index);

} // namespace Core
