// The "Ars" fixed-ratio polyphase converter between 44,100, 48,000 and 96,000 Hz, and the sample
// layout routines of the transfer code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace asio_common
{

constexpr int kArsOk = 0;
constexpr int kArsNoState = -1;
constexpr int kArsInvalidArgument = -2;
constexpr int kArsUnsupportedRates = -3;
constexpr int kArsOutOfMemory = -4;

constexpr uint32_t kArsBlockSamples = 4096;
constexpr uint64_t kArsStateBytes = 16584;
constexpr int32_t kArsDelay = 16;

struct ArsConverter
{
    uint64_t size = sizeof (ArsConverter); // must be 40
    void* user = nullptr;
    int32_t inRate = 0;
    int32_t outRate = 0;
    void* state = nullptr;
    int32_t delay = 0;
};
static_assert (sizeof (ArsConverter) == 40);

using ArsAlloc = void* (*) (uint64_t size);
using ArsFree = void (*) (void* p);
// Receives converted samples; a call of arsProcess may deliver its result in several parts.
using ArsSink = int (*) (ArsConverter* converter, const int32_t* samples, uint32_t count);

int arsInitTables (ArsAlloc alloc);
void arsReleaseTables (ArsFree free);
int arsCreate (ArsConverter* converter, ArsAlloc alloc);
int arsProcess (ArsConverter* converter, const int32_t* samples, uint32_t count, ArsSink sink);
void arsDestroy (ArsConverter* converter, ArsFree free);

// The widened table (2,112 values: 32 rows of 33 pairs), null before arsInitTables.
const int64_t* arsTable();
// The stored table.
const int32_t* arsStoredTable();

struct SampleLayout
{
    uint32_t rows;
    uint32_t columns;
    uint32_t frames;
    const int32_t* sourceA;
    const int32_t* sourceB;
    int32_t* destination;
};

int32_t* deinterleaveSamples (const SampleLayout* layout, int which, uint32_t* frames);
int32_t* deinterleaveSamplesShifted (const SampleLayout* layout, int which, uint32_t* frames);
void shiftSamplesDown (int32_t* samples, uint32_t count);

} // namespace asio_common
