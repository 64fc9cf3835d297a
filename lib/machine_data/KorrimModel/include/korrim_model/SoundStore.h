#pragma once
// Client-side copies of the drum machine's sample directory listing; its sound pool, sound library
// and total-recall state are those of every instrument.

#include "korrim_storage/KorrimStorageRecords.h"
#include "korrim_model/StorageInterfaces.h"

#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "machine_data/TotalRecallState.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

namespace Korrim
{
using ::SoundPoolCommon;
using ::SoundLibrary;
using ::makeListingEntry;
using ::TotalRecallState;

/** The drum machine's library: 4096 positions in 16 banks of 256. */
constexpr int numLibraryBanks = 16;
constexpr int numLibraryEntries = numLibraryBanks * SoundLibrary::bankSize;

/** Names of sample file-system entries by identifier. */
class SampleFileSystemNameCache : public SafeChangeBroadcaster
{
public:
    void setName (uint32_t id, const juce::String& name);
    /** The name and true, or "<wait>" and false. */
    bool getName (uint32_t id, juce::String& out) const;
    bool contains (uint32_t id) const;

    juce::CriticalSection lock;

private:
    std::unordered_map<uint32_t, juce::String> names;
};

/** The listing of one directory of the instrument's sample storage. */
class SampleFileSystem : public SafeChangeBroadcaster
{
public:
    static constexpr uint32_t rootDirectory = 2;

    struct Entry
    {
        SampleFileSystemNameCache* nameCache = nullptr;
        uint32_t id = 0;
        uint32_t fileHash = 0;
        uint32_t fileSize = 0;
        uint32_t reserved = 0;
        bool isDirectory = false;
        bool isParent = false;

        juce::String getName() const
        {
            juce::String name;
            if (nameCache != nullptr)
                nameCache->getName (id, name);
            return name;
        }
    };

    explicit SampleFileSystem (MachineSampleFileSystemIfc* fileSystemInterface);

    /** Replaces the listing; returns the identifiers whose names are not cached yet (to be fetched). */
    std::vector<uint32_t> setDirectoryListing (const TlAsyncSampleFsDirListing& listing);
    /** Enters a received file name (file-name record) into the cache. */
    void setFileName (const TlAsyncSampleFsFileInfo& info);

    std::vector<Entry> getEntries() const;
    /** Empties the listing and asks for the listing of a directory. */
    void enterDirectory (uint32_t directoryId);

    bool loadSampleToSlot (int slot, uint32_t fileHash, uint32_t fileSize);
    bool startSamplePreview (uint32_t fileHash, uint32_t fileSize, uint8_t track);
    bool stopSamplePreview();

    SampleFileSystemNameCache& getNameCache() { return nameCache; }

    juce::CriticalSection lock;
    MachineSampleFileSystemIfc* const fileSystemInterface;

private:
    SampleFileSystemNameCache nameCache;
    std::vector<Entry> entries;
};

/** Converts the four header words of a sample record from device order. */
void byteSwapSampleInfoHeader (const uint32_t* source, uint32_t* destination);

/** A sample or file name of a file-info record: at most its length byte, up to the first NUL. */
juce::String fileInfoName (const TlAsyncSampleFsFileInfo& info);
} // namespace Korrim
