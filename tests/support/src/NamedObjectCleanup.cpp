#include "support/NamedObjectCleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>

namespace tltest
{
namespace
{
constexpr int kSlots = 64;
constexpr size_t kNameBytes = 96;

// Fixed slots so that the signal handler reads them without allocating or locking: a slot is in
// use while its flag is set, and its name is written before the flag and cleared after it.
struct Slot
{
    std::atomic<bool> used { false };
    char name[kNameBytes] {};
};
Slot gSlots[kSlots];
std::mutex gWriters;

void removeNamed (const char* name)
{
    // Boost.Interprocess names POSIX objects with a leading slash.
    char path[kNameBytes + 8] = "/";
    std::strncat (path, name, kNameBytes);
    shm_unlink (path);
    const size_t n = std::strlen (path);
    for (const char* suffix : { "_IA", "_OA" })
    {
        std::memcpy (path + n, suffix, 4);
        sem_unlink (path);
    }
}

constexpr int kSignals[] = { SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP };
struct sigaction gPrevious[std::size (kSignals)];

void onFatalSignal (int signal, siginfo_t* info, void*)
{
    removeRememberedSharedMemory();
    for (size_t i = 0; i < std::size (kSignals); ++i)
        if (kSignals[i] == signal)
            sigaction (signal, &gPrevious[i], nullptr);
    // A real fault repeats on return and reaches the previous handler with its own context; a sent
    // signal is raised again for it.
    const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    if (!fault || info == nullptr || info->si_code <= 0)
        raise (signal);
}

void installOnce()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        std::atexit (removeRememberedSharedMemory);
                        for (size_t i = 0; i < std::size (kSignals); ++i)
                        {
                            sigaction (kSignals[i], nullptr, &gPrevious[i]);
                            const bool terminating = kSignals[i] == SIGTERM || kSignals[i] == SIGINT || kSignals[i] == SIGHUP;
                            // A process that handles its own termination requests ends the ordinary way.
                            if (terminating && gPrevious[i].sa_handler != SIG_DFL)
                                continue;
                            struct sigaction action
                            {
                            };
                            action.sa_sigaction = onFatalSignal;
                            sigemptyset (&action.sa_mask);
                            action.sa_flags = SA_RESTART | SA_SIGINFO;
                            sigaction (kSignals[i], &action, nullptr);
                        }
                    });
}
} // namespace

void rememberSharedMemoryName (const std::string& name)
{
    if (name.empty() || name.size() >= kNameBytes - 4)
        return;
    installOnce();
    std::lock_guard<std::mutex> l (gWriters);
    for (auto& slot : gSlots)
        if (!slot.used.load())
        {
            std::memcpy (slot.name, name.c_str(), name.size() + 1);
            slot.used.store (true);
            return;
        }
}

void forgetSharedMemoryName (const std::string& name)
{
    std::lock_guard<std::mutex> l (gWriters);
    for (auto& slot : gSlots)
        if (slot.used.load() && name == slot.name)
        {
            slot.used.store (false);
            slot.name[0] = 0;
            return;
        }
}

void removeRememberedSharedMemory()
{
    for (auto& slot : gSlots)
        if (slot.used.load())
            removeNamed (slot.name);
}
} // namespace tltest
