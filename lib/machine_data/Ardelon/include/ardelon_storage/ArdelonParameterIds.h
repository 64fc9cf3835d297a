/*
 * Defines the shared text keys of the plug-in state, the preset and the settings, and ties the
 * parameter keys to rows of the parameter table. The macro makes both the variable and its text
 * from one spelling, so renaming a variable also changes the text that lookups must match. The
 * constexpr arrays hold addresses of these keys rather than copies, which works because an inline
 * variable has one address in the whole process. Each parameter entry joins such an address to a
 * logical id and an automation flag. Entry order carries meaning of its own and does not follow
 * the ids.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Ardelon
{

// One process-wide key per value, named like its text. The keys are inline variables: every unit
// that includes this header sees them constructed before its own statics, so a static initialiser
// anywhere may read them.
#define ARDELON_ID(name) inline const juce::Identifier name { #name };

// Plug-in state keys
ARDELON_ID (EffectActive)
ARDELON_ID (InputTrimGain_dB)
ARDELON_ID (ChannelProcessingMode)
ARDELON_ID (WaveformPanelVisibleChannels)
ARDELON_ID (WaveformPanelSpeed)
ARDELON_ID (WaveformPanelEnvelopeVisible)
ARDELON_ID (WaveformPanelFollowerVisible)
ARDELON_ID (WaveformPanelLfoVisible)
ARDELON_ID (WaveformPanelTriggerVisible)
ARDELON_ID (PresetData)

// Preset parameters
ARDELON_ID (Preset_Name)
ARDELON_ID (Preset_None)
ARDELON_ID (Preset_DistCircuitSelect)
ARDELON_ID (Preset_DistDrive)
ARDELON_ID (Preset_DistWetLevel)
ARDELON_ID (Preset_DistDryWetMix)
ARDELON_ID (Preset_DistPresetVolume)
ARDELON_ID (Preset_EqualizerLow)
ARDELON_ID (Preset_EqualizerHigh)
ARDELON_ID (Preset_FilterMode)
ARDELON_ID (Preset_FilterFrequency)
ARDELON_ID (Preset_FilterResonance)
ARDELON_ID (Preset_FilterDirt)
ARDELON_ID (Preset_EnvFilterDepth)
ARDELON_ID (Preset_LfoFilterDepth)
ARDELON_ID (Preset_EnvThreshold)
ARDELON_ID (Preset_EnvAttack)
ARDELON_ID (Preset_EnvRelease)
ARDELON_ID (Preset_EnvBase)
ARDELON_ID (Preset_EnvWidth)
ARDELON_ID (Preset_EnvMode)
ARDELON_ID (Preset_EnvDest1)
ARDELON_ID (Preset_EnvDepth1)
ARDELON_ID (Preset_EnvDest2)
ARDELON_ID (Preset_EnvDepth2)
ARDELON_ID (Preset_LfoWaveform)
ARDELON_ID (Preset_LfoSpeed)
ARDELON_ID (Preset_LfoMultiplier)
ARDELON_ID (Preset_LfoFade)
ARDELON_ID (Preset_LfoMode)
ARDELON_ID (Preset_LfoStartPhase)
ARDELON_ID (Preset_LfoDest1)
ARDELON_ID (Preset_LfoDepth1)
ARDELON_ID (Preset_LfoDest2)
ARDELON_ID (Preset_LfoDepth2)
ARDELON_ID (Preset_FilterFrequencyPan)
ARDELON_ID (Preset_ControlVoltageDestA)
ARDELON_ID (Preset_ControlVoltageAmountA)
ARDELON_ID (Preset_ExpressionDestA)
ARDELON_ID (Preset_ExpressionAmountA)
ARDELON_ID (Preset_ControlVoltageDestB)
ARDELON_ID (Preset_ControlVoltageAmountB)
ARDELON_ID (Preset_ExpressionDestB)
ARDELON_ID (Preset_ExpressionAmountB)

// Settings parameters ("Setting_FxActiveOnChannels" keeps its singular prefix)
ARDELON_ID (Settings_Active)
ARDELON_ID (Setting_FxActiveOnChannels)
ARDELON_ID (Settings_ActiveAtStart)
ARDELON_ID (Settings_Tempo)
ARDELON_ID (Settings_Preset)
ARDELON_ID (Settings_InputLevel)
ARDELON_ID (Settings_AnalogIoMode)
ARDELON_ID (Settings_KnobMode)
ARDELON_ID (Settings_MidiChannel)
ARDELON_ID (Settings_MidiOutPortCfg)
ARDELON_ID (Settings_MidiThruPortCfg)
ARDELON_ID (Settings_MidiInputFilter)
ARDELON_ID (Settings_MidiOutputFilter)
ARDELON_ID (Settings_MidiEncoderOutputType)
ARDELON_ID (Settings_MidiSyncIn)
ARDELON_ID (Settings_MidiSyncOut)
ARDELON_ID (Settings_MidiProgramChangeIn)
ARDELON_ID (Settings_MidiProgramChangeOut)
ARDELON_ID (Settings_MidiParamInputEnabled)
ARDELON_ID (Settings_MidiEncoderOutputConf)
ARDELON_ID (Settings_CtrlModeA)
ARDELON_ID (Settings_CvZeroA)
ARDELON_ID (Settings_CvMaxA)
ARDELON_ID (Settings_ExprMinA)
ARDELON_ID (Settings_ExprMaxA)
ARDELON_ID (Settings_FswMinA)
ARDELON_ID (Settings_FswMaxA)
ARDELON_ID (Settings_FswDestA)
ARDELON_ID (Settings_CtrlModeB)
ARDELON_ID (Settings_CvZeroB)
ARDELON_ID (Settings_CvMaxB)
ARDELON_ID (Settings_ExprMinB)
ARDELON_ID (Settings_ExprMaxB)
ARDELON_ID (Settings_FswMinB)
ARDELON_ID (Settings_FswMaxB)
ARDELON_ID (Settings_FswDestB)

#undef ARDELON_ID

/** One registration of a data object: the key, the logical id of its table row, and whether the host
    may automate it. */
struct RegisteredParameter
{
    // Points at one of the inline keys above, does not own it, and is not null in any entry listed
    // below. The address is a compile-time constant although the key itself is constructed at run
    // time, so the arrays can be constexpr while reading through the pointer needs the key to
    // exist already. Keep the array sizes in step with their entries: a surplus entry fails to
    // compile, but a missing one compiles and leaves a zeroed last element. With 42 entries in the
    // array of 43, for example, element 42 would have a null id, logical id 0 and false.
    const juce::Identifier* id;
    // Index into parameterTable, not the position in the array and not a storage index. The preset
    // entries use each id from 11 to 53 once, but out of sequence: Preset_FilterFrequencyPan has
    // 45 and stands between 20 and 21, so the entry at position 10 leads to row 45. The settings
    // entries lie between 58 and 96 and leave out 64, 67 and 79, so an id cannot be worked out
    // from a position there either. Within the settings, each B control is its A counterpart plus
    // 8, as with Settings_CvZeroA at 82 and Settings_CvZeroB at 90.
    std::int32_t logicalId;
    // Held here because a Parameter row has no such attribute, so editing the table does not
    // change what the host may automate. Among the preset entries it is true for exactly the
    // logical ids 12 to 45, which makes 34 of the 43; Preset_None at 11 and the eight control
    // voltage and expression entries at 46 to 53 are false. An entry written without the flag
    // would still compile and count as false. The plug-in state keys are bare pointers and carry
    // no flag.
    bool automatable;
};

/** The plug-in state keys. */
inline constexpr std::array<const juce::Identifier*, 10> pluginStateIds { {
    &EffectActive,
    &InputTrimGain_dB,
    &ChannelProcessingMode,
    &WaveformPanelVisibleChannels,
    &WaveformPanelSpeed,
    &WaveformPanelEnvelopeVisible,
    &WaveformPanelFollowerVisible,
    &WaveformPanelLfoVisible,
    &WaveformPanelTriggerVisible,
    &PresetData,
} };

/** The preset object's numeric parameters in registration order (the order of the host parameters). */
inline constexpr std::array<RegisteredParameter, 43> presetParameterIds { {
    { &Preset_None, 11, false },
    { &Preset_DistCircuitSelect, 12, true },
    { &Preset_DistDrive, 13, true },
    { &Preset_DistWetLevel, 14, true },
    { &Preset_DistDryWetMix, 15, true },
    { &Preset_DistPresetVolume, 16, true },
    { &Preset_EqualizerLow, 17, true },
    { &Preset_EqualizerHigh, 18, true },
    { &Preset_FilterMode, 19, true },
    { &Preset_FilterFrequency, 20, true },
    { &Preset_FilterFrequencyPan, 45, true },
    { &Preset_FilterResonance, 21, true },
    { &Preset_FilterDirt, 22, true },
    { &Preset_EnvThreshold, 25, true },
    { &Preset_EnvAttack, 26, true },
    { &Preset_EnvRelease, 27, true },
    { &Preset_EnvFilterDepth, 23, true },
    { &Preset_EnvBase, 28, true },
    { &Preset_EnvWidth, 29, true },
    { &Preset_EnvMode, 30, true },
    { &Preset_EnvDest1, 31, true },
    { &Preset_EnvDepth1, 32, true },
    { &Preset_EnvDest2, 33, true },
    { &Preset_EnvDepth2, 34, true },
    { &Preset_LfoWaveform, 35, true },
    { &Preset_LfoSpeed, 36, true },
    { &Preset_LfoMultiplier, 37, true },
    { &Preset_LfoFilterDepth, 24, true },
    { &Preset_LfoStartPhase, 40, true },
    { &Preset_LfoFade, 38, true },
    { &Preset_LfoMode, 39, true },
    { &Preset_LfoDest1, 41, true },
    { &Preset_LfoDepth1, 42, true },
    { &Preset_LfoDest2, 43, true },
    { &Preset_LfoDepth2, 44, true },
    { &Preset_ControlVoltageDestA, 46, false },
    { &Preset_ControlVoltageAmountA, 47, false },
    { &Preset_ExpressionDestA, 48, false },
    { &Preset_ExpressionAmountA, 49, false },
    { &Preset_ControlVoltageDestB, 50, false },
    { &Preset_ControlVoltageAmountB, 51, false },
    { &Preset_ExpressionDestB, 52, false },
    { &Preset_ExpressionAmountB, 53, false },
} };

/** The settings object's parameters in registration order; none is automatable. */
inline constexpr std::array<RegisteredParameter, 36> settingsParameterIds { {
    { &Settings_Active, 58, false },
    { &Settings_ActiveAtStart, 60, false },
    { &Settings_Tempo, 61, false },
    { &Settings_Preset, 62, false },
    { &Settings_InputLevel, 63, false },
    { &Settings_AnalogIoMode, 65, false },
    { &Settings_KnobMode, 66, false },
    { &Setting_FxActiveOnChannels, 59, false },
    { &Settings_MidiChannel, 68, false },
    { &Settings_MidiOutPortCfg, 69, false },
    { &Settings_MidiThruPortCfg, 70, false },
    { &Settings_MidiInputFilter, 71, false },
    { &Settings_MidiOutputFilter, 72, false },
    { &Settings_MidiEncoderOutputType, 73, false },
    { &Settings_MidiSyncIn, 74, false },
    { &Settings_MidiSyncOut, 75, false },
    { &Settings_MidiProgramChangeIn, 76, false },
    { &Settings_MidiProgramChangeOut, 77, false },
    { &Settings_MidiParamInputEnabled, 78, false },
    { &Settings_MidiEncoderOutputConf, 80, false },
    { &Settings_CtrlModeA, 81, false },
    { &Settings_CvZeroA, 82, false },
    { &Settings_CvMaxA, 83, false },
    { &Settings_ExprMinA, 84, false },
    { &Settings_ExprMaxA, 85, false },
    { &Settings_FswMinA, 86, false },
    { &Settings_FswMaxA, 87, false },
    { &Settings_FswDestA, 88, false },
    { &Settings_CtrlModeB, 89, false },
    { &Settings_CvZeroB, 90, false },
    { &Settings_CvMaxB, 91, false },
    { &Settings_ExprMinB, 92, false },
    { &Settings_ExprMaxB, 93, false },
    { &Settings_FswMinB, 94, false },
    { &Settings_FswMaxB, 95, false },
    { &Settings_FswDestB, 96, false },
} };

} // namespace Ardelon
