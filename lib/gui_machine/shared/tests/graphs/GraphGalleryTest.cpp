#include <gtest/gtest.h>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/GraphGallery.h"

namespace
{
const char* const expectedNames[] = { "MultimodeFilterGraph", "BPFilterGraph", "ShelvingFilterGraph", "DelayRingGraph",
                                      "ReverbGraph",          "DistGraph",     "KneeGraph",           "AmpEnvelopeGraph",
                                      "EnvelopePanelGraph",   "LFOSelector" };
}

TEST (GraphGallery, EveryEntryMatchesItsGolden)
{
    ASSERT_EQ (GraphGallery::entries().size(), std::size (expectedNames));
    for (const char* name : expectedNames)
    {
        SCOPED_TRACE (name);
        const auto* entry = GraphGallery::find (name);
        ASSERT_NE (entry, nullptr);
        auto component = entry->create();
        const auto image = RenderHarness::snapshot (*component, entry->width, entry->height);
        const juce::File out (TL_GRAPHS_OUTPUT_DIR);
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_GRAPHS_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "-diff.png"));
        EXPECT_TRUE (result.matches) << result.message;
    }
    EXPECT_EQ (GraphGallery::find ("NoSuchGraph"), nullptr);
}

TEST (GraphGallery, OtherLooksAndSizesNeverCrash)
{
    juce::LookAndFeel_V4 other;
    for (const auto& entry : GraphGallery::entries())
    {
        SCOPED_TRACE (entry.name);
        auto component = entry.create();
        component->setLookAndFeel (&other);
        for (auto size : { juce::Point<int> (entry.width, entry.height), juce::Point<int> (0, 0), juce::Point<int> (3, 2) })
            RenderHarness::snapshot (*component, size.x, size.y);
        component->setLookAndFeel (nullptr);
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 2), juce::Point<int> (1, 400) })
            RenderHarness::snapshot (*component, size.x, size.y);
    }
}
