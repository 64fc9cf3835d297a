#include "zandorix/Win32MessagePump.h"

#include "win32/Window.h"

namespace Zandorix
{
Win32MessagePump::Win32MessagePump (int intervalMs) { startTimer (intervalMs > 0 ? intervalMs : 10); }

Win32MessagePump::~Win32MessagePump() { stopTimer(); }

int Win32MessagePump::pumpPending()
{
    int count = 0;
    win32::MSG msg;
    // Bounded: messages posted while dispatching wait for the next round.
    while (count < 256 && win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
    {
        win32::TranslateMessage (&msg);
        win32::DispatchMessageA (&msg);
        ++count;
    }
    return count;
}

void Win32MessagePump::timerCallback() { pumpPending(); }
} // namespace Zandorix
