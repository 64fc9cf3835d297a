#pragma once
// The storage actions that the pool, library and sample objects forward to the device interface
// (the pool's and the library's are every instrument's).

#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"

#include <cstdint>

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

using ::MachineSoundLibraryIfc;
} // namespace Korrim
