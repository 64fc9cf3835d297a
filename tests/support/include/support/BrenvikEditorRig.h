#pragma once
// The sampler's processor on the device rig, with the simulated Brenvik behind the slave's data port,
// for editor page tests: changes made on the instrument, its realtime items, and private data.

#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "sim_brenvik_device/BrenvikDevice.h"
#include "support/DeviceEditorRig.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tltest
{
struct BrenvikEditorRigOptions
{
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_VST;
    /** Prepares the simulated instrument's records before the processor reads them. */
    std::function<void (SimBrenvik::BrenvikDevice&)> prepareDevice;
};

class BrenvikEditorRig : public DeviceEditorRig
{
public:
    explicit BrenvikEditorRig (BrenvikEditorRigOptions options = {});
    ~BrenvikEditorRig() override;

    Brenvik::BrenvikAudioProcessor& processor() { return static_cast<Brenvik::BrenvikAudioProcessor&> (synthProcessor()); }
    Brenvik::BrenvikInterface& model() { return processor().getBrenvikInterface(); }

    /** The instrument switches its edited track (a settings change with its notification). */
    void setEditTrackOnInstrument (int track);
    /** Bytes of the private data stream, as the device link delivers them. */
    void injectPrivateData (const std::vector<std::uint8_t>& bytes);
    /** The realtime items the instrument received, from `from` on. */
    std::vector<SimBrenvik::RealtimeItem> instrumentItems (std::size_t from = 0) const;

    SimBrenvik::BrenvikDevice device;
};
} // namespace tltest
