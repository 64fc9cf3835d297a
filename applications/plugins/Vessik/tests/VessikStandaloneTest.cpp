// VessikStandalone and OmbrelStandalone as processes of their own, side by side on the test device
// type with one temporary home folder: each logs, stores its audio setup and quits on SIGTERM.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>

TEST (VessikStandalone, BothProgramsSideBySideKeepTheirOwnLogsAndSettingsAndQuitOnSigterm)
{
    const tltest::StandaloneHome standaloneHome ("vessik_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File& home = standaloneHome.dir;
    const juce::File& folder = standaloneHome.folder;

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    tltest::StandaloneProgram vessik (TL_VESSIK_STANDALONE, home);
    tltest::StandaloneProgram ombrel (TL_OMBREL_STANDALONE, home);
    ASSERT_GT (vessik.pid, 0);
    ASSERT_GT (ombrel.pid, 0);
    const auto vessikLog = folder.getChildFile ("Vessik_standalone_1.log");
    const auto ombrelLog = folder.getChildFile ("Ombrel_standalone_1.log");
    EXPECT_TRUE (tltest::waitForTextInFile (vessikLog, "Tandemlink version: 2.0.47.1", 30000)) << vessikLog.loadFileAsString();
    EXPECT_TRUE (tltest::waitForTextInFile (ombrelLog, "Tandemlink version: 2.0.47.1", 30000)) << ombrelLog.loadFileAsString();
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
