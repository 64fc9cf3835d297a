/*
 * Checks two small helpers of the kit pages: the lookup from a track index to the identifier of
 * its level parameter, and the knob that splits its range into blocks of twelve steps. Both tests
 * run a table of inputs, with some outside the valid range, through the helper. The first also
 * goes the opposite way through a Kit, so index to name and name to index must agree.
 */
#include "VessikTestEnvironment.h"

#include "gui_vessik/KitIds.h"
#include "gui_vessik/MultiplierKnob.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

TEST (VessikKitIds, TrackLevelIdentifiers)
{
    // The names as the instrument's parameters carry them, and the kit's level of that track.
    const std::pair<std::size_t, const char*> cases[] = { { 0, "Kit_TrackLevel1" },
                                                          { 1, "Kit_TrackLevel2" },
                                                          { 2, "Kit_TrackLevel3" },
                                                          { 3, "Kit_TrackLevel4" },
                                                          { 4, "Kit_TrackLevelFx" },
                                                          { 5, "" },
                                                          { 6, "" },
                                                          { static_cast<std::size_t> (-1), "" } };
    Kit kit (nullptr);
    for (const auto& [index, name] : cases)
    {
        const auto& id = getTrackLevelId (index);
        EXPECT_EQ (id.toString(), name) << index;
        // An index past the last track gives a null identifier, and the kit has no parameter to
        // find for it.
        if (*name == 0)
        {
            EXPECT_TRUE (id.isNull()) << index;
            continue;
        }
        int track = -1;
        EXPECT_TRUE (kit.getParameterIndex (id, track)) << name;
        EXPECT_EQ (track, static_cast<int> (index)) << name;
    }

    // A returned reference may be held: it stays that track's identifier whatever is asked for later.
    const juce::Identifier& held = getTrackLevelId (2);
    // 9 lies past the last track, so the null identifier's path runs between the two uses as well.
    for (const std::size_t other : { std::size_t (0), std::size_t (4), std::size_t (9) })
        static_cast<void> (getTrackLevelId (other));
    EXPECT_EQ (held, Kit_TrackLevel3);
    EXPECT_EQ (held.toString(), "Kit_TrackLevel3");
}

TEST (VessikMultiplierKnob, TextsAndIconsByValue)
{
    struct Case
    {
        double value;
        const char* text;
        int icon; // 0..2, -1 none
    };
    // The text is two to the power of the step within the block: 9 gives 512, and 23 is step 11 of
    // the second block, so "2k". A fraction is cut, so 11.9 reads as 11. Outside 0..35 the texts
    // go on repeating, but there is no icon.
    const Case cases[] = { { 0, "1", 0 },  { 1, "2", 0 },   { 9, "512", 0 }, { 10, "1k", 0 }, { 11, "2k", 0 }, { 11.9, "2k", 0 },
                           { 12, "1", 1 }, { 23, "2k", 1 }, { 24, "1", 2 },  { 35, "2k", 2 }, { 36, "1", -1 }, { -1, "2k", -1 } };
    const juce::Path icons[] = { syncModeIcon (0), syncModeIcon (12), syncModeIcon (24) };
    for (const auto& icon : icons)
        EXPECT_FALSE (icon.isEmpty());
    // The blocks need different drawings, or the comparisons below could not tell a wrong block
    // from the right one.
    EXPECT_NE (icons[0].toString(), icons[1].toString());
    EXPECT_NE (icons[1].toString(), icons[2].toString());

    auto knob = makeMultiplierKnob ("Multiplier", 35);
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->name, "Multiplier");
    EXPECT_EQ (knob->getMaximum(), 35.0);
    for (const auto& c : cases)
    {
        EXPECT_EQ (knob->valueToText (c.value), c.text) << c.value;
        const auto icon = knob->valueToIcon (c.value);
        if (c.icon < 0)
            EXPECT_TRUE (icon.isEmpty()) << c.value;
        else
            EXPECT_EQ (icon.toString(), icons[c.icon].toString()) << c.value;
    }
}
} // namespace tltest
