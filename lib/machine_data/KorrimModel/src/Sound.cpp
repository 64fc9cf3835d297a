#include "korrim_model/Sound.h"

#include "korrim_storage/KorrimByteOrder.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "korrim_storage/KorrimSerializer.h"

#include <cstring>

namespace Korrim
{
namespace
{
struct SoundParameterRow
{
    const juce::Identifier* id;
    int row;
    int group;
};

const SoundParameterRow soundParameterRows[] = {
#include "korrim_model/SoundParameterTable.inc"
};

struct SetupValue
{
    const juce::Identifier* id;
    int32_t initial;
    int32_t minimum;
    int32_t maximum;
};

constexpr int kSoundNoneRow = 28;

/** The transmit number of a key registered from a descriptor row; false for any other key. */
bool descriptorTransmitNumber (const MachineDataObject& object, const juce::Identifier& id, int& out)
{
    int number = -1;
    if (!object.getParameterNumber (id, number) || number < 0 || number >= numParamDescriptors)
        return false;
    out = paramDescriptors[static_cast<size_t> (number)].transmitNumber;
    return out >= 0;
}

int32_t modulationDepthValue (int16_t depth) { return int32_t (depth) + 32768; }
int32_t modulationDestinationValue (uint8_t destination) { return int32_t (static_cast<int8_t> (destination)) * 256; }
} // namespace

//==============================================================================
Sound::Sound()
{
    ensureParameterMapsBuilt();
    addStringValue (Sound_Name, "NEW SOUND");
    addValue (Sound_Tags, 0);

    const SetupValue setupValues[] = {
        { &Sound_MachineType, 1, 0, 47 },     { &Sound_ChromaticEnabledSynth, 1, 0, 1 }, { &Sound_ChromaticEnabledSample, 1, 0, 1 },
        { &Sound_VelocityVolMode, 2, 0, 3 },  { &Sound_LegacyFxSend, 0, 0, 1 },          { &Sound_AmpEnvRestart, 0, 0, 1 },
        { &Sound_FilterEnvRestart, 0, 0, 1 },
    };
    for (const auto& v : setupValues)
        addRangedParameter (*v.id, v.initial, { v.minimum, v.maximum }, -1, -1, 0, 0);

    addValue (Sound_SampleFileHash, 0);
    addValue (Sound_SampleFileSize, 0);

    for (const auto& p : soundParameterRows)
        addParameter (*p.id, descriptorRow (p.row), p.row, true, std::nullopt, p.group);
    addParameter (Sound_None, descriptorRow (kSoundNoneRow), kSoundNoneRow, false, std::nullopt, 0);

    addRangedParameter (Sound_Velocity, 0, { 0, 32512 }, -1, -1, 0, 0);
    for (uint64_t i = 0; i < 4; ++i)
        addRangedParameter (getVelocityDepthId (i), 32768, { 0, 65536 }, -1, -1, 0, 0);
    for (uint64_t i = 0; i < 4; ++i)
        addRangedParameter (getVelocityDestinationId (i), 0, { 0, 32512 }, -1, -1, 0, 0);
    addRangedParameter (Sound_Aftertouch, 0, { 0, 32512 }, -1, -1, 0, 0);
    for (uint64_t i = 0; i < 4; ++i)
        addRangedParameter (getAftertouchDepthId (i), 32768, { 0, 65536 }, -1, -1, 0, 0);
    for (uint64_t i = 0; i < 4; ++i)
        addRangedParameter (getAftertouchDestinationId (i), 0, { 0, 32512 }, -1, -1, 0, 0);
}

Sound::~Sound() { stopThread (5000); }

juce::Identifier Sound::getNoneId() const { return Sound_None; }

void Sound::setInterface (KorrimInterface* newInterface, int newTrack)
{
    track = juce::jlimit (0, numDrumTracks - 1, newTrack);
    interface = newInterface;
}

bool Sound::setFromSoundStorage (const soundParams_t& record)
{
    setValueFromMachine (Sound_MachineType, record.machineType, true);

    const auto machineType = static_cast<uint8_t> (record.machineType);
    for (int slot = 0; slot < numParamSlots; ++slot)
    {
        int32_t logical = 0;
        if (slot >= firstMachineSlot && slot < firstMachineSlot + numMachineSlots)
            logical = machineType < numMachineBlocks ? machineSlotToLogicalParamId[machineType][slot - firstMachineSlot] : 0;
        else
            logical = soundSlotToLogicalParamId[slot];
        const auto id = findIdByParameterNumber (logical);
        if (id.isNull() || (id == Sound_None && logical != kSoundNoneRow))
            continue;
        setValueFromMachine (id, static_cast<int16_t> (record.params[slot]), true);
    }

    setValueFromMachine (Sound_VelocityVolMode, static_cast<int8_t> (record.velocityVolMode), true);
    setValueFromMachine (Sound_ChromaticEnabledSynth, record.chromaticEnableMask & 1, true);
    setValueFromMachine (Sound_ChromaticEnabledSample, (record.chromaticEnableMask >> 1) & 1, true);
    setValueFromMachine (Sound_LegacyFxSend, record.legacyFxSend & 1, true);
    setValueFromMachine (Sound_AmpEnvRestart, record.envResetMask & 1, true);
    setValueFromMachine (Sound_FilterEnvRestart, (record.envResetMask >> 1) & 1, true);

    setStringValueFromMachine (Sound_Name, nameFieldText (record.name));
    setReportedTags (record.tags);

    for (uint64_t i = 0; i < 4; ++i)
    {
        setValueFromMachine (getVelocityDepthId (i), modulationDepthValue (record.velocityMod[i].depth), true);
        setValueFromMachine (getVelocityDestinationId (i), modulationDestinationValue (record.velocityMod[i].destination), true);
    }
    setReportedSampleFile (record.sampleFile.words[1], record.sampleFile.words[2]);
    for (uint64_t i = 0; i < 4; ++i)
    {
        setValueFromMachine (getAftertouchDepthId (i), modulationDepthValue (record.aftertouchMod[i].depth), true);
        setValueFromMachine (getAftertouchDestinationId (i), modulationDestinationValue (record.aftertouchMod[i].destination), true);
    }
    return true;
}

void Sound::takeReported (const juce::Identifier& id, int32_t value)
{
    {
        const std::lock_guard<std::mutex> lock (reportedMutex);
        if (id == Sound_Tags)
            reportedTags = value;
        else if (id == Sound_SampleFileHash)
            reportedFileHash = value;
        else
            reportedFileSize = value;
    }
    // The plain value is stored for the editor; its resend finds the instrument's own value and
    // sends nothing.
    int current = 0;
    if (!getValue (id, current) || current != value)
        setValueFromGui2 (id, value);
}

void Sound::setReportedTags (uint32_t tags) { takeReported (Sound_Tags, static_cast<int32_t> (tags)); }

void Sound::setReportedSampleFile (uint32_t fileHash, uint32_t fileSize)
{
    takeReported (Sound_SampleFileHash, static_cast<int32_t> (fileHash));
    takeReported (Sound_SampleFileSize, static_cast<int32_t> (fileSize));
}

int8_t Sound::depthByte (int32_t depth)
{
    const int32_t offset = juce::jlimit (-32768, 32767, depth - 32768);
    return static_cast<int8_t> (offset >> 8);
}

uint8_t Sound::destinationByte (int32_t destination)
{
    const int32_t d = destination / 256;
    return d >= 0 && d < numParamSlots ? soundSlotToStorage[static_cast<size_t> (d)] : 0;
}

bool Sound::buildSoundSetup (TlAsyncSoundSetupData& out) const
{
    std::memset (&out, 0, sizeof out);
    int tags = 0;
    juce::String name;
    if (!getValue (Sound_Tags, tags) || !getStringValue (Sound_Name, name))
        return false;

    const juce::Identifier* setupKeys[] = {
        &Sound_MachineType,   &Sound_VelocityVolMode,  &Sound_ChromaticEnabledSynth, &Sound_ChromaticEnabledSample, &Sound_LegacyFxSend,
        &Sound_AmpEnvRestart, &Sound_FilterEnvRestart, &Sound_SampleFileHash,        &Sound_SampleFileSize
    };
    int v[9] = {};
    for (size_t i = 0; i < 9; ++i)
        if (!getValue (*setupKeys[i], v[i]))
            return false;

    int velocity[8] = {};
    int aftertouch[8] = {};
    for (uint64_t i = 0; i < 4; ++i)
        if (!getValue (getVelocityDepthId (i), velocity[2 * i]) || !getValue (getVelocityDestinationId (i), velocity[2 * i + 1]))
            return false;
    for (uint64_t i = 0; i < 4; ++i)
        if (!getValue (getAftertouchDepthId (i), aftertouch[2 * i]) || !getValue (getAftertouchDestinationId (i), aftertouch[2 * i + 1]))
            return false;

    out.track = static_cast<uint16_t> (track.load());
    out.tags = static_cast<uint32_t> (tags);
    fillNameField (out.name, name);
    out.machineType = static_cast<int8_t> (v[0] & 0xFF);
    out.velocityVolMode = static_cast<int8_t> (v[1] & 0xFF);
    out.chromaticEnabledMask = static_cast<uint8_t> ((v[2] != 0 ? 1 : 0) | (v[3] != 0 ? 2 : 0));
    out.legacyFxSend = static_cast<uint8_t> (v[4] != 0 ? 1 : 0);
    out.envResetMask = static_cast<uint8_t> ((v[5] != 0 ? 1 : 0) | (v[6] != 0 ? 2 : 0));
    out.sampleFile.words[0] = 0;
    out.sampleFile.words[1] = static_cast<uint32_t> (v[7]);
    out.sampleFile.words[2] = static_cast<uint32_t> (v[8]);
    out.sampleFile.words[3] = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        out.velocityMod[i].depth = depthByte (velocity[2 * i]);
        out.velocityMod[i].destination = destinationByte (velocity[2 * i + 1]);
        out.aftertouchMod[i].depth = depthByte (aftertouch[2 * i]);
        out.aftertouchMod[i].destination = destinationByte (aftertouch[2 * i + 1]);
    }
    return true;
}

bool Sound::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    int transmitNumber = -1;
    if (!descriptorTransmitNumber (*this, id, transmitNumber))
        return false;
    auto* iface = interface.load();
    if (iface == nullptr)
        return false;
    const int t = track.load();
    return queueRealtimeChange (workerOf (iface), 5, t, t, transmitNumber, value);
}

bool Sound::resendToMachine (const juce::Identifier& id)
{
    if (hasParameterNumber (id))
    {
        int value = 0;
        if (!getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    if (id == Sound_Tags || id == Sound_SampleFileHash || id == Sound_SampleFileSize)
    {
        int current = 0;
        if (!getValue (id, current))
            return false;
        const std::lock_guard<std::mutex> lock (reportedMutex);
        const int32_t reported = id == Sound_Tags ? reportedTags : (id == Sound_SampleFileHash ? reportedFileHash : reportedFileSize);
        if (current == reported)
            return true; // the instrument holds this value already
    }
    return sendSoundSetup();
}

bool Sound::sendSoundSetup()
{
    TlAsyncSoundSetupData record;
    if (!buildSoundSetup (record))
        return false;
    auto* iface = interface.load();
    if (iface == nullptr)
        return false;
    TlAsyncSoundSetupData device;
    byteSwapSoundSetupData (&record, &device);
    const bool ok = sendRecord (workerOf (iface), TlAsync::cmdWrite, 6, record.track, &device, static_cast<int> (sizeof device));
    if (ok)
    {
        const std::lock_guard<std::mutex> lock (reportedMutex);
        reportedTags = static_cast<int32_t> (record.tags);
        reportedFileHash = static_cast<int32_t> (record.sampleFile.words[1]);
        reportedFileSize = static_cast<int32_t> (record.sampleFile.words[2]);
    }
    return ok;
}

//==============================================================================
Fx::Fx (KorrimInterface* interfaceToUse) : interface (interfaceToUse)
{
    const std::pair<const juce::Identifier*, int> rows[] = {
        { &FX_DelayTime, 72 },
        { &FX_DelayPingPong, 73 },
        { &FX_DelayWidth, 74 },
        { &FX_DelayFeedback, 75 },
        { &FX_DelayLpFilter, 77 },
        { &FX_DelayHpFilter, 76 },
        { &FX_DelayReverbSend, 78 },
        { &FX_DelayVolume, 79 },
        { &FX_ReverbPreDelay, 82 },
        { &FX_ReverbDecayTime, 83 },
        { &FX_ReverbShelvingFrequency, 84 },
        { &FX_ReverbShelvingGain, 85 },
        { &FX_ReverbLpFilter, 87 },
        { &FX_ReverbHpFilter, 86 },
        { &FX_ReverbVolume, 88 },
        { &FX_DistAmount, 90 },
        { &FX_DistSymmetry, 91 },
        { &FX_DelayOverdrive, 80 },
        { &FX_DelayDistComp, 81 },
        { &FX_ReverbDistComp, 89 },
        { &FX_CompressorThreshold, 92 },
        { &FX_CompressorAttack, 95 },
        { &FX_CompressorRelease, 96 },
        { &FX_CompressorMakeupGain, 93 },
        { &FX_CompressorRatio, 98 },
        { &FX_CompressorSidechainEq, 97 },
        { &FX_CompressorMix, 94 },
        { &FX_CompressorVolume, 99 },
        { &FX_LfoSpeed, 64 },
        { &FX_LfoMult, 65 },
        { &FX_LfoFade, 66 },
        { &FX_LfoDest, 67 },
        { &FX_LfoWaveform, 68 },
        { &FX_LfoStart, 69 },
        { &FX_LfoTrig, 70 },
        { &FX_LfoDepth, 71 },
    };
    for (const auto& [id, row] : rows)
        addParameter (*id, descriptorRow (row), row, true, std::nullopt, 0);
    addParameter (FX_None, descriptorRow (kSoundNoneRow), kSoundNoneRow, false, std::nullopt, 0);
}

Fx::~Fx() { stopThread (5000); }

juce::Identifier Fx::getNoneId() const { return FX_None; }

bool Fx::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    int transmitNumber = -1;
    if (!descriptorTransmitNumber (*this, id, transmitNumber))
        return false;
    if (interface == nullptr)
        return false;
    return queueRealtimeChange (workerOf (interface), 8, fxTrack, fxTrack, transmitNumber, value);
}

bool Fx::resendToMachine (const juce::Identifier& id)
{
    if (hasParameterNumber (id))
    {
        int value = 0;
        if (!getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    if (interface == nullptr)
        return false;
    const uint8_t zeros[16] = {};
    return sendRecord (workerOf (interface), TlAsync::cmdWrite, 9, fxTrack, zeros, 16);
}
} // namespace Korrim
