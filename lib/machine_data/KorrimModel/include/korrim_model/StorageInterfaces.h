#pragma once
// The storage actions that the pool, library and sample objects forward to the device interface.

#include <cstdint>

/** Sound pool actions, shared by the device interfaces of all instruments. */
class MachineSoundPoolIfc
{
public:
    virtual ~MachineSoundPoolIfc() = default;
    virtual bool saveTrackSoundToPool (int track, int poolSlot) = 0;
    virtual bool loadPoolSoundToTrack (int track, int poolSlot) = 0;
    virtual bool removePoolSound (int poolSlot) = 0;
    virtual void updateSoundPoolAsync() = 0;
};

namespace Korrim
{
class MachineSampleFileSystemIfc
{
public:
    virtual ~MachineSampleFileSystemIfc() = default;
    virtual bool loadSampleToSlot (int slot, uint32_t fileHash, uint32_t fileSize) = 0;
    virtual bool removeSampleFromSlot (int slot) = 0;
    virtual bool startSamplePreview (uint32_t fileHash, uint32_t fileSize, uint8_t track) = 0;
    virtual bool stopSamplePreview() = 0;
    virtual void updateSampleDirListingAsync (uint32_t directoryId) = 0;
};

class MachineSoundLibraryIfc
{
public:
    virtual ~MachineSoundLibraryIfc() = default;
    virtual bool saveTrackSoundToLibrary (int track, int position) = 0;
    virtual bool loadLibrarySoundToTrack (int track, int position) = 0;
    virtual bool copyPoolSoundToLibrary (int poolSlot, int position) = 0;
    virtual bool copyLibrarySoundToPool (int position, int poolSlot) = 0;
    virtual bool removeLibrarySound (int position) = 0;
    virtual void updateSoundLibraryBankAsync (int bank) = 0;
};
} // namespace Korrim
