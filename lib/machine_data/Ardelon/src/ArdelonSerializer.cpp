/*
 * Converts presets and settings between the host's structs and versioned storage containers.
 * Containers are held in host byte order, but their checksum covers the device-order image, so the
 * test methods swap a copy back before summing it. Both read methods run their test first, build
 * the result in a local and assign it at the end, which leaves the caller's struct untouched on
 * failure. Preset values are placed by the position rule of their version, settings by one field
 * table plus two bytes that depend on the version.
 */
#include "ardelon_storage/ArdelonSerializer.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <array>
#include <cstring>

namespace Ardelon
{

namespace
{
constexpr int notStored = -1; // the value takes its definition's default

// Position of each storage index in a version 3 container: the control inputs sit before the
// second envelope and LFO destinations.
constexpr std::array<int, numPresetValues> version3Positions { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                                               32, 33, 34, 43, 44, 45, 46, 35, 36, 37, 38, 39, 40, 41, 42 };

// Version 2 lacks the filter pan (index 14); everything after it sits one position earlier.
constexpr int version2Position (std::size_t index)
{
    // The gap comes on top of the version 3 reordering: index 15 is at 14, index 35 at 43 - 1 = 42
    // and index 39 at 35 - 1 = 34. Index 14 must be caught before the table is used, or it would
    // read position 13, which belongs to index 13.
    return index < 14 ? static_cast<int> (index) : index == 14 ? notStored : version3Positions[index] - 1;
}

// Version 1 (and version 0, one byte per position) also lacks indexes 35 to 46.
constexpr int version1Position (std::size_t index)
{
    // Indexes 15 to 34 keep their order here, so no table is needed: index 34 is at 33, the last
    // position read.
    return index < 14 ? static_cast<int> (index) : (index == 14 || index >= 35) ? notStored : static_cast<int> (index) - 1;
}

std::int16_t defaultOf (std::size_t storageIndex)
{
    return static_cast<std::int16_t> (getParameter (parameterIdMap.at (static_cast<std::int32_t> (storageIndex))).getRange().defaultValue);
}

// Copies a name up to its first zero byte, at most `limit` bytes, into a zeroed field.
void copyName (char* to, std::size_t toSize, const char* from, std::size_t limit)
{
    std::memset (to, 0, toSize);
    const auto n = strnlen (from, limit);
    // A name of toSize bytes or more fills the field with no zero byte after it, so readers must
    // stop at the field's size.
    std::memcpy (to, from, n < toSize ? n : toSize);
}

int testHeader (const StorageHeader& header, std::uint32_t magic, std::uint32_t newest)
{
    if (header.magic != magic)
        return storageBadMagic;
    if (header.version > newest)
        return storageVersionTooNew;
    return storageSound;
}

// One settings field: where it is in the payload, its width and the storage offset it lands on.
struct SettingsField
{
    std::size_t payloadOffset;
    std::size_t width;
    std::int32_t storageOffset;
};

// The payload is packed, so a two-byte field may start at an odd offset: the tempo takes bytes 3
// and 4 and goes to storage offset 8. Bytes 37 to 40 and 57 to 60 have no row and are skipped.
constexpr SettingsField settingsFields[] = {
    { 0, 1, 0 },    { 1, 1, 188 },  { 2, 1, 12 },   { 3, 2, 8 },    { 5, 1, 32 },   { 6, 1, 36 },   { 7, 1, 40 },   { 8, 1, 44 },
    { 9, 1, 48 },   { 10, 1, 52 },  { 11, 1, 56 },  { 12, 1, 60 },  { 13, 1, 64 },  { 14, 1, 68 },  { 15, 1, 72 },  { 16, 1, 76 },
    { 17, 1, 80 },  { 18, 1, 84 },  { 19, 1, 16 },  { 20, 1, 20 },  { 21, 2, 88 },  { 23, 2, 92 },  { 25, 2, 96 },  { 27, 2, 100 },
    { 29, 2, 104 }, { 31, 2, 108 }, { 33, 2, 112 }, { 35, 2, 116 }, { 41, 2, 120 }, { 43, 2, 124 }, { 45, 2, 128 }, { 47, 2, 132 },
    { 49, 2, 136 }, { 51, 2, 140 }, { 53, 2, 144 }, { 55, 2, 148 }, { 61, 1, 4 },   { 62, 1, 24 },  { 63, 1, 28 },  { 64, 1, 152 },
    { 97, 1, 192 }, { 98, 1, 196 }, { 99, 1, 200 },
};
constexpr std::size_t settingsTextOffset = 65;
constexpr std::int32_t fxOnUsbAudioOffset = 204; // versions 1 and 2
constexpr std::int32_t adc2GainOffset = 208;     // version 2

// The settings row of a storage offset (the offsets are twice the storage indices).
const Parameter* settingsRow (std::int32_t storageOffset)
{
    // The group is compared too because preset and settings rows both number their storage from
    // zero and can share an offset.
    for (const auto& row : parameterTable)
        if (row.getGroup() == groupSettings && row.getStorageOffset() == storageOffset)
            return &row;
    return nullptr;
}
} // namespace

// Returns null for an offset that is negative, not a multiple of 4, past the struct or inside the
// text; 188, the first after the text, is accepted again. The cast treats the addressed bytes as a
// 32-bit integer, so a member reached this way must be one.
const std::int32_t* settingsField (const settings_t& settings, std::int32_t storageOffset)
{
    if (storageOffset < 0 || storageOffset % 4 != 0 || storageOffset + 4 > static_cast<std::int32_t> (sizeof (settings_t)) ||
        (storageOffset >= static_cast<std::int32_t> (offsetof (settings_t, text)) && storageOffset < 188))
        return nullptr;
    return reinterpret_cast<const std::int32_t*> (reinterpret_cast<const char*> (&settings) + storageOffset);
}

std::int32_t* settingsField (settings_t& settings, std::int32_t storageOffset)
{
    return const_cast<std::int32_t*> (settingsField (static_cast<const settings_t&> (settings), storageOffset));
}

// Returns the first failure of header, size and checksum. The size must be settled before the
// checksum, because the header's size sets how many bytes are summed.
int Serializer::test (const Preset_storage_container& container)
{
    if (const auto code = testHeader (container.header, presetMagic, newestPresetVersion); code != storageSound)
        return code;
    Preset_storage_container device;
    byteSwapPresetStorageContainer (&container, &device, true);
    // The size field leaves out the container's first 8 bytes. testHeader has already bounded the
    // version used for this lookup.
    if (std::size_t (container.header.size) + 8 != presetContainerSize (container.header.version))
        return storageBadSize;
    const auto* image = reinterpret_cast<const std::uint8_t*> (&device);
    if (calculateCrc32 (0, image + storageHeaderSize, container.header.size - 8) != container.header.crc)
        return storageBadCrc;
    return storageSound;
}

int Serializer::readPreset (preset_t& preset, const Preset_storage_container& container)
{
    if (const auto code = test (container); code != storageSound)
        return code;
    preset_t read {};
    copyName (read.name, sizeof read.name, container.name, presetNameLength);
    const auto version = container.header.version;
    const auto* bytes = reinterpret_cast<const std::int8_t*> (container.values); // version 0: one byte per position
    for (std::size_t i = 1; i < numPresetValues; ++i)
    {
        // Versions 0 and 1 share one layout and differ in the width of a value. A version 0 byte
        // becomes the high byte: 64 reads as 64 * 256 = 16384, and -128 as -32768, which still
        // fits 16 bits.
        const int position = version == 3 ? version3Positions[i] : version == 2 ? version2Position (i) : version1Position (i);
        if (position == notStored)
            read.value[i] = defaultOf (i);
        else if (version == 0)
            read.value[i] = static_cast<std::int16_t> (bytes[position] * 256);
        else
            read.value[i] = container.values[position];
    }
    preset = read;
    return storageSound;
}

// Replaces the whole container, so nothing of its old content survives, and leaves it in host
// order. Position 0 stays zero because the loop starts at index 1.
void Serializer::writePreset (const preset_t& preset, Preset_storage_container& container)
{
    Preset_storage_container written {};
    written.header.magic = presetMagic;
    written.header.size = static_cast<std::uint32_t> (presetContainerSize (3) - 8);
    written.header.version = 3;
    copyName (written.name, sizeof written.name, preset.name, presetNameLength);
    for (std::size_t i = 1; i < numPresetValues; ++i)
        written.values[version3Positions[i]] = preset.value[i];
    // The checksum comes after the name and values are in place and is taken over a device-order
    // copy, as test does, then stored in the host-order header.
    Preset_storage_container device;
    byteSwapPresetStorageContainer (&written, &device, true);
    written.header.crc = calculateCrc32 (0, reinterpret_cast<const std::uint8_t*> (&device) + storageHeaderSize,
                                         presetContainerSize (3) - storageHeaderSize);
    container = written;
}

int Serializer::testSettings (const Settings_storage_container& container)
{
    if (const auto code = testHeader (container.header, settingsMagic, newestSettingsVersion); code != storageSound)
        return code;
    const auto total = std::size_t (container.header.size) + 8;
    // Any of the three totals passes for any version.
    if (total < settingsContainerSize (0) || total > settingsContainerSize (2))
        return storageBadSize;
    Settings_storage_container device;
    byteSwapSettingsStorageContainer (&container, &device, true);
    const auto* image = reinterpret_cast<const std::uint8_t*> (&device);
    if (calculateCrc32 (0, image + storageHeaderSize, container.header.size - 8) != container.header.crc)
        return storageBadCrc;
    return storageSound;
}

int Serializer::readSettings (settings_t& settings, const Settings_storage_container& container)
{
    if (const auto code = testSettings (container); code != storageSound)
        return code;
    settings_t read {};
    const auto* p = container.payload;
    for (const auto& f : settingsFields)
    {
        // One-byte fields are signed: 0xFF reads as -1.
        std::int32_t value = 0;
        if (f.width == 1)
            value = static_cast<std::int8_t> (p[f.payloadOffset]);
        else
        {
            // Copied bytewise because the word may start at an odd address.
            std::uint16_t word = 0;
            std::memcpy (&word, p + f.payloadOffset, 2); // swapped into host order with the container
            // Read as signed, a tempo of 36000 would become 36000 - 65536 = -29536.
            const auto* row = settingsRow (f.storageOffset);
            // A row that may be negative holds a signed word; the others (the tempo up to 36000) not.
            value = row != nullptr && row->getRange().min < 0 ? static_cast<std::int16_t> (word) : static_cast<std::int32_t> (word);
        }
        *settingsField (read, f.storageOffset) = value;
    }
    if (read.tempo < 3600)
        read.tempo = 3600;
    if (read.preset < -1)
        read.preset = -1;
    copyName (read.text, sizeof read.text, reinterpret_cast<const char*> (p + settingsTextOffset), sizeof read.text);
    const auto version = container.header.version;
    // Version 0 has no byte 100. Its default comes straight from the row pointer, so the table
    // must keep a settings row for this offset.
    if (version >= 1)
        *settingsField (read, fxOnUsbAudioOffset) = static_cast<std::int8_t> (p[100]);
    else
        *settingsField (read, fxOnUsbAudioOffset) = settingsRow (fxOnUsbAudioOffset)->getRange().defaultValue;
    // Below version 2 the field keeps the zero that the local started with.
    if (version >= 2)
        *settingsField (read, adc2GainOffset) = static_cast<std::int8_t> (p[101]);
    settings = read;
    return storageSound;
}

// Decodes the container and calls the client within this call. A null or rejected container ends
// silently, without a callback.
void Serializer::readSettingsContainer (const std::shared_ptr<const Settings_storage_container>& container) const
{
    if (container == nullptr)
        return;
    settings_t settings {};
    if (readSettings (settings, *container) == storageSound && client != nullptr)
        client->handleResult (settings);
}

} // namespace Ardelon
