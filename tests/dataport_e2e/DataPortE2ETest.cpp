#include "DataPortRig.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

using dataport_e2e::BytesRequest;
using dataport_e2e::DataPortRig;
using dataport_e2e::NotificationLog;
using dataport_e2e::pattern;

TEST (DataPortEndToEnd, ReadsWritesAndNotificationsCrossTheFakeEngine)
{
    DataPortRig rig;
    ASSERT_TRUE (rig.open());
    rig.startThreads();

    // A long record, answered compressed in chunks of at most 995 bytes.
    const auto image = pattern (64 * 1024);
    rig.instrument.setObject (27, 0, image);
    rig.instrument.setCompressResponses (true);
    auto request = std::make_shared<BytesRequest> (27, 0);
    auto answer = request->promise.get_future();
    rig.worker->queueReadRequest (std::move (request));
    ASSERT_EQ (answer.wait_for (std::chrono::seconds (20)), std::future_status::ready);
    EXPECT_EQ (answer.get(), image);

    // A record write on channel 1 arrives whole (compressed on the way).
    const auto record = pattern (3000);
    const uint32_t seq = rig.worker->getIoProcessor().nextSeqNr();
    ASSERT_TRUE (rig.worker->getIoProcessor().getChannel1().getTransmitter().doTransactionOfBytes (seq, 0x10, 6, 4, record.data(),
                                                                                                   static_cast<int> (record.size())));
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.instrument.hasObject (6, 4); }, 20000));
    EXPECT_EQ (rig.instrument.object (6, 4), record);
    const auto writes = rig.instrument.receivedWithCommand (0x10);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_TRUE (writes[0].compressed);
    EXPECT_EQ (writes[0].seqNr, seq);

    // A knob turned on the instrument.
    NotificationLog notes;
    rig.worker->addListener (&notes);
    rig.instrument.emitNotification (5, 3, 3, 17, 0x1234);
    ASSERT_TRUE (tltest::waitUntil ([&] { return notes.size() == 1; }, 20000));
    EXPECT_EQ (notes.got[0], std::make_tuple (5, 3, 3, 17, 0x1234));
    rig.worker->removeListener (&notes);
    EXPECT_TRUE (rig.instrument.protocolErrors().empty());
}

TEST (DataPortEndToEnd, ThreeHundredRealtimeChangesAreMergedIntoTwoWrites)
{
    Zandorix::LogCapture log;
    DataPortRig rig;
    ASSERT_TRUE (rig.open());
    // Queued before the IO thread runs its first cycle.
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE (rig.worker->getIoProcessor().queueControllerValue (5, 2, { 2, 40, static_cast<int16_t> (i) }));
    // Another track's change to the same parameter is a change of its own.
    ASSERT_TRUE (rig.worker->getIoProcessor().queueControllerValue (5, 7, { 7, 40, -5 }));
    rig.startThreads();

    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.instrument.receivedWithCommand (0x10).size() >= 3; }, 20000));
    // The IO thread sends in order: a change queued now is written after anything left of the others.
    ASSERT_TRUE (rig.worker->getIoProcessor().queueControllerValue (5, 9, { 9, 40, 77 }));
    ASSERT_TRUE (tltest::waitUntil ([&] { return rig.instrument.receivedWithCommand (0x10).size() >= 4; }, 20000));
    const auto writes = rig.instrument.receivedWithCommand (0x10);
    ASSERT_EQ (writes.size(), 4u);
    EXPECT_EQ (writes[3].argument, 9);
    auto value = [] (const TlSim::PortTransaction& t) { return static_cast<int16_t> ((t.payload[4] << 8) | t.payload[5]); };
    EXPECT_EQ (writes[0].channelByte, 0xE0);
    EXPECT_EQ (writes[0].dataType, 5);
    EXPECT_EQ (writes[0].argument, 2);
    EXPECT_EQ (value (writes[0]), 201);
    EXPECT_EQ (value (writes[1]), 300);
    EXPECT_EQ (writes[1].argument, 2);
    EXPECT_EQ (writes[2].argument, 7);
    EXPECT_EQ (value (writes[2]), -5);
    EXPECT_EQ (writes[1].seqNr, writes[0].seqNr + 1);
    EXPECT_TRUE (log.contains ("Merged automation! (200 discarded values)"));
    EXPECT_TRUE (log.contains ("Merged automation! (98 discarded values)"));
}
