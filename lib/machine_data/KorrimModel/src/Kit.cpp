/*
 * Keeps the state of one kit and moves it between the instrument and the model. A whole kit record
 * enters through setFromKitStorage, which spreads it over the kit's own parameters, the drum
 * sounds, the effect object and the performance and scene setups. On the way out, a parameter with
 * a transmit number is queued as a single realtime change, while the name, scene and masks travel
 * together as one setup record, zeroed, filled, byte-swapped and sent. The sounds and the effect
 * object run their own threads, started in the constructor, so these have to be stopped before the
 * kit is destroyed.
 */
#include "korrim_model/Kit.h"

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
// Both are rows of the descriptor table. The track levels share row 10 and differ by index only,
// while the performance values take one row each, 16 to 27.
constexpr int kTrackLevelRow = 10;
constexpr int kFirstPerformanceRow = 16;

// Addresses are stored rather than copies, so filling the table does not read Identifier objects
// that may not have been constructed yet during static initialisation. The order matters: entry i
// is paired with descriptor row 16 + i.
const juce::Identifier* const performanceIds[] = { &Kit_Performance1Value,  &Kit_Performance2Value,  &Kit_Performance3Value,
                                                   &Kit_Performance4Value,  &Kit_Performance5Value,  &Kit_Performance6Value,
                                                   &Kit_Performance7Value,  &Kit_Performance8Value,  &Kit_Performance9Value,
                                                   &Kit_Performance10Value, &Kit_Performance11Value, &Kit_Performance12Value };

// The position is the track index used in the kit record and in transmitted changes, so entry 6 is
// the level of track 7 and entry 12 that of the effect track.
const juce::Identifier* const trackLevelIds[] = { &Kit_TrackLevel1, &Kit_TrackLevel2,  &Kit_TrackLevel3,  &Kit_TrackLevel4,
                                                  &Kit_TrackLevel5, &Kit_TrackLevel6,  &Kit_TrackLevel7,  &Kit_TrackLevel8,
                                                  &Kit_TrackLevel9, &Kit_TrackLevel10, &Kit_TrackLevel11, &Kit_TrackLevel12,
                                                  &Kit_TrackLevelFx };

// Resolves in two steps, from identifier to the descriptor row stored as its parameter number,
// then from that row to its transmit number. A negative transmit number means there is nothing to
// send under; out has been overwritten by then, so use it only when the result is true.
bool descriptorTransmitNumber (const MachineDataObject& object, const juce::Identifier& id, int& out)
{
    int number = -1;
    if (!object.getParameterNumber (id, number) || number < 0 || number >= numParamDescriptors)
        return false;
    out = paramDescriptors[static_cast<size_t> (number)].transmitNumber;
    return out >= 0;
}
} // namespace

juce::String getTrackName (int track)
{
    static const juce::StringArray names { "BD 1", "SD 2", "RS 3",  "CP 4",  "BT 5",  "LT 6", "MT 7",
                                           "HT 8", "CH 9", "OH 10", "CY 11", "CB 12", "FX" };
    // Index 0 gives "BD 1" and 12 gives "FX"; a number outside the list gives an empty string
    // instead of an out-of-range access.
    return track >= 0 && track < names.size() ? names[track] : juce::String();
}

Kit::Kit (KorrimInterface* interfaceToUse) : interface (interfaceToUse), fx (interfaceToUse)
{
    for (auto& s : sounds)
        s.startThread (juce::Thread::Priority::high);
    fx.startThread (juce::Thread::Priority::high);

    addStringValue (Kit_Name, "NEW KIT");
    // The upper limits of the masks are bit counts: 4095 is twelve set bits and 8191 is thirteen.
    // The lower limit of -1 lets that value be held as well, and transmitKitSetup carries it
    // through its narrowing casts.
    addRangedParameter (Kit_ActiveScene, -1, { -1, 11 }, -1, -1, 0, 0);
    addRangedParameter (Kit_TrackMuteFromMainMask, -1, { -1, 4095 }, -1, -1, 0, 0);
    addRangedParameter (Kit_TrackMuteFromFxMask, -1, { -1, 4095 }, -1, -1, 0, 0);
    addRangedParameter (Kit_RetrigAlwaysActiveMask, -1, { -1, 8191 }, -1, -1, 0, 0);
    // The row is passed twice: once to supply range and default, once as the parameter number
    // through which descriptorTransmitNumber finds the row again. For i = 3 both are 19. No index
    // is given, so transmitToMachine sends these with track 0.
    for (int i = 0; i < 12; ++i)
        addParameter (*performanceIds[i], descriptorRow (kFirstPerformanceRow + i), kFirstPerformanceRow + i, true, std::nullopt, 0);
    // With one row shared by the levels, the index t is what tells them apart, and
    // transmitToMachine reads it back as the track to address.
    for (int t = 0; t < numTrackLevels; ++t)
        addParameter (*trackLevelIds[t], descriptorRow (kTrackLevelRow), kTrackLevelRow, true, t, 0);

    // The effect object got its interface in the initialiser list; the array elements get theirs
    // here, together with the track number each stands for.
    for (int i = 0; i < numDrumTracks; ++i)
        sounds[static_cast<size_t> (i)].setInterface (interface, i);
}

Kit::~Kit()
{
    // The sounds and the effect object are members and are destroyed right after this body, so
    // their threads must have ended by then. The kit's own thread has to end here too, before the
    // derived part of the object is gone.
    stopTrackThreads();
    stopThread (5000);
}

// The threads are stopped one after another, each with its own timeout of five seconds, so the
// longest wait is the sum over the effect object and the sounds.
void Kit::stopTrackThreads()
{
    fx.stopThread (5000);
    for (auto& s : sounds)
        s.stopThread (5000);
}

KorrimDataObject* Kit::getTrackDataObject (int track)
{
    // The effect track is picked out first because it has no entry among the sounds. The pointer
    // returned refers to an object the kit owns, so callers must not delete it.
    if (track == fxTrack)
        return &fx;
    return &getSound (track);
}

// Gives for example "BD 1 - Name" for a drum track. The effect track, or a sound whose name cannot
// be read, yields the track name alone, and an unknown track an empty string.
juce::String Kit::getTrackAndSoundName (int track) const
{
    auto name = getTrackName (track);
    if (track >= 0 && track < numDrumTracks)
    {
        juce::String soundName;
        if (sounds[static_cast<size_t> (track)].getStringValue (Sound_Name, soundName))
            return name + " - " + soundName;
    }
    return name;
}

bool Kit::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    int transmitNumber = -1;
    if (!descriptorTransmitNumber (*this, id, transmitNumber))
        return false;
    // Parameters without an index, such as the performance values, go out as track 0. The reset
    // after a failed lookup avoids relying on what the call left in track.
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    if (interface == nullptr)
        return false;
    return queueRealtimeChange (workerOf (interface), 14, 0, track, transmitNumber, value);
}

// A parameter number decides the route: with one, the held value goes out as a realtime change;
// without one, as for the name, scene and masks, the complete setup record is sent, because those
// have no message of their own here.
bool Kit::resendToMachine (const juce::Identifier& id)
{
    if (hasParameterNumber (id))
    {
        int value = 0;
        if (!getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    return transmitKitSetup();
}

bool Kit::transmitKitSetup()
{
    juce::String name;
    if (!getStringValue (Kit_Name, name))
        return false;
    // The values are read before anything is built, so if one is missing nothing is sent, rather
    // than a record with a zero in its place.
    int scene = 0, mainMask = 0, fxMask = 0, retrigMask = 0;
    if (!getValue (Kit_ActiveScene, scene) || !getValue (Kit_TrackMuteFromMainMask, mainMask) ||
        !getValue (Kit_TrackMuteFromFxMask, fxMask) || !getValue (Kit_RetrigAlwaysActiveMask, retrigMask))
        return false;
    if (interface == nullptr)
        return false;

    TlAsyncKitSetupData record;
    // The structure is sent as raw bytes, so fields and padding that are not filled below must
    // hold zeros instead of stack contents.
    std::memset (&record, 0, sizeof record);
    fillNameField (record.name, name);
    // Masking keeps the low bits, and the signed cast restores the sign: -1 becomes 255 and then
    // -1 again, while a mask of 8191 passes unchanged.
    record.activeScene = static_cast<int8_t> (scene & 0xFF);
    record.trackMuteFromMainMask = static_cast<int16_t> (mainMask & 0xFFFF);
    record.trackMuteFromFxMask = static_cast<int16_t> (fxMask & 0xFFFF);
    record.retrigAlwaysActiveMask = static_cast<int16_t> (retrigMask & 0xFFFF);
    TlAsyncKitSetupData device;
    // The swapped copy goes into a second structure, and that one must be sent; record stays in
    // host byte order.
    byteSwapKitSetupData (&record, &device);
    return sendRecord (workerOf (interface), TlAsync::cmdWrite, 15, 0, &device, static_cast<int> (sizeof device));
}

// Follows the path of transmitKitSetup, except that the entries are first converted to their
// storage form. If that conversion fails, nothing is sent.
bool Kit::transmitPerformanceSetup()
{
    perfSceneEntry_t entries[numPerfSceneEntries];
    performanceSetup.fillStoredEntries (entries);
    perfParamStorage_v0_t record;
    std::memset (&record, 0, sizeof record);
    if (!convertPerformanceEntriesToStorage (&record, entries))
        return false;
    if (interface == nullptr)
        return false;
    perfParamStorage_v0_t device;
    byteSwapPerfParamStorage_v0 (&record, &device);
    return sendRecord (workerOf (interface), TlAsync::cmdWrite, 16, 0, &device, static_cast<int> (sizeof device));
}

bool Kit::transmitSceneSetup()
{
    perfSceneEntry_t entries[numPerfSceneEntries];
    sceneSetup.fillStoredEntries (entries);
    sceneStorage_v0_t record;
    std::memset (&record, 0, sizeof record);
    if (!convertSceneEntriesToStorage (&record, entries))
        return false;
    if (interface == nullptr)
        return false;
    sceneStorage_v0_t device;
    byteSwapSceneStorage_v0 (&record, &device);
    return sendRecord (workerOf (interface), TlAsync::cmdWrite, 17, 0, &device, static_cast<int> (sizeof device));
}

bool Kit::setFromKitStorage (const kitParams_t& record)
{
    setStringValueFromMachine (Kit_Name, nameFieldText (record.name));
    // The cast reads the stored word as signed, so 0xFF00 is taken as -256 and not 65280.
    for (int t = 0; t < numTrackLevels; ++t)
        setValueFromMachine (*trackLevelIds[t], static_cast<int16_t> (record.trackLevel[t]), true);
    for (int i = 0; i < numDrumTracks; ++i)
        sounds[static_cast<size_t> (i)].setFromSoundStorage (record.sounds[i]);
    setValueFromMachine (Kit_ActiveScene, record.activeScene, true);
    setValueFromMachine (Kit_TrackMuteFromMainMask, record.trackMuteFromMainMask, true);
    setValueFromMachine (Kit_TrackMuteFromFxMask, record.trackMuteFromFxMask, true);
    setValueFromMachine (Kit_RetrigAlwaysActiveMask, record.retrigAlwaysActiveMask, true);
    for (int j = 0; j < numParamSlots; ++j)
    {
        // The position in the record is the slot number; the effect object translates it into the
        // identifier under which the value is held.
        const auto id = fx.findIdByModulationDestination (j);
        fx.setValueFromMachine (id, static_cast<int16_t> (record.fxParams.params[j]), true);
    }
    performanceSetup.setFromStorage (record.perfEntries);
    sceneSetup.setFromStorage (record.sceneEntries);
    return true;
}
} // namespace Korrim
