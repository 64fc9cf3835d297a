#include "gui_shared/OpenGLRendererParent.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
std::atomic<int> editorsOpen { 0 };
}

OpenGLRendererParent::OpenGLRendererParent() { editorsOpen.fetch_add (1); }

OpenGLRendererParent::~OpenGLRendererParent()
{
    // The derived editor has detached its context and destroyed its pages by now.
    if (editorsOpen.fetch_sub (1) == 1)
    {
#if defined(__GLIBC__)
        malloc_trim (0);
#endif
    }
}

int OpenGLRendererParent::openEditors() noexcept { return editorsOpen.load(); }
