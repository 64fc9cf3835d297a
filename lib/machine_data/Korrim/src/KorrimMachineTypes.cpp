/*
 * Maps each of the 48 machine types to a short code and a readable name. It is constant data
 * without lookup code, so a caller has to check the range of a type before using it as an index.
 */
#include "korrim_storage/KorrimMachineTypes.h"

namespace Korrim
{

// The position is the machine type, and the codes stand in the same order as in machineTable.
// Insert or move a row in both tables together, or a type will show the name of another machine.
const std::array<MachineTypeName, numMachineTypes> machineTypeNames { {
    { "BDHD", "BD Hard" },     { "BDCL", "BD Classic" },   { "SDHD", "SD Hard" },     { "SDCL", "SD Classic" },
    { "RSHD", "RS Hard" },     { "RSCL", "RS Classic" },   { "CPCL", "CP Classic" },  { "BTCL", "BT Classic" },
    { "XTCL", "XT Classic" },  { "CHCL", "CH Classic" },   { "OHCL", "OH Classic " }, { "CYCL", "CY Classic" },
    { "CBCL", "CB Classic" },  { "BDFM", "BD FM" },        { "SDFM", "SD FM" },       { "NOIS", "Noisegen" },
    { "PULS", "Impulse" },     { "CHMT", "CH Metallic" },  { "OHMT", "OH Metallic" }, { "CYMT", "CY Metallic" },
    { "CBMT", "CB Metallic" }, { "BDPL", "BD Plastic" },   { "BDSI", "BD Silky" },    { "SDNA", "SD Natural" },
    { "HHBA", "HH Basic" },    { "CYRD", "CY Ride" },      { "BDSH", "BD Sharp" },    { "OFF", "Disable" },
    { "DUAL", "Dual VCO" },    { "BTIM", "BT Improved" },  { "B2HD", "BD HARD 2" },   { "B2CL", "BD CLASSIC 2" },
    { "S2HD", "SD HARD 2" },   { "S2CL", "SD CLASSIC 2" }, { "R2HD", "RS HARD 2" },   { "R2CL", "RS CLASSIC 2" },
    { "B2FM", "BD FM 2" },     { "S2FM", "SD FM 2" },      { "FUNC", "FUNC. GEN." },  { "BD-T", "BD TEST" },
    { "SD-T", "SD TEST" },     { "RS-T", "RS TEST" },      { "BT-T", "BT TEST" },     { "LT-T", "LT TEST" },
    { "MT-T", "MT TEST" },     { "HH-T", "HH TEST" },      { "CY-T", "CY TEST" },     { "CB-T", "CB TEST" },
} };

} // namespace Korrim
