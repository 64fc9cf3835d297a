// FaltrumStandalone as a process of its own: on the test device type with a temporary home folder,
// its window on an X server of its own, seen and used from outside through xdotool.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"
#include "support/TestUtil.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

TEST (FaltrumStandalone, StartsLogsStoresItsAudioSetupAndQuitsOnSigterm)
{
    const tltest::StandaloneHome standaloneHome ("faltrum_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File& home = standaloneHome.dir;
    const juce::File& folder = standaloneHome.folder;

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    tltest::StandaloneProgram program (TL_FALTRUM_STANDALONE, home);
    ASSERT_GT (program.pid, 0);
    const auto log = folder.getChildFile ("Faltrum_standalone_1.log");
    ASSERT_TRUE (tltest::waitForTextInFile (log, "zandorix::StandaloneFilterApp::initialise: Linux, ", 30000)) << log.loadFileAsString();
    EXPECT_EQ (program.terminate (SIGTERM, 15000), 0);

    const auto settings = folder.getChildFile ("Standalone/Faltrum.settings").loadFileAsString();
    EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << settings;
}

namespace
{
/** A PNG file's width from its header; 0 while the file is not a whole PNG header yet. */
std::uint32_t pngWidth (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || bytes.getSize() < 24)
        return 0;
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData());
    if (b[1] != 'P' || b[2] != 'N' || b[3] != 'G')
        return 0;
    return (std::uint32_t) b[16] << 24 | (std::uint32_t) b[17] << 16 | (std::uint32_t) b[18] << 8 | b[19];
}
} // namespace

// The program's window holds the editor at its size (1200 x 614 at 100 %) below the window's own title
// bar; the standalone's header has the capture button, which shows and hides the audio capture window,
// and Ctrl+Shift+End writes the editor's picture into the documents folder.
TEST (FaltrumStandalone, ShowsTheEditorWithTheCaptureButtonAndWritesItsPicture)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ASSERT_TRUE (tltest::haveXdotool()) << "xdotool is missing: run scripts/bootstrap";
    const tltest::StandaloneHome standaloneHome ("faltrum_standalone_editor");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File documents = standaloneHome.dir.getChildFile ("Documents");

    VirtualDisplayAtoms atoms;
    tltest::StandaloneProgram program (TL_FALTRUM_STANDALONE, standaloneHome.dir);
    ASSERT_GT (program.pid, 0);

    constexpr int editorWidth = 1200, editorHeight = 614;
    std::optional<tltest::ScreenWindow> window;
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            window = tltest::findWindow ("^Faltrum$", true);
            return window.has_value() && window->width >= editorWidth && window->height >= editorHeight;
        },
        60000))
        << "no window of the editor's size";
    // The window's border on both sides and its title bar above the editor.
    const int border = (window->width - editorWidth) / 2;
    const int titleBar = window->height - editorHeight - 2 * border;
    EXPECT_LE (window->width - editorWidth, 8) << window->width << " x " << window->height;
    EXPECT_EQ ((window->width - editorWidth) % 2, 0);
    EXPECT_GE (titleBar, 16) << window->width << " x " << window->height;
    EXPECT_LE (titleBar, 40) << window->width << " x " << window->height << ": more than a title bar above the editor";
    const int editorX = window->x + border, editorY = window->y + border + titleBar;

    // The capture button at the header's (912, 4, 42, 28) of the 1209 wide content, which lies one
    // pixel left of the editor; clicked, the audio capture window shows, clicked again it hides.
    const auto click = [&] (int x, int y)
    { tltest::xdotool ("mousemove " + std::to_string (editorX + x) + " " + std::to_string (editorY + y) + " click 1"); };
    const auto captureShown = [] { return tltest::findWindow ("Audio Capture$", true).has_value(); };
    EXPECT_FALSE (captureShown());
    click (912 - 1 + 21, 4 + 14);
    EXPECT_TRUE (tltest::waitUntil (captureShown, 20000)) << "the capture button showed no audio capture window";
    click (912 - 1 + 21, 4 + 14);
    EXPECT_TRUE (tltest::waitUntil ([&] { return !captureShown(); }, 20000)) << "the capture button did not hide its window";

    // Ctrl+Shift+End in the editor (focused by a click on the header's empty middle): its picture, 7680
    // pixels wide, in the home's documents folder. Pressed again should the first press come before the
    // click's focus (a later picture gets a number in brackets and leaves the first as it is).
    const auto picture = documents.getChildFile ("Faltrum Tandemlink Plugin.png");
    bool written = false;
    for (int attempt = 0; attempt < 3 && !written; ++attempt)
    {
        click (620, 20);
        tltest::xdotool ("key --clearmodifiers ctrl+shift+End");
        written = tltest::waitUntil ([&] { return pngWidth (picture) == 7680; }, 20000);
    }
    EXPECT_TRUE (written) << picture.getFullPathName() << (picture.existsAsFile() ? " is not 7680 wide" : " was not written");

    EXPECT_EQ (program.terminate (SIGTERM, 15000), 0);
}
