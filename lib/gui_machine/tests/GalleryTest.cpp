/*
 * Renders each gallery widget and checks it against a stored golden image, then tests the lookup
 * and comparison helpers those checks rest on. An entry supplies a factory, a size and a name; the
 * name also becomes the test's suffix and the stem of its PNG files. The snapshot is written to
 * the output folder before the comparison, so the picture is there to look at when a mismatch is
 * reported.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "gui_harness/RenderHarness.h"
#include "gui_harness/WidgetGallery.h"
#include "support/ScopedTempPath.h"

namespace
{
/** The folder named by the environment variable, else the one the build gave. */
juce::File dirFromEnvironment (const char* variable, const char* builtIn)
{
    // An unset variable and one set to nothing both give an empty string, so both fall back to the
    // built-in folder.
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    return juce::File (value.isNotEmpty() ? value : juce::String (builtIn));
}

class Gallery : public ::testing::TestWithParam<WidgetGallery::Entry>
{
};
} // namespace

namespace WidgetGallery
{
// Must sit in the namespace of Entry, where GoogleTest finds it by argument-dependent lookup;
// failures then show the name instead of raw bytes.
void PrintTo (const Entry& e, std::ostream* os) { *os << e.name; }
} // namespace WidgetGallery

namespace
{

// Every widget renders to a non-empty PNG, and stays within tolerance of its golden image.
TEST_P (Gallery, RendersAndMatchesItsGolden)
{
    const auto& entry = GetParam();
    auto component = entry.create();
    ASSERT_NE (component, nullptr);
    const auto image = RenderHarness::snapshot (*component, entry.width, entry.height);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), entry.width);

    // Alpha above 0 is enough, so one half-transparent pixel passes, and the search stops there.
    bool anyOpaque = false;
    for (int y = 0; y < image.getHeight() && !anyOpaque; ++y)
        for (int x = 0; x < image.getWidth() && !anyOpaque; ++x)
            anyOpaque = image.getPixelAt (x, y).getAlpha() > 0;
    EXPECT_TRUE (anyOpaque);

    const auto outDir = dirFromEnvironment ("TL_GUI_OUTPUT_DIR", TL_GUI_OUTPUT_DIR);
    const auto png = outDir.getChildFile (juce::String (entry.name) + ".png");
    ASSERT_TRUE (RenderHarness::writePng (image, png));
    EXPECT_GT (png.getSize(), 0);

    const auto golden = dirFromEnvironment ("TL_GUI_GOLDEN_DIR", TL_GUI_GOLDEN_DIR).getChildFile (juce::String (entry.name) + ".png");
    const auto result = RenderHarness::compareWithGolden (image, golden, outDir.getChildFile (juce::String (entry.name) + "-diff.png"));
    EXPECT_TRUE (result.matches) << result.message;
}

INSTANTIATE_TEST_SUITE_P (Widgets, Gallery, ::testing::ValuesIn (WidgetGallery::entries()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (GalleryLookup, NamesAreUniqueAndFound)
{
    std::set<juce::String> names;
    for (const auto& e : WidgetGallery::entries())
    {
        EXPECT_TRUE (names.insert (e.name).second) << e.name;
        // Compares addresses, so find and entries must refer to the same stored objects, not
        // copies.
        EXPECT_EQ (WidgetGallery::find (e.name), &e);
    }
    EXPECT_EQ (WidgetGallery::find ("NoSuchWidget"), nullptr);
}

TEST (GoldenCompare, ToleranceCountAndDiffImage)
{
    const tltest::ScopedTempFolder folder ("tl_golden_");
    const juce::File dir (folder.path());
    juce::Image a (juce::Image::ARGB, 10, 10, true);
    a.clear (a.getBounds(), juce::Colours::blue);
    const auto golden = dir.getChildFile ("g.png");
    ASSERT_TRUE (RenderHarness::writePng (a, golden));

    auto b = a.createCopy();
    b.setPixelAt (3, 3, juce::Colour (0xff0000f0)); // within tolerance
    // Blue 255 against 240 differs by 15, under the limit of 24, so the pixel does not count even
    // with an allowed fraction of 0.
    auto result = RenderHarness::compareWithGolden (b, golden, dir.getChildFile ("d.png"), 24, 0.0f);
    EXPECT_TRUE (result.matches) << result.message;
    EXPECT_EQ (result.maxChannelDelta, 15);

    // Red against blue differs by 255, so one pixel in 100 counts: a fraction of 0.01, which fails
    // at 0.0 and passes at 0.02.
    b.setPixelAt (4, 4, juce::Colours::red);
    result = RenderHarness::compareWithGolden (b, golden, dir.getChildFile ("d.png"), 24, 0.0f);
    EXPECT_FALSE (result.matches);
    EXPECT_EQ (result.differingPixels, 1);
    const auto diff = RenderHarness::readPng (dir.getChildFile ("d.png"));
    ASSERT_TRUE (diff.isValid());
    EXPECT_EQ (diff.getPixelAt (4, 4).getARGB(), juce::Colours::red.getARGB());
    EXPECT_TRUE (dir.getChildFile ("d-actual.png").existsAsFile());
    // allowed fraction
    EXPECT_TRUE (RenderHarness::compareWithGolden (b, golden, dir.getChildFile ("d.png"), 24, 0.02f).matches);

    const auto missing = RenderHarness::compareWithGolden (b, dir.getChildFile ("none.png"), dir.getChildFile ("m.png"));
    if (juce::SystemStats::getEnvironmentVariable ("TL_UPDATE_GOLDENS", {}) != "1")
    {
        EXPECT_FALSE (missing.matches);
    }
}
} // namespace
