#pragma once

// Conversion between the synthesizers' big-endian records and host order. A conversion reverses
// the bytes of every 16- and 32-bit field and copies every other byte, so each converter serves
// both directions. Converters take (source, destination), two different buffers of at least the
// record's size, and return the destination.

#include "storage_common/ByteOrderLayout.h"
#include "vessik_storage/VessikStorageRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vessik
{

namespace byteOrder
{
using ::byteOrder::convert;
using ::byteOrder::convertPadded;
using ::byteOrder::fieldOp_t;
using ::byteOrder::layout_t;
using ::byteOrder::op_t;

/** Every record layout of this file (for walking them). */
const layout_t* const* allLayouts (std::size_t& count);

/** The layout of a record kind in one version; nullptr for a version that does not exist. */
const layout_t* kitLayout (std::uint32_t version);
const layout_t* soundLayout (std::uint32_t version);
const layout_t* fxSetupLayout (std::uint32_t version);
const layout_t* cvSetupLayout (std::uint32_t version);
const layout_t* projectSettingsLayout (std::uint32_t version);
const layout_t* projectGlobalsLayout (std::uint32_t version);

extern const layout_t modDestinationLayout;
extern const layout_t modSourceLayout;
extern const layout_t modDestinationSetLayout;
extern const layout_t modulationBlockLayout;
extern const layout_t perfParamLayout;
extern const layout_t kitSetupLayout;
extern const layout_t soundSetupLayout;
extern const layout_t realtimeControllerLayout;
} // namespace byteOrder

// Kits: versions 0 to 3 share one layout, 4 and 5 another.
kitStorage_v1_t* byteSwapKitStorage_v0 (const kitStorage_v1_t* src, kitStorage_v1_t* dst);
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst);
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst);
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst);
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst);
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst);
kitStorage_v6_t* byteSwapKitStorage_v6 (const kitStorage_v6_t* src, kitStorage_v6_t* dst);
kitStorage_v7_t* byteSwapKitStorage_v7 (const kitStorage_v7_t* src, kitStorage_v7_t* dst);
kitStorage_v8_t* byteSwapKitStorage_v8 (const kitStorage_v8_t* src, kitStorage_v8_t* dst);
kitStorage_v9_t* byteSwapKitStorage_v9 (const kitStorage_v9_t* src, kitStorage_v9_t* dst);
kitStorage_v10_t* byteSwapKitStorage_v10 (const kitStorage_v10_t* src, kitStorage_v10_t* dst);

soundStorage_v1_t* byteSwapSoundStorage_v0 (const soundStorage_v1_t* src, soundStorage_v1_t* dst);
soundStorage_v1_t* byteSwapSoundStorage_v1 (const soundStorage_v1_t* src, soundStorage_v1_t* dst);
soundStorage_v2_t* byteSwapSoundStorage_v2 (const soundStorage_v2_t* src, soundStorage_v2_t* dst);
soundStorage_v3_t* byteSwapSoundStorage_v3 (const soundStorage_v3_t* src, soundStorage_v3_t* dst);
soundStorage_v4_t* byteSwapSoundStorage_v4 (const soundStorage_v4_t* src, soundStorage_v4_t* dst);
soundStorage_v5_t* byteSwapSoundStorage_v5 (const soundStorage_v5_t* src, soundStorage_v5_t* dst);

fxSetupStorage_v1_t* byteSwapFxSetupStorage_v0 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst);
fxSetupStorage_v1_t* byteSwapFxSetupStorage_v1 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst);
fxSetupStorage_v2_t* byteSwapFxSetupStorage_v2 (const fxSetupStorage_v2_t* src, fxSetupStorage_v2_t* dst);
fxSetupStorage_v3_t* byteSwapFxSetupStorage_v3 (const fxSetupStorage_v3_t* src, fxSetupStorage_v3_t* dst);
fxSetupStorage_v4_t* byteSwapFxSetupStorage_v4 (const fxSetupStorage_v4_t* src, fxSetupStorage_v4_t* dst);

cvSetupStorage_v1_t* byteSwapCvSetupStorage_v0 (const cvSetupStorage_v1_t* src, cvSetupStorage_v1_t* dst);
cvSetupStorage_v1_t* byteSwapCvSetupStorage_v1 (const cvSetupStorage_v1_t* src, cvSetupStorage_v1_t* dst);
cvSetupStorage_v2_t* byteSwapCvSetupStorage_v2 (const cvSetupStorage_v2_t* src, cvSetupStorage_v2_t* dst);
cvSetupStorage_v3_t* byteSwapCvSetupStorage_v3 (const cvSetupStorage_v3_t* src, cvSetupStorage_v3_t* dst);
cvSetupStorage_v4_t* byteSwapCvSetupStorage_v4 (const cvSetupStorage_v4_t* src, cvSetupStorage_v4_t* dst);
cvSetupStorage_v5_t* byteSwapCvSetupStorage_v5 (const cvSetupStorage_v5_t* src, cvSetupStorage_v5_t* dst);

// Project settings and globals before the current versions exist only inside the legacy project
// image; their converters take the raw bytes (projectSettingsStorageSize / projectGlobalsStorageSize).
std::uint8_t* byteSwapProjectSettingsStorage_v0 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectSettingsStorage_v1 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectSettingsStorage_v2 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectSettingsStorage_v3 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectSettingsStorage_v4 (const std::uint8_t* src, std::uint8_t* dst);
projectSettingsStorage_v5_t* byteSwapProjectSettingsStorage_v5 (const projectSettingsStorage_v5_t* src, projectSettingsStorage_v5_t* dst);

std::uint8_t* byteSwapProjectGlobalsStorage_v0 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v1 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v2 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v3 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v4 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v5 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v6 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v7 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v8 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v9 (const std::uint8_t* src, std::uint8_t* dst);
std::uint8_t* byteSwapProjectGlobalsStorage_v10 (const std::uint8_t* src, std::uint8_t* dst);
projectGlobalsStorage_v11_t* byteSwapProjectGlobalsStorage_v11 (const projectGlobalsStorage_v11_t* src, projectGlobalsStorage_v11_t* dst);

modSource_t* byteSwapModSource (const modSource_t* src, modSource_t* dst);
modulationBlock_t* byteSwapModulationBlock (const modulationBlock_t* src, modulationBlock_t* dst);
perfParamStorage_v0_t* byteSwapNamedModulation (const perfParamStorage_v0_t* src, perfParamStorage_v0_t* dst);
TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst);
TlAsyncKitSetupData* copyNameAndFlags (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst);
realtimeControllerRecord_t* byteSwapRealtimeControllerRecord (const realtimeControllerRecord_t* src, realtimeControllerRecord_t* dst);

/** The controllers of one track (0 to 5) in host order; any other track gives an empty record. */
realtimeControllerRecord_t makeRealtimeControllerRecord (int track, std::uint16_t changed, std::uint16_t aftertouch, std::uint16_t modWheel,
                                                         std::uint16_t pitchBend, std::uint16_t breath);

// Container builders: take `size` device bytes of a record (missing bytes at the end read as zero,
// bytes beyond the container are ignored), select the converter by the big-endian version and
// return the record in host order. A version without converter leaves the container zero but for
// its version word. An empty pointer only when the container cannot be allocated.
std::shared_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<cvSetupStorageContainer_t> makeCvSetupStorageContainer (const void* deviceBytes, std::size_t size);

} // namespace Vessik
