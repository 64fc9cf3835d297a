// BrenvikPlugin's editor in tools/vst2_host's X window: its size at 100 % and a painted window, in
// software and through OpenGL, with no instrument attached.
#include "HostRunner.h"
#include "TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
const std::string plugin = TL_BRENVIK_PLUGIN;

[[maybe_unused]] auto* const temporaryHome = ::testing::AddGlobalTestEnvironment (new TemporaryHome);
} // namespace

TEST (BrenvikEditorInHost, OpensAt1200x612AndPaintsItsWindow)
{
    for (const char* noOpenGl : { "1", "0" })
    {
        SCOPED_TRACE (std::string ("TL_NO_OPENGL=") + noOpenGl);
        setenv ("TL_NO_OPENGL", noOpenGl, 1);
        const auto png = tempPath ("brenvik-editor.png");
        const HostWithoutLeakChecker noLeakChecker;
        const auto run = runHost ({ plugin, "info", "process", "4", "editor", "2000", png }, 60000);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (run.value ("has_editor"), "1");
        EXPECT_EQ (run.value ("editor_rect"), "1200x612");
        EXPECT_EQ (run.value ("editor_closed"), "1");

        juce::ScopedJuceInitialiser_GUI gui;
        const auto image = juce::ImageFileFormat::loadFrom (juce::File (png));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1200);
        EXPECT_EQ (image.getHeight(), 612);
        // A painted editor (under the first start's welcome screen), not an empty window.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 20u);
        std::remove (png.c_str());
    }
    unsetenv ("TL_NO_OPENGL");
}
