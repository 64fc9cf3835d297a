#pragma once

// Conversion between the sampler's big-endian images and host order. Each converter swaps every
// 16- and 32-bit field and copies the byte fields, so it serves both directions. Converters take
// (source, destination), two different buffers of the record's full size, and return the
// destination; a null pointer converts nothing.

#include "brenvik_storage/BrenvikStorageRecords.h"
#include "korrim_storage/KorrimByteOrder.h"
#include "storage_common/ByteOrderLayout.h"

#include <cstddef>

namespace Brenvik
{

namespace byteOrder
{
using ::byteOrder::convert;
using ::byteOrder::convertPadded;
using ::byteOrder::layout_t;

/** Every layout of this device model (for walking them). */
const layout_t* const* allLayouts (std::size_t& count);

extern const layout_t soundLayout;
// The FX setup block is the drum machine's 108-byte block.
using Korrim::byteOrder::fxSetupLayout;
extern const layout_t midiTrackLayout;
extern const layout_t kitEarlyLayout;  // versions 0 to 2
extern const layout_t kitMaskedLayout; // versions 3 to 5
extern const layout_t projectSettingsLayout;
extern const layout_t soundSetupLayout;
extern const layout_t kitSetupLayout;
extern const layout_t fxResendLayout;
extern const layout_t controllerLayout;
extern const layout_t privateDataLayout;
using Korrim::byteOrder::listingEntryLayout;
using Korrim::byteOrder::sampleFsDirListingLayout;
} // namespace byteOrder

using Korrim::byteSwapListingEntry;
using Korrim::byteSwapSampleFsDirListing;
using Korrim::byteSwapTrackParamBlock;
using Korrim::byteSwapUint16Array48;

// Bytes 127 to 131 of a sound are not written: the destination keeps them.
soundStorage_v0_t* byteSwapSoundStorage (const soundStorage_v0_t* src, soundStorage_v0_t* dst);

fxSetupStorage_v0_t* byteSwapFxSetupStorage_v0 (const fxSetupStorage_v0_t* src, fxSetupStorage_v0_t* dst);
fxSetupStorage_v1_t* byteSwapFxSetupStorage_v1 (const fxSetupStorage_v1_t* src, fxSetupStorage_v1_t* dst);
fxSetupStorage_v2_t* byteSwapFxSetupStorage_v2 (const fxSetupStorage_v2_t* src, fxSetupStorage_v2_t* dst);

midiTrackStorage_v0_t* byteSwapMidiTrackStorage (const midiTrackStorage_v0_t* src, midiTrackStorage_v0_t* dst);

kitStorage_v0_t* byteSwapKitStorage_v0 (const kitStorage_v0_t* src, kitStorage_v0_t* dst);
kitStorage_v1_t* byteSwapKitStorage_v1 (const kitStorage_v1_t* src, kitStorage_v1_t* dst);
kitStorage_v2_t* byteSwapKitStorage_v2 (const kitStorage_v2_t* src, kitStorage_v2_t* dst);
kitStorage_v3_t* byteSwapKitStorage_v3 (const kitStorage_v3_t* src, kitStorage_v3_t* dst);
kitStorage_v4_t* byteSwapKitStorage_v4 (const kitStorage_v4_t* src, kitStorage_v4_t* dst);
kitStorage_v5_t* byteSwapKitStorage_v5 (const kitStorage_v5_t* src, kitStorage_v5_t* dst);

projectSettingsStorage_v3_t* byteSwapProjectSettingsStorage_v3 (const projectSettingsStorage_v3_t* src, projectSettingsStorage_v3_t* dst);

TlAsyncSoundSetupData* byteSwapSoundSetupData (const TlAsyncSoundSetupData* src, TlAsyncSoundSetupData* dst);
TlAsyncKitSetupData* byteSwapKitSetupData (const TlAsyncKitSetupData* src, TlAsyncKitSetupData* dst);
FxResendRecord* byteSwapFxResendRecord (const FxResendRecord* src, FxResendRecord* dst);
ControllerRecord* byteSwapControllerRecord (const ControllerRecord* src, ControllerRecord* dst);
PrivateDataRecord* byteSwapPrivateDataRecord (const PrivateDataRecord* src, PrivateDataRecord* dst);

} // namespace Brenvik
