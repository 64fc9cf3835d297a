#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** Renders the component at the target width (scaling its height alike) into "<fileName>.png" in
    the user's documents folder; an existing file of that name is kept and the snapshot goes to
    "<fileName> (2).png" (or the next free number) beside it. Message thread only. Failures are not reported. Returns the file written
    to (for the caller's information). */
juce::File saveImageAsPng (juce::Component& component, const juce::String& fileName, float targetWidth);

/** The same into a given folder. */
juce::File saveImageAsPng (juce::Component& component, const juce::File& folder, const juce::String& fileName, float targetWidth);
