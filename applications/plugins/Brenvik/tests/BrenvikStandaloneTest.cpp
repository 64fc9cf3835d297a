// BrenvikStandalone as a process of its own: on the test device type with a temporary home folder.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>

using tltest::StandaloneProgram;
using tltest::waitForTextInFile;

TEST (BrenvikStandalone, StartsWritesItsLogAndQuitsOnSigterm)
{
    const tltest::StandaloneHome standaloneHome ("brenvik_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File& home = standaloneHome.dir;
    const juce::File& folder = standaloneHome.folder;

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    StandaloneProgram brenvik (TL_BRENVIK_STANDALONE, home);
    ASSERT_GT (brenvik.pid, 0);
    const auto log = folder.getChildFile ("Brenvik_standalone_1.log");
    ASSERT_TRUE (waitForTextInFile (log, "Tandemlink version: 2.0.47.1", 30000)) << log.loadFileAsString();
    EXPECT_TRUE (waitForTextInFile (log, "zandorix::StandaloneFilterApp::initialise: Linux, ", 5000)) << log.loadFileAsString();
    EXPECT_EQ (brenvik.terminate (SIGTERM, 15000), 0);
    EXPECT_TRUE (folder.getChildFile ("Standalone/Brenvik.settings").existsAsFile());
}
