/*
 * Runs a data connection and the socket beneath it against a FakeSlave on loopback ports. The
 * fixture starts the slave and wires one recorder to the connection, both as listener and as
 * client. Frames written by the slave reach the recorder through the connection's reader, which
 * has to be started with startReader() after connecting, so the tests poll with waitUntil before
 * they look at results. Where the slave is to deliver, a test first waits until the slave has
 * counted the connection.
 */
#include "ipc/IpcConnectionAsyncData.h"
#include "support/FakeSlave.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace tltest;

namespace
{
struct Recorder : IpcConnection::ConnectionListener, IpcConnectionAsyncData::Client
{
    std::atomic<int> connected { 0 }, disconnected { 0 };
    std::mutex lock;
    std::vector<std::vector<uint8_t>> frames;
    // A report of a failed connection adds 100, so the checks for exactly 0 and exactly 1 also
    // catch a stray false.
    void ipcConnected (IpcConnection&, bool open) override { connected += open ? 1 : 100; }
    void ipcDisconnected (IpcConnection&) override { ++disconnected; }
    void asyncIpcPacketReceived (IpcConnectionAsyncData&, const std::vector<uint8_t>& p) override
    {
        std::lock_guard<std::mutex> l (lock);
        frames.push_back (p);
    }
    // Takes the lock itself, and std::mutex is not recursive, so a caller that already holds the
    // lock must read frames directly instead.
    size_t count()
    {
        std::lock_guard<std::mutex> l (lock);
        return frames.size();
    }
};

class DataConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeSlave::Config cfg;
        cfg.uid = uniqueUid();
        cfg.basePort = findFreePortBlock (3);
        // No test here uses the audio side, so the slave runs without its audio exchange and its
        // shared memory.
        cfg.runAudio = false;
        cfg.createSharedMemory = false;
        slave = std::make_unique<FakeSlave> (cfg);
        ASSERT_TRUE (slave->start());
        connection.addConnectionListener (&recorder);
        // The second add must have no effect: one connect has to count 1, not 2, and two closes
        // have to count 2, not 4.
        connection.addConnectionListener (&recorder);
        connection.setClient (&recorder);
    }

    std::unique_ptr<FakeSlave> slave;
    Recorder recorder;
    // Declared last and so destroyed first, while the recorder it was given by pointer still
    // exists.
    IpcConnectionAsyncData connection { std::make_unique<IpcSocket>() };
};
} // namespace

TEST_F (DataConnectionTest, ConnectingToNobodyFailsAndTellsNoListener)
{
    EXPECT_FALSE (connection.connect ("127.0.0.1", findFreePortBlock (1)));
    EXPECT_EQ (recorder.connected, 0);
    EXPECT_FALSE (connection.isConnected());
}

TEST_F (DataConnectionTest, FramesAreDeliveredWholeAndBadFramesAreDroppedWithoutLosingTheStream)
{
    ASSERT_TRUE (connection.connect ("127.0.0.1", slave->getConfig().basePort));
    EXPECT_EQ (recorder.connected, 1);
    connection.startReader();
    ASSERT_TRUE (waitUntil ([&] { return slave->numAsyncConnections() == 1; }, 2000));

    LogCapture log;
    ASSERT_TRUE (slave->deliverToEditor ({ 1, 2, 3 }));
    // Length 0 carries nothing; the next frame is read normally.
    ASSERT_TRUE (slave->deliverRawToEditor ({ 0x79, 0xa3, 0x71, 0x36, 0, 0, 0, 0 }));
    // A negative length carries nothing either.
    ASSERT_TRUE (slave->deliverRawToEditor ({ 0x79, 0xa3, 0x71, 0x36, 0xff, 0xff, 0xff, 0xff }));
    // The two headers before this one carry the lengths 0 and -1 (four 0xff bytes). Neither may
    // add a frame, so {4} has to be the second one recorded.
    ASSERT_TRUE (slave->deliverToEditor ({ 4 }));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() == 2; }, 2000));
    // A wrong magic is dropped; reading goes on right after the 8 bytes it took.
    ASSERT_TRUE (slave->deliverRawToEditor ({ 0xde, 0xad, 0xbe, 0xef, 1, 0, 0, 0 }));
    // The foreign header claims one payload byte that was not sent. Skipping that byte would eat
    // the start of this frame's own header, so {5, 6} arriving whole shows that just the 8 bytes
    // were taken.
    ASSERT_TRUE (slave->deliverToEditor ({ 5, 6 }));
    ASSERT_TRUE (waitUntil ([&] { return recorder.count() == 3; }, 2000));
    EXPECT_TRUE (log.contains ("Invalid magic header in IPC message"));
    std::lock_guard<std::mutex> l (recorder.lock);
    EXPECT_EQ (recorder.frames[0], (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ (recorder.frames[1], (std::vector<uint8_t> { 4 }));
    EXPECT_EQ (recorder.frames[2], (std::vector<uint8_t> { 5, 6 }));
}

TEST_F (DataConnectionTest, ClosingTwiceSaysSoAndTellsTheListenersBothTimes)
{
    ASSERT_TRUE (connection.connect ("127.0.0.1", slave->getConfig().basePort));
    LogCapture log;
    connection.closeConnection();
    EXPECT_FALSE (log.contains ("Connection already closed."));
    connection.closeConnection();
    EXPECT_TRUE (log.contains ("Connection already closed."));
    EXPECT_EQ (recorder.disconnected, 2);
}

TEST_F (DataConnectionTest, WhenThePeerGoesAwayTheReaderEndsAndTellsTheListenersOnce)
{
    ASSERT_TRUE (connection.connect ("127.0.0.1", slave->getConfig().basePort));
    connection.startReader();
    ASSERT_TRUE (waitUntil ([&] { return slave->numAsyncConnections() == 1; }, 2000));
    slave->stop();
    // The notice may come before the thread has ended, so both are awaited.
    ASSERT_TRUE (waitUntil ([&] { return recorder.disconnected == 1 && !connection.isThreadRunning(); }, 2000));
    // The reader has ended: only a message it posted could still report.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (recorder.disconnected, 1);
    EXPECT_FALSE (connection.isConnected());
    EXPECT_FALSE (connection.isOpen());

    // The connection can be made again and a new reader started.
    ASSERT_TRUE (slave->start());
    ASSERT_TRUE (connection.connect ("127.0.0.1", slave->getConfig().basePort));
    connection.startReader();
    ASSERT_TRUE (waitUntil ([&] { return slave->numAsyncConnections() == 1; }, 2000));
    ASSERT_TRUE (slave->deliverToEditor ({ 9 }));
    EXPECT_TRUE (waitUntil ([&] { return recorder.count() == 1; }, 2000));
}

TEST_F (DataConnectionTest, SendingWhileNotConnectedFailsWithALogLine)
{
    IpcSocket socket;
    LogCapture log;
    EXPECT_FALSE (socket.sendMessage (std::vector<uint8_t> { 1 }));
    EXPECT_TRUE (log.contains ("Error writing IPC header to socket"));
    std::vector<uint8_t> buffer;
    EXPECT_FALSE (socket.readMessage (buffer));
}

// An editor that goes away while the slave is delivering to it: the slave's reader sees the end of the
// stream and the connection is no longer counted nor written to, while the sender goes on trying.
TEST_F (DataConnectionTest, AnEditorLeavingWhileTheSlaveDeliversIsDroppedFromItsConnections)
{
    // Repeating lets the close fall at different points of a delivery. A round can start only from
    // a count of 0, or the wait for exactly 1 would not hold.
    for (int round = 0; round < 20; ++round)
    {
        IpcSocket editor;
        ASSERT_TRUE (editor.connect ("127.0.0.1", slave->getConfig().basePort));
        ASSERT_TRUE (waitUntil ([&] { return slave->numAsyncConnections() == 1; }, 2000)) << round;
        std::atomic<bool> stop { false };
        std::thread sender (
            [&]
            {
                while (!stop)
                {
                    slave->deliverToEditor ({ 1, 2, 3 });
                    std::this_thread::yield();
                }
            });
        editor.close();
        // Kept in a variable and asserted after join(): a failing ASSERT returns from the test at
        // once, and destroying a thread that is still joinable ends the process.
        const bool dropped = waitUntil ([&] { return slave->numAsyncConnections() == 0; }, 2000);
        stop = true;
        sender.join();
        ASSERT_TRUE (dropped) << round;
        EXPECT_FALSE (slave->deliverToEditor ({ 4 })) << round;
    }
}
