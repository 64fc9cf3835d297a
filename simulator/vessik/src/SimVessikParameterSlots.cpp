#include "sim_vessik/SimVessikParameterSlots.h"

namespace SimVessik
{
namespace
{
// Object id and word, in the order of the descriptions.
// A sound record: 104 words from byte 28.
const std::vector<ParameterSlot> soundSlots {
    { 50, 96 },   // Sound_None
    { 55, 18 },   // Sound_Osc1PitchMod
    { 56, 97 },   // Sound_Osc1FreqMod
    { 57, 0 },    // Sound_Osc1Tune
    { 58, 0 },    // Osc1 Fine Tune
    { 59, 2 },    // Sound_Osc1Detune
    { 60, 4 },    // Sound_Osc1Keytrack
    { 61, 6 },    // Sound_Osc1Level
    { 62, 8 },    // Sound_Osc1Waveform
    { 63, 10 },   // Sound_Osc1SubOscillator
    { 64, 12 },   // Sound_Osc1PulseWidth
    { 65, 14 },   // Sound_Osc1PwmSpeed
    { 66, 16 },   // Sound_Osc1PwmDepth
    { 67, 24 },   // Sound_Osc1Am
    { 70, 19 },   // Sound_Osc2PitchMod
    { 71, 98 },   // Sound_Osc2FreqMod
    { 72, 1 },    // Sound_Osc2Tune
    { 73, 1 },    // Osc2 Fine Tune
    { 74, 3 },    // Sound_Osc2Detune
    { 75, 5 },    // Sound_Osc2Keytrack
    { 76, 7 },    // Sound_Osc2Level
    { 77, 9 },    // Sound_Osc2Waveform
    { 78, 11 },   // Sound_Osc2SubOscillator
    { 79, 13 },   // Sound_Osc2PulseWidth
    { 80, 15 },   // Sound_Osc2PwmSpeed
    { 81, 17 },   // Sound_Osc2PwmDepth
    { 82, 25 },   // Sound_Osc2Am
    { 85, 20 },   // Sound_Osc12PitchMod
    { 86, 99 },   // Sound_Osc12FreqMod
    { 87, 26 },   // Sound_OscSyncMode
    { 88, 27 },   // Sound_OscSyncAmount
    { 89, 28 },   // Sound_OscBendDepth
    { 90, 29 },   // Sound_OscSlideTime
    { 91, 30 },   // Sound_OscNoteSync
    { 92, 31 },   // Sound_OscVibratoFade
    { 93, 32 },   // Sound_OscVibratoSpeed
    { 94, 33 },   // Sound_OscVibratoDepth
    { 100, 21 },  // Sound_NoiseSampleAndHold
    { 101, 100 }, // Sound_NoiseColor
    { 102, 22 },  // Sound_NoiseFade
    { 103, 23 },  // Sound_NoiseLevel
    { 110, 34 },  // Sound_Filter1Frequency
    { 111, 35 },  // Sound_Filter1Resonance
    { 112, 37 },  // Sound_Filter1Keytrack
    { 113, 38 },  // Sound_Filter1EnvDepth
    { 114, 36 },  // Sound_FilterOverdrive
    { 115, 39 },  // Sound_Filter2Frequency
    { 116, 40 },  // Sound_Filter2Resonance
    { 117, 42 },  // Sound_Filter2Keytrack
    { 118, 43 },  // Sound_Filter2EnvDepth
    { 119, 41 },  // Sound_Filter2Type
    { 120, 44 },  // Sound_Filter12Frequency
    { 125, 53 },  // Sound_EnvAmpAttack
    { 126, 56 },  // Sound_EnvAmpDecay
    { 127, 59 },  // Sound_EnvAmpSustain
    { 128, 62 },  // Sound_EnvAmpRelease
    { 129, 65 },  // Sound_EnvAmpShape
    { 130, 45 },  // Sound_FxChorusSend
    { 131, 46 },  // Sound_FxDelaySend
    { 132, 47 },  // Sound_FxReverbSend
    { 133, 48 },  // Sound_AmpPan
    { 134, 49 },  // Sound_AmpVolume
    { 135, 50 },  // Sound_AccentLevel
    { 140, 51 },  // Sound_EnvFilterAttack
    { 141, 54 },  // Sound_EnvFilterDecay
    { 142, 57 },  // Sound_EnvFilterSustain
    { 143, 60 },  // Sound_EnvFilterRelease
    { 144, 63 },  // Sound_EnvFilterShape
    { 145, 66 },  // Sound_EnvFilterGateLength
    { 146, 68 },  // Sound_EnvFilterDest1
    { 147, 72 },  // Sound_EnvFilterDepth1
    { 148, 69 },  // Sound_EnvFilterDest2
    { 149, 73 },  // Sound_EnvFilterDepth2
    { 150, 52 },  // Sound_Env2Attack
    { 151, 55 },  // Sound_Env2Decay
    { 152, 58 },  // Sound_Env2Sustain
    { 153, 61 },  // Sound_Env2Release
    { 154, 64 },  // Sound_Env2Shape
    { 155, 67 },  // Sound_Env2GateLength
    { 156, 70 },  // Sound_Env2Dest1
    { 157, 74 },  // Sound_Env2Depth1
    { 158, 71 },  // Sound_Env2Dest2
    { 159, 75 },  // Sound_Env2Depth2
    { 160, 76 },  // Sound_Lfo1Speed
    { 161, 78 },  // Sound_Lfo1Mult
    { 162, 80 },  // Sound_Lfo1Fade
    { 163, 82 },  // Sound_Lfo1Start
    { 164, 84 },  // Sound_Lfo1Trig
    { 165, 86 },  // Sound_Lfo1Waveform
    { 166, 88 },  // Sound_Lfo1Dest1
    { 167, 92 },  // Sound_Lfo1Depth1
    { 168, 89 },  // Sound_Lfo1Dest2
    { 169, 93 },  // Sound_Lfo1Depth2
    { 170, 77 },  // Sound_Lfo2Speed
    { 171, 79 },  // Sound_Lfo2Mult
    { 172, 81 },  // Sound_Lfo2Fade
    { 173, 83 },  // Sound_Lfo2Start
    { 174, 85 },  // Sound_Lfo2Trig
    { 175, 87 },  // Sound_Lfo2Waveform
    { 176, 90 },  // Sound_Lfo2Dest1
    { 177, 94 },  // Sound_Lfo2Depth1
    { 178, 91 },  // Sound_Lfo2Dest2
    { 179, 95 },  // Sound_Lfo2Depth2
};
// An effect setup record: 76 words after its version.
const std::vector<ParameterSlot> fxSlots {
    { 180, 73 }, // FX_None
    { 190, 4 },  // FX_ExtIn1ChorusSend
    { 191, 5 },  // FX_ExtIn1DelaySend
    { 192, 6 },  // FX_ExtIn1ReverbSend
    { 193, 2 },  // FX_ExtIn1Pan
    { 194, 0 },  // FX_ExtIn1Lev
    { 195, 7 },  // FX_ExtIn2ChorusSend
    { 196, 8 },  // FX_ExtIn2DelaySend
    { 197, 9 },  // FX_ExtIn2ReverbSend
    { 198, 3 },  // FX_ExtIn2Pan
    { 199, 1 },  // FX_ExtIn2Lev
    { 200, 26 }, // FX_ChorusPreDelay
    { 201, 27 }, // FX_ChorusSpeed
    { 202, 28 }, // FX_ChorusDepth
    { 203, 29 }, // FX_ChorusWidth
    { 204, 30 }, // FX_ChorusFeedback
    { 205, 31 }, // FX_ChorusHpFilter
    { 206, 32 }, // FX_ChorusLpFilter
    { 207, 33 }, // FX_ChorusDelaySend
    { 208, 34 }, // FX_ChorusReverbSend
    { 209, 35 }, // FX_ChorusSendLevel
    { 210, 36 }, // FX_DelayTime
    { 211, 37 }, // FX_DelayMode
    { 212, 39 }, // FX_DelayWidth
    { 213, 40 }, // FX_DelayFeedback
    { 214, 41 }, // FX_DelayHpFilter
    { 215, 42 }, // FX_DelayLpFilter
    { 216, 43 }, // FX_DelayOverdrive
    { 217, 44 }, // FX_DelayReverbSend
    { 218, 45 }, // FX_DelaySendLevel
    { 220, 46 }, // FX_ReverbPreDelay
    { 221, 47 }, // FX_ReverbDecayTime
    { 222, 48 }, // FX_ReverbShelvingFrequency
    { 223, 49 }, // FX_ReverbShelvingGain
    { 224, 50 }, // FX_ReverbHpFilter
    { 225, 51 }, // FX_ReverbLpFilter
    { 226, 52 }, // FX_ReverbSendlevel
    { 230, 53 }, // FX_Lfo1Speed
    { 231, 55 }, // FX_Lfo1Mult
    { 232, 57 }, // FX_Lfo1Fade
    { 233, 59 }, // FX_Lfo1Start
    { 234, 61 }, // FX_Lfo1Trig
    { 235, 63 }, // FX_Lfo1Waveform
    { 236, 65 }, // FX_Lfo1Dest1
    { 237, 69 }, // FX_Lfo1Depth1
    { 238, 66 }, // FX_Lfo1Dest2
    { 239, 70 }, // FX_Lfo1Depth2
    { 240, 54 }, // FX_Lfo2Speed
    { 241, 56 }, // FX_Lfo2Mult
    { 242, 58 }, // FX_Lfo2Fade
    { 243, 60 }, // FX_Lfo2Start
    { 244, 62 }, // FX_Lfo2Trig
    { 245, 64 }, // FX_Lfo2Waveform
    { 246, 67 }, // FX_Lfo2Dest1
    { 247, 71 }, // FX_Lfo2Depth1
    { 248, 68 }, // FX_Lfo2Dest2
    { 249, 72 }, // FX_Lfo2Depth2
};
// A CV setup record: 72 words after its version.
const std::vector<ParameterSlot> cvSlots {
    { 250, 68 }, // CV_None
    { 260, 0 },  // CV_CvCoarse1
    { 261, 4 },  // CV_CvFine1
    { 262, 8 },  // CV_CvValue1
    { 263, 12 }, // CV_CvClock1
    { 264, 16 }, // CV_CvSource1
    { 265, 60 }, // CV_BendDepth1
    { 266, 64 }, // CV_NoteSlidetime1
    { 270, 1 },  // CV_CvCoarse2
    { 271, 5 },  // CV_CvFine2
    { 272, 9 },  // CV_CvValue2
    { 273, 13 }, // CV_CvClock2
    { 274, 17 }, // CV_CvSource2
    { 275, 61 }, // CV_BendDepth2
    { 276, 65 }, // CV_NoteSlidetime2
    { 280, 2 },  // CV_CvCoarse3
    { 281, 6 },  // CV_CvFine3
    { 282, 10 }, // CV_CvValue3
    { 283, 14 }, // CV_CvClock3
    { 284, 18 }, // CV_CvSource3
    { 285, 62 }, // CV_BendDepth3
    { 286, 66 }, // CV_NoteSlidetime3
    { 290, 3 },  // CV_CvCoarse4
    { 291, 7 },  // CV_CvFine4
    { 292, 11 }, // CV_CvValue4
    { 293, 15 }, // CV_CvClock4
    { 294, 19 }, // CV_CvSource4
    { 295, 63 }, // CV_BendDepth4
    { 296, 67 }, // CV_NoteSlidetime4
    { 300, 20 }, // CV_Env1Attack
    { 301, 22 }, // CV_Env1Decay
    { 302, 24 }, // CV_Env1Sustain
    { 303, 26 }, // CV_Env1Release
    { 304, 28 }, // CV_Env1Shape
    { 305, 30 }, // CV_Env1GateLength
    { 306, 32 }, // CV_Env1Dest1
    { 307, 36 }, // CV_Env1Depth1
    { 308, 33 }, // CV_Env1Dest2
    { 309, 37 }, // CV_Env1Depth2
    { 310, 21 }, // CV_Env2Attack
    { 311, 23 }, // CV_Env2Decay
    { 312, 25 }, // CV_Env2Sustain
    { 313, 27 }, // CV_Env2Release
    { 314, 29 }, // CV_Env2Shape
    { 315, 31 }, // CV_Env2GateLength
    { 316, 34 }, // CV_Env2Dest1
    { 317, 38 }, // CV_Env2Depth1
    { 318, 35 }, // CV_Env2Dest2
    { 319, 39 }, // CV_Env2Depth2
    { 320, 40 }, // CV_Lfo1Speed
    { 321, 42 }, // CV_Lfo1Mult
    { 322, 44 }, // CV_Lfo1Fade
    { 323, 46 }, // CV_Lfo1Start
    { 324, 48 }, // CV_Lfo1Trig
    { 325, 50 }, // CV_Lfo1Waveform
    { 326, 52 }, // CV_Lfo1Dest1
    { 327, 56 }, // CV_Lfo1Depth1
    { 328, 53 }, // CV_Lfo1Dest2
    { 329, 57 }, // CV_Lfo1Depth2
    { 330, 41 }, // CV_Lfo2Speed
    { 331, 43 }, // CV_Lfo2Mult
    { 332, 45 }, // CV_Lfo2Fade
    { 333, 47 }, // CV_Lfo2Start
    { 334, 49 }, // CV_Lfo2Trig
    { 335, 51 }, // CV_Lfo2Waveform
    { 336, 54 }, // CV_Lfo2Dest1
    { 337, 58 }, // CV_Lfo2Depth1
    { 338, 55 }, // CV_Lfo2Dest2
    { 339, 59 }, // CV_Lfo2Depth2
};

} // namespace

const std::vector<ParameterSlot>& parameterSlots (ParameterRecord record)
{
    switch (record)
    {
        case ParameterRecord::fxSetup: return fxSlots;
        case ParameterRecord::cvSetup: return cvSlots;
        case ParameterRecord::sound: break;
    }
    return soundSlots;
}

std::size_t parameterWords (ParameterRecord record)
{
    switch (record)
    {
        case ParameterRecord::fxSetup: return 76;
        case ParameterRecord::cvSetup: return 72;
        case ParameterRecord::sound: break;
    }
    return 104;
}

std::optional<std::size_t> parameterWord (ParameterRecord record, std::uint16_t objectId)
{
    for (const auto& slot : parameterSlots (record))
        if (slot.objectId == objectId)
            return slot.word < parameterWords (record) ? std::optional<std::size_t> (slot.word) : std::nullopt;
    return std::nullopt;
}

} // namespace SimVessik
