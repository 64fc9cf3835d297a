/*
 * Reports where a component of the active editor lies, for a caller that passes a text buffer with
 * the component's ID or name. The answer function checks the buffer, looks the text up with
 * findShownComponent and writes the position over it as "x y width height", relative to the
 * editor's top left corner. It returns 1 when the buffer was rewritten and 0 when it was left as
 * it came.
 */
#include "plugin_base/EditorComponentBounds.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace EditorComponentBounds
{
std::optional<juce::Rectangle<int>> findShownComponent (juce::Component& editor, const juce::String& idOrName)
{
    if (idOrName.isEmpty())
        return std::nullopt;
    std::function<juce::Component*(juce::Component&, bool)> find = [&] (juce::Component& c, bool byId) -> juce::Component*
    {
        for (auto* child : c.getChildren())
        {
            // A hidden child is skipped with its whole subtree.
            if (child == nullptr || !child->isVisible())
                continue;
            if ((byId ? child->getComponentID() : child->getName()) == idOrName && child->isShowing())
                return child;
            if (auto* found = find (*child, byId))
                return found;
        }
        return nullptr;
    };
    // IDs are tried over the whole tree first, so a deeply nested ID match wins over a name match
    // near the top.
    auto* found = find (editor, true);
    if (found == nullptr)
        found = find (editor, false);
    if (found == nullptr)
        return std::nullopt;
    // Screen areas take every transform (the editor's zoom) into account.
    return found->getScreenBounds().translated (-editor.getScreenX(), -editor.getScreenY());
}

juce::pointer_sized_int answer (juce::AudioProcessor& processor, juce::int32 index, juce::pointer_sized_int value, void* ptr)
{
    constexpr juce::pointer_sized_int maxText = 256;
    if (index != request || ptr == nullptr || value < 16 || value > maxText)
        return 0;
    auto* text = static_cast<char*> (ptr);
    const auto length = (size_t) strnlen (text, (size_t) value);
    if (length == (size_t) value)
        return 0; // not terminated within the buffer
    const auto wanted = juce::String::fromUTF8 (text, (int) length);

    std::optional<juce::Rectangle<int>> bounds;
    {
        // The lock covers only the lookup; bounds is a copy, so the formatting below needs no
        // lock.
        const juce::MessageManagerLock lock;
        if (auto* editor = processor.getActiveEditor())
            bounds = findShownComponent (*editor, wanted);
    }
    if (!bounds)
        return 0;
    // "100 200 300 400" and its terminator exactly fill the smallest accepted buffer of 16 bytes.
    std::snprintf (text, (size_t) value, "%d %d %d %d", bounds->getX(), bounds->getY(), bounds->getWidth(), bounds->getHeight());
    return 1;
}
} // namespace EditorComponentBounds
