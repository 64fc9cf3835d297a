#pragma once

// The FM synthesizer's parameter table: one row per logical parameter id, values in stored form
// (the instrument's value × 256), and the per-block number maps derived from it.

#include <array>
#include <cstdint>

namespace Faltrum
{

/** One logical parameter: its block and number in it, range and default (stored form), MIDI
    numbers, the instrument's object id, modulation flags and its three names. */
struct ParameterDefinition
{
    std::int32_t group;
    std::int32_t number;
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
    std::int32_t highRes;
    std::uint32_t cc;  // low half the MSB controller, high half the LSB controller; 0xFFFF: none
    std::int32_t nrpn; // MSB × 128 + LSB, -1 for none
    std::int32_t objectId;
    std::uint32_t flags;
    const char* longName;
    const char* groupName;
    const char* shortName;
};

struct ParameterRange
{
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
};

constexpr int numParameters = 171;  // logical parameter ids 0 to 170
constexpr int numObjectIds = 266;   // object ids 0 to 265
constexpr int numBlockNumbers = 77; // numbers 0 to 76 of a sound, effect or MIDI track block
constexpr std::uint32_t noController = 0xFFFF;

/** The rows, indexed by logical parameter id. */
extern const std::array<ParameterDefinition, numParameters> parameterTable;

/** Logical parameter id of each object id (0 where no row carries it). */
extern const std::array<std::int32_t, numObjectIds> logicalParamIdFromObjectId;

/** Process-wide number-to-id maps, 0 meaning no parameter; all 0 until buildParameterMaps() ran. */
extern std::int32_t soundParamMap[numBlockNumbers];
extern std::int32_t fxParamMap[numBlockNumbers];
extern std::int32_t midiParamMap[numBlockNumbers];

/** The maps as one value, for filling a set of maps other than the process-wide one. */
struct ParameterMaps
{
    std::int32_t sound[numBlockNumbers];
    std::int32_t fx[numBlockNumbers];
    std::int32_t midi[numBlockNumbers];
};

/** Clears `maps` and fills them from the table, printing "unmapped parameter: %d" for each row
    that belongs to no block. */
void fillParameterMaps (ParameterMaps& maps);

/** Fills the process-wide maps once; a repeated call prints a warning and changes nothing. */
void buildParameterMaps();

/** Builds the process-wide maps unless they are built (for code that reads them). */
void ensureParameterMapsBuilt();

bool parameterMapsBuilt();

/** Range and default of a logical parameter id; an id outside 0 to 170 reads row 0. */
ParameterRange getParameterRange (std::int32_t logicalParamId);

/** Logical parameter id of an instrument object id; 0 (with a message) outside 0 to 265. */
std::int32_t getLogicalParamIdFromTlId (std::int32_t objectId);

} // namespace Faltrum
