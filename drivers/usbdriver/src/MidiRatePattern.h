// MIDI pacing of the control channel: a quota of MIDI bytes per control packet (3 or 4, about 3125
// bytes per second at 1000 packets per second) and a slot pattern that says which audio packets may
// carry one MIDI byte (about one per 2 ms).
#pragma once

#include <cstdint>

class MidiRatePattern
{
public:
    static constexpr int32_t kQuotaEntries = 256;
    static constexpr uint32_t kMaxSlots = 882;

    MidiRatePattern() { init(); }

    void init();
    void resetQuota();
    int32_t nextQuota();
    // framesPerPacket outside 2..32 is taken as 8.
    void build (uint32_t rate, uint32_t framesPerPacket);
    int32_t nextSlot();

    uint32_t slotCount() const { return mSlotCount; }
    int32_t slot (uint32_t index) const { return index < kMaxSlots ? mSlots[index] : 0; }

private:
    int32_t mQuota[kQuotaEntries];
    int32_t mSlots[kMaxSlots];
    uint8_t mQuotaIndex = 0; // wraps from 255 to 0
    uint32_t mSlotPosition = 0;
    uint32_t mSlotCount = 0;
};
