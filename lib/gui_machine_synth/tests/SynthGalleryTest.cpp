/*
 * Renders the graph and selector entries of the gallery at their own sizes, compares them with
 * stored images, and checks that an unknown name finds nothing.
 */
#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_synth/SynthGallery.h"

TEST (SynthGallery, EveryEntryMatchesItsGolden)
{
    const char* const names[] = { "SelectEnvelopeShape", "SelectOscillatorWaveform", "SUBOscSelector",  "OscillatorSelector",
                                  "EnvelopeSelector",    "FourPoleFilterComponent",  "ReverbDecayGraph" };
    // Comparing the counts catches a gallery entry that the list of names leaves out, which the
    // loop alone would pass over.
    ASSERT_EQ (SynthGallery::entries().size(), std::size (names));
    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        const auto* entry = SynthGallery::find (name);
        ASSERT_NE (entry, nullptr);
        auto component = entry->create();
        const auto image = RenderHarness::snapshot (*component, entry->width, entry->height);
        const juce::File out (TL_SYNTH_OUTPUT_DIR);
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_SYNTH_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "-diff.png"));
        EXPECT_TRUE (result.matches) << result.message;
    }
    // An unknown name has to give null, which the loop relies on to report a missing entry.
    EXPECT_EQ (SynthGallery::find ("NoSuchWidget"), nullptr);
}
