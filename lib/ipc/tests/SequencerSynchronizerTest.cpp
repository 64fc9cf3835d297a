#include "ipc/SequencerSynchronizer.h"

#include <gtest/gtest.h>

namespace
{
struct IdentityClock : DeviceClockConverterIfc
{
    int64_t convertHostSampleToDeviceFrame (int64_t s) override { return s; }
    double getLatencyInHostSamples() const override { return 0.0; }
};

using Record = std::array<uint8_t, 80>;

Record emptyNotes (std::initializer_list<uint8_t> head)
{
    Record r {};
    std::copy (head.begin(), head.end(), r.begin());
    for (int i = 0; i < 16; ++i)
        r[(size_t) (16 + 4 * i)] = 0x80;
    return r;
}

/** Drives one host block per chunk: host block k covers frames [k*64, k*64+63]. */
class SyncFixture : public ::testing::Test
{
protected:
    SyncFixture() { state.synchronizer.setSyncMode (3); }

    Record chunk (double ppq, bool playing, double bpm = 120.0, double lastBarStart = 0.0)
    {
        SyncPositionInfo p = defaultSyncPositionInfo();
        p.bpm = bpm;
        p.ppqPosition = ppq;
        p.isPlaying = playing;
        p.ppqPositionOfLastBarStart = lastBarStart;
        p.timeInSamples = playing ? hostTime : hostTime;
        buildDeviceMidiEvents (state, frame, 64, midi, p, clock);
        midi.clear();
        DeviceSyncRecord r;
        buildSyncRecord (state, r, frame, 64);
        frame += 64;
        if (playing)
            hostTime += 64;
        return r.bytes;
    }

    static uint32_t be32 (const Record& r, size_t at)
    {
        return (uint32_t) r[at] << 24 | (uint32_t) r[at + 1] << 16 | (uint32_t) r[at + 2] << 8 | r[at + 3];
    }

    DeviceSyncState state;
    IdentityClock clock;
    juce::MidiBuffer midi;
    int64_t frame = 0;
    int64_t hostTime = 0;
};
} // namespace

TEST_F (SyncFixture, StoppedHostAt128BpmGivesTheGoldenRecord)
{
    // EC, position flag, 128 x 120 = 0x3C00, no song position, no advance, offset 0, stopped, counter.
    const Record first = emptyNotes ({ 0xEC, 0x20, 0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00 });
    const Record second = emptyNotes ({ 0xEC, 0x20, 0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x01 });
    EXPECT_EQ (chunk (0.0, false, 128.0), first);
    EXPECT_EQ (chunk (0.0, false, 128.0), second);
}

TEST_F (SyncFixture, SongPositionAndNoteRecordsMatchTheirGoldenBytes)
{
    // Stopped, moved to ppq 8: song position 32 (0x20) once, then none while nothing changes.
    EXPECT_EQ (chunk (8.0, false), emptyNotes ({ 0xEC, 0x20, 0x38, 0x40, 0x00, 0x00, 0x00, 0x20, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00 }));
    EXPECT_EQ (chunk (8.0, false), emptyNotes ({ 0xEC, 0x20, 0x38, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x01 }));

    // A note-on with velocity 0 on channel 3 at frame 10, and a note-on on channel 1 at frame 63.
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 63);
    Record notes = emptyNotes ({ 0xEC, 0x20 | 0x10 | 0x01, 0x38, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x02 });
    const uint8_t slots[] = { 60, 0, 0x20, 0x0A, 36, 127, 0x00, 0x3F };
    std::copy (std::begin (slots), std::end (slots), notes.begin() + 16);
    EXPECT_EQ (chunk (8.0, false), notes);
}

TEST_F (SyncFixture, StartOnTheSongPositionAlreadySentStartsAtOnce)
{
    // Stopped at ppq 8: song position 32 is sent once.
    const Record stopped = chunk (8.0, false);
    EXPECT_EQ (be32 (stopped, 4), 32u);
    EXPECT_EQ (stopped[13], 1);
    // Start at ppq 8 with 32 already sent: no song position, playing at once (on a quarter).
    const Record started = chunk (8.0, true);
    EXPECT_EQ (started, emptyNotes ({ 0xEC, 0x20, 0x38, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x00, 0x03, 0x00, 0x01 }));
}

TEST_F (SyncFixture, StartAwayFromTheLastSongPositionWaitsForThePendingPosition)
{
    EXPECT_EQ (be32 (chunk (4.0, false), 4), 16u);
    // Start at ppq 4.5: song position 18 is sent, the transport stays stopped.
    const Record first = chunk (4.5, true);
    EXPECT_EQ (be32 (first, 4), 18u);
    EXPECT_EQ (first[13], 1);
    EXPECT_EQ (be32 (first, 8), 0u);
    EXPECT_EQ (state.synchronizer.getPendingSongPosition(), 18);
    // Sixteenth 18 reached: playing, the advance measured from sixteenth 18 (0.0025 quarters).
    const Record second = chunk (4.5025, true);
    EXPECT_EQ (second[13], 3);
    EXPECT_EQ (be32 (second, 4), 0xFFFFFFFFu);
    EXPECT_EQ (be32 (second, 8), 54000u);
    EXPECT_EQ (state.synchronizer.getPendingSongPosition(), -1);
}

TEST_F (SyncFixture, LoopWrapInTempoAndTransportModeAdvancesForward)
{
    state.synchronizer.setSyncMode (2);
    auto looping = [this] (double ppq)
    {
        SyncPositionInfo p = defaultSyncPositionInfo();
        p.ppqPosition = ppq;
        p.isPlaying = true;
        p.isLooping = true;
        p.ppqLoopStart = 4.0;
        p.ppqLoopEnd = 8.0;
        buildDeviceMidiEvents (state, frame, 64, midi, p, clock);
        DeviceSyncRecord r;
        buildSyncRecord (state, r, frame, 64);
        frame += 64;
        return r.bytes;
    };
    EXPECT_EQ (looping (7.0)[13], 3); // starts on a quarter
    const Record before = looping (7.9);
    EXPECT_EQ (be32 (before, 8), 19440000u); // 0.9 quarter
    const Record wrapped = looping (4.1);
    EXPECT_EQ (wrapped[13], 3);
    EXPECT_EQ (be32 (wrapped, 8), 4320000u); // 7.9 -> 8 plus 4 -> 4.1
    EXPECT_EQ (be32 (wrapped, 4), 0xFFFFFFFFu);
}

TEST_F (SyncFixture, ModesWithoutTransportSendTheModeAsTransportAndNoAdvance)
{
    for (uint32_t mode : { 0u, 1u })
    {
        state.synchronizer.setSyncMode (mode);
        const Record r = chunk (1.0 + frame / 1000.0, true);
        EXPECT_EQ (r[13], mode);
        EXPECT_EQ (be32 (r, 8), 0u);
        EXPECT_EQ (be32 (r, 4), 0xFFFFFFFFu);
    }
}

TEST_F (SyncFixture, TempoOutsideTheRangeRepeatsTheLastTempoWithoutPositionFlag)
{
    chunk (0.0, false, 128.0);
    const Record r = chunk (0.0, false, 500.0);
    EXPECT_EQ (r[1] & 0x20, 0);
    EXPECT_EQ (r[2], 0x3C);
    EXPECT_EQ (r[3], 0x00);
    EXPECT_EQ (r[13], 1);
}

TEST_F (SyncFixture, NotesFillSixteenSlotsAndTheRestMoveToTheNextChunk)
{
    state.setChannelRange (1, 13);
    for (int i = 0; i < 17; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, (juce::uint8) 100), i);
    const Record first = chunk (0.0, false);
    EXPECT_EQ (first[1], 0x20 | 0x10 | 0x0F);
    EXPECT_EQ (first[16], 36);
    EXPECT_EQ (first[17], 100);
    EXPECT_EQ (first[16 + 4 * 15], 51);
    EXPECT_EQ (first[16 + 4 * 15 + 3], 15); // frame 15
    const Record second = chunk (0.0, false);
    EXPECT_EQ (second[1], 0x20 | 0x10);
    EXPECT_EQ (second[16], 52);
    EXPECT_EQ (second[18], 0x00); // channel 1 -> nibble 0
    EXPECT_EQ (second[19], 0x00); // late event lands on frame 0
}

TEST_F (SyncFixture, NoteSlotsCarryChannelAndFrameAndOnlyForwardedChannelsPass)
{
    state.setChannelRange (1, 13);
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), 10);    // velocity 0 counts as off
    midi.addEvent (juce::MidiMessage::noteOff (12, 61, (juce::uint8) 64), 20); // note-off velocity 0
    midi.addEvent (juce::MidiMessage::noteOn (13, 62, (juce::uint8) 90), 30);  // not forwarded
    midi.addEvent (juce::MidiMessage::noteOn (16, 63, (juce::uint8) 90), 31);  // not forwarded
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 5), 32);          // not a note
    const Record r = chunk (0.0, false);
    EXPECT_EQ (r[1], 0x20 | 0x10 | 0x01);
    EXPECT_EQ (r[16], 60);
    EXPECT_EQ (r[17], 0);
    EXPECT_EQ (r[18], 0x20);
    EXPECT_EQ (r[19], 0x0A);
    EXPECT_EQ (r[20], 61);
    EXPECT_EQ (r[21], 0);
    EXPECT_EQ (r[22], 0xB0);
    EXPECT_EQ (r[23], 20);
    EXPECT_EQ (r[24], 0x80); // third slot empty
}

TEST (SyncChunking, RecordsAreCutPerChunkAndOnlyWhileTheCapacityCoversTheSlot)
{
    struct Case
    {
        int frames, width;
        uint32_t capacity;
        int records;
    };
    const Case cases[] = {
        { 128, 2, 256, 2 },    { 128, 2, 255, 1 },        { 100, 4, 400, 1 }, // 100 frames: one whole 64-frame chunk
        { 1024, 2, 2048, 16 }, { 512, 4, 2048, 8 },       { 32, 4, 128, 1 },
        { 64, 4, 0, 0 },       { 512, 4, 0xFFFFFFFF, 8 }, // capacity beyond the area is clamped
    };
    for (const auto& c : cases)
    {
        DeviceSyncState state;
        std::array<uint8_t, 2048> area {};
        EXPECT_EQ (prepareSyncBlock (state, area.data(), c.capacity, c.frames, c.width, 0), c.records) << c.frames << "/" << c.width;
        const int chunk = std::min (c.frames, 64);
        for (int k = 0; k < c.records; ++k)
        {
            EXPECT_EQ (area[(size_t) (k * chunk * c.width)], 0xEC);
            EXPECT_EQ (area[(size_t) (k * chunk * c.width + 15)], k); // counter
        }
    }
}

namespace
{
/** Host sample s lands on instrument frame s + offset; the offset models where the count stands. */
struct OffsetClock : DeviceClockConverterIfc
{
    int64_t convertHostSampleToDeviceFrame (int64_t s) override { return s + offset; }
    double getLatencyInHostSamples() const override { return 0.0; }
    int64_t offset = 0;
};

/** Sync mode 2, a note at frame 3 in every host block, the default position. */
struct RestartRig
{
    RestartRig()
    {
        state.synchronizer.setSyncMode (2);
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 3);
    }
    void hostBlock (int64_t start) { buildDeviceMidiEvents (state, start, 64, midi, p, clock); }
    void chunk (int64_t start) { buildSyncRecord (state, r, start, 64); }

    DeviceSyncState state;
    OffsetClock clock;
    juce::MidiBuffer midi;
    const SyncPositionInfo p = defaultSyncPositionInfo();
    DeviceSyncRecord r;
};
} // namespace

TEST (SyncRestart, EntriesAndNotesStampedBeforeTheInstrumentCountRestartedDoNotHoldBackNewOnes)
{
    // The instrument's count restarts (a dropout on the reading side) while entries and notes for the
    // next blocks are queued ahead of it, stamped on the old count: not far ahead (3300) and far ahead
    // (a stream that had run for an hour).
    for (const int64_t oldCount : { int64_t (3000), int64_t (172800000) })
    {
        RestartRig rig;
        auto& clock = rig.clock;
        auto& r = rig.r;

        // Normal running: the entry 300 frames ahead of the chunk waits for its chunk.
        clock.offset = oldCount + 300;
        rig.hostBlock (0);
        rig.chunk (oldCount);
        EXPECT_EQ (r.bytes[1], 0) << oldCount;
        rig.hostBlock (64);

        // The count restarts; blocks queued since have no clock yet and are stamped frame 0.
        clock.offset = -64 * 2;
        rig.hostBlock (128);
        rig.chunk (0);
        EXPECT_EQ (r.bytes[1], DeviceSyncRecord::kFlagPosition | DeviceSyncRecord::kFlagNotes) << oldCount;
        EXPECT_EQ (r.bytes[16], 36);
        EXPECT_EQ (r.bytes[20], 0x80) << "a note stamped on the old count was sent";

        // From then on every block's entry and note arrive in their chunk, and nothing old follows.
        clock.offset = -64 * 3 + 64;
        for (int k = 1; k < 4; ++k)
        {
            rig.hostBlock (64 * (k + 2));
            rig.chunk (64 * k);
            EXPECT_EQ (r.bytes[1], DeviceSyncRecord::kFlagPosition | DeviceSyncRecord::kFlagNotes) << oldCount << " chunk " << k;
            EXPECT_EQ (r.bytes[12], 0); // the entry is at the chunk's first frame
            EXPECT_EQ (r.bytes[19], 3); // the note at frame 3
            EXPECT_EQ (r.bytes[20], 0x80);
        }
    }
}

TEST (SyncRestart, AResetForgetsTheOldCountSoWhatIsQueuedAfterItIsKept)
{
    RestartRig rig;
    auto& clock = rig.clock;
    auto& r = rig.r;

    clock.offset = 5000;
    rig.hostBlock (0);
    rig.chunk (5000);

    // Streaming starts again: the count starts at 0 and the host's next block lands 64 frames ahead.
    rig.state.resetSyncState();
    clock.offset = 0;
    rig.hostBlock (64);
    rig.chunk (0);
    EXPECT_EQ (r.bytes[1], 0) << "nothing is due in the first chunk";
    rig.chunk (64);
    EXPECT_EQ (r.bytes[1], DeviceSyncRecord::kFlagPosition | DeviceSyncRecord::kFlagNotes);
    EXPECT_EQ (r.bytes[16], 36);
}

TEST (SyncReset, AResetRestoresTheStoppedPositionWhetherDoneOrRequestedFromAnotherThread)
{
    // Playing from a quarter, then a reset, then the next block: it starts from the default position,
    // so the transport waits for a quarter (stopped, no advance); without one it keeps playing. A
    // reset asked for by a host thread takes effect in the exchange's next record and keeps the
    // entry queued after it.
    enum class Reset
    {
        none,
        done,
        requested
    };
    struct Case
    {
        Reset reset;
        uint8_t transport;
        bool advances;
    } cases[] = { { Reset::none, 3, true }, { Reset::done, 1, false }, { Reset::requested, 1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.reset);
        DeviceSyncState state;
        state.synchronizer.setSyncMode (2);
        IdentityClock clock;
        const juce::MidiBuffer midi;
        int64_t frame = 0;
        auto chunk = [&] (double ppq)
        {
            SyncPositionInfo p = defaultSyncPositionInfo();
            p.ppqPosition = ppq;
            p.isPlaying = true;
            buildDeviceMidiEvents (state, frame, 64, midi, p, clock);
            DeviceSyncRecord r;
            buildSyncRecord (state, r, frame, 64);
            frame += 64;
            return r.bytes;
        };
        const double quartersPerChunk = 64.0 / 24000.0; // 120 bpm at 48 kHz
        EXPECT_EQ (chunk (4.0)[13], 3);
        EXPECT_EQ (chunk (4.0 + quartersPerChunk)[13], 3);
        if (c.reset == Reset::done)
            state.resetSyncState();
        else if (c.reset == Reset::requested)
            state.requestSyncReset();
        const Record next = chunk (4.0 + 2 * quartersPerChunk);
        EXPECT_EQ (next[1] & DeviceSyncRecord::kFlagPosition, DeviceSyncRecord::kFlagPosition);
        EXPECT_EQ (next[13], c.transport);
        EXPECT_EQ ((next[8] | next[9] | next[10] | next[11]) != 0, c.advances);
        EXPECT_EQ (next[15], c.reset == Reset::none ? 2 : 0); // the record counter restarts with a reset
    }
}

TEST (SyncReset, AResetRequestedWhileTheExchangeTakesAnEntryDropsWhatWasQueuedAndKeepsTheNextBlock)
{
    // Two host blocks are queued when the host asks for a reset, just as the exchange has looked at the
    // first and not yet taken it. The second is dropped with the reset; the host's next block (at
    // 128 bpm) is queued and is what the next record carries; nothing stale follows it.
    DeviceSyncState state;
    state.synchronizer.setSyncMode (2);
    bool requested = false;
    state.synchronizer.setTakingHookForTesting (
        [&]
        {
            if (!std::exchange (requested, true))
                state.requestSyncReset();
        });
    SequencerSynchronizer::PlayHeadEntry entry;
    entry.length = 64;
    ASSERT_TRUE (state.synchronizer.pushPlayHead (entry));
    entry.time = 64;
    ASSERT_TRUE (state.synchronizer.pushPlayHead (entry));
    DeviceSyncRecord r;
    buildSyncRecord (state, r, 0, 64);
    ASSERT_TRUE (requested);

    entry.info.bpm = 128.0;
    EXPECT_TRUE (state.synchronizer.pushPlayHead (entry)) << "the host's block was dropped";
    buildSyncRecord (state, r, 64, 64);
    EXPECT_EQ (r.bytes[1], DeviceSyncRecord::kFlagPosition);
    EXPECT_EQ (r.bytes[2] << 8 | r.bytes[3], 128 * 120);
    buildSyncRecord (state, r, 128, 64);
    EXPECT_EQ (r.bytes[1], 0) << "a stale entry followed";
}
