#pragma once

// Conversion between the instrument's big-endian records and host order. A conversion swaps every
// 16- and 32-bit field and copies every byte field, so each converter serves both directions.
// Converters take (source, destination), two different buffers of the record's full size, and
// return the destination.

#include "korrim_storage/KorrimStorageRecords.h"
#include "storage_common/ByteOrderLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Korrim
{

namespace byteOrder
{
using ::byteOrder::convert;
using ::byteOrder::convertPadded;
using ::byteOrder::fieldOp_t;
using ::byteOrder::layout_t;
using ::byteOrder::op_t;

/** Every record layout (for walking them). */
const layout_t* const* allLayouts (std::size_t& count);

extern const layout_t fxSetupLayout;
extern const layout_t soundV0Layout; // also versions 1 and 2
extern const layout_t soundV3Layout;
extern const layout_t kitV0Layout; // also versions 1 and 2
extern const layout_t kitV3Layout;
extern const layout_t kitV4Layout;
extern const layout_t kitV5Layout;
extern const layout_t kitAssignBlockLayout;
extern const layout_t perfParamLayout;
extern const layout_t sceneLayout;
extern const layout_t projectSettingsLayout;
extern const layout_t projectGlobalsLayout;
extern const layout_t kitSetupLayout;
extern const layout_t soundSetupLayout;
using ::byteOrder::listingEntryLayout;
using ::byteOrder::soundPoolListingLayout;
using ::byteOrder::soundBankListingLayout;
using ::byteOrder::kitNameListingLayout;
extern const layout_t sampleFsDirListingLayout;
extern const layout_t sampleFsFileInfoLayout;
extern const layout_t sampleWaveformInfoLayout;
} // namespace byteOrder

void byteSwapUint16Array48 (const std::uint16_t* src, std::uint16_t* dst);

fxSetupStorage_v0_t* byteSwapTrackParamBlock (const fxSetupStorage_v0_t* src, fxSetupStorage_v0_t* dst);

// Versions 0 to 2 of a sound also convert bytes 136 to 151 (the sample file record that the
// upgrade to version 3 carries over) and copy bytes 128 to 135, so that nothing the upgrade needs
// is lost and a record converted twice is unchanged.
soundStorage_v0_t* byteSwapSoundStorage_v0 (const soundStorage_v0_t* src, soundStorage_v0_t* dst);
soundStorage_v1_t* byteSwapSoundStorage_v1 (const soundStorage_v1_t* src, soundStorage_v1_t* dst);
soundStorage_v2_t* byteSwapSoundStorage_v2 (const soundStorage_v2_t* src, soundStorage_v2_t* dst);
soundStorage_v3_t* byteSwapSoundStorage_v3 (const soundStorage_v3_t* src, soundStorage_v3_t* dst);

kitStorage_v0_t* byteSwapKitStorage_v0 (const kitStorage_v0_t* src, kitStorage_v0_t* dst);
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst);
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst);
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst);
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst);
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst);
kitAssignBlock_t* byteSwapKitAssignBlock (const kitAssignBlock_t* src, kitAssignBlock_t* dst);

perfParamStorage_v0_t* byteSwapPerfParamStorage_v0 (const perfParamStorage_v0_t* src, perfParamStorage_v0_t* dst);
sceneStorage_v0_t* byteSwapSceneStorage_v0 (const sceneStorage_v0_t* src, sceneStorage_v0_t* dst);

projectSettingsStorage_v2_t* byteSwapProjectSettingsStorage_v2 (const projectSettingsStorage_v2_t* src, projectSettingsStorage_v2_t* dst);
projectGlobalsStorage_v2_t* byteSwapProjectGlobalsStorage_v2 (const projectGlobalsStorage_v2_t* src, projectGlobalsStorage_v2_t* dst);

TlAsyncKitSetupData* byteSwapKitSetupData (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst);
TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst);

using ::byteSwapListingEntry;
using ::byteSwapSoundPoolListing;
using ::byteSwapSoundBankListing;
using ::byteSwapKitNameListing;
TlAsyncSampleFsDirListing* byteSwapSampleFsDirListing (const TlAsyncSampleFsDirListing* src, TlAsyncSampleFsDirListing* dst);

TlAsyncSampleFsFileInfo* byteSwapSampleFsFileInfo (const TlAsyncSampleFsFileInfo* src, TlAsyncSampleFsFileInfo* dst);
TlAsyncSampleWaveformInfo* byteSwapSampleWaveformInfo (const TlAsyncSampleWaveformInfo* src, TlAsyncSampleWaveformInfo* dst);

// Container builders: take the device bytes of a record (`size` of them; missing bytes at the end
// count as zero, bytes beyond the container are ignored), read the big-endian version and convert
// with that version's converter. An unknown version leaves the container zero but for the version.
std::shared_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size);

} // namespace Korrim
