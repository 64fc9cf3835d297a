#pragma once
// Shared-memory blocks and their "_IA"/"_OA" semaphores created by a test process are removed when
// the process ends by a signal (abort, a crash, SIGTERM/SIGINT/SIGHUP without a handler of its
// own) or by exit() without unwinding, so no test leaves named objects behind in /dev/shm.

#include <string>

namespace tltest
{
/** Removes the block `name` and its two semaphores should the process die before forgetting it. */
void rememberSharedMemoryName (const std::string& name);
/** The block was removed the ordinary way. */
void forgetSharedMemoryName (const std::string& name);
/** Removes every remembered block and its semaphores now (async-signal-safe). */
void removeRememberedSharedMemory();
} // namespace tltest
