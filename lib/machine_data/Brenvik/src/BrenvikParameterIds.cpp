/*
 * Defines parameter keys, gathers keys into ordered lists by effect or sound section, and groups
 * them into named families. JUCE pools identifier texts, so keys made from equal texts compare
 * equal; that lets the lists be built from texts while the families copy the constants. The
 * constants and lists are set up during static initialisation, in the order they stand here. The
 * family table is built on the first call of identifierFamilies(), which belongs after that phase.
 */
#include "brenvik_storage/BrenvikParameterIds.h"

namespace Brenvik
{

// Each constant in this block has the same text as its name, and the lists below repeat some of
// these texts. A slip in one spelling would still compile, but it would create a separate key that
// does not match the other.
const juce::Identifier FX_ReverbPrePost ("FX_ReverbPrePost");
const juce::Identifier FX_CompressorSidechainSource ("FX_CompressorSidechainSource");
const juce::Identifier FX_CompressorSidechainFilter ("FX_CompressorSidechainFilter");
const juce::Identifier FX_CompressorDryWetMix ("FX_CompressorDryWetMix");
const juce::Identifier FX_CompressorLevel ("FX_CompressorLevel");
// Also entered by text in sampleParameterIds, and through that list in lfoDestinationIds, so a
// renamed text has to change in both places.
const juce::Identifier Sound_SamplePlayMode ("Sound_SamplePlayMode");
const juce::Identifier Sound_SampleLength ("Sound_SampleLength");
const juce::Identifier Sound_SampleLoopPos ("Sound_SampleLoopPos");
// Numbers in these keys count tracks from one. The Kit family runs from 1 to 8, while the mutes
// and solos of the Settings family run from 1 to 16.
const juce::Identifier Kit_PatternTrackMute5 ("Kit_PatternTrackMute5");
const juce::Identifier Kit_PatternTrackMute6 ("Kit_PatternTrackMute6");
const juce::Identifier Kit_PatternTrackMute7 ("Kit_PatternTrackMute7");
const juce::Identifier Kit_PatternTrackMute8 ("Kit_PatternTrackMute8");
const juce::Identifier Settings_TrackMute13 ("Settings_TrackMute13");
const juce::Identifier Settings_TrackMute14 ("Settings_TrackMute14");
const juce::Identifier Settings_TrackMute15 ("Settings_TrackMute15");
const juce::Identifier Settings_TrackMute16 ("Settings_TrackMute16");
const juce::Identifier Settings_TrackSolo13 ("Settings_TrackSolo13");
const juce::Identifier Settings_TrackSolo14 ("Settings_TrackSolo14");
const juce::Identifier Settings_TrackSolo15 ("Settings_TrackSolo15");
const juce::Identifier Settings_TrackSolo16 ("Settings_TrackSolo16");

namespace
{
// The lists are built from the keys' texts: a key made from a text is the same object as the
// constant of that text, whichever translation unit is initialised first.
std::vector<juce::Identifier> keys (std::initializer_list<const char*> texts)
{
    // Keys are appended in the order of the texts and repeats are kept, so a text's position is
    // also its index in the result.
    std::vector<juce::Identifier> ids;
    for (const auto* text : texts)
        ids.emplace_back (text);
    return ids;
}

// Takes pointers because an initializer_list copies its elements, which would duplicate each
// vector, and it cannot hold references. The pointers are dereferenced at once, so they must be
// non-null and name lists already constructed.
std::vector<juce::Identifier> joined (std::initializer_list<const std::vector<juce::Identifier>*> lists)
{
    std::vector<juce::Identifier> ids;
    for (const auto* list : lists)
        ids.insert (ids.end(), list->begin(), list->end());
    return ids;
}
} // namespace

// The order is not that of the FX family below: index 4 is FX_DelayLpFilter here and
// FX_DelayHpFilter there. Do not carry an index from one to the other.
const std::vector<juce::Identifier> delayParameterIds =
    keys ({ "FX_DelayTime", "FX_DelayPingPong", "FX_DelayWidth", "FX_DelayFeedback", "FX_DelayLpFilter", "FX_DelayHpFilter",
            "FX_DelayReverbSend", "FX_DelayVolume" });
// Holds seven keys. FX_ReverbPrePost is in the FX family but not in this list, so a walk over the
// list does not reach it.
const std::vector<juce::Identifier> reverbParameterIds =
    keys ({ "FX_ReverbPreDelay", "FX_ReverbDecayTime", "FX_ReverbShelvingFrequency", "FX_ReverbShelvingGain", "FX_ReverbLpFilter",
            "FX_ReverbHpFilter", "FX_ReverbVolume" });
const std::vector<juce::Identifier> filterParameterIds =
    keys ({ "Sound_FilterEnvDepth", "Sound_FilterAttack", "Sound_FilterDecay", "Sound_FilterSustain", "Sound_FilterType",
            "Sound_FilterRelease", "Sound_FilterFrequency", "Sound_FilterResonance" });
// Comes last in lfoDestinationIds, so a key appended here leaves the existing positions there
// unchanged, whereas one added to the sample or filter list shifts those behind it.
const std::vector<juce::Identifier> ampParameterIds =
    keys ({ "Sound_AmpAttack", "Sound_AmpHold", "Sound_AmpDecay", "Sound_AmpOverdrive", "Sound_AmpVolume", "Sound_AmpPan",
            "Sound_AmpDelaySend", "Sound_AmpReverbSend" });
// These keys are not joined into lfoDestinationIds, so the LFO's own settings are not among the
// keys listed there.
const std::vector<juce::Identifier> lfoParameterIds = keys ({ "Sound_LfoMult", "Sound_LfoWaveform", "Sound_LfoTrig", "Sound_LfoSpeed",
                                                              "Sound_LfoFade", "Sound_LfoStart", "Sound_LfoDest", "Sound_LfoDepth" });
// Comes first in lfoDestinationIds, so an index here is also the index there: Sound_SampleSlot is
// 3 in both.
const std::vector<juce::Identifier> sampleParameterIds =
    keys ({ "Sound_SampleTune", "Sound_SamplePlayMode", "Sound_SampleBitReduction", "Sound_SampleSlot", "Sound_SampleStart",
            "Sound_SampleLength", "Sound_SampleLoopPos", "Sound_SampleLevel" });
// Must stay below the three lists it reads: these objects are initialised from top to bottom, and
// a list further down would not be constructed yet. With eight keys each, the sample keys take 0
// to 7, the filter keys 8 to 15 and the amp keys 16 to 23, so Sound_AmpAttack is at 16.
const std::vector<juce::Identifier> lfoDestinationIds = joined ({ &sampleParameterIds, &filterParameterIds, &ampParameterIds });
// One-entry lists let the none keys be used where a list of keys is expected.
const std::vector<juce::Identifier> fxNoneIds = keys ({ "FX_None" });
const std::vector<juce::Identifier> soundNoneIds = keys ({ "Sound_None" });

// Each entry pairs an upper-case text with a readable one. The size comes from numMachineTypes:
// too many entries fail to compile, while too few would leave value-initialised entries at the end
// without an error.
const std::array<MachineTypeName, numMachineTypes> machineTypeNames { { { "SAMPLE_PLAYER", "Sample Player" }, { "BD_TEST", "BD Test" } } };

// The family name is a label of its own and not a prefix to derive from a key: MIDI holds the
// Midi_ constants and SampleEntry holds SampleName. A new constant has to be entered here as well
// to be found through its family.
const std::vector<IdentifierFamily>& identifierFamilies()
{
    // Built on the first call and kept until the program ends. The keys are copied from the
    // constants, so a call made while globals are still being initialised could copy constants
    // that are not constructed yet.
    static const std::vector<IdentifierFamily> families {
        { "FX",
          { FX_DelayTime,
            FX_DelayPingPong,
            FX_DelayWidth,
            FX_DelayFeedback,
            FX_DelayHpFilter,
            FX_DelayLpFilter,
            FX_DelayReverbSend,
            FX_DelayVolume,
            FX_ReverbPreDelay,
            FX_ReverbDecayTime,
            FX_ReverbShelvingFrequency,
            FX_ReverbShelvingGain,
            FX_ReverbHpFilter,
            FX_ReverbLpFilter,
            FX_ReverbVolume,
            FX_ReverbPrePost,
            FX_CompressorThreshold,
            FX_CompressorAttack,
            FX_CompressorRelease,
            FX_CompressorMakeupGain,
            FX_CompressorRatio,
            FX_CompressorSidechainSource,
            FX_CompressorSidechainFilter,
            FX_CompressorDryWetMix,
            FX_CompressorLevel,
            FX_None } },
        { "Sound",
          { Sound_Name,
            Sound_Tags,
            Sound_MachineType,
            Sound_VelocityVolMode,
            Sound_AmpEnvRestart,
            Sound_FilterEnvRestart,
            Sound_SampleFileHash,
            Sound_SampleFileSize,
            Sound_TrigNote,
            Sound_TrigLength,
            Sound_TrigVelocity,
            Sound_TrigMicroTiming,
            Sound_TrigSynthTrig,
            Sound_TrigSampleTrig,
            Sound_TrigEnvTrig,
            Sound_TrigLfoTrig,
            Sound_FilterAttack,
            Sound_FilterDecay,
            Sound_FilterSustain,
            Sound_FilterRelease,
            Sound_FilterFrequency,
            Sound_FilterResonance,
            Sound_FilterType,
            Sound_FilterEnvDepth,
            Sound_AmpAttack,
            Sound_AmpHold,
            Sound_AmpDecay,
            Sound_AmpOverdrive,
            Sound_AmpDelaySend,
            Sound_AmpReverbSend,
            Sound_AmpPan,
            Sound_AmpVolume,
            Sound_SampleTune,
            Sound_SamplePlayMode,
            Sound_SampleSlot,
            Sound_SampleBitReduction,
            Sound_SampleStart,
            Sound_SampleLength,
            Sound_SampleLoopPos,
            Sound_SampleLevel,
            Sound_LfoSpeed,
            Sound_LfoMult,
            Sound_LfoFade,
            Sound_LfoStart,
            Sound_LfoTrig,
            Sound_LfoWaveform,
            Sound_LfoDest,
            Sound_LfoDepth,
            Sound_None } },
        { "Kit",
          { Kit_Name, Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4, Kit_TrackLevel5, Kit_TrackLevel6, Kit_TrackLevel7,
            Kit_TrackLevel8, Kit_PatternTrackMute1, Kit_PatternTrackMute2, Kit_PatternTrackMute3, Kit_PatternTrackMute4,
            Kit_PatternTrackMute5, Kit_PatternTrackMute6, Kit_PatternTrackMute7, Kit_PatternTrackMute8, Kit_None } },
        { "Click", { Click_Denominator, Click_Numerator, Click_Pitch, Click_Volume, Click_Enabled, Click_Preroll, Click_Tonal_Enabled } },
        { "MIDI",
          { Midi_AutoChannel,
            Midi_Track1Channel,
            Midi_Track2Channel,
            Midi_Track3Channel,
            Midi_Track4Channel,
            Midi_Track5Channel,
            Midi_Track6Channel,
            Midi_Track7Channel,
            Midi_Track8Channel,
            Midi_Track9Channel,
            Midi_Track10Channel,
            Midi_Track11Channel,
            Midi_Track12Channel,
            Midi_TrackFxChannel,
            Midi_ProgramChangeRxChannel,
            Midi_ProgramChangeTxChannel,
            Midi_PerfChannel,
            Midi_OutPortCfg,
            Midi_ThruPortCfg,
            Midi_InputFilter,
            Midi_OutputFilter,
            Midi_EncoderOutputType,
            Midi_SyncIn,
            Midi_SyncOut,
            Midi_TransportIn,
            Midi_TransportOut,
            Midi_ProgramChangeIn,
            Midi_ProgramChangeOut,
            Midi_NoteInputEnabled,
            Midi_ParamInputEnabled,
            Midi_ArpeggiatorOutputConf,
            Midi_EncoderOutputConf,
            Midi_MuteOutputConf,
            Midi_SequencerOutputConf,
            Midi_TrkChannelLiveRecording,
            Midi_PadDestinationOutputConf,
            Midi_PressureDestinationOutputConf,
            Midi_OutputToTrkChannel,
            Midi_Turbo } },
        { "Globals",
          { Globals_KitReloadOnKitChange, Globals_QuantizedLiveRecord, Globals_VoiceMuteFromMainMask, Globals_VoiceMuteFromFxMask } },
        { "Settings", { Settings_Tempo,
                        Settings_ActiveEditTrack,
                        Settings_ActivePlayTrack,
                        Settings_ActiveSynthParamPage,
                        Settings_ActiveFxParamPage,
                        Settings_ActiveScalePage,
                        Settings_ActiveBank,
                        Settings_TrackMute1,
                        Settings_TrackMute2,
                        Settings_TrackMute3,
                        Settings_TrackMute4,
                        Settings_TrackMute5,
                        Settings_TrackMute6,
                        Settings_TrackMute7,
                        Settings_TrackMute8,
                        Settings_TrackMute9,
                        Settings_TrackMute10,
                        Settings_TrackMute11,
                        Settings_TrackMute12,
                        Settings_TrackMute13,
                        Settings_TrackMute14,
                        Settings_TrackMute15,
                        Settings_TrackMute16,
                        Settings_TrackSolo1,
                        Settings_TrackSolo2,
                        Settings_TrackSolo3,
                        Settings_TrackSolo4,
                        Settings_TrackSolo5,
                        Settings_TrackSolo6,
                        Settings_TrackSolo7,
                        Settings_TrackSolo8,
                        Settings_TrackSolo9,
                        Settings_TrackSolo10,
                        Settings_TrackSolo11,
                        Settings_TrackSolo12,
                        Settings_TrackSolo13,
                        Settings_TrackSolo14,
                        Settings_TrackSolo15,
                        Settings_TrackSolo16,
                        Settings_PatternChangeMode,
                        Settings_MidiTurboSpeed,
                        Settings_GridMode,
                        Settings_SampleIdList,
                        Settings_SampleNameList } },
        { "SampleEntry", { SampleName, SampleIndex, SampleFileHash, SampleFileSize } },
    };
    // Refers to the static table, so callers can hold on to it and its elements without copying.
    return families;
}

} // namespace Brenvik
