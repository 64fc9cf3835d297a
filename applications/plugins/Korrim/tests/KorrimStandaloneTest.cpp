// KorrimStandalone as a process of its own: on the test device type with a temporary home folder.
#include "gui_harness/VirtualDisplay.h"
#include "support/StandaloneProgram.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
/** The drum machine's standalone program. */
struct Program : tltest::StandaloneProgram
{
    explicit Program (const juce::File& home, const std::vector<std::string>& extraEnvironment = {}, bool testAudio = true)
        : StandaloneProgram (TL_KORRIM_STANDALONE, home, extraEnvironment, testAudio)
    {
    }
};

/** A temporary home folder, removed with everything in it when the test leaves. */
struct TemporaryFolder
{
    TemporaryFolder() : dir (juce::File::createTempFile ("korrim_standalone_home")) { dir.createDirectory(); }
    ~TemporaryFolder() { dir.deleteRecursively(); }
    juce::File dir;
};

bool waitForText (const juce::File& file, const juce::String& text, int timeoutMs)
{
    return tltest::waitForTextInFile (file, text, timeoutMs);
}
} // namespace

TEST (KorrimStandalone, StartsLogsQuitsOnSigtermOrSigintAndStoresTheAudioSetup)
{
    const tltest::StandaloneHome standaloneHome ("korrim_standalone_home");
    ASSERT_TRUE (standaloneHome.ready);
    const juce::File& home = standaloneHome.dir;
    const juce::File& folder = standaloneHome.folder;

    VirtualDisplayAtoms atoms; // a bare virtual display has no window manager
    Program first (home);
    ASSERT_GT (first.pid, 0);
    const auto log1 = folder.getChildFile ("Korrim_standalone_1.log");
    ASSERT_TRUE (waitForText (log1, "Tandemlink version: 2.0.47.1", 30000)) << log1.loadFileAsString();
    EXPECT_TRUE (waitForText (log1, "zandorix::StandaloneFilterApp::initialise: Linux, ", 5000)) << log1.loadFileAsString();

    Program second (home);
    ASSERT_GT (second.pid, 0);
    const auto log2 = folder.getChildFile ("Korrim_standalone_2.log");
    EXPECT_TRUE (waitForText (log2, "Tandemlink version: 2.0.47.1", 30000));

    EXPECT_EQ (second.terminate (SIGINT, 15000), 0);
    EXPECT_EQ (first.terminate (SIGTERM, 15000), 0);

    const auto settings = folder.getChildFile ("Standalone/Korrim.settings").loadFileAsString();
    EXPECT_TRUE (settings.contains ("name=\"audioSetup\"")) << settings;
    EXPECT_TRUE (settings.contains ("name=\"shouldMuteInput\"")) << settings;
    EXPECT_FALSE (settings.contains ("filterState")) << settings;
}

namespace
{
/** A JACK server on the dummy back end under a name of its own, ended (SIGKILL) when the test leaves. */
class DummyJackServer
{
public:
    static constexpr const char* jackd = "/usr/bin/jackd";
    static constexpr const char* lsp = "/usr/bin/jack_lsp";

    DummyJackServer() : name ("tl_korrim_" + std::to_string (::getpid()))
    {
        std::string program = jackd, noRealtime = "--no-realtime", nameFlag = "-n", driver = "-d", dummy = "dummy", rate = "-r48000",
                    period = "-p256";
        char* argv[] = { program.data(), noRealtime.data(), nameFlag.data(), name.data(), driver.data(),
                         dummy.data(),   rate.data(),       period.data(),   nullptr };
        if (::posix_spawn (&pid, jackd, nullptr, nullptr, argv, environ) != 0)
            pid = -1;
    }

    // Ended with SIGTERM so that the server takes its entry out of JACK's machine-wide server registry,
    // which holds few servers and keeps those of killed ones; SIGKILL only when it does not end.
    ~DummyJackServer()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (::waitpid (pid, nullptr, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
                return;
            }
            juce::Thread::sleep (20);
        }
    }

    /** The ports `jack_lsp` lists on this server (empty while it is not up). */
    juce::StringArray ports() const
    {
        juce::ChildProcess child;
        juce::StringArray args { lsp, "-s", name };
        if (!child.start (args, juce::ChildProcess::wantStdOut))
            return {};
        const auto out = child.readAllProcessOutput();
        child.waitForProcessToFinish (5000);
        return juce::StringArray::fromLines (out.trim());
    }

    bool waitForPort (const juce::String& prefix, int timeoutMs, juce::StringArray& seen) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            seen = ports();
            for (const auto& p : seen)
                if (p.startsWith (prefix))
                    return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    std::string name;
    pid_t pid = -1;
};
} // namespace

TEST (KorrimStandalone, RegistersOnJackUnderTheProgramsName)
{
    if (!juce::File (DummyJackServer::jackd).existsAsFile() || !juce::File (DummyJackServer::lsp).existsAsFile())
        GTEST_SKIP() << "jackd2 is not installed (scripts/bootstrap installs it): no JACK server to register on";

    DummyJackServer server;
    ASSERT_GT (server.pid, 0);
    juce::StringArray ports;
    ASSERT_TRUE (server.waitForPort ("system:", 20000, ports)) << "the dummy server's own ports";

    TemporaryFolder home;
    const auto folder = home.dir.getChildFile (".config/Zandorix Tandemlink");
    ASSERT_TRUE (folder.getChildFile ("Standalone").createDirectory());
    // The stored audio set-up picks JACK and its "system" ports.
    folder.getChildFile ("Standalone/Korrim.settings")
        .replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP "
            "deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; audioInputDeviceName=&quot;system&quot;/&gt;\"/>\n"
            "</PROPERTIES>\n");

    VirtualDisplayAtoms atoms;
    Program korrim (home.dir, { "JACK_DEFAULT_SERVER=" + server.name, "JACK_NO_START_SERVER=1" }, false);
    ASSERT_GT (korrim.pid, 0);
    EXPECT_TRUE (server.waitForPort ("Korrim:", 30000, ports)) << ports.joinIntoString (", ").toStdString();
    for (const auto& p : ports)
        EXPECT_FALSE (p.startsWith ("JUCEJack:")) << p;
    EXPECT_EQ (korrim.terminate (SIGTERM, 15000), 0);
}
