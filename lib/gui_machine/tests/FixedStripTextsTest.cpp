// The fixed strips of headers, footers, tabs and panel labels hold their texts in the registered faces.
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/LogoPart.h"

#include <cmath>

namespace
{
// The same number gives different sizes as a point height and as a pixel height, so each case says
// which one its strip uses.
juce::Font houseFont (const char* face, float size, bool pointHeight)
{
    juce::Font font (getHouseTypeface (face));
    return pointHeight ? font.withPointHeight (size) : font.withHeight (size);
}
} // namespace

TEST (FixedStripTexts, EachTextFitsItsStripInTheRegisteredFace)
{
    // Widths measured in a substitute face would say nothing about the strips, so the test stops
    // here when the font files are absent.
    ASSERT_TRUE (houseFontFilesPresent());
    struct Case
    {
        const char* where;
        const char* face;
        float size;
        bool pointHeight;
        const char* text;
        int strip;
    };
    // What the logo and the name leave of the 214-pixel header part.
    const int modelStrip = 214 - LogoPart::logoWidth - LogoPart::nameWidth;
    const Case cases[] = {
        { "editor header, name strip", "Grotesk Text 75", 14.0f, true, "Tandemlink ", LogoPart::nameWidth },
        { "editor header, model strip", "Grotesk Text 55", 14.0f, true, "/ Korrim", modelStrip },
        { "engine header, name strip", "Grotesk Text 75", 14.0f, true, "Tandemlink ", 80 },
        { "engine header, rest of 200", "Grotesk Text 55", 14.0f, true, "/ Engine", 200 - 38 - 4 - 80 },
        { "control panel header, name strip", "Grotesk Text 75", 14.0f, false, "Tandemlink ", 80 },
        { "editor footer, version", "Grotesk Text 45", 12.0f, true, "Version 2.0.47.1", 100 },
        { "editor header, Zazoz Uzaver button less its margins", "Grotesk Text 55", 10.0f, true, "Zazoz Uzaver", 60 - 2 * 2 },
        { "knob caption", "Grotesk Text 75", 10.0f, true, "Bit Reduction", 83 },
        { "knob caption", "Grotesk Text 75", 10.0f, true, "Sample Slot", 83 },
        { "knob caption", "Grotesk Text 75", 10.0f, true, "Fine Tune", 83 },
    };
    for (const auto& c : cases)
    {
        // The width is compared unrounded, so a text that is a fraction of a pixel too wide fails.
        const float width = houseFont (c.face, c.size, c.pointHeight).getStringWidthFloat (c.text);
        EXPECT_LE (width, (float) c.strip) << c.where << ": \"" << c.text << "\" in " << c.face;
    }

    // The section tabs share the header's 188 pixels: each is its text's width plus 24.
    const auto tabFont = houseFont ("Grotesk Text 75", 10.0f, true);
    // Each text is rounded up before its 24 pixels are added, so the two texts together may take
    // 188 - 48 = 140 pixels.
    int tabs = 0;
    for (auto* text : { "Kit Editor", "Sound Browser" })
        tabs += (int) std::ceil (tabFont.getStringWidthFloat (text)) + 24;
    EXPECT_LE (tabs, 188);
}

TEST (FixedStripTexts, LogoPartDrawsTheNameWithoutAnEllipsis)
{
    LogoPart part (nullptr, juce::Colours::white, "Korrim");
    part.setSize (214, 32);
    // The image starts fully transparent, which is what lets the alpha check below tell empty
    // columns from drawn ones.
    juce::Image image (juce::Image::ARGB, 214, 32, true, juce::SoftwareImageType());
    {
        // The inner scope ends the Graphics before any pixel is read.
        juce::Graphics g (image);
        part.paintEntireComponent (g, true);
    }
    // The name strip ends with the trailing blank of "Tandemlink ": its last columns stay empty, where
    // an ellipsis would have drawn its dots.
    const auto strips = LogoPart::layout (214, 32);
    // Looks at the last four columns of the name strip over the full height of 32.
    for (int x = strips.name.getRight() - 4; x < strips.name.getRight(); ++x)
        for (int y = 0; y < 32; ++y)
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}
