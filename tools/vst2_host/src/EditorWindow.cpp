/*
 * Provides an X11 window as the parent for a plug-in editor and takes pictures of it. The
 * constructor opens a display connection of its own and returns only when the window is mapped;
 * handle() then gives the parent to embed in, and pump() empties the event queue. Both picture
 * methods copy the pixels from the root window, so they see what the screen shows at that place,
 * child windows included. prepareDisplay() stands apart and holds a separate connection.
 */
#include "EditorWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace vst2host
{
struct EditorWindow::Impl
{
    Display* display = nullptr;
    Window window = 0;
    int width = 0, height = 0;
};

// Opens one connection that is left open and creates the listed atoms on it. An X server by
// default resets when its last client leaves and forgets such atoms; the open connection prevents
// that. Later calls return at once, but after a failed open the next call tries again.
void EditorWindow::prepareDisplay()
{
    static Display* keeper = nullptr;
    if (keeper != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;
    keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;
    // False makes XInternAtom create an atom that does not exist yet instead of returning None.
    for (const char* name : { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "WM_PROTOCOLS", "WM_TAKE_FOCUS",
                              "WM_DELETE_WINDOW", "_NET_WM_PING" })
        XInternAtom (keeper, name, False);
    // Returns after the server has handled the requests, so other connections find the atoms from
    // here on.
    XSync (keeper, False);
}

EditorWindow::EditorWindow (int width, int height) : impl (std::make_unique<Impl>())
{
    impl->display = XOpenDisplay (nullptr);
    if (impl->display == nullptr)
        throw std::runtime_error ("no X display for the editor");
    impl->width = width;
    impl->height = height;
    const int screen = DefaultScreen (impl->display);
    impl->window = XCreateSimpleWindow (impl->display, RootWindow (impl->display, screen), 0, 0, (unsigned) width, (unsigned) height, 0,
                                        BlackPixel (impl->display, screen), BlackPixel (impl->display, screen));
    XStoreName (impl->display, impl->window, "vst2_host editor");
    // StructureNotifyMask brings the MapNotify that the loop below waits for, so it must be
    // selected before the window is mapped.
    XSelectInput (impl->display, impl->window, StructureNotifyMask | ExposureMask);
    XMapWindow (impl->display, impl->window);
    // Wait until the window is mapped, so that the editor is placed in a visible parent.
    for (XEvent e;;)
    {
        // Blocks until an event comes; those before MapNotify are dropped.
        XNextEvent (impl->display, &e);
        if (e.type == MapNotify)
            break;
    }
}

EditorWindow::~EditorWindow()
{
    if (impl->display != nullptr)
    {
        XDestroyWindow (impl->display, impl->window);
        XCloseDisplay (impl->display);
    }
}

// The pointer carries the X window's number; it is not an address to read from.
void* EditorWindow::handle() const { return reinterpret_cast<void*> (impl->window); }

void EditorWindow::pump()
{
    // XPending counts the waiting events without blocking, so XNextEvent is called only when it
    // can return at once. The events are discarded.
    while (XPending (impl->display) > 0)
    {
        XEvent e;
        XNextEvent (impl->display, &e);
    }
}

namespace
{
/** The root window's pixels under ours: what is on screen, the editor's child windows included. */
XImage* captureWindow (Display* display, Window window)
{
    // Lets the server finish this connection's requests before the pixels are read.
    XSync (display, False);
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    if (attributes.width <= 0 || attributes.height <= 0)
        return nullptr;
    Window child = 0;
    int x = 0, y = 0;
    // Turns the window's top left corner into root coordinates. XGetImage needs the rectangle to
    // lie wholly on screen. The caller frees the image with XDestroyImage.
    XTranslateCoordinates (display, window, attributes.root, 0, 0, &x, &y, &child);
    return XGetImage (display, attributes.root, x, y, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
}
} // namespace

// Compares every seventh pixel of every seventh row with the top left one and stops at the first
// difference; in a width of 20 it looks at columns 0, 7 and 14. Detail between these points goes
// unseen. A failed capture counts as one colour.
bool EditorWindow::showsOneColour() const
{
    XImage* image = captureWindow (impl->display, impl->window);
    if (image == nullptr)
        return true;
    const unsigned long first = XGetPixel (image, 0, 0);
    bool one = true;
    for (int row = 0; row < image->height && one; row += 7)
        for (int col = 0; col < image->width && one; col += 7)
            one = XGetPixel (image, col, row) == first;
    XDestroyImage (image);
    return one;
}

bool EditorWindow::writePng (const std::string& path) const
{
    XImage* image = captureWindow (impl->display, impl->window);
    if (image == nullptr)
        return false;
    const int w = image->width, h = image->height;

    // Three bytes per pixel, rows from top to bottom without padding. The image is converted and
    // freed before libpng starts, so an error jump there has no image to clean up.
    std::vector<unsigned char> rgb ((size_t) w * (size_t) h * 3);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const unsigned long p = XGetPixel (image, col, row);
            auto* out = &rgb[((size_t) row * (size_t) w + (size_t) col) * 3];
            // The mask picks the channel and the shift moves it down to bit 0: with a red mask of
            // 0xff0000 the shift is 16, and pixel 0x123456 gives 0x12. This relies on 8-bit masks.
            out[0] = (unsigned char) ((p & image->red_mask) >> __builtin_ctzl (image->red_mask));
            out[1] = (unsigned char) ((p & image->green_mask) >> __builtin_ctzl (image->green_mask));
            out[2] = (unsigned char) ((p & image->blue_mask) >> __builtin_ctzl (image->blue_mask));
        }
    XDestroyImage (image);

    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    volatile bool ok = png != nullptr && info != nullptr;
    // libpng reports an error by jumping back here with a nonzero value, which leads to the else
    // branch. ok is volatile so that it stays well defined across the jump.
    if (ok && setjmp (png_jmpbuf (png)) == 0)
    {
        png_init_io (png, file);
        png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                      PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        for (int row = 0; row < h; ++row)
            png_write_row (png, &rgb[(size_t) row * (size_t) w * 3]);
        png_write_end (png, nullptr);
    }
    else
    {
        ok = false;
    }
    png_destroy_write_struct (&png, &info);
    // fclose comes first, so the file is closed even when ok is false, and a write error that
    // shows up only while flushing also gives false.
    return std::fclose (file) == 0 && ok;
}
} // namespace vst2host
