/*
 * Serves a pattern project from the simulated device, lets the caller change it, then starts the
 * shared editor rig on it with makeFaltrum as the processor factory. Modulation goes straight into
 * the processor's realtime track states and does not pass through the device.
 */
#include "support/FaltrumEditorRig.h"

namespace tltest
{
namespace
{
std::unique_ptr<SynthAudioProcessor> makeFaltrum (std::shared_ptr<SynthPluginState> state,
                                                  std::shared_ptr<GlobalPreferencesIfc> preferences,
                                                  std::unique_ptr<RemoteDeviceClient> client, HostContext host)
{
    return std::make_unique<Faltrum::FaltrumAudioProcessor> (std::move (state), std::move (preferences), std::move (client), host);
}
} // namespace

FaltrumEditorRig::FaltrumEditorRig (FaltrumEditorRigOptions options)
{
    // Every field of the records the pattern's, so a value read from the wrong place shows.
    device.serveProject (SimFaltrum::Project::pattern);
    if (options.quietStorage)
        quiet = std::make_unique<StorageOutputCapture>();
    // Runs after the pattern is served and before start, so the caller's changes win and are in
    // place when the rig comes up.
    if (options.prepareDevice)
        options.prepareDevice (device);
    DeviceEditorRigOptions rigOptions;
    rigOptions.wrapper = options.wrapper;
    start (device, RigInstrument { 20, "Faltrum", 12 }, makeFaltrum, rigOptions);
}

FaltrumEditorRig::~FaltrumEditorRig() { stop(); }

void FaltrumEditorRig::modulate (int track, int number, float amount)
{
    // A track out of range is clamped, not rejected: -1 modulates track 0.
    auto& state = processor().getRealtimeStates().tracks[(std::size_t) juce::jlimit (0, Faltrum::numTracks - 1, track)];
    state.addModulation (number, amount);
    state.fold();
}

void FaltrumEditorRig::clearModulation() { processor().getRealtimeStates().clearTracks(); }
} // namespace tltest
