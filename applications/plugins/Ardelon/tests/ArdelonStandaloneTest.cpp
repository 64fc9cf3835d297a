// ArdelonStandalone as a process of its own: on the test device type with a temporary home folder,
// its editor in the program's window.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

TEST (ArdelonStandalone, StartsWithItsEditorAndQuitsOnSigterm)
{
    const tltest::StandaloneHome standaloneHome ("ardelon_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    tltest::StandaloneProgram program (TL_ARDELON_STANDALONE, standaloneHome.dir, {}, true);
    ASSERT_GT (program.pid, 0);
    const auto log = standaloneHome.folder.getChildFile ("Ardelon_standalone_1.log");
    ASSERT_TRUE (tltest::waitForTextInFile (log, "Tandemlink version: 2.0.47.1", 30000)) << log.loadFileAsString();
    EXPECT_TRUE (tltest::waitForTextInFile (log, "zandorix::StandaloneFilterApp::initialise: Linux, ", 5000)) << log.loadFileAsString();
    EXPECT_EQ (program.terminate (SIGTERM, 15000), 0);
    const auto settings = standaloneHome.folder.getChildFile ("Standalone/Ardelon.settings").loadFileAsString();
    EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << settings;
}
