// Frame patterns of the isochronous streams: the computed patterns as golden values, the repair of
// input packets (inside their slots), the lock after a whole good turn, feedback and output sizes.
#include "QVFramePatternObserver.h"

#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace sim = kernel::sim;

namespace
{

uint32_t sum (const QVFramePatternObserver& o) { return std::accumulate (o.mReference, o.mReference + o.mPatternLength, 0u); }

// A block of packets in 1024-byte slots, each filled with `fill`.
struct Block
{
    std::vector<uint8_t> data;
    std::vector<IsocPacketView> packets;
    IsocInputBlock view;
    explicit Block (uint32_t n, uint8_t fill = 0xEE) : data (n * kIsocPacketSlot, fill), packets (n)
    {
        for (uint32_t i = 0; i < n; ++i)
            packets[i] = { i * kIsocPacketSlot, 0, 0 };
        view = { data.data(), n, packets.data() };
    }
    bool zero (uint32_t from, uint32_t to) const
    {
        for (uint32_t i = from; i < to; ++i)
            if (data[i])
                return false;
        return true;
    }
};

struct Counting : FramePatternListener
{
    int locks = 0;
    void onFramepatternLocked() override { ++locks; }
};

} // namespace

TEST (FramePattern, ComputedPatterns)
{
    struct Case
    {
        uint32_t rate;
        bool highSpeed;
        const UsbDeviceId* id;
        uint32_t length, total, base, tolerance;
        std::vector<std::pair<uint32_t, uint32_t>> entries; // index, frames
    };
    const UsbDeviceId shortPattern (UsbDeviceGroups::kShortPatternIf.vendor, UsbDeviceGroups::kShortPatternIf.product, 0x100);
    const UsbDeviceId exact (UsbDeviceGroups::kExactRateIf.vendor, UsbDeviceGroups::kExactRateIf.product, 0x100);
    const Case cases[] = {
        { 48000, false, nullptr, 120, 5760, 48, 2, { { 0, 48 }, { 119, 48 } } },
        { 48000, true, nullptr, 320, 1920, 6, 1, { { 0, 6 }, { 319, 6 } } },
        { 44100, false, nullptr, 120, 5292, 44, 2, { { 0, 45 }, { 1, 44 }, { 9, 44 }, { 10, 45 }, { 110, 45 }, { 119, 44 } } },
        { 44100, true, nullptr, 320, 1764, 5, 1, { { 0, 6 }, { 1, 6 }, { 2, 5 }, { 80, 6 }, { 81, 6 }, { 82, 5 } } },
        { 22050, false, nullptr, 120, 2646, 22, 2, { { 0, 23 }, { 1, 22 }, { 20, 23 }, { 100, 23 }, { 110, 22 } } },
        { 88200, false, nullptr, 120, 10584, 88, 2, { { 0, 89 }, { 1, 88 }, { 5, 89 } } },
        { 88200, true, nullptr, 320, 3528, 11, 1, { { 0, 12 }, { 40, 12 }, { 41, 11 } } },
        { 176400, false, nullptr, 120, 21168, 176, 2, { { 0, 177 }, { 1, 176 }, { 2, 177 }, { 3, 176 } } },
        { 44100, false, &shortPattern, 20, 882, 44, 2, { { 0, 45 }, { 10, 45 }, { 11, 44 } } },
        { 44100, true, &shortPattern, 160, 882, 5, 1, { { 0, 6 }, { 1, 6 }, { 2, 5 } } },
        { 48000, false, &exact, 120, 5760, 48, 0, {} },
        { 44100, false, &exact, 120, 5292, 44, 2, {} },
    };
    for (const Case& c : cases)
    {
        QVFramePatternObserver o;
        InitFramePattern (o, c.rate, 3, 2, 3, 8, c.highSpeed, c.id);
        SCOPED_TRACE (::testing::Message() << c.rate << (c.highSpeed ? " high speed" : " full speed") << (c.id ? " device" : ""));
        EXPECT_EQ (o.mPatternLength, c.length);
        EXPECT_EQ (sum (o), c.total);
        EXPECT_EQ (o.mBase, c.base);
        EXPECT_EQ (o.mTolerance, c.tolerance);
        EXPECT_EQ (o.mMinimum, c.base - c.tolerance);
        EXPECT_EQ (o.mInputFrameBytes, 6u);
        EXPECT_EQ (o.mOutputFrameBytes, 24u);
        for (auto [i, frames] : c.entries)
            EXPECT_EQ (o.mReference[i], frames) << "entry " << i;
        EXPECT_EQ (std::vector<uint32_t> (o.mWorking, o.mWorking + o.mPatternLength),
                   std::vector<uint32_t> (o.mReference, o.mReference + o.mPatternLength));
    }
    // The five microframe distributions of 44 .. 48 frames per millisecond at 48 kHz high speed.
    QVFramePatternObserver o;
    InitFramePattern (o, 48000, 2, 0, 2, 2, true, nullptr);
    EXPECT_EQ (o.mInputFrameBytes, 4u); // 0 input channels count as 2
    const uint32_t micro[5][8] = {
        { 5, 6, 6, 6, 5, 6, 6, 6 }, { 5, 6, 6, 6, 6, 6, 6, 6 }, { 6, 6, 6, 6, 6, 6, 6, 6 },
        { 7, 6, 6, 6, 6, 6, 6, 6 }, { 7, 6, 6, 6, 7, 6, 6, 6 },
    };
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (std::vector<uint32_t> (o.mMicro[k], o.mMicro[k] + 8), std::vector<uint32_t> (micro[k], micro[k] + 8)) << k;
    EXPECT_TRUE (sim::hasDebugLine ("InitFramePattern freq:48000 bpsin:2 chin:0 bpsout:2 chout:2"));
    uint32_t values[6];
    distributeFrames (6, values, 1, -5); // a negative total is 0
    EXPECT_EQ (std::vector<uint32_t> (values, values + 6), (std::vector<uint32_t> { 0, 0, 0, 0, 0, 0 }));
    distributeFrames (6, values, 10, 0); // no step is small enough: the base stays
    EXPECT_EQ (std::vector<uint32_t> (values, values + 6), (std::vector<uint32_t> { 10, 10, 10, 10, 10, 10 }));
}

// Link-device packets carry their frame count in byte 0 behind which the frames follow the 6-byte
// header. Every packet that cannot be taken as it stands is counted and replaced by the reference count
// of zero frames, the fill kept inside the packet's slot.
TEST (FramePattern, LinkPacketsAreRepairedInsideTheirSlots)
{
    QVFramePatternObserver o;
    InitFramePattern (o, 48000, 3, 2, 3, 2, false, nullptr); // 6 bytes per frame, 48 frames
    struct Case
    {
        const char* what;
        uint8_t count;
        uint32_t length;
        int32_t status;
        bool error;
    };
    const Case cases[] = {
        { "whole", 48, 6 + 288, 0, false },
        { "within tolerance", 50, 6 + 300, 0, false },
        { "count 0", 0, 6, 0, true },
        { "count above tolerance", 51, 6 + 306, 0, true },
        { "shorter than its count", 48, 6 + 100, 0, true },
        { "no header", 48, 3, 0, true },
        { "nothing received", 48, 0, 0, true },
        { "failed status", 48, 6 + 288, int32_t (0xC0000B00), true },
    };
    Block block (std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        block.data[i * kIsocPacketSlot] = cases[i].count;
        block.packets[i].length = cases[i].length;
        block.packets[i].status = cases[i].status;
    }
    int32_t errors = 0;
    sim::clearDebugLines();
    o.isocReadCompleteZandorix1 (block.view, errors);
    EXPECT_EQ (errors, 6);
    EXPECT_EQ (sim::countDebugLines ("QVFramePatternObserver::isocReadCompleteZandorix1 repair"), 6u);
    EXPECT_TRUE (sim::hasDebugLine ("QVFramePatternObserver::isocReadCompleteZandorix1 repair len:0 expected frames:48 new:288"));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const Case& c = cases[i];
        const uint32_t at = uint32_t (i) * kIsocPacketSlot;
        SCOPED_TRACE (c.what);
        if (!c.error)
        {
            EXPECT_EQ (block.packets[i].length, c.count * 6u);
            EXPECT_EQ (o.mWorking[i], c.count);
            EXPECT_EQ (block.data[at + 6], 0xEE);
            continue;
        }
        EXPECT_EQ (block.packets[i].length, 288u);
        EXPECT_EQ (o.mWorking[i], 48u);
        if (c.count == 51)
            EXPECT_EQ (block.data[at + 6], 0xEE); // its frames were all there
        else
            EXPECT_TRUE (block.zero (at + 6, at + 6 + 288)) << "stale bytes delivered as audio";
        EXPECT_EQ (block.data[at + 6 + 288], 0xEE);
    }

    // Frames wider than a slot can hold: the fill stops at the slot's end.
    InitFramePattern (o, 48000, 3, 8, 3, 2, false, nullptr); // 24 bytes per frame: 48 frames need 1152
    Block wide (2);
    wide.packets[0].length = 0;
    errors = 0;
    o.isocReadCompleteZandorix1 (wide.view, errors);
    EXPECT_EQ (errors, 2);
    EXPECT_TRUE (wide.zero (6, kIsocPacketSlot));
    EXPECT_EQ (wide.data[kIsocPacketSlot + 6], 0); // the second packet's own repair
    EXPECT_LE (wide.packets[0].length + 6, kIsocPacketSlot);
    EXPECT_EQ (wide.packets[0].length % 24, 0u);
}

TEST (FramePattern, RegularPacketsAndTheLockAfterAWholeTurn)
{
    QVFramePatternObserver o;
    Counting listener;
    o.mpDevice = &listener;
    InitFramePattern (o, 48000, 3, 2, 3, 2, false, nullptr);
    Block one (1);
    one.packets[0].length = 289;
    sim::clearDebugLines();
    EXPECT_EQ (o.isocReadCompleteRegular (one.view, 0), 0);
    EXPECT_TRUE (sim::hasDebugLine ("FPO frame not aligned - received 289 bytes"));
    EXPECT_EQ (one.packets[0].length, 288u);
    EXPECT_EQ (o.mWorking[0], 48u);

    // From position 1: an error at 5, another at 30; the turn from the last error to its position again
    // brings the lock.
    auto feed = [&] (uint32_t frames, int32_t errors)
    {
        Block b (1);
        b.packets[0].length = frames * 6;
        return o.isocReadCompleteRegular (b.view, errors);
    };
    int32_t errors = 0;
    for (uint32_t position = 1; position < 5; ++position)
        errors = feed (48, errors);
    errors = feed (10, errors);
    EXPECT_EQ (errors, 1);
    EXPECT_EQ (o.mMark, 5u);
    EXPECT_EQ (o.mWorking[5], 48u);
    for (uint32_t position = 6; position < 30; ++position)
        errors = feed (49, errors);
    // The output follows what came in.
    o.mOutputPosition = 5;
    EXPECT_EQ (o.nextOutputFrames(), 48u);
    EXPECT_EQ (o.nextOutputBytes(), 49u * 6);
    o.mOutputPosition = 119;
    o.nextOutputFrames();
    EXPECT_EQ (o.mOutputPosition, 0u);

    errors = feed (0, errors);
    EXPECT_EQ (errors, 2);
    EXPECT_EQ (o.mMark, 30u);
    for (int i = 0; i < 118; ++i)
        errors = feed (48, errors);
    EXPECT_EQ (listener.locks, 0);
    EXPECT_EQ (o.mLocked, 0);
    errors = feed (48, errors);
    EXPECT_EQ (listener.locks, 1);
    EXPECT_EQ (o.mLocked, 1);
    EXPECT_EQ (errors, 0);
    EXPECT_EQ (o.mInputPosition, 30u);

    // A stream without errors locks after exactly one turn from the start.
    InitFramePattern (o, 48000, 3, 2, 3, 2, false, nullptr);
    for (int i = 0; i < 119; ++i)
        feed (48, 0);
    EXPECT_EQ (o.mLocked, 0);
    feed (48, 0);
    EXPECT_EQ (o.mLocked, 1);
    EXPECT_EQ (listener.locks, 2);
}

TEST (FramePattern, Feedback)
{
    QVFramePatternObserver o;
    Counting listener;
    o.mpDevice = &listener;
    InitFramePattern (o, 44100, 2, 2, 2, 2, false, nullptr);
    uint8_t entries[3][4] = { { 44, 0, 0, 0 }, { 47, 0, 0, 0 }, { 45, 0, 0, 0 } };
    EXPECT_FALSE (o.onFeedback (&entries[0][0], 3));
    EXPECT_EQ (entries[1][0], 44); // the reference of entry 1 replaced the bad value
    EXPECT_EQ (o.mWorking[1], 44u);
    EXPECT_EQ (o.mWorking[2], 45u);
    EXPECT_EQ (o.mMark, 1u);

    InitFramePattern (o, 48000, 2, 2, 2, 2, true, nullptr);
    // A value out of range, then one whose second byte names the previous millisecond's count.
    const uint8_t hs[2][4] = { { 60, 0, 0, 0 }, { 49, 47, 0, 0 } };
    sim::clearDebugLines();
    EXPECT_FALSE (o.onFeedbackHighSpeed (&hs[0][0], 2));
    EXPECT_TRUE (sim::hasDebugLine ("mFeedbackInPosToFix:0 with:47"));
    EXPECT_EQ (std::vector<uint32_t> (o.mWorking, o.mWorking + 8), std::vector<uint32_t> (o.mMicro[1], o.mMicro[1] + 8));
    EXPECT_EQ (std::vector<uint32_t> (o.mWorking + 8, o.mWorking + 16), std::vector<uint32_t> (o.mMicro[3], o.mMicro[3] + 8));
    EXPECT_EQ (o.mFeedbackFixPosition, -1);
    const uint8_t good[4] = { 48, 48, 0, 0 };
    bool locked = false;
    for (int i = 0; i < 39; ++i)
        locked = o.onFeedbackHighSpeed (good, 1) || locked;
    EXPECT_TRUE (locked); // a whole turn of 40 milliseconds after the error at 0
    EXPECT_TRUE (sim::hasDebugLine ("FEEDBACK FramePattern Locked"));
    EXPECT_EQ (listener.locks, 1);
}
