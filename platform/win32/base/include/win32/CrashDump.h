#pragma once
// Crash reporting. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL) reach the unhandled-exception
// filter as an exception record; MiniDumpWriteDump writes a text dump with the signal, exception
// code, faulting address, thread and a backtrace of the calling thread. Everything on the crash
// path is async-signal-safe: no allocation, no stdio.
//
// The runtime's invalid-parameter and pure-call handlers can be set and read back; on this runtime
// no library function reports invalid parameters, and a pure virtual call ends in abort(), which
// reaches the SIGABRT handler.
#include "win32/Process.h"
#include "win32/Types.h"

#include <cstdint>

namespace win32
{
constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005u;
constexpr DWORD EXCEPTION_IN_PAGE_ERROR = 0xC0000006u;
constexpr DWORD EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr DWORD EXCEPTION_BREAKPOINT = 0x80000003u;

constexpr long EXCEPTION_CONTINUE_SEARCH = 0;

struct EXCEPTION_RECORD
{
    DWORD ExceptionCode = 0;
    int Signal = 0; // the signal that raised it; 0 for a breakpoint raised by the program
    void* ExceptionAddress = nullptr;
};

struct EXCEPTION_POINTERS
{
    EXCEPTION_RECORD* ExceptionRecord = nullptr;
    void* ContextRecord = nullptr; // the signal's ucontext_t
};

using LPTOP_LEVEL_EXCEPTION_FILTER = long (*) (EXCEPTION_POINTERS*);

/** Installs the filter for fatal signals and returns the previous filter; nullptr uninstalls
    (the signals' previous actions come back). After the filter returns, the signal takes its
    default action, so the process ends as it would have without a filter. */
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter (LPTOP_LEVEL_EXCEPTION_FILTER filter);

struct MINIDUMP_EXCEPTION_INFORMATION
{
    DWORD ThreadId = 0;
    EXCEPTION_POINTERS* ExceptionPointers = nullptr;
    BOOL ClientPointers = FALSE_;
};

/** Writes a normal dump of the calling process into an open file. Async-signal-safe. */
BOOL MiniDumpWriteDump (int fileDescriptor, const MINIDUMP_EXCEPTION_INFORMATION* exceptionInfo);

using _invalid_parameter_handler = void (*) (const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t);
_invalid_parameter_handler _set_invalid_parameter_handler (_invalid_parameter_handler handler);

using _purecall_handler = void (*)();
_purecall_handler _set_purecall_handler (_purecall_handler handler);
} // namespace win32
