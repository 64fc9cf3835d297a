// The shared handle table and the named-mutex backend.
#pragma once

#include "win32/Sync.h"

#include <memory>

namespace win32::sync
{

struct NamedMutexState;

// Named mutex backend (NamedMutex.cpp). open: create (or only open) the shared object; existed tells
// whether it was there already. Null on failure with the last error set.
NamedMutexState* namedMutexOpen (const char* name, bool create, bool* existed);
DWORD namedMutexWait (NamedMutexState* m, DWORD milliseconds);
bool namedMutexRelease (NamedMutexState* m);
void namedMutexClose (NamedMutexState* m);

} // namespace win32::sync
