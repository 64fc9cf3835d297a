#pragma once
// Titled top-level windows that other processes of this user can find and post to: a window
// published under its title receives what FindWindowA's handle is posted, on its own thread's queue.
#include "win32/Window.h"

namespace win32
{
/** Makes the window findable by title from every process of this user until it is withdrawn (or the
    process ends); FALSE when another window already holds the title. */
BOOL PublishWindowTitle (HWND window, const char* title);
void WithdrawWindowTitle (HWND window);

/** A top-level window of any process of this user published with this title (the class name is not
    compared); null when there is none. */
HWND FindWindowA (const char* className, const char* title);

/** PostMessageA that also reaches a window found in another process: the message, wParam and lParam
    cross as numbers; FALSE when the window is gone. */
BOOL PostMessageToWindowA (HWND window, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace win32
