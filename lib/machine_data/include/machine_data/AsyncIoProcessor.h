#pragma once

#include "machine_data/TlAsyncChannelTransport.h"
#include "machine_data/TlAsyncDataHeader.h"

#include "ipc/IpcAsyncOutputStream.h"

class TlAsyncPacketStream;

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Meeting point of the data port with the editor: drains the realtime queues onto channel 0, owns
    both channel transports and the sequence counter, and turns received bytes into transactions
    for the data worker. */
class AsyncIoProcessor : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A received transaction was queued; called on the thread that delivers the data. */
        virtual void transactionQueued() = 0;
    };

    /** Payload of one realtime change, in host order. */
    struct RealtimeValue
    {
        uint16_t index = 0;
        uint16_t parameter = 0;
        int16_t value = 0;
    };

    /** One queued realtime change (16 bytes). */
    struct RealtimeChangeItem
    {
        uint8_t dataType = 0;
        int32_t argument = 0;
        uint16_t index = 0;
        uint16_t parameter = 0;
        int16_t value = 0;
    };

    /** Tracks of the drum machine's MIDI controller record (0 to 12; 12 is the effect track): the
        record's size until a model sets its own. */
    static constexpr int kNumControllerTracks = 13;
    /** The most tracks a model's record has (the sampler's 16). */
    static constexpr int kMaxControllerTracks = 16;
    static constexpr int controllerRecordSize (int tracks) { return static_cast<int> (sizeof (uint16_t)) * (1 + 5 * tracks); }

    /** One track's controller value: mask, then five words per track (flags, aftertouch,
        modulation wheel, pitch bend, breath); the record sent holds the model's tracks. */
    struct MidiControllerRecord
    {
        std::array<uint16_t, 1 + 5 * kMaxControllerTracks> words {};
    };
    static constexpr int kMidiControllerRecordSize = static_cast<int> (sizeof (uint16_t)) * (1 + 5 * kNumControllerTracks);
    static constexpr int kMaxMidiControllerRecordSize = static_cast<int> (sizeof (uint16_t)) * (1 + 5 * kMaxControllerTracks);

    /** A complete received transaction: the (first) header in host order and the payload,
        decompressed when it came compressed. */
    struct ReceivedTransaction
    {
        TlAsyncDataHeader header;
        std::vector<uint8_t> payload;
    };

    static constexpr int kRealtimeQueueSize = 8192;
    static constexpr int kMidiQueueSize = 8192;
    static constexpr int kTrigQueueSize = 1024;
    static constexpr int kReceiveQueueSize = 4096;
    static constexpr int kMaxBatch = 201;
    static constexpr int kMaxSendAttempts = 500;
    static constexpr size_t kRealtimePacketSize = TlAsync::kHeaderSize + 6;
    /** Largest payload a compressed transaction may expand to. */
    static constexpr size_t kMaxDecompressedLength = 16u * 1024u * 1024u;

    AsyncIoProcessor (IpcAsyncOutputStream::AsyncInterface* sink, Listener* listener);
    ~AsyncIoProcessor() override;

    /** Appends a realtime change; false (change dropped) when the queue is full. Any thread. */
    bool queueControllerValue (uint8_t dataType, int32_t argument, const RealtimeValue& value);
    /** Realtime changes queued or in the frame being sent: 0 once every change queued so far has been
        handed to the link (or given up). Any thread. */
    int getNumUnsentRealtimeChanges() const noexcept { return unsentRealtime.load(); }
    /** One MIDI controller value of one track; ignored for a track above the last. One producer. */
    void queueMidiControllers (int track, uint16_t value, bool aftertouch, bool modulationWheel, bool pitchBend, bool breath);
    /** The tracks of the model's controller record (1 to kMaxControllerTracks; others are refused):
        the drum machine's 13 (132 bytes) by default, the sampler's 16 (162 bytes). Set before the
        link runs. */
    bool setNumControllerTracks (int tracks);
    int getNumControllerTracks() const noexcept { return numControllerTracks.load(); }
    int getMidiControllerRecordSize() const noexcept { return controllerRecordSize (numControllerTracks.load()); }
    /** A trig note; ignored above 127. Safe from several threads. */
    void queueTrigNote (int noteNumber);

    /** Receive entry: every block of bytes the engine delivers for this instrument. */
    void handlePartialAsyncData (const uint8_t* data, int length);

    /** Takes the oldest received transaction; false when there is none. Consumer: the data worker. */
    bool popReceivedTransaction (ReceivedTransaction& out);
    int getNumReceivedTransactions() const;

    TlAsyncChannelTransport& getChannel0() { return *channel0; }
    TlAsyncChannelTransport& getChannel1() { return *channel1; }

    /** The next sequence number of the counter shared by both channels and every sender. */
    uint32_t nextSeqNr() { return seqCounter.fetch_add (1); }

    /** One cycle of the sending side: a MIDI controller record, a trig note, a merged batch of
        realtime changes. The thread calls it once per millisecond. */
    void runCycle();

    void run() override;

    /** Pause between two attempts of a refused send (1 ms on the thread); tests replace it. */
    void setRetryPause (std::function<void()> pause);

private:
    bool sendWithRetries (const std::function<bool()>& send, int& attemptsLeft);
    void sendRealtimeBatch (int& attemptsLeft);
    void onTransaction (uint8_t channelNumber, const TlAsyncDataHeader& header, const uint8_t* payload, int length);
    bool acceptsData() const;
    static bool isWholePacket (const uint8_t* data, size_t length);

    // Realtime changes: many producers serialised by the mutex, one consumer.
    juce::AbstractFifo realtimeFifo { kRealtimeQueueSize };
    std::vector<RealtimeChangeItem> realtimeSlots;
    std::mutex realtimeProducerMutex;
    std::atomic<int> unsentRealtime { 0 };

    std::atomic<int> numControllerTracks { kNumControllerTracks };
    juce::AbstractFifo midiFifo { kMidiQueueSize };
    std::vector<MidiControllerRecord> midiSlots;

    juce::AbstractFifo trigFifo { kTrigQueueSize };
    std::vector<uint8_t> trigSlots;
    juce::SpinLock trigWriterLock; // the ring takes one writer at a time; a trig selector and MIDI may both write

    std::unique_ptr<TlAsyncPacketStream> stream0;
    std::unique_ptr<TlAsyncPacketStream> stream1;
    std::unique_ptr<TlAsyncChannelTransport> channel0;
    std::unique_ptr<TlAsyncChannelTransport> channel1;

    std::vector<uint8_t> partialBuffer;
    std::atomic<uint32_t> seqCounter { 100 };

    juce::AbstractFifo receiveFifo { kReceiveQueueSize };
    std::vector<ReceivedTransaction> receiveSlots;

    Listener* listener;
    std::function<void()> retryPause;
};
