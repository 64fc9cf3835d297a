/*
 * Packs sounds and tracks into the juce::var that travels with a drag, reads them back and works
 * out the rows on which dropped sounds land. Pool and library drags are lists of arrays that begin
 * with a tag, while a track drag is one flat array of tag and number. formOf tells them apart by
 * the first element, and readItems and readTrack ask it before they touch the content. The two
 * place functions return pairs of item position and row.
 */
#include "gui_shared/SoundDragDescription.h"

#include <algorithm>

namespace SoundDrag
{
const char* const poolTag = "SoundPool";
const char* const libraryTag = "Vaultbay";
const char* const trackTag = "FromTrack";

namespace
{
/** Numbers travel as ints or as their decimal text; both read the same. */
int number (const juce::var& v) { return v.toString().getIntValue(); }

bool isTag (const juce::var& v, const char* tag) { return v.isString() && v.toString().equalsIgnoreCase (tag); }

juce::var item (const char* tag, const Item& i)
{
    juce::Array<juce::var> a { juce::var (tag),    juce::var (i.index), juce::var (i.row),
                               juce::var (i.name), juce::var (i.used),  juce::var (i.machineType) };
    return a;
}
} // namespace

juce::var makePoolItems (const std::vector<Item>& items)
{
    juce::Array<juce::var> list;
    for (const auto& i : items)
    {
        auto pool = i;
        pool.row = i.index; // the slot twice
        list.add (item (poolTag, pool));
    }
    return list;
}

juce::var makeLibraryItems (const std::vector<Item>& items)
{
    juce::Array<juce::var> list;
    // An item without a name becomes an array with the tag alone. readItems returns it as an empty
    // entry, so the items after it keep their positions.
    for (const auto& i : items)
        list.add (i.name.isEmpty() ? juce::var (juce::Array<juce::var> { juce::var (libraryTag) }) : item (libraryTag, i));
    return list;
}

juce::var makeTrackDescription (int track) { return juce::Array<juce::var> { juce::var (trackTag), juce::var (juce::String (track)) }; }

Form formOf (const juce::var& description)
{
    const auto* a = description.getArray();
    if (a == nullptr || a->isEmpty())
        return Form::none;
    const auto& first = a->getReference (0);
    if (const auto* inner = first.getArray())
    {
        if (inner->isEmpty())
            return Form::none;
        if (isTag (inner->getReference (0), poolTag))
            return Form::pool;
        if (isTag (inner->getReference (0), libraryTag))
            return Form::library;
        return Form::none;
    }
    return a->size() >= trackLength && isTag (first, trackTag) ? Form::track : Form::none;
}

std::vector<std::optional<Item>> readItems (const juce::var& description, Form form)
{
    std::vector<std::optional<Item>> out;
    if (formOf (description) != form || (form != Form::pool && form != Form::library))
        return out;
    const char* tag = form == Form::pool ? poolTag : libraryTag;
    for (const auto& element : *description.getArray())
    {
        const auto* a = element.getArray();
        if (a == nullptr || a->size() < itemLength || !isTag (a->getReference (0), tag))
        {
            // An entry that is too short or has another tag still takes its place in the result,
            // because the place functions count by position.
            out.emplace_back();
            continue;
        }
        Item i;
        i.index = number (a->getReference (1));
        i.row = number (a->getReference (2));
        i.name = a->getReference (3).toString();
        i.used = (bool) a->getReference (4);
        i.machineType = number (a->getReference (5));
        if (form == Form::library)
            i.index = std::clamp (i.index, 0, numLibraryPositions - 1);
        out.push_back (i);
    }
    return out;
}

std::optional<int> readTrack (const juce::var& description)
{
    if (formOf (description) != Form::track)
        return std::nullopt;
    const auto text = description[1].toString().trim();
    // Up to two digits pass, so "7" and "07" both read as 7, "-1" and "012" are refused here, and
    // "12" fails the range check below.
    if (text.isEmpty() || text.length() > 2 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const int track = text.getIntValue();
    return track >= 0 && track < 12 ? std::optional<int> (track) : std::nullopt;
}

// Item k belongs to row start + k, and an empty item or a taken row uses that row up: three items
// from row 2 with row 3 taken put items 0 and 2 on rows 2 and 4.
std::vector<std::pair<int, int>> placeOnConsecutiveRows (const std::vector<std::optional<Item>>& items, int start,
                                                         const std::vector<bool>& rowTaken)
{
    std::vector<std::pair<int, int>> placed;
    if (start < 0)
        return placed;
    const int numRows = (int) rowTaken.size();
    for (int k = 0; k < (int) items.size() && start + k < numRows; ++k)
        if (items[(size_t) k].has_value() && !rowTaken[(size_t) (start + k)])
            placed.emplace_back (k, start + k);
    return placed;
}

// The row moves on after a placement and not after an empty item, so gaps close up: a sound, an
// empty entry and a sound from row 4 land on rows 4 and 5. A taken row stops everything after it.
std::vector<std::pair<int, int>> placeUntilTaken (const std::vector<std::optional<Item>>& items, int start,
                                                  const std::vector<bool>& rowTaken)
{
    std::vector<std::pair<int, int>> placed;
    if (start < 0)
        return placed;
    int r = start;
    for (int k = 0; k < (int) items.size(); ++k)
        if (items[(size_t) k].has_value() && r < (int) rowTaken.size() && !rowTaken[(size_t) r])
            placed.emplace_back (k, r++);
    return placed;
}
} // namespace SoundDrag
