#pragma once
// The effects processor's plug-in processor: the host's sidechain goes to the instrument's effect
// input and the processed audio comes back as the output, with the input trim and optional mid/side
// coding around that exchange; the preset's host parameters; the stored preset sent on connection
// and kept on disconnection; and the private data decoded for the editor.

#include "plugin_base/Ardelon/ArdelonPluginState.h"
#include "plugin_base/Ardelon/ArdelonPrivateData.h"
#include "plugin_base/CommonAudioProcessor.h"
#include "plugin_base/EditorBoundsRequest.h"

#include "ardelon_model/ArdelonInterface.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Ardelon
{
class ArdelonAudioProcessor : public CommonAudioProcessor, public EditorBoundsRequest
{
public:
    static constexpr double monitorGain = 32.0;
    static constexpr int decoderPollMs = 33;

    static juce::StringArray busNames (bool standalone);
    static std::set<int> stereoBuses (bool standalone);
    static std::set<int32_t> productIds() { return { 10, 22 }; }

    ArdelonAudioProcessor (std::shared_ptr<ArdelonPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                           std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~ArdelonAudioProcessor() override;

    // juce::AudioProcessor
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    // CommonAudioProcessor
    double getDeviceMonitorGain() const override { return monitorGain; }
    void handleMidiMessage (const juce::MidiMessage&) override {}
    juce::String getDeviceName() const override { return "Ardelon"; }
    juce::StringArray getInputChannelNames() const override { return { "FX Send L", "FX Send R" }; }
    int getSyncMode() override { return 0; }
    void onInputBusBuffer (juce::AudioBuffer<float>& bus) override;
    void onOutputBusBuffer (juce::AudioBuffer<float>& bus) override;

    void deviceOpened() override;
    void deviceClosed() override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    /** Trim and mid/side encoding of a host input bus, decoding of an output bus (audio thread). */
    static void encodeBus (juce::AudioBuffer<float>& bus, float trim, bool midSide) noexcept;
    static void decodeBus (juce::AudioBuffer<float>& bus, bool midSide) noexcept;
    /** The factor of a trim in decibels: 10^(dB / 20) in double precision. */
    static float trimGainFor (double dB) noexcept;

    float getTrimGain() const noexcept { return trimGain.load(); }
    bool isMidSide() const noexcept { return midSide.load(); }
    PrivateDataValues& getPrivateDataValues() noexcept { return privateValues; }
    ArdelonInterface& getArdelonInterface() noexcept { return *ardelon; }
    ArdelonPluginState& getArdelonState() noexcept { return *ardelonState; }
    /** Records decoded since construction (decoder thread's count, read anywhere). */
    uint32_t getNumDecodedRecords() const noexcept { return decodedRecords.load(); }

    /** Makes the editor; the plug-in and the standalone program set it (the editor libraries are not
        linked here). */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(ArdelonAudioProcessor&)>;
    static void setEditorFactory (EditorFactory factory);

    /** The decoder thread: drains the private-data ring every 33 ms and decodes its records. */
    class PrivateDataDecoder : public juce::Thread
    {
    public:
        explicit PrivateDataDecoder (ArdelonAudioProcessor& owner);
        void run() override;
        /** One pass over the bytes held now. */
        void decodePending();

    private:
        ArdelonAudioProcessor& processor;
        PrivateDataAssembler assembler;
        std::uint32_t recordCounter = 0;
    };

protected:
    juce::AudioProcessorEditor* editorForBoundsRequest() override { return getActiveEditor(); }
    void startDataObjectThreads() override;
    void stopDataObjectThreads() override;
    void refreshDeviceModel() override;

private:
    std::shared_ptr<ArdelonPluginState> ardelonState;
    std::unique_ptr<ArdelonInterface> ardelon;
    std::atomic<float> trimGain { 1.0f };
    std::atomic<bool> midSide { false };
    PrivateDataValues privateValues;
    std::atomic<uint32_t> decodedRecords { 0 };
    std::unique_ptr<PrivateDataDecoder> decoder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArdelonAudioProcessor)
};

/** The plug-in's and the standalone's processor: preferences, the device client for products 10 and
    22, the state upgraded once, the engine link. */
std::unique_ptr<ArdelonAudioProcessor> createDeviceProcessor();
} // namespace Ardelon
