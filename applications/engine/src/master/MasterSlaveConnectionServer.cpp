/*
 * Accepts sockets on a thread of its own and wraps each in a message connection for the listener.
 * start binds before the thread begins, so a failed bind reaches the caller as an exception. stop
 * closes the socket to wake the loop, waits for the thread and only then frees the socket, because
 * run works on a raw pointer to it.
 */
#include "master/MasterSlaveConnectionServer.h"

#include "master/IpcMessageConnection.h"

MasterSlaveConnectionServer::MasterSlaveConnectionServer (Listener& l) : juce::Thread ("JUCE IPC server"), listener (l) {}

MasterSlaveConnectionServer::~MasterSlaveConnectionServer() { stop(); }

void MasterSlaveConnectionServer::start (const std::string& address, int port)
{
    stop();
    auto s = std::make_unique<juce::StreamingSocket>();
    if (!s->createListener (port, address))
        throw SocketAlreadyBoundException (address, port);
    {
        std::lock_guard<std::mutex> l (socketLock);
        socket = std::move (s);
    }
    startThread();
}

void MasterSlaveConnectionServer::stop()
{
    signalThreadShouldExit();
    {
        std::lock_guard<std::mutex> l (socketLock);
        if (socket != nullptr)
            socket->close(); // wakes the blocked accept
    }
    stopThread (4000);
    std::lock_guard<std::mutex> l (socketLock);
    socket.reset();
}

void MasterSlaveConnectionServer::run()
{
    while (!threadShouldExit())
    {
        juce::StreamingSocket* s = nullptr;
        {
            std::lock_guard<std::mutex> l (socketLock);
            // The lock covers only the copy of the pointer; held through the accept, it would keep
            // stop from closing the socket.
            s = socket.get();
        }
        if (s == nullptr)
            break;
        std::unique_ptr<juce::StreamingSocket> accepted (s->waitForNextConnection());
        if (threadShouldExit())
            break;
        if (accepted == nullptr)
        {
            wait (10); // a failed accept ends nothing
            continue;
        }
        auto connection = std::make_unique<IpcMessageConnection>();
        // Taken before the move empties connection; the listener has to keep the connection alive
        // until adoptSocket returns.
        auto& socketConnection = dynamic_cast<ZandorixInterProcessConnection&> (connection->getSocketConnection());
        listener.onNewConnectionCreated (std::move (connection)); // the owner is set from here on
        socketConnection.adoptSocket (std::move (accepted));
    }
}
