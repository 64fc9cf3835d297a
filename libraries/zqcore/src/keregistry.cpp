#include "zqcore/keregistry.h"

#include "zqcore/corestring.h"
#include "zqcore/keutil.h"

namespace
{

constexpr ULONG kAbsolute = RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL;

template <typename T>
NTSTATUS queryDirect (PCWSTR path, PCWSTR valueName, ULONG type, T* result, T defaultValue)
{
    KeUnicodeString p (512);
    p.assign (path);
    RTL_QUERY_REGISTRY_TABLE table[2] = {};
    table[0].Flags = RTL_QUERY_REGISTRY_DIRECT;
    table[0].Name = const_cast<PWSTR> (valueName);
    table[0].EntryContext = result;
    table[0].DefaultType = type;
    table[0].DefaultData = &defaultValue;
    table[0].DefaultLength = sizeof (T);
    *result = defaultValue;
    return RtlQueryRegistryValues (kAbsolute, p.buffer(), table, nullptr, nullptr);
}

} // namespace

int32_t registryGetLong (PCWSTR path, PCWSTR valueName, int32_t defaultValue)
{
    int32_t result = defaultValue;
    if (!NT_SUCCESS (queryDirect (path, valueName, REG_DWORD, &result, defaultValue)))
    {
        result = defaultValue;
        DbgPrint ("WARNING registryGetLong failed %ws %ws default:%d\n", path, valueName, defaultValue);
    }
    return result;
}

uint64_t registryGetQWord (PCWSTR path, PCWSTR valueName, uint64_t defaultValue)
{
    uint64_t result = defaultValue;
    if (!NT_SUCCESS (queryDirect (path, valueName, REG_QWORD, &result, defaultValue)))
    {
        result = defaultValue;
        DbgPrint ("WARNING registryGetQWord failed %ws %ws default:%d\n", path, valueName, int32_t (defaultValue));
    }
    return result;
}

NTSTATUS registryQueryBinaryRoutine (PWSTR valueName, ULONG valueType, PVOID valueData, ULONG valueLength, PVOID wantedLength,
                                     PVOID destination)
{
    if (!destination)
        return STATUS_INVALID_PARAMETER;
    auto wanted = ULONG (reinterpret_cast<uintptr_t> (wantedLength));
    DbgPrint ("reg_query_binary dest:%p max:%d\n", destination, int32_t (wanted));
    if (!valueData || valueLength != wanted || valueType != REG_BINARY)
    {
        DbgPrint ("reg_query_binary %ws %d %p %d %p %p\n", valueName, int32_t (valueType), valueData, int32_t (valueLength), wantedLength,
                  destination);
        return STATUS_OBJECT_TYPE_MISMATCH;
    }
    Core::memCopy (destination, valueData, valueLength);
    return STATUS_SUCCESS;
}

bool registryReadBinary (PCWSTR path, PCWSTR valueName, void* destination, int32_t length)
{
    KeUnicodeString p (512);
    p.assign (path);
    RTL_QUERY_REGISTRY_TABLE table[2] = {};
    table[0].QueryRoutine = registryQueryBinaryRoutine;
    table[0].Name = const_cast<PWSTR> (valueName);
    table[0].EntryContext = destination;
    table[0].DefaultType = REG_BINARY;
    NTSTATUS s = length < 0 ? STATUS_INVALID_PARAMETER
                            : RtlQueryRegistryValues (kAbsolute, p.buffer(), table, reinterpret_cast<PVOID> (uintptr_t (uint32_t (length))),
                                                      nullptr);
    if (!NT_SUCCESS (s))
    {
        DbgPrint ("WARNING registryReadBinary failed %ws %ws status:%08X\n", path, valueName, s);
        return false;
    }
    DbgPrint ("registryReadBinary status:%08X\n", s);
    return true;
}

void registrySetLong (PCWSTR path, PCWSTR valueName, int32_t value)
{
    NTSTATUS s = RtlWriteRegistryValue (kAbsolute, path, valueName, REG_DWORD, &value, sizeof value);
    if (!NT_SUCCESS (s))
        DbgPrint ("WARNING registrySetLong failed %ws %ws value:%d error:%08X\n", path, valueName, value, s);
}

void registrySetQuad (PCWSTR path, PCWSTR valueName, int64_t value)
{
    NTSTATUS s = RtlWriteRegistryValue (kAbsolute, path, valueName, REG_QWORD, &value, sizeof value);
    if (!NT_SUCCESS (s))
        DbgPrint ("WARNING registrySetQuad failed %ws %ws value:%I64d error:%08X\n", path, valueName, value, s);
}

bool registrySetString (PCWSTR path, PCWSTR valueName, const char* text)
{
    if (!text)
        return false;
    uint64_t n = Core::strLen (text);
    auto* wide = static_cast<char16_t*> (Core::memAlloc ((n + 1) * 2));
    if (!wide)
        return false;
    for (uint64_t i = 0; i < n; ++i)
        wide[i] = char16_t (static_cast<unsigned char> (text[i]));
    wide[n] = 0;
    NTSTATUS s = RtlWriteRegistryValue (kAbsolute, path, valueName, REG_SZ, wide, ULONG ((n + 1) * 2));
    Core::memFree (wide);
    if (!NT_SUCCESS (s))
    {
        DbgPrint ("WARNING registrySetString failed %ws %ws string:%s error:%08X\n", path, valueName, text, s);
        return false;
    }
    return true;
}

void registryWriteBinary (PCWSTR path, PCWSTR valueName, const void* data, int32_t length)
{
    NTSTATUS s = length < 0 ? STATUS_INVALID_PARAMETER
                            : RtlWriteRegistryValue (kAbsolute, path, valueName, REG_BINARY, const_cast<void*> (data), ULONG (length));
    if (NT_SUCCESS (s))
        return;
    DbgPrint ("WARNING registryWriteBinary failed %ws %ws len:%d error:%08X\n", path, valueName, length, s);
    if (s == STATUS_INVALID_PARAMETER)
        DbgPrint ("...RegValue not written - STATUS_INVALID_PARAMETER\n");
    else if (s == STATUS_OBJECT_NAME_NOT_FOUND)
        DbgPrint ("...RegValue not written - STATUS_OBJECT_NAME_NOT_FOUND\n");
    else
        DbgPrint ("...RegValue not written\n");
}

void registryDeleteTree (PCWSTR path)
{
    UNICODE_STRING name;
    RtlInitUnicodeString (&name, path);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes (&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    HANDLE key = nullptr;
    if (!NT_SUCCESS (ZwOpenKey (&key, KEY_ALL_ACCESS, &attributes)))
        return;
    alignas (8) uint8_t info[536];
    ULONG count = 0;
    for (;;)
    {
        Core::memZero (info, sizeof info);
        ULONG length = 0;
        NTSTATUS s = ZwEnumerateKey (key, count, KeyBasicInformation, info, sizeof info, &length);
        if (!NT_SUCCESS (s) || length > 535)
            break;
        ++count;
    }
    for (ULONG i = count; i-- > 0;)
    {
        Core::memZero (info, sizeof info);
        ULONG length = 0;
        if (!NT_SUCCESS (ZwEnumerateKey (key, i, KeyBasicInformation, info, sizeof info, &length)) || length >= 536)
            continue;
        auto* basic = reinterpret_cast<KEY_BASIC_INFORMATION*> (info);
        KeUnicodeString sub (1020); // 2048 bytes
        sub.assign (path);
        UNICODE_STRING child { USHORT (basic->NameLength), USHORT (basic->NameLength), basic->Name };
        if (!sub.buffer() || !NT_SUCCESS (RtlAppendUnicodeToString (sub.get(), u"\\")) ||
            !NT_SUCCESS (RtlAppendUnicodeStringToString (sub.get(), &child)) || sub.length() + 2u > sub.maximumLength())
            continue; // a path that does not fit is skipped
        registryDeleteTree (sub.buffer());
    }
    ZwDeleteKey (key);
    ZwClose (key);
}

const char* keGetPnpCodeText (uint32_t minorCode)
{
    static const char* const kNames[26] = {
        "IRP_MN_START_DEVICE                 ",
        "IRP_MN_QUERY_REMOVE_DEVICE          ",
        "IRP_MN_REMOVE_DEVICE                ",
        "IRP_MN_CANCEL_REMOVE_DEVICE         ",
        "IRP_MN_STOP_DEVICE                  ",
        "IRP_MN_QUERY_STOP_DEVICE            ",
        "IRP_MN_CANCEL_STOP_DEVICE           ",
        "IRP_MN_QUERY_DEVICE_RELATIONS       ",
        "IRP_MN_QUERY_INTERFACE              ",
        "IRP_MN_QUERY_CAPABILITIES           ",
        "IRP_MN_QUERY_RESOURCES              ",
        "IRP_MN_QUERY_RESOURCE_REQUIREMENTS  ",
        "IRP_MN_QUERY_DEVICE_TEXT            ",
        "IRP_MN_FILTER_RESOURCE_REQUIREMENTS ",
        nullptr,
        "IRP_MN_READ_CONFIG                  ",
        "IRP_MN_WRITE_CONFIG                 ",
        "IRP_MN_EJECT                        ",
        "IRP_MN_SET_LOCK                     ",
        "IRP_MN_QUERY_ID                     ",
        "IRP_MN_QUERY_PNP_DEVICE_STATE       ",
        "IRP_MN_QUERY_BUS_INFORMATION        ",
        "IRP_MN_DEVICE_USAGE_NOTIFICATION    ",
        "IRP_MN_SURPRISE_REMOVAL             ",
        "IRP_MN_QUERY_LEGACY_BUS_INFORMATION(0x18) ",
        "IRP_MN_DEVICE_ENUMERATED",
    };
    uint32_t code = minorCode & 0xFF;
    if (code < 26 && kNames[code])
        return kNames[code];
    DbgPrint ("%s unknown pnp code 0x%08X (%d)\n", "keGetPnpCodeText", minorCode, int32_t (minorCode));
    return "Unknown PNP Code";
}
