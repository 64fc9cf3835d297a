#pragma once
// The effects processor's private data stream: 80-byte records framed by 0xE0 and 0xEF, the values
// the decoder keeps for the editor (status values, modulation values and ranges with their reset
// requests), the record assembler and the decoding of one record.

#include "plugin_base/PrivateDataAssembler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class SamplePublisher;

namespace Ardelon
{
constexpr int privateDataRecordSize = 80;
constexpr std::uint8_t privateDataStartMarker = 0xE0;
constexpr std::uint8_t privateDataEndMarker = 0xEF;
constexpr int numModulationSlots = 48;
constexpr int numStatusValues = 11;
constexpr int numModulationEntries = 8;
constexpr float privateDataFullScale = 32767.0f;

/** One record in host order. */
struct PrivateDataRecord
{
    struct ModulationEntry
    {
        std::uint8_t destination = 0; // 1 to 47; 0 an empty entry
        std::int16_t offset = 0;
    };

    std::uint8_t startMarker = 0;
    std::uint32_t counter = 0;
    std::int16_t envelopeFollower = 0; // 5
    std::int16_t envelope = 0;         // 7
    std::int16_t lfoOutput = 0;        // 9
    std::int16_t lfoPosition = 0;      // 11
    std::int16_t status13 = 0;
    std::int16_t status15 = 0;
    std::int16_t controlA1 = 0; // 17
    std::int16_t controlB1 = 0; // 19
    std::int16_t controlA2 = 0; // 21
    std::int16_t controlB2 = 0; // 23
    std::int8_t flags = 0;      // 25: bit 0 envelope trigger
    std::array<ModulationEntry, numModulationEntries> modulation {};
    std::uint8_t endMarker = 0; // 79
};

/** The record of 80 wire bytes (big-endian) in host order: 32- and 16-bit fields swapped, single bytes
    copied; bytes 50 to 78 are not used. */
void byteSwapPrivateDataRecord (const std::uint8_t* wire, PrivateDataRecord& record) noexcept;

/** What the decoder writes and the editor reads, each value atomic. */
class PrivateDataValues
{
public:
    struct Range
    {
        float minimum = 0.0f, maximum = 0.0f;
    };

    PrivateDataValues() { clear(); }
    void clear() noexcept;

    /** Status value i (0 to 10); 0 outside. */
    std::int16_t getStatus (int i) const noexcept;
    /** The control inputs' state in the status values: port 0 is A, 1 is B. Whether the port's
        footswitch is pressed (bit 3 of the flags for A, bit 2 for B; bit 0 is the envelope trigger). */
    bool isFootswitchPressed (int port) const noexcept;
    /** The port's first (CV and expression) or second level (which 0 or 1), -32768 to 32767; 0 for an
        unknown port or level. */
    std::int16_t getControlLevel (int port, int which) const noexcept;
    /** Modulation value of destination d (0 to 47); 0 outside. */
    float getModulation (int d) const noexcept;
    /** Smallest and largest modulation of destination d since its last reset; {0, 0} outside. */
    Range getRange (int d) const noexcept;
    /** Asks the decoder to start destination d's range anew (editor). */
    void requestRangeReset (int d) noexcept;

    /** Applies one record that passed the end-marker check: status values, modulation entries, then
        every slot's range (decoder thread). */
    void apply (const PrivateDataRecord& record) noexcept;

private:
    static std::uint64_t pack (Range r) noexcept;
    static Range unpack (std::uint64_t word) noexcept;

    std::array<std::atomic<std::int16_t>, numStatusValues> status;
    std::array<std::atomic<float>, numModulationSlots> modulation;
    std::array<std::atomic<std::uint64_t>, numModulationSlots> ranges;
    std::array<std::atomic<std::uint8_t>, numModulationSlots> resetRequests;
};

/** The shared framing of the instruments' private data. */
using PrivateDataAssembler = ::PrivateDataAssembler;
static_assert (PrivateDataAssembler::recordSize == privateDataRecordSize, "one record size");

/** Decodes one host-order record: false, changing nothing, when its end marker is wrong. Otherwise
    the values are applied and four one-sample blocks go to the publisher (when given) as direction 2,
    bus 0: envelope, follower, trigger and LFO output, each times gain. counter follows the record's. */
bool decodePrivateDataRecord (const PrivateDataRecord& record, PrivateDataValues& values, SamplePublisher* publisher, float gain,
                              std::uint32_t& counter) noexcept;
} // namespace Ardelon
