#pragma once

#include <juce_core/juce_core.h>

/** A name that came from an instrument, made safe to show: printable ASCII kept, every other
    character shown as "?", at most maxLength characters. */
juce::String toDisplayName (const juce::String& name, int maxLength = 32);
