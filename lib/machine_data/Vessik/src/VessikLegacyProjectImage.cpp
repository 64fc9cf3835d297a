/*
 * Converts whole project images of versions 0 to 21 from little-endian to the reverse byte order,
 * writing to a second buffer. The image version selects a row of record versions, the row selects
 * one layout for each kind of section, and the layout sizes give the section offsets as running
 * sums. The conversion then goes through the sections in offset order, swapping words and copying
 * byte runs as the layouts direct. Offsets inside the layouts are written by hand, so lengthening
 * a run means correcting the later offsets, the total size and every layout that nests it.
 */
#include "vessik_storage/VessikLegacyProjectImage.h"

#include <cstring>
#include <iterator>

namespace Vessik
{

namespace
{
using namespace byteOrder;
using O = op_t;

using ::byteOrder::countOf;

// Pattern track records: 64 step words, then byte runs and one word, then a slot record.
const fieldOp_t slotRecordOps[] = { { 0, O::copy, 1 }, { 1, O::swap16, 1 }, { 3, O::copy, 16 } };
// The size is 1 + 2 + 16 = 19, so the word lies at an odd offset and the record has no padding.
const layout_t slotRecordLayout { "pattern slot record", 19, slotRecordOps, countOf (slotRecordOps) };

// Counts are elements for a swap and bytes for a copy. The 64 words take 128 bytes, then 128 + 261
// = 389, 389 + 2 = 391, 391 + 268 = 659, and the nested 19 bytes end at 678.
const fieldOp_t trackAOps[] = {
    { 0, O::swap16, 64 }, { 128, O::copy, 261 }, { 389, O::swap16, 1 }, { 391, O::copy, 268 }, { 659, O::nested, 1, &slotRecordLayout },
};
// The second copied run is one byte longer than in form A, which moves the slot record from 659 to
// 660.
const fieldOp_t trackBOps[] = {
    { 0, O::swap16, 64 }, { 128, O::copy, 261 }, { 389, O::swap16, 1 }, { 391, O::copy, 269 }, { 660, O::nested, 1, &slotRecordLayout },
};
// The first copied run is 64 bytes longer than in form B, so every later offset moves up by 64.
const fieldOp_t trackCOps[] = {
    { 0, O::swap16, 64 }, { 128, O::copy, 325 }, { 453, O::swap16, 1 }, { 455, O::copy, 269 }, { 724, O::nested, 1, &slotRecordLayout },
};
// Form C with two more bytes after the slot record, hence 745 bytes instead of 743.
const fieldOp_t trackDOps[] = {
    { 0, O::swap16, 64 }, { 128, O::copy, 325 }, { 453, O::swap16, 1 }, { 455, O::copy, 269 }, { 724, O::nested, 1, &slotRecordLayout },
    { 743, O::copy, 2 },
};
const layout_t trackALayout { "pattern track form A", 678, trackAOps, countOf (trackAOps) };
const layout_t trackBLayout { "pattern track form B", 679, trackBOps, countOf (trackBOps) };
const layout_t trackCLayout { "pattern track form C", 743, trackCOps, countOf (trackCOps) };
const layout_t trackDLayout { "pattern track form D", 745, trackDOps, countOf (trackDOps) };

// Closing records of a pattern, 16 bytes.
const fieldOp_t closingXOps[] = { { 0, O::copy, 3 }, { 3, O::swap16, 1 }, { 5, O::copy, 11 } };
// The closing forms have the same length and differ only in which bytes are words. Choosing the
// wrong one would scramble values without moving anything that follows.
const fieldOp_t closingYOps[] = { { 0, O::swap16, 2 }, { 4, O::copy, 12 } };
// Form Y with one more word, at offset 9, taken out of its copied tail.
const fieldOp_t closingZOps[] = { { 0, O::swap16, 2 }, { 4, O::copy, 5 }, { 9, O::swap16, 1 }, { 11, O::copy, 5 } };
const layout_t closingXLayout { "pattern closing form X", 16, closingXOps, countOf (closingXOps) };
const layout_t closingYLayout { "pattern closing form Y", 16, closingYOps, countOf (closingYOps) };
const layout_t closingZLayout { "pattern closing form Z", 16, closingZOps, countOf (closingZOps) };

constexpr std::size_t patternTracks = 6;
constexpr std::size_t patternTableBytes = 128 * 66;

// Six tracks of 678 bytes end at 4 + 6 * 678 = 4072, the table of 8448 bytes ends at 12520, and
// the closing record ends at 12536.
const fieldOp_t patternV0Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, patternTracks, &trackALayout },
    { 4072, O::copy, patternTableBytes },
    { 12520, O::nested, 1, &closingXLayout },
};
// Size and offsets equal those of v0 and only the closing form differs, so the length can't tell
// the two apart; the version must.
const fieldOp_t patternV3Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, patternTracks, &trackALayout },
    { 4072, O::copy, patternTableBytes },
    { 12520, O::nested, 1, &closingYLayout },
};
// Each track has grown by one byte, so the table moves by six, from 4072 to 4078.
const fieldOp_t patternV4Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, patternTracks, &trackBLayout },
    { 4078, O::copy, patternTableBytes },
    { 12526, O::nested, 1, &closingYLayout },
};
// With form C the tracks end at 4 + 6 * 743 = 4462.
const fieldOp_t patternV6Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, patternTracks, &trackCLayout },
    { 4462, O::copy, patternTableBytes },
    { 12910, O::nested, 1, &closingYLayout },
};
// Form D adds 6 * 2 = 12 bytes to the v6 size, and the closing record changes to form Z.
const fieldOp_t patternV7Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::nested, patternTracks, &trackDLayout },
    { 4474, O::copy, patternTableBytes },
    { 12922, O::nested, 1, &closingZLayout },
};
const layout_t patternV0Layout { "pattern v0-v2", 12536, patternV0Ops, countOf (patternV0Ops) };
const layout_t patternV3Layout { "pattern v3", 12536, patternV3Ops, countOf (patternV3Ops) };
const layout_t patternV4Layout { "pattern v4-v5", 12542, patternV4Ops, countOf (patternV4Ops) };
const layout_t patternV6Layout { "pattern v6", 12926, patternV6Ops, countOf (patternV6Ops) };
const layout_t patternV7Layout { "pattern v7-v8", 12938, patternV7Ops, countOf (patternV7Ops) };

const fieldOp_t songV0Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 128 }, { 276, O::copy, 1024 }, { 1300, O::swap16, 1 }
};
const fieldOp_t songV1Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 128 }, { 276, O::copy, 1024 }, { 1300, O::swap16, 2 },
};
const layout_t songV0Layout { "song v0", 1302, songV0Ops, countOf (songV0Ops) };
// Version 1 has one more word at the end, at offset 1302.
const layout_t songV1Layout { "song v1", 1304, songV1Ops, countOf (songV1Ops) };

// The record versions of each image version, in order of the image versions 0 to 21.
constexpr legacyImageVersions_t imageVersions[numLegacyProjectImageVersions] = {
    // header, pattern, kit, split, song, sound, settings, globals
    { 8, 0, 0, false, 0, 0, 0, 0 },   { 8, 1, 0, false, 0, 0, 0, 0 },   { 8, 2, 1, false, 0, 1, 0, 1 }, { 8, 2, 2, false, 0, 2, 0, 2 },
    { 8, 2, 2, false, 0, 2, 0, 3 },   { 8, 2, 2, true, 1, 2, 1, 3 },    { 8, 2, 3, true, 1, 2, 1, 4 },  { 8, 3, 3, true, 1, 2, 1, 4 },
    { 24, 4, 4, true, 1, 3, 1, 5 },   { 24, 4, 5, true, 1, 4, 1, 5 },   { 24, 4, 5, true, 1, 4, 2, 6 }, { 24, 4, 5, true, 1, 4, 2, 7 },
    { 24, 4, 5, true, 1, 4, 3, 7 },   { 24, 5, 5, true, 1, 4, 3, 7 },   { 24, 5, 5, true, 1, 4, 3, 8 }, { 24, 5, 6, true, 1, 5, 3, 9 },
    { 24, 6, 7, true, 1, 5, 3, 9 },   { 24, 6, 8, true, 1, 5, 4, 9 },   { 24, 6, 9, true, 1, 5, 4, 9 }, { 24, 7, 10, true, 1, 5, 5, 9 },
    { 24, 7, 10, true, 1, 5, 5, 10 }, { 24, 8, 10, true, 1, 5, 5, 11 },
};

/** The layouts of one image version's sections. */
struct sectionLayouts_t
{
    // layoutsOf fills these by position, so their order must match its return list.
    const layout_t* pattern;
    const layout_t* kit;
    const layout_t* song;
    const layout_t* sound;
    const layout_t* settings;
    const layout_t* globals;
};

// The pattern and song lookups give null for an unknown version, and sectionsOf dereferences the
// results unchecked. Every row of imageVersions must therefore name record versions that have a
// layout.
sectionLayouts_t layoutsOf (const legacyImageVersions_t& v)
{
    return { legacyPatternLayout (v.patternVersion),    kitLayout (v.kitVersion),
             legacySongLayout (v.songVersion),          soundLayout (v.soundVersion),
             projectSettingsLayout (v.settingsVersion), projectGlobalsLayout (v.globalsVersion) };
}

// Each section starts where the one before it ends. For image version 0 the patterns start at 8
// and the kits at 8 + numLegacyPatterns * 12536.
legacyImageSections_t sectionsOf (const legacyImageVersions_t& v)
{
    const auto l = layoutsOf (v);
    legacyImageSections_t s {};
    s.patterns = v.headerSize;
    s.kits = s.patterns + numLegacyPatterns * l.pattern->size;
    // With split kits the first kit stands alone and this word follows it; 0 means that the image
    // has no such word.
    s.kitSeparatorWord = v.splitKits ? s.kits + l.kit->size : 0;
    s.songs = s.kits + numLegacyKits * l.kit->size + (v.splitKits ? 4 : 0);
    s.soundPoolWord = s.songs + numLegacySongs * l.song->size;
    s.sounds = s.soundPoolWord + 4;
    s.settings = s.sounds + numLegacyPoolSounds * l.sound->size;
    s.globals = s.settings + l.settings->size;
    s.closingWord = s.globals + numLegacyGlobalSlots * l.globals->size;
    s.size = s.closingWord + 4;
    return s;
}

// The two buffers must not be the same: dst[0] is written first, and src[0] is still needed by the
// last line.
void swapWord32 (const std::uint8_t* src, std::uint8_t* dst)
{
    dst[0] = src[3];
    dst[1] = src[2];
    dst[2] = src[1];
    dst[3] = src[0];
}

void convertRun (const layout_t& layout, std::size_t count, const std::uint8_t* src, std::uint8_t* dst)
{
    // Records lie back to back, so the layout size is also the distance from one to the next.
    for (std::size_t i = 0; i < count; ++i)
        convert (layout, src + i * layout.size, dst + i * layout.size);
}
} // namespace

const layout_t* legacyPatternLayout (std::uint32_t version)
{
    // Indexed by pattern version. Versions 0 to 2 share a layout, as do 4 and 5, and 7 and 8.
    static const layout_t* const byVersion[] = { &patternV0Layout, &patternV0Layout, &patternV0Layout, &patternV3Layout, &patternV4Layout,
                                                 &patternV4Layout, &patternV6Layout, &patternV7Layout, &patternV7Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

const layout_t* legacySongLayout (std::uint32_t version) { return version == 0 ? &songV0Layout : version == 1 ? &songV1Layout : nullptr; }

const layout_t* const* allLegacyLayouts (std::size_t& count)
{
    // Holds the nested layouts as well as the outer ones. A new layout has to be added here by
    // hand to be seen by callers.
    static const layout_t* const layouts[] = {
        &slotRecordLayout, &trackALayout,    &trackBLayout,    &trackCLayout,    &trackDLayout,
        &closingXLayout,   &closingYLayout,  &closingZLayout,  &patternV0Layout, &patternV3Layout,
        &patternV4Layout,  &patternV6Layout, &patternV7Layout, &songV0Layout,    &songV1Layout,
    };
    count = std::size (layouts);
    return layouts;
}

const legacyImageVersions_t* legacyProjectImageVersions (std::uint32_t imageVersion)
{
    return imageVersion < numLegacyProjectImageVersions ? &imageVersions[imageVersion] : nullptr;
}

bool legacyProjectImageSections (std::uint32_t imageVersion, legacyImageSections_t& sections)
{
    const auto* v = legacyProjectImageVersions (imageVersion);
    // On an unknown version the caller's sections stay as they were.
    if (v == nullptr)
        return false;
    sections = sectionsOf (*v);
    return true;
}

std::size_t legacyProjectImageSize (std::uint32_t imageVersion)
{
    legacyImageSections_t s;
    // An unknown version gives size 0; s has no initial value and is read only after it has been
    // filled.
    return legacyProjectImageSections (imageVersion, s) ? s.size : 0;
}

bool readLegacyProjectImageVersion (const void* src, std::size_t srcSize, std::uint32_t& version)
{
    // The version is the second word of the image, so eight bytes must be present.
    if (src == nullptr || srcSize < 8)
        return false;
    const auto* p = static_cast<const std::uint8_t*> (src) + 4;
    // Built from single bytes, so neither the host's byte order nor the alignment of src matters.
    // The bytes 15 00 00 00 in hex give version 21.
    version = std::uint32_t (p[0]) | (std::uint32_t (p[1]) << 8) | (std::uint32_t (p[2]) << 16) | (std::uint32_t (p[3]) << 24);
    return true;
}

void* byteSwapLegacyProjectImage (const void* source, std::size_t srcSize, void* destination, std::size_t dstSize)
{
    std::uint32_t version = 0;
    if (destination == nullptr || dstSize < 8 || !readLegacyProjectImageVersion (source, srcSize, version))
        return nullptr;

    const auto* src = static_cast<const std::uint8_t*> (source);
    auto* dst = static_cast<std::uint8_t*> (destination);
    const auto* versions = legacyProjectImageVersions (version);
    if (versions == nullptr)
    {
        // For an unknown version only bytes 4 to 7 of the destination are written, yet the result
        // is not null. A caller has to look at the version before it relies on the rest.
        swapWord32 (src + 4, dst + 4);
        return dst;
    }

    const auto s = sectionsOf (*versions);
    // Tested before the first write, so a buffer that is too short leaves the destination
    // untouched. Longer buffers are accepted, and bytes past the image are not written.
    if (srcSize < s.size || dstSize < s.size)
        return nullptr;

    const auto l = layoutsOf (*versions);
    swapWord32 (src, dst);
    swapWord32 (src + 4, dst + 4);
    // Bytes 8 to 23 of the longer header are carried over unswapped.
    if (versions->headerSize > 8)
        std::memcpy (dst + 8, src + 8, versions->headerSize - 8);

    convertRun (*l.pattern, numLegacyPatterns, src + s.patterns, dst + s.patterns);
    if (versions->splitKits)
    {
        // The separator word breaks the run of kits, so the first is converted alone and the other
        // numLegacyKits - 1 start four bytes after the word's offset.
        convert (*l.kit, src + s.kits, dst + s.kits);
        swapWord32 (src + s.kitSeparatorWord, dst + s.kitSeparatorWord);
        convertRun (*l.kit, numLegacyKits - 1, src + s.kitSeparatorWord + 4, dst + s.kitSeparatorWord + 4);
    }
    else
        convertRun (*l.kit, numLegacyKits, src + s.kits, dst + s.kits);
    convertRun (*l.song, numLegacySongs, src + s.songs, dst + s.songs);
    swapWord32 (src + s.soundPoolWord, dst + s.soundPoolWord);
    convertRun (*l.sound, numLegacyPoolSounds, src + s.sounds, dst + s.sounds);
    convert (*l.settings, src + s.settings, dst + s.settings);
    convertRun (*l.globals, numLegacyGlobalSlots, src + s.globals, dst + s.globals);
    swapWord32 (src + s.closingWord, dst + s.closingWord);
    return dst;
}

} // namespace Vessik
