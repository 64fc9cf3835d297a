#pragma once
// The master's listening socket for the message protocol on port 46000: every accepted socket
// becomes one IpcMessageConnection, handed to the listener. Failing to bind means that another
// master is running.
#include "master/MasterCommunicationIfc.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

class MasterSlaveConnectionServer : private juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Runs on the server thread. */
        virtual void onNewConnectionCreated (std::unique_ptr<MasterCommunicationIfc> connection) = 0;
    };

    class SocketAlreadyBoundException : public std::runtime_error
    {
    public:
        SocketAlreadyBoundException (const std::string& address, int port)
            : std::runtime_error ("Socket is already bound (" + address + ":" + std::to_string (port) + ")")
        {
        }
    };

    explicit MasterSlaveConnectionServer (Listener& listener);
    ~MasterSlaveConnectionServer() override;

    /** Listens on the address at the port (46000 unless a test asks otherwise) and starts the
        accept thread; throws SocketAlreadyBoundException when the port cannot be had. */
    void start (const std::string& address, int port = kEngineMessagePort);
    /** Stops accepting and closes the listening socket. */
    void stop();

private:
    void run() override;

    Listener& listener;
    std::mutex socketLock;
    std::unique_ptr<juce::StreamingSocket> socket;
};
