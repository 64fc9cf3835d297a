/*
 * Describes legacy project images, and the records inside them, as tables of byte offsets and
 * operations, and converts their byte order. The op tables at the top cover single records; the
 * image tables nest those records at offsets computed from the record sizes of versions 0 to 6.
 * convertLegacyProjectImage is the entry for raw bytes: it reads the version, compares the size
 * with that version's layout, then runs the matching converter into a buffer of fixed size. The
 * byteSwap functions each convert one record or image and leave checks of version and size to
 * their caller. The tables are constant and need no setup call.
 */
#include "korrim_storage/KorrimLegacyProjectImage.h"

#include <array>

namespace Korrim
{

namespace byteOrder
{
namespace
{
using O = op_t;

using ::byteOrder::countOf;

// A pattern track: 64 step words, the step bytes, then the track's own words and bytes.
const fieldOp_t patternTrackV0Ops[] = { { 0, O::swap16, 64 }, { 128, O::copy, 451 }, { 579, O::swap16, 2 }, { 583, O::copy, 65 } };
// Same as the V0 track up to offset 583. Only the closing byte run grows, from 65 to 66, so a
// track takes 583 + 66 = 649 bytes instead of 648.
const fieldOp_t patternTrackV5Ops[] = { { 0, O::swap16, 64 }, { 128, O::copy, 451 }, { 579, O::swap16, 2 }, { 583, O::copy, 66 } };
// One word at 579 instead of two, then 68 bytes from 581, which again ends at 649. The equal size
// is what lets V5 and V6 patterns share their offsets.
const fieldOp_t patternTrackV6Ops[] = { { 0, O::swap16, 64 }, { 128, O::copy, 451 }, { 579, O::swap16, 1 }, { 581, O::copy, 68 } };
// The block holds no words, so one copy over its whole size is enough and follows the struct
// through sizeof.
const fieldOp_t patternByteBlockOps[] = { { 0, O::copy, sizeof (patternByteBlock_t) } };

// The offsets leave no gaps: 13 tracks of 648 bytes starting at 4 end at 4 + 8424 = 8428, where
// the byte block begins. The nested layouts are defined further down, which works because only
// their addresses are needed here.
const fieldOp_t patternV0Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, numPatternTracks, &patternTrackV0Layout },
    { 8428, O::nested, 1, &patternByteBlockLayout },
    { 13180, O::swap16, 2 },
    { 13184, O::copy, 6 },
};

// Tracks are one byte longer than in V0, so 13 of 649 bytes push the byte block from 8428 to 4 +
// 8437 = 8441, and the two words behind it move by the same 13 bytes to 13193. The track layout is
// a parameter because V5 and V6 patterns differ only there.
#define KORRIM_PATTERN_V5_OPS(trackLayout)                                                                                  \
    { 0, O::swap32, 1 }, { 4, O::nested, numPatternTracks, &trackLayout }, { 8441, O::nested, 1, &patternByteBlockLayout }, \
        { 13193, O::swap16, 2 }, { 13197, O::copy, 5 }, { 13202, O::swap16, 1 },                                            \
    {                                                                                                                       \
        13204, O::copy, 1                                                                                                   \
    }

const fieldOp_t patternV5Ops[] = { KORRIM_PATTERN_V5_OPS (patternTrackV5Layout) };
// Valid only while the V6 track is as long as the V5 track. With another size the nested run would
// no longer end at 8441, where the byte block is expected.
const fieldOp_t patternV6Ops[] = { KORRIM_PATTERN_V5_OPS (patternTrackV6Layout) };
#undef KORRIM_PATTERN_V5_OPS

// One word and two plain bytes make an entry of 4 bytes, so the 256 entries of a song fill 276 to
// 1300.
const fieldOp_t songEntryOps[] = { { 0, O::swap16, 1 }, { 2, O::copy, 2 } };
// Local to this file; other code reaches it through legacyLayouts().
const layout_t songEntryLayout { "song entry", sizeof (songEntry_t), songEntryOps, countOf (songEntryOps) };
const fieldOp_t songOps[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 128 }, { 276, O::nested, 256, &songEntryLayout }, { 1300, O::swap16, 2 },
};

// Words may sit at offsets that are not multiples of their size, such as the 32-bit word at 18 and
// the 512 from 26 to 26 + 2048 = 2074. Work out offsets by adding up the runs, not from natural
// alignment.
const fieldOp_t projectSettingsV0Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 }, { 6, O::copy, 6 },      { 12, O::swap16, 3 },
    { 18, O::swap32, 1 }, { 22, O::copy, 4 },  { 26, O::swap32, 512 }, { 2074, O::copy, 8 },
};

// The 45 copied bytes put the two words at the odd offset 49; the record ends at 53 + 27 = 80.
const fieldOp_t projectGlobalsV1Ops[] = { { 0, O::swap32, 1 }, { 4, O::copy, 45 }, { 49, O::swap16, 2 }, { 53, O::copy, 27 } };
} // namespace

// Takes the record size from the C++ type and the op count from the table, so neither is typed
// twice. The offsets inside the ops are still literal numbers and must be changed by hand together
// with the struct.
#define KORRIM_LAYOUT(var, name, type, ops) const layout_t var { name, sizeof (type), ops, countOf (ops) };
KORRIM_LAYOUT (patternTrackV0Layout, "pattern track layout 1", patternTrack_v0_t, patternTrackV0Ops)
KORRIM_LAYOUT (patternTrackV5Layout, "pattern track layout 2", patternTrack_v5_t, patternTrackV5Ops)
KORRIM_LAYOUT (patternTrackV6Layout, "pattern track layout 3", patternTrack_v6_t, patternTrackV6Ops)
KORRIM_LAYOUT (patternByteBlockLayout, "pattern byte block", patternByteBlock_t, patternByteBlockOps)
KORRIM_LAYOUT (patternV0Layout, "pattern layout 1", patternStorage_v0_t, patternV0Ops)
KORRIM_LAYOUT (patternV5Layout, "pattern layout 2", patternStorage_v5_t, patternV5Ops)
KORRIM_LAYOUT (patternV6Layout, "pattern layout 3", patternStorage_v6_t, patternV6Ops)
KORRIM_LAYOUT (songLayout, "song", songStorage_t, songOps)
KORRIM_LAYOUT (projectSettingsV0Layout, "project settings v0", projectSettingsStorage_v0_t, projectSettingsV0Ops)
KORRIM_LAYOUT (projectGlobalsV1Layout, "project globals v1", projectGlobalsStorage_v1_t, projectGlobalsV1Ops)
#undef KORRIM_LAYOUT

namespace
{
// Must equal the number of ops listed in makeImageVersion. A larger value would leave zero-filled
// ops at the end of the array, a smaller one would not compile.
constexpr std::size_t numImageOps = 12;

// Lays the sections end to end: each offset is the previous one plus the size of what lies there,
// so a changed record size moves everything behind it. The order of these lines is the order of
// the sections in the image.
constexpr legacyProjectImageLayout_t makeImageLayout (std::uint32_t version, std::size_t patternSize, std::size_t kitSize,
                                                      std::size_t soundSize, std::size_t settingsSize)
{
    legacyProjectImageLayout_t l {};
    l.version = version;
    l.patternSize = patternSize;
    l.kitSize = kitSize;
    l.soundSize = soundSize;
    l.settingsSize = settingsSize;
    l.patterns = 24; // header word, version, 16 copied bytes
    l.firstKit = l.patterns + numLegacyPatterns * patternSize;
    // One kit stands apart from the other numLegacyKits, divided from them by a 4-byte word that
    // needs a swap of its own.
    l.wordAfterFirstKit = l.firstKit + kitSize;
    l.kits = l.wordAfterFirstKit + 4;
    l.songs = l.kits + numLegacyKits * kitSize;
    l.wordAfterSongs = l.songs + numLegacySongs * sizeof (songStorage_t);
    l.sounds = l.wordAfterSongs + 4;
    l.settings = l.sounds + numLegacySounds * soundSize;
    l.globals = l.settings + settingsSize;
    // Uses the v2 globals size for every version, also for version 5, whose ops take the v1
    // layout. The closing word is found only while both records are equally long.
    l.closingWord = l.globals + numLegacyGlobals * sizeof (projectGlobalsStorage_v2_t);
    l.imageSize = l.closingWord + 4;
    return l;
}

// Keeps the offsets and the ops made from them in one object. The ops are stored here, not in a
// temporary, because imageLayouts keeps a pointer to them.
struct imageVersion_t
{
    legacyProjectImageLayout_t layout;
    std::array<fieldOp_t, numImageOps> ops;
};

// Turns the offsets into the op list of a whole image. Each layout passed in must have the record
// size that was given to makeImageLayout for its section; nothing here compares the two, and a
// mismatch would shift the later records of a run.
constexpr imageVersion_t makeImageVersion (const legacyProjectImageLayout_t& l, const layout_t* pattern, const layout_t* kit,
                                           const layout_t* sound, const layout_t* settings, const layout_t* globals)
{
    return { l,
             { {
                 { 0, O::swap32, 2 }, // header word, version
                 { 8, O::copy, 16 },
                 { l.patterns, O::nested, numLegacyPatterns, pattern },
                 { l.firstKit, O::nested, 1, kit },
                 { l.wordAfterFirstKit, O::swap32, 1 },
                 { l.kits, O::nested, numLegacyKits, kit },
                 { l.songs, O::nested, numLegacySongs, &songLayout },
                 { l.wordAfterSongs, O::swap32, 1 },
                 { l.sounds, O::nested, numLegacySounds, sound },
                 { l.settings, O::nested, 1, settings },
                 { l.globals, O::nested, numLegacyGlobals, globals },
                 { l.closingWord, O::swap32, 1 },
             } } };
}

constexpr std::size_t patternL1 = sizeof (patternStorage_v0_t);
// Also used for version 6, since the V5 and V6 pattern records are equally long.
constexpr std::size_t patternL2 = sizeof (patternStorage_v5_t);
constexpr std::size_t settings0 = sizeof (projectSettingsStorage_v0_t);
constexpr std::size_t settings2 = sizeof (projectSettingsStorage_v2_t);

// The index is the version number. Versions 0 to 2 share the V0 kit and sound layouts although
// their sizes come from separate types, so those types must stay equally long. Version 6 has the
// same sizes as version 5 and differs from it in the pattern and globals layouts.
constexpr imageVersion_t imageVersions[numLegacyProjectImageVersions] = {
    makeImageVersion (makeImageLayout (0, patternL1, sizeof (kitStorage_v0_t), sizeof (soundStorage_v0_t), settings0), &patternV0Layout,
                      &kitV0Layout, &soundV0Layout, &projectSettingsV0Layout, &projectGlobalsLayout),
    makeImageVersion (makeImageLayout (1, patternL1, sizeof (kitStorage_v1_t), sizeof (soundStorage_v1_t), settings0), &patternV0Layout,
                      &kitV0Layout, &soundV0Layout, &projectSettingsV0Layout, &projectGlobalsLayout),
    makeImageVersion (makeImageLayout (2, patternL1, sizeof (kitStorage_v2_t), sizeof (soundStorage_v2_t), settings0), &patternV0Layout,
                      &kitV0Layout, &soundV0Layout, &projectSettingsV0Layout, &projectGlobalsLayout),
    makeImageVersion (makeImageLayout (3, patternL1, sizeof (kitStorage_v3_t), sizeof (soundStorage_v3_t), settings0), &patternV0Layout,
                      &kitV3Layout, &soundV3Layout, &projectSettingsV0Layout, &projectGlobalsLayout),
    makeImageVersion (makeImageLayout (4, patternL1, sizeof (kitStorage_v4_t), sizeof (soundStorage_v3_t), settings2), &patternV0Layout,
                      &kitV4Layout, &soundV3Layout, &projectSettingsLayout, &projectGlobalsLayout),
    makeImageVersion (makeImageLayout (5, patternL2, sizeof (kitStorage_v5_t), sizeof (soundStorage_v3_t), settings2), &patternV5Layout,
                      &kitV5Layout, &soundV3Layout, &projectSettingsLayout, &projectGlobalsV1Layout),
    makeImageVersion (makeImageLayout (6, patternL2, sizeof (kitStorage_v5_t), sizeof (soundStorage_v3_t), settings2), &patternV6Layout,
                      &kitV5Layout, &soundV3Layout, &projectSettingsLayout, &projectGlobalsLayout),
};

// Ties the fixed buffer size to version 0. convertLegacyProjectImage allocates this size whatever
// version it meets, so no image may be longer.
static_assert (imageVersions[0].layout.imageSize == legacyProjectImageSize, "largest image");
// Version 5 brings longer patterns, so its total is compared separately. Version 6 is built from
// the same sizes and is covered by this line too.
static_assert (imageVersions[5].layout.imageSize <= legacyProjectImageSize, "largest image");

#define KORRIM_IMAGE_LAYOUT(v)                                                                                   \
    {                                                                                                            \
        "legacy project image v" #v, imageVersions[v].layout.imageSize, imageVersions[v].ops.data(), numImageOps \
    }
// Wraps each version as a single layout, so a whole image goes through the same conversion as one
// record. The op pointers lead into imageVersions, whose static lifetime keeps them valid.
const layout_t imageLayouts[numLegacyProjectImageVersions] = {
    KORRIM_IMAGE_LAYOUT (0), KORRIM_IMAGE_LAYOUT (1), KORRIM_IMAGE_LAYOUT (2), KORRIM_IMAGE_LAYOUT (3),
    KORRIM_IMAGE_LAYOUT (4), KORRIM_IMAGE_LAYOUT (5), KORRIM_IMAGE_LAYOUT (6),
};
#undef KORRIM_IMAGE_LAYOUT
} // namespace

// Lists the layouts defined above, including the song entry and image layouts that cannot be named
// from outside. count is set to 18. The array is static, so the pointer stays valid and must not
// be freed. A new layout has to be added here by hand.
const layout_t* const* legacyLayouts (std::size_t& count)
{
    static const layout_t* const layouts[] = {
        &patternTrackV0Layout, &patternTrackV5Layout,    &patternTrackV6Layout,   &patternByteBlockLayout,
        &patternV0Layout,      &patternV5Layout,         &patternV6Layout,        &songEntryLayout,
        &songLayout,           &projectSettingsV0Layout, &projectGlobalsV1Layout, &imageLayouts[0],
        &imageLayouts[1],      &imageLayouts[2],         &imageLayouts[3],        &imageLayouts[4],
        &imageLayouts[5],      &imageLayouts[6],
    };
    count = sizeof (layouts) / sizeof (layouts[0]);
    return layouts;
}
} // namespace byteOrder

namespace
{
using ::byteOrder::convertRecord;

// Indexes the table without a range check, so callers must pass 0 to 6. Both buffers must hold at
// least that version's imageSize. Here byteOrder names Korrim::byteOrder, while helpers written
// with a leading :: come from the global namespace of the same name.
legacyProjectImage_t* convertImage (std::uint32_t version, const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    byteOrder::convert (byteOrder::imageLayouts[version], src->bytes, dst->bytes);
    return dst;
}
} // namespace

// Gives nullptr from version 7 up, so test the result unless the version came from
// readLegacyProjectImageVersion. The layout belongs to the constant table.
const legacyProjectImageLayout_t* legacyProjectImageLayout (std::uint32_t version)
{
    return version < numLegacyProjectImageVersions ? &byteOrder::imageVersions[version].layout : nullptr;
}

// The record functions from here on hold no knowledge of fields, so a change to a record belongs
// in its op table.
patternTrack_v0_t* byteSwapPatternTrack_v0 (const patternTrack_v0_t* src, patternTrack_v0_t* dst)
{
    return convertRecord (byteOrder::patternTrackV0Layout, src, dst);
}
patternTrack_v5_t* byteSwapPatternTrack_v5 (const patternTrack_v5_t* src, patternTrack_v5_t* dst)
{
    return convertRecord (byteOrder::patternTrackV5Layout, src, dst);
}
patternTrack_v6_t* byteSwapPatternTrack_v6 (const patternTrack_v6_t* src, patternTrack_v6_t* dst)
{
    return convertRecord (byteOrder::patternTrackV6Layout, src, dst);
}
// Takes the same route as the swapping functions, but its table has a single copy op, so the bytes
// keep their order.
patternByteBlock_t* copyPatternByteBlock (const patternByteBlock_t* src, patternByteBlock_t* dst)
{
    return convertRecord (byteOrder::patternByteBlockLayout, src, dst);
}
patternStorage_v0_t* byteSwapPattern_v0 (const patternStorage_v0_t* src, patternStorage_v0_t* dst)
{
    return convertRecord (byteOrder::patternV0Layout, src, dst);
}
patternStorage_v5_t* byteSwapPattern_v5 (const patternStorage_v5_t* src, patternStorage_v5_t* dst)
{
    return convertRecord (byteOrder::patternV5Layout, src, dst);
}
patternStorage_v6_t* byteSwapPattern_v6 (const patternStorage_v6_t* src, patternStorage_v6_t* dst)
{
    return convertRecord (byteOrder::patternV6Layout, src, dst);
}
songStorage_t* byteSwapSong (const songStorage_t* src, songStorage_t* dst) { return convertRecord (byteOrder::songLayout, src, dst); }

projectSettingsStorage_v0_t* byteSwapProjectSettingsStorage_v0 (const projectSettingsStorage_v0_t* src, projectSettingsStorage_v0_t* dst)
{
    return convertRecord (byteOrder::projectSettingsV0Layout, src, dst);
}

// The pointers pass to the v2 function and back without a cast, which compiles only while both
// names stand for one type. If v1 gets a struct of its own, it needs its own op table.
projectSettingsStorage_v1_t* byteSwapProjectSettingsStorage_v1 (const projectSettingsStorage_v1_t* src, projectSettingsStorage_v1_t* dst)
{
    return byteSwapProjectSettingsStorage_v2 (src, dst);
}

// Shares the v2 record in the same way, whereas the v1 globals in between have a layout of their
// own.
projectGlobalsStorage_v0_t* byteSwapProjectGlobalsStorage_v0 (const projectGlobalsStorage_v0_t* src, projectGlobalsStorage_v0_t* dst)
{
    return byteSwapProjectGlobalsStorage_v2 (src, dst);
}

projectGlobalsStorage_v1_t* byteSwapProjectGlobalsStorage_v1 (const projectGlobalsStorage_v1_t* src, projectGlobalsStorage_v1_t* dst)
{
    return convertRecord (byteOrder::projectGlobalsV1Layout, src, dst);
}

// One function per version gives legacyProjectImageConverter plain pointers of one type. The
// version word in src is not compared with the version in the name.
legacyProjectImage_t* byteSwapLegacyProjectImage_v0 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (0, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v1 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (1, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v2 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (2, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v3 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (3, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v4 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (4, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v5 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (5, src, dst);
}
legacyProjectImage_t* byteSwapLegacyProjectImage_v6 (const legacyProjectImage_t* src, legacyProjectImage_t* dst)
{
    return convertImage (6, src, dst);
}

// The version is the index, so the functions must stay in version order. From version 7 up the
// result is nullptr and must not be called.
legacyProjectImageConverter_t legacyProjectImageConverter (std::uint32_t version)
{
    static constexpr legacyProjectImageConverter_t converters[numLegacyProjectImageVersions] = {
        byteSwapLegacyProjectImage_v0, byteSwapLegacyProjectImage_v1, byteSwapLegacyProjectImage_v2, byteSwapLegacyProjectImage_v3,
        byteSwapLegacyProjectImage_v4, byteSwapLegacyProjectImage_v5, byteSwapLegacyProjectImage_v6,
    };
    return version < numLegacyProjectImageVersions ? converters[version] : nullptr;
}

// Reads bytes 4 to 7 in both byte orders and takes the value that is a known version. Bytes 00 00
// 00 05 give 5 as big-endian and 83886080 as little-endian, so only one fits; 0 reads the same
// both ways. On failure version is left as it was. Which order matched is not reported.
bool readLegacyProjectImageVersion (const void* image, std::size_t size, std::uint32_t& version)
{
    if (image == nullptr || size < 8)
        return false;

    // Building the value from single bytes needs no alignment of the buffer and does not depend on
    // the byte order of the host.
    const auto* b = static_cast<const std::uint8_t*> (image) + 4;
    const std::uint32_t big = (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
    const std::uint32_t little = (std::uint32_t (b[3]) << 24) | (std::uint32_t (b[2]) << 16) | (std::uint32_t (b[1]) << 8) | b[0];

    if (big < numLegacyProjectImageVersions)
        version = big;
    else if (little < numLegacyProjectImageVersions)
        version = little;
    else
        return false;

    return true;
}

// The image is empty after every result but converted. version is set as soon as it is recognised,
// so it can hold a known version even when the result is truncated. source must not point into
// image, whose content is replaced before the conversion reads the source.
legacyImageResult_t convertLegacyProjectImage (const void* source, std::size_t size, std::vector<std::uint8_t>& image,
                                               std::uint32_t& version)
{
    image.clear();

    // Tested before the version is read, so that null or very short input counts as truncated and
    // not as unknownVersion.
    if (source == nullptr || size < 8)
        return legacyImageResult_t::truncated;

    if (!readLegacyProjectImageVersion (source, size, version))
        return legacyImageResult_t::unknownVersion;

    // The layout cannot be null here, because the version has just passed the same range test.
    // Bytes beyond imageSize are accepted and ignored.
    if (size < legacyProjectImageLayout (version)->imageSize)
        return legacyImageResult_t::truncated;

    // The buffer has the same size for each version; where the version's own image is shorter, the
    // rest stays zero.
    image.assign (legacyProjectImageSize, 0);
    legacyProjectImageConverter (version) (static_cast<const legacyProjectImage_t*> (source),
                                           reinterpret_cast<legacyProjectImage_t*> (image.data()));
    return legacyImageResult_t::converted;
}

} // namespace Korrim
