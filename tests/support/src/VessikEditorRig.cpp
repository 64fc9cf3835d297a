/*
 * Builds a plugin editor on a simulated device, as one of two instruments chosen by keyboardBuild.
 * The constructor loads the pattern project, runs the optional device and state hooks, and only
 * then calls start, which gets the processor factory; the destructor calls stop.
 */
#include "support/VessikEditorRig.h"

namespace tltest
{
VessikEditorRig::VessikEditorRig (VessikEditorRigOptions options) : keyboardBuild (options.keyboardBuild)
{
    // Every field of the records the pattern's, so a value read from the wrong place shows.
    device.serveProject (SimVessik::Project::pattern);
    // Runs after serveProject, so what the hook changes on the device is not overwritten by the
    // pattern.
    if (options.prepareDevice)
        options.prepareDevice (device);
    if (options.prepareState)
        options.prepareState (*state);
    DeviceEditorRigOptions rigOptions;
    rigOptions.wrapper = options.wrapper;
    rigOptions.wireEngineConnection = options.wireEngineConnection;
    // A local copy lets the factory capture a plain bool instead of this.
    const bool keyboard = keyboardBuild;
    start (
        device, instrument(),
        [keyboard] (std::shared_ptr<SynthPluginState> s, std::shared_ptr<GlobalPreferencesIfc> p, std::unique_ptr<RemoteDeviceClient> c,
                    HostContext host) -> std::unique_ptr<SynthAudioProcessor>
        {
            if (keyboard)
                return std::make_unique<Vessik::OmbrelAudioProcessor> (std::move (s), std::move (p), std::move (c), host);
            return std::make_unique<Vessik::VessikAudioProcessor> (std::move (s), std::move (p), std::move (c), host);
        },
        rigOptions);
}

VessikEditorRig::~VessikEditorRig() { stop(); }

RigInstrument VessikEditorRig::instrument() const
{
    return keyboardBuild ? RigInstrument { 6, "Ombrel", 8 } : RigInstrument { 4, "Vessik", 8 };
}
} // namespace tltest
