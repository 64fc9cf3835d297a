#include "machine_data/SoundPool.h"

#include "machine_data/DeviceString.h"
#include "machine_data/RecordHelpers.h"

SoundPoolCommon::Entry makeListingEntry (const TlAsyncListingEntry& e)
{
    SoundPoolCommon::Entry out;
    out.used = e.slot != 0xFF;
    out.flag = e.flag != 0;
    out.slot = e.slot;
    out.name = DeviceString::fromDevice (nameFieldText (e.name));
    out.value = static_cast<int> (e.value);
    return out;
}

//==============================================================================
SoundPoolCommon::SoundPoolCommon() : entries (static_cast<size_t> (numEntries)) {}

void SoundPoolCommon::setEntries (const std::vector<Entry>& list)
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < list.size() && i < entries.size(); ++i)
        entries[i] = list[i];
    listingRead = true;
    sendChangeMessage();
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
    const bool ok = poolInterface->saveTrackSoundToPool (track, poolSlot);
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
    poolInterface->updateSoundPoolAsync();
    return ok;
}
