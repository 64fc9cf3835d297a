// TandemlinkControlPanel as a process: the elevated mode's exit status, the value it writes and its
// log; the window mode's log.
#include "PanelTestSupport.h"
#include "control_panel/AudioDeviceSetter.h"
#include "control_panel/TandemlinkControlPanelApplication.h"
#include "win32/Registry.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; start() reads it to pass the parent's environment
// on.
extern char** environ;

namespace
{
struct Program : ::testing::Test
{
    TemporaryRegistry registry;
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("tl-cpanel-program-" + std::to_string (::getpid()));
    // Null when the variable is not set, so each test that starts the program asserts it before
    // calling start().
    const char* exe = std::getenv ("TANDEMLINK_CONTROL_PANEL_EXE");

    Program()
    {
        std::filesystem::remove_all (home);
        std::filesystem::create_directories (home / ".config");
    }
    ~Program() override
    {
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }
    std::filesystem::path logFile (const char* name) const { return home / ".config" / "Zandorix Tandemlink" / name; }

    // Starts the program with one argument and the given extra environment; its process id.
    pid_t start (const std::string& argument, std::vector<std::string> extra)
    {
        // These defaults point the child at the temporary home and registry. They are appended
        // after the caller's entries, so a test can override one by passing the same name.
        for (auto e : { "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                        "TANDEMLINK_REGISTRY_DIR=" + registry.folder.string(), std::string ("TANDEMLINK_NO_OPENGL=1") })
            extra.push_back (e);
        // The first entry of a name wins; the caller's come first.
        auto named = [] (const std::string& entry) { return entry.substr (0, entry.find ('=') + 1); };
        std::vector<std::string> env;
        // Adds an entry unless its name is already present. Names are compared with their equals
        // sign, so one name that begins with another does not match it.
        auto add = [&] (const std::string& entry)
        {
            for (auto& have : env)
                if (named (have) == named (entry))
                    return;
            env.push_back (entry);
        };
        for (auto& e : extra)
            add (e);
        // An inherited elevation flag is dropped, so the child is elevated only when a test asks
        // for it. The 20 is the length of the name with its equals sign.
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "TANDEMLINK_ELEVATED=", 20) != 0)
                add (*e);
        // The pointers are taken only once env is complete, because growing the vector could move
        // the strings and leave them dangling.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        // posix_spawn finds the end of the environment by this null pointer.
        envp.push_back (nullptr);
        std::string program = exe, arg = argument;
        char* argv[] = { program.data(), arg.data(), nullptr };
        pid_t pid = -1;
        EXPECT_EQ (::posix_spawn (&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        return pid;
    }
    // The exit status within the time, or -1 (the process is then killed).
    static int waitFor (pid_t pid, int milliseconds)
    {
        // Polls every 20 ms without blocking, so a limit of 20000 means at most 1000 tries. A
        // process ended by a signal gives -2, which no real exit status can equal.
        for (int waited = 0; waited < milliseconds; waited += 20)
        {
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
                return WIFEXITED (status) ? WEXITSTATUS (status) : -2;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        ::kill (pid, SIGKILL);
        // The killed process still has to be collected, or it would stay behind as a zombie.
        int status = 0;
        ::waitpid (pid, &status, 0);
        return -1;
    }
    uint64_t stored (uint32_t productId)
    {
        // The child wrote from its own process, so the store here is pointed at the folder again
        // before it is read.
        win32::RegistryStore::shared().setFolder (registry.folder);
        return AudioDeviceSetter::readSystemAudioDeviceUID (productId);
    }
};
} // namespace

TEST_F (Program, ElevatedModeWritesQuitsWithZeroAndOpensNoWindowEvenWithAUid)
{
    ASSERT_NE (exe, nullptr);
    // Both numbers are hexadecimal and the UID is padded with blanks: 14 and 1234 come back as
    // 0x14 and 0x1234.
    const pid_t pid = start ("/systemAudioDevice:14:            1234: /i0000000000005678", { "TANDEMLINK_ELEVATED=1" });
    EXPECT_EQ (waitFor (pid, 20000), 0);
    EXPECT_EQ (stored (0x14), 0x1234u);
    EXPECT_TRUE (std::filesystem::exists (logFile ("TandemlinkControlPanelsystemAudioDevice.log")));
    EXPECT_FALSE (std::filesystem::exists (logFile ("TandemlinkControlPanel.log")));
}

TEST_F (Program, ElevatedModeThatCannotWriteQuitsWithOne)
{
    ASSERT_NE (exe, nullptr);
    // Elevated, but the registry cannot be stored (its folder is a file).
    const auto blocked = registry.folder / "blocked";
    // With a plain file where the registry folder should be, storing fails although the process is
    // elevated.
    std::ofstream (blocked) << "x";
    const pid_t pid = start ("/systemAudioDevice:14:1234:", { "TANDEMLINK_ELEVATED=1", "TANDEMLINK_REGISTRY_DIR=" + blocked.string() });
    EXPECT_EQ (waitFor (pid, 20000), 1);
    EXPECT_EQ (stored (0x14), 0u);
}

TEST_F (Program, WindowModeWritesItsOwnLog)
{
    ASSERT_NE (exe, nullptr);
    const pid_t pid = start (" /w0 /i0000000000001234", {});
    // Waits up to 150 times 20 ms, three seconds, for the log to appear.
    for (int i = 0; i < 150 && !std::filesystem::exists (logFile ("TandemlinkControlPanel.log")); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_TRUE (std::filesystem::exists (logFile ("TandemlinkControlPanel.log")));
    // The expected timeout also ends the program, since waitFor kills what is still running.
    EXPECT_EQ (waitFor (pid, 500), -1); // still running: a window, not a one-shot
}

TEST (ProgramIdentity, NameAndVersion)
{
    EXPECT_STREQ (TandemlinkControlPanelApplication::applicationName, "Control Panel");
    EXPECT_STREQ (TandemlinkControlPanelApplication::applicationVersion, "2.0.47.1");
}
