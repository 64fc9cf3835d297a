#pragma once

#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/DeviceModelIfc.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"

#include <cstdint>

/** The storage commands of an instrument with sound tracks, a sound pool, a sound library and kit
    slots, sent on the IO processor's request channel: pair and header-only packets, and the
    total-recall request. Each checks its arguments against the instrument's counts first: one out
    of range is refused (logged, false, nothing sent). False without a connection. A device
    interface derives from it. */
class StorageCommands : public MachineSoundPoolIfc, public MachineSoundLibraryIfc
{
public:
    struct Counts
    {
        int tracks;
        int poolSlots;
        int libraryPositions;
        int kitSlots;
    };

    bool saveTrackSoundToPool (int track, int poolSlot) override;
    bool loadPoolSoundToTrack (int track, int poolSlot) override;
    bool removePoolSound (int poolSlot) override;
    bool saveTrackSoundToLibrary (int track, int position) override;
    bool loadLibrarySoundToTrack (int track, int position) override;
    bool copyPoolSoundToLibrary (int poolSlot, int position) override;
    bool copyLibrarySoundToPool (int position, int poolSlot) override;
    bool removeLibrarySound (int position) override;

    // Kit commands: header-only packets of data type 13, a slot as argument.
    bool reloadKit();
    bool saveKit();
    bool clearKit();
    bool loadKit (int slot);
    bool saveKitToSlot (int slot);

protected:
    /** refusal: how a refused command's log line begins. */
    StorageCommands (AsyncIoProcessor* io, Counts counts, const char* refusal);

    bool validTrack (int track) const { return track >= 0 && track < counts.tracks; }
    bool validPoolSlot (int slot) const { return slot >= 0 && slot < counts.poolSlots; }
    bool validPosition (int position) const { return position >= 0 && position < counts.libraryPositions; }
    bool validKitSlot (int slot) const { return slot >= 0 && slot < counts.kitSlots; }
    /** Logs the refused command and its arguments; false. */
    bool refuse (const char* what, int a, int b = 0) const;

    bool sendPair (uint8_t command, uint8_t dataType, uint32_t first, uint32_t second) const;
    bool sendHeaderOnly (uint8_t command, uint8_t dataType, uint16_t argument) const;

    /** The request's code and its value (big-endian), as the total-recall request command. */
    bool sendTotalRecallRequest (const TotalRecallRequest& request) const;

private:
    AsyncIoProcessor* const io;
    const Counts counts;
    const char* const refusal;
};
