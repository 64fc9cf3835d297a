// Entry point of TandemlinkEngine. SIGTERM and SIGINT ask the application to quit, as the system's
// end-session request does.
#include "app/TandemlinkServerApplication.h"
#include "win32/Registry.h"

#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <thread>

namespace
{
// A quit signal is passed on only while the message manager exists: from the creation of the
// application (after the framework's start) to the deletion of the objects deleted at shutdown
// (before the message manager goes). The lock keeps either end from coming while one is passed on.
std::mutex quitSignalsLock;
bool acceptingQuitSignals = false;

struct QuitSignalWindow : juce::DeletedAtShutdown
{
    QuitSignalWindow() { accept (true); }
    ~QuitSignalWindow() override { accept (false); }

    static void accept (bool on)
    {
        std::lock_guard<std::mutex> lock (quitSignalsLock);
        acceptingQuitSignals = on;
    }
};

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, SIGTERM);
    sigaddset (&set, SIGINT);
    return set;
}

// Threads that static objects of the platform layers start inherit this mask, so the signals are
// blocked before any static initialiser runs.
__attribute__ ((constructor (101))) void blockQuitSignalsEarly()
{
    const sigset_t set = quitSignals();
    pthread_sigmask (SIG_BLOCK, &set, nullptr);
}

juce::JUCEApplicationBase* createApplication()
{
    new QuitSignalWindow();
    return new TandemlinkServerApplication();
}

void watchQuitSignals (sigset_t set)
{
    for (;;)
    {
        int signal = 0;
        if (sigwait (&set, &signal) != 0)
            continue;
        std::lock_guard<std::mutex> lock (quitSignalsLock);
        if (!acceptingQuitSignals)
            continue;
        juce::MessageManager::callAsync (
            []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
    }
}
} // namespace

int main (int argc, char* argv[])
{
    win32::takeRegistryElevationFromUser();
    // Blocked before any thread starts, so that only the watcher receives them.
    const sigset_t set = quitSignals();
    pthread_sigmask (SIG_BLOCK, &set, nullptr);
    std::thread (watchQuitSignals, set).detach();

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
