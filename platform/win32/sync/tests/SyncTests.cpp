/*
 * Checks the Win32 substitutes through their public calls: events, semaphores, mutexes, threads,
 * thread-local slots, timers, debug output and profile files. Where a result lives outside the
 * process memory, the tests look at it directly, in shared-memory files, in the thread entries
 * under /proc or in the written text. All tests share one process, so each one that changes an
 * environment variable for the debug file or the counter source puts it back at its end. File and
 * mutex names carry the process id, which keeps two runs at the same time apart.
 */
#include "win32/Sync.h"

#include "win32/Environment.h"
#include "win32/LastError.h"

#include "support/TempPath.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win32;

namespace
{

std::string tempPath (const char* what)
{
    return tltest::temporaryPath (std::string ("tl-sync-") + what + "-" + std::to_string (getpid()));
}

// Gives an empty string for a file that cannot be opened, so callers can poll for text in a file
// that does not exist yet.
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST (Win32Sync, EventsWorkWithoutADeviceHost)
{
    // Names a socket that does not exist, so the events here have to work with no device host to
    // answer.
    setenv ("TANDEMLINK_DEVHOST_SOCKET", "/nonexistent/devhost.sock", 1);
    HANDLE manual = CreateEventA (nullptr, TRUE_, FALSE_, nullptr);
    HANDLE automatic = CreateEventA (nullptr, FALSE_, TRUE_, nullptr);
    ASSERT_NE (manual, nullptr);
    ASSERT_NE (automatic, nullptr);
    EXPECT_EQ (WaitForSingleObject (manual, 0), WAIT_TIMEOUT);
    // The set may come before or during the wait below. Both orders pass, because a manual-reset
    // event stays signalled.
    std::thread setter ([&] { SetEvent (manual); });
    EXPECT_EQ (WaitForSingleObject (manual, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ (WaitForSingleObjectEx (manual, 0, TRUE_), WAIT_OBJECT_0); // stays signalled
    EXPECT_TRUE (ResetEvent (manual));
    EXPECT_EQ (WaitForSingleObject (manual, 0), WAIT_TIMEOUT);
    // Created signalled, so the first wait succeeds at once and uses up the signal.
    EXPECT_EQ (WaitForSingleObject (automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ (WaitForSingleObject (automatic, 0), WAIT_TIMEOUT); // consumed
    EXPECT_TRUE (CloseHandle (manual));
    EXPECT_TRUE (CloseHandle (automatic));
    // The first close took the value out of the table, so the second finds nothing, and neither
    // does the wait after it.
    EXPECT_FALSE (CloseHandle (manual));
    EXPECT_EQ (GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ (WaitForSingleObject (manual, 0), WAIT_FAILED);
    EXPECT_FALSE (SetEvent (nullptr));
}

TEST (Win32Sync, SemaphoresAndUnnamedMutexes)
{
    HANDLE s = CreateSemaphoreA (nullptr, 1, 2, nullptr);
    ASSERT_NE (s, nullptr);
    // Takes the single unit, so the count is 0 for the 1 ms wait that follows.
    EXPECT_EQ (WaitForSingleObject (s, 0), WAIT_OBJECT_0);
    EXPECT_EQ (WaitForSingleObject (s, 1), WAIT_TIMEOUT);
    LONG previous = -1;
    // The count goes from 0 to its maximum of 2 in one release, which leaves no room for the next.
    EXPECT_TRUE (ReleaseSemaphore (s, 2, &previous));
    EXPECT_EQ (previous, 0);
    EXPECT_FALSE (ReleaseSemaphore (s, 1, nullptr)); // above the maximum
    EXPECT_EQ (GetLastError(), ERROR_TOO_MANY_POSTS);
    CloseHandle (s);
    EXPECT_EQ (CreateSemaphoreA (nullptr, 3, 2, nullptr), nullptr);

    // Created owned, so the recursion is 1 and the wait below makes it 2. Two releases must then
    // succeed and a third must fail, since the mutex has no owner by then.
    HANDLE m = CreateMutexA (nullptr, TRUE_, nullptr);
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (WaitForSingleObject (m, 0), WAIT_OBJECT_0); // recursive for its owner
    DWORD other = 0;
    // Ownership belongs to a thread, so another thread is needed to see the mutex as taken.
    // Joining at once makes other ready to read.
    std::thread ([&] { other = WaitForSingleObject (m, 0); }).join();
    EXPECT_EQ (other, WAIT_TIMEOUT);
    EXPECT_TRUE (ReleaseMutex (m));
    EXPECT_TRUE (ReleaseMutex (m));
    EXPECT_FALSE (ReleaseMutex (m));
    EXPECT_EQ (GetLastError(), ERROR_NOT_OWNER);
    // Fully released, the mutex can be taken by a different thread, which must also be the one
    // that releases it.
    std::thread (
        [&]
        {
            other = WaitForSingleObject (m, 0);
            ReleaseMutex (m);
        })
        .join();
    EXPECT_EQ (other, WAIT_OBJECT_0);
    CloseHandle (m);
}

TEST (Win32Sync, NamedMutexExistsOnceAndItsNameGoesWithTheLastHandle)
{
    std::string name = "tl-sync-named-" + std::to_string (getpid());
    HANDLE a = CreateMutexA (nullptr, FALSE_, name.c_str());
    ASSERT_NE (a, nullptr);
    EXPECT_EQ (GetLastError(), ERROR_SUCCESS);
    // Asks for ownership of a mutex that already exists. The call succeeds but must not grant it,
    // and the last error is what tells the caller so.
    HANDLE b = CreateMutexA (nullptr, TRUE_, name.c_str());
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (GetLastError(), ERROR_ALREADY_EXISTS);
    DWORD other = 0;
    std::thread ([&] { other = WaitForSingleObject (a, 0); }).join();
    EXPECT_EQ (other, WAIT_OBJECT_0) << "opening an existing mutex grants no ownership";
    // The backing file's name holds the user id, and each hyphen of the mutex name is written as
    // %2d.
    std::string path = "/dev/shm/tandemlink-" + std::to_string (getuid()) + "-mutex-tl%2dsync%2dnamed%2d" + std::to_string (getpid());
    struct stat st
    {
    };
    ASSERT_EQ (stat (path.c_str(), &st), 0);
    // Only the owning user may read or write the file.
    EXPECT_EQ (st.st_mode & 0777, 0600u);
    // One of two handles is closed: the file must stay for the other, and go when that one is
    // closed too.
    CloseHandle (a);
    EXPECT_EQ (stat (path.c_str(), &st), 0);
    CloseHandle (b);
    EXPECT_NE (stat (path.c_str(), &st), 0);
    EXPECT_EQ (OpenMutexA (MUTEX_ALL_ACCESS, FALSE_, name.c_str()), nullptr);
    EXPECT_EQ (GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ (OpenMutexA (MUTEX_ALL_ACCESS, FALSE_, nullptr), nullptr);
    // A name of 300 characters is too long and must be refused, not cut.
    EXPECT_EQ (CreateMutexA (nullptr, FALSE_, std::string (300, 'n').c_str()), nullptr);
}

TEST (Win32Sync, ANameItsDeadProcessLeftGoesAtTheNextCreation)
{
    // A process that dies holding a handle never closes it; as on the system, the name must not outlive
    // every holder. One still held stays.
    const std::string abandoned = "tl-sync-abandoned-" + std::to_string (getpid());
    // Both names are built before the fork, so they hold the parent's id and parent and child
    // agree on them.
    const std::string held = "tl-sync-held-" + std::to_string (getpid());
    const std::string shm = "/dev/shm/tandemlink-" + std::to_string (getuid()) + "-mutex-";
    const std::string abandonedPath = shm + "tl%2dsync%2dabandoned%2d" + std::to_string (getpid());
    const std::string heldPath = shm + "tl%2dsync%2dheld%2d" + std::to_string (getpid());
    // Kept open to the end, to show that the clean-up below spares a mutex that is still in use.
    HANDLE keep = CreateMutexA (nullptr, FALSE_, held.c_str());
    ASSERT_NE (keep, nullptr);
    const pid_t child = fork();
    // _exit skips destructors and exit handlers, so the child's handle is not closed in the
    // ordinary way. The exit status tells the parent whether the mutex was made.
    if (child == 0)
        _exit (CreateMutexA (nullptr, TRUE_, abandoned.c_str()) ? 0 : 1); // dies holding it
    ASSERT_GT (child, 0);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    struct stat st
    {
    };
    // Death alone does not remove the file; the next creation does.
    EXPECT_EQ (stat (abandonedPath.c_str(), &st), 0);
    const std::string other = "tl-sync-other-" + std::to_string (getpid());
    // Creating a mutex with an unrelated name is enough to clear the abandoned one.
    HANDLE fresh = CreateMutexA (nullptr, FALSE_, other.c_str());
    ASSERT_NE (fresh, nullptr);
    EXPECT_NE (stat (abandonedPath.c_str(), &st), 0);
    EXPECT_EQ (OpenMutexA (MUTEX_ALL_ACCESS, FALSE_, abandoned.c_str()), nullptr);
    EXPECT_EQ (stat (heldPath.c_str(), &st), 0);
    // The spared mutex must not just have its file but still open by name.
    HANDLE again = OpenMutexA (MUTEX_ALL_ACCESS, FALSE_, held.c_str());
    EXPECT_NE (again, nullptr);
    CloseHandle (again);
    CloseHandle (fresh);
    CloseHandle (keep);
    EXPECT_NE (stat (heldPath.c_str(), &st), 0);
}

TEST (Win32Sync, ThreadsExitCodesPrioritiesAndIds)
{
    DWORD id = 0;
    // Static because the thread body must convert to a plain function pointer, so the lambda
    // cannot capture a local.
    static DWORD seenId;
    HANDLE t = CreateThread (
        nullptr, 0,
        [] (void* p) -> DWORD
        {
            seenId = GetCurrentThreadId();
            if (p)
                ExitThread (42);
            // Not reached here, since the parameter is not null. Reading 42 and not 7 below proves
            // that the code given to ExitThread is the one kept.
            return 7;
        },
        reinterpret_cast<void*> (1), 0, &id);
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (WaitForSingleObject (t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE (GetExitCodeThread (t, &code));
    EXPECT_EQ (code, 42u);
    // CreateThread must report the same id that the thread sees for itself.
    EXPECT_EQ (seenId, id);
    EXPECT_NE (id, GetCurrentThreadId());
    CloseHandle (t);
    EXPECT_EQ (GetCurrentProcessId(), DWORD (getpid()));

    // Without the right to realtime scheduling the request still succeeds, and the priority asked
    // for is the one reported back.
    EXPECT_TRUE (SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
    ThreadScheduling granted;
    ASSERT_TRUE (grantedThreadScheduling (GetCurrentThread(), &granted));
    EXPECT_EQ (granted.priority, THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_TRUE (granted.realtime || granted.nice <= 0); // what the machine allowed is recorded
    EXPECT_EQ (GetThreadPriority (GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    // Puts the thread that runs the tests back to normal for those that follow.
    EXPECT_TRUE (SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    // 99 lies above TIME_CRITICAL, so it is refused as a parameter; the null handle in the next
    // line is refused as unknown.
    EXPECT_FALSE (SetThreadPriority (GetCurrentThread(), 99));
    EXPECT_FALSE (SetThreadPriority (nullptr, THREAD_PRIORITY_NORMAL));
}

TEST (Win32Sync, TlsSlotsAndTimers)
{
    DWORD slot = TlsAlloc();
    ASSERT_NE (slot, TLS_OUT_OF_INDEXES);
    int x = 0;
    EXPECT_TRUE (TlsSetValue (slot, &x));
    EXPECT_EQ (TlsGetValue (slot), &x);
    // Starts as a non-null pointer, so the null seen afterwards must come from the other thread's
    // empty slot.
    void* elsewhere = &x;
    std::thread ([&] { elsewhere = TlsGetValue (slot); }).join();
    EXPECT_EQ (elsewhere, nullptr);
    EXPECT_TRUE (TlsFree (slot));
    EXPECT_FALSE (TlsSetValue (slot, &x));
    // Far beyond the 256 slots, so it tests the range check and not the used flag.
    EXPECT_FALSE (TlsFree (9999));

    EXPECT_EQ (timeBeginPeriod (1), 0u);
    EXPECT_EQ (timerPeriodRequests (1), 1);
    EXPECT_EQ (timeEndPeriod (1), 0u);
    // The one request was already ended, so its count is 0 and a second end is an error.
    EXPECT_NE (timeEndPeriod (1), 0u); // not begun
    int64_t f = 0;
    EXPECT_TRUE (QueryPerformanceFrequency (&f));
    EXPECT_EQ (f, 10'000'000);
    // A fixed source makes the result exact: 123,450,000 units divided by 10,000 per millisecond
    // give 12,345.
    setPerformanceCounterSource ([]() -> int64_t { return 123'450'000; });
    EXPECT_EQ (timeGetTime(), 12'345u);
    // Back to the real clock; otherwise time would stand still for later callers in this process.
    setPerformanceCounterSource (nullptr);
    EXPECT_FALSE (QueryPerformanceCounter (nullptr));
}

TEST (Win32Sync, DebugOutputIsCapturedAndCopiedToTheFile)
{
    std::string path = tempPath ("debug");
    std::remove (path.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", path.c_str());
    // Discards what earlier tests left, so that the counts below start from nothing.
    takeDebugOutput();
    OutputDebugStringA ("first line\n");
    // A null text must add no entry, which is why two pieces are expected and not three.
    OutputDebugStringA (nullptr);
    OutputDebugStringA (std::string (10000, 'L').c_str());
    std::vector<std::string> got = takeDebugOutput();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_EQ (got[0], "first line\n");
    EXPECT_EQ (got[1].size(), 4096u); // one piece is cut at 4096 bytes
    EXPECT_EQ (readFile (path).substr (0, 11), "first line\n");
    // Many writers at once lose nothing that fits the ring.
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back (
            []
            {
                for (int i = 0; i < 200; ++i)
                    OutputDebugStringA ("x\n");
            });
    for (auto& w : writers)
        w.join();
    // Four writers with 200 texts each must give 800 separate entries, neither lost nor joined.
    EXPECT_EQ (takeDebugOutput().size(), 800u);
    // A drain with nothing to write, as the writer thread's wake-up after the last text may be, leaves
    // a removed file removed.
    std::remove (path.c_str());
    EXPECT_TRUE (takeDebugOutput().empty());
    EXPECT_FALSE (std::filesystem::exists (path));
    std::remove (path.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", nullptr);
}

namespace
{
// The debug-output writer's voluntary context switches (it names itself "debug-output"); -1
// when no such thread runs.
long writerSwitches()
{
    // Every thread of the process has a directory here, named by its id, with its name in comm and
    // its counters in status.
    DIR* tasks = opendir ("/proc/self/task");
    if (!tasks)
        return -1;
    long switches = -1;
    while (dirent* e = readdir (tasks))
    {
        const std::string task = std::string ("/proc/self/task/") + e->d_name;
        // Skips the . and .. entries. The kernel ends the name in comm with a newline, so the
        // comparison includes it.
        if (e->d_name[0] == '.' || readFile (task + "/comm") != "debug-output\n")
            continue;
        // Matching at the start of the line keeps out the nonvoluntary counter, whose name
        // contains the same words. The label is 24 characters long, so the number begins after
        // that, and stol skips the blank before it.
        std::istringstream status (readFile (task + "/status"));
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                switches = std::stol (line.substr (24));
    }
    closedir (tasks);
    return switches;
}
} // namespace

TEST (Win32Sync, DebugOutputWriterWakesForTextAndSleepsWhileThereIsNone)
{
    std::string path = tempPath ("writer");
    std::remove (path.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", path.c_str());
    OutputDebugStringA ("woken\n");
    // The writer alone moves the text into the file: nothing here drains the ring.
    EXPECT_TRUE (tltest::waitUntil ([&] { return readFile (path).find ("woken\n") != std::string::npos; }));
    // Asleep while nothing is written: its switch count stands still.
    const long before = writerSwitches();
    // Also guards the next check: with -1 for a missing thread, a count that stands still would
    // prove nothing.
    ASSERT_GE (before, 0) << "no writer thread";
    // Passes when the condition stays false for the whole period. One more switch is allowed, as
    // the writer may still be going to sleep after its last write; a writer that polls would go
    // past that.
    EXPECT_FALSE (tltest::waitUntil ([&] { return writerSwitches() > before + 1; }, 300)) << writerSwitches() - before << " wake-ups";
    // After the idle stretch the writer must still wake for new text.
    OutputDebugStringA ("again\n");
    EXPECT_TRUE (tltest::waitUntil ([&] { return readFile (path).find ("again\n") != std::string::npos; }));
    std::remove (path.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", nullptr);
}

TEST (Win32Sync, DebugOutputFileFollowsTheVariableWhenItIsSetChangedOrCleared)
{
    // Two files, so that each change of the variable can be told by where the text lands.
    const std::string first = tempPath ("follow-1"), second = tempPath ("follow-2");
    std::remove (first.c_str());
    std::remove (second.c_str());
    auto holds = [] (const std::string& path, const std::string& text) { return readFile (path).find (text) != std::string::npos; };
    // Text before any name goes to no file; the drain that ran then does not fix the choice.
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", nullptr);
    OutputDebugStringA ("nowhere\n");
    takeDebugOutput();
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", first.c_str());
    OutputDebugStringA ("to the first\n");
    EXPECT_TRUE (tltest::waitUntil ([&] { return holds (first, "to the first\n"); }));
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", second.c_str());
    OutputDebugStringA ("to the second\n");
    EXPECT_TRUE (tltest::waitUntil ([&] { return holds (second, "to the second\n"); }));
    // A file removed under the same name is made again.
    std::remove (first.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", first.c_str());
    OutputDebugStringA ("first again\n");
    EXPECT_TRUE (tltest::waitUntil ([&] { return holds (first, "first again\n"); }));
    std::remove (second.c_str());
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", second.c_str());
    OutputDebugStringA ("to the second\n");
    EXPECT_TRUE (tltest::waitUntil ([&] { return holds (second, "to the second\n"); }));
    SetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT", nullptr);
    OutputDebugStringA ("captured only\n");
    takeDebugOutput();
    // Compares the whole content, so the text sent after the variable was cleared must be in
    // neither file. The first also lacks its earlier line, because it was removed and made anew.
    EXPECT_EQ (readFile (first), "first again\n");
    EXPECT_EQ (readFile (second), "to the second\n");
    std::remove (first.c_str());
    std::remove (second.c_str());
}

TEST (Win32Sync, ProfileFiles)
{
    std::string path = tempPath ("profile.ini");
    std::remove (path.c_str());
    char out[64];
    // The file does not exist, so the default comes back, without its two trailing blanks: 8
    // characters, not 10. Reading must not create the file either.
    EXPECT_EQ (GetPrivateProfileStringA ("S", "k", "fallback  ", out, sizeof out, path.c_str()), 8u);
    EXPECT_STREQ (out, "fallback");
    EXPECT_NE (access (path.c_str(), F_OK), 0);
    ASSERT_TRUE (WritePrivateProfileStringA ("Sec", "Key", "value 1", path.c_str()));
    EXPECT_EQ (access (path.c_str(), F_OK), 0);
    // Section names match without regard to case, so this key joins [Sec], which keeps its first
    // spelling.
    EXPECT_TRUE (WritePrivateProfileStringA ("sec", "other", "\"quoted\"", path.c_str()));
    EXPECT_TRUE (WritePrivateProfileStringA ("Second", "n", "-12", path.c_str()));
    EXPECT_EQ (readFile (path), "[Sec]\r\nKey=value 1\r\nother=\"quoted\"\r\n[Second]\r\nn=-12\r\n");
    EXPECT_EQ (GetPrivateProfileStringA ("SEC", "KEY", "", out, sizeof out, path.c_str()), 7u);
    EXPECT_STREQ (out, "value 1");
    // The quotes stay in the file, but the reader takes off the enclosing pair.
    GetPrivateProfileStringA ("sec", "other", "", out, sizeof out, path.c_str());
    EXPECT_STREQ (out, "quoted");
    // The result type is unsigned, so -12 comes back as 4,294,967,284 for a 32-bit UINT.
    EXPECT_EQ (GetPrivateProfileIntA ("second", "N", 5, path.c_str()), UINT (-12));
    EXPECT_EQ (GetPrivateProfileIntA ("second", "missing", 5, path.c_str()), 5u);
    // A buffer of 4 holds 3 characters and the closing NUL, and the count leaves out the NUL.
    EXPECT_EQ (GetPrivateProfileStringA ("Sec", "Key", "", out, 4, path.c_str()), 3u);
    EXPECT_STREQ (out, "val");

    char section[32];
    DWORD n = GetPrivateProfileSectionA ("sec", section, sizeof section, path.c_str());
    // 11 characters and a NUL, then 14 and a NUL, make 27. The length is given because the text
    // has a NUL inside, where a plain conversion would stop.
    EXPECT_EQ (std::string (section, n), std::string ("Key=value 1\0other=\"quoted\"\0", 27));
    EXPECT_EQ (section[n], 0); // the list's closing NUL
    // Of 8 bytes, 6 hold text and the last two are the NULs that end the cut entry and the list.
    n = GetPrivateProfileSectionA ("sec", section, 8, path.c_str());
    EXPECT_EQ (n, 6u); // cut: size - 2
    EXPECT_EQ (section[6], 0);
    EXPECT_EQ (section[7], 0);
    EXPECT_EQ (GetPrivateProfileSectionA ("none", section, sizeof section, path.c_str()), 0u);
    EXPECT_EQ (GetPrivateProfileSectionA ("sec", nullptr, 0, path.c_str()), 0u);

    // A null value deletes the key, and a null key in the next line deletes the whole section with
    // its heading.
    EXPECT_TRUE (WritePrivateProfileStringA ("Sec", "Key", nullptr, path.c_str()));
    EXPECT_TRUE (WritePrivateProfileStringA ("Second", nullptr, nullptr, path.c_str()));
    EXPECT_EQ (readFile (path), "[Sec]\r\nother=\"quoted\"\r\n");
    // Each of these four must fail: no section, a line break inside a section name, an equals sign
    // inside a key, and a directory that does not exist.
    EXPECT_FALSE (WritePrivateProfileStringA (nullptr, "k", "v", path.c_str()));
    EXPECT_FALSE (WritePrivateProfileStringA ("a\nb", "k", "v", path.c_str()));
    EXPECT_FALSE (WritePrivateProfileStringA ("s", "k=x", "v", path.c_str()));
    EXPECT_FALSE (WritePrivateProfileStringA ("s", "k", "v", "/nonexistent/dir/file.ini"));
    std::remove (path.c_str());
}
