/*
 * Checks the allocator's bookkeeping, the port's notification path and the clock against the
 * simulated kernel. The allocator test compares counts of lent blocks and then the pool itself,
 * the port test waits for a DPC to reach two streams, and the clock test moves a manual clock
 * forward by hand.
 */
#include "kernel/Simulation.h"
#include "portcls/Objects.h"

#include <gtest/gtest.h>

#include <thread>

using namespace portcls;

namespace
{

// Counts PutMessage calls, as a capture stream would see the port's service.
struct CountingStream final : RefCounted<IMXF>
{
    NTSTATUS QueryInterface (const GUID&, PVOID*) override { return STATUS_INVALID_PARAMETER; }
    NTSTATUS SetState (KSSTATE) override { return STATUS_SUCCESS; }
    NTSTATUS PutMessage (PDMUS_KERNEL_EVENT e) override
    {
        // Only null events count, because a null event is how the port asks a stream to read.
        if (!e)
            ++reads;
        return STATUS_SUCCESS;
    }
    NTSTATUS ConnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    NTSTATUS DisconnectOutput (IMXF*) override { return STATUS_UNSUCCESSFUL; }
    // Atomic because the DPC may run on another thread while the test polls.
    std::atomic<int> reads { 0 };
};

} // namespace

TEST (PortClsAllocator, TakesBackChainsPackagesAndBuffers)
{
    // Taken before the allocator exists, so the final check covers whatever this test allocated
    // and left behind.
    uint64_t mark = kernel::sim::poolMark();
    auto* a = new EventAllocator;
    // Twelve bytes need a lent buffer while the three below fit inside the event, so both storage
    // paths are used.
    const BYTE longData[12] = { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 };
    const BYTE shortData[3] = { 0x90, 0x3C, 0x40 };
    PDMUS_KERNEL_EVENT e1 = a->makeEvent (longData, 12);
    PDMUS_KERNEL_EVENT e2 = a->makeEvent (shortData, 3);
    ASSERT_TRUE (e1 && e2);
    EXPECT_EQ (e1->uData.pbData[11], 0xF7);
    EXPECT_EQ (e2->uData.abData[0], 0x90);
    e1->pNextEvt = e2;
    // The package holds e1, which links to e2: three events and one buffer are out, and returning
    // the package alone must bring both counts to zero.
    PDMUS_KERNEL_EVENT pkg = a->makePackage (e1);
    EXPECT_EQ (a->eventsOut(), 3u);
    EXPECT_EQ (a->buffersOut(), 1u);
    a->PutMessage (pkg);
    EXPECT_EQ (a->eventsOut(), 0u);
    EXPECT_EQ (a->buffersOut(), 0u);
    EXPECT_EQ (a->badReturns(), 0u);

    PDMUS_KERNEL_EVENT e3 = a->makeEvent (shortData, 3);
    a->PutMessage (e3);
    EXPECT_EQ (a->badReturns(), 0u);

    a->failGetMessages (1, STATUS_INSUFFICIENT_RESOURCES);
    // A non-null start value shows that GetMessage clears the pointer itself on failure.
    PDMUS_KERNEL_EVENT e = reinterpret_cast<PDMUS_KERNEL_EVENT> (1);
    EXPECT_EQ (a->GetMessage (&e), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ (e, nullptr);
    // The awkward case of a success status without an event, which callers have to check for.
    a->failGetMessages (1, STATUS_SUCCESS);
    EXPECT_EQ (a->GetMessage (&e), STATUS_SUCCESS);
    EXPECT_EQ (e, nullptr);
    a->Release();
    EXPECT_TRUE (kernel::sim::poolLiveBlocks (mark).empty());
}

TEST (PortClsPort, NotifyReadsEveryCaptureStreamFromADpc)
{
    auto* port = new DMusPort;
    PSERVICEGROUP group = nullptr;
    ASSERT_EQ (PcNewServiceGroup (&group, nullptr), STATUS_SUCCESS);
    port->RegisterServiceGroup (group);
    EXPECT_EQ (port->registeredGroups(), 1u);
    auto* s1 = new CountingStream;
    auto* s2 = new CountingStream;
    port->addCaptureStream (s1);
    port->addCaptureStream (s2);
    port->Notify (group);
    // The DPC may not have run when Notify returns, so the test flushes and yields until both
    // streams were read. The bound turns a lost notification into a failed expectation and not a
    // hang.
    for (int i = 0; i < 10000 && (s1->reads == 0 || s2->reads == 0); ++i)
    {
        KeFlushQueuedDpcs();
        std::this_thread::yield();
    }
    EXPECT_GE (s1->reads.load(), 1);
    EXPECT_GE (s2->reads.load(), 1);
    EXPECT_EQ (port->notifyCount (group), 1u);
    // The port holds no references to streams, so they are removed before being released.
    port->removeCaptureStream (s1);
    port->removeCaptureStream (s2);
    s1->Release();
    s2->Release();
    // The port has its own reference to the group, so this order leaves it valid until the port
    // goes.
    group->Release();
    port->Release();
}

TEST (PortClsClock, FollowsTheKernelClock)
{
    kernel::sim::ManualClock clock (5'000'000);
    kernel::sim::setClock (&clock);
    auto* c = new MasterClock;
    REFERENCE_TIME t = 0;
    EXPECT_EQ (c->GetTime (&t), STATUS_SUCCESS);
    clock.advanceMs (3);
    REFERENCE_TIME t2 = 0;
    c->GetTime (&t2);
    // 3 ms is 30,000 units of 100 ns.
    EXPECT_EQ (t2 - t, 30'000);
    c->Release();
    // The manual clock is a local variable, so the kernel must stop using it before it goes out of
    // scope.
    kernel::sim::setClock (nullptr);
}
