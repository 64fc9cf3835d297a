#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

/** What another process shows on the X server: its top-level window (found by the process id the
    framework stores on it) with its title, place and pixels, read on a connection of its own. */
class XWindowProbe
{
public:
    struct Window
    {
        unsigned long id = 0;
        std::string title; // _NET_WM_NAME, else WM_NAME
        int x = 0, y = 0, width = 0, height = 0;
    };

    XWindowProbe();
    ~XWindowProbe();

    XWindowProbe (const XWindowProbe&) = delete;
    XWindowProbe& operator= (const XWindowProbe&) = delete;

    bool isAvailable() const noexcept { return display != nullptr; }

    /** The mapped top-level window of a process; nothing while it has none. */
    std::optional<Window> findWindowOf (pid_t pid) const;
    /** The screen's pixel at a point inside a window, as 0xRRGGBB; nothing outside the window. */
    std::optional<uint32_t> pixel (const Window& window, int x, int y) const;

private:
    void* display = nullptr;
};
