#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's default look-and-feel is process-wide, while every editor brings its own house
    look. An opening editor makes its look the default; when one closes, the default passes to the
    newest editor still open, and the default from before the first editor comes back after the
    last one. So closing one editor never leaves another (or its pop-ups) without the house look.
    Message thread only. */
namespace EditorLookAndFeel
{
/** An editor with this look opened: it becomes the default. */
void opened (juce::LookAndFeel& look);
/** The editor with this look closes (before the look is deleted). */
void closed (juce::LookAndFeel& look);
} // namespace EditorLookAndFeel
