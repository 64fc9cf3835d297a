/*
 * Converts storage records, setup messages and listings between the instrument's big-endian order
 * and host order. Operation tables list the runs of fields by offset, a layout joins a table to a
 * name and a struct size, and larger records nest the layouts of smaller ones. The typed byteSwap
 * functions only choose a layout and hand it to convertRecord. The make functions at the end go
 * from raw bytes to a host-order container: pad, read the version, convert with the matching
 * layout. A new record version needs a table, a layout, a byteSwap function and a case in the
 * switch.
 */
#include "korrim_storage/KorrimByteOrder.h"
#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace Korrim
{

namespace byteOrder
{
namespace
{
using O = op_t;

using ::byteOrder::countOf;

// An entry gives offset, operation and count, where the count means bytes for copy, fields for the
// swaps and records for nested. Here 4 + 48 * 2 = 100, and 8 more bytes end at 108. The tables in
// this file run from offset 0 to the end of their record with no gap or overlap, and an edit has
// to keep it so.
const fieldOp_t fxSetupOps[] = { { 0, O::swap32, 1 }, { 4, O::swap16, 48 }, { 100, O::copy, 8 } };

// Modulation entries are pairs of single bytes, so their 16 bytes are copied, not swapped.
const fieldOp_t soundV0Ops[] = {
    { 0, O::swap32, 3 },   // magic, version, tags
    { 12, O::copy, 16 },   // name
    { 28, O::swap16, 48 }, // parameter words
    { 124, O::copy, 4 },   // setup bytes
    { 128, O::copy, 8 },   // dropped by the upgrade to version 3
    { 136, O::swap32, 4 }, // the sample file record of version 3
    { 152, O::copy, 16 },  // modulation
    { 168, O::swap32, 1 }, // trailer
};

// Matches the older table up to offset 124. The copy of 8 there takes in the five setup bytes and
// the three reserved ones.
const fieldOp_t soundV3Ops[] = {
    { 0, O::swap32, 3 },   { 12, O::copy, 16 },  { 28, O::swap16, 48 }, { 124, O::copy, 8 },
    { 132, O::swap32, 4 }, { 148, O::copy, 16 }, { 164, O::swap32, 1 },
};

// A pair is 3 bytes, a 16-bit value and a parameter byte, so the values cannot be swapped as one
// run. The last copy joins the fourth pair's parameter byte at offset 11 to the four track bytes.
const fieldOp_t kitAssignBlockOps[] = {
    { 0, O::swap16, 1 }, { 2, O::copy, 1 }, { 3, O::swap16, 1 }, { 5, O::copy, 1 },
    { 6, O::swap16, 1 }, { 8, O::copy, 1 }, { 9, O::swap16, 1 }, { 11, O::copy, 5 },
};

// The nested sounds are laid end to end: 46 + 12 * 172 = 2110, where the effect record begins.
// Performance and scene entries consist of single bytes and are only copied.
const fieldOp_t kitV0Ops[] = {
    { 0, O::swap32, 1 },
    { 4, O::copy, 16 },
    { 20, O::swap16, 13 },
    { 46, O::nested, 12, &soundV0Layout },
    { 2110, O::nested, 1, &fxSetupLayout },
    { 2218, O::copy, 229 },
    { 2447, O::copy, 192 },
    { 2639, O::swap16, 4 }, // active scene, two mute masks, retrig mask
    { 2647, O::copy, 48 },
};

// Versions 3 to 5 agree in their first 2647 bytes, so their tables share these entries. A change
// here alters all three.
#define KORRIM_KIT_V3_HEAD                                                                                              \
    { 0, O::swap32, 1 }, { 4, O::copy, 16 }, { 20, O::swap16, 13 }, { 46, O::nested, 12, &soundV3Layout },              \
        { 2062, O::nested, 1, &fxSetupLayout }, { 2170, O::copy, 229 }, { 2399, O::copy, 192 }, { 2591, O::swap16, 4 }, \
    {                                                                                                                   \
        2599, O::copy, 48                                                                                               \
    }

const fieldOp_t kitV3Ops[] = { KORRIM_KIT_V3_HEAD };
// Offset 2647 holds two separate one-byte fields in this version, so they are copied.
const fieldOp_t kitV4Ops[] = { KORRIM_KIT_V3_HEAD, { 2647, O::copy, 2 }, { 2649, O::nested, 2, &kitAssignBlockLayout } };
// The same offset now holds one 16-bit field, which must be swapped, and the assignment blocks
// start a byte later. Using the version 4 table on such a record would leave that field in the
// wrong order and misplace every swap in the blocks.
const fieldOp_t kitV5Ops[] = {
    KORRIM_KIT_V3_HEAD, { 2647, O::swap16, 1 }, { 2649, O::copy, 1 }, { 2650, O::nested, 2, &kitAssignBlockLayout }
};
#undef KORRIM_KIT_V3_HEAD

// Nothing in these two records is wider than a byte. They still get a layout so that they convert
// through the same call as the others.
const fieldOp_t perfParamOps[] = { { 0, O::copy, 229 } };
const fieldOp_t sceneOps[] = { { 0, O::copy, 192 } };

// The 512 words are the 128 sample slots of four words each, from 31 to 31 + 2048 = 2079.
const fieldOp_t projectSettingsOps[] = {
    { 0, O::swap32, 1 },  { 4, O::swap16, 1 }, { 6, O::copy, 6 },      { 12, O::swap16, 3 },
    { 18, O::swap32, 1 }, { 22, O::copy, 9 },  { 31, O::swap32, 512 }, { 2079, O::copy, 8 },
};

// The 46 bytes reach from offset 4 to 49, and the final 26 are the name plus ten single bytes.
const fieldOp_t projectGlobalsOps[] = { { 0, O::swap32, 1 }, { 4, O::copy, 46 }, { 50, O::swap16, 2 }, { 54, O::copy, 26 } };

// The 17 bytes are the name and the one-byte active scene.
const fieldOp_t kitSetupOps[] = { { 0, O::copy, 17 }, { 17, O::swap16, 3 } };

// The 21 bytes are the name and the five setup bytes.
const fieldOp_t soundSetupOps[] = {
    { 0, O::swap16, 1 }, { 2, O::swap32, 1 }, { 6, O::copy, 21 }, { 27, O::swap32, 4 }, { 43, O::copy, 16 },
};

const fieldOp_t sampleFsDirEntryOps[] = { { 0, O::swap32, 4 }, { 16, O::copy, 2 } };
// Defined here because the listing table below needs its address. The size is written out and must
// equal sizeof (TlAsyncSampleFsDirEntry): 16 + 2.
const layout_t sampleFsDirEntryLayout { "sample directory entry", 18, sampleFsDirEntryOps, countOf (sampleFsDirEntryOps) };
// The count is fixed, so all 512 entries are converted whatever the count word in the header says.
const fieldOp_t sampleFsDirListingOps[] = { { 0, O::swap32, 2 }, { 8, O::nested, 512, &sampleFsDirEntryLayout } };
// The 257 bytes are the 256 of the name and the trailing byte.
const fieldOp_t sampleFsFileInfoOps[] = { { 0, O::swap32, 4 }, { 16, O::copy, 257 } };
const fieldOp_t sampleWaveformInfoOps[] = { { 0, O::swap32, 4 }, { 16, O::copy, 720 } };
} // namespace

// Taking the size from the struct keeps it in step with the record, but the offsets in the table
// are not derived from it. The semicolon is part of the macro, so the uses below have none.
#define KORRIM_LAYOUT(var, name, type, ops) const layout_t var { name, sizeof (type), ops, countOf (ops) };
KORRIM_LAYOUT (fxSetupLayout, "effect record", fxSetupStorage_v0_t, fxSetupOps)
KORRIM_LAYOUT (soundV0Layout, "sound record v0-v2", soundStorage_v0_t, soundV0Ops)
KORRIM_LAYOUT (soundV3Layout, "sound record v3", soundStorage_v3_t, soundV3Ops)
KORRIM_LAYOUT (kitV0Layout, "kit record v0-v2", kitStorage_v0_t, kitV0Ops)
KORRIM_LAYOUT (kitV3Layout, "kit record v3", kitStorage_v3_t, kitV3Ops)
KORRIM_LAYOUT (kitV4Layout, "kit record v4", kitStorage_v4_t, kitV4Ops)
KORRIM_LAYOUT (kitV5Layout, "kit record v5", kitStorage_v5_t, kitV5Ops)
KORRIM_LAYOUT (kitAssignBlockLayout, "kit assignment block", kitAssignBlock_t, kitAssignBlockOps)
KORRIM_LAYOUT (perfParamLayout, "performance record", perfParamStorage_v0_t, perfParamOps)
KORRIM_LAYOUT (sceneLayout, "scene record", sceneStorage_v0_t, sceneOps)
KORRIM_LAYOUT (projectSettingsLayout, "project settings", projectSettingsStorage_v2_t, projectSettingsOps)
KORRIM_LAYOUT (projectGlobalsLayout, "project globals", projectGlobalsStorage_v2_t, projectGlobalsOps)
KORRIM_LAYOUT (kitSetupLayout, "kit setup", TlAsyncKitSetupData, kitSetupOps)
KORRIM_LAYOUT (soundSetupLayout, "sound setup", TlAsyncSoundSetupData, soundSetupOps)
KORRIM_LAYOUT (sampleFsDirListingLayout, "sample directory listing", TlAsyncSampleFsDirListing, sampleFsDirListingOps)
KORRIM_LAYOUT (sampleFsFileInfoLayout, "sample file name", TlAsyncSampleFsFileInfo, sampleFsFileInfoOps)
KORRIM_LAYOUT (sampleWaveformInfoLayout, "sample waveform", TlAsyncSampleWaveformInfo, sampleWaveformInfoOps)
#undef KORRIM_LAYOUT

const layout_t* const* allLayouts (std::size_t& count)
{
    // Static, so the returned pointer stays valid after the call. A layout added above is missing
    // from this list until it is entered here too.
    static const layout_t* const layouts[] = {
        &fxSetupLayout,
        &soundV0Layout,
        &soundV3Layout,
        &kitV0Layout,
        &kitV3Layout,
        &kitV4Layout,
        &kitV5Layout,
        &kitAssignBlockLayout,
        &perfParamLayout,
        &sceneLayout,
        &projectSettingsLayout,
        &projectGlobalsLayout,
        &kitSetupLayout,
        &soundSetupLayout,
        &listingEntryLayout,
        &soundPoolListingLayout,
        &soundBankListingLayout,
        &kitNameListingLayout,
        &sampleFsDirListingLayout,
        &sampleFsDirEntryLayout,
        &sampleFsFileInfoLayout,
        &sampleWaveformInfoLayout,
    };
    // Computed from the array, so new entries are counted without further change.
    count = sizeof (layouts) / sizeof (layouts[0]);
    return layouts;
}

} // namespace byteOrder

namespace
{
using ::byteOrder::convertRecord;

// The device bytes in a zero-filled buffer of the container's size.
template <std::size_t N>
void copyPadded (std::uint8_t (&buffer)[N], const void* deviceBytes, std::size_t size)
{
    // Clearing first makes a short record read as zeros beyond its end: a 2647-byte kit leaves the
    // last 48 bytes of the 2695-byte buffer at zero.
    std::memset (buffer, 0, N);
    // A null source leaves the buffer all zero, and bytes beyond N are dropped.
    if (deviceBytes != nullptr)
        std::memcpy (buffer, deviceBytes, std::min (size, N));
}
} // namespace

// Source comes first and destination second, here and in the byteSwap functions below, the reverse
// of the Serializer functions.
void byteSwapUint16Array48 (const std::uint16_t* src, std::uint16_t* dst)
{
    // The shifts work on int, so the cast is needed to drop the high bits: 0x1234 gives 0x12 |
    // 0x123400 = 0x123412, cut to 0x3412. Each result depends only on its own element, so source
    // and destination may be the same array.
    for (int i = 0; i < 48; ++i)
        dst[i] = static_cast<std::uint16_t> ((src[i] >> 8) | (src[i] << 8));
}

using namespace byteOrder;

// Converts the whole effect record, version word and reserved bytes included, not just the
// parameter words.
fxSetupStorage_v0_t* byteSwapTrackParamBlock (const fxSetupStorage_v0_t* src, fxSetupStorage_v0_t* dst)
{
    return convertRecord (fxSetupLayout, src, dst);
}
soundStorage_v0_t* byteSwapSoundStorage_v0 (const soundStorage_v0_t* src, soundStorage_v0_t* dst)
{
    return convertRecord (soundV0Layout, src, dst);
}
// The types of versions 0 to 2 are aliases of one struct, so these three functions have the same
// signature and use the same layout.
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
// The kit functions convert the nested sounds, effect record and assignment blocks as well, so
// those parts must not be swapped again on their own.
kitStorage_v0_t* byteSwapKitStorage_v0 (const kitStorage_v0_t* src, kitStorage_v0_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst) { return convertRecord (kitV0Layout, src, dst); }
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst) { return convertRecord (kitV3Layout, src, dst); }
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst) { return convertRecord (kitV4Layout, src, dst); }
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst) { return convertRecord (kitV5Layout, src, dst); }
kitAssignBlock_t* byteSwapKitAssignBlock (const kitAssignBlock_t* src, kitAssignBlock_t* dst)
{
    return convertRecord (kitAssignBlockLayout, src, dst);
}
perfParamStorage_v0_t* byteSwapPerfParamStorage_v0 (const perfParamStorage_v0_t* src, perfParamStorage_v0_t* dst)
{
    return convertRecord (perfParamLayout, src, dst);
}
sceneStorage_v0_t* byteSwapSceneStorage_v0 (const sceneStorage_v0_t* src, sceneStorage_v0_t* dst)
{
    return convertRecord (sceneLayout, src, dst);
}

projectSettingsStorage_v2_t* byteSwapProjectSettingsStorage_v2 (const projectSettingsStorage_v2_t* src, projectSettingsStorage_v2_t* dst)
{
    return convertRecord (projectSettingsLayout, src, dst);
}

projectGlobalsStorage_v2_t* byteSwapProjectGlobalsStorage_v2 (const projectGlobalsStorage_v2_t* src, projectGlobalsStorage_v2_t* dst)
{
    return convertRecord (projectGlobalsLayout, src, dst);
}

TlAsyncKitSetupData* byteSwapKitSetupData (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst)
{
    return convertRecord (kitSetupLayout, src, dst);
}
TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst)
{
    return convertRecord (soundSetupLayout, src, dst);
}

TlAsyncSampleFsDirListing* byteSwapSampleFsDirListing (const TlAsyncSampleFsDirListing* src, TlAsyncSampleFsDirListing* dst)
{
    return convertRecord (sampleFsDirListingLayout, src, dst);
}

TlAsyncSampleFsFileInfo* byteSwapSampleFsFileInfo (const TlAsyncSampleFsFileInfo* src, TlAsyncSampleFsFileInfo* dst)
{
    return convertRecord (sampleFsFileInfoLayout, src, dst);
}

TlAsyncSampleWaveformInfo* byteSwapSampleWaveformInfo (const TlAsyncSampleWaveformInfo* src, TlAsyncSampleWaveformInfo* dst)
{
    return convertRecord (sampleWaveformInfoLayout, src, dst);
}

// Returns a container in every case, also for null, short or unknown input. The size only limits
// the copy and a short record is not reported here, so a caller that cares has to check the length
// itself.
std::shared_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size)
{
    kitStorageContainer_t device;
    copyPadded (device.bytes, deviceBytes, size);
    auto container = std::make_shared<kitStorageContainer_t>();
    // Clears all 2695 bytes, because a conversion covers only the size of its own version and a
    // later reader may look at the rest.
    std::memset (container->bytes, 0, sizeof (container->bytes));

    // Read from the padded copy, so a null or empty input counts as version 0 and is converted as
    // a record of zeros.
    const auto version = Zandorix::readBe32 (device.bytes);
    // Stored in host order before the switch, so that an unknown version such as 6 still shows in
    // the container, with zeros in all other bytes. For a known version the conversion writes the
    // field again.
    std::memcpy (container->bytes, &version, sizeof version);
    switch (version)
    {
        case 0:
        case 1:
        // One conversion serves versions 0 to 2. The version field keeps its own number, which
        // tells them apart afterwards.
        case 2: byteSwapKitStorage_v0 (&device.v0, &container->v0); break;
        case 3: byteSwapKitStorage_v3 (&device.v3, &container->v3); break;
        case 4: byteSwapKitStorage_v4 (&device.v4, &container->v4); break;
        case 5: byteSwapKitStorage_v5 (&device.v5, &container->v5); break;
        default: break;
    }
    return container;
}

// Works as the kit function does, but neither the magic word nor the trailer is checked.
std::shared_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size)
{
    soundStorageContainer_t device;
    copyPadded (device.bytes, deviceBytes, size);
    auto container = std::make_shared<soundStorageContainer_t>();
    std::memset (container->bytes, 0, sizeof (container->bytes));

    // The version lies behind the magic word, hence the offset of 4 here and in the copy below.
    // For an unknown version the magic word stays zero.
    const auto version = Zandorix::readBe32 (device.bytes + 4);
    std::memcpy (container->bytes + 4, &version, sizeof version);
    switch (version)
    {
        case 0:
        case 1:
        case 2: byteSwapSoundStorage_v0 (&device.v0, &container->v0); break;
        case 3: byteSwapSoundStorage_v3 (&device.v3, &container->v3); break;
        default: break;
    }
    return container;
}

// The same steps for the effect record, whose version comes first.
std::shared_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size)
{
    fxSetupStorageContainer_t device;
    copyPadded (device.bytes, deviceBytes, size);
    auto container = std::make_shared<fxSetupStorageContainer_t>();
    std::memset (container->bytes, 0, sizeof (container->bytes));

    const auto version = Zandorix::readBe32 (device.bytes);
    std::memcpy (container->bytes, &version, sizeof version);
    // Any other version leaves only the version number in an otherwise zero container.
    if (version == 0)
        byteSwapTrackParamBlock (&device.v0, &container->v0);
    return container;
}

} // namespace Korrim
