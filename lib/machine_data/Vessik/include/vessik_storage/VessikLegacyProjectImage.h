#pragma once

// The whole-project image that earlier plug-in releases kept in host order: pattern records, kits,
// song records, the sound pool, project settings and four global setting slots, in 22 versions.
// The plug-in state converts it once into device order and keeps it as its Zazoz Uzaver data.

#include "vessik_storage/VessikByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace Vessik
{

constexpr std::uint32_t numLegacyProjectImageVersions = 22;
/** Every version is converted into a buffer of this size, that of version 21. */
constexpr std::size_t legacyProjectImageBufferSize = 2056066;

constexpr std::size_t numLegacyPatterns = 129;
constexpr std::size_t numLegacyKits = 129; // with the split layout: one, a word, then 128
constexpr std::size_t numLegacySongs = 17;
constexpr std::size_t numLegacyPoolSounds = 128;
constexpr std::size_t numLegacyGlobalSlots = 4;

/** Record versions that make up one image version. */
struct legacyImageVersions_t
{
    std::size_t headerSize; // 8, or 24 with the 16 bytes at 8
    std::uint32_t patternVersion;
    std::uint32_t kitVersion;
    bool splitKits;
    std::uint32_t songVersion;
    std::uint32_t soundVersion;
    std::uint32_t settingsVersion;
    std::uint32_t globalsVersion;
};

/** Where each section of an image version starts, and its size. */
struct legacyImageSections_t
{
    std::size_t patterns;
    std::size_t kits;
    std::size_t kitSeparatorWord; // 0 without the split layout
    std::size_t songs;
    std::size_t soundPoolWord;
    std::size_t sounds;
    std::size_t settings;
    std::size_t globals;
    std::size_t closingWord;
    std::size_t size;
};

/** The record versions of an image version; nullptr for a version above 21. */
const legacyImageVersions_t* legacyProjectImageVersions (std::uint32_t imageVersion);
/** The section offsets of an image version; false for a version above 21. */
bool legacyProjectImageSections (std::uint32_t imageVersion, legacyImageSections_t& sections);
/** The size of an image of a version; 0 for a version above 21. */
std::size_t legacyProjectImageSize (std::uint32_t imageVersion);

/** The layouts of a pattern record (0 to 8) and a song record (0, 1); nullptr for other versions. */
const byteOrder::layout_t* legacyPatternLayout (std::uint32_t version);
const byteOrder::layout_t* legacySongLayout (std::uint32_t version);
/** Every layout of the legacy records (for walking them). */
const byteOrder::layout_t* const* allLegacyLayouts (std::size_t& count);

/** The image version word (bytes 4 to 7, host order) of `srcSize` bytes; false when fewer than 8. */
bool readLegacyProjectImageVersion (const void* src, std::size_t srcSize, std::uint32_t& version);

/** Converts a host-order image into device order: writes bytes 4 to 7 of `dst` with the reversed
    version word, then, for versions 0 to 21, converts every section of that version's layout (the
    version words inside the sections are not consulted). Returns `dst`; nullptr, with nothing
    written, when `src` holds fewer bytes than its version's image or `dst` has room for fewer.
    A version above 21 writes only bytes 4 to 7. */
void* byteSwapLegacyProjectImage (const void* src, std::size_t srcSize, void* dst, std::size_t dstSize);

} // namespace Vessik
