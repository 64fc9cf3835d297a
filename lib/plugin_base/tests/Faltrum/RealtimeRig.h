/*
 * Lets a test run the decoder step by step: bytes are written to a ring, one pass is run by a
 * direct call, and the test then reads the states the decoder was built with. The link is the
 * decoder's way to the outside, giving it the ring, the sound values and an optional publisher.
 * The bounds check at the end reads only the states, so it can follow any feed.
 */
#pragma once
// A decoder on a ring of its own, four sounds without an instrument, and the bounds every realtime
// value keeps whatever the stream.

#include "plugin_base/Faltrum/FaltrumPrivateDataDecoder.h"
#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"

#include "faltrum_model/Sound.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace faltrumtest
{
struct SoundsLink : Faltrum::PrivateDataDecoderLink
{
    SoundsLink()
    {
        for (auto& s : sounds)
            s = std::make_unique<Faltrum::Sound> (nullptr);
    }

    PrivateDataFifo& getPrivateDataRing() override { return ring; }
    bool getSoundValue (int track, const juce::Identifier& id, int& value) override
    {
        // Counted before the range check, so a lookup for track 4 returns false and still adds
        // one.
        lookups.fetch_add (1);
        return track >= 0 && track < (int) sounds.size() && sounds[(size_t) track]->getValue (id, value);
    }
    SamplePublisher* getSamplePublisher() override { return publisher; }

    // Unlike getSoundValue this does not check the track, so the caller must pass 0 to 3.
    void set (int track, const juce::Identifier& id, int value) { sounds[(size_t) track]->takeValueFromMachine (id, value, false); }

    PrivateDataFifo ring;
    std::array<std::unique_ptr<Faltrum::Sound>, 4> sounds;
    SamplePublisher* publisher = nullptr;
    std::atomic<int> lookups { 0 };
};

struct RealtimeRig
{
    explicit RealtimeRig (Faltrum::PrivateDataDecoder::Clock clock = {}) : decoder (link, states, std::move (clock)) {}

    /** Writes the bytes (false when the ring refuses them) and runs one decoder pass. */
    bool feed (const std::vector<uint8_t>& bytes)
    {
        // The pass runs even when the ring refused the bytes, so lastPass belongs to the latest
        // feed either way.
        const bool written = link.ring.write (bytes.data(), (int32_t) bytes.size());
        lastPass = decoder.runPass();
        return written;
    }

    // The link and the states must stay declared before the decoder: members are built in this
    // order and destroyed in reverse, and the decoder is constructed from both.
    SoundsLink link;
    Faltrum::TlRealtimeStates states;
    Faltrum::PrivateDataDecoder decoder;
    Faltrum::PrivateDataDecoder::Pass lastPass;
};

inline bool within (float v, float lo, float hi) { return std::isfinite (v) && v >= lo && v <= hi; }

/** Every value in -1.0..1.0 (LFO outputs -127..127), every activity in 0..1, every range holding 0. */
inline bool withinBounds (const Faltrum::TlRealtimeStates& s)
{
    for (size_t t = 0; t < Faltrum::numTracks; ++t)
    {
        for (const auto& l : s.lfoValue[t])
            if (l.load() < -127)
                return false;
        for (const auto* a : { &s.aftertouch, &s.velocity, &s.modWheel, &s.breath })
            if (!within ((*a)[t].load(), 0.0f, 1.0f))
                return false;
        if (!within (s.pitchBend[t].load(), -1.0f, 1.0f))
            return false;
        for (int n = 0; n < Faltrum::numModulationNumbers; ++n)
        {
            const auto r = s.tracks[t].getRange (n);
            if (!within (s.tracks[t].getValue (n), -1.0f, 1.0f) || !within (r.low, -1.0f, 0.0f) || !within (r.high, 0.0f, 1.0f))
                return false;
        }
    }
    for (const auto& a : s.trackActivity)
        if (!within (a.load(), 0.0f, 1.0f))
            return false;
    return true;
}
} // namespace faltrumtest
