#pragma once
// The sampling drum machine's processor: its buses and channel names, its model name, the host
// parameters of its eight sounds, effects, kit and settings, host MIDI turned into trigs and
// per-track controllers, and the instrument's private data decoded for the editor.

#include "plugin_base/Brenvik/BrenvikRealtimeState.h"
#include "plugin_base/EditorBoundsRequest.h"
#include "plugin_base/SynthAudioProcessor.h"

#include "brenvik_model/BrenvikInterface.h"

#include <functional>
#include <memory>

namespace Brenvik
{
class BrenvikAudioProcessor : public SynthAudioProcessor, public EditorBoundsRequest
{
public:
    using RealtimeTrackData = Brenvik::RealtimeTrackData;

    static constexpr int numTracks = 8;
    static constexpr int numControllerTracks = 16;
    static constexpr int decoderPollMs = 33;
    static constexpr int realtimeTimerMs = 50;
    static constexpr int decoderStopTimeoutMs = 1000;

    static juce::StringArray busNames();
    static std::set<int> stereoBuses() { return { 0, 9 }; }
    static std::set<int32_t> productIds() { return { 12 }; }

    BrenvikAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                           std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~BrenvikAudioProcessor() override;

    // CommonAudioProcessor
    juce::String getDeviceName() const override { return "Brenvik"; }
    void handleMidiMessage (const juce::MidiMessage& message) override;
    int getInputRouting (int input) override { return getRoutedDeviceChannel (juce::jlimit (0, numRoutingEntries - 1, input)); }
    juce::StringArray getInputChannelNames() const override;

    BrenvikInterface& getBrenvikInterface() { return static_cast<BrenvikInterface&> (getDeviceModel()); }

    /** What the decoder wrote for the editor: play positions, LFO values, gain reduction, trig levels
        and each track's modulation (`getTrack`, a RealtimeTrackData). */
    RealtimeState& getRealtimeState() noexcept { return realtimeState; }
    /** Records decoded since construction (decoder thread's count, read anywhere). */
    std::uint32_t getNumDecodedRecords() const noexcept { return decodedRecords.load(); }

    /** Makes the editor of a processor; the sampler's editor sets it (the editor libraries are not
        linked here). Without it there is none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(BrenvikAudioProcessor&)>;
    static void setEditorFactory (EditorFactory factory);
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    /** The decoder thread: drains the private-data ring every 33 ms, decodes its records, then does
        the publisher step. */
    class PrivateDataDecoder : public juce::Thread
    {
    public:
        explicit PrivateDataDecoder (BrenvikAudioProcessor& owner);
        void run() override;
        /** One pass over the bytes held now. */
        void decodePending();

    private:
        BrenvikAudioProcessor& processor;
        PrivateDataAssembler assembler;
        std::array<std::uint8_t, PrivateDataFifo::capacity> bytes {};
    };

    /** The 50 ms decay of the trig levels; tick() is one step (tests call it by hand). */
    class TlRealtimeStates : public juce::Timer
    {
    public:
        explicit TlRealtimeStates (RealtimeState& state) : realtime (state) {}
        ~TlRealtimeStates() override { stopTimer(); }
        void timerCallback() override { tick(); }
        void tick() noexcept { realtime.decayTrigLevels(); }

    private:
        RealtimeState& realtime;
    };

    TlRealtimeStates& getRealtimeTimer() noexcept { return *realtimeTimer; }
    PrivateDataDecoder& getPrivateDataDecoder() noexcept { return *decoder; }

protected:
    juce::AudioProcessorEditor* editorForBoundsRequest() override { return getActiveEditor(); }

private:
    RealtimeState realtimeState;
    std::atomic<std::uint32_t> decodedRecords { 0 };
    std::unique_ptr<TlRealtimeStates> realtimeTimer;
    std::unique_ptr<PrivateDataDecoder> decoder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BrenvikAudioProcessor)
};

/** The plug-in's and standalone's processor: preferences, the plug-in state, the device client for
    product 12 and the engine link. */
std::unique_ptr<BrenvikAudioProcessor> createDeviceProcessor();
} // namespace Brenvik
