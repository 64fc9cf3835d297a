/*
 * Mirrors the instrument's sound library as one flat list of entries divided into banks. Saving or
 * clearing goes out through the library interface, which is then asked to list the affected bank
 * again; listings come back through setBankEntries. A position just saved into stays reserved
 * until a listing shows a sound there. One lock guards entries, bank state and reservations, and
 * it is not held during interface calls.
 */
#include "machine_data/SoundLibrary.h"

#include "machine_data/SoundPool.h"

#include <algorithm>

SoundLibrary::SoundLibrary (MachineSoundLibraryIfc* libraryInterfaceToUse, int banks, PastEnd pastEndRule)
    : libraryInterface (libraryInterfaceToUse),
      numBanks (std::max (1, banks)),
      pastEnd (pastEndRule),
      entries (static_cast<size_t> (getNumEntries())),
      bankRead (static_cast<size_t> (numBanks), false),
      bankStamp (static_cast<size_t> (numBanks), 0),
      reserved (static_cast<size_t> (getNumEntries()), false)
{
    for (int i = 0; i < getNumEntries(); ++i)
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
    return entries[static_cast<size_t> (juce::jlimit (0, getNumEntries() - 1, position))];
}

// Builds the entries before taking the lock, then stores them bank by bank, skipping banks that
// already hold a newer listing.
void SoundLibrary::setBankEntries (const TlAsyncSoundBankListing& listing)
{
    const int numEntries = getNumEntries();
    std::vector<Entry> built;
    built.reserve (bankSize);
    std::vector<bool> named (static_cast<size_t> (numBanks), false);
    for (const auto& e : listing.entries)
    {
        // Only a position the instrument can have says which bank the listing is of.
        if (e.position < numEntries)
            named[static_cast<size_t> (e.position / bankSize)] = true;
        else if (pastEnd == PastEnd::drop)
            continue;
        const auto common = makeListingEntry (e);
        Entry entry;
        entry.used = common.used;
        entry.flag = common.flag;
        entry.slot = common.slot;
        entry.name = common.name;
        entry.value = common.value;
        // Unless past-end entries are dropped, they land on the last position: with 256 entries,
        // 300 becomes 255. Such an entry does not mark the last bank as read.
        entry.position = std::min<int> (e.position, numEntries - 1);
        built.push_back (std::move (entry));
    }
    const auto stamp = MachineReportOrder::current();
    const juce::ScopedLock sl (lock);
    // A listing job may run after a newer listing of the same bank was stored.
    std::vector<bool> stale (static_cast<size_t> (numBanks), false);
    // With a stored stamp of 7, a listing stamped 5 is stale, while another stamped 7 is still
    // accepted.
    for (size_t b = 0; b < named.size(); ++b)
        stale[b] = named[b] && stamp < bankStamp[b];
    for (auto& e : built)
        if (!stale[static_cast<size_t> (e.position / bankSize)])
            entries[static_cast<size_t> (e.position)] = e;
    for (size_t b = 0; b < named.size(); ++b)
    {
        if (!named[b] || stale[b])
            continue;
        bankRead[b] = true;
        bankStamp[b] = stamp;
        // As the pool's: only a listing that shows the sound frees a position saved into.
        for (size_t i = b * bankSize; i < (b + 1) * bankSize; ++i)
            if (reserved[i] && isTaken (entries[i].used, entries[i].flag, entries[i].name))
                reserved[i] = false;
    }
    // JUCE delivers this message asynchronously, so listeners do not run inside the lock.
    sendChangeMessage();
}

bool SoundLibrary::isBankRead (int bank) const
{
    // An unknown bank counts as unread; it is not clamped as positions are in getEntry.
    if (bank < 0 || bank >= numBanks)
        return false;
    const juce::ScopedLock sl (lock);
    return bankRead[static_cast<size_t> (bank)];
}

bool SoundLibrary::saveTrackSound (int track, int position)
{
    if (libraryInterface == nullptr)
        return false;
    // Out-of-range positions are clamped, so -3 saves into position 0.
    position = juce::jlimit (0, getNumEntries() - 1, position);
    const bool ok = libraryInterface->saveTrackSoundToLibrary (track, position);
    if (ok)
    {
        const juce::ScopedLock sl (lock);
        reserved[static_cast<size_t> (position)] = true;
    }
    // Requested after a failed save too. The reservation is set first, so the listing this brings
    // can find it and lift it.
    libraryInterface->updateSoundLibraryBankAsync (position / bankSize);
    return ok;
}

bool SoundLibrary::isReserved (int position) const
{
    const juce::ScopedLock sl (lock);
    return position >= 0 && position < getNumEntries() && reserved[static_cast<size_t> (position)];
}

bool SoundLibrary::clearSlot (int position)
{
    if (libraryInterface == nullptr)
        return false;
    position = juce::jlimit (0, getNumEntries() - 1, position);
    const bool ok = libraryInterface->removeLibrarySound (position);
    if (ok)
    {
        const juce::ScopedLock sl (lock);
        // Lifted here because a listing that shows the position empty would leave the reservation
        // standing.
        reserved[static_cast<size_t> (position)] = false;
    }
    libraryInterface->updateSoundLibraryBankAsync (position / bankSize);
    return ok;
}
