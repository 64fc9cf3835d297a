#pragma once

// Records of the simulated effects processor in the device's (big-endian) byte order, written field
// by field from the record layouts, apart from the editor's storage code, so that a fault in its
// converters is not mirrored here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SimArdelon
{

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t numPresetValues = 47;
constexpr std::size_t numSlots = 128;

/** A preset by storage index (the index of a value in the editor's preset record). */
struct Preset
{
    std::string name;                                   // at most 32 bytes are written
    std::array<std::int16_t, numPresetValues> value {}; // index 0 is written as 0
    std::uint8_t filler = 0xA5;                         // fills positions a version carries but nobody reads
};

/** The settings, field by field as the payload holds them. */
struct Settings
{
    std::int8_t active = 0;
    std::int8_t fxActiveOnChannels = 0;
    std::int8_t presetSlot = -1;
    std::uint16_t tempo = 14400;
    std::int8_t turboSpeed = 0;
    std::int8_t midiChannel = 0;
    std::int8_t midiOutPortCfg = 0;
    std::int8_t midiThruPortCfg = 0;
    std::int8_t midiInputFilter = 3;
    std::int8_t midiOutputFilter = 3;
    std::int8_t midiEncoderOutputType = 1;
    std::int8_t midiSyncIn = 0;
    std::int8_t midiSyncOut = 0;
    std::int8_t midiProgramChangeIn = 0;
    std::int8_t midiProgramChangeOut = 0;
    std::int8_t midiParamInputEnabled = 0;
    std::int8_t noteInputEnabled = 0;
    std::int8_t midiEncoderOutputConf = 0;
    std::int8_t inputLevel = 2;
    std::int8_t gateMode = 0;
    // Per control input: mode, CV zero, CV max, expression min, max, footswitch min, max, destination,
    // then two words nobody reads.
    std::array<std::int16_t, 10> controlA { 0, 0, 5000, 0, 5000, 0, 5000, 0, 0x1234, 0x5678 };
    std::array<std::int16_t, 10> controlB { 0, 0, 5000, 0, 5000, 0, 5000, 0, 0x1234, 0x5678 };
    std::int8_t activeAtStart = 1;
    std::int8_t analogIoMode = 0;
    std::int8_t knobMode = 0;
    std::int8_t usbMode = 1;
    std::string text; // at most 32 bytes
    std::int8_t inputChannels = 2;
    std::int8_t outputChannels = 2;
    std::int8_t usbToMain = 0;
    std::int8_t fxOnUsbAudio = 0; // versions 1 and 2
    std::int8_t adc2Gain = 0;     // version 2
};

/** Total size of a preset record of a version (0 to 3), of a settings record (0 to 2). */
std::size_t presetRecordSize (std::uint32_t version);
std::size_t settingsRecordSize (std::uint32_t version);

/** Where a version keeps a storage index: the 16-bit position (versions 1 to 3) or the byte offset
    in the record (version 0); -1 where the version has no place for it. */
int presetPosition (std::uint32_t version, std::size_t storageIndex);

Bytes presetRecord (const Preset& preset, std::uint32_t version);
Bytes settingsRecord (const Settings& settings, std::uint32_t version);
/** The preset list: 32 bytes per slot, names cut to 32 bytes and zero-padded. */
Bytes presetList (const std::array<std::string, numSlots>& names);

/** A preset whose every value differs from the others and whose bytes are not symmetric. */
Preset distinctPreset (const std::string& name = "DISTINCT");
/** Random contents from a seed: any 16-bit values and a name of 0 to 32 printable characters. */
Preset randomPreset (std::uint32_t seed);
Settings randomSettings (std::uint32_t seed);

/** The bitwise CRC-32 (reflected, polynomial 0xEDB88320) of the simulator. */
std::uint32_t crc32 (const std::uint8_t* data, std::size_t length);

/** Ways to break a record, each failing one check of the editor. */
enum class Fault
{
    badMagic,
    badSize,          // the size field one too large
    version4,         // the version field 4 (the CRC still matches)
    littleEndianCrc,  // the CRC computed over the record's values in little-endian order
    changedValueByte, // a byte of the values changed after the CRC
    changedNameByte,  // a byte of the name changed after the CRC
    shortRecord,      // the record without its last 10 bytes
    longRecord,       // 40 more bytes after the record
};
/** The record (a preset or settings record as made above) broken in one way. */
Bytes breakRecord (Bytes record, Fault fault);

/** Rewrites the record's CRC field from its bytes (after a test changed them on purpose). */
void resealRecord (Bytes& record);

} // namespace SimArdelon
