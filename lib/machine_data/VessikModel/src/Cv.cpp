/*
 * Sets up the CV track's parameters and moves their values to and from the instrument. The
 * constructor registers the table parameters first and the modulation sources after them, which
 * fixes the host parameter order. Outgoing changes leave as single controller values, or as a
 * whole modulation block when a resend names something without one. Incoming setup records are
 * matched by modulation destination instead, so registration order plays no part there.
 */
#include "vessik_model/Cv.h"

#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// The table parameters in registration order, which is the order of the host parameters.
const TableParameter tableParameters[] = {
    { &CV_CvCoarse1, 198 },      { &CV_CvCoarse2, 205 },      { &CV_CvCoarse3, 212 },      { &CV_CvCoarse4, 219 },
    { &CV_CvFine1, 199 },        { &CV_CvFine2, 206 },        { &CV_CvFine3, 213 },        { &CV_CvFine4, 220 },
    { &CV_CvValue1, 200 },       { &CV_CvValue2, 207 },       { &CV_CvValue3, 214 },       { &CV_CvValue4, 221 },
    { &CV_CvClock1, 201 },       { &CV_CvClock2, 208 },       { &CV_CvClock3, 215 },       { &CV_CvClock4, 222 },
    { &CV_CvSource1, 202 },      { &CV_CvSource2, 209 },      { &CV_CvSource3, 216 },      { &CV_CvSource4, 223 },
    { &CV_Env1Attack, 226 },     { &CV_Env2Attack, 236 },     { &CV_Env1Decay, 227 },      { &CV_Env2Decay, 237 },
    { &CV_Env1Sustain, 228 },    { &CV_Env2Sustain, 238 },    { &CV_Env1Release, 229 },    { &CV_Env2Release, 239 },
    { &CV_Env1Shape, 230 },      { &CV_Env2Shape, 240 },      { &CV_Env1GateLength, 231 }, { &CV_Env2GateLength, 241 },
    { &CV_Env1Dest1, 232 },      { &CV_Env1Dest2, 234 },      { &CV_Env2Dest1, 242 },      { &CV_Env2Dest2, 244 },
    { &CV_Env1Depth1, 233 },     { &CV_Env1Depth2, 235 },     { &CV_Env2Depth1, 243 },     { &CV_Env2Depth2, 245 },
    { &CV_Lfo1Speed, 246 },      { &CV_Lfo2Speed, 256 },      { &CV_Lfo1Mult, 247 },       { &CV_Lfo2Mult, 257 },
    { &CV_Lfo1Fade, 248 },       { &CV_Lfo2Fade, 258 },       { &CV_Lfo1Start, 249 },      { &CV_Lfo2Start, 259 },
    { &CV_Lfo1Trig, 250 },       { &CV_Lfo2Trig, 260 },       { &CV_Lfo1Waveform, 251 },   { &CV_Lfo2Waveform, 261 },
    { &CV_Lfo1Dest1, 252 },      { &CV_Lfo1Dest2, 254 },      { &CV_Lfo2Dest1, 262 },      { &CV_Lfo2Dest2, 264 },
    { &CV_Lfo1Depth1, 253 },     { &CV_Lfo1Depth2, 255 },     { &CV_Lfo2Depth1, 263 },     { &CV_Lfo2Depth2, 265 },
    { &CV_BendDepth1, 203 },     { &CV_BendDepth2, 210 },     { &CV_BendDepth3, 217 },     { &CV_BendDepth4, 224 },
    { &CV_NoteSlidetime1, 204 }, { &CV_NoteSlidetime2, 211 }, { &CV_NoteSlidetime3, 218 }, { &CV_NoteSlidetime4, 225 },
    { &CV_None, 197 },
};

// Registration order of the sources; the modulation block has its own order (modulationIds()).
const ModulationSource modulationSources[] = {
    { &CV_Velocity, getCvVelocityDepthId, getCvVelocityDestinationId },
    { &CV_Aftertouch, getCvAftertouchDepthId, getCvAftertouchDestinationId },
    { &CV_PitchBend, getCvPitchBendDepthId, getCvPitchBendDestinationId },
    { &CV_ModWheel, getCvModWheelDepthId, getCvModWheelDestinationId },
    { &CV_Breath, getCvBreathDepthId, getCvBreathDestinationId },
};
} // namespace

const ModulationIds& Cv::modulationIds()
{
    // The position in this list selects the source in the block: aftertouch comes last here but
    // second in modulationSources. Depth and destination lookups share one type, so the compiler
    // would not notice them swapped.
    static const ModulationIds ids { { { getCvVelocityDepthId, getCvVelocityDestinationId },
                                       { getCvPitchBendDepthId, getCvPitchBendDestinationId },
                                       { getCvModWheelDepthId, getCvModWheelDestinationId },
                                       { getCvBreathDepthId, getCvBreathDestinationId },
                                       { getCvAftertouchDepthId, getCvAftertouchDestinationId } },
                                     &CV_VelocityBipolar };
    return ids;
}

Cv::Cv (VessikInterface* interface) : VessikDataObject (interface)
{
    // Reordering the table moves host parameters even if the rows stay the same; CV_None has the
    // lowest row, 197, yet registers last.
    addTableParameters (*this, tableParameters, true);
    // The velocity source is recognised by address, so CV_Velocity itself must be passed; with an
    // equal copy the bipolar switch would not be registered.
    addModulationSources (modulationSources, CV_Velocity, modulationIds());
}

// Stops the thread, waiting up to 5000 ms, while the Cv overrides still exist; once the base
// destructor runs, virtual calls no longer reach them.
Cv::~Cv() { stopThread (5000); }

juce::Identifier Cv::getNoneId() const { return CV_None; }

bool Cv::transmitToMachine (const juce::Identifier& id, std::int32_t value)
{
    // The track number goes out twice, as the message argument and as the first payload word. Only
    // 16 bits of the value travel, so -1 is sent as 0xFFFF.
    return queueController (TlAsync::dtCvParameter, trackNumber, trackNumber, id, value);
}

bool Cv::resendToMachine (const juce::Identifier& id)
{
    // The block goes out under the same data type by which the full CV setup is read.
    return resendValueOrModulationBlock (id, modulationIds(), TlAsync::dtCvSetupRecord, trackNumber);
}

// The record must already be in host order, because its words are used directly as signed 16-bit
// values: 0xFFFF is taken as -1. Destinations without a registered parameter are skipped.
bool Cv::setFromCvSetupStorage (const cvSetup_t& record) { return takeSetup (record, numCvParams, modulationIds()); }

} // namespace Vessik
