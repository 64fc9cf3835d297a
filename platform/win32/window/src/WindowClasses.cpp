/*
 * Models the standard controls and a small part of GDI without drawing anything. Control
 * procedures keep their state in a map keyed by window and pass what they do not handle to
 * DefWindowProcA, dropping that state on WM_NCDESTROY. Fonts and bitmaps are records in a list
 * that is searched before a handle is used or deleted. Device context calls leave lines of text in
 * a log that callers can read back and clear. The state sits in one shared Gdi object, whose mutex
 * is not recursive, so helpers that lock it must not be called with it held.
 */
#include "win32/WindowClasses.h"

#include "ProcessState.h"
#include "StandardClasses.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win32
{
// One record type serves every kind of object: font is meaningful for Font only, width and height
// for Bitmap only. Check kind before reading them.
struct GdiTag
{
    enum Kind
    {
        Brush,
        Font,
        Bitmap
    } kind;
    FontInfo font;
    int width = 0, height = 0;
};
struct CursorTag
{
    std::uintptr_t id;
};
struct HDCTag
{
    HWND window;
    // Borrowed, not owned: deleting the context leaves the selected object alive.
    HGDIOBJ selected = nullptr;
};

namespace
{
struct Item
{
    std::string text;
    LPARAM data = 0;
};

// What a standard control remembers.
struct Control
{
    WPARAM check = 0;
    HGDIOBJ image = nullptr;
    std::vector<Item> items;
    // Index into items, with -1 for no selection.
    int selection = -1;
    int minimum = 0, maximum = 100, position = 0, ticFrequency = 1;
};

struct Gdi
{
    std::mutex lock;
    // control() hands out references that are used after the lock is released. This relies on
    // std::map keeping its nodes in place when other windows are added or removed.
    std::map<HWND, Control> controls;
    std::vector<GdiTag*> objects;
    std::map<std::pair<HINSTANCE, std::string>, std::pair<int, int>> bitmaps;
    std::vector<std::string> drawCalls;
    // Part of the shared object and not of the objects list, so cursor handles stay valid and
    // liveGdiObjects does not count them.
    CursorTag cursors[6] = { { IDC_ARROW }, { IDC_WAIT }, { IDC_SIZENWSE }, { IDC_SIZENESW }, { IDC_SIZEWE }, { IDC_SIZENS } };
    HCURSOR cursor = nullptr;
};

Gdi& gdi()
{
    static Gdi& g = detail::processShared<Gdi> ("win32.window.gdi");
    return g;
}

// Creates default state on first use, so controls need no setup at WM_CREATE. The reference is
// valid until commonMessages erases the entry.
Control& control (HWND window)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    return gdi().controls[window];
}

void record (const std::string& line)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    gdi().drawCalls.push_back (line);
}

HGDIOBJ newObject (GdiTag::Kind kind)
{
    auto* o = new GdiTag { kind, {}, 0, 0 };
    std::lock_guard<std::mutex> g (gdi().lock);
    gdi().objects.push_back (o);
    return o;
}

bool isObject (HGDIOBJ o)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    auto& v = gdi().objects;
    return o && std::find (v.begin(), v.end(), o) != v.end();
}

// Procedures that fetched their Control before calling this must not use it afterwards, because
// WM_NCDESTROY removes the entry.
LRESULT commonMessages (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        std::lock_guard<std::mutex> g (gdi().lock);
        gdi().controls.erase (window);
    }
    return DefWindowProcA (window, message, wParam, lParam);
}

void notifyParent (HWND window, WORD code)
{
    HWND parent = GetParent (window);
    // The low word of wParam is the control id, the high word the notification code, and lParam
    // the control's handle. The call is synchronous, so the parent has reacted before this
    // returns.
    if (parent)
        SendMessageA (parent, WM_COMMAND, MAKEWPARAM (GetDlgCtrlID (window), code), reinterpret_cast<LPARAM> (window));
}

LRESULT buttonProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
        case BM_GETCHECK: return LRESULT (control (window).check);
        case BM_SETCHECK: control (window).check = wParam; return 0;
        // Only notifies the parent; the check state does not change with a click.
        case BM_CLICK: notifyParent (window, BN_CLICKED); return 0;
        default: return commonMessages (window, message, wParam, lParam);
    }
}

LRESULT staticProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
        case STM_SETIMAGE:
        {
            Control& c = control (window);
            HGDIOBJ old = c.image;
            c.image = reinterpret_cast<HGDIOBJ> (lParam);
            // The previous image goes back to the caller and is not deleted here, so ownership
            // stays outside the control.
            return reinterpret_cast<LRESULT> (old);
        }
        case STM_GETIMAGE: return reinterpret_cast<LRESULT> (control (window).image);
        default: return commonMessages (window, message, wParam, lParam);
    }
}

LRESULT comboProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control& c = control (window);
    int count = int (c.items.size());
    // Worked out for every message but meaningful only where wParam is an index. The cast to int
    // turns an index of -1 into a negative number, which fails the test.
    bool valid = int (wParam) >= 0 && int (wParam) < count;
    switch (message)
    {
        case CB_ADDSTRING:
            c.items.push_back (Item { lParam ? reinterpret_cast<const char*> (lParam) : "", 0 });
            return LRESULT (c.items.size() - 1);
        case CB_RESETCONTENT:
            c.items.clear();
            c.selection = -1;
            return 0;
        case CB_GETCOUNT: return count;
        case CB_GETCURSEL: return c.selection;
        // An invalid index, including -1, clears the selection and returns CB_ERR.
        case CB_SETCURSEL: c.selection = valid ? int (wParam) : -1; return valid ? LRESULT (wParam) : CB_ERR;
        case CB_GETITEMDATA: return valid ? c.items[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid)
                return CB_ERR;
            c.items[wParam].data = lParam;
            return 0;
        case CB_GETLBTEXTLEN: return valid ? LRESULT (c.items[wParam].text.size()) : CB_ERR;
        case CB_GETLBTEXT:
            if (!valid || !lParam)
                return CB_ERR;
            // Copies the text with its terminator and no length limit; the caller must provide
            // CB_GETLBTEXTLEN plus one bytes.
            std::strcpy (reinterpret_cast<char*> (lParam), c.items[wParam].text.c_str());
            return LRESULT (c.items[wParam].text.size());
        default: return commonMessages (window, message, wParam, lParam);
    }
}

LRESULT progressProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control& c = control (window);
    switch (message)
    {
        case PBM_SETRANGE:
        {
            LRESULT old = MAKELPARAM (c.minimum, c.maximum);
            // Both ends are read as unsigned 16-bit values, from 0 to 65535, unlike the trackbar's
            // signed ones.
            c.minimum = LOWORD (std::uintptr_t (lParam));
            c.maximum = HIWORD (std::uintptr_t (lParam));
            // std::clamp requires its upper bound not to be below the lower one, hence the inner
            // max: a range of 50 to 20 puts the position at 50.
            c.position = std::clamp (c.position, c.minimum, std::max (c.minimum, c.maximum));
            return old;
        }
        case PBM_SETPOS:
        {
            int old = c.position;
            c.position = std::clamp (int (wParam), c.minimum, std::max (c.minimum, c.maximum));
            return old;
        }
        case PBM_GETPOS: return c.position;
        case PBM_GETRANGE: return wParam ? c.minimum : c.maximum;
        default: return commonMessages (window, message, wParam, lParam);
    }
}

LRESULT trackbarProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control& c = control (window);
    switch (message)
    {
        case TBM_SETRANGE:
            // The cast to short restores the sign: a low word of 0xFFF6 becomes -10.
            c.minimum = short (LOWORD (std::uintptr_t (lParam)));
            c.maximum = short (HIWORD (std::uintptr_t (lParam)));
            c.position = std::clamp (c.position, c.minimum, std::max (c.minimum, c.maximum));
            return 0;
        case TBM_SETPOS: c.position = std::clamp (int (lParam), c.minimum, std::max (c.minimum, c.maximum)); return 0;
        case TBM_GETPOS: return c.position;
        case TBM_GETRANGEMIN: return c.minimum;
        case TBM_GETRANGEMAX: return c.maximum;
        case TBM_SETTICFREQ: c.ticFrequency = int (wParam); return 0;
        default: return commonMessages (window, message, wParam, lParam);
    }
}

LRESULT tabProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control& c = control (window);
    int count = int (c.items.size());
    bool valid = int (wParam) >= 0 && int (wParam) < count;
    switch (message)
    {
        case TCM_INSERTITEMA:
        {
            auto* item = reinterpret_cast<const TCITEMA*> (lParam);
            if (!item)
                return -1;
            Item it;
            if ((item->mask & TCIF_TEXT) && item->pszText)
                it.text = item->pszText;
            if (item->mask & TCIF_PARAM)
                it.data = item->lParam;
            // An index past the end appends: 99 with three tabs inserts at 3.
            int at = std::clamp (int (wParam), 0, count);
            c.items.insert (c.items.begin() + at, it);
            // The first tab becomes the selected one. Later insertions at or before the selection
            // move it along, so the same tab stays selected: with selection 1, inserting at 0
            // gives 2.
            if (c.selection < 0)
                c.selection = 0;
            else if (at <= c.selection && count > 0)
                ++c.selection;
            return at;
        }
        case TCM_DELETEITEM:
            if (!valid)
                return FALSE_;
            c.items.erase (c.items.begin() + int (wParam));
            // Deleting the selected tab keeps the index, so the next tab takes over, or the new
            // last one: with three tabs and selection 2, deleting tab 2 gives min(2, 1) = 1.
            // Deleting the final tab gives -1.
            if (c.selection >= int (c.items.size()) || int (wParam) == c.selection)
                c.selection = c.items.empty() ? -1 : std::min (c.selection, int (c.items.size()) - 1);
            else if (int (wParam) < c.selection)
                --c.selection;
            return TRUE_;
        case TCM_GETITEMCOUNT: return count;
        case TCM_GETCURSEL: return c.selection;
        case TCM_SETCURSEL:
        {
            if (!valid)
                return -1;
            int old = c.selection;
            // Changes the selection without notifying the parent.
            c.selection = int (wParam);
            return old;
        }
        case TCM_GETITEMA:
        {
            auto* item = reinterpret_cast<TCITEMA*> (lParam);
            if (!valid || !item)
                return FALSE_;
            if (item->mask & TCIF_PARAM)
                item->lParam = c.items[wParam].data;
            // Truncates to the caller's buffer and always terminates: a cchTextMax of 4 turns
            // "General" into "Gen".
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
                std::snprintf (item->pszText, size_t (item->cchTextMax), "%s", c.items[wParam].text.c_str());
            return TRUE_;
        }
        case TCM_ADJUSTRECT:
        {
            auto* r = reinterpret_cast<RECT*> (lParam);
            if (!r)
                return 0;
            // With wParam 0 the rectangle shrinks by the header at the top and the border on the
            // other sides; with TRUE the same amounts are added back, so the two directions cancel
            // out.
            int sign = wParam ? -1 : 1; // TRUE: display area to window rectangle
            r->left += sign * kTabBorder;
            r->right -= sign * kTabBorder;
            r->top += sign * kTabHeader;
            r->bottom -= sign * kTabBorder;
            return 0;
        }
        default: return commonMessages (window, message, wParam, lParam);
    }
}

// Needs no state of its own, as DefWindowProcA already stores and returns the text.
LRESULT editProc (HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return commonMessages (window, message, wParam, lParam); }

} // namespace

void detail::registerStandardClasses()
{
    const std::pair<const char*, WNDPROC> classes[] = {
        { "BUTTON", buttonProc },
        { "EDIT", editProc },
        { "STATIC", staticProc },
        { "COMBOBOX", comboProc },
        { "msctls_progress32", progressProc },
        { "msctls_trackbar32", trackbarProc },
        { "SysTabControl32", tabProc },
    };
    for (const auto& c : classes)
    {
        WNDCLASSA wc {};
        wc.lpfnWndProc = c.second;
        wc.lpszClassName = c.first;
        // Runs inside ensureStandardClasses, whose per-thread flag lets this nested call pass
        // straight through. RegisterClassA copies the structure and the name, so the local wc may
        // go out of scope.
        RegisterClassA (&wc);
    }
}

void detail::noteInvalidated (HWND window)
{
    char line[64];
    std::snprintf (line, sizeof line, "InvalidateRect %p erase", static_cast<void*> (window));
    record (line);
}

BOOL InitCommonControlsEx (const INITCOMMONCONTROLSEX* init)
{
    // Checks the structure size only; the control classes are registered by the window code,
    // whether or not this is called.
    if (!init || init->dwSize != sizeof (INITCOMMONCONTROLSEX))
        return FALSE_;
    return TRUE_;
}

LRESULT DefDlgProcA (HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProcA (window, message, wParam, lParam); }

// Adds the same frame that GetClientRect subtracts for windows without WS_CHILD, so a window sized
// with the result gets the requested client area. The style arguments have no influence.
BOOL AdjustWindowRectEx (RECT* rect, DWORD, BOOL, DWORD)
{
    if (!rect)
        return FALSE_;
    rect->left -= kFrameLeft;
    rect->top -= kFrameTop;
    rect->right += kFrameRight;
    rect->bottom += kFrameBottom;
    return TRUE_;
}

// Stores the requested attributes for fontInfo to return; no font is looked up, and a null face
// becomes an empty name.
HFONT CreateFontA (int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD charSet, DWORD outPrecision, DWORD, DWORD quality,
                   DWORD, const char* face)
{
    HGDIOBJ o = newObject (GdiTag::Font);
    o->font = FontInfo { height, weight, charSet, outPrecision, quality, face ? face : "" };
    return o;
}

bool fontInfo (HFONT font, FontInfo* out)
{
    // isObject comes first because it only compares the pointer; reading kind from a deleted font
    // would touch freed memory.
    if (!isObject (font) || font->kind != GdiTag::Font || !out)
        return false;
    *out = font->font;
    return true;
}

void addBitmapResource (HINSTANCE instance, const char* name, int width, int height)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    // Adding the same instance and name again replaces the size. LoadBitmapA must use the exact
    // spelling, since these names are not case-folded.
    gdi().bitmaps[{ instance, name ? name : "" }] = { width, height };
}

HBITMAP LoadBitmapA (HINSTANCE instance, const char* name)
{
    // Values below 0x10000 are integer resource ids rather than pointers, so they must not be read
    // as strings.
    if (!name || reinterpret_cast<std::uintptr_t> (name) < 0x10000)
        return nullptr;
    std::pair<int, int> size;
    {
        // Released before newObject below, which takes the same mutex and would otherwise
        // deadlock.
        std::lock_guard<std::mutex> g (gdi().lock);
        auto it = gdi().bitmaps.find ({ instance, name });
        if (it == gdi().bitmaps.end())
        {
            SetLastError (ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        size = it->second;
    }
    HGDIOBJ o = newObject (GdiTag::Bitmap);
    o->width = size.first;
    o->height = size.second;
    return o;
}

int GetObjectA (HGDIOBJ object, int size, void* out)
{
    if (!isObject (object) || object->kind != GdiTag::Bitmap || !out || size < int (sizeof (BITMAP)))
        return 0;
    BITMAP b {};
    b.bmWidth = object->width;
    b.bmHeight = object->height;
    b.bmPlanes = 1;
    b.bmBitsPixel = 32;
    // Four bytes per pixel at 32 bits: a width of 10 gives 40 bytes per row.
    b.bmWidthBytes = object->width * 4;
    std::memcpy (out, &b, sizeof b);
    return int (sizeof b);
}

BOOL DeleteObject (HGDIOBJ object)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    auto& v = gdi().objects;
    auto it = std::find (v.begin(), v.end(), object);
    // Only listed objects are deleted, so a second call with the same handle returns FALSE as long
    // as its address has not been reused.
    if (!object || it == v.end())
        return FALSE_;
    v.erase (it);
    delete object;
    return TRUE_;
}

// Counts objects created and not yet deleted, which lets a caller compare before and after to find
// leaks. Device contexts are not included.
int liveGdiObjects()
{
    std::lock_guard<std::mutex> g (gdi().lock);
    return int (gdi().objects.size());
}

HCURSOR LoadCursorA (HINSTANCE, const char* name)
{
    // The name is used as a number: predefined cursors are identified by small integers passed in
    // the pointer.
    auto id = reinterpret_cast<std::uintptr_t> (name);
    for (auto& c : gdi().cursors)
        if (c.id == id)
            return &c;
    return nullptr;
}

HCURSOR SetCursor (HCURSOR cursor)
{
    std::lock_guard<std::mutex> g (gdi().lock);
    HCURSOR old = gdi().cursor;
    gdi().cursor = cursor;
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> g (gdi().lock);
    return gdi().cursor;
}

std::uintptr_t cursorId (HCURSOR cursor) { return cursor ? cursor->id : 0; }

// Allocates a new context on each call; the caller owns it and must hand it to ReleaseDC.
HDC GetDC (HWND window)
{
    record ("GetDC");
    return new HDCTag { window };
}

int ReleaseDC (HWND, HDC dc)
{
    if (!dc)
        return 0;
    record ("ReleaseDC");
    delete dc;
    return 1;
}

HDC CreateCompatibleDC (HDC)
{
    record ("CreateCompatibleDC");
    return new HDCTag { nullptr };
}

BOOL DeleteDC (HDC dc)
{
    if (!dc)
        return FALSE_;
    record ("DeleteDC");
    delete dc;
    return TRUE_;
}

// Returns the previous object, null on the first call, so the caller can restore it. The object's
// lifetime remains the caller's business.
HGDIOBJ SelectObject (HDC dc, HGDIOBJ object)
{
    if (!dc)
        return nullptr;
    record ("SelectObject");
    HGDIOBJ old = dc->selected;
    dc->selected = object;
    return old;
}

// Moves no pixels and only logs the geometry, for example "BitBlt 0 0 16 16 from 0 0".
BOOL BitBlt (HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD)
{
    if (!dc || !source)
        return FALSE_;
    char line[96];
    std::snprintf (line, sizeof line, "BitBlt %d %d %d %d from %d %d", x, y, width, height, sx, sy);
    record (line);
    return TRUE_;
}

// Returns a copy made under the lock, so the caller can walk it while other threads keep
// recording.
std::vector<std::string> recordedDrawCalls()
{
    std::lock_guard<std::mutex> g (gdi().lock);
    return gdi().drawCalls;
}

void clearRecordedDrawCalls()
{
    std::lock_guard<std::mutex> g (gdi().lock);
    gdi().drawCalls.clear();
}

} // namespace win32
