/*
 * Starts the shared editor rig on a device the caller may prepare first, handing it a lambda that
 * builds the Korrim processor from what the rig passes in.
 */
#include "support/KorrimEditorRig.h"

namespace tltest
{
KorrimEditorRig::KorrimEditorRig (KorrimEditorRigOptions options)
{
    if (options.prepareDevice)
        options.prepareDevice (device);
    DeviceEditorRigOptions rigOptions;
    rigOptions.wrapper = options.wrapper;
    rigOptions.wireEngineConnection = options.wireEngineConnection;
    start (
        device, RigInstrument { 8, "Korrim", 12 },
        [] (std::shared_ptr<SynthPluginState> state, std::shared_ptr<GlobalPreferencesIfc> preferences,
            std::unique_ptr<RemoteDeviceClient> client, HostContext host)
        { return std::make_unique<Korrim::KorrimAudioProcessor> (std::move (state), std::move (preferences), std::move (client), host); },
        rigOptions);
}

// Stopping in the destructor's body comes before the members of this class are destroyed.
KorrimEditorRig::~KorrimEditorRig() { stop(); }
} // namespace tltest
