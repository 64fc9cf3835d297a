#include "faltrum_model/Sound.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "machine_data/RecordHelpers.h"

#include <array>
#include <cstring>

namespace Faltrum
{

namespace
{
struct RowId
{
    int row;
    const juce::Identifier& id;
};

// The device parameters, each group in row order, as they are registered after the three modes.
const RowId deviceRows[] = {
    { 26, Sound_FilterFrequency },  { 27, Sound_FilterResonance }, { 28, Sound_FilterType },    { 29, Sound_FilterAttack },
    { 30, Sound_FilterDecay },      { 31, Sound_FilterSustain },   { 32, Sound_FilterRelease }, { 33, Sound_FilterEnvDepth },
    { 34, Sound_Filter2Base },      { 35, Sound_Filter2Width },    { 36, Sound_AmpAttack },     { 37, Sound_AmpDecay },
    { 38, Sound_AmpSustain },       { 39, Sound_AmpRelease },      { 40, Sound_AmpOverdrive },  { 41, Sound_AmpPan },
    { 42, Sound_AmpVolume },        { 43, Sound_AmpReverbSend },   { 44, Sound_AmpDelaySend },  { 45, Sound_AmpChorusSend },
    { 46, Sound_AmpEnvelopeReset }, { 47, Sound_Lfo1Speed },       { 48, Sound_Lfo1Mult },      { 49, Sound_Lfo1Fade },
    { 50, Sound_Lfo1Dest },         { 51, Sound_Lfo1Waveform },    { 52, Sound_Lfo1Start },     { 53, Sound_Lfo1Trig },
    { 54, Sound_Lfo1Depth },        { 56, Sound_Lfo2Speed },       { 57, Sound_Lfo2Mult },      { 58, Sound_Lfo2Fade },
    { 59, Sound_Lfo2Dest },         { 60, Sound_Lfo2Waveform },    { 61, Sound_Lfo2Start },     { 62, Sound_Lfo2Trig },
    { 63, Sound_Lfo2Depth },        { 96, Sound_FmAlgorithm },     { 97, Sound_FmCRatio },      { 98, Sound_FmARatio },
    { 99, Sound_FmBRatio },         { 100, Sound_FmWaveform },     { 101, Sound_FmDetune },     { 102, Sound_FmFeedback },
    { 103, Sound_FmMix },           { 108, Sound_FmAAttack },      { 109, Sound_FmADecay },     { 110, Sound_FmAEnd },
    { 111, Sound_FmALevel },        { 112, Sound_FmBAttack },      { 113, Sound_FmBDecay },     { 114, Sound_FmBEnd },
    { 115, Sound_FmBLevel },        { 116, Sound_FmADelay },       { 117, Sound_FmATrig },      { 118, Sound_FmAEnvReset },
    { 119, Sound_FmBDelay },        { 120, Sound_FmBTrig },        { 121, Sound_FmBEnvReset },  { 122, Sound_FmPhaseReset },
    { 123, Sound_FmPitchAll },      { 124, Sound_FmPitch2_4 },     { 125, Sound_FmRatioAll },   { 126, Sound_FmABLevel },
    { 127, Sound_FmABAttack },      { 128, Sound_FmABDecay },      { 129, Sound_FmABEnd },      { 130, Sound_FmABDelay },
};
const RowId ratioOffsetRows[] = {
    { 104, Sound_RatioOffsetC },
    { 105, Sound_RatioOffsetA },
    { 106, Sound_RatioOffsetB1 },
    { 107, Sound_RatioOffsetB2 },
};
const RowId portamentoRows[] = { { 24, Sound_TrigPortamentoEnabled }, { 23, Sound_TrigPortamentoTime } };

/** The key registered for each table row (null for rows the sound does not hold). */
const std::array<const juce::Identifier*, numParameters>& keyOfRow()
{
    static const auto table = []
    {
        std::array<const juce::Identifier*, numParameters> t {};
        for (const auto& r : deviceRows)
            t[(std::size_t) r.row] = &r.id;
        for (const auto& r : ratioOffsetRows)
            t[(std::size_t) r.row] = &r.id;
        for (const auto& r : portamentoRows)
            t[(std::size_t) r.row] = &r.id;
        t[15] = &Sound_None;
        return t;
    }();
    return table;
}

using IdOf = const juce::Identifier& (*) (std::uint64_t);
struct Source
{
    const juce::Identifier& value;
    IdOf depth;
    IdOf destination;
};
// Registration order of the modulation sources.
const Source registrationSources[] = {
    { Sound_Velocity, getVelocityDepthId, getVelocityDestinationId },
    { Sound_Aftertouch, getAftertouchDepthId, getAftertouchDestinationId },
    { Sound_PitchBend, getPitchBendDepthId, getPitchBendDestinationId },
    { Sound_ModWheel, getModWheelDepthId, getModWheelDestinationId },
    { Sound_Breath, getBreathDepthId, getBreathDestinationId },
};
// Storage and setup record order: velocity, pitch bend, mod wheel, breath, aftertouch.
const IdOf recordDepths[numModSources] = { getVelocityDepthId, getPitchBendDepthId, getModWheelDepthId, getBreathDepthId,
                                           getAftertouchDepthId };
const IdOf recordDestinations[numModSources] = { getVelocityDestinationId, getPitchBendDestinationId, getModWheelDestinationId,
                                                 getBreathDestinationId, getAftertouchDestinationId };

TlAsyncSoundSetupSlot* setupSlots (TlAsyncSoundSetupData& r, int source)
{
    switch (source)
    {
        case modPitchBend: return r.pitchBend;
        case modModWheel: return r.modWheel;
        case modBreath: return r.breath;
        case modAftertouch: return r.aftertouch;
        default: return r.velocity;
    }
}

const TlAsyncSoundSetupSlot* setupSlots (const TlAsyncSoundSetupData& r, int source)
{
    return setupSlots (const_cast<TlAsyncSoundSetupData&> (r), source);
}

/** The slot of each sound parameter number (the inverse of the sound slot table). */
constexpr std::array<std::uint8_t, 77> slotOfParameter()
{
    std::array<std::uint8_t, 77> inverse {};
    for (std::size_t k = 0; k < soundSlotToParam.size(); ++k)
        inverse[(std::size_t) soundSlotToParam[k]] = static_cast<std::uint8_t> (k);
    return inverse;
}
constexpr auto parameterSlots = slotOfParameter();
} // namespace

Sound::Sound (FaltrumInterface* i) : FaltrumDataObject (i)
{
    const Range bipolarDepth { -32768, 32512 }, fullScale { 0, 32512 };
    auto plainRanged = [this] (const juce::Identifier& id, int32_t value, Range range)
    { addRangedParameter (id, value, range, -1, -1, 0, 0); };

    addStringValue (Sound_Name, "NEW SOUND");
    addValue (Sound_Tags, 0);
    plainRanged (Sound_VelocityVolMode, 2, { 0, 3 });
    plainRanged (Sound_AmpEnvRestart, 0, { 0, 1 });
    plainRanged (Sound_FilterEnvRestart, 0, { 0, 1 });
    for (const auto& r : deviceRows)
        addTableParameter (*this, r.id, r.row, true);
    plainRanged (Sound_VelocityBipolar, 0, { 0, 1 });
    for (const auto& s : registrationSources)
    {
        plainRanged (s.value, 0, fullScale);
        for (std::uint64_t slot = 0; slot < 4; ++slot)
            plainRanged (s.depth (slot), 0, bipolarDepth);
        for (std::uint64_t slot = 0; slot < 4; ++slot)
            plainRanged (s.destination (slot), 0, fullScale);
    }
    for (const auto& r : portamentoRows)
        addTableParameter (*this, r.id, r.row, true);
    plainRanged (Sound_TrigPortamentoType, 0, { 0, 2 });
    plainRanged (Sound_TrigPortamentoSlope, 0, { 0, 1 });
    plainRanged (Sound_TrigPortamentoAmount, 0, { 0, 100 });
    plainRanged (Sound_TrigPortamentoStyle, 0, { 0, 1 });
    plainRanged (Sound_TrigPortamentoGating, 0, { 0, 1 });
    plainRanged (Sound_ArpPatternLength, 0, { 0, 16 });
    plainRanged (Sound_ArpPatternMask, 0, { 0, 65535 });
    for (std::uint64_t step = 0; step < 16; ++step)
        plainRanged (getArpPatternNoteId (step), 0, { 0, 127 });
    plainRanged (Sound_ArpDefaultMode, 0, { 0, 5 });
    plainRanged (Sound_DefaultArpNoteLength, 0, { 0, 127 });
    plainRanged (Sound_ArpDefaultRange, 0, { 0, 127 });
    plainRanged (Sound_ArpDefaultSpeed, 0, { 0, 127 });
    plainRanged (Sound_KeyScalingA, 0, { 0, 127 });
    plainRanged (Sound_KeyScalingB1, 0, { 0, 127 });
    plainRanged (Sound_KeyScalingB2, 0, { 0, 127 });
    plainRanged (Sound_FilterKeyTracking, 0, { 0, 127 });
    plainRanged (Sound_PitchBendDepth, 0, { 0, 100 });
    plainRanged (Sound_Transpose, 0, { -60, 60 });
    addTableParameter (*this, Sound_None, 15, false);
    for (const auto& r : ratioOffsetRows)
        addTableParameter (*this, r.id, r.row, true);
    plainRanged (Sound_MonoNotePriority, 0, { 0, 2 });
    plainRanged (Sound_PlayMode, 0, { 0, 3 });
}

Sound::~Sound() { stopThread (5000); }

juce::Identifier Sound::getNoneId() const { return Sound_None; }

void Sound::setInterface (FaltrumInterface* newInterface, int newTrack)
{
    track.store (newTrack);
    FaltrumDataObject::setInterface (newInterface);
}

std::uint8_t Sound::destinationSlot (int32_t destination)
{
    const int32_t number = destination >> 8;
    return number >= 0 && number < 77 ? parameterSlots[(std::size_t) number] : std::uint8_t { 0 };
}

int32_t Sound::destinationFromSlot (std::uint8_t slot) { return soundParamFromSlot (static_cast<std::int8_t> (slot)) * 256; }

bool Sound::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    const int t = track.load();
    return queueChange (id, 5, t, t, value);
}

bool Sound::resendToMachine (const juce::Identifier& id)
{
    if (id.isNull())
        return false;
    if (hasParameterNumber (id))
    {
        int value = 0;
        return getValue (id, value) && transmitToMachine (id, value);
    }
    TlAsyncSoundSetupData record;
    if (!buildSoundSetup (record))
        return false;
    // At most one record a second; the pending one is replaced by the latest.
    callThrottled (
        "soundBlob", [this, record] { sendSoundSetup (record); }, 1000);
    return true;
}

bool Sound::buildSoundSetup (TlAsyncSoundSetupData& out) const
{
    std::memset (&out, 0, sizeof out);
    out.track = static_cast<std::uint16_t> (track.load());

    int v = 0;
    if (!getValue (Sound_Tags, v))
        return false;
    out.tags = static_cast<std::uint32_t> (v);
    juce::String name;
    if (!getStringValue (Sound_Name, name))
        return false;
    fillNameField (out.name, name);

    auto required = [this] (const juce::Identifier& id, int& value) { return getValue (id, value); };
    auto optional = [this] (const juce::Identifier& id)
    {
        int value = 0;
        return getValue (id, value) ? value : 0;
    };
    int monoPriority = 0, playMode = 0;
    if (!required (Sound_MonoNotePriority, monoPriority) || !required (Sound_PlayMode, playMode))
        return false;
    out.monoNotePriority = static_cast<std::int8_t> (monoPriority);
    out.playMode = static_cast<std::int8_t> (playMode);
    for (int source = 0; source < numModSources; ++source)
    {
        auto* slots = setupSlots (out, source);
        for (std::uint64_t s = 0; s < 4; ++s)
        {
            int depth = 0, destination = 0;
            if (!required (recordDepths[source](s), depth) || !required (recordDestinations[source](s), destination))
                return false;
            slots[s].depth = static_cast<std::int16_t> (depth);
            slots[s].destination = destinationSlot (destination);
        }
    }

    out.keyScalingA = static_cast<std::int8_t> (optional (Sound_KeyScalingA));
    out.keyScalingB1 = static_cast<std::int8_t> (optional (Sound_KeyScalingB1));
    out.keyScalingB2 = static_cast<std::int8_t> (optional (Sound_KeyScalingB2));
    out.velocityVolMode = static_cast<std::int8_t> (optional (Sound_VelocityVolMode));
    out.filterKeyTracking = static_cast<std::int8_t> (optional (Sound_FilterKeyTracking));
    out.pitchBendDepth = static_cast<std::int8_t> (optional (Sound_PitchBendDepth));
    out.transpose = static_cast<std::int8_t> (optional (Sound_Transpose));
    out.arpDefaultMode = static_cast<std::int8_t> (optional (Sound_ArpDefaultMode));
    out.arpDefaultSpeed = static_cast<std::int8_t> (optional (Sound_ArpDefaultSpeed));
    out.arpDefaultRange = static_cast<std::int8_t> (optional (Sound_ArpDefaultRange));
    out.arpDefaultNoteLength = static_cast<std::int8_t> (optional (Sound_DefaultArpNoteLength));
    out.arpPatternLength = static_cast<std::int8_t> (optional (Sound_ArpPatternLength));
    out.arpPatternMask = static_cast<std::uint16_t> (optional (Sound_ArpPatternMask));
    for (std::uint64_t step = 0; step < 16; ++step)
        out.arpPatternNotes[step] = static_cast<std::int8_t> (optional (getArpPatternNoteId (step)));
    out.portamentoAmount = static_cast<std::int8_t> (optional (Sound_TrigPortamentoAmount));
    out.portamentoType = static_cast<std::int8_t> (optional (Sound_TrigPortamentoType));
    out.portamentoStyle = static_cast<std::int8_t> (optional (Sound_TrigPortamentoStyle));
    out.portamentoSlope = static_cast<std::int8_t> (optional (Sound_TrigPortamentoSlope));
    out.portamentoGating = static_cast<std::int8_t> (optional (Sound_TrigPortamentoGating));
    return true;
}

bool Sound::sendSoundSetup (const TlAsyncSoundSetupData& record)
{
    auto* w = worker();
    if (w == nullptr)
        return false;
    std::uint8_t device[sizeof (TlAsyncSoundSetupData)];
    byteSwapSoundSetupRecord (&record, device);
    return sendRecord (w, 16, 6, record.track, device, (int) sizeof device);
}

void Sound::setFromSoundStorage (const sound_t& record)
{
    ensureParameterMapsBuilt();
    const auto& keys = keyOfRow();
    for (int n = 0; n < numBlockNumbers; ++n)
    {
        const int row = soundParamMap[n];
        if (row > 0 && row < numParameters && keys[(std::size_t) row] != nullptr)
            setValueFromMachine (*keys[(std::size_t) row], record.params[n], false);
    }
    setStringValueFromMachine (Sound_Name, nameFieldText (record.name));
    setPlainValueFromMachine (Sound_Tags, static_cast<int32_t> (record.tags));
    for (int source = 0; source < numModSources; ++source)
    {
        const auto& block = modulationBlock (record, source);
        for (std::uint64_t s = 0; s < 4; ++s)
        {
            setValueFromMachine (recordDepths[source](s), block.entries[s].depth, false);
            setValueFromMachine (recordDestinations[source](s), block.entries[s].destination * 256, false);
        }
    }
    setValueFromMachine (Sound_TrigPortamentoAmount, record.portamentoAmount, false);
    setValueFromMachine (Sound_TrigPortamentoGating, record.portamentoGating, false);
    setValueFromMachine (Sound_TrigPortamentoSlope, record.portamentoSlope, false);
    setValueFromMachine (Sound_TrigPortamentoStyle, record.portamentoStyle, false);
    setValueFromMachine (Sound_TrigPortamentoType, record.portamentoType, false);
    setValueFromMachine (Sound_ArpDefaultMode, record.defaultArpMode, false);
    setValueFromMachine (Sound_DefaultArpNoteLength, record.defaultArpNoteLen, false);
    setValueFromMachine (Sound_ArpDefaultRange, record.defaultArpRange, false);
    setValueFromMachine (Sound_ArpDefaultSpeed, record.defaultArpSpeed, false);
    setValueFromMachine (Sound_KeyScalingA, record.keyScalingA, false);
    setValueFromMachine (Sound_KeyScalingB1, record.keyScalingB1, false);
    setValueFromMachine (Sound_KeyScalingB2, record.keyScalingB2, false);
    setValueFromMachine (Sound_FilterKeyTracking, record.filterKeytracking1, false);
    setValueFromMachine (Sound_PitchBendDepth, record.pitchbend_depth, false);
    setValueFromMachine (Sound_Transpose, record.transpose, false);
    setValueFromMachine (Sound_MonoNotePriority, record.mono_note_priority, false);
    setValueFromMachine (Sound_PlayMode, record.playMode, false);
}

bool Sound::setFromSoundSetup (const TlAsyncSoundSetupData& r)
{
    if (r.track >= numTracks || r.track != track.load())
        return false;
    setStringValueFromMachine (Sound_Name, nameFieldText (r.name));
    setPlainValueFromMachine (Sound_Tags, static_cast<int32_t> (r.tags));
    setValueFromMachine (Sound_VelocityVolMode, r.velocityVolMode, false);
    for (int source = 0; source < numModSources; ++source)
    {
        const auto* slots = setupSlots (r, source);
        for (std::uint64_t s = 0; s < 4; ++s)
        {
            setValueFromMachine (recordDepths[source](s), slots[s].depth, false);
            setValueFromMachine (recordDestinations[source](s), destinationFromSlot (slots[s].destination), false);
        }
    }
    setValueFromMachine (Sound_TrigPortamentoAmount, r.portamentoAmount, false);
    setValueFromMachine (Sound_TrigPortamentoGating, r.portamentoGating, false);
    setValueFromMachine (Sound_TrigPortamentoSlope, r.portamentoSlope, false);
    setValueFromMachine (Sound_TrigPortamentoStyle, r.portamentoStyle, false);
    setValueFromMachine (Sound_TrigPortamentoType, r.portamentoType, false);
    setValueFromMachine (Sound_ArpDefaultMode, r.arpDefaultMode, false);
    setValueFromMachine (Sound_DefaultArpNoteLength, r.arpDefaultNoteLength, false);
    setValueFromMachine (Sound_ArpDefaultRange, r.arpDefaultRange, false);
    setValueFromMachine (Sound_ArpDefaultSpeed, r.arpDefaultSpeed, false);
    setValueFromMachine (Sound_ArpPatternMask, r.arpPatternMask, false);
    setValueFromMachine (Sound_ArpPatternLength, r.arpPatternLength, false);
    for (std::uint64_t step = 0; step < 16; ++step)
        setValueFromMachine (getArpPatternNoteId (step), r.arpPatternNotes[step], false);
    setValueFromMachine (Sound_KeyScalingA, r.keyScalingA, false);
    setValueFromMachine (Sound_KeyScalingB1, r.keyScalingB1, false);
    setValueFromMachine (Sound_KeyScalingB2, r.keyScalingB2, false);
    setValueFromMachine (Sound_FilterKeyTracking, r.filterKeyTracking, false);
    setValueFromMachine (Sound_PitchBendDepth, r.pitchBendDepth, false);
    setValueFromMachine (Sound_Transpose, r.transpose, false);
    setValueFromMachine (Sound_MonoNotePriority, r.monoNotePriority, false);
    setValueFromMachine (Sound_PlayMode, r.playMode, false);
    return true;
}

} // namespace Faltrum
