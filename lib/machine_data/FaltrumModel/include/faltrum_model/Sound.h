#pragma once

#include "faltrum_model/FaltrumDataObject.h"
#include "faltrum_storage/FaltrumDecodedRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Faltrum
{

#pragma pack(push, 1)
/** One modulation slot of the sound setup record: a depth in stored form and the instrument's
    destination slot. */
struct TlAsyncSoundSetupSlot
{
    std::int16_t depth;
    std::uint8_t destination;
};

/** The sound setup record (data type 6), host order; the instrument's is big-endian. */
struct TlAsyncSoundSetupData
{
    std::uint16_t track;
    std::uint32_t tags;
    char name[16];
    std::int8_t keyScalingA;
    std::int8_t keyScalingB1;
    std::int8_t keyScalingB2;
    std::int8_t velocityVolMode;
    std::int8_t filterKeyTracking;
    std::int8_t pitchBendDepth;
    std::int8_t transpose;
    std::int8_t arpDefaultMode;
    std::int8_t arpDefaultSpeed;
    std::int8_t arpDefaultRange;
    std::int8_t arpDefaultNoteLength;
    std::int8_t arpPatternLength;
    std::uint16_t arpPatternMask;
    std::int8_t arpPatternNotes[16];
    std::int8_t playMode;
    std::int8_t monoNotePriority;
    std::int8_t portamentoAmount;
    std::int8_t portamentoType;
    std::int8_t portamentoStyle;
    std::int8_t portamentoSlope;
    std::int8_t portamentoGating;
    TlAsyncSoundSetupSlot velocity[4];
    TlAsyncSoundSetupSlot pitchBend[4];
    TlAsyncSoundSetupSlot modWheel[4];
    TlAsyncSoundSetupSlot breath[4];
    TlAsyncSoundSetupSlot aftertouch[4];
};
#pragma pack(pop)

static_assert (offsetof (TlAsyncSoundSetupData, tags) == 2, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, name) == 6, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, keyScalingA) == 22, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, keyScalingB1) == 23, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, keyScalingB2) == 24, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, velocityVolMode) == 25, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, filterKeyTracking) == 26, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, pitchBendDepth) == 27, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, transpose) == 28, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpDefaultMode) == 29, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpDefaultSpeed) == 30, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpDefaultRange) == 31, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpDefaultNoteLength) == 32, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpPatternLength) == 33, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpPatternMask) == 34, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, arpPatternNotes) == 36, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, playMode) == 52, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, monoNotePriority) == 53, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, portamentoAmount) == 54, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, portamentoType) == 55, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, portamentoStyle) == 56, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, portamentoSlope) == 57, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, portamentoGating) == 58, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, velocity) == 59, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, pitchBend) == 71, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, modWheel) == 83, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, breath) == 95, "sound setup layout");
static_assert (offsetof (TlAsyncSoundSetupData, aftertouch) == 107, "sound setup layout");
static_assert (sizeof (TlAsyncSoundSetupData) == 119, "sound setup layout");

/** The sound of one of the four tracks. */
class Sound : public FaltrumDataObject
{
public:
    explicit Sound (FaltrumInterface* interface);
    ~Sound() override;

    juce::Identifier getNoneId() const override;

    /** Set by the kit after construction. */
    void setInterface (FaltrumInterface* newInterface, int newTrack);
    int getTrack() const { return track.load(); }

    /** Applies a whole sound read from the instrument. */
    void setFromSoundStorage (const sound_t& record);
    /** Applies a sound setup record (host order); false, changing nothing, for a record of
        another track. */
    bool setFromSoundSetup (const TlAsyncSoundSetupData& record);

    /** The sound setup record of the current values (host order); false when a required value is
        missing. */
    bool buildSoundSetup (TlAsyncSoundSetupData& out) const;

    /** The instrument's destination slot of a destination value (sound parameter number × 256);
        slot 0 for a number above 76. */
    static std::uint8_t destinationSlot (int32_t destination);
    /** The destination value of a slot byte of the instrument; 0 for a slot outside 0 to 76. */
    static int32_t destinationFromSlot (std::uint8_t slot);

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    bool sendSoundSetup (const TlAsyncSoundSetupData& record);

    std::atomic<int> track { 0 };
};

} // namespace Faltrum
