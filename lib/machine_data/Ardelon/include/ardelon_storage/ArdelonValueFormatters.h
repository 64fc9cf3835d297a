#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace Ardelon
{

/** Writes the text of a raw value into a buffer of the given length, never beyond it. */
using ParameterFormatter = std::function<void (char* buffer, std::size_t length, std::int32_t value)>;
/** Whether a raw value is legal for a parameter. */
using ParameterValidator = std::function<bool (std::int32_t value)>;

/** A fixed list of the device's value texts. */
struct ValueList
{
    const char* const* entries;
    std::size_t size;

    /** The entry at the index, or nullptr outside the list. */
    constexpr const char* at (std::int64_t index) const
    {
        return index >= 0 && static_cast<std::uint64_t> (index) < size ? entries[index] : nullptr;
    }
};

namespace lists
{
#define ARDELON_LIST(name, ...)                                     \
    inline constexpr const char* name##Entries[] = { __VA_ARGS__ }; \
    inline constexpr ValueList name { name##Entries, sizeof (name##Entries) / sizeof (name##Entries[0]) };

ARDELON_LIST (circuitTypes, "CB", "SA", "EN", "MD", "RC", "CD", "RF", "HG")
ARDELON_LIST (filterTypes, "OFF", "LP2", "OFF", "LP1", "OFF", "BP", "OFF", "HP1", "OFF", "HP2", "OFF", "BS", "OFF", "PK")
ARDELON_LIST (lfoWaveforms, "TRI", "SIN", "SQR", "SAW", "EXP", "RAMP", "RND")
// The first twelve begin with the Latin-1 multiplication sign, one byte (octal 327: an octal escape
// ends after three digits, so the number that follows is not taken into it).
ARDELON_LIST (lfoMultipliers, "\3271", "\3272", "\3274", "\3278", "\32716", "\32732", "\32764", "\327128", "\327256", "\327512", "\3271k",
              "\3272k", "1", "2", "4", "8", "16", "32", "64", "128", "256", "512", "1k", "2k")
ARDELON_LIST (lfoModes, "FREE", "TRIG", "HOLD", "ONE", "HALF")
ARDELON_LIST (fxChannels, "L+R", "L", "R")
ARDELON_LIST (inputSensitivities, "Low", "Medium", "High", "Max")
ARDELON_LIST (gateModes, "MONO", "STEREO")
ARDELON_LIST (inOutModes, "AUTO", "IN+OUT", "IN", "OUT", "OFF")
ARDELON_LIST (knobModes, "CATCH", "JUMP")
ARDELON_LIST (turboSpeeds, "AUTO", "x1.00", "x2.00", "x3.33", "x4.00", "x5.00", "x6.66", "x8.00", "x10.0", "x13.3", "x16.0", "x20.0")
ARDELON_LIST (midiChannels, "OFF", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8", "CH9", "CH10", "CH11", "CH12", "CH13", "CH14",
              "CH15", "CH16")
ARDELON_LIST (midiPortFunctions, "MIDI", "DIN24", "DIN48")
ARDELON_LIST (midiRoutes, "NONE", "MIDI", "USB", "MIDI+USB")
ARDELON_LIST (parameterOutputModes, "NRPN", "CC")
ARDELON_LIST (encoderDestinations, "INT", "INT+EXT")
ARDELON_LIST (controlModes, "OFF", "CV", "EXPR", "FOOTSW")
ARDELON_LIST (footswitchDestinations, "OFF", "TEMPO", "ACTIVE", "PRESET +", "PRESET -", "ENV TRIG")
ARDELON_LIST (usbModes, "TANDEMLINK", "USB MIDI", "USB AUDIO/MIDI")
ARDELON_LIST (usbToMainGains, "0dB", "+6dB", "+12dB", "+18dB")
ARDELON_LIST (fxOnUsbAudioModes, "OUT", "IN", "OFF")
ARDELON_LIST (adcGains, "0dB", "+6dB", "+12dB", "+18dB", "+24dB", "+30dB")
ARDELON_LIST (usbChannelCounts, "OFF", "2 CH", "4 CH")

#undef ARDELON_LIST
} // namespace lists

/** Storage indices a destination parameter may target, in table order. */
struct DestinationSet
{
    std::array<std::int32_t, 47> members {};
    std::size_t size = 0;

    constexpr bool contains (std::int64_t storageIndex) const
    {
        for (std::size_t i = 0; i < size; ++i)
            if (members[i] == storageIndex)
                return true;
        return false;
    }
};

/** The three modulation destination sets, derived from the table's destination flags. */
const DestinationSet& lfoDestinations();
const DestinationSet& envDestinations();
const DestinationSet& controlInDestinations();

// Formatters. Division and remainder truncate toward zero.

/** "%d" of (value - offset) / divisor (Q256, Q120, Q1; B256 and B128 with offset 16384). */
struct QuotientText
{
    std::int32_t divisor;
    std::int32_t offset = 0;
    void operator() (char* buffer, std::size_t length, std::int32_t value) const;
};

/** Two decimals of (value - offset) in units of `unit` (H256; HB256 and HB128 with offset 16384). */
struct HundredthsText
{
    std::int32_t unit;
    std::int32_t offset = 0;
    void operator() (char* buffer, std::size_t length, std::int32_t value) const;
};

/** The list entry at value / divisor + shift (an index outside the list writes an empty text). */
struct ListText
{
    const ValueList* list;
    std::int32_t divisor = 1;
    std::int32_t shift = 0;
    void operator() (char* buffer, std::size_t length, std::int32_t value) const;
};

/** "F" for 0, "T" for any other value. */
struct ToggleText
{
    void operator() (char* buffer, std::size_t length, std::int32_t value) const;
};

/** The name of the preset parameter whose storage index is value / 256 (findParameterName). */
struct DestinationNameText
{
    void operator() (char* buffer, std::size_t length, std::int32_t value) const;
};

// Validators

/** min <= value <= max, as the unsigned difference, so that negative minimums are exact. */
struct RangeCheck
{
    std::int32_t min;
    std::int32_t max;
    bool operator() (std::int32_t value) const
    {
        return static_cast<std::uint32_t> (value) - static_cast<std::uint32_t> (min) <=
               static_cast<std::uint32_t> (max) - static_cast<std::uint32_t> (min);
    }
};

/** Every value. */
struct AnyValue
{
    bool operator() (std::int32_t) const { return true; }
};

/** value / 256 is a member of the set. */
struct DestinationCheck
{
    const DestinationSet& (*set)();
    bool operator() (std::int32_t value) const { return set().contains (value / 256); }
};

} // namespace Ardelon
