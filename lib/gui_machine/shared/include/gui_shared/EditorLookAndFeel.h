#pragma once
// The framework's default look-and-feel is process-wide, while every open editor owns a house look of
// its own: the default stays with the newest open editor's, so closing one editor never leaves another
// (or its pop-ups) without the house look. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorLookAndFeel
{
/** Makes the editor's look the default; the default before the first editor is kept. */
void editorOpened (juce::LookAndFeel& own);
/** Hands the default to the newest editor still open, or back to the one before the first editor
    (if it still lives) when none is. */
void editorClosing (juce::LookAndFeel& own);
} // namespace EditorLookAndFeel
