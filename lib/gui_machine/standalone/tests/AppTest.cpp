/*
 * Checks the standalone application from the outside: where its settings file goes, when crash
 * handlers are installed, how a quit request behaves while a dialog is open, and how the system
 * description line is put together. The tests steer the code through replaceable hooks, so a quit
 * is only counted and the description does not depend on the machine. A hook has to be in place
 * before the call that reads it.
 */
#include "StandaloneTestSupport.h"

#include "gui_standalone/zandorix_StandaloneFilterApp.h"

#include "zandorix/SystemDescription.h"

#include "win32/Process.h"

#include <gtest/gtest.h>

using namespace standalone_test;
using zandorix::StandaloneFilterApp;

TEST (StandaloneApp, SettingsFileLivesUnderTheApplicationDataFolder)
{
    const auto o = zandorix::makeSettingsFileOptions ("Korrim");
    EXPECT_EQ (o.getDefaultFile().getFullPathName(),
               testHome().getChildFile (".config/Zandorix Tandemlink/Standalone/Korrim.settings").getFullPathName());
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
}

TEST (StandaloneApp, UnderADebuggerNoHandlerIsInstalled)
{
    // The fake probe is set before the app is constructed, and the inner scope ends that app
    // before the second one starts. Passing null takes the fake away again.
    win32::setDebuggerProbeForTesting ([] { return true; });
    {
        StandaloneFilterApp app;
        EXPECT_FALSE (app.crashHandlersInstalled());
        EXPECT_EQ (app.getApplicationName(), "Korrim");
        EXPECT_EQ (app.getApplicationVersion(), "2.0.47.1");
        EXPECT_TRUE (app.moreThanOneInstanceAllowed());
    }
    win32::setDebuggerProbeForTesting (nullptr);
    StandaloneFilterApp app;
    EXPECT_TRUE (app.crashHandlersInstalled());
}

TEST (StandaloneApp, QuitWhileADialogIsOpenClosesItAndQuitsLater)
{
    resetScript();
    StandaloneFilterApp app;
    int quits = 0;
    // Replaces the real quit with a counter, so the test can go on after the request.
    app.quitFunction = [&] { ++quits; };

    auto* dialogContent = new juce::Component();
    dialogContent->setSize (100, 100);
    juce::DialogWindow::LaunchOptions o;
    o.dialogTitle = "Audio/MIDI Settings";
    o.content.setOwned (dialogContent);
    o.launchAsync();
    ASSERT_TRUE (waitUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));

    const auto start = juce::Time::getMillisecondCounter();
    app.systemRequestedQuit();
    EXPECT_EQ (quits, 0);
    ASSERT_TRUE (waitUntil ([&] { return quits > 0; }));
    // The quit has to come at least 95 ms after the request, not merely in a later message. The
    // unsigned difference stays right if the millisecond counter wraps.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 95u);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (quits, 1);

    app.systemRequestedQuit();
    EXPECT_EQ (quits, 2);
}

TEST (SystemDescription, BuiltFromTheInjectedQueries)
{
    SystemDescriptionQueries q;
    q.cpuModel = [] { return juce::String ("Brand X"); };
    q.cpuMegahertz = [] { return 2400; };
    q.logicalCpus = [] { return 8; };
    q.physicalCpus = [] { return 4; };
    struct Case
    {
        juce::SystemStats::OperatingSystemType os;
        const char* cpu;
        const char* line;
    };
    // An empty CPU name leaves its place empty, hence the two spaces after the comma in the third
    // line.
    for (const auto& c : { Case { juce::SystemStats::Linux, "Brand X", "Linux, Brand X (2400 MHz), cpus: 8 (phys: 4)" },
                           Case { juce::SystemStats::Windows10, "Brand X", "Windows 10, Brand X (2400 MHz), cpus: 8 (phys: 4)" },
                           Case { juce::SystemStats::MacOS_12, "", "Unknown OS,  (2400 MHz), cpus: 8 (phys: 4)" },
                           Case { juce::SystemStats::UnknownOS, "Brand X", "Unknown OS, Brand X (2400 MHz), cpus: 8 (phys: 4)" } })
    {
        SCOPED_TRACE (c.line);
        q.operatingSystem = [&] { return c.os; };
        const juce::String cpu = c.cpu;
        q.cpuModel = [cpu] { return cpu; };
        EXPECT_EQ (getSystemDescription (q), c.line);
    }
}
