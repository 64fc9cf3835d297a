// The control panel launch: command lines, the program's path, the single-instance check, and the
// Windows command-line rules of process creation.
#include "asio_driver/ControlPanelLauncher.h"

#include "win32/CreateProcess.h"
#include "win32/RemoteWindows.h"
#include "win32/Sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace asio_driver;
namespace fs = std::filesystem;

namespace
{

struct TempFolder
{
    fs::path path;
    TempFolder()
    {
        path = fs::temp_directory_path() /
               ("tl-panel-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (path);
        fs::create_directories (path);
    }
    ~TempFolder() { fs::remove_all (path); }
};

std::string readFile (const fs::path& p)
{
    std::ifstream in (p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool waitForFile (const fs::path& p)
{
    // Polls for at most 500 x 10 ms, about five seconds, and stops early once the file is there.
    for (int i = 0; i < 500 && !fs::exists (p); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    return fs::exists (p);
}

// A stand-in panel program that writes its arguments, one a line, next to itself.
void writePanel (const fs::path& folder)
{
    fs::create_directories (folder);
    const fs::path program = folder / controlPanelFileName();
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // can be started. It writes args.tmp and renames it, so a test that sees args finds all lines
    // in it.
    std::ofstream (program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                               "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
    fs::permissions (program, fs::perms::owner_all);
}

TEST (ControlPanelLauncher, CommandLines)
{
    // A null parent drops /w and a zero id drops /i. The parent prints as plain lower-case hex,
    // 0x1234, while the id is padded to 16 upper-case digits: DEADBEEF becomes 00000000DEADBEEF.
    const struct
    {
        const char* path;
        uintptr_t parent;
        uint64_t id;
        const char* expected;
    } cases[] = {
        { "/x/y/TandemlinkControlPanel", 0x1234, 0x00000000DEADBEEFull, "\"/x/y/TandemlinkControlPanel\" /w0x1234 /i00000000DEADBEEF" },
        { "/x/y/TandemlinkControlPanel", 0, 0, "\"/x/y/TandemlinkControlPanel\"" },
        { "/x/y/TandemlinkControlPanel", 0, 0x1122334455667788ull, "\"/x/y/TandemlinkControlPanel\" /i1122334455667788" },
        { "/x/y/TandemlinkControlPanel", 0xabc, 0, "\"/x/y/TandemlinkControlPanel\" /w0xabc" },
    };
    for (const auto& c : cases)
    {
        // Eight bytes are too few for any of the expected lines, so the builder has to grow the
        // buffer.
        CharBuffer line (8);
        ASSERT_TRUE (buildControlPanelCommandLine (c.path, reinterpret_cast<win32::HWND> (c.parent), c.id, line));
        EXPECT_STREQ (line.data(), c.expected);
    }
    EXPECT_STREQ (singleInstanceName(), "Zandorix Tandemlink");
    // 1036 is WM_USER (1024) + 12, the message the launch test below waits for.
    EXPECT_EQ (showMessageNumber(), 1036u);
}

TEST (ControlPanelLauncher, CharBufferGrowsAndHandsOver)
{
    CharBuffer b (4);
    EXPECT_EQ (b.capacity(), 4u);
    EXPECT_TRUE (b.append (nullptr));
    EXPECT_TRUE (b.append ("abcdef"));
    EXPECT_TRUE (b.append ("gh"));
    EXPECT_STREQ (b.data(), "abcdefgh");
    EXPECT_GE (b.capacity(), 8u + 32);
    // detach() passes the block to the caller, who frees it with std::free, and leaves the buffer
    // with no storage and zero capacity.
    char* p = b.detach();
    EXPECT_EQ (b.capacity(), 0u);
    EXPECT_EQ (b.data(), nullptr);
    EXPECT_STREQ (p, "abcdefgh");
    std::free (p);
}

TEST (ControlPanelLauncher, ThePathIsBesideTheModuleUnlessTheFileWasPatched)
{
    TempFolder t;
    char* path = getControlPanelPath (nullptr); // the program itself
    ASSERT_NE (path, nullptr);
    const fs::path self = fs::path (win32::GetProcessImageFileName());
    EXPECT_EQ (std::string (path), (self.parent_path() / "TandemlinkControlPanel").string());
    std::free (path);

    ::setenv ("TANDEMLINK_WINDOWS_DIRECTORY", t.path.c_str(), 1);
    // With a patched placeholder the path is built from the Windows folder and the placeholder as
    // a subfolder, not from the module's place.
    patchPlaceholderForTesting ("Tandemlink");
    path = getControlPanelPath (nullptr);
    // Undone before the assertions, since a failing ASSERT_NE leaves the test at once and the
    // patch would carry over into later tests.
    patchPlaceholderForTesting (nullptr);
    ::unsetenv ("TANDEMLINK_WINDOWS_DIRECTORY");
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (std::string (path), t.path.string() + "/Tandemlink/TandemlinkControlPanel");
    std::free (path);

    // A Windows folder longer than the first buffer is read with a grown one.
    const std::string deep = t.path.string() + "/" + std::string (300, 'd');
    ::setenv ("TANDEMLINK_WINDOWS_DIRECTORY", deep.c_str(), 1);
    patchPlaceholderForTesting ("p");
    // The folder is not created; the path is only composed, so the name may be longer than a file
    // system allows.
    path = getControlPanelPath (nullptr);
    patchPlaceholderForTesting (nullptr);
    ::unsetenv ("TANDEMLINK_WINDOWS_DIRECTORY");
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (std::string (path), deep + "/p/TandemlinkControlPanel");
    std::free (path);
}

// One test: the single-instance name is shared by every process of the user.
TEST (ControlPanelLauncher, StartsTheProgramUnlessARunningInstanceIsShown)
{
    TempFolder t;
    writePanel (t.path / "panel");
    {
        ::setenv ("TANDEMLINK_WINDOWS_DIRECTORY", t.path.c_str(), 1);
        patchPlaceholderForTesting ("panel");
        const bool launched = launchControlPanel (nullptr, 0x1122334455667788ull, nullptr);
        patchPlaceholderForTesting (nullptr);
        ::unsetenv ("TANDEMLINK_WINDOWS_DIRECTORY");
        ASSERT_TRUE (launched);
        ASSERT_TRUE (waitForFile (t.path / "panel" / "args"));
        EXPECT_EQ (readFile (t.path / "panel" / "args"), "/i1122334455667788\n");
    }
    // Removed so that a reappearing file would reveal a second start in the next step.
    fs::remove (t.path / "panel" / "args");

    // Together the mutex and the published window title play a running instance for the next
    // launch.
    win32::HANDLE mutex = win32::CreateMutexA (nullptr, 0, "Zandorix Tandemlink");
    ASSERT_NE (mutex, nullptr);
    win32::WNDCLASSA wc {};
    wc.lpfnWndProc = win32::DefWindowProcA;
    wc.lpszClassName = "TlPanelTestWindow";
    win32::RegisterClassA (&wc);
    win32::HWND window =
        win32::CreateWindowExA (0, "TlPanelTestWindow", "Zandorix Tandemlink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (win32::PublishWindowTitle (window, "Zandorix Tandemlink"));
    EXPECT_FALSE (win32::PublishWindowTitle (window, "Zandorix Tandemlink")); // one holder per title

    ::setenv ("TANDEMLINK_WINDOWS_DIRECTORY", t.path.c_str(), 1);
    patchPlaceholderForTesting ("panel");
    const auto parent = reinterpret_cast<win32::HWND> (uintptr_t (0x4242));
    const bool shown = launchControlPanel (parent, 0x1122334455667788ull, nullptr);
    patchPlaceholderForTesting (nullptr);
    ::unsetenv ("TANDEMLINK_WINDOWS_DIRECTORY");
    EXPECT_TRUE (shown);

    win32::MSG msg {};
    bool got = false;
    for (int i = 0; i < 200 && !got; ++i)
    {
        // Other messages for the window are taken off and dropped. The break leaves the inner
        // loop, and got ends the outer one, which gives up after about a second (200 x 5 ms).
        while (win32::PeekMessageA (&msg, window, 0, 0, win32::PM_REMOVE))
            if (msg.message == win32::WM_USER + 12)
            {
                got = true;
                break;
            }
        if (!got)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ASSERT_TRUE (got);
    EXPECT_EQ (msg.wParam, 1u);
    EXPECT_EQ (msg.lParam, 0x4242);
    // Gives a panel started by mistake time to write args before its absence is taken as proof.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (fs::exists (t.path / "panel" / "args"));

    // Once the window is gone the panel is started again.
    win32::WithdrawWindowTitle (window);
    // Withdrawing the title is enough to hide the window from the lookup; the window itself still
    // exists until the next line.
    EXPECT_EQ (win32::FindWindowA (nullptr, "Zandorix Tandemlink"), nullptr);
    win32::DestroyWindow (window);
    win32::CloseHandle (mutex);
}

TEST (ProcessCreation, CommandLinesSplitByWindowsRules)
{
    // Backslashes count only before a quote: three and a quote give one backslash and a literal
    // quote, two and a quote give one backslash and close the argument. Inside quotes a doubled
    // quote gives one, and an empty pair makes an empty argument.
    const struct
    {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        { "\"C:\\a b\\p.exe\" x", { "C:\\a b\\p.exe", "x" } },
        { "p a\\\\\\\"b", { "p", "a\\\"b" } },
        { "p \"a\\\\\" b", { "p", "a\\", "b" } },
        { "p a\\b\\c", { "p", "a\\b\\c" } },
        { "p \"x \"\"y\"\" z\"", { "p", "x \"y\" z" } },
        { "p \"\"", { "p", "" } },
        { "  p\t a  ", { "p", "a" } },
        { "p \"unterminated arg", { "p", "unterminated arg" } },
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (win32::CommandLineToArgv (c.line), c.args) << c.line;
}

TEST (ProcessCreation, ProgramsRunWithoutAShellAndWaitingWaits)
{
    TempFolder t;
    const std::string out = (t.path / "out").string();
    // sh receives the last two arguments as $0 and $1, and a value expanded from $1 is not run
    // again. If the line itself went through a shell, $(touch ...) would run and create the .bad
    // file.
    std::string line = "\"/bin/sh\" -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > " + out + "\" \"a b\" \"$(touch " + out + ".bad)\"";
    // The third argument makes the call wait for the program to end, so the output can be read at
    // once.
    EXPECT_TRUE (launchProcess (nullptr, line.data(), true, false));
    EXPECT_EQ (readFile (out), "a b|$(touch " + out + ".bad)|");
    EXPECT_FALSE (fs::exists (out + ".bad"));
    std::string missing = "\"/nonexistent/program\" x";
    // A program that cannot be started is reported even without waiting.
    EXPECT_FALSE (launchProcess (nullptr, missing.data(), false, false));
    EXPECT_FALSE (launchProcess (nullptr, nullptr, false, false));
    std::string pumped = "/bin/true";
    EXPECT_TRUE (launchProcess (nullptr, pumped.data(), true, true));
}

} // namespace
