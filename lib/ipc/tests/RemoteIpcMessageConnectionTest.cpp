#include "ipc/RemoteIpcMessageConnection.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ZandorixIpcMessages;

namespace
{
/** What the socket connection saw, kept beyond its life. */
struct Probe
{
    std::atomic<bool> sending { false };
    std::atomic<int> disconnects { 0 };
};

/** A socket connection whose reader delivers the engine's hello and holds the editor's answer back
    until its owner lets go of it (clears the client), then reports the send as failed: the owner's
    destructor runs while the reader still calls back into it. */
class HeldReplyConnection : public IpcSocketConnectionIfc
{
public:
    explicit HeldReplyConnection (Probe& p) : probe (p) {}
    ~HeldReplyConnection() override
    {
        if (reader.joinable())
            reader.join();
    }

    void deliverHello()
    {
        reader = std::thread (
            [this]
            {
                if (auto* c = client.load())
                    c->messageReceived (IpcMemoryBlock (encodeProtocolVersion()));
            });
    }

    void setClient (Client* c) override
    {
        {
            std::lock_guard<std::mutex> l (lock);
            client.store (c);
        }
        changed.notify_all();
    }
    bool sendMessage (const Bytes&) override
    {
        probe.sending = true;
        std::unique_lock<std::mutex> l (lock);
        changed.wait (l, [this] { return client.load() == nullptr; });
        return false;
    }
    bool connectToSocket (const std::string&, int, int) override { return false; }
    void disconnect() override { ++probe.disconnects; }
    bool isConnected() const override { return true; }

private:
    Probe& probe;
    std::atomic<Client*> client { nullptr };
    std::mutex lock;
    std::condition_variable changed;
    std::thread reader;
};
} // namespace

TEST (RemoteIpcMessageConnection, AReplyFailingWhileTheConnectionIsDestroyedStillReachesItsSocket)
{
    Probe probe;
    auto socket = std::make_unique<HeldReplyConnection> (probe);
    auto* raw = socket.get();
    auto connection = std::make_unique<RemoteIpcMessageConnection> (std::move (socket));
    raw->deliverHello();
    ASSERT_TRUE (tltest::waitUntil ([&] { return probe.sending.load(); }, 5000));

    // The reply fails once the destructor has begun; the reader then disconnects through the
    // connection's socket, which must still be there until the reader has ended.
    connection.reset();
    EXPECT_EQ (probe.disconnects.load(), 1);
}
