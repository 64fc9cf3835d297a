#pragma once
// The message connection's framed TCP link: u32 magic 0x3ade68b1, u32 payload size (both
// little-endian), then the payload. Callbacks run on the connection's own reader thread.
// A frame longer than the limit, or one with a wrong magic, ends the connection: the stream
// cannot be trusted after it.

#include "ipc/IpcMessages.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

class IpcSocketConnectionIfc
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void connectionMade() = 0;
        virtual void connectionLost() = 0;
        virtual void messageReceived (const ZandorixIpcMessages::IpcMemoryBlock& message) = 0;
    };

    virtual ~IpcSocketConnectionIfc() = default;
    virtual void setClient (Client* client) = 0;
    /** True when the whole frame was written. */
    virtual bool sendMessage (const ZandorixIpcMessages::Bytes& payload) = 0;
    virtual bool connectToSocket (const std::string& host, int port, int timeoutMs) = 0;
    /** Closes the socket; the reader thread then reports the loss. */
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
};

class ZandorixInterProcessConnection : public IpcSocketConnectionIfc, private juce::Thread
{
public:
    explicit ZandorixInterProcessConnection (uint32_t magic = kIpcMessageConnectionMagic, uint32_t maxMessageSize = kMaxIpcMessageSize);
    ~ZandorixInterProcessConnection() override;

    void setClient (Client* client) override { client_.store (client); }
    bool sendMessage (const ZandorixIpcMessages::Bytes& payload) override;
    bool connectToSocket (const std::string& host, int port, int timeoutMs) override;
    void disconnect() override;
    bool isConnected() const override { return connected_.load(); }

    /** Server side: takes over a socket accepted by a listener and starts reading from it. */
    bool adoptSocket (std::unique_ptr<juce::StreamingSocket> accepted);

private:
    void run() override;
    bool readExactly (void* dest, size_t n);
    void startReading (std::unique_ptr<juce::StreamingSocket> s);
    void stopReader();

    const uint32_t magic_;
    const uint32_t maxMessageSize_;
    std::atomic<Client*> client_ { nullptr };
    std::mutex socketLock_; // connect, adopt and destruction
    std::mutex sendLock_;
    std::unique_ptr<juce::StreamingSocket> socket_;
    std::atomic<int> handle_ { -1 };
    std::atomic<bool> connected_ { false };
};
