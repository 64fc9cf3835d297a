#pragma once
// A listening socket of a slave process: editors reach the instrument's slave directly on ports b
// (asynchronous data), b+1 (audio) and b+2 (RPC data). Every accepted socket goes to the owner.
#include "ipc/IpcSocket.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class IpcConnectionServerIfc
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Server thread. The owner takes the socket or leaves it, which closes it. */
        virtual void ipcServerConnectionAttempt (IpcConnectionServerIfc* server, std::unique_ptr<IpcSocket>& socket) = 0;
    };

    virtual ~IpcConnectionServerIfc() = default;
    virtual void setOwner (Owner* owner) = 0;
    virtual bool start (int port, const std::string& host) = 0;
    virtual void stop() = 0;
};

class IpcConnectionServer : public IpcConnectionServerIfc, private juce::Thread
{
public:
    IpcConnectionServer();
    ~IpcConnectionServer() override;

    void setOwner (Owner* o) override { owner = o; }
    /** False when the port cannot be bound; the server then stays idle. */
    bool start (int port, const std::string& host) override;
    void stop() override;

    bool isListening() const { return listening.load(); }

private:
    void run() override;
    void closeListener();

    std::atomic<Owner*> owner { nullptr };
    std::unique_ptr<juce::StreamingSocket> listener;
    std::mutex listenerLock;
    std::atomic<bool> listening { false };
    int listenerHandle = -1;
};
