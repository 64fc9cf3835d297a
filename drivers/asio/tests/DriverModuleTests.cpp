// The driver module as hosts meet it: real copies of TandemlinkAsioDriver.so registered, listed and
// created by the asio_host tool in its own process, and loaded into this one.
#include "asio/Asio.h"
#include "asio_common/DriverIdentity.h"
#include "com/ComHost.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win32;

namespace
{
// The part of a file name between underscores that picks the model. Position is not the model
// number: vs is first and is model 1, kr2 is last and is model 9.
const char* const kCodes[] = { "vs", "kr", "om", "al", "al2", "bv", "fl", "flk", "vs2", "kr2" };

// Gives each test its own folder with a registry store and a set of driver copies. The asio_host
// child processes and this process work on the same store, so a test can register through the tool
// and inspect the keys directly.
struct DriverModule : ::testing::Test
{
    fs::path root, registry, drivers;

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the later getenv of the same
        // variable does not meet a null.
        const char* built = std::getenv ("TL_ASIO_DRIVER_DIR");
        ASSERT_NE (built, nullptr);
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("tl-asio-module-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (root);
        registry = root / "registry";
        drivers = root / "Drivers";
        fs::create_directories (drivers);
        // Full copies rather than links: the module takes its identity from its file name, and the
        // loader treats links to one file as one module.
        for (const char* code : kCodes)
            copyAs (std::string ("TandemlinkAsioDriver_") + code + "_.so");
        copyAs ("TandemlinkAsioDriver.so");
        // Both settings are needed: child processes inherit the variable, while setFolder directs
        // the store already living in this process.
        setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
        RegistryStore::shared().setFolder (registry);
    }
    void TearDown() override { fs::remove_all (root); }

    fs::path copyAs (const std::string& name, const std::string& source = "TandemlinkAsioDriver.so")
    {
        fs::path to = drivers / name;
        fs::copy_file (fs::path (std::getenv ("TL_ASIO_DRIVER_DIR")) / source, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // Runs asio_host with the arguments; returns its exit code, output (both streams) in out.
    static int host (const std::string& args, std::string& out, const std::string& environment = "")
    {
        // The host runs without the leak checker: under the sanitizers its stop-the-world tracer
        // faults in a child of this test at exit (run alone the host is clean); the host's own
        // leaks are not what this test checks.
        std::string command = "ASAN_OPTIONS=detect_leaks=0 " + environment + "\"" + std::getenv ("TL_ASIO_HOST") + "\" " + args + " 2>&1";
        // The command goes through a shell, where the environment text acts as an assignment
        // before the program. It must end with a space, or it would run into the quoted program
        // name.
        FILE* pipe = popen (command.c_str(), "r");
        if (pipe == nullptr)
            return -1;
        out.clear();
        char buffer[512];
        while (std::fgets (buffer, sizeof (buffer), pipe))
            out += buffer;
        int status = pclose (pipe);
        // The exit status is defined only for a child that exited normally. One ended by a signal
        // gives -1, which no real status from 0 to 255 can equal.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    int hostRegister (const fs::path& so, std::string& out) { return host ("register \"" + so.string() + "\"", out); }

    static std::string text (const RegistryValue& v) { return std::string (v.data.begin(), v.data.end()).c_str(); }

    static std::vector<RegistryValue> values (Hive hive, const std::string& path)
    {
        std::vector<RegistryValue> v;
        RegistryStore::shared().values (hive, path, v);
        return v;
    }
    // A value that cannot be read gives "<missing>", which keeps it apart from one that is present
    // but empty.
    static std::string value (Hive hive, const std::string& path, const std::string& name)
    {
        RegistryValue v;
        if (RegistryStore::shared().getValue (hive, path, name, v) != RegistryStore::Result::Ok)
            return "<missing>";
        EXPECT_EQ (v.type, REG_SZ) << path << " " << name;
        // Strings are stored as UTF-16LE: keep the low bytes.
        std::string s;
        // Takes two bytes at a time and skips zero pairs, which drops the terminator: 0x4B 0x00
        // 0x00 0x00 gives "K". Keeping low bytes is enough for the ASCII names and paths used
        // here.
        for (size_t i = 0; i + 1 < v.data.size(); i += 2)
            if (v.data[i] || v.data[i + 1])
                s += char (v.data[i]);
        return s;
    }
    static std::string clsidText (int model) { return com::guidToString (asio_common::modelClsid (model)); }
};
} // namespace

// Counts subkeys and values as well as reading them, so an extra key or value fails the test just
// as a missing one does.
TEST_F (DriverModule, RegistrationWritesExactlyTheHostKeys)
{
    std::string out;
    fs::path so = drivers / "TandemlinkAsioDriver_kr2_.so";
    ASSERT_EQ (hostRegister (so, out), 0) << out;

    const std::string classKey = "CLSID\\" + clsidText (9);
    std::vector<std::string> classes;
    RegistryStore::shared().subkeys (Hive::ClassesRoot, "CLSID", classes);
    EXPECT_EQ (classes, (std::vector<std::string> { clsidText (9) }));
    // An empty value name means the key's default value, here the driver's name.
    ASSERT_EQ (values (Hive::ClassesRoot, classKey).size(), 1u);
    EXPECT_EQ (value (Hive::ClassesRoot, classKey, ""), "Zandorix Korrim MKII");
    std::vector<std::string> sub;
    RegistryStore::shared().subkeys (Hive::ClassesRoot, classKey, sub);
    EXPECT_EQ (sub, (std::vector<std::string> { "InprocServer32" }));
    ASSERT_EQ (values (Hive::ClassesRoot, classKey + "\\InprocServer32").size(), 2u);
    EXPECT_EQ (value (Hive::ClassesRoot, classKey + "\\InprocServer32", ""), so.string()); // the path as it is
    EXPECT_EQ (value (Hive::ClassesRoot, classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");

    std::vector<std::string> asio;
    RegistryStore::shared().subkeys (Hive::LocalMachine, "SOFTWARE\\ASIO", asio);
    EXPECT_EQ (asio, (std::vector<std::string> { "Zandorix Korrim MKII" }));
    const std::string asioKey = "SOFTWARE\\ASIO\\Zandorix Korrim MKII";
    ASSERT_EQ (values (Hive::LocalMachine, asioKey).size(), 2u);
    EXPECT_EQ (value (Hive::LocalMachine, asioKey, "CLSID"), clsidText (9));
    EXPECT_EQ (value (Hive::LocalMachine, asioKey, "Description"), "Zandorix Korrim MKII");

    // Unregistering removes the class key and the driver's own entry but leaves the parent
    // SOFTWARE\ASIO key, under which other drivers are listed too.
    ASSERT_EQ (host ("unregister \"" + so.string() + "\"", out), 0) << out;
    EXPECT_FALSE (RegistryStore::shared().keyExists (Hive::ClassesRoot, classKey));
    EXPECT_FALSE (RegistryStore::shared().keyExists (Hive::LocalMachine, asioKey));
    EXPECT_TRUE (RegistryStore::shared().keyExists (Hive::LocalMachine, "SOFTWARE\\ASIO"));
}

// Plants an extra value in both keys and registers again. A key that is deleted and rewritten
// loses the marker and one left alone keeps it, which reveals a rewrite even when the regular
// values come out the same.
TEST_F (DriverModule, SamePathIsLeftAnotherPathRewrites)
{
    std::string out;
    fs::path so = drivers / "TandemlinkAsioDriver_kr_.so";
    ASSERT_EQ (hostRegister (so, out), 0) << out;
    const std::string classKey = "CLSID\\" + clsidText (2);
    const std::string asioKey = "SOFTWARE\\ASIO\\Zandorix Korrim";
    RegistryValue marker { "Marker", REG_DWORD, { 1, 0, 0, 0 } };
    RegistryStore::shared().setValue (Hive::ClassesRoot, classKey, marker);
    RegistryStore::shared().setValue (Hive::LocalMachine, asioKey, marker);

    ASSERT_EQ (hostRegister (so, out), 0) << out;
    RegistryValue v;
    EXPECT_EQ (RegistryStore::shared().getValue (Hive::ClassesRoot, classKey, "Marker", v), RegistryStore::Result::Ok);
    // The driver's key is always written afresh.
    EXPECT_NE (RegistryStore::shared().getValue (Hive::LocalMachine, asioKey, "Marker", v), RegistryStore::Result::Ok);

    // The same file name in another folder keeps the model and so the CLSID; only the path
    // differs. That has to be enough for the class key to be rewritten.
    fs::create_directories (root / "Other");
    fs::path moved = root / "Other" / "TandemlinkAsioDriver_kr_.so";
    fs::copy_file (so, moved);
    ASSERT_EQ (hostRegister (moved, out), 0) << out;
    EXPECT_NE (RegistryStore::shared().getValue (Hive::ClassesRoot, classKey, "Marker", v), RegistryStore::Result::Ok);
    EXPECT_EQ (value (Hive::ClassesRoot, classKey + "\\InprocServer32", ""), moved.string());
}

// Shows how the file name decides the identity, and that a name without a model code still
// registers.
TEST_F (DriverModule, NamesFromTheFileNameAndTheGenericCopy)
{
    struct Case
    {
        const char* file;
        const char* name;
        int model;
        bool invalidName;
    };
    // The first row shows that case is ignored (KR is model 2). In the second, vs wins over bv,
    // and the start of the name need not be the usual one. The third has no code and becomes model
    // 0, with a message about the name.
    const Case cases[] = {
        { "TandemlinkAsioDriver_KR_.so", "Zandorix Korrim", 2, false },
        { "Tandemlink_bv__vs_.so", "Zandorix Vessik", 1, false },
        { "TandemlinkAsioDriver.so", "Zandorix Tandemlink", 0, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.file);
        std::string out;
        fs::path so = drivers / c.file;
        // SetUp has already made the generic copy; the other two names are created here.
        if (!fs::exists (so))
            copyAs (c.file);
        ASSERT_EQ (hostRegister (so, out), 0) << out;
        // The tool prints a message box as title and text. The comparison works both ways: the
        // message must appear for the generic name and must not appear for the others.
        EXPECT_EQ (out.find ("DLLRegisterServer: Invalid DLL name") != std::string::npos, c.invalidName) << out;
        const std::string asioKey = std::string ("SOFTWARE\\ASIO\\") + c.name;
        EXPECT_EQ (value (Hive::LocalMachine, asioKey, "CLSID"), clsidText (c.model));
        EXPECT_EQ (value (Hive::ClassesRoot, "CLSID\\" + clsidText (c.model) + "\\InprocServer32", ""), so.string());
    }
}

// Registers all copies first and only then lists and probes, so each model has to be found by name
// among all the others.
TEST_F (DriverModule, HostCreatesEveryModelByName)
{
    std::string out;
    for (const char* code : kCodes)
        ASSERT_EQ (hostRegister (drivers / (std::string ("TandemlinkAsioDriver_") + code + "_.so"), out), 0) << out;
    ASSERT_EQ (host ("list", out), 0);
    for (int i = 0; i < asio_common::kModelCount; ++i)
    {
        const asio_common::ModelEntry& m = asio_common::modelTable()[i];
        EXPECT_NE (out.find (std::string (m.driverName) + "\t" + clsidText (m.model)), std::string::npos) << out;
    }
    for (int i = 0; i < asio_common::kModelCount; ++i)
    {
        const char* name = asio_common::modelTable()[i].driverName;
        // Each probe is a new process that loads one model's copy. Its output also shows the
        // unload check, refused while the object is held and granted after its release.
        ASSERT_EQ (host (std::string ("probe \"") + name + "\"", out), 0) << out;
        EXPECT_NE (out.find (std::string ("name: ") + name + "\n"), std::string::npos) << out;
        EXPECT_NE (out.find ("version: 0x02096002"), std::string::npos) << out;
        EXPECT_NE (out.find ("unload while held: S_FALSE"), std::string::npos) << out;
        EXPECT_NE (out.find ("unload after release: S_OK"), std::string::npos) << out;
    }
    EXPECT_NE (host ("probe \"Zandorix Nothing\"", out), 0);
}

// Loads two copies into this process and follows one from creation to unloading. Were the copies
// to share globals, the second would take over the first's name, CLSID or object count.
TEST_F (DriverModule, LoadedCopiesKeepTheirOwnIdentityAndUnloadTest)
{
    std::string out;
    for (const char* code : { "kr2", "al" })
        ASSERT_EQ (hostRegister (drivers / (std::string ("TandemlinkAsioDriver_") + code + "_.so"), out), 0) << out;
    ASSERT_EQ (CoInitialize (nullptr), S_OK);
    IASIO* korrim = nullptr;
    IASIO* ardelon = nullptr;
    const CLSID& kr2 = asio_common::modelClsid (9);
    const CLSID& al = asio_common::modelClsid (4);
    // The CLSID is passed twice: as the class to create and as the interface to ask for, which is
    // how hosts obtain IASIO.
    ASSERT_EQ (CoCreateInstance (kr2, nullptr, CLSCTX_INPROC_SERVER, kr2, reinterpret_cast<void**> (&korrim)), S_OK);
    ASSERT_EQ (CoCreateInstance (al, nullptr, CLSCTX_INPROC_SERVER, al, reinterpret_cast<void**> (&ardelon)), S_OK);
    char name[32];
    korrim->getDriverName (name);
    EXPECT_STREQ (name, "Zandorix Korrim MKII");
    ardelon->getDriverName (name);
    EXPECT_STREQ (name, "Zandorix Ardelon");
    EXPECT_EQ (korrim->getDriverVersion(), 0x02096002);
    int32_t in = -1, outs = -1;
    EXPECT_EQ (korrim->getChannels (&in, &outs), ASE_NotPresent);
    EXPECT_EQ (korrim->start(), ASE_NotPresent);

    void* module = com::loadedServerFor (kr2);
    ASSERT_NE (module, nullptr);
    EXPECT_NE (module, com::loadedServerFor (al)); // copies are separate modules
    auto canUnload = reinterpret_cast<HRESULT (*)()> (dlsym (module, "DllCanUnloadNow"));
    auto getClassObject = reinterpret_cast<HRESULT (*) (REFCLSID, REFIID, void**)> (dlsym (module, "DllGetClassObject"));
    auto version = reinterpret_cast<uint32_t (*)()> (dlsym (module, "zq_GetAsioDriverVersion"));
    ASSERT_TRUE (canUnload && getClassObject && version);
    EXPECT_EQ (version(), 0x02096002u);
    EXPECT_EQ (dlsym (module, "getFactoryTemplates"), nullptr); // only the five entries are exported

    // Interfaces: IUnknown and the driver's CLSID; not another model's.
    IUnknown* unknown = nullptr;
    // Takes a second reference to the same object. It keeps the object alive after korrim is
    // released below, which the unload checks rely on.
    EXPECT_EQ (korrim->QueryInterface (IID_IUnknown, reinterpret_cast<void**> (&unknown)), S_OK);
    void* other = nullptr;
    EXPECT_EQ (korrim->QueryInterface (al, &other), E_NOINTERFACE);
    EXPECT_EQ (other, nullptr);
    void* factory = nullptr;
    // The module answers only for the CLSID its own file name gave it, so asking the kr2 copy for
    // al fails.
    EXPECT_EQ (getClassObject (al, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);

    // Aggregation asks for IUnknown only.
    IClassFactory* cf = nullptr;
    // A valid outer object is passed, so the refusal comes from the requested interface: kr2 is
    // not IUnknown.
    ASSERT_EQ (getClassObject (kr2, IID_IClassFactory, reinterpret_cast<void**> (&cf)), S_OK);
    void* aggregated = nullptr;
    EXPECT_EQ (cf->CreateInstance (unknown, kr2, &aggregated), CLASS_E_NOAGGREGATION);
    // The lock belongs to the module and outlives this factory object, so a second factory can
    // take it back further down.
    EXPECT_EQ (cf->LockServer (1), S_OK);
    cf->Release();

    korrim->Release();
    EXPECT_EQ (canUnload(), S_FALSE); // one reference and a server lock left
    unknown->Release();
    EXPECT_EQ (canUnload(), S_FALSE); // the lock
    ASSERT_EQ (getClassObject (kr2, IID_IClassFactory, reinterpret_cast<void**> (&cf)), S_OK);
    cf->LockServer (0);
    cf->Release();
    // The kr2 copy may unload although ardelon is still held, because each copy counts its own
    // objects and locks.
    EXPECT_EQ (canUnload(), S_OK);
    ardelon->Release();
    // Both copies are now unused and get unloaded. The function pointers taken with dlsym are
    // invalid from here on.
    EXPECT_EQ (com::freeUnusedLibraries(), 2);
    EXPECT_EQ (com::loadedServerFor (kr2), nullptr);
    CoUninitialize();
}

// Checks that a failed write shows in the exit code, the returned HRESULT and the message box,
// whose title is the driver's name.
TEST_F (DriverModule, AFailedRegistrationIsReportedNotHidden)
{
    // A store that cannot be written: its folder would lie below a plain file.
    fs::path blocker = root / "blocker";
    {
        // A folder cannot be created below a plain file, not even by root, whom a read-only folder
        // would not stop.
        std::FILE* f = std::fopen (blocker.c_str(), "w");
        ASSERT_NE (f, nullptr);
        std::fclose (f);
    }
    std::string out;
    fs::path so = drivers / "TandemlinkAsioDriver_kr_.so";
    // The assignment on the command line overrides, for this child only, the store folder set in
    // SetUp.
    int rc = host ("register \"" + so.string() + "\"", out, "TANDEMLINK_REGISTRY_DIR=\"" + (blocker / "registry").string() + "\" ");
    EXPECT_NE (rc, 0);
    EXPECT_NE (out.find ("DllRegisterServer: 0xFFFFFFFF"), std::string::npos) << out;
    EXPECT_NE (out.find ("Zandorix Korrim: Register Server failed ! ("), std::string::npos) << out;
}
