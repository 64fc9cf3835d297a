#include "ipc/IpcSocket.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

namespace
{
/** An IpcSocket on an accepted loopback connection and the peer's plain socket at its other end. */
struct SocketPair
{
    SocketPair()
    {
        juce::StreamingSocket listener;
        if (!listener.createListener (0, "127.0.0.1") || !peer.connect ("127.0.0.1", listener.getBoundPort(), 2000))
            return;
        std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());
        socket = std::make_unique<IpcSocket> (std::move (accepted));
        handle = socket->getRawHandle();
    }

    /** Whether the descriptor the socket had is still open in this process. */
    bool handleOpen() const { return ::fcntl (handle, F_GETFD) != -1; }

    juce::StreamingSocket peer;
    std::unique_ptr<IpcSocket> socket;
    int handle = -1;
};
} // namespace

TEST (IpcSocket, AReadThatFindsTheEndEndsTheConnectionForAWriterOnAnotherThread)
{
    // The peer stops sending but goes on reading, while another thread writes frames through the
    // socket: the reader's end of stream ends the connection for the writer too, and the descriptor
    // is closed only once the writer has left it (else its number could be reused by another file
    // while the writer still sends through it). Rounds, as the writer may be between two sends.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        SocketPair pair;
        ASSERT_NE (pair.socket, nullptr);
        ASSERT_TRUE (pair.socket->isConnected());
        std::atomic<bool> peerDone { false };
        std::thread drain (
            [&]
            {
                char scratch[4096];
                while (::recv (pair.peer.getRawSocketHandle(), scratch, sizeof (scratch), 0) > 0)
                {
                }
                peerDone = true;
            });
        std::atomic<int> sent { 0 };
        std::thread writer (
            [&]
            {
                const std::vector<uint8_t> frame (512, 7);
                while (pair.socket->sendMessage (frame))
                    ++sent;
            });
        EXPECT_TRUE (tltest::waitUntil ([&] { return sent > 100; }, 5000));
        ::shutdown (pair.peer.getRawSocketHandle(), SHUT_WR);

        std::vector<uint8_t> frame;
        EXPECT_FALSE (pair.socket->readMessage (frame));
        EXPECT_FALSE (pair.socket->isConnected());
        EXPECT_FALSE (pair.socket->isOpen());
        writer.join(); // its next send fails
        EXPECT_FALSE (pair.socket->sendMessage (std::vector<uint8_t> { 1 }));
        EXPECT_FALSE (pair.handleOpen());
        EXPECT_TRUE (tltest::waitUntil ([&] { return peerDone.load(); }, 5000)) << "the peer never saw the end";
        drain.join();
    }
}

TEST (IpcSocket, ACloseFromAThirdThreadWakesABlockedReaderAndABlockedWriter)
{
    // The peer neither sends nor reads: the reader waits for a frame, the writer for room for its
    // large frame; a close on a third thread ends both, and the descriptor is closed after them.
    SocketPair pair;
    ASSERT_NE (pair.socket, nullptr);
    std::atomic<int> ended { 0 };
    bool read = true, wrote = true;
    std::thread reader (
        [&]
        {
            std::vector<uint8_t> frame;
            read = pair.socket->readMessage (frame);
            ++ended;
        });
    std::thread writer (
        [&]
        {
            wrote = pair.socket->sendMessage (std::vector<uint8_t> (64 << 20, 1));
            ++ended;
        });
    int queued = 0;
    ASSERT_TRUE (tltest::waitUntil ([&] { return ::ioctl (pair.peer.getRawSocketHandle(), FIONREAD, &queued) == 0 && queued > 0; }, 5000));
    pair.socket->close();
    EXPECT_TRUE (tltest::waitUntil ([&] { return ended == 2; }, 5000));
    reader.join();
    writer.join();
    EXPECT_FALSE (read);
    EXPECT_FALSE (wrote);
    EXPECT_FALSE (pair.socket->isConnected());
    EXPECT_FALSE (pair.handleOpen());
}
