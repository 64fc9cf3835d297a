#include "win32/Avrt.h"
#include "win32/CrashDump.h"
#include "win32/KnownFolders.h"
#include "win32/LastError.h"
#include "win32/NtStatus.h"
#include "win32/Process.h"
#include "win32/ShareMode.h"
#include "win32/UniqueFd.h"
#include "win32/Utf.h"

#include "support/ScopedTempPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const char* value) : name (name)
    {
        if (const char* old = std::getenv (name))
            saved = std::string (old);
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    ~ScopedEnv()
    {
        if (saved)
            ::setenv (name, saved->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> saved;
};

// A path in TMPDIR of the case's own, removed when the case ends.
tltest::ScopedTempPath tempPath (const std::string& name)
{
    return tltest::ScopedTempPath ("tl_win32_" + std::to_string (::getpid()) + "_" + name);
}
} // namespace

TEST (KnownFolders, UserAndCommonApplicationData)
{
    struct Case
    {
        const char* configHome;
        const char* configDirs;
        const char* home;
        std::optional<std::string> user;
        std::string common;
    };
    const Case cases[] = {
        { "/cfg/user", "/cfg/common:/other", "/home/x", "/cfg/user", "/cfg/common" },
        { nullptr, nullptr, "/home/x", "/home/x/.config", "/etc/xdg" },
        { "relative/path", "relative:/abs", "/home/y", "/home/y/.config", "/etc/xdg" },
        { "", "", "/home/z", "/home/z/.config", "/etc/xdg" },
    };
    for (const auto& c : cases)
    {
        ScopedEnv a ("XDG_CONFIG_HOME", c.configHome), b ("XDG_CONFIG_DIRS", c.configDirs), h ("HOME", c.home);
        const auto user = win32::SHGetFolderPath (win32::Csidl::AppData);
        ASSERT_TRUE (user.has_value());
        EXPECT_EQ (user->string(), *c.user);
        EXPECT_EQ (win32::SHGetFolderPath (win32::Csidl::CommonAppData)->string(), c.common);
    }
}

TEST (ShareMode, DenyWriteRefusesEverySecondOpenerUntilClosed)
{
    const auto path = tempPath ("share.log");
    std::FILE* first = win32::_fsopen (path.c_str(), "ab", win32::_SH_DENYWR);
    ASSERT_NE (first, nullptr);

    win32::SetLastError (0);
    EXPECT_EQ (win32::_fsopen (path.c_str(), "ab", win32::_SH_DENYWR), nullptr);
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_SHARING_VIOLATION);

    std::FILE* plain = std::fopen (path.c_str(), "ab");
    ASSERT_NE (plain, nullptr);
    EXPECT_FALSE (win32::denyWriteOthers (plain));
    std::fclose (plain);

    std::fclose (first);
    std::FILE* again = win32::_fsopen (path.c_str(), "ab", win32::_SH_DENYWR);
    EXPECT_NE (again, nullptr);
    if (again != nullptr)
        std::fclose (again);
}

TEST (Process, ImageNameAndDebuggerProbe)
{
    EXPECT_EQ (std::filesystem::path (win32::GetProcessImageFileName()).filename(), "tl_win32_base_tests");
    EXPECT_FALSE (win32::IsDebuggerPresent()); // tests do not run under a tracer
    win32::setDebuggerProbeForTesting ([] { return true; });
    EXPECT_TRUE (win32::IsDebuggerPresent());
    win32::setDebuggerProbeForTesting (nullptr);
}

TEST (Avrt, JoinRecordsWhatWasGrantedAndRevertRestores)
{
    errno = 0;
    const int niceBefore = ::getpriority (PRIO_PROCESS, 0);
    int policyBefore = 0;
    sched_param paramBefore {};
    ::pthread_getschedparam (::pthread_self(), &policyBefore, &paramBefore);

    win32::DWORD index = 0;
    win32::HANDLE task = win32::AvSetMmThreadCharacteristicsW (L"Pro Audio", &index);
    ASSERT_NE (task, nullptr);
    EXPECT_GT (index, 0u);
    win32::mmcss::Granted granted;
    ASSERT_TRUE (win32::mmcss::queryGranted (task, granted));

    int policy = 0;
    sched_param param {};
    ::pthread_getschedparam (::pthread_self(), &policy, &param);
    switch (granted.scheduling)
    {
        case win32::mmcss::Scheduling::RealTime:
            EXPECT_EQ (policy, SCHED_FIFO);
            EXPECT_EQ (param.sched_priority, granted.realTimePriority);
            break;
        case win32::mmcss::Scheduling::Nice: EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), granted.niceValue); break;
        case win32::mmcss::Scheduling::None: EXPECT_EQ (policy, policyBefore); break;
    }
    EXPECT_TRUE (win32::AvSetMmThreadPriority (task, win32::AVRT_PRIORITY_CRITICAL));
    EXPECT_FALSE (win32::AvSetMmThreadPriority (task, static_cast<win32::AVRT_PRIORITY> (7)));
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_PARAMETER);

    // Another thread cannot use or revert this thread's task.
    std::thread (
        [task]
        {
            EXPECT_FALSE (win32::AvRevertMmThreadCharacteristics (task));
            EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_HANDLE);
        })
        .join();

    EXPECT_TRUE (win32::AvRevertMmThreadCharacteristics (task));
    ::pthread_getschedparam (::pthread_self(), &policy, &param);
    EXPECT_EQ (policy, policyBefore);
    EXPECT_EQ (param.sched_priority, paramBefore.sched_priority);
    EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), niceBefore);
    EXPECT_FALSE (win32::mmcss::queryGranted (task, granted)); // the handle is gone
    EXPECT_FALSE (win32::AvRevertMmThreadCharacteristics (task));
}

TEST (Avrt, RefusesUnknownTasksAndInjectedFailures)
{
    win32::DWORD index = 0;
    EXPECT_EQ (win32::AvSetMmThreadCharacteristicsW (L"Games!", &index), nullptr);
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_TASK_NAME);
    EXPECT_EQ (win32::AvSetMmThreadCharacteristicsW (L"Audio", nullptr), nullptr);
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_PARAMETER);

    win32::mmcss::setFaultsForTesting ({ 1552, 0, 0 });
    EXPECT_EQ (win32::AvSetMmThreadCharacteristicsW (L"Audio", &index), nullptr);
    EXPECT_EQ (win32::GetLastError(), 1552u);
    win32::mmcss::setFaultsForTesting ({});
}

TEST (CrashDump, WritesSignalThreadAndBacktrace)
{
    const auto path = tempPath ("dump.dmp");
    std::FILE* f = std::fopen (path.c_str(), "w+b");
    ASSERT_NE (f, nullptr);
    win32::EXCEPTION_RECORD record;
    record.ExceptionCode = win32::EXCEPTION_ACCESS_VIOLATION;
    record.Signal = 11;
    record.ExceptionAddress = reinterpret_cast<void*> (0x1234);
    win32::EXCEPTION_POINTERS pointers;
    pointers.ExceptionRecord = &record;
    win32::MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = 77;
    info.ExceptionPointers = &pointers;
    EXPECT_TRUE (win32::MiniDumpWriteDump (::fileno (f), &info));
    std::fclose (f);

    std::ifstream in (path);
    const std::string dump ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_NE (dump.find ("Thread: 77\nSignal: 11 (SIGSEGV)\nException code: 0xC0000005\nAddress: 0x1234\nBacktrace:\n"), std::string::npos)
        << dump;
    EXPECT_NE (dump.find ("tl_win32_base_tests"), std::string::npos); // frames name the program
    EXPECT_FALSE (win32::MiniDumpWriteDump (-1, &info));
}

TEST (CrashDump, FilterAndRuntimeHandlersSwapAndRestore)
{
    auto filter = [] (win32::EXCEPTION_POINTERS*) -> long { return 0; };
    EXPECT_EQ (win32::SetUnhandledExceptionFilter (filter), nullptr);
    EXPECT_EQ (win32::SetUnhandledExceptionFilter (nullptr), filter);

    auto pure = [] {};
    EXPECT_EQ (win32::_set_purecall_handler (pure), nullptr);
    EXPECT_EQ (win32::_set_purecall_handler (nullptr), pure);
}

// Written out from the system's translation of device-control results, not from the table.
TEST (NtStatus, EveryUserModeStatusBecomesItsWin32Error)
{
    const struct
    {
        std::uint32_t status;
        win32::DWORD error;
    } cases[] = {
        { 0x00000000u, 0 }, { 0x80000005u, 234 },  { 0xC0000002u, 1 },  { 0xC0000008u, 6 },   { 0xC000000Du, 87 },  { 0xC000000Eu, 2 },
        { 0xC0000010u, 1 }, { 0xC0000017u, 8 },    { 0xC0000022u, 5 },  { 0xC0000023u, 122 }, { 0xC0000034u, 2 },   { 0xC000003Au, 2 },
        { 0xC000009Au, 8 }, { 0xC000009Du, 1167 }, { 0xC00000BBu, 50 }, { 0xC00000F0u, 87 },  { 0xC0000120u, 995 },
    };
    ASSERT_EQ (std::size (cases), win32::kNtStatusErrors.size());
    for (const auto& c : cases)
        EXPECT_EQ (win32::errorFromNtStatus (win32::NTSTATUS (c.status)), c.error) << std::hex << c.status;
    for (const auto& row : win32::kNtStatusErrors)
        EXPECT_EQ (win32::errorFromNtStatus (row.status), row.error) << "a status listed twice: " << std::hex << row.status;
}

TEST (NtStatus, AStatusOutsideTheTableIsAGeneralFailure)
{
    for (std::uint32_t status : { 0xC0000001u, 0xC00000FFu, 0x40000000u, 0xFFFFFFFFu })
        EXPECT_EQ (win32::errorFromNtStatus (win32::NTSTATUS (status)), win32::ERROR_GEN_FAILURE) << std::hex << status;
}

TEST (Utf, ConvertsBothWaysAndReplacesMalformedText)
{
    EXPECT_EQ (win32::toUtf16 ("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"), std::u16string (u"A\u00E9\u20AC\U0001F3B5"));
    EXPECT_EQ (win32::toUtf8 (u"A\u00E9\u20AC\U0001F3B5"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ (win32::toUtf16 ("ab\xE2\x82"), std::u16string (u"ab\uFFFD\uFFFD")); // cut off at the end
    const char16_t lone[] = { u'x', 0xD800, u'y', 0 };
    EXPECT_EQ (win32::toUtf8 (lone), "x\xEF\xBF\xBDy");
    const char16_t withNul[] = { u'a', 0, u'b' };
    EXPECT_EQ (win32::toUtf8 (withNul, 3), "a");                                           // text ends at a NUL
    EXPECT_EQ (win32::toUtf8 (std::u16string_view (withNul, 3)), std::string ("a\0b", 3)); // every unit
    EXPECT_EQ (win32::toUtf8 (nullptr), "");
}

TEST (UniqueFd, ClosesOnceWhateverPathTheOwnerTakes)
{
    auto isOpen = [] (int fd) { return ::fcntl (fd, F_GETFD) != -1; };
    int ends[2];
    ASSERT_EQ (::pipe (ends), 0);
    {
        win32::UniqueFd a (ends[0]);
        win32::UniqueFd b (std::move (a)); // the moved-from owner closes nothing
        EXPECT_FALSE (a);
        EXPECT_EQ (b.get(), ends[0]);
        std::vector<win32::UniqueFd> held;
        held.push_back (std::move (b));
        held.emplace_back (ends[1]);
        EXPECT_TRUE (isOpen (ends[0]) && isOpen (ends[1]));
    }
    EXPECT_FALSE (isOpen (ends[0]));
    EXPECT_FALSE (isOpen (ends[1]));

    ASSERT_EQ (::pipe (ends), 0);
    win32::UniqueFd kept (ends[0]);
    EXPECT_EQ (kept.release(), ends[0]); // given up: still open
    EXPECT_TRUE (isOpen (ends[0]));
    win32::UniqueFd other (ends[1]);
    other = win32::UniqueFd (ends[0]); // the old descriptor closes, the new one is held
    EXPECT_FALSE (isOpen (ends[1]));
    EXPECT_TRUE (isOpen (ends[0]));
}
