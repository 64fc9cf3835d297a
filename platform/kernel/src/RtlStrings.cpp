// Counted strings.
#include "Internal.h"
#include "win32/AsciiCase.h"

#include <cstring>

namespace
{
constexpr ULONG kStringTag = 0x67727453; // "Strg"

size_t wideLength (PCWSTR s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}
} // namespace

void RtlInitUnicodeString (PUNICODE_STRING d, PCWSTR s)
{
    d->Buffer = const_cast<PWSTR> (s);
    if (!s)
    {
        d->Length = d->MaximumLength = 0;
        return;
    }
    size_t bytes = wideLength (s) * 2;
    if (bytes > 0xFFFC)
        bytes = 0xFFFC;
    d->Length = USHORT (bytes);
    d->MaximumLength = USHORT (bytes + 2);
}

void RtlInitAnsiString (PANSI_STRING d, PCSTR s)
{
    d->Buffer = const_cast<PSTR> (s);
    if (!s)
    {
        d->Length = d->MaximumLength = 0;
        return;
    }
    size_t n = std::strlen (s);
    if (n > 0xFFFE)
        n = 0xFFFE;
    d->Length = USHORT (n);
    d->MaximumLength = USHORT (n + 1);
}

void RtlCopyUnicodeString (PUNICODE_STRING d, PCUNICODE_STRING s)
{
    if (!s || !s->Buffer)
    {
        d->Length = 0;
        return;
    }
    USHORT n = std::min (s->Length, d->MaximumLength);
    std::memcpy (d->Buffer, s->Buffer, n);
    d->Length = n;
    if (n + 2 <= d->MaximumLength)
        d->Buffer[n / 2] = 0;
}

NTSTATUS RtlAppendUnicodeToString (PUNICODE_STRING d, PCWSTR s)
{
    if (!s)
        return STATUS_SUCCESS;
    size_t bytes = wideLength (s) * 2;
    if (d->Length + bytes > d->MaximumLength)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy (reinterpret_cast<char*> (d->Buffer) + d->Length, s, bytes);
    d->Length = USHORT (d->Length + bytes);
    if (d->Length + 2u <= d->MaximumLength)
        d->Buffer[d->Length / 2] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlAppendUnicodeStringToString (PUNICODE_STRING d, PCUNICODE_STRING s)
{
    if (!s || s->Length == 0)
        return STATUS_SUCCESS;
    if (d->Length + size_t (s->Length) > d->MaximumLength)
        return STATUS_BUFFER_TOO_SMALL;
    std::memmove (reinterpret_cast<char*> (d->Buffer) + d->Length, s->Buffer, s->Length);
    d->Length = USHORT (d->Length + s->Length);
    if (d->Length + 2u <= d->MaximumLength)
        d->Buffer[d->Length / 2] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS RtlIntegerToUnicodeString (ULONG value, ULONG base, PUNICODE_STRING string)
{
    if (base == 0)
        base = 10;
    if (base != 2 && base != 8 && base != 10 && base != 16)
        return STATUS_INVALID_PARAMETER;
    char digits[40];
    int n = 0;
    do
    {
        digits[n++] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value);
    size_t bytes = size_t (n) * 2;
    if (bytes + 2 > string->MaximumLength)
        return STATUS_BUFFER_OVERFLOW;
    for (int i = 0; i < n; ++i)
        string->Buffer[i] = char16_t (digits[n - 1 - i]);
    string->Buffer[n] = 0;
    string->Length = USHORT (bytes);
    return STATUS_SUCCESS;
}

LONG RtlCompareUnicodeString (PCUNICODE_STRING a, PCUNICODE_STRING b, BOOLEAN caseInsensitive)
{
    size_t na = a->Length / 2, nb = b->Length / 2;
    for (size_t i = 0; i < na && i < nb; ++i)
    {
        char16_t x = a->Buffer[i], y = b->Buffer[i];
        if (caseInsensitive)
        {
            x = win32::asciiToUpper (x);
            y = win32::asciiToUpper (y);
        }
        if (x != y)
            return LONG (x) - LONG (y);
    }
    return LONG (na) - LONG (nb);
}

NTSTATUS RtlUnicodeStringToAnsiString (PANSI_STRING d, PCUNICODE_STRING s, BOOLEAN allocate)
{
    size_t n = s->Length / 2;
    if (allocate)
    {
        if (n + 1 > 0xFFFF)
            return STATUS_INVALID_PARAMETER;
        d->Buffer = static_cast<PSTR> (ExAllocatePoolWithTag (PagedPool, n + 1, kStringTag));
        if (!d->Buffer)
            return STATUS_NO_MEMORY;
        d->MaximumLength = USHORT (n + 1);
    }
    NTSTATUS status = STATUS_SUCCESS;
    if (n + 1 > d->MaximumLength)
    {
        n = d->MaximumLength ? d->MaximumLength - 1u : 0;
        status = STATUS_BUFFER_OVERFLOW;
    }
    for (size_t i = 0; i < n; ++i)
        d->Buffer[i] = s->Buffer[i] < 0x100 ? char (s->Buffer[i]) : '?';
    if (d->MaximumLength)
        d->Buffer[n] = 0;
    d->Length = USHORT (n);
    return status;
}

NTSTATUS RtlAnsiStringToUnicodeString (PUNICODE_STRING d, const ANSI_STRING* s, BOOLEAN allocate)
{
    size_t n = s->Length;
    if (allocate)
    {
        if ((n + 1) * 2 > 0xFFFF)
            return STATUS_INVALID_PARAMETER;
        d->Buffer = static_cast<PWSTR> (ExAllocatePoolWithTag (PagedPool, (n + 1) * 2, kStringTag));
        if (!d->Buffer)
            return STATUS_NO_MEMORY;
        d->MaximumLength = USHORT ((n + 1) * 2);
    }
    if ((n + 1) * 2 > d->MaximumLength)
        return STATUS_BUFFER_OVERFLOW;
    for (size_t i = 0; i < n; ++i)
        d->Buffer[i] = char16_t (static_cast<unsigned char> (s->Buffer[i]));
    d->Buffer[n] = 0;
    d->Length = USHORT (n * 2);
    return STATUS_SUCCESS;
}

void RtlFreeUnicodeString (PUNICODE_STRING s)
{
    // Frees every string the system hands out (also interface names from IoRegisterDeviceInterface),
    // whatever tag it was allocated with.
    if (s->Buffer)
        ExFreePool (s->Buffer);
    s->Buffer = nullptr;
    s->Length = s->MaximumLength = 0;
}

void RtlFreeAnsiString (PANSI_STRING s)
{
    if (s->Buffer)
        ExFreePoolWithTag (s->Buffer, kStringTag);
    s->Buffer = nullptr;
    s->Length = s->MaximumLength = 0;
}
