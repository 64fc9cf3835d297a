// The registry: keys with typed values, case-insensitive names, one file per hive. The kernel's
// registry calls and user-mode programs share one store, so the device host, the control panel and
// the ASIO driver see the same values.
#pragma once

#include "win32/Types.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32
{

using LONG = std::int32_t;
using REGSAM = DWORD;
using BYTE = std::uint8_t;

constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

enum class Hive
{
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users
};

struct RegistryValue
{
    std::string name; // empty for the key's default value
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// The store. Paths are key names below the hive joined by backslashes ("" is the hive's root); key
// and value names compare case-insensitively (ASCII letters) and keep the case they were created with.
// Every call re-reads a hive file that another process changed and writes changes back at once, under
// a file lock, so several processes can share the store.
class RegistryStore
{
public:
    enum class Result
    {
        Ok,
        NotFound,
        ParentMissing,
        HasSubkeys,
        BadName,
        IoError
    };

    explicit RegistryStore (std::filesystem::path folder);
    ~RegistryStore();
    RegistryStore (const RegistryStore&) = delete;
    RegistryStore& operator= (const RegistryStore&) = delete;
    // The process-wide store: $TANDEMLINK_REGISTRY_DIR, else "Zandorix Tandemlink/Registry" in the
    // user's configuration folder.
    static RegistryStore& shared();

    void setFolder (std::filesystem::path folder);
    std::filesystem::path folder() const;
    std::filesystem::path hiveFile (Hive hive) const;

    // createParents false creates only the last level: a missing parent gives ParentMissing.
    Result createKey (Hive hive, const std::string& path, bool createParents, bool* created = nullptr);
    bool keyExists (Hive hive, const std::string& path);
    // Refuses a key that still has subkeys (HasSubkeys); the hive's root cannot be deleted.
    Result deleteKey (Hive hive, const std::string& path);
    Result deleteTree (Hive hive, const std::string& path);
    // Subkey names in case-insensitive order.
    Result subkeys (Hive hive, const std::string& path, std::vector<std::string>& names);
    // Values in the order they were first written.
    Result values (Hive hive, const std::string& path, std::vector<RegistryValue>& values);
    Result setValue (Hive hive, const std::string& path, const RegistryValue& value);
    Result getValue (Hive hive, const std::string& path, const std::string& name, RegistryValue& value);
    Result deleteValue (Hive hive, const std::string& path, const std::string& name);

    // The problem met when a hive file was last read, empty when none. A damaged file is kept beside
    // the hive as "<hive>.reg.bad" before it is next written.
    std::string lastLoadError() const;

private:
    struct Key;
    struct HiveState;
    struct Session;
    HiveState& state (Hive hive);

    mutable std::mutex mutex;
    std::filesystem::path rootFolder;
    std::vector<std::unique_ptr<HiveState>> hives;
    std::string loadError;
};

// Splits a path into key names; false for an empty name ("a\\\\b") or a name over 255 characters.
bool splitRegistryPath (const std::string& path, std::vector<std::string>& names);

// The Win32 calls, over the shared store. Writes below HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT need
// elevation: without it they fail with ERROR_ACCESS_DENIED.
struct RegKey;
using HKEY = RegKey*;
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;

// Writes below HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT need elevation. A process is taken as
// elevated until it says otherwise: every program that writes the registry calls
// takeRegistryElevationFromUser at start; a test that needs the writes sets it on purpose.
void setRegistryElevated (bool elevated);
bool isRegistryElevated();
// Sets the elevation from isUserAdmin() (a failing test counts as not elevated) and returns it.
bool takeRegistryElevationFromUser();

LONG RegOpenKeyExA (HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegOpenKeyA (HKEY key, const char* subKey, HKEY* result);
// Creates every missing level of the path.
LONG RegCreateKeyExA (HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access, void* security,
                      HKEY* result, DWORD* disposition);
LONG RegCreateKeyA (HKEY key, const char* subKey, HKEY* result);
LONG RegCloseKey (HKEY key);
// With data null only the type and size are reported; a too small buffer gives ERROR_MORE_DATA with
// the size needed in *dataSize.
LONG RegQueryValueExA (HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueExA (HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA (HKEY key, const char* name);
LONG RegDeleteKeyA (HKEY key, const char* subKey);
LONG RegDeleteTreeA (HKEY key, const char* subKey);
LONG RegEnumKeyExA (HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* keyClass, DWORD* classSize,
                    void* lastWriteTime);
LONG RegEnumValueA (HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);

} // namespace win32
