// OutputDebugStringA: callers (audio threads among them) copy their text into a fixed ring under a
// spin flag held only for the copy; a writer thread moves it into the capture and, when
// TANDEMLINK_DEBUG_OUTPUT names a file, appends it there. The variable is read at every drain: a name
// set, changed or cleared later, or its file removed, takes effect with the next text. The writer
// sleeps on a semaphore that the caller who finds the ring empty posts (sem_post neither blocks nor
// allocates), so it wakes only when there is something to write.
#include "win32/Sync.h"

#include "win32/Environment.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>

namespace win32
{

namespace
{

constexpr size_t kRingSize = 1 << 18;
constexpr size_t kMaxPiece = 4096;
constexpr size_t kMaxCaptured = 8192;

struct Ring
{
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    char data[kRingSize];
    uint64_t head = 0; // written by producers under busy
    uint64_t tail = 0; // advanced by the drainer under busy
    uint64_t dropped = 0;

    sem_t pending; // posted when a piece goes into an empty ring

    std::mutex drainMutex;
    std::deque<std::string> captured;
    FILE* file = nullptr;
    std::string fileName; // what TANDEMLINK_DEBUG_OUTPUT named when `file` was chosen

    void lock()
    {
        while (busy.test_and_set (std::memory_order_acquire))
        {
        }
    }
    void unlock() { busy.clear (std::memory_order_release); }

    void put (const char* text, size_t n)
    {
        uint32_t length = uint32_t (n);
        lock();
        if (kRingSize - (head - tail) < n + sizeof length)
        {
            ++dropped;
            unlock();
            return;
        }
        // A ring that holds something has a wake-up on its way already: the writer empties the
        // ring before it sleeps again.
        const bool wasEmpty = head == tail;
        copyIn (&length, sizeof length);
        copyIn (text, n);
        unlock();
        if (wasEmpty)
            sem_post (&pending);
    }

    void copyIn (const void* src, size_t n)
    {
        auto* s = static_cast<const char*> (src);
        for (size_t i = 0; i < n; ++i)
            data[(head + i) % kRingSize] = s[i];
        head += n;
    }

    // The file TANDEMLINK_DEBUG_OUTPUT names now, opened again when it was removed or replaced since;
    // a name that cannot be opened is not tried again until the variable changes.
    void chooseFile()
    {
        const std::string name = GetEnvironmentVariableA ("TANDEMLINK_DEBUG_OUTPUT").value_or ("");
        if (fileName == name && (!file || isStillNamed (file, name.c_str())))
            return;
        if (file)
            std::fclose (file);
        file = nullptr;
        fileName = name;
        if (!name.empty())
            file = std::fopen (name.c_str(), "a");
    }

    static bool isStillNamed (FILE* f, const char* name)
    {
        struct stat opened = {};
        struct stat named = {};
        return ::fstat (fileno (f), &opened) == 0 && ::stat (name, &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }

    // Moves everything in the ring into the capture and the file. The file is chosen only when there is
    // text for it: a drain with nothing to write leaves a removed file removed.
    void drain()
    {
        std::lock_guard<std::mutex> guard (drainMutex);
        bool chosen = false;
        for (;;)
        {
            char piece[kMaxPiece];
            uint32_t length = 0;
            lock();
            if (head == tail)
            {
                unlock();
                break;
            }
            for (size_t i = 0; i < sizeof length; ++i)
                reinterpret_cast<char*> (&length)[i] = data[(tail + i) % kRingSize];
            for (uint32_t i = 0; i < length; ++i)
                piece[i] = data[(tail + sizeof length + i) % kRingSize];
            tail += sizeof length + length;
            unlock();
            captured.emplace_back (piece, length);
            if (captured.size() > kMaxCaptured)
                captured.pop_front();
            if (!chosen)
            {
                chooseFile();
                chosen = true;
            }
            if (file)
                std::fwrite (piece, 1, length, file);
        }
        if (chosen && file)
            std::fflush (file);
    }
};

Ring& ring()
{
    // Never destroyed: late printers and the writer may still use it.
    static Ring* r = []
    {
        auto* made = new Ring;
        sem_init (&made->pending, 0, 0);
        return made;
    }();
    return *r;
}

// The writer starts with the program, so that the first print never has to start it.
struct Writer
{
    Writer()
    {
        Ring& r = ring();
        std::thread (
            [&r]
            {
                pthread_setname_np (pthread_self(), "debug-output");
                for (;;)
                {
                    if (sem_wait (&r.pending) != 0 && errno != EINTR)
                        std::this_thread::sleep_for (std::chrono::milliseconds (20)); // not to spin on a broken semaphore
                    r.drain();
                }
            })
            .detach();
    }
} gWriter;

} // namespace

void OutputDebugStringA (const char* text)
{
    if (!text)
        return;
    size_t n = strnlen (text, kMaxPiece);
    ring().put (text, n);
}

std::vector<std::string> takeDebugOutput()
{
    Ring& r = ring();
    r.drain();
    std::lock_guard<std::mutex> guard (r.drainMutex);
    std::vector<std::string> out (r.captured.begin(), r.captured.end());
    r.captured.clear();
    return out;
}

} // namespace win32
