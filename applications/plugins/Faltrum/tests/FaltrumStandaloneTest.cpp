// FaltrumStandalone as a process of its own: on the test device type with a temporary home folder.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

TEST (FaltrumStandalone, StartsLogsStoresItsAudioSetupAndQuitsOnSigterm)
{
    const auto home = juce::File::createTempFile ("faltrum_standalone_home");
    ASSERT_TRUE (home.createDirectory());
    struct Cleanup
    {
        juce::File dir;
        ~Cleanup() { dir.deleteRecursively(); }
    } cleanup { home };
    const auto folder = home.getChildFile (".config/Zandorix Tandemlink");
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("Global.settings")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"LogLevel\" val=\"info\"/>\n  <VALUE "
                          "name=\"LogFlushLevel\" val=\"info\"/>\n</PROPERTIES>\n");

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    tltest::StandaloneProgram program (TL_FALTRUM_STANDALONE, home);
    ASSERT_GT (program.pid, 0);
    const auto log = folder.getChildFile ("Faltrum_standalone_1.log");
    ASSERT_TRUE (tltest::waitForTextInFile (log, "zandorix::StandaloneFilterApp::initialise: Linux, ", 30000)) << log.loadFileAsString();
    EXPECT_EQ (program.terminate (SIGTERM, 15000), 0);

    const auto settings = folder.getChildFile ("Standalone/Faltrum.settings").loadFileAsString();
    EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << settings;
}
