// Isochronous request blocks and their rings: sizes, the URB as golden bytes, racing claims, the
// submission order and the pipes a ring refuses.
#include "QVDevice.h"
#include "QVIsocRB.h"
#include "UsbDriverRig.h"
#include "usbdescriptors.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace sim = kernel::sim;

namespace
{

// Exercises the request blocks and the ring that owns them, mostly without a device or a bus. A
// bare ring goes through init, which fixes the number of blocks, allocate, which gives them their
// memory, then bindPipe, claims and free. The pipes it binds are built by hand here, and the
// requests it prepares are read back as raw bytes instead of being sent. The last test looks at
// the rings of devices started on the rig.
UsbPipe pipeOf (uint16_t maxPacket, uint16_t transactions, uint8_t interval = 1)
{
    UsbPipe p (nullptr);
    p.mMaxPacketSize = maxPacket;
    p.mTransactions = transactions;
    p.mInterval = interval;
    // Only a bit pattern to find again in the URB: no request made with this pipe is sent, so
    // nothing has to accept it as a handle.
    p.mPipeHandle = reinterpret_cast<USBD_PIPE_HANDLE> (uintptr_t (0x1122334455667788ull));
    return p;
}

// Copies the bytes instead of casting the pointer, so a field can be read at any offset whatever
// its alignment. The offset is not checked against the size of the block.
template <typename T>
T at (const void* base, size_t offset)
{
    T v;
    std::memcpy (&v, static_cast<const uint8_t*> (base) + offset, sizeof v);
    return v;
}

} // namespace

TEST (IsocRB, CapacitiesAndSizes)
{
    // Taken before the first allocation, so that the leak check after the loop counts only blocks
    // of this test.
    const uint64_t mark = sim::poolMark();
    struct Case
    {
        int32_t capacity, count;
        bool highSpeed;
        uint32_t packets, urb, buffer;
    };
    // A block has 5 packets at full speed and 40 at high speed. The URB takes 152 + 12 bytes per
    // packet, so 152 + 12 * 5 = 212 and 152 + 12 * 40 = 632; the buffer takes 1024 per packet. A
    // capacity of 30 is cut to 20.
    const Case cases[] = {
        { 2, 4, false, 5, 212, 5120 },
        { 10, 10, true, 40, 632, 40960 },
        { 30, 20, false, 5, 212, 5120 },
    };
    for (const Case& c : cases)
    {
        QVIsocRBRing ring;
        ring.init (c.capacity);
        EXPECT_EQ (ring.count(), c.count);
        EXPECT_EQ (ring.claim (1), nullptr); // nothing allocated yet
        ASSERT_TRUE (ring.allocate (c.highSpeed, 3));
        for (int32_t i = 0; i < ring.count(); ++i)
        {
            QVIsocRB& b = ring.block (i);
            EXPECT_TRUE (b.isAllocated());
            EXPECT_EQ (b.packets(), c.packets);
            EXPECT_EQ (b.urbSize(), c.urb);
            EXPECT_EQ (b.dataBufferSize(), c.buffer);
            EXPECT_EQ (b.irp()->StackCount, 3);
            // The descriptors start at byte 140, the offset from which the golden test below reads
            // them.
            EXPECT_EQ (static_cast<void*> (b.packetDescriptors()), static_cast<void*> (reinterpret_cast<uint8_t*> (b.urb()) + 140));
        }
        ring.free();
        EXPECT_EQ (ring.count(), 0);
    }
    EXPECT_TRUE (sim::poolLiveBlocks (mark).empty());
    EXPECT_EQ (sim::liveIrpCount(), 0);

    // A block that was initialised but never allocated refuses both calls, and the refused claim
    // leaves no count behind.
    QVIsocRB empty;
    empty.init();
    sim::clearDebugLines();
    EXPECT_FALSE (empty.initForStream (192, false));
    EXPECT_TRUE (sim::hasDebugLine ("QVIsocRB::initForStream -  not initialized"));
    EXPECT_FALSE (empty.claim (0));
    EXPECT_EQ (empty.useCount(), 0);
}

TEST (IsocRB, ReadRequestGoldenBytes)
{
    QVIsocRBRing ring;
    ring.init (4);
    ASSERT_TRUE (ring.allocate (false, 2));
    UsbPipe pipe = pipeOf (192, 1);
    ASSERT_TRUE (ring.bindPipe (&pipe));
    QVIsocRB* b = ring.claimAndPrepareRead (0x00012345, 3);
    ASSERT_EQ (b, &ring.block (0));
    const void* u = b->urb();
    // The length follows the 3 packets asked for, giving 188, not the 5 the block has room for.
    EXPECT_EQ (at<uint16_t> (u, 0), 152 + 12 * 3);
    EXPECT_EQ (at<uint16_t> (u, 2), 10);
    EXPECT_EQ (at<uint64_t> (u, 24), 0x1122334455667788ull);
    // These are the transfer flags, direction in (1) plus short transfer allowed (2); the packet
    // count is the 3 at offset 132. The flag for starting as soon as possible is clear, so the
    // start frame at offset 128 decides.
    EXPECT_EQ (at<uint32_t> (u, 32), 3u);
    EXPECT_EQ (at<uint32_t> (u, 36), 3u * 192);
    EXPECT_EQ (at<uint64_t> (u, 40), uint64_t (reinterpret_cast<uintptr_t> (b->dataBuffer())));
    // No MDL and no linked URB: the data is described by the buffer address alone.
    EXPECT_EQ (at<uint64_t> (u, 48), 0u);
    EXPECT_EQ (at<uint64_t> (u, 56), 0u);
    EXPECT_EQ (at<uint32_t> (u, 128), 0x00012345u);
    EXPECT_EQ (at<uint32_t> (u, 132), 3u);
    // Offset, length and status of each packet. The packets lie back to back, so the third starts
    // at 2 * 192 = 384 and not at a multiple of the 1024-byte slot.
    const uint32_t descriptors[] = { 0, 192, 0, 192, 192, 0, 384, 192, 0 };
    for (size_t i = 0; i < std::size (descriptors); ++i)
        EXPECT_EQ (at<uint32_t> (u, 140 + 4 * i), descriptors[i]) << i;
    EXPECT_EQ (b->useCount(), 1);
    // Preparing claims the block but does not mark it submitted; that is a separate step.
    EXPECT_FALSE (b->submitted());
    EXPECT_EQ (b->startFrame(), 0x00012345u);
    // The next read takes the next free block; more packets than a block has are refused.
    EXPECT_EQ (ring.claimAndPrepareRead (0x12346, 5), &ring.block (1));
    EXPECT_EQ (ring.claimAndPrepareRead (0x12347, 6), nullptr);
    // The refused read of 6 packets holds no block.
    EXPECT_EQ (ring.countInFlight(), 2);
    ring.free();
}

TEST (IsocRB, ClaimsRaceAndTheOldestSubmittedGoesFirst)
{
    QVIsocRBRing ring;
    ring.init (4);
    ASSERT_TRUE (ring.allocate (true, 2));
    QVIsocRB& b = ring.block (0);
    for (int round = 0; round < 200; ++round)
    {
        // Each racer waits until both have arrived, so that the two claims overlap as closely as
        // possible.
        std::atomic<int> ready { 0 }, won { 0 };
        auto racer = [&]
        {
            ready.fetch_add (1);
            while (ready.load() < 2)
            {
            }
            won.fetch_add (b.claim (uint32_t (round)) ? 1 : 0);
        };
        std::thread one (racer), two (racer);
        one.join();
        two.join();
        ASSERT_EQ (won.load(), 1) << round;
        // A count of 1 shows that the losing claim left nothing behind; the unuse then frees the
        // block for the next round.
        ASSERT_EQ (b.useCount(), 1);
        b.unuse();
    }
    b.unuse(); // at 0 already
    EXPECT_EQ (b.useCount(), 0);

    // Start frames 30, 10, 20 submitted and 5 not yet: 10 first.
    const uint32_t frames[] = { 30, 10, 20, 5 };
    // Claims take the first free block, so the frames land in blocks 0 to 3 in this order. Block 3
    // has the lowest frame, 5, but is never submitted and must not be chosen.
    for (uint32_t f : frames)
        ASSERT_NE (ring.claim (f), nullptr);
    for (int i = 0; i < 3; ++i)
        ring.block (i).setSubmitted (true);
    EXPECT_EQ (ring.oldestSubmitted(), &ring.block (1));
    // Clearing the mark takes the block out of the search, leaving 20 as the lowest frame, but
    // does not release it: all four still count as in flight.
    ring.block (1).setSubmitted (false);
    EXPECT_EQ (ring.oldestSubmitted(), &ring.block (2));
    EXPECT_EQ (ring.claim (40), nullptr); // every block in flight
    EXPECT_EQ (ring.countInFlight(), 4);
    sim::clearDebugLines();
    EXPECT_TRUE (ring.anyInFlight());
    EXPECT_TRUE (sim::hasDebugLine ("...found pending QVIsocRB"));
    ring.reset();
    EXPECT_FALSE (ring.anyInFlight());
    EXPECT_EQ (ring.oldestSubmitted(), nullptr);
    EXPECT_EQ (ring.block (0).startFrame(), 0u);
    ring.free();
}

TEST (IsocRB, PipesAreBoundOnlyWhenTheirPacketsFitTheSlots)
{
    QVIsocRBRing ring;
    ring.init (4);
    ASSERT_TRUE (ring.allocate (true, 2));
    struct Case
    {
        uint16_t maxPacket, transactions;
        uint8_t interval;
        bool bound, microframes;
    };
    // Packet size times transactions must fit 1024 bytes: 341 x 3 = 1023 is bound, 342 x 3 = 1026
    // is refused. Of the bound pipes, those with interval 1 have microframe packets and the one
    // with interval 4 does not.
    const Case cases[] = {
        { 1024, 1, 1, true, true },   { 512, 2, 4, true, false },  { 1024, 2, 1, false, false },
        { 2047, 3, 1, false, false }, { 342, 3, 1, false, false }, { 341, 3, 1, true, true },
    };
    for (const Case& c : cases)
    {
        UsbPipe pipe = pipeOf (c.maxPacket, c.transactions, c.interval);
        sim::clearDebugLines();
        EXPECT_EQ (ring.bindPipe (&pipe), c.bound) << c.maxPacket << " x " << c.transactions;
        EXPECT_EQ (ring.pipe(), c.bound ? &pipe : nullptr);
        EXPECT_EQ (sim::hasDebugLine ("exceeds the 1024 bytes of a packet slot"), !c.bound);
        if (c.bound)
        {
            EXPECT_EQ (ring.block (0).microframePackets(), c.microframes);
        }
        // 40 packets fill a high-speed block exactly, so the read depends only on whether a pipe
        // is bound. The reset gives the claimed block back before the next case.
        EXPECT_EQ (ring.claimAndPrepareRead (1, 40) != nullptr, c.bound);
        ring.reset();
    }
    // Null is accepted, and the ring no longer points at a pipe local to the loop.
    EXPECT_TRUE (ring.bindPipe (nullptr));
    ring.free();
}

// A started device holds its four rings, allocated for the stack below it plus one, at its bus speed.
TEST (IsocRB, RingsOfAStartedDevice)
{
    UsbDriverRig rig;
    ASSERT_EQ (rig.load(), STATUS_SUCCESS);
    for (const char* instrument : { "korrim", "uac1" })
    {
        const int port = rig.attach (instrument);
        QVKernelDevice* kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        QVDevice* d = kd->device();
        const CCHAR stack = CCHAR (rig.physicalDevice (port)->StackSize + 1); // the device below is the bus's

        QVIsocRBRing* rings[] = { &d->mIsocInRing, &d->mIsocOutRing, &d->mFeedbackRing, &d->mKeepAliveRing };
        // In the order of the array above: only the output ring has 5 blocks.
        const int32_t counts[] = { 10, 5, 10, 10 };
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_EQ (rings[r]->count(), counts[r]) << instrument << " ring " << r;
            EXPECT_EQ (rings[r]->highSpeed(), d->highSpeedBus());
            for (int32_t i = 0; i < rings[r]->count(); ++i)
            {
                ASSERT_TRUE (rings[r]->block (i).isAllocated());
                EXPECT_EQ (rings[r]->block (i).irp()->StackCount, stack);
                EXPECT_EQ (rings[r]->block (i).packets(), d->highSpeedBus() ? 40u : 5u);
            }
        }
        EXPECT_TRUE (rig.detach (port));
    }
    EXPECT_EQ (rig.unload(), 0u);
}
