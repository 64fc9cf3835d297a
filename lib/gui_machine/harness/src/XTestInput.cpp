/*
 * Sends pointer, button and key events to an X display through the XTest extension, with both X
 * libraries loaded at run time. The constructor needs a non-empty DISPLAY, then the libraries,
 * then their functions, then a connection; the first step that fails leaves its reason in problem.
 * The gestures are built from moveTo, press and release, which do nothing when display is null.
 * Each of these ends in flush, so events reach the server in call order.
 */
#include "gui_harness/XTestInput.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

XTestInput::XTestInput()
{
    const char* displayName = std::getenv ("DISPLAY");
    if (displayName == nullptr || *displayName == 0)
    {
        problem = "no DISPLAY (run under xvfb-run -a)";
        return;
    }
    x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || xtst == nullptr)
    {
        problem = "libX11 or libXtst missing (scripts/bootstrap installs libxtst6)";
        return;
    }
    auto openDisplay = reinterpret_cast<OpenDisplayFn> (dlsym (x11, "XOpenDisplay"));
    closeDisplay = reinterpret_cast<CloseDisplayFn> (dlsym (x11, "XCloseDisplay"));
    flushDisplay = reinterpret_cast<FlushFn> (dlsym (x11, "XFlush"));
    syncDisplay = reinterpret_cast<SyncFn> (dlsym (x11, "XSync"));
    keysymToKeycode = reinterpret_cast<KeysymToKeycodeFn> (dlsym (x11, "XKeysymToKeycode"));
    fakeMotion = reinterpret_cast<FakeMotionFn> (dlsym (xtst, "XTestFakeMotionEvent"));
    fakeButton = reinterpret_cast<FakeButtonFn> (dlsym (xtst, "XTestFakeButtonEvent"));
    fakeKey = reinterpret_cast<FakeKeyFn> (dlsym (xtst, "XTestFakeKeyEvent"));
    // All pointers are checked once here, so the other methods test only display before calling
    // through them.
    if (openDisplay == nullptr || closeDisplay == nullptr || flushDisplay == nullptr || syncDisplay == nullptr ||
        keysymToKeycode == nullptr || fakeMotion == nullptr || fakeButton == nullptr || fakeKey == nullptr)
    {
        problem = "libX11 or libXtst lacks a function the input needs";
        return;
    }
    display = openDisplay (displayName);
    if (display == nullptr)
        problem = juce::String ("cannot open display ") + displayName;
}

XTestInput::~XTestInput()
{
    // The connection has to close first: closeDisplay points into libX11, which is unloaded below.
    if (display != nullptr)
        closeDisplay (display);
    if (xtst != nullptr)
        dlclose (xtst);
    if (x11 != nullptr)
        dlclose (x11);
}

// XSync waits until the server has processed the requests sent so far, which a plain flush of the
// buffer would not do. The 0 keeps events already queued on this connection.
void XTestInput::flush()
{
    if (display != nullptr)
        syncDisplay (display, 0);
}

void XTestInput::moveTo (juce::Point<int> p)
{
    if (display == nullptr)
        return;
    fakeMotion (display, -1, p.x, p.y, 0);
    flush();
}

// Moves to p and polls arrived, repeating the motion about every 500 ms in case the first had no
// effect. Returns true as soon as arrived does; at the deadline the result is one last check.
// Without a display it still polls until then.
bool XTestInput::moveToUntil (juce::Point<int> p, const std::function<bool()>& arrived, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    moveTo (p);
    auto resend = Clock::now() + std::chrono::milliseconds (500);
    while (!arrived())
    {
        const auto now = Clock::now();
        if (now >= deadline)
            return arrived();
        if (now >= resend && display != nullptr)
        {
            // A step aside and back: both are new events, and the last leaves the pointer at p.
            fakeMotion (display, -1, p.x + 1, p.y, 0);
            fakeMotion (display, -1, p.x, p.y, 0);
            flush();
            resend = now + std::chrono::milliseconds (500);
        }
        // On the message thread, sleeping would keep JUCE from handling the very events arrived
        // waits for, so the loop dispatches messages instead.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (1);
        else
            juce::Thread::sleep (1);
    }
    return true;
}

void XTestInput::press (int button)
{
    if (display == nullptr)
        return;
    fakeButton (display, (unsigned int) button, 1, 0);
    flush();
}

void XTestInput::release (int button)
{
    if (display == nullptr)
        return;
    fakeButton (display, (unsigned int) button, 0, 0);
    flush();
}

void XTestInput::click (juce::Point<int> p, int button)
{
    moveTo (p);
    press (button);
    release (button);
}

// Multiplying before dividing keeps the integer steps even: from x 0 to 10 in 4 steps gives 2, 5,
// 7, 10. The last step lands exactly on to.
void XTestInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    press (1);
    // At least one step, which also avoids a division by zero.
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);
    release (1);
}

void XTestInput::wheel (juce::Point<int> p, int clicks)
{
    moveTo (p);
    // X reports wheel turns as buttons, 4 for up and 5 for down. So -3 clicks button 5 three
    // times, and 0 only moves the pointer.
    const int button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs (clicks); ++i)
    {
        press (button);
        release (button);
    }
}

void XTestInput::key (unsigned long keysym)
{
    if (display == nullptr)
        return;
    // Zero means that no key of the current layout produces this keysym, so nothing is sent.
    const auto code = keysymToKeycode (display, keysym);
    if (code == 0)
        return;
    fakeKey (display, code, 1, 0);
    fakeKey (display, code, 0, 0);
    flush();
}

juce::Point<int> XTestInput::onScreen (juce::Component& c, juce::Point<int> local) { return c.localPointToGlobal (local); }
