/*
 * Mirrors the instrument's sound pool and converts raw listing entries for both the pool and the
 * library. Listings replace the mirrored entries unless they are older than the last one stored.
 * SoundPool sends saves, loads and clears through its interface; a successful save reserves the
 * slot, and a listing that shows it taken or a successful clear frees it. The lock covers entries,
 * stamp and reservations.
 */
#include "machine_data/SoundPool.h"

#include "machine_data/DeviceString.h"
#include "machine_data/RecordHelpers.h"

SoundPoolCommon::Entry makeListingEntry (const TlAsyncListingEntry& e)
{
    SoundPoolCommon::Entry out;
    // Slot 0xFF marks an entry that holds no sound; the raw number is still copied to slot.
    out.used = e.slot != 0xFF;
    out.flag = e.flag != 0;
    out.slot = e.slot;
    out.name = DeviceString::fromDevice (nameFieldText (e.name));
    out.value = static_cast<int> (e.value);
    return out;
}

// One sign of content is enough, so an entry with slot 0xFF but a name still counts as taken.
bool isTaken (bool used, bool flag, const juce::String& name) { return used || flag || name.isNotEmpty(); }

//==============================================================================
SoundPoolCommon::SoundPoolCommon() : entries (static_cast<size_t> (numEntries)) {}

void SoundPoolCommon::setListing (const TlAsyncSoundPoolListing& listing)
{
    std::vector<Entry> list;
    list.reserve (numEntries);
    for (const auto& e : listing.entries)
        list.push_back (makeListingEntry (e));
    setEntries (list);
}

void SoundPoolCommon::setEntries (const std::vector<Entry>& list)
{
    const auto stamp = MachineReportOrder::current();
    const juce::ScopedLock sl (lock);
    // An older listing is dropped whole, without a change message. An equal stamp passes, so
    // several listings stored within one Scope all take effect.
    if (stamp < listingStamp)
        return;
    listingStamp = stamp;
    // A short list leaves the remaining entries as they were, and surplus items are ignored.
    for (size_t i = 0; i < list.size() && i < entries.size(); ++i)
        entries[i] = list[i];
    listingRead = true;
    // A listing the instrument answered before a save reached it still shows the slot free: the
    // slot stays taken until a listing shows the sound in it.
    for (size_t i = 0; i < entries.size(); ++i)
        if (reserved[i] && isTaken (entries[i].used, entries[i].flag, entries[i].name))
            reserved[i] = false;
    sendChangeMessage();
}

bool SoundPoolCommon::isReserved (int slot) const
{
    const juce::ScopedLock sl (lock);
    return slot >= 0 && slot < numEntries && reserved[static_cast<size_t> (slot)];
}

void SoundPoolCommon::release (int slot)
{
    const juce::ScopedLock sl (lock);
    if (slot >= 0 && slot < numEntries)
        reserved[static_cast<size_t> (slot)] = false;
}

void SoundPoolCommon::reserve (int slot)
{
    const juce::ScopedLock sl (lock);
    // Slots out of range are ignored, so callers may pass a slot they have not checked.
    if (slot >= 0 && slot < numEntries)
        reserved[static_cast<size_t> (slot)] = true;
}

bool SoundPoolCommon::isListingRead() const
{
    const juce::ScopedLock sl (lock);
    return listingRead;
}

std::vector<SoundPoolCommon::Entry> SoundPoolCommon::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

SoundPoolCommon::Entry SoundPoolCommon::getEntry (int slot) const
{
    const juce::ScopedLock sl (lock);
    return entries[static_cast<size_t> (juce::jlimit (0, numEntries - 1, slot))];
}

//==============================================================================
SoundPool::SoundPool (MachineSoundPoolIfc* poolInterfaceToUse) : poolInterface (poolInterfaceToUse) {}

bool SoundPool::saveTrackSound (int track, int poolSlot)
{
    if (poolInterface == nullptr)
        return false;
    // The slot goes to the interface unclamped, so a bad one is not redirected to another slot.
    const bool ok = poolInterface->saveTrackSoundToPool (track, poolSlot);
    if (ok)
        reserve (poolSlot);
    // The new listing is requested after the reservation is in place, and also when the save
    // failed.
    poolInterface->updateSoundPoolAsync();
    return ok;
}

bool SoundPool::loadToTrack (int track, int poolSlot)
{
    return poolInterface != nullptr && poolInterface->loadPoolSoundToTrack (track, poolSlot);
}

bool SoundPool::clearSlot (int poolSlot)
{
    if (poolInterface == nullptr)
        return false;
    const bool ok = poolInterface->removePoolSound (poolSlot);
    // A listing that shows an empty slot does not lift a reservation, so the clear has to do it.
    if (ok)
        release (poolSlot);
    poolInterface->updateSoundPoolAsync();
    return ok;
}
