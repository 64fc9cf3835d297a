/*
 * Turns the device's private data bytes into live modulation and controller values for each track.
 * A polling thread drains a ring, cuts the bytes into fixed-size records that begin with a marker
 * and passes each one to the dispatcher, whose callbacks keep copies of the payloads. The apply
 * methods combine these copies with the record's masks of active voices and add the results to the
 * track states, which are folded once per record. A record cut off at the end of a batch stays in
 * the record buffer, with fill as its length, until the next pass.
 */
#include "plugin_base/Faltrum/FaltrumPrivateDataDecoder.h"

#include "plugin_base/SamplePublisher.h"

#include "faltrum_model/Kit.h"
#include "faltrum_storage/FaltrumParameterIds.h"

#include <algorithm>
#include <cstring>

namespace Faltrum
{
namespace
{
/** The voice whose values a track takes: the lowest set bit of its mask (not 0). */
int voiceOf (std::uint8_t mask) noexcept
{
    // Callers test for 0 first, because the loop ends only at a set bit. Mask 12 (binary 1100)
    // gives voice 2.
    int v = 0;
    while ((mask & (1u << v)) == 0)
        ++v;
    return v;
}

/** A controller byte of the instrument (0..127) as 0..1; a byte above 127 reads as 127. */
float unit (std::uint8_t b) noexcept { return (float) std::min<int> (b, 127) / 127.0f; }

using IdOf = const juce::Identifier& (*) (std::uint64_t);
// Gives the parameter identifiers of one source; both functions take the input slot, counted from
// 0.
struct InputSource
{
    IdOf depth;
    IdOf destination;
};
// The order the sources are added in within a slot.
enum
{
    sourceVelocity,
    sourcePitchBend,
    sourceModWheel,
    sourceBreath,
    sourceAftertouch,
    numInputSources
};
// The rows must follow the enum, since applyInputModulation pairs inputSources[s] with source[s].
// A new source needs an enumerator, a row here and a value there.
const InputSource inputSources[numInputSources] = {
    { getVelocityDepthId, getVelocityDestinationId },     { getPitchBendDepthId, getPitchBendDestinationId },
    { getModWheelDepthId, getModWheelDestinationId },     { getBreathDepthId, getBreathDestinationId },
    { getAftertouchDepthId, getAftertouchDestinationId },
};
constexpr int numInputSlots = 4;

double steadyMilliseconds() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

// Returns false and leaves value untouched when the track is out of range.
bool KitDecoderLink::getSoundValue (int track, const juce::Identifier& id, int& value)
{
    if (track < 0 || track >= numTracks)
        return false;
    return kit.getSound (track).getValue (id, value);
}

// ---------------------------------------------------------------------------------------------

PrivateDataDecoder::PrivateDataDecoder (PrivateDataDecoderLink& l, TlRealtimeStates& s, Clock c)
    : juce::Thread ("PrivateDataDecoder"), link (l), states (s), clock (c ? std::move (c) : Clock (steadyMilliseconds))
{
    // Each callback stores a copy, so the apply methods work on the latest payload of each kind.
    takeLfo = [this] (const device2host_lfo_modulation_t& p) { lfo = p; };
    takeInput = [this] (const device2host_input_modulation_t& p) { input = p; };
    takeFilterEnv = [this] (const device2host_filter_env_modulation_t& p) { filterEnv = p; };
    // The identifiers are made on first use: here, not on the first input record.
    for (const auto& s : inputSources)
        for (std::uint64_t slot = 0; slot < (std::uint64_t) numInputSlots; ++slot)
            juce::ignoreUnused (s.depth (slot), s.destination (slot));
}

PrivateDataDecoder::~PrivateDataDecoder() { stopThread (stopTimeoutMs); }

void PrivateDataDecoder::run()
{
    int waitMs = pollIntervalMs;
    while (!threadShouldExit())
    {
        // stopThread wakes this wait early, so the exit flag is checked again before a pass
        // begins.
        wait (waitMs);
        if (threadShouldExit())
            break;
        // At least 1 ms, so a slow pass never turns the loop into a spin.
        waitMs = std::max (1, runPass().waitMs);
    }
}

// Handles at most one batch of bytes and reports the bytes, the completed records and how long to
// wait before the next pass.
PrivateDataDecoder::Pass PrivateDataDecoder::runPass() noexcept
{
    Pass pass;
    const double started = clock();
    const int n = link.getPrivateDataRing().drain (batch.data(), (int32_t) batch.size());
    pass.bytes = n;

    int p = 0;
    while (p < n && !threadShouldExit())
    {
        // A fill of 0 means no record is open and a marker must be found. Once one is open, bytes
        // are taken by count alone, so a marker value inside a record is plain data.
        if (fill == 0)
        {
            // Bytes before a marker (garbage, or the rest of a record cut by a gap) are dropped.
            const auto* start = std::find (batch.data() + p, batch.data() + n, device2hostRecordMarker);
            p = (int) (start - batch.data());
            if (p == n)
                break;
            record[0] = device2hostRecordMarker;
            fill = 1;
            ++p;
        }
        // If a record lacks 10 bytes and the batch has 4 left, those 4 are stored and the next
        // pass continues with the other 6.
        const int take = std::min (device2hostRecordSize - fill, n - p);
        std::memcpy (record.data() + fill, batch.data() + p, (size_t) take);
        fill += take;
        p += take;
        if (fill == device2hostRecordSize)
        {
            decodeRecord (record.data());
            fill = 0;
            ++pass.records;
        }
    }

    if (auto* publisher = link.getSamplePublisher())
        publisher->endBlock (2);

    // The time spent is taken off the interval: a pass of 3.7 ms shortens the wait by 3 ms. A pass
    // longer than the interval gives 0, which run raises to 1.
    const double elapsed = clock() - started;
    pass.waitMs = juce::jlimit (0, pollIntervalMs, pollIntervalMs - (int) elapsed);
    return pass;
}

// The dispatcher runs first because the apply methods read what its callbacks stored. The selector
// chooses between LFO and input data, while the filter envelope is applied for every record. All
// tracks are folded, including those without an active voice.
void PrivateDataDecoder::decodeRecord (const std::uint8_t* bytes) noexcept
{
    device2host_record_t r;
    std::memcpy (&r, bytes, sizeof (r));
    dispatchDevice2HostRecord (r, takeLfo, takeInput, takeFilterEnv);
    if (r.selector == 0)
        applyLfoModulation (r);
    else if (r.selector == 1)
        applyInputModulation (r);
    applyFilterEnvModulation (r);
    for (auto& t : states.tracks)
        t.fold();
    // Relaxed order is enough for a plain count; it does not publish the track states to other
    // threads.
    decoded.fetch_add (1, std::memory_order_relaxed);
}

void PrivateDataDecoder::applyLfoModulation (const device2host_record_t& r) noexcept
{
    for (int t = 0; t < numTracks; ++t)
    {
        // The mask is stored before the test for 0, so a track that falls silent shows no active
        // voices, while its LFO values keep their last state.
        const auto mask = r.activeVoices[t];
        states.activeVoices[(size_t) t].store (mask);
        if (mask == 0)
            continue;
        const auto& voice = lfo.voice[voiceOf (mask)];
        for (size_t k = 0; k < 2; ++k)
        {
            const auto& l = voice.lfo[k];
            // -128 would read below -1.0.
            states.lfoValue[(size_t) t][k].store (std::max<std::int8_t> (l.output, -127));
            // An amount of 64 adds 64 / 127, about 0.5, to the destination; destination 0 adds
            // nothing.
            if (l.destination != 0)
                states.tracks[(size_t) t].addModulation (l.destination, (float) l.amount / 127.0f);
        }
    }
}

// Velocity is taken from the track's lowest active voice, the other four sources from the track
// itself. Tracks without an active voice keep their last stored values.
void PrivateDataDecoder::applyInputModulation (const device2host_record_t& r) noexcept
{
    for (int t = 0; t < numTracks; ++t)
    {
        const auto mask = r.activeVoices[t];
        if (mask == 0)
            continue;
        const auto& c = input.track[t];
        float source[numInputSources];
        source[sourceVelocity] = unit (input.velocity[voiceOf (mask)]);
        // The bend is centred on 64: a byte of 64 gives 0, 0 gives about -0.504 and 127 gives
        // about 0.496.
        source[sourcePitchBend] = (float) (std::min<int> (c.pitchBend, 127) - 64) / 127.0f;
        source[sourceModWheel] = unit (c.modWheel);
        source[sourceBreath] = unit (c.breath);
        source[sourceAftertouch] = unit (c.aftertouch);
        states.velocity[(size_t) t].store (source[sourceVelocity]);
        states.pitchBend[(size_t) t].store (source[sourcePitchBend]);
        states.modWheel[(size_t) t].store (source[sourceModWheel]);
        states.breath[(size_t) t].store (source[sourceBreath]);
        states.aftertouch[(size_t) t].store (source[sourceAftertouch]);

        auto& track = states.tracks[(size_t) t];
        for (std::uint64_t slot = 0; slot < (std::uint64_t) numInputSlots; ++slot)
        {
            for (int s = 0; s < numInputSources; ++s)
            {
                // The record brings only the source values; depth and destination are parameters
                // of the track's sound in the kit, looked up anew for each slot and source.
                int depth = 0, destination = 0;
                const bool haveDepth = link.getSoundValue (t, inputSources[s].depth (slot), depth);
                const bool haveDestination = link.getSoundValue (t, inputSources[s].destination (slot), destination);
                // Destination 0 is "None": it modulates nothing, as in the LFO records.
                if (!haveDepth || !haveDestination || destination == 0)
                    continue;
                // The destination number sits above the low 8 bits, so 5376 (0x1500) means 21. A
                // depth of 16384 with a source at 1.0 adds 0.5, and a negative depth turns the
                // direction round.
                track.addModulation (destination >> 8, (float) depth / 32768.0f * source[s]);
            }
        }
    }
}

// The level of the lowest active voice always goes to the filter frequency, with 127 adding 1.0.
// Activity is set to 1.0 for each sounding track, and nothing in this class lowers it again.
void PrivateDataDecoder::applyFilterEnvModulation (const device2host_record_t& r) noexcept
{
    for (int t = 0; t < numTracks; ++t)
    {
        const auto mask = r.activeVoices[t];
        if (mask == 0)
            continue;
        states.tracks[(size_t) t].addModulation (filterFrequencyNumber, (float) filterEnv.level[voiceOf (mask)] / 127.0f);
        states.trackActivity[(size_t) t].store (1.0f);
    }
}
} // namespace Faltrum
