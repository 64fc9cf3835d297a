// asio_host register PATH | unregister PATH | list | probe NAME | run NAME [options]
// The registry is the shared store ($TANDEMLINK_REGISTRY_DIR selects its folder).
#include "HostSession.h"

#include "asio/Asio.h"
#include "com/ComHost.h"
#include "win32/Registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
using namespace win32;

// Hands back 2, which main passes on as the exit status, so bad arguments can be told from the 1
// that callEntry and probe return when the work itself fails.
int usage()
{
    std::fprintf (stderr, "usage: asio_host register PATH | unregister PATH | list | probe NAME | run NAME [options]\n"
                          "run options: --script \"call;call;...\" --buffer N --rate R --inputs N --outputs N --time-info\n"
                          "  --output-ready inline|thread|late|never --seconds S --record FILE.wav --pattern BITS --tone HZ\n"
                          "  --check-pattern --output-pattern BITS\n"
                          "script calls: create init name version error channels latencies buffersize canrate R setrate R\n"
                          "  getrate clocks setclock N position channelinfo in|out N createbuffers [IN OUT SIZE] start stop\n"
                          "  dispose future SELECTOR streamformat IN OUT BITS [RATE CONFIGURATION] outputready panel pump MS\n"
                          "  run [MS] release\n");
    return 2;
}

// Loads the module at path, looks the entry up by name and calls it once. The module is closed
// again on every path after a successful load, so nothing stays loaded between commands.
int callEntry (const char* path, const char* entry)
{
    void* module = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    // dlsym returns an untyped pointer, so this cast alone fixes the signature: the entry must
    // take no arguments and return an HRESULT. Any other export named here would be called
    // wrongly.
    auto fn = reinterpret_cast<HRESULT (*)()> (dlsym (module, entry));
    if (fn == nullptr)
    {
        std::fprintf (stderr, "%s has no %s\n", path, entry);
        dlclose (module);
        return 1;
    }
    HRESULT hr = fn();
    std::printf ("%s: 0x%08X\n", entry, unsigned (hr));
    dlclose (module);
    // The comparison is with S_OK itself, so S_FALSE, a success code in COM, still gives exit
    // status 1.
    return hr == S_OK ? 0 : 1;
}

// Returns false and leaves out untouched when the value cannot be read or is not a string, so a
// caller's empty default survives.
bool readText (HKEY key, const char* name, std::string& out)
{
    char data[1024] = {};
    // The size offered is 1023, one less than the zeroed buffer, so the last byte stays a
    // terminator even if the stored data has none.
    DWORD type = 0, size = sizeof (data) - 1;
    if (RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<BYTE*> (data), &size) != 0 || type != REG_SZ)
        return false;
    out.assign (data);
    return true;
}

struct Entry
{
    std::string name, clsid, description;
};

// Takes one entry from each subkey of SOFTWARE\ASIO that can be opened. A missing CLSID or
// Description leaves that field empty but keeps the entry, and a missing parent key gives an empty
// list.
std::vector<Entry> registeredDrivers()
{
    std::vector<Entry> out;
    HKEY asio = nullptr;
    if (RegOpenKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", &asio) != 0)
        return out;
    for (DWORD i = 0;; ++i)
    {
        char name[256];
        // RegEnumKeyExA overwrites size with the length of the name it found, so the full capacity
        // has to be set again on each turn.
        DWORD size = sizeof (name);
        if (RegEnumKeyExA (asio, i, name, &size, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyA (asio, name, &key) != 0)
            continue;
        Entry e;
        e.name = name;
        readText (key, "CLSID", e.clsid);
        readText (key, "Description", e.description);
        RegCloseKey (key);
        out.push_back (e);
    }
    RegCloseKey (asio);
    return out;
}

int list()
{
    for (const Entry& e : registeredDrivers())
        std::printf ("%s\t%s\t%s\n", e.name.c_str(), e.clsid.c_str(), e.description.c_str());
    return 0;
}

// Takes the first entry whose name matches without regard to case, and returns from inside the
// loop whether or not it works. The message after the loop is therefore reached only when no name
// matched.
int probe (const char* wanted)
{
    for (const Entry& e : registeredDrivers())
    {
        if (strcasecmp (e.name.c_str(), wanted) != 0)
            continue;
        CLSID clsid {};
        if (!com::guidFromString (e.clsid, clsid))
        {
            std::fprintf (stderr, "%s: bad CLSID \"%s\"\n", wanted, e.clsid.c_str());
            return 1;
        }
        CoInitialize (nullptr);
        IASIO* driver = nullptr;
        // ASIO drivers have no separate interface ID: by convention the class ID is passed a
        // second time as the interface wanted.
        HRESULT hr = CoCreateInstance (clsid, nullptr, CLSCTX_INPROC_SERVER, clsid, reinterpret_cast<void**> (&driver));
        if (FAILED (hr) || driver == nullptr)
        {
            std::fprintf (stderr, "%s: cannot create the driver (0x%08X)\n", wanted, unsigned (hr));
            CoUninitialize();
            return 1;
        }
        // The driver is told no length, so the array sizes here and for the error text are what it
        // relies on: 32 and 124 bytes are the ASIO sizes.
        char name[32] = {};
        driver->getDriverName (name);
        std::printf ("name: %s\nversion: 0x%08X\n", name, unsigned (driver->getDriverVersion()));
        ASIOBool ready = driver->init (nullptr);
        char error[124] = {};
        driver->getErrorMessage (error);
        std::printf ("init: %d (%s)\n", int (ready), error);
        // Asks the server's own export whether it counts the live object. The expected pair is
        // S_FALSE while held and S_OK after the release; a missing export prints the reverse of
        // both.
        auto canUnload = reinterpret_cast<HRESULT (*)()> (dlsym (com::loadedServerFor (clsid), "DllCanUnloadNow"));
        std::printf ("unload while held: %s\n", canUnload && canUnload() == S_FALSE ? "S_FALSE" : "S_OK");
        driver->Release();
        std::printf ("unload after release: %s\n", canUnload && canUnload() == S_OK ? "S_OK" : "S_FALSE");
        // Must follow the last use of canUnload, since the function it points to lives in the
        // module that may be unloaded here.
        com::freeUnusedLibraries();
        CoUninitialize();
        return 0;
    }
    std::fprintf (stderr, "no ASIO driver named \"%s\"\n", wanted);
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "register" && argc == 3)
        return callEntry (argv[2], "DllRegisterServer");
    if (command == "unregister" && argc == 3)
        return callEntry (argv[2], "DllUnregisterServer");
    if (command == "list" && argc == 2)
        return list();
    if (command == "probe" && argc == 3)
        return probe (argv[2]);
    if (command == "run" && argc >= 3)
    {
        asio_host::SessionOptions o;
        o.driverName = argv[2];
        for (int i = 3; i < argc; ++i)
        {
            const std::string a = argv[i];
            const bool more = i + 1 < argc;
            // Consumes the next argument and accepts it only if the whole text is a finite number:
            // "48k" stops at the k and is refused.
            auto number = [&] (double& out)
            {
                char* end = nullptr;
                out = std::strtod (argv[++i], &end);
                return end && *end == 0 && std::isfinite (out);
            };
            // The order of the tests below matters. Flags without a value come first, then the
            // check that a value follows, then text options, and only then is the argument parsed
            // as a number. Ranges are tested on the double before the cast, which drops fractions:
            // --buffer 256.7 gives 256.
            double v = 0;
            if (a == "--time-info")
                o.timeInfo = true;
            else if (a == "--check-pattern")
                o.checkPattern = true;
            else if (!more)
                return usage();
            else if (a == "--script")
                o.script = argv[++i];
            else if (a == "--output-ready")
                o.outputReady = argv[++i];
            else if (a == "--record")
                o.recordPath = argv[++i];
            else if (!number (v))
                return usage();
            else if (a == "--buffer" && v >= 0 && v <= 65536)
                o.bufferSize = int (v);
            else if (a == "--rate" && v >= 0)
                o.rate = v;
            else if (a == "--inputs" && v >= 0 && v <= 64)
                o.inputs = int (v);
            else if (a == "--outputs" && v >= 0 && v <= 64)
                o.outputs = int (v);
            else if (a == "--seconds" && v >= 0 && v <= 3600)
                o.seconds = v;
            else if (a == "--pattern" && (v == 0 || (v >= 8 && v <= 32)))
                o.patternBits = int (v);
            else if (a == "--output-pattern" && (v == 0 || (v >= 8 && v <= 32)))
                o.outputPatternBits = int (v);
            else if (a == "--tone" && v >= 0)
                o.toneHz = v;
            else
                return usage();
        }
        // Tested after the loop, so the default is held to the same four words as a value from the
        // command line.
        if (o.outputReady != "inline" && o.outputReady != "thread" && o.outputReady != "late" && o.outputReady != "never")
            return usage();
        return asio_host::runSession (o);
    }
    return usage();
}
