// A lock-free sample queue of 8192 i32 slots for one writer thread and one reader thread. Positions
// run freely; the fill count changes only atomically. Callers keep within the fill count: the queue
// checks neither overflow nor underflow.
#pragma once

#include <cstdint>

struct AudioLoopBackQ
{
    static constexpr uint32_t kSlots = 8192;

    int32_t mSamples[kSlots];
    uint32_t mReadPosition;
    uint32_t mWritePosition;
    int32_t mFill;

    void reset();
    // A null source copies nothing; the position and the fill count still advance.
    void writeSamples (const int32_t* samples, uint32_t count);
    // A null destination copies nothing; the position and the fill count still advance.
    void readSamples (int32_t* destination, uint32_t count);
    int32_t fill() const { return __atomic_load_n (&mFill, __ATOMIC_SEQ_CST); }
};
static_assert (sizeof (AudioLoopBackQ) == 32768 + 12);
