/*
 * Holds the machine table, indexed by machine type, and answers which machines fit on which of the
 * 12 tracks. A track is first reduced to one of eight groups, and each table row carries a bit
 * mask of groups, so the answer is a single bit test. findMachine is the range-checked way into
 * the table, and both machineFitsTrack and machineDisplayName go through it.
 */
#include "korrim_storage/KorrimMachineTable.h"

namespace Korrim
{
namespace
{
// Bit n of a mask stands for track group n. 0x85 sets bits 0, 2 and 7, which trackGroup assigns to
// tracks 0 to 3; 0x28 sets bits 3 and 5, tracks 5 to 7.
constexpr uint8_t bdSd = 0x85, rsCp = 0x80, bt = 0x02, tom = 0x28, hats = 0x10, cyCb = 0x40, anyTrack = 0xff;
constexpr int8_t none = -1;
} // namespace

// Rows are found by position, so row n must start with n. Rows 29 to 47 have mask 0 and fit no
// track.
const std::array<MachineTableEntry, machineTableSize> machineTable { {
    { 0, "BD HARD", "BDHD", 0, bdSd },           { 1, "BD CLASSIC", "BDCL", 0, bdSd },      { 2, "SD HARD", "SDHD", 1, bdSd },
    { 3, "SD CLASSIC", "SDCL", 1, bdSd },        { 4, "RS HARD", "RSHD", 2, rsCp },         { 5, "RS CLASSIC", "RSCL", 2, rsCp },
    { 6, "CP CLASSIC", "CPCL", 3, rsCp },        { 7, "BT CLASSIC", "BTCL", 4, bt },        { 8, "XT CLASSIC", "XTCL", none, tom },
    { 9, "CH CLASSIC", "CHCL", 8, hats },        { 10, "OH CLASSIC ", "OHCL", 9, hats },    { 11, "CY CLASSIC", "CYCL", 10, cyCb },
    { 12, "CB CLASSIC", "CBCL", 11, cyCb },      { 13, "BD FM", "BDFM", 0, bdSd },          { 14, "SD FM", "SDFM", 1, bdSd },
    { 15, "NOISE GEN", "NOIS", none, anyTrack }, { 16, "IMPULSE", "PULS", none, anyTrack }, { 17, "CH METALLIC", "CHMT", 8, hats },
    { 18, "OH METALLIC", "OHMT", 9, hats },      { 19, "CY METALLIC", "CYMT", 10, cyCb },   { 20, "CB METALLIC", "CBMT", 11, cyCb },
    { 21, "BD PLASTIC", "BDPL", 0, bdSd },       { 22, "BD SILKY", "BDSI", 0, bdSd },       { 23, "SD NATURAL", "SDNA", 1, bdSd },
    { 24, "HH BASIC", "HHBA", 9, hats },         { 25, "CY RIDE", "CYRD", 10, cyCb },       { 26, "BD SHARP", "BDSH", 0, bdSd },
    { 27, "DISABLE", "OFF", none, anyTrack },    { 28, "DUAL VCO", "DUAL", 0, bdSd },       { 29, "BT IMPROVED", "BTIM", none, 0 },
    { 30, "BD HARD 2", "B2HD", none, 0 },        { 31, "BD CLASSIC 2", "B2CL", none, 0 },   { 32, "SD HARD 2", "S2HD", none, 0 },
    { 33, "SD CLASSIC 2", "S2CL", none, 0 },     { 34, "RS HARD 2", "R2HD", none, 0 },      { 35, "RS CLASSIC 2", "R2CL", none, 0 },
    { 36, "BD FM 2", "B2FM", none, 0 },          { 37, "SD FM 2", "S2FM", none, 0 },        { 38, "FUNC. GEN.", "FUNC", none, 0 },
    { 39, "BD TEST", "BD-T", none, 0 },          { 40, "SD TEST", "SD-T", none, 0 },        { 41, "RS TEST", "RS-T", none, 0 },
    { 42, "BT TEST", "BT-T", none, 0 },          { 43, "LT TEST", "LT-T", none, 0 },        { 44, "MT TEST", "MT-T", none, 0 },
    { 45, "HH TEST", "HH-T", none, 0 },          { 46, "CY TEST", "CY-T", none, 0 },        { 47, "CB TEST", "CB-T", none, 0 },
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

// Type 8 has mask 0x28. Track 6 is in group 5, and 0x28 >> 5 is 1, so it fits; track 8 is in group
// 4, and 0x28 >> 4 is 2, whose low bit is 0. Testing g first prevents a shift by -1.
bool machineFitsTrack (int machineType, int track) noexcept
{
    const auto* m = findMachine (machineType);
    const int g = trackGroup (track);
    return m != nullptr && g >= 0 && ((m->groupMask >> g) & 1u) != 0;
}

} // namespace Korrim

#include "korrim_storage/KorrimMachineTypes.h"

namespace Korrim
{
// Keeps four characters, the two-letter prefix, the space and a capital, so BD CLASSIC becomes BD
// Classic. NOISE GEN has no such prefix and keeps one, like names without a space; an unknown type
// gives Error.
juce::String machineDisplayName (int machineType)
{
    const auto* m = findMachine (machineType);
    const juce::String name (m != nullptr ? m->deviceName : "ERROR");
    const int kept = name.containsChar (' ') && name != "NOISE GEN" ? 4 : 1;
    return name.substring (0, kept) + name.substring (kept).toLowerCase();
}
} // namespace Korrim
