#include "win32/ShareMode.h"

#include "win32/LastError.h"

#include <cerrno>
#include <sys/file.h>

namespace win32
{
bool denyWriteOthers (std::FILE* file)
{
    if (file == nullptr)
        return false;
    int rc;
    do
        rc = ::flock (::fileno (file), LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        SetLastError (ERROR_SHARING_VIOLATION);
        errno = EACCES;
        return false;
    }
    return true;
}

std::FILE* _fsopen (const char* fileName, const char* mode, int shareFlag)
{
    std::FILE* f = std::fopen (fileName, mode);
    if (f == nullptr)
    {
        SetLastError (errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (shareFlag == _SH_DENYWR || shareFlag == _SH_DENYRW)
    {
        if (!denyWriteOthers (f))
        {
            std::fclose (f);
            errno = EACCES;
            return nullptr;
        }
    }
    return f;
}
} // namespace win32
