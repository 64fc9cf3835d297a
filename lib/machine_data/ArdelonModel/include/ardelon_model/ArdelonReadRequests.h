#pragma once
// The effects processor's typed reads: each answer is copied into a zero-filled buffer of its
// record's size (a longer one is cut) and converted from the instrument's byte order.

#include "messagedispatchers/InterfaceHelpers.h"

#include "ardelon_storage/ArdelonByteOrder.h"

#include "ardelon_model/ArdelonDataTypes.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <algorithm>

template <>
struct ReadRequestTraits<Ardelon::Preset_storage_container>
{
    static constexpr uint8_t dataType = TlAsync::dtArdelonPreset;
    static std::shared_ptr<Ardelon::Preset_storage_container> decode (const uint8_t* data, int length)
    {
        return Ardelon::makePresetStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Ardelon::Settings_storage_container>
{
    static constexpr uint8_t dataType = TlAsync::dtArdelonSettings;
    static std::shared_ptr<Ardelon::Settings_storage_container> decode (const uint8_t* data, int length)
    {
        return Ardelon::makeSettingsStorageContainer (data, static_cast<size_t> (std::max (0, length)));
    }
};

template <>
struct ReadRequestTraits<Ardelon::TlAsyncPresetList>
{
    static constexpr uint8_t dataType = TlAsync::dtArdelonPresetList;
    static std::shared_ptr<Ardelon::TlAsyncPresetList> decode (const uint8_t* data, int length)
    {
        return Ardelon::makePresetList (data, static_cast<size_t> (std::max (0, length)));
    }
};
