#pragma once
// Saving a track's sound into the project sound pool or the Vaultbay library, and loading one back:
// the choice of the free entry, the notices that tell the user, and the load menu by bank.

#include "gui_shared/tables/SoundBrowserModel.h"
#include "machine_data/MachineDataObject.h"
#include "machine_data/SoundLibrary.h"
#include "machine_data/SoundPool.h"
#include "zandorix/Notification.h"
#include "zandorix/NotificationManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace SoundSaving
{
/** "Sound saved to Sound Pool position 000 - NAME"; the slot is counted from firstNumber. */
juce::String poolSavedText (int slot, const juce::String& name, int firstNumber = 0);
/** "Sound saved to Vaultbay Library position B:001 - NAME"; the place in the bank is counted from
    firstNumber. */
juce::String librarySavedText (int position, const juce::String& name, int firstNumber = 0);
extern const char* const poolFullText;
extern const char* const libraryFullText;
/** A save whose command did not reach the instrument. */
juce::String poolFailedText (int slot, int firstNumber = 0);
juce::String libraryFailedText (int position, int firstNumber = 0);
/** Shown while a save waits for its listing, and when it gives up after listingWaitMs. */
extern const char* const poolWaitText;
extern const char* const libraryWaitText;
extern const char* const poolNotReadText;
extern const char* const libraryNotReadText;
constexpr juce::int64 listingWaitMs = 5000;
/** A footer notice with a Close button, shown for three seconds on the clock below. */
std::shared_ptr<Notification> makeNotice (const juce::String& message, Notification::Type type);

/** The load menu's item text for a library position and name ("12. Empty" for a nameless one). */
juce::String loadItemText (int position, const juce::String& name);
/** The load menu for a track: one sub-menu "A", "B", ... per bank of the library's numBanks that
    holds a sound fitting the track; item id = position + 1. */
juce::PopupMenu buildLoadMenu (const std::vector<SoundLibrary::Entry>& entries, int track, int numBanks, const SoundBrowserModel& model);
/** The library menu by bank and group: a sub-menu "A", "B", ... per bank of numBanks, in each the
    groups "1 - 32" ... "225 - 256" holding items "n - NAME" ("n - Empty" for a nameless position),
    id = position + 1. Groups without items are left out; namedOnly leaves out nameless positions
    and the banks left without items. */
juce::PopupMenu buildBankMenu (const std::vector<SoundLibrary::Entry>& entries, int numBanks, bool namedOnly = false);

struct SaveAttempt
{
    bool waiting = false; // the listing the choice needs is not read yet
    bool nothing = false; // no save possible at all (no name): say nothing
    juce::String message;
    Notification::Type type = Notification::Type::Info;
};

/** One try at saving a track's sound into the first free pool slot or library position. A slot
    saved into a moment ago counts as taken until the listing is read again. While the listing is
    not read the result is `waiting`, and a read of it is asked for unless it was the last asked
    (lastAskedRead: 0 for the pool, the bank for the library, -1 for none). The texts count slots
    and places in a bank from firstNumber. */
SaveAttempt attemptSave (MachineDataObject& sound, int track, SoundPool& pool, SoundLibrary& library, bool toPool, int& lastAskedRead,
                         int firstNumber = 0);

/** A save that waits for its listing: its notice says so, and the save is tried again on each of the
    notice's ticks and whenever the owner learns that a listing arrived (settle). It gives up after
    listingWaitMs. Message thread only. */
class PendingSave
{
public:
    using Attempt = std::function<SaveAttempt (int& lastAskedRead)>;
    /** The manager the notices go to; null once its owner has gone. */
    using Manager = std::function<NotificationManager*()>;

    /** Tries once: done at once (the result's notice shown) or waiting behind a notice. */
    static std::shared_ptr<PendingSave> start (bool toPool, Attempt attempt, Manager manager);

    /** Tries again; true once the save has ended (saved, refused, or given up). From the notice's
        own tick the result is posted, since the manager is walking its list. */
    bool settle (bool fromNoticeTick = false);
    bool isFinished() const { return finished; }

    const bool toPool;

private:
    PendingSave (bool toPool, Attempt attempt, Manager manager);
    void show (const std::shared_ptr<Notification>& note, bool posted);

    Attempt attempt;
    Manager manager;
    juce::int64 started = 0;
    int lastAskedRead = -1;
    bool finished = false;
    std::weak_ptr<Notification> notice;
};

using Clock = juce::int64 (*)();
/** Replaces the clock the save notifications time out on (tests); nullptr restores the system clock. */
void setClockForTesting (Clock clock);
juce::int64 now();
} // namespace SoundSaving
