#include "gui_shared/EditorLookAndFeel.h"

#include <algorithm>
#include <vector>

namespace EditorLookAndFeel
{
namespace
{
/** The open editors' looks, oldest first. */
std::vector<juce::LookAndFeel*>& openLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

juce::WeakReference<juce::LookAndFeel>& defaultBeforeEditors()
{
    static juce::WeakReference<juce::LookAndFeel> before;
    return before;
}
} // namespace

void editorOpened (juce::LookAndFeel& own)
{
    if (openLooks().empty())
        defaultBeforeEditors() = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&own);
    openLooks().push_back (&own);
}

void editorClosing (juce::LookAndFeel& own)
{
    auto& looks = openLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), &own), looks.end());
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &own)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? defaultBeforeEditors().get() : looks.back());
}
} // namespace EditorLookAndFeel
