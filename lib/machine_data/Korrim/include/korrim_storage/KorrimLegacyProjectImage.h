#pragma once

// The whole-project image that earlier editor releases kept in the plug-in state: patterns, kits,
// songs, sound pool, project settings and globals of the drum machine in one block, in seven
// versions. Every 16- and 32-bit field is byte-swapped by the converters below; like the record
// converters of KorrimByteOrder.h they serve both directions.

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_storage/KorrimStorageRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Korrim
{

constexpr std::size_t numLegacyPatterns = 129;
constexpr std::size_t numLegacyKits = 128; // after the first kit
constexpr std::size_t numLegacySongs = 17;
constexpr std::size_t numLegacySounds = 128;
constexpr std::size_t numLegacyGlobals = 4;
constexpr std::size_t numPatternTracks = 13;
constexpr std::uint32_t numLegacyProjectImageVersions = 7;

/** Every version is converted into a buffer of this size (that of the largest versions). */
constexpr std::size_t legacyProjectImageSize = 2095787;

#pragma pack(push, 1)

struct patternTrack_v0_t
{
    std::uint16_t stepWords[64];
    std::uint8_t stepBytes[451];
    std::uint16_t trackWords[2];
    std::uint8_t trackBytes[65];
};

struct patternTrack_v5_t
{
    std::uint16_t stepWords[64];
    std::uint8_t stepBytes[451];
    std::uint16_t trackWords[2];
    std::uint8_t trackBytes[66];
};

/** As version 5, with the second track word given up to two byte fields. */
struct patternTrack_v6_t
{
    std::uint16_t stepWords[64];
    std::uint8_t stepBytes[451];
    std::uint16_t trackWord;
    std::uint8_t trackBytes[68];
};

/** 72 rows of 66 byte fields; copied unchanged. */
struct patternByteBlock_t
{
    std::uint8_t rows[72][66];
};

struct patternStorage_v0_t
{
    std::uint32_t header;
    patternTrack_v0_t tracks[numPatternTracks];
    patternByteBlock_t byteBlock;
    std::uint16_t words[2];
    std::uint8_t tail[6];
};

struct patternStorage_v5_t
{
    std::uint32_t header;
    patternTrack_v5_t tracks[numPatternTracks];
    patternByteBlock_t byteBlock;
    std::uint16_t words[2];
    std::uint8_t bytes[5];
    std::uint16_t lastWord;
    std::uint8_t lastByte;
};

struct patternStorage_v6_t
{
    std::uint32_t header;
    patternTrack_v6_t tracks[numPatternTracks];
    patternByteBlock_t byteBlock;
    std::uint16_t words[2];
    std::uint8_t bytes[5];
    std::uint16_t lastWord;
    std::uint8_t lastByte;
};

using patternStorage_t = patternStorage_v6_t;

struct songEntry_t
{
    std::uint16_t word;
    std::uint8_t bytes[2];
};

struct songStorage_t
{
    std::uint32_t header;
    std::uint8_t bytes[16];
    std::uint16_t words[128];
    songEntry_t entries[256];
    std::uint16_t tail[2];
};

struct projectSettingsStorage_v0_t
{
    std::uint32_t version;
    std::uint16_t tempo;
    std::uint8_t bytes6[6];
    std::uint16_t words12[3];
    std::uint32_t word18;
    std::uint8_t bytes22[4];
    sampleFileRecord_t sampleSlots[128];
    std::uint8_t tail[8];
};

using projectSettingsStorage_v1_t = projectSettingsStorage_v2_t;
using projectGlobalsStorage_v0_t = projectGlobalsStorage_v2_t;

/** Globals with the two 16-bit masks one byte earlier than in later versions. */
struct projectGlobalsStorage_v1_t
{
    std::uint32_t version;
    std::uint8_t bytes4[45];
    std::int16_t trackMuteFromMainMask;
    std::int16_t trackMuteFromFxMask;
    std::uint8_t bytes53[27];
};

struct legacyProjectImage_t
{
    std::uint8_t bytes[legacyProjectImageSize];
};

#pragma pack(pop)

static_assert (sizeof (patternTrack_v0_t) == 648 && sizeof (patternTrack_v5_t) == 649 && sizeof (patternTrack_v6_t) == 649,
               "record layout");
static_assert (sizeof (patternStorage_v0_t) == 13190 && offsetof (patternStorage_v0_t, byteBlock) == 8428, "record layout");
static_assert (sizeof (patternStorage_v5_t) == 13205 && offsetof (patternStorage_v5_t, lastWord) == 13202, "record layout");
static_assert (sizeof (patternStorage_v6_t) == 13205 && offsetof (patternStorage_v6_t, byteBlock) == 8441, "record layout");
static_assert (sizeof (songStorage_t) == 1304 && offsetof (songStorage_t, tail) == 1300, "record layout");
static_assert (sizeof (projectSettingsStorage_v0_t) == 2082 && offsetof (projectSettingsStorage_v0_t, tail) == 2074, "record layout");
static_assert (sizeof (projectGlobalsStorage_v1_t) == 80 && offsetof (projectGlobalsStorage_v1_t, trackMuteFromFxMask) == 51,
               "record layout");

/** Where the sections of one version's image lie (byte offsets from its start). */
struct legacyProjectImageLayout_t
{
    std::uint32_t version;
    std::size_t patternSize, kitSize, soundSize, settingsSize;
    std::size_t patterns, firstKit, wordAfterFirstKit, kits, songs, wordAfterSongs, sounds, settings, globals, closingWord, imageSize;
};

/** The layout of a version, or null for a version without one. */
const legacyProjectImageLayout_t* legacyProjectImageLayout (std::uint32_t version);

patternTrack_v0_t* byteSwapPatternTrack_v0 (const patternTrack_v0_t* src, patternTrack_v0_t* dst);
patternTrack_v5_t* byteSwapPatternTrack_v5 (const patternTrack_v5_t* src, patternTrack_v5_t* dst);
patternTrack_v6_t* byteSwapPatternTrack_v6 (const patternTrack_v6_t* src, patternTrack_v6_t* dst);
patternByteBlock_t* copyPatternByteBlock (const patternByteBlock_t* src, patternByteBlock_t* dst);
patternStorage_v0_t* byteSwapPattern_v0 (const patternStorage_v0_t* src, patternStorage_v0_t* dst);
patternStorage_v5_t* byteSwapPattern_v5 (const patternStorage_v5_t* src, patternStorage_v5_t* dst);
patternStorage_v6_t* byteSwapPattern_v6 (const patternStorage_v6_t* src, patternStorage_v6_t* dst);
songStorage_t* byteSwapSong (const songStorage_t* src, songStorage_t* dst);
projectSettingsStorage_v0_t* byteSwapProjectSettingsStorage_v0 (const projectSettingsStorage_v0_t* src, projectSettingsStorage_v0_t* dst);
projectSettingsStorage_v1_t* byteSwapProjectSettingsStorage_v1 (const projectSettingsStorage_v1_t* src, projectSettingsStorage_v1_t* dst);
projectGlobalsStorage_v0_t* byteSwapProjectGlobalsStorage_v0 (const projectGlobalsStorage_v0_t* src, projectGlobalsStorage_v0_t* dst);
projectGlobalsStorage_v1_t* byteSwapProjectGlobalsStorage_v1 (const projectGlobalsStorage_v1_t* src, projectGlobalsStorage_v1_t* dst);

// Whole-image converters. Each reads the image size of its version from `src` (legacyProjectImageLayout)
// and writes as many bytes of `dst`; the rest of `dst` is not touched. They check nothing: callers
// with outside data use convertLegacyProjectImage.
legacyProjectImage_t* byteSwapLegacyProjectImage_v0 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v1 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v2 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v3 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v4 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v5 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);
legacyProjectImage_t* byteSwapLegacyProjectImage_v6 (const legacyProjectImage_t* src, legacyProjectImage_t* dst);

using legacyProjectImageConverter_t = legacyProjectImage_t* (*) (const legacyProjectImage_t*, legacyProjectImage_t*);

/** The converter of a version, or null for a version without one. */
legacyProjectImageConverter_t legacyProjectImageConverter (std::uint32_t version);

enum class legacyImageResult_t
{
    converted,
    unknownVersion, // the version field holds no known version in either byte order
    truncated,      // fewer bytes than the image of its version has
};

/** The version of an image of `size` bytes: the 32-bit field at byte 4. Images were stored both in the
    instrument's byte order and already swapped, so the field is taken in whichever order gives a known
    version (the two readings of 1 to 6 cannot be mistaken for each other; 0 reads alike). False when
    the field is missing or neither reading is known. */
bool readLegacyProjectImageVersion (const void* image, std::size_t size, std::uint32_t& version);

/** Checks and converts an image from outside (a DAW chunk). On success `image` holds
    legacyProjectImageSize bytes: the converted image, zero after its version's end. Bytes of `source`
    beyond its version's size are ignored. On failure `image` is left empty and nothing past
    `size` bytes of `source` has been read. `version` receives the version when one was read. */
legacyImageResult_t convertLegacyProjectImage (const void* source, std::size_t size, std::vector<std::uint8_t>& image,
                                               std::uint32_t& version);

namespace byteOrder
{
extern const layout_t patternTrackV0Layout;
extern const layout_t patternTrackV5Layout;
extern const layout_t patternTrackV6Layout;
extern const layout_t patternByteBlockLayout;
extern const layout_t patternV0Layout;
extern const layout_t patternV5Layout;
extern const layout_t patternV6Layout;
extern const layout_t songLayout;
extern const layout_t projectSettingsV0Layout;
extern const layout_t projectGlobalsV1Layout;

/** The layouts above and the whole image of each version (for walking them). */
const layout_t* const* legacyLayouts (std::size_t& count);
} // namespace byteOrder

} // namespace Korrim
