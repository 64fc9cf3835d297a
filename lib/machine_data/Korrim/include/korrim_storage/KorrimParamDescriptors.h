#pragma once

#include <array>
#include <cstdint>

namespace Korrim
{

struct fxParams_t;

/** Which part of which object a descriptor row belongs to (0 to 47: a machine type's section). */
enum paramBlock : std::int32_t
{
    blockNone = -1,
    blockAmp = 48,
    blockSample = 49,
    blockFilter = 50,
    blockReverb = 51,
    blockDelay = 52,
    blockCompressor = 53,
    blockDistortion = 54,
    blockLfo = 55, // shared by sound and effect track
    blockTrig = 56,
    blockNoParameter = 57,
};

/** One parameter: where its word lives, its range and default (8 fraction bits), its number on the
    data channel, the flags copied into its parameter info, and its display name and group. */
struct paramDescriptor_t
{
    std::int32_t block;
    std::int32_t slot;
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
    std::int32_t transmitNumber;
    std::uint32_t flags;
    const char* name;
    const char* group;
};

struct paramRange_t
{
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
};

constexpr int numParamDescriptors = 416; // logical parameter ids 0 to 415; 0 is no parameter
constexpr int numTransmitNumbers = 408;  // 0 to 407
constexpr int numLogicalSlots = 42;      // words of a sound's or the effect track's logical block
constexpr int firstMachineSlot = 9;
constexpr int numMachineSlots = 8; // slots 9 to 16
constexpr int numMachineBlocks = 48;

/** The descriptor rows, indexed by logical parameter id. */
extern const std::array<paramDescriptor_t, numParamDescriptors> paramDescriptors;

/** Logical parameter id of each transmit number (0 where no row carries it). */
extern const std::array<std::int32_t, numTransmitNumbers> logicalParamIdFromTlId;

/** Process-wide slot maps, all 0 until buildParameterMaps() has run. */
extern std::int32_t soundSlotToLogicalParamId[numLogicalSlots];
extern std::int32_t machineSlotToLogicalParamId[numMachineBlocks][numMachineSlots];
extern std::int32_t fxSlotToLogicalParamId[numLogicalSlots];
bool parameterMapsBuilt();

/** Fills the slot maps once per process; a repeated call prints a warning and changes nothing. */
int buildParameterMaps();

/** Builds the slot maps unless they are built, without the warning (for code that reads them). */
void ensureParameterMapsBuilt();

/** Logical parameter id of a transmit number; 0 (with a message for numbers outside 0 to 407). */
std::int32_t getLogicalParamIdFromTlId (std::int32_t transmitNumber);

/** Range and default of a logical parameter id; ids outside 0 to 415 give row 0 ({0, 0, 0}). */
paramRange_t getParamRange (std::int32_t logicalParamId);

/** Logical parameter id of word `slot` of a track sound playing `machineType` (0 for none). */
std::int32_t getSoundSlotLogicalParamId (std::int32_t machineType, std::int32_t slot);

/** Logical parameter id of word `slot` of the effect track's block (0 for none). */
std::int32_t getFxSlotLogicalParamId (std::int32_t slot);

/** Zeroes all 42 words of an effect block and sets every word that has a parameter to its default. */
void setFxParamsToDefaults (fxParams_t* params);

} // namespace Korrim
