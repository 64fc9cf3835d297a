#pragma once

/** Without a window manager the X server has no WM_STATE atom, and the framework's window-state queries on it
    fail with BadAtom, which ends the process. An instance creates the atoms and keeps the connection that
    created them open (so the server does not reset), letting desktop windows be tested on a bare virtual
    display. Create it before the framework opens its own connection; harmless without a display. */
class VirtualDisplayAtoms
{
public:
    VirtualDisplayAtoms();
    ~VirtualDisplayAtoms();

    VirtualDisplayAtoms (const VirtualDisplayAtoms&) = delete;
    VirtualDisplayAtoms& operator= (const VirtualDisplayAtoms&) = delete;

private:
    void* library = nullptr;
    void* display = nullptr;
};
