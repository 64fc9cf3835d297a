#pragma once

#include "korrim_storage/KorrimStorageRecords.h"

#include <array>
#include <cstdint>

namespace Korrim
{

/** Storage word index of a sound record (0 to 41) to logical slot. */
inline constexpr std::array<std::uint8_t, numSoundStorageWords> soundStorageToSlot {
    9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 28, 27, 29, 30,
    31, 32, 25, 33, 34, 35, 36, 40, 41, 38, 37, 39, 5,  1,  6,  4,  2,  7,  3,  8,  0
};

/** Logical slot (0 to 41) to storage word index of a sound record. */
inline constexpr std::array<std::uint8_t, numParamSlots> soundSlotToStorage { 41, 34, 37, 39, 36, 33, 35, 38, 40, 0,  1,  2,  3,  4,
                                                                              5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 23, 16, 18,
                                                                              17, 19, 20, 21, 22, 24, 25, 26, 27, 31, 30, 32, 28, 29 };

/** Storage word index of the effect record (0 to 37) to effect slot. */
inline constexpr std::array<std::uint8_t, numFxStorageWords> fxStorageToSlot { 9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                                               22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                                                               35, 36, 37, 5,  1,  6,  4,  2,  7,  3,  8,  0 };

/** Effect slot (0 to 37) to storage word index of the effect record. */
inline constexpr std::array<std::uint8_t, numFxStorageWords> fxSlotToStorage { 37, 30, 33, 35, 32, 29, 31, 34, 36, 0,  1,  2,  3,
                                                                               4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28 };

/** Machine type of each drum track's default sound. */
inline constexpr std::array<std::int8_t, numDrumTracks> trackDefaultMachineType { 0, 2, 4, 6, 7, 8, 8, 8, 9, 10, 11, 12 };

/** The 48 characters a stored name may hold. */
inline constexpr char nameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ+-=&/#@?%$0123456789~ ";

/** True when a 16-byte name field holds at most 15 name characters ended by a NUL. */
bool checkName (const char* name);

/** The default sound of a drum track for a machine type. */
void initDefaultTrackSound (soundParams_t* sound, int track, int machineType);

// Performance and scene entries, storage to unpacked and back. Unpacked to storage writes only the
// 192 entry bytes.
bool convertPerformanceEntries (perfSceneEntry_t* dst, const perfParamStorage_v0_t* src);
bool convertSceneEntries (perfSceneEntry_t* dst, const sceneStorage_v0_t* src);
bool convertPerformanceEntriesToStorage (perfParamStorage_v0_t* dst, const perfSceneEntry_t* src);
bool convertSceneEntriesToStorage (sceneStorage_v0_t* dst, const perfSceneEntry_t* src);

/** Readers of the newest record versions (host order) and the upgrade chains of older ones.
    Every function takes (destination, source) and returns false at once for a null pointer. */
class Serializer
{
public:
    static bool readSound (soundParams_t* dst, const soundStorage_v3_t* src);
    static bool readFxParams (fxParams_t* dst, const fxSetupStorage_v0_t* src);
    static bool readKit (kitParams_t* dst, const kitStorage_v5_t* src);
    static bool readModulationEntries (modulationEntry_t* dst, const modulationStorageEntry_t* src);

    static bool readSettings (projectSettings_t* dst, const projectSettingsStorage_v2_t* src);
    static bool readGlobals (projectGlobals_t* dst, const projectGlobalsStorage_v2_t* src);

    /** Brings a kit image of version 0 to 5 up to version 5 in place; true when it ends there. */
    static bool upgradeKit (kitStorageContainer_t* container);
    /** Brings a sound image of version 0 to 3 up to version 3 in place; true when it ends there. */
    static bool upgradeSound (soundStorageContainer_t* container);

    static bool upgradeKitToV1 (kitStorage_v1_t* dst, const kitStorage_v0_t* src);
    static bool upgradeKitToV2 (kitStorage_v2_t* dst, const kitStorage_v1_t* src);
    static bool upgradeKitToV3 (kitStorage_v3_t* dst, const kitStorage_v2_t* src);
    static bool upgradeKitToV4 (kitStorage_v4_t* dst, const kitStorage_v3_t* src);
    static bool upgradeKitToV5 (kitStorage_v5_t* dst, const kitStorage_v4_t* src);

    static bool upgradeSoundToV1 (soundStorage_v1_t* dst, const soundStorage_v0_t* src);
    static bool upgradeSoundToV2 (soundStorage_v2_t* dst, const soundStorage_v1_t* src);
    static bool upgradeSoundToV3 (soundStorage_v3_t* dst, const soundStorage_v2_t* src);

    static bool upgradePerformanceToV1 (perfParamStorage_v0_t* dst, const perfParamStorage_v0_t* src);
    static bool upgradeSceneToV1 (sceneStorage_v0_t* dst, const sceneStorage_v0_t* src);
};

namespace detail
{
/** The clamping rule: out-of-range values print a warning and take the default. */
std::int32_t clampField (std::int32_t value, std::int32_t lowest, std::int32_t highest, std::int32_t defaultValue, const char* label);
std::int32_t clampFieldLowest (std::int32_t value, std::int32_t lowest, std::int32_t defaultValue, const char* label);
} // namespace detail

} // namespace Korrim
