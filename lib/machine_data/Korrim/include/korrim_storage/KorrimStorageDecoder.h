#pragma once

// Whole decoding of one record as the instrument sends it (big-endian bytes of a given length):
// length check, conversion to host order, upgrade to the newest version, and the checking reader.
// A record shorter than its version's layout is refused with a message; bytes beyond it are ignored.

#include "korrim_storage/KorrimStorageRecords.h"

#include <cstddef>

namespace Korrim
{

bool decodeKit (const void* bytes, std::size_t size, kitParams_t& kit);
bool decodeSound (const void* bytes, std::size_t size, soundParams_t& sound);
bool decodeFxParams (const void* bytes, std::size_t size, fxParams_t& fx);
bool decodePerformanceEntries (const void* bytes, std::size_t size, perfSceneEntry_t (&entries)[numPerfSceneEntries]);
bool decodeSceneEntries (const void* bytes, std::size_t size, perfSceneEntry_t (&entries)[numPerfSceneEntries]);
bool decodeSettings (const void* bytes, std::size_t size, projectSettings_t& settings);
bool decodeGlobals (const void* bytes, std::size_t size, projectGlobals_t& globals);

/** Record size of a kit or sound version on the wire; 0 for an unknown version. */
std::size_t kitRecordSize (std::uint32_t version);
std::size_t soundRecordSize (std::uint32_t version);

/** Number of usable entries of a directory listing (host order): its count when 1 to 512, the
    listing's capacity included; 0 for an empty listing or a count beyond the capacity. */
int sampleFsDirEntryCount (const TlAsyncSampleFsDirListing& listing);

} // namespace Korrim
