#include "TestSupport.h"

#include "zandorix/SnapshotImage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class TwoColours : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }
};
} // namespace

TEST (SnapshotImage, RendersAtTheTargetWidthIntoTheDocumentsFolder)
{
    TempConfigHome home;

    TwoColours component;
    component.setSize (40, 15);
    const juce::File documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const juce::File first = saveImageAsPng (component, "Korrim Tandemlink Plugin", 100.0f);
    const juce::File second = saveImageAsPng (component, "Korrim Tandemlink Plugin", 100.0f);

    EXPECT_EQ (first, documents.getChildFile ("Korrim Tandemlink Plugin.png"));
    EXPECT_EQ (second.getFileName(), "Korrim Tandemlink Plugin (2).png") << second.getFullPathName();
    EXPECT_EQ (second.getParentDirectory(), documents);
    const juce::Image image = juce::ImageFileFormat::loadFrom (first);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 100);
    EXPECT_EQ (image.getHeight(), 38); // 15 * 2.5 = 37.5, rounded outwards
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (90, 30), juce::Colours::blue);
    EXPECT_TRUE (second.existsAsFile());
}

TEST (SnapshotImage, EmptyComponentWritesNothing)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tl_snapshot_empty_" + std::to_string (::getpid()));
    TwoColours component;
    EXPECT_EQ (saveImageAsPng (component, juce::File (juce::String (folder.string())), "x", 100.0f), juce::File());
    component.setSize (10, 10);
    EXPECT_EQ (saveImageAsPng (component, juce::File (juce::String (folder.string())), "x", 0.0f), juce::File());
    EXPECT_FALSE (std::filesystem::exists (folder / "x.png"));
}
