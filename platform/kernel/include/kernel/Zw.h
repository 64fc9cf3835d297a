// Registry key calls of the simulated WDM kernel, over the shared registry store.
#pragma once

#include "kernel/Ob.h"

// Declares the calls a driver uses to read and change registry keys and their values. ZwOpenKey
// and ZwCreateKey hand back a handle through their first parameter, and the other calls take that
// handle. The query and enumerate calls take an untyped buffer with its length and an information
// class, so the class passed has to match the struct the caller then reads from the buffer.
constexpr ACCESS_MASK KEY_QUERY_VALUE = 0x0001;
constexpr ACCESS_MASK KEY_SET_VALUE = 0x0002;
constexpr ACCESS_MASK KEY_CREATE_SUB_KEY = 0x0004;
constexpr ACCESS_MASK KEY_ENUMERATE_SUB_KEYS = 0x0008;
// A union of rights: 0x20019 contains KEY_QUERY_VALUE (0x1) and KEY_ENUMERATE_SUB_KEYS (0x8), but
// neither of the bits 0x2 and 0x4 found in KEY_WRITE.
constexpr ACCESS_MASK KEY_READ = 0x20019;
constexpr ACCESS_MASK KEY_WRITE = 0x20006;
constexpr ACCESS_MASK KEY_ALL_ACCESS = 0xF003F;
constexpr ACCESS_MASK DELETE = 0x00010000;

constexpr ULONG REG_OPTION_NON_VOLATILE = 0;
constexpr ULONG REG_CREATED_NEW_KEY = 1;
constexpr ULONG REG_OPENED_EXISTING_KEY = 2;

enum KEY_INFORMATION_CLASS
{
    KeyBasicInformation = 0,
    KeyNodeInformation = 1,
    KeyFullInformation = 2
};
enum KEY_VALUE_INFORMATION_CLASS
{
    KeyValueBasicInformation = 0,
    KeyValueFullInformation = 1,
    KeyValuePartialInformation = 2
};

// Variable-length record: Name is the start of the text, not its full size. NameLength counts
// bytes, so a name of 3 characters has the length 6.
struct KEY_BASIC_INFORMATION
{
    LARGE_INTEGER LastWriteTime;
    ULONG TitleIndex;
    ULONG NameLength; // bytes
    WCHAR Name[1];
};

// Data begins 12 bytes in, after three ULONGs, so a 4-byte value needs a buffer of 12 + 4 = 16
// bytes.
struct KEY_VALUE_PARTIAL_INFORMATION
{
    ULONG TitleIndex;
    ULONG Type;
    ULONG DataLength;
    UCHAR Data[1];
};

struct KEY_VALUE_BASIC_INFORMATION
{
    ULONG TitleIndex;
    ULONG Type;
    ULONG NameLength;
    WCHAR Name[1];
};

NTSTATUS ZwOpenKey (PHANDLE keyHandle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes);
// Creates only the last level: a missing parent gives STATUS_OBJECT_NAME_NOT_FOUND.
NTSTATUS ZwCreateKey (PHANDLE keyHandle, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, ULONG titleIndex, PUNICODE_STRING keyClass,
                      ULONG createOptions, ULONG* disposition);
// Refuses a key that still has subkeys with STATUS_CANNOT_DELETE.
NTSTATUS ZwDeleteKey (HANDLE keyHandle);
NTSTATUS ZwSetValueKey (HANDLE keyHandle, PUNICODE_STRING valueName, ULONG titleIndex, ULONG type, PVOID data, ULONG dataSize);
NTSTATUS ZwQueryValueKey (HANDLE keyHandle, PUNICODE_STRING valueName, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info, ULONG length,
                          ULONG* resultLength);
NTSTATUS ZwDeleteValueKey (HANDLE keyHandle, PUNICODE_STRING valueName);
// Subkeys enumerate in case-insensitive name order.
NTSTATUS ZwEnumerateKey (HANDLE keyHandle, ULONG index, KEY_INFORMATION_CLASS infoClass, PVOID info, ULONG length, ULONG* resultLength);
NTSTATUS ZwEnumerateValueKey (HANDLE keyHandle, ULONG index, KEY_VALUE_INFORMATION_CLASS infoClass, PVOID info, ULONG length,
                              ULONG* resultLength);
