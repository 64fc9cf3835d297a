#pragma once
// The FM synthesizer's processor on the device rig, with the simulated FM synthesizer behind the
// slave's data port, for editor page tests.

#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"
#include "support/DeviceEditorRig.h"

#include <functional>
#include <memory>

namespace tltest
{
struct FaltrumEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimFaltrum::FaltrumDevice&)> prepareDevice;
    /** Keeps the storage readers' reports on the simulator's patterned fields from the output. */
    bool quietStorage = true;
};

class FaltrumEditorRig : public DeviceEditorRig
{
public:
    explicit FaltrumEditorRig (FaltrumEditorRigOptions options = {});
    ~FaltrumEditorRig() override;

    Faltrum::FaltrumAudioProcessor& processor() { return static_cast<Faltrum::FaltrumAudioProcessor&> (synthProcessor()); }
    Faltrum::FaltrumInterface& model() { return processor().getFaltrumInterface(); }
    Faltrum::Kit& kit() { return processor().getKit(); }
    Faltrum::Sound& sound (int track) { return kit().getSound (track); }

    /** One decoded record's modulation of a parameter number on a track, folded into its range as
        the decoder does: each call widens the range towards `amount` (the range always holds 0). */
    void modulate (int track, int number, float amount);
    /** Every track's modulation back to nothing. */
    void clearModulation();

    std::unique_ptr<StorageOutputCapture> quiet;
    SimFaltrum::FaltrumDevice device;
};
} // namespace tltest
