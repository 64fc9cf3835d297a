#pragma once

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Korrim
{
/** Sample id (file hash) to sample name. */
class SampleNameCache : public SafeChangeBroadcaster
{
public:
    /** Empties the cache and enters id 0 as "---". */
    void clear();
    /** The caller holds `mutex`. */
    bool contains (uint32_t id) const;
    /** The name and true, or "<wait>" and false. */
    bool getName (uint32_t id, juce::String& out) const;
    void setName (uint32_t id, const juce::String& name);

    mutable std::mutex mutex;

private:
    std::unordered_map<uint32_t, juce::String> names;
};

/** Sample id (file hash) to waveform overview. */
class SampleWaveformCache : public SafeChangeBroadcaster
{
public:
    struct Point
    {
        uint8_t first = 0;
        uint8_t second = 0;
    };

    bool contains (uint32_t id) const;
    /** Header is the 16-byte waveform record header (word 1 at byte 4 is the sample id, host order). */
    void setWaveform (const uint8_t* header, const uint8_t* first, const uint8_t* second, int count);
    /** The points of a sample; null when none. Use while holding `lock`. */
    const std::vector<Point>* findWaveform (uint32_t id) const;
    /** A copy of the points of a sample (empty when none). */
    std::vector<Point> getWaveform (uint32_t id) const;

    juce::CriticalSection lock;

private:
    std::unordered_map<uint32_t, std::vector<Point>> waveforms;
};
} // namespace Korrim
