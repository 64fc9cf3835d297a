/*
 * Keeps the values, texts, ranges and descriptions of a machine's parameters and moves changes
 * between GUI, host and machine. Numeric edits are stored and queued; the worker thread drops
 * those equal to the last value sent or reported, transmits the rest and retries what a full queue
 * refused. Reports from the machine go the other way: stamps turn away outdated ones, and
 * ParameterGestures recognises the echo the host plays back. mutex guards the tables, while
 * reportMutex orders the reports and is taken first. Host calls, change callbacks and
 * transmissions run with mutex released.
 */
#include "machine_data/MachineDataObject.h"

#include "machine_data/DeviceString.h"
#include "machine_data/MachineReportOrder.h"
#include "machine_data/RecordHelpers.h"
#include "zandorix/ZandorixLogger.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace
{
// Ticks of 100 ns, so 10000 make a millisecond; the interval arithmetic below relies on that. The
// steady clock keeps intervals right when the wall clock is set.
int64_t systemTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count() / 100;
}

// A value's place in its range, 0 to 1, computed wide enough for a range over all 32 bits.
float normalisedIn (int32_t value, const MachineDataObject::Range& range)
{
    // Callers have to rule out maximum <= minimum first, or this divides by zero or turns the
    // scale round. For example, 32 in 0 to 128 gives 0.25.
    return float ((double (value) - double (range.minimum)) / (double (range.maximum) - double (range.minimum)));
}
} // namespace

//==============================================================================
ParameterGestures::ParameterGestures() { startTimerHz (timerHz); }

ParameterGestures::~ParameterGestures() { stopTimer(); }

// Starts the hold for a value the machine has just reported. A further report of the same
// identifier restarts the countdown and replaces the value that counts as the echo.
void ParameterGestures::touch (const juce::Identifier& id, int value)
{
    const juce::ScopedWriteLock lock (countdownLock);
    countdowns.set (id.toString(), Countdown { timerHz * gestureTimeMs / 1000, value });
}

bool ParameterGestures::isActive (const juce::Identifier& id) const
{
    const juce::ScopedReadLock lock (countdownLock);
    const auto key = id.toString();
    return countdowns.contains (key) && countdowns[key].ticks > 0;
}

// True while the hold runs and the value is exactly the reported one; a different value during the
// hold is a real edit.
bool ParameterGestures::isEcho (const juce::Identifier& id, int value) const
{
    const juce::ScopedReadLock lock (countdownLock);
    const auto key = id.toString();
    if (!countdowns.contains (key))
        return false;
    const auto c = countdowns[key];
    return c.ticks > 0 && c.value == value;
}

// Ends the hold at once by setting its ticks to zero. The entry stays, and an identifier without
// one gets none.
void ParameterGestures::release (const juce::Identifier& id)
{
    const juce::ScopedWriteLock lock (countdownLock);
    const auto key = id.toString();
    if (countdowns.contains (key))
        countdowns.set (key, Countdown { 0, countdowns[key].value });
}

void ParameterGestures::timerCallback()
{
    const juce::ScopedWriteLock lock (countdownLock);
    for (juce::HashMap<juce::String, Countdown>::Iterator it (countdowns); it.next();)
    {
        auto c = it.getValue();
        if (c.ticks > 0)
        {
            --c.ticks;
            // Setting a key that is already present replaces its value without adding an entry, so
            // the iterator stays usable.
            countdowns.set (it.getKey(), c);
        }
    }
}

//==============================================================================
MachineDataObject::MachineDataObject (int maxStringLengthToUse)
    : juce::Thread ("MachineDataObject"), maxStringLength (maxStringLengthToUse), updateQueue (389 * 32), clock (systemTicks)
{
}

// The owner stops the thread before the derived object goes (its transmit hooks are gone by the
// time this runs); stopping here only guards against an owner that forgot.
MachineDataObject::~MachineDataObject() { stopThread (5000); }

// An empty function puts the system clock back, so now() always has something to call. A
// replacement has to count in 100 ns ticks as well.
void MachineDataObject::setClock (Clock newClock)
{
    const std::lock_guard<std::mutex> lock (mutex);
    clock = newClock ? std::move (newClock) : Clock (systemTicks);
}

// Takes no lock, because callThrottled and runDueThrottledCalls call it while they hold the
// non-recursive mutex.
int64_t MachineDataObject::now() const { return clock(); }

// The caller holds mutex. Registering an identifier twice lists it twice in ids but leaves one
// info, which the caller then fills or resets.
MachineDataObject::ParameterInfo& MachineDataObject::infoForRegistrationUnlocked (const juce::Identifier& id)
{
    ids.push_back (id);
    auto& info = parameterInfos[id];
    info.name = id.toString();
    return info;
}

// Registers a value without a range. setValueFromHost, setValueFromMachine and the normalised
// getters refuse such an identifier; setPlainValueFromMachine is the way to report it.
void MachineDataObject::addValue (const juce::Identifier& id, int32_t value)
{
    const std::lock_guard<std::mutex> lock (mutex);
    infoForRegistrationUnlocked (id);
    auto& slot = values[id];
    // A second registration stores into the existing atomic instead of replacing it, so the slot's
    // address stays the same.
    if (!slot)
        slot = std::make_unique<std::atomic<int32_t>> (value);
    else
        slot->store (value);
}

void MachineDataObject::addStringValue (const juce::Identifier& id, const std::string& utf8)
{
    const std::lock_guard<std::mutex> lock (mutex);
    infoForRegistrationUnlocked (id);
    stringValues[id] = juce::String::fromUTF8 (utf8.c_str());
}

void MachineDataObject::addRangedParameter (const juce::Identifier& id, int32_t value, Range range, int32_t parameterNumber,
                                            int32_t modulationDestination, int32_t transmitNumber, uint32_t flags)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& info = infoForRegistrationUnlocked (id);
    // Wipes what an earlier registration left behind, such as a track index or display name; the
    // name has to be set again afterwards.
    info = ParameterInfo {};
    info.name = id.toString();
    info.parameterNumber = parameterNumber;
    info.modulationDestination = modulationDestination;
    info.transmitNumber = transmitNumber;
    info.flags = flags;
    auto& slot = values[id];
    if (!slot)
        slot = std::make_unique<std::atomic<int32_t>> (value);
    else
        slot->store (value);
    defaultValues[id] = juce::var (value);
    minimumValues[id] = range.minimum;
    maximumValues[id] = range.maximum;
    idsByParameterNumber[parameterNumber] = id;
}

// Fills the same tables as addRangedParameter, but from a descriptor row, and adds the display
// name, track, group and automation flag.
void MachineDataObject::addParameter (const juce::Identifier& id, const DescriptorRow& row, int32_t parameterNumber, bool automatable,
                                      std::optional<int32_t> trackIndex, int32_t group)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& info = infoForRegistrationUnlocked (id);
    info = ParameterInfo {};
    info.name = id.toString();
    info.parameterNumber = parameterNumber;
    info.modulationDestination = row.slot;
    info.transmitNumber = row.transmitNumber;
    // -1 stands for a parameter that belongs to no track; getParameterIndex reports it as having
    // no index.
    info.trackIndex = trackIndex.value_or (-1);
    info.automatable = automatable;
    info.flags = row.flags;

    juce::String groupText = row.group;
    if (groupText.isNotEmpty())
        groupText << " ";
    // Tracks count from 0 inside and from 1 in the name: index 2, group "Filter" and name "Cutoff"
    // give "T3 Filter Cutoff". An empty group adds no extra space.
    if (trackIndex)
        info.displayName = "T" + juce::String (*trackIndex + 1) + " " + groupText + row.name;
    else
        info.displayName = groupText + row.name;
    info.group = group;

    auto& slot = values[id];
    if (!slot)
        slot = std::make_unique<std::atomic<int32_t>> (row.defaultValue);
    else
        slot->store (row.defaultValue);
    defaultValues[id] = juce::var (row.defaultValue);
    minimumValues[id] = row.minimum;
    maximumValues[id] = row.maximum;
    idsByParameterNumber[parameterNumber] = id;
}

// The pointer is copied out under mutex and called after its release, so the parameter has to
// outlive any call in progress. Binding null makes the identifier behave as unbound.
void MachineDataObject::bindHostParameter (const juce::Identifier& id, MachineParameterIfc* parameter)
{
    const std::lock_guard<std::mutex> lock (mutex);
    hostParameters[id] = parameter;
}

void MachineDataObject::setValueSteps (const juce::Identifier& id, int32_t offset, int32_t step)
{
    const std::lock_guard<std::mutex> lock (mutex);
    valueSteps[id] = { offset, step };
}

// Reads exactly three bytes from flags. An identifier that is not registered is ignored, so
// registration has to come first.
void MachineDataObject::setExtraInfo (const juce::Identifier& id, const uint8_t flags[3], const juce::String& secondaryText)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto it = parameterInfos.find (id);
    if (it == parameterInfos.end())
        return;
    for (int i = 0; i < 3; ++i)
        it->second.extraFlags[i] = flags[i];
    it->second.secondaryText = secondaryText;
}

//==============================================================================
const MachineDataObject::ParameterInfo* MachineDataObject::findInfoUnlocked (const juce::Identifier& id) const
{
    auto it = parameterInfos.find (id);
    return it == parameterInfos.end() ? nullptr : &it->second;
}

// The caller holds mutex. Both limits have to be present, but they may be equal, so whoever
// divides by the span checks that too.
std::optional<MachineDataObject::Range> MachineDataObject::getRangeUnlocked (const juce::Identifier& id) const
{
    auto lo = minimumValues.find (id);
    auto hi = maximumValues.find (id);
    if (lo == minimumValues.end() || hi == maximumValues.end())
        return std::nullopt;
    return Range { lo->second, hi->second };
}

// Registered values come first, then those setPlainValueFromMachine or the GUI stored for
// identifiers nobody registered. On failure out stays untouched.
bool MachineDataObject::getValue (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (auto it = values.find (id); it != values.end())
    {
        out = it->second->load();
        return true;
    }
    if (auto it = unregisteredValues.find (id); it != unregisteredValues.end())
    {
        out = it->second;
        return true;
    }
    return false;
}

bool MachineDataObject::getNormalisedValue (const juce::Identifier& id, float& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto it = values.find (id);
    const auto range = getRangeUnlocked (id);
    // An empty range has no normalised position, and the division in normalisedIn would fail on
    // it.
    if (it == values.end() || !range || range->maximum <= range->minimum)
        return false;
    out = normalisedIn (it->second->load(), *range);
    return true;
}

bool MachineDataObject::getStringValue (const juce::Identifier& id, juce::String& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return getStringValueUnlocked (id, out);
}

// The caller holds mutex. The split from getStringValue exists because a std::mutex cannot be
// locked twice by one thread.
bool MachineDataObject::getStringValueUnlocked (const juce::Identifier& id, juce::String& out) const
{
    auto it = stringValues.find (id);
    if (it == stringValues.end())
        return false;
    out = it->second;
    return true;
}

bool MachineDataObject::getDefaultValue (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return getDefaultValueUnlocked (id, out);
}

bool MachineDataObject::getDefaultValueUnlocked (const juce::Identifier& id, int& out) const
{
    auto it = defaultValues.find (id);
    if (it == defaultValues.end())
        return false;
    out = static_cast<int> (it->second);
    return true;
}

bool MachineDataObject::getNormalisedDefaultValue (const juce::Identifier& id, float& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    int def = 0;
    const auto range = getRangeUnlocked (id);
    if (!getDefaultValueUnlocked (id, def) || !range || range->maximum <= range->minimum)
        return false;
    out = normalisedIn (def, *range);
    return true;
}

// Success says only that the identifier is registered; hasParameterNumber also demands that the
// number is not negative.
bool MachineDataObject::getParameterNumber (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    if (info == nullptr)
        return false;
    out = info->parameterNumber;
    return true;
}

bool MachineDataObject::hasParameterNumber (const juce::Identifier& id) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    return info != nullptr && info->parameterNumber >= 0;
}

bool MachineDataObject::getModulationDestination (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    if (info == nullptr)
        return false;
    out = info->modulationDestination;
    return true;
}

bool MachineDataObject::getTransmitNumber (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    if (info == nullptr)
        return false;
    out = info->transmitNumber;
    return true;
}

bool MachineDataObject::getParameterIndex (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    if (info == nullptr || info->trackIndex < 0)
        return false;
    out = info->trackIndex;
    return true;
}

// An unknown identifier gives 0, the same as a registered one without flags.
uint32_t MachineDataObject::getParameterFlags (const juce::Identifier& id) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    return info != nullptr ? info->flags : 0u;
}

juce::String MachineDataObject::getDisplayName (const juce::Identifier& id) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return getDisplayNameUnlocked (id);
}

// The caller holds mutex. Identifiers registered without a display name, as by addValue or
// addRangedParameter, show their own text instead.
juce::String MachineDataObject::getDisplayNameUnlocked (const juce::Identifier& id) const
{
    const auto* info = findInfoUnlocked (id);
    if (info != nullptr && info->displayName.isString())
        return info->displayName.toString();
    return id.toString();
}

juce::String MachineDataObject::getSecondaryText (const juce::Identifier& id) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    if (info != nullptr && info->secondaryText.isString())
        return info->secondaryText.toString();
    return id.toString();
}

bool MachineDataObject::getExtraFlag (const juce::Identifier& id, int which) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto* info = findInfoUnlocked (id);
    return info != nullptr && which >= 0 && which < 3 && info->extraFlags[which] != 0;
}

// Takes no lock itself: getAutomatableIds calls it with mutex held, and locking again would
// deadlock. An unknown identifier, or a group that is not an integer, counts as group 0.
int MachineDataObject::getGroup (const juce::Identifier& id) const
{
    const auto* info = findInfoUnlocked (id);
    if (info != nullptr && (info->group.isInt() || info->group.isInt64()))
        return static_cast<int> (info->group);
    return 0;
}

// Lists the group's automatable parameters in registration order, leaving out those without a
// value slot or a range.
std::vector<juce::Identifier> MachineDataObject::getAutomatableIds (int group) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<juce::Identifier> result;
    for (const auto& id : ids)
    {
        const auto* info = findInfoUnlocked (id);
        if (info == nullptr || !info->automatable || values.count (id) == 0 || !getRangeUnlocked (id))
            continue;
        if (getGroup (id) != group)
            continue;
        // An identifier registered twice stands twice in ids, but the result holds it once.
        if (std::find (result.begin(), result.end(), id) == result.end())
            result.push_back (id);
    }
    return result;
}

juce::Identifier MachineDataObject::findIdByParameterNumber (int number) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Registration order makes "first found" definite.
    for (const auto& id : ids)
        if (const auto* info = findInfoUnlocked (id); info != nullptr && info->parameterNumber == number)
            return id;
    return getNoneId();
}

// Looks for the number on the given track first and falls back to the first parameter with that
// number on any track.
juce::Identifier MachineDataObject::findIdByParameterNumber (int number, int trackIndex) const
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (const auto& id : ids)
            if (const auto* info = findInfoUnlocked (id);
                info != nullptr && info->parameterNumber == number && info->trackIndex == trackIndex)
                return id;
    }
    // The inner scope has released mutex by now; the other overload locks it again.
    return findIdByParameterNumber (number);
}

juce::Identifier MachineDataObject::findIdByModulationDestination (int destination) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    for (const auto& id : ids)
        if (const auto* info = findInfoUnlocked (id); info != nullptr && info->modulationDestination == destination)
            return id;
    return getNoneId();
}

// Turns a value into its step. With offset 10 and step 5, 22 gives (22 - 10) / 5 = 2, the
// remainder being cut off. Without an entry, or with a step of 0, the value comes back unchanged.
int MachineDataObject::getStepIndex (const juce::Identifier& id, int value) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto it = valueSteps.find (id);
    if (it == valueSteps.end() || it->second.second == 0)
        return value;
    return (value - it->second.first) / it->second.second;
}

std::vector<juce::Identifier> MachineDataObject::getIds() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return ids;
}

//==============================================================================
void MachineDataObject::enqueueFailed (const juce::Identifier& id)
{
    TL_LOG_ERROR ("Update queue full, change of {} not sent.", id.toString().toStdString());
}

// With a host parameter bound, the edit goes through the host, which stores and queues it on its
// way back. Without one, it is stored and queued here, unclamped, since no range is consulted.
bool MachineDataObject::setValueFromGui2 (const juce::Identifier& id, int32_t value)
{
    MachineParameterIfc* host = nullptr;
    std::optional<Range> range;
    {
        // Pointer and range are copied so that mutex is free again when the host or valueChanged
        // runs; code reached from there may call the locking getters.
        const std::lock_guard<std::mutex> lock (mutex);
        if (auto it = hostParameters.find (id); it != hostParameters.end())
            host = it->second;
        if (host != nullptr)
            range = getRangeUnlocked (id);
    }

    if (host != nullptr)
    {
        if (!range)
        {
            TL_LOG_ERROR ("Could not get range for id {}.", id.toString().toStdString());
            return false;
        }
        const int32_t clamped = juce::jlimit (range->minimum, range->maximum, value);
        if (range->maximum <= range->minimum)
            return false;
        // The host parameter takes this as its own change and comes back through setValueFromHost,
        // which stores and queues it.
        host->setValueFromMachine (normalisedIn (clamped, *range));
        valueChanged (id, clamped);
        return true;
    }

    {
        // Stored before it is queued: with fromHost false the worker calls resendToMachine, which
        // is handed the identifier but not the value.
        const std::lock_guard<std::mutex> lock (mutex);
        if (auto it = values.find (id); it != values.end())
            it->second->store (value);
        else
            unregisteredValues[id] = value;
    }
    // Counted before the enqueue, because the worker may send and count down the update before
    // this thread goes on. A full queue takes the count back.
    ++unsentUpdates;
    if (!updateQueue.enqueue (ParameterUpdate { id, value, false }))
    {
        --unsentUpdates;
        enqueueFailed (id);
    }
    // Wakes run(), which may be waiting without a time limit.
    notify();
    valueChanged (id, value);
    return true;
}

// Stores the text cut to the field and in upper case, and transmits it on the calling thread
// instead of through the queue. With a maximum of 16, a text of 17 characters keeps 15.
bool MachineDataObject::setValueFromGui2 (const juce::Identifier& id, const juce::String& textIn)
{
    TL_LOG_DEBUG ("MachineDataObject::setValueFromGui2: ID={}, stringValue={}", id.toString().toStdString(), textIn.toStdString());
    juce::String text = textIn;
    // A text that overruns the field keeps one character fewer than the field holds; one that fills it stays whole.
    if (text.length() > maxStringLength)
        text = text.substring (0, maxStringLength - 1);
    text = text.toUpperCase();

    juce::String lastSent;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stringValues[id] = text;
        if (auto it = lastSentStrings.find (id); it != lastSentStrings.end())
            lastSent = it->second;
    }
    // A text equal to the last one sent or reported is not transmitted again. After a failed send
    // lastSentStrings keeps its old entry, so entering the same text again makes another attempt.
    if (text != lastSent)
    {
        if (resendToMachine (id))
        {
            const std::lock_guard<std::mutex> lock (mutex);
            lastSentStrings[id] = text;
        }
        else
        {
            TL_LOG_ERROR ("transmitToMachine failed!");
        }
    }
    stringValueChanged (id, text);
    return true;
}

// Takes a change from the host: maps it onto the range, queues it unless it echoes a report, and
// stores it in either case. Returns false for an identifier without value or range, or when the
// queue is full.
bool MachineDataObject::setValueFromHost (const juce::Identifier& id, float normalisedValue)
{
    // Registration is complete before the host can call: the range tables and the value map are
    // read here without the mutex and never change shape.
    auto lo = minimumValues.find (id);
    auto hi = maximumValues.find (id);
    auto slot = values.find (id);
    if (lo == minimumValues.end() || hi == maximumValues.end() || slot == values.end())
        return false;

    const double span = double (hi->second) - double (lo->second);
    // Rounds to the nearest step, halves away from zero. In the range -64 to 63 the span is 127,
    // so 0.5 gives 63.5, rounded to 64, and the value 0.
    const int32_t value = lo->second + static_cast<int32_t> (std::round (span * double (normalisedValue)));

    bool ok = true;
    // Only the host playing back the instrument's own change is held back. Any other value, such as
    // the user's edit made right after a report, is sent, and ends the hold: once it has left, the
    // reported value is an edit of its own ("3 -> 0 -> 3" must end at 3).
    if (!gestures.isEcho (id, value))
    {
        ++unsentUpdates;
        ok = updateQueue.enqueue (ParameterUpdate { id, value, true });
        // The hold ends only once the edit is queued; if the queue was full, a playback of the
        // reported value still counts as an echo.
        if (ok)
            gestures.release (id);
        else
            --unsentUpdates;
    }
    if (!ok)
        enqueueFailed (id);

    // Also done for an echo, since setValueFromMachine leaves the storing to this call when it
    // goes through the host. Storing after the enqueue does no harm, as a host update carries its
    // own value.
    slot->second->store (value);
    notify();
    valueChanged (id, value);
    return ok;
}

// The caller holds reportMutex, so that checking the stamp and applying the report form one step.
// A report older than the last one taken is refused; an equal stamp passes, so one stamp may cover
// several reports of an identifier.
bool MachineDataObject::takeReportLocked (const juce::Identifier& id)
{
    const auto stamp = MachineReportOrder::current();
    auto& own = reportStamps[id];
    if (own > stamp)
        return false;
    own = stamp;
    return true;
}

// Applies a ranged value reported by the machine. Returns false if the identifier has no range or
// a newer report was already taken.
bool MachineDataObject::setValueFromMachine (const juce::Identifier& id, int32_t value, bool notifyHost)
{
    std::optional<Range> range;
    MachineParameterIfc* host = nullptr;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        range = getRangeUnlocked (id);
        if (!range)
            return false;
        if (auto it = hostParameters.find (id); it != hostParameters.end())
            host = it->second;
    }
    const int32_t clamped = juce::jlimit (range->minimum, range->maximum, value);
    // A range with a single value is accepted here and reported to the host as 0, without dividing
    // by its span.
    const float normalised = range->maximum > range->minimum ? normalisedIn (clamped, *range) : 0.0f;
    {
        // Held until the report is applied, so that two reports cannot overtake each other between
        // stamp check and storing. Being recursive, it lets a nested report on the same thread
        // through. Taking mutex first and then this one could deadlock.
        const std::lock_guard<std::recursive_mutex> order (reportMutex);
        if (!takeReportLocked (id))
            return false;
        // Has to come before the host call, which may play the value back at once through
        // setValueFromHost; that call must find the hold running.
        gestures.touch (id, clamped);

        if (host != nullptr && notifyHost)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                // A second barrier against sending the report back: if the host's playback comes
                // after the hold has run out, sendUpdate still finds the value equal to the last
                // one and drops it.
                lastSentValues[id] = clamped;
            }
            // Off the message thread this posts the change there: under reportMutex the posts keep
            // the order of the reports.
            host->setValueFromMachine (normalised);
        }
        else
        {
            // No host call will bring the value back here, so it is stored directly.
            const std::lock_guard<std::mutex> lock (mutex);
            if (auto it = values.find (id); it != values.end())
                it->second->store (clamped);
            lastSentValues[id] = clamped;
        }
    }
    // Called after reportMutex is released, so a slow callback does not hold up other reports.
    valueChanged (id, clamped);
    return true;
}

bool MachineDataObject::setStringValueFromMachine (const juce::Identifier& id, const std::string& deviceText)
{
    const juce::String text = DeviceString::fromDevice (deviceText).toUpperCase();
    {
        const std::lock_guard<std::recursive_mutex> order (reportMutex);
        if (!takeReportLocked (id))
            return false;
        const std::lock_guard<std::mutex> lock (mutex);
        stringValues[id] = text;
        // Noted as sent too, so that the GUI setting the same text again does not transmit it back
        // to the machine.
        lastSentStrings[id] = text;
    }
    stringValueChanged (id, text);
    return true;
}

// Takes a report as it is, with no range, clamping, hold or call to the host. The result tells
// whether the identifier was registered; false can also mean a null identifier or an outdated
// report, in which case nothing is stored.
bool MachineDataObject::setPlainValueFromMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    bool registered = false;
    {
        const std::lock_guard<std::recursive_mutex> order (reportMutex);
        if (!takeReportLocked (id))
            return false;
        const std::lock_guard<std::mutex> lock (mutex);
        if (auto it = values.find (id); it != values.end())
        {
            it->second->store (value);
            registered = true;
        }
        else
            unregisteredValues[id] = value;
        lastSentValues[id] = value;
    }
    valueChanged (id, value);
    return registered;
}

// Limits how often the function of a key runs. The first call runs at once on the caller's thread;
// later ones leave just their newest function to the worker. With 100 ms and calls at 0, 30 and 60
// ms, the first runs at 0, the second is replaced, and the third runs at about 100.
void MachineDataObject::callThrottled (const std::string& key, std::function<void()> function, int64_t intervalMs)
{
    std::function<void()> runNow;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto it = throttledCalls.find (key);
        if (it == throttledCalls.end())
        {
            // Copied before the next line moves the function into the table.
            runNow = function;
            throttledCalls.emplace (key, ThrottledCall { std::move (function), intervalMs, now(), true });
        }
        else
        {
            it->second.callback = std::move (function);
            it->second.intervalMs = intervalMs;
            // Marks the call as pending. The time of the last run stays, so the interval counts
            // from that run and repeated calls cannot postpone it.
            it->second.called = false;
        }
    }
    // Runs outside mutex, since the function may call the getters or callThrottled itself.
    if (runNow)
        runNow();
    notify();
}

//==============================================================================
void MachineDataObject::sendUpdate (const ParameterUpdate& update)
{
    // Uses refusedUpdates without a lock, so it has to stay on the worker thread. The caller's
    // count in unsentUpdates covers this update, and an entry in refusedUpdates holds a count of
    // its own.
    if (update.id.isNull())
        return;
    // A newer value of an identifier replaces a refusal still waiting for its retry.
    if (refusedUpdates.erase (update.id) != 0)
        --unsentUpdates;
    {
        // Checked after the waiting refusal was removed: if 3 was sent, 5 refused and the user
        // goes back to 3, the 5 is gone and nothing needs sending.
        const std::lock_guard<std::mutex> lock (mutex);
        // An identifier never sent nor reported has no entry: its first value is always sent.
        if (auto it = lastSentValues.find (update.id); it != lastSentValues.end() && it->second == update.value)
            return;
    }
    // Clears the mark of an earlier send, so that the check for a full queue below speaks of this
    // one.
    clearRealtimeChangeRefusal();
    const bool sent = update.fromHost ? transmitToMachine (update.id, update.value) : resendToMachine (update.id);
    if (sent)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Noted only after success, so a failed value is not mistaken for a sent one when it comes
        // again.
        lastSentValues[update.id] = update.value;
    }
    else if (lastRealtimeChangeFoundQueueFull())
    {
        // The edit is not lost: it goes again once the IO processor has made room. Refusals for a
        // missing interface or an unknown identifier would fail the same way again and are dropped.
        if (refusedUpdates.empty())
            nextRetryTicks = now() + int64_t (retryIntervalMs) * 10000;
        // Only a new entry raises the count. The retry time was set by the first refusal waiting,
        // so later ones do not push it back.
        if (refusedUpdates.insert_or_assign (update.id, update).second)
            ++unsentUpdates;
    }
    else
    {
        TL_LOG_ERROR ("transmitToMachine failed!");
    }
}

// Sends refused updates again when their time has come. Returns the milliseconds until the next
// attempt, or -1 if none is waiting.
int MachineDataObject::retryRefusedUpdates()
{
    if (refusedUpdates.empty())
        return -1;
    const int64_t t = now();
    // Rounded up, so the worker does not wake just before the time: 10001 ticks left give 2 ms.
    if (t < nextRetryTicks)
        return static_cast<int> (std::max<int64_t> (1, (nextRetryTicks - t + 9999) / 10000));
    // sendUpdate changes refusedUpdates, so the entries are copied out and the map is emptied
    // first. Left in place, each entry would also be counted down by sendUpdate and once more
    // below.
    std::vector<ParameterUpdate> due;
    for (const auto& [id, update] : refusedUpdates)
        due.push_back (update);
    refusedUpdates.clear();
    // Each stays counted until its own send is over.
    for (const auto& update : due)
    {
        sendUpdate (update);
        // An update refused again has already added its new count, so the total never dips
        // meanwhile: with two waiting, it goes from 2 to 3 and back to 2.
        --unsentUpdates;
    }
    return refusedUpdates.empty() ? -1 : retryIntervalMs;
}

// Runs the pending functions whose interval is over and returns the milliseconds until the next
// one is due, or -1 if none is pending.
int MachineDataObject::runDueThrottledCalls()
{
    std::vector<std::function<void()>> due;
    int64_t timeout = -1;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const int64_t t = now();
        for (auto& [key, call] : throttledCalls)
        {
            if (call.called)
                continue;
            // Whole milliseconds, rounded down, so no call runs early: 99.9 ms count as 99, and an
            // interval of 100 leaves 1 to wait.
            const int64_t elapsedMs = (t - call.lastCallTicks) / 10000;
            if (elapsedMs >= call.intervalMs)
            {
                call.lastCallTicks = t;
                call.called = true;
                // Only collected here and run after mutex is released, because a function may call
                // back into this object.
                due.push_back (call.callback);
            }
            else
            {
                const int64_t left = call.intervalMs - elapsedMs;
                timeout = timeout < 0 ? left : std::min (timeout, left);
            }
        }
    }
    for (auto& f : due)
        if (f)
            f();
    return timeout < 0 ? -1 : static_cast<int> (std::min<int64_t> (timeout, std::numeric_limits<int>::max()));
}

// The queue goes first: throttled calls and retries get their turn only when it is empty. A stop
// request is noticed between two updates, and what is still queued then is not sent.
void MachineDataObject::run()
{
    while (!threadShouldExit())
    {
        ParameterUpdate update;
        if (updateQueue.try_dequeue (update))
        {
            sendUpdate (update);
            // Counted down after the send, so unsentUpdates covers the update being transmitted as
            // well as those queued.
            --unsentUpdates;
            continue;
        }
        int timeout = runDueThrottledCalls();
        // The earlier of the two deadlines decides the sleep; -1 means that neither has one.
        if (const int retry = retryRefusedUpdates(); retry >= 0)
            timeout = timeout < 0 ? retry : std::min (timeout, retry);
        if (threadShouldExit())
            break;
        // With -1 this waits until notify(). Producers queue first and notify afterwards, and a
        // notification arriving before the wait stays set, so an update queued after the failed
        // dequeue is not slept through.
        wait (timeout);
    }
}
