// The kernel's registry calls over the shared registry store. "\REGISTRY\Machine" is the local
// machine hive and "\REGISTRY\User" the users hive.
#include "Internal.h"

#include "win32/Registry.h"
#include "win32/AsciiCase.h"

#include <cstring>

namespace
{

using win32::Hive;
using win32::RegistryStore;
using win32::RegistryValue;

struct KeyObject
{
    Hive hive;
    std::string path;
};

std::string folded (std::string s) { return win32::asciiLower (std::move (s)); }

// Splits an absolute path into hive and path below it.
bool resolveAbsolute (const std::string& absolute, Hive* hive, std::string* path)
{
    std::string p = absolute;
    while (!p.empty() && p.back() == '\\')
        p.pop_back();
    std::string f = folded (p);
    struct Root
    {
        const char* prefix;
        Hive hive;
    } roots[] = { { "\\registry\\machine", Hive::LocalMachine }, { "\\registry\\user", Hive::Users } };
    for (const Root& r : roots)
    {
        size_t n = std::strlen (r.prefix);
        if (f.compare (0, n, r.prefix) == 0 && (f.size() == n || f[n] == '\\'))
        {
            *hive = r.hive;
            *path = f.size() == n ? std::string() : p.substr (n + 1);
            std::vector<std::string> names;
            return win32::splitRegistryPath (*path, names);
        }
    }
    return false;
}

std::string narrow (PCUNICODE_STRING s)
{
    if (!s || !s->Buffer)
        return {};
    return kernel::sim::toUtf8 (s->Buffer, s->Length / 2);
}

KeyObject* keyOf (HANDLE handle, NTSTATUS* status)
{
    PVOID object = nullptr;
    NTSTATUS s = ObReferenceObjectByHandle (handle, 0, *CmKeyObjectType, KernelMode, &object, nullptr);
    if (!NT_SUCCESS (s))
    {
        *status = s == STATUS_OBJECT_TYPE_MISMATCH ? STATUS_OBJECT_TYPE_MISMATCH : STATUS_INVALID_HANDLE;
        return nullptr;
    }
    ObfDereferenceObject (object); // the handle keeps it alive
    *status = STATUS_SUCCESS;
    return static_cast<KeyObject*> (object);
}

NTSTATUS resolveAttributes (POBJECT_ATTRIBUTES a, Hive* hive, std::string* path)
{
    if (!a || !a->ObjectName)
        return STATUS_INVALID_PARAMETER;
    std::string name = narrow (a->ObjectName);
    if (a->RootDirectory)
    {
        NTSTATUS s;
        KeyObject* root = keyOf (a->RootDirectory, &s);
        if (!root)
            return s;
        while (!name.empty() && name.front() == '\\')
            name.erase (0, 1);
        *hive = root->hive;
        *path = root->path.empty() ? name : (name.empty() ? root->path : root->path + "\\" + name);
        std::vector<std::string> names;
        return win32::splitRegistryPath (*path, names) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_INVALID;
    }
    return resolveAbsolute (name, hive, path) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_INVALID;
}

HANDLE newKeyHandle (Hive hive, const std::string& path, ULONG attributes)
{
    auto* key = new KeyObject { hive, path };
    kernel::detail::registerObject (key, *CmKeyObjectType, 1, [] (void* b) { delete static_cast<KeyObject*> (b); });
    return kernel::detail::createHandle (key, (attributes & OBJ_KERNEL_HANDLE) != 0);
}

NTSTATUS storeStatus (RegistryStore::Result r)
{
    switch (r)
    {
        case RegistryStore::Result::Ok: return STATUS_SUCCESS;
        case RegistryStore::Result::NotFound:
        case RegistryStore::Result::ParentMissing: return STATUS_OBJECT_NAME_NOT_FOUND;
        case RegistryStore::Result::HasSubkeys: return STATUS_CANNOT_DELETE;
        case RegistryStore::Result::BadName: return STATUS_OBJECT_NAME_INVALID;
        case RegistryStore::Result::IoError: return STATUS_INSUFFICIENT_RESOURCES;
    }
    return STATUS_UNSUCCESSFUL;
}

bool passiveOnly (const char* routine)
{
    if (KeGetCurrentIrql() == PASSIVE_LEVEL)
        return true;
    kernel::detail::bugCheck ("IRQL_NOT_LESS_OR_EQUAL %s at IRQL %u", routine, KeGetCurrentIrql());
    return false;
}

} // namespace

NTSTATUS ZwOpenKey (PHANDLE keyHandle, ACCESS_MASK, POBJECT_ATTRIBUTES attributes)
{
    if (!keyHandle || !passiveOnly ("ZwOpenKey"))
        return STATUS_INVALID_PARAMETER;
    *keyHandle = nullptr;
    Hive hive;
    std::string path;
    NTSTATUS s = resolveAttributes (attributes, &hive, &path);
    if (!NT_SUCCESS (s))
        return s;
    if (!RegistryStore::shared().keyExists (hive, path))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    *keyHandle = newKeyHandle (hive, path, attributes->Attributes);
    return STATUS_SUCCESS;
}

NTSTATUS ZwCreateKey (PHANDLE keyHandle, ACCESS_MASK, POBJECT_ATTRIBUTES attributes, ULONG, PUNICODE_STRING, ULONG, ULONG* disposition)
{
    if (!keyHandle || !passiveOnly ("ZwCreateKey"))
        return STATUS_INVALID_PARAMETER;
    *keyHandle = nullptr;
    Hive hive;
    std::string path;
    NTSTATUS s = resolveAttributes (attributes, &hive, &path);
    if (!NT_SUCCESS (s))
        return s;
    bool created = false;
    s = storeStatus (RegistryStore::shared().createKey (hive, path, false, &created));
    if (!NT_SUCCESS (s))
        return s;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *keyHandle = newKeyHandle (hive, path, attributes->Attributes);
    return STATUS_SUCCESS;
}

NTSTATUS ZwDeleteKey (HANDLE keyHandle)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    if (key->path.empty())
        return STATUS_CANNOT_DELETE;
    RegistryStore::Result r = RegistryStore::shared().deleteKey (key->hive, key->path);
    return r == RegistryStore::Result::NotFound ? STATUS_KEY_DELETED : storeStatus (r);
}

NTSTATUS ZwSetValueKey (HANDLE keyHandle, PUNICODE_STRING valueName, ULONG, ULONG type, PVOID data, ULONG dataSize)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    if (!data && dataSize)
        return STATUS_INVALID_PARAMETER;
    RegistryValue v { narrow (valueName), type, {} };
    if (dataSize)
        v.data.assign (static_cast<uint8_t*> (data), static_cast<uint8_t*> (data) + dataSize);
    RegistryStore::Result r = RegistryStore::shared().setValue (key->hive, key->path, v);
    return r == RegistryStore::Result::NotFound ? STATUS_KEY_DELETED : storeStatus (r);
}

NTSTATUS ZwDeleteValueKey (HANDLE keyHandle, PUNICODE_STRING valueName)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    return storeStatus (RegistryStore::shared().deleteValue (key->hive, key->path, narrow (valueName)));
}

namespace
{

// Fills a fixed header followed by a variable tail: the header must fit, the tail may be cut.
NTSTATUS fillInfo (PVOID info, ULONG length, ULONG* resultLength, const void* header, ULONG headerSize, const void* tail, ULONG tailSize)
{
    ULONG needed = headerSize + tailSize;
    if (resultLength)
        *resultLength = needed;
    if (length < headerSize || !info)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy (info, header, headerSize);
    ULONG room = length - headerSize;
    if (tailSize)
        std::memcpy (static_cast<char*> (info) + headerSize, tail, std::min (room, tailSize));
    return room < tailSize ? STATUS_BUFFER_OVERFLOW : STATUS_SUCCESS;
}

NTSTATUS valueInfo (const RegistryValue& v, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info, ULONG length, ULONG* resultLength)
{
    if (infoClass == KeyValuePartialInformation)
    {
        KEY_VALUE_PARTIAL_INFORMATION h { 0, v.type, ULONG (v.data.size()), { 0 } };
        return fillInfo (info, length, resultLength, &h, offsetof (KEY_VALUE_PARTIAL_INFORMATION, Data), v.data.data(),
                         ULONG (v.data.size()));
    }
    if (infoClass == KeyValueBasicInformation)
    {
        std::u16string name = kernel::sim::toUtf16 (v.name);
        KEY_VALUE_BASIC_INFORMATION h { 0, v.type, ULONG (name.size() * 2), { 0 } };
        return fillInfo (info, length, resultLength, &h, offsetof (KEY_VALUE_BASIC_INFORMATION, Name), name.data(),
                         ULONG (name.size() * 2));
    }
    return STATUS_INVALID_PARAMETER;
}

} // namespace

NTSTATUS ZwQueryValueKey (HANDLE keyHandle, PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info, ULONG length,
                          ULONG* resultLength)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    RegistryValue v;
    RegistryStore::Result r = RegistryStore::shared().getValue (key->hive, key->path, narrow (valueName), v);
    if (r != RegistryStore::Result::Ok)
        return storeStatus (r);
    return valueInfo (v, infoClass, info, length, resultLength);
}

NTSTATUS ZwEnumerateKey (HANDLE keyHandle, ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID info, ULONG length, ULONG* resultLength)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    if (infoClass != KeyBasicInformation)
        return STATUS_INVALID_PARAMETER;
    std::vector<std::string> names;
    RegistryStore::Result r = RegistryStore::shared().subkeys (key->hive, key->path, names);
    if (r != RegistryStore::Result::Ok)
        return r == RegistryStore::Result::NotFound ? STATUS_KEY_DELETED : storeStatus (r);
    if (index >= names.size())
        return STATUS_NO_MORE_ENTRIES;
    std::u16string name = kernel::sim::toUtf16 (names[index]);
    KEY_BASIC_INFORMATION h {};
    KeQuerySystemTime (&h.LastWriteTime);
    h.NameLength = ULONG (name.size() * 2);
    return fillInfo (info, length, resultLength, &h, offsetof (KEY_BASIC_INFORMATION, Name), name.data(), h.NameLength);
}

NTSTATUS ZwEnumerateValueKey (HANDLE keyHandle, ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info, ULONG length,
                              ULONG* resultLength)
{
    NTSTATUS s;
    KeyObject* key = keyOf (keyHandle, &s);
    if (!key)
        return s;
    std::vector<RegistryValue> values;
    RegistryStore::Result r = RegistryStore::shared().values (key->hive, key->path, values);
    if (r != RegistryStore::Result::Ok)
        return storeStatus (r);
    if (index >= values.size())
        return STATUS_NO_MORE_ENTRIES;
    return valueInfo (values[index], infoClass, info, length, resultLength);
}

// Table-driven queries and writes ---------------------------------------------------------------
namespace
{

NTSTATUS resolveRelative (ULONG relativeTo, PCWSTR path, Hive* hive, std::string* out)
{
    ULONG base = relativeTo & ~RTL_REGISTRY_OPTIONAL;
    if (base == RTL_REGISTRY_HANDLE)
    {
        NTSTATUS s;
        KeyObject* key = keyOf (reinterpret_cast<HANDLE> (const_cast<WCHAR*> (path)), &s);
        if (!key)
            return s;
        *hive = key->hive;
        *out = key->path;
        return STATUS_SUCCESS;
    }
    if (!path)
        return STATUS_INVALID_PARAMETER;
    std::string p = kernel::sim::toUtf8 (path);
    if (base == RTL_REGISTRY_SERVICES)
        p = "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\" + p;
    else if (base != RTL_REGISTRY_ABSOLUTE)
        return STATUS_INVALID_PARAMETER;
    return resolveAbsolute (p, hive, out) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_INVALID;
}

bool isStringType (ULONG t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

NTSTATUS storeDirect (PVOID entryContext, ULONG type, const uint8_t* data, ULONG length)
{
    if (!entryContext)
        return STATUS_INVALID_PARAMETER;
    if (isStringType (type))
    {
        auto* u = static_cast<PUNICODE_STRING> (entryContext);
        ULONG chars = length / 2;
        while (chars > 0 && data[2 * (chars - 1)] == 0 && data[2 * (chars - 1) + 1] == 0)
            --chars;
        ULONG bytes = chars * 2;
        if (!u->Buffer)
        {
            if (bytes + 2 > 0xFFFF)
                return STATUS_BUFFER_TOO_SMALL;
            u->Buffer = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, bytes + 2, poolTag ("RtlQ")));
            if (!u->Buffer)
                return STATUS_NO_MEMORY;
            u->MaximumLength = USHORT (bytes + 2);
        }
        else if (bytes + 2 > u->MaximumLength)
        {
            return STATUS_BUFFER_TOO_SMALL;
        }
        std::memcpy (u->Buffer, data, bytes);
        u->Buffer[chars] = 0;
        u->Length = USHORT (bytes);
        return STATUS_SUCCESS;
    }
    if (type == REG_QWORD && length == 8)
    {
        std::memcpy (entryContext, data, 8);
        return STATUS_SUCCESS;
    }
    if (length <= sizeof (ULONG))
    {
        ULONG v = 0;
        std::memcpy (&v, data, length);
        std::memcpy (entryContext, &v, sizeof v);
        return STATUS_SUCCESS;
    }
    LONG size;
    std::memcpy (&size, entryContext, sizeof size);
    if (size >= 0 || ULONG (-int64_t (size)) < length)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy (entryContext, data, length);
    return STATUS_SUCCESS;
}

NTSTATUS deliver (PRTL_QUERY_REGISTRY_TABLE e, PWSTR name, ULONG type, const uint8_t* data, ULONG length, PVOID context)
{
    if (e->Flags & RTL_QUERY_REGISTRY_DIRECT)
    {
        // A value of another type than the entry's default would be stored over a result of the wrong
        // shape: refuse it, the caller then keeps its default.
        if (e->DefaultType != REG_NONE && type != e->DefaultType)
            return STATUS_OBJECT_TYPE_MISMATCH;
        return storeDirect (e->EntryContext, type, data, length);
    }
    if (!e->QueryRoutine)
        return STATUS_INVALID_PARAMETER;
    return e->QueryRoutine (name, type, const_cast<uint8_t*> (data), length, context, e->EntryContext);
}

} // namespace

NTSTATUS RtlQueryRegistryValues (ULONG relativeTo, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table, PVOID context, PVOID)
{
    if (!table || !passiveOnly ("RtlQueryRegistryValues"))
        return STATUS_INVALID_PARAMETER;
    Hive hive;
    std::string base;
    NTSTATUS s = resolveRelative (relativeTo, path, &hive, &base);
    if (!NT_SUCCESS (s))
        return s;
    RegistryStore& store = RegistryStore::shared();
    if (!store.keyExists (hive, base))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    std::string current = base;
    for (PRTL_QUERY_REGISTRY_TABLE e = table; e->QueryRoutine || e->Name; ++e)
    {
        if (e->Flags & RTL_QUERY_REGISTRY_TOPKEY)
            current = base;
        if (e->Flags & RTL_QUERY_REGISTRY_SUBKEY)
        {
            std::string sub = e->Name ? kernel::sim::toUtf8 (e->Name) : std::string();
            current = current.empty() ? sub : current + "\\" + sub;
            if (!store.keyExists (hive, current))
                return STATUS_OBJECT_NAME_NOT_FOUND;
            continue;
        }
        if (!e->Name)
        {
            std::vector<RegistryValue> values;
            store.values (hive, current, values);
            for (const RegistryValue& v : values)
            {
                std::u16string n = kernel::sim::toUtf16 (v.name);
                s = deliver (e, n.data(), v.type, v.data.data(), ULONG (v.data.size()), context);
                if (!NT_SUCCESS (s))
                    return s;
            }
            continue;
        }
        RegistryValue v;
        if (store.getValue (hive, current, kernel::sim::toUtf8 (e->Name), v) == RegistryStore::Result::Ok)
        {
            s = deliver (e, e->Name, v.type, v.data.data(), ULONG (v.data.size()), context);
        }
        else if (e->Flags & RTL_QUERY_REGISTRY_REQUIRED)
        {
            return STATUS_OBJECT_NAME_NOT_FOUND;
        }
        else if (e->DefaultType != REG_NONE)
        {
            ULONG length = e->DefaultLength;
            auto* data = static_cast<const uint8_t*> (e->DefaultData);
            if (isStringType (e->DefaultType) && length == 0 && data)
            {
                auto* w = static_cast<const char16_t*> (e->DefaultData);
                while (w[length / 2])
                    length += 2;
                length += 2;
            }
            s = deliver (e, e->Name, e->DefaultType, data, length, context);
        }
        else
        {
            s = STATUS_SUCCESS;
        }
        if (!NT_SUCCESS (s))
            return s;
    }
    return STATUS_SUCCESS;
}

NTSTATUS RtlWriteRegistryValue (ULONG relativeTo, PCWSTR path, PCWSTR valueName, ULONG valueType, PVOID valueData, ULONG valueLength)
{
    if (!passiveOnly ("RtlWriteRegistryValue"))
        return STATUS_INVALID_PARAMETER;
    if (!valueData && valueLength)
        return STATUS_INVALID_PARAMETER;
    Hive hive;
    std::string key;
    NTSTATUS s = resolveRelative (relativeTo, path, &hive, &key);
    if (!NT_SUCCESS (s))
        return s;
    RegistryStore& store = RegistryStore::shared();
    s = storeStatus (store.createKey (hive, key, false));
    if (!NT_SUCCESS (s))
        return s;
    RegistryValue v { valueName ? kernel::sim::toUtf8 (valueName) : std::string(), valueType, {} };
    if (valueLength)
        v.data.assign (static_cast<uint8_t*> (valueData), static_cast<uint8_t*> (valueData) + valueLength);
    return storeStatus (store.setValue (hive, key, v));
}

NTSTATUS RtlDeleteRegistryValue (ULONG relativeTo, PCWSTR path, PCWSTR valueName)
{
    Hive hive;
    std::string key;
    NTSTATUS s = resolveRelative (relativeTo, path, &hive, &key);
    if (!NT_SUCCESS (s))
        return s;
    return storeStatus (RegistryStore::shared().deleteValue (hive, key, valueName ? kernel::sim::toUtf8 (valueName) : ""));
}

NTSTATUS RtlCheckRegistryKey (ULONG relativeTo, PCWSTR path)
{
    Hive hive;
    std::string key;
    NTSTATUS s = resolveRelative (relativeTo, path, &hive, &key);
    if (!NT_SUCCESS (s))
        return s;
    return RegistryStore::shared().keyExists (hive, key) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}
