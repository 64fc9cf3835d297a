/*
 * Runs kernel-mode registry calls, both the Zw handle functions and the Rtl path functions,
 * against a folder-backed store and checks the status, lengths and data they give back. The
 * fixture points the shared store at a temporary folder and makes one service key, under which the
 * tests build their keys and values. One test also goes through the user-mode calls, to show that
 * both sides work on the same data. Expected results cover case-insensitive names, short buffers,
 * missing keys and values, type mismatches and a call at raised IRQL.
 */
#include "kernel/Simulation.h"

#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Gives each test its own folder, named from the process id and the test name, so that test
// processes running side by side do not share keys.
struct KernelRegistry : ::testing::Test
{
    fs::path folder;
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("tl-kreg-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (folder);
        // The folder has to be set before the key is made, or the key would land in whatever
        // folder the store used before.
        win32::RegistryStore::shared().setFolder (folder);
        // The kernel calls create only the last level of a path, so the service key must exist
        // before a test can add anything below it.
        win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, "System\\CurrentControlSet\\Services\\Drv", true);
    }
    void TearDown() override { fs::remove_all (folder); }
};

// The same key that SetUp makes, seen from the kernel's root. "SERVICES" differs in case on
// purpose of the lookup: it matches "Services" only if names ignore case.
const char16_t* kService = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\Drv";

// Opens or creates a key by its absolute path. The UNICODE_STRING points into `path` without
// copying it, which is enough because the string outlives the call. `disposition` is filled only
// when creating.
NTSTATUS openKey (const std::u16string& path, HANDLE* h, bool create, ULONG* disposition = nullptr)
{
    UNICODE_STRING name;
    RtlInitUnicodeString (&name, path.c_str());
    OBJECT_ATTRIBUTES a;
    InitializeObjectAttributes (&a, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    return create ? ZwCreateKey (h, KEY_ALL_ACCESS, &a, 0, nullptr, REG_OPTION_NON_VOLATILE, disposition) : ZwOpenKey (h, KEY_READ, &a);
}

} // namespace

TEST_F (KernelRegistry, KeysCreateTheLastLevelOnlyAndDeleteOnlyWhenEmpty)
{
    std::u16string service = kService;
    HANDLE h = nullptr;
    // Neither A nor B exists yet, so this would need two new levels and is refused.
    EXPECT_EQ (openKey (service + u"\\A\\B", &h, true), STATUS_OBJECT_NAME_NOT_FOUND);
    ULONG disposition = 0;
    ASSERT_EQ (openKey (service + u"\\A", &h, true, &disposition), STATUS_SUCCESS);
    EXPECT_EQ (disposition, REG_CREATED_NEW_KEY);
    HANDLE b = nullptr, c = nullptr;
    // Lower-case "a" has to find the key just created as "A"; otherwise the parent would be
    // missing.
    ASSERT_EQ (openKey (service + u"\\a\\B", &b, true, &disposition), STATUS_SUCCESS);
    ASSERT_EQ (openKey (service + u"\\A\\c", &c, true), STATUS_SUCCESS);
    HANDLE again = nullptr;
    ASSERT_EQ (openKey (service + u"\\A\\b", &again, true, &disposition), STATUS_SUCCESS);
    EXPECT_EQ (disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ (ZwClose (again), STATUS_SUCCESS);

    // Enumeration into the 536-byte buffer the driver uses.
    alignas (8) uint8_t buffer[536];
    ULONG length = 0;
    // The two subkeys are B and c, so indexes 0 and 1 succeed and index 2 is past the end.
    ASSERT_EQ (ZwEnumerateKey (h, 0, KeyBasicInformation, buffer, sizeof buffer, &length), STATUS_SUCCESS);
    auto* info = reinterpret_cast<KEY_BASIC_INFORMATION*> (buffer);
    // NameLength counts bytes, not characters: one UTF-16 unit is 2, with no terminator included.
    EXPECT_EQ (info->NameLength, 2u);
    EXPECT_EQ (info->Name[0], u'B');
    EXPECT_EQ (length, offsetof (KEY_BASIC_INFORMATION, Name) + 2);
    EXPECT_EQ (ZwEnumerateKey (h, 1, KeyBasicInformation, buffer, sizeof buffer, &length), STATUS_SUCCESS);
    EXPECT_EQ (ZwEnumerateKey (h, 2, KeyBasicInformation, buffer, sizeof buffer, &length), STATUS_NO_MORE_ENTRIES);
    // Four bytes cannot hold even the fixed part of the structure, which is a different failure
    // from a name that is cut short.
    EXPECT_EQ (ZwEnumerateKey (h, 0, KeyBasicInformation, buffer, 4, &length), STATUS_BUFFER_TOO_SMALL);

    // A still has two subkeys, so it can go only after B and c have been deleted.
    EXPECT_EQ (ZwDeleteKey (h), STATUS_CANNOT_DELETE);
    EXPECT_EQ (ZwDeleteKey (b), STATUS_SUCCESS);
    EXPECT_EQ (ZwDeleteKey (c), STATUS_SUCCESS);
    EXPECT_EQ (ZwDeleteKey (h), STATUS_SUCCESS);
    UNICODE_STRING n;
    RtlInitUnicodeString (&n, u"x");
    ULONG v = 1;
    // Deleting the key does not invalidate the handle: using it reports the deletion, and it must
    // still be closed.
    EXPECT_EQ (ZwSetValueKey (h, &n, 0, REG_DWORD, &v, 4), STATUS_KEY_DELETED);
    for (HANDLE k : { h, b, c })
        EXPECT_EQ (ZwClose (k), STATUS_SUCCESS);
    // A path outside the known roots is an invalid name, while a missing key under a valid root is
    // merely not found.
    EXPECT_EQ (openKey (u"\\REGISTRY\\Nowhere\\x", &h, false), STATUS_OBJECT_NAME_INVALID);
    EXPECT_EQ (openKey (service + u"\\Missing", &h, false), STATUS_OBJECT_NAME_NOT_FOUND);
}

TEST_F (KernelRegistry, ValuesWrittenByTheKernelAndByUserModeMeet)
{
    ULONG dword = 0x200992;
    ASSERT_EQ (RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, kService, u"Version", REG_DWORD, &dword, 4), STATUS_SUCCESS);
    // A write creates a missing last key level, not two.
    std::u16string params = std::u16string (kService) + u"\\Parameters";
    EXPECT_EQ (RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, params.c_str(), u"Check", REG_DWORD, &dword, 4), STATUS_SUCCESS);
    // This appends to the last name, giving Parameters_1234\Sub beside Parameters. Both levels are
    // missing, so the write fails.
    std::u16string deep = params + u"_1234\\Sub";
    EXPECT_EQ (RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, deep.c_str(), u"Check", REG_DWORD, &dword, 4), STATUS_OBJECT_NAME_NOT_FOUND);

    // User mode sees the kernel's value and writes a text that the kernel reads as UTF-16.
    win32::HKEY key = nullptr;
    ASSERT_EQ (win32::RegOpenKeyA (win32::HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\drv\\parameters", &key), 0);
    win32::DWORD type = 0, got = 0, size = 4;
    EXPECT_EQ (win32::RegQueryValueExA (key, "CHECK", nullptr, &type, reinterpret_cast<uint8_t*> (&got), &size), 0);
    EXPECT_EQ (got, dword);
    // The bytes C3 A9 are UTF-8 for one character, U+00E9. The 12 bytes written, terminator
    // included, come back to the kernel as 10 UTF-16 units, a Length of 20.
    const char name[] = "Zandorix \xC3\xA9";
    EXPECT_EQ (win32::RegSetValueExA (key, "UserFriendlyName", 0, win32::REG_SZ, reinterpret_cast<const uint8_t*> (name), sizeof name), 0);
    win32::RegCloseKey (key);

    char16_t text[32] = {};
    // Length starts at 0 and the maximum is 64 bytes, not 32 characters. The direct query writes
    // into `text` and sets Length.
    UNICODE_STRING result { 0, sizeof text, text };
    // The zeroed second entry ends the table.
    RTL_QUERY_REGISTRY_TABLE table[2] = {};
    table[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
    table[0].Name = const_cast<PWSTR> (u"userfriendlyname");
    table[0].EntryContext = &result;
    table[0].DefaultType = REG_SZ;
    ASSERT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, params.c_str(), table, nullptr, nullptr),
               STATUS_SUCCESS);
    EXPECT_EQ (std::u16string (text, result.Length / 2), u"Zandorix \u00e9");

    HANDLE h = nullptr;
    ASSERT_EQ (openKey (params, &h, false), STATUS_SUCCESS);
    UNICODE_STRING valueName;
    RtlInitUnicodeString (&valueName, u"Check");
    alignas (8) uint8_t partial[64];
    ULONG length = 0;
    ASSERT_EQ (ZwQueryValueKey (h, &valueName, KeyValuePartialInformation, partial, sizeof partial, &length), STATUS_SUCCESS);
    auto* p = reinterpret_cast<KEY_VALUE_PARTIAL_INFORMATION*> (partial);
    EXPECT_EQ (p->Type, REG_DWORD);
    EXPECT_EQ (p->DataLength, 4u);
    // The fixed part takes 12 bytes and the DWORD 4. A 13-byte buffer holds the header but not all
    // the data, so the call overflows and reports the full 16 bytes needed.
    EXPECT_EQ (ZwQueryValueKey (h, &valueName, KeyValuePartialInformation, partial, 13, &length), STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ (length, 16u);
    RtlInitUnicodeString (&valueName, u"Nope");
    EXPECT_EQ (ZwQueryValueKey (h, &valueName, KeyValuePartialInformation, partial, sizeof partial, &length), STATUS_OBJECT_NAME_NOT_FOUND);
    ZwClose (h);
}

namespace
{
// Receives each queried value: `context` is the query-wide argument, here the expected length, and
// `entry` is the table entry's own destination. Everything is checked before the copy, so `entry`
// needs room for only the expected length. A failure returned here becomes the result of the whole
// query.
NTSTATUS binaryRoutine (PWSTR, ULONG type, PVOID data, ULONG length, PVOID context, PVOID entry)
{
    if (!data || type != REG_BINARY || length != *static_cast<ULONG*> (context))
        return STATUS_OBJECT_TYPE_MISMATCH;
    std::memcpy (entry, data, length);
    return STATUS_SUCCESS;
}
} // namespace

TEST_F (KernelRegistry, TableQueriesWithDefaultsRoutinesAndTypeChecks)
{
    ULONG value = 7;
    RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, kService, u"Seven", REG_DWORD, &value, 4);
    // Eight bytes are three UTF-16 characters and the terminator.
    RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, kService, u"Text", REG_SZ, const_cast<char16_t*> (u"abc"), 8);
    uint8_t blob[3] = { 1, 2, 3 };
    RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, kService, u"Blob", REG_BINARY, blob, 3);

    // Reads one DWORD straight into `out`, with `def` as the table's default. `out` is set to
    // `def` first, so a refused query can be seen to have left it alone.
    auto queryDword = [] (PCWSTR path, PCWSTR name, ULONG def, ULONG* out)
    {
        *out = def;
        RTL_QUERY_REGISTRY_TABLE t[2] = {};
        t[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
        t[0].Name = const_cast<PWSTR> (name);
        t[0].EntryContext = out;
        t[0].DefaultType = REG_DWORD;
        t[0].DefaultData = &def;
        t[0].DefaultLength = 4;
        return RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, path, t, nullptr, nullptr);
    };
    ULONG out = 0;
    EXPECT_EQ (queryDword (kService, u"Seven", 3, &out), STATUS_SUCCESS);
    EXPECT_EQ (out, 7u);
    EXPECT_EQ (queryDword (kService, u"Missing", 3, &out), STATUS_SUCCESS); // the default, no failure
    EXPECT_EQ (out, 3u);
    std::u16string missingKey = std::u16string (kService) + u"\\None";
    // The default stands in for a missing value, not for a missing key, even with the optional
    // flag.
    EXPECT_EQ (queryDword (missingKey.c_str(), u"Seven", 3, &out), STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ (queryDword (kService, u"Text", 3, &out), STATUS_OBJECT_TYPE_MISMATCH); // not stored over a ULONG
    EXPECT_EQ (out, 3u);

    ULONGLONG q = 0x1122334455667788ULL, qOut = 0;
    RtlWriteRegistryValue (RTL_REGISTRY_ABSOLUTE, kService, u"Q", REG_QWORD, &q, 8);
    RTL_QUERY_REGISTRY_TABLE t[2] = {};
    t[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
    t[0].Name = const_cast<PWSTR> (u"Q");
    // A direct query stores the value's full size, so a REG_QWORD needs an 8-byte destination.
    t[0].EntryContext = &qOut;
    t[0].DefaultType = REG_QWORD;
    EXPECT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE, kService, t, nullptr, nullptr), STATUS_SUCCESS);
    EXPECT_EQ (qOut, q);

    uint8_t dest[3] = { 9, 9, 9 };
    ULONG wanted = 3;
    RTL_QUERY_REGISTRY_TABLE b[2] = {};
    b[0].QueryRoutine = binaryRoutine;
    b[0].Name = const_cast<PWSTR> (u"Blob");
    b[0].EntryContext = dest;
    b[0].DefaultType = REG_BINARY;
    EXPECT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE, kService, b, &wanted, nullptr), STATUS_SUCCESS);
    EXPECT_EQ (dest[2], 3);
    // The blob is still 3 bytes long, so the routine now rejects it.
    wanted = 4;
    EXPECT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE, kService, b, &wanted, nullptr), STATUS_OBJECT_TYPE_MISMATCH);
    b[0].Name = const_cast<PWSTR> (u"NoBlob"); // missing: the routine gets the empty default
    EXPECT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE, kService, b, &wanted, nullptr), STATUS_OBJECT_TYPE_MISMATCH);
    // With the required flag a missing value fails in the query itself: binaryRoutine never
    // returns this status.
    b[0].Flags = RTL_QUERY_REGISTRY_REQUIRED;
    b[0].DefaultType = REG_NONE;
    EXPECT_EQ (RtlQueryRegistryValues (RTL_REGISTRY_ABSOLUTE, kService, b, &wanted, nullptr), STATUS_OBJECT_NAME_NOT_FOUND);

    // Cleared first so that the count below covers only the call made at DISPATCH_LEVEL.
    kernel::sim::clearBugChecks();
    {
        // Registry calls need PASSIVE_LEVEL. At this level the query is refused and exactly one
        // bug check is recorded.
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        EXPECT_EQ (queryDword (kService, u"Seven", 3, &out), STATUS_INVALID_PARAMETER);
    }
    EXPECT_EQ (kernel::sim::bugChecks().size(), 1u);
    kernel::sim::clearBugChecks();
}
