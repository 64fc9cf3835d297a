#pragma once
// The synthesizers' processors: the four-track Vessik and the keyboard Ombrel, which differ only in
// their name and the instruments they serve. Buses and channel names, the host parameters of the four
// sounds, effects, kit, settings and CV outputs, and host MIDI turned into trigs and per-track
// controllers.

#include "plugin_base/EditorBoundsRequest.h"
#include "plugin_base/SynthAudioProcessor.h"

#include "vessik_model/VessikInterface.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace Vessik
{
class VessikAudioProcessor : public SynthAudioProcessor, public EditorBoundsRequest
{
public:
    static constexpr int numTracks = 4;
    static constexpr int effectsTrack = 4;
    static constexpr int cvTrack = 5;
    static constexpr int numChannelMapEntries = 16;

    static juce::StringArray busNames();
    static std::set<int> stereoBuses() { return { 0, 5 }; }
    static std::set<int32_t> productIds() { return { 4, 14 }; }

    VessikAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                          std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~VessikAudioProcessor() override;

    void handleMidiMessage (const juce::MidiMessage& message) override;
    /** Entry i of the channel map (entry i = i); -1 outside it. */
    virtual int getChannelMapEntry (int i) const;
    /** The output channels' names, for the editor's routing controls. */
    juce::StringArray getInputChannelNames() const override;

    VessikInterface& getVessikInterface() { return static_cast<VessikInterface&> (getDeviceModel()); }

    /** The parameter binders of the sounds, effects, kit and settings, then the CV outputs. */
    std::vector<std::function<bool (int group)>> createVessikParameterBinders();
    /** The CV outputs' host parameters of one group (as track 5); true when the group has any. */
    bool addCvHostParameters (Cv& cv, int group);

    /** Makes the editor of a processor; set by the plug-in and the standalone program (the editor
        lives in the editor libraries, which this library does not link). Without it there is none. */
    using EditorFactory = std::function<juce::AudioProcessorEditor*(VessikAudioProcessor&)>;
    static void setEditorFactory (EditorFactory factory);

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

protected:
    juce::AudioProcessorEditor* editorForBoundsRequest() override { return getActiveEditor(); }

    /** modelName: the build's product name ("Vessik", "Ombrel"), returned by getName and beginning
        the log file's name. */
    VessikAudioProcessor (const juce::String& modelName, std::shared_ptr<SynthPluginState> state,
                          std::shared_ptr<GlobalPreferencesIfc> preferences, std::unique_ptr<RemoteDeviceClient> deviceClient,
                          HostContext host);

    /** The engine link's teardown, run once whichever destructor reaches it first. */
    void shutdownOnce();

private:
    std::array<int, numChannelMapEntries> channelMap {};
    std::once_flag shutdownFlag;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VessikAudioProcessor)
};

class OmbrelAudioProcessor : public VessikAudioProcessor
{
public:
    static std::set<int32_t> productIds() { return { 6 }; }

    OmbrelAudioProcessor (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
                          std::unique_ptr<RemoteDeviceClient> deviceClient, HostContext host);
    ~OmbrelAudioProcessor() override;
};

/** The plug-in's and standalone's processor, with the preferences, the state and the engine link:
    the keyboard build's Ombrel or the four-track build's Vessik. */
std::unique_ptr<VessikAudioProcessor> createDeviceProcessor (bool keyboardBuild);
} // namespace Vessik
