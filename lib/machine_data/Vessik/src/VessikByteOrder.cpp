/*
 * Converts stored kits, sounds, effect and CV setups, project settings, globals and a few smaller
 * records between byte orders by walking tables. A table gives the offset, operation and element
 * count of each run of fields, plus the layout of one element where a record is nested; a layout
 * joins a table to a record size. The byteSwap functions each name a fixed layout, while the
 * container builders read the version from big-endian device bytes and look the layout up. Each
 * entry in a table starts where the one before it ends, so resizing a nested record shifts the
 * offsets in every table that embeds it.
 */
#include "vessik_storage/VessikByteOrder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace Vessik
{

namespace byteOrder
{
namespace
{
using O = op_t;

using ::byteOrder::countOf;

// One 16-bit word needs swapping and the two bytes after it do not, which makes 4 bytes per
// destination.
const fieldOp_t modDestinationOps[] = { { 0, O::swap16, 1 }, { 2, O::copy, 2 } };
// Five destinations of 4 bytes fill offsets 0 to 19, and two single bytes follow at 20, so a
// source takes 22 bytes.
const fieldOp_t modSourceOps[] = { { 0, O::nested, numModDestinations, &modDestinationLayout }, { 20, O::copy, 2 } };
// The same five destinations without the two trailing bytes: 20 bytes, which is why sets follow
// each other 20 bytes apart.
const fieldOp_t modDestinationSetOps[] = { { 0, O::nested, numModDestinations, &modDestinationLayout } };
// 22 bytes of source plus 4 sets of 20 bytes give 102 bytes, the step that the effect, CV and
// sound setup records rely on.
const fieldOp_t modulationBlockOps[] = { { 0, O::nested, 1, &modSourceLayout }, { 22, O::nested, 4, &modDestinationSetLayout } };
// 16 plain bytes plus a 22-byte source give 38 bytes, the stride of the performance blocks inside
// a kit.
const fieldOp_t perfParamOps[] = { { 0, O::copy, 16 }, { 16, O::nested, 1, &modSourceLayout } };
const fieldOp_t kitSetupOps[] = { { 0, O::copy, 23 } };
// The 32-bit word sits at offset 2, so the record has no alignment padding. The total is 2 + 4 +
// 21 + 102 = 129 bytes.
const fieldOp_t soundSetupOps[] = {
    { 0, O::swap16, 1 }, { 2, O::swap32, 1 }, { 6, O::copy, 21 }, { 27, O::nested, 1, &modulationBlockLayout }
};
// The whole 62-byte record is swapped as one run of 31 words. This holds only while each member is
// 16 bits wide; a byte-sized or 32-bit member would need its own entry.
const fieldOp_t realtimeControllerOps[] = { { 0, O::swap16, 31 } };

// The kit tables below take the addresses of layouts that are defined only after them. Without
// extern these lines would be definitions of const objects and would need initialisers here.
extern const layout_t soundV0Layout, soundV3Layout, soundV5Layout;
extern const layout_t fxV0Layout, fxV3Layout, fxV4Layout, cvV0Layout, cvV4Layout, cvV5Layout;
extern const layout_t kitV0Layout, kitV4Layout, kitV6Layout, kitV7Layout, kitV8Layout, kitV9Layout, kitV10Layout;
extern const layout_t settingsV0Layout, settingsV1Layout, settingsV2Layout, settingsV3Layout, settingsV4Layout;
extern const layout_t globalsV0Layout, globalsV2Layout, globalsV7Layout, globalsV8Layout, globalsV10Layout, globalsV11Layout;

// Sounds: the four modulation sets follow the velocity modulation in every version.
const fieldOp_t soundV0Ops[] = {
    { 0, O::swap16, numLegacyParams },
    { 224, O::swap32, 1 }, // version
    { 228, O::copy, 8 },   // setup bytes
    { 236, O::nested, 1, &modSourceLayout },
    { 258, O::nested, 4, &modDestinationSetLayout },
    { 338, O::copy, 16 }, // name
};
// The version moves from offset 224 to offset 4, behind the magic number, and the 16 bytes that
// ended the older record now precede the parameters. The parameters therefore start at 28, and the
// record grows from 354 to 366 bytes.
const fieldOp_t soundV3Ops[] = {
    { 0, O::swap32, 3 }, // magic, version, tags
    { 12, O::copy, 16 },
    { 28, O::swap16, numLegacyParams },
    { 252, O::copy, 8 },
    { 260, O::nested, 1, &modSourceLayout },
    { 282, O::nested, 4, &modDestinationSetLayout },
    { 362, O::swap32, 1 },
};
// The parameter block shrinks from 112 words to 104, since (236 - 28) / 2 = 104. Everything behind
// it moves up by 16 bytes, and the record ends at 350.
const fieldOp_t soundV5Ops[] = {
    { 0, O::swap32, 3 },
    { 12, O::copy, 16 },
    { 28, O::swap16, numSoundParams },
    { 236, O::copy, 8 },
    { 244, O::nested, 1, &modSourceLayout },
    { 266, O::nested, 4, &modDestinationSetLayout },
    { 346, O::swap32, 1 },
};

// The older CV setup has the same shape, so cvV0Layout uses this table as well and an edit here
// changes both. The size is 4 + 224 + 8 = 236 bytes.
const fieldOp_t fxV0Ops[] = { { 0, O::swap32, 1 }, { 4, O::swap16, numLegacyParams }, { 228, O::copy, 8 } };
// The parameters end at 156, which makes (156 - 4) / 2 = 76 words, and the 102-byte modulation
// block brings the record to 258 bytes.
const fieldOp_t fxV3Ops[] = { { 0, O::swap32, 1 }, { 4, O::swap16, numFxParams }, { 156, O::nested, 1, &modulationBlockLayout } };
// Two bytes are appended to the version 3 form, giving 260. Inside a kit this pushes the CV setup
// from 1690 to 1692.
const fieldOp_t fxV4Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::swap16, numFxParams }, { 156, O::nested, 1, &modulationBlockLayout }, { 258, O::copy, 2 }
};
// 72 parameter words end at 148, and the modulation block ends the record at 250.
const fieldOp_t cvV4Ops[] = { { 0, O::swap32, 1 }, { 4, O::swap16, numCvParams }, { 148, O::nested, 1, &modulationBlockLayout } };
// As with the effect setup, two more bytes follow the modulation block, giving 252.
const fieldOp_t cvV5Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::swap16, numCvParams }, { 148, O::nested, 1, &modulationBlockLayout }, { 250, O::copy, 2 }
};

// Kits: version, name, six track levels, then the embedded records of the kit version.
#define VESSIK_KIT_HEAD \
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 6 }

// The offsets follow from the nested sizes: 32 + 4 * 354 = 1448, + 236 = 1684, + 236 = 1920, and
// ten performance blocks of 38 bytes end the kit at 2300.
const fieldOp_t kitV0Ops[] = {
    VESSIK_KIT_HEAD,
    { 32, O::nested, numSoundTracks, &soundV0Layout },
    { 1448, O::nested, 1, &fxV0Layout },
    { 1684, O::nested, 1, &cvV0Layout },
    { 1920, O::nested, numPerfParamsV0, &perfParamLayout },
};
// Only the sounds change form here: 32 + 4 * 366 = 1496, so each later record lies 48 bytes
// further on. Seven plain bytes are added at the end, for 2355 in total.
const fieldOp_t kitV4Ops[] = {
    VESSIK_KIT_HEAD,
    { 32, O::nested, numSoundTracks, &soundV3Layout },
    { 1496, O::nested, 1, &fxV0Layout },
    { 1732, O::nested, 1, &cvV0Layout },
    { 1968, O::nested, numPerfParamsV0, &perfParamLayout },
    { 2348, O::copy, 7 },
};
// Sounds, effects and CV all take newer forms: 32 + 4 * 350 = 1432, + 258 = 1690, + 250 = 1940, +
// 380 = 2320.
const fieldOp_t kitV6Ops[] = {
    VESSIK_KIT_HEAD,
    { 32, O::nested, numSoundTracks, &soundV5Layout },
    { 1432, O::nested, 1, &fxV3Layout },
    { 1690, O::nested, 1, &cvV4Layout },
    { 1940, O::nested, numPerfParamsV0, &perfParamLayout },
    { 2320, O::copy, 7 },
};

// The part that kit versions 7 to 10 have in common. It ends at 1692 + 252 = 1944, where the
// performance blocks begin, so a change of size in here means new offsets in all four tables
// below.
#define VESSIK_KIT_V7_BODY                                                                                   \
    VESSIK_KIT_HEAD, { 32, O::nested, numSoundTracks, &soundV5Layout }, { 1432, O::nested, 1, &fxV4Layout }, \
    {                                                                                                        \
        1692, O::nested, 1, &cvV5Layout                                                                      \
    }

// Ten performance blocks take 380 bytes, so the seven closing bytes start at 1944 + 380 = 2324.
const fieldOp_t kitV7Ops[] = { VESSIK_KIT_V7_BODY, { 1944, O::nested, numPerfParamsV0, &perfParamLayout }, { 2324, O::copy, 7 } };
// Twelve performance blocks instead of ten move the closing bytes by 2 * 38 = 76, from 2324 to
// 2400.
const fieldOp_t kitV8Ops[] = { VESSIK_KIT_V7_BODY, { 1944, O::nested, numPerfParams, &perfParamLayout }, { 2400, O::copy, 7 } };
// Two bytes more than version 8 at the end. They are copied as they are, whereas version 10 swaps
// the two bytes at the same offsets as one word.
const fieldOp_t kitV9Ops[] = { VESSIK_KIT_V7_BODY, { 1944, O::nested, numPerfParams, &perfParamLayout }, { 2400, O::copy, 9 } };
// The tail is split because a 16-bit word lies between single bytes. That word is at the odd
// offset 2407, so it must not be read through an aligned 16-bit pointer. The kit ends at 2410.
const fieldOp_t kitV10Ops[] = {
    VESSIK_KIT_V7_BODY,   { 1944, O::nested, numPerfParams, &perfParamLayout },
    { 2400, O::copy, 7 }, { 2407, O::swap16, 1 }, // quickPerfSelection
    { 2409, O::copy, 1 },
};
#undef VESSIK_KIT_V7_BODY
#undef VESSIK_KIT_HEAD

// Project settings: version, tempo, eight bytes, then the words that moved between versions.
const fieldOp_t settingsV0Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 },  { 6, O::copy, 8 },   { 14, O::swap16, 3 },
    { 20, O::swap32, 1 }, { 24, O::swap16, 1 }, { 26, O::copy, 10 },
};
// One word is left at offset 14 where version 0 has three, so the fields behind it move up by 4
// bytes and the record shrinks from 36 to 32.
const fieldOp_t settingsV1Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 },  { 6, O::copy, 8 },   { 14, O::swap16, 1 },
    { 16, O::swap32, 1 }, { 20, O::swap16, 1 }, { 22, O::copy, 10 },
};
// The closing bytes become a run of 6 and a run of 32, for 60 bytes in total. The split does not
// alter the result of the copy.
const fieldOp_t settingsV2Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 },  { 6, O::copy, 8 },  { 14, O::swap16, 1 },
    { 16, O::swap32, 1 }, { 20, O::swap16, 1 }, { 22, O::copy, 6 }, { 28, O::copy, 32 },
};
// One byte more ahead of the 32-byte run moves that run from 28 to 29 and the end to 61.
const fieldOp_t settingsV3Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 },  { 6, O::copy, 8 },  { 14, O::swap16, 1 },
    { 16, O::swap32, 1 }, { 20, O::swap16, 1 }, { 22, O::copy, 7 }, { 29, O::copy, 32 },
};
// One byte is added at the end, giving 62. Version 5 uses this table too.
const fieldOp_t settingsV4Ops[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 }, { 6, O::copy, 8 },   { 14, O::swap16, 1 }, { 16, O::swap32, 1 },
    { 20, O::swap16, 1 }, { 22, O::copy, 7 },  { 29, O::copy, 32 }, { 61, O::copy, 1 },
};

// Global settings: the version, the bytes of the MIDI and click setup, master tune, the forty CV
// words and the bytes after them.
const fieldOp_t globalsV0Ops[] = { { 0, O::swap32, 8 }, { 32, O::copy, 26 }, { 58, O::swap16, 1 }, { 60, O::swap32, 40 } };
// Apart from the version, the leading 32-bit words of version 0 give way to single bytes that must
// not be swapped. As a result the forty 32-bit words start at the odd offset 41, and the record
// ends at 217.
const fieldOp_t globalsV2Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 35 }, { 39, O::swap16, 1 }, { 41, O::swap32, 40 }, { 201, O::copy, 16 }
};
// Five bytes and a 2048-byte run come in ahead of the last 16 bytes, which move from 201 to 2254.
// The record ends at 2270.
const fieldOp_t globalsV7Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 35 },     { 39, O::swap16, 1 },  { 41, O::swap32, 40 },
    { 201, O::copy, 5 }, { 206, O::copy, 2048 }, { 2254, O::copy, 16 },
};
// Two more bytes precede the 16-bit word, so each entry from there on lies 2 bytes later than in
// version 7.
const fieldOp_t globalsV8Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 37 },     { 41, O::swap16, 1 },  { 43, O::swap32, 40 },
    { 203, O::copy, 5 }, { 208, O::copy, 2048 }, { 2256, O::copy, 16 },
};
// Differs from version 8 only in the last run, which grows from 16 to 20 bytes.
const fieldOp_t globalsV10Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 37 },     { 41, O::swap16, 1 },  { 43, O::swap32, 40 },
    { 203, O::copy, 5 }, { 208, O::copy, 2048 }, { 2256, O::copy, 20 },
};
// One extra byte ahead of the 2048-byte run shifts it from 208 to 209. The end is at 2273 + 4 =
// 2277.
const fieldOp_t globalsV11Ops[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 37 },     { 41, O::swap16, 1 },  { 43, O::swap32, 40 },
    { 203, O::copy, 6 }, { 209, O::copy, 2048 }, { 2257, O::copy, 16 }, { 2273, O::copy, 4 },
};

// The entry count is taken from the array, so adding a row to a table needs no second edit. The
// size is given separately and has to match the end of the last entry.
#define VESSIK_LAYOUT(var, name, size, ops) const layout_t var { name, size, ops, countOf (ops) };
// The quoted names state which versions share a layout. Sizes come from the struct where the
// version has one, and otherwise from the size arrays indexed by version.
VESSIK_LAYOUT (soundV0Layout, "sound v0-v2", sizeof (soundStorage_v1_t), soundV0Ops)
VESSIK_LAYOUT (soundV3Layout, "sound v3-v4", sizeof (soundStorage_v3_t), soundV3Ops)
VESSIK_LAYOUT (soundV5Layout, "sound v5", sizeof (soundStorage_v5_t), soundV5Ops)
VESSIK_LAYOUT (fxV0Layout, "effect setup v0-v2", sizeof (fxSetupStorage_v1_t), fxV0Ops)
VESSIK_LAYOUT (fxV3Layout, "effect setup v3", sizeof (fxSetupStorage_v3_t), fxV3Ops)
VESSIK_LAYOUT (fxV4Layout, "effect setup v4", sizeof (fxSetupStorage_v4_t), fxV4Ops)
VESSIK_LAYOUT (cvV0Layout, "CV setup v0-v3", sizeof (cvSetupStorage_v1_t), fxV0Ops)
VESSIK_LAYOUT (cvV4Layout, "CV setup v4", sizeof (cvSetupStorage_v4_t), cvV4Ops)
VESSIK_LAYOUT (cvV5Layout, "CV setup v5", sizeof (cvSetupStorage_v5_t), cvV5Ops)
VESSIK_LAYOUT (kitV0Layout, "kit v0-v3", sizeof (kitStorage_v1_t), kitV0Ops)
VESSIK_LAYOUT (kitV4Layout, "kit v4-v5", sizeof (kitStorage_v4_t), kitV4Ops)
VESSIK_LAYOUT (kitV6Layout, "kit v6", sizeof (kitStorage_v6_t), kitV6Ops)
VESSIK_LAYOUT (kitV7Layout, "kit v7", sizeof (kitStorage_v7_t), kitV7Ops)
VESSIK_LAYOUT (kitV8Layout, "kit v8", sizeof (kitStorage_v8_t), kitV8Ops)
VESSIK_LAYOUT (kitV9Layout, "kit v9", sizeof (kitStorage_v9_t), kitV9Ops)
VESSIK_LAYOUT (kitV10Layout, "kit v10", sizeof (kitStorage_v10_t), kitV10Ops)
VESSIK_LAYOUT (settingsV0Layout, "project settings v0", projectSettingsStorageSize[0], settingsV0Ops)
VESSIK_LAYOUT (settingsV1Layout, "project settings v1", projectSettingsStorageSize[1], settingsV1Ops)
VESSIK_LAYOUT (settingsV2Layout, "project settings v2", projectSettingsStorageSize[2], settingsV2Ops)
VESSIK_LAYOUT (settingsV3Layout, "project settings v3", projectSettingsStorageSize[3], settingsV3Ops)
VESSIK_LAYOUT (settingsV4Layout, "project settings v4-v5", sizeof (projectSettingsStorage_v5_t), settingsV4Ops)
VESSIK_LAYOUT (globalsV0Layout, "globals v0-v1", projectGlobalsStorageSize[0], globalsV0Ops)
VESSIK_LAYOUT (globalsV2Layout, "globals v2-v6", projectGlobalsStorageSize[2], globalsV2Ops)
VESSIK_LAYOUT (globalsV7Layout, "globals v7", projectGlobalsStorageSize[7], globalsV7Ops)
VESSIK_LAYOUT (globalsV8Layout, "globals v8-v9", projectGlobalsStorageSize[8], globalsV8Ops)
VESSIK_LAYOUT (globalsV10Layout, "globals v10", projectGlobalsStorageSize[10], globalsV10Ops)
VESSIK_LAYOUT (globalsV11Layout, "globals v11", sizeof (projectGlobalsStorage_v11_t), globalsV11Ops)
} // namespace

// These layouts stand outside the unnamed namespace because other source files may use them. The
// tables above already take their addresses, which works because the header declares them.
VESSIK_LAYOUT (modDestinationLayout, "modulation destination", sizeof (modDestination_t), modDestinationOps)
VESSIK_LAYOUT (modSourceLayout, "modulation source", sizeof (modSource_t), modSourceOps)
VESSIK_LAYOUT (modDestinationSetLayout, "modulation destination set", sizeof (modDestinationSet), modDestinationSetOps)
VESSIK_LAYOUT (modulationBlockLayout, "modulation block", sizeof (modulationBlock_t), modulationBlockOps)
VESSIK_LAYOUT (perfParamLayout, "performance block", sizeof (perfParamStorage_v0_t), perfParamOps)
VESSIK_LAYOUT (kitSetupLayout, "kit setup", sizeof (TlAsyncKitSetupData), kitSetupOps)
VESSIK_LAYOUT (soundSetupLayout, "sound setup", sizeof (TlAsyncSoundSetupData), soundSetupOps)
VESSIK_LAYOUT (realtimeControllerLayout, "realtime controllers", sizeof (realtimeControllerRecord_t), realtimeControllerOps)
#undef VESSIK_LAYOUT

const layout_t* const* allLayouts (std::size_t& count)
{
    // This list is kept by hand, so a new layout has to be added here as well or callers that walk
    // the list will miss it. The array is static, which keeps the returned pointer valid after the
    // call.
    static const layout_t* const layouts[] = {
        &modDestinationLayout,
        &modSourceLayout,
        &modDestinationSetLayout,
        &modulationBlockLayout,
        &perfParamLayout,
        &kitSetupLayout,
        &soundSetupLayout,
        &realtimeControllerLayout,
        &soundV0Layout,
        &soundV3Layout,
        &soundV5Layout,
        &fxV0Layout,
        &fxV3Layout,
        &fxV4Layout,
        &cvV0Layout,
        &cvV4Layout,
        &cvV5Layout,
        &kitV0Layout,
        &kitV4Layout,
        &kitV6Layout,
        &kitV7Layout,
        &kitV8Layout,
        &kitV9Layout,
        &kitV10Layout,
        &settingsV0Layout,
        &settingsV1Layout,
        &settingsV2Layout,
        &settingsV3Layout,
        &settingsV4Layout,
        &globalsV0Layout,
        &globalsV2Layout,
        &globalsV7Layout,
        &globalsV8Layout,
        &globalsV10Layout,
        &globalsV11Layout,
    };
    count = sizeof (layouts) / sizeof (layouts[0]);
    return layouts;
}

// Looks the version up by index, so several versions can share one layout: 5 gives the version 4
// layout. The argument is unsigned, so the single comparison bounds it, and 11 or more gives
// nullptr. A new version has to be appended in order.
const layout_t* kitLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &kitV0Layout, &kitV0Layout, &kitV0Layout, &kitV0Layout, &kitV4Layout, &kitV4Layout,
                                                 &kitV6Layout, &kitV7Layout, &kitV8Layout, &kitV9Layout, &kitV10Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

// Versions 0 to 2 share one layout, 3 and 4 another, and 6 or more gives nullptr. The index alone
// does not tell whether the bytes carry the magic number; makeSoundStorageContainer decides that
// before it calls this.
const layout_t* soundLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &soundV0Layout, &soundV0Layout, &soundV0Layout,
                                                 &soundV3Layout, &soundV3Layout, &soundV5Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

// Versions 0 to 2 share the old form, and from 5 on the result is nullptr.
const layout_t* fxSetupLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &fxV0Layout, &fxV0Layout, &fxV0Layout, &fxV3Layout, &fxV4Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

// The old form lasts one version longer than for effects: 3 still maps to it here, while effect
// version 3 has a layout of its own.
const layout_t* cvSetupLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &cvV0Layout, &cvV0Layout, &cvV0Layout, &cvV0Layout, &cvV4Layout, &cvV5Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

// Versions 4 and 5 share the 62-byte layout; 6 or more gives nullptr.
const layout_t* projectSettingsLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &settingsV0Layout, &settingsV1Layout, &settingsV2Layout,
                                                 &settingsV3Layout, &settingsV4Layout, &settingsV4Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

// Version 1 uses the layout of 0, versions 3 to 6 that of 2, and version 9 that of 8. From 12 on
// the result is nullptr.
const layout_t* projectGlobalsLayout (std::uint32_t version)
{
    static const layout_t* const byVersion[] = { &globalsV0Layout, &globalsV0Layout, &globalsV2Layout,  &globalsV2Layout,
                                                 &globalsV2Layout, &globalsV2Layout, &globalsV2Layout,  &globalsV7Layout,
                                                 &globalsV8Layout, &globalsV8Layout, &globalsV10Layout, &globalsV11Layout };
    return version < std::size (byVersion) ? byVersion[version] : nullptr;
}

} // namespace byteOrder

namespace
{
using namespace byteOrder;

using ::byteOrder::convertRecord;

// Serves the versions that are handled as raw bytes. If either pointer is null nothing is
// converted and dst comes back as it was, so a non-null result does not prove that a conversion
// took place. The buffer sizes are not checked; both must hold the full size of the layout.
std::uint8_t* convertBytes (const layout_t* layout, const std::uint8_t* src, std::uint8_t* dst)
{
    if (src != nullptr && dst != nullptr)
        convert (*layout, src, dst);
    return dst;
}

// Builds the value from single bytes, so the result depends neither on the host's byte order nor
// on the alignment of p. For example, 00 00 00 0A gives 10.
std::uint32_t readBigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

// Stores the value in the host's own order; memcpy lets p have any alignment.
void writeHost32 (std::uint8_t* p, std::uint32_t v) { std::memcpy (p, &v, 4); }

/** The device bytes in a zero-filled buffer of the container's size, and a new zeroed container. */
template <typename Container>
struct BuildBuffers
{
    Container device;
    std::shared_ptr<Container> container;

    // Short input is padded with zeros and long input is cut at the container size, so later reads
    // at fixed offsets stay inside the buffer. A null pointer acts like empty input and leaves the
    // device bytes all zero.
    BuildBuffers (const void* deviceBytes, std::size_t size)
    {
        std::memset (device.bytes, 0, sizeof (device.bytes));
        if (deviceBytes != nullptr)
            std::memcpy (device.bytes, deviceBytes, std::min (size, sizeof (device.bytes)));
        // With nothrow a failed allocation of the container leaves the pointer empty, which the
        // builders test before they write.
        container = std::shared_ptr<Container> (new (std::nothrow) Container);
        if (container)
            std::memset (container->bytes, 0, sizeof (container->bytes));
    }
};

/** A container whose version word at byte 0 selects the layout. */
template <typename Container>
std::shared_ptr<Container> buildByLeadingVersion (const void* deviceBytes, std::size_t size, const layout_t* (*layoutOf) (std::uint32_t))
{
    // Null or empty input leads to version 0 and a zeroed container, not to an empty pointer. An
    // empty pointer means that the container could not be allocated.
    BuildBuffers<Container> b (deviceBytes, size);
    if (!b.container)
        return {};
    // The version must be decoded by hand first, because the layout that would convert it is not
    // known until this value has been read.
    const auto version = readBigEndian32 (b.device.bytes);
    if (const auto* layout = layoutOf (version))
        convert (*layout, b.device.bytes, b.container->bytes);
    // This also runs when no layout was found, so the caller can still see which version arrived.
    // A kit marked 11, for instance, yields a container with 11 in its first word and zeros after
    // it.
    writeHost32 (b.container->bytes, version);
    return b.container;
}
} // namespace

// In this family the function that is called picks the layout, not the version word in src, so the
// caller has to know the version beforehand. Versions 0 to 3 differ in type at most and share one
// layout.
kitStorage_v1_t* byteSwapKitStorage_v0 (const kitStorage_v1_t* src, kitStorage_v1_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst) { return convertRecord (kitV4Layout, src, dst); }
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst) { return convertRecord (kitV4Layout, src, dst); }
kitStorage_v6_t* byteSwapKitStorage_v6 (const kitStorage_v6_t* src, kitStorage_v6_t* dst) { return convertRecord (kitV6Layout, src, dst); }
kitStorage_v7_t* byteSwapKitStorage_v7 (const kitStorage_v7_t* src, kitStorage_v7_t* dst) { return convertRecord (kitV7Layout, src, dst); }
kitStorage_v8_t* byteSwapKitStorage_v8 (const kitStorage_v8_t* src, kitStorage_v8_t* dst) { return convertRecord (kitV8Layout, src, dst); }
kitStorage_v9_t* byteSwapKitStorage_v9 (const kitStorage_v9_t* src, kitStorage_v9_t* dst) { return convertRecord (kitV9Layout, src, dst); }
kitStorage_v10_t* byteSwapKitStorage_v10 (const kitStorage_v10_t* src, kitStorage_v10_t* dst)
{
    return convertRecord (kitV10Layout, src, dst);
}

// Versions 0 to 2 are the 354-byte form with the version at offset 224, and the later ones begin
// with the magic number. Passing a record to the wrong group would swap the wrong bytes.
soundStorage_v1_t* byteSwapSoundStorage_v0 (const soundStorage_v1_t* src, soundStorage_v1_t* dst)
{
    return convertRecord (soundV0Layout, src, dst);
}
soundStorage_v1_t* byteSwapSoundStorage_v1 (const soundStorage_v1_t* src, soundStorage_v1_t* dst)
{
    return convertRecord (soundV0Layout, src, dst);
}
soundStorage_v2_t* byteSwapSoundStorage_v2 (const soundStorage_v2_t* src, soundStorage_v2_t* dst)
{
    return convertRecord (soundV0Layout, src, dst);
}
soundStorage_v3_t* byteSwapSoundStorage_v3 (const soundStorage_v3_t* src, soundStorage_v3_t* dst)
{
    return convertRecord (soundV3Layout, src, dst);
}
soundStorage_v4_t* byteSwapSoundStorage_v4 (const soundStorage_v4_t* src, soundStorage_v4_t* dst)
{
    return convertRecord (soundV3Layout, src, dst);
}
soundStorage_v5_t* byteSwapSoundStorage_v5 (const soundStorage_v5_t* src, soundStorage_v5_t* dst)
{
    return convertRecord (soundV5Layout, src, dst);
}

// Versions 0 to 2 go through the 236-byte layout; 3 and 4 have their own, with 258 and 260 bytes.
fxSetupStorage_v1_t* byteSwapFxSetupStorage_v0 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst)
{
    return convertRecord (fxV0Layout, src, dst);
}
fxSetupStorage_v1_t* byteSwapFxSetupStorage_v1 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst)
{
    return convertRecord (fxV0Layout, src, dst);
}
fxSetupStorage_v2_t* byteSwapFxSetupStorage_v2 (const fxSetupStorage_v2_t* src, fxSetupStorage_v2_t* dst)
{
    return convertRecord (fxV0Layout, src, dst);
}
fxSetupStorage_v3_t* byteSwapFxSetupStorage_v3 (const fxSetupStorage_v3_t* src, fxSetupStorage_v3_t* dst)
{
    return convertRecord (fxV3Layout, src, dst);
}
fxSetupStorage_v4_t* byteSwapFxSetupStorage_v4 (const fxSetupStorage_v4_t* src, fxSetupStorage_v4_t* dst)
{
    return convertRecord (fxV4Layout, src, dst);
}

// Versions 0 to 3 go through the 236-byte layout, which has the same table as the old effect
// setup.
cvSetupStorage_v1_t* byteSwapCvSetupStorage_v0 (const cvSetupStorage_v1_t* src, cvSetupStorage_v1_t* dst)
{
    return convertRecord (cvV0Layout, src, dst);
}
cvSetupStorage_v1_t* byteSwapCvSetupStorage_v1 (const cvSetupStorage_v1_t* src, cvSetupStorage_v1_t* dst)
{
    return convertRecord (cvV0Layout, src, dst);
}
cvSetupStorage_v2_t* byteSwapCvSetupStorage_v2 (const cvSetupStorage_v2_t* src, cvSetupStorage_v2_t* dst)
{
    return convertRecord (cvV0Layout, src, dst);
}
cvSetupStorage_v3_t* byteSwapCvSetupStorage_v3 (const cvSetupStorage_v3_t* src, cvSetupStorage_v3_t* dst)
{
    return convertRecord (cvV0Layout, src, dst);
}
cvSetupStorage_v4_t* byteSwapCvSetupStorage_v4 (const cvSetupStorage_v4_t* src, cvSetupStorage_v4_t* dst)
{
    return convertRecord (cvV4Layout, src, dst);
}
cvSetupStorage_v5_t* byteSwapCvSetupStorage_v5 (const cvSetupStorage_v5_t* src, cvSetupStorage_v5_t* dst)
{
    return convertRecord (cvV5Layout, src, dst);
}

// Versions 0 to 4 take raw bytes and only version 5 has a struct type. Versions 4 and 5 still use
// the same layout, so a field added to the version 5 struct would affect both.
std::uint8_t* byteSwapProjectSettingsStorage_v0 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&settingsV0Layout, src, dst);
}
std::uint8_t* byteSwapProjectSettingsStorage_v1 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&settingsV1Layout, src, dst);
}
std::uint8_t* byteSwapProjectSettingsStorage_v2 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&settingsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectSettingsStorage_v3 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&settingsV3Layout, src, dst);
}
std::uint8_t* byteSwapProjectSettingsStorage_v4 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&settingsV4Layout, src, dst);
}
projectSettingsStorage_v5_t* byteSwapProjectSettingsStorage_v5 (const projectSettingsStorage_v5_t* src, projectSettingsStorage_v5_t* dst)
{
    return convertRecord (settingsV4Layout, src, dst);
}

// Versions 0 to 10 take raw bytes, so the compiler cannot catch a buffer of the wrong version. The
// sizes run from 220 bytes for version 0 to 2276 for version 10.
std::uint8_t* byteSwapProjectGlobalsStorage_v0 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV0Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v1 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV0Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v2 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v3 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v4 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v5 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v6 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV2Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v7 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV7Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v8 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV8Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v9 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV8Layout, src, dst);
}
std::uint8_t* byteSwapProjectGlobalsStorage_v10 (const std::uint8_t* src, std::uint8_t* dst)
{
    return convertBytes (&globalsV10Layout, src, dst);
}
projectGlobalsStorage_v11_t* byteSwapProjectGlobalsStorage_v11 (const projectGlobalsStorage_v11_t* src, projectGlobalsStorage_v11_t* dst)
{
    return convertRecord (globalsV11Layout, src, dst);
}

modSource_t* byteSwapModSource (const modSource_t* src, modSource_t* dst) { return convertRecord (modSourceLayout, src, dst); }
modulationBlock_t* byteSwapModulationBlock (const modulationBlock_t* src, modulationBlock_t* dst)
{
    return convertRecord (modulationBlockLayout, src, dst);
}
perfParamStorage_v0_t* byteSwapNamedModulation (const perfParamStorage_v0_t* src, perfParamStorage_v0_t* dst)
{
    return convertRecord (perfParamLayout, src, dst);
}
// Besides swapping its own two words, this reaches the modulation block through the nested
// layouts, down to the 16-bit word of each destination.
TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst)
{
    return convertRecord (soundSetupLayout, src, dst);
}
// The layout is a single run of 23 plain bytes, so no byte changes place. It still goes through a
// layout, which keeps the record in the list that allLayouts returns.
TlAsyncKitSetupData* copyNameAndFlags (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst)
{
    return convertRecord (kitSetupLayout, src, dst);
}
realtimeControllerRecord_t* byteSwapRealtimeControllerRecord (const realtimeControllerRecord_t* src, realtimeControllerRecord_t* dst)
{
    return convertRecord (realtimeControllerLayout, src, dst);
}

// Fills a record for one track with values in host order; byteSwapRealtimeControllerRecord is the
// step that changes the byte order.
realtimeControllerRecord_t makeRealtimeControllerRecord (int track, std::uint16_t changed, std::uint16_t aftertouch, std::uint16_t modWheel,
                                                         std::uint16_t pitchBend, std::uint16_t breath)
{
    realtimeControllerRecord_t record;
    // Clears the other tracks as well, since only one track is filled in below.
    std::memset (&record, 0, sizeof record);
    // A track out of range gives a record of zeros, recognisable by its empty track mask. The test
    // must come before the shift and the array access, both of which need a valid index.
    if (track < 0 || track >= numRealtimeTracks)
        return record;
    // One bit for each track, so track 2 gives a mask of 4.
    record.trackMask = static_cast<std::uint16_t> (1u << track);
    auto& t = record.tracks[track];
    t.changed = changed;
    t.aftertouch = aftertouch;
    t.modWheel = modWheel;
    t.pitchBend = pitchBend;
    t.breath = breath;
    return record;
}

// An unknown kit version still returns a container, holding only the version word, so callers
// should check the version as well as the pointer.
std::shared_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size)
{
    return buildByLeadingVersion<kitStorageContainer_t> (deviceBytes, size, kitLayout);
}

std::shared_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size)
{
    return buildByLeadingVersion<fxSetupStorageContainer_t> (deviceBytes, size, fxSetupLayout);
}

std::shared_ptr<cvSetupStorageContainer_t> makeCvSetupStorageContainer (const void* deviceBytes, std::size_t size)
{
    return buildByLeadingVersion<cvSetupStorageContainer_t> (deviceBytes, size, cvSetupLayout);
}

// Cannot use buildByLeadingVersion, because the place of the version word in a sound depends on
// whether the magic number comes first.
std::shared_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size)
{
    BuildBuffers<soundStorageContainer_t> b (deviceBytes, size);
    if (!b.container)
        return {};

    // Versions 3 and later begin with the magic number and carry the version at byte 4; earlier
    // ones carry it at byte 224. A version 3 word at 224 without the magic still selects the
    // 366-byte layout.
    const bool hasMagic = readBigEndian32 (b.device.bytes) == soundMagic;
    // Both offsets lie within the zero-filled device buffer, so input that ends before byte 228
    // reads zeros for the missing part of the version.
    const std::size_t versionAt = hasMagic ? 4 : 224;
    const auto version = readBigEndian32 (b.device.bytes + versionAt);
    // The two forms accept different ranges. With the magic number 3 to 5 are valid, so 2 is
    // refused; without it 0 to 3 are valid, so 4 and 5 are refused although soundLayout has
    // entries for them.
    const bool known = hasMagic ? (version >= 3 && version <= 5) : version <= 3;
    // Both accepted ranges lie within 0 to 5, where soundLayout does not return nullptr, so the
    // result can be dereferenced without a test.
    if (known)
        convert (*soundLayout (version), b.device.bytes, b.container->bytes);
    // The version goes back to the offset it was read from. For a refused version it is the only
    // word set; the rest stays zero, including the place of the magic number.
    writeHost32 (b.container->bytes + versionAt, version);
    return b.container;
}

} // namespace Vessik
