/*
 * Helpers for the storage tests that turn hex text into bytes and move containers between host
 * order and the device's byte image.
 */
#pragma once

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonStorageRecords.h"

#include "sim_ardelon/SimArdelonRecords.h"

#include <cstring>
#include <string>

namespace ardelontest
{
using Bytes = SimArdelon::Bytes;

inline Bytes fromHex (const std::string& hex)
{
    Bytes out;
    // Takes two digits per byte and ignores an odd last digit: "0A1" gives the single byte 10.
    // std::stoi throws if a pair does not start with a hex digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back (static_cast<std::uint8_t> (std::stoi (hex.substr (i, 2), nullptr, 16)));
    return out;
}

/** The device-order bytes of a host-order container. */
inline Bytes deviceBytes (const Ardelon::Preset_storage_container& host)
{
    // The returned image spans the whole struct, whatever version the header holds.
    Ardelon::Preset_storage_container device;
    Ardelon::byteSwapPresetStorageContainer (&host, &device, true);
    const auto* p = reinterpret_cast<const std::uint8_t*> (&device);
    return Bytes (p, p + sizeof device);
}

inline std::shared_ptr<Ardelon::Preset_storage_container> presetFrom (const Bytes& device)
{
    return Ardelon::makePresetStorageContainer (device.data(), device.size());
}

inline std::shared_ptr<Ardelon::Settings_storage_container> settingsFrom (const Bytes& device)
{
    return Ardelon::makeSettingsStorageContainer (device.data(), device.size());
}
} // namespace ardelontest
