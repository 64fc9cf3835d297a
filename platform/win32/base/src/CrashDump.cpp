#include "win32/CrashDump.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win32
{
namespace
{
constexpr int fatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };
constexpr int numFatalSignals = sizeof (fatalSignals) / sizeof (fatalSignals[0]);

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> currentFilter { nullptr };
struct sigaction previousActions[numFatalSignals];
bool installed = false;

std::atomic<_invalid_parameter_handler> invalidParameterHandler { nullptr };
std::atomic<_purecall_handler> purecallHandler { nullptr };

// A stack for the handler, so that a stack overflow on the installing thread still gets a dump.
alignas (16) char alternateStack[64 * 1024];

DWORD exceptionCodeFor (int signal)
{
    switch (signal)
    {
        case SIGSEGV: return EXCEPTION_ACCESS_VIOLATION;
        case SIGBUS: return EXCEPTION_IN_PAGE_ERROR;
        case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
        case SIGFPE: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        default: return 0;
    }
}

void onFatalSignal (int signal, siginfo_t* info, void* context)
{
    EXCEPTION_RECORD record;
    record.ExceptionCode = exceptionCodeFor (signal);
    record.Signal = signal;
    record.ExceptionAddress = info != nullptr ? info->si_addr : nullptr;
    EXCEPTION_POINTERS pointers;
    pointers.ExceptionRecord = &record;
    pointers.ContextRecord = context;

    if (auto filter = currentFilter.load())
        filter (&pointers);

    // Let the signal take its default action: the process ends as the system would end it.
    struct sigaction dfl
    {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset (&dfl.sa_mask);
    ::sigaction (signal, &dfl, nullptr);
    ::raise (signal);
}

// Async-signal-safe text output into a fixed buffer.
class DumpWriter
{
public:
    explicit DumpWriter (int fd) : fd (fd) {}
    ~DumpWriter() { flush(); }

    DumpWriter& text (const char* s)
    {
        while (*s != '\0')
            put (*s++);
        return *this;
    }

    DumpWriter& decimal (unsigned long long value)
    {
        char digits[24];
        int n = 0;
        do
        {
            digits[n++] = static_cast<char> ('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            put (digits[--n]);
        return *this;
    }

    DumpWriter& hex (unsigned long long value)
    {
        text ("0x");
        char digits[20];
        int n = 0;
        do
        {
            digits[n++] = "0123456789ABCDEF"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        while (n > 0)
            put (digits[--n]);
        return *this;
    }

    bool flush()
    {
        size_t done = 0;
        while (done < used)
        {
            const ssize_t n = ::write (fd, buffer + done, used - done);
            if (n <= 0)
            {
                ok = false;
                break;
            }
            done += static_cast<size_t> (n);
        }
        used = 0;
        return ok;
    }

    bool good() const { return ok; }

private:
    void put (char c)
    {
        if (used == sizeof (buffer))
            flush();
        buffer[used++] = c;
    }

    int fd;
    char buffer[512];
    size_t used = 0;
    bool ok = true;
};

const char* signalName (int signal)
{
    switch (signal)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        default: return "none";
    }
}
} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter (LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    auto previous = currentFilter.exchange (filter);
    if (filter != nullptr && !installed)
    {
        // backtrace() loads its unwinder on first use; do that now rather than inside a crash.
        void* frames[4];
        ::backtrace (frames, 4);

        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof (alternateStack);
        ::sigaltstack (&stack, nullptr);

        for (int i = 0; i < numFatalSignals; ++i)
        {
            struct sigaction action
            {
            };
            action.sa_sigaction = onFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset (&action.sa_mask);
            ::sigaction (fatalSignals[i], &action, &previousActions[i]);
        }
        installed = true;
    }
    else if (filter == nullptr && installed)
    {
        for (int i = 0; i < numFatalSignals; ++i)
            ::sigaction (fatalSignals[i], &previousActions[i], nullptr);
        installed = false;
    }
    return previous;
}

BOOL MiniDumpWriteDump (int fd, const MINIDUMP_EXCEPTION_INFORMATION* info)
{
    if (fd < 0)
        return FALSE_;
    DumpWriter out (fd);
    out.text ("Tandemlink crash dump\nProcess: ").decimal (static_cast<unsigned long long> (::getpid())).text ("\n");

    const EXCEPTION_RECORD* record = nullptr;
    if (info != nullptr && info->ExceptionPointers != nullptr)
        record = info->ExceptionPointers->ExceptionRecord;
    const DWORD threadId = info != nullptr && info->ThreadId != 0 ? info->ThreadId : GetCurrentThreadId();
    out.text ("Thread: ").decimal (threadId).text ("\n");
    if (record != nullptr)
    {
        out.text ("Signal: ")
            .decimal (static_cast<unsigned long long> (record->Signal))
            .text (" (")
            .text (signalName (record->Signal))
            .text (")\n");
        out.text ("Exception code: ").hex (record->ExceptionCode).text ("\n");
        out.text ("Address: ").hex (reinterpret_cast<std::uintptr_t> (record->ExceptionAddress)).text ("\n");
    }
    else
    {
        out.text ("Signal: 0 (none)\nException code: none\n");
    }
    out.text ("Backtrace:\n");
    if (!out.flush())
        return FALSE_;

    void* frames[64];
    const int n = ::backtrace (frames, 64);
    ::backtrace_symbols_fd (frames, n, fd);
    return TRUE_;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD> (::syscall (SYS_gettid)); }

_invalid_parameter_handler _set_invalid_parameter_handler (_invalid_parameter_handler handler)
{
    return invalidParameterHandler.exchange (handler);
}

_purecall_handler _set_purecall_handler (_purecall_handler handler) { return purecallHandler.exchange (handler); }
} // namespace win32
