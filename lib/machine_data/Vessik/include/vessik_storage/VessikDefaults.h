#pragma once

// Default records: the sound, effect setup, CV setup and performance block that a reader falls
// back on, from the parameter defaults of each record slot.

#include "vessik_storage/VessikDecodedRecords.h"

#include <cstdint>

namespace Vessik
{

/** Marks a record slot that has no parameter. */
constexpr std::int32_t noParameter = -1;

/** Default of the parameter in each sound slot, or noParameter. */
constexpr std::int32_t soundSlotDefaults[numSoundParams] = {
    16384, 16384,       16384,       16384,       256,   256,   25600, 0,     0,     0,     // 0
    0,     0,           16384,       16384,       2560,  9472,  0,     0,     16384, 16384, // 10
    16384, 0,           16384,       0,           0,     0,     0,     32512, 16384, 8192,  // 20
    0,     16384,       8192,        0,           32512, 5120,  16384, 16384, 16384, 0,     // 30
    3072,  1024,        16384,       16384,       16384, 0,     0,     0,     16384, 25600, // 40
    8192,  0,           0,           0,           16384, 16384, 16384, 16384, 16384, 25600, // 50
    2048,  2048,        2048,        512,         512,   512,   0,     0,     3072,  3328,  // 60
    5120,  19456,       16384,       16384,       16384, 16384, 28672, 24576, 1024,  1024,  // 70
    16384, 16384,       0,           0,           0,     0,     0,     0,     8704,  9984,  // 80
    12544, 12288,       16384,       16384,       16384, 16384, 0,     16384, 16384, 16384, // 90
    16384, noParameter, noParameter, noParameter,                                           // 100
};

/** Default of the parameter in each effect slot, or noParameter. */
constexpr std::int32_t fxSlotDefaults[numFxParams] = {
    0,           0,           0,           32512,       0,           0,           0,           0,           0,           0,           // 0
    noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, // 10
    noParameter, noParameter, noParameter, noParameter, noParameter, noParameter, 29952,       13056,       23040,       32512,       // 20
    24576,       0,           32512,       0,           0,           32512,       5888,        0,           noParameter, 16384,       // 30
    8192,        0,           32512,       0,           0,           11520,       2048,        8192,        16384,       16384,       // 40
    0,           32512,       16384,       24576,       24576,       1024,        1024,        16384,       16384,       0,           // 50
    0,           0,           0,           0,           0,           9216,        10240,       6912,        13312,       16384,       // 60
    16384,       16384,       16384,       0,           noParameter, noParameter,                                                     // 70
};

/** The default effect setup writes this into slot 38, which has no parameter. */
constexpr std::uint16_t fxSlot38Default = 4096;

/** Default of the parameter in each CV slot, or noParameter. */
constexpr std::int32_t cvSlotDefaults[numCvParams] = {
    16384,       16384,       16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,       // 0
    16384,       16384,       1792,  1792,  1792,  1792,  1280,  1280,  1280,  1280,        // 10
    0,           0,           16384, 16384, 16384, 16384, 2048,  2048,  0,     0,           // 20
    0,           0,           2048,  2304,  2560,  2816,  16384, 16384, 16384, 16384,       // 30
    28672,       28672,       1024,  1024,  16384, 16384, 0,     0,     0,     0,           // 40
    0,           0,           2048,  2304,  2560,  2816,  16384, 16384, 16384, 16384,       // 50
    16384,       16384,       16384, 16384, 8192,  8192,  8192,  8192,  0,     noParameter, // 60
    noParameter, noParameter,                                                               // 70
};

/** The default sound; does nothing for nullptr. The name is left empty for the caller. */
void initDefaultSound (sound_t* sound);
/** The default effect setup (version 4); does nothing for nullptr. */
void initDefaultFxSetup (fxSetup_t* fxSetup);
/** The default CV setup (version 5); does nothing for nullptr. */
void initDefaultCvSetup (cvSetup_t* cvSetup);
/** The default performance block at `index` of a kit: A to J for 0 to 9, then IN1, IN2. */
void initDefaultPerfParam (perfParamStorage_v0_t* block, int index);

} // namespace Vessik
