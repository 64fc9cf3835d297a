#pragma once
// Byte order of the effects processor's records: one converter per record kind, either direction.
// Multi-byte fields are swapped, bytes and characters copied; the version that selects the payload
// layout is read from the host-order side. A version without layout converts the header only (the
// rest is copied). Source and destination may not overlap.

#include "ardelon_storage/ArdelonStorageRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Ardelon
{

void byteSwapPresetStorageContainer (const Preset_storage_container* source, Preset_storage_container* destination, bool sourceInHostOrder);
void byteSwapSettingsStorageContainer (const Settings_storage_container* source, Settings_storage_container* destination,
                                       bool sourceInHostOrder);
void byteSwapPresetList (const TlAsyncPresetList* source, TlAsyncPresetList* destination, bool sourceInHostOrder);
void byteSwapPresetName (const TlAsyncPresetName* source, TlAsyncPresetName* destination, bool sourceInHostOrder);

/** The standard reflected CRC-32 (polynomial 0xEDB88320); an initial value of 0 gives the common check
    value. */
std::uint32_t calculateCrc32 (std::uint32_t initial, const void* data, std::size_t length);

// Containers from received device-order bytes: copied into a zero-filled buffer of the record's
// size (longer input is cut) and converted to host order. Empty only when no memory is left.
std::shared_ptr<Preset_storage_container> makePresetStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<Settings_storage_container> makeSettingsStorageContainer (const void* deviceBytes, std::size_t size);
std::shared_ptr<TlAsyncPresetList> makePresetList (const void* deviceBytes, std::size_t size);

} // namespace Ardelon
