/*
 * Turns the host's play position and MIDI notes into the sync records placed in the sync area of a
 * shared audio block. buildDeviceMidiEvents() stamps notes and position with device frames and
 * queues them; on the exchange thread prepareSyncBlock() cuts the block into chunks and fills one
 * record per chunk from those queues. Entries have to be queued in time order, because the reading
 * side looks only at the oldest. The reading side and the position state belong to the exchange
 * thread, so other threads ask for a reset through requestReset().
 */
#include "ipc/SequencerSynchronizer.h"

#include "zandorix/ZandorixLogger.h"
#include "ipc/SharedMemoryAudioData.h"
#include "zandorix/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kUnitsPerQuarter = 4.0 * (double) kSyncUnitsPerSixteenth;

// Adding a half before the cut rounds positions from 0 up to the nearest unit: 1.6 units become
// 2.1 and then 2.
int64_t roundUnits (double quarters) { return (int64_t) (quarters * kUnitsPerQuarter + 0.5); }
} // namespace

SyncPositionInfo defaultSyncPositionInfo()
{
    SyncPositionInfo p;
    p.bpm = 120.0;
    p.timeSigNumerator = 4;
    p.timeSigDenominator = 4;
    p.timeInSamples = 0;
    p.timeInSeconds = 0.0;
    p.editOriginTime = 0.0;
    p.ppqPosition = 0.0;
    p.ppqPositionOfLastBarStart = 0.0;
    p.frameRate = juce::AudioPlayHead::fpsUnknown;
    p.isPlaying = false;
    p.isRecording = false;
    p.ppqLoopStart = 0.0;
    p.ppqLoopEnd = 0.0;
    p.isLooping = false;
    return p;
}

SequencerSynchronizer::SequencerSynchronizer (bool cubaseHost, bool withSongPosition)
    : cubaseHost_ (cubaseHost), withSongPosition_ (withSongPosition)
{
    resetSyncState();
}

// Resets at once and empties the queue, so it must not run while the exchange thread is using this
// object; requestReset() is for that case. Requests made so far count as done.
void SequencerSynchronizer::resetSyncState()
{
    resetsDone_ = resetsRequested_.load (std::memory_order_acquire);
    playHeads_.clear();
    resetPosition();
}

// Only raises a counter, so several requests made before the next chunk end in a single reset.
void SequencerSynchronizer::requestReset() { resetsRequested_.fetch_add (1, std::memory_order_acq_rel); }

void SequencerSynchronizer::resetPosition()
{
    current_ = PlayHeadEntry();
    accumulator_ = 0;
    lastOutput_ = current_.info;
    previous_ = current_;
    previous_.info.bpm = 0.0; // no bar counts as crossed right after a reset
}

void SequencerSynchronizer::applyRequestedReset()
{
    // The position and the FIFO's read index belong to the exchange thread: a reset asked for elsewhere
    // is done here.
    const uint32_t requested = resetsRequested_.load (std::memory_order_acquire);
    if (requested != resetsDone_)
    {
        resetsDone_ = requested;
        resetPosition();
    }
}

const SequencerSynchronizer::PlayHeadEntry* SequencerSynchronizer::oldestEntry()
{
    // Entries queued before the last reset done are dropped; one queued after a reset not yet done
    // waits for it.
    for (const QueuedEntry* q = playHeads_.peek(); q != nullptr; q = playHeads_.peek())
    {
        // The signed difference keeps the order right when the counter wraps. With resetsDone_ at
        // 2, an entry stamped 0xFFFFFFFF has age 3 and is dropped; with resetsDone_ at 4, one
        // stamped 5 has age -1 and waits.
        const auto age = (int32_t) (resetsDone_ - q->resets);
        if (age == 0)
            return &q->entry;
        if (age < 0)
            return nullptr;
        playHeads_.pop();
    }
    return nullptr;
}

// Pops from the front and stops at the first entry due by b; anything queued behind that one
// stays.
void SequencerSynchronizer::dropEntriesLaterThan (int64_t b)
{
    applyRequestedReset();
    for (const PlayHeadEntry* e = oldestEntry(); e != nullptr && e->time > b; e = oldestEntry())
        playHeads_.pop();
}

// Merges the entries due up to and including frame b: the first gives the position and the lengths
// are added, so two host blocks of 64 samples become one entry of 128. Returns false with a blank
// result if nothing was due or the tempo lies outside 30 to 300.
bool SequencerSynchronizer::takePlayHeadEntries (int64_t a, int64_t b, PlayHeadEntry& result, int& frameOffset)
{
    int taken = 0;
    // Limited to the size of the FIFO, so a host that keeps pushing cannot hold the exchange
    // thread in this loop.
    for (int i = 0; i < kPlayHeadFifoSize; ++i)
    {
        const PlayHeadEntry* e = oldestEntry();
        if (e == nullptr)
            break;
        if (takingHook_)
            takingHook_();
        if (e->time > b)
        {
            // An entry more than 48000 frames ahead is dropped, as it would block the queue until
            // its time came. With b at 1000, one stamped 49001 goes and one stamped 49000 stays.
            if (e->time > b + 48000)
                playHeads_.pop();
            break;
        }
        if (taken == 0)
            result = *e;
        else
            result.length += e->length;
        ++taken;
        playHeads_.pop();
    }
    frameOffset = 0;
    if (taken > 0)
    {
        // An overdue entry counts from the start of the span: with a at 100, a time of 90 gives
        // offset 0 and a time of 130 gives 30.
        frameOffset = (int) std::max<int64_t> (0, result.time - a);
        if (result.info.bpm >= 30.0 && result.info.bpm <= 300.0)
            return true;
    }
    result = PlayHeadEntry();
    return false;
}

// Fills rec with the tempo in bytes 0 and 1, the song position in 2 to 5, the advance in 6 to 9,
// the frame offset in 10 and the transport in 11. Returns false if there was no usable entry; rec
// then holds the repeated record.
bool SequencerSynchronizer::preparePlayHeadForSampleSpan (int64_t a, int64_t b, uint8_t* rec)
{
    applyRequestedReset();
    // 1. Start from the last record: tempo, transport and counter kept; no song position, no advance.
    std::memcpy (rec, lastRecord_.data(), lastRecord_.size());
    Zandorix::writeBe32 (rec + 2, 0xFFFFFFFFu);
    Zandorix::writeBe32 (rec + 6, 0);
    rec[10] = 0;

    PlayHeadEntry entry;
    int frameOffset = 0;
    if (!takePlayHeadEntries (a, b, entry, frameOffset))
        return false;

    current_ = entry;
    const SyncPositionInfo& cur = current_.info;
    const SyncPositionInfo& prev = previous_.info;
    const uint32_t mode = getSyncMode();
    const double tempo = std::clamp (cur.bpm, 30.0, 300.0);
    const double ppq = cur.ppqPosition;

    double intPart = 0.0;
    // Only the fraction above a quarter is tested: 3.0005 counts as on the quarter, 2.9995 does
    // not.
    const bool onQuarter = std::fabs (std::modf (ppq * 0.25 * 4.0, &intPart)) < 0.001;
    // A bar is taken as four quarters here, whatever the time signature. Going from ppq 3.9 to 4.1
    // moves the value from 1 to 2, a crossed bar; landing exactly on 4.0 still gives 1.
    const int64_t barNow = (int64_t) std::ceil (ppq * 0.25);
    const int64_t barBefore = (int64_t) std::ceil (prev.ppqPosition * 0.25);
    const bool crossedBar = barNow > barBefore && prev.bpm >= 30.0;
    const int prevSixteenth = (int) (prev.ppqPosition * 4.0);
    const int nowSixteenth = (int) (ppq * 4.0);
    // True once the position passes or stands on the awaited sixteenth: with 16 pending, going
    // from ppq 3.9 (sixteenth 15) to 4.1 (sixteenth 16) reaches it.
    const bool reachedPending =
        pendingSongPosition_ >= 0 &&
        ((prevSixteenth < pendingSongPosition_ && pendingSongPosition_ <= nowSixteenth) || nowSixteenth == pendingSongPosition_);

    const int64_t position = roundUnits (ppq);
    // accumulator_ holds the last rounded position and not a sum of rounded steps, so rounding
    // errors do not build up.
    int64_t advance = position - accumulator_;

    bool playing = cur.isPlaying;
    // After a jump the transport stays stopped for one more entry.
    if (holdCounter_ >= 1)
    {
        playing = false;
        --holdCounter_;
    }

    int64_t sp = -1;
    const bool songPositionMode = mode == 3 && withSongPosition_;
    if (songPositionMode)
    {
        // With the previous entry at sample 1000 and a length of 512, sample 1512 is the normal
        // continuation and a repeated 1000 is tolerated; another value is a jump.
        const bool jumped = prev.isPlaying && cur.isPlaying && cur.timeInSamples != prev.timeInSamples + previous_.length &&
                            cur.timeInSamples != prev.timeInSamples;
        if (!prev.isPlaying && cur.isPlaying)
        {
            // A start is announced at the next sixteenth: ppq 4.1 gives 17. Unless that was the
            // last position sent, playing is held back until the position gets there.
            sp = (int64_t) std::ceil (ppq * 4.0);
            if (sp == lastSongPosition_)
                sp = -1;
            else
            {
                TL_LOG_INFO ("Unexpected pos. Was at SPP={}, , now at SPP={}.", lastSongPosition_, sp);
                playing = false;
                pendingSongPosition_ = (int32_t) sp;
            }
        }
        else if (!cur.isPlaying)
        {
            if (ppq != prev.ppqPosition)
                sp = (int64_t) std::ceil (ppq * 4.0);
            // Overrides the position set just above: in the entry where the host stops, the start
            // of the last bar is sent.
            if (prev.isPlaying)
                sp = (int64_t) (cur.ppqPositionOfLastBarStart * 4.0);
        }
        if (!cubaseHost_ && jumped)
        {
            playing = false;
            holdCounter_ = 1;
            sp = (int64_t) std::ceil (ppq * 4.0);
            pendingSongPosition_ = (int32_t) sp;
        }
        if (sp >= 0)
            lastSongPosition_ = (int32_t) sp;
    }
    else if (mode == 2)
    {
        lastSongPosition_ = -1;
        // After a loop wrap the plain difference would be negative, so the two parts are added. In
        // a loop from 0 to 8, going from 7.75 to 0.25 gives 0.25 before the end plus 0.25 after
        // the start, half a quarter in all.
        if (cur.isLooping && ppq < lastOutput_.ppqPosition && cur.ppqLoopStart <= ppq && ppq <= cur.ppqLoopEnd)
            advance = roundUnits (ppq - cur.ppqLoopStart) + roundUnits (cur.ppqLoopEnd - lastOutput_.ppqPosition);
    }

    uint8_t transport = 0;
    if (mode == 2 || songPositionMode)
    {
        if (ppq < 0.0)
            playing = false;
        // A start is let through only at a pending song position, on a quarter or after a crossed
        // bar; otherwise the transport stays stopped and the next entry tries again.
        if (playing && !lastOutput_.isPlaying)
        {
            if (pendingSongPosition_ >= 0 && reachedPending)
            {
                // Counts only what lies beyond the awaited point: with 17 pending, which is ppq
                // 4.25, a position of 4.3 advances by 0.05 quarters.
                advance = position - (int64_t) ((double) pendingSongPosition_ * 0.25 * kUnitsPerQuarter + 0.5);
                pendingSongPosition_ = -1;
            }
            else if (onQuarter)
            {
            }
            else if (crossedBar)
            {
                // Without a known song position the advance starts at the bar line just crossed:
                // barBefore 1 stands for ppq 4.
                const double q = lastSongPosition_ >= 0 ? (double) lastSongPosition_ / 4.0 : (double) barBefore * 4.0;
                advance = position - roundUnits (q);
            }
            else
                playing = false;
        }
        // 3 is sent while playing, 2 in the record that follows a playing one when it stops, and 1
        // while it stays stopped.
        transport = lastOutput_.isPlaying ? (playing ? 3 : 2) : (playing ? 3 : 1);
    }
    else if (mode == 3) // song position unknown to this editor: keep the last transport byte
    {
        transport = lastRecord_[11];
        playing = false;
        advance = 0;
    }
    else
    {
        transport = (uint8_t) mode;
        playing = false;
        advance = 0;
    }

    if (!playing)
        advance = 0;
    else if (advance < 0)
    {
        TL_LOG_WARN ("Warning: ppqDiffInt < 0");
        advance = 0;
    }

    // The tempo is stored in steps of 1/120 bpm: 120 bpm gives 14400, and the upper limit of 300
    // gives 36000, which still fits in 16 bits.
    Zandorix::writeBe16 (rec + 0, (uint16_t) (tempo * 120.0));
    Zandorix::writeBe32 (rec + 2, sp >= 0 ? (uint32_t) sp : 0xFFFFFFFFu);
    Zandorix::writeBe32 (rec + 6, (uint32_t) advance);
    rec[10] = (uint8_t) std::min (frameOffset, 255);
    rec[11] = transport;
    std::memcpy (lastRecord_.data(), rec, lastRecord_.size());

    lastOutput_ = cur;
    // lastOutput_ keeps what was sent and previous_ what the host reported. The two differ while a
    // start is held back, and the next call needs both.
    lastOutput_.isPlaying = playing;
    accumulator_ = position;
    previous_ = current_;
    return true;
}

void buildDeviceMidiEvents (DeviceSyncState& state, int64_t hostBlockStart, int hostBlockLength, const juce::MidiBuffer& midi,
                            const SyncPositionInfo& position, DeviceClockConverterIfc& clock)
{
    const double latency = clock.getLatencyInHostSamples();
    for (const auto meta : midi)
    {
        if (meta.numBytes < 1)
            continue;
        const uint8_t status = meta.data[0];
        // Only note off and note on pass, on any of the 16 channels.
        if (status < 0x80 || status > 0x9F)
            continue;
        const int channel = (status & 0x0F) + 1;
        // Channels count from 1 and channelHigh is exclusive, so 1 and 17 would take in all
        // sixteen.
        if (channel < state.channelLow || channel >= state.channelHigh)
            continue;
        if (meta.numBytes > 8)
            continue; // a note message is three bytes; nothing longer is forwarded
        DeviceSyncState::NoteEvent ev;
        std::memcpy (ev.bytes.data(), meta.data, (size_t) meta.numBytes);
        ev.count = meta.numBytes;
        const auto hostPos = (int64_t) std::llround ((double) (hostBlockStart + meta.samplePosition) + latency);
        ev.time = (double) clock.convertHostSampleToDeviceFrame (hostPos);
        state.notes.push (ev);
    }
    SequencerSynchronizer::PlayHeadEntry entry;
    // One position entry is queued per host block, with or without notes, and with the same
    // latency added as for the notes so that both share one time line.
    entry.time = clock.convertHostSampleToDeviceFrame ((int64_t) std::llround ((double) hostBlockStart + latency));
    entry.info = position;
    entry.length = hostBlockLength;
    state.synchronizer.pushPlayHead (entry);
}

// Builds one record for the frames from start on: the marker in byte 0, flags in 1, the position
// from 2, a counter in 14 and 15, and note slots of four bytes from 16.
void buildSyncRecord (DeviceSyncState& state, DeviceSyncRecord& record, int64_t start, int frames)
{
    auto& r = record.bytes;
    r.fill (0);
    r[0] = DeviceSyncRecord::kMarker;
    // Marks the slot as unused: a note number runs from 0 to 127 and cannot have this bit set.
    for (int i = 0; i < kSyncNoteSlots; ++i)
        r[(size_t) (16 + 4 * i)] = 0x80;

    const int64_t last = start + frames - 1;
    // A start before the last one means that the frame count has begun again. Entries stamped
    // beyond this chunk belong to the old count and would otherwise wait for frames far ahead.
    if (start < state.lastChunkStart.load (std::memory_order_relaxed))
    {
        // Nothing due is lost: until the new count's clock has its first block, which comes after the
        // restart's start delay, the host's entries are stamped frame 0.
        state.synchronizer.dropEntriesLaterThan (last);
        for (const auto* ev = state.notes.peek(); ev != nullptr && (int64_t) ev->time > last; ev = state.notes.peek())
            state.notes.pop();
    }
    state.lastChunkStart.store (start, std::memory_order_relaxed);

    if (state.synchronizer.preparePlayHeadForSampleSpan (start, last, r.data() + 2))
        r[1] |= DeviceSyncRecord::kFlagPosition;

    int n = 0;
    // Notes that find no slot stay queued for the next record, where they are overdue and get
    // frame 0.
    while (n < kSyncNoteSlots)
    {
        const DeviceSyncState::NoteEvent* ev = state.notes.peek();
        if (ev == nullptr || (int64_t) ev->time > last)
            break;
        const int64_t frame = std::max<int64_t> (0, (int64_t) ev->time - start);
        const uint8_t status = ev->bytes[0];
        const bool noteOn = (status & 0xF0) == 0x90;
        uint8_t* slot = r.data() + 16 + 4 * n;
        slot[0] = ev->count > 1 ? ev->bytes[1] : 0;
        // A note off is written with velocity 0, whatever release velocity it carried.
        slot[1] = (noteOn && ev->count > 2) ? ev->bytes[2] : 0;
        const uint16_t chan = status >= 0xF0 ? 0xF : (status & 0x0F);
        // The channel takes the top four bits and the frame the lower twelve: status 0x92 at frame
        // 100 gives 0x2064.
        Zandorix::writeBe16 (slot + 2, (uint16_t) ((chan << 12) | ((uint16_t) frame & 0x0FFF)));
        state.notes.pop();
        ++n;
    }
    // The count is stored less one, so three notes give 2; kFlagNotes tells a single note from
    // none.
    if (n > 0)
        r[1] |= (uint8_t) (DeviceSyncRecord::kFlagNotes | ((n - 1) & 0x0F));

    // A record takes a number even when it carries neither position nor notes.
    const uint16_t counter = state.recordCounter.fetch_add (1);
    Zandorix::writeBe16 (r.data() + 14, counter);
}

// Returns the number of records written, which is 0 for a missing area or a frame count or width
// that is not positive.
int prepareSyncBlock (DeviceSyncState& state, uint8_t* syncArea, uint32_t syncCapacity, int frames, int width, int64_t blockStart)
{
    if (syncArea == nullptr || frames <= 0 || width <= 0)
        return 0;
    const int chunk = std::min (frames, kSyncMaxChunkFrames);
    const int chunks = std::max (1, frames / chunk);
    // Records lie one chunk of samples apart: chunks of 32 frames at width 4 put them at bytes 0,
    // 128 and 256.
    const size_t slot = (size_t) chunk * (size_t) width;
    const size_t capacity = std::min<size_t> (syncCapacity, kSharedAudioSyncAreaSize);
    int written = 0;
    DeviceSyncRecord record;
    for (int k = 0; k < chunks; ++k)
    {
        const size_t offset = (size_t) k * slot;
        // The record must also stay inside the sync area itself: with tiny chunks it is longer than its slot.
        if (offset + slot > capacity || offset + kDeviceSyncRecordSize > kSharedAudioSyncAreaSize)
            break;
        // The chunks must be built in rising order, because buildSyncRecord() takes a smaller
        // start for a restarted count and drops entries.
        buildSyncRecord (state, record, blockStart + (int64_t) k * chunk, chunk);
        std::memcpy (syncArea + offset, record.bytes.data(), kDeviceSyncRecordSize);
        ++written;
    }
    return written;
}
