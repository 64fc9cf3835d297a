/*
 * Hands device records to typed callbacks and keeps atomic modulation and activity state. Within a
 * track, amounts add up per modulation number, fold merges each sum into a low/high range, and
 * getParameterModulation returns that range and asks the next fold to start it afresh. Reader and
 * folder meet in the atomics alone, with no mutex. A timer separately halves the track activity
 * levels.
 */
#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"

#include "faltrum_storage/FaltrumParameterTable.h"

#include <algorithm>
#include <cstring>

namespace Faltrum
{
void dispatchDevice2HostRecord (const device2host_record_t& record, const LfoModulationCallback& onLfo,
                                const InputModulationCallback& onInput, const FilterEnvModulationCallback& onFilterEnv)
{
    // The payload goes out for selector 0 or 1 only, and only when that callback is set; the
    // filter envelope below is handed on whatever the selector.
    if (record.selector == 0 && onLfo)
    {
        device2host_lfo_modulation_t payload;
        std::memcpy (&payload, record.payload, sizeof (payload));
        onLfo (payload);
    }
    else if (record.selector == 1 && onInput)
    {
        device2host_input_modulation_t payload;
        std::memcpy (&payload, record.payload, sizeof (payload));
        onInput (payload);
    }
    if (onFilterEnv)
        onFilterEnv (record.filterEnv);
}

// ---------------------------------------------------------------------------------------------

std::uint64_t TrackModulationState::pack (Range r) noexcept
{
    // Both floats share one 64-bit word, low in the lower half, so a single atomic load never
    // mixes the ends of two ranges: { -0.5, 0.5 } packs to 0x3F000000BF000000.
    std::uint32_t lo = 0, hi = 0;
    std::memcpy (&lo, &r.low, 4);
    std::memcpy (&hi, &r.high, 4);
    return (std::uint64_t) lo | ((std::uint64_t) hi << 32);
}

TrackModulationState::Range TrackModulationState::unpack (std::uint64_t word) noexcept
{
    const auto lo = (std::uint32_t) word, hi = (std::uint32_t) (word >> 32);
    Range r;
    std::memcpy (&r.low, &lo, 4);
    std::memcpy (&r.high, &hi, 4);
    return r;
}

void TrackModulationState::addModulation (int number, float amount) noexcept
{
    if (!valid (number))
        return;
    auto& v = value[(size_t) number];
    // Load and store are separate steps, so the sum is exact only while one thread at a time adds
    // or folds. The running sum is clamped: 0.8 plus 0.5 gives 1.0.
    v.store (std::clamp (v.load (std::memory_order_relaxed) + amount, -1.0f, 1.0f), std::memory_order_relaxed);
}

std::pair<float, float> TrackModulationState::getParameterModulation (int logicalParamId) noexcept
{
    // An id outside the table falls back to row 0.
    const int row = logicalParamId >= 0 && logicalParamId < numParameters ? logicalParamId : 0;
    const int number = parameterTable[(size_t) row].number;
    if (!valid (number))
        return { 0.0f, 0.0f };
    const auto r = unpack (range[(size_t) number].load());
    if (r.low != 0.0f || r.high != 0.0f)
        resetRequested[(size_t) number].store (1);
    return { r.low, r.high };
}

void TrackModulationState::fold() noexcept
{
    for (size_t i = 0; i < (size_t) numModulationNumbers; ++i)
    {
        // A request is rare: it is taken (exchanged) only once seen.
        const bool reset = resetRequested[i].load (std::memory_order_relaxed) != 0 && resetRequested[i].exchange (0) != 0;
        const float x = value[i].load (std::memory_order_relaxed);
        // A sum of exactly zero counts as no modulation: the range keeps its ends unless a reader
        // asked for a reset.
        if (x == 0.0f)
        {
            if (reset)
                range[i].store (pack ({}));
            continue;
        }
        value[i].store (0.0f, std::memory_order_relaxed);
        // Without a request the range can only widen: 0.5 on { -0.2, 0.3 } gives { -0.2, 0.5 }.
        const auto base = reset ? Range {} : unpack (range[i].load());
        range[i].store (pack ({ std::min (x, base.low), std::max (x, base.high) }));
    }
}

void TrackModulationState::clear() noexcept
{
    for (size_t i = 0; i < (size_t) numModulationNumbers; ++i)
    {
        value[i].store (0.0f);
        range[i].store (pack ({}));
        resetRequested[i].store (0);
    }
}

float TrackModulationState::getValue (int number) const noexcept { return valid (number) ? value[(size_t) number].load() : 0.0f; }

TrackModulationState::Range TrackModulationState::getRange (int number) const noexcept
{
    return valid (number) ? unpack (range[(size_t) number].load()) : Range {};
}

bool TrackModulationState::isResetRequested (int number) const noexcept
{
    return valid (number) && resetRequested[(size_t) number].load() != 0;
}

// ---------------------------------------------------------------------------------------------

TlRealtimeStates::TlRealtimeStates() noexcept
{
    for (auto& track : lfoValue)
        for (auto& v : track)
            v.store (0);
    for (auto* floats : { &aftertouch, &velocity, &pitchBend, &modWheel, &breath })
        for (auto& v : *floats)
            v.store (0.0f);
    for (auto& a : trackActivity)
        a.store (0.0f);
    for (auto& m : activeVoices)
        m.store (0);
}

TlRealtimeStates::~TlRealtimeStates() { stopTimer(); }

void TlRealtimeStates::timerCallback()
{
    for (auto& a : trackActivity)
    {
        // A level the decoder sets meanwhile wins over the decayed one.
        float level = a.load();
        // From 1.0, seven ticks halve the level to about 0.008 and the eighth sets it to 0.
        a.compare_exchange_strong (level, level > 0.01f ? level * 0.5f : 0.0f);
    }
}

// Controller values, activity levels and active voices are left as they are.
void TlRealtimeStates::clearTracks() noexcept
{
    for (auto& t : tracks)
        t.clear();
}
} // namespace Faltrum
