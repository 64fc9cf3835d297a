#include "support/ArdelonEditorRig.h"

namespace tltest
{
ArdelonEditorRig::ArdelonEditorRig (ArdelonEditorRigOptions options)
{
    // Every value of the preset unlike the others, so a value read from the wrong place shows.
    device.setCurrentPreset (SimArdelon::distinctPreset ("INIT"));
    if (options.prepareDevice)
        options.prepareDevice (device);
    {
        const juce::ScopedLock sl (ardelonState->getLock());
        ardelonState->upgradeTree();
    }
    if (options.prepareState)
        options.prepareState (*ardelonState);
    RigInstrument instrument;
    instrument.productId = 10;
    instrument.name = "Ardelon";
    instrument.channels = 4;
    instrument.protocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    instrument.clientOptions.supportedProtocolVersion = kSupportedDeviceProtocolVersionBrenvikArdelon;
    instrument.clientOptions.swapFirstStereoPairs = true;
    DeviceEditorRigOptions rigOptions;
    rigOptions.wrapper = options.wrapper;
    start (
        device, instrument,
        CommonProcessorFactory (
            [this] (std::shared_ptr<GlobalPreferencesIfc> preferences, std::unique_ptr<RemoteDeviceClient> client, HostContext host)
            { return std::make_unique<Ardelon::ArdelonAudioProcessor> (ardelonState, std::move (preferences), std::move (client), host); }),
        rigOptions);
}

ArdelonEditorRig::~ArdelonEditorRig() { stop(); }
} // namespace tltest
