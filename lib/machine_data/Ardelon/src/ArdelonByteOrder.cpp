/*
 * Converts storage records between device and host byte order and computes CRC-32 checksums. The
 * make functions copy received bytes into a zeroed record and, for presets and settings, swap that
 * into a second record that they hand back; preset lists come back as copied. Each preset or
 * settings swap copies the whole record, reverses the header words and then, if the version has a
 * known layout, the 16-bit fields. It works in both directions, so the caller says whether the
 * source is the readable side.
 */
#include "ardelon_storage/ArdelonByteOrder.h"

#include "zandorix/ByteOrder.h"

#include <array>
#include <cstring>
#include <new>

namespace Ardelon
{

namespace
{
void swapHeader (const StorageHeader& source, StorageHeader& destination)
{
    destination.magic = Zandorix::byteSwap32 (source.magic);
    destination.size = Zandorix::byteSwap32 (source.size);
    destination.version = Zandorix::byteSwap32 (source.version);
    destination.crc = Zandorix::byteSwap32 (source.crc);
}

void swap16At (const std::uint8_t* source, std::uint8_t* destination)
{
    // Source and destination must be different memory: in place, this write would destroy the byte
    // that the next line reads.
    destination[0] = source[1];
    destination[1] = source[0];
}

// Payload offsets of the settings' 16-bit fields: the tempo and the two control input blocks.
constexpr std::array<std::size_t, 21> settingsWords { 3, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59 };

// A short message leaves the rest of the record zero, a long one is cut at the record's size, and
// null bytes give an all-zero record. The result is null when the record can't be allocated.
template <typename Record>
std::shared_ptr<Record> zeroFilledCopy (const void* bytes, std::size_t size)
{
    std::shared_ptr<Record> record (new (std::nothrow) Record {});
    if (record != nullptr && bytes != nullptr)
        std::memcpy (record.get(), bytes, size < sizeof (Record) ? size : sizeof (Record));
    return record;
}

const std::array<std::uint32_t, 256>& crcTable()
{
    static const auto table = []
    {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            // One round per bit: the reflected CRC-32 polynomial is folded in whenever a 1 is
            // shifted out.
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}
} // namespace

void byteSwapPresetStorageContainer (const Preset_storage_container* source, Preset_storage_container* destination, bool sourceInHostOrder)
{
    std::memcpy (destination, source, sizeof (Preset_storage_container));
    swapHeader (source->header, destination->header);
    // The version is readable on one side only: in the source when it is in host order, otherwise
    // in the header just swapped. Reading the other side would turn version 3 into 0x03000000.
    const auto version = sourceInHostOrder ? source->header.version : destination->header.version;
    if (version == 0 || version > newestPresetVersion)
        return; // version 0 is bytes only; a newer version has no layout
    // Version 3 has 47 values, so 94 bytes are swapped; the other accepted versions stop after 92.
    const std::size_t count = version == 3 ? 47 : 46;
    const auto* from = reinterpret_cast<const std::uint8_t*> (source->values);
    auto* to = reinterpret_cast<std::uint8_t*> (destination->values);
    for (std::size_t i = 0; i < count; ++i)
        swap16At (from + 2 * i, to + 2 * i);
}

void byteSwapSettingsStorageContainer (const Settings_storage_container* source, Settings_storage_container* destination,
                                       bool sourceInHostOrder)
{
    std::memcpy (destination, source, sizeof (Settings_storage_container));
    swapHeader (source->header, destination->header);
    const auto version = sourceInHostOrder ? source->header.version : destination->header.version;
    if (version > newestSettingsVersion)
        return;
    // Version 0 is swapped here too, unlike in a preset. The offsets are odd, so the fields are
    // handled as byte pairs and not as aligned 16-bit words.
    for (const auto at : settingsWords)
        swap16At (source->payload + at, destination->payload + at);
}

void byteSwapPresetList (const TlAsyncPresetList* source, TlAsyncPresetList* destination, bool)
{
    std::memcpy (destination, source, sizeof (TlAsyncPresetList));
}

void byteSwapPresetName (const TlAsyncPresetName* source, TlAsyncPresetName* destination, bool)
{
    std::memcpy (destination, source, sizeof (TlAsyncPresetName));
}

std::uint32_t calculateCrc32 (std::uint32_t initial, const void* data, std::size_t length)
{
    const auto& table = crcTable();
    const auto* p = static_cast<const std::uint8_t*> (data);
    // Inverting on entry and on exit lets one block's result be passed as the initial value for
    // the next; the first block starts from 0. A length of 0 returns the initial value unchanged.
    std::uint32_t crc = ~initial;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::shared_ptr<Preset_storage_container> makePresetStorageContainer (const void* deviceBytes, std::size_t size)
{
    const auto received = zeroFilledCopy<Preset_storage_container> (deviceBytes, size);
    auto host = zeroFilledCopy<Preset_storage_container> (nullptr, 0);
    if (received == nullptr || host == nullptr)
        return {};
    byteSwapPresetStorageContainer (received.get(), host.get(), false);
    return host;
}

std::shared_ptr<Settings_storage_container> makeSettingsStorageContainer (const void* deviceBytes, std::size_t size)
{
    const auto received = zeroFilledCopy<Settings_storage_container> (deviceBytes, size);
    auto host = zeroFilledCopy<Settings_storage_container> (nullptr, 0);
    if (received == nullptr || host == nullptr)
        return {};
    byteSwapSettingsStorageContainer (received.get(), host.get(), false);
    return host;
}

std::shared_ptr<TlAsyncPresetList> makePresetList (const void* deviceBytes, std::size_t size)
{
    return zeroFilledCopy<TlAsyncPresetList> (deviceBytes, size);
}

} // namespace Ardelon
