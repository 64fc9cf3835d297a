/*
 * Writes a dump file when the process crashes, makes a pure virtual call, gets an invalid
 * parameter or aborts. The constructor works out the path and hooks the four handlers; each of
 * them ends in handleCrashWithSignal, which takes the lock, supplies a breakpoint record if there
 * is no exception, and calls writeMiniDump. The path is shared static state, so it must be filled
 * before a handler can run.
 */
#include "zandorix/CrashHandler.h"

#include "win32/CrashDump.h"
#include "win32/KnownFolders.h"
#include "win32/Process.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace
{
// The dump path is worked out when the handler is installed: the crash path may not allocate.
char dumpPath[4096] = {};

// Serialises crash handling across threads; the owning thread may enter again (an abort raised
// while it writes the dump) without waiting for itself.
std::atomic<win32::DWORD> crashOwner { 0 };

class CrashLock
{
public:
    CrashLock()
    {
        const win32::DWORD self = win32::GetCurrentThreadId();
        if (crashOwner.load() == self)
            return;
        win32::DWORD expected = 0;
        while (!crashOwner.compare_exchange_weak (expected, self))
        {
            // A failed exchange stores the owner it found in expected. Without this reset the next
            // try would match that owner's id and take the lock from it.
            expected = 0;
            ::sched_yield();
        }
        owns = true;
    }

    ~CrashLock()
    {
        // A nested entry on the owning thread leaves the release to the outer lock.
        if (owns)
            crashOwner.store (0);
    }

private:
    bool owns = false;
};

long handleCrashWithSignal (win32::EXCEPTION_POINTERS* pointers, int signal)
{
    CrashLock lock;
    if (pointers != nullptr)
    {
        CrashHandler::writeMiniDump (pointers);
    }
    else
    {
        // No exception: record a breakpoint on the calling thread, so the dump shows its stack.
        win32::EXCEPTION_RECORD record;
        record.ExceptionCode = win32::EXCEPTION_BREAKPOINT;
        record.Signal = signal;
        record.ExceptionAddress = __builtin_return_address (0);
        win32::EXCEPTION_POINTERS breakpoint;
        breakpoint.ExceptionRecord = &record;
        CrashHandler::writeMiniDump (&breakpoint);
    }
    return win32::EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

std::string CrashHandler::getDumpFilePath()
{
    const auto appData = win32::SHGetFolderPath (win32::Csidl::AppData);
    const std::string image = win32::GetProcessImageFileName();
    if (!appData || image.empty())
        return {};
    std::string name = image.substr (image.find_last_of ("\\/") + 1);
    // Cuts at the first colon, then at the last dot: "/opt/app/Editor.exe" becomes "Editor.exe",
    // then "Editor", and the dump is "Editor.dmp". A dot in first position is kept.
    name = name.substr (0, name.find (':'));
    if (const auto dot = name.rfind ('.'); dot != std::string::npos && dot > 0)
        name = name.substr (0, dot);
    return (*appData / "Zandorix Tandemlink" / (name + ".dmp")).string();
}

CrashHandler::CrashHandler()
{
    if (win32::IsDebuggerPresent())
        return;
    const std::string path = getDumpFilePath();
    // The strict comparison leaves room for the terminator, so 4095 characters still fit. An empty
    // path leaves dumpPath empty, and writeMiniDump then returns at once.
    if (path.size() < sizeof (dumpPath))
        std::memcpy (dumpPath, path.c_str(), path.size() + 1);
    else
        dumpPath[0] = '\0';

    win32::SetUnhandledExceptionFilter (&CrashHandler::handleCrash);
    previousInvalidParameterHandler = win32::_set_invalid_parameter_handler (&CrashHandler::onInvalidParameter);
    previousPureCallHandler = win32::_set_purecall_handler (&CrashHandler::onPureCall);
    previousAbortHandler = std::signal (SIGABRT, &CrashHandler::onAbortSignal);
    // SIG_ERR reports a failure and is no handler, so it must not be handed back to signal()
    // later.
    if (previousAbortHandler == SIG_ERR)
        previousAbortHandler = SIG_DFL;
    installed = true;
}

CrashHandler::~CrashHandler() { restorePreviousHandlers(); }

void CrashHandler::restorePreviousHandlers()
{
    if (!installed || win32::IsDebuggerPresent())
        return;
    std::signal (SIGABRT, previousAbortHandler);
    win32::_set_purecall_handler (previousPureCallHandler);
    win32::_set_invalid_parameter_handler (previousInvalidParameterHandler);
    win32::SetUnhandledExceptionFilter (nullptr);
    installed = false;
}

long CrashHandler::handleCrash (win32::EXCEPTION_POINTERS* exceptionPointers) { return handleCrashWithSignal (exceptionPointers, 0); }

void CrashHandler::onInvalidParameter (const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t)
{
    handleCrashWithSignal (nullptr, 0);
}

void CrashHandler::onPureCall() { handleCrashWithSignal (nullptr, 0); }

void CrashHandler::onAbortSignal (int signal)
{
    // Some platforms reset a signal to its default action on delivery, so the handler is armed
    // again before the dump is written.
    std::signal (SIGABRT, &CrashHandler::onAbortSignal);
    handleCrashWithSignal (nullptr, signal);
}

void CrashHandler::writeMiniDump (win32::EXCEPTION_POINTERS* exceptionPointers)
{
    if (dumpPath[0] == '\0')
        return;
    const int fd = ::open (dumpPath, O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    win32::MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = win32::GetCurrentThreadId();
    info.ExceptionPointers = exceptionPointers;
    info.ClientPointers = win32::FALSE_;
    win32::MiniDumpWriteDump (fd, &info);
    ::close (fd);
}
