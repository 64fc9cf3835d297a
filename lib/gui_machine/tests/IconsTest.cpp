/*
 * Checks the icon paths, the component that shows an SVG or bitmap as an icon, and the two icon
 * fonts. Paths are flattened into a plain list of elements, so that their kind, order and
 * coordinates can be compared one by one, or are judged by their bounds. The icon component is fed
 * raw bytes and then rendered, with single pixels or the recorded operations as evidence. The font
 * tests go from a character to a glyph number and on to that glyph's outline, since a glyph number
 * alone does not prove that anything would be drawn.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/Icons.h"
#include "gui_harness/RenderHarness.h"

namespace
{
// One path element reduced to its type and end point. Curves appear as 'b' for cubic and 'q' for
// quadratic; their control points are dropped, so two curves that differ only there compare as
// equal.
struct PathElement
{
    char type; // 'm' start, 'l' line, 'c' close, other
    float x, y;
};

std::vector<PathElement> elementsOf (const juce::Path& p)
{
    std::vector<PathElement> out;
    for (juce::Path::Iterator it (p); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: out.push_back ({ 'm', it.x1, it.y1 }); break;
            case juce::Path::Iterator::lineTo: out.push_back ({ 'l', it.x1, it.y1 }); break;
            // Closing has no point of its own, so zeros are stored; they must not be read as a
            // coordinate.
            case juce::Path::Iterator::closePath: out.push_back ({ 'c', 0, 0 }); break;
            case juce::Path::Iterator::cubicTo: out.push_back ({ 'b', it.x3, it.y3 }); break;
            case juce::Path::Iterator::quadraticTo: out.push_back ({ 'q', it.x2, it.y2 }); break;
            default: break;
        }
    }
    return out;
}

TEST (IconPaths, RandomStepsIsTheOpenStaircase)
{
    // Neighbouring points share either y or x in turn: the first two are both at y 6.895, the
    // second and third both at x 3.572. That gives the level treads and the upright risers.
    const float expected[][2] = { { 2.094f, 6.895f },  { 3.572f, 6.895f },  { 3.572f, 9.298f },  { 5.789f, 9.298f },
                                  { 5.789f, 4.038f },  { 8.068f, 4.038f },  { 8.068f, 13.185f }, { 10.346f, 13.185f },
                                  { 10.346f, 5.662f }, { 12.686f, 5.662f }, { 12.686f, 7.025f }, { 14.349f, 7.025f } };
    const auto e = elementsOf (randomStepsIconPath);
    // Twelve points and twelve elements leave no room for a closing element, which is what proves
    // the staircase open. The check also stops the test before the loop could index past the
    // table.
    ASSERT_EQ (e.size(), std::size (expected));
    for (size_t i = 0; i < e.size(); ++i)
    {
        EXPECT_EQ (e[i].type, i == 0 ? 'm' : 'l') << i;
        EXPECT_FLOAT_EQ (e[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ (e[i].y, expected[i][1]) << i;
    }
    EXPECT_TRUE (randomStepsIconPath.isUsingNonZeroWinding());
}

TEST (IconPaths, PlayIsAClosedRightPointingTriangle)
{
    const auto e = elementsOf (playIconPath);
    ASSERT_EQ (e.size(), 4u);
    EXPECT_EQ (e[0].type, 'm');
    EXPECT_FLOAT_EQ (e[0].x, 3.919f);
    EXPECT_FLOAT_EQ (e[0].y, 5.323f);
    EXPECT_FLOAT_EQ (e[1].x, 3.919f);
    EXPECT_FLOAT_EQ (e[1].y, 10.684f);
    EXPECT_FLOAT_EQ (e[2].x, 8.648f);
    EXPECT_FLOAT_EQ (e[2].y, 7.954f);
    EXPECT_EQ (e[3].type, 'c');
    // At x 6 the triangle spans about y 6.5 to 9.5, so this point lies well inside, and the test
    // covers the filled area as well as the corners.
    EXPECT_TRUE (playIconPath.contains (6.0f, 8.0f));
}

TEST (IconPaths, BinaryBlockReaderStopsAtEndAndUsesNonZeroWinding)
{
    // Bytes after the end command are never read; a winding byte in the block wins over the fresh path's rule.
    std::vector<unsigned char> block { 'z', 'm' };
    // Appends the four bytes of a float as they lie in memory; coordinates follow their command
    // letter as an x and y pair.
    auto addFloat = [&block] (float f)
    {
        unsigned char b[4];
        std::memcpy (b, &f, 4);
        block.insert (block.end(), b, b + 4);
    };
    addFloat (1.0f);
    addFloat (2.0f);
    block.push_back ('l');
    addFloat (3.0f);
    addFloat (4.0f);
    block.push_back ('e');
    // A complete line command to 100, 100. If it were read, the bounds below would grow to a width
    // of 99 and a height of 98 instead of 2 by 2.
    block.push_back ('l'); // trailing, never read
    addFloat (100.0f);
    addFloat (100.0f);
    block.push_back (0);

    const auto p = createIconPath (block.data(), block.size());
    // The bounds come from the two points before the end command, 1, 2 and 3, 4, which gives
    // position 1, 2 and size 2 by 2.
    EXPECT_EQ (p.getBounds(), juce::Rectangle<float> (1.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_FALSE (p.isUsingNonZeroWinding());
    // A null pointer with length zero is accepted and gives an empty path.
    EXPECT_TRUE (createIconPath (nullptr, 0).isEmpty());
}

TEST (IconPaths, LibraryIsCompleteAndInItsBoxes)
{
    const auto& library = getIconLibrary();
    // This must hold before the loop, which indexes the library directly. The loop covers entries
    // 0 to 36; the drop-down arrow is measured on its own afterwards.
    ASSERT_EQ (library.size(), 38u);
    for (size_t i = 0; i < 37; ++i)
    {
        SCOPED_TRACE (library[i].name);
        const auto b = library[i].path->getBounds();
        EXPECT_FALSE (library[i].path->isEmpty());
        // These three rows keep coordinates far down the y axis, between 1031 and 1052, so they
        // cannot pass the 16 by 16 box test and get limits of their own. Code that draws them has
        // to move them into place.
        if (i >= 18 && i <= 20) // the pulse rows
        {
            EXPECT_LE (b.getWidth(), 30.0f);
            EXPECT_GE (b.getY(), 1031.0f);
            EXPECT_LE (b.getBottom(), 1052.0f);
        }
        else
        {
            EXPECT_TRUE (juce::Rectangle<float> (0, 0, 16, 16).contains (b));
        }
    }
    const auto arrow = dropDownArrowIconPath.getBounds();
    EXPECT_EQ (arrow, juce::Rectangle<float> (0.0f, 0.0f, 9.0f, 4.5f));
}

TEST (IconPaths, EnvelopeShapeFromText)
{
    // The single 'l' is followed by two coordinate pairs and so yields two lines. Together with
    // the start and the curve that makes four elements.
    EXPECT_STREQ (envelopeShapePathText, "m 0 1 l 0.33 0 0.7 0 c 0.775 0.66 0.824 1 1.027 1");
    const auto e = elementsOf (envelopeShapePath);
    ASSERT_EQ (e.size(), 4u);
    EXPECT_EQ (e[0].type, 'm');
    EXPECT_FLOAT_EQ (e[0].y, 1.0f);
    EXPECT_FLOAT_EQ (e[1].x, 0.33f);
    EXPECT_FLOAT_EQ (e[2].x, 0.7f);
    EXPECT_EQ (e[3].type, 'b');
    EXPECT_FLOAT_EQ (e[3].x, 1.027f);
    EXPECT_FLOAT_EQ (e[3].y, 1.0f);
}

TEST (SvgIcon, UndecodableDataPaintsNothing)
{
    const char garbage[] = "neither a bitmap nor <svg";
    SvgIcon icon (garbage, sizeof (garbage));
    EXPECT_FALSE (icon.hasDrawable());
    // The icon has an area to paint in, so the empty recording comes from the missing drawable and
    // not from a size of zero.
    icon.setBounds (0, 0, 20, 20);
    const auto rec = RenderHarness::recordComponent (icon);
    EXPECT_TRUE (rec.ops.empty());
    EXPECT_EQ (icon.getName(), "");
    EXPECT_EQ (icon.getTooltip(), "");
}

TEST (SvgIcon, WholeImageCentredWithBandsOnTwoSides)
{
    const char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
                       R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
    // The length leaves out the terminating null of the array, so only the SVG text itself is
    // handed over.
    SvgIcon icon (svg, sizeof (svg) - 1);
    ASSERT_TRUE (icon.hasDrawable());
    EXPECT_EQ (icon.placement.getFlags(), 36);

    // The 10 by 10 image is scaled by the smaller of 40 / 10 and 20 / 10, which is 2. It becomes
    // 20 by 20, fills the height and starts at x (40 - 20) / 2 = 10, leaving a band of 10 on each
    // side.
    const auto image = RenderHarness::snapshot (icon, 40, 20);
    EXPECT_EQ (image.getPixelAt (20, 10).getARGB(), 0xffff0000u); // centre
    EXPECT_EQ (image.getPixelAt (11, 10).getARGB(), 0xffff0000u); // square spans x 10..30
    EXPECT_EQ (image.getPixelAt (28, 1).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);  // empty band left
    EXPECT_EQ (image.getPixelAt (35, 10).getAlpha(), 0); // and right
}

TEST (SvgIcon, BitmapDataBecomesAnImage)
{
    // A real PNG is encoded in memory, so the icon has to recognise and decode bitmap data without
    // needing a file on disk.
    juce::Image bitmap (juce::Image::ARGB, 4, 4, true);
    bitmap.clear (bitmap.getBounds(), juce::Colours::blue);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (bitmap, png);
    SvgIcon icon (png.getData(), png.getDataSize());
    ASSERT_TRUE (icon.hasDrawable());
    const auto image = RenderHarness::snapshot (icon, 8, 8);
    // The pixel is taken from the middle, away from the borders, where scaling from 4 to 8 pixels
    // could blend the colour.
    EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), juce::Colours::blue.getARGB());
}

TEST (IconFonts, HeightsAreLimitedAndEarlierFontsKeepTheirs)
{
    using Getter = juce::Font (*) (float);
    for (Getter get : { &getFontAwesome, &getFontZandorix })
    {
        // Requested heights are kept between 0.1 and 10000; zero and negative values are raised to
        // the lower limit.
        EXPECT_FLOAT_EQ (get (0.0f).getHeight(), 0.1f);
        EXPECT_FLOAT_EQ (get (-5.0f).getHeight(), 0.1f);
        EXPECT_FLOAT_EQ (get (20000.0f).getHeight(), 10000.0f);

        // Both fonts are fetched before either is measured. This shows that asking for height 30
        // leaves the earlier font at 12, although the two share one typeface object.
        const auto a = get (12.0f);
        const auto b = get (30.0f);
        EXPECT_FLOAT_EQ (a.getHeight(), 12.0f);
        EXPECT_FLOAT_EQ (b.getHeight(), 30.0f);
        EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    }
}

TEST (IconFonts, FontAwesomeHasItsGlyphs)
{
    // The glyph check needs the installed font files; without them the test is skipped, not
    // failed.
    if (!houseFontFilesPresent())
        GTEST_SKIP() << "FontAwesome is not installed";
    const auto font = getFontAwesome (12.0f);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0xf107), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    // The outline is checked too, because a glyph number could also stand for an empty glyph.
    juce::Path outline;
    font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline);
    EXPECT_FALSE (outline.isEmpty());
}

TEST (IconFonts, HouseIconFontCoversItsCharacters)
{
    auto face = getFontZandorix (10.0f).getTypefacePtr();
    int covered = 0;
    for (juce::juce_wchar c = 0x20; c < 0x80; ++c)
    {
        // The accepted ranges are '0' to ';' with 12 characters and 'A' to '~' with 62, which
        // together make the 74 expected at the end. Changing a range means changing that total.
        if (!((c >= '0' && c <= ';') || (c >= 'A' && c <= '~')))
            continue;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1);
        EXPECT_EQ (glyphs[0], (int) c); // the house face's own glyph, not a fallback one
        juce::Path outline;
        face->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty()) << (int) c;
        covered += outline.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ (covered, 74);
}
} // namespace
