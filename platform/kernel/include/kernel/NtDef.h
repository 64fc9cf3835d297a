// Basic kernel types, status codes and counted strings of the simulated WDM kernel.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOLEAN = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using USHORT = uint16_t;
using SHORT = int16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using LONG64 = int64_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using ULONG64 = uint64_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using SIZE_T = size_t;
using WCHAR = char16_t;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using PSTR = char*;
using PCSTR = const char*;
using PVOID = void*;
using HANDLE = void*;
using PHANDLE = HANDLE*;
using NTSTATUS = int32_t;
using KIRQL = UCHAR;
using PKIRQL = KIRQL*;
using KPRIORITY = LONG;
using ACCESS_MASK = ULONG;
using KPROCESSOR_MODE = CHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr KPROCESSOR_MODE KernelMode = 0;
constexpr KPROCESSOR_MODE UserMode = 1;

// Tests only the sign bit, so 0x00000103 (STATUS_PENDING) passes while warnings such as 0x80000005
// (STATUS_BUFFER_OVERFLOW) fail just as 0xC0000001 does.
constexpr bool NT_SUCCESS (NTSTATUS s) { return s >= 0; }

// The cast is needed because codes with the top bit set exceed int32_t: 0xC0000001 becomes
// -1073741823, which is what makes NT_SUCCESS reject it.
constexpr NTSTATUS ntStatus (uint32_t v) { return static_cast<NTSTATUS> (v); }
constexpr NTSTATUS STATUS_SUCCESS = 0;
// Shares the value 0 with STATUS_SUCCESS and STATUS_WAIT_0, so a comparison cannot tell them apart
// and a switch cannot list two of them.
constexpr NTSTATUS STATUS_CONTINUE_COMPLETION = 0;
constexpr NTSTATUS STATUS_WAIT_0 = 0;
constexpr NTSTATUS STATUS_USER_APC = ntStatus (0x000000C0);
constexpr NTSTATUS STATUS_ALERTED = ntStatus (0x00000101);
constexpr NTSTATUS STATUS_TIMEOUT = ntStatus (0x00000102);
// Counts as success for NT_SUCCESS, so code that must know whether the work has finished has to
// compare with it explicitly.
constexpr NTSTATUS STATUS_PENDING = ntStatus (0x00000103);
constexpr NTSTATUS STATUS_BUFFER_OVERFLOW = ntStatus (0x80000005);
constexpr NTSTATUS STATUS_NO_MORE_FILES = ntStatus (0x80000006);
constexpr NTSTATUS STATUS_DEVICE_BUSY = ntStatus (0x80000011);
constexpr NTSTATUS STATUS_NO_MORE_ENTRIES = ntStatus (0x8000001A);
constexpr NTSTATUS STATUS_UNSUCCESSFUL = ntStatus (0xC0000001);
constexpr NTSTATUS STATUS_NOT_IMPLEMENTED = ntStatus (0xC0000002);
constexpr NTSTATUS STATUS_ACCESS_VIOLATION = ntStatus (0xC0000005);
constexpr NTSTATUS STATUS_INVALID_HANDLE = ntStatus (0xC0000008);
constexpr NTSTATUS STATUS_INVALID_PARAMETER = ntStatus (0xC000000D);
constexpr NTSTATUS STATUS_INVALID_PARAMETER_3 = ntStatus (0xC00000F1);
constexpr NTSTATUS STATUS_NO_SUCH_DEVICE = ntStatus (0xC000000E);
constexpr NTSTATUS STATUS_NO_SUCH_FILE = ntStatus (0xC000000F);
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = ntStatus (0xC0000010);
constexpr NTSTATUS STATUS_END_OF_FILE = ntStatus (0xC0000011);
constexpr NTSTATUS STATUS_MORE_PROCESSING_REQUIRED = ntStatus (0xC0000016);
constexpr NTSTATUS STATUS_NO_MEMORY = ntStatus (0xC0000017);
constexpr NTSTATUS STATUS_CONFLICTING_ADDRESSES = ntStatus (0xC0000018);
constexpr NTSTATUS STATUS_ACCESS_DENIED = ntStatus (0xC0000022);
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = ntStatus (0xC0000023);
constexpr NTSTATUS STATUS_OBJECT_TYPE_MISMATCH = ntStatus (0xC0000024);
constexpr NTSTATUS STATUS_OBJECT_NAME_INVALID = ntStatus (0xC0000033);
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = ntStatus (0xC0000034);
constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = ntStatus (0xC0000035);
constexpr NTSTATUS STATUS_OBJECT_PATH_NOT_FOUND = ntStatus (0xC000003A);
constexpr NTSTATUS STATUS_MUTANT_NOT_OWNED = ntStatus (0xC0000046);
constexpr NTSTATUS STATUS_SEMAPHORE_LIMIT_EXCEEDED = ntStatus (0xC0000047);
constexpr NTSTATUS STATUS_DELETE_PENDING = ntStatus (0xC0000056);
constexpr NTSTATUS STATUS_INSUFFICIENT_RESOURCES = ntStatus (0xC000009A);
constexpr NTSTATUS STATUS_DEVICE_DATA_ERROR = ntStatus (0xC000009C);
constexpr NTSTATUS STATUS_DEVICE_NOT_CONNECTED = ntStatus (0xC000009D);
constexpr NTSTATUS STATUS_NOT_SUPPORTED = ntStatus (0xC00000BB);
constexpr NTSTATUS STATUS_INVALID_PARAMETER_2 = ntStatus (0xC00000F0);
constexpr NTSTATUS STATUS_CANCELLED = ntStatus (0xC0000120);
constexpr NTSTATUS STATUS_CANNOT_DELETE = ntStatus (0xC0000121);
constexpr NTSTATUS STATUS_INVALID_LEVEL = ntStatus (0xC0000148);
constexpr NTSTATUS STATUS_KEY_DELETED = ntStatus (0xC000017C);
constexpr NTSTATUS STATUS_TOO_MANY_OPENED_FILES = ntStatus (0xC000011F);
constexpr NTSTATUS STATUS_DEVICE_CONFIGURATION_ERROR = ntStatus (0xC0000182);
constexpr NTSTATUS STATUS_INVALID_DEVICE_STATE = ntStatus (0xC0000184);
constexpr NTSTATUS STATUS_DEVICE_REMOVED = ntStatus (0xC00002B6);

// Both views share the same eight bytes; LowPart comes first, which matches the low half of
// QuadPart on a little-endian host.
union LARGE_INTEGER
{
    struct
    {
        ULONG LowPart;
        // Signed, as it carries the sign of QuadPart: -1 there reads as LowPart 0xFFFFFFFF and
        // HighPart -1.
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;

union ULARGE_INTEGER
{
    struct
    {
        ULONG LowPart;
        ULONG HighPart;
    } u;
    ULONGLONG QuadPart;
};

// Counted strings; Length and MaximumLength are in bytes.
struct UNICODE_STRING
{
    // Three WCHARs give a Length of 6, so divide by sizeof (WCHAR) before using it as an index or
    // character count.
    USHORT Length;
    USHORT MaximumLength;
    PWSTR Buffer;
};
using PUNICODE_STRING = UNICODE_STRING*;
using PCUNICODE_STRING = const UNICODE_STRING*;

struct ANSI_STRING
{
    USHORT Length;
    USHORT MaximumLength;
    PSTR Buffer;
};
using PANSI_STRING = ANSI_STRING*;

struct SINGLE_LIST_ENTRY
{
    SINGLE_LIST_ENTRY* Next;
};

// A link embedded in a larger record, and also the list head. The list is circular, so its ends
// meet at the head and no link is null.
struct LIST_ENTRY
{
    LIST_ENTRY* Flink;
    LIST_ENTRY* Blink;
};
using PLIST_ENTRY = LIST_ENTRY*;

// Must run before any other list routine, since they follow the head's links without null checks.
inline void InitializeListHead (PLIST_ENTRY head) { head->Flink = head->Blink = head; }
inline bool IsListEmpty (const LIST_ENTRY* head) { return head->Flink == head; }
inline void InsertTailList (PLIST_ENTRY head, PLIST_ENTRY e)
{
    e->Flink = head;
    e->Blink = head->Blink;
    // The old tail has to be reached through head->Blink before the next line overwrites it. On an
    // empty list that tail is the head itself, so its Flink becomes e.
    head->Blink->Flink = e;
    head->Blink = e;
}
inline void InsertHeadList (PLIST_ENTRY head, PLIST_ENTRY e)
{
    e->Blink = head;
    e->Flink = head->Flink;
    // Uses the old first entry before head->Flink is replaced; on an empty list this sets the
    // head's own Blink.
    head->Flink->Blink = e;
    head->Flink = e;
}
// Returns true when the list is left empty: removing the sole entry finds the head on both sides,
// while removing A from head, A, B finds B and the head. The entry keeps its stale links, so
// removing it again would write through them.
inline bool RemoveEntryList (PLIST_ENTRY e)
{
    PLIST_ENTRY f = e->Flink, b = e->Blink;
    b->Flink = f;
    f->Blink = b;
    return f == b;
}
// On an empty list this returns the head itself, not null, so check IsListEmpty first.
inline PLIST_ENTRY RemoveHeadList (PLIST_ENTRY head)
{
    PLIST_ENTRY e = head->Flink;
    RemoveEntryList (e);
    return e;
}

// Steps back from an embedded field to its record: with the field at offset 16, address 0x1010
// yields 0x1000. The address must really be that field of such a record; a bare list head gives a
// meaningless pointer.
#define CONTAINING_RECORD(address, type, field) (reinterpret_cast<type*> (reinterpret_cast<char*> (address) - offsetof (type, field)))

// A pool tag from its four characters as they read in memory: poolTag("Zqcr").
constexpr ULONG poolTag (const char (&t)[5])
{
    // The first character lands in the lowest byte, so "Zqcr" gives 0x7263715A. Going through
    // uint8_t keeps a character above 0x7F from sign-extending over the other bytes.
    return ULONG (uint8_t (t[0])) | ULONG (uint8_t (t[1])) << 8 | ULONG (uint8_t (t[2])) << 16 | ULONG (uint8_t (t[3])) << 24;
}
