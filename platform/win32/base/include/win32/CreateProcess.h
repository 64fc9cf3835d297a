#pragma once
// Starting programs from a Windows command line, and the Windows folder as a setting.
#include "win32/Types.h"

#include <string>
#include <vector>

namespace win32
{
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;

struct STARTUPINFOA
{
    DWORD cb;
    char* lpReserved;
    char* lpDesktop;
    char* lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
    unsigned short wShowWindow, cbReserved2;
    unsigned char* lpReserved2;
    void* hStdInput;
    void* hStdOutput;
    void* hStdError;
};
static_assert (sizeof (STARTUPINFOA) == 104);

struct PROCESS_INFORMATION
{
    int hProcess; // the process id stands in for the process handle
    int hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

/** Splits a command line as Windows programs do: blanks and tabs separate arguments outside double
    quotes; 2n backslashes before a quote give n backslashes and the quote toggles quoting, 2n+1
    give n backslashes and a literal quote; other backslashes are literal; "" inside quotes is a
    literal quote. The first argument ends at the next blank outside quotes, backslashes literal. */
std::vector<std::string> CommandLineToArgv (const std::string& commandLine);

/** Starts the application (or, when null, the first argument of the command line) with the
    arguments of the command line, in a process group of its own when asked. The program is run as
    given, never through a shell; a name without a folder is looked up on PATH. FALSE (and the
    last error) when it cannot be started. */
BOOL CreateProcessA (const char* application, char* commandLine, void* processAttributes, void* threadAttributes, BOOL inheritHandles,
                     DWORD creationFlags, void* environment, const char* currentDirectory, STARTUPINFOA* startupInfo,
                     PROCESS_INFORMATION* processInformation);
/** Gives up the process: it is reaped in the background when it ends (no wait for it follows). */
void CloseProcessById (int process);
/** 0 while the process runs, else 1 with its exit code (reaped). */
BOOL GetExitCodeProcessById (int process, DWORD* exitCode, BOOL wait);

/** The Windows folder: the setting TANDEMLINK_WINDOWS_DIRECTORY of the environment, by default
    "/usr/local/lib/tandemlink". The length without terminator when it fits, else the size it needs
    with the terminator and nothing written; 0 on failure. */
unsigned GetWindowsDirectoryA (char* buffer, unsigned size);
} // namespace win32
