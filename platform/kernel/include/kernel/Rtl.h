// Runtime routines of the simulated WDM kernel: counted strings and the table-driven registry calls.
#pragma once

#include "kernel/NtDef.h"

void RtlInitUnicodeString (PUNICODE_STRING destination, PCWSTR source);
void RtlInitAnsiString (PANSI_STRING destination, PCSTR source);
void RtlCopyUnicodeString (PUNICODE_STRING destination, PCUNICODE_STRING source);
// Appends refuse with STATUS_BUFFER_TOO_SMALL and leave the destination unchanged when the text does not fit.
NTSTATUS RtlAppendUnicodeToString (PUNICODE_STRING destination, PCWSTR source);
NTSTATUS RtlAppendUnicodeStringToString (PUNICODE_STRING destination, PCUNICODE_STRING source);
NTSTATUS RtlIntegerToUnicodeString (ULONG value, ULONG base, PUNICODE_STRING string);
LONG RtlCompareUnicodeString (PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive);
// Characters above 0xFF become '?'. With allocate the buffer comes from the pool (free with the Free routines).
NTSTATUS RtlUnicodeStringToAnsiString (PANSI_STRING destination, PCUNICODE_STRING source, BOOLEAN allocate);
NTSTATUS RtlAnsiStringToUnicodeString (PUNICODE_STRING destination, const ANSI_STRING* source, BOOLEAN allocate);
void RtlFreeUnicodeString (PUNICODE_STRING string);
void RtlFreeAnsiString (PANSI_STRING string);

inline void RtlCopyMemory (void* d, const void* s, SIZE_T n) { __builtin_memcpy (d, s, n); }
inline void RtlMoveMemory (void* d, const void* s, SIZE_T n) { __builtin_memmove (d, s, n); }
inline void RtlZeroMemory (void* d, SIZE_T n) { __builtin_memset (d, 0, n); }
inline void RtlFillMemory (void* d, SIZE_T n, UCHAR v) { __builtin_memset (d, v, n); }

// Registry value types.
constexpr ULONG REG_NONE = 0;
constexpr ULONG REG_SZ = 1;
constexpr ULONG REG_EXPAND_SZ = 2;
constexpr ULONG REG_BINARY = 3;
constexpr ULONG REG_DWORD = 4;
constexpr ULONG REG_MULTI_SZ = 7;
constexpr ULONG REG_QWORD = 11;

constexpr ULONG RTL_REGISTRY_ABSOLUTE = 0;
constexpr ULONG RTL_REGISTRY_SERVICES = 1;
constexpr ULONG RTL_REGISTRY_HANDLE = 0x40000000;
constexpr ULONG RTL_REGISTRY_OPTIONAL = 0x80000000;

constexpr ULONG RTL_QUERY_REGISTRY_SUBKEY = 0x00000001;
constexpr ULONG RTL_QUERY_REGISTRY_TOPKEY = 0x00000002;
constexpr ULONG RTL_QUERY_REGISTRY_REQUIRED = 0x00000004;
constexpr ULONG RTL_QUERY_REGISTRY_NOVALUE = 0x00000008;
constexpr ULONG RTL_QUERY_REGISTRY_NOEXPAND = 0x00000010;
constexpr ULONG RTL_QUERY_REGISTRY_DIRECT = 0x00000020;
constexpr ULONG RTL_QUERY_REGISTRY_DELETE = 0x00000040;

using PRTL_QUERY_REGISTRY_ROUTINE = NTSTATUS (*) (PWSTR valueName, ULONG valueType, PVOID valueData, ULONG valueLength, PVOID context,
                                                  PVOID entryContext);

struct RTL_QUERY_REGISTRY_TABLE
{
    PRTL_QUERY_REGISTRY_ROUTINE QueryRoutine;
    ULONG Flags;
    PWSTR Name;
    PVOID EntryContext;
    ULONG DefaultType;
    PVOID DefaultData;
    ULONG DefaultLength;
};
using PRTL_QUERY_REGISTRY_TABLE = RTL_QUERY_REGISTRY_TABLE*;

// Absolute paths start with "\REGISTRY\Machine" or "\REGISTRY\User". Direct entries store REG_DWORD
// in a ULONG, REG_QWORD in a ULONGLONG, strings in a UNICODE_STRING and other types in a buffer whose
// first LONG holds minus its size. A missing value takes the entry's default when it has a type, else
// fails a required entry and is skipped otherwise; a missing key fails the query.
NTSTATUS RtlQueryRegistryValues (ULONG relativeTo, PCWSTR path, PRTL_QUERY_REGISTRY_TABLE table, PVOID context, PVOID environment);
// Opens the key, creating its last level when the parent exists, and writes the value.
NTSTATUS RtlWriteRegistryValue (ULONG relativeTo, PCWSTR path, PCWSTR valueName, ULONG valueType, PVOID valueData, ULONG valueLength);
NTSTATUS RtlDeleteRegistryValue (ULONG relativeTo, PCWSTR path, PCWSTR valueName);
NTSTATUS RtlCheckRegistryKey (ULONG relativeTo, PCWSTR path);
