// The Win32 registry calls over the shared store.
#include "win32/Registry.h"
#include "win32/Elevation.h"
#include "win32/Utf.h"

#include <atomic>
#include <cstring>

namespace win32
{

struct RegKey
{
    Hive hive;
    std::string path;
    bool predefined;
};

namespace
{

RegKey gClassesRoot { Hive::ClassesRoot, "", true };
RegKey gCurrentUser { Hive::CurrentUser, "", true };
RegKey gLocalMachine { Hive::LocalMachine, "", true };
RegKey gUsers { Hive::Users, "", true };
std::atomic<bool> gElevated { true };

LONG toError (RegistryStore::Result r)
{
    switch (r)
    {
        case RegistryStore::Result::Ok: return LONG (ERROR_SUCCESS);
        case RegistryStore::Result::NotFound:
        case RegistryStore::Result::ParentMissing: return LONG (ERROR_FILE_NOT_FOUND);
        case RegistryStore::Result::HasSubkeys: return LONG (ERROR_ACCESS_DENIED);
        case RegistryStore::Result::BadName: return LONG (ERROR_INVALID_PARAMETER);
        case RegistryStore::Result::IoError: return LONG (ERROR_BADDB);
    }
    return LONG (ERROR_BADDB);
}

bool writable (const RegKey* k) { return gElevated || (k->hive != Hive::LocalMachine && k->hive != Hive::ClassesRoot); }

std::string join (const RegKey* k, const char* subKey)
{
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.front() == '\\')
        sub.erase (0, 1);
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    if (k->path.empty())
        return sub;
    return sub.empty() ? k->path : k->path + "\\" + sub;
}

bool valid (HKEY k) { return k != nullptr; }

bool isStringType (DWORD t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

// Strings are kept as UTF-16LE, as the kernel reads them; the A calls speak UTF-8.
std::vector<uint8_t> utf8ToUtf16le (const BYTE* p, size_t n)
{
    std::vector<uint8_t> out;
    for (char16_t u : toUtf16 (std::string (reinterpret_cast<const char*> (p), n)))
    {
        out.push_back (uint8_t (u));
        out.push_back (uint8_t (u >> 8));
    }
    return out;
}

std::vector<uint8_t> utf16leToUtf8 (const std::vector<uint8_t>& in)
{
    std::u16string units (in.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t (in[2 * i] | (in[2 * i + 1] << 8));
    const std::string text = toUtf8 (std::u16string_view (units));
    return std::vector<uint8_t> (text.begin(), text.end());
}

} // namespace

const HKEY HKEY_CLASSES_ROOT = &gClassesRoot;
const HKEY HKEY_CURRENT_USER = &gCurrentUser;
const HKEY HKEY_LOCAL_MACHINE = &gLocalMachine;
const HKEY HKEY_USERS = &gUsers;

void setRegistryElevated (bool elevated) { gElevated = elevated; }
bool isRegistryElevated() { return gElevated; }

bool takeRegistryElevationFromUser()
{
    bool admin = false;
    try
    {
        admin = isUserAdmin();
    }
    catch (...)
    {
        admin = false;
    }
    gElevated = admin;
    return admin;
}

LONG RegOpenKeyExA (HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result)
{
    if (!valid (key) || !result)
        return LONG (ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::string path = join (key, subKey);
    std::vector<std::string> names;
    if (!splitRegistryPath (path, names))
        return LONG (ERROR_INVALID_PARAMETER);
    if (!RegistryStore::shared().keyExists (key->hive, path))
        return LONG (ERROR_FILE_NOT_FOUND);
    *result = new RegKey { key->hive, path, false };
    return LONG (ERROR_SUCCESS);
}

LONG RegOpenKeyA (HKEY key, const char* subKey, HKEY* result) { return RegOpenKeyExA (key, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCreateKeyExA (HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result, DWORD* disposition)
{
    if (!valid (key) || !result)
        return LONG (ERROR_INVALID_PARAMETER);
    *result = nullptr;
    std::string path = join (key, subKey);
    RegistryStore& store = RegistryStore::shared();
    bool created = false;
    if (store.keyExists (key->hive, path))
    {
        created = false;
    }
    else
    {
        if (!writable (key))
            return LONG (ERROR_ACCESS_DENIED);
        RegistryStore::Result r = store.createKey (key->hive, path, true, &created);
        if (r != RegistryStore::Result::Ok)
            return toError (r);
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new RegKey { key->hive, path, false };
    return LONG (ERROR_SUCCESS);
}

LONG RegCreateKeyA (HKEY key, const char* subKey, HKEY* result)
{
    return RegCreateKeyExA (key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey (HKEY key)
{
    if (!valid (key))
        return LONG (ERROR_INVALID_HANDLE);
    if (!key->predefined)
        delete key;
    return LONG (ERROR_SUCCESS);
}

LONG RegQueryValueExA (HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (!valid (key) || (data && !dataSize))
        return LONG (ERROR_INVALID_PARAMETER);
    RegistryValue v;
    RegistryStore::Result r = RegistryStore::shared().getValue (key->hive, key->path, name ? name : "", v);
    if (r != RegistryStore::Result::Ok)
        return toError (r);
    if (type)
        *type = v.type;
    if (isStringType (v.type))
        v.data = utf16leToUtf8 (v.data);
    auto size = DWORD (v.data.size());
    if (!dataSize)
        return LONG (ERROR_SUCCESS);
    if (!data)
    {
        *dataSize = size;
        return LONG (ERROR_SUCCESS);
    }
    if (*dataSize < size)
    {
        *dataSize = size;
        return LONG (ERROR_MORE_DATA);
    }
    if (size)
        std::memcpy (data, v.data.data(), size);
    *dataSize = size;
    return LONG (ERROR_SUCCESS);
}

LONG RegSetValueExA (HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!valid (key) || (!data && dataSize))
        return LONG (ERROR_INVALID_PARAMETER);
    if ((type == REG_DWORD && dataSize != 4) || (type == REG_QWORD && dataSize != 8))
        return LONG (ERROR_INVALID_PARAMETER);
    if (!writable (key))
        return LONG (ERROR_ACCESS_DENIED);
    RegistryValue v;
    v.name = name ? name : "";
    v.type = type;
    if (dataSize)
        v.data = isStringType (type) ? utf8ToUtf16le (data, dataSize) : std::vector<uint8_t> (data, data + dataSize);
    return toError (RegistryStore::shared().setValue (key->hive, key->path, v));
}

LONG RegDeleteValueA (HKEY key, const char* name)
{
    if (!valid (key))
        return LONG (ERROR_INVALID_PARAMETER);
    if (!writable (key))
        return LONG (ERROR_ACCESS_DENIED);
    return toError (RegistryStore::shared().deleteValue (key->hive, key->path, name ? name : ""));
}

LONG RegDeleteKeyA (HKEY key, const char* subKey)
{
    if (!valid (key) || !subKey || !*subKey)
        return LONG (ERROR_INVALID_PARAMETER);
    if (!writable (key))
        return LONG (ERROR_ACCESS_DENIED);
    return toError (RegistryStore::shared().deleteKey (key->hive, join (key, subKey)));
}

LONG RegDeleteTreeA (HKEY key, const char* subKey)
{
    if (!valid (key))
        return LONG (ERROR_INVALID_PARAMETER);
    if (!writable (key))
        return LONG (ERROR_ACCESS_DENIED);
    RegistryStore& store = RegistryStore::shared();
    if (subKey && *subKey)
        return toError (store.deleteTree (key->hive, join (key, subKey)));
    // No subkey: the key's own values and subkeys go, the key stays.
    std::vector<std::string> subs;
    RegistryStore::Result r = store.subkeys (key->hive, key->path, subs);
    if (r != RegistryStore::Result::Ok)
        return toError (r);
    for (const std::string& s : subs)
        store.deleteTree (key->hive, join (key, s.c_str()));
    std::vector<RegistryValue> values;
    store.values (key->hive, key->path, values);
    for (const RegistryValue& v : values)
        store.deleteValue (key->hive, key->path, v.name);
    return LONG (ERROR_SUCCESS);
}

LONG RegEnumKeyExA (HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char*, DWORD*, void*)
{
    if (!valid (key) || !name || !nameSize)
        return LONG (ERROR_INVALID_PARAMETER);
    std::vector<std::string> subs;
    RegistryStore::Result r = RegistryStore::shared().subkeys (key->hive, key->path, subs);
    if (r != RegistryStore::Result::Ok)
        return toError (r);
    if (index >= subs.size())
        return LONG (ERROR_NO_MORE_ITEMS);
    const std::string& s = subs[index];
    if (*nameSize < s.size() + 1)
        return LONG (ERROR_MORE_DATA);
    std::memcpy (name, s.c_str(), s.size() + 1);
    *nameSize = DWORD (s.size());
    return LONG (ERROR_SUCCESS);
}

LONG RegEnumValueA (HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (!valid (key) || !name || !nameSize || (data && !dataSize))
        return LONG (ERROR_INVALID_PARAMETER);
    std::vector<RegistryValue> values;
    RegistryStore::Result r = RegistryStore::shared().values (key->hive, key->path, values);
    if (r != RegistryStore::Result::Ok)
        return toError (r);
    if (index >= values.size())
        return LONG (ERROR_NO_MORE_ITEMS);
    RegistryValue& v = values[index];
    if (isStringType (v.type))
        v.data = utf16leToUtf8 (v.data);
    if (*nameSize < v.name.size() + 1)
        return LONG (ERROR_MORE_DATA);
    if (data && *dataSize < v.data.size())
    {
        *dataSize = DWORD (v.data.size());
        return LONG (ERROR_MORE_DATA);
    }
    std::memcpy (name, v.name.c_str(), v.name.size() + 1);
    *nameSize = DWORD (v.name.size());
    if (type)
        *type = v.type;
    if (data && !v.data.empty())
        std::memcpy (data, v.data.data(), v.data.size());
    if (dataSize)
        *dataSize = DWORD (v.data.size());
    return LONG (ERROR_SUCCESS);
}

} // namespace win32
