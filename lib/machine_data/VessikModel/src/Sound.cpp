/*
 * Models the sound of one track: its table parameters, a few setup values, name, tags and the
 * modulation settings of five performance sources. The constructor registers them all without an
 * interface or a track, which the owner supplies later. A parameter with a number is sent alone as
 * a controller message; for the others the complete setup record is built in host order,
 * byte-swapped and sent. setFromSoundStorage is the way in and fills the same values from a stored
 * sound. The tables pair values with record fields by position, so their order is part of the
 * format.
 */
#include "vessik_model/Sound.h"

#include "machine_data/RecordHelpers.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/TableParameters.h"
#include "vessik_model/VessikParameterIds.h"
#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikParameterTable.h"

#include <cstring>

namespace Vessik
{
namespace
{
struct TableParameter
{
    const juce::Identifier* id;
    int row;
    // False only for the three FreqMod parameters; the constructor passes it on at registration.
    bool automatable;
};

// The sound's table parameters in registration order, which is the order of its host parameters.
const TableParameter tableParameters[] = {
    { &Sound_Osc1Tune, 40, true },
    { &Sound_Osc2Tune, 53, true },
    { &Sound_Osc1FreqMod, 39, false },
    { &Sound_Osc2FreqMod, 52, false },
    { &Sound_Osc12FreqMod, 65, false },
    { &Sound_Osc1Detune, 42, true },
    { &Sound_Osc2Detune, 55, true },
    { &Sound_Osc1Keytrack, 43, true },
    { &Sound_Osc2Keytrack, 56, true },
    { &Sound_Osc1Level, 44, true },
    { &Sound_Osc2Level, 57, true },
    { &Sound_Osc1Waveform, 45, true },
    { &Sound_Osc2Waveform, 58, true },
    { &Sound_Osc1SubOscillator, 46, true },
    { &Sound_Osc2SubOscillator, 59, true },
    { &Sound_Osc1PulseWidth, 47, true },
    { &Sound_Osc2PulseWidth, 60, true },
    { &Sound_Osc1PwmSpeed, 48, true },
    { &Sound_Osc2PwmSpeed, 61, true },
    { &Sound_Osc1PwmDepth, 49, true },
    { &Sound_Osc2PwmDepth, 62, true },
    { &Sound_Osc1PitchMod, 38, true },
    { &Sound_Osc2PitchMod, 51, true },
    { &Sound_Osc12PitchMod, 64, true },
    { &Sound_NoiseSampleAndHold, 74, true },
    { &Sound_NoiseFade, 76, true },
    { &Sound_NoiseLevel, 77, true },
    { &Sound_Osc1Am, 50, true },
    { &Sound_Osc2Am, 63, true },
    { &Sound_OscSyncMode, 66, true },
    { &Sound_OscSyncAmount, 67, true },
    { &Sound_OscBendDepth, 68, true },
    { &Sound_OscSlideTime, 69, true },
    { &Sound_OscNoteSync, 70, true },
    { &Sound_OscVibratoFade, 71, true },
    { &Sound_OscVibratoSpeed, 72, true },
    { &Sound_OscVibratoDepth, 73, true },
    { &Sound_Filter1Frequency, 78, true },
    { &Sound_Filter1Resonance, 79, true },
    { &Sound_FilterOverdrive, 82, true },
    { &Sound_Filter1Keytrack, 80, true },
    { &Sound_Filter1EnvDepth, 81, true },
    { &Sound_Filter2Frequency, 83, true },
    { &Sound_Filter2Resonance, 84, true },
    { &Sound_Filter2Type, 87, true },
    { &Sound_Filter2Keytrack, 85, true },
    { &Sound_Filter2EnvDepth, 86, true },
    { &Sound_Filter12Frequency, 88, true },
    { &Sound_FxChorusSend, 94, true },
    { &Sound_FxDelaySend, 95, true },
    { &Sound_FxReverbSend, 96, true },
    { &Sound_AmpPan, 97, true },
    { &Sound_AmpVolume, 98, true },
    { &Sound_AccentLevel, 99, true },
    { &Sound_EnvFilterAttack, 100, true },
    { &Sound_Env2Attack, 110, true },
    { &Sound_EnvAmpAttack, 89, true },
    { &Sound_EnvFilterDecay, 101, true },
    { &Sound_Env2Decay, 111, true },
    { &Sound_EnvAmpDecay, 90, true },
    { &Sound_EnvFilterSustain, 102, true },
    { &Sound_Env2Sustain, 112, true },
    { &Sound_EnvAmpSustain, 91, true },
    { &Sound_EnvFilterRelease, 103, true },
    { &Sound_Env2Release, 113, true },
    { &Sound_EnvAmpRelease, 92, true },
    { &Sound_EnvFilterShape, 104, true },
    { &Sound_Env2Shape, 114, true },
    { &Sound_EnvAmpShape, 93, true },
    { &Sound_EnvFilterGateLength, 105, true },
    { &Sound_Env2GateLength, 115, true },
    { &Sound_EnvFilterDest1, 106, true },
    { &Sound_EnvFilterDest2, 108, true },
    { &Sound_Env2Dest1, 116, true },
    { &Sound_Env2Dest2, 118, true },
    { &Sound_EnvFilterDepth1, 107, true },
    { &Sound_EnvFilterDepth2, 109, true },
    { &Sound_Env2Depth1, 117, true },
    { &Sound_Env2Depth2, 119, true },
    { &Sound_Lfo1Speed, 120, true },
    { &Sound_Lfo2Speed, 130, true },
    { &Sound_Lfo1Mult, 121, true },
    { &Sound_Lfo2Mult, 131, true },
    { &Sound_Lfo1Fade, 122, true },
    { &Sound_Lfo2Fade, 132, true },
    { &Sound_Lfo1Start, 123, true },
    { &Sound_Lfo2Start, 133, true },
    { &Sound_Lfo1Trig, 124, true },
    { &Sound_Lfo2Trig, 134, true },
    { &Sound_Lfo1Waveform, 125, true },
    { &Sound_Lfo2Waveform, 135, true },
    { &Sound_Lfo1Dest1, 126, true },
    { &Sound_Lfo1Dest2, 128, true },
    { &Sound_Lfo2Dest1, 136, true },
    { &Sound_Lfo2Dest2, 138, true },
    { &Sound_Lfo1Depth1, 127, true },
    { &Sound_Lfo1Depth2, 129, true },
    { &Sound_Lfo2Depth1, 137, true },
    { &Sound_Lfo2Depth2, 139, true },
    { &Sound_NoiseColor, 75, true },
    { &Sound_None, 37, true },
};

struct SetupValue
{
    const juce::Identifier* id;
    std::int32_t initial;
    // The lower bound is 0 for each of these, so only the upper one is listed.
    std::int32_t maximum;
};

// buildSoundSetup and setFromSoundStorage each keep a pointer array in this same order and loop to
// the size of this table. A new row needs an entry in both, or those loops read past the arrays.
const SetupValue setupValues[] = {
    { &Sound_OscillatorDrift, 1, 1 }, { &Sound_PortamentoMode, 2, 2 }, { &Sound_LegatoMode, 0, 2 },
    { &Sound_VelocityVolMode, 2, 3 }, { &Sound_ResonanceBoost, 1, 1 },
};

// One performance source: its own value, plus lookups that give the depth and destination
// identifiers of a slot.
struct PerformanceSource
{
    const juce::Identifier* value;
    ModulationIds::Lookup depth;
    ModulationIds::Lookup destination;
};

// Registration order of the sources; the modulation block has its own order (modulationIds()).
const PerformanceSource performanceSources[] = {
    { &Sound_Velocity, getSoundVelocityDepthId, getSoundVelocityDestinationId },
    { &Sound_Aftertouch, getSoundAftertouchDepthId, getSoundAftertouchDestinationId },
    { &Sound_PitchBend, getSoundPitchBendDepthId, getSoundPitchBendDestinationId },
    { &Sound_ModWheel, getSoundModWheelDepthId, getSoundModWheelDestinationId },
    { &Sound_Breath, getSoundBreathDepthId, getSoundBreathDestinationId },
};

// Values without a row in the parameter table borrow the transmit number of row 0.
constexpr int noRowTransmitNumber = parameterTable[0].transmitNumber;
constexpr int numStoredValues = numSoundParams;
} // namespace

// The order is that of the record's modulation block, and also that of the modulation arguments in
// setFromSoundStorage. Aftertouch comes last here but second in performanceSources.
const ModulationIds& Sound::modulationIds()
{
    static const ModulationIds ids { { { getSoundVelocityDepthId, getSoundVelocityDestinationId },
                                       { getSoundPitchBendDepthId, getSoundPitchBendDestinationId },
                                       { getSoundModWheelDepthId, getSoundModWheelDestinationId },
                                       { getSoundBreathDepthId, getSoundBreathDestinationId },
                                       { getSoundAftertouchDepthId, getSoundAftertouchDestinationId } },
                                     &Sound_VelocityBipolar };
    return ids;
}

// Registers name, tags, setup values, table parameters, the bipolar switch and then the five
// sources. Inserting something in between moves everything registered after it.
Sound::Sound()
{
    addStringValue (Sound_Name, "NEW SOUND");
    addValue (Sound_Tags, 0);
    for (const auto& v : setupValues)
        addRangedParameter (*v.id, v.initial, { 0, v.maximum }, -1, -1, noRowTransmitNumber, 0);
    for (const auto& p : tableParameters)
        addTableParameter (*this, *p.id, p.row, p.automatable);
    addRangedParameter (Sound_VelocityBipolar, 0, { 0, 1 }, -1, -1, noRowTransmitNumber, 0);
    // Each source adds eleven values: its own, five depths, then five destinations. The two slot
    // loops stay separate because joining them would interleave depths with destinations and
    // change the registration order.
    for (const auto& s : performanceSources)
    {
        // The limit 32512 is 127 * 256.
        addRangedParameter (*s.value, 0, { 0, 32512 }, -1, -1, noRowTransmitNumber, 0);
        // Depths start at 32768, the middle of 0 to 65536, whereas a kit macro's depths start at
        // 16384.
        for (std::uint64_t slot = 0; slot < 5; ++slot)
            addRangedParameter (s.depth (slot), 32768, { 0, 65536 }, -1, -1, noRowTransmitNumber, 0);
        for (std::uint64_t slot = 0; slot < 5; ++slot)
            addRangedParameter (s.destination (slot), 0, { 0, 32512 }, -1, -1, noRowTransmitNumber, 0);
    }
}

Sound::~Sound() { stopThread (5000); }

juce::Identifier Sound::getNoneId() const { return Sound_None; }

bool Sound::transmitToMachine (const juce::Identifier& id, std::int32_t value)
{
    // Loaded once, so both track arguments agree even if the index changes in the meantime.
    const int track = trackIndex.load();
    return queueController (TlAsync::dtSoundParameter, track, track, id, value);
}

// Values with a parameter number go out alone. The name, tags, setup and modulation values share
// one record, so changing any of them resends all of them.
bool Sound::resendToMachine (const juce::Identifier& id)
{
    if (hasParameterNumber (id))
    {
        // The number only serves as a check that the lookup works; transmitToMachine needs just
        // the identifier and the value.
        int number = 0, value = 0;
        if (!getParameterNumber (id, number) || !getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    return transmitSoundSetup();
}

// Collects the setup in host byte order. On false, out may be half filled and must be dropped, as
// transmitSoundSetup does.
bool Sound::buildSoundSetup (TlAsyncSoundSetupData& out) const
{
    // Unassigned bytes and padding are sent as zero rather than as leftover stack contents.
    std::memset (&out, 0, sizeof out);
    out.track = static_cast<std::uint16_t> (trackIndex.load());
    int tags = 0;
    juce::String name;
    if (!getValue (Sound_Tags, tags) || !getStringValue (Sound_Name, name))
        return false;
    // Tags are a bit pattern held in a signed value: with all 32 bits set it is -1 here and
    // 0xFFFFFFFF in the record. Loading casts it back the same way.
    out.tags = static_cast<std::uint32_t> (tags);
    // The name keeps its case, whereas a kit or macro name is put in upper case before it is
    // written.
    fillNameField (out.name, name);

    // Position i belongs to setupValues[i].
    std::uint8_t* setupBytes[] = { &out.oscillatorDrift, &out.portamentoMode, &out.legatoMode, &out.velocityVolMode, &out.resonanceBoost };
    for (size_t i = 0; i < std::size (setupValues); ++i)
    {
        int v = 0;
        if (!getValue (*setupValues[i].id, v))
            return false;
        *setupBytes[i] = static_cast<std::uint8_t> (v);
    }
    return readModulationBlock (modulationIds(), out.modulation);
}

bool Sound::transmitSoundSetup()
{
    TlAsyncSoundSetupData setup;
    if (!buildSoundSetup (setup))
        return false;
    // Checked only after the build has succeeded; either failure returns false with nothing sent.
    auto* w = worker();
    if (w == nullptr)
        return false;
    // A second struct receives the swapped copy, so setup stays readable in host order for the
    // call below.
    TlAsyncSoundSetupData deviceOrder;
    std::memset (&deviceOrder, 0, sizeof deviceOrder);
    byteSwapSoundSetupData (&setup, &deviceOrder);
    // The index is taken from setup and not from deviceOrder, since it has to be the track number
    // in host order.
    return sendRecord (w, TlAsync::cmdWrite, TlAsync::dtSoundSetup, static_cast<std::uint16_t> (setup.track), &deviceOrder,
                       static_cast<int> (sizeof deviceOrder));
}

// Loads a stored sound and returns true in any case; setters that refuse a value are not reported.
bool Sound::setFromSoundStorage (const sound_t& record)
{
    // The position in params is the modulation destination number, not the registration order or
    // the table row, so each identifier is looked up from d.
    for (int d = 0; d < numStoredValues; ++d)
    {
        const auto id = findIdByModulationDestination (d);
        // The cast restores the sign of a 16-bit word: 0xFF00 becomes -256 and not 65280.
        setValueFromMachine (id, static_cast<std::int16_t> (record.params[d]), false);
    }
    // Mirrors setupBytes in buildSoundSetup; both must change together.
    const std::uint8_t* setupBytes[] = { &record.setupParameters.oscillatorDrift, &record.setupParameters.portamentoMode,
                                         &record.setupParameters.legatoMode, &record.setupParameters.velocityVolMode,
                                         &record.setupParameters.resonanceBoost };
    for (size_t i = 0; i < std::size (setupValues); ++i)
        setValueFromMachine (*setupValues[i].id, static_cast<std::int8_t> (*setupBytes[i]), false);
    setStringValueFromMachine (Sound_Name, nameFieldText (record.name));
    // Tags were added without a range, so they take the plain setter, and the cast keeps all 32
    // bits.
    setPlainValueFromMachine (Sound_Tags, static_cast<std::int32_t> (record.tags));
    // The five blocks must be passed in the order of modulationIds(); swapping two would load one
    // source's slots into another.
    takeModulation (modulationIds(), record.velocityMod, record.pitchBendMod, record.modWheelMod, record.breathMod, record.aftertouchMod);
    return true;
}

} // namespace Vessik
