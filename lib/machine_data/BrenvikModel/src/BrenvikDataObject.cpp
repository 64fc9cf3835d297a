/*
 * Translates between track numbers, parameter identifiers and the numbers the instrument uses.
 * Rows of the static parameter table are copied into the generic descriptor form, and per-track
 * lists turn a track index into its mute or solo identifier. The BrenvikDataObject lookups go the
 * other way as well, from a device number back to an identifier. Nothing here throws or logs on a
 * bad index or an unknown identifier: callers get a default row, an empty string, a null
 * identifier or false, and have to test for it.
 */
#include "brenvik_model/BrenvikDataObject.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include <array>
#include <vector>

namespace Brenvik
{

// Any row outside 0..numParameters-1 yields a default-constructed descriptor.
MachineDataObject::DescriptorRow descriptorRow (int row)
{
    MachineDataObject::DescriptorRow out;
    if (row < 0 || row >= numParameters)
        return out;
    const auto& p = parameterTable[static_cast<std::size_t> (row)];
    out.slot = p.parameterNumber;
    out.minimum = p.minimum;
    out.maximum = p.maximum;
    out.defaultValue = p.defaultValue;
    // Two numbers travel in each row: slot holds the parameter number, transmitNumber the object
    // id used when sending.
    out.transmitNumber = p.objectId;
    out.flags = static_cast<std::uint32_t> (p.flags);
    out.name = p.longName;
    out.group = p.groupName;
    return out;
}

juce::String getTrackName (int track)
{
    // Indices 0..7 are the audio tracks, 8..15 the MIDI tracks and 16 is FX.
    static const std::array<juce::String, 17> names { "1:Kick",  "2:Snare",  "3:Tom",  "4:Clap", "5:Cowbell", "6:Cl.Hat",
                                                      "7:O.Hat", "8:Cymbal", "Midi A", "Midi B", "Midi C",    "Midi D",
                                                      "Midi E",  "Midi F",   "Midi G", "Midi H", "FX" };
    return track >= 0 && track < static_cast<int> (names.size()) ? names[static_cast<std::size_t> (track)] : juce::String();
}

namespace
{
// Has static storage because pick returns it by reference.
const juce::Identifier noId;

const juce::Identifier& pick (const std::vector<juce::Identifier>& ids, int index)
{
    return index >= 0 && index < static_cast<int> (ids.size()) ? ids[static_cast<std::size_t> (index)] : noId;
}
} // namespace

const juce::Identifier& getPatternTrackMuteId (int track)
{
    static const std::vector<juce::Identifier> ids { Kit_PatternTrackMute1, Kit_PatternTrackMute2, Kit_PatternTrackMute3,
                                                     Kit_PatternTrackMute4, Kit_PatternTrackMute5, Kit_PatternTrackMute6,
                                                     Kit_PatternTrackMute7, Kit_PatternTrackMute8 };
    return pick (ids, track);
}

const juce::Identifier& getTrackMuteId (int track)
{
    static const std::vector<juce::Identifier> ids {
        Settings_TrackMute1,  Settings_TrackMute2,  Settings_TrackMute3,  Settings_TrackMute4,  Settings_TrackMute5,  Settings_TrackMute6,
        Settings_TrackMute7,  Settings_TrackMute8,  Settings_TrackMute9,  Settings_TrackMute10, Settings_TrackMute11, Settings_TrackMute12,
        Settings_TrackMute13, Settings_TrackMute14, Settings_TrackMute15, Settings_TrackMute16
    };
    return pick (ids, track);
}

// There are solos for the first eight tracks only, so track 8 gives a null identifier here while
// getTrackMuteId still finds one.
const juce::Identifier& getTrackSoloId (int track)
{
    static const std::vector<juce::Identifier> ids { Settings_TrackSolo1, Settings_TrackSolo2, Settings_TrackSolo3, Settings_TrackSolo4,
                                                     Settings_TrackSolo5, Settings_TrackSolo6, Settings_TrackSolo7, Settings_TrackSolo8 };
    return pick (ids, track);
}

// The object id is required, the track optional: an identifier without an index is sent with track
// 0.
bool BrenvikDataObject::lookUpForSending (const juce::Identifier& id, int& objectId, int& track) const
{
    if (id.isNull() || !getTransmitNumber (id, objectId))
        return false;
    if (!getParameterIndex (id, track))
        track = 0;
    return true;
}

// Checks the lookup by a round trip: the identifier found must itself be registered under the same
// number, otherwise the result is null.
juce::Identifier BrenvikDataObject::idWithParameterNumber (int number) const
{
    const auto id = findIdByParameterNumber (number);
    int registered = -1;
    if (id.isNull() || !getParameterNumber (id, registered) || registered != number)
        return {};
    return id;
}

bool BrenvikDataObject::isDeviceParameter (const juce::Identifier& id) const
{
    int number = -1;
    return getParameterNumber (id, number) && number >= 0;
}

} // namespace Brenvik
