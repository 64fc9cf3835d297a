#pragma once
// Sequencer sync records sent to the instrument inside each shared audio block: the host's tempo,
// transport and song position, and the notes the host plays, stamped with their frame.
// Producer: the host's audio thread (buildDeviceMidiEvents). Consumer: the shared-memory exchange
// thread (buildSyncRecord). Both FIFOs are fixed-size and lock-free; nothing here allocates.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>

constexpr size_t kDeviceSyncRecordSize = 80;
constexpr int64_t kSyncUnitsPerSixteenth = 5400000;
constexpr int kSyncNoteSlots = 16;
constexpr int kSyncMaxChunkFrames = 64;

/** One 80-byte record, multi-byte fields big-endian. */
struct DeviceSyncRecord
{
    std::array<uint8_t, kDeviceSyncRecordSize> bytes {};

    static constexpr uint8_t kMarker = 0xEC;
    static constexpr uint8_t kFlagPosition = 0x20;
    static constexpr uint8_t kFlagNotes = 0x10;
    static constexpr uint8_t kFlagEngine = 0x40; // the engine's own records; never set by the editor
};
static_assert (sizeof (DeviceSyncRecord) == kDeviceSyncRecordSize);

using SyncPositionInfo = juce::AudioPlayHead::CurrentPositionInfo;

/** 120 bpm, 4/4, everything else zero: what a block without a host play head reports. */
SyncPositionInfo defaultSyncPositionInfo();

/** The processor's host-to-instrument clock: maps a host sample position to an instrument frame. */
class DeviceClockConverterIfc
{
public:
    virtual ~DeviceClockConverterIfc() = default;
    virtual int64_t convertHostSampleToDeviceFrame (int64_t hostSample) = 0;
    /** The resampler's latency in host samples, added to every host position before conversion. */
    virtual double getLatencyInHostSamples() const = 0;
};

/** Single-producer single-consumer FIFO of N slots (N - 1 usable), positions published atomically
    after the slot is written. */
template <typename T, int N>
class SpscFifo
{
public:
    bool push (const T& v)
    {
        const int w = write_.load (std::memory_order_relaxed);
        const int next = (w + 1) % N;
        if (next == read_.load (std::memory_order_acquire))
            return false;
        slots_[(size_t) w] = v;
        write_.store (next, std::memory_order_release);
        return true;
    }
    /** The oldest entry without taking it, or null. */
    const T* peek() const
    {
        const int r = read_.load (std::memory_order_relaxed);
        if (r == write_.load (std::memory_order_acquire))
            return nullptr;
        return &slots_[(size_t) r];
    }
    void pop() { read_.store ((read_.load (std::memory_order_relaxed) + 1) % N, std::memory_order_release); }
    int size() const { return (write_.load (std::memory_order_acquire) - read_.load (std::memory_order_acquire) + N) % N; }
    /** Consumer side: drops everything queued; the producer may go on pushing. */
    void clear() { read_.store (write_.load (std::memory_order_acquire), std::memory_order_release); }
    static constexpr int capacity() { return N - 1; }

private:
    std::array<T, (size_t) N> slots_ {};
    std::atomic<int> read_ { 0 };
    std::atomic<int> write_ { 0 };
};

class SequencerSynchronizer
{
public:
    struct PlayHeadEntry
    {
        int64_t time = 0; // first sample of the host block, in instrument frames
        SyncPositionInfo info = defaultSyncPositionInfo();
        int32_t length = 0; // host block length in samples
    };

    /** cubaseHost: the host is one of the Cubase family. withSongPosition: false for editors that
        know sync modes 0 to 2 only. */
    explicit SequencerSynchronizer (bool cubaseHost = false, bool withSongPosition = true);

    /** Audio thread: queues one host block's play-head state; false (dropped) when full. */
    bool pushPlayHead (const PlayHeadEntry& e) { return playHeads_.push ({ e, resetsRequested_.load (std::memory_order_acquire) }); }

    /** Exchange thread: fills the 14 record bytes after the flags for the span [a, b] (b inclusive).
        True when position data were found. */
    bool preparePlayHeadForSampleSpan (int64_t a, int64_t b, uint8_t* recordBytes14);

    /** Exchange thread: drops the queued entries stamped later than frame b, from the oldest on, up to
        the first one that is due (see buildSyncRecord). */
    void dropEntriesLaterThan (int64_t b);

    /** Empties the play-head FIFO and restores the default position; only while no exchange runs, or
        on the exchange thread. */
    void resetSyncState();

    /** The same from another thread while the exchange may run: the exchange thread restores the default
        position before it next takes an entry and drops the entries queued before the request. */
    void requestReset();

    void setSyncMode (uint32_t mode) { syncMode_.store (mode, std::memory_order_relaxed); }
    uint32_t getSyncMode() const { return syncMode_.load (std::memory_order_relaxed); }
    int32_t getLastSongPosition() const { return lastSongPosition_; }
    void setLastSongPosition (int32_t sp) { lastSongPosition_ = sp; }
    int32_t getPendingSongPosition() const { return pendingSongPosition_; }

    /** Tests: called on the exchange thread each time it has looked at the oldest queued entry and not
        yet taken it. Set while no exchange runs. */
    void setTakingHookForTesting (std::function<void()> hook) { takingHook_ = std::move (hook); }

    static constexpr int kPlayHeadFifoSize = 1024;

private:
    /** Each side moves only its own index of the FIFO: a reset asked for elsewhere is counted, each entry
        carries the count it was queued under, and the exchange thread drops those of an older count. */
    struct QueuedEntry
    {
        PlayHeadEntry entry;
        uint32_t resets = 0; // resetsRequested_ when it was queued
    };

    bool takePlayHeadEntries (int64_t a, int64_t b, PlayHeadEntry& result, int& frameOffset);
    void resetPosition();
    void applyRequestedReset();
    const PlayHeadEntry* oldestEntry();

    SpscFifo<QueuedEntry, kPlayHeadFifoSize> playHeads_;
    std::atomic<uint32_t> resetsRequested_ { 0 };
    uint32_t resetsDone_ = 0; // exchange thread
    PlayHeadEntry current_, previous_;
    SyncPositionInfo lastOutput_ = defaultSyncPositionInfo();
    std::array<uint8_t, 14> lastRecord_ {};
    int64_t accumulator_ = 0;
    int32_t lastSongPosition_ = -1;
    int32_t pendingSongPosition_ = -1;
    int32_t holdCounter_ = 0;
    std::atomic<uint32_t> syncMode_ { 0 };
    const bool cubaseHost_;
    const bool withSongPosition_;
    std::function<void()> takingHook_;
};

/** Per-processor sync state: the note FIFO, the record counter, the forwarded channel range and the
    synchronizer. */
class DeviceSyncState
{
public:
    struct NoteEvent
    {
        std::array<uint8_t, 8> bytes {};
        double time = 0.0; // instrument frames
        int32_t count = 0;
    };

    explicit DeviceSyncState (bool cubaseHost = false, bool withSongPosition = true) : synchronizer (cubaseHost, withSongPosition) {}

    /** Forwarded MIDI channels [low, high) over 1..16. */
    void setChannelRange (int low, int high)
    {
        channelLow = low;
        channelHigh = high;
    }

    /** Empties the play-head FIFO and resets the synchronizer and the record counter (only while no
        exchange runs, or on the exchange thread). */
    void resetSyncState()
    {
        synchronizer.resetSyncState();
        recordCounter.store (0);
        lastChunkStart.store (std::numeric_limits<int64_t>::min(), std::memory_order_relaxed);
    }

    /** The same from another thread while the exchange may run (see SequencerSynchronizer::requestReset). */
    void requestSyncReset()
    {
        synchronizer.requestReset();
        recordCounter.store (0);
        lastChunkStart.store (std::numeric_limits<int64_t>::min(), std::memory_order_relaxed);
    }

    static constexpr int kNoteFifoSize = 2048;
    SpscFifo<NoteEvent, kNoteFifoSize> notes;
    std::atomic<uint16_t> recordCounter { 0 };
    /** The start of the last chunk built (exchange thread), to notice the instrument's count
        restarting; a reset forgets it, so the first chunk after one keeps what was queued. */
    std::atomic<int64_t> lastChunkStart { std::numeric_limits<int64_t>::min() };
    int channelLow = 1;
    int channelHigh = 17;
    SequencerSynchronizer synchronizer;
};

/** Audio thread, once per host block: queues the block's forwarded notes and its play-head entry. */
void buildDeviceMidiEvents (DeviceSyncState& state, int64_t hostBlockStart, int hostBlockLength, const juce::MidiBuffer& midi,
                            const SyncPositionInfo& position, DeviceClockConverterIfc& clock);

/** Exchange thread, once per chunk: builds the record for frames [start, start + frames).
    A start before the previous chunk's means the instrument's frame count restarted (the reading side
    of the host-to-instrument stream restarts after a dropout): entries and notes still queued with a
    time after this chunk were stamped on the old count and are dropped, else they would hold back
    everything behind them until the new count reached their time. */
void buildSyncRecord (DeviceSyncState& state, DeviceSyncRecord& record, int64_t start, int frames);

/** Cuts one block into chunks of min(frames, 64) frames and writes record k at byte k x chunk x width
    of the sync area while the capacity reaches the end of the chunk's slot. blockStart is the block's
    first frame on the instrument clock. Returns the number of records written. */
int prepareSyncBlock (DeviceSyncState& state, uint8_t* syncArea, uint32_t syncCapacity, int frames, int syncSampleWidth,
                      int64_t blockStart);
