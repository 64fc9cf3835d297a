/*
 * Gathers the keys of the sampler's data model in one namespace, so callers can write Brenvik::X
 * without knowing which machine defined X. A using line only gives an existing object a second
 * name, while each extern key or list needs one definition in a source file. The lists group keys
 * for the editor, and identifierFamilies() spans the whole model, so a new key also needs its
 * place there. The extern objects have constructors, and C++ fixes no order for these across
 * source files, so another file's static initializer must not read them. identifierFamilies() is
 * built on first use instead.
 */
#pragma once

// The sampler's parameter keys. Most are the drum machine's keys (same texts, same objects), a few
// are the FM synthesizer's, and the ones below marked as the sampler's own exist only here.

#include "faltrum_storage/FaltrumParameterIds.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimSharedIds.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Brenvik
{

namespace objectKeys = Korrim::objectKeys;

using Korrim::FX_DelayTime;
using Korrim::FX_DelayPingPong;
using Korrim::FX_DelayWidth;
using Korrim::FX_DelayFeedback;
using Korrim::FX_DelayHpFilter;
using Korrim::FX_DelayLpFilter;
using Korrim::FX_DelayReverbSend;
using Korrim::FX_DelayVolume;
using Korrim::FX_ReverbPreDelay;
using Korrim::FX_ReverbDecayTime;
using Korrim::FX_ReverbShelvingFrequency;
using Korrim::FX_ReverbShelvingGain;
using Korrim::FX_ReverbHpFilter;
using Korrim::FX_ReverbLpFilter;
using Korrim::FX_ReverbVolume;
using Korrim::FX_CompressorThreshold;
using Korrim::FX_CompressorAttack;
using Korrim::FX_CompressorRelease;
using Korrim::FX_CompressorMakeupGain;
using Korrim::FX_CompressorRatio;
using Korrim::FX_None;
using Korrim::Sound_Name;
using Korrim::Sound_Tags;
using Korrim::Sound_MachineType;
using Korrim::Sound_VelocityVolMode;
using Korrim::Sound_AmpEnvRestart;
using Korrim::Sound_FilterEnvRestart;
using Korrim::Sound_SampleFileHash;
using Korrim::Sound_SampleFileSize;
using Korrim::Sound_TrigNote;
using Korrim::Sound_TrigLength;
using Korrim::Sound_TrigVelocity;
using Korrim::Sound_TrigMicroTiming;
using Korrim::Sound_TrigSynthTrig;
using Korrim::Sound_TrigSampleTrig;
using Korrim::Sound_TrigEnvTrig;
using Korrim::Sound_TrigLfoTrig;
using Korrim::Sound_FilterAttack;
using Korrim::Sound_FilterDecay;
using Korrim::Sound_FilterSustain;
using Korrim::Sound_FilterRelease;
using Korrim::Sound_FilterFrequency;
using Korrim::Sound_FilterResonance;
using Korrim::Sound_FilterType;
using Korrim::Sound_FilterEnvDepth;
using Korrim::Sound_AmpAttack;
using Korrim::Sound_AmpHold;
using Korrim::Sound_AmpDecay;
using Korrim::Sound_AmpOverdrive;
using Korrim::Sound_AmpDelaySend;
using Korrim::Sound_AmpReverbSend;
using Korrim::Sound_AmpPan;
using Korrim::Sound_AmpVolume;
using Korrim::Sound_SampleTune;
using Korrim::Sound_SampleSlot;
using Korrim::Sound_SampleBitReduction;
using Korrim::Sound_SampleStart;
using Korrim::Sound_SampleLevel;
using Korrim::Sound_LfoSpeed;
using Korrim::Sound_LfoMult;
using Korrim::Sound_LfoFade;
using Korrim::Sound_LfoStart;
using Korrim::Sound_LfoTrig;
using Korrim::Sound_LfoWaveform;
using Korrim::Sound_LfoDest;
using Korrim::Sound_LfoDepth;
using Korrim::Sound_None;
using Korrim::Kit_Name;
using Korrim::Kit_TrackLevel1;
using Korrim::Kit_TrackLevel2;
using Korrim::Kit_TrackLevel3;
using Korrim::Kit_TrackLevel4;
using Korrim::Kit_TrackLevel5;
using Korrim::Kit_TrackLevel6;
using Korrim::Kit_TrackLevel7;
using Korrim::Kit_TrackLevel8;
using Korrim::Click_Denominator;
using Korrim::Click_Numerator;
using Korrim::Click_Pitch;
using Korrim::Click_Volume;
using Korrim::Click_Enabled;
using Korrim::Click_Preroll;
using Korrim::Click_Tonal_Enabled;
using Korrim::Midi_AutoChannel;
using Korrim::Midi_Track1Channel;
using Korrim::Midi_Track2Channel;
using Korrim::Midi_Track3Channel;
using Korrim::Midi_Track4Channel;
using Korrim::Midi_Track5Channel;
using Korrim::Midi_Track6Channel;
using Korrim::Midi_Track7Channel;
using Korrim::Midi_Track8Channel;
using Korrim::Midi_Track9Channel;
using Korrim::Midi_Track10Channel;
using Korrim::Midi_Track11Channel;
using Korrim::Midi_Track12Channel;
using Korrim::Midi_TrackFxChannel;
using Korrim::Midi_ProgramChangeRxChannel;
using Korrim::Midi_ProgramChangeTxChannel;
using Korrim::Midi_PerfChannel;
using Korrim::Midi_OutPortCfg;
using Korrim::Midi_ThruPortCfg;
using Korrim::Midi_InputFilter;
using Korrim::Midi_OutputFilter;
using Korrim::Midi_EncoderOutputType;
using Korrim::Midi_SyncIn;
using Korrim::Midi_SyncOut;
using Korrim::Midi_TransportIn;
using Korrim::Midi_TransportOut;
using Korrim::Midi_ProgramChangeIn;
using Korrim::Midi_ProgramChangeOut;
using Korrim::Midi_NoteInputEnabled;
using Korrim::Midi_ParamInputEnabled;
using Korrim::Midi_ArpeggiatorOutputConf;
using Korrim::Midi_EncoderOutputConf;
using Korrim::Midi_MuteOutputConf;
using Korrim::Midi_SequencerOutputConf;
using Korrim::Midi_TrkChannelLiveRecording;
using Korrim::Midi_PadDestinationOutputConf;
using Korrim::Midi_PressureDestinationOutputConf;
using Korrim::Midi_OutputToTrkChannel;
using Korrim::Midi_Turbo;
using Korrim::Globals_KitReloadOnKitChange;
using Korrim::Globals_QuantizedLiveRecord;
using Korrim::Globals_VoiceMuteFromMainMask;
using Korrim::Globals_VoiceMuteFromFxMask;
using Korrim::Settings_Tempo;
using Korrim::Settings_ActiveEditTrack;
using Korrim::Settings_ActivePlayTrack;
using Korrim::Settings_ActiveSynthParamPage;
using Korrim::Settings_ActiveFxParamPage;
using Korrim::Settings_ActiveScalePage;
using Korrim::Settings_TrackMute1;
using Korrim::Settings_TrackMute2;
using Korrim::Settings_TrackMute3;
using Korrim::Settings_TrackMute4;
using Korrim::Settings_TrackMute5;
using Korrim::Settings_TrackMute6;
using Korrim::Settings_TrackMute7;
using Korrim::Settings_TrackMute8;
using Korrim::Settings_TrackMute9;
using Korrim::Settings_TrackMute10;
using Korrim::Settings_TrackMute11;
using Korrim::Settings_TrackMute12;
using Korrim::Settings_TrackSolo1;
using Korrim::Settings_TrackSolo2;
using Korrim::Settings_TrackSolo3;
using Korrim::Settings_TrackSolo4;
using Korrim::Settings_TrackSolo5;
using Korrim::Settings_TrackSolo6;
using Korrim::Settings_TrackSolo7;
using Korrim::Settings_TrackSolo8;
using Korrim::Settings_TrackSolo9;
using Korrim::Settings_TrackSolo10;
using Korrim::Settings_TrackSolo11;
using Korrim::Settings_TrackSolo12;
using Korrim::Settings_PatternChangeMode;
using Korrim::Settings_MidiTurboSpeed;
using Korrim::Settings_GridMode;
using Korrim::Settings_SampleIdList;
using Korrim::Settings_SampleNameList;
using Korrim::SampleName;
using Korrim::SampleIndex;
using Korrim::SampleFileHash;
using Korrim::SampleFileSize;

// The FM synthesizer's keys.
using Faltrum::Kit_None;
using Faltrum::Kit_PatternTrackMute1;
using Faltrum::Kit_PatternTrackMute2;
using Faltrum::Kit_PatternTrackMute3;
using Faltrum::Kit_PatternTrackMute4;
using Faltrum::Settings_ActiveBank;

// The sampler's own keys.
extern const juce::Identifier FX_ReverbPrePost;
// With the next three keys this completes the compressor: five keys come from Korrim (threshold,
// attack, release, makeup gain, ratio) and four are declared here. That makes nine, as many as
// parameterTable has rows in group 7.
extern const juce::Identifier FX_CompressorSidechainSource;
extern const juce::Identifier FX_CompressorSidechainFilter;
extern const juce::Identifier FX_CompressorDryWetMix;
extern const juce::Identifier FX_CompressorLevel;
// The three sample keys from here on join the tune, slot, bit reduction, start and level keys
// taken from Korrim. Together they are eight, matching the eight group 0 rows of parameterTable
// (slots 9 to 16).
extern const juce::Identifier Sound_SamplePlayMode;
extern const juce::Identifier Sound_SampleLength;
extern const juce::Identifier Sound_SampleLoopPos;
// Continues the numbering of Kit_PatternTrackMute1 to 4, which come from Faltrum. The numbers
// count from 1, so a track index counted from 0 needs one added: index 4 belongs to the key
// numbered 5.
extern const juce::Identifier Kit_PatternTrackMute5;
extern const juce::Identifier Kit_PatternTrackMute6;
extern const juce::Identifier Kit_PatternTrackMute7;
extern const juce::Identifier Kit_PatternTrackMute8;
// Mutes 1 to 12 are Korrim's objects and 13 to 16 are the sampler's own, sixteen in total. They
// are separate variables and not an array, so code that walks the tracks needs its own ordered
// list of them.
extern const juce::Identifier Settings_TrackMute13;
extern const juce::Identifier Settings_TrackMute14;
extern const juce::Identifier Settings_TrackMute15;
extern const juce::Identifier Settings_TrackMute16;
// Split the same way as the mutes: solos 1 to 12 come from Korrim, 13 to 16 are defined for the
// sampler.
extern const juce::Identifier Settings_TrackSolo13;
extern const juce::Identifier Settings_TrackSolo14;
extern const juce::Identifier Settings_TrackSolo15;
extern const juce::Identifier Settings_TrackSolo16;

/** The parameter lists the editor groups its pages and menus by. */
extern const std::vector<juce::Identifier> delayParameterIds;
extern const std::vector<juce::Identifier> reverbParameterIds;
// These keys form the middle part of lfoDestinationIds, so a change here moves the amp entries
// that follow them there.
extern const std::vector<juce::Identifier> filterParameterIds;
// Last part of lfoDestinationIds, so a key appended here leaves the positions of the earlier
// destinations alone.
extern const std::vector<juce::Identifier> ampParameterIds;
// The LFO's own settings are not among the lists joined into lfoDestinationIds, so the LFO does
// not offer itself as a target.
extern const std::vector<juce::Identifier> lfoParameterIds;
// First part of lfoDestinationIds, so its length sets where the filter keys begin. With 8 sample
// keys the first filter key would be at index 8, and a ninth sample key would push it to 9. Code
// that keeps a destination as a position depends on this.
extern const std::vector<juce::Identifier> sampleParameterIds;
/** What the track LFO can modulate: the sample, filter and amp lists in that order. */
extern const std::vector<juce::Identifier> lfoDestinationIds;
extern const std::vector<juce::Identifier> fxNoneIds;
// Has the same type as the parameter lists above, so code that takes a list of keys can be handed
// this one without a special case.
extern const std::vector<juce::Identifier> soundNoneIds;

using Korrim::MachineTypeName;

// Sets the length of machineTypeNames, so a valid machine type is 0 or 1 and has to be checked
// before it is used as an index. numMachineSlots in BrenvikParameterTable.h is a separate literal,
// 16 for two types of eight slots, and must grow along with this number.
constexpr int numMachineTypes = 2;

/** Code and display name by the value of Sound_MachineType. */
extern const std::array<MachineTypeName, numMachineTypes> machineTypeNames;

/** One family of keys (FX, Sound, Kit, ...), in the order the families are listed. */
struct IdentifierFamily
{
    // Not owned: the text must outlive the entry, which a string literal does.
    const char* name;
    // Holds copies of the keys. juce::Identifier pools its text and compares by pointer, so a copy
    // equals the original key and lookups stay cheap.
    std::vector<juce::Identifier> ids;
};

/** Every key of the sampler's data model by family (built on first use). */
const std::vector<IdentifierFamily>& identifierFamilies();

} // namespace Brenvik
