/*
 * Checks how dragged sounds and tracks are packed into nested arrays, recognised and unpacked
 * again, and on which rows a drop puts them. The make functions build a description, formOf names
 * its form, and the readers return items for that form only, with an empty optional for each
 * unusable item. The two placement functions take such a list, a start row and a table of taken
 * rows, and return pairs of list position and target row. They differ in what a taken row or an
 * empty item does to the items after it.
 */
#include <gtest/gtest.h>

#include "gui_shared/SoundDragDescription.h"

using namespace SoundDrag;

namespace
{
std::vector<Item> sounds (int n)
{
    std::vector<Item> v;
    // Index and row are 300 apart, so a mix-up of the two, or of either with the list position,
    // shows in the results.
    for (int i = 0; i < n; ++i)
        v.push_back ({ 300 + i, i, "Snd " + juce::String (i), true, 28 });
    return v;
}

// Builds an occupancy table of numRows entries with the given rows marked. Rows are not
// range-checked, so each must lie in 0 .. numRows - 1.
std::vector<bool> taken (int numRows, std::initializer_list<int> rows)
{
    std::vector<bool> t ((size_t) numRows, false);
    for (int r : rows)
        t[(size_t) r] = true;
    return t;
}
using Placed = std::vector<std::pair<int, int>>;
} // namespace

TEST (SoundDrag, FormsRoundTrip)
{
    // Slot 5 and row 99 differ on purpose: the pool form writes the slot into both places, so 99
    // does not reach the description.
    const auto pool = makePoolItems ({ { 5, 99, "Kick A", true, 1 } });
    ASSERT_EQ (formOf (pool), Form::pool);
    const auto& e = *pool[0].getArray();
    ASSERT_EQ (e.size(), itemLength);
    EXPECT_EQ (e[0].toString(), "SoundPool");
    EXPECT_EQ ((int) e[1], 5);
    EXPECT_EQ ((int) e[2], 5); // the slot twice
    auto read = readItems (pool, Form::pool);
    ASSERT_EQ (read.size(), 1u);
    ASSERT_TRUE (read[0].has_value());
    EXPECT_EQ (read[0]->name, "Kick A");
    EXPECT_EQ (read[0]->machineType, 1);

    // The second item has no name. It still takes a place in the list, so positions after reading
    // match those before.
    const auto lib = makeLibraryItems ({ { 4095, 3, "Hat", false, 9 }, { 17, 4, "", false, 255 } });
    EXPECT_EQ (formOf (lib), Form::library);
    EXPECT_EQ (lib[1].getArray()->size(), 1); // a nameless position: the tag alone
    read = readItems (lib, Form::library);
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0]->index, 4095);
    EXPECT_EQ (read[0]->row, 3);
    EXPECT_FALSE (read[1].has_value());

    EXPECT_EQ (readTrack (makeTrackDescription (11)), 11);
    // Each reader accepts only its own form.
    EXPECT_TRUE (readItems (pool, Form::library).empty());
    EXPECT_TRUE (readItems (lib, Form::pool).empty());
    EXPECT_FALSE (readTrack (pool).has_value());
}

TEST (SoundDrag, ForeignAndMalformedDescriptions)
{
    // Foreign data in two depths: sampleFile is a flat array, while sampleFiles nests it the way
    // pool and library items are nested. The second can be told apart only by what the inner array
    // holds.
    juce::Array<juce::var> sampleFile { juce::var ("kick.wav"), juce::var ("abcdef"), juce::var (1234) };
    juce::Array<juce::var> sampleFiles { juce::var (sampleFile) };
    juce::Array<juce::var> emptyInner { juce::var (juce::Array<juce::var>()) };
    const juce::var cases[] = { juce::var(),
                                juce::var ("FromTrack"),
                                juce::var (juce::Array<juce::var>()),
                                juce::var (sampleFile),
                                juce::var (sampleFiles),
                                juce::var (emptyInner) };
    for (const auto& c : cases)
    {
        EXPECT_EQ (formOf (c), Form::none);
        EXPECT_TRUE (readItems (c, Form::pool).empty());
        EXPECT_TRUE (readItems (c, Form::library).empty());
        EXPECT_FALSE (readTrack (c).has_value());
    }
    // Tracks outside 0..11 and non-numbers are no track.
    for (const char* t : { "12", "-1", "x", "", "99999999999" })
        EXPECT_FALSE (readTrack (juce::Array<juce::var> { juce::var ("FromTrack"), juce::var (t) }).has_value()) << t;
    EXPECT_FALSE (readTrack (juce::Array<juce::var> { juce::var ("FromTrack") }).has_value());

    // Short items and text numbers; the tag compares ignoring case; positions clamp.
    juce::Array<juce::var> shortItem { juce::var ("Vaultbay"), juce::var (1), juce::var (2), juce::var ("n") };
    // Fields are tag, position, row, name, a flag and machine type. The text "70000" is read as a
    // number and held at the top position 4095, and "7" becomes machine type 7.
    juce::Array<juce::var> textItem { juce::var ("vaultbay"), juce::var ("70000"), juce::var ("2"),
                                      juce::var ("n"),        juce::var (true),    juce::var ("7") };
    juce::Array<juce::var> negative { juce::var ("Vaultbay"), juce::var (-5),   juce::var (0),
                                      juce::var ("m"),        juce::var (true), juce::var (1) };
    const auto items =
        readItems (juce::Array<juce::var> { juce::var (shortItem), juce::var (textItem), juce::var (negative) }, Form::library);
    // An unusable item stays in the list as an empty optional, so three go in and three come out.
    ASSERT_EQ (items.size(), 3u);
    EXPECT_FALSE (items[0].has_value());
    EXPECT_EQ (items[1]->index, 4095);
    EXPECT_EQ (items[1]->machineType, 7);
    EXPECT_EQ (items[2]->index, 0);
}

TEST (SoundDrag, DropWalks)
{
    const auto lib3 = readItems (makeLibraryItems (sounds (3)), Form::library);
    const auto lib5 = readItems (makeLibraryItems (sounds (5)), Form::library);
    // Pool: each item has its own row; a taken row consumes its item.
    EXPECT_EQ (placeOnConsecutiveRows (lib3, 10, taken (128, { 11 })), (Placed { { 0, 10 }, { 2, 12 } }));
    // Rows 125, 126 and 127 are the last of 128, so items 3 and 4 have no row and are dropped.
    EXPECT_EQ (placeOnConsecutiveRows (lib5, 125, taken (128, {})), (Placed { { 0, 125 }, { 1, 126 }, { 2, 127 } }));
    EXPECT_TRUE (placeOnConsecutiveRows (lib3, -1, taken (128, {})).empty());
    EXPECT_TRUE (placeOnConsecutiveRows (lib3, 200, taken (128, {})).empty());
    // A short item consumes its row too.
    std::vector<std::optional<Item>> withGap { lib3[0], std::nullopt, lib3[2] };
    // Item 2 lands on row 2 because the empty item used up row 1.
    EXPECT_EQ (placeOnConsecutiveRows (withGap, 0, taken (128, {})), (Placed { { 0, 0 }, { 2, 2 } }));

    // Library: a taken row stops the remaining items.
    const auto pool3 = readItems (makePoolItems (sounds (3)), Form::pool);
    // Item 1 meets taken row 11 and the walk ends, although row 12 is free. The pool walk above
    // carries on to row 12 in the same situation.
    EXPECT_EQ (placeUntilTaken (pool3, 10, taken (256, { 11 })), (Placed { { 0, 10 } }));
    // The table size sets the end: the third item would need row 256 of a table that stops at 255.
    EXPECT_EQ (placeUntilTaken (pool3, 254, taken (256, {})), (Placed { { 0, 254 }, { 1, 255 } }));
    // Here the empty item uses no row, so item 2 moves up to row 1, not row 2 as in the pool walk.
    EXPECT_EQ (placeUntilTaken (withGap, 0, taken (256, {})), (Placed { { 0, 0 }, { 2, 1 } }));
    EXPECT_TRUE (placeUntilTaken (pool3, -1, taken (256, {})).empty());
}
