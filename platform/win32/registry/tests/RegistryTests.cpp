#include "win32/Registry.h"
#include "win32/Elevation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace win32;
namespace fs = std::filesystem;

namespace
{

struct TempRegistry : ::testing::Test
{
    fs::path folder;
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("tl-registry-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (folder);
        RegistryStore::shared().setFolder (folder);
        setRegistryElevated (true);
    }
    void TearDown() override
    {
        setRegistryElevated (true);
        fs::remove_all (folder);
    }
    static std::string read (const fs::path& p)
    {
        std::ifstream in (p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

RegistryValue dword (const std::string& name, uint32_t v)
{
    RegistryValue r { name, REG_DWORD, {} };
    for (int i = 0; i < 4; ++i)
        r.data.push_back (uint8_t (v >> (8 * i)));
    return r;
}

} // namespace

TEST_F (TempRegistry, KeysCreateLastLevelOrAllAndDeleteByTree)
{
    RegistryStore store (folder);
    using R = RegistryStore::Result;
    EXPECT_EQ (store.createKey (Hive::LocalMachine, "System\\Services", false), R::ParentMissing);
    EXPECT_FALSE (store.keyExists (Hive::LocalMachine, "System"));
    bool created = false;
    EXPECT_EQ (store.createKey (Hive::LocalMachine, "System\\Services", true, &created), R::Ok);
    EXPECT_TRUE (created);
    EXPECT_EQ (store.createKey (Hive::LocalMachine, "SYSTEM\\services\\Beta", false, &created), R::Ok);
    EXPECT_TRUE (created);
    EXPECT_EQ (store.createKey (Hive::LocalMachine, "system\\Services\\alpha", false), R::Ok);
    EXPECT_EQ (store.createKey (Hive::LocalMachine, "System\\Services\\ALPHA", false, &created), R::Ok);
    EXPECT_FALSE (created); // names compare without case
    std::vector<std::string> names;
    EXPECT_EQ (store.subkeys (Hive::LocalMachine, "system\\SERVICES", names), R::Ok);
    EXPECT_EQ (names, (std::vector<std::string> { "alpha", "Beta" })); // the first spelling is kept

    EXPECT_EQ (store.createKey (Hive::LocalMachine, "a\\\\b", true), R::BadName);
    EXPECT_EQ (store.createKey (Hive::LocalMachine, std::string (256, 'k'), true), R::BadName);
    EXPECT_EQ (store.deleteKey (Hive::LocalMachine, "System\\Services"), R::HasSubkeys);
    EXPECT_EQ (store.deleteKey (Hive::LocalMachine, "System\\Services\\Beta"), R::Ok);
    EXPECT_EQ (store.deleteKey (Hive::LocalMachine, "System\\Services\\Beta"), R::NotFound);
    EXPECT_EQ (store.deleteKey (Hive::LocalMachine, ""), R::BadName);
    EXPECT_EQ (store.deleteTree (Hive::LocalMachine, "System"), R::Ok);
    EXPECT_FALSE (store.keyExists (Hive::LocalMachine, "System\\Services\\alpha"));
    EXPECT_TRUE (store.keyExists (Hive::LocalMachine, ""));
}

TEST_F (TempRegistry, TypedValuesPersistInOneFilePerHive)
{
    {
        RegistryStore store (folder);
        store.createKey (Hive::LocalMachine, "S\\Params", true);
        store.createKey (Hive::CurrentUser, "Soft", true);
        ASSERT_EQ (store.setValue (Hive::LocalMachine, "S\\Params", dword ("DefBufferSize", 256)), RegistryStore::Result::Ok);
        store.setValue (Hive::LocalMachine, "S\\Params", RegistryValue { "Name with space", REG_SZ, { 'h', 'i', 0 } });
        store.setValue (Hive::LocalMachine, "S\\Params", RegistryValue { "", REG_BINARY, {} });
        store.setValue (Hive::LocalMachine, "S\\Params", dword ("DEFBUFFERSIZE", 512)); // replaces, keeps the name
        store.setValue (Hive::CurrentUser, "Soft", RegistryValue { "q", REG_QWORD, { 1, 2, 3, 4, 5, 6, 7, 8 } });
        EXPECT_EQ (store.setValue (Hive::LocalMachine, "Missing", dword ("x", 1)), RegistryStore::Result::NotFound);
    }
    EXPECT_EQ (read (folder / "HKEY_LOCAL_MACHINE.reg"), "TANDEMLINK REGISTRY 1\n"
                                                         "K\n"
                                                         "K S\n"
                                                         "K S\\Params\n"
                                                         "V DefBufferSize 4 00020000\n"
                                                         "V Name%20with%20space 1 686900\n"
                                                         "V @ 3 -\n");
    EXPECT_TRUE (fs::exists (folder / "HKEY_CURRENT_USER.reg"));

    // A second store over the folder (another process) reads the same values.
    RegistryStore other (folder);
    std::vector<RegistryValue> values;
    ASSERT_EQ (other.values (Hive::LocalMachine, "s\\params", values), RegistryStore::Result::Ok);
    ASSERT_EQ (values.size(), 3u);
    EXPECT_EQ (values[0].name, "DefBufferSize");
    EXPECT_EQ (values[0].data, (std::vector<uint8_t> { 0, 2, 0, 0 }));
    EXPECT_EQ (values[1].type, REG_SZ);
    EXPECT_EQ (values[2].name, "");
    RegistryValue q;
    ASSERT_EQ (other.getValue (Hive::CurrentUser, "SOFT", "Q", q), RegistryStore::Result::Ok);
    EXPECT_EQ (q.type, REG_QWORD);

    // A change by one store is seen by the other at its next call.
    RegistryStore first (folder);
    first.setValue (Hive::LocalMachine, "S\\Params", dword ("Late", 9));
    EXPECT_EQ (other.getValue (Hive::LocalMachine, "S\\Params", "late", q), RegistryStore::Result::Ok);
    EXPECT_EQ (other.deleteValue (Hive::LocalMachine, "S\\Params", "LATE"), RegistryStore::Result::Ok);
    EXPECT_EQ (first.getValue (Hive::LocalMachine, "S\\Params", "Late", q), RegistryStore::Result::NotFound);
}

TEST_F (TempRegistry, ADamagedFileKeepsItsReadablePart)
{
    fs::create_directories (folder);
    {
        std::ofstream out (folder / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
        out << "TANDEMLINK REGISTRY 1\nK Good\nV a 4 01000000\nV b 4 0G\ngarbage line\nK Bad\\\\Path\nV c 4 02000000\n"
               "K Good\\Sub\nV d 99999999999 00\nV e 4 03000000\n";
    }
    RegistryStore store (folder);
    RegistryValue v;
    EXPECT_EQ (store.getValue (Hive::LocalMachine, "Good", "a", v), RegistryStore::Result::Ok);
    EXPECT_EQ (store.getValue (Hive::LocalMachine, "Good", "b", v), RegistryStore::Result::NotFound);
    EXPECT_EQ (store.getValue (Hive::LocalMachine, "Good\\Sub", "e", v), RegistryStore::Result::Ok);
    EXPECT_FALSE (store.lastLoadError().empty());
    store.setValue (Hive::LocalMachine, "Good", dword ("z", 1));
    EXPECT_TRUE (fs::exists (folder / "HKEY_LOCAL_MACHINE.reg.bad"));

    {
        std::ofstream out (folder / "HKEY_USERS.reg", std::ios::binary);
        out << "something else entirely\n";
    }
    std::vector<std::string> names;
    EXPECT_EQ (store.subkeys (Hive::Users, "", names), RegistryStore::Result::Ok);
    EXPECT_TRUE (names.empty());
}

TEST_F (TempRegistry, Win32CallsAndElevation)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ (RegCreateKeyExA (HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Driver", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
               LONG (ERROR_SUCCESS));
    EXPECT_EQ (disposition, REG_CREATED_NEW_KEY);
    uint32_t v = 0x12345678;
    EXPECT_EQ (RegSetValueExA (key, "Value", 0, REG_DWORD, reinterpret_cast<BYTE*> (&v), 4), LONG (ERROR_SUCCESS));
    EXPECT_EQ (RegSetValueExA (key, "Bad", 0, REG_DWORD, reinterpret_cast<BYTE*> (&v), 2), LONG (ERROR_INVALID_PARAMETER));
    DWORD type = 0, size = 2;
    BYTE small[2];
    EXPECT_EQ (RegQueryValueExA (key, "value", nullptr, &type, small, &size), LONG (ERROR_MORE_DATA));
    EXPECT_EQ (size, 4u);
    uint32_t back = 0;
    size = 4;
    EXPECT_EQ (RegQueryValueExA (key, "VALUE", nullptr, &type, reinterpret_cast<BYTE*> (&back), &size), LONG (ERROR_SUCCESS));
    EXPECT_EQ (back, v);
    EXPECT_EQ (type, REG_DWORD);
    EXPECT_EQ (RegQueryValueExA (key, "absent", nullptr, &type, nullptr, &size), LONG (ERROR_FILE_NOT_FOUND));
    char name[64];
    DWORD nameSize = sizeof name;
    EXPECT_EQ (RegEnumValueA (key, 0, name, &nameSize, nullptr, &type, nullptr, nullptr), LONG (ERROR_SUCCESS));
    EXPECT_STREQ (name, "Value");
    nameSize = sizeof name;
    EXPECT_EQ (RegEnumValueA (key, 1, name, &nameSize, nullptr, &type, nullptr, nullptr), LONG (ERROR_NO_MORE_ITEMS));
    RegCloseKey (key);

    HKEY asio = nullptr;
    ASSERT_EQ (RegOpenKeyA (HKEY_LOCAL_MACHINE, "software\\asio", &asio), LONG (ERROR_SUCCESS));
    nameSize = sizeof name;
    EXPECT_EQ (RegEnumKeyExA (asio, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), LONG (ERROR_SUCCESS));
    EXPECT_STREQ (name, "Driver");
    EXPECT_EQ (RegDeleteKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO"), LONG (ERROR_ACCESS_DENIED)); // has subkeys

    // Without elevation, machine-wide writes are refused; reads and user writes go on.
    setRegistryElevated (false);
    HKEY denied = nullptr;
    EXPECT_EQ (RegCreateKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &denied), LONG (ERROR_ACCESS_DENIED));
    EXPECT_EQ (RegSetValueExA (asio, "x", 0, REG_DWORD, reinterpret_cast<BYTE*> (&v), 4), LONG (ERROR_ACCESS_DENIED));
    EXPECT_EQ (RegDeleteTreeA (HKEY_LOCAL_MACHINE, "SOFTWARE"), LONG (ERROR_ACCESS_DENIED));
    HKEY existing = nullptr;
    EXPECT_EQ (RegCreateKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO", &existing), LONG (ERROR_SUCCESS)); // opens it
    RegCloseKey (existing);
    HKEY user = nullptr;
    EXPECT_EQ (RegCreateKeyA (HKEY_CURRENT_USER, "Software\\Tandemlink", &user), LONG (ERROR_SUCCESS));
    RegCloseKey (user);
    setRegistryElevated (true);

    EXPECT_EQ (RegDeleteTreeA (asio, nullptr), LONG (ERROR_SUCCESS)); // empties the key, keeps it
    nameSize = sizeof name;
    EXPECT_EQ (RegEnumKeyExA (asio, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), LONG (ERROR_NO_MORE_ITEMS));
    RegCloseKey (asio);
    EXPECT_EQ (RegOpenKeyA (HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", &asio), LONG (ERROR_FILE_NOT_FOUND));
    EXPECT_EQ (asio, nullptr);
}

// A program takes its elevation from the administrator test: no rights, or a test that fails,
// means no machine-wide writes.
TEST_F (TempRegistry, ProgramsTakeTheirElevationFromTheAdministratorTest)
{
    struct Case
    {
        AdminProbe probe;
        bool elevated;
    };
    const Case cases[] = {
        { [] { return true; }, true },
        { [] { return false; }, false },
        { []() -> bool { throw AdminCheckError { 5 }; }, false },
    };
    for (const Case& c : cases)
    {
        setRegistryElevated (!c.elevated);
        setAdminProbeForTesting (c.probe);
        EXPECT_EQ (takeRegistryElevationFromUser(), c.elevated);
        EXPECT_EQ (isRegistryElevated(), c.elevated);
        HKEY key = nullptr;
        EXPECT_EQ (RegCreateKeyA (HKEY_LOCAL_MACHINE, "SYSTEM\\Probe", &key), LONG (c.elevated ? ERROR_SUCCESS : ERROR_ACCESS_DENIED));
        if (key)
        {
            RegCloseKey (key);
            RegDeleteTreeA (HKEY_LOCAL_MACHINE, "SYSTEM\\Probe");
        }
    }
    setAdminProbeForTesting (nullptr);
}
