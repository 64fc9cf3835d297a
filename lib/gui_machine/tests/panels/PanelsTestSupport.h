#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zandorix/SafeChangeBroadcaster.h"

/** Runs the message loop until the condition holds or the time is up; the condition's last value. */
inline bool pumpUntil (const std::function<bool()>& condition, int maxMilliseconds = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Lets queued messages run for a short while. */
inline void pumpFor (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

/** Counts the deliveries of a broadcaster. */
struct ChangeCounter : SafeChangeListener
{
    explicit ChangeCounter (SafeChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
    ~ChangeCounter() override { source.removeChangeListener (this); }
    void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }

    SafeChangeBroadcaster& source;
    int count = 0;
};
