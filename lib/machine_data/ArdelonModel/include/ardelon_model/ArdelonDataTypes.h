#pragma once
// The effects processor's data types on the data port (numbers it shares with the drum machine's
// track records, which that instrument uses differently).

#include <cstdint>

namespace TlAsync
{
enum ArdelonDataType : std::uint8_t
{
    dtArdelonPreset = 3,
    dtArdelonPresetValue = 4,
    dtArdelonPresetName = 5,
    dtArdelonSettings = 6,
    dtArdelonSettingsValue = 7,
    dtArdelonPresetList = 8,
};
} // namespace TlAsync
