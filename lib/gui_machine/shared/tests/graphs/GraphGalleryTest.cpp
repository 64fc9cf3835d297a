/*
 * Runs the graphs listed by GraphGallery through three checks: a pixel comparison with stored
 * pictures, the drawing rules under a foreign look-and-feel, and limits on what is drawn at
 * various sizes. Each test finds an entry, has it create a sheet whose children are the graphs,
 * sizes the sheet and renders it through RenderHarness, either as a picture or as a recording of
 * drawing operations. The two name tables must be kept in step with the gallery, since a
 * difference in count ends a test at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GraphTestSupport.h"
#include "gui_shared/graphs/GraphGallery.h"

namespace
{
// The names are distinct, so equal counts together with a successful find for each name show that
// the gallery holds these entries and no others. Their order is not checked.
const char* const expectedNames[] = { "MultimodeFilterGraph", "BPFilterGraph",      "ShelvingFilterGraph", "DelayRingGraph",
                                      "ChorusGraph",          "ReverbGraph",        "DistGraph",           "KneeGraph",
                                      "AmpEnvelopeGraph",     "EnvelopePanelGraph", "LFOSelector",         "CVGraphs" };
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
        // The golden directory is only read from here; the path for a difference picture lies in
        // the output directory, under the name of the entry.
        const juce::File out (TL_GRAPHS_OUTPUT_DIR);
        const auto result =
            RenderHarness::compareWithGolden (image, juce::File (TL_GRAPHS_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                              out.getChildFile (juce::String (name) + "-diff.png"));
        EXPECT_TRUE (result.matches) << result.message;
    }
    // An unknown name has to give null, which is what makes the null checks on find in these tests
    // meaningful.
    EXPECT_EQ (GraphGallery::find ("NoSuchGraph"), nullptr);
}

namespace
{
/** What a graph draws when its look-and-feel is not the house one. */
enum class OtherLook
{
    nothing,   // no drawing operation at all
    noCurve,   // no filled path: its background and cross, or its grid child, only
    unchanged, // what it draws under the house look, in the colours it holds
};

struct LookCase
{
    // One row per gallery entry. The rule applies to each child graph of that entry's sheet, so
    // graphs with different rules cannot share a row.
    const char* name;
    OtherLook look;
} const lookCases[] = {
    { "MultimodeFilterGraph", OtherLook::nothing },
    { "BPFilterGraph", OtherLook::nothing },
    { "ShelvingFilterGraph", OtherLook::nothing },
    { "DelayRingGraph", OtherLook::unchanged },
    { "ChorusGraph", OtherLook::nothing },
    { "ReverbGraph", OtherLook::noCurve },
    { "DistGraph", OtherLook::noCurve },
    { "KneeGraph", OtherLook::nothing },
    { "AmpEnvelopeGraph", OtherLook::nothing },
    { "EnvelopePanelGraph", OtherLook::nothing },
    { "LFOSelector", OtherLook::unchanged },
    { "CVGraphs", OtherLook::nothing },
};

// Compares the sizes first, so that the loops can read both pictures with the same coordinates.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Blank means one uniform colour, whatever that colour is: a graph that only fills its background
// counts as blank. A picture without pixels is blank too, because the loops never run.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != image.getPixelAt (0, 0))
                return false;
    return true;
}

} // namespace

// Each graph of the gallery (the sheets hold one or more) under another look, as its drawing rules say.
TEST (GraphGallery, UnderAnotherLookEveryGraphDrawsWhatItShould)
{
    ASSERT_EQ (std::size (lookCases), GraphGallery::entries().size());
    juce::LookAndFeel_V4 other;
    for (const auto& c : lookCases)
    {
        SCOPED_TRACE (c.name);
        const auto* entry = GraphGallery::find (c.name);
        ASSERT_NE (entry, nullptr);
        auto sheet = entry->create();
        sheet->setSize (entry->width, entry->height);
        // Without children the loops below would pass without having checked a graph.
        ASSERT_GT (sheet->getNumChildComponents(), 0);
        // The pictures under the house look are taken before the look changes, in child order, so
        // that index i below finds the picture of the same graph.
        std::vector<juce::Image> house;
        for (auto* graph : sheet->getChildren())
            house.push_back (RenderHarness::recordComponent (*graph).image);
        // Set on the sheet only: a JUCE component without a look of its own takes that of its
        // parent.
        sheet->setLookAndFeel (&other);
        for (int i = 0; i < sheet->getNumChildComponents(); ++i)
        {
            SCOPED_TRACE (i);
            auto& graph = *sheet->getChildComponent (i);
            const auto rec = RenderHarness::recordComponent (graph);
            switch (c.look)
            {
                case OtherLook::nothing: EXPECT_TRUE (rec.ops.empty()) << rec.ops.size() << " operations"; break;
                case OtherLook::noCurve:
                    EXPECT_TRUE (graphtest::paths (rec).empty());
                    EXPECT_FALSE (rec.ops.empty());
                    break;
                case OtherLook::unchanged:
                    EXPECT_FALSE (isBlank (rec.image));
                    EXPECT_TRUE (samePixels (rec.image, house[(size_t) i]));
                    break;
            }
        }
        // The sheet does not own the look, so it is detached before the sheet is destroyed.
        sheet->setLookAndFeel (nullptr);
    }
}

// Under either look and at any size, down to none, every graph draws only finite shapes; at its gallery
// size under the house look it shows something, and nothing it draws lands outside its bounds: the gaps
// of its sheet keep the sheet's background and the frame around the sheet its own colour.
TEST (GraphGallery, EveryRenderStaysInItsBoundsAndIsNotBlank)
{
    juce::LookAndFeel_V4 other;
    for (const auto& entry : GraphGallery::entries())
    {
        SCOPED_TRACE (entry.name);
        // A null look means that the sheet falls back on the default look, which here is the house
        // look.
        for (auto* look : { (juce::LookAndFeel*) nullptr, (juce::LookAndFeel*) &other })
        {
            SCOPED_TRACE (look == nullptr ? "house look" : "other look");
            auto sheet = entry.create();
            sheet->setLookAndFeel (look);
            // One sheet passes through all the sizes in this order, so a graph also has to cope
            // with what it kept from the size before, for example going from 0 x 0 to 3 x 2.
            for (auto size : { juce::Point<int> (entry.width, entry.height), juce::Point<int> (0, 0), juce::Point<int> (3, 2),
                               juce::Point<int> (1, 400), juce::Point<int> (400, 1) })
            {
                SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
                sheet->setSize (size.x, size.y);
                const bool gallerySize = size == juce::Point<int> (entry.width, entry.height);
                for (auto* graph : sheet->getChildren())
                {
                    const auto rec = RenderHarness::recordComponent (*graph);
                    for (const auto& op : rec.ops)
                    {
                        // An assertion rather than an expectation: the first non-finite rectangle
                        // ends the test instead of repeating the failure for each later operation.
                        ASSERT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getY()) &&
                                     std::isfinite (op.bounds.getRight()) && std::isfinite (op.bounds.getBottom()));
                        if (op.kind == RenderHarness::DrawOp::Kind::fillPath)
                        {
                            EXPECT_TRUE (graphtest::isFinite (op.path));
                        }
                    }
                    // Limited to the house look at gallery size, because several graphs rightly
                    // draw nothing under another look and a tiny graph may have no room for
                    // anything.
                    if (gallerySize && look == nullptr)
                    {
                        EXPECT_FALSE (isBlank (rec.image)) << graph->getBounds().toString();
                    }
                }
                if (gallerySize)
                {
                    // The sheet in a frame of a colour no graph uses: the frame is left as it was.
                    constexpr int margin = 6;
                    const juce::Colour frameColour (0xffff00ff);
                    struct Frame : juce::Component
                    {
                        juce::Colour colour;
                        void paint (juce::Graphics& g) override { g.fillAll (colour); }
                    } frame;
                    frame.colour = frameColour;
                    frame.addAndMakeVisible (*sheet);
                    // The sheet moves in by the margin, so a graph at (10, 10) of the sheet
                    // appears at (16, 16) of the picture. The pixel test below shifts the graph
                    // bounds by the same 6 pixels.
                    sheet->setBounds (margin, margin, size.x, size.y);
                    const auto image = RenderHarness::snapshot (frame, size.x + 2 * margin, size.y + 2 * margin);
                    // The frame lives only for this block while the sheet is used again for the
                    // next size, so the sheet is taken out first.
                    frame.removeChildComponent (sheet.get());
                    const juce::Colour sheetColour (0xff1e1e1e);
                    int outside = 0;
                    for (int y = 0; y < image.getHeight(); ++y)
                        for (int x = 0; x < image.getWidth(); ++x)
                        {
                            const juce::Point<int> p (x, y);
                            bool onGraph = false;
                            for (auto* graph : sheet->getChildren())
                                onGraph = onGraph || graph->getBounds().translated (margin, margin).contains (p);
                            // A pixel outside every graph must have the sheet's colour if it lies
                            // within the sheet, and the frame's colour otherwise. Counting the
                            // misses gives one failure with a total instead of one per pixel.
                            if (!onGraph && image.getPixelAt (x, y) != (sheet->getBounds().contains (p) ? sheetColour : frameColour))
                                ++outside;
                        }
                    EXPECT_EQ (outside, 0);
                    sheet->setTopLeftPosition (0, 0);
                }
            }
            sheet->setLookAndFeel (nullptr);
        }
    }
}
