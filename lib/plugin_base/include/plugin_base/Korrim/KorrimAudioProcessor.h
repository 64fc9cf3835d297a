#pragma once
// The drum machine's processor: its buses and channel names, its model name, the host parameters of
// its twelve sounds, effects, kit and settings, and host MIDI turned into trigs and per-track
// controllers.

#include "plugin_base/HostMidi.h"
#include "plugin_base/SynthAudioProcessor.h"

#include "korrim_model/KorrimInterface.h"

#include <functional>
#include <memory>
#include <optional>

namespace Korrim
{
class KorrimAudioProcessor : public SynthAudioProcessor, public juce::VSTCallbackHandler
{
public:
    /** The host's vendor request for a component's place in the open editor: the index is this,
        ptr a text buffer of `value` bytes holding the component's ID or name; it comes back as
        "x y w h" in the editor's own pixels, and the answer is 1. 0: no open editor shows such a
        component, or the buffer is unusable. */
    static constexpr juce::int32 componentBoundsRequest = 0x544c6362; // 'TLcb'
    /** The place of the first showing component of the editor whose ID, or else whose name, is
        the text, relative to the editor; nothing when there is none. Message thread. */
    static std::optional<juce::Rectangle<int>> findShownComponent (juce::Component& editor, const juce::String& idOrName);

    static constexpr int numTracks = 12;
    static constexpr int effectsTrack = 12;

    static juce::StringArray busNames();
    static std::set<int> stereoBuses() { return { 0, 9 }; }
    static std::set<int32_t> productIds() { return { 8, 16 }; }

    KorrimAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                          std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~KorrimAudioProcessor() override;

    void handleMidiMessage (const juce::MidiMessage& message) override;
    KorrimInterface& getKorrimInterface() { return static_cast<KorrimInterface&> (getDeviceModel()); }
    int getInputRouting (int input) override { return getRoutedDeviceChannel (juce::jlimit (0, numRoutingEntries - 1, input)); }
    juce::StringArray getInputChannelNames() const override;
    /** Makes the editor of a processor. The plug-in and the standalone program set it (the editor
        lives in the editor libraries, which this library does not link); without it there is none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(KorrimAudioProcessor&)>;
    static void setEditorFactory (EditorFactory factory);

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (KorrimAudioProcessor)
};

/** The plug-in's and standalone's processor, with the preferences, the state and the engine link. */
std::unique_ptr<KorrimAudioProcessor> createDeviceProcessor();
} // namespace Korrim
