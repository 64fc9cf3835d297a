#include "korrim_model/SoundStore.h"

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageDecoder.h"

#include "machine_data/DeviceString.h"

#include <algorithm>

namespace Korrim
{
SoundPool::Entry makeListingEntry (const TlAsyncListingEntry& e)
{
    SoundPool::Entry out;
    out.used = e.slot != 0xFF;
    out.flag = e.flag != 0;
    out.slot = e.slot;
    out.name = DeviceString::fromDevice (nameFieldText (e.name));
    out.value = static_cast<int> (e.value);
    return out;
}
} // namespace Korrim

//==============================================================================
SoundPool::SoundPool (MachineSoundPoolIfc* poolInterfaceToUse)
    : poolInterface (poolInterfaceToUse), entries (static_cast<size_t> (numEntries))
{
}

void SoundPool::setEntries (const std::vector<Entry>& list)
{
    const juce::ScopedLock sl (lock);
    for (size_t i = 0; i < list.size() && i < entries.size(); ++i)
        entries[i] = list[i];
    listingRead = true;
    reserved.assign (reserved.size(), false);
    sendChangeMessage();
}

bool SoundPool::isListingRead() const
{
    const juce::ScopedLock sl (lock);
    return listingRead;
}

std::vector<SoundPool::Entry> SoundPool::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

SoundPool::Entry SoundPool::getEntry (int slot) const
{
    const juce::ScopedLock sl (lock);
    return entries[static_cast<size_t> (juce::jlimit (0, numEntries - 1, slot))];
}

bool SoundPool::saveTrackSound (int track, int poolSlot)
{
    if (poolInterface == nullptr)
        return false;
    const bool ok = poolInterface->saveTrackSoundToPool (track, poolSlot);
    if (ok && poolSlot >= 0 && poolSlot < numEntries)
    {
        const juce::ScopedLock sl (lock);
        reserved[static_cast<size_t> (poolSlot)] = true;
    }
    poolInterface->updateSoundPoolAsync();
    return ok;
}

bool SoundPool::isReserved (int poolSlot) const
{
    const juce::ScopedLock sl (lock);
    return poolSlot >= 0 && poolSlot < numEntries && reserved[static_cast<size_t> (poolSlot)];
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

namespace Korrim
{
//==============================================================================
SoundLibrary::SoundLibrary (MachineSoundLibraryIfc* libraryInterfaceToUse)
    : libraryInterface (libraryInterfaceToUse), entries (static_cast<size_t> (numEntries))
{
    for (int i = 0; i < numEntries; ++i)
        entries[static_cast<size_t> (i)].position = i;
}

std::vector<SoundLibrary::Entry> SoundLibrary::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

SoundLibrary::Entry SoundLibrary::getEntry (int position) const
{
    const juce::ScopedLock sl (lock);
    return entries[static_cast<size_t> (juce::jlimit (0, numEntries - 1, position))];
}

void SoundLibrary::setBankEntries (const TlAsyncSoundBankListing& listing)
{
    std::vector<Entry> built;
    built.reserve (256);
    std::array<bool, numBanks> named {};
    for (const auto& e : listing.entries)
    {
        // Only a position the instrument can have says which bank the listing is of.
        if (e.position < numEntries)
            named[static_cast<size_t> (e.position / 256)] = true;
        const auto common = makeListingEntry (e);
        Entry entry;
        entry.used = common.used;
        entry.flag = common.flag;
        entry.slot = common.slot;
        entry.name = common.name;
        entry.value = common.value;
        entry.position = std::min<int> (e.position, numEntries - 1);
        built.push_back (std::move (entry));
    }
    const juce::ScopedLock sl (lock);
    for (auto& e : built)
        entries[static_cast<size_t> (e.position)] = e;
    for (size_t b = 0; b < named.size(); ++b)
    {
        bankRead[b] = bankRead[b] || named[b];
        if (named[b])
            std::fill (reserved.begin() + long (b * 256), reserved.begin() + long ((b + 1) * 256), false);
    }
    sendChangeMessage();
}

bool SoundLibrary::isBankRead (int bank) const
{
    if (bank < 0 || bank >= numBanks)
        return false;
    const juce::ScopedLock sl (lock);
    return bankRead[static_cast<size_t> (bank)];
}

bool SoundLibrary::saveTrackSound (int track, int position)
{
    if (libraryInterface == nullptr)
        return false;
    position = juce::jlimit (0, numEntries - 1, position);
    const bool ok = libraryInterface->saveTrackSoundToLibrary (track, position);
    if (ok)
    {
        const juce::ScopedLock sl (lock);
        reserved[static_cast<size_t> (position)] = true;
    }
    libraryInterface->updateSoundLibraryBankAsync (position / 256);
    return ok;
}

bool SoundLibrary::isReserved (int position) const
{
    const juce::ScopedLock sl (lock);
    return position >= 0 && position < numEntries && reserved[static_cast<size_t> (position)];
}

bool SoundLibrary::clearSlot (int position)
{
    if (libraryInterface == nullptr)
        return false;
    position = juce::jlimit (0, numEntries - 1, position);
    const bool ok = libraryInterface->removeLibrarySound (position);
    libraryInterface->updateSoundLibraryBankAsync (position / 256);
    return ok;
}

//==============================================================================
void SampleFileSystemNameCache::setName (uint32_t id, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    names[id] = name;
    sendChangeMessage();
}

bool SampleFileSystemNameCache::getName (uint32_t id, juce::String& out) const
{
    const juce::ScopedLock sl (lock);
    if (auto it = names.find (id); it != names.end())
    {
        out = it->second;
        return true;
    }
    out = "<wait>";
    return false;
}

bool SampleFileSystemNameCache::contains (uint32_t id) const
{
    const juce::ScopedLock sl (lock);
    return names.count (id) != 0;
}

//==============================================================================
SampleFileSystem::SampleFileSystem (MachineSampleFileSystemIfc* fileSystemInterfaceToUse) : fileSystemInterface (fileSystemInterfaceToUse)
{
}

std::vector<uint32_t> SampleFileSystem::setDirectoryListing (const TlAsyncSampleFsDirListing& listing)
{
    std::vector<uint32_t> missing;
    const juce::ScopedLock sl (lock);
    entries.clear();
    const uint32_t directory = listing.header[0];
    // A full listing (512 entries) is as valid as a shorter one.
    const int count = sampleFsDirEntryCount (listing);
    for (int i = 0; i < count; ++i)
    {
        const auto& e = listing.entries[i];
        const uint32_t id = e.words[0];
        const uint8_t kind = e.bytes[0];
        if (!(directory == rootDirectory && kind == 2))
        {
            Entry entry;
            entry.nameCache = &nameCache;
            entry.id = (id == 0 || id == 0xFFFFFFFFu) ? rootDirectory : id;
            entry.fileHash = e.words[1];
            entry.fileSize = e.words[2];
            entry.reserved = e.words[3];
            entry.isDirectory = kind != 0;
            entry.isParent = kind == 2;
            entries.push_back (entry);
        }
        if (!nameCache.contains (id))
            missing.push_back (id);
    }
    sendChangeMessage();
    return missing;
}

void SampleFileSystem::setFileName (const TlAsyncSampleFsFileInfo& info)
{
    const auto name = fileInfoName (info);
    const juce::ScopedLock sl (lock);
    nameCache.setName (info.header[0], name);
    sendChangeMessage();
}

std::vector<SampleFileSystem::Entry> SampleFileSystem::getEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries;
}

void SampleFileSystem::enterDirectory (uint32_t directoryId)
{
    const juce::ScopedLock sl (lock);
    entries.clear();
    if (fileSystemInterface != nullptr)
        fileSystemInterface->updateSampleDirListingAsync (directoryId);
}

bool SampleFileSystem::loadSampleToSlot (int slot, uint32_t fileHash, uint32_t fileSize)
{
    const juce::ScopedLock sl (lock);
    return fileSystemInterface != nullptr && fileSystemInterface->loadSampleToSlot (slot, fileHash, fileSize);
}

bool SampleFileSystem::startSamplePreview (uint32_t fileHash, uint32_t fileSize, uint8_t track)
{
    const juce::ScopedLock sl (lock);
    return fileSystemInterface != nullptr && fileSystemInterface->startSamplePreview (fileHash, fileSize, track);
}

bool SampleFileSystem::stopSamplePreview()
{
    const juce::ScopedLock sl (lock);
    return fileSystemInterface != nullptr && fileSystemInterface->stopSamplePreview();
}

//==============================================================================
void TotalRecallState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

void TotalRecallState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    listeners.removeFirstMatchingValue (listener);
}

uint8_t TotalRecallState::getState() const
{
    const juce::ScopedLock sl (lock);
    return state;
}

uint32_t TotalRecallState::getSessionId() const
{
    const juce::ScopedLock sl (lock);
    return sessionId;
}

juce::MemoryBlock TotalRecallState::getProjectData() const
{
    const juce::ScopedLock sl (lock);
    return projectData;
}

template <typename F>
void TotalRecallState::callListeners (F&& f)
{
    // Last to first, re-checking the count before each call: a listener may remove itself.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            continue;
        if (auto* l = listeners.getUnchecked (i))
            f (*l);
    }
}

void TotalRecallState::setState (uint8_t newState)
{
    const juce::ScopedLock sl (lock);
    state = newState;
    callListeners ([] (Listener& l) { l.onTotalRecallActiveChanged(); });
}

void TotalRecallState::setSessionId (uint32_t newSessionId)
{
    const juce::ScopedLock sl (lock);
    sessionId = newSessionId;
    callListeners ([] (Listener& l) { l.onTotalRecallSessionIdChanged(); });
}

void TotalRecallState::setProjectData (const juce::MemoryBlock& data)
{
    const juce::ScopedLock sl (lock);
    projectData = data;
    callListeners ([] (Listener& l) { l.onTotalRecallProjectDataChanged(); });
}

void TotalRecallState::projectDataFailed()
{
    const juce::ScopedLock sl (lock);
    callListeners ([] (Listener& l) { l.onTotalRecallProjectDataFailed(); });
}

//==============================================================================
void byteSwapSampleInfoHeader (const uint32_t* source, uint32_t* destination)
{
    for (int i = 0; i < 4; ++i)
        destination[i] = juce::ByteOrder::swap (source[i]);
}

juce::String fileInfoName (const TlAsyncSampleFsFileInfo& info)
{
    // Byte 16 is the name's length, the name's 256 bytes follow from byte 17.
    const auto* raw = reinterpret_cast<const uint8_t*> (&info);
    const size_t length = raw[16];
    const char* name = reinterpret_cast<const char*> (raw + 17);
    size_t n = 0;
    while (n < 256 && name[n] != 0)
        ++n;
    n = std::min (n, length);
    return DeviceString::fromDevice (std::string (name, n));
}
} // namespace Korrim
