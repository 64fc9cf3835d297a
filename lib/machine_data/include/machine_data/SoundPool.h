#pragma once
// The client-side copy of an instrument's sound pool: its listing (entries by slot) and the pool
// actions the editor asks of the device interface.

#include "machine_data/MachineReportOrder.h"
#include "storage_common/ListingRecords.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <vector>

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

/** The listing half of a pool: 128 entries, stored under the lock; a change is broadcast. */
class SoundPoolCommon : public SafeChangeBroadcaster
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

    SoundPoolCommon();

    /** Takes the first entries of the list (at most 128); the rest stay as they are. A list from a
        report older than the one the entries last came from is dropped: listing jobs may run in
        another order than their answers arrived. */
    void setEntries (const std::vector<Entry>& list);
    /** Takes every entry of a listing from the instrument. */
    void setListing (const TlAsyncSoundPoolListing& listing);
    std::vector<Entry> getEntries() const;
    /** True once a listing from the instrument has been stored; before that every entry reads empty. */
    bool isListingRead() const;
    /** The entry of a slot; a slot outside 0 to 127 reads the nearest one. */
    Entry getEntry (int slot) const;
    /** A slot saved into counts as taken until a listing shows a sound in it (an older listing,
        answered before the save arrived, does not free it) or it is cleared; so a second quick save
        picks another. */
    bool isReserved (int slot) const;
    void reserve (int slot);
    void release (int slot);

    juce::CriticalSection lock;

private:
    std::vector<Entry> entries;
    bool listingRead = false;
    MachineReportOrder::Stamp listingStamp = 0;
    std::vector<bool> reserved = std::vector<bool> (numEntries, false);
};

/** The project's 128 pool slots with the editor's pool actions. */
class SoundPool : public SoundPoolCommon
{
public:
    explicit SoundPool (MachineSoundPoolIfc* poolInterface);

    /** Saving and clearing refresh the listing; a slot saved into is reserved until then. */
    bool saveTrackSound (int track, int poolSlot);
    bool loadToTrack (int track, int poolSlot);
    bool clearSlot (int poolSlot);

    MachineSoundPoolIfc* const poolInterface;
};

/** Whether a listing entry holds a sound: a used slot, a set flag or a name. */
bool isTaken (bool used, bool flag, const juce::String& name);

/** One entry of a pool or bank listing in host order (as the listing handlers build them). */
SoundPoolCommon::Entry makeListingEntry (const TlAsyncListingEntry& e);
