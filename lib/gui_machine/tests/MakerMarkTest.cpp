// The maker's mark: its word is "ZANDORIX" in the bold house face, beside the plate.
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/ZandorixImageLogoComponent.h"

using zandorix::ZandorixImageLogoComponent;

namespace
{
/** The path fitted into w x h (centred, proportions kept), white on black. */
juce::Image filled (juce::Path path, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, (float) w, (float) h, true));
    g.setColour (juce::Colours::white);
    g.fillPath (path);
    return image;
}

juce::Path textInTheBoldFace (const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (getHouseTypeface ("Grotesk Text 75")).withHeight (100.0f), text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    // The mark was traced from the cut itself, which the house face draws narrowed.
    path.applyTransform (juce::AffineTransform::scale (1.0f / houseFaceWidthScale, 1.0f));
    return path;
}

/** The share of pixels where one image is inked and the other is not. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += (a.getPixelAt (x, y).getBrightness() > 0.5f) != (b.getPixelAt (x, y).getBrightness() > 0.5f) ? 1 : 0;
    return (double) differing / (a.getWidth() * a.getHeight());
}
} // namespace

TEST (MakerMark, WordReadsZandorixInTheBoldHouseFace)
{
    const auto word = ZandorixImageLogoComponent::getWordPath();
    ASSERT_FALSE (word.isEmpty());
    const int w = 600, h = 100;
    const auto mark = filled (word, w, h);
    EXPECT_LT (differingShare (mark, filled (textInTheBoldFace ("ZANDORIX"), w, h)), 0.02);
    // The comparison tells words apart: a letter missing, doubled or swapped shows.
    for (auto* other : { "ZANDOIX", "ZANDORRIX", "ZANDIROX", "ZAMDORIX" })
        EXPECT_GT (differingShare (mark, filled (textInTheBoldFace (other), w, h)), 0.05) << other;
}

TEST (MakerMark, ComponentDrawsPlateAndWordAndOpensTheSite)
{
    ZandorixImageLogoComponent logo;
    EXPECT_TRUE (logo.hasLogo());
    EXPECT_EQ (logo.getSite().toString (false), ZandorixImageLogoComponent::websiteUrl);
    const auto image = RenderHarness::snapshot (logo, 192, 80);
    // Ink in the plate (left quarter) and along the word, in the mark's grey; nothing in the corners.
    auto inked = [&] (int x0, int x1)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 80; ++y)
                n += RenderHarness::channelDistance (image.getPixelAt (x, y), juce::Colour (0xffc8c8c8)) < 24 ? 1 : 0;
        return n;
    };
    EXPECT_GT (inked (0, 48), 100) << "plate";
    for (int letter = 0; letter < 8; ++letter)
        EXPECT_GT (inked (60 + letter * 15, 60 + letter * 15 + 15), 20) << "letter " << letter;
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (191, 79).getAlpha(), 0);

    int opened = 0;
    logo.setSiteOpener ([&] (const juce::URL&) { ++opened; });
    bool self = true, children = true;
    ASSERT_EQ (logo.getNumChildComponents(), 1);
    logo.getChildComponent (0)->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "the drawing lets clicks through to the component";
    logo.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &logo, &logo,
                                    juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (opened, 1);
}
