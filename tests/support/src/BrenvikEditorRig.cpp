/*
 * Runs the Brenvik processor against a simulated instrument, using the base rig for connections
 * and threads and adding shortcuts for turning a knob, injecting private data and reading back
 * realtime items.
 */
#include "support/BrenvikEditorRig.h"

namespace tltest
{
namespace
{
constexpr std::uint16_t activeEditTrackObjectId = 15;
}

BrenvikEditorRig::BrenvikEditorRig (BrenvikEditorRigOptions options)
{
    // The hook runs before start(), so the processor meets the device already prepared when it
    // opens it.
    if (options.prepareDevice)
        options.prepareDevice (device);
    DeviceEditorRigOptions rigOptions;
    rigOptions.wrapper = options.wrapper;
    start (
        device, RigInstrument { 12, "Brenvik", 12 },
        [] (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
            std::unique_ptr<RemoteDeviceClient> client, HostContext host)
        { return std::make_unique<Brenvik::BrenvikAudioProcessor> (std::move (state), std::move (preferences), std::move (client), host); },
        rigOptions);
}

// The base destructor stops too, but by then this class's own members are gone, and stop() still
// uses the device.
BrenvikEditorRig::~BrenvikEditorRig() { stop(); }

void BrenvikEditorRig::setEditTrackOnInstrument (int track)
{
    device.turnKnob (SimBrenvik::settingsParameter, 0, activeEditTrackObjectId, static_cast<std::uint16_t> (track));
}

void BrenvikEditorRig::injectPrivateData (const std::vector<std::uint8_t>& bytes)
{
    processor().privateDataReceived (bytes.data(), static_cast<int> (bytes.size()));
}

std::vector<SimBrenvik::RealtimeItem> BrenvikEditorRig::instrumentItems (std::size_t from) const
{
    auto all = device.realtimeItems();
    // With five items, from = 3 gives the last two; from = 5 or more gives an empty list.
    if (from >= all.size())
        return {};
    return { all.begin() + static_cast<std::ptrdiff_t> (from), all.end() };
}
} // namespace tltest
