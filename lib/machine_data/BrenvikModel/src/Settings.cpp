/*
 * Holds the project-wide state: active track and pages, mutes, solos and the table of sample
 * slots. A record from the instrument fills all of it in one pass, and single values go back
 * through the owner's queue. Sample names and waveforms are not in the slots themselves; a slot
 * gives a file hash, and the hash is the key into the two caches.
 */
#include "brenvik_model/Settings.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"

namespace Brenvik
{

namespace
{
constexpr std::uint8_t settingsItemType = 25;
constexpr int activeEditTrackRow = 15;
constexpr int muteRow = 8;
constexpr int soloRow = 7;
constexpr int numMutes = 16;
constexpr int numSolos = 8;
// A set mute, solo or pattern-mute bit is the table's 1, scaled.
constexpr int32_t on = 256;
} // namespace

Settings::Settings (BrenvikOwner* ownerToUse) : BrenvikDataObject (ownerToUse)
{
    sampleNameCache.clear();

    addParameter (Settings_ActiveEditTrack, descriptorRow (activeEditTrackRow), activeEditTrackRow, false, 0, 0);
    // Values that follow the instrument but are no device parameters.
    const std::pair<const juce::Identifier*, MachineDataObject::Range> values[] = {
        { &Settings_ActiveSynthParamPage, { 0, 7 } }, { &Settings_GridMode, { 0, 1 } },        { &Settings_ActiveScalePage, { 0, 3 } },
        { &Settings_ActiveBank, { 0, 7 } },           { &Settings_MidiTurboSpeed, { 0, 11 } },
    };
    // No table row describes these values, so they get -1 in place of a parameter number and
    // borrow the object id of row 0.
    for (const auto& [id, range] : values)
        addRangedParameter (*id, 0, range, -1, -1, parameterTable[0].objectId, 0);
    // All mutes use the same row; the track passed with each tells them apart.
    for (int t = 0; t < numMutes; ++t)
        addParameter (getTrackMuteId (t), descriptorRow (muteRow), muteRow, true, t, 0);
    for (int t = 0; t < numSolos; ++t)
        addParameter (getTrackSoloId (t), descriptorRow (soloRow), soloRow, true, t, 0);
}

Settings::~Settings() { stopThread (5000); }

bool Settings::setFromRecord (const SettingsRecord& r)
{
    setValueFromMachine (Settings_ActiveEditTrack, r.activeTrack, false);
    setValueFromMachine (Settings_ActiveSynthParamPage, r.activeParamPage, false);
    setValueFromMachine (Settings_ActiveScalePage, r.activeScalePage, false);
    setValueFromMachine (Settings_ActiveBank, r.activeBank, false);
    // The masks are read for numTracks tracks only, so mutes 9 to 16 keep what they had. A mute
    // mask of 0x0105 sets tracks 1 and 3 to 256, clears the others of the first eight and leaves
    // bit 8 unread.
    for (int t = 0; t < numTracks; ++t)
    {
        setValueFromMachine (getTrackMuteId (t), ((r.trackMuteMask >> t) & 1) != 0 ? on : 0, false);
        setValueFromMachine (getTrackSoloId (t), ((r.trackSoloMask >> t) & 1) != 0 ? on : 0, false);
    }
    setValueFromMachine (Settings_MidiTurboSpeed, r.midiTurboSpeed, false);
    setValueFromMachine (Settings_GridMode, r.gridMode, false);
    for (int i = 0; i < numSampleSlots; ++i)
        sampleSlots.setRecord (i, r.sampleSlots[i], false);
    // Sent after the last slot is stored, so that a listener who reacts to it finds the whole
    // record.
    sendChangeMessage();
    return true;
}

void Settings::setSampleSlotInfo (int slot, const SampleSlotInfo& record) { sampleSlots.setRecord (slot, record); }

bool Settings::getSampleSlotInfo (int slot, SampleSlotInfo& out) const { return sampleSlots.getRecord (slot, out); }

bool Settings::getSampleSlotName (int slot, juce::String& name) const
{
    // Slot 0 answers before the lookup, so a record stored there does not affect its name.
    if (slot == 0)
    {
        name = "OFF";
        return true;
    }
    SampleSlotInfo record;
    if (!getSampleSlotInfo (slot, record))
        return false;
    // A hash whose name is not cached yet gives false, but name is still set, to a waiting text.
    return sampleNameCache.getName (record.fileHash, name);
}

std::optional<std::vector<SampleWaveformCache::Point>> Settings::findSampleWaveform (int slot) const
{
    SampleSlotInfo record;
    if (!getSampleSlotInfo (slot, record))
        return std::nullopt;
    // The lock covers both the search and the copy, because points leads into the cache's own
    // storage, which may change once the lock is released.
    const juce::ScopedLock lock (sampleWaveformCache.lock);
    const auto* points = sampleWaveformCache.findWaveform (record.fileHash);
    if (points == nullptr)
        return std::nullopt;
    return *points;
}

bool Settings::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    int objectId = -1, track = 0;
    if (owner == nullptr || !lookUpForSending (id, objectId, track) || objectId < 0)
        return false;
    return owner->queueControllerValue (settingsItemType, 0, static_cast<std::uint16_t> (track), static_cast<std::uint16_t> (objectId),
                                        value);
}

bool Settings::resendToMachine (const juce::Identifier& id)
{
    int value = 0;
    // An unknown id fails in getValue, so nothing is queued for it.
    if (owner == nullptr || id.isNull() || !getValue (id, value))
        return false;
    return transmitToMachine (id, value);
}

} // namespace Brenvik
