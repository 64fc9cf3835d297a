#pragma once
// The framework's default look-and-feel is process-wide, while every editor window owns its own
// house look. The default stays with the newest open editor's look until the last one closes, so
// closing one editor never leaves another (or its pop-ups) without the house look.

namespace juce
{
class LookAndFeel;
}

/** Makes an opening editor's look the default. */
void installEditorLookAndFeel (juce::LookAndFeel& look);

/** Called by a closing editor before it deletes its look: the default goes to the newest editor
    still open, or back to the one before the first editor opened (when it still lives). */
void releaseEditorLookAndFeel (juce::LookAndFeel& look);
