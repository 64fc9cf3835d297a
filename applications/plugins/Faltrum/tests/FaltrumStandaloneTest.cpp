// FaltrumStandalone as a process of its own: on the test device type with a temporary home folder.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>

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
