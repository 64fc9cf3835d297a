#pragma once
// The asynchronous data connection to an instrument's slave process, with its reader thread.

#include "ipc/IpcConnection.h"
#include "ipc/IpcSocket.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class IpcConnectionAsyncData : public juce::Thread, public IpcConnection
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        /** Reader thread; the buffer is reused for the next frame, so copy what you keep. */
        virtual void asyncIpcPacketReceived (IpcConnectionAsyncData& connection, const std::vector<uint8_t>& payload) = 0;
    };

    explicit IpcConnectionAsyncData (std::unique_ptr<IpcSocketIfc> socket);
    ~IpcConnectionAsyncData() override;

    void setClient (Client* c) { client_.store (c); }
    bool connect (const std::string& host, int port);
    /** Takes over a socket accepted by a listener (given at construction): false when it is not
        connected; otherwise the listeners hear of the connection. */
    bool connectAccepted();
    /** Starts the reader thread, first letting a previous reader finish. */
    void startReader (juce::Thread::Priority priority = juce::Thread::Priority::high);
    void closeConnection();

    bool isConnected() const override { return socket_ != nullptr && socket_->isConnected(); }
    bool isOpen() const override { return socket_ != nullptr && socket_->isOpen(); }

    IpcSocketIfc* getSocket() { return socket_.get(); }

    void run() override;

private:
    std::unique_ptr<IpcSocketIfc> socket_;
    std::atomic<Client*> client_ { nullptr };
    std::vector<uint8_t> buffer_;
};

/** The audio socket connection: opened and closed with the instrument; nothing is sent on it. */
class IpcConnectionAudioData : public IpcConnection
{
public:
    explicit IpcConnectionAudioData (std::unique_ptr<IpcSocketIfc> socket) : socket_ (std::move (socket)) {}
    ~IpcConnectionAudioData() override;

    bool connect (const std::string& host, int port);
    /** As IpcConnectionAsyncData::connectAccepted. */
    bool connectAccepted();
    void closeConnection();

    bool isConnected() const override { return socket_ != nullptr && socket_->isConnected(); }
    bool isOpen() const override { return socket_ != nullptr && socket_->isOpen(); }

private:
    std::unique_ptr<IpcSocketIfc> socket_;
};
