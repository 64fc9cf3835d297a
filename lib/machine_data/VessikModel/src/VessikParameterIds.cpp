#include "vessik_model/VessikParameterIds.h"

#include <array>
#include <utility>

namespace Vessik
{

// The keys and the lists that copy them live in this one translation unit, so that the lists are
// constructed after the keys they hold (definition order within a unit is construction order).
#define VESSIK_ID(prefix, name) const juce::Identifier name (#name);
#define VESSIK_GROUP_WORD(prefix, name) const juce::Identifier name (#prefix);
#include "vessik_model/VessikParameterIdList.inc"
#undef VESSIK_GROUP_WORD
#undef VESSIK_ID

#define VESSIK_WALK_Sound(name)
#define VESSIK_WALK_FX(name)
#define VESSIK_WALK_CV(name)
#define VESSIK_WALK_Globals(name)
#define VESSIK_GROUP_WORD(prefix, name) VESSIK_ID (prefix, name)

const std::vector<const juce::Identifier*>& allSoundIds()
{
#undef VESSIK_WALK_Sound
#define VESSIK_WALK_Sound(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Sound
#define VESSIK_WALK_Sound(name)
    return ids;
}

const std::vector<const juce::Identifier*>& allFxIds()
{
#undef VESSIK_WALK_FX
#define VESSIK_WALK_FX(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_FX
#define VESSIK_WALK_FX(name)
    return ids;
}

const std::vector<const juce::Identifier*>& allCvIds()
{
#undef VESSIK_WALK_CV
#define VESSIK_WALK_CV(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_CV
#define VESSIK_WALK_CV(name)
    return ids;
}

const std::vector<const juce::Identifier*>& allGlobalsIds()
{
#undef VESSIK_WALK_Globals
#define VESSIK_WALK_Globals(name) &name,
#define VESSIK_ID(prefix, name) VESSIK_WALK_##prefix (name)
    static const std::vector<const juce::Identifier*> ids {
#include "vessik_model/VessikParameterIdList.inc"
    };
#undef VESSIK_ID
#undef VESSIK_WALK_Globals
#define VESSIK_WALK_Globals(name)
    return ids;
}

#undef VESSIK_GROUP_WORD
#undef VESSIK_WALK_Globals
#undef VESSIK_WALK_Sound
#undef VESSIK_WALK_FX
#undef VESSIK_WALK_CV

const juce::Identifier& emptyParameterId()
{
    static const juce::Identifier none;
    return none;
}

namespace
{
template <std::size_t N>
const juce::Identifier& slotOf (const std::array<juce::Identifier, N>& table, std::uint64_t slot)
{
    return slot < N ? table[static_cast<std::size_t> (slot)] : emptyParameterId();
}
} // namespace

const juce::Identifier& getSoundVelocityDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_VelocityADestination, Sound_VelocityBDestination, Sound_VelocityCDestination,
                                                         Sound_VelocityDDestination, Sound_VelocityEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_VelocityADepth, Sound_VelocityBDepth, Sound_VelocityCDepth,
                                                         Sound_VelocityDDepth, Sound_VelocityEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_PitchBendADestination, Sound_PitchBendBDestination,
                                                         Sound_PitchBendCDestination, Sound_PitchBendDDestination,
                                                         Sound_PitchBendEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_PitchBendADepth, Sound_PitchBendBDepth, Sound_PitchBendCDepth,
                                                         Sound_PitchBendDDepth, Sound_PitchBendEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_ModWheelADestination, Sound_ModWheelBDestination, Sound_ModWheelCDestination,
                                                         Sound_ModWheelDDestination, Sound_ModWheelEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_ModWheelADepth, Sound_ModWheelBDepth, Sound_ModWheelCDepth,
                                                         Sound_ModWheelDDepth, Sound_ModWheelEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_BreathADestination, Sound_BreathBDestination, Sound_BreathCDestination,
                                                         Sound_BreathDDestination, Sound_BreathEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_BreathADepth, Sound_BreathBDepth, Sound_BreathCDepth, Sound_BreathDDepth,
                                                         Sound_BreathEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_AftertouchADestination, Sound_AftertouchBDestination,
                                                         Sound_AftertouchCDestination, Sound_AftertouchDDestination,
                                                         Sound_AftertouchEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getSoundAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { Sound_AftertouchADepth, Sound_AftertouchBDepth, Sound_AftertouchCDepth,
                                                         Sound_AftertouchDDepth, Sound_AftertouchEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getFxVelocityDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_VelocityADestination, FX_VelocityBDestination, FX_VelocityCDestination,
                                                         FX_VelocityDDestination, FX_VelocityEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getFxVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_VelocityADepth, FX_VelocityBDepth, FX_VelocityCDepth, FX_VelocityDDepth,
                                                         FX_VelocityEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getFxPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_PitchBendADestination, FX_PitchBendBDestination, FX_PitchBendCDestination,
                                                         FX_PitchBendDDestination, FX_PitchBendEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getFxPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_PitchBendADepth, FX_PitchBendBDepth, FX_PitchBendCDepth, FX_PitchBendDDepth,
                                                         FX_PitchBendEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getFxModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_ModWheelADestination, FX_ModWheelBDestination, FX_ModWheelCDestination,
                                                         FX_ModWheelDDestination, FX_ModWheelEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getFxModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_ModWheelADepth, FX_ModWheelBDepth, FX_ModWheelCDepth, FX_ModWheelDDepth,
                                                         FX_ModWheelEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getFxBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_BreathADestination, FX_BreathBDestination, FX_BreathCDestination,
                                                         FX_BreathDDestination, FX_BreathEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getFxBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_BreathADepth, FX_BreathBDepth, FX_BreathCDepth, FX_BreathDDepth,
                                                         FX_BreathEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getFxAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_AftertouchADestination, FX_AftertouchBDestination, FX_AftertouchCDestination,
                                                         FX_AftertouchDDestination, FX_AftertouchEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getFxAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { FX_AftertouchADepth, FX_AftertouchBDepth, FX_AftertouchCDepth, FX_AftertouchDDepth,
                                                         FX_AftertouchEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvVelocityDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_VelocityADepth, CV_VelocityBDepth, CV_VelocityCDepth, CV_VelocityDDepth,
                                                         CV_VelocityEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvVelocityDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_VelocityADestination, CV_VelocityBDestination, CV_VelocityCDestination,
                                                         CV_VelocityDDestination, CV_VelocityEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getCvPitchBendDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_PitchBendADepth, CV_PitchBendBDepth, CV_PitchBendCDepth, CV_PitchBendDDepth,
                                                         CV_PitchBendEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvPitchBendDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_PitchBendADestination, CV_PitchBendBDestination, CV_PitchBendCDestination,
                                                         CV_PitchBendDDestination, CV_PitchBendEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getCvModWheelDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_ModWheelADepth, CV_ModWheelBDepth, CV_ModWheelCDepth, CV_ModWheelDDepth,
                                                         CV_ModWheelEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvModWheelDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_ModWheelADestination, CV_ModWheelBDestination, CV_ModWheelCDestination,
                                                         CV_ModWheelDDestination, CV_ModWheelEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getCvBreathDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_BreathADepth, CV_BreathBDepth, CV_BreathCDepth, CV_BreathDDepth,
                                                         CV_BreathEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvBreathDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_BreathADestination, CV_BreathBDestination, CV_BreathCDestination,
                                                         CV_BreathDDestination, CV_BreathEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getCvAftertouchDepthId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_AftertouchADepth, CV_AftertouchBDepth, CV_AftertouchCDepth, CV_AftertouchDDepth,
                                                         CV_AftertouchEDepth };
    return slotOf (table, slot);
}

const juce::Identifier& getCvAftertouchDestinationId (std::uint64_t slot)
{
    static const std::array<juce::Identifier, 5> table { CV_AftertouchADestination, CV_AftertouchBDestination, CV_AftertouchCDestination,
                                                         CV_AftertouchDDestination, CV_AftertouchEDestination };
    return slotOf (table, slot);
}

const juce::Identifier& getCvOutputTypeId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Type, Cv2Type, Cv3Type, Cv4Type };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputNote1Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Note1, Cv2Note1, Cv3Note1, Cv4Note1 };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputNote2Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1Note2, Cv2Note2, Cv3Note2, Cv4Note2 };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputNoteVoltage1Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1NoteVoltage1, Cv2NoteVoltage1, Cv3NoteVoltage1, Cv4NoteVoltage1 };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputNoteVoltage2Id (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1NoteVoltage2, Cv2NoteVoltage2, Cv3NoteVoltage2, Cv4NoteVoltage2 };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputTrigPolarityId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigPolarity, Cv2TrigPolarity, Cv3TrigPolarity, Cv4TrigPolarity };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputTrigLevelId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigLevel, Cv2TrigLevel, Cv3TrigLevel, Cv4TrigLevel };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputTrigLengthId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1TrigLength, Cv2TrigLength, Cv3TrigLength, Cv4TrigLength };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputValueVoltageMixId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1ValueVoltageMix, Cv2ValueVoltageMix, Cv3ValueVoltageMix, Cv4ValueVoltageMix };
    return slotOf (table, output);
}

const juce::Identifier& getCvOutputValueVoltageMaxId (std::uint64_t output)
{
    static const std::array<juce::Identifier, 4> table { Cv1ValueVoltageMax, Cv2ValueVoltageMax, Cv3ValueVoltageMax, Cv4ValueVoltageMax };
    return slotOf (table, output);
}

const std::vector<juce::Identifier>& getSoundDestinationIds (std::uint32_t groupBit)
{
    static const std::array<std::pair<std::uint32_t, std::vector<juce::Identifier>>, 11> groups { {
        { 1,
          { Sound_Osc1PitchMod, Sound_Osc1FreqMod, Sound_Osc1Detune, Sound_Osc1Keytrack, Sound_Osc1Level, Sound_Osc1Waveform,
            Sound_Osc1SubOscillator, Sound_Osc1PulseWidth, Sound_Osc1PwmSpeed, Sound_Osc1PwmDepth } },
        { 2,
          { Sound_Osc2PitchMod, Sound_Osc2FreqMod, Sound_Osc2Detune, Sound_Osc2Keytrack, Sound_Osc2Level, Sound_Osc2Waveform,
            Sound_Osc2SubOscillator, Sound_Osc2PulseWidth, Sound_Osc2PwmSpeed, Sound_Osc2PwmDepth } },
        { 4,
          { Sound_Osc12PitchMod, Sound_Osc12FreqMod, Sound_Osc1Am, Sound_OscSyncMode, Sound_OscSyncAmount, Sound_OscBendDepth,
            Sound_OscSlideTime, Sound_Osc2Am, Sound_OscVibratoFade, Sound_OscVibratoSpeed, Sound_OscVibratoDepth } },
        { 8, { Sound_NoiseSampleAndHold, Sound_NoiseColor, Sound_NoiseFade, Sound_NoiseLevel } },
        { 16,
          { Sound_EnvAmpAttack, Sound_EnvAmpDecay, Sound_EnvAmpSustain, Sound_EnvAmpRelease, Sound_EnvAmpShape, Sound_FxChorusSend,
            Sound_FxDelaySend, Sound_FxReverbSend, Sound_AmpPan, Sound_AmpVolume, Sound_AccentLevel } },
        { 32,
          { Sound_EnvFilterAttack, Sound_EnvFilterDecay, Sound_EnvFilterSustain, Sound_EnvFilterRelease, Sound_EnvFilterShape,
            Sound_EnvFilterDepth1, Sound_EnvFilterDepth2 } },
        { 64,
          { Sound_Env2Attack, Sound_Env2Decay, Sound_Env2Sustain, Sound_Env2Release, Sound_Env2Shape, Sound_Env2Depth1,
            Sound_Env2Depth2 } },
        { 128,
          { Sound_Filter1Frequency, Sound_Filter1Resonance, Sound_FilterOverdrive, Sound_Filter1EnvDepth, Sound_Filter2Frequency,
            Sound_Filter2Resonance, Sound_Filter2EnvDepth, Sound_Filter12Frequency } },
        { 256, { Sound_Lfo1Speed, Sound_Lfo1Mult, Sound_Lfo1Fade, Sound_Lfo1Start, Sound_Lfo1Depth1, Sound_Lfo1Depth2 } },
        { 512, { Sound_Lfo2Speed, Sound_Lfo2Mult, Sound_Lfo2Fade, Sound_Lfo2Start, Sound_Lfo2Depth1, Sound_Lfo2Depth2 } },
        { 0x8000, { Sound_None } },
    } };
    static const std::vector<juce::Identifier> none;
    for (const auto& [bit, list] : groups)
        if (bit == groupBit)
            return list;
    return none;
}

const std::vector<juce::Identifier> fxExternalInputIds { FX_ExtIn1ChorusSend, FX_ExtIn1DelaySend,  FX_ExtIn1ReverbSend, FX_ExtIn1Pan,
                                                         FX_ExtIn1Lev,        FX_ExtIn2ChorusSend, FX_ExtIn2DelaySend,  FX_ExtIn2ReverbSend,
                                                         FX_ExtIn2Pan,        FX_ExtIn2Lev };
const std::vector<juce::Identifier> fxChorusIds { FX_ChorusPreDelay,   FX_ChorusSpeed,    FX_ChorusDepth,    FX_ChorusWidth,
                                                  FX_ChorusFeedback,   FX_ChorusHpFilter, FX_ChorusLpFilter, FX_ChorusDelaySend,
                                                  FX_ChorusReverbSend, FX_ChorusSendLevel };
const std::vector<juce::Identifier> fxDelayIds { FX_DelayTime,      FX_DelayMode,       FX_DelayWidth,
                                                 FX_DelayFeedback,  FX_DelayHpFilter,   FX_DelayLpFilter,
                                                 FX_DelayOverdrive, FX_DelayReverbSend, FX_DelaySendLevel };
const std::vector<juce::Identifier> fxReverbIds { FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain,
                                                  FX_ReverbHpFilter, FX_ReverbLpFilter,  FX_ReverbSendlevel };
const std::vector<juce::Identifier> fxLfo1Ids { FX_Lfo1Speed, FX_Lfo1Mult, FX_Lfo1Fade, FX_Lfo1Start, FX_Lfo1Depth1, FX_Lfo1Depth2 };
const std::vector<juce::Identifier> fxLfo2Ids { FX_Lfo2Speed, FX_Lfo2Mult, FX_Lfo2Fade, FX_Lfo2Start, FX_Lfo2Depth1, FX_Lfo2Depth2 };
const std::vector<juce::Identifier> fxNoneIds { FX_None };
const std::vector<juce::Identifier> cvOutputDestinationIds {
    CV_CvCoarse1,  CV_CvCoarse2,  CV_CvCoarse3,  CV_CvCoarse4,      CV_CvFine1,        CV_CvFine2,        CV_CvFine3,
    CV_CvFine4,    CV_CvValue1,   CV_CvValue2,   CV_CvValue3,       CV_CvValue4,       CV_CvClock1,       CV_CvClock2,
    CV_CvClock3,   CV_CvClock4,   CV_CvSource1,  CV_CvSource2,      CV_CvSource3,      CV_CvSource4,      CV_BendDepth1,
    CV_BendDepth2, CV_BendDepth3, CV_BendDepth4, CV_NoteSlidetime1, CV_NoteSlidetime2, CV_NoteSlidetime3, CV_NoteSlidetime4
};
const std::vector<juce::Identifier> cvOutputADestinationIds { CV_CvCoarse1, CV_CvFine1,    CV_CvValue1,      CV_CvClock1,
                                                              CV_CvSource1, CV_BendDepth1, CV_NoteSlidetime1 };
const std::vector<juce::Identifier> cvOutputBDestinationIds { CV_CvCoarse2, CV_CvFine2,    CV_CvValue2,      CV_CvClock2,
                                                              CV_CvSource2, CV_BendDepth2, CV_NoteSlidetime2 };
const std::vector<juce::Identifier> cvOutputCDestinationIds { CV_CvCoarse3, CV_CvFine3,    CV_CvValue3,      CV_CvClock3,
                                                              CV_CvSource3, CV_BendDepth3, CV_NoteSlidetime3 };
const std::vector<juce::Identifier> cvOutputDDestinationIds { CV_CvCoarse4, CV_CvFine4,    CV_CvValue4,      CV_CvClock4,
                                                              CV_CvSource4, CV_BendDepth4, CV_NoteSlidetime4 };
const std::vector<juce::Identifier> cvEnv1ParameterIds { CV_Env1Attack, CV_Env1Decay,      CV_Env1Sustain, CV_Env1Release,
                                                         CV_Env1Shape,  CV_Env1GateLength, CV_Env1Depth1,  CV_Env1Depth2 };
const std::vector<juce::Identifier> cvEnv2ParameterIds { CV_Env2Attack, CV_Env2Decay,      CV_Env2Sustain, CV_Env2Release,
                                                         CV_Env2Shape,  CV_Env2GateLength, CV_Env2Depth1,  CV_Env2Depth2 };
const std::vector<juce::Identifier> cvLfo1ParameterIds { CV_Lfo1Speed, CV_Lfo1Mult,     CV_Lfo1Fade,   CV_Lfo1Start,
                                                         CV_Lfo1Trig,  CV_Lfo1Waveform, CV_Lfo1Depth1, CV_Lfo1Depth2 };
const std::vector<juce::Identifier> cvLfo2ParameterIds { CV_Lfo2Speed, CV_Lfo2Mult,     CV_Lfo2Fade,   CV_Lfo2Start,
                                                         CV_Lfo2Trig,  CV_Lfo2Waveform, CV_Lfo2Depth1, CV_Lfo2Depth2 };
const std::vector<juce::Identifier> cvNoneIds { CV_None };

} // namespace Vessik
