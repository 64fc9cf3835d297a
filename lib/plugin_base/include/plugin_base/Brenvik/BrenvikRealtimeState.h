#pragma once
// The sampler's realtime display state, decoded from the instrument's private data records: play
// positions, LFO display values, the compressor's gain reduction, trig levels and per track the
// modulation of each of the 48 sound parameters with its lowest and highest value since the last
// read. One writer (the decoder thread); readers on any thread; every element atomic.

#include "plugin_base/PrivateDataAssembler.h"

#include "brenvik_storage/BrenvikStorageRecords.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Brenvik
{
/** One track's modulation state, indexed by the device sound parameter number 0..47. */
struct RealtimeTrackData
{
    static constexpr int numParameters = 48;

    struct Range
    {
        float low = 0.0f, high = 0.0f;
        bool operator== (const Range& o) const noexcept { return low == o.low && high == o.high; }
    };

    RealtimeTrackData() { clear(); }
    void clear() noexcept;

    /** The current modulation of parameter p (−1..1); 0 outside 0..47. */
    float getModulation (int p) const noexcept;
    /** The pair of parameter p as it stands, without a reset; {0, 0} outside 0..47. */
    Range peekRange (int p) const noexcept;
    /** Reader's step: the pair of parameter p, and its reset flag set in the same exchange so the
        decoder starts the pair anew; {0, 0} outside 0..47. */
    Range readRange (int p) noexcept;

    static std::uint64_t pack (Range r) noexcept;
    static Range unpack (std::uint64_t word) noexcept;

    std::array<std::atomic<float>, numParameters> modulation;
    std::array<std::atomic<std::uint64_t>, numParameters> range; // {low, high} in one word
    std::array<std::atomic<std::uint8_t>, numParameters> resetFlag;
};

class RealtimeState
{
public:
    static constexpr int numTracks = Brenvik::numTracks;
    static constexpr int filterFrequencyParameter = 18;
    /** A trig level at or below this is 0 on the next decay step. */
    static constexpr float trigFloor = 0.01f;

    RealtimeState() { clear(); }
    void clear() noexcept;

    /** One host-order record: false, changing nothing, when byte 79 is not the end marker. */
    bool decode (const PrivateDataRecord& record) noexcept;
    /** One decay step of the trig levels (every 50 ms): above the floor halved, else 0. */
    void decayTrigLevels() noexcept;

    // Readers; a track outside 0..7 reads as 0.
    std::int16_t getPlayPosition (int track) const noexcept;
    std::uint8_t getLfoDisplayValue (int track) const noexcept;
    std::int16_t getCompressorGainReduction() const noexcept { return gainReduction.load(); }
    float getTrigLevel (int track) const noexcept;
    std::uint32_t getLastRecordNumber() const noexcept { return lastRecordNumber.load(); }
    /** The modulation state of a track (clamped to 0..7). */
    RealtimeTrackData& getTrack (int track) noexcept;

private:
    static void addModulation (RealtimeTrackData& track, int parameter, float amount) noexcept;

    std::array<std::atomic<std::int16_t>, numTracks> playPositions;
    std::array<std::atomic<std::uint8_t>, numTracks> lfoDisplayValues;
    std::atomic<std::int16_t> gainReduction { 0 };
    std::array<std::atomic<float>, numTracks> trigLevels;
    std::array<RealtimeTrackData, numTracks> tracks;
    std::atomic<std::uint32_t> lastRecordNumber { 0 };
};

/** Frames bytes of the private data stream, converts each whole record from the instrument's byte
    order and decodes the ones that start with 0xE0 into state; the number of records decoded. */
int decodePrivateDataBytes (PrivateDataAssembler& assembler, const std::uint8_t* bytes, int count, RealtimeState& state);
} // namespace Brenvik
