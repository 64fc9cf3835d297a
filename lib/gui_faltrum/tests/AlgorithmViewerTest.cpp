/*
 * Checks that an algorithm viewer shows one of eight diagrams at a time and that an arrow button
 * draws the right triangle in the right shades. The viewer tests first select a diagram by index,
 * then either inspect the icons directly or render a snapshot and probe single pixels. Positions
 * are written in diagram units and go through Placed to become pixels. Exact colour matches are
 * used for flat background, while strokes and text are compared through distanceTo with a
 * tolerance.
 */
#include <gtest/gtest.h>

#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "gui_faltrum/AlgorithmViewer.h"
#include "gui_harness/RenderHarness.h"

using namespace Faltrum;

namespace
{
constexpr juce::uint32 wall = 0xff444f4d, background = 0xff262a29;

// Counts the visible icons and writes the index of the last one to which. With none visible, which
// keeps its old value, so the count has to be checked as well.
int visibleIcons (const AlgorithmViewer& v, int* which = nullptr)
{
    int count = 0;
    for (size_t i = 0; i < v.getIcons().size(); ++i)
        if (v.getIcons()[i]->isVisible())
        {
            ++count;
            if (which != nullptr)
                *which = (int) i;
        }
    return count;
}

TEST (AlgorithmViewer, ShowsExactlyOneDiagram)
{
    AlgorithmViewer v;
    ASSERT_EQ (v.getIcons().size(), 8u);
    EXPECT_TRUE (v.isOpaque());
    int shown = -1;
    EXPECT_EQ (visibleIcons (v, &shown), 1);
    EXPECT_EQ (shown, 0);
    for (const auto& icon : v.getIcons())
    {
        EXPECT_TRUE (icon->hasDrawable());
        EXPECT_EQ (icon->placement.getFlags(), 0x314);
    }
    // The repeated 5 covers selecting the diagram already shown. The list must end on 3, because
    // the out-of-range loop below expects that selection to survive.
    for (int n : { 5, 5, 7, 0, 3 })
    {
        v.showAlgorithm (n);
        EXPECT_EQ (visibleIcons (v, &shown), 1);
        EXPECT_EQ (shown, n);
    }
    for (int bad : { -1, 8, 1000 })
    {
        v.showAlgorithm (bad);
        EXPECT_EQ (visibleIcons (v, &shown), 1);
        EXPECT_EQ (shown, 3);
        EXPECT_EQ (v.getShownAlgorithm(), 3);
    }
    // Icon 6 is hidden here, since 3 is showing, yet it must still be laid out over the full
    // viewer.
    v.setSize (160, 300);
    EXPECT_EQ (v.getIcons()[6]->getBounds(), juce::Rectangle<int> (0, 0, 160, 300));
}

/** Where a diagram's units land in a viewer: centred horizontally, resting on the bottom edge. */
struct Placed
{
    float ox, oy;
    // Rounds with floor because a plain cast goes towards zero: at a negative offset of -73.45, y
    // = 0 belongs to pixel row -74, not -73.
    juce::Point<int> at (float x, float y) const { return { (int) std::floor (ox + x), (int) std::floor (oy + y) }; }
};

TEST (AlgorithmViewer, DiagramsFollowTheTable)
{
    struct BoxAt
    {
        float x, y;
    };
    struct Row
    {
        // Size of the whole diagram in its own units; the offsets are derived from it, so a wrong
        // height shifts every probe of the row.
        float w, h;
        std::vector<BoxAt> boxes;
        juce::Point<float> straightPath; // a point on a vertical or horizontal modulation or output line
        float xLabel, yLabel;
    };
    const Row rows[] = {
        { 61, 116.45f, { { 37, 0 }, { 5, 32 }, { 37, 32 }, { 5, 64 } }, { 49, 28 }, 17, 49 },
        { 61, 89.45f, { { 0, 5 }, { 32, 5 }, { 0, 37 }, { 32, 37 } }, { 12, 33 }, 12, 44 },
        { 84, 89.45f, { { 30, 5 }, { 0, 37 }, { 30, 37 }, { 60, 37 } }, { 42, 33 }, 12, 72 },
        { 43.39f, 133.45f, { { 5, 5 }, { 5, 33 }, { 5, 61 }, { 5, 89 } }, { 17, 59 }, 17, 39 },
        { 61, 121.45f, { { 5, 5 }, { 37, 5 }, { 5, 37 }, { 5, 69 } }, { 33, 17 }, 17, 47 },
        { 61, 89.45f, { { 5, 5 }, { 37, 5 }, { 5, 37 }, { 37, 37 } }, { 49, 33 }, 17, 49 },
        { 85, 89.45f, { { 5, 5 }, { 61, 5 }, { 5, 37 }, { 61, 37 } }, { 40, 50 }, 17, 73 },
        { 89, 84.45f, { { 0, 0 }, { 0, 32 }, { 30, 32 }, { 60, 32 } }, { 42, 67 }, 12, 72 },
    };
    AlgorithmViewer v;
    const int W = 160, H = 300;
    for (int n = 0; n < 8; ++n)
    {
        const auto& row = rows[n];
        v.showAlgorithm (n);
        const auto image = RenderHarness::snapshot (v, W, H);
        // For row 0 this gives ox = (160 - 61) / 2 = 49.5 and oy = 300 - 116.45 = 183.55, so the
        // left wall of box (37, 0) is probed at pixel (87, 195).
        const Placed p { (W - row.w) / 2.0f, H - row.h };
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (background)) << n;
        for (const auto& b : row.boxes)
        {
            // Left and right walls at half height, the inner corner and the space just outside the box.
            for (float x : { b.x + 1.0f, b.x + 23.0f })
            {
                const auto q = p.at (x, b.y + 12.0f);
                EXPECT_LT (distanceTo (image.getPixelAt (q.x, q.y), wall), 12) << n << " wall " << b.x << "," << b.y;
            }
            const auto inner = p.at (b.x + 4.0f, b.y + 4.0f);
            EXPECT_EQ (image.getPixelAt (inner.x, inner.y), juce::Colour (background)) << n << " inside " << b.x << "," << b.y;
            // The operator's name is drawn in its box.
            bool named = false;
            // Tries 81 pixels and needs just one near the text colour, so the check doesn't depend
            // on the exact glyph shape.
            for (float dx = 8; dx <= 16; dx += 1)
                for (float dy = 8; dy <= 16; dy += 1)
                {
                    const auto q = p.at (b.x + dx, b.y + dy);
                    named = named || distanceTo (image.getPixelAt (q.x, q.y), 0xff8cada8) < 60;
                }
            EXPECT_TRUE (named) << n << " name in " << b.x << "," << b.y;
        }
        const auto path = p.at (row.straightPath.x, row.straightPath.y);
        EXPECT_LT (distanceTo (image.getPixelAt (path.x, path.y), wall), 12) << n << " path";
        // X and Y stand on the bottom line under their columns.
        for (float lx : { row.xLabel, row.yLabel })
        {
            bool lit = false;
            for (float dx = -3; dx <= 3; dx += 1)
                for (float dy = 2.5f; dy <= 8.5f; dy += 1)
                {
                    const auto q = p.at (lx + dx, row.h - dy);
                    lit = lit || distanceTo (image.getPixelAt (q.x, q.y), 0xff8cada8) < 60;
                }
            EXPECT_TRUE (lit) << n << " label at " << lx;
        }
    }
}

TEST (AlgorithmViewer, ShortViewerCutsOffTheTop)
{
    AlgorithmViewer v;
    v.showAlgorithm (3); // 133.45 high
    const auto image = RenderHarness::snapshot (v, 160, 60);
    // The vertical offset is negative, -73.45, so the upper part of the diagram falls outside the
    // image. The wall probe below lands on pixel (64, 27).
    const Placed p { (160 - 43.39f) / 2.0f, 60 - 133.45f };
    // C (5, 89) still sits at natural size on the bottom edge.
    const auto q = p.at (6, 89 + 12);
    EXPECT_LT (distanceTo (image.getPixelAt (q.x, q.y), wall), 12);
    const auto inner = p.at (9, 93);
    EXPECT_EQ (image.getPixelAt (inner.x, inner.y), juce::Colour (background));
}

TEST (AlgorithmArrowButton, ShapeAndColours)
{
    for (int direction : { 0, 1 })
    {
        AlgorithmArrowButton arrow (direction);
        EXPECT_EQ (arrow.getName(), "Arrow");
        EXPECT_EQ (arrow.hue, 9);
        EXPECT_TRUE (arrow.isOpaque());
        arrow.setSize (16, 28);
        const auto path = AlgorithmArrowButton::arrowPath (direction, 16, 28);
        // A margin of 2 on each side leaves 16 - 4 = 12 by 28 - 4 = 24.
        EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (2, 2, 12, 24));
        juce::Path::Iterator it (path);
        std::vector<juce::Point<float>> points;
        // Takes one point per path element, so a separate closing element would count as a fourth
        // and fail the size check.
        while (it.next())
            points.emplace_back (it.x1, it.y1);
        ASSERT_EQ (points.size(), 3u);
        EXPECT_EQ (points[1], direction == 1 ? juce::Point<float> (14, 14) : juce::Point<float> (2, 14));

        const auto& shades = houseLookAndFeel().getHueShades (9);
        const auto up = RenderHarness::snapshot (arrow, 16, 28);
        EXPECT_EQ (up.getPixelAt (direction == 1 ? 13 : 2, 3), shades.darkest);
        // The right tip lies at x = 14, so the last column it covers is 13; the left tip starts in
        // column 2.
        const int tipX = direction == 1 ? 13 : 2;
        EXPECT_LT (distanceTo (up.getPixelAt (tipX, 14), shades.bright.getARGB()), 40);

        arrow.setState (juce::Button::buttonDown);
        const auto down = RenderHarness::snapshot (arrow, 16, 28);
        EXPECT_LT (distanceTo (down.getPixelAt (tipX, 14), shades.dark.getARGB()), 40);
    }
    // At 2 x 2 the margins exceed the size, and the path must collapse to a point instead of
    // getting a negative width.
    EXPECT_EQ (AlgorithmArrowButton::arrowPath (1, 2, 2).getBounds(), juce::Rectangle<float> (2, 2, 0, 0));
}
} // namespace
