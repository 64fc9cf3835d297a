/*
 * Loads libX11 at run time, opens a connection to the default display and creates the atoms a
 * window manager would otherwise bring. Any failure on the way ends the constructor early, and the
 * destructor releases just what was obtained.
 */
#include "gui_harness/VirtualDisplay.h"

#include <dlfcn.h>
#include <initializer_list>

VirtualDisplayAtoms::VirtualDisplayAtoms()
{
    library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    if (open == nullptr || intern == nullptr || (display = open (nullptr)) == nullptr)
        return;
    // WM_PROTOCOLS too: the framework sets it on every window it creates without checking that it exists.
    for (auto* name : { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "WM_PROTOCOLS", "WM_TAKE_FOCUS",
                        "WM_DELETE_WINDOW", "_NET_WM_PING" })
        intern (display, name, 0);
}

VirtualDisplayAtoms::~VirtualDisplayAtoms()
{
    using CloseDisplay = int (*) (void*);
    // The connection is closed first, since the function that closes it lives in the library
    // unloaded next.
    if (display != nullptr)
        if (auto close = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay")))
            close (display);
    if (library != nullptr)
        dlclose (library);
}
