#pragma once
// Shared-access file opening. A file opened with _SH_DENYWR cannot be opened again for writing by
// anyone (this or another process) while it stays open; the same holds for every opener that goes
// through this function or through denyWriteOthers(). Enforced with an exclusive flock on the open
// file description, which the kernel drops when the file is closed or the process ends.
#include <cstdio>

namespace win32
{
constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

/** fopen with a share mode: nullptr (errno EACCES, last error ERROR_SHARING_VIOLATION) when another
    opener denies writing. */
std::FILE* _fsopen (const char* fileName, const char* mode, int shareFlag);

/** Applies deny-write sharing to a file that is already open: false when another opener holds it. */
bool denyWriteOthers (std::FILE* file);
} // namespace win32
