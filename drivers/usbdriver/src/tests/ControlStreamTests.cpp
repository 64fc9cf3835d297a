// Byte queues, MIDI pacing and the control byte stream, against numbers written out by hand.
#include "AjMessageBuilder.h"
#include "ByteFifo.h"
#include "ByteRing.h"
#include "MidiRatePattern.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
// The value wraps at 256, so counting (300) holds 0 to 255 and then 0 to 43. With up to 256 bytes
// each value shows its position, which lets the tests compare order as well as length.
std::vector<uint8_t> counting (size_t n, uint8_t first = 0)
{
    std::vector<uint8_t> v (n);
    std::iota (v.begin(), v.end(), first);
    return v;
}
} // namespace

TEST (ByteFifo, WritesAreCappedAt255AndStopWhenFull)
{
    ByteFifo f;
    auto data = counting (300);
    // One call moves at most 255 bytes although 256 fit, so filling or emptying the queue takes
    // two calls. The second write offers 5 bytes and finds room for 1.
    EXPECT_EQ (f.write (data.data(), 300), 255);
    EXPECT_EQ (f.write (data.data(), 5), 1);
    EXPECT_EQ (f.free(), 0);
    EXPECT_EQ (f.write (data.data(), 1), 0);
    uint8_t out[300];
    EXPECT_EQ (f.read (out, 300), 255); // reads are capped too
    // The byte left over is the one taken by the second write, which started again at data[0], so
    // its value is 0.
    EXPECT_EQ (f.read (out, 300), 1);
    EXPECT_EQ (out[0], 0);
    EXPECT_EQ (f.read (out, 1), 0);
    EXPECT_EQ (f.read (nullptr, 1), 0);
}

TEST (ByteFifo, WrapsAroundTheEnd)
{
    ByteFifo f;
    auto filler = counting (250);
    // Moves both indices to 250 with the queue empty, so the ten bytes that follow have to cross
    // the end of the 256-byte store. The assertions stop the test here because the later index
    // values mean nothing without this start.
    ASSERT_EQ (f.write (filler.data(), 250), 250);
    uint8_t sink[250];
    ASSERT_EQ (f.read (sink, 250), 250);
    ASSERT_EQ (f.writeIndex(), 250);
    auto data = counting (10, 100);
    EXPECT_EQ (f.write (data.data(), 10), 10);
    EXPECT_EQ (f.writeIndex(), 4); // 6 bytes at the end, 4 at the start
    uint8_t out[10];
    ASSERT_EQ (f.read (out, 10), 10);
    EXPECT_EQ (std::vector<uint8_t> (out, out + 10), data);
    // Reading wraps like writing: 250 + 10 - 256 = 4. Both indices meet again, and the queue is
    // empty.
    EXPECT_EQ (f.readIndex(), 4);
}

TEST (ByteRing, EmptyReadsAndNullBuffers)
{
    ByteRing r;
    // An empty ring answers 0xFD and leaves both indices where they were. A stored 0xFD would look
    // the same, so a caller needs count() to tell the two apart.
    EXPECT_EQ (r.readByte(), 0xFD);
    EXPECT_EQ (r.count(), 0);
    EXPECT_EQ (r.readIndex(), 0u);
    EXPECT_EQ (r.writeIndex(), 0u);
    auto data = counting (3, 7);
    ASSERT_EQ (r.write (data.data(), 3), 3);
    // A null destination must not consume anything: the count stays 3 and the next byte read is
    // still 7, the first one written.
    EXPECT_EQ (r.read (nullptr, 3), 0);
    EXPECT_EQ (r.count(), 3);
    EXPECT_EQ (r.readByte(), 7);
}

TEST (ByteRing, TakesOnlyWhatFitsAndWraps)
{
    ByteRing r;
    std::vector<uint8_t> big (ByteRing::kSize + 100, 0x11);
    // The return value is the part accepted, not the part offered. The ring can be filled to all
    // kSize bytes, with no slot kept empty to tell full from empty.
    EXPECT_EQ (r.write (big.data(), int32_t (big.size())), int32_t (ByteRing::kSize));
    EXPECT_EQ (r.free(), 0);
    std::vector<uint8_t> out (100);
    // Frees the first 100 slots. The write index came back to 0 when the ring filled, so the next
    // 100 bytes land in slots 0 to 99 and leave it at 100.
    ASSERT_EQ (r.read (out.data(), 100), 100);
    auto data = counting (100, 1);
    EXPECT_EQ (r.write (data.data(), 100), 100);
    EXPECT_EQ (r.writeIndex(), 100u);
    std::vector<uint8_t> rest (ByteRing::kSize);
    // This read starts at slot 100, takes kSize - 100 bytes of 0x11 and then crosses the end, so
    // the new data must be the last 100 bytes out.
    EXPECT_EQ (r.read (rest.data(), int32_t (rest.size())), int32_t (ByteRing::kSize));
    EXPECT_EQ (std::vector<uint8_t> (rest.end() - 100, rest.end()), data);
}

TEST (MidiRatePattern, QuotaTableHas31FoursPer256Packets)
{
    MidiRatePattern p;
    int fours = 0, threes = 0, total = 0;
    // Each call to nextQuota() moves on by one entry, and 256 calls make one full pass of the
    // table.
    for (int i = 0; i < 256; ++i)
    {
        int q = p.nextQuota();
        fours += q == 4;
        threes += q == 3;
        total += q;
    }
    // 240 / 8 + 1 = 31, so entry 248 is a three although it is a multiple of 8. As 31 + 225 = 256,
    // no entry holds another value, and the total is 31 * 4 + 225 * 3 = 799.
    EXPECT_EQ (fours, 31); // entries 0, 8, ..., 240
    EXPECT_EQ (threes, 225);
    EXPECT_EQ (total, 799);
    EXPECT_EQ (p.nextQuota(), 4); // starts again at entry 0
}

struct PatternCase
{
    // count is the expected length of the repeating pattern, and ones the number of its slots that
    // are set.
    uint32_t rate, framesPerPacket, count, ones;
};

TEST (MidiRatePattern, SlotPatternsPerRate)
{
    // 48000 / 8 is 6000 packets a second, and one set slot in 12 makes 500 a second; 48000 / 2
    // needs one in 48 for the same. 44100 / 8 gives no whole interval, so it takes a longer
    // pattern. At 3000 / 8 = 375 packets a second, even setting all slots stays below 500.
    const PatternCase cases[] = {
        { 48000, 8, 12, 1 },   // 1 then 11 zeros
        { 48000, 2, 48, 1 },   // 1 then 47 zeros
        { 48000, 1, 12, 1 },   // frames per packet out of range: 8
        { 48000, 40, 12, 1 },  //
        { 44100, 8, 882, 81 }, //
        { 3000, 8, 256, 256 }, // step 750: every packet
        { 4000, 8, 882, 882 }, // step exactly 1000
    };
    for (const PatternCase& c : cases)
    {
        MidiRatePattern p;
        p.build (c.rate, c.framesPerPacket);
        EXPECT_EQ (p.slotCount(), c.count) << c.rate << "/" << c.framesPerPacket;
        uint32_t ones = 0;
        for (uint32_t i = 0; i < p.slotCount(); ++i)
            ones += uint32_t (p.slot (i));
        EXPECT_EQ (ones, c.ones) << c.rate << "/" << c.framesPerPacket;
        EXPECT_EQ (p.slot (0), 1);
        // Rewound: the next read is entry 0.
        EXPECT_EQ (p.nextSlot(), 1);
    }
}

namespace
{
// Keeps one element per sink call, so a test can check how the bytes were grouped into deliveries
// and not just which bytes arrived.
struct Captured
{
    std::vector<std::vector<uint8_t>> calls;
    // Static because setSink() takes a plain function and a context pointer, which is turned back
    // into the object here. The bytes are copied, so they stay valid whatever the buffer does
    // afterwards. Returning true reports them as accepted.
    static bool sink (void* context, const uint8_t* bytes, uint32_t length)
    {
        static_cast<Captured*> (context)->calls.emplace_back (bytes, bytes + length);
        return true;
    }
};

// A register frame written out from the control byte table: idle, select, 1 0 1, five address
// bits, eight data bits (clock low then high, data in bit 6), deselect. Port bits 0.
std::vector<uint8_t> frame (uint8_t address, uint8_t data)
{
    // The frame comes to 2 + 2 * (3 + 5 + 8) + 1 = 35 bytes.
    std::vector<uint8_t> f = { 0xE0, 0xC0 };
    auto bit = [&] (int b)
    {
        f.push_back (b ? 0x40 : 0x00);
        f.push_back (b ? 0xC0 : 0x80);
    };
    bit (1);
    bit (0);
    bit (1);
    // Highest bit first, for the address and the data alike: address 6 goes out as 0 0 1 1 0.
    for (int i = 4; i >= 0; --i)
        bit ((address >> i) & 1);
    for (int i = 7; i >= 0; --i)
        bit ((data >> i) & 1);
    f.push_back (0xE0);
    return f;
}
} // namespace

TEST (AjMessageBuilder, RegisterFramesCarryTheVolumeOrZeroWhenMuted)
{
    // Output volumes are 7 bits (200 sends 72), input volumes 8 bits.
    struct Case
    {
        const char* what;
        bool (*apply) (AjMessageBuilder&);
        std::vector<uint8_t> expected;
    };
    // Output volumes live at addresses 6 and 7, input volumes at 4 and 5, left before right. An
    // output volume keeps its low seven bits, so 200 becomes 200 - 128 = 72.
    const Case cases[] = {
        { "out left 200", [] (AjMessageBuilder& b) { return b.setOutVolume (0, 200, false); }, frame (6, 72) },
        { "in left 200", [] (AjMessageBuilder& b) { return b.setInVolume (0, 200, false); }, frame (4, 200) },
        { "out right mute", [] (AjMessageBuilder& b) { return b.setOutMute (1, true, false); }, frame (7, 0) },
        { "in right forced", [] (AjMessageBuilder& b) { return b.setInVolume (1, 127, true); }, frame (5, 127) },
    };
    for (const Case& c : cases)
    {
        // A fresh builder for each row, because a setter compares with the stored state and sends
        // nothing for an unchanged value unless forced.
        AjMessageBuilder b;
        Captured cap;
        b.buffer().setSink (Captured::sink, &cap);
        EXPECT_TRUE (c.apply (b)) << c.what;
        ASSERT_EQ (cap.calls.size(), 1u) << c.what;
        EXPECT_EQ (cap.calls[0], c.expected) << c.what;
        EXPECT_EQ (cap.calls[0].size(), AjMessageBuilder::kFrameBytes);
    }
    AjMessageBuilder b;
    Captured cap;
    b.buffer().setSink (Captured::sink, &cap);
    // Skipping an unchanged value counts as success, while a bad side fails even when forced.
    // Neither may reach the sink.
    EXPECT_TRUE (b.setOutVolume (0, 127, false)); // unchanged: nothing sent
    EXPECT_FALSE (b.setOutVolume (2, 1, true));   // no such side
    EXPECT_TRUE (cap.calls.empty());
}

TEST (AjMessageBuilder, PortLinesAndSelectors)
{
    AjMessageBuilder b;
    Captured cap;
    b.buffer().setSink (Captured::sink, &cap);
    EXPECT_TRUE (b.setSelector (0, 3, false)); // bits 3-2
    EXPECT_TRUE (b.setSelector (1, 2, false)); // bits 1-0
    EXPECT_TRUE (b.setSwitch (true, false));   // bit 4
    EXPECT_TRUE (b.setSelector (1, 7, false)); // anything else is 0
    ASSERT_EQ (cap.calls.size(), 4u);
    // The idle byte 0xE0 carries the port bits: 3 << 2 gives 0xEC, adding 2 gives 0xEE, the switch
    // adds 0x10 for 0xFE, and clearing bits 1-0 leaves 0xFC.
    EXPECT_EQ (cap.calls[0], (std::vector<uint8_t> { 0xEC }));
    EXPECT_EQ (cap.calls[1], (std::vector<uint8_t> { 0xEE }));
    EXPECT_EQ (cap.calls[2], (std::vector<uint8_t> { 0xFE }));
    EXPECT_EQ (cap.calls[3], (std::vector<uint8_t> { 0xFC }));
    EXPECT_EQ (b.selector (0), 3);
    // The stored selector is the value in effect, 0, and not the 7 that was asked for.
    EXPECT_EQ (b.selector (1), 0);
    EXPECT_TRUE (b.switchOn());
    // A frame now carries the port bits in every byte.
    cap.calls.clear();
    EXPECT_TRUE (b.setInVolume (0, 1, false));
    ASSERT_EQ (cap.calls.size(), 1u);
    // The mask drops the select, clock and data bits and leaves 0x10 for the switch plus 0x0C for
    // selector 0.
    for (uint8_t byte : cap.calls[0])
        EXPECT_EQ (byte & 0x1F, 0x1C);
}

TEST (AjMessageBuilder, DeferredBuildHandsOverEverythingAtOnce)
{
    AjMessageBuilder b;
    // In deferred mode the setters queue their bytes without a sink. The force flag makes each one
    // emit a frame even where the value is unchanged, so the total is fixed: 8 * 35 + 1 = 281.
    b.buffer().setDeferred (true);
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_TRUE (b.setOutMute (side, false, true));
        EXPECT_TRUE (b.setInMute (side, false, true));
        EXPECT_TRUE (b.setOutVolume (side, 100, true));
        EXPECT_TRUE (b.setInVolume (side, 100, true));
    }
    EXPECT_TRUE (b.setPort (0x08, true));
    Captured cap;
    b.buffer().setSink (Captured::sink, &cap);
    EXPECT_TRUE (b.buffer().flush());
    // Detaches the sink because cap is destroyed before b, and the builder must not keep a pointer
    // to it.
    b.buffer().setSink (nullptr, nullptr);
    ASSERT_EQ (cap.calls.size(), 1u);
    EXPECT_EQ (cap.calls[0].size(), 281u); // eight frames and one line-state byte
    EXPECT_EQ (cap.calls[0].back(), 0xE8);
}

TEST (AjMessageBuffer, RefusesBytesBeyondItsCapacityAndDropsThePartialFrame)
{
    AjMessageBuilder b;
    b.buffer().setDeferred (true);
    int frames = 0;
    // Forced writes add a frame each time, so the loop ends at the first one that no longer fits.
    while (b.setInVolume (0, uint32_t (frames % 2), true))
        ++frames;
    EXPECT_EQ (frames, int (AjMessageBuffer::kCapacity / AjMessageBuilder::kFrameBytes));
    // The committed length stays a whole multiple of the frame size, which shows that the refused
    // frame left no bytes behind.
    EXPECT_EQ (b.buffer().committedLength(), uint32_t (frames) * AjMessageBuilder::kFrameBytes);
}
