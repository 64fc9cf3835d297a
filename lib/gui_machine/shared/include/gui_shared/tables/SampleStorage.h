#pragma once
// The seam between the sample tables and a device model: the project's sample slots and the
// instrument's stored sample files, read and asked for without naming the model.

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** How a device's settings give a slot's sample: its record and the record's file hash and size.
    Each device model specialises it for its settings. */
template <typename SettingsType>
struct SampleSlotTraits;

/** The sample slots of a project: which stored file each slot holds, and the files' names. */
class SampleSlots
{
public:
    virtual ~SampleSlots() = default;
    /** The file of a slot; false when the slot's record has not been read. */
    virtual bool getSlotFile (int slot, uint32_t& hash, uint32_t& size) const = 0;
    /** A sample's name by its file hash; false and "<wait>" while it is not known. */
    virtual bool getSampleName (uint32_t hash, juce::String& name) const = 0;
    /** What broadcasts when slots or names change. */
    virtual std::vector<SafeChangeBroadcaster*> getChangeSources() = 0;
};

/** The sample files stored on the instrument, one folder at a time, and what can be done with them. */
class SampleFiles
{
public:
    struct File
    {
        uint32_t id = 0;
        uint32_t hash = 0;
        uint32_t size = 0;
        bool isDirectory = false;
        bool isParent = false;
        bool hasName = false;
        juce::String name;
    };

    virtual ~SampleFiles() = default;
    /** The listing of the folder shown now. */
    virtual std::vector<File> getFiles() const = 0;
    /** Empties the listing and asks for that of a folder. */
    virtual void enterDirectory (uint32_t directoryId) = 0;
    /** Loads a stored file into a slot (-1: the slot the instrument chooses). */
    virtual bool loadSampleToSlot (int slot, uint32_t hash, uint32_t size) = 0;
    virtual bool removeSampleFromSlot (int slot) = 0;
    virtual bool startSamplePreview (uint32_t hash, uint32_t size, uint8_t track) = 0;
    virtual bool stopSamplePreview() = 0;
    virtual std::vector<SafeChangeBroadcaster*> getChangeSources() = 0;
};

/** A model's settings as SampleSlots: getSampleSlotInfo (slot, record), a sampleNameCache, and
    SampleSlotTraits for the record's fields. */
template <typename Settings>
class SampleSlotsOf final : public SampleSlots
{
public:
    using Traits = SampleSlotTraits<Settings>;
    explicit SampleSlotsOf (Settings& s) : settings (s) {}

    bool getSlotFile (int slot, uint32_t& hash, uint32_t& size) const override
    {
        typename Traits::Record record {};
        if (!settings.getSampleSlotInfo (slot, record))
            return false;
        hash = Traits::hash (record);
        size = Traits::size (record);
        return true;
    }
    bool getSampleName (uint32_t hash, juce::String& name) const override { return settings.sampleNameCache.getName (hash, name); }
    std::vector<SafeChangeBroadcaster*> getChangeSources() override { return { &settings, &settings.sampleNameCache }; }

private:
    Settings& settings;
};

/** A model's sample file system as SampleFiles: entries with their name cache, the file system's
    requests, and removals through its device interface under its lock. */
template <typename FileSystem>
class SampleFilesOf final : public SampleFiles
{
public:
    explicit SampleFilesOf (FileSystem& f) : fileSystem (f) {}

    std::vector<File> getFiles() const override
    {
        std::vector<File> files;
        for (const auto& e : fileSystem.getEntries())
        {
            File f;
            f.id = e.id;
            f.hash = e.fileHash;
            f.size = e.fileSize;
            f.isDirectory = e.isDirectory;
            f.isParent = e.isParent;
            f.hasName = e.nameCache != nullptr && e.nameCache->getName (e.id, f.name);
            files.push_back (f);
        }
        return files;
    }
    void enterDirectory (uint32_t id) override { fileSystem.enterDirectory (id); }
    bool loadSampleToSlot (int slot, uint32_t hash, uint32_t size) override { return fileSystem.loadSampleToSlot (slot, hash, size); }
    bool removeSampleFromSlot (int slot) override
    {
        const juce::ScopedLock sl (fileSystem.lock);
        return fileSystem.fileSystemInterface != nullptr && fileSystem.fileSystemInterface->removeSampleFromSlot (slot);
    }
    bool startSamplePreview (uint32_t hash, uint32_t size, uint8_t track) override
    {
        return fileSystem.startSamplePreview (hash, size, track);
    }
    bool stopSamplePreview() override { return fileSystem.stopSamplePreview(); }
    std::vector<SafeChangeBroadcaster*> getChangeSources() override { return { &fileSystem, &fileSystem.getNameCache() }; }

private:
    FileSystem& fileSystem;
};
