#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Korrim
{

/** One row of the machine table: what the instrument calls a machine type and where it may sit. */
struct MachineTableEntry
{
    int machineType;
    const char* deviceName; ///< the instrument's name in capitals
    const char* code;       ///< the four-letter short name ("OFF" for the disabled machine)
    int8_t homeTrack;       ///< the track the machine belongs to, -1 for none
    uint8_t groupMask;      ///< bit g set: the machine may sit on the tracks of group g
};

constexpr int machineTableSize = 48;
constexpr int emptyMachineType = 255; ///< an empty library or pool position

/** Machine types 0 to 47 in order. */
extern const std::array<MachineTableEntry, machineTableSize> machineTable;

/** The group bit of a drum track 0..11, -1 for any other index. */
int trackGroup (int track) noexcept;

/** The table row of a machine type, nullptr outside 0..47. */
const MachineTableEntry* findMachine (int machineType) noexcept;

/** True when machine type m may be loaded into drum track t. */
bool machineFitsTrack (int machineType, int track) noexcept;

} // namespace Korrim
