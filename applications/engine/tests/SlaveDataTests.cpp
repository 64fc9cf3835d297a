// The slave's editor connections, data path, writer rules, liveness, start-up reports and the
// shared-memory owner, with real sockets on loopback and the simulated data port.
#include "SlaveRig.h"

#include "support/VirtualSlot.h"
#include "zandorix/ByteOrder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <fstream>

using namespace enginetest;

namespace
{
using Bytes = std::vector<uint8_t>;

/** A data-port packet: header (channel, version 2, command, chunk length) and payload. */
Bytes packet (uint8_t channel, uint16_t chunkLength, uint8_t command = 0x20, uint8_t fill = 0x11)
{
    Bytes p (28 + (size_t) chunkLength, fill);
    std::fill (p.begin(), p.begin() + 28, 0);
    p[0] = channel;
    p[1] = 2;
    p[14] = command;
    p[22] = (uint8_t) (chunkLength >> 8);
    p[23] = (uint8_t) chunkLength;
    return p;
}

struct StartedRig
{
    explicit StartedRig (SlaveRigOptions o = {}) : rig (std::move (o))
    {
        rig.build();
        rig.start();
    }
    SlaveRig rig;
};
} // namespace

TEST (SlaveConnections, OnePluginAndAudioConnectionAtATimeAndTheCounts)
{
    StartedRig s;
    auto& rig = s.rig;
    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    EXPECT_EQ (1, rig.driver->asyncOpens.load());
    EditorSocket second (rig.basePort);
    EXPECT_TRUE (second.waitClosed());
    EXPECT_TRUE (plugin.isConnected());
    EditorSocket rpc1 (rig.basePort + 2), rpc2 (rig.basePort + 2);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (3, 1));
    EditorSocket secondAudio (rig.basePort + 1);
    EXPECT_TRUE (secondAudio.waitClosed());
    rig.waitJobs();
    EXPECT_EQ (std::make_pair (3, 1), rig.master->lastCounts());
    EXPECT_TRUE (rig.capture.contains (fmt::format ("device UID {:x}, async clients: 3, audio clients: 1", rig.uid)));

    // The last data connection closes the port.
    plugin.close();
    rpc1.close();
    rpc2.close();
    ASSERT_TRUE (rig.waitCounts (0, 1));
    EXPECT_TRUE (eventuallyTrue ([&] { return rig.driver->asyncCloses.load() >= 1; }));
}

// A port that another program holds is named and taken once it is free; the other two listen at once.
TEST (SlaveConnections, AHeldPortIsNamedAndTakenOnceItIsFree)
{
    SlaveRigOptions o;
    o.timing.serverRetryPeriodMs = 20;
    SlaveRig rig (o);
    const int rpcPort = rig.basePort + 2;
    auto holder = std::make_unique<juce::StreamingSocket>();
    ASSERT_TRUE (holder->createListener (rpcPort, "127.0.0.1"));
    rig.build();
    rig.start();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, fmt::format ("Failed to start RPC async IPC server @ port {}", rpcPort)));
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, fmt::format ("Port {} could not be taken; trying again every 20 ms", rpcPort)));
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));

    holder.reset();
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.contains (fmt::format ("Port {} is free now: IPC server started", rpcPort)); }));
    EditorSocket rpc (rpcPort);
    EXPECT_TRUE (rig.waitCounts (2, 1));
    // Named once, not at every attempt.
    EXPECT_EQ (rig.capture.count ("could not be taken"), 1u);
    EXPECT_EQ (rig.capture.count ("Failed to start"), 1u);
}

TEST (SlaveConnections, RpcChannelsAreHandedOutInOrderAndReused)
{
    StartedRig s;
    auto& rig = s.rig;
    std::vector<std::unique_ptr<EditorSocket>> rpc;
    for (int i = 0; i < 6; ++i)
    {
        rpc.push_back (std::make_unique<EditorSocket> (rig.basePort + 2));
        ASSERT_TRUE (rig.waitCounts (i + 1, 0));
    }
    EditorSocket seventh (rig.basePort + 2);
    EXPECT_TRUE (seventh.waitClosed());
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Failed to allocate a channel for the new connection!"));

    // Each editor's packets reach the instrument with its channel in byte 0: 226 .. 231.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (rpc[(size_t) i]->send (packet (0xE0, 4)));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writes().size() >= 6; }));
    std::vector<int> channels;
    for (const auto& w : rig.driver->writes())
        channels.push_back (w[0]);
    std::sort (channels.begin(), channels.end());
    EXPECT_EQ (std::vector<int> ({ 226, 227, 228, 229, 230, 231 }), channels);

    // The editor on 228 goes; the next one gets 228.
    rpc[2]->close();
    ASSERT_TRUE (rig.waitCounts (5, 0));
    EditorSocket next (rig.basePort + 2);
    ASSERT_TRUE (rig.waitCounts (6, 0));
    const size_t before = rig.driver->writes().size();
    ASSERT_TRUE (next.send (packet (0xE0, 4)));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writes().size() > before; }));
    EXPECT_EQ (228, rig.driver->writes().back()[0]);
}

TEST (SlaveConnections, AFastSecondPluginConnectCannotReplaceTheFirst)
{
    StartedRig s;
    auto& rig = s.rig;
    // Hold the job pool so both connections are accepted before either job runs.
    std::promise<void> release;
    auto held = release.get_future().share();
    rig.client->callAsyncInternal ([held] { held.wait(); });
    EditorSocket first (rig.basePort);
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.count ("Plugin async IPC connected!") == 1; }));
    EditorSocket second (rig.basePort);
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.count ("Plugin async IPC connected!") == 2; }));
    release.set_value();
    EXPECT_TRUE (second.waitClosed());
    rig.waitJobs();
    EXPECT_TRUE (first.isConnected());
    EXPECT_EQ (std::make_pair (1, 0), rig.master->lastCounts());
    // The first one is the one that is served.
    rig.driver->deliver (packet (0xE0, 2));
    EXPECT_EQ (1u, first.waitFor (1).size());
}

// The server interface's virtual destructor comes first, at slot 0 in a count that gives it one slot.
TEST (SlaveConnections, EveryServerOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    constexpr std::ptrdiff_t destructor = 0;
    const tltest::SlotRow slots[] = {
        { "setOwner", slotCountingDestructorOnce (&IpcConnectionServerIfc::setOwner, destructor), 1 },
        { "start", slotCountingDestructorOnce (&IpcConnectionServerIfc::start, destructor), 2 },
        { "stop", slotCountingDestructorOnce (&IpcConnectionServerIfc::stop, destructor), 3 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

TEST (SlaveDataPath, ReassemblyAndRoutingOfTheInstrumentsMessages)
{
    StartedRig s;
    auto& rig = s.rig;
    EditorSocket plugin (rig.basePort);
    EditorSocket rpc1 (rig.basePort + 2), rpc2 (rig.basePort + 2);
    ASSERT_TRUE (rig.waitCounts (3, 0));
    auto* driver = rig.driver;

    // A bare heartbeat reply is consumed.
    driver->deliver ({ 0x00, 0x55 });
    // Longer than 2 bytes outside test mode: four bytes rejected one by one.
    driver->deliver ({ 0x00, 0x55, 0x12, 0x34 });
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.count ("Invalid header start received") == 4; }));
    EXPECT_TRUE (rig.capture.contains ("Invalid header start received: 0x55"));

    // Chunk length 0 goes at 28 bytes; two packets in one message; one packet in three messages.
    driver->deliver (packet (0xE0, 0));
    auto two = packet (0xE1, 3, 0x20, 0x22);
    const auto other = packet (0xF0, 1, 0x20, 0x33);
    two.insert (two.end(), other.begin(), other.end());
    driver->deliver (two);
    const auto big = packet (0xE0, 272, 0x20, 0x44);
    driver->deliver (Bytes (big.begin(), big.begin() + 100));
    driver->deliver (Bytes (big.begin() + 100, big.begin() + 200));
    driver->deliver (Bytes (big.begin() + 200, big.end()));
    // Channels 226 and 227 belong to the RPC editors.
    driver->deliver (packet (0xE3, 1, 0x20, 0x55));
    driver->deliver (packet (0xE2, 1, 0x20, 0x66));

    const auto got = plugin.waitFor (4);
    ASSERT_EQ (4u, got.size());
    EXPECT_EQ (packet (0xE0, 0), got[0]);
    EXPECT_EQ (packet (0xE1, 3, 0x20, 0x22), got[1]);
    EXPECT_EQ (other, got[2]);
    EXPECT_EQ (big, got[3]);
    const auto on227 = rpc2.waitFor (1);
    ASSERT_EQ (1u, on227.size());
    EXPECT_EQ (packet (0xE3, 1, 0x20, 0x55), on227[0]);
    EXPECT_EQ (packet (0xE2, 1, 0x20, 0x66), rpc1.waitFor (1).at (0));
    // Messages are handled in order: the plugin's next one is the packet delivered last.
    const auto mark = packet (0xE0, 1, 0x20, 0x77);
    driver->deliver (mark);
    const auto withMark = plugin.waitFor (5);
    ASSERT_EQ (5u, withMark.size());
    EXPECT_EQ (mark, withMark[4]);

    // A header whose version is not 2 is dropped with its bytes.
    auto bad = packet (0xE0, 0);
    bad[1] = 3;
    driver->deliver (bad);
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.contains ("Invalid header version: 3"); }));
}

TEST (SlaveDataPath, ZeroLengthWriteAfterAFullBulkUnit)
{
    const Bytes shortMark { 0xE0, 0x01, 0x02 };
    struct Case
    {
        int32_t productId;
        size_t length;
        bool zeroFollows;
    };
    for (const auto& c : { Case { 12, 512, true }, Case { 12, 64, false }, Case { 12, 1024, true }, Case { 4, 64, true },
                           Case { 4, 100, false }, Case { 27, 128, true } })
    {
        StartedRig s ({ .productId = c.productId });
        auto& rig = s.rig;
        EditorSocket plugin (rig.basePort);
        ASSERT_TRUE (rig.waitCounts (1, 0));
        Bytes p (c.length, 0x01);
        p[0] = 0xE0;
        ASSERT_TRUE (plugin.send (p));
        // The writer sends in order: once a short packet sent after it is out, so is any zero-length write.
        ASSERT_TRUE (plugin.send (shortMark));
        ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writeLengths().size() >= 2 && rig.driver->writeLengths().back() == 3; }));
        auto expected = c.zeroFollows ? std::vector<uint32_t> { (uint32_t) c.length, 0 } : std::vector<uint32_t> { (uint32_t) c.length };
        expected.push_back (3);
        EXPECT_EQ (expected, rig.driver->writeLengths()) << c.productId << " " << c.length;
    }
    // The 28-byte heartbeat never gets one.
    StartedRig s;
    EditorSocket plugin (s.rig.basePort);
    ASSERT_TRUE (s.rig.waitCounts (1, 0));
    s.rig.client->runTimer (2);
    ASSERT_TRUE (plugin.send (shortMark));
    ASSERT_TRUE (eventuallyTrue ([&] { return s.rig.driver->writeLengths().size() >= 2; }));
    EXPECT_EQ ((std::vector<uint32_t> { 28, 3 }), s.rig.driver->writeLengths());
    const Bytes heartbeat = { 0xE0, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0 };
    EXPECT_EQ (heartbeat, s.rig.driver->writes().at (0));
    // The simulated instrument answers it with 00 55, which no editor sees: the editor's first message
    // is a packet delivered after that answer.
    ASSERT_TRUE (eventuallyTrue ([&] { return s.rig.driver->instrumentBlocks.load() == 1; }));
    EXPECT_EQ (1u, s.rig.driver->device().port().heartbeatsAnswered());
    const auto mark = packet (0xE0, 0);
    s.rig.driver->deliver (mark);
    const auto got = plugin.waitFor (1);
    ASSERT_EQ (1u, got.size());
    EXPECT_EQ (mark, got[0]);
}

TEST (SlaveDataPath, FifteenPendingWritesHoldTheWriterAndTheCountRestartsWithThePort)
{
    StartedRig s;
    auto& rig = s.rig;
    rig.driver->setCompleteWrites (false);
    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (plugin.send (packet (0xE0, 4)));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->asyncWriteCalls.load() == 15 && rig.client->getQueuedWrites() == 5; }));
    // Nothing marks a writer that holds: it is given a few of its 10 ms rechecks.
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    EXPECT_EQ (15, rig.driver->asyncWriteCalls.load());
    EXPECT_EQ (5u, rig.client->getQueuedWrites());
    EXPECT_EQ (15, rig.client->getPendingWrites());

    // The port closes with 15 writes outstanding (they never complete); reopening frees the slots.
    plugin.close();
    ASSERT_TRUE (rig.waitCounts (0, 0));
    EditorSocket again (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    EXPECT_TRUE (eventuallyTrue ([&] { return rig.driver->asyncWriteCalls.load() == 20; }));
    rig.driver->setCompleteWrites (true);
    EXPECT_TRUE (eventuallyTrue ([&] { return rig.client->getPendingWrites() == 0; }));
}

TEST (SlaveDataPath, BusyIsRetriedAndInvalidDeviceStateReopensThePort)
{
    StartedRig s;
    auto& rig = s.rig;
    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    rig.driver->failNextWrites (DeviceDriverResult::Busy, 3);
    ASSERT_TRUE (plugin.send (packet (0xE0, 4)));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writes().size() == 1; }));
    EXPECT_FALSE (rig.capture.contains ("ERROR: Async Write error!"));
    rig.driver->failNextWrites (DeviceDriverResult::InvalidDeviceState, 1);
    ASSERT_TRUE (plugin.send (packet (0xE0, 5)));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writes().size() == 2; }));
    EXPECT_TRUE (rig.capture.contains ("ERROR: Async Write error! res=InvalidDeviceState, bufLen=33"));
    EXPECT_TRUE (rig.capture.contains ("Restarting async communication since the device has entered an invalid state"));
    EXPECT_EQ (2, rig.driver->asyncOpens.load());
}

TEST (SlaveDataPath, OversizedAndEmptyEditorPacketsAreRefused)
{
    StartedRig s;
    auto& rig = s.rig;
    EditorSocket plugin (rig.basePort);
    EditorSocket rpc (rig.basePort + 2);
    ASSERT_TRUE (rig.waitCounts (2, 0));
    ASSERT_TRUE (plugin.send (Bytes (8193, 0xE0)));
    ASSERT_TRUE (rpc.send (Bytes {}));
    ASSERT_TRUE (plugin.send (Bytes (8192, 0xE0)));
    // The oversized packet is refused with its line; the empty one never becomes a message (the
    // framing drops it). The RPC connection stays served: its next packet goes out on its channel,
    // after the plugin's good packet and nothing else.
    ASSERT_TRUE (eventuallyTrue (
        [&]
        { return rig.capture.contains (spdlog::level::err, "Editor packet of 8193 bytes refused") && rig.driver->writes().size() >= 1; }));
    ASSERT_TRUE (rpc.send (Bytes { 0x00, 0x11, 0x22 }));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->writes().size() >= 3; }));
    const auto writes = rig.driver->writes();
    ASSERT_EQ (writes.size(), 3u);
    EXPECT_EQ (8192u, writes.at (0).size());
    EXPECT_TRUE (writes.at (1).empty()) << "a whole number of 64-byte packets ends with a zero-length write";
    EXPECT_EQ (writes.at (2), (Bytes { 226, 0x11, 0x22 }));
}

TEST (SlaveDataPath, SixtySecondsOfSilenceWithEditorsQuitsWithoutEditorsNever)
{
    StartedRig s;
    auto& rig = s.rig;
    rig.wallMs = rig.wallMs.load() + 3600 * 1000;
    rig.client->runTimer (2);
    EXPECT_EQ (0, rig.quits.load());
    EXPECT_TRUE (rig.driver->writes().empty());

    EditorSocket plugin (rig.basePort);
    ASSERT_TRUE (rig.waitCounts (1, 0));
    // The instrument's answers to the heartbeats sent so far, and what was delivered before them, have
    // reached the client (and set its time of the last sign of life) before the clock moves on: a
    // packet delivered after them reaches the editor.
    size_t marks = 0;
    const auto settle = [&] (size_t answers)
    {
        ASSERT_TRUE (eventuallyTrue ([&] { return rig.driver->instrumentBlocks.load() >= answers; }));
        rig.driver->deliver (packet (0xE0, 0));
        ++marks;
        ASSERT_EQ (marks, plugin.waitFor (marks).size());
    };
    rig.wallMs = rig.wallMs.load() + 59000;
    rig.client->runTimer (2);
    EXPECT_EQ (0, rig.quits.load());
    rig.driver->deliver ({ 0x00, 0x55 }); // a sign of life
    settle (1);
    rig.wallMs = rig.wallMs.load() + 59000;
    rig.client->runTimer (2);
    EXPECT_EQ (0, rig.quits.load());
    settle (2);
    // The heartbeat sent now goes out before the silence is measured: its answer waits until then.
    rig.driver->setDeliverReads (false);
    rig.wallMs = rig.wallMs.load() + 61000;
    rig.client->runTimer (2);
    EXPECT_EQ (1, rig.quits.load());
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Device heartbeat timeout. Restarting slave process."));
}

TEST (SlaveReports, StartReportsAndTheFirmwareCheck)
{
    {
        StartedRig s;
        const auto sent = s.rig.master->all();
        std::vector<std::string> order;
        for (const auto& m : sent)
            order.push_back (m.what);
        // The master's token right after the hello: the reports after it count.
        EXPECT_EQ (std::vector<std::string> ({ "hello", "token", "os", "name", "protocol", "status" }), order);
        EXPECT_EQ (sent[1].a, s.rig.uid);
        EXPECT_EQ (sent[1].b, 0x70CE5EED00000000ull | s.rig.uid);
        EXPECT_EQ (112u, sent[4].b);
        EXPECT_EQ ("Korrim", sent[3].text);
        // A repeated status is not sent again.
        s.rig.client->sendSlaveProcessStatusMessage (SlaveProcessStatus::MeasuringLatency);
        EXPECT_EQ (1, s.rig.master->count ("status"));
    }
    struct Case
    {
        std::optional<DeviceDriverIfc::ProtocolVersions> versions;
        bool throws;
    };
    for (const auto& c : { Case { DeviceDriverIfc::ProtocolVersions { 112, 1 }, false },
                           Case { DeviceDriverIfc::ProtocolVersions { 112, 0 }, false }, Case { std::nullopt, true } })
    {
        SlaveRig rig ({ .prepare = [&] (FakeDeviceDriver& d) { d.protocolVersions = c.versions; } });
        rig.build();
        if (c.throws)
        {
            EXPECT_THROW (rig.start(), std::runtime_error);
            continue;
        }
        rig.start();
        EXPECT_EQ (std::vector<uint64_t> ({ (uint64_t) SlaveProcessStatus::IncompatibleFirmwareVersion }), rig.master->statuses());
        EXPECT_FALSE (rig.client->isAudioStreaming());
        EXPECT_EQ (0, rig.driver->startCalls.load());
        EditorSocket plugin (rig.basePort);
        EXPECT_FALSE (plugin.isConnected()); // no servers
        rig.client->runTimer (1);
        EXPECT_EQ (1, rig.master->count ("heartbeat"));
    }
}

TEST (SlaveReports, UsbMessagesForOurDeviceOnly)
{
    StartedRig s;
    auto& rig = s.rig;
    rig.driver->sendUsbMessage (9);
    rig.driver->sendUsbMessage (USBMSG_ZandorixDeviceNameChanged, rig.driver->handleOf (0x77));
    rig.waitJobs();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, "Unhandled usb message"));
    EXPECT_EQ (1, rig.master->count ("name"));
    rig.driver->sendUsbMessage (USBMSG_ZandorixDeviceNameChanged);
    rig.waitJobs();
    EXPECT_EQ (2, rig.master->count ("name"));
    rig.driver->detach (0x77);
    EXPECT_EQ (0, rig.quits.load());
    rig.driver->detach (rig.uid);
    EXPECT_EQ (1, rig.quits.load());
}

TEST (SlaveReports, WithoutAMasterTheSlaveRetriesThenGivesUp)
{
    SlaveRig rig ({ .masterReachable = false });
    const auto attempts = rig.master->connectAttempts;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_THROW (rig.build(), std::runtime_error);
    EXPECT_GE (std::chrono::steady_clock::now() - before, std::chrono::milliseconds (200));
    EXPECT_GT (attempts->load(), 2);
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Could not connect to master!"));
    EXPECT_TRUE (rig.capture.contains ("after 200 ms. Quitting!"));
    // In test mode it runs on without one.
    SlaveRig testRig ({ .testMode = true, .masterReachable = false });
    EXPECT_NO_THROW (testRig.build());
}

TEST (SlaveSharedMemory, CreateGivesAZeroFilledBlockFreshSemaphoresAndRemovesAll)
{
    const std::string name = makeAudioStreamId (uniqueUid());
    const auto file = std::filesystem::path ("/dev/shm") / name;
    {
        // A leftover of a crashed slave, with a stray count on its semaphore.
        boost::interprocess::named_semaphore stale (boost::interprocess::open_or_create, (name + "_IA").c_str(), 3);
        SharedMemoryOwner<SharedMemoryAudioData> owner ("_IA", "_OA");
        EXPECT_EQ (nullptr, owner.getData());
        owner.create (name);
        EXPECT_EQ (69661u, std::filesystem::file_size (file));
        std::ifstream in (file, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), {});
        EXPECT_TRUE (std::all_of (bytes.begin(), bytes.end(), [] (char b) { return b == 0; }));
        EXPECT_FALSE (owner.waitInputSemaphore (0));
        EXPECT_FALSE (owner.waitOutputSemaphore (-1));
        EXPECT_TRUE (owner.postInputSemaphore());
        EXPECT_TRUE (owner.waitInputSemaphore (0));
        struct stat st
        {
        };
        ASSERT_EQ (0, ::stat (file.c_str(), &st));
        EXPECT_EQ (0600u, st.st_mode & 0777u);
    }
    EXPECT_FALSE (std::filesystem::exists (file));
    EXPECT_FALSE (std::filesystem::exists (std::filesystem::path ("/dev/shm") / ("sem." + name + "_IA")));
    EXPECT_FALSE (std::filesystem::exists (std::filesystem::path ("/dev/shm") / ("sem." + name + "_OA")));
}

TEST (SlaveTestMode, EchoSequenceGapsAreNotedAndAStalledPipeEndsTheRun)
{
    StartedRig s ({ .testMode = true });
    auto& rig = s.rig;
    // The instrument echoes test packets starting 00 55 and the complemented sequence number.
    auto echo = [] (uint16_t seq)
    {
        const auto c = (uint16_t) ~seq;
        return Bytes { 0x00, 0x55, (uint8_t) (c >> 8), (uint8_t) c, 0x04, 0x05 };
    };
    // The echoes are handled in order: once the gap before 10 is noted, the second 8 has been seen.
    for (uint16_t seq : { 0, 1, 2, 3, 4, 5, 6, 8, 8, 10 })
        rig.driver->deliver (echo (seq));
    ASSERT_TRUE (eventuallyTrue ([&] { return rig.capture.contains ("Unexpected RX HB seqNr=10, expected=9"); }));
    EXPECT_TRUE (rig.capture.contains ("Unexpected RX HB seqNr=8, expected=7"));
    EXPECT_EQ (2u, rig.capture.count ("Unexpected RX HB seqNr="));

    // Every test packet carries the next number from 0. The fifteen full ones queued at the start are
    // among them, the first one first; random-length ones (the 10 ms timer's, and one per completed
    // write in high-pace mode) may go out between them. Only zero-length writes are not test packets.
    const auto fullWrites = [&]
    {
        const auto lengths = rig.driver->writeLengths();
        return std::count (lengths.begin(), lengths.end(), 4095u);
    };
    ASSERT_TRUE (eventuallyTrue ([&] { return fullWrites() >= 15; }));
    const auto writes = rig.driver->writes();
    uint16_t next = 0;
    size_t full = 0;
    for (const auto& w : writes)
    {
        if (w.empty())
            continue;
        ASSERT_GE (w.size(), 4u);
        ASSERT_LE (w.size(), 4095u);
        ASSERT_EQ (0xFF, w[0]);
        ASSERT_EQ (0xAA, w[1]);
        ASSERT_EQ (next, Zandorix::readBe16 (w.data() + 2)) << "test packet " << next;
        for (size_t k = 4; k < w.size(); ++k)
            ASSERT_EQ ((uint8_t) k, w[k]) << "byte " << k << " of test packet " << next;
        if (next == 0)
        {
            EXPECT_EQ (4095u, w.size()) << "the first test packet is a full one";
        }
        full += w.size() == 4095 ? 1 : 0;
        ++next;
    }
    EXPECT_EQ (15u, full);

    // The pipe check: no further reads or writes within a tick stops the run; no late callback: 0.
    rig.client->runTimer (4);
    EXPECT_EQ (0, rig.quits.load());
    rig.driver->setCompleteWrites (false);
    EXPECT_TRUE (eventuallyTrue (
        [&]
        {
            rig.client->runTimer (4);
            return rig.quits.load() != 0;
        }));
    EXPECT_EQ (1, rig.quits.load());
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "At least one pipe has stopped working. Quitting!"));
    EXPECT_EQ (0, rig.returnValue.load());
    EXPECT_TRUE (rig.capture.contains ("Tests succeeded @ buffer size 128"));
}

TEST (SlaveLifecycle, DestructionWaitsForJobsOnlySoLong)
{
    SlaveRigOptions o;
    o.timing.jobDrainMs = 100;
    SlaveRig rig (o);
    rig.build();
    rig.start();
    rig.client->callAsyncInternal ([] { std::this_thread::sleep_for (std::chrono::milliseconds (400)); });
    const auto before = std::chrono::steady_clock::now();
    rig.client.reset();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Jobs were still running."));
    EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::seconds (3));
}

TEST (SlaveDataPath, ReadCompletionsForeignToTheClientAreRefused)
{
    StartedRig s;
    auto& rig = s.rig;
    uint8_t foreign[64] = {};
    rig.client->onAsyncReadCompletion (foreign, DeviceDriverResult::Success, 4096);
    rig.client->onAsyncReadCompletion (nullptr, DeviceDriverResult::UsbError, 12);
    EXPECT_EQ (2u, rig.capture.count ("out of range!!!"));
    EXPECT_TRUE (rig.capture.contains (spdlog::level::err, "Error reading vendor data! ioResult = UsbError"));
    // A packet from an editor connection the client never registered is dropped with a warning.
    IpcConnectionAsyncData stranger (std::make_unique<IpcSocket>());
    rig.client->asyncIpcPacketReceived (stranger, Bytes (30, 0xE0));
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, "The connection has no allocated channel!"));
    EXPECT_TRUE (rig.driver->writes().empty());
}
