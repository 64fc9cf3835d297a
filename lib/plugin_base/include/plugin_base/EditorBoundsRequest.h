#pragma once
// The host's vendor request for where the open editor shows a component, answered by any device
// processor that derives from this.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

class EditorBoundsRequest : public juce::VSTCallbackHandler
{
public:
    /** The request's index; ptr is a text buffer of `value` bytes holding the component's ID or name;
        it comes back as "x y w h" in the editor's own pixels, and the answer is 1. 0: no open editor
        shows such a component, or the buffer is unusable. */
    static constexpr juce::int32 componentBoundsRequest = 0x544c6362; // 'TLcb'
    /** The place of the first showing component of the editor whose ID, or else whose name, is the
        text, relative to the editor; nothing when there is none. Message thread. */
    static std::optional<juce::Rectangle<int>> findShownComponent (juce::Component& editor, const juce::String& idOrName);

    /** Answers the request for the editor that openEditor gives (called under the message lock;
        nullptr: none is open); 0 for any other request. */
    static juce::pointer_sized_int answer (const std::function<juce::Component*()>& openEditor, juce::int32 index,
                                           juce::pointer_sized_int value, void* ptr);

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;

protected:
    /** The processor's open editor, or nullptr. Message thread. */
    virtual juce::AudioProcessorEditor* editorForBoundsRequest() = 0;
};
