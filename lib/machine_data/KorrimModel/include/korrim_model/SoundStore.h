#pragma once
// Client-side copies of the instrument's sound pool, sound library, sample directory listing and
// total-recall state.

#include "korrim_storage/KorrimStorageRecords.h"
#include "korrim_model/StorageInterfaces.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <array>
#include <unordered_map>
#include <vector>

namespace Korrim
{
class SoundPoolCommon : public SafeChangeBroadcaster
{
public:
    juce::CriticalSection lock;
};
} // namespace Korrim

/** The project's 128 pool slots. */
class SoundPool : public Korrim::SoundPoolCommon
{
public:
    struct Entry
    {
        bool used = false;
        bool flag = false;
        int slot = -1;
        juce::String name;
        int value = 0;
    };
    static constexpr int numEntries = 128;

    explicit SoundPool (MachineSoundPoolIfc* poolInterface);

    void setEntries (const std::vector<Entry>& list);
    std::vector<Entry> getEntries() const;
    /** True once a listing from the instrument has been stored; before that every entry reads empty. */
    bool isListingRead() const;
    Entry getEntry (int slot) const;

    /** The editor's pool actions; saving and clearing refresh the listing. A slot saved into counts
        as taken (isReserved) until the next listing arrives, so a second quick save picks another. */
    bool saveTrackSound (int track, int poolSlot);
    bool isReserved (int poolSlot) const;
    bool loadToTrack (int track, int poolSlot);
    bool clearSlot (int poolSlot);

    MachineSoundPoolIfc* const poolInterface;

private:
    std::vector<Entry> entries;
    bool listingRead = false;
    std::vector<bool> reserved = std::vector<bool> (numEntries, false);
};

namespace Korrim
{
/** Entries of one pool or bank listing in host order (as the handlers build them). */
SoundPool::Entry makeListingEntry (const TlAsyncListingEntry& e);

/** The instrument's sound library: 4096 positions in 16 banks of 256. */
class SoundLibrary : public SafeChangeBroadcaster
{
public:
    struct Entry
    {
        bool used = false;
        bool flag = false;
        int position = 0;
        int slot = -1;
        juce::String name;
        int value = 0;
    };
    static constexpr int numEntries = 4096;

    explicit SoundLibrary (MachineSoundLibraryIfc* libraryInterface);

    std::vector<Entry> getEntries() const;
    Entry getEntry (int position) const;
    /** Stores a bank listing's entries at the positions they name; the banks they fall in count as read. */
    void setBankEntries (const TlAsyncSoundBankListing& listing);
    /** True once a listing of the bank (0..15) has been stored; false for any other bank. */
    bool isBankRead (int bank) const;
    static constexpr int numBanks = 16;

    /** A position saved into counts as taken (isReserved) until its bank's next listing arrives. */
    bool saveTrackSound (int track, int position);
    bool isReserved (int position) const;
    bool clearSlot (int position);

    juce::CriticalSection lock;
    MachineSoundLibraryIfc* const libraryInterface;

private:
    std::vector<Entry> entries;
    std::array<bool, numBanks> bankRead {};
    std::vector<bool> reserved = std::vector<bool> (numEntries, false);
};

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

/** The instrument's total-recall state byte, session identifier and last project image. */
class TotalRecallState
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTotalRecallActiveChanged() = 0;
        virtual void onTotalRecallSessionIdChanged() = 0;
        virtual void onTotalRecallProjectDataChanged() = 0;
        /** The project image could not be read (empty or failed). */
        virtual void onTotalRecallProjectDataFailed() {}
    };

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    uint8_t getState() const;
    uint32_t getSessionId() const;
    juce::MemoryBlock getProjectData() const;

    void setState (uint8_t newState);
    void setSessionId (uint32_t newSessionId);
    void setProjectData (const juce::MemoryBlock& data);
    void projectDataFailed();

    juce::CriticalSection lock;

private:
    template <typename F>
    void callListeners (F&& f);

    uint8_t state = 0;
    uint32_t sessionId = 0;
    juce::MemoryBlock projectData;
    juce::Array<Listener*> listeners;
};

/** Converts the four header words of a sample record from device order. */
void byteSwapSampleInfoHeader (const uint32_t* source, uint32_t* destination);

/** A sample or file name of a file-info record: at most its length byte, up to the first NUL. */
juce::String fileInfoName (const TlAsyncSampleFsFileInfo& info);
} // namespace Korrim
