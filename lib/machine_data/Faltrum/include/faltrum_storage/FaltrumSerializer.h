#pragma once

// Validated decoding of the FM synthesizer's host-order storage records and their default records.
// Messages go to standard output through printStorage (see StorageOutputCapture).

#include "faltrum_storage/FaltrumDecodedRecords.h"
#include "faltrum_storage/FaltrumStorageRecords.h"

#include <array>
#include <cstdint>

namespace Faltrum
{

/** Sound slot → sound parameter number (also the destination slots of every modulation entry). */
inline constexpr std::array<std::int8_t, 77> soundSlotToParam { 0,  1,  9,  2,  10, 3,  11, 4,  12, 5,  13, 6,  14, 7,  15, 8,
                                                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                                                32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                                                                48, 49, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                                                                68, 69, 70, 71, 72, 73, 74, 76, 75, 50, 51, 52, 53 };

/** Effect slot → effect parameter number. */
inline constexpr std::array<std::int8_t, 33> fxSlotToParam { 0,  17, 18, 19, 20, 21, 22, 23, 0,  24, 25, 26, 27, 28, 29, 30, 31,
                                                             32, 33, 34, 35, 36, 37, 38, 47, 39, 41, 40, 42, 43, 44, 45, 46 };

/** MIDI track slot → MIDI track parameter number. */
inline constexpr std::array<std::int8_t, 41> midiSlotToParam { 0,  1,  9,  2,  10, 3,  11, 4,  12, 5,  13, 6,  14, 7,
                                                               15, 8,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                                               28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40 };

/** The sound parameter number of a destination slot; 0 for a slot outside 0 to 76. */
std::int16_t soundParamFromSlot (std::int32_t slot);

/** Fills a sound, effect or MIDI track record with its defaults. */
void initSound (sound_t* sound);
void initFxParams (fxParams_t* fx);
void initMidiTrack (midiTrack_t* track);

namespace Serializer
{
/** Each reader returns true when it filled dst; false on a missing argument or a wrong version,
    which leaves dst as it was. Out-of-range fields are replaced and reported. */
bool readSound (sound_t* dst, const soundStorage_v4_t* src);
bool readKit (kit_t* dst, const kitStorage_v7_t* src);
bool readFxParams (fxParams_t* dst, const fxSetupStorage_v1_t* src);
bool readFxParams (midiTrack_t* dst, const midiTrackStorage_t* src);
bool readKitVoiceConfig (kitVoiceConfigStorage_t* dst, const kitVoiceConfigStorage_t* src);
bool readSettings (projectSettings_t* dst, const projectSettingsStorage_v5_t* src);

/** Lift a host-order container in place to the newest version, step by step; a step that refuses
    leaves the container at its version. True when it ends at kit 7, sound 4 or effect setup 1
    (the kit and sound chains print "Not fully upgraded! (missing code?)" otherwise). */
bool upgradeKit (kitStorageContainer_t* kit);
bool upgradeSound (soundStorageContainer_t* sound);
bool upgradeFxSetup (fxSetupStorageContainer_t* fx);
} // namespace Serializer

} // namespace Faltrum
