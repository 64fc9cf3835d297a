#pragma once

#include "machine_data/MachineParameterIfc.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <concurrentqueue.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class MachineDataUpdateTimer;

/** Remembers which identifiers the instrument changed within the last second, and to which value,
    so that the host's echo of such a change is not sent back. The window of an identifier ends early
    once another value of it is sent: the instrument then holds that value, and a later equal value is
    a new edit. */
class ParameterGestures : public juce::Timer
{
public:
    ParameterGestures();
    ~ParameterGestures() override;

    void touch (const juce::Identifier& id, int value);
    /** True while the identifier's countdown runs. */
    bool isActive (const juce::Identifier& id) const;
    /** True while the countdown runs and the instrument's last report was this value: the echo. */
    bool isEcho (const juce::Identifier& id, int value) const;
    /** Ends the identifier's window: a different value of it is on its way to the instrument. */
    void release (const juce::Identifier& id);

    void timerCallback() override;

    const int gestureTimeMs = 1000;
    const int timerHz = 10;

private:
    struct Countdown
    {
        int ticks = 0;
        int value = 0;
    };
    juce::HashMap<juce::String, Countdown> countdowns { 101 };
    juce::ReadWriteLock countdownLock;
};

/** A table of named values of one instrument object, kept in step between the editor's pages, the
    host's parameters and the instrument. Changes for the instrument go through a lock-free queue to
    the object's own thread, which hands them to `transmitToMachine` / `resendToMachine`. */
class MachineDataObject : public juce::Thread
{
public:
    struct ParameterInfo
    {
        juce::String name;
        int parameterNumber = -1;
        int modulationDestination = -1;
        int transmitNumber = -1;
        int trackIndex = -1;
        bool automatable = false;
        uint32_t flags = 0;
        uint8_t extraFlags[3] = { 0, 0, 0 };
        juce::var displayName;
        juce::var secondaryText;
        juce::var group;
    };

    struct ParameterUpdate
    {
        juce::Identifier id;
        int32_t value = 0;
        bool fromHost = false;
    };

    struct ThrottledCall
    {
        std::function<void()> callback;
        int64_t intervalMs = 0;
        int64_t lastCallTicks = 0;
        bool called = false;
    };

    struct Range
    {
        int32_t minimum = 0;
        int32_t maximum = 0;
    };

    /** One row of a device's parameter descriptor table, as registration reads it. */
    struct DescriptorRow
    {
        int slot = -1;
        int minimum = 0;
        int maximum = 0;
        int defaultValue = 0;
        int transmitNumber = -1;
        uint32_t flags = 0;
        juce::String name;
        juce::String group;
    };

    /** System time in 100-nanosecond ticks; replaceable for tests. */
    using Clock = std::function<int64_t()>;

    template <typename T, typename Obj>
    class Listener;

    /** How soon an update that a full controller queue refused is offered again. */
    static constexpr int retryIntervalMs = 5;

    explicit MachineDataObject (int maxStringLength = 16);
    ~MachineDataObject() override;

    // Registration (constructor of the derived object, before the thread starts)
    void addValue (const juce::Identifier& id, int32_t value);
    void addStringValue (const juce::Identifier& id, const std::string& utf8);
    void addRangedParameter (const juce::Identifier& id, int32_t value, Range range, int32_t parameterNumber, int32_t modulationDestination,
                             int32_t transmitNumber, uint32_t flags);
    void addParameter (const juce::Identifier& id, const DescriptorRow& row, int32_t parameterNumber, bool automatable,
                       std::optional<int32_t> trackIndex, int32_t group);
    void bindHostParameter (const juce::Identifier& id, MachineParameterIfc* parameter);
    void setValueSteps (const juce::Identifier& id, int32_t offset, int32_t step);
    void setExtraInfo (const juce::Identifier& id, const uint8_t flags[3], const juce::String& secondaryText);

    // Queries
    bool getValue (const juce::Identifier& id, int& out) const;
    bool getNormalisedValue (const juce::Identifier& id, float& out) const;
    bool getStringValue (const juce::Identifier& id, juce::String& out) const;
    bool getStringValueUnlocked (const juce::Identifier& id, juce::String& out) const;
    virtual bool getDefaultValue (const juce::Identifier& id, int& out) const;
    virtual bool getNormalisedDefaultValue (const juce::Identifier& id, float& out) const;
    virtual juce::Identifier getNoneId() const { return {}; }
    bool getParameterNumber (const juce::Identifier& id, int& out) const;
    bool hasParameterNumber (const juce::Identifier& id) const;
    bool getModulationDestination (const juce::Identifier& id, int& out) const;
    bool getTransmitNumber (const juce::Identifier& id, int& out) const;
    bool getParameterIndex (const juce::Identifier& id, int& out) const;
    /** The flags of the identifier's parameter record; 0 when it has none. */
    uint32_t getParameterFlags (const juce::Identifier& id) const;
    juce::String getDisplayName (const juce::Identifier& id) const;
    juce::String getDisplayNameUnlocked (const juce::Identifier& id) const;
    juce::String getSecondaryText (const juce::Identifier& id) const;
    bool getExtraFlag (const juce::Identifier& id, int which) const;
    int getGroup (const juce::Identifier& id) const;
    std::vector<juce::Identifier> getAutomatableIds (int group) const;
    juce::Identifier findIdByParameterNumber (int number) const;
    juce::Identifier findIdByParameterNumber (int number, int trackIndex) const;
    juce::Identifier findIdByModulationDestination (int destination) const;
    int getStepIndex (const juce::Identifier& id, int value) const;
    std::vector<juce::Identifier> getIds() const;
    int getMaxStringLength() const { return maxStringLength; }

    // Changes
    bool setValueFromGui2 (const juce::Identifier& id, int32_t value);
    bool setValueFromGui2 (const juce::Identifier& id, const juce::String& text);
    bool setValueFromHost (const juce::Identifier& id, float normalisedValue);
    /** The three operations below take a value as the instrument reports it. Each value remembers
        the report it came from (MachineReportOrder): one from an earlier report than the value's
        own is left out (false), so a record applied late never undoes a later notification. */
    bool setValueFromMachine (const juce::Identifier& id, int32_t value, bool notifyHost);
    bool setStringValueFromMachine (const juce::Identifier& id, const std::string& deviceText);
    /** A plain value (registered without a range) as the instrument reports it: stored as it comes,
        seen by the listeners on their next poll and recorded as sent, never queued. A key never
        registered gets an entry apart from the registered ones, and the answer is false. */
    bool setPlainValueFromMachine (const juce::Identifier& id, int32_t value);

    void callThrottled (const std::string& key, std::function<void()> function, int64_t intervalMs);

    /** Edits queued for the instrument that this object's thread has not yet handed on (to the
        worker's realtime queue, or as a record), those it is handing on now, and refusals kept for a
        retry. Any thread. */
    int getNumUnsentUpdates() const noexcept { return unsentUpdates.load(); }

    ParameterGestures& getGestures() { return gestures; }
    void setClock (Clock newClock);

    void run() override;

protected:
    virtual void stringValueChanged (const juce::Identifier&, const juce::String&) {}
    virtual void valueChanged (const juce::Identifier&, int32_t) {}
    virtual bool transmitToMachine (const juce::Identifier& id, int32_t value) = 0;
    virtual bool resendToMachine (const juce::Identifier&) { return false; }
    virtual bool getDefaultValueUnlocked (const juce::Identifier& id, int& out) const;

    mutable std::mutex mutex;

private:
    struct IdHash
    {
        size_t operator() (const juce::Identifier& id) const noexcept
        {
            return std::hash<const void*>() (id.getCharPointer().getAddress());
        }
    };
    template <typename V>
    using IdMap = std::unordered_map<juce::Identifier, V, IdHash>;

    /** Moves one queued update to the instrument. An update the controller queue refused for being
        full is kept (the newest per identifier) and offered again after `retryIntervalMs`. */
    void sendUpdate (const ParameterUpdate& update);
    /** Offers the kept refusals again; returns the time-out until the next retry, or -1 for none. */
    int retryRefusedUpdates();
    /** Runs due throttled calls; returns the time-out until the next one, or -1 for none. */
    int runDueThrottledCalls();
    void enqueueFailed (const juce::Identifier& id);
    /** Whether a report of now (MachineReportOrder::current) may set the identifier, noting it when
        it may; the caller holds reportMutex. */
    bool takeReportLocked (const juce::Identifier& id);
    std::optional<Range> getRangeUnlocked (const juce::Identifier& id) const;
    const ParameterInfo* findInfoUnlocked (const juce::Identifier& id) const;
    ParameterInfo& infoForRegistrationUnlocked (const juce::Identifier& id);
    int64_t now() const;

    std::vector<juce::Identifier> ids;
    IdMap<ParameterInfo> parameterInfos;
    IdMap<int32_t> minimumValues;
    IdMap<int32_t> maximumValues;
    // Registered values; the map itself is complete after registration, so the host path may store
    // into an entry without the mutex. Values of identifiers that were never registered (set from
    // the editor) live apart, under the mutex, so they never reshape this map.
    IdMap<std::unique_ptr<std::atomic<int32_t>>> values;
    IdMap<int32_t> unregisteredValues;
    IdMap<juce::String> stringValues;
    IdMap<juce::var> defaultValues;
    std::unordered_map<int32_t, juce::Identifier> idsByParameterNumber;
    IdMap<std::pair<int32_t, int32_t>> valueSteps;
    std::unordered_map<std::string, ThrottledCall> throttledCalls;
    const int maxStringLength;
    IdMap<MachineParameterIfc*> hostParameters;
    IdMap<int32_t> lastSentValues;
    IdMap<juce::String> lastSentStrings;
    ParameterGestures gestures;
    // Held while a reported value is taken, from the check of its report to its store (and the host
    // parameter's update), so that two reports of one identifier land in their order. Before `mutex`.
    std::recursive_mutex reportMutex;
    IdMap<uint64_t> reportStamps; // the report each identifier's value came from; under reportMutex
    moodycamel::ConcurrentQueue<ParameterUpdate> updateQueue;
    // Updates refused by a full controller queue; touched by the object's thread only.
    IdMap<ParameterUpdate> refusedUpdates;
    // Queued, being sent or kept for a retry: a queued update counts from before its enqueue until
    // after its send (or its refusal is kept) on the object's thread.
    std::atomic<int> unsentUpdates { 0 };
    int64_t nextRetryTicks = 0;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (MachineDataObject)
};
