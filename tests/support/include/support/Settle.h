#pragma once
// Waiting for the work a test set going to finish, where nothing marks its end: before asserting
// that something did not happen, or happened only once.

#include <cstddef>
#include <functional>

namespace tltest
{
/** On the message thread: runs the message loop until the messages posted so far are delivered and
    `idle` holds, then once more, until a round leaves `activity` (a count that grows with every
    request sent, e.g. the frames sent to the instrument; read at the start and the end of every round)
    unchanged. False if that takes longer than timeoutMs. */
bool waitUntilSettled (const std::function<bool()>& idle, const std::function<std::size_t()>& activity, int timeoutMs = 10000);
} // namespace tltest
