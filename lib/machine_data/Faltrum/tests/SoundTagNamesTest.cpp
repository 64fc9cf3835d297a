/*
 * Checks that bit n of a sound's tag mask selects entry n of the 32 Faltrum tag names, and that
 * this list departs from tagNames at exactly six positions.
 */
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_shared/SoundTags.h"

#include <gtest/gtest.h>

namespace
{

TEST (FaltrumSoundTags, NamesDecodeByBit)
{
    ASSERT_EQ (Faltrum::soundTagNames.size(), 32);
    // Bits 0 and 31 pin both ends of the list.
    EXPECT_EQ (tagMaskToNames (1u | (1u << 31), Faltrum::soundTagNames), juce::StringArray ({ "Kick", "Favourite" }));
    EXPECT_TRUE (tagMaskToNames (0u, Faltrum::soundTagNames).isEmpty());
    EXPECT_EQ (tagMaskToNames ((1u << 2) | (1u << 9) | (1u << 16), Faltrum::soundTagNames),
               juce::StringArray ({ "Deep", "Expressive", "Arpeggio" }));
}

TEST (FaltrumSoundTags, DifferFromTheDrumMachinesOnlyAtSixBits)
{
    ASSERT_EQ (tagNames.size(), 32);
    std::vector<int> differing;
    for (int i = 0; i < 32; ++i)
        if (Faltrum::soundTagNames[i] != tagNames[i])
            differing.push_back (i);
    EXPECT_EQ (differing, (std::vector<int> { 2, 3, 4, 8, 9, 16 }));
    const char* fm[] = { "Deep", "Brass", "Strings", "Evolving", "Expressive", "Arpeggio" };
    // Pairs by position: differing[3] is bit 8, which must be "Evolving".
    for (size_t i = 0; i < differing.size(); ++i)
        EXPECT_EQ (Faltrum::soundTagNames[differing[i]], fm[i]);
}

} // namespace
