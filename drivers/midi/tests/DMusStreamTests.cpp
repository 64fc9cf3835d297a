/*
 * Tests DMusStream through a rig with a simulated USB driver (child), an event allocator that
 * counts what is still out, and a clock that is stepped by hand. Render tests put events and
 * compare the packets the child has taken; capture tests send packets up and look at the events in
 * a recording sink. Together they cover the run states, the order of events, waiting for room in
 * the USB queue, partly sent events and the races around the sender's flag. A recurring check is
 * that the allocator gets its events and buffers back.
 */
#include "support/MidiRig.h"

#include <future>

using namespace midi_test;

namespace
{
using Bytes = std::vector<uint8_t>;
}

using DMusStreamTest = MidiRig;

TEST_F (DMusStreamTest, EventsPutOutsideRunWaitForRunAndTheNextPut)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_PAUSE);
    put (s, { 0x90, 0x3C, 0x40 });
    EXPECT_TRUE (kernel::sim::hasDebugLine ("DMusStream::processOutputEvents: KSSTATE_RUN != mKSSTATE"));
    EXPECT_EQ (allocator->eventsOut(), 1u);
    s->SetState (KSSTATE_RUN);
    // Entering KSSTATE_RUN sends nothing by itself; the next put sends the waiting event first and
    // then its own.
    EXPECT_TRUE (child->taken (0).empty());
    put (s, { 0x80, 0x3C, 0x00 });
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 }));
    EXPECT_EQ (allocator->eventsOut(), 0u);
}

TEST_F (DMusStreamTest, LeavingPauseForAcquireOrStopGivesQueuedEventsBack)
{
    attach();
    for (KSSTATE next : { KSSTATE_ACQUIRE, KSSTATE_STOP })
    {
        DMusStream* s = makeStream (0, false);
        s->SetState (KSSTATE_PAUSE);
        put (s, { 0x90, 0x3C, 0x40 });
        // This event is 11 bytes long and needs a buffer from the allocator, while the 3-byte one
        // keeps its data inline. Hence two events but one buffer are out.
        put (s, { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7 });
        EXPECT_EQ (allocator->eventsOut(), 2u);
        EXPECT_EQ (allocator->buffersOut(), 1u);
        s->SetState (next);
        // The log is not cleared between the two passes, so the second pass finds the line of the
        // first as well.
        EXPECT_EQ (kernel::sim::countDebugLines ("StreamDPCData::term() - dropped 2 queued events"), next == KSSTATE_ACQUIRE ? 1u : 2u);
        EXPECT_EQ (allocator->eventsOut(), 0u) << next;
        EXPECT_EQ (allocator->buffersOut(), 0u) << next;
        dropStream (s);
    }
    EXPECT_TRUE (child->taken (0).empty());
    EXPECT_EQ (owner.renderEnded.load(), 2);
}

TEST_F (DMusStreamTest, PackagesAreUnpackedInOrder)
{
    attach();
    DMusStream* s = makeStream (1, false);
    s->SetState (KSSTATE_RUN);
    const BYTE a[] = { 0x90, 0x3C, 0x40 }, b[] = { 0x80, 0x3C, 0x00 }, c[] = { 0xC1, 0x05 }, d[] = { 0xF8 };
    PDMUS_KERNEL_EVENT inner = allocator->makeEvent (c, 2);
    PDMUS_KERNEL_EVENT e1 = allocator->makeEvent (a, 3);
    e1->pNextEvt = allocator->makeEvent (b, 3);
    e1->pNextEvt->pNextEvt = allocator->makePackage (inner); // a package inside the package
    PDMUS_KERNEL_EVENT pkg = allocator->makePackage (e1);
    // The chain is now a package holding a, b and an inner package with c, followed by d outside
    // it. The expected order is a, b, c, d, so the inner package must be finished before the
    // stream moves on to pNextEvt of the outer one.
    pkg->pNextEvt = allocator->makeEvent (d, 1);
    s->PutMessage (pkg);
    // The stream is on port 1, so the first byte of each packet starts with 1: 0x19 for the note
    // on, 0x1F for the single real-time byte.
    EXPECT_EQ (child->taken (1), (Bytes { 0x19, 0x90, 0x3C, 0x40, 0x18, 0x80, 0x3C, 0x00, 0x1C, 0xC1, 0x05, 0x00, 0x1F, 0xF8, 0, 0 }));
    EXPECT_EQ (kernel::sim::countDebugLines ("DMusStream::put - PackageEvent"), 2u);
    EXPECT_EQ (allocator->eventsOut(), 0u);
}

TEST_F (DMusStreamTest, LongEventsFromTheBufferShortOnesInline)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    put (s, { 0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7 });      // 12 bytes: pbData
    put (s, { 0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00, 0xC1, 0x05 }); // 8 bytes: abData
    // The SysEx fills three packets with CIN 4, and its last two data bytes go out with 0xF7 under
    // CIN 7. The 8-byte event holds three messages and gives three packets.
    EXPECT_EQ (child->taken (0), (Bytes { 0x04, 0xF0, 1,    2,    0x04, 3,    4,    5,    0x04, 6,    7,    8,    0x07, 9,
                                          10,   0xF7, 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00, 0x0C, 0xC1, 0x05, 0x00 }));
}

TEST_F (DMusStreamTest, LittleRoomKeepsEventsQueuedAndTheTimerRetriesEvery20ms)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    // The sender wants at least 1024 bytes of room, so 1023 is the largest value that still holds
    // the event back.
    child->setRoom (0, 1023);
    put (s, { 0x90, 0x3C, 0x40 });
    EXPECT_TRUE (child->taken (0).empty());
    const int calls = child->dataCalls();
    clock.advanceMs (20);
    // A growing call count shows that the timer fired and the stream asked again, although nothing
    // could be sent.
    ASSERT_TRUE (pumpUntil ([&] { return child->dataCalls() > calls; }));
    EXPECT_TRUE (child->taken (0).empty());

    child->setRoom (0, 1024);
    const int again = child->dataCalls();
    // The retry has to come at 20 ms and not before. Flushing the DPCs makes sure that one already
    // due would have shown up in the count.
    clock.advanceMs (19);
    KeFlushQueuedDpcs();
    EXPECT_EQ (child->dataCalls(), again);
    clock.advanceMs (1);
    ASSERT_TRUE (pumpUntil ([&] { return !child->taken (0).empty(); }));
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40 }));
    // The event goes back to the allocator after its bytes have been taken, possibly on another
    // thread, so this too is waited for.
    ASSERT_TRUE (pumpUntil ([&] { return allocator->eventsOut() == 0; }));
}

// The encoder takes 5 of 9 bytes: the rest goes first, from the same buffer, before queued events.
TEST_F (DMusStreamTest, PartialEventResumesFromItsFirstUnsentByte)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    int sends = 0;
    // After the first packet the USB queue is full.
    child->setDataCallHook (
        [&] (uint32_t code)
        {
            if (code == QV_MIDI_DATA_SEND_PORT0)
                ++sends;
            else if (code == QV_MIDI_DATA_GET_FREE && sends == 1)
                child->setRoom (0, 0);
        });
    // Three messages in one event. The first packet goes out, then the hook reports no room, and
    // the second packet fails on its last byte, 0x00 at index 5; that gives the 5 in the log line.
    put (s, { 0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00, 0x90, 0x3E, 0x40 });
    EXPECT_TRUE (kernel::sim::hasDebugLine ("DMusStream::processOutputEvents ERROR message 9 bytes written:5"));
    // This event must queue behind the unsent rest, even though it would fit into a single packet.
    put (s, { 0xC1, 0x05 });
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40 }));
    child->setDataCallHook (nullptr);
    child->setRoom (0, 4096);
    // Here a second event is waiting in the queue, so the timer is running and no further put is
    // needed. All four packets make 16 bytes.
    clock.advanceMs (20);
    ASSERT_TRUE (pumpUntil ([&] { return child->taken (0).size() == 16; }));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("StreamDPCData::get: found partial processes event"));
    EXPECT_EQ (child->taken (0),
               (Bytes { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00, 0x09, 0x90, 0x3E, 0x40, 0x0C, 0xC1, 0x05, 0x00 }));
    ASSERT_TRUE (pumpUntil ([&] { return allocator->eventsOut() == 0; }));
    EXPECT_EQ (allocator->buffersOut(), 0u);
}

TEST_F (DMusStreamTest, LonePartialEventWaitsForTheNextPut)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    int sends = 0;
    child->setDataCallHook (
        [&] (uint32_t code)
        {
            if (code == QV_MIDI_DATA_SEND_PORT0)
                ++sends;
            else if (code == QV_MIDI_DATA_GET_FREE && sends == 1)
                child->setRoom (0, 2); // one packet went; then less than a packet of room
        });
    // The second note uses running status. Its packet is refused on the last byte, so the stream
    // has to keep the encoder state as well as the position: the packet sent later still begins
    // with 0x09 0x90.
    put (s, { 0x90, 0x3C, 0x40, 0x3E, 0x40 });
    child->setDataCallHook (nullptr);
    EXPECT_EQ (child->taken (0).size(), 4u);
    child->setRoom (0, 4096);
    clock.advanceMs (40); // no timer: the queue behind the partial event is empty
    KeFlushQueuedDpcs();
    EXPECT_EQ (child->taken (0).size(), 4u);
    // The new event triggers the sender, which finishes the partial event before it sends 0xF8.
    put (s, { 0xF8 });
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40, 0x09, 0x90, 0x3E, 0x40, 0x0F, 0xF8, 0, 0 }));
}

// A partial take by the USB driver would leave half a packet behind; packets go whole or wait.
TEST_F (DMusStreamTest, PacketsAreNeverSplitAcrossTheUsbQueue)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    child->setRoom (0, 1030);
    put (s, { 0x90, 0x3C, 0x40, 0x3E, 0x40 }); // after 4 bytes, 1026 left
    child->setRoom (0, 2);
    put (s, { 0xF8 });
    // Both packets of the first event went out whole. With 2 bytes of room the 0xF8 packet stays
    // back, so the total remains 8.
    EXPECT_EQ (child->taken (0).size(), 8u);
}

TEST_F (DMusStreamTest, UnreadCaptureStreamKeeps32768BytesAndLogsOneOverrun)
{
    attach();
    DMusStream* s = makeStream (0, true, true, false);
    // One byte more than the queue holds, so a single delivery fills it and causes exactly one
    // overrun.
    std::vector<UCHAR> bytes (32769, 0xF8);
    DMusStream::onUSBDataArrived (s, bytes.data(), ULONG (bytes.size()));
    // Data that arrives outside KSSTATE_RUN is dropped and not kept for later, so the count below
    // comes from the second delivery alone.
    EXPECT_EQ (s->inputQueue()->size(), 0u); // not running: nothing taken
    s->SetState (KSSTATE_RUN);
    DMusStream::onUSBDataArrived (s, bytes.data(), ULONG (bytes.size()));
    EXPECT_EQ (s->inputQueue()->size(), 32768u);
    EXPECT_EQ (kernel::sim::countDebugLines ("DMusStream::onUSBDataArrived - InQueue overrun"), 1u);
    s->inputQueue()->read (nullptr, 32768);
}

TEST_F (DMusStreamTest, CaptureEventsReachTheSinkWithTheClockTime)
{
    attach();
    DMusStream* s = makeStream (0, true);
    auto* sink = new portcls::RecordingSink (allocator);
    EXPECT_EQ (s->ConnectOutput (sink), STATUS_SUCCESS);
    // A stream has one sink at a time: a second connect fails, even with the same sink, and so
    // does disconnecting a sink that is not the connected one.
    EXPECT_EQ (s->ConnectOutput (sink), STATUS_UNSUCCESSFUL);
    auto* other = new portcls::RecordingSink (allocator);
    EXPECT_EQ (s->DisconnectOutput (other), STATUS_UNSUCCESSFUL);
    s->SetState (KSSTATE_RUN);
    clock.advanceMs (5);

    // Three packets: a controller message on channel 5, the start of a SysEx, and its single
    // closing byte. The group of the first event is the low half of 0xB5.
    child->sendPackets ({ 0x0B, 0xB5, 0x07, 0x7F, 0x04, 0xF0, 1, 2, 0x05, 0xF7, 0, 0 });
    ASSERT_TRUE (pumpUntil ([&] { return sink->events().size() == 3; }));
    auto ev = sink->events();
    EXPECT_EQ (ev[0].bytes, (Bytes { 0xB5, 0x07, 0x7F }));
    EXPECT_EQ (ev[0].channelGroup, 5);
    EXPECT_EQ (ev[0].time, clock.interruptTime());
    EXPECT_EQ (ev[1].bytes, (Bytes { 0xF0, 1, 2 }));
    EXPECT_EQ (ev[2].bytes, (Bytes { 0xF7 }));

    // No free event: that packet is lost, the next stays for the next read.
    sink->clear();
    // The allocator reports success but supplies no event, so the stream has to check the pointer
    // as well as the status.
    allocator->failGetMessages (1, STATUS_SUCCESS);
    child->sendPackets ({ 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 });
    ASSERT_TRUE (pumpUntil ([&] { return kernel::sim::hasDebugLine ("DMusStream::sendEvent(3 bytes) - no free event"); }));
    // A put of nullptr makes the capture stream read its input again. The first packet had already
    // been taken from the queue when the event was missing, so just the second one arrives.
    s->PutMessage (nullptr);
    ev = sink->events();
    ASSERT_EQ (ev.size(), 1u);
    EXPECT_EQ (ev[0].bytes, (Bytes { 0x80, 0x3C, 0x00 }));

    // A refusing sink gets nothing and the event goes back to the allocator.
    sink->clear();
    sink->failPuts (1, STATUS_UNSUCCESSFUL);
    child->sendPackets ({ 0x09, 0x90, 0x3C, 0x40 });
    ASSERT_TRUE (pumpUntil ([&] { return kernel::sim::hasDebugLine ("mpSinkMXF->PutMessage returned C0000001"); }));
    EXPECT_TRUE (sink->events().empty());

    // For a capture stream nullptr disconnects whatever sink is connected; the render stream in
    // the next test refuses the same call.
    EXPECT_EQ (s->DisconnectOutput (nullptr), STATUS_SUCCESS);
    other->Release();
    sink->Release();
}

TEST_F (DMusStreamTest, InterfacesAndRenderRefusesSinks)
{
    DMusStream* s = makeStream (0, false, false);
    // A start value that is not null shows that QueryInterface really writes the pointer, on
    // failure as well as on success.
    PVOID out = reinterpret_cast<PVOID> (1);
    EXPECT_EQ (s->QueryInterface (IID_IMXF, &out), STATUS_SUCCESS);
    EXPECT_EQ (out, static_cast<IMXF*> (s));
    // Gives back the reference that the successful query took.
    s->Release();
    EXPECT_EQ (s->QueryInterface (IID_IAllocatorMXF, &out), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (out, nullptr);
    EXPECT_EQ (s->QueryInterface (IID_IMXF, nullptr), STATUS_INVALID_PARAMETER);
    auto* sink = new portcls::RecordingSink (allocator);
    EXPECT_EQ (s->ConnectOutput (sink), STATUS_UNSUCCESSFUL);
    EXPECT_EQ (s->DisconnectOutput (nullptr), STATUS_UNSUCCESSFUL);
    sink->Release();
    // Without an adapter a render stream hands events straight back.
    s->SetState (KSSTATE_RUN);
    put (s, { 0x90, 0x3C, 0x40 });
    EXPECT_EQ (allocator->eventsOut(), 0u);
    EXPECT_EQ (port->registeredGroups(), 1u);
    dropStream (s);
    EXPECT_EQ (owner.renderEnded.load(), 1);
}

// Termination waits for a sender that holds the processing flag, however long it takes.
TEST_F (DMusStreamTest, TerminationWaitsForTheRunningSender)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    std::promise<void> entered, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<bool> once { false };
    child->setDataCallHook (
        [&] (uint32_t code)
        {
            // Only the first query for free room blocks. The sender then holds the processing flag
            // until the test releases it, while later queries pass through.
            if (code == QV_MIDI_DATA_GET_FREE && !once.exchange (true))
            {
                entered.set_value();
                go.wait();
            }
        });
    std::thread sender ([&] { put (s, { 0x90, 0x3C, 0x40 }); });
    entered.get_future().wait();
    put (s, { 0x80, 0x3C, 0x00 }); // finds the flag taken and leaves the event queued
    std::atomic<bool> stopped { false };
    // SetState has to run on its own thread, because it doesn't return while the sender is held.
    std::thread stopper (
        [&]
        {
            s->SetState (KSSTATE_STOP);
            stopped = true;
        });
    EXPECT_TRUE (pumpUntil ([] { return kernel::sim::hasDebugLine ("StreamDPCData::term() - waiting for mOutProcessingLock :0"); }));
    // The log counts down to 0 in eleven lines. After that the wait goes on silently, which the
    // check on stopped confirms.
    EXPECT_EQ (kernel::sim::countDebugLines ("StreamDPCData::term() - waiting for mOutProcessingLock :"), 11u);
    EXPECT_FALSE (stopped.load()); // past the eleventh wait and still waiting
    release.set_value();
    sender.join();
    stopper.join();
    EXPECT_TRUE (stopped.load());
    // The event that the sender was working on is still sent. The second one is dropped by the
    // stop and handed back, so the allocator has nothing out.
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40 }));
    EXPECT_EQ (allocator->eventsOut(), 0u);
    child->setDataCallHook (nullptr);
}

// A put between the sender's last look at the queue and the release of its flag finds the flag
// taken; the sender looks again once it has let go, so the event leaves without a timer or a put.
TEST_F (DMusStreamTest, EventPutAsTheSenderLetsGoIsStillSent)
{
    attach();
    DMusStream* s = makeStream (0, false);
    s->SetState (KSSTATE_RUN);
    // The hook below is a lambda without captures, so it reaches the fixture and the counter
    // through statics. They are set again on each run because statics keep their old values.
    static std::remove_pointer_t<decltype (this)>* rig;
    static std::atomic<int> passes;
    rig = this;
    passes = 0;
    DMusStream::setBeforeSenderReleaseHookForTesting (
        [] (DMusStream* stream)
        {
            // The put happens inside the sender's own pass, while the flag is taken, so it can
            // only queue the event. Doing it on the first pass alone keeps the sender from being
            // fed without end.
            if (passes++ == 0)
                rig->put (stream, { 0x80, 0x3C, 0x00 });
        });
    put (s, { 0x90, 0x3C, 0x40 });
    DMusStream::setBeforeSenderReleaseHookForTesting (nullptr);
    // The first pass sends the note on; the second exists because the sender looked again after
    // letting go, and it sends the note off.
    EXPECT_EQ (passes.load(), 2);
    EXPECT_EQ (child->taken (0), (Bytes { 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 }));
    EXPECT_EQ (allocator->eventsOut(), 0u);
}
