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

/** A uid unique to this process and call: also makes the shared-memory names unique. */
uint64_t uniqueUid();

/** Polls the predicate every millisecond (running the JUCE message loop when one exists) until it
    holds or the time-out passes. */
bool waitUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

/** Runs the JUCE message loop of this thread for about ms milliseconds (or sleeps without one). */
void pumpMessages (int ms);

/** The house log capture, under the name these tests have used. */
using LogCapture = Zandorix::LogCapture;
} // namespace tltest
