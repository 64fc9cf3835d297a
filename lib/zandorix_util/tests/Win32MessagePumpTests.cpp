// The platform window queue served from the JUCE loop: woken by what is queued, never polled.
#include "zandorix/Win32MessagePump.h"

#include "support/TestUtil.h"
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr win32::UINT kProbe = win32::WM_USER + 17;
std::atomic<int> probes { 0 }, timers { 0 };

win32::LRESULT probeProcedure (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (message == kProbe)
        ++probes;
    if (message == win32::WM_TIMER && wParam == 3)
        ++timers;
    return win32::DefWindowProcA (window, message, wParam, lParam);
}

class MessagePump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        probes = 0;
        timers = 0;
        win32::WNDCLASSA c {};
        c.lpfnWndProc = probeProcedure;
        c.lpszClassName = "PumpProbe";
        win32::RegisterClassA (&c);
        window = win32::CreateWindowExA (0, "PumpProbe", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE (window, nullptr);
    }
    void TearDown() override
    {
        win32::DestroyWindow (window);
        win32::UnregisterClassA ("PumpProbe", nullptr);
    }

    void postFromAnotherThread (int count)
    {
        std::thread (
            [this, count]
            {
                for (int i = 0; i < count; ++i)
                    win32::PostMessageA (window, kProbe, 0, 0);
            })
            .join();
    }

    win32::HWND window = nullptr;
};
} // namespace

TEST_F (MessagePump, DispatchesWhatIsQueuedBeforeAndAfterItIsBuilt)
{
    win32::PostMessageA (window, kProbe, 0, 0);
    Zandorix::Win32MessagePump pump;
    EXPECT_TRUE (tltest::waitUntil ([] { return probes == 1; }));
    postFromAnotherThread (1);
    EXPECT_TRUE (tltest::waitUntil ([] { return probes == 2; }));
    // The window's timer messages come through the same wake-up.
    ASSERT_EQ (win32::SetTimer (window, 3, 10, nullptr), 3u);
    EXPECT_TRUE (tltest::waitUntil ([] { return timers >= 3; }));
    win32::KillTimer (window, 3);
}

TEST_F (MessagePump, AFullRoundLeavesNothingBehind)
{
    Zandorix::Win32MessagePump pump;
    // More than one round's worth, queued at once: their wake-ups fold into one.
    const int count = 3 * Zandorix::Win32MessagePump::kBatch + 5;
    postFromAnotherThread (count);
    EXPECT_TRUE (tltest::waitUntil ([&] { return probes == count; })) << probes;
}

TEST_F (MessagePump, TwoPumpsOnOneThreadAndOneGone)
{
    auto first = std::make_unique<Zandorix::Win32MessagePump>();
    {
        Zandorix::Win32MessagePump second;
        postFromAnotherThread (1);
        EXPECT_TRUE (tltest::waitUntil ([] { return probes == 1; }));
    }
    postFromAnotherThread (1);
    EXPECT_TRUE (tltest::waitUntil ([] { return probes == 2; })) << "the first pump still wakes";
    first.reset();
    // With no pump, posting is harmless and the message waits in the queue.
    postFromAnotherThread (1);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (probes, 2);
    EXPECT_EQ (Zandorix::Win32MessagePump::pumpPending(), 1);
    EXPECT_EQ (probes, 3);
}
