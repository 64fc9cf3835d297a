#include "zandorix/Win32MessagePump.h"

#include "win32/Window.h"

namespace Zandorix
{
Win32MessagePump::Win32MessagePump() : thread (win32::GetCurrentThreadId())
{
    hook = win32::addQueueWakeHook ([this] { triggerAsyncUpdate(); });
    triggerAsyncUpdate(); // what was queued before
}

Win32MessagePump::~Win32MessagePump()
{
    win32::removeQueueWakeHook (thread, hook);
    cancelPendingUpdate();
}

int Win32MessagePump::pumpPending()
{
    int count = 0;
    win32::MSG msg;
    // Bounded: messages posted while dispatching wait for the next round.
    while (count < kBatch && win32::PeekMessageA (&msg, nullptr, 0, 0, win32::PM_REMOVE))
    {
        win32::TranslateMessage (&msg);
        win32::DispatchMessageA (&msg);
        ++count;
    }
    return count;
}

void Win32MessagePump::handleAsyncUpdate()
{
    // A full round may have left messages whose wake-ups were folded into this one.
    if (pumpPending() == kBatch)
        triggerAsyncUpdate();
}
} // namespace Zandorix
