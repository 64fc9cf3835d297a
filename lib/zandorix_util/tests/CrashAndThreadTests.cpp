/*
 * Tests two things that change process or thread state: joining a scheduling class for the length
 * of a scope, and writing a dump when the program dies. The thread tests compare the scheduling
 * before and after and read the captured log, with faults injected through win32::mmcss. The crash
 * tests let a child process die, then check its wait status and the dump it left in a temporary
 * home. Both fault injection and the debugger probe are global, so they must be reset after use.
 */
#include "ChildProcess.h"
#include "TestSupport.h"

#include "zandorix/CrashHandler.h"
#include "zandorix/LogCapture.h"
#include "zandorix/MMCSS/ScopedThreadCharacteristics.h"

#include "win32/Avrt.h"
#include "win32/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>

namespace
{
using STC = ScopedThreadCharacteristics;

// The thread's scheduling state as one comparable value, so that a test can show that leaving the
// scope put back policy, priority and nice value together.
struct Scheduling
{
    int policy;
    int priority;
    int nice;
    bool operator== (const Scheduling& o) const { return policy == o.policy && priority == o.priority && nice == o.nice; }
};

Scheduling currentScheduling()
{
    Scheduling s {};
    sched_param p {};
    ::pthread_getschedparam (::pthread_self(), &s.policy, &p);
    s.priority = p.sched_priority;
    errno = 0;
    // On Linux the nice value belongs to the thread, and 0 means the caller, so this matches the
    // pthread_self query above.
    s.nice = ::getpriority (PRIO_PROCESS, 0);
    return s;
}

class ThreadCharacteristicsTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT ends the test early, so an injected fault can't reach the next
    // test.
    void TearDown() override { win32::mmcss::setFaultsForTesting ({}); }
    Zandorix::LogCapture capture;
    const std::string impl = "ScopedThreadCharacteristics::ScopedThreadCharacteristicsImpl::";
};
} // namespace

TEST_F (ThreadCharacteristicsTest, JoinsSetsPriorityAndRevertsWithItsLogLines)
{
    const Scheduling before = currentScheduling();
    {
        // The inner scope matters: the destructor has to run before the scheduling is compared and
        // the third log line is read.
        STC stc (STC::ProAudio, STC::Critical);
        EXPECT_TRUE (stc.hasTask());
    }
    EXPECT_EQ (currentScheduling(), before);

    const auto entries = capture.entries();
    ASSERT_EQ (entries.size(), 3u);
    // Captures the thread index from the first line; the other two lines must quote the same one,
    // which ties all three to a single join.
    const std::regex set (" *ScopedThreadCharacteristics.cpp:\\d+ +" + impl +
                          "ScopedThreadCharacteristicsImpl: Thread characteristics set to 'Pro Audio' for thread with index (\\d+)\\.");
    std::smatch m;
    ASSERT_TRUE (std::regex_match (entries[0].text, m, set)) << entries[0].text;
    const std::string index = m[1];
    EXPECT_EQ (entries[0].level, spdlog::level::debug);
    EXPECT_NE (entries[1].text.find (impl + "ScopedThreadCharacteristicsImpl: Relative thread priority set to 2 for thread with index " +
                                     index + "."),
               std::string::npos)
        << entries[1].text;
    EXPECT_NE (entries[2].text.find (impl + "~ScopedThreadCharacteristicsImpl: Thread characteristics reverted for thread with index " +
                                     index + "."),
               std::string::npos)
        << entries[2].text;
}

TEST_F (ThreadCharacteristicsTest, PriorityTable)
{
    const std::pair<STC::Priority, int> cases[] = { { STC::Low, -1 }, { STC::Normal, 0 }, { STC::High, 1 }, { STC::Critical, 2 } };
    for (const auto& [priority, value] : cases)
    {
        // Drops the lines of the round before; otherwise its "set to 'Audio'" line would satisfy
        // this round's check.
        capture.clear();
        STC stc (STC::Audio, priority);
        EXPECT_TRUE (capture.contains (spdlog::level::debug, "Thread characteristics set to 'Audio'"));
        EXPECT_TRUE (capture.contains (spdlog::level::debug, "Relative thread priority set to " + std::to_string (value) + " for"));
    }
}

TEST_F (ThreadCharacteristicsTest, InvalidArgumentsThrowAndChangeNothing)
{
    const Scheduling before = currentScheduling();
    try
    {
        // The cast makes a value the constructor doesn't know. The empty log afterwards shows that
        // the type is rejected before a join is reported.
        STC stc (static_cast<STC::TaskType> (2), STC::Normal);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "Unknown task type.");
    }
    EXPECT_TRUE (capture.entries().empty());
    EXPECT_EQ (currentScheduling(), before);

    try
    {
        // Here the task type is valid and only the priority is wrong. A constructor that throws
        // gets no destructor call for its object, so the task must be left on the way out.
        STC stc (STC::ProAudio, static_cast<STC::Priority> (4));
        ADD_FAILURE() << "no exception";
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "Unknown priority.");
    }
    EXPECT_EQ (currentScheduling(), before); // the task was left again
}

TEST_F (ThreadCharacteristicsTest, RefusedTaskIsLoggedAndDestructionLogsNothing)
{
    // The first number makes the join fail, and the log must quote it as the error.
    win32::mmcss::setFaultsForTesting ({ 1552, 0, 0 });
    {
        STC stc (STC::ProAudio, STC::Critical);
        EXPECT_FALSE (stc.hasTask());
    }
    const auto entries = capture.entries();
    // Exactly one entry: after a refused join neither a priority change nor a revert is logged.
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].level, spdlog::level::err);
    EXPECT_NE (
        entries[0].text.find (impl + "ScopedThreadCharacteristicsImpl: Failed to set thread characteristics to 'Pro Audio'. Error: 1552"),
        std::string::npos)
        << entries[0].text;
}

TEST_F (ThreadCharacteristicsTest, PriorityAndRevertFailuresAreLogged)
{
    // The join succeeds this time; the second number fails the priority call and the third the
    // revert in the destructor.
    win32::mmcss::setFaultsForTesting ({ 0, 1314, 6 });
    {
        STC stc (STC::Audio, STC::High);
        EXPECT_TRUE (stc.hasTask()); // the task is kept without its priority
    }
    EXPECT_TRUE (capture.contains (spdlog::level::err, "Failed to set relative thread priority to 1. Error: 1314 "));
    const auto entries = capture.entries();
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries[1].text.back(), ' ');
    EXPECT_TRUE (
        capture.contains (spdlog::level::err, "~ScopedThreadCharacteristicsImpl: Failed to revert thread characteristics. Error: 6"));
    win32::mmcss::setFaultsForTesting ({});
}

namespace
{
bool fakeDebugger() { return true; }

class CrashTest : public ::testing::Test
{
protected:
    // The file carries the stem of the child program, not of this test, because the child is the
    // one that crashes.
    std::filesystem::path dumpFile() const { return home.tandemlinkFolder() / "zandorix_util_test_child.dmp"; }

    // Returns the raw wait status, to be read with the WIF macros. A child that timed out gives
    // -1, which doesn't count as signalled, so the tests fail on it.
    int crashChild (const std::string& kind)
    {
        ChildProcess child (testChildProgram(), { "crash", home.userFolder().string(), kind });
        return child.wait();
    }

    TempConfigHome home;
};
} // namespace

TEST_F (CrashTest, DumpPathIsTheExecutableStemInTheUsersFolder)
{
    EXPECT_EQ (CrashHandler::getDumpFilePath(), (home.tandemlinkFolder() / "tl_zandorix_util_tests.dmp").string());
}

TEST_F (CrashTest, WithADebuggerNothingIsInstalledOrRestored)
{
    win32::setDebuggerProbeForTesting (&fakeDebugger);
    // std::signal returns the handler it replaces, so it serves as a query too: SIGABRT is set to
    // default here, and getting SIG_DFL back below shows that CrashHandler left it alone.
    auto before = std::signal (SIGABRT, SIG_DFL);
    {
        CrashHandler handler;
        EXPECT_FALSE (handler.isInstalled());
        EXPECT_EQ (std::signal (SIGABRT, SIG_DFL), SIG_DFL);
        handler.restorePreviousHandlers();
    }
    win32::setDebuggerProbeForTesting (nullptr);
    // The earlier handler goes back before the second half, which needs it as the one that
    // restorePreviousHandlers should bring back.
    std::signal (SIGABRT, before);

    CrashHandler handler;
    EXPECT_TRUE (handler.isInstalled());
    handler.restorePreviousHandlers();
    EXPECT_FALSE (handler.isInstalled());
    EXPECT_EQ (std::signal (SIGABRT, before), before); // the previous SIGABRT handler is back
}

TEST_F (CrashTest, FatalSignalAbortAndPureCallWriteADump)
{
    // The folder must exist beforehand; without it no dump appears, as the next test shows.
    std::filesystem::create_directories (home.tandemlinkFolder());
    struct Case
    {
        const char* kind;
        int signal;
        const char* expected;
    };
    // A pure virtual call ends in abort, so it shares the signal and exception code of the "abort"
    // case.
    const Case cases[] = {
        { "segv", SIGSEGV, "Signal: 11 (SIGSEGV)\nException code: 0xC0000005\n" },
        { "abort", SIGABRT, "Signal: 6 (SIGABRT)\nException code: 0x80000003\n" },
        { "purecall", SIGABRT, "Signal: 6 (SIGABRT)\nException code: 0x80000003\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        const int status = crashChild (c.kind);
        ASSERT_TRUE (WIFSIGNALED (status)) << status; // the process still ends as it would have
        EXPECT_EQ (WTERMSIG (status), c.signal);
        const std::string dump = readFile (dumpFile());
        EXPECT_EQ (dump.rfind ("Tandemlink crash dump\n", 0), 0u) << dump;
        EXPECT_NE (dump.find (c.expected), std::string::npos) << dump;
        EXPECT_TRUE (std::regex_search (dump, std::regex ("Thread: [1-9][0-9]*\n")));
        const auto trace = dump.find ("Backtrace:\n");
        ASSERT_NE (trace, std::string::npos);
        // The count includes the newline of the "Backtrace:" line itself, so more than 3 means at
        // least three further lines.
        EXPECT_GT (std::count (dump.begin() + static_cast<std::ptrdiff_t> (trace), dump.end(), '\n'), 3); // frames follow
        // One dump per program: each crash replaces the last.
        EXPECT_EQ (dump.find ("Tandemlink crash dump", 1), std::string::npos);
    }
}

TEST_F (CrashTest, MissingFolderMeansNoDumpAndStillTheNormalEnd)
{
    // Failing to write the dump must not change how the process ends: the parent still sees
    // SIGABRT.
    const int status = crashChild ("abort");
    ASSERT_TRUE (WIFSIGNALED (status));
    EXPECT_EQ (WTERMSIG (status), SIGABRT);
    EXPECT_FALSE (std::filesystem::exists (dumpFile()));
}
