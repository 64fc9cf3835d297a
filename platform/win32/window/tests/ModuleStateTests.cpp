// A module loaded into the program keeps its own copy of the window code; its windows and the
// program's still share one set of queues, so the program's pump serves both.
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace win32;

namespace
{

struct Module
{
    void* handle = dlopen (TL_WINDOW_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    HWND (*create)() = reinterpret_cast<HWND (*)()> (dlsym (handle, "tl_module_create_window"));
    int (*post) (HWND, unsigned) = reinterpret_cast<int (*) (HWND, unsigned)> (dlsym (handle, "tl_module_post"));
    int (*seen)() = reinterpret_cast<int (*)()> (dlsym (handle, "tl_module_seen"));
    void (*destroy) (HWND) = reinterpret_cast<void (*) (HWND)> (dlsym (handle, "tl_module_destroy"));
    ~Module()
    {
        if (handle)
            dlclose (handle);
    }
};

int pump()
{
    int n = 0;
    MSG msg;
    while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
    {
        DispatchMessageA (&msg);
        ++n;
    }
    return n;
}

TEST (WindowModuleState, TheProgramPumpsTheWindowsOfALoadedModule)
{
    Module m;
    ASSERT_NE (m.handle, nullptr) << dlerror();
    ASSERT_TRUE (m.create && m.post && m.seen && m.destroy);
    pump();
    HWND window = m.create();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (IsWindow (window));
    char text[16] = {};
    EXPECT_EQ (GetWindowTextA (window, text, sizeof text), 9);
    EXPECT_STREQ (text, "in module");

    // Posted by the program, by the module, and broadcast to every top-level window.
    EXPECT_TRUE (PostMessageA (window, WM_USER + 7, 1, 0));
    EXPECT_TRUE (m.post (window, 10));
    EXPECT_TRUE (PostMessageA (HWND_BROADCAST, WM_DEVICECHANGE, 100, 0));
    EXPECT_EQ (m.seen(), 0); // nothing runs before the pump
    EXPECT_EQ (pump(), 3);
    EXPECT_EQ (m.seen(), 111);

    m.destroy (window);
    EXPECT_FALSE (IsWindow (window));
    EXPECT_FALSE (PostMessageA (window, WM_USER + 7, 1000, 0));
    EXPECT_EQ (pump(), 0);
}

} // namespace
