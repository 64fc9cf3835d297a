// The engine side (fake master, fake slave, simulated instrument) in a process of its own; the
// editor's data side in this one.
#include "DataPortRig.h"

#include "support/FakeEngineProcess.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>

using dataport_e2e::BytesRequest;
using dataport_e2e::EditorDataSide;
using dataport_e2e::NotificationLog;
using dataport_e2e::pattern;

TEST (DataPortProcesses, EditorAndSimulatedEngineInSeparateProcesses)
{
    const uint64_t uid = tltest::uniqueUid();
    const int port = tltest::findFreePortBlock (4);
    tltest::FakeEngineProcess engine (TL_SIM_DATAPORT_ENGINE, { fmt::format ("masterPort={}", port), fmt::format ("uid=0x{:x}", uid),
                                                                "compress=1", "object=27:0:65536" });
    ASSERT_TRUE (engine.start (20000));

    EditorDataSide editor (port, uid);
    NotificationLog notes;
    editor.worker->addListener (&notes);
    ASSERT_TRUE (editor.open());

    // Realtime changes queued before the first cycle: merged, then reported back by the instrument.
    AsyncIoProcessor& io = editor.worker->getIoProcessor();
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE (io.queueControllerValue (14, 0, { 0, 9, static_cast<int16_t> (i) }));
    editor.startThreads();

    // A 64 KiB record, read compressed.
    auto request = std::make_shared<BytesRequest> (27, 0);
    auto answer = request->promise.get_future();
    editor.worker->queueReadRequest (std::move (request));
    ASSERT_EQ (answer.wait_for (std::chrono::seconds (20)), std::future_status::ready);
    EXPECT_EQ (answer.get(), pattern (65536));

    // A record write on channel 1, once the realtime changes have gone out ahead of it.
    ASSERT_TRUE (tltest::waitUntil ([&] { return io.getNumUnsentRealtimeChanges() == 0; }, 20000));
    const auto record = pattern (700);
    ASSERT_TRUE (io.getChannel1().getTransmitter().doTransactionOfBytes (io.nextSeqNr(), 0x10, 15, 0, record.data(),
                                                                         static_cast<int> (record.size())));
    // The write and the report travel different roads (socket, standard input): ask until the
    // report shows the write.
    std::vector<std::tuple<int, int, int, int, int>> got;
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        notes.clear();
        ASSERT_TRUE (engine.send ("report"));
        ASSERT_TRUE (tltest::waitUntil ([&] { return notes.hasEnd(); }, 20000));
        got = notes.all();
        if (std::get<2> (got.back()) >= 1)
            break;
        tltest::pumpMessages (100);
    }
    ASSERT_EQ (got.size(), 3u);
    EXPECT_EQ (got[0], std::make_tuple (14, 0, 0, 9, 201));
    EXPECT_EQ (got[1], std::make_tuple (14, 0, 0, 9, 300));
    EXPECT_EQ (got[2], std::make_tuple (0xFF, 0, 1, 0, 0)) << "one record write arrived";

    editor.worker->removeListener (&notes);
    editor.shutdown ([&] { engine.terminate(); });
}
