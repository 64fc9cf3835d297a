#pragma once
#include "win32/Types.h"

namespace win32
{
/** The calling thread's last error code, as the Win32 calls of this layer leave it. */
DWORD GetLastError();
void SetLastError (DWORD error);
} // namespace win32
