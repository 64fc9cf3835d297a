#pragma once
// The host's vendor request for a component's place in the open editor (the test host's
// "editor-bounds"): the index is `request`, ptr a text buffer of `value` bytes holding the
// component's ID or name; it comes back as "x y w h" in the editor's own pixels, and the answer is 1.
// 0: no open editor shows such a component, or the buffer is unusable.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace EditorComponentBounds
{
constexpr juce::int32 request = 0x544c6362; // 'TLcb'

/** The place of the first showing component of the editor whose ID, or else whose name, is the
    text, relative to the editor; nothing when there is none. Message thread. */
std::optional<juce::Rectangle<int>> findShownComponent (juce::Component& editor, const juce::String& idOrName);

/** Answers the request for the processor's active editor (any thread: takes the message lock). */
juce::pointer_sized_int answer (juce::AudioProcessor& processor, juce::int32 index, juce::pointer_sized_int value, void* ptr);
} // namespace EditorComponentBounds
