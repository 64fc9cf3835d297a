#include "korrim_model/Settings.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
constexpr int kActiveEditTrackRow = 15;
constexpr int kTrackMuteRow = 9;
constexpr int kTrackSoloRow = 8;
// Wide enough for every field of the settings record, narrow enough that the span fits 32 bits.
constexpr MachineDataObject::Range kFieldRange { -(1 << 30) + 1, (1 << 30) - 1 };
} // namespace

Settings::Settings (KorrimInterface* interfaceToUse) : interface (interfaceToUse)
{
    sampleNameCache.clear();

    addParameter (Settings_ActiveEditTrack, descriptorRow (kActiveEditTrackRow), kActiveEditTrackRow, false, std::nullopt, 0);
    // No transmit number: the instrument has no realtime item for these two.
    addRangedParameter (Settings_GridMode, 0, kFieldRange, -1, -1, -1, 0);
    addRangedParameter (Settings_GlobalSlot, 0, kFieldRange, -1, -1, -1, 0);
    for (uint64_t t = 0; t < 12; ++t)
        addParameter (getTrackMuteId (t), descriptorRow (kTrackMuteRow), kTrackMuteRow, true, static_cast<int32_t> (t), 0);
    for (uint64_t t = 0; t < 12; ++t)
        addParameter (getTrackSoloId (t), descriptorRow (kTrackSoloRow), kTrackSoloRow, true, static_cast<int32_t> (t), 0);

    // The rest of the record, so that every value the instrument reports is held.
    for (const auto* id : { &Settings_Tempo, &Settings_ActivePlayTrack, &Settings_ActiveSynthParamPage, &Settings_ActiveFxParamPage,
                            &Settings_ActiveScalePage, &Settings_ActiveBankGroup, &Settings_ActiveSong, &Settings_SongMode,
                            &Settings_PatternChangeMode, &Settings_MidiTurboSpeed })
        addRangedParameter (*id, 0, kFieldRange, -1, -1, -1, 0);
}

Settings::~Settings() { stopThread (5000); }

bool Settings::setFromSettingsStorage (const projectSettings_t& r)
{
    setValueFromMachine (Settings_Tempo, r.tempo, true);
    setValueFromMachine (Settings_ActiveEditTrack, r.activeEditTrack, true);
    setValueFromMachine (Settings_ActivePlayTrack, r.activePlayTrack, true);
    setValueFromMachine (Settings_ActiveSynthParamPage, r.activeSynthParamPage, true);
    setValueFromMachine (Settings_ActiveFxParamPage, r.activeFxParamPage, true);
    setValueFromMachine (Settings_ActiveScalePage, r.activeScalePage, true);
    setValueFromMachine (Settings_ActiveBankGroup, r.activeBankGroup, true);
    for (uint64_t t = 0; t < 12; ++t)
    {
        // On and off travel as 256 and 0, as the instrument reports a mute or solo turned on it.
        setValueFromMachine (getTrackMuteId (t), ((r.trackMuteMask >> t) & 1) != 0 ? 256 : 0, true);
        setValueFromMachine (getTrackSoloId (t), ((r.trackSoloMask >> t) & 1) != 0 ? 256 : 0, true);
    }
    setValueFromMachine (Settings_ActiveSong, r.activeSong, true);
    setValueFromMachine (Settings_SongMode, r.songMode, true);
    setValueFromMachine (Settings_PatternChangeMode, r.patternChangeMode, true);
    setValueFromMachine (Settings_MidiTurboSpeed, r.midiTurboSpeed, true);
    setValueFromMachine (Settings_GlobalSlot, r.globalSlot, true);
    setValueFromMachine (Settings_GridMode, r.gridMode, true);
    for (int i = 0; i < 128; ++i)
        setSampleSlotInfo (i, r.sampleSlots[i]);
    sendChangeMessage();
    return true;
}

void Settings::setSampleSlotInfo (int slot, const sampleFileRecord_t& record) { sampleSlots.setRecord (slot, record); }

bool Settings::getSampleSlotInfo (int slot, sampleFileRecord_t& out) const
{
    if (!sampleSlots.getRecord (slot, out))
        return false;
    out.words[0] = 0;
    out.words[3] = 0;
    return true;
}

bool Settings::queueChange (const juce::Identifier& id, int32_t value)
{
    // The global slot has no realtime number of its own: it goes as the settings item 0xFFFF of
    // index 0, which the instrument answers with its settings record.
    if (id == Settings_GlobalSlot)
        return queueRealtimeChange (workerOf (interface), 25, 0, 0, 0xFFFF, value);
    int number = -1;
    if (!getParameterNumber (id, number) || number < 0 || number >= numParamDescriptors)
        return false; // no realtime item exists for this key
    const int transmitNumber = paramDescriptors[static_cast<size_t> (number)].transmitNumber;
    if (transmitNumber < 0)
        return false;
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    return queueRealtimeChange (workerOf (interface), 25, 0, track, transmitNumber, value);
}

bool Settings::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    return queueChange (id, value);
}

bool Settings::resendToMachine (const juce::Identifier& id)
{
    if (id.isNull())
        return false;
    int value = 0;
    if (!getValue (id, value))
        return false;
    return queueChange (id, value);
}
} // namespace Korrim
