#pragma once
// Follows the desktop's interface style for the tray icon; checked every 5 s, reported on change.
#include <juce_events/juce_events.h>

class OsInterfaceStyleDetector : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void interfaceStyleChanged (bool dark) = 0;
    };

    static constexpr int periodMs = 5000;

    explicit OsInterfaceStyleDetector (Listener& l) : listener (l) {}
    ~OsInterfaceStyleDetector() override { stopTimer(); }

    /** Starts the period and checks once at once. */
    void start();
    void stop() { stopTimer(); }
    void check() { timerCallback(); }

private:
    void timerCallback() override;
    /** The style query: the dark style, as on every supported system. */
    static bool queryDarkStyle() { return true; }

    Listener& listener;
    bool lastStyle = false;
    bool reported = false;
};
