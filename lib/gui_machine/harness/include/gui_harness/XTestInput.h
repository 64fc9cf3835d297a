#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/** Pointer, wheel and key input sent through the X server's test extension, so that it reaches the
    framework's windows as a user's input would. libX11 and libXtst are loaded at run time; without
    them, or without a display, isAvailable() is false and whyUnavailable() says why. Positions are
    in screen pixels. Every call flushes, then the caller pumps the message loop. */
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    XTestInput (const XTestInput&) = delete;
    XTestInput& operator= (const XTestInput&) = delete;

    bool isAvailable() const noexcept { return display != nullptr; }
    const juce::String& whyUnavailable() const noexcept { return problem; }

    void moveTo (juce::Point<int> screenPosition);
    /** Moves the pointer and runs the message loop (on the message thread) until `arrived` holds,
        sending the move again every half second: the framework reads its X connection only when
        new data comes in, so an event that one of its own round trips (a pointer query) already
        took into Xlib's queue waits there for the next. False if `arrived` fails for timeoutMs. */
    bool moveToUntil (juce::Point<int> screenPosition, const std::function<bool()>& arrived, int timeoutMs = 5000);
    void press (int button = 1);
    void release (int button = 1);
    void click (juce::Point<int> screenPosition, int button = 1);
    /** Press at `from`, move in `steps` steps to `to`, release. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);
    /** Wheel clicks at a position: positive up, negative down. */
    void wheel (juce::Point<int> screenPosition, int clicks);
    /** A key by its X key symbol (e.g. 0xff0d Return), pressed and released. */
    void key (unsigned long keysym);

    /** The screen position of a point in a component shown on the desktop. */
    static juce::Point<int> onScreen (juce::Component& c, juce::Point<int> local);
    static juce::Point<int> centreOf (juce::Component& c) { return onScreen (c, c.getLocalBounds().getCentre()); }

private:
    void flush();

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    juce::String problem;

    using OpenDisplayFn = void* (*) (const char*);
    using CloseDisplayFn = int (*) (void*);
    using FlushFn = int (*) (void*);
    using SyncFn = int (*) (void*, int);
    using KeysymToKeycodeFn = unsigned char (*) (void*, unsigned long);
    using FakeMotionFn = int (*) (void*, int, int, int, unsigned long);
    using FakeButtonFn = int (*) (void*, unsigned int, int, unsigned long);
    using FakeKeyFn = int (*) (void*, unsigned int, int, unsigned long);

    CloseDisplayFn closeDisplay = nullptr;
    FlushFn flushDisplay = nullptr;
    SyncFn syncDisplay = nullptr;
    KeysymToKeycodeFn keysymToKeycode = nullptr;
    FakeMotionFn fakeMotion = nullptr;
    FakeButtonFn fakeButton = nullptr;
    FakeKeyFn fakeKey = nullptr;
};
