/*
 * Cuts a name to maxLength characters, replacing each one outside printable ASCII with a question
 * mark; negative lengths give an empty string.
 */
#include "gui_shared/DisplayName.h"

juce::String toDisplayName (const juce::String& name, int maxLength)
{
    juce::String out;
    int count = 0;
    for (auto p = name.getCharPointer(); !p.isEmpty() && count < juce::jmax (0, maxLength); ++count)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        out += (c >= 0x20 && c < 0x7f) ? juce::String::charToString (c) : juce::String ("?");
    }
    return out;
}
