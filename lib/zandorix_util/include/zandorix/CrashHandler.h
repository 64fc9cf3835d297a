#pragma once
// Writes "<executable name>.dmp" into the user's "Zandorix Tandemlink" folder when the program
// crashes (fatal signal), aborts, calls a pure virtual function or hands an invalid parameter to
// the runtime. Installed by programs that own their process (standalone editors, engine, control
// panel), never by plug-ins. Does nothing while a debugger is attached.
#include <cstdint>
#include <string>

namespace win32
{
struct EXCEPTION_POINTERS;
}

class CrashHandler
{
public:
    using InvalidParameterHandler = void (*) (const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t);
    using PureCallHandler = void (*)();
    using SignalHandler = void (*) (int);

    CrashHandler();
    ~CrashHandler();
    CrashHandler (const CrashHandler&) = delete;
    CrashHandler& operator= (const CrashHandler&) = delete;

    /** Puts back the handlers that were there before (also on the unwinding path of a failed
        application constructor). Does nothing with a debugger attached or when already done. */
    void restorePreviousHandlers();

    /** Writes the dump; returns 0 so that the system's own crash handling follows. */
    static long handleCrash (win32::EXCEPTION_POINTERS* exceptionPointers);
    static void onInvalidParameter (const wchar_t* expression, const wchar_t* function, const wchar_t* file, unsigned int line,
                                    std::uintptr_t reserved);
    static void onPureCall();
    static void onAbortSignal (int signal);
    static void writeMiniDump (win32::EXCEPTION_POINTERS* exceptionPointers);

    /** The dump file of this program: folder, executable stem, ".dmp" ("" when unknown). */
    static std::string getDumpFilePath();

    bool isInstalled() const { return installed; }

private:
    InvalidParameterHandler previousInvalidParameterHandler = nullptr;
    PureCallHandler previousPureCallHandler = nullptr;
    SignalHandler previousAbortHandler = nullptr;
    bool installed = false;
};
