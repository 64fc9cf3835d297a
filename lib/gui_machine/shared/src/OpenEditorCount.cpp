/*
 * Counts its living instances in one atomic and, with glibc, returns free heap memory to the
 * system when the last one goes.
 */
#include "gui_shared/OpenEditorCount.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
std::atomic<int> openEditors { 0 };
}

OpenEditorCount::OpenEditorCount() { openEditors.fetch_add (1); }

OpenEditorCount::~OpenEditorCount()
{
    // fetch_sub returns the count before the subtraction, so 1 means none is left.
    if (openEditors.fetch_sub (1) == 1)
    {
#if defined(__GLIBC__)
        malloc_trim (0);
#endif
    }
}

int OpenEditorCount::editorsOpen() noexcept { return openEditors.load(); }
