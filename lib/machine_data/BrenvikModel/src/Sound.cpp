/*
 * Models one track's sound: a name, setup values and the device parameters taken from table rows.
 * setFromRecord maps the numbered slots of an incoming record to identifiers, some of them
 * depending on the machine type. On the way out there are two routes: a device parameter is queued
 * as a single item, whereas the name or a setup value makes resendToMachine build and send the
 * complete setup record. Both routes need an owner and carry the track number, so the track has to
 * be right before an owner is set.
 */
#include "brenvik_model/Sound.h"

#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikParameterIds.h"

#include "machine_data/RecordHelpers.h"

#include <climits>
#include <cstring>

namespace Brenvik
{

namespace
{
constexpr std::uint8_t soundItemType = 5;
constexpr std::uint8_t writeCommand = 16;
constexpr std::uint8_t soundSetupDataType = 6;
constexpr int noneRow = 16;
// Values that follow the instrument but are no device parameters: no parameter number, the
// object id of row 0. The tags and sample words use all 32 bits.
constexpr MachineDataObject::Range fullWord { INT32_MIN, INT32_MAX };

// The two -1 arguments mark the value as having no parameter number, which is how
// isDeviceParameter can tell it from a table row and resendToMachine picks the setup record for
// it.
void addSetupValue (MachineDataObject& o, const juce::Identifier& id, int32_t initial, MachineDataObject::Range range)
{
    o.addRangedParameter (id, initial, range, -1, -1, parameterTable[0].objectId, 0);
}

void addRows (MachineDataObject& o, std::initializer_list<std::pair<const juce::Identifier*, int>> rows)
{
    // Each id is registered in the order of the list, which is also the order in which getIds
    // returns them.
    for (const auto& [id, row] : rows)
        o.addParameter (*id, descriptorRow (row), row, true, std::nullopt, 0);
}
} // namespace

Sound::Sound (BrenvikOwner* ownerToUse, int trackIndex) : BrenvikDataObject (ownerToUse), track (trackIndex)
{
    addStringValue (Sound_Name, "NEW SOUND");
    addSetupValue (*this, Sound_Tags, 0, fullWord);
    addSetupValue (*this, Sound_MachineType, 1, { 0, 1 });
    addSetupValue (*this, Sound_VelocityVolMode, 2, { 0, 3 });
    addSetupValue (*this, Sound_AmpEnvRestart, 0, { 0, 1 });
    addSetupValue (*this, Sound_FilterEnvRestart, 0, { 0, 1 });
    addSetupValue (*this, Sound_SampleFileHash, 0, fullWord);
    addSetupValue (*this, Sound_SampleFileSize, 0, fullWord);
    addRows (*this, { { &Sound_SampleTune, 79 },      { &Sound_SamplePlayMode, 80 }, { &Sound_SampleBitReduction, 81 },
                      { &Sound_SampleSlot, 82 },      { &Sound_SampleStart, 83 },    { &Sound_SampleLength, 84 },
                      { &Sound_SampleLoopPos, 85 },   { &Sound_SampleLevel, 86 },    { &Sound_FilterFrequency, 29 },
                      { &Sound_FilterResonance, 30 }, { &Sound_FilterType, 31 },     { &Sound_FilterAttack, 32 },
                      { &Sound_FilterDecay, 33 },     { &Sound_FilterSustain, 34 },  { &Sound_FilterRelease, 35 },
                      { &Sound_FilterEnvDepth, 36 },  { &Sound_AmpAttack, 37 },      { &Sound_AmpHold, 38 },
                      { &Sound_AmpDecay, 39 },        { &Sound_AmpOverdrive, 40 },   { &Sound_AmpDelaySend, 41 },
                      { &Sound_AmpReverbSend, 42 },   { &Sound_AmpPan, 43 },         { &Sound_AmpVolume, 44 },
                      { &Sound_LfoSpeed, 45 },        { &Sound_LfoMult, 46 },        { &Sound_LfoFade, 47 },
                      { &Sound_LfoDest, 48 },         { &Sound_LfoWaveform, 49 },    { &Sound_LfoStart, 50 },
                      { &Sound_LfoTrig, 51 },         { &Sound_LfoDepth, 52 } });
    // Registered with false where the rows above have true, which keeps it out of the automatable
    // ids.
    addParameter (Sound_None, descriptorRow (noneRow), noneRow, false, std::nullopt, 0);
}

Sound::~Sound() { stopThread (5000); }

juce::Identifier Sound::getNoneId() const { return Sound_None; }

bool Sound::setFromRecord (const SoundRecord& record)
{
    setValueFromMachine (Sound_MachineType, record.machineType, false);
    // The raw field is kept because the stored value is clamped to 0 or 1. A record with type 7
    // stores 1, yet must not pick a machine map.
    const int machineType = record.machineType;
    for (int i = 0; i < static_cast<int> (numRecordSlots); ++i)
    {
        int number = soundParamIds[static_cast<std::size_t> (i)];
        // Slots 9 to 16 belong to the machine, with eight entries for each type in one flat array.
        // For type 0, slot 12 reads entry 3; for type 1 it reads 8 + 12 - 9 = 11. Any other type
        // gives number 0, which keeps the index inside the array.
        if (i >= 9 && i <= 16)
            number = machineType >= 0 && machineType <= 1 ? machineParamIds[static_cast<std::size_t> (8 * machineType + i - 9)] : 0;
        const auto id = idWithParameterNumber (number);
        // A number without an identifier in this sound is skipped, and the value held so far
        // stays.
        if (id.isValid())
            setValueFromMachine (id, record.params[i], false);
    }
    setValueFromMachine (Sound_VelocityVolMode, record.velocityVolMode, false);
    // Bit 0 is the amp restart and bit 1 the filter restart, so a mask of 2 gives 0 and 1.
    // makeSetupRecord packs them the same way.
    setValueFromMachine (Sound_AmpEnvRestart, record.envResetMask & 1, false);
    setValueFromMachine (Sound_FilterEnvRestart, (record.envResetMask >> 1) & 1, false);
    setStringValueFromMachine (Sound_Name, nameFieldText (record.name));
    // The cast keeps the bit pattern: tags of 0x80000005 become a negative number, which the
    // full-word range lets through unclamped.
    setValueFromMachine (Sound_Tags, static_cast<int32_t> (record.tags), false);
    setValueFromMachine (Sound_SampleFileHash, static_cast<int32_t> (record.sample.fileHash), false);
    setValueFromMachine (Sound_SampleFileSize, static_cast<int32_t> (record.sample.fileSize), false);
    return true;
}

bool Sound::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    int objectId = -1, unusedTrack = 0;
    if (owner == nullptr || !lookUpForSending (id, objectId, unusedTrack) || objectId < 0)
        return false;
    // The track is passed twice, as the item's argument and as its track.
    return owner->queueControllerValue (soundItemType, track, static_cast<std::uint16_t> (track), static_cast<std::uint16_t> (objectId),
                                        value);
}

bool Sound::makeSetupRecord (TlAsyncSoundSetupData& out) const
{
    // Fields not filled below go out as zero, and on failure the caller is left with a zeroed
    // record.
    std::memset (&out, 0, sizeof out);
    juce::String name;
    int tags = 0, machineType = 0, velocityMode = 0, ampRestart = 0, filterRestart = 0, hash = 0, size = 0;
    // All values are read before the first is written, so one missing value stops the record
    // rather than sending it half filled.
    if (!getStringValue (Sound_Name, name) || !getValue (Sound_Tags, tags) || !getValue (Sound_MachineType, machineType) ||
        !getValue (Sound_VelocityVolMode, velocityMode) || !getValue (Sound_AmpEnvRestart, ampRestart) ||
        !getValue (Sound_FilterEnvRestart, filterRestart) || !getValue (Sound_SampleFileHash, hash) ||
        !getValue (Sound_SampleFileSize, size))
        return false;
    out.track = static_cast<std::uint16_t> (track);
    out.tags = static_cast<std::uint32_t> (tags);
    fillNameField (out.name, name);
    out.setupParameters.machineType = static_cast<std::int8_t> (machineType);
    out.setupParameters.velocityVolMode = static_cast<std::int8_t> (velocityMode);
    // Any nonzero restart value sets its bit: amp alone gives 1, filter alone 2, both 3.
    out.setupParameters.envResetMask = static_cast<std::int8_t> ((ampRestart != 0 ? 1 : 0) | (filterRestart != 0 ? 2 : 0));
    out.sampleSlotInfo = { 0, static_cast<std::uint32_t> (hash), static_cast<std::uint32_t> (size), 0 };
    return true;
}

bool Sound::resendToMachine (const juce::Identifier& id)
{
    if (owner == nullptr || id.isNull())
        return false;
    if (isDeviceParameter (id))
    {
        int value = 0;
        return getValue (id, value) && transmitToMachine (id, value);
    }
    // The instrument takes these values only as a group here, so resending the name also resends
    // tags, type, modes and sample words.
    TlAsyncSoundSetupData host;
    if (!makeSetupRecord (host))
        return false;
    TlAsyncSoundSetupData device;
    // The swapped copy is what gets sent; track 2 leaves as the bytes 00 02.
    byteSwapSoundSetupData (&host, &device);
    const bool sent = owner->sendTransaction (writeCommand, soundSetupDataType, static_cast<std::uint16_t> (track), &device, sizeof device);
    owner->wakeWorker();
    return sent;
}

} // namespace Brenvik
