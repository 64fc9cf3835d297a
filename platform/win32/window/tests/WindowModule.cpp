// A loadable module with its own copy of the window code and nothing exported but these entries, as
// a driver module is built.
#include "win32/Window.h"

#include <atomic>

namespace
{
std::atomic<int> seen { 0 };

win32::LRESULT procedure (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (message == win32::WM_USER + 7 || message == win32::WM_DEVICECHANGE)
        seen.fetch_add (int (wParam));
    return win32::DefWindowProcA (window, message, wParam, lParam);
}
} // namespace

extern "C" win32::HWND tl_module_create_window()
{
    win32::WNDCLASSA wc {};
    wc.lpfnWndProc = procedure;
    wc.lpszClassName = "ModuleStateTestWindow";
    win32::RegisterClassA (&wc);
    return win32::CreateWindowExA (0, "ModuleStateTestWindow", "in module", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

extern "C" int tl_module_post (win32::HWND window, unsigned value) { return win32::PostMessageA (window, win32::WM_USER + 7, value, 0); }

extern "C" int tl_module_seen() { return seen.load(); }

extern "C" void tl_module_destroy (win32::HWND window)
{
    win32::DestroyWindow (window);
    win32::UnregisterClassA ("ModuleStateTestWindow", nullptr);
}
