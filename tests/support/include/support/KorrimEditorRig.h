#pragma once
// The drum machine's processor on the device rig, with the simulated drum machine behind the slave's
// data port, for editor page tests.

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include "sim_korrim_device/KorrimDevice.h"
#include "support/DeviceEditorRig.h"

#include <functional>

namespace tltest
{
struct KorrimEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimKorrim::KorrimDevice&)> prepareDevice;
    // Last: callers initialise the two above by position.
    /** Gives the processor the engine connection, so its notices see the engine (off: "no engine"). */
    bool wireEngineConnection = false;
};

class KorrimEditorRig : public DeviceEditorRig
{
public:
    explicit KorrimEditorRig (KorrimEditorRigOptions options = {});
    ~KorrimEditorRig() override;

    Korrim::KorrimAudioProcessor& processor() { return static_cast<Korrim::KorrimAudioProcessor&> (synthProcessor()); }
    Korrim::KorrimInterface& model() { return processor().getKorrimInterface(); }

    SimKorrim::KorrimDevice device;
};
} // namespace tltest
