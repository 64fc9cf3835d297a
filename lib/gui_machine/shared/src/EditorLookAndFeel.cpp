/*
 * Keeps JUCE's default look and feel on the newest open editor's look, and restores the earlier
 * default after the last release. The list holds raw pointers, so a look must be released before
 * it is destroyed.
 */
#include "gui_shared/EditorLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace
{
/** The looks of the open editors, oldest first. */
std::vector<juce::LookAndFeel*>& openLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

// Weak, so it reads null if that look has been deleted meanwhile.
juce::WeakReference<juce::LookAndFeel>& defaultBeforeEditors()
{
    static juce::WeakReference<juce::LookAndFeel> before;
    return before;
}
} // namespace

void installEditorLookAndFeel (juce::LookAndFeel& look)
{
    auto& looks = openLooks();
    if (looks.empty())
        defaultBeforeEditors() = &juce::LookAndFeel::getDefaultLookAndFeel();
    looks.push_back (&look);
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
}

void releaseEditorLookAndFeel (juce::LookAndFeel& look)
{
    auto& looks = openLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), &look), looks.end());
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? defaultBeforeEditors().get() : looks.back());
}
