/*
 * Renders chosen gallery widgets in chosen states and compares each picture with a stored golden
 * one. A shot's entry is looked up by name, built from its seed and drawn at the entry's own width
 * and height. Entry and seed together name the golden and the output file, as in FaltrumSliders-0.
 */
#include <gtest/gtest.h>

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "gui_faltrum/FaltrumGallery.h"
#include "gui_harness/RenderHarness.h"

namespace
{
/** Every widget of the gallery at its page size, against a tolerant golden picture. */
TEST (FaltrumPictures, GalleryMatchesGoldens)
{
    struct Shot
    {
        const char* entry;
        int seed;
    };
    const Shot shots[] = {
        { "FaltrumAlgorithmViewer", 0 }, { "FaltrumAlgorithmViewer", 2 },  { "FaltrumAlgorithmViewer", 6 },
        { "FaltrumAlgorithmViewer", 7 }, { "FaltrumOperatorControls", 0 }, { "FaltrumOperatorControls", 2 },
        { "FaltrumSliders", 0 },         { "FaltrumEnvelopes", 0 },
    };
    for (const auto& shot : shots)
    {
        const auto* entry = FaltrumGallery::find (shot.entry);
        // An unknown name gives null, so the test must stop here before entry is dereferenced.
        ASSERT_NE (entry, nullptr) << shot.entry;
        auto component = entry->create (shot.seed);
        const auto image = RenderHarness::snapshot (*component, entry->width, entry->height);
        const auto name = juce::String (shot.entry) + "-" + juce::String (shot.seed);
        const auto result = RenderHarness::compareWithGolden (image, goldenFile (name), outputFile (name));
        EXPECT_TRUE (result.matches) << name << ": " << result.message;
    }
    EXPECT_EQ (FaltrumGallery::find ("NoSuchWidget"), nullptr);
}
} // namespace
