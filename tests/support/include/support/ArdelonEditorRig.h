#pragma once
// The effects processor on the device rig, with the simulated Ardelon behind the slave's data port,
// for editor widget and page tests: its own plug-in state, the update timer run by hand, the
// instrument's realtime items readable and private data through the slave's block hook.

#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include "sim_ardelon_device/ArdelonDevice.h"
#include "support/DeviceEditorRig.h"

#include <functional>

namespace tltest
{
struct ArdelonEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimArdelon::ArdelonDevice&)> prepareDevice;
    /** Prepares the plug-in state (upgraded already) before the processor takes it. */
    std::function<void (Ardelon::ArdelonPluginState&)> prepareState;
};

class ArdelonEditorRig : public DeviceEditorRig
{
public:
    explicit ArdelonEditorRig (ArdelonEditorRigOptions options = {});
    ~ArdelonEditorRig() override;

    Ardelon::ArdelonAudioProcessor& processor() { return static_cast<Ardelon::ArdelonAudioProcessor&> (commonProcessor()); }
    Ardelon::ArdelonInterface& model() { return processor().getArdelonInterface(); }

    SimArdelon::ArdelonDevice device;
    std::shared_ptr<Ardelon::ArdelonPluginState> ardelonState = std::make_shared<Ardelon::ArdelonPluginState>();
};
} // namespace tltest
