// The mixer record of the DSP mixer interfaces: its bytes after init (written out from the record's
// table of offsets and defaults), the copies, the premixer smoothing and the value tables.
#include "usbdriver/MixerModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Reads a field by its byte offset instead of its name, so that a moved or resized member fails
// the test. The caller must keep offset + 4 within the record.
int32_t i32At (const MixerModelRecord& r, size_t offset)
{
    int32_t v;
    std::memcpy (&v, reinterpret_cast<const uint8_t*> (&r) + offset, 4);
    return v;
}
int64_t i64At (const MixerModelRecord& r, size_t offset)
{
    int64_t v;
    // The premixer gains start at offset 380, which is not a multiple of 8, so the bytes are
    // copied out and not read through a 64-bit pointer.
    std::memcpy (&v, reinterpret_cast<const uint8_t*> (&r) + offset, 8);
    return v;
}
uint8_t byteAt (const MixerModelRecord& r, size_t offset) { return reinterpret_cast<const uint8_t*> (&r)[offset]; }

TEST (MixerModelRecord, DefaultsAtTheirOffsets)
{
    MixerModel m;
    // Fills the record with a pattern that is neither zero nor a default, so a field that init
    // leaves untouched is caught, reserved ones included.
    std::memset (&m.mRecord, 0xA5, sizeof m.mRecord);
    m.init (nullptr, nullptr, false);
    const MixerModelRecord& r = m.mRecord;
    // (offset, value) pairs of the 32-bit fields, from the record's table.
    const std::pair<size_t, int32_t> words[] = {
        { 0, 0 },   { 12, 12 },   { 16, 12 },  { 20, 12 }, { 24, 7 },  { 28, 25 },  { 32, 55 },   { 36, 1 },   { 48, 10 },  { 52, 75 },
        { 64, 2 },  { 68, 25 },   { 80, -64 }, { 84, 42 }, { 88, 5 },  { 92, 30 },  { 104, -12 }, { 108, 5 },  { 112, 10 }, { 116, 42 },
        { 120, 4 }, { 132, 42 },  { 136, 27 }, { 140, 0 }, { 152, 1 }, { 156, 0 },  { 160, 1 },   { 164, 0 },  { 168, 0 },  { 172, 1 },
        { 176, 2 }, { 180, 127 }, { 184, 64 }, { 368, 0 }, { 372, 0 }, { 376, -1 }, { 1212, 0 },  { 1216, 0 }, { 1228, 0 },
    };
    for (const auto& [offset, value] : words)
        EXPECT_EQ (i32At (r, offset), value) << "offset " << offset;
    // Strips at 188 + 36 s: mute, link, solo at +8.., selector 2, level 0, trim 15 (master 0), fader 120.
    for (size_t s = 0; s < 5; ++s)
    {
        // Strip 4 is the master at 188 + 144 = 332. Its fader at 364 ends the strips, and the next
        // field follows at 368.
        const size_t base = 188 + 36 * s;
        EXPECT_EQ (i32At (r, base + 8), 0);
        EXPECT_EQ (i32At (r, base + 12), 0);
        EXPECT_EQ (i32At (r, base + 16), 0);
        EXPECT_EQ (i32At (r, base + 20), 2);
        EXPECT_EQ (i32At (r, base + 24), 0);
        EXPECT_EQ (i32At (r, base + 28), s == 4 ? 0 : 15) << "strip " << s;
        EXPECT_EQ (i32At (r, base + 32), 120);
    }
    // The premixer is an 8 by 8 matrix of 64-bit gains with unity on the diagonal, so each input
    // goes to its own output. Its 512 bytes run from 380 to 892, where the mixer data begins.
    for (size_t row = 0; row < 8; ++row)
        for (size_t col = 0; col < 8; ++col)
            EXPECT_EQ (i64At (r, 380 + 64 * row + 8 * col), row == col ? 0x400000 : 0);
    for (size_t i = 0; i < 8; ++i)
    {
        // The two output rows split the first six columns: the row at 1232 takes 0, 2 and 4 at
        // unity, the row at 1296 takes 1, 3 and 5. Columns 6 and 7 stay silent in both.
        EXPECT_EQ (i64At (r, 1232 + 8 * i), (i == 0 || i == 2 || i == 4) ? 0x400000 : 0);
        EXPECT_EQ (i64At (r, 1296 + 8 * i), (i == 1 || i == 3 || i == 5) ? 0x400000 : 0);
    }
    // Mixer data: 0x4000 at 40, 42, 48, 54; mode byte 0x24; the rest 0.
    for (size_t i = 0; i < 64; ++i)
    {
        uint8_t expected = 0;
        // The 16-bit words are little-endian, so the 0x40 of the word at 40 sits in byte 41, and
        // likewise for the other three.
        if (i == 41 || i == 43 || i == 49 || i == 55)
            expected = 0x40;
        if (i == 56)
            expected = 0x24;
        EXPECT_EQ (byteAt (r, 892 + i), expected) << "mixer byte " << i;
    }
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ (byteAt (r, 956 + i), 0) << "effect byte " << i;
    // Every reserved field reads 0.
    const std::pair<size_t, size_t> reserved[] = { { 4, 8 },   { 40, 8 },  { 56, 8 },  { 72, 8 },  { 96, 8 },  { 124, 8 },  { 144, 8 },
                                                   { 188, 8 }, { 224, 8 }, { 260, 8 }, { 296, 8 }, { 332, 8 }, { 1360, 16 } };
    // The ranges from 188 to 332, in steps of 36, are the first 8 bytes of each strip.
    for (const auto& [offset, length] : reserved)
        for (size_t i = 0; i < length; ++i)
            EXPECT_EQ (byteAt (r, offset + i), 0) << "reserved byte " << offset + i;
}

TEST (MixerModelRecord, StereoMixSelectsOtherSelectorsAndMode)
{
    struct Case
    {
        bool stereoMix;
        int32_t selectors[3];
        uint8_t mode;
    } cases[] = { { true, { 0, 0, 1 }, 0x10 }, { false, { 0, 1, 2 }, 0x24 } };
    // The last argument of init chooses between two sets of defaults, and the global selectors and
    // the mode byte at 56 of the mixer data differ together.
    for (const Case& c : cases)
    {
        MixerModel m;
        m.init (nullptr, nullptr, c.stereoMix);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (m.mRecord.mGlobalSelector[i], c.selectors[i]) << c.stereoMix;
        EXPECT_EQ (m.mRecord.mMixerData[56], c.mode);
    }
}

TEST (MixerModelRecord, EffectAndDynamicsWordsAreLittleEndianAt144And148)
{
    MixerModel m;
    m.init (nullptr, nullptr, false);
    m.mRecord.setEffectWord (0x01020304);
    m.mRecord.setDynamicsWord (0x06000000);
    // The effect data starts at record offset 956. The low byte 0x04 of the effect word comes
    // first at 144 and its high byte at 147, while the high byte of the dynamics word lands at 148
    // + 3 = 151.
    EXPECT_EQ (byteAt (m.mRecord, 956 + 144), 0x04);
    EXPECT_EQ (byteAt (m.mRecord, 956 + 147), 0x01);
    EXPECT_EQ (byteAt (m.mRecord, 956 + 151), 0x06);
    // Both words are read back after both were written, so neither store may spill into the other.
    EXPECT_EQ (m.mRecord.effectWord(), 0x01020304u);
    EXPECT_EQ (m.mRecord.dynamicsWord(), 0x06000000u);
}

TEST (MixerModelCopies, CopyValuesLeavesDeviceBlocksAndStateAlone)
{
    MixerModel source, destination;
    source.init (nullptr, nullptr, false);
    destination.init (nullptr, nullptr, true);
    // Every source byte becomes 0x11, reserved fields too, so anything copied by mistake is
    // visible in the destination.
    std::memset (&source.mRecord, 0x11, sizeof source.mRecord);
    // These marks go into fields that copyValues must not touch. They differ from 0x11, so an
    // unwanted copy would replace them.
    destination.mRecord.mStateWord = 0x40000000;
    destination.mRecord.mPremixer[3][5] = 77;
    destination.mRecord.mMixerData[7] = 9;
    destination.mRecord.mEffectData[200] = 8;
    destination.mRecord.mOutputRows[1][2] = 66;
    // A snapshot by value, since the destination itself is changed by the next call.
    const MixerModelRecord before = destination.mRecord;

    // The destination comes first, as in memcpy.
    MixerModel::copyValues (destination.mRecord, source.mRecord);
    const MixerModelRecord& d = destination.mRecord;
    EXPECT_EQ (d.mStateWord, 0x40000000);
    EXPECT_EQ (d.mBusy, before.mBusy);
    EXPECT_EQ (d.mGlobalValue1, before.mGlobalValue1);
    EXPECT_EQ (d.mGlobalValue2, before.mGlobalValue2);
    EXPECT_EQ (std::memcmp (d.mPremixer, before.mPremixer, sizeof d.mPremixer), 0);
    EXPECT_EQ (std::memcmp (d.mMixerData, before.mMixerData, sizeof d.mMixerData), 0);
    EXPECT_EQ (std::memcmp (d.mEffectData, before.mEffectData, sizeof d.mEffectData), 0);
    EXPECT_EQ (std::memcmp (d.mOutputRows, before.mOutputRows, sizeof d.mOutputRows), 0);
    // Reserved fields stay as they were (zero).
    EXPECT_EQ (d.mStrips[2].reserved[1], 0u);
    EXPECT_EQ (d.reserved1360[3], 0u);
    // The client state came over.
    EXPECT_EQ (d.mGlobalSelector[2], 0x11111111);
    EXPECT_EQ (d.mStrips[3].fader, 0x11111111);
    EXPECT_EQ (d.mMaster.mute, 0x11111111);
    EXPECT_EQ (d.mSavedMutes[3], 0x11111111);
    EXPECT_EQ (d.mSoloActive, 0x11111111);
    EXPECT_EQ (d.mMonitor, 0x11111111);
    EXPECT_EQ (d.mLowCut, 0x11111111);
    EXPECT_EQ (d.mTripleValue3, 0x11111111);

    // copyAll also takes the premixer, the mixer data and the effect data, but still leaves the
    // state word and the output rows to the destination. The reference d sees this second copy as
    // well.
    MixerModel::copyAll (destination.mRecord, source.mRecord);
    EXPECT_EQ (d.mPremixer[3][5], 0x1111111111111111);
    EXPECT_EQ (d.mMixerData[7], 0x11);
    EXPECT_EQ (d.mEffectData[200], 0x11);
    EXPECT_EQ (d.mStateWord, 0x40000000);
    EXPECT_EQ (d.mOutputRows[1][2], 66);
}

TEST (MixerModelSmoothing, StepsOfASixteenth)
{
    struct Case
    {
        // Each call moves a gain by a sixteenth of its distance to the target, in whole numbers.
        // From 100 to 132 the distance is 32, so the step is 2. From 10 to 20 the sixteenth is 0,
        // and the gain jumps to the target, as it would otherwise never arrive.
        int64_t gain, target, after;
    } cases[] = {
        { 0, 0x400000, 0x40000 },
        { 10, 20, 20 },
        { 20, 10, 10 },
        { 0x400000, 0, 0x400000 - 0x40000 },
        { 100, 132, 102 },
        { -100, -132, -102 },
        { 5, 5, 5 },
        // Gains of a client's record may be anything: the distance does not overflow.
        { INT64_MIN, INT64_MAX, INT64_MIN + int64_t ((__int128 (INT64_MAX) - __int128 (INT64_MIN)) / 16) },
    };
    // In the last case the distance is 2^64 - 1, too large for 64 bits. Its sixteenth, 2^60 - 1,
    // fits again, so only the subtraction needs the wider type.
    for (const Case& c : cases)
    {
        int64_t row[8] = { c.gain, 0, 0, 0, 0, 0, 0, 0 };
        const int64_t target[8] = { c.target, 0, 0, 0, 0, 0, 0, 0 };
        MixerModel::smoothRow (row, target);
        EXPECT_EQ (row[0], c.after) << c.gain << " -> " << c.target;
    }
}

TEST (MixerModelSmoothing, UnityIsReachedAfter204Calls)
{
    MixerModel m;
    m.init (nullptr, nullptr, false);
    int64_t matrix[8][8];
    // Starts from rubbish so that resetChannels has to clear all 64 gains.
    std::memset (matrix, 0x5A, sizeof matrix);
    MixerModel::resetChannels (matrix);
    for (const auto& row : matrix)
        for (int64_t g : row)
            EXPECT_EQ (g, 0);
    int calls = 0;
    // The steps shrink with the distance: the gain closes a sixteenth of the gap per call, moves
    // by 1 once the gap is below 32, and takes the rest at once below 16. The bound of 1000 ends
    // the loop if unity is never reached.
    while (matrix[0][0] != MixerModelRecord::kUnity && calls < 1000)
    {
        MixerModel::copyChannels (matrix, m.mRecord.mPremixer);
        ++calls;
    }
    EXPECT_EQ (calls, 204);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ (matrix[r][c], r == c ? MixerModelRecord::kUnity : 0);
}

TEST (MixerModelTables, TimeMapping)
{
    // The points fit steps that widen with the index: 1 ms up to index 10, 10 ms up to 19, 20 ms
    // up to 64, 50 ms up to 76 and 100 ms up to 100. Index 64 is thus 100 + 45 * 20 = 1000.
    // Indexes outside 0 to 100 take the value of the nearer end.
    const std::pair<int32_t, int32_t> cases[] = { { -3, 0 },    { 0, 0 },     { 10, 10 },   { 11, 20 },   { 19, 100 },   { 20, 120 },
                                                  { 64, 1000 }, { 65, 1050 }, { 76, 1600 }, { 77, 1700 }, { 100, 4000 }, { 150, 4000 } };
    for (const auto& [index, ms] : cases)
        EXPECT_EQ (MixerModel::timeMs (index), ms) << index;
}

TEST (MixerModelTables, NamesAndCodes)
{
    // The tables treat a bad index differently. The EQ frequency and Q names take the nearest end,
    // whereas freqName, lowCutName and ratioName fall back to one fixed text, such as "1.00 kHz"
    // for both -1 and 21.
    struct Case
    {
        const char* (*lookup) (int32_t);
        int32_t index;
        const char* name;
    } cases[] = {
        { MixerModel::eqFrequencyName, -5, "32 Hz" },
        { MixerModel::eqFrequencyName, 0, "32 Hz" },
        { MixerModel::eqFrequencyName, 7, "100 Hz" },
        { MixerModel::eqFrequencyName, 25, "1.0 kHz" },
        { MixerModel::eqFrequencyName, 55, "10.0 kHz" },
        { MixerModel::eqFrequencyName, 63, "18.0 kHz" },
        { MixerModel::eqFrequencyName, 70, "18.0 kHz" },
        { MixerModel::eqQName, 1, "0.50" },
        { MixerModel::eqQName, 6, "16.00" },
        { MixerModel::eqQName, 9, "16.00" },
        { MixerModel::freqName, 10, "2.00 kHz" },
        { MixerModel::freqName, 2, "1.15 kHz" },
        { MixerModel::freqName, 20, "4.00 kHz" },
        { MixerModel::freqName, 21, "1.00 kHz" },
        { MixerModel::freqName, -1, "1.00 kHz" },
        { MixerModel::lowCutName, 0, "40 Hz" },
        { MixerModel::lowCutName, 1, "80 Hz" },
        { MixerModel::lowCutName, 2, "120 Hz" },
        { MixerModel::lowCutName, 3, "1 Hz" },
        { MixerModel::ratioName, 0, "1.0:1" },
        { MixerModel::ratioName, 5, "2.0:1" },
        { MixerModel::ratioName, 13, "16.0:1" },
        { MixerModel::ratioName, 14, "inf:1" },
        { MixerModel::ratioName, 15, "inf:1" },
        { MixerModel::ratioName, -1, "inf:1" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ (c.lookup (c.index), c.name) << c.index;

    // Indexes 7 and 8 share code 11, and 10 and 11 share code 13, so a code cannot be turned back
    // into its index. An index out of range gives 16, the code of the last entry.
    const int32_t codes[] = { 0, 1, 4, 5, 7, 8, 10, 11, 11, 12, 13, 13, 14, 15, 16 };
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ (MixerModel::ratioCode (i), codes[i]) << i;
    EXPECT_EQ (MixerModel::ratioCode (15), 16);
    EXPECT_EQ (MixerModel::ratioCode (-2), 16);

    // The gain is the index less 12, with the index held to 0 to 24.
    const std::pair<int32_t, int32_t> gains[] = { { -4, -12 }, { 0, -12 }, { 12, 0 }, { 24, 12 }, { 30, 12 } };
    for (const auto& [index, db] : gains)
        EXPECT_EQ (MixerModel::eqGainDb (index), db);
}

// The context handed to init together with countChange. It counts the notifications, and clear is
// the answer the routine gives back to the model.
struct Counter
{
    int calls = 0;
    bool clear = true;
};
bool countChange (void* context, MixerModel*)
{
    // The context must be the Counter that was given to init, because the cast is not checked.
    auto* c = static_cast<Counter*> (context);
    ++c->calls;
    return c->clear;
}

TEST (MixerModelSetters, ClampStoreOnChangeAndNotify)
{
    Counter counter;
    MixerModel m;
    m.init (countChange, &counter, false);
    EXPECT_EQ (counter.calls, 0); // init notifies nothing while busy
    m.setEqHighFrequency (10);    // clamped to 32
    EXPECT_EQ (m.mRecord.mEqHighFrequency, 32);
    EXPECT_EQ (counter.calls, 1);
    m.setEqHighFrequency (5); // clamps to the value held: no notification
    EXPECT_EQ (counter.calls, 1);
    // 500 is pulled down to 146. This is a change from the default 120, so it is the second
    // notification.
    m.setStripFader (MixerModel::kMasterStrip, 500);
    EXPECT_EQ (m.mRecord.mMaster.fader, 146);
    m.setStripLevel (7, 3); // no such strip
    EXPECT_EQ (counter.calls, 2);
    // -24 is the highest threshold, so 0 ends up there.
    m.setThresholdDb (0);
    EXPECT_EQ (m.mRecord.mThresholdDb, -24);

    // A routine that answers false leaves the busy flag set: later changes notify nothing.
    counter.clear = false;
    m.setLowCut (0);
    // The four are the EQ frequency, the master fader, the threshold and this low cut.
    EXPECT_EQ (counter.calls, 4);
    EXPECT_EQ (m.mRecord.mBusy, 1);
    // The value is still stored while the busy flag is set; only the notification is left out.
    m.setLowCut (2);
    EXPECT_EQ (m.mRecord.mLowCut, 2);
    EXPECT_EQ (counter.calls, 4);
}

} // namespace
