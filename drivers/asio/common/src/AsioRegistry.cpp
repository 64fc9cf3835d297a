/*
 * Reads and writes driver settings under HKEY_LOCAL_MACHINE. An object holds just a key path; each
 * access opens the key, does its work and closes it again, so no handle outlives a call. Writers
 * create a missing key, while readers fail on it. Texts are stored as REG_BINARY with their ending
 * zero, so readString rejects a value of another type, REG_SZ included.
 */
#include "asio_common/AsioRegistry.h"

#include "asio_common/DriverIdentity.h"

#include "win32/AsciiCase.h"
#include "win32/Registry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace asio_common
{
namespace
{
using namespace win32;

bool openKey (const char* path, HKEY& key) { return RegOpenKeyA (HKEY_LOCAL_MACHINE, path, &key) == 0; }

bool openOrCreateKey (const char* path, HKEY& key) { return openKey (path, key) || RegCreateKeyA (HKEY_LOCAL_MACHINE, path, &key) == 0; }
} // namespace

AsioRegistry::AsioRegistry (const char* path) : mPath (path ? path : "") {}

AsioRegistry::~AsioRegistry() = default;

// Joins the paths without touching the registry, so the child key need not exist. The caller owns
// the result, which is null when memory runs out.
AsioRegistry* AsioRegistry::child (const char* name) const
{
    QVString joined (path());
    joined.append ("\\");
    joined.append (name ? name : "");
    return new (std::nothrow) AsioRegistry (joined.getBuffer());
}

bool AsioRegistry::ensureKey (const char* keyPath)
{
    HKEY key = nullptr;
    if (keyPath == nullptr || !openOrCreateKey (keyPath, key))
        return false;
    RegCloseKey (key);
    return true;
}

bool AsioRegistry::hasChildStartingWith (const char* prefix) const
{
    HKEY key = nullptr;
    if (prefix == nullptr || *path() == 0 || !openKey (path(), key))
        return false;
    // Both sides are lowered, as registry key names ignore case. An empty prefix matches the first
    // child found.
    const std::string wanted = asciiLower (prefix);
    bool found = false;
    for (DWORD i = 0; !found; ++i)
    {
        char name[256] = {};
        DWORD size = sizeof name;
        const LONG r = RegEnumKeyExA (key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == LONG (ERROR_MORE_DATA))
            continue; // longer than any name sought
        // Running out of children ends the loop here, as does any other error.
        if (r != 0)
            break;
        found = asciiLower (std::string (name, strnlen (name, sizeof name))).rfind (wanted, 0) == 0;
    }
    RegCloseKey (key);
    return found;
}

bool AsioRegistry::readDword (const char* name, int32_t* out, int32_t fallback) const
{
    if (out == nullptr)
        return false;
    *out = fallback;
    HKEY key = nullptr;
    if (*path() == 0 || !openKey (path(), key))
        return false;
    uint8_t data[4] = {};
    DWORD type = 0, size = sizeof (data);
    LONG r = RegQueryValueExA (key, name, nullptr, &type, data, &size);
    RegCloseKey (key);
    // Type and size are checked before out changes, so a failed read leaves the fallback in place.
    // Bytes 2A 01 00 00 then give 298.
    if (r != 0 || type != REG_DWORD || size != 4)
        return false;
    *out = int32_t (uint32_t (data[0]) | uint32_t (data[1]) << 8 | uint32_t (data[2]) << 16 | uint32_t (data[3]) << 24);
    return true;
}

// The fallback is used for an empty path alone. On the other failures out keeps its content, so
// the caller should preset it.
bool AsioRegistry::readString (const char* name, QVString& out, const char* fallback) const
{
    if (*path() == 0)
    {
        out.assign (fallback ? fallback : "");
        return false;
    }
    HKEY key = nullptr;
    if (!openKey (path(), key))
        return false;
    // One spare byte so that a text stored without its zero still ends.
    char data[kMaxTextBytes + 1] = {};
    DWORD type = 0, size = kMaxTextBytes;
    LONG r = RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<BYTE*> (data), &size);
    RegCloseKey (key);
    if (r != 0 || type != REG_BINARY || size > kMaxTextBytes)
        return false;
    data[size] = 0;
    out.assign (data);
    return true;
}

bool AsioRegistry::writeDword (const char* name, int32_t value) const
{
    HKEY key = nullptr;
    if (*path() == 0 || !openOrCreateKey (path(), key))
        return false;
    uint32_t v = uint32_t (value);
    uint8_t data[4] = { uint8_t (v), uint8_t (v >> 8), uint8_t (v >> 16), uint8_t (v >> 24) };
    LONG r = RegSetValueExA (key, name, 0, REG_DWORD, data, 4);
    RegCloseKey (key);
    return r == 0;
}

bool AsioRegistry::writeString (const char* name, const QVString& text) const
{
    HKEY key = nullptr;
    if (*path() == 0 || !openOrCreateKey (path(), key))
        return false;
    const char* t = text.getBuffer() ? text.getBuffer() : "";
    // The ending zero is stored too: "abc" takes 4 bytes. A text above kMaxTextBytes with its zero
    // cannot be read back by readString.
    DWORD size = DWORD (std::strlen (t) + 1);
    LONG r = RegSetValueExA (key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*> (t), size);
    RegCloseKey (key);
    return r == 0;
}

// Gives for example SOFTWARE\ASIO\Zandorix Vessik\Settings. The buffer is static and rewritten by
// each call, so callers neither free it nor rely on an older content.
const char* AsioRegistry::getSettingsKeyPath()
{
    static char buffer[1024];
    std::snprintf (buffer, sizeof (buffer), "%s\\%s\\%s\\Settings", "SOFTWARE", "ASIO", getDriverName());
    return buffer;
}

} // namespace asio_common
