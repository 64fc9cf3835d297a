#pragma once

#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/MachineReportOrder.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

/** The payload of a device notification: three words, converted from big-endian. */
struct TlAsyncParamData
{
    uint16_t index = 0;
    uint16_t parameter = 0;
    uint16_t value = 0;
};

/** Sends read requests on the data channel, re-sends them when no answer comes, matches answers
    by sequence number and hands the instrument's notifications to its listeners. */
class TlAsyncDataWorker : public juce::Thread, public AsyncIoProcessor::Listener
{
public:
    /** Milliseconds since 1970; injected so that retries can be tested without waiting. */
    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual int64_t nowMs() = 0;
    };

    /** One pending read. Subclasses carry the promise and decode the answer. */
    class AbstractReadRequest
    {
    public:
        AbstractReadRequest (uint8_t dataType, int32_t argument, uint32_t first = 0, uint32_t second = 0)
            : dataType (dataType), argument (argument), payload { first, second }
        {
        }
        virtual ~AbstractReadRequest() = default;
        /** Takes the response payload; false when it cannot be used (the request stays pending). */
        virtual bool decode (const uint8_t* data, int length)
        {
            juce::ignoreUnused (data, length);
            return false;
        }

        uint8_t dataType;
        int32_t argument;
        uint32_t payload[2];
        uint32_t seqNr = TlAsync::kNoSeqNr; // of the latest transmission
        int64_t deadline = 0;               // due at once before the first transmission
        int transmissions = 0;
        int maxTransmissions = 4;
        /** The number of the response handed to decode (MachineReportOrder), set before decode runs;
            shared, so that the reader of the result keeps it after the request is gone. */
        std::shared_ptr<std::atomic<MachineReportOrder::Stamp>> answerStamp = std::make_shared<std::atomic<MachineReportOrder::Stamp>> (0);
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTlAsyncNotification (uint8_t dataType, uint16_t argument, std::shared_ptr<TlAsyncParamData> data) = 0;
    };

    static constexpr int kMaxTransactionsPerCycle = 32;
    static constexpr int kPollIntervalMs = 10;

    /** clock may be null for the wall clock; it must outlive the worker. */
    explicit TlAsyncDataWorker (IpcAsyncOutputStream::AsyncInterface* sink, Clock* clock = nullptr);
    ~TlAsyncDataWorker() override;

    /** Queues a request from any thread and wakes the worker. */
    void queueReadRequest (std::shared_ptr<AbstractReadRequest> request);
    /** Drops every pending request; their promises break. */
    void clearPendingReadRequests();
    /** Number of pending requests, readable from any thread without a lock. */
    int getNumPendingReadRequests() const { return numPending.load(); }

    void queueMidiControllers (int track, uint16_t value, bool aftertouch, bool modulationWheel, bool pitchBend, bool breath)
    {
        ioProcessor.queueMidiControllers (track, value, aftertouch, modulationWheel, pitchBend, breath);
    }
    void queueTrigNote (int noteNumber) { ioProcessor.queueTrigNote (noteNumber); }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    AsyncIoProcessor& getIoProcessor() { return ioProcessor; }

    /** One received transaction (header in host order). */
    void handleTransaction (const TlAsyncDataHeader& header, const uint8_t* payload, int length);
    /** Closes or re-arms the request transmitted with seqNr; false when none matches. */
    bool markReadRequestAsReceived (uint32_t seqNr, bool success, bool acknowledged);

    /** One cycle of the thread: received transactions, new requests, at most one transmission.
        Returns whether requests are pending. */
    bool runCycle();
    void run() override;

    void transactionQueued() override { notify(); }

    double getRequestTimeout() const { return requestTimeoutSeconds; }
    double getAcknowledgeDelay() const { return acknowledgeDelaySeconds; }

private:
    class WallClock : public Clock
    {
    public:
        int64_t nowMs() override { return juce::Time::currentTimeMillis(); }
    };

    void publishPendingCount();

    WallClock wallClock;
    Clock* clock;
    AsyncIoProcessor ioProcessor;
    const double requestTimeoutSeconds = 30.0;
    const double acknowledgeDelaySeconds = 1.0;

    juce::CriticalSection incomingLock;
    std::deque<std::shared_ptr<AbstractReadRequest>> incoming;

    juce::ReadWriteLock pendingLock;
    std::vector<std::shared_ptr<AbstractReadRequest>> pending;
    std::atomic<int> numPending { 0 };

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    uint32_t lastSeqNr[2] = { 0, 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (TlAsyncDataWorker)
};
