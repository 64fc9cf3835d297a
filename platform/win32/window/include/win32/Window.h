#pragma once
// Windows and their messages without a screen: classes, windows with their procedures, user data and
// extra bytes, a message queue per thread, and the default procedure for text, fonts and closing.
// Nothing is drawn; position, size, visibility and enabled state are plain state.
#include "win32/LastError.h"
#include "win32/Module.h"
#include "win32/Process.h"
#include "win32/Types.h"

#include <cstdint>
#include <functional>

namespace win32
{
struct WindowTag;
using HWND = WindowTag*;
using HINSTANCE = HMODULE;
struct MenuTag;
using HMENU = MenuTag*;
struct GdiTag;
using HGDIOBJ = GdiTag*; // fonts, bitmaps and brushes share one handle space
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
struct CursorTag;
using HCURSOR = CursorTag*;
using HICON = HCURSOR;
using UINT = unsigned;
using ATOM = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using WNDPROC = LRESULT (*) (HWND, UINT, WPARAM, LPARAM);

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;

struct POINT
{
    LONG x, y;
};
struct RECT
{
    LONG left, top, right, bottom;
};
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};
struct CREATESTRUCTA
{
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};

constexpr WORD LOWORD (std::uintptr_t v) { return WORD (v & 0xFFFF); }
constexpr WORD HIWORD (std::uintptr_t v) { return WORD ((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM (int lo, int hi) { return LPARAM (std::uint32_t (WORD (lo)) | (std::uint32_t (WORD (hi)) << 16)); }
constexpr WPARAM MAKEWPARAM (int lo, int hi) { return WPARAM (std::uint32_t (WORD (lo)) | (std::uint32_t (WORD (hi)) << 16)); }

// Messages.
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_ENABLE = 0x000A,
               WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
               WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_DRAWITEM = 0x002B, WM_SETFONT = 0x0030,
               WM_GETFONT = 0x0031, WM_NOTIFY = 0x004E, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101,
               WM_CHAR = 0x0102, WM_COMMAND = 0x0111, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_USER = 0x0400;

// Device changes: the device host's arrivals and removals reach every top-level window of the process
// as WM_DEVICECHANGE with DBT_DEVNODES_CHANGED, from the first top-level window on.
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
// Subscribes this process to the device host's changes once it can be reached (done by the first
// top-level window, and tried again by later ones while it cannot); true while subscribed.
bool startDeviceChangeBroadcast();

// Styles.
constexpr DWORD WS_OVERLAPPED = 0, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000, WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x4, WS_EX_TOOLWINDOW = 0x80, WS_EX_CONTEXTHELP = 0x400;
constexpr UINT CS_OWNDC = 0x20, CS_PARENTDC = 0x80;
constexpr int CW_USEDEFAULT = int (0x80000000);

constexpr int GWLP_WNDPROC = -4, GWLP_HINSTANCE = -6, GWLP_HWNDPARENT = -8, GWLP_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20,
              GWLP_USERDATA = -21;
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND> (std::uintptr_t (0xFFFF));

// Classes: a name may be registered once per module until it is unregistered (ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassA (const WNDCLASSA* windowClass);
BOOL UnregisterClassA (const char* className, HINSTANCE instance);
BOOL GetClassInfoA (HINSTANCE instance, const char* className, WNDCLASSA* out);

// Creation sends WM_NCCREATE and WM_CREATE (a false or −1 answer destroys the window and gives null).
// The window belongs to the creating thread. For a child, menu is its id.
HWND CreateWindowExA (DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width, int height,
                      HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then its children, then WM_NCDESTROY; the handle then is invalid.
BOOL DestroyWindow (HWND window);
BOOL IsWindow (HWND window);

LONG_PTR GetWindowLongPtrA (HWND window, int index);
LONG_PTR SetWindowLongPtrA (HWND window, int index, LONG_PTR value);
HWND GetParent (HWND window);
HWND GetDlgItem (HWND parent, int id);
int GetDlgCtrlID (HWND window);
// The instance and class name the window was created with.
int GetClassNameA (HWND window, char* name, int size);

LRESULT DefWindowProcA (HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA (WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure on the calling thread and returns its answer (0 for an invalid window).
LRESULT SendMessageA (HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts to the queue of the window's thread (null: the calling thread's queue; HWND_BROADCAST: every
// top-level window); safe from any thread.
BOOL PostMessageA (HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA (DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage (int exitCode);
// Waits for a message of the calling thread's queue (filter: window or null, message range or 0, 0);
// 0 for WM_QUIT, −1 for an invalid window filter.
BOOL GetMessageA (MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageA (MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// A loop that serves the calling thread's queue without waiting in GetMessageA (the JUCE message
// loop) is woken by a hook, called on the posting thread each time a message, a timer message or a
// quit is queued for that thread. The hook runs under the queue's lock: it must only signal (post to
// its own loop), never touch the queue. Removing a hook waits for a call of it in progress.
std::uintptr_t addQueueWakeHook (std::function<void()> hook); // the hook's id, 0 for an empty hook
void removeQueueWakeHook (DWORD thread, std::uintptr_t id);
BOOL TranslateMessage (const MSG* msg);
LRESULT DispatchMessageA (const MSG* msg);

// Plain state.
BOOL ShowWindow (HWND window, int command);   // nonzero when it was visible before
BOOL IsWindowVisible (HWND window);           // the window and all its parents
BOOL EnableWindow (HWND window, BOOL enable); // nonzero when it was disabled before
BOOL IsWindowEnabled (HWND window);
BOOL SetWindowTextA (HWND window, const char* text);
int GetWindowTextA (HWND window, char* text, int size);
int GetWindowTextLengthA (HWND window);
BOOL MoveWindow (HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect (HWND window, RECT* rect); // in the parent's client coordinates
BOOL GetClientRect (HWND window, RECT* rect);
BOOL BringWindowToTop (HWND window);
HWND GetForegroundWindow();
BOOL SetForegroundWindow (HWND window);
BOOL InvalidateRect (HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow (HWND window);

// Keyboard state, set by tests and simulated input (bit 15 set while a key is down).
constexpr int VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_RETURN = 0x0D;
short GetKeyState (int key);
void setKeyDown (int key, bool down);

// Window timers: every period a WM_TIMER (wParam the id) is queued for the window unless one of that
// timer is still waiting. Setting an id again restarts it; destroying the window kills its timers.
// Timer procedures are not supported (the message goes to the window's procedure).
using UINT_PTR = std::uintptr_t;
constexpr UINT WM_TIMER = 0x0113;
// The id (nonzero), or 0 for an invalid window or a procedure.
UINT_PTR SetTimer (HWND window, UINT_PTR id, UINT periodMs, void* timerProc);
BOOL KillTimer (HWND window, UINT_PTR id);

// The frame a top-level window adds around its client area.
constexpr int kFrameLeft = 8, kFrameTop = 31, kFrameRight = 8, kFrameBottom = 8;

} // namespace win32
