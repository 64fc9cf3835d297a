#pragma once
// The synthesizers' processor on the device rig, with the simulated synthesizer behind the slave's
// data port, for processor and editor page tests of the Vessik and the Ombrel.

#include "plugin_base/Vessik/VessikAudioProcessor.h"

#include "sim_vessik_device/VessikDevice.h"
#include "support/DeviceEditorRig.h"

#include <functional>

namespace tltest
{
struct VessikEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimVessik::VessikDevice&)> prepareDevice;
    /** The keyboard build: an Ombrel processor on an Ombrel (product 6) instead of a Vessik (4). */
    bool keyboardBuild = false;
    /** Gives the processor the engine connection, so its notices see the engine (off: "no engine"). */
    bool wireEngineConnection = false;
    /** Prepares the plug-in state before the processor is made (a stored session, say). */
    std::function<void (SynthPluginState&)> prepareState;
};

class VessikEditorRig : public DeviceEditorRig
{
public:
    explicit VessikEditorRig (VessikEditorRigOptions options = {});
    ~VessikEditorRig() override;

    Vessik::VessikAudioProcessor& processor() { return static_cast<Vessik::VessikAudioProcessor&> (synthProcessor()); }
    Vessik::VessikInterface& model() { return processor().getVessikInterface(); }
    /** The instrument as the fake engine lists it. */
    RigInstrument instrument() const;

    SimVessik::VessikDevice device;

private:
    const bool keyboardBuild;
};
} // namespace tltest
