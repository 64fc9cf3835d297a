#include "plugin_base/Brenvik/BrenvikRealtimeState.h"

#include "brenvik_storage/BrenvikByteOrder.h"

#include <algorithm>
#include <cstring>

namespace Brenvik
{
namespace
{
bool validParameter (int p) noexcept { return p >= 0 && p < RealtimeTrackData::numParameters; }
bool validTrack (int t) noexcept { return t >= 0 && t < RealtimeState::numTracks; }
} // namespace

void RealtimeTrackData::clear() noexcept
{
    for (int p = 0; p < numParameters; ++p)
    {
        modulation[(size_t) p].store (0.0f);
        range[(size_t) p].store (pack ({}));
        resetFlag[(size_t) p].store (0);
    }
}

std::uint64_t RealtimeTrackData::pack (Range r) noexcept
{
    std::uint32_t low = 0, high = 0;
    std::memcpy (&low, &r.low, sizeof low);
    std::memcpy (&high, &r.high, sizeof high);
    return (std::uint64_t) high << 32 | low;
}

RealtimeTrackData::Range RealtimeTrackData::unpack (std::uint64_t word) noexcept
{
    const auto low = (std::uint32_t) word, high = (std::uint32_t) (word >> 32);
    Range r;
    std::memcpy (&r.low, &low, sizeof low);
    std::memcpy (&r.high, &high, sizeof high);
    return r;
}

float RealtimeTrackData::getModulation (int p) const noexcept { return validParameter (p) ? modulation[(size_t) p].load() : 0.0f; }

RealtimeTrackData::Range RealtimeTrackData::peekRange (int p) const noexcept
{
    return validParameter (p) ? unpack (range[(size_t) p].load()) : Range {};
}

RealtimeTrackData::Range RealtimeTrackData::readRange (int p) noexcept
{
    if (!validParameter (p))
        return {};
    const auto r = unpack (range[(size_t) p].load());
    resetFlag[(size_t) p].exchange (1);
    return r;
}

//==============================================================================
void RealtimeState::clear() noexcept
{
    for (int t = 0; t < numTracks; ++t)
    {
        playPositions[(size_t) t].store (0);
        lfoDisplayValues[(size_t) t].store (0);
        trigLevels[(size_t) t].store (0.0f);
        tracks[(size_t) t].clear();
    }
    gainReduction.store (0);
    lastRecordNumber.store (0);
}

void RealtimeState::addModulation (RealtimeTrackData& track, int parameter, float amount) noexcept
{
    if (!validParameter (parameter))
        return;
    auto& m = track.modulation[(size_t) parameter];
    m.store (std::clamp (m.load() + amount, -1.0f, 1.0f));
}

bool RealtimeState::decode (const PrivateDataRecord& record) noexcept
{
    if (record.endMarker != privateDataEndMarker)
        return false;
    lastRecordNumber.store (record.recordNumber);
    for (int i = 0; i < numTracks; ++i)
    {
        const auto& in = record.tracks[i];
        auto& track = tracks[(size_t) i];
        playPositions[(size_t) i].store ((std::int16_t) record.playPosition[i]);
        lfoDisplayValues[(size_t) i].store (in.lfoDisplayValue);
        gainReduction.store ((std::int16_t) record.compressorGainReduction);
        if ((record.trigMask >> i) & 1)
            trigLevels[(size_t) i].store (1.0f);
        if (in.lfoDestination != 0)
            addModulation (track, in.lfoDestination, (float) in.lfoModulation / 127.0f);
        addModulation (track, filterFrequencyParameter, (float) in.filterEnvModulation / 127.0f);

        for (int p = 0; p < RealtimeTrackData::numParameters; ++p)
        {
            const bool reset = track.resetFlag[(size_t) p].exchange (0) != 0;
            auto pair = reset ? RealtimeTrackData::Range {} : RealtimeTrackData::unpack (track.range[(size_t) p].load());
            const float m = track.modulation[(size_t) p].load();
            if (m != 0.0f)
            {
                track.modulation[(size_t) p].store (0.0f);
                pair = { std::min (pair.low, m), std::max (pair.high, m) };
                track.range[(size_t) p].store (RealtimeTrackData::pack (pair));
            }
            else if (reset)
                track.range[(size_t) p].store (RealtimeTrackData::pack ({}));
        }
    }
    return true;
}

void RealtimeState::decayTrigLevels() noexcept
{
    for (auto& level : trigLevels)
    {
        const float v = level.load();
        level.store (v > trigFloor ? v * 0.5f : 0.0f);
    }
}

std::int16_t RealtimeState::getPlayPosition (int track) const noexcept
{
    return validTrack (track) ? playPositions[(size_t) track].load() : (std::int16_t) 0;
}

std::uint8_t RealtimeState::getLfoDisplayValue (int track) const noexcept
{
    return validTrack (track) ? lfoDisplayValues[(size_t) track].load() : (std::uint8_t) 0;
}

float RealtimeState::getTrigLevel (int track) const noexcept { return validTrack (track) ? trigLevels[(size_t) track].load() : 0.0f; }

RealtimeTrackData& RealtimeState::getTrack (int track) noexcept { return tracks[(size_t) std::clamp (track, 0, numTracks - 1)]; }

//==============================================================================
int decodePrivateDataBytes (PrivateDataAssembler& assembler, const std::uint8_t* bytes, int count, RealtimeState& state)
{
    static_assert (sizeof (PrivateDataRecord) == PrivateDataAssembler::recordSize, "one record size");
    int decoded = 0;
    assembler.feed (bytes, count,
                    [&] (const std::uint8_t* wire)
                    {
                        PrivateDataRecord device, host;
                        std::memcpy (&device, wire, sizeof device);
                        byteSwapPrivateDataRecord (&device, &host);
                        if (host.startMarker == privateDataStartMarker && state.decode (host))
                            ++decoded;
                    });
    return decoded;
}
} // namespace Brenvik
