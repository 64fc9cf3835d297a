#pragma once
// Where the open editor shows a component, for hosts that drive the editor from outside (tests
// that move the pointer over it).

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Answers the host's vendor request for a component's place in the processor's open editor: the
    index is componentBoundsRequest, ptr a text buffer of `value` bytes holding the component's ID or
    name; it comes back as "x y w h" in the editor's own pixels, and the answer is 1. 0: no open
    editor shows such a component, or the buffer is unusable. */
class EditorComponentBounds : public juce::VSTCallbackHandler
{
public:
    static constexpr juce::int32 componentBoundsRequest = 0x544c6362; // 'TLcb'

    explicit EditorComponentBounds (juce::AudioProcessor& processor) : owner (processor) {}

    /** The place of the first showing component of the editor whose ID, or else whose name, is
        the text, relative to the editor; nothing when there is none. Message thread. */
    static std::optional<juce::Rectangle<int>> findShownComponent (juce::Component& editor, const juce::String& idOrName);

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;

private:
    juce::AudioProcessor& owner;
};
