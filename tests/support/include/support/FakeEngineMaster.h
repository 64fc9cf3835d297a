#pragma once
// A small stand-in for the engine's master process on the editor-to-engine message port: hello,
// device list, connection requests and pushed notices, over real loopback sockets and the real
// wire format. Test knobs: the announced version, wrong, late or missing replies, restart.

#include "ipc/IpcMessages.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tltest
{
class FakeEngineMaster
{
public:
    enum class Reply
    {
        normal,    // the right answer
        wrongType, // the other response type
        none,      // no answer at all
    };

    explicit FakeEngineMaster (int port);
    ~FakeEngineMaster();

    /** Listens on 127.0.0.1:port; false when the port is taken. */
    bool start();
    /** Closes the listener and every connection, as an engine that quits. */
    void stop();
    int getPort() const { return port_; }

    void setHelloVersion (uint32_t v) { helloVersion_ = v; }
    /** Push DeviceAttached for every listed device once an editor's hello is accepted. */
    void setAnnounceDevicesOnConnect (bool b) { announceOnConnect_ = b; }
    void setDevices (std::vector<DeviceDescription> devices);
    void setConnectionData (uint64_t uid, DeviceConnectionData data);
    void setListReply (Reply r) { listReply_ = r; }
    void setConnectionReply (Reply r) { connectionReply_ = r; }
    /** Delay before each answer (0: at once). Answers keep their order. */
    void setReplyDelayMs (int ms) { replyDelayMs_ = ms; }

    void pushAttached (uint64_t uid);
    void pushDetached (uint64_t uid);
    void pushDescriptionUpdated (uint64_t uid);
    void pushBufferSize (uint32_t frames);
    void pushRaw (const ZandorixIpcMessages::Bytes& payload);

    /** Connections whose hello was accepted and that are still up. */
    int getNumAcceptedConnections() const;
    int getNumConnectionsEver() const { return connectionsEver_.load(); }
    /** Every message received from editors, in order. */
    std::vector<ZandorixIpcMessages::Bytes> getReceived() const;
    int countReceived (IpcMessageType type) const;

    class Peer;
    class Acceptor;

private:
    friend class Peer;
    friend class Acceptor;
    void onMessage (Peer& peer, const ZandorixIpcMessages::Bytes& message);
    void reply (const std::shared_ptr<Peer>& peer, ZandorixIpcMessages::Bytes message);
    void broadcast (const ZandorixIpcMessages::Bytes& message);
    void addPeer (std::shared_ptr<Peer> p);

    const int port_;
    std::atomic<uint32_t> helloVersion_ { 2 };
    std::atomic<bool> announceOnConnect_ { false };
    std::atomic<Reply> listReply_ { Reply::normal };
    std::atomic<Reply> connectionReply_ { Reply::normal };
    std::atomic<int> replyDelayMs_ { 0 };
    std::atomic<int> connectionsEver_ { 0 };

    mutable std::mutex lock_;
    std::vector<DeviceDescription> devices_;
    std::map<uint64_t, DeviceConnectionData> connectionData_;
    std::vector<ZandorixIpcMessages::Bytes> received_;
    std::vector<std::shared_ptr<Peer>> peers_;
    std::unique_ptr<Acceptor> acceptor_;
};
} // namespace tltest
