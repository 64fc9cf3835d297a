/*
 * Saves a track's sound into the first free place of the Sound Pool or the library, tells the user
 * the outcome, and builds popup menus from library entries. attemptSave makes one try and reports
 * a result, a wait for a listing, or nothing to do. PendingSave repeats that try while a listing
 * is being read, driven both by its owner and by the timer function of the notice on screen. The
 * caller's lastAskedRead carries over between tries, so the same listing is not requested again on
 * each one. The first try runs inside start, before any waiting notice exists.
 */
#include "gui_shared/SoundSaving.h"

#include <algorithm>
#include <atomic>

namespace SoundSaving
{
namespace
{
const juce::Identifier soundNameId { "Sound_Name" };

std::atomic<Clock> clockOverride { nullptr };

bool isFree (bool used, bool flag, const juce::String& name) { return !isTaken (used, flag, name); }

} // namespace

// One try at saving, meant to be called again with the same lastAskedRead while out.waiting comes
// back true. A sound without a stored name sets out.nothing, which callers treat as finished
// without a notice. Otherwise message and type hold the outcome to show, and type is changed just
// for a failed write, so a full pool or library keeps the default type.
SaveAttempt attemptSave (MachineDataObject& sound, int track, SoundPool& pool, SoundLibrary& library, bool toPool, int& lastAskedRead,
                         int firstNumber)
{
    SaveAttempt out;
    juce::String name;
    if (!sound.getStringValue (soundNameId, name))
    {
        out.nothing = true;
        return out;
    }

    if (toPool)
    {
        if (!pool.isListingRead())
        {
            // The editor's copy is empty until read: every slot would look free. Read, then save.
            if (lastAskedRead != 0 && pool.poolInterface != nullptr)
                pool.poolInterface->updateSoundPoolAsync();
            // 0 marks the pool listing as asked for, while the library branch stores a bank number
            // here. Each wait therefore needs its own variable, or bank 0 and the pool would be
            // mistaken for each other.
            lastAskedRead = 0;
            out.waiting = true;
            return out;
        }
        int slot = -1;
        {
            // The entries and the reservations are checked under one lock. A reserved slot is
            // passed over even though its entry still looks free.
            const juce::ScopedLock sl (pool.lock);
            const auto entries = pool.getEntries();
            for (size_t i = 0; i < entries.size() && slot < 0; ++i)
                if (isFree (entries[i].used, entries[i].flag, entries[i].name) && !pool.isReserved (static_cast<int> (i)))
                    slot = static_cast<int> (i);
        }
        if (slot < 0)
            out.message = poolFullText;
        else if (pool.saveTrackSound (track, slot))
            out.message = poolSavedText (slot, name, firstNumber);
        else
        {
            out.message = poolFailedText (slot, firstNumber);
            out.type = Notification::Type::Error;
        }
        return out;
    }

    int position = -1, unreadBank = -1;
    {
        // Entries and read flags from one moment: a bank stored in between would make its
        // entries look free.
        const juce::ScopedLock sl (library.lock);
        const auto entries = library.getEntries();
        for (const auto& e : entries)
        {
            const int bank = e.position / 256;
            // An unread bank ends the search instead of being skipped, because its entries say
            // nothing about what is free. If bank 0 is read and full, the scan stops at the first
            // entry of bank 1, position 256, and asks for that bank; later tries go on bank by
            // bank.
            if (!library.isBankRead (bank))
            {
                unreadBank = bank;
                break;
            }
            if (isFree (e.used, e.flag, e.name) && !library.isReserved (e.position))
            {
                position = e.position;
                break;
            }
        }
    }
    if (unreadBank >= 0)
    {
        // The first free position may lie in a bank not read yet: read it, then save.
        if (lastAskedRead != unreadBank && library.libraryInterface != nullptr)
            library.libraryInterface->updateSoundLibraryBankAsync (unreadBank);
        // Remembered even when there is no interface to ask. A different bank number on a later
        // try triggers a new request.
        lastAskedRead = unreadBank;
        out.waiting = true;
        return out;
    }
    if (position < 0)
        out.message = libraryFullText;
    else if (library.saveTrackSound (track, position))
        out.message = librarySavedText (position, name, firstNumber);
    else
    {
        out.message = libraryFailedText (position, firstNumber);
        out.type = Notification::Type::Error;
    }
    return out;
}

const char* const poolFullText = "There is no space in the Sound Pool to save your patch! Make some room.";
const char* const libraryFullText = "There is no space in the Vaultbay to save your patch! Make some room.";

// Slots count from 0 and firstNumber shifts them for display: slot 4 with firstNumber 1 reads as
// 005.
juce::String poolSavedText (int slot, const juce::String& name, int firstNumber)
{
    return "Sound saved to Sound Pool position " + juce::String (slot + firstNumber).paddedLeft ('0', 3) + " - " + name;
}

namespace
{
// Turns a position into a bank letter and a three-digit place. Position 300 with firstNumber 1
// gives 300 / 256 = 1, so B, and 300 % 256 + 1 = 45, so "B:045".
juce::String libraryPlace (int position, int firstNumber)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + position / 256)) + ":" +
           juce::String (position % 256 + firstNumber).paddedLeft ('0', 3);
}
} // namespace

juce::String librarySavedText (int position, const juce::String& name, int firstNumber)
{
    return "Sound saved to Vaultbay Library position " + libraryPlace (position, firstNumber) + " - " + name;
}

juce::String poolFailedText (int slot, int firstNumber)
{
    return "The sound could not be saved to Sound Pool position " + juce::String (slot + firstNumber).paddedLeft ('0', 3) +
           ": the instrument is not connected.";
}

juce::String libraryFailedText (int position, int firstNumber)
{
    return "The sound could not be saved to Vaultbay Library position " + libraryPlace (position, firstNumber) +
           ": the instrument is not connected.";
}

const char* const poolWaitText = "Reading the Sound Pool from the instrument: the sound is saved once it is read.";
const char* const libraryWaitText = "Reading the Vaultbay Library from the instrument: the sound is saved once it is read.";
const char* const poolNotReadText = "The sound could not be saved to the Sound Pool: the instrument did not send its list.";
const char* const libraryNotReadText = "The sound could not be saved to the Vaultbay Library: the instrument did not send its list.";

// The three seconds run from the creation of the notice, not from when it first appears, since the
// time is captured here and compared on each timer call.
std::shared_ptr<Notification> makeNotice (const juce::String& message, Notification::Type type)
{
    const auto noted = now();
    return std::make_shared<Notification> (
        [message] { return message; }, type, Notification::Buttons::Close, false,
        [noted] { return now() - noted < 3000 ? Notification::TimerFunctionResult::Show : Notification::TimerFunctionResult::Dismiss; },
        [] (Notification::Response) {});
}

// Numbering restarts in each bank and begins at 1: position 300 without a name becomes "45.
// Empty".
juce::String loadItemText (int position, const juce::String& name)
{
    const int n = position % 256 + 1;
    return juce::String (n) + (name.isEmpty() ? juce::String (". Empty") : ". " + name);
}

// Sorts the entries that fit the track into one submenu per bank and leaves out banks that end up
// empty. The bank count is held to 0 to 26 so that the letters stay within A to Z, and entries
// outside those banks are dropped before they are used as an index.
juce::PopupMenu buildLoadMenu (const std::vector<SoundLibrary::Entry>& entries, int track, int numBanks, const SoundBrowserModel& model)
{
    numBanks = std::clamp (numBanks, 0, 26);
    std::vector<juce::PopupMenu> banks ((size_t) numBanks);
    for (const auto& e : entries)
    {
        if (e.position < 0 || e.position >= numBanks * SoundLibrary::bankSize || !model.fitsTrack (e.slot, track))
            continue;
        // Item ids are position + 1 because a JUCE popup menu returns 0 when nothing is chosen.
        // Whoever handles the result has to subtract 1.
        banks[(size_t) (e.position / SoundLibrary::bankSize)].addItem (e.position + 1, loadItemText (e.position, e.name));
    }
    juce::PopupMenu menu;
    for (int b = 0; b < numBanks; ++b)
        if (banks[(size_t) b].containsAnyActiveItems() || banks[(size_t) b].getNumItems() > 0)
            menu.addSubMenu (juce::String::charToString ((juce::juce_wchar) ('A' + b)), banks[(size_t) b]);
    return menu;
}

// Builds bank submenus that are split into groups of 32 places. Without namedOnly each bank is
// listed, even one with no entries; with it, unnamed entries and the banks left empty by that
// disappear.
juce::PopupMenu buildBankMenu (const std::vector<SoundLibrary::Entry>& entries, int numBanks, bool namedOnly)
{
    constexpr int groupSize = 32, groupsPerBank = SoundLibrary::bankSize / groupSize;
    numBanks = std::clamp (numBanks, 0, 26);
    std::vector<juce::PopupMenu> groups ((size_t) (numBanks * groupsPerBank));
    for (const auto& e : entries)
    {
        if (e.position < 0 || e.position >= numBanks * SoundLibrary::bankSize || (namedOnly && e.name.isEmpty()))
            continue;
        const int place = e.position % SoundLibrary::bankSize;
        // Dividing the whole position gives the group index across all banks, which works as long
        // as the bank size is a multiple of 32. With banks of 256, position 300 falls in group 9,
        // that is bank B and its second group "33 - 64", as item "45" with id 301.
        groups[(size_t) (e.position / groupSize)].addItem (e.position + 1, juce::String (place + 1) + " - " +
                                                                               (e.name.isEmpty() ? juce::String ("Empty") : e.name));
    }
    juce::PopupMenu menu;
    for (int b = 0; b < numBanks; ++b)
    {
        juce::PopupMenu bank;
        for (int g = 0; g < groupsPerBank; ++g)
        {
            auto& group = groups[(size_t) (b * groupsPerBank + g)];
            if (group.getNumItems() > 0)
                bank.addSubMenu (juce::String (g * groupSize + 1) + " - " + juce::String ((g + 1) * groupSize), group);
        }
        if (!namedOnly || bank.getNumItems() > 0)
            menu.addSubMenu (juce::String::charToString ((juce::juce_wchar) ('A' + b)), bank);
    }
    return menu;
}

//==============================================================================
PendingSave::PendingSave (bool pool, Attempt attemptToUse, Manager managerToUse)
    : toPool (pool), attempt (std::move (attemptToUse)), manager (std::move (managerToUse)), started (now())
{
}

// Tries once straight away and returns a finished object if that settles it or if there is no
// notification manager. Otherwise it puts up a waiting notice whose timer function calls settle
// until the save is done or the time is up.
std::shared_ptr<PendingSave> PendingSave::start (bool toPool, Attempt attempt, Manager manager)
{
    std::shared_ptr<PendingSave> state (new PendingSave (toPool, std::move (attempt), std::move (manager)));
    if (state->manager() == nullptr)
    {
        state->finished = true;
        return state;
    }
    auto result = state->attempt (state->lastAskedRead);
    if (!result.waiting)
    {
        state->finished = true;
        if (!result.nothing)
            state->show (makeNotice (result.message, result.type), false);
        return state;
    }

    const juce::String text = toPool ? poolWaitText : libraryWaitText;
    // The notice keeps the wait alive (its owner may go meanwhile); the wait only watches the notice.
    auto notice = std::make_shared<Notification> (
        [text] { return text; }, Notification::Type::Info, Notification::Buttons::none, false,
        [state] { return state->settle (true) ? Notification::TimerFunctionResult::Dismiss : Notification::TimerFunctionResult::NoChange; },
        [] (Notification::Response) {});
    // Kept as a weak link, as the lock() in settle shows. The notice already owns the state
    // through its lambda, so a strong link back would form a cycle that is never freed.
    state->notice = notice;
    state->show (notice, false);
    return state;
}

// Tries again and returns true once nothing is left to wait for. It can be reached from the
// notice's timer or from a listing change, and the finished flag keeps the second caller from
// saving the sound again.
bool PendingSave::settle (bool fromNoticeTick)
{
    if (finished)
        return true;
    if (manager() == nullptr)
    {
        finished = true; // its editor has gone
        return true;
    }
    auto result = attempt (lastAskedRead);
    if (result.waiting)
    {
        // Checked after the attempt, so a listing that arrives right at the limit still leads to a
        // save. The time counts from construction and covers all bank reads together, not each
        // one.
        if (now() - started < listingWaitMs)
            return false;
        // Clears the waiting flag along with the rest, so the timeout is reported as an ordinary
        // error.
        result = {};
        result.message = toPool ? poolNotReadText : libraryNotReadText;
        result.type = Notification::Type::Error;
    }
    // Set before the notice is dismissed or a new one is shown, so a call that comes back into
    // settle from there returns at once. On a timer tick the notice is not dismissed here, as the
    // returned true makes its own function answer Dismiss.
    finished = true;
    if (!fromNoticeTick)
        if (auto n = notice.lock())
            n->dismiss();
    if (!result.nothing)
        show (makeNotice (result.message, result.type), fromNoticeTick);
    return true;
}

// With posted set, the notice is added from a later message, after the timer function that led
// here has returned. The manager is then looked up again, because it may be gone by the time the
// message is delivered.
void PendingSave::show (const std::shared_ptr<Notification>& note, bool posted)
{
    if (!posted)
    {
        if (auto* m = manager())
            m->addNotification (note, true);
        return;
    }
    juce::MessageManager::callAsync (
        [getManager = manager, note]
        {
            if (auto* m = getManager())
                m->addNotification (note, true);
        });
}

void setClockForTesting (Clock clock) { clockOverride = clock; }

juce::int64 now()
{
    // Loaded once, so the null check and the call use the same pointer even if the override is
    // changed in between.
    const auto c = clockOverride.load();
    return c != nullptr ? c() : juce::Time::currentTimeMillis();
}
} // namespace SoundSaving
