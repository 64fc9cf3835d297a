#pragma once
// The effects processor's records: the preset and settings containers as the device stores them
// (big-endian on the device, held in host order in memory), the preset list, and the flat host
// forms that the data objects read.

#include <cstddef>
#include <cstdint>

namespace Ardelon
{

constexpr std::uint32_t presetMagic = 0x5A414C50;   // "ZALP" read big-endian
constexpr std::uint32_t settingsMagic = 0x5A414C53; // "ZALS"
constexpr std::uint32_t newestPresetVersion = 3;
constexpr std::uint32_t newestSettingsVersion = 2;
constexpr std::size_t storageHeaderSize = 16;
constexpr std::size_t presetNameLength = 32;
constexpr std::size_t numPresetSlots = 128;

/** Total size of a preset container of a version (0 for a version without layout). */
constexpr std::size_t presetContainerSize (std::uint32_t version)
{
    return version == 0 ? 90 : version <= 2 ? 140 : version == 3 ? 142 : 0;
}

/** Total size of a settings container of a version (0 for a version without layout). */
constexpr std::size_t settingsContainerSize (std::uint32_t version) { return version <= 2 ? 116 + version : 0; }

#pragma pack(push, 1)

struct StorageHeader
{
    std::uint32_t magic;
    std::uint32_t size; // bytes after this field: total size minus 8
    std::uint32_t version;
    std::uint32_t crc; // CRC-32 of the big-endian image from offset 16 to the end
};

/** One preset. Version 3 holds 47 int16 values from offset 48, versions 1 and 2 hold 46, version 0
    42 signed bytes; the host buffer is always the 142 bytes of version 3. */
struct Preset_storage_container
{
    StorageHeader header;
    char name[presetNameLength]; // zero-padded; a 32-character name has no terminator
    std::int16_t values[47];
};

/** The device's global settings; the payload layout is the same for every version, later versions
    add bytes at its end. */
struct Settings_storage_container
{
    StorageHeader header;
    std::uint8_t payload[102];
};

/** A preset's name as it is written alone. */
struct TlAsyncPresetName
{
    char name[presetNameLength];
};

/** The names of the 128 stored presets, slot 0 first. */
struct TlAsyncPresetList
{
    char names[numPresetSlots][presetNameLength];
};

#pragma pack(pop)

/** The host form of one preset; value i belongs to the preset parameter of storage index i. */
struct preset_t
{
    char name[36];
    std::int16_t value[47];
};

/** The host form of the settings: int32 fields at the settings rows' storage offsets. */
struct settings_t
{
    std::int32_t active;                // 0
    std::int32_t activeAtStart;         // 4
    std::int32_t tempo;                 // 8
    std::int32_t preset;                // 12
    std::int32_t inputLevel;            // 16
    std::int32_t gateMode;              // 20
    std::int32_t analogIoMode;          // 24
    std::int32_t knobMode;              // 28
    std::int32_t turboSpeed;            // 32
    std::int32_t midiChannel;           // 36
    std::int32_t midiOutPortCfg;        // 40
    std::int32_t midiThruPortCfg;       // 44
    std::int32_t midiInputFilter;       // 48
    std::int32_t midiOutputFilter;      // 52
    std::int32_t midiEncoderOutputType; // 56
    std::int32_t midiSyncIn;            // 60
    std::int32_t midiSyncOut;           // 64
    std::int32_t midiProgramChangeIn;   // 68
    std::int32_t midiProgramChangeOut;  // 72
    std::int32_t midiParamInputEnabled; // 76
    std::int32_t noteInputEnabled;      // 80
    std::int32_t midiEncoderOutputConf; // 84
    std::int32_t controlA[8];           // 88: mode, CV zero, CV max, expression min, max, footswitch min, max, destination
    std::int32_t controlB[8];           // 120
    std::int32_t usbMode;               // 152
    char text[32];                      // 156: not bound to any parameter
    std::int32_t fxActiveOnChannels;    // 188
    std::int32_t inputChannels;         // 192
    std::int32_t outputChannels;        // 196
    std::int32_t usbToMain;             // 200
    std::int32_t fxOnUsbAudio;          // 204
    std::int32_t adc2Gain;              // 208
};

/** The int32 field of a settings row's storage offset; nullptr for an offset without one. */
const std::int32_t* settingsField (const settings_t& settings, std::int32_t storageOffset);
std::int32_t* settingsField (settings_t& settings, std::int32_t storageOffset);

static_assert (sizeof (StorageHeader) == 16);
static_assert (sizeof (Preset_storage_container) == 142);
static_assert (offsetof (Preset_storage_container, name) == 16);
static_assert (offsetof (Preset_storage_container, values) == 48);
static_assert (sizeof (Settings_storage_container) == 118);
static_assert (offsetof (Settings_storage_container, payload) == 16);
static_assert (sizeof (TlAsyncPresetName) == 32);
static_assert (sizeof (TlAsyncPresetList) == 4096);
static_assert (sizeof (preset_t) == 130);
static_assert (offsetof (preset_t, value) == 36);
static_assert (sizeof (settings_t) == 212);
static_assert (offsetof (settings_t, tempo) == 8);
static_assert (offsetof (settings_t, midiChannel) == 36);
static_assert (offsetof (settings_t, midiEncoderOutputConf) == 84);
static_assert (offsetof (settings_t, controlA) == 88);
static_assert (offsetof (settings_t, controlB) == 120);
static_assert (offsetof (settings_t, usbMode) == 152);
static_assert (offsetof (settings_t, text) == 156);
static_assert (offsetof (settings_t, fxActiveOnChannels) == 188);
static_assert (offsetof (settings_t, adc2Gain) == 208);

} // namespace Ardelon
