#include "gui_shared/EditorLookAndFeel.h"

#include <algorithm>
#include <vector>

namespace EditorLookAndFeel
{
namespace
{
/** The looks of the open editors, oldest first. */
std::vector<juce::LookAndFeel*>& openLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

/** The default before the first editor opened (given back only if it still lives). */
juce::WeakReference<juce::LookAndFeel>& defaultBefore()
{
    static juce::WeakReference<juce::LookAndFeel> before;
    return before;
}
} // namespace

void opened (juce::LookAndFeel& look)
{
    if (openLooks().empty())
        defaultBefore() = &juce::LookAndFeel::getDefaultLookAndFeel();
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    openLooks().push_back (&look);
}

void closed (juce::LookAndFeel& look)
{
    auto& looks = openLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), &look), looks.end());
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (looks.empty() ? defaultBefore().get() : looks.back());
}
} // namespace EditorLookAndFeel
