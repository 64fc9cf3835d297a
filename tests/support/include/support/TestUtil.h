#pragma once
// Small helpers for tests that use real sockets, shared memory and the JUCE message loop.

#include "zandorix/LogCapture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tltest
{
/** A base port such that 127.0.0.1 ports base .. base+count-1 are free right now; derived from the
    process id so that test processes running side by side pick different ports. */
int findFreePortBlock (int count);

/** Whether a test may skip when a fixed port (the engine's 46000) is busy: not where every test
    process has a network of its own (TL_NETNS=1, the port is then this test's own), nor where CI asks
    for strictness (TL_CI=1). */
bool busyPortMaySkip();

/** Skips the test, or fails it where busyPortMaySkip() says no; `what` names the port's state. */
#define TL_SKIP_OR_FAIL_ON_BUSY_PORT(what)                                              \
    do                                                                                  \
    {                                                                                   \
        if (::tltest::busyPortMaySkip())                                                \
            GTEST_SKIP() << what;                                                       \
        else                                                                            \
            FAIL() << what << " (the port must be free: TL_NETNS=1 or TL_CI=1 is set)"; \
    } while (false)

/** A uid unique to this process and call: also makes the shared-memory names unique. */
uint64_t uniqueUid();

/** Polls the predicate every millisecond (running the JUCE message loop when one exists) until it
    holds or the time-out passes. */
bool waitUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

/** Runs the JUCE message loop of this thread for about ms milliseconds (or sleeps without one). */
void pumpMessages (int ms);

/** On the message thread: runs the message loop until every message posted before the call (an
    asynchronous click, for one) has been delivered, or the time-out passes; false then. */
bool deliverPostedMessages (int timeoutMs = 5000);

/** The house log capture, under the name these tests have used. */
using LogCapture = Zandorix::LogCapture;
} // namespace tltest
