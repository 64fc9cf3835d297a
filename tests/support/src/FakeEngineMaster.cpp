/*
 * Plays the engine's side of the message connection on a local port. An accept thread wraps each
 * incoming socket in a peer, whose connection hands messages to onMessage(); that records them,
 * checks the version handshake and answers from the tables filled by setDevices() and
 * setConnectionData(). Answers go out at once or, with a delay set, through the peer's own sender
 * thread, while pushes go straight to the live peers. lock_ guards the tables, the peer list and
 * the record of messages, and is released before a send or a join.
 */
#include "support/FakeEngineMaster.h"

#include "ipc/ZandorixInterProcessConnection.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>

using namespace ZandorixIpcMessages;

namespace tltest
{
// One editor's connection. It is held by shared pointer so that a broadcast or a reply in progress
// keeps it alive after stop() has emptied the list.
class FakeEngineMaster::Peer : public IpcSocketConnectionIfc::Client, public std::enable_shared_from_this<Peer>
{
public:
    explicit Peer (FakeEngineMaster& owner) : owner_ (owner) {}
    ~Peer() override
    {
        joinSender(); // no reply is sent or queued from here on
        connection->setClient (nullptr);
    }

    void connectionMade() override { connection->sendMessage (encodeProtocolVersion (owner_.helloVersion_)); }
    void connectionLost() override { alive = false; }
    void messageReceived (const IpcMemoryBlock& m) override { owner_.onMessage (*this, m.getData()); }

    /** Answers go out in order from one sender thread, each after the configured delay. */
    void queueReply (Bytes message, int delayMs)
    {
        std::lock_guard<std::mutex> l (replyLock_);
        if (stopping_)
            return;
        // The delay counts from queueing, but the order stays first in, first out: a reply queued
        // at 0 ms with a delay of 100 holds back one queued at 20 ms with a delay of 10 until the
        // first has left at 100 ms.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds (delayMs);
        // The sender ends whenever the queue runs empty, yet its thread object stays joinable, and
        // assigning a new thread to a joinable one would terminate the program. Joining under the
        // lock cannot deadlock, as a sender that has set senderDone_ does not take the lock again.
        if (sender_.joinable() && senderDone_)
            sender_.join();
        queue_.push_back ({ due, std::move (message) });
        if (!sender_.joinable())
        {
            senderDone_ = false;
            sender_ = std::thread ([this] { sendQueued(); });
        }
    }

    void joinSender()
    {
        {
            // The lock is released before the join because the sender needs it to see the flag.
            // The flag is never reset, so queueReply() starts no further thread on this peer.
            std::lock_guard<std::mutex> l (replyLock_);
            stopping_ = true;
        }
        if (sender_.joinable())
            sender_.join();
    }

    std::atomic<bool> alive { true };
    std::atomic<bool> accepted { false };

private:
    void sendQueued()
    {
        for (;;)
        {
            std::pair<std::chrono::steady_clock::time_point, Bytes> item;
            {
                std::lock_guard<std::mutex> l (replyLock_);
                // The empty check and senderDone_ change under one lock, so queueReply() either
                // adds to a queue this thread will still look at or sees that it must start a new
                // one.
                if (queue_.empty() || stopping_)
                {
                    senderDone_ = true;
                    return;
                }
                item = queue_.front();
                queue_.erase (queue_.begin());
            }
            // Waiting in steps of 1 ms lets a stop cut a long delay short; the reply being waited
            // for is then dropped unsent.
            while (std::chrono::steady_clock::now() < item.first)
            {
                {
                    std::lock_guard<std::mutex> l (replyLock_);
                    if (stopping_)
                    {
                        senderDone_ = true;
                        return;
                    }
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            // Sent without the lock, so a slow send does not hold up queueReply() on the
            // connection's reader.
            connection->sendMessage (item.second);
        }
    }

    FakeEngineMaster& owner_;
    std::mutex replyLock_;
    bool stopping_ = false;
    bool senderDone_ = true;
    std::vector<std::pair<std::chrono::steady_clock::time_point, Bytes>> queue_;
    std::thread sender_;

public:
    // Declared last, so destroyed first: its destructor joins the reader, whose callbacks use the
    // members above and this pointer, before any of them goes or the pointer is cleared.
    const std::unique_ptr<ZandorixInterProcessConnection> connection = std::make_unique<ZandorixInterProcessConnection>();
};

class FakeEngineMaster::Acceptor : public juce::Thread
{
public:
    Acceptor (FakeEngineMaster& owner) : juce::Thread ("FakeEngineMaster accept"), owner_ (owner) {}
    ~Acceptor() override
    {
        // The exit flag goes up before the listener closes, so that the accept call woken by the
        // closing finds it set and run() ends.
        signalThreadShouldExit();
        listener.close();
        stopThread (4000);
    }
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> s (listener.waitForNextConnection());
            if (s == nullptr || threadShouldExit())
                break;
            auto peer = std::make_shared<Peer> (owner_);
            // Client and list entry are in place before the connection gets its socket, so the
            // first callback already has a receiver and stop() can find the peer.
            peer->connection->setClient (peer.get());
            owner_.addPeer (peer);
            peer->connection->adoptSocket (std::move (s));
        }
    }
    juce::StreamingSocket listener;

private:
    FakeEngineMaster& owner_;
};

FakeEngineMaster::FakeEngineMaster (int port) : port_ (port) {}

FakeEngineMaster::~FakeEngineMaster() { stop(); }

bool FakeEngineMaster::start()
{
    stop();
    auto a = std::make_unique<Acceptor> (*this);
    // The port is bound before the thread starts and before start() returns, so an editor may
    // connect straight afterwards. If the port is taken, no acceptor is kept.
    if (!a->listener.createListener (port_, "127.0.0.1"))
        return false;
    a->startThread();
    std::lock_guard<std::mutex> l (lock_);
    acceptor_ = std::move (a);
    return true;
}

void FakeEngineMaster::stop()
{
    std::unique_ptr<Acceptor> a;
    std::vector<std::shared_ptr<Peer>> peers;
    {
        // Both are moved out under the lock but ended outside it: the accept thread takes lock_ in
        // addPeer() and the connections' readers take it in onMessage(), so joining them with it
        // held could deadlock.
        std::lock_guard<std::mutex> l (lock_);
        a = std::move (acceptor_);
        peers.swap (peers_);
    }
    a.reset();
    for (auto& p : peers)
        p->joinSender();
    peers.clear(); // closes every connection
}

void FakeEngineMaster::addPeer (std::shared_ptr<Peer> p)
{
    ++connectionsEver_;
    std::lock_guard<std::mutex> l (lock_);
    peers_.push_back (std::move (p));
}

void FakeEngineMaster::setDevices (std::vector<DeviceDescription> devices)
{
    std::lock_guard<std::mutex> l (lock_);
    devices_ = std::move (devices);
}

void FakeEngineMaster::setConnectionData (uint64_t uid, DeviceConnectionData data)
{
    std::lock_guard<std::mutex> l (lock_);
    connectionData_[uid] = std::move (data);
}

int FakeEngineMaster::getNumAcceptedConnections() const
{
    std::lock_guard<std::mutex> l (lock_);
    // A peer whose connection is lost stays in the list until stop(), so the flags decide, not the
    // size of the list.
    int n = 0;
    for (const auto& p : peers_)
        n += (p->alive && p->accepted) ? 1 : 0;
    return n;
}

std::vector<Bytes> FakeEngineMaster::getReceived() const
{
    // A copy of the messages from all peers in the order they were recorded, including those that
    // came before a handshake or were ignored.
    std::lock_guard<std::mutex> l (lock_);
    return received_;
}

int FakeEngineMaster::countReceived (IpcMessageType type) const
{
    int n = 0;
    for (const auto& m : getReceived())
        n += peekType (m) == (uint32_t) type ? 1 : 0;
    return n;
}

void FakeEngineMaster::reply (const std::shared_ptr<Peer>& peer, Bytes message)
{
    // Without a delay the reply leaves on the calling thread, past the queue; setting the delay
    // back to zero therefore lets a new reply overtake ones still queued.
    const int delay = replyDelayMs_;
    if (delay <= 0)
        peer->connection->sendMessage (message);
    else
        peer->queueReply (std::move (message), delay);
}

void FakeEngineMaster::onMessage (Peer& peer, const Bytes& message)
{
    // The lock fails once the last owner has let go and the peer is being destroyed, while its
    // reader may still deliver a message; that message is dropped.
    std::shared_ptr<Peer> self = peer.weak_from_this().lock();
    if (self == nullptr)
        return;
    std::vector<DeviceDescription> devices;
    DeviceConnectionData connection;
    {
        // Everything the answer needs is copied here in one go, so the sends below run without the
        // lock. A uid with no entry leaves the connection data default-constructed, and that is
        // what gets sent.
        std::lock_guard<std::mutex> l (lock_);
        received_.push_back (message);
        devices = devices_;
        if (peekType (message) == (uint32_t) IpcMessageType::DeviceConnectionRequestMessage)
        {
            auto it = connectionData_.find (decodeUidNotice (message));
            if (it != connectionData_.end())
                connection = it->second;
        }
    }
    const auto type = (IpcMessageType) peekType (message);
    // Until the peer has sent exactly the expected version, its messages are recorded but not
    // answered, and the connection stays open for another try. The version message itself gets no
    // reply, only the attach notices if those are switched on, and these ignore the reply delay.
    if (!peer.accepted)
    {
        if (type == IpcMessageType::IpcProtocolVersionMessage && decodeProtocolVersion (message) == kIpcMessageProtocolVersion)
        {
            peer.accepted = true;
            if (announceOnConnect_)
                for (const auto& d : devices)
                    peer.connection->sendMessage (encodeUidNotice (IpcMessageType::DeviceAttachedMessage, d.uid));
        }
        return;
    }
    if (type == IpcMessageType::DeviceListRequestMessage)
    {
        // The wrong type is a well-formed message of the other kind, so the editor's check of the
        // type is tested rather than its decoding.
        switch (listReply_.load())
        {
            case Reply::normal: reply (self, encodeDeviceList (devices)); break;
            case Reply::wrongType: reply (self, encodeDeviceConnectionResponse (DeviceConnectionData::refused())); break;
            case Reply::none: break;
        }
    }
    else if (type == IpcMessageType::DeviceConnectionRequestMessage)
    {
        switch (connectionReply_.load())
        {
            case Reply::normal: reply (self, encodeDeviceConnectionResponse (connection)); break;
            case Reply::wrongType: reply (self, encodeDeviceList (devices)); break;
            case Reply::none: break;
        }
    }
}

void FakeEngineMaster::broadcast (const Bytes& message)
{
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard<std::mutex> l (lock_);
        peers = peers_;
    }
    // Peers that have not passed the handshake get the push too; only lost connections are
    // skipped.
    for (auto& p : peers)
        if (p->alive)
            p->connection->sendMessage (message);
}

void FakeEngineMaster::pushAttached (uint64_t uid) { broadcast (encodeUidNotice (IpcMessageType::DeviceAttachedMessage, uid)); }
void FakeEngineMaster::pushDetached (uint64_t uid) { broadcast (encodeUidNotice (IpcMessageType::DeviceDetachedMessage, uid)); }
void FakeEngineMaster::pushDescriptionUpdated (uint64_t uid)
{
    broadcast (encodeUidNotice (IpcMessageType::DeviceDescriptionUpdatedMessage, uid));
}
void FakeEngineMaster::pushBufferSize (uint32_t frames) { broadcast (encodeBufferSize (frames)); }
// The payload goes out unchecked, so a test can send a message that no encoder would make.
void FakeEngineMaster::pushRaw (const Bytes& payload) { broadcast (payload); }
} // namespace tltest
