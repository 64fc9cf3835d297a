#pragma once
// The client-side copy of an instrument's sound library: banks of 256 positions, filled bank by
// bank from the instrument's bank listings, and the library actions of the device interface.

#include "machine_data/MachineReportOrder.h"
#include "storage_common/ListingRecords.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Sound library actions, shared by the device interfaces of all instruments. */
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
    static constexpr int bankSize = 256;

    /** What a listing entry whose position lies past the library's end becomes. */
    enum class PastEnd
    {
        placeAtLast, // stored at the last position (the drum machine's library)
        drop,
    };

    /** A library of `numBanks` banks (at least one). */
    explicit SoundLibrary (MachineSoundLibraryIfc* libraryInterface, int numBanks = 16, PastEnd pastEnd = PastEnd::placeAtLast);

    int getNumBanks() const { return numBanks; }
    int getNumEntries() const { return numBanks * bankSize; }

    std::vector<Entry> getEntries() const;
    /** The entry of a position; a position outside the library reads the nearest one. */
    Entry getEntry (int position) const;
    /** Stores a bank listing's entries at the positions they name; the banks they fall in count as
        read. The entries of a bank whose last listing came from a newer report are dropped. */
    void setBankEntries (const TlAsyncSoundBankListing& listing);
    /** True once a listing of the bank has been stored; false for a bank outside the library. */
    bool isBankRead (int bank) const;

    /** A position saved into counts as taken (isReserved) until a listing of its bank shows a sound
        there, or it is cleared. */
    bool saveTrackSound (int track, int position);
    bool isReserved (int position) const;
    bool clearSlot (int position);

    juce::CriticalSection lock;
    MachineSoundLibraryIfc* const libraryInterface;

private:
    const int numBanks;
    const PastEnd pastEnd;
    std::vector<Entry> entries;
    std::vector<bool> bankRead;
    std::vector<MachineReportOrder::Stamp> bankStamp;
    std::vector<bool> reserved;
};
