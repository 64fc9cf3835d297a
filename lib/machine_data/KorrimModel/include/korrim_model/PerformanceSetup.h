#pragma once
// The kit's performance and scene assignment lists. The two are twins: a scene entry names its
// scene where a performance entry names its macro.

#include "korrim_storage/KorrimStorageRecords.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace Korrim
{
namespace detail
{
/** An assignment list keyed by (first, track, parameter); every operation holds the list's lock. */
template <typename Entry>
class AssignmentList : public SafeChangeBroadcaster
{
public:
    /** Replaces the list with the non-empty stored entries (track and index byte non-negative). */
    bool setFromStorage (const perfSceneEntry_t* stored)
    {
        const juce::ScopedLock sl (lock);
        entries.clear();
        for (int i = 0; i < numPerfSceneEntries; ++i)
        {
            const auto& s = stored[i];
            if (static_cast<int8_t> (s.track) < 0 || static_cast<int8_t> (s.index) < 0)
                continue;
            entries.push_back (
                Entry { static_cast<int8_t> (s.index), static_cast<int8_t> (s.track), static_cast<int8_t> (s.slot), s.value });
        }
        sendChangeMessage();
        return true;
    }

    void addEntry (const Entry& entry)
    {
        const juce::ScopedLock sl (lock);
        removeEntry (entry.index(), entry.track, entry.parameter);
        entries.push_back (entry);
        sendChangeMessage();
    }

    void removeEntry (int first, int track, int parameter)
    {
        const juce::ScopedLock sl (lock);
        const auto before = entries.size();
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const Entry& e) { return e.index() == first && e.track == track && e.parameter == parameter; }),
                       entries.end());
        if (entries.size() != before)
            sendChangeMessage();
    }

    /** Removes every entry. */
    void clear()
    {
        const juce::ScopedLock sl (lock);
        entries.clear();
        sendChangeMessage();
    }

    /** Rewrites the entry keyed like `key` in its place; false when there is none. */
    bool replaceEntry (const Entry& key, const Entry& updated)
    {
        const juce::ScopedLock sl (lock);
        for (auto& e : entries)
            if (e.index() == key.index() && e.track == key.track && e.parameter == key.parameter)
            {
                e = updated;
                sendChangeMessage();
                return true;
            }
        return false;
    }

    std::optional<Entry> findEntry (int first, int track, int parameter) const
    {
        const juce::ScopedLock sl (lock);
        for (const auto& e : entries)
            if (e.index() == first && e.track == track && e.parameter == parameter)
                return e;
        return std::nullopt;
    }

    int countEntries (int first) const
    {
        const juce::ScopedLock sl (lock);
        return static_cast<int> (std::count_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.index() == first; }));
    }

    std::vector<Entry> getEntries() const
    {
        const juce::ScopedLock sl (lock);
        return entries;
    }

    /** The first 48 entries in stored form; unused entries are {0, 0xFF, 0xFF, 0xFF}. */
    void fillStoredEntries (perfSceneEntry_t* out) const
    {
        for (int i = 0; i < numPerfSceneEntries; ++i)
            out[i] = perfSceneEntry_t { 0, 0xFF, 0xFF, 0xFF };
        const juce::ScopedLock sl (lock);
        for (size_t i = 0; i < entries.size() && i < static_cast<size_t> (numPerfSceneEntries); ++i)
        {
            const auto& e = entries[i];
            out[i] = perfSceneEntry_t { static_cast<int16_t> (e.value & 0xFFFF), static_cast<uint8_t> (e.track & 0xFF),
                                        static_cast<uint8_t> (e.parameter & 0xFF), static_cast<uint8_t> (e.index() & 0xFF) };
        }
    }

    juce::CriticalSection lock;

protected:
    std::vector<Entry> entries;
};
} // namespace detail

/** One performance assignment: macro 0 to 11, track 0 to 12, logical slot, value (x 256). */
struct PerformanceEntry
{
    int32_t macro = 0;
    int32_t track = 0;
    int32_t parameter = 0;
    int32_t value = 0;
    int32_t index() const { return macro; }
    bool operator== (const PerformanceEntry& o) const
    {
        return macro == o.macro && track == o.track && parameter == o.parameter && value == o.value;
    }
};

/** One scene assignment: scene 0 to 11, track 0 to 12, logical slot, value (x 256). */
struct SceneEntry
{
    int32_t scene = 0;
    int32_t track = 0;
    int32_t parameter = 0;
    int32_t value = 0;
    int32_t index() const { return scene; }
    bool operator== (const SceneEntry& o) const
    {
        return scene == o.scene && track == o.track && parameter == o.parameter && value == o.value;
    }
};

class PerformanceSetup : public detail::AssignmentList<PerformanceEntry>
{
public:
    using Entry = PerformanceEntry;
};

class SceneSetup : public detail::AssignmentList<SceneEntry>
{
public:
    using Entry = SceneEntry;
};
} // namespace Korrim
