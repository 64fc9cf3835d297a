/*
 * Two caches, keyed by sample id, keep names and waveforms that arrive later than they are asked
 * for; each store notifies listeners.
 */
#include "korrim_model/SampleCaches.h"

#include <cstring>

namespace Korrim
{
void SampleNameCache::clear()
{
    const std::lock_guard<std::mutex> l (mutex);
    names.clear();
    // Id 0 has a name from the start, so it shows dashes and not the waiting text.
    names[0] = "---";
}

// Takes no lock, so the caller must hold mutex.
bool SampleNameCache::contains (uint32_t id) const { return names.count (id) != 0; }

bool SampleNameCache::getName (uint32_t id, juce::String& out) const
{
    const std::lock_guard<std::mutex> l (mutex);
    if (auto it = names.find (id); it != names.end())
    {
        out = it->second;
        return true;
    }
    out = "<wait>";
    return false;
}

void SampleNameCache::setName (uint32_t id, const juce::String& name)
{
    const std::lock_guard<std::mutex> l (mutex);
    names[id] = name;
    sendChangeMessage();
}

bool SampleWaveformCache::contains (uint32_t id) const
{
    const juce::ScopedLock sl (lock);
    return waveforms.count (id) != 0;
}

void SampleWaveformCache::setWaveform (const uint8_t* header, const uint8_t* first, const uint8_t* second, int count)
{
    const juce::ScopedLock sl (lock);
    uint32_t id = 0;
    // The id is bytes 4 to 7 of the header, copied to avoid an unaligned read.
    std::memcpy (&id, header + 4, sizeof id);
    std::vector<Point> points (static_cast<size_t> (std::max (0, count)));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = Point { second[i], first[i] };
    waveforms[id] = std::move (points);
    sendChangeMessage();
}

const std::vector<SampleWaveformCache::Point>* SampleWaveformCache::findWaveform (uint32_t id) const
{
    const juce::ScopedLock sl (lock);
    auto it = waveforms.find (id);
    return it == waveforms.end() ? nullptr : &it->second;
}

// Returns a copy made under the lock, which a later setWaveform cannot change, unlike the vector
// behind findWaveform's pointer.
std::vector<SampleWaveformCache::Point> SampleWaveformCache::getWaveform (uint32_t id) const
{
    const juce::ScopedLock sl (lock);
    auto it = waveforms.find (id);
    return it == waveforms.end() ? std::vector<Point> {} : it->second;
}
} // namespace Korrim
