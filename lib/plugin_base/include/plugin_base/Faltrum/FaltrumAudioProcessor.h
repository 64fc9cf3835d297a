#pragma once
// The FM synthesizer's processor: six stereo output buses, its model name, the host parameters of
// its four track sounds, effects, kit and settings, and host MIDI turned into trigs and the four
// tracks' controllers.

#include "plugin_base/Faltrum/FaltrumPrivateDataDecoder.h"
#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"
#include "plugin_base/EditorBoundsRequest.h"
#include "plugin_base/SynthAudioProcessor.h"

#include "faltrum_model/FaltrumInterface.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Faltrum
{
/** The track numbers host parameters carry: the four synth tracks and the effects. */
enum trackID_enum
{
    TRACK_1 = 0,
    TRACK_2 = 1,
    TRACK_3 = 2,
    TRACK_4 = 3,
    TRACK_FX = 8,
};

class FaltrumAudioProcessor : public SynthAudioProcessor, public EditorBoundsRequest
{
public:
    static constexpr int numTracks = 4;

    static juce::StringArray busNames() { return { "Main", "Track 1", "Track 2", "Track 3", "Track 4", "Input" }; }
    static std::set<int> stereoBuses() { return { 0, 1, 2, 3, 4, 5 }; }
    static std::set<int32_t> productIds() { return { 20, 28 }; }

    FaltrumAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                           std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~FaltrumAudioProcessor() override;

    juce::String getDeviceName() const override { return "Faltrum"; }
    void handleMidiMessage (const juce::MidiMessage& message) override;
    int getInputRouting (int input) override { return getRoutedDeviceChannel (juce::jlimit (0, numRoutingEntries - 1, input)); }
    /** The main bus's channels. */
    juce::StringArray getInputChannelNames() const override { return { "Main L", "Main R" }; }

    FaltrumInterface& getFaltrumInterface() { return static_cast<FaltrumInterface&> (getDeviceModel()); }
    Kit& getKit() { return getFaltrumInterface().getKit(); }
    Settings& getSettings() { return getFaltrumInterface().getSettings(); }

    /** What the editor shows live of the four tracks, written by the decoder from the private data. */
    TlRealtimeStates& getRealtimeStates() noexcept { return realtimeStates; }
    /** The modulation range of a parameter (logical id) of a synth track 0 to 3; {0, 0} for another
        track. A range that is not {0, 0} is reset at the decoder's next record. */
    std::pair<float, float> getParameterModulation (int track, int logicalParamId) noexcept;
    bool isDecoderRunning() const { return decoder != nullptr && decoder->isThreadRunning(); }

    /** Makes the editor of a processor; the FM editor's shell sets it. Without it there is none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(FaltrumAudioProcessor&)>;
    static void setEditorFactory (EditorFactory factory);
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

protected:
    juce::AudioProcessorEditor* editorForBoundsRequest() override { return getActiveEditor(); }

private:
    /** One binder per track sound, then the effects (track 8), the kit and the settings. */
    std::vector<std::function<bool (int group)>> createBinders();

    TlRealtimeStates realtimeStates;
    std::unique_ptr<KitDecoderLink> decoderLink;
    std::unique_ptr<PrivateDataDecoder> decoder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FaltrumAudioProcessor)
};

/** The plug-in's and standalone's processor, with the preferences, the state and the engine link
    for products 20 and 28. */
std::unique_ptr<FaltrumAudioProcessor> createDeviceProcessor();
} // namespace Faltrum
