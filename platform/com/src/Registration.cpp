/*
 * Writes and removes the registry entries through which hosts find an ASIO driver. Both entry
 * points need the driver's module to be loaded already, since modulePath asks the loader for it,
 * and both stop at the first error and return its code. Registering handles the class key first
 * and the ASIO key second; nothing is rolled back when a later step fails.
 */
#include "com/Registration.h"

#include "win32/Registry.h"

#include <strings.h>
#include <vector>

namespace com
{
namespace
{
using namespace win32;

LONG setString (HKEY key, const char* name, const std::string& value)
{
    // The size counts the terminator, so "abc" is stored as 4 bytes. A null name sets the key's
    // default value.
    return RegSetValueExA (key, name, 0, REG_SZ, reinterpret_cast<const BYTE*> (value.c_str()), static_cast<DWORD> (value.size() + 1));
}

// The default value of a key as text; false when the key or value is missing.
bool readDefault (HKEY root, const std::string& path, std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyA (root, path.c_str(), &key) != 0)
        return false;
    // The first query gives type and size, the second the bytes. An empty string counts as present
    // here, since a size of 1 passes.
    DWORD type = 0, size = 0;
    bool ok = false;
    if (RegQueryValueExA (key, nullptr, nullptr, &type, nullptr, &size) == 0 && type == REG_SZ && size > 0)
    {
        std::vector<char> data (size + 1, 0);
        if (RegQueryValueExA (key, nullptr, nullptr, &type, reinterpret_cast<BYTE*> (data.data()), &size) == 0)
        {
            out.assign (data.data());
            ok = true;
        }
    }
    RegCloseKey (key);
    return ok;
}

bool keyExists (HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyA (root, path.c_str(), &key) != 0)
        return false;
    RegCloseKey (key);
    return true;
}

// Creates or opens the key and writes the values in order. The first failure ends the loop; values
// written before it stay, and the key is closed either way.
LONG writeKey (HKEY root, const std::string& path, const std::vector<std::pair<const char*, std::string>>& values)
{
    HKEY key = nullptr;
    LONG r = RegCreateKeyA (root, path.c_str(), &key);
    if (r != 0)
        return r;
    for (const auto& v : values)
    {
        r = setString (key, v.first, v.second);
        if (r != 0)
            break;
    }
    RegCloseKey (key);
    return r;
}

// Finds the module and its full path; 0 or a registration code.
long modulePath (const char* dllName, std::string& path)
{
    HMODULE module = GetModuleHandleA (dllName);
    if (module == nullptr)
        return kRegModuleNotFound;
    char buffer[4096];
    if (GetModuleFileNameA (module, buffer, sizeof (buffer)) == 0)
        return kRegNoModuleFileName;
    path = buffer;
    return 0;
}
} // namespace

long registerAsioDriver (const CLSID& clsid, const char* dllName, const char* registryName, const char* description,
                         const char* threadingModel)
{
    if (dllName == nullptr || registryName == nullptr || *registryName == 0)
        return kRegModuleNotFound;
    std::string path;
    if (long r = modulePath (dllName, path))
        return r;
    std::string clsidText = guidToString (clsid);
    if (clsidText.size() != 38)
        return kRegClsidText;
    for (char c : clsidText)
        if (static_cast<unsigned char> (c) > 0x7F)
            return kRegTextConversion;
    const std::string desc = description ? description : "";
    const std::string classKey = "CLSID\\" + clsidText;
    const std::string serverKey = classKey + "\\InprocServer32";

    std::string registered;
    // With /opt/Drv.so registered and /opt/drv.so loaded, the two count as the same. The whole
    // class entry then stays as it is, so a new description or threading model does not reach it.
    bool samePath = readDefault (HKEY_CLASSES_ROOT, serverKey, registered) && strcasecmp (registered.c_str(), path.c_str()) == 0;
    if (!samePath)
    {
        // Deleting the tree first keeps values and subkeys of the earlier registration from
        // surviving beside the new ones.
        if (keyExists (HKEY_CLASSES_ROOT, classKey))
        {
            LONG r = RegDeleteTreeA (HKEY_CLASSES_ROOT, classKey.c_str());
            if (r != 0)
                return r;
        }
        if (LONG r = writeKey (HKEY_CLASSES_ROOT, classKey, { { nullptr, desc } }))
            return r;
        if (LONG r = writeKey (HKEY_CLASSES_ROOT, serverKey,
                               { { nullptr, path }, { "ThreadingModel", threadingModel ? threadingModel : "Apartment" } }))
            return r;
    }

    // Unlike the class key, this one is rewritten on each call that gets here, so the description
    // under it is always the latest.
    const std::string asioKey = std::string ("SOFTWARE\\ASIO\\") + registryName;
    if (keyExists (HKEY_LOCAL_MACHINE, asioKey))
    {
        LONG r = RegDeleteTreeA (HKEY_LOCAL_MACHINE, asioKey.c_str());
        if (r != 0)
            return r;
    }
    return writeKey (HKEY_LOCAL_MACHINE, asioKey, { { "CLSID", clsidText }, { "Description", desc } });
}

long unregisterAsioDriver (const CLSID& clsid, const char* dllName, const char* registryName)
{
    if (dllName == nullptr || registryName == nullptr || *registryName == 0)
        return kRegModuleNotFound;
    // The path itself is not used further; the lookup makes the call fail when the module is not
    // loaded.
    std::string path;
    if (long r = modulePath (dllName, path))
        return r;
    std::string clsidText = guidToString (clsid);
    if (clsidText.size() != 38)
        return kRegClsidText;
    const std::string classKey = "CLSID\\" + clsidText;
    // A key that is already gone is no error, so unregistering twice returns 0 both times.
    if (keyExists (HKEY_CLASSES_ROOT, classKey))
        if (LONG r = RegDeleteTreeA (HKEY_CLASSES_ROOT, classKey.c_str()))
            return r;
    const std::string asioKey = std::string ("SOFTWARE\\ASIO\\") + registryName;
    if (keyExists (HKEY_LOCAL_MACHINE, asioKey))
        if (LONG r = RegDeleteTreeA (HKEY_LOCAL_MACHINE, asioKey.c_str()))
            return r;
    return 0;
}
} // namespace com
