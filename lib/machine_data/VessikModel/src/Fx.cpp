/*
 * Keeps the effects section's parameters in step with the instrument and with stored kits. The
 * constructor registers the plain table parameters first and the modulation sources after them. A
 * single edit leaves through transmitToMachine as a controller message on the fx track, while
 * resendToMachine can also send a modulation setting as part of a whole setup record. Stored data
 * comes in through setFromFxSetupStorage. Resending and loading both take the layout of the
 * modulation block from modulationIds().
 */
#include "vessik_model/Fx.h"

#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// The table parameters in registration order, which is the order of the host parameters.
const TableParameter tableParameters[] = {
    { &FX_ExtIn1Lev, 145 },
    { &FX_ExtIn1Pan, 144 },
    { &FX_ExtIn1ChorusSend, 141 },
    { &FX_ExtIn1DelaySend, 142 },
    { &FX_ExtIn1ReverbSend, 143 },
    { &FX_ExtIn2Lev, 150 },
    { &FX_ExtIn2Pan, 149 },
    { &FX_ExtIn2ChorusSend, 146 },
    { &FX_ExtIn2DelaySend, 147 },
    { &FX_ExtIn2ReverbSend, 148 },
    { &FX_ChorusPreDelay, 151 },
    { &FX_ChorusSpeed, 152 },
    { &FX_ChorusDepth, 153 },
    { &FX_ChorusWidth, 154 },
    { &FX_ChorusFeedback, 155 },
    { &FX_ChorusHpFilter, 156 },
    { &FX_ChorusLpFilter, 157 },
    { &FX_ChorusDelaySend, 158 },
    { &FX_ChorusReverbSend, 159 },
    { &FX_ChorusSendLevel, 160 },
    { &FX_DelayTime, 161 },
    { &FX_DelayMode, 162 },
    { &FX_DelayWidth, 163 },
    { &FX_DelayFeedback, 164 },
    { &FX_DelayHpFilter, 165 },
    { &FX_DelayLpFilter, 166 },
    { &FX_DelayOverdrive, 167 },
    { &FX_DelayReverbSend, 168 },
    { &FX_DelaySendLevel, 169 },
    { &FX_ReverbPreDelay, 170 },
    { &FX_ReverbDecayTime, 171 },
    { &FX_ReverbShelvingFrequency, 172 },
    { &FX_ReverbShelvingGain, 173 },
    { &FX_ReverbHpFilter, 174 },
    { &FX_ReverbLpFilter, 175 },
    { &FX_ReverbSendlevel, 176 },
    { &FX_Lfo1Speed, 177 },
    { &FX_Lfo2Speed, 187 },
    { &FX_Lfo1Mult, 178 },
    { &FX_Lfo2Mult, 188 },
    { &FX_Lfo1Fade, 179 },
    { &FX_Lfo2Fade, 189 },
    { &FX_Lfo1Start, 180 },
    { &FX_Lfo2Start, 190 },
    { &FX_Lfo1Trig, 181 },
    { &FX_Lfo2Trig, 191 },
    { &FX_Lfo1Waveform, 182 },
    { &FX_Lfo2Waveform, 192 },
    { &FX_Lfo1Dest1, 183 },
    { &FX_Lfo1Dest2, 185 },
    { &FX_Lfo2Dest1, 193 },
    { &FX_Lfo2Dest2, 195 },
    { &FX_Lfo1Depth1, 184 },
    { &FX_Lfo1Depth2, 186 },
    { &FX_Lfo2Depth1, 194 },
    { &FX_Lfo2Depth2, 196 },
    { &FX_None, 140 },
};

// Registration order of the sources; the modulation block has its own order (modulationIds()).
const ModulationSource modulationSources[] = {
    { &FX_Velocity, getFxVelocityDepthId, getFxVelocityDestinationId },
    { &FX_Aftertouch, getFxAftertouchDepthId, getFxAftertouchDestinationId },
    { &FX_PitchBend, getFxPitchBendDepthId, getFxPitchBendDestinationId },
    { &FX_ModWheel, getFxModWheelDepthId, getFxModWheelDestinationId },
    { &FX_Breath, getFxBreathDepthId, getFxBreathDestinationId },
};
} // namespace

// Pairs each source's depth and destination lookups in the order of the modulation block:
// velocity, pitch bend, mod wheel, breath, aftertouch. Aftertouch is last here but second in
// modulationSources, so the two lists cannot share one order.
const ModulationIds& Fx::modulationIds()
{
    // Built once on the first call; the constructor, the resend and the load then share the same
    // object.
    static const ModulationIds ids { { { getFxVelocityDepthId, getFxVelocityDestinationId },
                                       { getFxPitchBendDepthId, getFxPitchBendDestinationId },
                                       { getFxModWheelDepthId, getFxModWheelDestinationId },
                                       { getFxBreathDepthId, getFxBreathDestinationId },
                                       { getFxAftertouchDepthId, getFxAftertouchDestinationId } },
                                     &FX_VelocityBipolar };
    return ids;
}

Fx::Fx (VessikInterface* interface) : VessikDataObject (interface)
{
    addTableParameters (*this, tableParameters, true);
    addModulationSources (modulationSources, FX_Velocity, modulationIds());
}

// Waits up to 5000 ms for the thread to end while the object is still a complete Fx. Once the base
// destructor runs, the overridden send hooks can no longer be reached.
Fx::~Fx() { stopThread (5000); }

juce::Identifier Fx::getNoneId() const { return FX_None; }

bool Fx::transmitToMachine (const juce::Identifier& id, std::int32_t value)
{
    // The fx section has one fixed track, so its number fills both track arguments; a Sound passes
    // its own track index in the same places.
    return queueController (TlAsync::dtFxParameter, trackNumber, trackNumber, id, value);
}

bool Fx::resendToMachine (const juce::Identifier& id)
{
    // A modulation depth or destination has no message of its own here, so the whole block goes
    // out as a dtFxSetupRecord.
    return resendValueOrModulationBlock (id, modulationIds(), TlAsync::dtFxSetupRecord, trackNumber);
}

bool Fx::setFromFxSetupStorage (const fxSetup_t& record) { return takeSetup (record, numFxParams, modulationIds()); }

} // namespace Vessik
