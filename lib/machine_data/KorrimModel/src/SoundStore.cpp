#include "korrim_model/SoundStore.h"

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageDecoder.h"

#include "machine_data/DeviceString.h"

namespace Korrim
{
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
