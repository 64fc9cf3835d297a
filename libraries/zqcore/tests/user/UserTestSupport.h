// Helpers of the user-mode flavour's tests: the debugger output and an injected counter.
#pragma once

#include "win32/Sync.h"

#include <atomic>
#include <string>
#include <vector>

namespace user_tests
{

// Everything printed since the last call, each OutputDebugStringA call one entry.
inline std::vector<std::string> pieces() { return win32::takeDebugOutput(); }

inline std::string joined()
{
    std::string all;
    for (const std::string& p : win32::takeDebugOutput())
        all += p;
    return all;
}

inline std::atomic<int64_t> gCounter { 0 };
inline int64_t manualCounter() { return gCounter.load(); }

// Puts the performance counter under the test's control for its lifetime (10 MHz ticks).
struct ManualCounter
{
    explicit ManualCounter (int64_t start = 1'000'000)
    {
        gCounter = start;
        win32::setPerformanceCounterSource (manualCounter);
    }
    ~ManualCounter() { win32::setPerformanceCounterSource (nullptr); }
    void advanceMicroseconds (int64_t us) { gCounter += us * 10; }
};

} // namespace user_tests
