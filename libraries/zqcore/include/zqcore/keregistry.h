// Registry helpers of the driver: values addressed by an absolute path ("\REGISTRY\Machine\...") and a
// value name; reads fall back to a default, every failure is logged with one warning line. PASSIVE_LEVEL.
// Also the names of Plug and Play minor codes for log lines.
#pragma once

#include "zqcore/core.h"

int32_t registryGetLong (PCWSTR path, PCWSTR valueName, int32_t defaultValue);
uint64_t registryGetQWord (PCWSTR path, PCWSTR valueName, uint64_t defaultValue);
// True when exactly `length` bytes of a REG_BINARY value were copied; the destination is left alone otherwise.
bool registryReadBinary (PCWSTR path, PCWSTR valueName, void* destination, int32_t length);
NTSTATUS registryQueryBinaryRoutine (PWSTR valueName, ULONG valueType, PVOID valueData, ULONG valueLength, PVOID wantedLength,
                                     PVOID destination);
// Writes create a missing last key level of the path.
void registrySetLong (PCWSTR path, PCWSTR valueName, int32_t value);
void registrySetQuad (PCWSTR path, PCWSTR valueName, int64_t value);
bool registrySetString (PCWSTR path, PCWSTR valueName, const char* text);
void registryWriteBinary (PCWSTR path, PCWSTR valueName, const void* data, int32_t length);
// Deletes a key with all its subkeys; a key that cannot be opened is left alone.
void registryDeleteTree (PCWSTR path);

const char* keGetPnpCodeText (uint32_t minorCode);
