/*
 * Checks how the part divides its width among logo, name and model, where it paints each of them,
 * and how the result compares with stored pictures. The layout test calls the static layout
 * function alone, while the other two render a part with a flat square logo through RenderHarness.
 * The pixel checks rely on the strip edges that the layout test pins down, 38 and 118 at a height
 * of 32.
 */
#include "gui_machine/LogoPart.h"

#include "gui_harness/RenderHarness.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::Drawable> squareLogo()
{
    auto d = std::make_unique<juce::DrawableRectangle>();
    d->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    d->setFill (juce::Colour (0xffdf585e));
    return d;
}
} // namespace

TEST (LogoPart, NameStripShrinksFirstBelow118Pixels)
{
    struct Case
    {
        int width, logo, name, model;
    };
    // Width is handed out from the left: the logo takes up to 38, the name up to 80 and the model
    // gets the rest. At 100 the name has 100 - 38 = 62 left and the model 0; at 119 the first two
    // are full and the model gets 1.
    for (const auto& c : { Case { 0, 0, 0, 0 }, Case { 20, 20, 0, 0 }, Case { 100, 38, 62, 0 }, Case { 118, 38, 80, 0 },
                           Case { 119, 38, 80, 1 }, Case { 300, 38, 80, 182 } })
    {
        SCOPED_TRACE (c.width);
        const auto s = LogoPart::layout (c.width, 32);
        EXPECT_EQ (s.logo.getWidth(), c.logo);
        EXPECT_EQ (s.name.getWidth(), c.name);
        EXPECT_EQ (s.model.getWidth(), c.model);
        EXPECT_EQ (s.name.getX(), c.logo);
        EXPECT_EQ (s.model.getX(), c.logo + c.name);
    }
}

TEST (LogoPart, DrawsTheLogoInsetAndTheTextsInItsColour)
{
    LogoPart part (squareLogo(), juce::Colour (0xff0078a8), "Korrim");
    const auto image = RenderHarness::snapshot (part, 300, 32);
    EXPECT_EQ (image.getPixelAt (19, 16).getARGB(), 0xffdf585eu); // logo centred in its 38-pixel strip
    EXPECT_EQ (image.getPixelAt (1, 16).getAlpha(), 0);           // 2-pixel inset
    // Glyph edges are blended with what lies behind them, so a pixel counts as text when its
    // distance from the text colour is below 40.
    auto hasTextColour = [&] (int x0, int x1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 32; ++y)
                if (RenderHarness::channelDistance (image.getPixelAt (x, y), juce::Colour (0xff0078a8)) < 40)
                    return true;
        return false;
    };
    EXPECT_TRUE (hasTextColour (38, 118));
    EXPECT_TRUE (hasTextColour (118, 300));
    EXPECT_FALSE (hasTextColour (200, 300)); // "/ Korrim" is short
}

TEST (LogoPart, GoldenImagesAtHundredAndThreeHundredPixels)
{
    struct Case
    {
        const char* file;
        const char* model;
        int width;
    };
    for (const auto& c : { Case { "logo_part_100.png", "Korrim", 100 }, Case { "logo_part_300.png", "Korrim", 300 },
                           Case { "logo_part_long_name.png", "A very long model name that does not fit", 300 } })
    {
        SCOPED_TRACE (c.file);
        LogoPart part (squareLogo(), juce::Colour (0xff0078a8), c.model);
        const auto image = RenderHarness::snapshot (part, c.width, 32, 2.0f);
        const juce::File out (TL_STANDALONE_OUTPUT_DIR);
        // The directory has to exist before a difference picture can be written into it.
        out.createDirectory();
        const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_STANDALONE_GOLDEN_DIR).getChildFile (c.file),
                                                              out.getChildFile (juce::String ("diff_") + c.file));
        EXPECT_TRUE (result.matches) << result.message;
    }
}
