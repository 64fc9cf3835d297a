#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestUtil.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** Runs the message loop until the condition holds or the time is up; the condition's last value. */
using tltest::waitUntil;

/** Counts the deliveries of a broadcaster. */
struct ChangeCounter : SafeChangeListener
{
    explicit ChangeCounter (SafeChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
    ~ChangeCounter() override { source.removeChangeListener (this); }
    void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }

    SafeChangeBroadcaster& source;
    int count = 0;
};
