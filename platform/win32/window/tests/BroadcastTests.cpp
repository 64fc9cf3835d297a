// Broadcast posts reach every top-level window on its own thread's queue, and no child window.
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace win32;

namespace
{

// Posts one broadcast from a thread that owns a top-level window and its child, while a second
// thread owns another top-level window. The second thread publishes its handle through an atomic
// and holds its window open until it has taken the message. The posting thread then checks what
// arrived in both queues, and that its own held a single message.
TEST (WindowBroadcast, EveryTopLevelWindowOnItsThreadGetsTheMessage)
{
    WNDCLASSA wc {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "BroadcastTestWindow";
    ASSERT_NE (RegisterClassA (&wc), 0);
    HWND here = CreateWindowExA (0, "BroadcastTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA (0, "BroadcastTestWindow", "", WS_CHILD, 0, 0, 0, 0, here, nullptr, nullptr, nullptr);
    ASSERT_NE (child, nullptr);
    std::atomic<HWND> there { nullptr };
    std::atomic<bool> posted { false };
    MSG seenThere {};
    std::thread other (
        [&]
        {
            there = CreateWindowExA (0, "BroadcastTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            while (!posted)
                std::this_thread::yield();
            GetMessageA (&seenThere, nullptr, 0, 0);
            DestroyWindow (there);
        });
    while (!there)
        std::this_thread::yield();
    // Messages left from creating the windows would otherwise be taken for the broadcast below.
    MSG drain;
    while (PeekMessageA (&drain, nullptr, 0, 0, PM_REMOVE))
    {
    }
    ASSERT_TRUE (PostMessageA (HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    posted = true;
    // The join must come before seenThere is read, since that plain struct is written by the other
    // thread.
    other.join();
    EXPECT_EQ (seenThere.hwnd, there.load());
    EXPECT_EQ (seenThere.message, WM_DEVICECHANGE);
    EXPECT_EQ (seenThere.wParam, DBT_DEVNODES_CHANGED);
    MSG msg;
    ASSERT_TRUE (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ (msg.hwnd, here);
    EXPECT_EQ (msg.message, WM_DEVICECHANGE);
    EXPECT_FALSE (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE)); // nothing for the child
    DestroyWindow (here);
    UnregisterClassA ("BroadcastTestWindow", nullptr);
}

} // namespace
