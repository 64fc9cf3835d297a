#pragma once

// Default records of the simulated drum machine, built byte by byte in the instrument's own
// (big-endian) byte order from the record layouts. Written independently of the editor's storage
// code, so a fault in the editor's decoder is not mirrored here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace SimKorrim
{

using Bytes = std::vector<std::uint8_t>;

/** Data types of the instrument's readable records. */
enum DataType : std::uint8_t
{
    soundRecord = 4,
    soundSetup = 6,
    fxRecord = 9,
    kitRecord = 13,
    kitSetup = 15,
    performanceRecord = 16,
    sceneRecord = 17,
    globalsRecord = 21,
    settingsRecord = 24,
    sampleFsDirListing = 33,
    soundPoolListing = 36,
    soundBankListing = 38,
    kitNameListing = 41,
};

constexpr int numTracks = 12;

/** Machine type of each track's default sound. */
int defaultMachineType (int track);

/** The default sound of a track: version 3 (168 bytes) or, for the versions tests pin, 0 to 2 (172 bytes). */
Bytes makeSoundRecord (int track, std::uint32_t version = 3);

/** The default kit: version 5 (2682 bytes), or versions 0 to 4 in their own layouts. */
Bytes makeKitRecord (std::uint32_t version = 5);

Bytes makeFxRecord();                                   // 108 bytes
Bytes makePerformanceRecord();                          // 229 bytes, no assignments
Bytes makeSceneRecord();                                // 192 bytes, no assignments
Bytes makeSettingsRecord();                             // 2087 bytes, version 2
Bytes makeGlobalsRecord();                              // 80 bytes, version 2
Bytes makeKitSetup();                                   // 23 bytes
Bytes makeSoundSetup (int track);                       // 59 bytes
Bytes makeKitNameListing();                             // 2048 bytes
Bytes makeSoundPoolListing();                           // 3072 bytes
Bytes makeSoundBankListing (int bank);                  // 6144 bytes
Bytes makeSampleFsDirListing (std::uint32_t directory); // 9224 bytes

/** Storage words 0 to 47 of a track's default sound, in storage order (host values). */
std::vector<std::uint16_t> defaultSoundWords (int track);
/** Storage words 0 to 7 of a machine type 0 to 28 at its parameters' defaults; all 0 for any other type. */
std::array<std::uint16_t, 8> machineDefaultWords (int machineType);
/** Storage words 0 to 47 of the default effect record (host values). */
std::vector<std::uint16_t> defaultFxWords();

} // namespace SimKorrim
