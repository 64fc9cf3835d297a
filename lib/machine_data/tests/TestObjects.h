/*
 * Gives tests a device object that writes down what it would send, and a host parameter that
 * echoes what it receives. Changes made through the base class end in the overridden send methods,
 * which add to one list under a lock and wake anyone waiting in flush(). A test therefore makes
 * its changes, calls flush() and then reads the list. The echo lets a test see whether a value
 * from the instrument comes back as if the host had changed it.
 */
#pragma once

#include "machine_data/MachineDataObject.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testobjects
{
inline const juce::Identifier levelId { "Test_Level" };
inline const juce::Identifier tuneId { "Test_Tune" };
inline const juce::Identifier boundId { "Test_Bound" };
inline const juce::Identifier nameId { "Test_Name" };
inline const juce::Identifier flushId { "Test_Flush" };

struct Sent
{
    juce::Identifier id;
    int value;
    bool viaTransmit;
    bool operator== (const Sent& o) const { return id == o.id && value == o.value && viaTransmit == o.viaTransmit; }
};

/** A device object that records what would go to the instrument. */
class RecordingObject : public MachineDataObject
{
public:
    explicit RecordingObject (int maxLen = 16) : MachineDataObject (maxLen)
    {
        addRangedParameter (levelId, 0, { 0, 127 * 256 }, 1, 10, 100, 0);
        addRangedParameter (tuneId, 0, { -64 * 256, 63 * 256 }, 2, 11, 101, 0);
        addRangedParameter (boundId, 0, { 0, 1000 }, 3, 12, 102, 0);
        addStringValue (nameId, "");
        addValue (flushId, 0);
    }
    // Stops the sender thread here and not in the base class, because it calls the overrides and
    // uses the lock and lists of this class, which are gone by then.
    ~RecordingObject() override { stopThread (5000); }

    bool transmitToMachine (const juce::Identifier& id, int32_t value) override
    {
        // Recorded even when the result is set to false, so refused attempts can be counted too.
        record ({ id, value, true });
        return transmitResult;
    }
    bool resendToMachine (const juce::Identifier& id) override
    {
        int v = 0;
        juce::String s;
        // A text value has no number, so it is recorded with 0 and its text goes to sentTexts. An
        // unknown id records nothing.
        if (getValue (id, v) || getStringValue (id, s))
            record ({ id, v, false });
        if (id == nameId)
            sentTexts.push_back (s);
        return resendResult;
    }
    void stringValueChanged (const juce::Identifier&, const juce::String& text) override { changedTexts.push_back (text); }
    void valueChanged (const juce::Identifier& id, int32_t v) override
    {
        const std::lock_guard<std::mutex> l (recordLock);
        changedValues.push_back ({ id, v, false });
    }

    /** Queues a marker through the sender thread and waits until it went out: every update queued
        before it by this thread has then been handled. */
    bool flush()
    {
        const int marker = ++flushCounter;
        setValueFromGui2 (flushId, marker);
        std::unique_lock<std::mutex> l (recordLock);
        // The condition is checked under the lock before waiting, so a marker that has already
        // gone out is not missed. Returns false after 5 seconds.
        return cv.wait_for (l, std::chrono::seconds (5), [&] { return lastFlush >= marker; });
    }

    std::vector<Sent> sentWithoutFlush()
    {
        const std::lock_guard<std::mutex> l (recordLock);
        std::vector<Sent> out;
        for (auto& s : sent)
            if (s.id != flushId)
                out.push_back (s);
        return out;
    }

    std::vector<Sent> changedValues;
    std::vector<juce::String> sentTexts, changedTexts;
    // Atomic, as a test may change it while the sender thread reads it.
    std::atomic<bool> transmitResult { true };
    std::atomic<bool> resendResult { true };

private:
    void record (const Sent& s)
    {
        const std::lock_guard<std::mutex> l (recordLock);
        sent.push_back (s);
        if (s.id == flushId)
            lastFlush = s.value;
        cv.notify_all();
    }

    std::mutex recordLock;
    std::condition_variable cv;
    std::vector<Sent> sent;
    int flushCounter = 0;
    int lastFlush = 0;
};

/** A host parameter that plays every change straight back, as the host's parameter object does. */
class LoopbackHostParameter : public MachineParameterIfc
{
public:
    LoopbackHostParameter (MachineDataObject& o, juce::Identifier i) : object (o), id (std::move (i)) {}
    void setValueFromMachine (float normalised) override
    {
        // Noted before the echo, so the list is up to date if the echo leads to another call.
        received.push_back (normalised);
        object.setValueFromHost (id, normalised);
    }
    std::vector<float> received;

private:
    MachineDataObject& object;
    juce::Identifier id;
};
} // namespace testobjects
