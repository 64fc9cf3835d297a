#pragma once

// Host-side records that the readers fill from a current storage record.

#include "vessik_storage/VessikStorageRecords.h"

namespace Vessik
{

#pragma pack(push, 1)

/** A sound as `soundStorage_v5_t` from `tags` to `aftertouchMod`. */
struct sound_t
{
    std::uint32_t tags;
    char name[16];
    std::uint16_t params[numSoundParams];
    soundSetupParameters_t setupParameters;
    modSource_t velocityMod;
    modDestinationSet pitchBendMod;
    modDestinationSet modWheelMod;
    modDestinationSet breathMod;
    modDestinationSet aftertouchMod;
};

/** An effect setup in the layout of `fxSetupStorage_v4_t`. */
struct fxSetup_t : fxSetupStorage_v4_t
{
};

/** A CV setup in the layout of `cvSetupStorage_v5_t`. */
struct cvSetup_t : cvSetupStorage_v5_t
{
};

#pragma pack(pop)

static_assert (sizeof (sound_t) == 338, "sound_t size");
static_assert (sizeof (fxSetup_t) == 260, "fxSetup_t size");
static_assert (sizeof (cvSetup_t) == 252, "cvSetup_t size");

} // namespace Vessik
