// VessikStandalone and OmbrelStandalone as processes of their own, side by side on the test device
// type with one temporary home folder: each shows its window with its title and colour around its
// editor, logs, stores its audio setup and quits on SIGTERM.
#include "gui_harness/VirtualDisplay.h"
#include "gui_harness/XWindowProbe.h"
#include "support/StandaloneProgram.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
/** Whether the process shows a window with this title with a pixel of this colour (0xRRGGBB) in
    its top-left 64 x 64 pixels, within the time. */
bool showsWindow (pid_t pid, const std::string& title, uint32_t colour, std::string& seen, std::pair<int, int>* size = nullptr)
{
    XWindowProbe probe;
    if (!probe.isAvailable())
    {
        seen = "no display";
        return false;
    }
    return tltest::waitUntil (
        [&]
        {
            const auto w = probe.findWindowOf (pid);
            if (!w)
                return false;
            seen = "\"" + w->title + "\" " + std::to_string (w->width) + " x " + std::to_string (w->height);
            if (w->title != title)
                return false;
            if (size != nullptr)
                *size = { w->width, w->height };
            for (int y = 0; y < std::min (w->height, 64); ++y)
                for (int x = 0; x < std::min (w->width, 64); ++x)
                    if (probe.pixel (*w, x, y) == colour)
                        return true;
            return false;
        },
        10000);
}
} // namespace

TEST (VessikStandalone, BothProgramsSideBySideShowTheirWindowsKeepTheirOwnLogsAndSettingsAndQuitOnSigterm)
{
    const tltest::StandaloneHome standaloneHome ("vessik_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File& home = standaloneHome.dir;
    const juce::File& folder = standaloneHome.folder;

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    const auto vessikLog = folder.getChildFile ("Vessik_standalone_1.log");
    const auto ombrelLog = folder.getChildFile ("Ombrel_standalone_1.log");
    std::string seen;
    // Each window is probed while it is the newest, on top of the other at the same place.
    tltest::StandaloneProgram vessik (TL_VESSIK_STANDALONE, home);
    ASSERT_GT (vessik.pid, 0);
    EXPECT_TRUE (tltest::waitForTextInFile (vessikLog, "Tandemlink version: 2.0.47.1", 30000)) << vessikLog.loadFileAsString();
    // The window holds the editor: at least its 1200 x 728 at 100 %, under the window's title bar.
    std::pair<int, int> size;
    EXPECT_TRUE (showsWindow (vessik.pid, "Vessik", 0x50754c, seen, &size)) << seen;
    EXPECT_GE (size.first, 1200) << seen;
    EXPECT_GE (size.second, 728) << seen;
    tltest::StandaloneProgram ombrel (TL_OMBREL_STANDALONE, home);
    ASSERT_GT (ombrel.pid, 0);
    EXPECT_TRUE (tltest::waitForTextInFile (ombrelLog, "Tandemlink version: 2.0.47.1", 30000)) << ombrelLog.loadFileAsString();
    EXPECT_TRUE (showsWindow (ombrel.pid, "Ombrel", 0x50766e, seen, &size)) << seen;
    EXPECT_GE (size.first, 1200) << seen;
    EXPECT_GE (size.second, 728) << seen;

    // Each log holds its own program's lines only.
    const auto tag = [] (pid_t pid) { return " P" + juce::String (pid) + " "; };
    EXPECT_TRUE (vessikLog.loadFileAsString().contains (tag (vessik.pid)));
    EXPECT_FALSE (vessikLog.loadFileAsString().contains (tag (ombrel.pid)));
    EXPECT_TRUE (ombrelLog.loadFileAsString().contains (tag (ombrel.pid)));
    EXPECT_FALSE (ombrelLog.loadFileAsString().contains (tag (vessik.pid)));

    EXPECT_EQ (ombrel.terminate (SIGTERM, 15000), 0);
    EXPECT_EQ (vessik.terminate (SIGTERM, 15000), 0);

    for (const auto* name : { "Vessik", "Ombrel" })
    {
        const auto settings = folder.getChildFile (juce::String ("Standalone/") + name + ".settings").loadFileAsString();
        EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << name << ": " << settings;
    }
}
