#pragma once

#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

/** The sound drag descriptions that travel between the track strips, the pool slot table and the
    library table. Every sender builds them here and every receiver reads them here, so a receiver
    sees only items of the form it understands, each long enough to read. */
namespace SoundDrag
{
/** Form tags, first element of an item (or of the flat track description). */
extern const char* const poolTag;    // "SoundPool"
extern const char* const libraryTag; // "Vaultbay"
extern const char* const trackTag;   // "FromTrack"

constexpr int itemLength = 6;  ///< [tag, index, index or row, name, used, machine type]
constexpr int trackLength = 2; ///< ["FromTrack", track as text]
constexpr int numLibraryPositions = 4096;

enum class Form
{
    none,    ///< not a sound description (sample files, other drags)
    pool,    ///< pool items
    library, ///< library items
    track    ///< a track description
};

/** One dragged sound. For pool items index is the slot; for library items the library position and
    row the table row it was dragged from. */
struct Item
{
    int index = 0;
    int row = 0;
    juce::String name;
    bool used = false;
    int machineType = 255;
};

/** Pool items, one per slot, in the order given (the table passes ascending rows). */
juce::var makePoolItems (const std::vector<Item>& items);

/** Library items; an item without a name is written as its tag alone. */
juce::var makeLibraryItems (const std::vector<Item>& items);

/** ["FromTrack", track as decimal text]. */
juce::var makeTrackDescription (int track);

/** Which form a description has; anything unrecognised is none. */
Form formOf (const juce::var& description);

/** The items of a description of the given form (pool or library), in order. An item of another
    form or shorter than six elements is returned as nullopt, so that walks keep their positions.
    Library positions are clamped to 0..4095. Empty when the description has another form. */
std::vector<std::optional<Item>> readItems (const juce::var& description, Form form);

/** The track of a track description, 0..11; nullopt for anything else. */
std::optional<int> readTrack (const juce::var& description);

/** Where dropped items land: item k lands on row start + k, unless that row is taken or the item
    unreadable (both are consumed); the walk stops at the last row. A start of -1 places nothing.
    Returns (item index, row) pairs. */
std::vector<std::pair<int, int>> placeOnConsecutiveRows (const std::vector<std::optional<Item>>& items, int start,
                                                         const std::vector<bool>& rowTaken);

/** Where dropped items land: each item takes the current row when it is free and moves on to the
    next; an item whose row is taken or missing is skipped and the row stays. */
std::vector<std::pair<int, int>> placeUntilTaken (const std::vector<std::optional<Item>>& items, int start,
                                                  const std::vector<bool>& rowTaken);
} // namespace SoundDrag
