/*
 * Joins eight sounds, the effects, the kit name, the track levels and the pattern mutes into one
 * object. An incoming record is split among them by setFromRecord. Outgoing levels and mutes are
 * queued as single items, while the name travels inside a setup record. The sounds and the effects
 * run threads of their own from the constructor on, so building and tearing down follow a fixed
 * order.
 */
#include "brenvik_model/Kit.h"

#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikParameterIds.h"

#include "machine_data/RecordHelpers.h"

namespace Brenvik
{

namespace
{
constexpr std::uint8_t kitItemType = 14;
constexpr std::uint8_t patternMuteItemType = 41;
constexpr std::uint8_t writeCommand = 16;
constexpr std::uint8_t kitSetupDataType = 15;
constexpr int levelRow = 10;
constexpr int patternMuteRow = 9;
constexpr int threadStopMs = 5000;

// The index is not checked, so track must lie between 0 and numTracks - 1.
const juce::Identifier& levelId (int track)
{
    static const std::array<juce::Identifier, numTracks> ids { Kit_TrackLevel1, Kit_TrackLevel2, Kit_TrackLevel3, Kit_TrackLevel4,
                                                               Kit_TrackLevel5, Kit_TrackLevel6, Kit_TrackLevel7, Kit_TrackLevel8 };
    return ids[static_cast<std::size_t> (track)];
}
} // namespace

Kit::Kit (BrenvikOwner* ownerToUse) : BrenvikDataObject (ownerToUse)
{
    fx = std::make_unique<Fx> (ownerToUse);
    for (int t = 0; t < numTracks; ++t)
    {
        // A sound starts without an owner, so its running thread has nowhere to send until the
        // last loop of this constructor.
        sounds[static_cast<std::size_t> (t)] = std::make_unique<Sound> (nullptr, 0);
        sounds[static_cast<std::size_t> (t)]->startThread (juce::Thread::Priority::high);
    }
    fx->startThread (juce::Thread::Priority::high);

    addStringValue (Kit_Name, "NEW KIT");
    for (int t = 0; t < numTracks; ++t)
        addParameter (levelId (t), descriptorRow (levelRow), levelRow, true, t, 0);
    for (int t = 0; t < numTracks; ++t)
        addParameter (getPatternTrackMuteId (t), descriptorRow (patternMuteRow), patternMuteRow, true, t, 1);

    for (int t = 0; t < numTracks; ++t)
    {
        // The track goes in before the owner; the other way round, a change could leave under
        // track 0.
        sounds[static_cast<std::size_t> (t)]->setTrack (t);
        sounds[static_cast<std::size_t> (t)]->setOwner (ownerToUse);
    }
}

Kit::~Kit()
{
    // All threads end before a member is freed, because they may still use the overrides and
    // members of these objects. The base class destructor would be too late, as the derived part
    // is gone by then.
    stopThread (threadStopMs);
    fx->stopThread (threadStopMs);
    for (auto& s : sounds)
        s->stopThread (threadStopMs);
    fx.reset();
    for (auto& s : sounds)
        s.reset();
}

bool Kit::setFromRecord (const KitRecord& record)
{
    setStringValueFromMachine (Kit_Name, nameFieldText (record.name));
    for (int t = 0; t < numTracks; ++t)
        setValueFromMachine (levelId (t), record.trackLevel[t], false);
    for (int t = 0; t < numTracks; ++t)
        sounds[static_cast<std::size_t> (t)]->setFromRecord (record.sounds[t]);
    fx->setFromRecord (record.fx);
    return true;
}

juce::String Kit::getTrackDisplayName (int track) const
{
    auto text = getTrackName (track);
    // Tracks beyond the sounds, such as 16 for FX, keep the bare track name.
    if (track >= 0 && track < numTracks)
    {
        juce::String name;
        if (sounds[static_cast<std::size_t> (track)]->getStringValue (Sound_Name, name))
            text << " - " << name;
    }
    return text;
}

bool Kit::getDefaultValue (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (kitMutex);
    return getDefaultValueUnlocked (id, out);
}

bool Kit::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    int objectId = -1, track = 0;
    if (owner == nullptr || !lookUpForSending (id, objectId, track) || objectId < 0)
        return false;
    // Mutes and levels share this path but differ in item type: the second track's mute goes out
    // as type 41 and its level as type 14, both with track 1.
    bool patternMute = false;
    for (int t = 0; t < numTracks; ++t)
        patternMute = patternMute || id == getPatternTrackMuteId (t);
    return owner->queueControllerValue (patternMute ? patternMuteItemType : kitItemType, 0, static_cast<std::uint16_t> (track),
                                        static_cast<std::uint16_t> (objectId), value);
}

bool Kit::resendToMachine (const juce::Identifier& id)
{
    if (owner == nullptr || id.isNull())
        return false;
    if (isDeviceParameter (id))
    {
        int value = 0;
        return getValue (id, value) && transmitToMachine (id, value);
    }
    juce::String name;
    if (!getStringValue (Kit_Name, name))
        return false;
    // Both records start zeroed, so a short name is padded: MY KIT gives six letters and ten zero
    // bytes.
    TlAsyncKitSetupData host {}, device {};
    fillNameField (host.name, name);
    byteSwapKitSetupData (&host, &device);
    const bool sent = owner->sendTransaction (writeCommand, kitSetupDataType, 0, &device, sizeof device);
    owner->wakeWorker();
    return sent;
}

} // namespace Brenvik
