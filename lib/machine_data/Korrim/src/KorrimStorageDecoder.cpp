/*
 * Takes raw device bytes and produces in-memory kits, sounds, effects, entries, settings and
 * globals. Kits and sounds exist in several versions, so their decoders read the big-endian
 * version, check the length for it, load a container, upgrade it in place and hand the newest
 * layout to Serializer. The entry, settings and globals decoders accept a single layout, which
 * convertFixed checks and byte-swaps before the reader runs. Length is tested before any record is
 * copied, and failures are reported as false.
 */
#include "korrim_storage/KorrimStorageDecoder.h"
#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimSerializer.h"
#include "korrim_storage/KorrimStorageLog.h"
#include "zandorix/ByteOrder.h"

#include <cstring>

namespace Korrim
{

namespace
{
// Extra bytes are accepted. A null pointer is logged as 0 bytes, whatever size was passed.
bool longEnough (const void* bytes, std::size_t size, std::size_t needed, const char* what)
{
    if (bytes != nullptr && size >= needed)
        return true;
    printStorageLine ("ERROR! %s record too short: %zu of %zu bytes", what, bytes != nullptr ? size : 0, needed);
    return false;
}

std::uint32_t bigEndian32At (const void* bytes, std::size_t offset)
{
    return Zandorix::readBe32 (static_cast<const std::uint8_t*> (bytes) + offset);
}

// Copies the input into a local record first, since the caller's bytes may not be aligned for
// Record. host is written only on success, so callers chain the next step with && and never read
// it uninitialised.
template <typename Record>
bool convertFixed (const void* bytes, std::size_t size, const char* what, Record& host, Record* (*converter) (const Record*, Record*) )
{
    if (!longEnough (bytes, size, sizeof (Record), what))
        return false;
    Record device;
    std::memcpy (&device, bytes, sizeof (Record));
    converter (&device, &host);
    return true;
}
} // namespace

// Versions 0 to 2 share one layout. A result of 0 means the version is unknown, not that the
// record is empty.
std::size_t kitRecordSize (std::uint32_t version)
{
    switch (version)
    {
        case 0:
        case 1:
        case 2: return sizeof (kitStorage_v0_t);
        case 3: return sizeof (kitStorage_v3_t);
        case 4: return sizeof (kitStorage_v4_t);
        case 5: return sizeof (kitStorage_v5_t);
        default: return 0;
    }
}

std::size_t soundRecordSize (std::uint32_t version)
{
    switch (version)
    {
        case 0:
        case 1:
        case 2: return sizeof (soundStorage_v0_t);
        case 3: return sizeof (soundStorage_v3_t);
        default: return 0;
    }
}

// The first check covers just the 4 version bytes, so that the version can be read to find the
// full size. An unknown version skips the second check and is left to the upgrade and to readKit,
// which accepts version 5 alone.
bool decodeKit (const void* bytes, std::size_t size, kitParams_t& kit)
{
    if (!longEnough (bytes, size, 4, "Kit"))
        return false;
    const auto needed = kitRecordSize (bigEndian32At (bytes, 0));
    if (needed != 0 && !longEnough (bytes, size, needed, "Kit"))
        return false;
    auto container = makeKitStorageContainer (bytes, size);
    return Serializer::upgradeKit (container.get()) && Serializer::readKit (&kit, &container->v5);
}

// Works like decodeKit, but the version sits at offset 4, after the magic, so 8 bytes are needed
// before it can be read.
bool decodeSound (const void* bytes, std::size_t size, soundParams_t& sound)
{
    if (!longEnough (bytes, size, 8, "Sound"))
        return false;
    const auto needed = soundRecordSize (bigEndian32At (bytes, 4));
    if (needed != 0 && !longEnough (bytes, size, needed, "Sound"))
        return false;
    auto container = makeSoundStorageContainer (bytes, size);
    // Older versions have their framing checked by the upgrade steps; check the newest one here.
    const auto& s = container->v3;
    if (s.version == 3 && (s.magic != soundMagic || s.trailer != soundTrailer))
    {
        printStorageLine ("ERROR! Sound record with a wrong magic or trailer");
        return false;
    }
    return Serializer::upgradeSound (container.get()) && Serializer::readSound (&sound, &container->v3);
}

// There is one known version and no upgrade step, so anything other than version 0 is refused.
bool decodeFxParams (const void* bytes, std::size_t size, fxParams_t& fx)
{
    if (!longEnough (bytes, size, sizeof (fxSetupStorage_v0_t), "Effect"))
        return false;
    auto container = makeFxSetupStorageContainer (bytes, size);
    if (container->v0.version != 0)
    {
        printStorageLine ("Not fully upgraded! (missing code?)");
        return false;
    }
    return Serializer::readFxParams (&fx, &container->v0);
}

// The array reference fixes the entry count at compile time, matching the number the conversion
// loop writes.
bool decodePerformanceEntries (const void* bytes, std::size_t size, perfSceneEntry_t (&entries)[numPerfSceneEntries])
{
    perfParamStorage_v0_t host;
    return convertFixed (bytes, size, "Performance", host, byteSwapPerfParamStorage_v0) && convertPerformanceEntries (entries, &host);
}

bool decodeSceneEntries (const void* bytes, std::size_t size, perfSceneEntry_t (&entries)[numPerfSceneEntries])
{
    sceneStorage_v0_t host;
    return convertFixed (bytes, size, "Scene", host, byteSwapSceneStorage_v0) && convertSceneEntries (entries, &host);
}

bool decodeSettings (const void* bytes, std::size_t size, projectSettings_t& settings)
{
    projectSettingsStorage_v2_t host;
    return convertFixed (bytes, size, "Project settings", host, byteSwapProjectSettingsStorage_v2) &&
           Serializer::readSettings (&settings, &host);
}

bool decodeGlobals (const void* bytes, std::size_t size, projectGlobals_t& globals)
{
    projectGlobalsStorage_v2_t host;
    return convertFixed (bytes, size, "Project globals", host, byteSwapProjectGlobalsStorage_v2) &&
           Serializer::readGlobals (&globals, &host);
}

// Returns 0 for a count that exceeds the array instead of cutting it to the capacity, so a caller
// can loop up to the result without leaving entries. The limit is derived from the array itself
// and follows any change to its size.
int sampleFsDirEntryCount (const TlAsyncSampleFsDirListing& listing)
{
    constexpr std::uint32_t capacity = sizeof (listing.entries) / sizeof (listing.entries[0]);
    const auto count = listing.header[1];
    return count >= 1 && count <= capacity ? static_cast<int> (count) : 0;
}

} // namespace Korrim
