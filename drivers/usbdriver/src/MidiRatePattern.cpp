/*
 * Fills two repeating tables and steps through them: byte quotas for control packets and 1 or 0
 * slots for audio packets. build() spreads the ones with an error accumulator, so their average
 * spacing follows the packet rate.
 */
#include "MidiRatePattern.h"

namespace
{
// 4 at entries 0, 8, ..., 240 and 3 elsewhere (entry 248 included): 799 bytes per 256 packets.
struct QuotaTable
{
    int32_t entries[MidiRatePattern::kQuotaEntries];
    constexpr QuotaTable() : entries()
    {
        for (int32_t i = 0; i < MidiRatePattern::kQuotaEntries; ++i)
            entries[i] = i % 8 == 0 && i <= 240 ? 4 : 3;
    }
};
constexpr QuotaTable kQuota;
} // namespace

void MidiRatePattern::init()
{
    resetQuota();
    build (44100, 8);
}

void MidiRatePattern::resetQuota()
{
    mQuotaIndex = 0;
    for (int32_t i = 0; i < kQuotaEntries; ++i)
        mQuota[i] = kQuota.entries[i];
}

// The index needs no range check: the table has 256 entries and an 8-bit index wraps by itself.
int32_t MidiRatePattern::nextQuota() { return mQuota[mQuotaIndex++]; }

void MidiRatePattern::build (uint32_t rate, uint32_t framesPerPacket)
{
    if (framesPerPacket < 2 || framesPerPacket > 32)
        framesPerPacket = 8;
    mSlotCount = 0;
    for (uint32_t i = 0; i < kMaxSlots; ++i)
        mSlots[i] = 0;
    // Twice the packets per second.
    int64_t step = int64_t (rate / framesPerPacket) * 1000 / 500;
    // Below 500 packets per second even one byte per packet is under the target rate, so each slot
    // is 1.
    if (step < 1000)
    {
        mSlotCount = 256;
        for (uint32_t i = 0; i < 256; ++i)
            mSlots[i] = 1;
    }
    else
    {
        // At 48000 and 8 frames, step is 12000: the first slot is 1 and a falls to -11000, then
        // ten zero slots bring it to -1000. At 44100 the step is 11024 and the spacing is 11
        // slots, sometimes 12.
        int64_t a = 1000;
        for (;;)
        {
            if (a > 0)
            {
                mSlots[mSlotCount] = 1;
                a -= step;
            }
            else
            {
                mSlots[mSlotCount] = 0;
            }
            ++mSlotCount;
            if (a == -1000)
                break;
            a += 1000;
            if (mSlotCount == kMaxSlots)
                break;
        }
        // At a = -1000 one more zero slot would bring the accumulator back to its start of 1000.
        // Adding it closes the cycle: 12 slots in the 48000 example.
        if (mSlotCount < kMaxSlots)
            mSlots[mSlotCount++] = 0;
    }
    mSlotPosition = 0;
    // One full round leaves the position at the end, and the next call wraps to slot 0.
    for (uint32_t i = 0; i < mSlotCount; ++i)
        nextSlot();
}

int32_t MidiRatePattern::nextSlot()
{
    if (mSlotPosition >= mSlotCount)
        mSlotPosition = 0;
    if (mSlotCount == 0)
        return 0;
    return mSlots[mSlotPosition++];
}
