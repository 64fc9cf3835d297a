/*
 * Finds the visible top-level window of a process and reads pixels of it as they appear on the
 * screen, over its own X connection. findWindowOf returns a snapshot of the window's id, title and
 * bounds, and pixel uses those bounds to turn window coordinates into root coordinates. A window
 * that moves or resizes afterwards must be looked up again. Both methods hold a TolerantErrors
 * while they talk to the server, and failures come back as an empty optional.
 */
#include "gui_harness/XWindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

// Replaces Xlib's default handler, which would end the process on an error such as BadWindow.
int ignoreError (Display*, XErrorEvent*) { return 0; }

/** Errors of the requests in its lifetime are ignored (a window of another process may go at any
    time), and the previous handler comes back afterwards. */
struct TolerantErrors
{
    explicit TolerantErrors (Display* d) : display (d), previous (XSetErrorHandler (ignoreError)) {}
    ~TolerantErrors()
    {
        // Errors arrive asynchronously, so the sync collects those still outstanding before the
        // previous handler returns.
        XSync (display, False);
        XSetErrorHandler (previous);
    }
    Display* display;
    XErrorHandler previous;
};

std::optional<std::string> textProperty (Display* d, ::Window w, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // True means look up only: if the atom does not exist, no window can have the property.
    const Atom property = XInternAtom (d, name, True);
    // The length counts 32-bit units, so at most 4096 bytes are read.
    if (property == None || XGetWindowProperty (d, w, property, 0, 1024, False, type, &actual, &format, &items, &after, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<std::string> text;
    if (format == 8)
        text = std::string (reinterpret_cast<const char*> (data), items);
    XFree (data);
    return text;
}

std::optional<unsigned long> cardinalProperty (Display* d, ::Window w, const char* name)
{
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom (d, name, True);
    if (property == None ||
        XGetWindowProperty (d, w, property, 0, 1, False, XA_CARDINAL, &actual, &format, &items, &after, &data) != Success ||
        data == nullptr)
        return std::nullopt;
    std::optional<unsigned long> value;
    // Xlib hands out format 32 items as longs, even where a long has 64 bits, hence the cast. A
    // property of another type comes back with no items and is rejected here.
    if (format == 32 && items == 1)
        value = *reinterpret_cast<const unsigned long*> (data);
    XFree (data);
    return value;
}
} // namespace

// A null name makes Xlib use DISPLAY. On failure display stays null, which the other methods
// check.
XWindowProbe::XWindowProbe() { display = XOpenDisplay (nullptr); }

XWindowProbe::~XWindowProbe()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

// Only direct children of the root are examined, and the first viewable one with a matching
// process id wins.
std::optional<XWindowProbe::Window> XWindowProbe::findWindowOf (pid_t pid) const
{
    if (display == nullptr)
        return std::nullopt;
    Display* d = asDisplay (display);
    const TolerantErrors tolerant (d);
    ::Window root = DefaultRootWindow (d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree (d, root, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        // A window may vanish after XQueryTree listed it; the call then returns 0 and the window
        // is skipped.
        XWindowAttributes a {};
        if (!XGetWindowAttributes (d, children[i], &a) || a.map_state != IsViewable)
            continue;
        // An empty optional differs from every number, so windows without the property are skipped
        // too.
        if (cardinalProperty (d, children[i], "_NET_WM_PID") != (unsigned long) pid)
            continue;
        Window w;
        w.id = children[i];
        // Created if missing, because None has the same value as AnyPropertyType and would lift
        // the type check.
        const Atom utf8 = XInternAtom (d, "UTF8_STRING", False);
        auto title = textProperty (d, children[i], "_NET_WM_NAME", utf8);
        if (!title)
            title = textProperty (d, children[i], "WM_NAME", AnyPropertyType);
        w.title = title.value_or (std::string());
        // The parent is the root, so these are root coordinates, as pixel needs.
        w.x = a.x;
        w.y = a.y;
        w.width = a.width;
        w.height = a.height;
        found = w;
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

std::optional<uint32_t> XWindowProbe::pixel (const Window& window, int x, int y) const
{
    // Valid coordinates run from 0 to width - 1 and height - 1 of the snapshot.
    if (display == nullptr || x < 0 || y < 0 || x >= window.width || y >= window.height)
        return std::nullopt;
    Display* d = asDisplay (display);
    const TolerantErrors tolerant (d);
    XSync (d, False);
    // What the screen shows there: the window's pixels, its children's included.
    XImage* image = XGetImage (d, DefaultRootWindow (d), window.x + x, window.y + y, 1, 1, AllPlanes, ZPixmap);
    // Happens for example when the point lies off the screen: the server's error is ignored and no
    // image comes back.
    if (image == nullptr)
        return std::nullopt;
    const unsigned long p = XGetPixel (image, 0, 0);
    // Shifts a channel down by its mask's trailing zeros: pixel 0x123456 with mask 0x00FF00 gives
    // 0x3400, then 0x34. An empty mask is tested first because __builtin_ctzl is undefined for 0.
    const auto channel = [&] (unsigned long mask) { return mask ? uint32_t ((p & mask) >> __builtin_ctzl (mask)) & 0xFF : 0u; };
    const uint32_t rgb = channel (image->red_mask) << 16 | channel (image->green_mask) << 8 | channel (image->blue_mask);
    XDestroyImage (image);
    return rgb;
}
