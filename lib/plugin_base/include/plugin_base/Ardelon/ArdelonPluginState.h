#pragma once
// The effects processor's plug-in state: the base's settings plus the instrument's current preset
// (a version 3 preset container as the framework's memory-block base-64 text), whether the effect
// was active, the input trim, the channel processing mode and the waveform display's choices.

#include "plugin_base/State/PluginState.h"

#include <atomic>

namespace Ardelon
{
class ArdelonInterface;

class ArdelonPluginState : public PluginState
{
public:
    ArdelonPluginState();
    ~ArdelonPluginState() override;

    /** Packs the Sound's preset image into PresetData and the instrument's Settings_Active into
        EffectActive; without a device interface both are cleared. */
    void storeMachineState() override;
    /** Runs getTotalRecallData. */
    void restoreMachineState() override;
    /** The base upgrade, then every missing property of this state with its default;
        InputTrimGain_dB, ChannelProcessingMode and PresetData are always announced. Caller holds
        the lock. */
    void upgradeTree() override;

    /** Sends the stored preset to the Sound and the instrument; true when it did. */
    bool getTotalRecallData();

    /** The input trim's range in decibels, as the editor's knob offers it. */
    static constexpr double minInputTrimDb = -12.0, maxInputTrimDb = 12.0;

    /** The stored trim held to its range; 0 when it is missing or not a finite number. */
    double getInputTrimGainDb() const;
    void setInputTrimGainDb (double dB);
    juce::String getPresetData() const;
    void setPresetData (const juce::String& text);

    /** The processor sets it once it has built its device interface. */
    void setDeviceInterface (ArdelonInterface* ardelon) noexcept { deviceInterface.store (ardelon); }
    ArdelonInterface* getDeviceInterface() const noexcept { return deviceInterface.load(); }

private:
    std::atomic<ArdelonInterface*> deviceInterface { nullptr };
};
} // namespace Ardelon
