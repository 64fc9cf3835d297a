#include "control_panel/PlatformMessagePump.h"

#include "win32/Window.h"

int PlatformMessagePump::dispatchPending()
{
    int n = 0;
    win32::MSG msg {};
    // Bounded, so a window that keeps posting cannot hold the JUCE loop.
    while (n < 256 && win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
    {
        win32::DispatchMessageA (&msg);
        ++n;
    }
    return n;
}
