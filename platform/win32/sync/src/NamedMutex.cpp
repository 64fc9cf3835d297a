// Named mutexes shared by the processes of one user: a robust, process-shared, recursive pthread mutex
// in a 0600 file under /dev/shm. Every handle holds a shared flock on the file; the closer of the
// last handle (the one that gets the exclusive lock) removes the name, so crashed holders, whose locks
// the system dropped, never keep it alive; a name no handle holds any more is removed at the next
// creation of any name.
#include "SyncPrivate.h"

#include "win32/LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::sync
{

namespace
{

constexpr uint32_t kReady = 0x4D555458; // "MUTX"

struct Shared
{
    pthread_mutex_t mutex;
    volatile uint32_t ready;
};

std::string pathFor (const char* name)
{
    std::string path = "/dev/shm/tandemlink-" + std::to_string (getuid()) + "-mutex-";
    static const char hex[] = "0123456789abcdef";
    for (const char* p = name; *p; ++p)
    {
        auto c = static_cast<unsigned char> (*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.')
            path += char (c);
        else
        {
            path += '%';
            path += hex[c >> 4];
            path += hex[c & 15];
        }
    }
    return path;
}

bool initShared (Shared* s)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init (&a);
    pthread_mutexattr_setpshared (&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust (&a, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype (&a, PTHREAD_MUTEX_RECURSIVE);
    int r = pthread_mutex_init (&s->mutex, &a);
    pthread_mutexattr_destroy (&a);
    if (r != 0)
        return false;
    __atomic_store_n (&s->ready, kReady, __ATOMIC_RELEASE);
    return true;
}

// A name whose every handle is gone, also by the death of the process that held it, goes as the
// system drops a named object with its last handle; without this, names made unique per process
// (the device manager's carries its address) would pile up. No holder: the exclusive lock is granted.
void removeAbandonedNames()
{
    const std::string prefix = "tandemlink-" + std::to_string (getuid()) + "-mutex-";
    DIR* dir = opendir ("/dev/shm");
    if (!dir)
        return;
    while (dirent* entry = readdir (dir))
    {
        if (std::strncmp (entry->d_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string path = std::string ("/dev/shm/") + entry->d_name;
        const int fd = open (path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat mine
        {
        }, named {};
        if (flock (fd, LOCK_EX | LOCK_NB) == 0 && fstat (fd, &mine) == 0 && S_ISREG (mine.st_mode) && mine.st_uid == getuid() &&
            stat (path.c_str(), &named) == 0 && mine.st_ino == named.st_ino)
            unlink (path.c_str());
        close (fd);
    }
    closedir (dir);
}

} // namespace

struct NamedMutexState
{
    std::string path;
    int fd = -1;
    Shared* shared = nullptr;
};

NamedMutexState* namedMutexOpen (const char* name, bool create, bool* existed)
{
    if (std::strlen (name) > 200)
    {
        SetLastError (ERROR_INVALID_NAME);
        return nullptr;
    }
    std::string path = pathFor (name);
    if (create)
        removeAbandonedNames();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        bool made = false;
        int fd = -1;
        if (create)
        {
            fd = open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            made = fd >= 0;
        }
        if (fd < 0)
            fd = open (path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
        {
            if (errno == ENOENT && create)
                continue; // removed between the two opens
            SetLastError (errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // The shared lock marks this handle as a holder of the name; a closer removing the name holds
        // the exclusive one, so after ours is granted the file we hold must still be the named one.
        struct stat mine
        {
        }, named {};
        if (flock (fd, LOCK_SH) != 0 || fstat (fd, &mine) != 0 || stat (path.c_str(), &named) != 0 || mine.st_ino != named.st_ino ||
            mine.st_uid != getuid())
        {
            close (fd);
            if (mine.st_ino != 0 && mine.st_uid != getuid())
            {
                SetLastError (ERROR_ACCESS_DENIED);
                return nullptr;
            }
            continue;
        }
        if (made && ftruncate (fd, sizeof (Shared)) != 0)
        {
            close (fd);
            SetLastError (8);
            return nullptr;
        }
        // A file another process is still setting up: wait a little for its size and ready mark.
        for (int i = 0; i < 2000 && !made; ++i)
        {
            struct stat st
            {
            };
            if (fstat (fd, &st) == 0 && st.st_size >= off_t (sizeof (Shared)))
                break;
            usleep (500);
        }
        struct stat st
        {
        };
        fstat (fd, &st);
        if (st.st_size < off_t (sizeof (Shared)))
        {
            close (fd);
            SetLastError (ERROR_INVALID_HANDLE);
            return nullptr;
        }
        void* view = mmap (nullptr, sizeof (Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED)
        {
            close (fd);
            SetLastError (8);
            return nullptr;
        }
        auto* shared = static_cast<Shared*> (view);
        if (made && !initShared (shared))
        {
            munmap (view, sizeof (Shared));
            close (fd);
            SetLastError (8);
            return nullptr;
        }
        for (int i = 0; i < 2000 && __atomic_load_n (&shared->ready, __ATOMIC_ACQUIRE) != kReady; ++i)
            usleep (500);
        if (__atomic_load_n (&shared->ready, __ATOMIC_ACQUIRE) != kReady)
        {
            munmap (view, sizeof (Shared));
            close (fd);
            SetLastError (ERROR_INVALID_HANDLE);
            return nullptr;
        }
        *existed = !made;
        auto* state = new NamedMutexState;
        state->path = path;
        state->fd = fd;
        state->shared = shared;
        return state;
    }
    SetLastError (ERROR_ACCESS_DENIED);
    return nullptr;
}

DWORD namedMutexWait (NamedMutexState* m, DWORD ms)
{
    int r;
    if (ms == INFINITE)
        r = pthread_mutex_lock (&m->shared->mutex);
    else if (ms == 0)
        r = pthread_mutex_trylock (&m->shared->mutex);
    else
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        t.tv_sec += ms / 1000;
        t.tv_nsec += long (ms % 1000) * 1'000'000;
        if (t.tv_nsec >= 1'000'000'000)
        {
            t.tv_nsec -= 1'000'000'000;
            ++t.tv_sec;
        }
        r = pthread_mutex_clocklock (&m->shared->mutex, CLOCK_MONOTONIC, &t);
    }
    switch (r)
    {
        case 0: return WAIT_OBJECT_0;
        case EOWNERDEAD:
            // The owner died holding it: the caller owns it now, and the object stays usable.
            pthread_mutex_consistent (&m->shared->mutex);
            return WAIT_ABANDONED;
        case EBUSY:
        case ETIMEDOUT: return WAIT_TIMEOUT;
        default: SetLastError (ERROR_INVALID_HANDLE); return WAIT_FAILED;
    }
}

bool namedMutexRelease (NamedMutexState* m) { return pthread_mutex_unlock (&m->shared->mutex) == 0; }

void namedMutexClose (NamedMutexState* m)
{
    if (!m)
        return;
    munmap (m->shared, sizeof (Shared));
    // Last holder: nobody else has a shared lock, so the exclusive one is granted at once.
    if (flock (m->fd, LOCK_EX | LOCK_NB) == 0)
    {
        struct stat mine
        {
        }, named {};
        if (fstat (m->fd, &mine) == 0 && stat (m->path.c_str(), &named) == 0 && mine.st_ino == named.st_ino)
            unlink (m->path.c_str());
    }
    close (m->fd);
    delete m;
}

} // namespace win32::sync
