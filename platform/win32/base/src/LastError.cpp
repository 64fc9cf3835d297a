#include "win32/LastError.h"

namespace win32
{
namespace
{
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }

void SetLastError (DWORD error) { lastError = error; }
} // namespace win32
