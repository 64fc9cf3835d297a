#include "korrim_storage/KorrimMachineTable.h"

namespace Korrim
{
namespace
{
constexpr uint8_t bdSd = 0x85, rsCp = 0x80, bt = 0x02, tom = 0x28, hats = 0x10, cyCb = 0x40, anyTrack = 0xff;
constexpr int8_t none = -1;
} // namespace

const std::array<MachineTableEntry, machineTableSize> machineTable { {
    { 0, "BD HARD", 0, bdSd },
    { 1, "BD CLASSIC", 0, bdSd },
    { 2, "SD HARD", 1, bdSd },
    { 3, "SD CLASSIC", 1, bdSd },
    { 4, "RS HARD", 2, rsCp },
    { 5, "RS CLASSIC", 2, rsCp },
    { 6, "CP CLASSIC", 3, rsCp },
    { 7, "BT CLASSIC", 4, bt },
    { 8, "XT CLASSIC", none, tom },
    { 9, "CH CLASSIC", 8, hats },
    { 10, "OH CLASSIC ", 9, hats },
    { 11, "CY CLASSIC", 10, cyCb },
    { 12, "CB CLASSIC", 11, cyCb },
    { 13, "BD FM", 0, bdSd },
    { 14, "SD FM", 1, bdSd },
    { 15, "NOISE GEN", none, anyTrack },
    { 16, "IMPULSE", none, anyTrack },
    { 17, "CH METALLIC", 8, hats },
    { 18, "OH METALLIC", 9, hats },
    { 19, "CY METALLIC", 10, cyCb },
    { 20, "CB METALLIC", 11, cyCb },
    { 21, "BD PLASTIC", 0, bdSd },
    { 22, "BD SILKY", 0, bdSd },
    { 23, "SD NATURAL", 1, bdSd },
    { 24, "HH BASIC", 9, hats },
    { 25, "CY RIDE", 10, cyCb },
    { 26, "BD SHARP", 0, bdSd },
    { 27, "DISABLE", none, anyTrack },
    { 28, "DUAL VCO", 0, bdSd },
    { 29, "", none, 0 },
    { 30, "", none, 0 },
    { 31, "", none, 0 },
    { 32, "", none, 0 },
    { 33, "", none, 0 },
    { 34, "", none, 0 },
    { 35, "", none, 0 },
    { 36, "", none, 0 },
    { 37, "", none, 0 },
    { 38, "", none, 0 },
    { 39, "", none, 0 },
    { 40, "", none, 0 },
    { 41, "", none, 0 },
    { 42, "", none, 0 },
    { 43, "", none, 0 },
    { 44, "", none, 0 },
    { 45, "", none, 0 },
    { 46, "", none, 0 },
    { 47, "", none, 0 },
} };

int trackGroup (int track) noexcept
{
    static constexpr int groups[12] = { 0, 2, 7, 7, 1, 3, 5, 5, 4, 4, 6, 6 };
    return track >= 0 && track < 12 ? groups[track] : -1;
}

const MachineTableEntry* findMachine (int machineType) noexcept
{
    return machineType >= 0 && machineType < machineTableSize ? &machineTable[(std::size_t) machineType] : nullptr;
}

bool machineFitsTrack (int machineType, int track) noexcept
{
    const auto* m = findMachine (machineType);
    const int g = trackGroup (track);
    return m != nullptr && g >= 0 && ((m->groupMask >> g) & 1u) != 0;
}

} // namespace Korrim
