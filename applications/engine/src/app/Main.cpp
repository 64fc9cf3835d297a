// Entry point of TandemlinkEngine. SIGTERM and SIGINT ask the application to quit, as the system's
// end-session request does.
#include "app/TandemlinkServerApplication.h"
#include "win32/Registry.h"

#include <atomic>
#include <pthread.h>
#include <signal.h>
#include <thread>

namespace
{
std::atomic<bool> acceptingQuitSignals { false };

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

juce::JUCEApplicationBase* createApplication() { return new TandemlinkServerApplication(); }

void watchQuitSignals (sigset_t set)
{
    for (;;)
    {
        int signal = 0;
        if (sigwait (&set, &signal) != 0)
            continue;
        if (!acceptingQuitSignals.load())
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
    acceptingQuitSignals = true;

    juce::JUCEApplicationBase::createInstance = &createApplication;
    const int result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
    acceptingQuitSignals = false;
    return result;
}
