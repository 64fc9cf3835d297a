/*
 * Picks ports and ids for tests that run side by side, and waits for conditions within a time
 * limit. The waits rest on waitUntil, which pumps messages between polls so that a wait on the
 * message thread does not block what it waits for.
 */
#include "support/TestUtil.h"
#include "support/Settle.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace tltest
{
int findFreePortBlock (int count)
{
    static std::atomic<int> attempt { 0 };
    for (int tries = 0; tries < 2000; ++tries)
    {
        const int n = attempt++;
        // The process id and attempt number spread the searches over bases 20000 to 57999: process
        // id 1 tries 27919 first, then 56648.
        const int base = 20000 + (int) (((unsigned) getpid() * 7919u + (unsigned) n * 104729u) % 38000u);
        bool ok = true;
        // Keeps each port bound until the whole block is tested; all close at the end of the try,
        // so the caller can bind them.
        std::vector<std::unique_ptr<juce::StreamingSocket>> held;
        for (int i = 0; i < count && ok; ++i)
        {
            auto s = std::make_unique<juce::StreamingSocket>();
            ok = s->createListener (base + i, "127.0.0.1");
            held.push_back (std::move (s));
        }
        if (ok)
            return base;
    }
    // No block was found in 2000 tries; 0 is not a usable base.
    return 0;
}

bool busyPortMaySkip()
{
    auto set = [] (const char* name)
    {
        const char* v = std::getenv (name);
        return v != nullptr && std::string (v) == "1";
    };
    // Only the exact value "1" counts as set.
    return !set ("TL_NETNS") && !set ("TL_CI");
}

uint64_t uniqueUid()
{
    static std::atomic<uint32_t> n { 0 };
    // The counter fills the low 16 bits below the process id: id 5 gives 0x7A00000000050001 first.
    // Values repeat after 65536 calls.
    return 0x7A00000000000000ull | ((uint64_t) (uint32_t) getpid() << 16) | (uint64_t) (++n & 0xFFFF);
}

void pumpMessages (int ms)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (ms);
    else
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
}

bool deliverPostedMessages (int timeoutMs)
{
    // Messages are delivered in the order they were posted: once a marker posted now has run, so has
    // everything before it.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    if (!juce::MessageManager::callAsync ([delivered] { delivered->store (true); }))
        return false;
    // The marker shares ownership of the flag, so it may still run harmlessly after a time-out
    // here.
    return waitUntil ([&] { return delivered->load(); }, timeoutMs);
}

bool waitUntilSettled (const std::function<bool()>& idle, const std::function<std::size_t()>& activity, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // Both waits of every round draw on one deadline; once it has passed, they get 0 ms rather
    // than a negative time.
    const auto left = [&]
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        return (int) std::max<long long> (0, ms);
    };
    for (;;)
    {
        const auto before = activity();
        if (!deliverPostedMessages (left()) || !waitUntil (idle, left()))
            return false;
        // Idle alone may be a gap between two steps: if activity went from 3 to 4 during the
        // waits, another round is needed.
        if (activity() == before)
            return true;
    }
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (!predicate())
    {
        // One last check, since the final pump may have made the predicate true.
        if (std::chrono::steady_clock::now() >= deadline)
            return predicate();
        pumpMessages (1);
    }
    return true;
}
} // namespace tltest
