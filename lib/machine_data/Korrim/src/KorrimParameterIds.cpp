/*
 * Defines the property-name constants for Korrim sounds, kits and settings, groups them into
 * lists, and provides lookups that turn a number into a key or a list. The shared .inc list is
 * expanded twice, first to define one identifier per entry and later to collect their addresses,
 * so both expansions stay in step. Lookups by slot or track share one bounds-checked helper, while
 * lookup by machine type goes through a table of pointers to the lists. An index out of range
 * yields a shared null identifier or empty list, not an error. Results are references to objects
 * with static storage, so callers may keep them but must not read them before this unit's globals
 * are constructed.
 */
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimSharedIds.h"
#include "korrim_storage/KorrimMachineTypes.h"

namespace Korrim
{

// The keys and the lists that copy them live in this one translation unit, so that the lists are
// constructed after the keys they hold (definition order within a unit is construction order).
#define KORRIM_PARAMETER_ID(name) const juce::Identifier name (#name);
#include "korrim_storage/KorrimParameterIdList.inc"
#undef KORRIM_PARAMETER_ID

namespace objectKeys
{
// The nested namespace keeps short, general words such as Sound and Kit from colliding with other
// names in Korrim; code outside has to write objectKeys::Sound.
const juce::Identifier Sound ("Sound");
const juce::Identifier Kit ("Kit");
const juce::Identifier Globals ("Globals");
const juce::Identifier Settings ("Settings");
const juce::Identifier SampleEntry ("SampleEntry");
} // namespace objectKeys

// From here to SampleFileSize the keys are written by hand, so constant name and text must be kept
// equal manually, whereas the macro derives the text from the name. None of them can also be in
// the .inc list, because that would define the constant twice; as a result allParameterIds() does
// not return them.
const juce::Identifier Sound_TrigNote ("Sound_TrigNote");
const juce::Identifier Sound_TrigLength ("Sound_TrigLength");
const juce::Identifier Sound_TrigVelocity ("Sound_TrigVelocity");
const juce::Identifier Sound_TrigMicroTiming ("Sound_TrigMicroTiming");
const juce::Identifier Sound_TrigSynthTrig ("Sound_TrigSynthTrig");
const juce::Identifier Sound_TrigSampleTrig ("Sound_TrigSampleTrig");
const juce::Identifier Sound_TrigEnvTrig ("Sound_TrigEnvTrig");
const juce::Identifier Sound_TrigLfoTrig ("Sound_TrigLfoTrig");
const juce::Identifier Settings_SampleIdList ("Settings_SampleIdList");
const juce::Identifier Settings_SampleNameList ("Settings_SampleNameList");
const juce::Identifier SampleName ("SampleName");
const juce::Identifier SampleIndex ("SampleIndex");
const juce::Identifier SampleFileHash ("SampleFileHash");
const juce::Identifier SampleFileSize ("SampleFileSize");

// Gives access to each key of the .inc list, in the order of that list. The array size is fixed by
// numParameterIds: more entries than that fail to compile, but fewer would leave null pointers at
// the end, so the count has to change together with the .inc list.
const std::array<const juce::Identifier*, numParameterIds>& allParameterIds()
{
    // Stores addresses instead of copies, so an entry is the very object that the constant names.
    // The outer braces belong to std::array and the inner ones to the array inside it; the comma
    // that the macro leaves after the last entry is legal in an initializer list.
    static const std::array<const juce::Identifier*, numParameterIds> ids { {
#define KORRIM_PARAMETER_ID(name) &name,
#include "korrim_storage/KorrimParameterIdList.inc"
#undef KORRIM_PARAMETER_ID
    } };
    return ids;
}

namespace
{
// A default-constructed juce::Identifier is null, so callers can detect a failed lookup with
// isNull(). It has to be a namespace-scope object because lookUp() returns it by reference.
const juce::Identifier noParameter;

// N is deduced from the table, so the bound follows the table's size without a separate constant.
// The result refers into the table itself, which means a caller must pass one that outlives the
// call; the getters below pass function-local statics.
template <std::size_t N>
const juce::Identifier& lookUp (const std::array<juce::Identifier, N>& table, std::uint64_t index)
{
    // The comparison uses the full 64-bit value before the cast narrows it. Where std::size_t has
    // 32 bits, casting first would turn 4294967296 into 0 and wrongly return the first entry.
    return index < N ? table[static_cast<std::size_t> (index)] : noParameter;
}
} // namespace

// Maps the zero-based slots 0 to 3 to A to D: 0 gives Sound_VelocityADestination, 3 gives
// Sound_VelocityDDestination, and 4 or more gives the null identifier.
const juce::Identifier& getVelocityDestinationId (std::uint64_t index)
{
    // Built once, on the first call, by copying the constants above. A first call from another
    // unit's static initializer could therefore copy identifiers that are not constructed yet, and
    // the table would keep them. The same holds for the tables in the getters that follow.
    static const std::array<juce::Identifier, 4> table { Sound_VelocityADestination, Sound_VelocityBDestination, Sound_VelocityCDestination,
                                                         Sound_VelocityDDestination };
    return lookUp (table, index);
}

// Uses the same A to D order as getVelocityDestinationId(), so one index passed to both returns
// the destination and depth of the same slot. Reordering one table alone would break that pairing.
const juce::Identifier& getVelocityDepthId (std::uint64_t index)
{
    static const std::array<juce::Identifier, 4> table { Sound_VelocityADepth, Sound_VelocityBDepth, Sound_VelocityCDepth,
                                                         Sound_VelocityDDepth };
    return lookUp (table, index);
}

// Same slot numbering as the velocity getters, and paired by index with getAftertouchDepthId().
const juce::Identifier& getAftertouchDestinationId (std::uint64_t index)
{
    static const std::array<juce::Identifier, 4> table { Sound_AftertouchADestination, Sound_AftertouchBDestination,
                                                         Sound_AftertouchCDestination, Sound_AftertouchDDestination };
    return lookUp (table, index);
}

// Index 2, for example, gives Sound_AftertouchCDepth, which belongs to the
// Sound_AftertouchCDestination that getAftertouchDestinationId() returns for 2.
const juce::Identifier& getAftertouchDepthId (std::uint64_t index)
{
    static const std::array<juce::Identifier, 4> table { Sound_AftertouchADepth, Sound_AftertouchBDepth, Sound_AftertouchCDepth,
                                                         Sound_AftertouchDDepth };
    return lookUp (table, index);
}

// Tracks count from zero here while the key names count from one: track 0 gives
// Settings_TrackMute1 and track 11 gives Settings_TrackMute12. Passing a one-based number would
// shift the result by one, and 12 would give the null identifier.
const juce::Identifier& getTrackMuteId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 12> table { Settings_TrackMute1,  Settings_TrackMute2,  Settings_TrackMute3,
                                                          Settings_TrackMute4,  Settings_TrackMute5,  Settings_TrackMute6,
                                                          Settings_TrackMute7,  Settings_TrackMute8,  Settings_TrackMute9,
                                                          Settings_TrackMute10, Settings_TrackMute11, Settings_TrackMute12 };
    return lookUp (table, track);
}

// Numbered like getTrackMuteId(), so the same track value addresses the mute and solo keys of one
// track.
const juce::Identifier& getTrackSoloId (std::uint64_t track)
{
    static const std::array<juce::Identifier, 12> table { Settings_TrackSolo1,  Settings_TrackSolo2,  Settings_TrackSolo3,
                                                          Settings_TrackSolo4,  Settings_TrackSolo5,  Settings_TrackSolo6,
                                                          Settings_TrackSolo7,  Settings_TrackSolo8,  Settings_TrackSolo9,
                                                          Settings_TrackSolo10, Settings_TrackSolo11, Settings_TrackSolo12 };
    return lookUp (table, track);
}

// Parameter lists per machine type and per group.
const std::vector<juce::Identifier> bdHardParameterIds { Sound_BdHardLevel,    Sound_BdHardTune,      Sound_BdHardDecayTime,
                                                         Sound_BdHardHoldTime, Sound_BdHardSweepTime, Sound_BdHardSnapAmount,
                                                         Sound_BdHardWaveform, Sound_BdHardTickLevel };
// Like the other lists, this holds copies of the identifiers, which compare equal to the constants
// they came from. A machine list is tied to its type number only by its place in machineLists, not
// by its position among these definitions.
const std::vector<juce::Identifier> bdClassicParameterIds { Sound_BdClassicLevel,    Sound_BdClassicTune,      Sound_BdClassicDecayTime,
                                                            Sound_BdClassicHoldTime, Sound_BdClassicSweepTime, Sound_BdClassicSweepDepth,
                                                            Sound_BdClassicWaveform, Sound_BdClassicTransient };
const std::vector<juce::Identifier> sdHardParameterIds { Sound_SdHardLevel,      Sound_SdHardTune,      Sound_SdHardDecayTime,
                                                         Sound_SdHardSweepDepth, Sound_SdHardTickLevel, Sound_SdHardNoiseDecay,
                                                         Sound_SdHardNoiseLevel, Sound_SdHardSweepTime };
const std::vector<juce::Identifier> sdClassicParameterIds { Sound_SdClassicLevel,      Sound_SdClassicTune,       Sound_SdClassicDecayTime,
                                                            Sound_SdClassicDetune,     Sound_SdClassicSnapAmount, Sound_SdClassicNoiseDecay,
                                                            Sound_SdClassicNoiseLevel, Sound_SdClassicOscBalance };
const std::vector<juce::Identifier> rsHardParameterIds { Sound_RsHardLevel,      Sound_RsHardTune,      Sound_RsHardDecayTime,
                                                         Sound_RsHardSweepDepth, Sound_RsHardTickLevel, Sound_RsHardNoiseLevel,
                                                         Sound_RsHardSymmetry,   Sound_RsHardSweepTime };
// This machine has two tune keys, Tune1 and Tune2, and no plain Tune.
const std::vector<juce::Identifier> rsClassicParameterIds { Sound_RsClassicLevel,      Sound_RsClassicTune1,    Sound_RsClassicDecayTime,
                                                            Sound_RsClassicOscBalance, Sound_RsClassicTune2,    Sound_RsClassicSymmetry,
                                                            Sound_RsClassicNoiseLevel, Sound_RsClassicTickLevel };
// There is no tune key in this list, so code that handles machines generically cannot assume one.
const std::vector<juce::Identifier> clapClassicParameterIds { Sound_ClapClassicLevel,      Sound_ClapClassicNoiseTone,
                                                              Sound_ClapClassicNoiseDecay, Sound_ClapClassicNumber,
                                                              Sound_ClapClassicRate,       Sound_ClapClassicNoiseLevel,
                                                              Sound_ClapClassicRandom,     Sound_ClapClassicDecay };
const std::vector<juce::Identifier> btClassicParameterIds { Sound_BtClassicLevel, Sound_BtClassicTune, Sound_BtClassicDecayTime,
                                                            Sound_BtClassicNoiseLevel, Sound_BtClassicSnap };
const std::vector<juce::Identifier> xtClassicParameterIds { Sound_XtClassicLevel,      Sound_XtClassicTune,      Sound_XyClassicDecayTime,
                                                            Sound_XtClassicSweepDepth, Sound_XtClassicSweepTime, Sound_XtClassicNoiseDecay,
                                                            Sound_XtClassicNoiseLevel, Sound_XtClassicNoiseTone };
const std::vector<juce::Identifier> chClassicParameterIds { Sound_ChClassicLevel, Sound_ChClassicTune, Sound_ChClassicDecayTime,
                                                            Sound_ChClassicNoiseColor };
const std::vector<juce::Identifier> ohClassicParameterIds { Sound_OhClassicLevel, Sound_OhClassicTune, Sound_OhClassicDecayTime,
                                                            Sound_OhClassicNoiseColor };
// The key here ends in Decay, where the neighbouring hi-hat lists use DecayTime. Key names
// therefore cannot be composed from a machine prefix and a fixed suffix; take them from the list.
const std::vector<juce::Identifier> cyClassicParameterIds { Sound_CyClassicLevel, Sound_CyClassicTune, Sound_CyClassicDecay,
                                                            Sound_CyClassicNoiseColor, Sound_CyClassicTone };
const std::vector<juce::Identifier> cbClassicParameterIds { Sound_CbClassicLevel, Sound_CbClassicTune, Sound_CbClassicDecayTime,
                                                            Sound_CbClassicDetune };
const std::vector<juce::Identifier> bdFmParameterIds { Sound_BdFmLevel,       Sound_BdFmTune,      Sound_BdFmDecayTime,
                                                       Sound_BdFmFmAmount,    Sound_BdFmSweepTime, Sound_BdFmFmSweepTime,
                                                       Sound_BdFmFmDecayTime, Sound_BdFmFmTune };
const std::vector<juce::Identifier> sdFmParameterIds {
    Sound_SdFmLevel,       Sound_SdFmTune,       Sound_SdFmDecayTime,  Sound_SdFmFmTune,
    Sound_SdFmFmDecayTime, Sound_SdFmNoiseDecay, Sound_SdFmNoiseLevel, Sound_SdFmFmAmount
};
const std::vector<juce::Identifier> noiseGenParameterIds { Sound_NoiseGenLevel,      Sound_NoiseGenLPFreq,   Sound_NoiseGenDecayTime,
                                                           Sound_NoiseGenHPFreq,     Sound_NoiseGenLPReso,   Sound_NoiseGenAttackTime,
                                                           Sound_NoiseGenSweepDepth, Sound_NoiseGenSweepTime };
const std::vector<juce::Identifier> impulseParameterIds { Sound_ImpulseLevel, Sound_ImpulseAttackTime, Sound_ImpulseDecayTime,
                                                          Sound_ImpulsePolarity };
// Three entries is the shortest machine list apart from the empty one, and eight is the longest,
// so loops must go by size().
const std::vector<juce::Identifier> chMetallicParameterIds { Sound_ChMetallicLevel, Sound_ChMetallicTune, Sound_ChMetallicDecayTime };
const std::vector<juce::Identifier> ohMetallicParameterIds { Sound_OhMetallicLevel, Sound_OhMetallicTune, Sound_OhMetallicDecayTime };
const std::vector<juce::Identifier> cyMetallicParameterIds { Sound_CyMetallicLevel, Sound_CyMetallicTune, Sound_CyMetallicDecayTime,
                                                             Sound_CyMetallicTone, Sound_CyMetallicTransientDecay };
const std::vector<juce::Identifier> cbMetallicParameterIds { Sound_CbMetallicLevel, Sound_CbMetallicTune, Sound_CbMetallicDecay,
                                                             Sound_CbMetallicDetune };
const std::vector<juce::Identifier> bdPlasticParameterIds { Sound_BdPlasticLevel,           Sound_BdPlasticTune,
                                                            Sound_BdPlasticDecayTime,       Sound_BdPlasticModulationType,
                                                            Sound_BdPlasticModulationLevel, Sound_BdPlasticSweepTime,
                                                            Sound_BdPlasticSweepDepth,      Sound_BdPlasticTickLevel };
const std::vector<juce::Identifier> bdSilkyParameterIds { Sound_BdSilkyLevel,     Sound_BdSilkyTune,      Sound_BdSilkyDecayTime,
                                                          Sound_BdSilkyHoldTime,  Sound_BdSilkySweepTime, Sound_BdSilkySweepDepth,
                                                          Sound_BdSilkyDustLevel, Sound_BdSilkyVCOClick };
const std::vector<juce::Identifier> sdNaturalParameterIds { Sound_SdNaturalLevel,        Sound_SdNaturalTune,
                                                            Sound_SdNaturalBodyDecay,    Sound_SdNaturalNoiseDecay,
                                                            Sound_SdNaturalNoiseBalance, Sound_SdNaturalNoiseLPF,
                                                            Sound_SdNaturalNoiseHPF,     Sound_SdNaturalNoiseResonance };
const std::vector<juce::Identifier> hhBasicParameterIds { Sound_HhBasicLevel,      Sound_HhBasicTune,           Sound_HhBasicDecayTime,
                                                          Sound_HhBasicTone,       Sound_HhBasicTransientDecay, Sound_HhBasicOscReset,
                                                          Sound_HhBasicNoiseLevel, Sound_HhBasicNoiseDecay };
const std::vector<juce::Identifier> cyRideParameterIds { Sound_CyRideLevel,      Sound_CyRideTune,      Sound_CyRideTailDecay,
                                                         Sound_CyRideType,       Sound_CyRideHitDecay,  Sound_CyRideComponent1,
                                                         Sound_CyRideComponent2, Sound_CyRideComponent3 };
const std::vector<juce::Identifier> bdSharpParameterIds { Sound_BdSharpLevel,    Sound_BdSharpTune,      Sound_BdSharpDecayTime,
                                                          Sound_BdSharpHoldTime, Sound_BdSharpSweepTime, Sound_BdSharpSweepDepth,
                                                          Sound_BdSharpWaveform, Sound_BdSharpTickLevel };
// The level key comes last here, while the other machine lists start with it; the first entry must
// not be taken for the level.
const std::vector<juce::Identifier> dvcoParameterIds { Sound_DVCOOsc1Tune,  Sound_DVCOOsc2Detune, Sound_DVCOOsc1Decay, Sound_DVCOOsc2Decay,
                                                       Sound_DVCOOscConfig, Sound_DVCOBend,       Sound_DVCOBalance,   Sound_DVCOLevel };

const std::vector<juce::Identifier> filterParameterIds { Sound_FilterEnvDepth,  Sound_FilterAttack,   Sound_FilterDecay,
                                                         Sound_FilterSustain,   Sound_FilterType,     Sound_FilterRelease,
                                                         Sound_FilterFrequency, Sound_FilterResonance };
// Sound_AccentLevel belongs to this group although it lacks the Amp prefix, so group membership
// comes from the list and not from the key's name.
const std::vector<juce::Identifier> ampParameterIds { Sound_AmpAttack,    Sound_AmpHold,      Sound_AmpDecay,
                                                      Sound_AmpOverdrive, Sound_AmpVolume,    Sound_AmpPan,
                                                      Sound_AccentLevel,  Sound_AmpDelaySend, Sound_AmpReverbSend };
const std::vector<juce::Identifier> lfoParameterIds { Sound_LfoMult, Sound_LfoWaveform, Sound_LfoTrig, Sound_LfoSpeed,
                                                      Sound_LfoFade, Sound_LfoStart,    Sound_LfoDepth };
const std::vector<juce::Identifier> sampleParameterIds { Sound_SampleTune,         Sound_SampleFineTune, Sound_SampleSlot,
                                                         Sound_SampleBitReduction, Sound_SampleStart,    Sound_SampleEnd,
                                                         Sound_SampleLoop,         Sound_SampleLevel };
// Holds one real key, Sound_None, and so differs from an empty list: a loop over it runs once.
const std::vector<juce::Identifier> soundNoneIds { Sound_None };

const std::vector<juce::Identifier> fxDelayParameterIds { FX_DelayTime,     FX_DelayPingPong, FX_DelayWidth,      FX_DelayFeedback,
                                                          FX_DelayLpFilter, FX_DelayHpFilter, FX_DelayReverbSend, FX_DelayVolume };
const std::vector<juce::Identifier> fxReverbParameterIds { FX_ReverbPreDelay,     FX_ReverbDecayTime, FX_ReverbShelvingFrequency,
                                                           FX_ReverbShelvingGain, FX_ReverbLpFilter,  FX_ReverbHpFilter,
                                                           FX_ReverbVolume };
// Also contains FX_DelayOverdrive, FX_DelayDistComp and FX_ReverbDistComp, which the delay and
// reverb lists leave out. Sorting keys into groups by their prefix would misplace these three.
const std::vector<juce::Identifier> fxDistParameterIds { FX_DistAmount, FX_DistSymmetry, FX_DelayOverdrive, FX_DelayDistComp,
                                                         FX_ReverbDistComp };
const std::vector<juce::Identifier> fxCompressorParameterIds { FX_CompressorThreshold,  FX_CompressorAttack, FX_CompressorRelease,
                                                               FX_CompressorMakeupGain, FX_CompressorRatio,  FX_CompressorSidechainEq,
                                                               FX_CompressorMix,        FX_CompressorVolume };
// Has a destination key, FX_LfoDest, that lfoParameterIds has no counterpart for, so the two lists
// cannot be matched entry by entry.
const std::vector<juce::Identifier> fxLfoParameterIds { FX_LfoSpeed, FX_LfoMult,     FX_LfoFade, FX_LfoStart,
                                                        FX_LfoTrig,  FX_LfoWaveform, FX_LfoDest, FX_LfoDepth };
// One entry, FX_None, in the same way as soundNoneIds.
const std::vector<juce::Identifier> fxNoneIds { FX_None };

namespace
{
// Stands for both the type without parameters and any type out of range, so an empty result does
// not tell a caller which of the two it had. Sharing one object lets the table hold a valid
// pointer in each place and lets the lookup return a reference.
const std::vector<juce::Identifier> noParameters;

// Machine list per machine type 0 to 28; type 27 ("Disable") has none.
const std::array<const std::vector<juce::Identifier>*, 29> machineLists {
    { &bdHardParameterIds,     &bdClassicParameterIds,   &sdHardParameterIds,     &sdClassicParameterIds,  &rsHardParameterIds,
      &rsClassicParameterIds,  &clapClassicParameterIds, &btClassicParameterIds,  &xtClassicParameterIds,  &chClassicParameterIds,
      &ohClassicParameterIds,  &cyClassicParameterIds,   &cbClassicParameterIds,  &bdFmParameterIds,       &sdFmParameterIds,
      &noiseGenParameterIds,   &impulseParameterIds,     &chMetallicParameterIds, &ohMetallicParameterIds, &cyMetallicParameterIds,
      &cbMetallicParameterIds, &bdPlasticParameterIds,   &bdSilkyParameterIds,    &sdNaturalParameterIds,  &hhBasicParameterIds,
      &cyRideParameterIds,     &bdSharpParameterIds,     &noParameters,           &dvcoParameterIds }
};
} // namespace

// The machine type is used directly as the position in machineLists: 0 gives bdHardParameterIds,
// 13 gives bdFmParameterIds, 28 gives dvcoParameterIds. A new type must be added at the position
// equal to its number and the array size raised with it; a size larger than the number of entries
// would leave null pointers that the return statement dereferences.
const std::vector<juce::Identifier>& getMachineParameterIds (int machineType)
{
    // The size is cast to int so that the comparison stays signed, and negative values are
    // rejected before the cast to an unsigned index. Thus -1 and 29 both return the empty list.
    if (machineType < 0 || machineType >= static_cast<int> (machineLists.size()))
        return noParameters;
    // Type 27 needs no special case, since its entry points to noParameters and dereferences like
    // the others.
    return *machineLists[static_cast<std::size_t> (machineType)];
}

} // namespace Korrim
