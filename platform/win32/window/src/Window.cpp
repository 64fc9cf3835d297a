/*
 * Keeps an in-process model of Win32 windows, in which handles point at records and a shared set
 * tells which of them are live. Sent messages call the window's procedure directly on the caller's
 * thread, while posted ones go into a queue per thread that GetMessageA and PeekMessageA drain.
 * Creation and destruction drive the procedure through the create and destroy messages, and
 * DefWindowProcA supplies the default answers, including text and font. One background thread
 * turns due timers into WM_TIMER messages on the queue of the thread that created the window.
 * Windows and classes, queues, and timers have separate locks, and window procedures are called
 * from here with none of them taken.
 */
#include "win32/Window.h"

#include "ProcessState.h"
#include "StandardClasses.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace win32
{
// The record an HWND points at. It may be read only while the handle is in State::windows, which
// is what live() checks; DestroyWindow frees it.
struct WindowTag
{
    std::string className;
    HINSTANCE instance = nullptr;
    WNDPROC procedure = nullptr;
    HWND parent = nullptr;
    std::vector<HWND> children;
    LONG_PTR id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT rect {}; // in the parent's client coordinates
    LONG_PTR userData = 0;
    std::vector<std::uint8_t> extra;
    HFONT font = nullptr;
    // The creating thread, whose queue receives messages posted to this window and its timer
    // ticks.
    DWORD thread = 0;
    // Set as soon as DestroyWindow starts, so a second call for the same window, for example from
    // its WM_DESTROY handler, returns at once.
    bool destroying = false;
};

namespace
{
struct ClassEntry
{
    // Its lpszClassName points into the name field below, so the two must stay together in the
    // same map node.
    WNDCLASSA info {};
    std::string name;
};

struct Queue
{
    std::mutex lock;
    std::condition_variable posted;
    std::deque<MSG> messages;
    // Kept as a flag instead of a queued message, so that quitting waits until the remaining
    // messages have been taken.
    bool quit = false;
    int quitCode = 0;
    std::map<UINT_PTR, std::function<void()>> wakeHooks; // called under the lock
    // Starts at 1 because addQueueWakeHook returns 0 for a refused hook.
    UINT_PTR nextHook = 1;
};

struct State
{
    // Recursive because holders call helpers that lock again, as IsWindowVisible does through
    // live().
    std::recursive_mutex lock;                 // windows and classes
    std::map<std::string, ClassEntry> classes; // by lower-case name
    std::set<HWND> windows;
    std::mutex queuesLock;
    std::map<DWORD, std::shared_ptr<Queue>> queues;
    HWND foreground = nullptr;
    std::mutex keysLock;
    std::set<int> keysDown;
    std::once_flag standardClasses;
};

State& state()
{
    static State& s = detail::processShared<State> ("win32.window.state");
    return s;
}

// Folds ASCII letters only, independent of the locale, and treats null as an empty name.
// "SysTabControl32" becomes "systabcontrol32", which makes class lookups ignore case.
std::string lowerName (const char* name)
{
    std::string s (name ? name : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char (c - 'A' + 'a');
    return s;
}

void ensureStandardClasses()
{
    // The standard classes register through RegisterClassA, which comes back here.
    static thread_local bool registering = false;
    // The nested call must leave before call_once: entering the same once_flag again from inside
    // its own callback would deadlock.
    if (registering)
        return;
    // Other threads arriving here block until the registration has finished, so they do not see
    // half of the classes.
    std::call_once (state().standardClasses,
                    []
                    {
                        registering = true;
                        detail::registerStandardClasses();
                        registering = false;
                    });
}

// Creates the queue on first use, whichever thread asks, so a message can be posted to a thread
// before that thread first looks for one.
std::shared_ptr<Queue> queueOf (DWORD thread)
{
    auto& s = state();
    std::lock_guard<std::mutex> g (s.queuesLock);
    auto& q = s.queues[thread];
    if (!q)
        q = std::make_shared<Queue>();
    return q;
}

void killTimersOf (HWND window);

// A live window, else null with ERROR_INVALID_WINDOW_HANDLE.
HWND live (HWND window)
{
    // The handle is looked up by value and not dereferenced, so a pointer to an already freed
    // record can be tested.
    auto& s = state();
    std::lock_guard<std::recursive_mutex> g (s.lock);
    if (window && s.windows.count (window))
        return window;
    SetLastError (ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// Under the queue's lock: tells the waiting thread's loop that something was queued.
void wakeLocked (Queue& q)
{
    for (auto& [id, hook] : q.wakeHooks)
        hook();
}

// The hooks run while the lock is held; the condition variable is signalled after its release, so
// a woken reader need not wait for the poster.
void post (Queue& q, const MSG& m)
{
    {
        std::lock_guard<std::mutex> g (q.lock);
        q.messages.push_back (m);
        wakeLocked (q);
    }
    q.posted.notify_all();
}

// A null window accepts messages for any window, and a range of 0 to 0 accepts any message.
// Otherwise both ends are inclusive: with lo 5 and hi 7, message 7 passes and 8 does not.
bool matches (const MSG& m, HWND window, UINT lo, UINT hi)
{
    if (window && m.hwnd != window)
        return false;
    if ((lo || hi) && (m.message < lo || m.message > hi))
        return false;
    return true;
}

// The caller must hold the queue's lock. The oldest matching message wins, and messages that do
// not match keep their place.
bool takeMessage (Queue& q, MSG* msg, HWND window, UINT lo, UINT hi, bool remove)
{
    for (auto it = q.messages.begin(); it != q.messages.end(); ++it)
        if (matches (*it, window, lo, hi))
        {
            *msg = *it;
            if (remove)
                q.messages.erase (it);
            return true;
        }
    // WM_QUIT is made up here, and only once the queue is completely empty; a message left behind
    // by the filter still holds it back. The window and range filters do not apply to it.
    if (q.quit && q.messages.empty())
    {
        *msg = MSG { nullptr, WM_QUIT, WPARAM (q.quitCode), 0, 0, {} };
        // Clearing the flag delivers the quit once; a peek without removal leaves it pending.
        if (remove)
            q.quit = false;
        return true;
    }
    return false;
}
} // namespace

// Classes --------------------------------------------------------------------------------------------

ATOM RegisterClassA (const WNDCLASSA* windowClass)
{
    // The range check on cbWndExtra matters later: CreateWindowExA converts it to size_t, where a
    // negative count would become a huge allocation.
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName || !windowClass->lpfnWndProc ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 40000)
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The standard classes go in first, so an application class called "button" is refused as a
    // duplicate instead of taking the name.
    ensureStandardClasses();
    auto& s = state();
    std::lock_guard<std::recursive_mutex> g (s.lock);
    std::string key = lowerName (windowClass->lpszClassName);
    if (s.classes.count (key))
    {
        SetLastError (ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassEntry& e = s.classes[key];
    e.info = *windowClass;
    e.name = windowClass->lpszClassName;
    // Points the copy at the entry's own string, because the caller's buffer may not outlive this
    // call. Map nodes do not move, so the pointer stays valid until the class is unregistered.
    e.info.lpszClassName = e.name.c_str();
    e.info.lpszMenuName = nullptr;
    // The count already includes the new class, so with seven classes present the eighth yields
    // 0xC000 + 8 = 0xC008, and success is never 0.
    return ATOM (0xC000 + (s.classes.size() & 0x3FFF));
}

BOOL UnregisterClassA (const char* className, HINSTANCE)
{
    auto& s = state();
    std::lock_guard<std::recursive_mutex> g (s.lock);
    std::string key = lowerName (className);
    // A class cannot go while a live window carries its name; the scan compares folded names, as
    // the class map does.
    for (HWND w : s.windows)
        if (lowerName (w->className.c_str()) == key)
        {
            SetLastError (ERROR_INVALID_PARAMETER); // still in use
            return FALSE_;
        }
    if (!s.classes.erase (key))
    {
        SetLastError (ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE_;
    }
    return TRUE_;
}

// Registers the standard classes first, so a caller can copy "BUTTON" before creating any window.
// The name pointer in the result belongs to the class entry and lasts as long as the class stays
// registered.
BOOL GetClassInfoA (HINSTANCE, const char* className, WNDCLASSA* out)
{
    ensureStandardClasses();
    auto& s = state();
    std::lock_guard<std::recursive_mutex> g (s.lock);
    auto it = s.classes.find (lowerName (className));
    if (it == s.classes.end() || !out)
    {
        SetLastError (ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE_;
    }
    *out = it->second.info;
    return TRUE_;
}

// Windows --------------------------------------------------------------------------------------------

HWND CreateWindowExA (DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width, int height,
                      HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    ensureStandardClasses();
    auto& s = state();
    auto* w = new WindowTag;
    {
        // The lock covers the lookup and the linking only. It is released before the create
        // messages, so the window procedure does not run under it.
        std::lock_guard<std::recursive_mutex> g (s.lock);
        auto it = s.classes.find (lowerName (className));
        if (it == s.classes.end())
        {
            delete w;
            SetLastError (ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && !s.windows.count (parent))
        {
            delete w;
            SetLastError (ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Takes the spelling used at registration, so creating a "button" reports "BUTTON" from
        // GetClassNameA.
        w->className = it->second.name;
        w->procedure = it->second.info.lpfnWndProc;
        w->extra.assign (size_t (it->second.info.cbWndExtra), 0);
        w->instance = instance;
        w->parent = parent;
        // For a child window the menu argument carries the control id that GetDlgItem searches
        // for.
        w->id = (style & WS_CHILD) ? LONG_PTR (reinterpret_cast<std::uintptr_t> (menu)) : 0;
        w->style = style;
        w->exStyle = exStyle;
        w->text = windowName ? windowName : "";
        // A default x replaces y too, and a default width replaces the height, whatever the caller
        // passed for the second value.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
        // Negative sizes collapse to empty: x 10 with width -5 gives left 10 and right 10.
        w->rect = RECT { x, y, x + std::max (width, 0), y + std::max (height, 0) };
        w->thread = GetCurrentThreadId();
        // Must come before WM_NCCREATE, since SendMessageA ignores handles that are not in the
        // set.
        s.windows.insert (w);
        if (parent)
            parent->children.push_back (w);
    }
    if (!parent)
        startDeviceChangeBroadcast();
    // Carries the adjusted position and size rather than the raw arguments. It lives on this stack
    // frame, so a procedure may use the pointer only during the two messages below.
    CREATESTRUCTA cs { param, instance, menu, parent, height, width, x, y, LONG (style), windowName, className, exStyle };
    // A zero answer to WM_NCCREATE refuses the window and skips WM_CREATE, while WM_CREATE refuses
    // with -1. In both cases the teardown still sends WM_DESTROY and WM_NCDESTROY.
    if (!SendMessageA (w, WM_NCCREATE, 0, reinterpret_cast<LPARAM> (&cs)) ||
        SendMessageA (w, WM_CREATE, 0, reinterpret_cast<LPARAM> (&cs)) == -1)
    {
        DestroyWindow (w);
        return nullptr;
    }
    return w;
}

// Works from the top down and back: WM_DESTROY reaches the parent before its children, and
// WM_NCDESTROY reaches it after they are gone. The record stays valid during both messages and is
// freed last.
BOOL DestroyWindow (HWND window)
{
    if (!live (window) || window->destroying)
        return FALSE_;
    window->destroying = true;
    SendMessageA (window, WM_DESTROY, 0, 0);
    // Searches afresh after each child, because destroying one edits this vector and its handlers
    // may change it further. The lock is dropped before recursing, so child procedures run without
    // it.
    for (;;)
    {
        HWND child = nullptr;
        {
            std::lock_guard<std::recursive_mutex> g (state().lock);
            for (HWND c : window->children)
                if (!c->destroying)
                {
                    child = c;
                    break;
                }
        }
        if (!child)
            break;
        DestroyWindow (child);
    }
    SendMessageA (window, WM_NCDESTROY, 0, 0);
    auto& s = state();
    {
        std::lock_guard<std::recursive_mutex> g (s.lock);
        // Unlisting comes before the timer and queue cleanup: from here on live() refuses the
        // handle and the timer thread queues nothing more for it.
        s.windows.erase (window);
        if (window->parent && s.windows.count (window->parent))
        {
            auto& siblings = window->parent->children;
            siblings.erase (std::remove (siblings.begin(), siblings.end(), window), siblings.end());
        }
        // Children still listed here are already being destroyed further up the call stack.
        // Clearing their parent keeps them from following a pointer to the record freed below.
        for (HWND c : window->children)
            c->parent = nullptr;
        if (s.foreground == window)
            s.foreground = nullptr;
    }
    killTimersOf (window);
    // Messages still queued for the window are dropped.
    auto q = queueOf (window->thread);
    {
        std::lock_guard<std::mutex> g (q->lock);
        q->messages.erase (std::remove_if (q->messages.begin(), q->messages.end(), [window] (const MSG& m) { return m.hwnd == window; }),
                           q->messages.end());
    }
    delete window;
    return TRUE_;
}

BOOL IsWindow (HWND window)
{
    auto& s = state();
    std::lock_guard<std::recursive_mutex> g (s.lock);
    return window && s.windows.count (window) ? TRUE_ : FALSE_;
}

// Named indices select fields of the record; any other index is a byte offset into the extra bytes
// requested by the class.
LONG_PTR GetWindowLongPtrA (HWND window, int index)
{
    if (!live (window))
        return 0;
    switch (index)
    {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR> (window->procedure);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR> (window->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR> (window->parent);
        case GWLP_ID: return window->id;
        case GWL_STYLE: return LONG_PTR (window->style);
        case GWL_EXSTYLE: return LONG_PTR (window->exStyle);
        case GWLP_USERDATA: return window->userData;
        default: break;
    }
    // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offset 8 passes and 9
    // fails. The sign is tested first because a negative index would wrap when converted to
    // size_t.
    if (index < 0 || size_t (index) + sizeof (LONG_PTR) > window->extra.size())
    {
        SetLastError (ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR v;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy (&v, window->extra.data() + index, sizeof v);
    return v;
}

LONG_PTR SetWindowLongPtrA (HWND window, int index, LONG_PTR value)
{
    if (!live (window))
        return 0;
    LONG_PTR old = GetWindowLongPtrA (window, index);
    switch (index)
    {
        case GWLP_WNDPROC:
            // A null procedure is refused because SendMessageA calls the stored pointer without
            // testing it.
            if (!value)
            {
                SetLastError (ERROR_INVALID_PARAMETER);
                return 0;
            }
            window->procedure = reinterpret_cast<WNDPROC> (value);
            // This is the procedure a subclass keeps and hands to CallWindowProcA.
            return old;
        case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE> (value); return old;
        case GWLP_HWNDPARENT: return old; // owners do not change here
        case GWLP_ID: window->id = value; return old;
        // Writes the bits without any message; ShowWindow and EnableWindow are the calls that
        // notify the window of a change.
        case GWL_STYLE: window->style = DWORD (value); return old;
        case GWL_EXSTYLE: window->exStyle = DWORD (value); return old;
        case GWLP_USERDATA: window->userData = value; return old;
        default: break;
    }
    // The error code is already set, as GetWindowLongPtrA above applied the same range test.
    if (index < 0 || size_t (index) + sizeof (LONG_PTR) > window->extra.size())
        return 0;
    std::memcpy (window->extra.data() + index, &value, sizeof value);
    return old;
}

HWND GetParent (HWND window) { return live (window) ? window->parent : nullptr; }

// Looks at direct children only, in order of creation, so the earliest wins when ids repeat.
HWND GetDlgItem (HWND parent, int id)
{
    if (!live (parent))
        return nullptr;
    std::lock_guard<std::recursive_mutex> g (state().lock);
    for (HWND c : parent->children)
        if (int (c->id) == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID (HWND window) { return live (window) ? int (window->id) : 0; }

int GetClassNameA (HWND window, char* name, int size)
{
    if (!live (window) || !name || size <= 0)
        return 0;
    // Leaves room for the terminator: "BUTTON" with size 4 copies min(6, 3) = 3 characters and
    // gives "BUT".
    int n = std::min (int (window->className.size()), size - 1);
    std::memcpy (name, window->className.data(), size_t (n));
    name[n] = 0;
    return n;
}

// Messages -------------------------------------------------------------------------------------------

LRESULT DefWindowProcA (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!live (window))
        return 0;
    switch (message)
    {
        // Must be nonzero, or CreateWindowExA would give up on windows that leave this message to
        // the default.
        case WM_NCCREATE: return 1;
        // The record is freed by this call, so nothing may touch the window afterwards.
        case WM_CLOSE: DestroyWindow (window); return 0;
        case WM_SETTEXT: window->text = lParam ? reinterpret_cast<const char*> (lParam) : ""; return 1;
        case WM_GETTEXTLENGTH: return LRESULT (window->text.size());
        case WM_GETTEXT:
        {
            auto* out = reinterpret_cast<char*> (lParam);
            if (!out || wParam == 0)
                return 0;
            // wParam counts the terminator: a size of 4 with the text "Hello" copies 3 characters
            // and returns 3.
            size_t n = std::min (window->text.size(), size_t (wParam) - 1);
            std::memcpy (out, window->text.data(), n);
            out[n] = 0;
            return LRESULT (n);
        }
        case WM_SETFONT: window->font = reinterpret_cast<HFONT> (wParam); return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT> (window->font);
        case WM_ERASEBKGND: return 1;
        default: return 0;
    }
}

// Calls the given procedure itself. Going through SendMessageA would reach the window's current
// procedure, which for a subclass is the caller, and recurse without end.
LRESULT CallWindowProcA (WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure (window, message, wParam, lParam) : 0;
}

// Runs the procedure at once on the calling thread, even if another thread created the window; no
// queue is involved.
LRESULT SendMessageA (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!live (window))
        return 0;
    return window->procedure (window, message, wParam, lParam);
}

// The message has no window, so DispatchMessageA ignores it and the receiving loop has to handle
// it itself.
BOOL PostThreadMessageA (DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    post (*queueOf (threadId), MSG { nullptr, message, wParam, lParam, 0, {} });
    return TRUE_;
}

BOOL PostMessageA (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stays in effect for a null window, which makes the message one for the calling thread's own
    // queue.
    DWORD thread = GetCurrentThreadId();
    if (window == HWND_BROADCAST)
    {
        // Every top-level window, each on its own thread's queue.
        std::vector<std::pair<HWND, DWORD>> targets;
        {
            // Targets are collected under the window lock and posted to after its release, so wake
            // hooks do not run while it is held.
            std::lock_guard<std::recursive_mutex> g (state().lock);
            for (HWND w : state().windows)
                if (!w->parent && !w->destroying)
                    targets.push_back ({ w, w->thread });
        }
        for (auto& [w, t] : targets)
            post (*queueOf (t), MSG { w, message, wParam, lParam, 0, {} });
        return TRUE_;
    }
    if (window)
    {
        std::lock_guard<std::recursive_mutex> g (state().lock);
        if (!state().windows.count (window))
        {
            SetLastError (ERROR_INVALID_WINDOW_HANDLE);
            return FALSE_;
        }
        thread = window->thread;
    }
    post (*queueOf (thread), MSG { window, message, wParam, lParam, 0, {} });
    return TRUE_;
}

// Affects the calling thread only. A later call before the quit is delivered replaces the exit
// code.
void PostQuitMessage (int exitCode)
{
    auto q = queueOf (GetCurrentThreadId());
    {
        std::lock_guard<std::mutex> g (q->lock);
        q->quit = true;
        q->quitCode = exitCode;
        // Nothing enters the message list, so the hooks must be called here for an outside loop to
        // notice the quit.
        wakeLocked (*q);
    }
    q->posted.notify_all();
}

// Returns -1, which also counts as true, for a null msg or a dead window; loops should therefore
// test for a result above 0.
BOOL GetMessageA (MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (!msg || (window && !live (window)))
        return -1;
    auto q = queueOf (GetCurrentThreadId());
    std::unique_lock<std::mutex> g (q->lock);
    // The predicate both tests and removes under the lock, so a spurious wakeup or a message
    // outside the filter just leads to more waiting.
    q->posted.wait (g, [&] { return takeMessage (*q, msg, window, filterMin, filterMax, true); });
    return msg->message == WM_QUIT ? FALSE_ : TRUE_;
}

// Does not wait, and returns TRUE for WM_QUIT as well, so the caller has to check the message
// itself.
BOOL PeekMessageA (MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!msg)
        return FALSE_;
    auto q = queueOf (GetCurrentThreadId());
    std::lock_guard<std::mutex> g (q->lock);
    return takeMessage (*q, msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE_ : FALSE_;
}

// Registers for the calling thread's queue. The hook later runs on whichever thread posts, with
// the queue's lock held, so it must be brief and must not post to or read the same queue, as the
// mutex is not recursive.
UINT_PTR addQueueWakeHook (std::function<void()> hook)
{
    if (!hook)
        return 0;
    auto q = queueOf (GetCurrentThreadId());
    std::lock_guard<std::mutex> g (q->lock);
    const UINT_PTR id = q->nextHook++;
    q->wakeHooks.emplace (id, std::move (hook));
    return id;
}

// Takes the thread explicitly so that another thread can remove the hook. Since hooks run under
// this lock, the hook is not running once this returns; calling it from inside a hook would
// deadlock.
void removeQueueWakeHook (DWORD thread, UINT_PTR id)
{
    auto q = queueOf (thread);
    std::lock_guard<std::mutex> g (q->lock);
    q->wakeHooks.erase (id);
}

BOOL TranslateMessage (const MSG*) { return FALSE_; }

LRESULT DispatchMessageA (const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessageA (msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// State ----------------------------------------------------------------------------------------------

BOOL ShowWindow (HWND window, int command)
{
    if (!live (window))
        return FALSE_;
    // The old state is read before the style changes, as it is both the return value and the test
    // for sending WM_SHOWWINDOW. Any command except SW_HIDE counts as showing.
    bool was = (window->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show)
        window->style |= WS_VISIBLE;
    else
        window->style &= ~WS_VISIBLE;
    if (was != show)
        SendMessageA (window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    return was ? TRUE_ : FALSE_;
}

BOOL IsWindowVisible (HWND window)
{
    std::lock_guard<std::recursive_mutex> g (state().lock);
    if (!live (window))
        return FALSE_;
    // A visible child inside a hidden parent is reported as hidden; the walk ends at the first
    // window without WS_CHILD.
    for (HWND w = window; w; w = (w->style & WS_CHILD) ? w->parent : nullptr) // owners do not count
        if (!(w->style & WS_VISIBLE))
            return FALSE_;
    return TRUE_;
}

BOOL EnableWindow (HWND window, BOOL enable)
{
    if (!live (window))
        return FALSE_;
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    // Equal values mean a change: a disabled window (true) being enabled (true) gets WM_ENABLE,
    // while enabling an enabled one (false, true) sends nothing.
    if (wasDisabled == bool (enable))
        SendMessageA (window, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled ? TRUE_ : FALSE_;
}

BOOL IsWindowEnabled (HWND window) { return live (window) && !(window->style & WS_DISABLED) ? TRUE_ : FALSE_; }

BOOL SetWindowTextA (HWND window, const char* text)
{
    if (!live (window))
        return FALSE_;
    // Goes through the procedure, so a control or subclass can handle or refuse the new text.
    return SendMessageA (window, WM_SETTEXT, 0, reinterpret_cast<LPARAM> (text)) ? TRUE_ : FALSE_;
}

int GetWindowTextA (HWND window, char* text, int size)
{
    // Cleared first, so the caller has a valid empty string even when the handle is dead.
    if (text && size > 0)
        text[0] = 0;
    if (!live (window) || !text || size <= 0)
        return 0;
    return int (SendMessageA (window, WM_GETTEXT, WPARAM (size), reinterpret_cast<LPARAM> (text)));
}

int GetWindowTextLengthA (HWND window) { return live (window) ? int (SendMessageA (window, WM_GETTEXTLENGTH, 0, 0)) : 0; }

BOOL MoveWindow (HWND window, int x, int y, int width, int height, BOOL)
{
    if (!live (window))
        return FALSE_;
    window->rect = RECT { x, y, x + std::max (width, 0), y + std::max (height, 0) };
    SendMessageA (window, WM_MOVE, 0, MAKELPARAM (x, y));
    RECT client;
    GetClientRect (window, &client);
    // WM_SIZE carries the client size, which for a window without WS_CHILD is smaller than the
    // width and height passed in.
    SendMessageA (window, WM_SIZE, 0, MAKELPARAM (client.right, client.bottom));
    return TRUE_;
}

BOOL GetWindowRect (HWND window, RECT* rect)
{
    if (!live (window) || !rect)
        return FALSE_;
    *rect = window->rect;
    return TRUE_;
}

BOOL GetClientRect (HWND window, RECT* rect)
{
    if (!live (window) || !rect)
        return FALSE_;
    LONG w = window->rect.right - window->rect.left, h = window->rect.bottom - window->rect.top;
    // Only windows without WS_CHILD have a frame to subtract; the result stops at 0 when the
    // window is smaller than its frame.
    if (!(window->style & WS_CHILD))
    {
        w = std::max<LONG> (0, w - kFrameLeft - kFrameRight);
        h = std::max<LONG> (0, h - kFrameTop - kFrameBottom);
    }
    *rect = RECT { 0, 0, w, h };
    return TRUE_;
}

BOOL BringWindowToTop (HWND window) { return live (window) ? TRUE_ : FALSE_; }

HWND GetForegroundWindow()
{
    std::lock_guard<std::recursive_mutex> g (state().lock);
    return state().foreground;
}

// Only records the handle and sends no activation message; DestroyWindow resets it when that
// window goes.
BOOL SetForegroundWindow (HWND window)
{
    if (!live (window))
        return FALSE_;
    std::lock_guard<std::recursive_mutex> g (state().lock);
    state().foreground = window;
    return TRUE_;
}

// No paint message results; an erase request is merely noted in the recorded draw calls, and the
// rectangle is ignored.
BOOL InvalidateRect (HWND window, const RECT*, BOOL erase)
{
    if (!live (window))
        return FALSE_;
    if (erase)
        detail::noteInvalidated (window);
    return TRUE_;
}

BOOL UpdateWindow (HWND window) { return live (window) ? TRUE_ : FALSE_; }

short GetKeyState (int key)
{
    std::lock_guard<std::mutex> g (state().keysLock);
    // A held key sets the top bit, which makes the short negative, so callers can test for a value
    // below 0. The set is filled by setKeyDown.
    return state().keysDown.count (key) ? short (0x8000) : short (0);
}

void setKeyDown (int key, bool down)
{
    std::lock_guard<std::mutex> g (state().keysLock);
    if (down)
        state().keysDown.insert (key);
    else
        state().keysDown.erase (key);
}

// Timers ---------------------------------------------------------------------------------------------

namespace
{
// A timer is identified by window and id together, so different windows may use the same id.
struct WindowTimer
{
    HWND window;
    UINT_PTR id;
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
};

// One thread queues the WM_TIMER messages of every window.
struct TimerService
{
    // When taken together with the window lock, the window lock comes first; reversing that order
    // could deadlock with queueTimerMessage.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<WindowTimer> timers;
    // Guarded by the lock and not reset, since run() does not return.
    bool running = false;

    void run()
    {
        std::unique_lock<std::mutex> g (lock);
        for (;;)
        {
            if (timers.empty())
            {
                changed.wait (g);
                continue;
            }
            auto next = std::min_element (timers.begin(), timers.end(), [] (auto& a, auto& b) { return a.due < b.due; })->due;
            // Woken early with the deadline still ahead means the timer list changed, so the
            // earliest deadline is worked out again.
            if (changed.wait_until (g, next) != std::cv_status::timeout && std::chrono::steady_clock::now() < next)
                continue;
            const auto now = std::chrono::steady_clock::now();
            std::vector<std::pair<HWND, UINT_PTR>> fired;
            for (auto& w : timers)
                if (w.due <= now)
                {
                    // Keeps the rhythm when slightly late: due 100, period 10 and now 103 give
                    // 110. After a long stall, with now 150, the next due time is 150 and the
                    // backlog is not replayed.
                    w.due = std::max (w.due + w.period, now);
                    fired.emplace_back (w.window, w.id);
                }
            // Queued without this lock: a window procedure holding the window lock may set a timer.
            g.unlock();
            std::vector<HWND> gone;
            for (auto& [window, id] : fired)
                if (!queueTimerMessage (window, id))
                    gone.push_back (window);
            // (a timer killed meanwhile is not queued: queueTimerMessage looks it up again)
            g.lock();
            for (HWND window : gone)
                timers.erase (std::remove_if (timers.begin(), timers.end(), [window] (const WindowTimer& w) { return w.window == window; }),
                              timers.end());
        }
    }

    // False when the window is gone. Takes the window lock, then this service's lock.
    bool queueTimerMessage (HWND window, UINT_PTR id)
    {
        auto& s = state();
        // Held until the message is queued, so DestroyWindow cannot unlist the window in between;
        // its later sweep of the queue then removes the message.
        std::lock_guard<std::recursive_mutex> g (s.lock);
        if (!s.windows.count (window))
            return false;
        {
            std::lock_guard<std::mutex> gt (lock);
            // The timer was killed after it fired. The answer is still true, because false would
            // make run() drop the window's other timers.
            if (std::none_of (timers.begin(), timers.end(), [&] (const WindowTimer& w) { return w.window == window && w.id == id; }))
                return true;
        }
        auto q = queueOf (window->thread);
        {
            std::lock_guard<std::mutex> gq (q->lock);
            // At most one tick per timer waits in the queue, so a slow reader does not build up a
            // backlog.
            for (const MSG& m : q->messages)
                if (m.hwnd == window && m.message == WM_TIMER && m.wParam == id)
                    return true;
            // Not done through post(), which takes the queue's lock itself; the duplicate check
            // and the insertion need one unbroken hold.
            q->messages.push_back (MSG { window, WM_TIMER, id, 0, 0, {} });
            wakeLocked (*q);
        }
        q->posted.notify_all();
        return true;
    }
};

TimerService& timerService()
{
    static TimerService& service =
        detail::processShared<TimerService> ("win32.window.timers"); // its thread runs for the life of the process
    return service;
}

// Needs no wakeup: the service thread at worst wakes at the old deadline, finds nothing due and
// waits again.
void killTimersOf (HWND window)
{
    auto& t = timerService();
    std::lock_guard<std::mutex> g (t.lock);
    t.timers.erase (std::remove_if (t.timers.begin(), t.timers.end(), [window] (const WindowTimer& w) { return w.window == window; }),
                    t.timers.end());
}
} // namespace

// Setting an existing window and id pair again changes its period and restarts the countdown.
// Timer callbacks and id 0 are refused, the latter because 0 is the failure result.
UINT_PTR SetTimer (HWND window, UINT_PTR id, UINT periodMs, void* timerProc)
{
    if (!live (window))
        return 0;
    if (timerProc || id == 0)
    {
        SetLastError (87); // ERROR_INVALID_PARAMETER
        return 0;
    }
    auto& t = timerService();
    {
        std::lock_guard<std::mutex> g (t.lock);
        // Periods under 10 ms are raised to 10, so a period of 0 cannot keep the service thread
        // spinning.
        const auto period = std::chrono::milliseconds (std::max<UINT> (periodMs, 10));
        const auto due = std::chrono::steady_clock::now() + period;
        auto it = std::find_if (t.timers.begin(), t.timers.end(), [&] (const WindowTimer& w) { return w.window == window && w.id == id; });
        if (it != t.timers.end())
        {
            it->period = period;
            it->due = due;
        }
        else
            t.timers.push_back (WindowTimer { window, id, period, due });
        // Tested and set under the lock, so two threads setting their first timers cannot start
        // two service threads.
        if (!t.running)
        {
            t.running = true;
            std::thread ([&t] { t.run(); }).detach();
        }
    }
    // The new deadline may be earlier than the one the service thread is sleeping towards.
    t.changed.notify_all();
    return id;
}

BOOL KillTimer (HWND window, UINT_PTR id)
{
    auto& t = timerService();
    bool found = false;
    {
        std::lock_guard<std::mutex> g (t.lock);
        auto it = std::find_if (t.timers.begin(), t.timers.end(), [&] (const WindowTimer& w) { return w.window == window && w.id == id; });
        if (it != t.timers.end())
        {
            t.timers.erase (it);
            found = true;
        }
    }
    // A WM_TIMER already queued for it is dropped.
    if (found && live (window))
    {
        auto q = queueOf (window->thread);
        std::lock_guard<std::mutex> g (q->lock);
        q->messages.erase (std::remove_if (q->messages.begin(), q->messages.end(),
                                           [&] (const MSG& m) { return m.hwnd == window && m.message == WM_TIMER && m.wParam == id; }),
                           q->messages.end());
    }
    t.changed.notify_all();
    return found ? TRUE_ : FALSE_;
}

} // namespace win32
