#pragma once

// Conversion between the FM synthesizer's big-endian records and host order, as layout tables of
// the shared byte order engine. A conversion swaps the 16- and 32-bit fields a layout names and
// copies its byte fields; what a layout leaves out stays as it is in the destination. Each
// converter serves both directions and never reads a version word: the version dispatch below
// chooses the layout.

#include "faltrum_storage/FaltrumStorageRecords.h"
#include "storage_common/ByteOrderLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Faltrum
{

constexpr std::uint32_t newestKitVersion = 7;
constexpr std::uint32_t newestSoundVersion = 4;
constexpr std::size_t soundSetupRecordSize = 119;
constexpr std::size_t controllerRecordSize = 82;

/** Bytes of a sound of a version (283, 283, 282, 282, 302); 0 for a version that does not exist. */
std::size_t soundSize (std::uint32_t version);

namespace byteOrder
{
using ::byteOrder::layout_t;

/** The layout of a version; nullptr for a version that does not exist. */
const layout_t* soundLayout (std::uint32_t version);
const layout_t* kitLayout (std::uint32_t version);
const layout_t* fxSetupLayout (std::uint32_t version); // the drum machine's track parameter block

extern const layout_t modEntryLayout;
extern const layout_t midiTrackLayout;
extern const layout_t voiceConfigLayout;
extern const layout_t macroBlockLayout;
extern const layout_t projectSettingsLayout;
extern const layout_t soundSetupLayout;
extern const layout_t controllerRecordLayout;
} // namespace byteOrder

soundStorage_v4_t* byteSwapSoundStorage_v4 (const soundStorage_v4_t* src, soundStorage_v4_t* dst);
kitStorage_v7_t* byteSwapKitStorage_v7 (const kitStorage_v7_t* src, kitStorage_v7_t* dst);
midiTrackStorage_t* byteSwapMidiTrack (const midiTrackStorage_t* src, midiTrackStorage_t* dst);
kitVoiceConfigStorage_t* byteSwapKitVoiceConfig (const kitVoiceConfigStorage_t* src, kitVoiceConfigStorage_t* dst);
projectSettingsStorage_v5_t* byteSwapProjectSettings_v5 (const projectSettingsStorage_v5_t* src, projectSettingsStorage_v5_t* dst);
/** The 119-byte sound setup record and the 82-byte controller record (both raw buffers). */
void* byteSwapSoundSetupRecord (const void* src, void* dst);
void* byteSwapControllerRecord (const void* src, void* dst);

// Version dispatch: received bytes (any length; missing bytes read as zeros, extra ones are not
// read) into a new zeroed host-order container, converted as its version word says. A version
// without a layout converts only the version word (and a sound's magic).
std::unique_ptr<kitStorageContainer_t> makeKitStorageContainer (const void* deviceBytes, std::size_t size);
std::unique_ptr<soundStorageContainer_t> makeSoundStorageContainer (const void* deviceBytes, std::size_t size);
std::unique_ptr<fxSetupStorageContainer_t> makeFxSetupStorageContainer (const void* deviceBytes, std::size_t size);
std::unique_ptr<kitVoiceConfigStorage_t> makeKitVoiceConfig (const void* deviceBytes, std::size_t size);

} // namespace Faltrum
