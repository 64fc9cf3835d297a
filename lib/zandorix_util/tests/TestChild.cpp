// A helper program the tests start as a second process:
//   log <configHome> <fileName>           create the editor log, write one warning, wait for stdin EOF
//   prefs-set <configHome> <key> <int>    set an integer preference and exit
//   prefs-hammer <configHome> <count>     set ThemeIndex to 1..count, one write each
//   crash <configHome> <segv|abort|purecall|none>   install the crash handler, then crash
#include "zandorix/CrashHandler.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/ZandorixLogger.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

// With external linkage: the optimiser must not assume it knows every class derived from Base.
struct Base;
void callPure (Base* b);

struct Base
{
    Base() { callPure (this); }
    virtual ~Base() = default;
    virtual void pure() = 0;
};

// Out of line and opaque to the optimiser, so the call really goes through the vtable of the
// object under construction.
__attribute__ ((noinline)) void callPure (Base* b)
{
    asm volatile("" : "+r"(b) : : "memory");
    b->pure();
}

struct Derived : Base
{
    void pure() override {}
};

namespace
{
int crash (const std::string& kind)
{
    CrashHandler handler;
    if (kind == "segv")
        std::raise (SIGSEGV);
    else if (kind == "abort")
        std::abort();
    else if (kind == "purecall")
        delete new Derived;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    ::setenv ("XDG_CONFIG_HOME", argv[2], 1);

    if (mode == "log" && argc == 4)
    {
        Zandorix::ZandorixLogger logger;
        logger.level = 0;
        logger.initialize (argv[3]);
        TL_LOG_WARN ("child {}", static_cast<int> (::getpid()));
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline (std::cin, line))
        {
        }
        Zandorix::ZandorixLogger::shutdown();
        return 0;
    }
    if (mode == "prefs-set" && argc == 5)
    {
        GlobalPreferences prefs (true);
        const std::string key = argv[3];
        const int value = std::atoi (argv[4]);
        if (key == "ThemeIndex")
            prefs.setThemeIndex (value);
        else if (key == "UiScaleFactor")
            prefs.setUiScaleFactor (value);
        else
            return 3;
        return 0;
    }
    if (mode == "prefs-hammer" && argc == 4)
    {
        GlobalPreferences prefs (true);
        const int count = std::atoi (argv[3]);
        std::cout << "ready" << std::endl;
        for (int i = 1; i <= count; ++i)
            prefs.setThemeIndex (i);
        return 0;
    }
    if (mode == "crash" && argc == 4)
        return crash (argv[3]);
    return 2;
}
